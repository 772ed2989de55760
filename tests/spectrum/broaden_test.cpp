// Broadening and simulation on the spectrum object: lines added at a
// frequency, broadening of FIDs and spectra, noise and the integral.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numerics/calcura.h"
#include "probe.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/module_names.h"
#include "winutil/platform/platform.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

std::vector<float> reals(const Spectrum& s) {
  std::vector<float> v(static_cast<std::size_t>(s.GetSI()));
  for (long i = 0; i < s.GetSI(); ++i) v[static_cast<std::size_t>(i)] = s.GetRealInt(i);
  return v;
}

std::vector<float> imags(const Spectrum& s) {
  std::vector<float> v(static_cast<std::size_t>(s.GetSI()));
  for (long i = 0; i < s.GetSI(); ++i) v[static_cast<std::size_t>(i)] = s.GetImagInt(i);
  return v;
}

double sum(const std::vector<float>& v) {
  double s = 0.0;
  for (float x : v) s += x;
  return s;
}

std::vector<float> zeros(long n) { return std::vector<float>(static_cast<std::size_t>(n), 0.0f); }

// A zeroed real spectrum of n points from f1 down to f2 Hz.
void axis(Spectrum& s, long n, float f1, float f2) { ASSERT_EQ(s.Init(0, n, 400, f1, f2), 1); }

// Values on every point, present and with stale extremes, as a loader leaves them.
void fill(Spectrum& s, const std::vector<float>& re, const std::vector<float>& im = {}) {
  for (std::size_t i = 0; i < re.size(); ++i) s.SetRealInt(static_cast<long>(i), re[i]);
  for (std::size_t i = 0; i < im.size(); ++i) s.SetImagInt(static_cast<long>(i), im[i]);
  s.SetSpecFlag(SPF_PRESENT, 1);
  s.SetSpecFlag(SPF_STALE, 1);
}

// A complex FID of n points, dwell 1 / 1000 s, its lines decaying.
void fid(Spectrum& s, long n) {
  ASSERT_EQ(s.Init(1, n, 400, 500, -500), 1);
  std::vector<float> re(static_cast<std::size_t>(n)), im(static_cast<std::size_t>(n));
  for (long k = 0; k < n; ++k) {
    double t = k / 1000.0;
    re[static_cast<std::size_t>(k)] = static_cast<float>(std::exp(-30 * t) * std::cos(2 * 3.14159 * 120 * t) + 0.5);
    im[static_cast<std::size_t>(k)] = static_cast<float>(std::exp(-30 * t) * std::sin(2 * 3.14159 * 120 * t) - 0.25);
  }
  fill(s, re, im);
  s.SetSpecFlag(SPF_FID, 1);
  SpectrumProbe::info(s).SetTD(n, 1);
}

// Lines at the given positions: a spectrum as a simulation builds it.
void lines(Spectrum& s) {
  axis(s, 1024, 1024, 0);  // 1 Hz per point
  s.AddGaussLore(300.0f, 10.0f, 30.0f, 4.0f, 3.0f);
  s.AddGaussLore(700.5f, -4.0f, 80.0f, 2.0f, 5.0f);
  s.SetSpecFlag(SPF_PRESENT, 1);
  s.SetSpecFlag(SPF_STALE, 1);
}

// ---- lines -------------------------------------------------------------------------

TEST(AddGaussLore, WithoutWidthAPointTakesTheWholeIntensity) {
  struct Case {
    float position;
    long point;  // -1: outside
  };
  // 100 points from 100 Hz down to 0: point i lies at 100 - i Hz.
  const Case cases[] = {
      {50.0f, 50}, {89.5f, 10}, {100.0f, 0}, {0.5f, 99},
      {100.5f, 0},  // (F1 - position) / inc = -0.5 truncates toward zero
      {101.5f, -1}, {-0.5f, -1}, {-3000.0f, -1},
  };
  for (const Case& c : cases) {
    Spectrum s;
    axis(s, 100, 100, 0);
    EXPECT_EQ(s.AddGaussLore(c.position, 2.5f, 40.0f, 0.0f, 0.0f), 1) << c.position;
    std::vector<float> expected = zeros(100);
    if (c.point >= 0) expected[static_cast<std::size_t>(c.point)] = 2.5f;
    EXPECT_EQ(reals(s), expected) << c.position;
    EXPECT_EQ(s.GetStatus(), 0u) << "AddGaussLore leaves the flags alone";
  }
}

