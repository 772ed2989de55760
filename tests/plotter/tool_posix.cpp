/*
 * Finds the quintar program beside the running test program and runs it through the shell, quoting
 * every word and sending its output and error output to files in a given folder, which are read
 * back after it ends.
 */
#include "tool_posix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "support/files.h"

namespace tooltest {
namespace {

std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  // A single quote closes the quoted run, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

std::string toolPath() {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  // readlink does not add a terminating zero, so the byte kept free above holds it.
  self[n] = 0;
  std::string folder(self);
  std::string tool = folder.substr(0, folder.rfind('/')) + "/quintar";
  return access(tool.c_str(), X_OK) == 0 ? tool : std::string();
}

Run runTool(const std::string& tool, const std::vector<std::string>& arguments, const std::string& folder) {
  std::string command = shellQuoted(tool);
  for (const std::string& a : arguments) command += " " + shellQuoted(a);
  const std::string out = folder + "/stdout.txt", log = folder + "/stderr.txt";
  command += " >" + shellQuoted(out) + " 2>" + shellQuoted(log) + " </dev/null";
  int status = std::system(command.c_str());
  // A run that ended by a signal reports -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, qtest::readBytes(out), qtest::readBytes(log)};
}

}  // namespace tooltest
