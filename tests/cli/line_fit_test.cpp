// Line deconvolution: spectra built line by line with the spectrum object's
// AddGaussLore (the shape the fit must match), a constant and Calcura's
// Gaussian noise with a fixed seed, fitted back; the starting values; the
// refusals and failures.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/line_fit.h"
#include "numerics/calcura.h"
#include "spectrum/spectrum.h"

namespace {

constexpr double kLorentzArea = 1.5707963, kGaussArea = 1.064467;

// One line as AddGaussLore takes it: both widths w.
struct Line {
  double hz, area, mix, width;
};

// The height of a line of AddGaussLore with both widths w: its value at the
// centre, area times Hz per point over the shape's integral per unit height.
double heightOf(const Line& l, double hzPerPoint) {
  const double m = l.mix / 100.0;
  return l.area * hzPerPoint / (l.width * (m * kLorentzArea + (1.0 - m) * kGaussArea));
}

constexpr double kStep = 0.25;  // Hz per point: 8192 points from 2048 Hz down to 0

// The region from `hi` down to `lo` Hz of a spectrum with the lines, a
// constant and noise of standard deviation `noise`.
cli::FitRegion synthesize(const std::vector<Line>& lines, double constant, double noise, double hi = 1030,
                          double lo = 970) {
  Spectrum s;
  EXPECT_EQ(s.Init(0, 8192, 400, 2048, 0), 1);
  for (const Line& l : lines)
    EXPECT_EQ(s.AddGaussLore(static_cast<float>(l.hz), static_cast<float>(l.area), static_cast<float>(l.mix),
                             static_cast<float>(l.width), static_cast<float>(l.width)),
              1);
  RANDSTATE state{};
  state.idum = -17;
  cli::FitRegion r;
  for (long i = 0; i < s.GetSI(); ++i) {
    const double hz = 2048 - i * kStep;
    if (hz > hi || hz < lo) continue;
    r.hz.push_back(hz);
    r.y.push_back(static_cast<float>(s.GetRealInt(i) + constant + noise * gasdev(&state)));
  }
  return r;
}

cli::LineFitRequest linesAt(const std::vector<Line>& lines, double offset = 0.0) {
  cli::LineFitRequest q;
  for (const Line& l : lines) q.atHz.push_back(l.hz + offset);
  return q;
}

// ---- recovery ----------------------------------------------------------------------

struct RecoveryCase {
  const char* name;
  std::vector<Line> lines;
  double constant;
  double noise;  // standard deviation; 0 for exact data
  bool startAtMaxima;
};

// Overlapping lines of different mixes and widths (a Gaussian, a Lorentzian
// and mixtures), without and with noise.
const RecoveryCase kRecovery[] = {
    {"doublet", {{1007.0, 500.0, 20.0, 3.0}, {1000.1, 300.0, 80.0, 2.0}}, 2.0, 0.0, true},
    {"triplet", {{1008.0, 200.0, 35.0, 2.5}, {1000.3, 400.0, 60.0, 3.5}, {992.6, 150.0, 90.0, 2.0}}, -1.0, 0.0, true},
    {"gaussian and lorentzian",
     {{1004.0, 300.0, 0.0, 3.0}, {997.0, 300.0, 100.0, 3.0}},
     0.5,
     0.0,
     true},
    {"doublet with noise", {{1007.0, 500.0, 20.0, 3.0}, {1000.1, 300.0, 80.0, 2.0}}, 2.0, 0.3, true},
    {"triplet with noise",
     {{1008.0, 200.0, 35.0, 2.5}, {1000.3, 400.0, 60.0, 3.5}, {992.6, 150.0, 90.0, 2.0}},
     -1.0,
     0.2,
     false},
};

TEST(LineFit, RecoversLinesMadeByAddGaussLore) {
  for (const RecoveryCase& c : kRecovery) {
    SCOPED_TRACE(c.name);
    const cli::FitRegion region = synthesize(c.lines, c.constant, c.noise);
    cli::LineFitRequest q = c.startAtMaxima ? cli::LineFitRequest{} : linesAt(c.lines, 0.4);
    if (c.startAtMaxima) q.lines = static_cast<int>(c.lines.size());
    cli::LineFit f;
    std::string why;
    ASSERT_TRUE(cli::fitLines(region, q, &f, &why)) << why;
    ASSERT_EQ(f.lines.size(), c.lines.size());
    EXPECT_EQ(f.points, static_cast<int>(region.y.size()));
    EXPECT_GT(f.iterations, 0);
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      // Lines started at maxima come highest first; match by position.
      const cli::FittedLine* l = &f.lines[0];
      for (const cli::FittedLine& m : f.lines)
        if (std::fabs(m.hz.value - c.lines[k].hz) < std::fabs(l->hz.value - c.lines[k].hz)) l = &m;
      const Line& t = c.lines[k];
      SCOPED_TRACE(t.hz);
      const double height = heightOf(t, kStep);
      if (c.noise == 0.0) {
        // Exact data: what single precision and the wings AddGaussLore
        // leaves out (below 10^-5 of the area) allow.
        EXPECT_NEAR(l->hz.value, t.hz, 2e-3);
        EXPECT_NEAR(l->width.value, t.width, 2e-3 * t.width);
        EXPECT_NEAR(l->mix.value, t.mix, 0.5);
        EXPECT_NEAR(l->height.value, height, 2e-3 * height);
        EXPECT_NEAR(l->area.value, t.area, 3e-3 * t.area);
      } else {
        // Within four of the reported standard errors, which are not 0.
        EXPECT_GT(l->hz.error, 0.0);
        EXPECT_NEAR(l->hz.value, t.hz, 4 * l->hz.error);
        EXPECT_NEAR(l->width.value, t.width, 4 * l->width.error);
        if (l->mixState == cli::MixState::Fitted) {
          EXPECT_NEAR(l->mix.value, t.mix, 4 * l->mix.error);
        }
        EXPECT_NEAR(l->height.value, height, 4 * l->height.error);
        EXPECT_NEAR(l->area.value, t.area, 4 * l->area.error);
        // Loose absolute bounds, so that large errors do not pass.
        EXPECT_NEAR(l->hz.value, t.hz, 0.1);
        EXPECT_NEAR(l->area.value, t.area, 0.1 * t.area);
      }
      EXPECT_GE(l->mix.value, 0.0);
      EXPECT_LE(l->mix.value, 100.0);
    }
    const double tolerance = c.noise == 0.0 ? 1e-3 * std::fabs(c.constant) + 1e-3 : 4 * f.baseline.error;
    EXPECT_NEAR(f.baseline.value, c.constant, tolerance);
    if (c.noise > 0.0) {
      // The residuals' scatter stands for the noise.
      EXPECT_NEAR(std::sqrt(f.reducedChisq), c.noise, 0.15 * c.noise);
    }
  }
}

