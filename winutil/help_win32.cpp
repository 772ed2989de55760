// The PDF viewers on Windows: the shell's file association, the start of a
// viewer program and the DDE conversation with Adobe Acrobat or Reader.
//
// Decisions of this implementation:
// - The file that "any other viewer" opens is passed in double quotes when
//   its path holds a blank or a tab, so that the viewer sees one argument.
// - One DDE try uses a client-only DDE instance whose callback fails every
//   server transaction; it connects to "acroview", "acroviewR10" and then
//   "acroviewA10" on the topic "control" and sends the command with its NUL
//   as an execute transaction (time-out 600000 ms). The try counts as done
//   when a service answered, whatever the transaction's own result.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "winutil/platform/platform.h"
#include "winutil/viewer.h"

namespace winkit {
namespace {

BOOL winAssociatedProgram(const char* file, char* program, std::size_t size) {
  char found[MAX_PATH] = "";
  auto result = reinterpret_cast<INT_PTR>(FindExecutableA(file, nullptr, found));
  if (result <= 32 || !found[0]) return FALSE;
  return plat::copyText(program, size, found);
}

BOOL winAcrobatRunning() {
  return FindWindowA("AdobeAcrobat", nullptr) != nullptr ||
         FindWindowA("AcrobatSDIWindow", nullptr) != nullptr;
}

void winStartMinimised(const char* program) {
  ShellExecuteA(nullptr, "open", program, nullptr, nullptr, SW_SHOWMINNOACTIVE);
}

HDDEDATA CALLBACK refuseAll(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  return nullptr;
}

BOOL winDdeExecute(const char* command) {
  DWORD instance = 0;
  if (DdeInitializeA(&instance, refuseAll, APPCMD_CLIENTONLY | CBF_FAIL_ALLSVRXACTIONS, 0) !=
      DMLERR_NO_ERROR)
    return FALSE;
  HSZ topic = DdeCreateStringHandleA(instance, "control", CP_WINANSI);
  HCONV conversation = nullptr;
  for (const char* name : {"acroview", "acroviewR10", "acroviewA10"}) {
    HSZ service = DdeCreateStringHandleA(instance, name, CP_WINANSI);
    conversation = DdeConnect(instance, service, topic, nullptr);
    DdeFreeStringHandle(instance, service);
    if (conversation) break;
  }
  if (conversation) {
    auto bytes = static_cast<DWORD>(std::strlen(command) + 1);
    HDDEDATA data = DdeCreateDataHandle(
        instance, reinterpret_cast<LPBYTE>(const_cast<char*>(command)), bytes, 0, nullptr, 0, 0);
    if (data)
      DdeClientTransaction(reinterpret_cast<LPBYTE>(data), static_cast<DWORD>(-1), conversation,
                           nullptr, 0, XTYP_EXECUTE, 600000, nullptr);
    DdeDisconnect(conversation);
  }
  DdeFreeStringHandle(instance, topic);
  DdeUninitialize(instance);
  return conversation != nullptr;
}

void winStartWithArguments(const char* program, const char* arguments) {
  char line[3 * MAX_PATH + 64];
  plat::copyText(line, sizeof line, arguments);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(program, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start,
                      &process))
    return;
  WaitForInputIdle(process.hProcess, 1000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

void winOpenWith(const char* program, const char* file, const char*) {
  char argument[MAX_PATH + 2];
  if (std::strpbrk(file, " \t"))
    std::snprintf(argument, sizeof argument, "\"%s\"", file);
  else
    plat::copyText(argument, sizeof argument, file);
  ShellExecuteA(nullptr, "open", program, argument, nullptr, SW_SHOWNORMAL);
}

void winSleep(DWORD milliseconds) { Sleep(milliseconds); }

const ViewerServices kWinViewers = {
    winAssociatedProgram,  winAcrobatRunning, winStartMinimised, winDdeExecute,
    winStartWithArguments, winOpenWith,       winSleep};

}  // namespace

const ViewerServices& platformViewerServices() { return kWinViewers; }

}  // namespace winkit
