// Keeps the plot files that the tests check, for the comparison of the
// Windows build's files with the native build's.
#include "oracle.h"

#include <cstdlib>
#include <map>
#include <string>

#include "support/files.h"

namespace plottest {
namespace {

std::string extensionOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t point = path.rfind('.');
  if (point == std::string::npos || (slash != std::string::npos && point < slash)) return "out";
  return path.substr(point + 1);
}

// "<suite>.<test>.<n>", with the characters of parameterised names that no
// file name may hold replaced.
std::string nextName() {
  static std::map<std::string, int> counters;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?') c = '_';
  return name + "." + std::to_string(++counters[name]);
}

}  // namespace

::testing::AssertionResult keepPlotFile(const std::string& path, bool required) {
  const char* folder = std::getenv("QUINTAR_PLOT_FILES");
  if (!folder || !*folder) {
    if (!required) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "QUINTAR_PLOT_FILES names no folder: " << path
           << " cannot be checked after the run (run the tests through ctest)";
  }
  std::string copy = std::string(folder) + "/" + nextName() + "." + extensionOf(path);
  std::string bytes = qtest::readBytes(path);
  qtest::writeBytes(copy, bytes);
  if (!qtest::fileExists(copy) || qtest::readBytes(copy) != bytes)
    return ::testing::AssertionFailure() << "cannot keep " << path << " as " << copy;
  return ::testing::AssertionSuccess();
}

}  // namespace plottest
