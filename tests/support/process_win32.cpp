#include <windows.h>

#include "support/process.h"

namespace qtest {

namespace {

// One argument of a command line, quoted as the C runtime splits it.
std::string quoted(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string out = "\"";
  std::size_t slashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, '\\');
  return out + "\"";
}

std::string variable(const std::string& name, bool& present) {
  char value[32768];
  DWORD n = GetEnvironmentVariableA(name.c_str(), value, sizeof value);
  present = n > 0 && n < sizeof value;
  return present ? std::string(value, n) : std::string();
}

}  // namespace

Run runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder,
               const std::vector<std::pair<std::string, std::string>>& environment) {
  Run run;
  // The child inherits this process's environment: set, start, restore.
  struct Saved {
    std::string name, value;
    bool present;
  };
  std::vector<Saved> saved;
  for (const auto& [name, value] : environment) {
    bool present = false;
    std::string old = variable(name, present);
    saved.push_back({name, old, present});
    SetEnvironmentVariableA(name.c_str(), value.c_str());
  }
  std::string line = quoted(program);
  for (const std::string& a : arguments) line += " " + quoted(a);

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = writeEnd;
    start.hStdError = writeEnd;
    PROCESS_INFORMATION child{};
    // Like a shell, start the program by its name relative to `folder`.
    std::string current;
    {
      char here[MAX_PATH];
      DWORD n = GetCurrentDirectoryA(sizeof here, here);
      current.assign(here, n < sizeof here ? n : 0);
    }
    SetCurrentDirectoryA(folder.c_str());
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  folder.c_str(), &start, &child);
    if (!current.empty()) SetCurrentDirectoryA(current.c_str());
    CloseHandle(writeEnd);
    if (started) {
      char buffer[4096];
      DWORD got = 0;
      while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        run.output.append(buffer, got);
      WaitForSingleObject(child.hProcess, INFINITE);
      DWORD code = 0;
      GetExitCodeProcess(child.hProcess, &code);
      run.status = static_cast<int>(code);
      CloseHandle(child.hProcess);
      CloseHandle(child.hThread);
    }
    CloseHandle(readEnd);
  }
  for (const Saved& s : saved)
    SetEnvironmentVariableA(s.name.c_str(), s.present ? s.value.c_str() : nullptr);
  return run;
}

std::pair<std::string, std::string> librarySearch(const std::string& libraries) {
  bool present = false;
  std::string path = variable("PATH", present);
  return {"PATH", libraries + (present ? ";" + path : std::string())};
}

bool copyProgram(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

bool linkProgram(const std::string&, const std::string&, std::string& why) {
  why = "a program started through a symbolic link is a native case (Wine makes no links)";
  return false;
}

}  // namespace qtest
