// Line broadening of data arrays: the time-domain apodisation, the
// frequency-domain convolution with its hand-over of memory blocks, and the
// agreement of the two through the Fourier transform.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "numerics/calcura.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/module_names.h"
#include "winutil/platform/platform.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const double kPi = 3.141592653589793;

float* unwritable() { return reinterpret_cast<float*>(static_cast<std::uintptr_t>(0x100)); }

// ---- memory blocks ------------------------------------------------------------------

// An array in a locked block of the platform's allocator, as a spectrum holds
// it. The convolution may hand over another block; whatever block the array
// is in at the end is freed.
class BlockArray {
 public:
  explicit BlockArray(const std::vector<float>& values, std::size_t points = 0) {
    std::size_t n = values.size() > points ? values.size() : points;
    HGLOBAL h = plat::ops().memAlloc(n * sizeof(float));
    p_ = static_cast<float*>(plat::ops().memLock(h));
    if (!values.empty()) std::memcpy(p_, values.data(), values.size() * sizeof(float));
  }
  ~BlockArray() {
    if (!p_) return;
    HGLOBAL h = plat::ops().memHandle(p_);
    plat::ops().memUnlock(h);
    plat::ops().memFree(h);
  }
  BlockArray(const BlockArray&) = delete;
  BlockArray& operator=(const BlockArray&) = delete;

  float** addr() { return &p_; }
  float* get() const { return p_; }
  HGLOBAL block() const { return plat::ops().memHandle(p_); }
  std::vector<float> values(std::size_t n) const { return std::vector<float>(p_, p_ + n); }

 private:
  float* p_ = nullptr;
};

// The blocks taken and freed while it lives.
class BlockLog {
 public:
  BlockLog() : saved_(plat::ops()) {
    current_ = this;
    plat::ops().memAlloc = [](std::size_t n) {
      HGLOBAL h = current_->saved_.memAlloc(n);
      current_->allocated.push_back(h);
      return h;
    };
    plat::ops().memFree = [](HGLOBAL h) {
      current_->freed.push_back(h);
      return current_->saved_.memFree(h);
    };
  }
  ~BlockLog() {
    plat::ops() = saved_;
    current_ = nullptr;
  }
  BlockLog(const BlockLog&) = delete;
  BlockLog& operator=(const BlockLog&) = delete;

  std::vector<HGLOBAL> allocated, freed;

 private:
  static BlockLog* current_;
  plat::Ops saved_;
};

BlockLog* BlockLog::current_ = nullptr;

std::vector<float> ramp(int n, float from, float step) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[i] = from + step * static_cast<float>(i);
  return v;
}

std::vector<float> pulse(int n, int at, float value) {
  std::vector<float> v(static_cast<std::size_t>(n), 0.0f);
  v[at] = value;
  return v;
}

double sum(const std::vector<float>& v) {
  double s = 0.0;
  for (float x : v) s += x;
  return s;
}

// ---- time domain ----------------------------------------------------------------------

// The apodisation at time t whose transform is the line of full widths g
// (Gaussian) and l (Lorentzian) at half height whose heights are mixed
// 100 - p : p: each part's transform weighted by its share of the line's area.
double apodisation(double t, double g, double l, double p) {
  const double gaussArea = std::sqrt(kPi / (4 * std::log(2.0))) * std::fabs(g) * (1 - p / 100);
  const double lorentzArea = kPi / 2 * std::fabs(l) * (p / 100);
  return (gaussArea * std::exp(-std::pow(kPi * g * t, 2) / (4 * std::log(2.0))) +
          lorentzArea * std::exp(-kPi * l * t)) /
         (gaussArea + lorentzArea);
}

