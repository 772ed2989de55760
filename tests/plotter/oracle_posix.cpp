// Runs Ghostscript and hp2xx on plot files written by the tests.
#include "oracle.h"
#include "oracle_posix.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/files.h"

namespace plottest {
namespace {

// Asks the POSIX shell whether `tool` can be found on the search path; `command -v` exits with 0
// only when it finds it, and its output is discarded.
bool installed(const char* tool) {
  std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Wraps `path` in single quotes for the shell. Each embedded quote closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string quoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs `command` with its output into `log`; the exit status.
int run(const std::string& command, const std::string& log) {
  // Both output streams go into the log, and stdin comes from /dev/null, so a tool that waits for
  // input reads end of file instead of blocking the test.
  std::string full = command + " >" + quoted(log) + " 2>&1 </dev/null";
  return std::system(full.c_str());
}

bool contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

::testing::AssertionResult missing(const char* tool) {
  return ::testing::AssertionFailure() << tool << " is not installed (scripts/setup.sh --all installs it)";
}

}  // namespace

bool haveGhostscript() {
  // The probe runs once per process, and every later call returns the cached answer.
  static const bool have = installed("gs");
  return have;
}

bool haveHp2xx() {
  static const bool have = installed("hp2xx");
  return have;
}

::testing::AssertionResult ghostscriptAccepts(const std::string& path) {
  if (!haveGhostscript()) return missing("Ghostscript");
  ::testing::AssertionResult kept = keepPlotFile(path, false);
  if (!kept) return kept;
  std::string log = path + ".gs.log";
  // The nullpage device interprets the whole file and renders nothing, so only the status and the
  // messages count.
  int status = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage " + quoted(path), log);
  std::string out = qtest::readBytes(log);
  // The log is removed before the verdict, so it never stays beside the plot file.
  std::remove(log.c_str());
  // A non-zero exit or any "Error" in the messages counts as a rejection.
  if (status != 0 || contains(out, "Error"))
    return ::testing::AssertionFailure() << "Ghostscript rejects " << path << ":\n" << out;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult hp2xxAccepts(const std::string& path) {
  if (!haveHp2xx()) return missing("hp2xx");
  ::testing::AssertionResult kept = keepPlotFile(path, false);
  if (!kept) return kept;
  std::string log = path + ".hp2xx.log";
  // The EPS goes to /dev/null, so only hp2xx's report in the log is examined.
  int status = run("hp2xx -m eps -f /dev/null " + quoted(path), log);
  std::string out = qtest::readBytes(log);
  std::remove(log.c_str());
  // hp2xx counts what it did not understand instead of failing.
  bool complaint = !contains(out, "HPGL command(s) ignored: 0") ||
                   !contains(out, "Unexpected event(s):  0") || contains(out, "Error") ||
                   contains(out, "Illegal") || contains(out, "Unexpected end");
  if (status != 0 || complaint)
    return ::testing::AssertionFailure() << "hp2xx rejects " << path << ":\n" << out;
  return ::testing::AssertionSuccess();
}

// Natively Ghostscript runs here, so drawings are measured directly.
bool measuresDrawings() { return true; }

::testing::AssertionResult ghostscriptDrawing(const std::string& path, double box[4]) {
  if (!haveGhostscript()) return missing("Ghostscript");
  // The page origin 1000 points inside a sheet of 3000 by 3000 points.
  const double margin = 1000;
  std::string log = path + ".bbox.log";
  // The bbox device on a fixed 3000 by 3000 point sheet, translated by 1000 points before the file
  // runs. Marks down to 1000 points left of or below the page still land on the sheet.
  int status = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox -dDEVICEWIDTHPOINTS=3000 "
                   "-dDEVICEHEIGHTPOINTS=3000 -dFIXEDMEDIA -c '1000 1000 translate' -f " +
                       quoted(path),
                   log);
  std::string out = qtest::readBytes(log);
  std::remove(log.c_str());
  std::size_t at = out.find("%%HiResBoundingBox:");
  double b[4] = {0, 0, 0, 0};
  if (status != 0 || contains(out, "Error") || at == std::string::npos ||
      std::sscanf(out.c_str() + at + 19, "%lf %lf %lf %lf", &b[0], &b[1], &b[2], &b[3]) != 4)
    return ::testing::AssertionFailure() << "Ghostscript cannot measure " << path << ":\n" << out;
  // A box whose upper right corner does not lie beyond its lower left means nothing was drawn.
  if (b[2] <= b[0] || b[3] <= b[1])
    return ::testing::AssertionFailure() << "Ghostscript draws nothing for " << path;
  // Subtracting the translation returns page coordinates. A mark at page x = 0 was reported at
  // 1000 and comes back as 0.
  for (int i = 0; i < 4; ++i) box[i] = b[i] - margin;
  return ::testing::AssertionSuccess();
}

}  // namespace plottest