// A line centred on a point: its values sum to its intensity and fall to
// half height half a width from the centre. A Lorentzian's far tails are cut
// where they fall below 0.00001 of the intensity: for 10 Hz that is beyond
// 400 Hz, 0.8% of its area.
TEST(AddGaussLore, ALinesValuesSumToItsIntensity) {
  struct Case {
    const char* name;
    float mix, g, l;
    double tolerance;  // of the sum, relative
    bool halfAtHalfWidth;
  };
  const Case cases[] = {
      {"Gaussian 10 Hz", 0.0f, 10.0f, 0.0f, 1e-5, true},
      {"Lorentzian 10 Hz", 100.0f, 0.0f, 10.0f, 0.01, true},
      {"Gaussian 10 Hz and Lorentzian 10 Hz, mixed", 35.0f, 10.0f, 10.0f, 0.01, true},
      {"Gaussian 6 Hz and Lorentzian 4 Hz, mixed", 50.0f, 6.0f, 4.0f, 0.01, false},
      {"a mix of 0 ignores the Lorentzian width", 0.0f, 10.0f, 3.0f, 1e-5, true},
      {"a mix of 100 ignores the Gaussian width", 100.0f, 3.0f, 10.0f, 0.01, true},
  };
  for (const Case& c : cases) {
    Spectrum s;
    axis(s, 4096, 4096, 0);
    ASSERT_EQ(s.AddGaussLore(2048.0f, 7.0f, c.mix, c.g, c.l), 1) << c.name;
    std::vector<float> v = reals(s);
    EXPECT_NEAR(sum(v), 7.0, 7.0 * c.tolerance) << c.name;
    if (c.halfAtHalfWidth) {
      EXPECT_NEAR(v[2048 - 5], v[2048] / 2, v[2048] * 1e-5) << c.name;
      EXPECT_NEAR(v[2048 + 5], v[2048] / 2, v[2048] * 1e-5) << c.name;
    }
  }
}

TEST(AddGaussLore, MixIsClampedToItsRange) {
  const struct {
    float mix, same;
  } cases[] = {{150.0f, 100.0f}, {-5.0f, 0.0f}, {1e30f, 100.0f}};
  for (const auto& c : cases) {
    Spectrum a, b;
    axis(a, 200, 200, 0);
    axis(b, 200, 200, 0);
    ASSERT_EQ(a.AddGaussLore(100.3f, 3.0f, c.mix, 8.0f, 5.0f), 1);
    ASSERT_EQ(b.AddGaussLore(100.3f, 3.0f, c.same, 8.0f, 5.0f), 1);
    EXPECT_EQ(reals(a), reals(b)) << c.mix;
  }
}

// A width is a distance: a negative one gives the same line, not one upside
// down.
TEST(AddGaussLore, WidthsAreDistances) {
  Spectrum a, b;
  axis(a, 200, 200, 0);
  axis(b, 200, 200, 0);
  ASSERT_EQ(a.AddGaussLore(100.3f, 3.0f, 40.0f, -8.0f, -5.0f), 1);
  ASSERT_EQ(b.AddGaussLore(100.3f, 3.0f, 40.0f, 8.0f, 5.0f), 1);
  EXPECT_EQ(reals(a), reals(b));
  EXPECT_GT(a.GetRealInt(100), 0.0f);
}