TEST(TDConvolution, WeightsEachPointByItsTime) {
  struct Case {
    const char* name;
    int start, n;
    float dwell, g, l, p;
  };
  const Case cases[] = {
      {"pure Lorentzian after a delay of 3 points", 3, 40, 0.01f, 0.0f, 7.0f, 100.0f},
      {"pure Gaussian from the first point", 0, 40, 0.002f, 40.0f, 0.0f, 0.0f},
      {"a mixture", 5, 64, 0.001f, 25.0f, 10.0f, 30.0f},
      {"a time origin before the first point", -4, 20, 0.01f, 3.0f, 4.0f, 50.0f},
      {"a negative Lorentzian width sharpens", 0, 16, 0.01f, 10.0f, -2.0f, 50.0f},
      {"a Lorentzian share without a width counts for nothing", 0, 40, 0.002f, 40.0f, 0.0f, 50.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> re = ramp(c.n, 1.0f, 0.5f), im = ramp(c.n, -3.0f, 0.25f);
    const std::vector<float> re0 = re, im0 = im;
    ASSERT_EQ(TDConvolution(re.data(), im.data(), c.start, c.n, c.dwell, c.g, c.l, c.p), 1) << c.name;
    for (int j = 0; j < c.n; ++j) {
      double w = j < c.start ? 1.0 : apodisation((j - c.start) * static_cast<double>(c.dwell), c.g, c.l, c.p);
      EXPECT_NEAR(re[j], re0[j] * w, 1e-6 * std::fabs(re0[j]) + 1e-30) << c.name << ", point " << j;
      EXPECT_NEAR(im[j], im0[j] * w, 1e-6 * std::fabs(im0[j]) + 1e-30) << c.name << ", point " << j;
    }
    if (c.start > 0) {
      EXPECT_EQ(re[c.start], re0[c.start]) << c.name << ": the origin is weighted 1";
    }
  }
}

// The point at the time origin keeps its value however broad the line;
// every later one falls to 0.
TEST(TDConvolution, AnImmenseWidthLeavesTheOriginAlone) {
  struct Case {
    const char* name;
    float g, l, p;
  };
  const Case cases[] = {
      {"Gaussian 1e30 Hz", 1e30f, 0.0f, 0.0f},
      {"Lorentzian 3e38 Hz", 0.0f, 3e38f, 100.0f},
      {"both", 1e25f, 1e38f, 50.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> re = {0, 0, 5, 6, 7}, im = {0, 0, -5, -6, -7};
    ASSERT_EQ(TDConvolution(re.data(), im.data(), 2, 5, 0.001f, c.g, c.l, c.p), 1) << c.name;
    EXPECT_EQ(re, (std::vector<float>{0, 0, 5, 0, 0})) << c.name;
    EXPECT_EQ(im, (std::vector<float>{0, 0, -5, 0, 0})) << c.name;
  }
}

TEST(TDConvolution, NothingToDoOrRefused) {
  struct Case {
    const char* name;
    bool nullRe, nullIm;
    int start, n;
    float dwell, g, l, p;
    int result;
  };
  const Case cases[] = {
      {"start = n", false, false, 6, 6, 0.01f, 5, 5, 50, 1},
      {"start beyond n", false, false, 9, 6, 0.01f, 5, 5, 50, 1},
      {"n = 0", false, false, 0, 0, 0.01f, 5, 5, 50, 1},
      {"no widths", false, false, 0, 6, 0.01f, 0, 0, 50, 1},
      {"a Gaussian width with a Lorentzian share of 100", false, false, 0, 6, 0.01f, 5, 0, 100, 1},
      {"no imaginary array", false, true, 0, 6, 0.01f, 5, 5, 50, 0},
      {"no real array", true, false, 0, 6, 0.01f, 5, 5, 50, 0},
      {"NaN Gaussian width", false, false, 0, 6, 0.01f, kNaN, 5, 50, 0},
      {"NaN Lorentzian width", false, false, 0, 6, 0.01f, 5, kNaN, 50, 0},
      {"NaN share", false, false, 0, 6, 0.01f, 5, 5, kNaN, 0},
      {"infinite width", false, false, 0, 6, 0.01f, kInf, 5, 50, 0},
      {"infinite dwell time (an axis of no width)", false, false, 0, 6, kInf, 5, 5, 50, 0},
      {"NaN dwell time", false, false, 0, 6, kNaN, 5, 5, 50, 0},
  };
  for (const Case& c : cases) {
    std::vector<float> re = ramp(6, 1, 1), im = ramp(6, -1, -1);
    EXPECT_EQ(TDConvolution(c.nullRe ? nullptr : re.data(), c.nullIm ? nullptr : im.data(), c.start,
                            c.n, c.dwell, c.g, c.l, c.p),
              c.result)
        << c.name;
    EXPECT_EQ(re, ramp(6, 1, 1)) << c.name;
    EXPECT_EQ(im, ramp(6, -1, -1)) << c.name;
  }
  std::vector<float> im = ramp(6, -1, -1);
  EXPECT_EQ(TDConvolution(unwritable(), im.data(), 0, 6, 0.01f, 5, 5, 50), 0);
  EXPECT_EQ(TDConvolution(nullptr, nullptr, 0, 0, 0.01f, 5, 5, 50), 1) << "no points, nothing to write";
}

// ---- frequency domain ----------------------------------------------------------------

// A single point spread by a pure Gaussian without cut-off: a Gaussian of the
// given full width at half height whose points sum to the point's value.
TEST(FDConvolution, APointBecomesAnAreaNormalisedLine) {
  struct Case {
    const char* name;
    float g, l, p, inc;
    int halfWidthPoints;  // half the full width at half height, in points
    double sumTolerance;  // relative
  };
  const Case cases[] = {
      {"Gaussian 10 Hz, 1 Hz per point", 10.0f, 0.0f, 0.0f, 1.0f, 5, 1e-5},
      {"Gaussian 10 Hz, 0.5 Hz per point", 10.0f, 0.0f, 0.0f, 0.5f, 10, 1e-5},
      // The Lorentzian's tails beyond 1000 points hold (2/pi) atan(4/2000) of its area.
      {"Lorentzian 4 Hz, 1 Hz per point", 0.0f, 4.0f, 100.0f, 1.0f, 2, 1.5e-3},
  };
  const int n = 2001, centre = 1000;
  const float v = 3.5f;
  for (const Case& c : cases) {
    BlockArray re(pulse(n, centre, v));
    ASSERT_EQ(FDConvolution(re.addr(), nullptr, n, c.g, c.l, c.p, c.inc, 0.0f), 1) << c.name;
    std::vector<float> out = re.values(n);
    const double width = c.g != 0.0f ? 1.064467 * c.g : 1.5707963 * c.l;
    EXPECT_FLOAT_EQ(out[centre], static_cast<float>(v * (c.inc / width))) << c.name;
    EXPECT_NEAR(sum(out), v, v * c.sumTolerance) << c.name;
    const int h = c.halfWidthPoints;
    EXPECT_NEAR(out[centre + h], out[centre] / 2, out[centre] * 1e-5) << c.name;
    for (int k = 1; k <= centre; ++k) ASSERT_EQ(out[centre - k], out[centre + k]) << c.name << ", " << k;
  }
}

// Points at or below the threshold contribute nothing; the others' lines are
// cut where they no longer exceed it.
TEST(FDConvolution, PointsAtOrBelowTheThresholdContributeNothing) {
  const int n = 200;
  std::vector<float> data(n, 0.0f), large(n, 0.0f);
  const struct {
    int at;
    float value;
  } points[] = {{20, 0.5f}, {60, -1.0f}, {100, 40.0f}, {140, -25.0f}, {150, 1.0f}, {170, 1.0001f}};
  for (const auto& p : points) {
    data[p.at] = p.value;
    if (std::fabs(p.value) > 1.0f) large[p.at] = p.value;
  }
  BlockArray a(data), b(large);
  ASSERT_EQ(FDConvolution(a.addr(), nullptr, n, 6, 4, 40, 1, 1.0f), 1);
  ASSERT_EQ(FDConvolution(b.addr(), nullptr, n, 6, 4, 40, 1, 1.0f), 1);
  EXPECT_EQ(a.values(n), b.values(n));
  EXPECT_EQ(a.values(n)[20], 0.0f) << "not even its own point";
  // The cut-off: far from every large point nothing arrives.
  EXPECT_EQ(a.values(n)[0], 0.0f);
}

// One pass replaces the array by a new block and frees the old one.
TEST(FDConvolution, OnePassHandsOverANewBlock) {
  BlockArray re(pulse(64, 30, 1.0f));
  const HGLOBAL before = re.block();
  BlockLog log;
  ASSERT_EQ(FDConvolution(re.addr(), nullptr, 64, 4, 0, 0, 1, 0), 1);
  ASSERT_EQ(log.allocated.size(), 1u);
  EXPECT_EQ(re.block(), log.allocated[0]);
  EXPECT_EQ(log.freed, std::vector<HGLOBAL>{before});
  EXPECT_GT(re.values(64)[33], 0.0f);
}

// Two passes share one new block: the real array goes to it, and the real
// array's former block, cleared, takes the imaginary one; the imaginary
// array's former block is freed.
TEST(FDConvolution, TwoPassesReuseTheFirstBlock) {
  const std::vector<float> data = ramp(48, -2.0f, 0.125f);
  BlockArray re(data), im(data);
  const HGLOBAL formerRe = re.block(), formerIm = im.block();
  BlockLog log;
  ASSERT_EQ(FDConvolution(re.addr(), im.addr(), 48, 3, 2, 50, 1, 0), 1);
  ASSERT_EQ(log.allocated.size(), 1u);
  EXPECT_EQ(re.block(), log.allocated[0]);
  EXPECT_EQ(im.block(), formerRe);
  EXPECT_EQ(log.freed, std::vector<HGLOBAL>{formerIm});
  // The same data convolved the same way: nothing of the first pass is left
  // in the block the second one filled.
  EXPECT_EQ(re.values(48), im.values(48));
  EXPECT_NE(re.values(48), data);
}

TEST(FDConvolution, OnlyTheArraysPresentArePassed) {
  BlockArray im(pulse(32, 10, 2.0f));
  float* noArray = nullptr;
  BlockLog log;
  ASSERT_EQ(FDConvolution(&noArray, im.addr(), 32, 3, 0, 0, 1, 0), 1);
  EXPECT_EQ(noArray, nullptr);
  EXPECT_EQ(log.allocated.size(), 1u);
  EXPECT_EQ(im.block(), log.allocated[0]);
  EXPECT_NEAR(sum(im.values(32)), 2.0, 1e-5);
  // Neither array present: nothing to do.
  EXPECT_EQ(FDConvolution(&noArray, nullptr, 32, 3, 0, 0, 1, 0), 1);
  EXPECT_EQ(FDConvolution(nullptr, &noArray, 32, 3, 0, 0, 1, 0), 1);
  EXPECT_EQ(log.allocated.size(), 1u);
}

// A block longer than n points (the further rows of a 2D layout) keeps its
// points beyond n in the block that replaces it.
TEST(FDConvolution, PointsBeyondNStayInTheNewBlock) {
  const int n = 40;
  const std::vector<float> row = pulse(n, 17, 5.0f);
  std::vector<float> all = row;
  const std::vector<float> rest = ramp(2 * n, 100.0f, 1.0f);
  all.insert(all.end(), rest.begin(), rest.end());
  BlockArray whole(all), one(row);
  ASSERT_EQ(FDConvolution(whole.addr(), nullptr, n, 4, 2, 30, 1, 0), 1);
  ASSERT_EQ(FDConvolution(one.addr(), nullptr, n, 4, 2, 30, 1, 0), 1);
  std::vector<float> out = whole.values(3 * n);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + n), one.values(n));
  EXPECT_EQ(std::vector<float>(out.begin() + n, out.end()), rest);
}