TEST(LineFit, HeldMixStaysAndTheRestIsFitted) {
  const std::vector<Line> lines = {{1006.0, 400.0, 30.0, 3.0}, {999.0, 250.0, 30.0, 2.0}};
  const cli::FitRegion region = synthesize(lines, 1.0, 0.0);
  for (double held : {30.0, 0.0, 100.0}) {
    SCOPED_TRACE(held);
    cli::LineFitRequest q;
    q.lines = 2;
    q.fixMix = true;
    q.mixPercent = held;
    cli::LineFit f;
    std::string why;
    ASSERT_TRUE(cli::fitLines(region, q, &f, &why)) << why;
    EXPECT_EQ(f.fitted, 1 + 3 * 2);
    for (const cli::FittedLine& l : f.lines) {
      EXPECT_EQ(l.mixState, cli::MixState::Fixed);
      EXPECT_EQ(l.mix.value, held);
      EXPECT_EQ(l.mix.error, 0.0);
    }
    if (held == 30.0) {
      EXPECT_NEAR(f.lines[0].hz.value, 1006.0, 2e-3);
      EXPECT_NEAR(f.lines[1].width.value, 2.0, 4e-3);
    }
  }
}

// A Lorentzian fitted with a free mix goes to the limit (it would pass 100
// with a shape a little off) and is held there: never a mix outside 0 .. 100.
TEST(LineFit, MixIsKeptInsideItsRange) {
  // Lines broader in the wings than a Lorentzian of their width: the sum of
  // two Lorentzians of different widths at one position.
  const cli::FitRegion region =
      synthesize({{1000.0, 300.0, 100.0, 2.0}, {1000.0, 300.0, 100.0, 8.0}}, 0.0, 0.0);
  cli::LineFitRequest q;
  q.lines = 1;
  cli::LineFit f;
  std::string why;
  ASSERT_TRUE(cli::fitLines(region, q, &f, &why)) << why;
  EXPECT_EQ(f.lines[0].mixState, cli::MixState::AtLimit);
  EXPECT_EQ(f.lines[0].mix.value, 100.0);
  EXPECT_EQ(f.lines[0].mix.error, 0.0);
  EXPECT_EQ(f.fitted, 4);
}

// ---- starting values ---------------------------------------------------------------

TEST(LineFitStart, TheHighestMaximaStandingOutOfTheNoise) {
  // Three lines, the middle one lowest, on a noisy baseline of 5.
  const std::vector<Line> lines = {{1015.0, 400.0, 50.0, 3.0}, {1000.0, 100.0, 50.0, 3.0}, {985.0, 300.0, 50.0, 3.0}};
  const cli::FitRegion region = synthesize(lines, 5.0, 0.4);
  cli::LineFitRequest q;
  q.lines = 2;
  std::vector<cli::LineStart> starts;
  double baseline = 0;
  std::string why;
  ASSERT_TRUE(cli::startingLines(region, q, &starts, &baseline, &why)) << why;
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(starts[0].hz, 1015.0, 2 * kStep);
  EXPECT_NEAR(starts[1].hz, 985.0, 2 * kStep);
  EXPECT_NEAR(starts[0].width, 3.0, 1.0);
  EXPECT_NEAR(starts[0].height, heightOf(lines[0], kStep), 0.2 * heightOf(lines[0], kStep));
  EXPECT_NEAR(baseline, 5.0, 1.0);
  // Every line: the third, lowest, is found too, and no noise bump.
  q.lines = 3;
  ASSERT_TRUE(cli::startingLines(region, q, &starts, &baseline, &why)) << why;
  EXPECT_NEAR(starts[2].hz, 1000.0, 2 * kStep);
  q.lines = 4;
  EXPECT_FALSE(cli::startingLines(region, q, &starts, &baseline, &why));
  EXPECT_NE(why.find("3 maxima for 4 lines"), std::string::npos) << why;
}