// A spectrum that is a window of a larger one gets the same values from the
// same line wherever its centre lies: inside, just outside, or far away with
// wings broad enough to reach in. The large spectrum holds every centre, so
// its wings are walked point by point from there.
TEST(AddGaussLore, AWindowOfALargerSpectrumGetsTheSameValues) {
  struct Case {
    const char* name;
    float position, intensity, mix, g, l;
  };
  const Case cases[] = {
      {"inside, mixed", 50.0f, 2.5f, 50.0f, 6.0f, 4.0f},
      {"near F1", 99.7f, 2.5f, 30.0f, 4.0f, 4.0f},
      {"near F2", 0.3f, -1.5f, 70.0f, 4.0f, 4.0f},
      {"above F1, a wing reaches in", 120.0f, 2.5f, 100.0f, 0.0f, 15.0f},
      {"below F2, a wing reaches in", -25.0f, -1.5f, 0.0f, 12.0f, 0.0f},
      {"far above, a broad Lorentzian", 5000.0f, 2.5f, 100.0f, 0.0f, 20000.0f},
      {"far below, a broad mixture", -4000.0f, 1.0f, 60.0f, 3000.0f, 9000.0f},
      {"above F1, too narrow to reach", 130.0f, 2.5f, 0.0f, 3.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Spectrum window, whole;
    axis(window, 100, 100, 0);         // point i at 100 - i Hz
    axis(whole, 12000, 6000, -6000);  // point 5900 + i at 100 - i Hz
    ASSERT_EQ(window.AddGaussLore(c.position, c.intensity, c.mix, c.g, c.l), 1) << c.name;
    ASSERT_EQ(whole.AddGaussLore(c.position, c.intensity, c.mix, c.g, c.l), 1) << c.name;
    std::vector<float> all = reals(whole);
    EXPECT_EQ(reals(window), std::vector<float>(all.begin() + 5900, all.begin() + 6000)) << c.name;
  }
}

// Lines whose wings were walked without end: of no intensity (every value 0
// passed a cut-off of 0), of negative intensity (a negative cut-off that
// every value passes), and so narrow that their height is no float.
TEST(AddGaussLore, WingsAlwaysEnd) {
  Spectrum zero, negative, positive, narrow;
  for (Spectrum* s : {&zero, &negative, &positive, &narrow}) axis(*s, 500, 500, 0);
  EXPECT_EQ(zero.AddGaussLore(250.0f, 0.0f, 50.0f, 5.0f, 5.0f), 1);
  EXPECT_EQ(reals(zero), zeros(500));

  EXPECT_EQ(negative.AddGaussLore(250.0f, -3.0f, 50.0f, 5.0f, 5.0f), 1);
  EXPECT_EQ(positive.AddGaussLore(250.0f, 3.0f, 50.0f, 5.0f, 5.0f), 1);
  std::vector<float> flipped = reals(positive);
  for (float& v : flipped) v = -v;
  EXPECT_EQ(reals(negative), flipped);
  EXPECT_NEAR(sum(reals(negative)), -3.0, 0.03);

  EXPECT_EQ(narrow.AddGaussLore(250.0f, 1e30f, 100.0f, 0.0f, 1e-15f), 0);
  EXPECT_EQ(reals(narrow), zeros(500));
}

TEST(AddGaussLore, LinesThatCannotBeAdded) {
  struct Case {
    const char* name;
    float position, intensity, mix, g, l;
  };
  const Case cases[] = {
      {"NaN position", kNaN, 1, 50, 5, 5},
      {"infinite position", kInf, 1, 50, 5, 5},
      {"minus infinite position", -kInf, 1, 50, 5, 5},
      {"NaN intensity", 50, kNaN, 50, 5, 5},
      {"infinite intensity", 50, kInf, 50, 5, 5},
      {"NaN mix", 50, 1, kNaN, 5, 5},
      {"NaN Gaussian width", 50, 1, 50, kNaN, 5},
      {"infinite Lorentzian width", 50, 1, 50, 5, kInf},
  };
  for (const Case& c : cases) {
    Spectrum s;
    axis(s, 100, 100, 0);
    EXPECT_EQ(s.AddGaussLore(c.position, c.intensity, c.mix, c.g, c.l), 0) << c.name;
    EXPECT_EQ(reals(s), zeros(100)) << c.name;
  }

  Spectrum time;
  fid(time, 64);
  const std::vector<float> before = reals(time);
  EXPECT_EQ(time.AddGaussLore(100.0f, 1.0f, 50.0f, 5.0f, 5.0f), 0) << "an FID";
  EXPECT_EQ(reals(time), before);

  Spectrum empty;
  EXPECT_EQ(empty.AddGaussLore(100.0f, 1.0f, 50.0f, 5.0f, 5.0f), 0) << "no points";

  Spectrum flat;
  axis(flat, 100, 50, 50);
  EXPECT_EQ(flat.AddGaussLore(50.0f, 1.0f, 50.0f, 5.0f, 5.0f), 0) << "an axis of no width";
  EXPECT_EQ(reals(flat), zeros(100));
}

// A line as wide as 1e30 Hz spreads its intensity so thin that no wing
// reaches the cut-off: only its centre point takes its (minute) value.
TEST(AddGaussLore, AnAbsurdlyWideLineAddsOnlyItsCentre) {
  Spectrum s;
  axis(s, 1000, 1000, 0);
  EXPECT_EQ(s.AddGaussLore(500.0f, 1.0f, 50.0f, 1e30f, 1e30f), 1);
  std::vector<float> v = reals(s);
  EXPECT_GT(v[500], 0.0f);
  EXPECT_LT(v[500], 1e-30f);
  v[500] = 0.0f;
  EXPECT_EQ(v, zeros(1000));
}

// ---- broadening -----------------------------------------------------------------

TEST(Convolute, NothingToBroaden) {
  CONVPAR par{0, 0, 1, 0, 0, 50.0f, 5.0f, 5.0f, 2};
  Spectrum empty;
  EXPECT_EQ(empty.Convolute(&par), 0);

  Spectrum flat;
  axis(flat, 64, 64, 0);
  flat.SetSpecFlag(SPF_STALE, 1);
  float* const before = SpectrumProbe::re(flat);
  EXPECT_EQ(flat.Convolute(&par), 1) << "an all-zero spectrum";
  EXPECT_EQ(SpectrumProbe::re(flat), before) << "not even replaced";
  EXPECT_EQ(reals(flat), zeros(64));

  Spectrum s;
  lines(s);
  const std::vector<float> data = reals(s);
  EXPECT_EQ(s.Convolute(nullptr), 0);
  EXPECT_EQ(reals(s), data);
}

TEST(Convolute, MixIsClampedAndEmptiesTheOtherWidth) {
  struct Case {
    const char* name;
    CONVPAR given, same;
  };
  const Case cases[] = {
      {"mix 150 as 100", {0, 0, 1, 0, 0, 150.0f, 4.0f, 3.0f, 2}, {0, 0, 1, 0, 0, 100.0f, 4.0f, 3.0f, 2}},
      {"mix -5 as 0", {0, 0, 1, 0, 0, -5.0f, 4.0f, 3.0f, 2}, {0, 0, 1, 0, 0, 0.0f, 4.0f, 3.0f, 2}},
      {"mix 100 drops GB", {0, 0, 0, 0, 0, 100.0f, 4.0f, 3.0f, 2}, {0, 0, 0, 0, 0, 100.0f, 0.0f, 3.0f, 2}},
      {"mix 0 drops LB", {0, 0, 0, 0, 0, 0.0f, 4.0f, 3.0f, 2}, {0, 0, 0, 0, 0, 0.0f, 4.0f, 0.0f, 2}},
  };
  for (const Case& c : cases) {
    for (bool time : {false, true}) {
      Spectrum a, b;
      if (time) {
        fid(a, 256);
        fid(b, 256);
      } else {
        lines(a);
        lines(b);
      }
      CONVPAR given = c.given;
      EXPECT_EQ(a.Convolute(&given), 1) << c.name;
      CONVPAR same = c.same;
      EXPECT_EQ(b.Convolute(&same), 1) << c.name;
      EXPECT_EQ(reals(a), reals(b)) << c.name << (time ? " (FID)" : "");
      EXPECT_EQ(imags(a), imags(b)) << c.name << (time ? " (FID)" : "");
      EXPECT_EQ(given.mix, c.given.mix) << "the record is not changed";
      EXPECT_EQ(a.GetSpecFlag(SPF_STALE), 1);
    }
  }
}

// A spectrum keeps its integral through the convolution, but for the
// Lorentzian tails that fall beyond its ends (about 0.1% of each line here)
// or below the cut-off at 0.00001 of the largest magnitude.
TEST(Convolute, ASpectrumKeepsItsIntegral) {
  for (int useThreshold : {0, 1}) {
    Spectrum s;
    lines(s);
    const float before = s.GetIntegral();
    const float peak = s.GetRealInt(724);  // 300 Hz
    CONVPAR par{0, 0, useThreshold, 0, 0, 40.0f, 6.0f, 4.0f, 2};
    ASSERT_EQ(s.Convolute(&par), 1);
    EXPECT_NEAR(s.GetIntegral(), before, std::fabs(before) * 5e-3) << useThreshold;
    EXPECT_LT(s.GetRealInt(724), peak * 0.8f) << "broader, so lower";
    EXPECT_EQ(s.GetSpecFlag(SPF_STALE), 1);
  }
}

// An FID is apodised from the digital filter's group delay on, over its TD
// points; the points before and after are not weighted.
TEST(Convolute, AnFIDIsApodisedAfterTheGroupDelay) {
  struct Case {
    const char* name;
    float delay;
    long td;
    long first, end;  // the points weighted: first .. end - 1
  };
  const Case cases[] = {
      {"no delay", 0.0f, 256, 0, 256},
      {"a delay of 12.7 points", 12.7f, 256, 12, 256},
      {"TD short of the points", 3.0f, 200, 3, 200},
      {"TD beyond the points", 0.0f, 100000, 0, 256},
      {"a negative delay", -5.0f, 256, 0, 256},
      {"a delay that is no number", kNaN, 256, 0, 256},
      {"a delay beyond TD", 300.0f, 256, 256, 256},
  };
  for (const Case& c : cases) {
    Spectrum s;
    fid(s, 256);
    SpectrumProbe::info(s).SetDigFilter(c.delay, 1);
    SpectrumProbe::info(s).SetTD(c.td, 1);
    const std::vector<float> re = reals(s), im = imags(s);
    EXPECT_EQ(s.TDConvolution(0.0f, 10.0f, 100.0f), 1) << c.name;
    std::vector<float> after = reals(s), afterIm = imags(s);
    for (long k = 0; k < 256; ++k) {
      const auto i = static_cast<std::size_t>(k);
      // exp(-pi LB t) at t = (k - first) / 1000 s
      double w = k < c.first || k >= c.end ? 1.0 : std::exp(-3.141592653589793 * 10 * (k - c.first) / 1000.0);
      ASSERT_NEAR(after[i], re[i] * w, 1e-6 * std::fabs(re[i])) << c.name << ", point " << k;
      ASSERT_NEAR(afterIm[i], im[i] * w, 1e-6 * std::fabs(im[i])) << c.name << ", point " << k;
    }
  }
}

TEST(FDConvolution, WidthsBelowThePointSpacingChangeNothing) {
  struct Case {
    float gb, lb;
    bool changes;
  };
  const Case cases[] = {
      {0.9f, 0.6f, false}, {0.9f, 0.7f, true}, {0.95f, 0.0f, true},
      {0.0f, 0.0f, false}, {-0.9f, -0.6f, false}, {-0.95f, 0.0f, true},
  };
  for (const Case& c : cases) {
    Spectrum s;
    lines(s);  // 1 Hz per point
    const std::vector<float> before = reals(s);
    float* const array = SpectrumProbe::re(s);
    EXPECT_EQ(s.FDConvolution(c.gb, c.lb, 50.0f, 0), 1) << c.gb << ", " << c.lb;
    EXPECT_EQ(reals(s) != before, c.changes) << c.gb << ", " << c.lb;
    EXPECT_EQ(SpectrumProbe::re(s) != array, c.changes) << c.gb << ", " << c.lb;
  }
}

// Called directly, the broadenings take the cut-off from fresh extremes and
// leave the extremes stale behind them.
TEST(FDConvolution, FreshExtremesBeforeAndStaleAfter) {
  Spectrum stale, fresh;
  lines(stale);
  lines(fresh);
  fresh.GetMax();
  ASSERT_EQ(fresh.GetSpecFlag(SPF_STALE), 0);
  ASSERT_EQ(stale.FDConvolution(3.0f, 5.0f, 80.0f, 1), 1);
  ASSERT_EQ(fresh.FDConvolution(3.0f, 5.0f, 80.0f, 1), 1);
  EXPECT_EQ(reals(stale), reals(fresh));
  EXPECT_EQ(fresh.GetSpecFlag(SPF_STALE), 1);

  Spectrum time;
  fid(time, 64);
  time.GetMax();
  ASSERT_EQ(time.TDConvolution(3.0f, 5.0f, 80.0f), 1);
  EXPECT_EQ(time.GetSpecFlag(SPF_STALE), 1);
}

// The broadened arrays are the object's own blocks: they are resized and
// freed as any other (the sanitizer would report a block lost or freed twice).
TEST(FDConvolution, TheNewArraysAreTheObjectsBlocks) {
  Spectrum s;
  ASSERT_EQ(s.Init(1, 128, 400, 128, 0), 1);
  std::vector<float> re(128, 0.0f), im(128, 0.0f);
  re[40] = 5.0f;
  im[90] = -2.0f;
  fill(s, re, im);
  ASSERT_EQ(s.FDConvolution(3.0f, 2.0f, 50.0f, 1), 1);
  EXPECT_NE(plat::ops().memHandle(SpectrumProbe::re(s)), nullptr);
  EXPECT_NE(plat::ops().memHandle(SpectrumProbe::im(s)), nullptr);
  const std::vector<float> broadened = reals(s), broadenedIm = imags(s);
  EXPECT_NEAR(sum(broadened), 5.0, 0.05);
  EXPECT_NEAR(sum(broadenedIm), -2.0, 0.02);
  ASSERT_EQ(s.SetSI(1, 256), 0);
  std::vector<float> grown = reals(s), grownIm = imags(s);
  EXPECT_EQ(std::vector<float>(grown.begin(), grown.begin() + 128), broadened);
  EXPECT_EQ(std::vector<float>(grownIm.begin(), grownIm.begin() + 128), broadenedIm);
}

// The rows after the first of a 2D layout stay as they are.
TEST(FDConvolution, TheFurtherRowsOfATwoDimensionalLayoutStay) {
  Spectrum s;
  ASSERT_EQ(s.Init2D(0, 64, 400, 64, 0, 3, 400, 10, 0), 1);
  float* data = SpectrumProbe::re(s);
  for (int i = 0; i < 192; ++i) data[i] = i == 20 ? 8.0f : static_cast<float>(i % 7);
  s.SetSpecFlag(SPF_PRESENT, 1);
  ASSERT_EQ(s.FDConvolution(4.0f, 0.0f, 0.0f, 0), 1);
  data = SpectrumProbe::re(s);
  EXPECT_LT(data[20], 8.0f);
  for (int i = 64; i < 192; ++i) ASSERT_EQ(data[i], static_cast<float>(i % 7)) << i;
  EXPECT_EQ(s.GetTotalSI(), 192);
}

// Without memory the kernel shows its one box; Convolute still reports done
// and the data are as they were.
TEST(Convolute, WithoutMemoryTheDataStay) {
  Spectrum s;
  lines(s);
  const std::vector<float> before = reals(s);
  float* const array = SpectrumProbe::re(s);
  CONVPAR par{0, 0, 1, 0, 0, 50.0f, 5.0f, 5.0f, 2};
  qtest::UiCapture ui;
  {
    qtest::FaultPlan plan(qtest::kFaultMemory, 1);
    EXPECT_EQ(s.Convolute(&par), 1);
    ASSERT_TRUE(plan.fired());
  }
  EXPECT_EQ(SpectrumProbe::re(s), array);
  EXPECT_EQ(reals(s), before);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.only().caption, qtest::moduleName(CalcuraModule()));
  EXPECT_EQ(ui.only().lines(), (std::vector<std::string>{"Error: 1 - Code: 258",
                                                         "Error convoluting spectrum!",
                                                         "Cannot allocate memory!"}));
  // Memory back: the same call broadens.
  ui.clear();
  EXPECT_EQ(s.Convolute(&par), 1);
  EXPECT_NE(reals(s), before);
  EXPECT_TRUE(ui.boxes().empty());
}