// Widths and the increment are distances; a line shape of no area is the
// identity and takes no memory.
TEST(FDConvolution, SignsOfWidthsAndLinesOfNoArea) {
  const std::vector<float> line = pulse(200, 100, 2.0f);
  BlockArray plus(line), minus(line);
  ASSERT_EQ(FDConvolution(plus.addr(), nullptr, 200, 4, 3, 25, 0.5f, 0), 1);
  ASSERT_EQ(FDConvolution(minus.addr(), nullptr, 200, -4, -3, 25, -0.5f, 0), 1);
  EXPECT_EQ(minus.values(200), plus.values(200));
  // The Lorentzian quarter loses about 0.25 x 6 / (pi x 100) of its area beyond the ends.
  EXPECT_NEAR(sum(plus.values(200)), 2.0, 2.0 * 0.01) << "the area is kept, not turned over";

  const std::vector<float> data = ramp(30, 1.0f, 0.5f);

  struct Case {
    const char* name;
    float g, l, p;
  };
  const Case identities[] = {
      {"both widths 0", 0, 0, 50},
      {"a Gaussian width with a Lorentzian share of 100", 5, 0, 100},
      {"a Lorentzian width with a share of 0", 0, 5, 0},
  };
  for (const Case& c : identities) {
    BlockArray re(data), im(data);
    const HGLOBAL blocks[] = {re.block(), im.block()};
    BlockLog log;
    EXPECT_EQ(FDConvolution(re.addr(), im.addr(), 30, c.g, c.l, c.p, 1, 0), 1) << c.name;
    EXPECT_TRUE(log.allocated.empty()) << c.name;
    EXPECT_EQ(re.block(), blocks[0]) << c.name;
    EXPECT_EQ(im.block(), blocks[1]) << c.name;
    EXPECT_EQ(re.values(30), data) << c.name;
    EXPECT_EQ(im.values(30), data) << c.name;
  }
}

