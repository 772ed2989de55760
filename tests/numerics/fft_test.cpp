// The radix-2 transform of split arrays: bit for bit the textbook loop on
// every size and sign, the exact transforms of simple signals, the accuracy
// against a transform in double precision, and the real-signal entry.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "numerics/calcura.h"

namespace {

int log2Of(int n) {
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  return bits;
}

// ---- the oracle of the arithmetic: the textbook loop, written out once more ----

// Bit reversal by its definition, then for each span m the butterflies with
// the twiddle factor of offset r, the r-th term of the single-precision
// recurrence (tabulated first, so that the groups can run outside the offsets
// and the loop stays quick on large arrays). Products are rounded to float
// before they are added: a fused multiply-add would be another arithmetic.
__attribute__((optimize("O2", "fp-contract=off"))) void referenceFFT(float* re, float* im, int n,
                                                                     int isign) {
  const int bits = log2Of(n);
  for (int i = 0; i < n; ++i) {
    int j = 0;
    for (int b = 0; b < bits; ++b)
      if (i >> b & 1) j |= 1 << (bits - 1 - b);
    if (i < j) {
      const float r = re[i], m = im[i];
      re[i] = re[j];
      im[i] = im[j];
      re[j] = r;
      im[j] = m;
    }
  }
  // Plain pointers: the library's helpers are not optimised with this function.
  std::vector<float> table(n);
  float* twr = table.data();
  float* twi = twr + n / 2;
  for (int m = 1; m < n; m <<= 1) {
    const float theta = static_cast<float>(isign * (6.28318530717959 / (2.0 * m)));
    const float s = static_cast<float>(std::sin(0.5 * static_cast<double>(theta)));
    const float wpr = -2.0f * s * s;
    const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f, wi = 0.0f;
    for (int r = 0; r < m; ++r) {
      twr[r] = wr;
      twi[r] = wi;
      const float wold = wr;
      wr = wr + (wr * wpr - wi * wpi);
      wi = wi + (wi * wpr + wold * wpi);
    }
    for (int g = 0; g < n; g += 2 * m) {
      for (int r = 0; r < m; ++r) {
        const int a = g + r, b = a + m;
        const float tr = twr[r] * re[b] - twi[r] * im[b];
        const float ti = twr[r] * im[b] + twi[r] * re[b];
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
    }
  }
}

// ---- signals ----------------------------------------------------------------------

// A complex signal whose arrays start at chosen offsets from the start of
// their allocations (so the transform meets every alignment) and end exactly
// where the allocations end (so a write past point n - 1 is caught).
struct Signal {
  Signal(int points, int reOffset = 0, int imOffset = 0)
      : n(points), reStore(points + reOffset), imStore(points + imOffset), re(reStore.data() + reOffset),
        im(imStore.data() + imOffset) {}
  Signal(const Signal& o) : Signal(o.n, int(o.re - o.reStore.data()), int(o.im - o.imStore.data())) {
    std::copy(o.re, o.re + n, re);
    std::copy(o.im, o.im + n, im);
  }
  Signal& operator=(const Signal&) = delete;
  int n;
  std::vector<float> reStore, imStore;
  float* re;
  float* im;
};

// xorshift64: the same numbers on every build.
struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  float uniform() { return float(double(next() >> 40) / double(1 << 24) * 2.0 - 1.0); }
};

// Uniform: numbers in [-1, 1). SignedZeros: +0 and -0 only, so that every
// output is a zero whose sign the exact sequence of operations decides.
// Denormals: mostly zeros, the rest denormals and numbers whose products with
// the twiddles underflow.
enum class Kind { Uniform, SignedZeros, Denormals };

const char* nameOf(Kind kind) {
  return kind == Kind::Uniform ? "uniform" : kind == Kind::SignedZeros ? "signed zeros" : "denormals";
}

float sample(Random& rnd, Kind kind) {
  const std::uint64_t pick = rnd.next() >> 56;
  const float sign = (pick & 1) ? -1.0f : 1.0f;
  switch (kind) {
    case Kind::Uniform: return rnd.uniform();
    case Kind::SignedZeros: return sign * 0.0f;
    case Kind::Denormals:
      if (pick < 140) return sign * 0.0f;
      if (pick < 200) return sign * float(1 + (rnd.next() >> 44)) * 1.4e-45f;
      return sign * std::fabs(rnd.uniform()) * 1e-37f;
  }
  return 0.0f;
}

Signal makeSignal(int n, Kind kind, std::uint64_t seed, int reOffset = 0, int imOffset = 0) {
  Random rnd;
  rnd.state ^= seed * 0x2545F4914F6CDD1Dull;
  Signal s(n, reOffset, imOffset);
  for (int i = 0; i < n; ++i) {
    s.re[i] = sample(rnd, kind);
    s.im[i] = sample(rnd, kind);
  }
  return s;
}

// ---- comparisons ----------------------------------------------------------------

std::uint32_t bitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Equal bit patterns; a NaN matches any NaN (its sign and payload depend on
// the order of the operands of one instruction, which the arithmetic leaves open).
bool sameFloat(float a, float b) {
  return std::isnan(a) ? std::isnan(b) : bitsOf(a) == bitsOf(b);
}

// "" when both arrays of both signals agree bit for bit on points [0, count),
// otherwise the first point that does not.
std::string firstDifference(const Signal& got, const Signal& want, int count) {
  for (int i = 0; i < count; ++i) {
    if (!sameFloat(got.re[i], want.re[i]) || !sameFloat(got.im[i], want.im[i])) {
      char text[160];
      std::snprintf(text, sizeof text, "point %d: got (%a, %a), want (%a, %a)", i, got.re[i],
                    got.im[i], want.re[i], want.im[i]);
      return text;
    }
  }
  return "";
}

// Transforms a copy with FFT and one with the reference; "" when they agree.
std::string compareWithReference(const Signal& input, int isign) {
  Signal got(input), want(input);
  EXPECT_EQ(FFT(got.re, got.im, input.n, isign), 1);
  referenceFFT(want.re, want.im, input.n, isign);
  return firstDifference(got, want, input.n);
}

// ---- bit for bit the textbook loop ----------------------------------------------

// First in the file: under Wine the whole program runs in one process, so this
// is where the shared tables of the sizes below are built, by several threads
// at once.
TEST(FFT, ThreadsThatStartTogetherGetTheReferenceResult) {
  const int n = 1 << 15;
  const Signal input = makeSignal(n, Kind::Uniform, 11);
  Signal forward(input), backward(input);
  referenceFFT(forward.re, forward.im, n, 1);
  referenceFFT(backward.re, backward.im, n, -1);
  std::atomic<bool> go(false);
  std::atomic<int> mismatches(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      Signal mine(input);
      while (!go.load()) std::this_thread::yield();
      const int isign = (t & 1) ? -1 : 1;
      FFT(mine.re, mine.im, n, isign);
      if (!firstDifference(mine, isign == 1 ? forward : backward, n).empty()) ++mismatches;
    });
  }
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(FFT, EqualsTheTextbookLoopBitForBit) {
  // Every size and both signs: uniform signals up to 2^20, the others up to
  // 2^17, where all three levels of blocking are at work. The arrays start at
  // every alignment modulo 16 bytes, different for the two.
  for (Kind kind : {Kind::Uniform, Kind::SignedZeros, Kind::Denormals}) {
    for (int bits = 0; bits <= (kind == Kind::Uniform ? 20 : 17); ++bits) {
      const Signal input = makeSignal(1 << bits, kind, bits, bits % 4, (bits + 1) % 4);
      for (int isign : {1, -1}) {
        EXPECT_EQ(compareWithReference(input, isign), "")
            << nameOf(kind) << ", n = 2^" << bits << ", isign " << isign;
      }
    }
  }
}

TEST(FFT, EqualsTheTextbookLoopOnTheLargestTabledSize) {
  const Signal input = makeSignal(1 << 22, Kind::Uniform, 22);
  EXPECT_EQ(compareWithReference(input, -1), "");
}

TEST(FFT, OtherSignsScaleTheAngleAsTheTextbookLoopDoes) {
  // Only +1 and -1 are meaningful, but any other value enters the angle as a
  // factor and must give what the loop gives.
  for (int isign : {0, 2, -3}) {
    for (int bits : {0, 1, 2, 3, 4, 5, 9, 13, 16}) {
      const Signal input = makeSignal(1 << bits, Kind::Uniform, 100 + bits, 1, 2);
      EXPECT_EQ(compareWithReference(input, isign), "") << "n = 2^" << bits << ", isign " << isign;
    }
  }
}

// ---- sizes outside the contract, and the simple signals -------------------------

TEST(FFT, LeavesSizesThatAreNotPowersOfTwoAlone) {
  for (int n : {0, -1, -8, 3, 6, 12, 1000, 1025, INT_MIN}) {
    const int count = std::max(n, 16);
    const Signal input = makeSignal(count, Kind::Uniform, 7);
    Signal s(input);
    EXPECT_EQ(FFT(s.re, s.im, n, 1), 1) << "n = " << n;
    EXPECT_EQ(firstDifference(s, input, count), "") << "n = " << n;
  }
  float data[4] = {1, 2, 3, 4};
  EXPECT_EQ(FFT(nullptr, data, 4, 1), 1);
  EXPECT_EQ(FFT(data, nullptr, 4, 1), 1);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[3], 4);
}