// Absurd parameters: the kernel refuses what is not a number, and the data
// stay; Convolute reports done all the same.
TEST(Convolute, ParametersThatAreNoNumbers) {
  const CONVPAR cases[] = {
      {0, 0, 1, 0, 0, 50.0f, kNaN, 5.0f, 2},
      {0, 0, 1, 0, 0, 50.0f, 5.0f, kInf, 2},
      {0, 0, 1, 0, 0, kNaN, 5.0f, 5.0f, 2},
  };
  for (const CONVPAR& c : cases) {
    for (bool time : {false, true}) {
      Spectrum s;
      if (time) {
        fid(s, 128);
      } else {
        lines(s);
      }
      const std::vector<float> re = reals(s), im = imags(s);
      CONVPAR par = c;
      EXPECT_EQ(s.Convolute(&par), 1);
      EXPECT_EQ(reals(s), re) << (time ? "FID" : "spectrum");
      EXPECT_EQ(imags(s), im) << (time ? "FID" : "spectrum");
    }
  }
}

// ---- noise and the integral --------------------------------------------------------

// The first deviates of seed -1 (see the random-number tests), times 5% of
// the largest magnitude 100: the real points first, then the imaginary ones.
TEST(AddNoise, TheSameNoiseOnEveryBuildAndCall) {
  const std::vector<float> re = {95.81572723388672f, -0.8613998293876648f, 0.935588002204895f,
                                 8.07719898223877f};
  const std::vector<float> im = {-0.8838703632354736f, 3.265723705291748f, -2.7318179607391357f,
                                 0.9707285165786743f};
  for (int call = 0; call < 2; ++call) {
    Spectrum s;
    ASSERT_EQ(s.Init(1, 4, 400, 4, 0), 1);
    fill(s, {100.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(s.AddNoise(5.0f), 1);
    EXPECT_EQ(reals(s), re) << "call " << call;
    EXPECT_EQ(imags(s), im) << "call " << call;
    EXPECT_EQ(s.GetSpecFlag(SPF_STALE), 1);
  }
}

TEST(AddNoise, ScaledByTheLargestMagnitude) {
  Spectrum a, b;
  axis(a, 4, 4, 0);
  axis(b, 4, 4, 0);
  fill(a, {100.0f, 0.0f, 0.0f, 0.0f});
  fill(b, {-100.0f, 0.0f, 0.0f, 0.0f});
  a.AddNoise(5.0f);
  b.AddNoise(5.0f);
  const std::vector<float> va = reals(a), vb = reals(b);
  EXPECT_EQ(std::vector<float>(va.begin() + 1, va.end()), std::vector<float>(vb.begin() + 1, vb.end()))
      << "the minimum counts by its magnitude";
}

TEST(AddNoise, NothingToScaleOrNoLevel) {
  Spectrum flat;
  axis(flat, 16, 16, 0);
  EXPECT_EQ(flat.AddNoise(5.0f), 1);
  EXPECT_EQ(reals(flat), zeros(16)) << "extremes of 0 scale the noise to nothing";

  for (float level : {kNaN, kInf, -kInf}) {
    Spectrum s;
    lines(s);
    const std::vector<float> before = reals(s);
    EXPECT_EQ(s.AddNoise(level), 0) << level;
    EXPECT_EQ(reals(s), before) << level;
  }

  Spectrum empty;
  EXPECT_EQ(empty.AddNoise(5.0f), 1);
}

TEST(AddNoise, ReachesEveryPointOfATwoDimensionalLayout) {
  Spectrum s;
  ASSERT_EQ(s.Init2D(0, 4, 400, 4, 0, 3, 400, 3, 0), 1);
  SpectrumProbe::re(s)[0] = 10.0f;
  s.SetSpecFlag(SPF_STALE, 1);
  EXPECT_EQ(s.AddNoise(10.0f), 1);
  for (int i = 1; i < 12; ++i) EXPECT_NE(SpectrumProbe::re(s)[i], 0.0f) << i;
}

TEST(GetIntegral, FirstPointOfAnFIDOrSumOfASpectrum) {
  Spectrum time;
  fid(time, 64);
  EXPECT_EQ(time.GetIntegral(), time.GetRealInt(0));

  Spectrum s;
  axis(s, 5, 5, 0);
  fill(s, {1.5f, -2.0f, 4.25f, 0.0f, 8.0f});
  EXPECT_EQ(s.GetIntegral(), 11.75f);
  s.SetSpecFlag(SPF_PRESENT, 0);
  EXPECT_EQ(s.GetIntegral(), 0.0f) << "no data present";

  Spectrum empty;
  empty.SetSpecFlag(SPF_PRESENT, 1);
  EXPECT_EQ(empty.GetIntegral(), 0.0f);
}

// An FID's first point is the integral of its spectrum: the FID that a
// spectrum of a line transforms back to begins with the spectrum's sum.
TEST(GetIntegral, AnFIDsFirstPointIsItsSpectrumsIntegral) {
  const long n = 256;
  Spectrum s;
  axis(s, n, 256, 0);
  s.AddGaussLore(100.0f, 3.0f, 30.0f, 6.0f, 4.0f);
  s.SetSpecFlag(SPF_PRESENT, 1);
  const float integral = s.GetIntegral();
  std::vector<float> re = reals(s), im(static_cast<std::size_t>(n), 0.0f);
  FFT(re.data(), im.data(), static_cast<int>(n), 1);  // back to the time domain, unnormalised
  Spectrum time;
  ASSERT_EQ(time.Init(1, n, 400, 128, -128), 1);
  fill(time, re, im);
  time.SetSpecFlag(SPF_FID, 1);
  EXPECT_NEAR(integral, 3.0f, 0.05f);
  EXPECT_NEAR(time.GetIntegral(), integral, std::fabs(integral) * 1e-5);
}

// Every method on an object without data: no crash, nothing to change.
TEST(Broaden, AnEmptyObject) {
  Spectrum s;
  CONVPAR par{0, 0, 1, 0, 0, 50.0f, 5.0f, 5.0f, 2};
  EXPECT_EQ(s.AddGaussLore(1.0f, 1.0f, 50.0f, 1.0f, 1.0f), 0);
  EXPECT_EQ(s.Convolute(&par), 0);
  EXPECT_EQ(s.TDConvolution(5.0f, 5.0f, 50.0f), 0) << "no axis: no dwell time";
  EXPECT_EQ(s.FDConvolution(5.0f, 5.0f, 50.0f, 1), 1) << "no arrays to convolve";
  EXPECT_EQ(s.AddNoise(5.0f), 1);
  EXPECT_EQ(s.GetIntegral(), 0.0f);
  EXPECT_EQ(s.GetTotalSI(), 0);
}

}  // namespace
