// quintar fit as a user meets it: the table and the JSON of a fit, a held
// mix, and refusals and failed fits that print their reason, exit with
// status 1 and print no table.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/tool_posix.h"
#include "spectrum/spectrum.h"
#include "support/files.h"

namespace {

// The numbers that follow each `"key": ` in a JSON text.
std::vector<double> values(const std::string& json, const std::string& key) {
  // Each match of the quoted key plus colon is parsed by strtod from just past the tag; the search
  // resumes one character on, so all occurrences are collected in text order.
  std::vector<double> v;
  const std::string tag = "\"" + key + "\": ";
  for (std::size_t at = json.find(tag); at != std::string::npos; at = json.find(tag, at + 1))
    v.push_back(std::strtod(json.c_str() + at + tag.size(), nullptr));
  return v;
}

class QuintarFit : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = tooltest::toolPath();
    // Without a built tool there is nothing to run, so the test is skipped rather than failed.
    if (tool_.empty()) GTEST_SKIP() << "quintar is not built beside the tests";
    // 4096 points from 2048 Hz down to 0 at 400 MHz (0.5 Hz per point, ppm =
    // Hz / 400): a doublet at 1002 and 995 Hz (2.505 and 2.4875 ppm) on a
    // constant of 0.5, and a spike of one point at 1040 Hz (2.6 ppm).
    doublet_ = dir_.file("doublet.dat");
    Spectrum s;
    ASSERT_EQ(s.Init(0, 4096, 400, 2048, 0), 1);
    s.AddGaussLore(1002.0f, 300.0f, 40.0f, 3.0f, 3.0f);
    s.AddGaussLore(995.0f, 200.0f, 70.0f, 2.5f, 2.5f);
    // Widths of 0 put this line's whole area into one point: the spike the last refusal case tries
    // to fit.
    s.AddGaussLore(1040.0f, 20.0f, 50.0f, 0.0f, 0.0f);
    std::ostringstream text;
    text << "4096\n400\n0.5\n2048\n0\n";
    for (long i = 0; i < s.GetSI(); ++i) {
      char value[40];
      // The constant of 0.5 is added here, outside the spectrum, so the fitted baseline should
      // come back as 0.5; nine significant digits carry each float through the text unchanged.
      std::snprintf(value, sizeof value, "%.9g\n", s.GetRealInt(i) + 0.5);
      text << value;
    }
    qtest::writeBytes(doublet_, text.str());
  }

  int run(std::vector<std::string> arguments) {
    // Each call prepends the subcommand and the data file and overwrites out_ and err_, so checks
    // see only the latest run.
    arguments.insert(arguments.begin(), {"fit", doublet_});
    tooltest::Run r = tooltest::runTool(tool_, arguments, dir_.path());
    out_ = r.out;
    err_ = r.err;
    return r.status;
  }

  qtest::TempDir dir_;
  std::string tool_, doublet_, out_, err_;
};

TEST_F(QuintarFit, TableNamesItsConventions) {
  ASSERT_EQ(0, run({"--from", "2.53", "--to", "2.46", "--lines", "2"})) << err_;
  for (const char* text : {"2 lines from 2.53 to 2.46 ppm", "percent Lorentzian (0 Gaussian, 100 Lorentzian)",
                           "full width at half height", "scaled by the reduced chi-square",
                           "\n1       2.50500 ", "\n2       2.48750 ", "baseline: 0.5", "iterations: "})
    EXPECT_NE(out_.find(text), std::string::npos) << text << "\n" << out_;
}

TEST_F(QuintarFit, JsonCarriesTheValuesAndAHeldMix) {
  // The region runs low to high here and high to low above; the starts 2.504 and 2.488 ppm are
  // 1001.6 and 995.2 Hz, near the lines at 1002 and 995.
  ASSERT_EQ(0, run({"--from", "2.46", "--to", "2.53", "--at", "2.504,2.488", "--json"})) << err_;
  const std::vector<double> hz = values(out_, "hz"), mix = values(out_, "mix_percent_lorentzian"),
                            area = values(out_, "area");
  ASSERT_EQ(hz.size(), 2u) << out_;
  EXPECT_NEAR(hz[0], 1002.0, 2e-3);
  EXPECT_NEAR(hz[1], 995.0, 2e-3);
  EXPECT_NEAR(mix[0], 40.0, 0.5);
  EXPECT_NEAR(mix[1], 70.0, 0.5);
  EXPECT_NEAR(area[0], 300.0, 1.0);
  EXPECT_NEAR(values(out_, "baseline")[0], 0.5, 1e-3);

  // With the mix held, both lines report exactly 55 with error 0.
  ASSERT_EQ(0, run({"--from", "2.46", "--to", "2.53", "--lines", "2", "--fix-mixing", "55", "--json"})) << err_;
  EXPECT_EQ(values(out_, "mix_percent_lorentzian"), (std::vector<double>{55.0, 55.0}));
  EXPECT_EQ(values(out_, "mix_error"), (std::vector<double>{0.0, 0.0}));
  EXPECT_NE(out_.find("\"mix\": \"fixed\""), std::string::npos) << out_;
}

TEST_F(QuintarFit, RefusalsAndFailuresPrintTheReasonAndNoTable) {
  // The spectrum limits in the message follow from the data: 0.5 Hz / 400 = 0.00125 ppm and 2048
  // Hz / 400 = 5.12 ppm; 2.505 to 2.501 ppm spans 1.6 Hz, about four points, fewer than one line's
  // parameters plus the baseline.
  const struct {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"--from", "2.53", "--to", "2.46"}, "give the number of lines"},
      {{"--from", "2.53", "--to", "2.46", "--lines", "0"}, "at least one line"},
      {{"--from", "2.53", "--to", "2.46", "--lines", "41"}, "too many"},
      {{"--from", "2.53", "--to", "2.46", "--lines", "1", "--fix-mixing", "-5"}, "outside 0 to 100"},
      {{"--from", "9", "--to", "8", "--lines", "1"}, "8 to 9 ppm lies outside the spectrum (0.00125 to 5.12 ppm)"},
      {{"--from", "2.505", "--to", "2.501", "--lines", "1"}, "too few for the 5 parameters"},
      {{"--from", "2.53", "--to", "2.46", "--at", "2.7"}, "outside the region"},
      {{"--from", "2.61", "--to", "2.59", "--lines", "1"}, "the fit failed"},  // the spike
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Every case must exit with 1, name its reason on standard error and write nothing to standard
    // output.
    EXPECT_EQ(1, run(c.arguments));
    EXPECT_NE(err_.find(c.reason), std::string::npos) << err_;
    EXPECT_EQ(out_, "");
  }
}

}  // namespace