TEST(FFT, ExactTransformsOfSmallSignals) {
  struct Case {
    const char* name;
    int isign;
    std::vector<float> re, im, wantRe, wantIm;
  };
  const Case cases[] = {
      {"one point, +1", 1, {-2.5f}, {0.75f}, {-2.5f}, {0.75f}},
      {"one point, -1", -1, {-0.0f}, {3}, {-0.0f}, {3}},
      {"two points, +1: sum and difference", 1, {1.5f, -2}, {0.25f, 4}, {-0.5f, 3.5f}, {4.25f, -3.75f}},
      {"two points, -1: the same", -1, {1.5f, -2}, {0.25f, 4}, {-0.5f, 3.5f}, {4.25f, -3.75f}},
      {"impulse at 0, n = 8", 1, {1, 0, 0, 0, 0, 0, 0, 0}, std::vector<float>(8, 0),
       std::vector<float>(8, 1), std::vector<float>(8, 0)},
      {"impulse at 0, n = 8, -1", -1, {1, 0, 0, 0, 0, 0, 0, 0}, std::vector<float>(8, 0),
       std::vector<float>(8, 1), std::vector<float>(8, 0)},
      {"impulse at 4, n = 8: alternating signs", 1, {0, 0, 0, 0, 1, 0, 0, 0},
       std::vector<float>(8, 0), {1, -1, 1, -1, 1, -1, 1, -1}, std::vector<float>(8, 0)},
      // The twiddle 1 + 0i is multiplied out, not skipped: 0 times infinity is NaN.
      {"an infinity meets the zero of the twiddle", 1, {0, INFINITY}, {0, 0}, {INFINITY, -INFINITY},
       {NAN, NAN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> re = c.re, im = c.im;
    EXPECT_EQ(FFT(re.data(), im.data(), int(re.size()), c.isign), 1);
    for (std::size_t k = 0; k < re.size(); ++k) {
      EXPECT_TRUE(sameFloat(re[k], c.wantRe[k])) << "re[" << k << "] = " << re[k];
      EXPECT_TRUE(sameFloat(im[k], c.wantIm[k])) << "im[" << k << "] = " << im[k];
    }
  }
  // The impulse on a large size: every point exactly 1 + 0i.
  const int n = 1 << 16;
  std::vector<float> re(n, 0.0f), im(n, 0.0f);
  re[0] = 1;
  FFT(re.data(), im.data(), n, -1);
  EXPECT_EQ(re, std::vector<float>(n, 1.0f));
  EXPECT_EQ(im, std::vector<float>(n, 0.0f));
}

// Largest distance of the transform from n at point `peak` and from 0 elsewhere.
double distanceFromLine(const std::vector<float>& re, const std::vector<float>& im, int peak) {
  const int n = int(re.size());
  double worst = 0;
  for (int k = 0; k < n; ++k) {
    const double dr = re[k] - (k == peak ? n : 0), di = im[k];
    worst = std::max(worst, std::sqrt(dr * dr + di * di));
  }
  return worst;
}

TEST(FFT, ConstantsAndExponentialsBecomeOneLine) {
  const double twoPi = 6.283185307179586;
  for (int bits : {1, 3, 6, 10, 16}) {
    const int n = 1 << bits;
    // Twiddles that drift over log2(n) passes: a few eps per pass, times n.
    const double tolerance = 4.0 * bits * FLT_EPSILON * n;
    for (int isign : {1, -1}) {
      std::vector<float> re(n, 1.0f), im(n, 0.0f);
      FFT(re.data(), im.data(), n, isign);
      EXPECT_LE(distanceFromLine(re, im, 0), tolerance) << "constant, n = " << n << ", isign " << isign;

      // exp(+2 pi i j / n): with isign -1 the line is at k = 1, with +1 at k = n - 1.
      for (int j = 0; j < n; ++j) {
        re[j] = float(std::cos(twoPi * j / n));
        im[j] = float(std::sin(twoPi * j / n));
      }
      FFT(re.data(), im.data(), n, isign);
      const int peak = isign == -1 ? 1 % n : n - 1;
      EXPECT_LE(distanceFromLine(re, im, peak), tolerance) << "exponential, n = " << n << ", isign " << isign;
    }
  }
}

// ---- accuracy against a transform in double precision ---------------------------

// X[k] = sum over j of x[j] exp(isign 2 pi i j k / n) in double: directly for
// small n, by a radix-2 transform with exact twiddles for large n. Optimised
// even in the debug build, on plain pointers, to keep the large sizes quick.
__attribute__((optimize("O2"))) void doubleDFT(double* re, double* im, int n, int isign) {
  const double twoPi = 6.283185307179586476925;
  if (n <= 512) {
    std::vector<double> out(2 * n, 0.0);
    double* outRe = out.data();
    double* outIm = outRe + n;
    for (int k = 0; k < n; ++k) {
      for (int j = 0; j < n; ++j) {
        const double angle = isign * twoPi * double((std::int64_t(j) * k) % n) / n;
        const double c = std::cos(angle), s = std::sin(angle);
        outRe[k] += re[j] * c - im[j] * s;
        outIm[k] += re[j] * s + im[j] * c;
      }
    }
    for (int k = 0; k < n; ++k) {
      re[k] = outRe[k];
      im[k] = outIm[k];
    }
    return;
  }
  const int bits = log2Of(n);
  for (int i = 0; i < n; ++i) {
    int j = 0;
    for (int b = 0; b < bits; ++b)
      if (i >> b & 1) j |= 1 << (bits - 1 - b);
    if (i < j) {
      const double r = re[i], m = im[i];
      re[i] = re[j];
      im[i] = im[j];
      re[j] = r;
      im[j] = m;
    }
  }
  std::vector<double> table(n);
  double* wr = table.data();
  double* wi = wr + n / 2;
  for (int m = 1; m < n; m <<= 1) {
    for (int r = 0; r < m; ++r) {
      wr[r] = std::cos(isign * twoPi * r / (2.0 * m));
      wi[r] = std::sin(isign * twoPi * r / (2.0 * m));
    }
    for (int g = 0; g < n; g += 2 * m) {
      for (int r = 0; r < m; ++r) {
        const int a = g + r, b = a + m;
        const double tr = wr[r] * re[b] - wi[r] * im[b], ti = wr[r] * im[b] + wi[r] * re[b];
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
}

// ||got - want|| / ||want|| over all points, in the Euclidean norm.
double relativeError(const Signal& got, const std::vector<double>& wantRe,
                     const std::vector<double>& wantIm) {
  double err = 0, norm = 0;
  for (int k = 0; k < got.n; ++k) {
    const double dr = got.re[k] - wantRe[k], di = got.im[k] - wantIm[k];
    err += dr * dr + di * di;
    norm += wantRe[k] * wantRe[k] + wantIm[k] * wantIm[k];
  }
  return std::sqrt(err / norm);
}

// The relative error of a transform of n = 2^bits points, in float epsilons,
// may grow with the number of passes. Up to 2^19 points it stays below 2
// log2(n) eps; from 2^20 on, the first steps of the cosine in the recurrence
// of the last passes are below half a unit in the last place of wr = 1 and
// vanish, the next ones are rounded coarsely, and the error grows with the
// length of the pass instead: about 6 log2(n) eps at 2^20 and 50 at 2^21.
double allowedError(int bits) {
  return (bits <= 19 ? 3.0 : 10.0) * bits * FLT_EPSILON;
}

TEST(FFT, AgreesWithADoublePrecisionTransform) {
  for (int bits = 1; bits <= 20; ++bits) {
    for (int isign : {1, -1}) {
      if (bits > 16 && isign != (bits % 2 ? 1 : -1)) continue;  // one sign of the large sizes
      const int n = 1 << bits;
      Signal s = makeSignal(n, Kind::Uniform, 1000 + bits);
      std::vector<double> re(s.re, s.re + n), im(s.im, s.im + n);
      doubleDFT(re.data(), im.data(), n, isign);
      FFT(s.re, s.im, n, isign);
      EXPECT_LE(relativeError(s, re, im), allowedError(bits)) << "n = 2^" << bits << ", isign " << isign;
    }
  }
}

TEST(FFT, ForwardThenInverseGivesNTimesTheInput) {
  for (int bits : {1, 2, 5, 10, 14, 17, 20}) {
    const int n = 1 << bits;
    const Signal input = makeSignal(n, Kind::Uniform, 2000 + bits);
    Signal s(input);
    FFT(s.re, s.im, n, 1);
    FFT(s.re, s.im, n, -1);
    std::vector<double> wantRe(n), wantIm(n);
    for (int i = 0; i < n; ++i) {
      wantRe[i] = double(n) * input.re[i];
      wantIm[i] = double(n) * input.im[i];
    }
    EXPECT_LE(relativeError(s, wantRe, wantIm), 2 * allowedError(bits)) << "n = 2^" << bits;
  }
}

// ---- the real-signal entry --------------------------------------------------------

TEST(RealFFT, PlusOneTransformsTheFirstHalfOnly) {
  for (int n : {2, 8, 64, 1024, 1 << 16}) {
    const Signal input = makeSignal(n, Kind::Uniform, 3000 + n, 1, 0);
    Signal got(input), want(input);
    EXPECT_EQ(RealFFT(got.re, got.im, n, 1), 1);
    referenceFFT(want.re, want.im, n / 2, 1);
    EXPECT_EQ(firstDifference(got, want, n), "") << "n = " << n;
  }
  // n = 8: a 4-point impulse becomes 1 everywhere in the first half; points 4 to 7 stay.
  std::vector<float> re = {1, 0, 0, 0, 5, 6, 7, 8}, im = {0, 0, 0, 0, -5, -6, -7, -8};
  RealFFT(re.data(), im.data(), 8, 1);
  EXPECT_EQ(re, (std::vector<float>{1, 1, 1, 1, 5, 6, 7, 8}));
  EXPECT_EQ(im, (std::vector<float>{0, 0, 0, 0, -5, -6, -7, -8}));
}

TEST(RealFFT, AnyOtherSignIsTheInverseTransformOfAllPoints) {
  for (int isign : {-1, 0, 2}) {
    for (int n : {1, 4, 512, 1 << 15}) {
      const Signal input = makeSignal(n, Kind::Uniform, 4000 + n, 0, 3);
      Signal got(input), want(input);
      EXPECT_EQ(RealFFT(got.re, got.im, n, isign), 1);
      referenceFFT(want.re, want.im, n, -1);
      EXPECT_EQ(firstDifference(got, want, n), "") << "n = " << n << ", isign " << isign;
    }
  }
}

TEST(RealFFT, SizesWithoutAPowerOfTwoHalfLeaveTheArraysAlone) {
  for (int n : {0, 1, 6, 12, 1000}) {
    const int count = std::max(n, 8);
    const Signal input = makeSignal(count, Kind::Uniform, 5000 + n);
    Signal s(input);
    EXPECT_EQ(RealFFT(s.re, s.im, n, 1), 1) << "n = " << n;
    EXPECT_EQ(firstDifference(s, input, count), "") << "n = " << n;
  }
}

}  // namespace
