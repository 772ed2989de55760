// The plot job with the native tools: a real TopSpin spectrum rendered by
// Ghostscript.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "oracle.h"
#include "oracle_posix.h"
#include "plotter/plotjob.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/files.h"
#include "winutil/platform/platform.h"

namespace {

// Single-quotes `s` for the shell. An embedded quote becomes '\'' so paths containing quotes
// survive.
std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(PlotJobGhostscript, RealTopSpinSpectrumRendersToPng) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  QTEST_REQUIRE_GHOSTSCRIPT();
  qtest::TempDir dir;
  qtest::UiCapture ui;
  PLOTJOBSTATE state;
  std::string ps = dir.file("menthol.ps"), png = dir.file("menthol.png");
  std::string r1 = root + "/bruker/npm-nmredata-data-test-menthol/10/pdata/1/1r";
  ASSERT_TRUE(plat::copyText(state.single.spectrum, sizeof state.single.spectrum, r1.c_str()));
  ASSERT_TRUE(plat::copyText(state.single.plot.outputpath, sizeof state.single.plot.outputpath, ps.c_str()));
  state.single.plot.outputformat = PLOT_POSTSCRIPT;
  // The automatic window takes the spectrum's own limits.
  state.single.plot.updatef1f2 = 1;
  Spectrum spectrum;
  ASSERT_EQ(0, RunPlotJob(state, spectrum));
  // Ghostscript renders the page into a 24-bit PNG at 60 dpi with its messages discarded. Success
  // needs both a zero exit status and a non-empty image.
  std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r60 -sOutputFile=" +
                        shellQuoted(png) + " " + shellQuoted(ps) + " >/dev/null 2>&1";
  EXPECT_EQ(0, std::system(command.c_str()));
  EXPECT_FALSE(qtest::readBytes(png).empty());
}

}  // namespace