TEST(FDConvolution, RefusedArgumentsLeaveTheArraysAlone) {
  struct Case {
    const char* name;
    int n;
    float g, l, p, inc, threshold;
    int result;
  };
  const Case cases[] = {
      {"n = 0", 0, 4, 4, 50, 1, 0, 1},
      {"negative n", -8, 4, 4, 50, 1, 0, 1},
      {"NaN Gaussian width", 16, kNaN, 4, 50, 1, 0, 0},
      {"NaN Lorentzian width", 16, 4, kNaN, 50, 1, 0, 0},
      {"NaN share", 16, 4, 4, kNaN, 1, 0, 0},
      {"NaN increment", 16, 4, 4, 50, kNaN, 0, 0},
      {"NaN threshold", 16, 4, 4, 50, 1, kNaN, 0},
      {"infinite width", 16, kInf, 4, 50, 1, 0, 0},
      {"infinite increment", 16, 4, 4, 50, kInf, 0, 0},
      {"infinite threshold", 16, 4, 4, 50, 1, kInf, 0},
      {"increment 0", 16, 4, 4, 50, 0, 0, 0},
      {"a line too narrow for its height", 16, 1e-40f, 0, 0, 1, 0, 0},
      {"a block shorter than n", 17, 4, 4, 50, 1, 0, 0},
  };
  const std::vector<float> data = ramp(16, 1.0f, 1.0f);
  for (const Case& c : cases) {
    BlockArray re(data), im(data);
    const HGLOBAL blocks[] = {re.block(), im.block()};
    qtest::UiCapture ui;
    EXPECT_EQ(FDConvolution(re.addr(), im.addr(), c.n, c.g, c.l, c.p, c.inc, c.threshold), c.result)
        << c.name;
    EXPECT_EQ(re.block(), blocks[0]) << c.name;
    EXPECT_EQ(im.block(), blocks[1]) << c.name;
    EXPECT_EQ(re.values(16), data) << c.name;
    EXPECT_EQ(im.values(16), data) << c.name;
    EXPECT_TRUE(ui.boxes().empty()) << c.name;
  }
}

