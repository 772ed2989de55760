// Under Wine the readers of the native system cannot be started: the checks
// pass without running them (the native build runs them).
#include "oracle.h"

namespace plottest {

bool haveGhostscript() { return false; }
bool haveHp2xx() { return false; }

::testing::AssertionResult ghostscriptAccepts(const std::string&) {
  return ::testing::AssertionSuccess() << "Ghostscript is not run on this platform";
}

::testing::AssertionResult hp2xxAccepts(const std::string&) {
  return ::testing::AssertionSuccess() << "hp2xx is not run on this platform";
}

::testing::AssertionResult ghostscriptDrawing(const std::string&, double*) {
  return ::testing::AssertionFailure() << "Ghostscript is not run on this platform";
}

}  // namespace plottest
