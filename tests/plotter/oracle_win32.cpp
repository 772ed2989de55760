// Under Wine the readers of the native system cannot be started: the files
// are kept, and ctest's step "windows_plot_files" reads them after the run.
#include "oracle.h"

namespace plottest {

::testing::AssertionResult ghostscriptAccepts(const std::string& path) { return keepPlotFile(path, true); }

::testing::AssertionResult hp2xxAccepts(const std::string& path) { return keepPlotFile(path, true); }

bool measuresDrawings() { return false; }

::testing::AssertionResult ghostscriptDrawing(const std::string&, double*) {
  return ::testing::AssertionFailure() << "Ghostscript is not run on this platform";
}

}  // namespace plottest