// Arrays that are not blocks of the platform's allocator cannot be handed
// over; an array passed as both cannot be replaced twice.
TEST(FDConvolution, ArraysThatCannotBeReplaced) {
  std::vector<float> plain = ramp(16, 1, 1);
  float* p = plain.data();
  EXPECT_EQ(FDConvolution(&p, nullptr, 16, 4, 0, 0, 1, 0), 0);
  EXPECT_EQ(p, plain.data());
  EXPECT_EQ(plain, ramp(16, 1, 1));

  BlockArray one(ramp(16, 1, 1));
  float* inside = one.get() + 4;
  EXPECT_EQ(FDConvolution(&inside, nullptr, 8, 4, 0, 0, 1, 0), 0) << "the inside of a block";
  float* same = one.get();
  EXPECT_EQ(FDConvolution(one.addr(), &same, 16, 4, 0, 0, 1, 0), 0);
  EXPECT_EQ(one.values(16), ramp(16, 1, 1));

  float* bad = unwritable();
  EXPECT_EQ(FDConvolution(&bad, nullptr, 16, 4, 0, 0, 1, 0), 0);
  auto** badPointer = reinterpret_cast<float**>(static_cast<std::uintptr_t>(0x200));
  EXPECT_EQ(FDConvolution(badPointer, nullptr, 16, 4, 0, 0, 1, 0), 0);
}

// Without memory for the work array: one box, the caller's arrays intact.
TEST(FDConvolution, WithoutMemoryTheArraysStay) {
  const std::vector<float> data = ramp(32, 1.0f, 1.0f);
  BlockArray re(data), im(data);
  float* const before[] = {re.get(), im.get()};
  qtest::UiCapture ui;
  {
    qtest::FaultPlan plan(qtest::kFaultMemory, 1);
    EXPECT_EQ(FDConvolution(re.addr(), im.addr(), 32, 4, 4, 50, 1, 0), 0);
    ASSERT_TRUE(plan.fired());
  }
  EXPECT_EQ(re.get(), before[0]);
  EXPECT_EQ(im.get(), before[1]);
  EXPECT_EQ(re.values(32), data);
  EXPECT_EQ(im.values(32), data);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.only().caption, qtest::moduleName(CalcuraModule()));
  EXPECT_EQ(ui.only().lines(), (std::vector<std::string>{"Error: 1 - Code: 258",
                                                         "Error convoluting spectrum!",
                                                         "Cannot allocate memory!"}));
}

