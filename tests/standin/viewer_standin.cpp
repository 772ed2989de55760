// A stand-in for a PDF viewer, for the tests of the PDF help. The tests copy
// this program under the names of the viewers (AcroRd32.exe, SumatraPDF.exe,
// ...) and associate it with ".pdf". Every copy appends what it receives to
// the file named by QUINTAR_VIEWER_LOG, one line each:
//   start show=N line=COMMAND LINE   when it starts (N: the show state it was
//                                    given, -1 for none)
//   execute TEXT                     each DDE execute command it took
// A copy whose name holds "acro" stays running as Acrobat does: it offers the
// DDE service QUINTAR_VIEWER_SERVICE (default "acroview") with the topic
// "control" and opens a hidden window of the class "AcrobatSDIWindow"; it
// ends when that window is closed, or after two minutes. Any other copy ends
// at once.

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string logPath;
DWORD ddeInstance = 0;
HSZ topicControl = nullptr;

void logLine(const std::string& line) {
  HANDLE f = CreateFileA(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD put = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
  CloseHandle(f);
}

std::string variable(const char* name, const char* fallback) {
  char value[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string(fallback);
}

HDDEDATA CALLBACK ddeServer(UINT type, UINT, HCONV, HSZ topic, HSZ, HDDEDATA data, ULONG_PTR,
                            ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(
          static_cast<INT_PTR>(DdeCmpStringHandles(topic, topicControl) == 0));
    case XTYP_EXECUTE: {
      char text[2048] = "";
      DWORD got = DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
      text[got < sizeof text ? got : sizeof text - 1] = 0;
      logLine(std::string("execute ") + text);
      return reinterpret_cast<HDDEDATA>(static_cast<INT_PTR>(DDE_FACK));
    }
  }
  return nullptr;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

int runAsAcrobat(HINSTANCE instance) {
  std::string service = variable("QUINTAR_VIEWER_SERVICE", "acroview");
  if (DdeInitializeA(&ddeInstance, ddeServer,
                     APPCLASS_STANDARD | CBF_FAIL_ADVISES | CBF_FAIL_REQUESTS | CBF_FAIL_POKES |
                         CBF_SKIP_ALLNOTIFICATIONS,
                     0) != DMLERR_NO_ERROR)
    return 3;
  topicControl = DdeCreateStringHandleA(ddeInstance, "control", CP_WINANSI);
  HSZ name = DdeCreateStringHandleA(ddeInstance, service.c_str(), CP_WINANSI);
  DdeNameService(ddeInstance, name, nullptr, DNS_REGISTER);
  // The window last: whoever sees it may talk to the service at once.
  WNDCLASSA cls{};
  cls.lpfnWndProc = windowProc;
  cls.hInstance = instance;
  cls.lpszClassName = "AcrobatSDIWindow";
  RegisterClassA(&cls);
  HWND window = CreateWindowA("AcrobatSDIWindow", "Stand-in viewer", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                              100, nullptr, nullptr, instance, nullptr);
  SetTimer(window, 1, 120000, nullptr);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  DdeNameService(ddeInstance, name, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(ddeInstance, name);
  DdeFreeStringHandle(ddeInstance, topicControl);
  DdeUninitialize(ddeInstance);
  return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  logPath = variable("QUINTAR_VIEWER_LOG", "");
  if (logPath.empty()) return 2;
  STARTUPINFOA start{};
  start.cb = sizeof start;
  GetStartupInfoA(&start);
  int show = start.dwFlags & STARTF_USESHOWWINDOW ? start.wShowWindow : -1;
  logLine("start show=" + std::to_string(show) + " line=" + GetCommandLineA());
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  const char* name = std::strrchr(self, '\\');
  std::string lower = name ? name + 1 : self;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("acro") != std::string::npos ? runAsAcrobat(instance) : 0;
}