// A shoulder is no maximum: refused with a line count, fitted from starting
// positions.
TEST(LineFitStart, ShoulderNeedsStartingPositions) {
  const std::vector<Line> lines = {{1000.0, 500.0, 50.0, 4.0}, {1003.0, 150.0, 50.0, 3.0}};
  const cli::FitRegion region = synthesize(lines, 0.0, 0.0);
  cli::LineFitRequest q;
  q.lines = 2;
  cli::LineFit f;
  std::string why;
  EXPECT_FALSE(cli::fitLines(region, q, &f, &why));
  EXPECT_NE(why.find("--at"), std::string::npos) << why;
  q = linesAt(lines, 0.5);
  ASSERT_TRUE(cli::fitLines(region, q, &f, &why)) << why;
  EXPECT_NEAR(f.lines[0].hz.value, 1000.0, 2e-3);
  EXPECT_NEAR(f.lines[1].hz.value, 1003.0, 2e-3);
}

// ---- refusals and failures ---------------------------------------------------------

TEST(LineFit, RefusalsAndFailuresGiveNoValues) {
  const std::vector<Line> one = {{1000.0, 300.0, 50.0, 3.0}};
  const cli::FitRegion region = synthesize(one, 0.0, 0.0);
  cli::FitRegion nan = region;
  nan.y[10] = std::numeric_limits<float>::quiet_NaN();
  cli::FitRegion zeros = region;
  for (float& v : zeros.y) v = 0.0f;
  const cli::FitRegion eight = synthesize(one, 0.0, 0.0, 1001.0, 999.25);  // 8 points
  auto lines = [](int n) {
    cli::LineFitRequest q;
    q.lines = n;
    return q;
  };
  cli::LineFitRequest outside = linesAt({{1040.0, 0, 0, 0}});
  cli::LineFitRequest disagree = linesAt(one);
  disagree.lines = 2;
  // The wing of a line centred outside the region: the line follows its
  // centre out.
  const cli::FitRegion wing = synthesize(one, 0.0, 0.0, 1030.0, 1002.0);
  const cli::LineFitRequest edge = linesAt({{1002.5, 0, 0, 0}});
  cli::LineFitRequest hurried = lines(1);
  hurried.maxSteps = 3;
  cli::LineFitRequest badMix = lines(1);
  badMix.fixMix = true;
  badMix.mixPercent = 150.0;
  // A single point standing out is no line: the line started on it narrows
  // without end.
  const cli::FitRegion spike = synthesize({{1000.0, 300.0, 50.0, 3.0}, {1010.0, 30.0, 50.0, 0.0}}, 0.0, 0.0);
  // Two lines started on one: they share it at one position.
  const cli::LineFitRequest twice = linesAt({{1000.0, 0, 0, 0}, {1000.0, 0, 0, 0}});
  const struct {
    const char* name;
    const cli::FitRegion& region;
    cli::LineFitRequest request;
    const char* reason;
  } cases[] = {
      {"no line", region, lines(0), "at least one line"},
      {"negative count", region, lines(-2), "at least one line"},
      {"too many", region, lines(cli::kMaxFitLines + 1), "too many"},
      {"fewer points than parameters", eight, lines(2), "8 points, too few for the 9 parameters"},
      {"start outside", region, outside, "outside the region"},
      {"count and positions disagree", region, disagree, "disagrees"},
      {"held mix outside", region, badMix, "outside 0 to 100"},
      {"not a number", nan, lines(1), "not numbers"},
      {"all zero", zeros, lines(1), "only zeros"},
      {"a spike", spike, lines(2), "the fit failed"},
      {"a line's wing", wing, edge, "moved out of the region"},
      {"not settled", region, hurried, "the fit did not converge in 3 steps"},
      {"one line fitted twice", region, twice, "lines 1 and 2 met at"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cli::LineFit f;
    f.points = -7;
    std::string why;
    EXPECT_FALSE(cli::fitLines(c.region, c.request, &f, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_EQ(f.points, -7);  // no result written
  }
  // Eight points hold one line's five parameters.
  cli::LineFit f;
  std::string why;
  EXPECT_TRUE(cli::fitLines(eight, lines(1), &f, &why)) << why;
}

}  // namespace