// ---- the two domains agree -----------------------------------------------------------

// A complex FID of decaying lines, long enough for its signal to have died
// out by the middle of the record.
struct Fid {
  std::vector<float> re, im;
};

Fid decayingLines(int n, double dwell) {
  const struct {
    double frequency, amplitude;
  } lines[] = {{200.3, 1.0}, {-150.7, 0.6}, {37.5, -0.8}};
  const double naturalWidth = 20.0;  // Hz: e^-31 left at the record's middle
  Fid f{std::vector<float>(n), std::vector<float>(n)};
  for (int k = 0; k < n; ++k) {
    std::complex<double> s = 0.0;
    const double t = k * dwell;
    for (const auto& l : lines)
      s += l.amplitude * std::exp(std::complex<double>(-kPi * naturalWidth * t, 2 * kPi * l.frequency * t));
    f.re[k] = static_cast<float>(s.real());
    f.im[k] = static_cast<float>(s.imag());
  }
  return f;
}

// The spectrum of an FID with the zero frequency in the middle.
void transform(std::vector<float>& re, std::vector<float>& im) {
  FFT(re.data(), im.data(), static_cast<int>(re.size()), -1);
  Order(re.data(), im.data(), static_cast<int>(re.size()));
}

// The discrete transform of an apodised FID is the circular convolution of
// its spectrum with the transform of the apodisation. When signal and
// apodisation have died out by the record's middle, that transform is the
// sampled line shape, up to its aliases one spectral width away, and the
// convolution wraps the spectrum's tails around its ends. A Gaussian has no
// tails worth counting: the two ways agree to the float rounding of a
// 1024-point transform (about 10 roundings, 6e-7 of the largest magnitude),
// taken as 2e-6. A Lorentzian's tails fall as 1/x^2: its aliases weigh
// about (LB / SW)^2 = 3e-5 of its height, and the wrapped tails of the
// lines, broadened, reach 5e-4 of the largest magnitude at 128 points from
// the ends; 1e-3 holds that and is still far below a width that is wrong by
// a factor of two or a mixture by the wrong measure (6e-3 and more).
TEST(Broadening, TimeAndFrequencyDomainsAgree) {
  const int n = 1024;
  const double sw = 1024.0, dwell = 1.0 / sw;  // 1 Hz per point
  struct Case {
    const char* name;
    float g, l, p;
    double tolerance;  // of the largest magnitude
  };
  const Case cases[] = {
      {"Gaussian 8 Hz", 8.0f, 0.0f, 0.0f, 2e-6},
      {"Lorentzian 6 Hz", 0.0f, 6.0f, 100.0f, 1e-3},
      {"40% Lorentzian", 10.0f, 5.0f, 40.0f, 1e-3},
  };
  for (const Case& c : cases) {
    Fid apodised = decayingLines(n, dwell);
    ASSERT_EQ(TDConvolution(apodised.re.data(), apodised.im.data(), 0, n, static_cast<float>(dwell),
                            c.g, c.l, c.p), 1);
    transform(apodised.re, apodised.im);

    Fid plain = decayingLines(n, dwell);
    transform(plain.re, plain.im);
    BlockArray re(plain.re), im(plain.im);
    ASSERT_EQ(FDConvolution(re.addr(), im.addr(), n, c.g, c.l, c.p, 1.0f, 0.0f), 1);

    double largest = 0.0;
    for (int m = 0; m < n; ++m) largest = std::fmax(largest, std::fabs(apodised.re[m]));
    // Points near the ends, where the circular convolution wraps, are left out.
    for (int m = 128; m < n - 128; ++m) {
      ASSERT_NEAR(re.get()[m], apodised.re[m], c.tolerance * largest) << c.name << ", point " << m;
      ASSERT_NEAR(im.get()[m], apodised.im[m], c.tolerance * largest) << c.name << ", point " << m;
    }
  }
}

}  // namespace
