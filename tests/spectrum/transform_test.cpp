// The transforms of the spectrum object: Fourier transforms of FIDs with and
// without the digital filter's group delay, sequential data and half
// spectra, the Hilbert transform and the reconstruction of an imaginary
// part, the magnitude, zero filling, derivatives and the DC offset, their
// refusals, and TopSpin FIDs transformed here against the vendor's own
// processed spectra.
//
// Oracles: a naive discrete Fourier transform in double precision, the
// closed forms of Lorentzian absorption and dispersion lines, and the
// vendor's spectra; none of them shares code with the transforms.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "probe.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/module_names.h"
#include "winutil/winkit.h"

namespace {

using cplx = std::complex<double>;
using Signal = std::vector<cplx>;

const double kPi = 3.14159265358979323846;
const float kSW = 10000;  // Hz: F1 = +5000, F2 = -5000

// ---- building and reading objects ------------------------------------------------

// An object holding `x` as complex data (an FID when `fid`), with the axis
// +SW/2 .. -SW/2, SF 100 MHz and TD = the number of points.
void hold(Spectrum& s, const Signal& x, bool fid = true) {
  const long n = static_cast<long>(x.size());
  ASSERT_EQ(s.Init(1, n, 100, kSW / 2, -kSW / 2), 1);
  for (long i = 0; i < n; ++i) {
    s.SetRealInt(i, static_cast<float>(x[i].real()));
    s.SetImagInt(i, static_cast<float>(x[i].imag()));
  }
  s.SetTD(n);
  s.SetSpecFlag(SPF_PRESENT, 1);
  s.SetSpecFlag(SPF_FID, fid ? 1 : 0);
  s.SetSpecFlag(SPF_STALE, 0);
}

// Real data only.
void holdReal(Spectrum& s, const std::vector<double>& x) {
  const long n = static_cast<long>(x.size());
  ASSERT_EQ(s.Init(0, n, 100, kSW / 2, -kSW / 2), 1);
  for (long i = 0; i < n; ++i) s.SetRealInt(i, static_cast<float>(x[i]));
  s.SetSpecFlag(SPF_PRESENT, 1);
}

Signal held(const Spectrum& s) {
  Signal x;
  for (long i = 0; i < s.GetSI(); ++i) x.emplace_back(s.GetRealInt(i), s.GetImagInt(i));
  return x;
}

std::vector<double> heldReal(const Spectrum& s) {
  std::vector<double> x;
  for (long i = 0; i < s.GetSI(); ++i) x.push_back(s.GetRealInt(i));
  return x;
}

void digitalFilter(Spectrum& s, unsigned decim, float delay) {
  SpectrumProbe::info(s).SetDigDecim(decim, 1);
  SpectrumProbe::info(s).SetDigFilter(delay, 1);
}

// The values as a 32-bit object holds them. Rounded through memory: GCC 12
// at -O3 has been seen to drop the rounding of the double to float in this
// loop (native and MinGW builds alike).
cplx asFloats(cplx v) {
  volatile float r = static_cast<float>(v.real()), i = static_cast<float>(v.imag());
  return cplx(r, i);
}

// Decaying lines: sum of a exp((2 pi i f - r) t), t = j / SW, Hz and 1/s.
struct Line {
  double hz, amplitude, rate;
};

Signal fid(long n, const std::vector<Line>& lines) {
  Signal x(static_cast<std::size_t>(n));
  for (long j = 0; j < n; ++j) {
    const double t = j / static_cast<double>(kSW);
    for (const Line& l : lines) x[j] += l.amplitude * std::exp(cplx(-l.rate * t, 2 * kPi * l.hz * t));
    x[j] = asFloats(x[j]);
  }
  return x;
}

// The frequency of point i of an object: F1 - i (F1 - F2) / SI.
double hzAt(const Spectrum& s, double i) {
  return s.GetF1() - i * (s.GetF1() - s.GetF2()) / s.GetSI();
}

// ---- oracles ---------------------------------------------------------------------------

// The spectrum the forward transform must give for the time data `x`
// (arranged and scaled as the transform is to see them): point i is the sum
// of x[j] exp(+2 pi i j (i - N/2) / N), the zero frequency in the middle.
Signal spectrumOf(const Signal& x) {
  const std::size_t n = x.size();
  Signal w(n), out(n);
  for (std::size_t k = 0; k < n; ++k) w[k] = std::polar(1.0, 2 * kPi * k / n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = (i + n / 2) % n;
    cplx sum = 0;
    for (std::size_t j = 0; j < n; ++j) sum += x[j] * w[(j * k) % n];
    out[i] = sum;
  }
  return out;
}

double largest(const Signal& x) {
  double m = 0;
  for (const cplx& v : x) m = std::max(m, std::abs(v));
  return m;
}

// Every point within `relative` of the largest magnitude of `want`.
void expectClose(const Signal& got, const Signal& want, double relative, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  const double tol = relative * std::max(largest(want), 1e-30);
  std::size_t bad = 0, first = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (std::abs(got[i] - want[i]) > tol && bad++ == 0) first = i;
  EXPECT_EQ(bad, 0u) << what << ": first differing point " << first << " holds " << got[first]
                     << " instead of " << want[first];
}

// Positions of the `count` largest local maxima of |x|, at least `apart`
// points from each other, largest first.
std::vector<long> peaks(const std::vector<double>& mag, std::size_t count, long apart) {
  std::vector<long> order;
  for (long i = 1; i + 1 < static_cast<long>(mag.size()); ++i)
    if (mag[i] >= mag[i - 1] && mag[i] > mag[i + 1]) order.push_back(i);
  std::sort(order.begin(), order.end(), [&](long a, long b) { return mag[a] > mag[b]; });
  std::vector<long> out;
  for (long p : order) {
    bool taken = false;
    for (long q : out) taken = taken || std::labs(p - q) < apart;
    if (!taken) out.push_back(p);
    if (out.size() == count) break;
  }
  return out;
}

std::vector<double> magnitudes(const Signal& x) {
  std::vector<double> m;
  for (const cplx& v : x) m.push_back(std::abs(v));
  return m;
}

// ---- the forward transform --------------------------------------------------------------

// Lines at known frequencies come out where the axis puts them; the whole
// spectrum is the discrete transform of the FID with its first point halved
// and zero-filled to a power of two.
TEST(SpectrumTransform, LinesOfAnFIDAtTheirFrequencies) {
  struct Case {
    long points, size;
    std::vector<Line> lines;
    bool findLines;  // enough points to tell the lines apart
  };
  const Case cases[] = {
      {1024, 1024, {{1250, 1, 30}, {-2500, 0.5, 60}, {312.5, 0.25, 10}}, true},
      {1000, 1024, {{-4000, 1, 80}, {625, 2, 40}}, true},
      {8, 8, {{1250, 1, 0}}, false},
      {1, 1, {{0, 3, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " points");
    Signal x = fid(c.points, c.lines);
    Spectrum s;
    hold(s, x);
    ASSERT_EQ(s.Transform(1), 1);
    EXPECT_EQ(s.GetSI(), c.size);
    EXPECT_EQ(s.GetStatus(), SPF_PRESENT | SPF_STALE | SPF_COMPLEX);

    Signal want = x;
    want[0] *= 0.5;
    want.resize(static_cast<std::size_t>(c.size));
    expectClose(held(s), spectrumOf(want), 2e-5, "spectrum");

    if (!c.findLines) continue;
    std::vector<long> at = peaks(magnitudes(held(s)), c.lines.size(), 4);
    ASSERT_EQ(at.size(), c.lines.size());
    for (const Line& l : c.lines) {
      bool found = false;
      for (long p : at) found = found || std::fabs(hzAt(s, p) - l.hz) <= s.GetInc();
      EXPECT_TRUE(found) << "no line at " << l.hz << " Hz";
    }
  }
}

// The zero frequency lies in the middle: a constant FID of 1000 points is
// extended to 1024 and gives its line at point 512 (0 Hz).
TEST(SpectrumTransform, ZeroFrequencyInTheMiddle) {
  Spectrum s;
  hold(s, Signal(1000, cplx(1, 0)));
  ASSERT_EQ(s.Transform(1), 1);
  ASSERT_EQ(s.GetSI(), 1024);
  std::vector<long> at = peaks(magnitudes(held(s)), 1, 1);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0], 512);
  EXPECT_DOUBLE_EQ(hzAt(s, 512), 0.0);
  EXPECT_NEAR(s.GetRealInt(512), 999.5, 1e-2);  // 1000 points, the first halved
}

// ---- inverse after forward ----------------------------------------------------------------

// The inverse transform returns the FID the forward one started from: the
// first point doubled again (without a filter), the group delay moved back
// (with one, the last point included), everything divided by SI.
TEST(SpectrumTransform, InverseAfterForwardGivesTheFID) {
  struct Case {
    const char* name;
    unsigned decim;
    float delay;
  };
  const Case cases[] = {
      {"no digital filter", 0, 0},
      {"DigDecim 16, DigFilter 67.98", 16, 67.98f},
      {"delay of SI - 1 points", 16, 5000},
  };
  Signal x = fid(1024, {{1250, 1, 30}, {-2500, 0.5, 60}});
  x[1023] = cplx(0.125, -0.25);  // a last point that differs from the first
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum s;
    hold(s, x);
    digitalFilter(s, c.decim, c.delay);
    ASSERT_EQ(s.Transform(1), 1);
    EXPECT_EQ(s.GetSpecFlag(SPF_FID), 0);
    ASSERT_EQ(s.Transform(1), 1);
    EXPECT_EQ(s.GetStatus(), SPF_PRESENT | SPF_STALE | SPF_COMPLEX | SPF_FID);
    expectClose(held(s), x, 1e-5, "FID");
  }
}

// ---- the digital filter's group delay ---------------------------------------------------------

// Where the points of the FID lie when the transform runs: the FID rotated
// by the delay, its n first points at SI - n .. SI - 1, the acquired points
// after them from 0 on, zeros elsewhere. Returned for the oracle.
Signal arranged(const Signal& x, long size, long td, long n) {
  Signal padded = x;
  padded.resize(static_cast<std::size_t>(size));
  Signal out(static_cast<std::size_t>(size));
  for (long j = 0; j < size; ++j) {
    if (j >= size - n)
      out[j] = padded[j - (size - n)];
    else if (j < td - n)
      out[j] = padded[j + n];
  }
  return out;
}

TEST(SpectrumTransform, GroupDelayOfTheDigitalFilter) {
  struct Case {
    const char* name;
    long points, td, size;
    unsigned decim;
    float delay;
    long moved;   // points of the delay that move; -1: none, the first point is halved
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"DigDecim 16, DigFilter 67.98", 1024, 1024, 1024, 16, 67.98f, 67},
      {"zero-filled to a power of two", 1000, 1000, 1024, 16, 67.98f, 67},
      {"TD short of SI", 1024, 700, 1024, 16, 67.98f, 67},
      {"TD one short of SI", 1024, 1023, 1024, 16, 76.0f, 76},
      {"no TD stored", 1024, 0, 1024, 16, 20.5f, 20},
      {"TD beyond SI", 1024, 5000, 1024, 16, 20.5f, 20},
      {"delay beyond TD", 1024, 100, 1024, 16, 300.0f, 100},
      {"delay beyond SI", 1024, 1024, 1024, 16, 5000.0f, 1023},
      {"negative delay", 1024, 1024, 1024, 16, -67.0f, 0},
      {"delay no number", 1024, 1024, 1024, 16, nan, 0},
      {"delay below one point", 1024, 1024, 1024, 16, 0.75f, 0},
      {"no filter (DigDecim 1) with a delay", 1024, 1024, 1024, 1, 67.98f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Beyond TD the FID holds no acquisition: those points are zero.
    Signal acquired = fid(c.points, {{1250, 1, 30}, {-2500, 0.5, 60}});
    if (c.td > 0 && c.td < c.points)
      std::fill(acquired.begin() + c.td, acquired.end(), cplx(0, 0));
    Spectrum s;
    hold(s, acquired);
    SpectrumProbe::info(s).SetTD(c.td, 1);
    digitalFilter(s, c.decim, c.delay);
    ASSERT_EQ(s.Transform(1), 1);
    ASSERT_EQ(s.GetSI(), c.size);
    long td = c.td > 0 && c.td <= c.size ? c.td : c.size;
    Signal want;
    if (c.moved < 0) {
      want = acquired;
      want[0] *= 0.5;
      want.resize(static_cast<std::size_t>(c.size));
    } else {
      want = arranged(acquired, c.size, td, c.moved);
    }
    expectClose(held(s), spectrumOf(want), 2e-5, "spectrum");
  }
}

// Moving the delay of a full FID (TD = SI) is a shift in time: the spectrum
// differs from that of the FID as acquired by a linear phase only, so every
// magnitude is the same. A delay put anywhere but at the very end of the
// array (or the last acquired point lost under it) changes the magnitudes
// near the baseline.
TEST(SpectrumTransform, GroupDelayMoveIsAShiftInTime) {
  Signal x = fid(1024, {{1250, 1, 30}, {-2500, 0.5, 60}});
  x[1023] = cplx(0.125, -0.25);
  for (float delay : {67.98f, 1.0f, 500.0f}) {
    SCOPED_TRACE(delay);
    Spectrum s;
    hold(s, x);
    digitalFilter(s, 16, delay);
    ASSERT_EQ(s.Transform(1), 1);
    const std::vector<double> got = magnitudes(held(s)), want = magnitudes(spectrumOf(x));
    ASSERT_EQ(got.size(), want.size());
    const double tol = 2e-5 * *std::max_element(want.begin(), want.end());
    std::size_t bad = 0;
    for (std::size_t i = 0; i < want.size(); ++i) bad += std::fabs(got[i] - want[i]) > tol;
    EXPECT_EQ(bad, 0u) << "points whose magnitude the move changed";
  }
}

// A signal that starts after the filter's delay of n points gives an
// absorption line in the real part once the delay is moved away.
TEST(SpectrumTransform, DelayedSignalGivesAnAbsorptionLine) {
  const long n = 67;
  Signal x(1024);
  Signal line = fid(1024 - n, {{1250, 1, 200}});
  for (long j = n; j < 1024; ++j) x[j] = line[j - n];
  Spectrum s;
  hold(s, x);
  digitalFilter(s, 16, 67.98f);
  ASSERT_EQ(s.Transform(1), 1);
  long top = peaks(magnitudes(held(s)), 1, 1).at(0);
  EXPECT_NEAR(hzAt(s, top), 1250, s.GetInc());
  EXPECT_GT(s.GetRealInt(top), 0.99 * std::abs(held(s)[top]));
  EXPECT_NEAR(s.GetImagInt(top), 0, 0.05 * s.GetRealInt(top));
}

// ---- half spectra and sequential data --------------------------------------------------------

TEST(SpectrumTransform, HalfSpectrumKeepsTheUpperHalf) {
  Signal x = fid(2048, {{1250, 1, 30}, {-2500, 0.5, 60}});
  Spectrum whole, half;
  hold(whole, x);
  hold(half, x);
  half.SetSpecFlag(SPF_HALFSPEC, 1);
  ASSERT_EQ(whole.Transform(1), 1);
  ASSERT_EQ(half.Transform(1), 1);
  ASSERT_EQ(half.GetSI(), 1024);
  EXPECT_EQ(half.GetStatus(), SPF_PRESENT | SPF_STALE | SPF_COMPLEX);
  Signal all = held(whole);
  expectClose(held(half), Signal(all.begin() + 1024, all.end()), 0, "upper half");

  // A single point has no upper half to keep: it stays.
  Spectrum one;
  hold(one, Signal{cplx(2, 4)});
  one.SetSpecFlag(SPF_HALFSPEC, 1);
  ASSERT_EQ(one.Transform(1), 1);
  ASSERT_EQ(one.GetSI(), 1);
  EXPECT_EQ(held(one), Signal{cplx(1, 2)});
}

// Sequential acquisition: the real part of point j taken at j DW, the
// imaginary part half a dwell later.
Signal sequentialFID(long n, double hz, double rate) {
  Signal x(static_cast<std::size_t>(n));
  for (long j = 0; j < n; ++j) {
    const double t = j / static_cast<double>(kSW), u = (j + 0.5) / kSW;
    x[j] = asFloats(cplx(std::cos(2 * kPi * hz * t) * std::exp(-rate * t),
                         std::sin(2 * kPi * hz * u) * std::exp(-rate * u)));
  }
  return x;
}

TEST(SpectrumTransform, SequentialFID) {
  const double lines[] = {1250, -2500, 312.5};
  for (double hz : lines) {
    SCOPED_TRACE(std::to_string(hz) + " Hz");
    Signal x = sequentialFID(1024, hz, 20);
    Spectrum s;
    hold(s, x);
    s.SetSpecFlag(SPF_SEQUENTIAL, 1);
    ASSERT_EQ(s.Transform(1), 1);
    ASSERT_EQ(s.GetSI(), 1024);
    EXPECT_EQ(s.GetStatus(), SPF_PRESENT | SPF_STALE | SPF_COMPLEX | SPF_SEQUENTIAL);
    std::vector<double> mag = magnitudes(held(s));
    const long top = peaks(mag, 1, 1).at(0);
    EXPECT_NEAR(hzAt(s, top), hz, s.GetInc());
    // One line: nothing else (a mirror image in particular) comes near it.
    for (long i = 0; i < 1024; ++i)
      if (std::labs(i - top) > 8 && mag[i] > 0.05 * mag[top]) {
        ADD_FAILURE() << "a second line at " << hzAt(s, i) << " Hz";
        break;
      }

    // And back: the FID, but for the one component the forward transform
    // drops (the frequency at the low edge of the spectrum).
    ASSERT_EQ(s.Transform(1), 1);
    EXPECT_EQ(s.GetSI(), 1024);
    EXPECT_EQ(s.GetSpecFlag(SPF_FID), 1);
    expectClose(held(s), x, 2e-3, "FID");
  }
}

// ---- refused transforms -------------------------------------------------------------------------

TEST(SpectrumTransform, InverseOfASizeThatIsNotAPowerOfTwo) {
  const unsigned kinds[] = {1, 2};  // FFT of a spectrum, real FT
  for (unsigned type : kinds) {
    SCOPED_TRACE("type " + std::to_string(type));
    Signal x = fid(1000, {{1250, 1, 30}});
    Spectrum s;
    hold(s, x, false);
    qtest::UiCapture ui;
    EXPECT_EQ(s.Transform(type), 0);
    qtest::Box box = ui.only();
    EXPECT_EQ(box.caption, qtest::moduleName(ViewtraceModule()));
    EXPECT_EQ(box.lines(), (std::vector<std::string>{"Error: 56 - Code: 57", "Cannot perform FFT!",
                                                      "Spectrum size is not a power of two!"}));
    expectClose(held(s), x, 0, "points");
    EXPECT_EQ(s.GetStatus(), SPF_PRESENT | SPF_COMPLEX);
  }
}

// What a transform does with an object it cannot work on: its documented
// result, no message, the data and flags as they were (the Fourier transform
// of data without an imaginary part only marks the extremes stale).
TEST(SpectrumTransform, ObjectsATransformCannotWorkOn) {
  enum Kind { kEmpty, kAbsent, kReal, kComplex, kTwoD, kTwoDSpectrum, kTwoDReal };
  struct Case {
    const char* name;
    Kind kind;
    unsigned type;
    int result;
    unsigned addedFlags;
  };
  const Case cases[] = {
      {"empty object, FFT", kEmpty, 1, 1, 0},
      {"empty object, Hilbert", kEmpty, 4, 4, 0},
      {"no data present, real FT", kAbsent, 2, 2, 0},
      {"no data present, make complex", kAbsent, 8, 8, 0},
      {"unknown type 3", kComplex, 3, 3, 0},
      {"unknown type 16", kComplex, 16, 16, 0},
      {"FFT of real data", kReal, 1, 1, SPF_STALE},
      {"real FT of real data", kReal, 2, 0, 0},
      {"Hilbert of complex data", kComplex, 4, 0, 0},
      {"2D FFT forward", kTwoD, 1, 0, 0},
      {"2D FFT inverse", kTwoDSpectrum, 1, 0, 0},
      {"2D real FT", kTwoD, 2, 0, 0},
      {"2D make complex", kTwoD, 8, 0, 0},
      {"2D Hilbert", kTwoDReal, 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum s;
    switch (c.kind) {
      case kEmpty:
        s.SetSpecFlag(SPF_PRESENT, 1);
        break;
      case kAbsent:
        hold(s, fid(64, {{1250, 1, 30}}));
        s.SetSpecFlag(SPF_PRESENT, 0);
        break;
      case kReal:
        holdReal(s, std::vector<double>(64, 2.0));
        break;
      case kComplex:
        hold(s, fid(64, {{1250, 1, 30}}));
        break;
      case kTwoD:
      case kTwoDSpectrum:
      case kTwoDReal:
        ASSERT_EQ(s.Init2D(c.kind != kTwoDReal, 16, 100, 500, -500, 16, 100, 500, -500), 1);
        for (long i = 0; i < 16; ++i) s.SetRealInt(i, static_cast<float>(i));
        s.SetSpecFlag(SPF_PRESENT, 1);
        s.SetSpecFlag(SPF_FID, c.kind != kTwoDSpectrum);
        break;
    }
    Signal before = held(s);
    unsigned flags = s.GetStatus();
    long si = s.GetSI(), total = s.GetTotalSI();
    qtest::UiCapture ui;
    EXPECT_EQ(s.Transform(c.type), c.result);
    EXPECT_TRUE(ui.boxes().empty());
    expectClose(held(s), before, 0, "points");
    EXPECT_EQ(s.GetStatus(), flags | c.addedFlags);
    EXPECT_EQ(s.GetSI(), si);
    EXPECT_EQ(s.GetTotalSI(), total);
  }
}

// The group delay is kept in a temporary object of its own: when that
// cannot be had, the transform fails with the data as they were. Extending
// to a power of two that cannot be had is shown by the resize.
TEST(SpectrumTransform, MemoryThatCannotBeHad) {
  {
    Signal x = fid(1024, {{1250, 1, 30}});
    Spectrum s;
    hold(s, x);
    digitalFilter(s, 16, 67.98f);
    qtest::UiCapture ui;
    {
      qtest::FaultPlan plan(qtest::kFaultMemory, 1);
      EXPECT_EQ(s.Transform(1), 0);
      EXPECT_TRUE(plan.fired());
    }
    EXPECT_TRUE(ui.boxes().empty());
    expectClose(held(s), x, 0, "points");
    EXPECT_EQ(s.GetSpecFlag(SPF_FID), 1);
  }
  {
    Spectrum s;
    hold(s, fid(1000, {{1250, 1, 30}}));
    qtest::UiCapture ui;
    {
      qtest::FaultPlan plan(qtest::kFaultMemory, 1);
      EXPECT_EQ(s.Transform(1), 0);
    }
    EXPECT_EQ(ui.only().lines()[0], "Error: 13 - Code: 1");
    EXPECT_EQ(s.GetTotalSI(), 0);
  }
}

// ---- Hilbert transform and imaginary parts ---------------------------------------------------

// A Lorentzian line of half width g points at point c: absorption
// g / (g^2 + d^2) and dispersion d / (g^2 + d^2), d = i - c.
std::vector<double> lorentz(long n, double c, double g, bool dispersion) {
  std::vector<double> y;
  for (long i = 0; i < n; ++i) {
    const double d = i - c;
    y.push_back((dispersion ? d : g) / (g * g + d * d));
  }
  return y;
}

void expectLine(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  double worst = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (std::fabs(got[i] - want[i]) > worst) worst = std::fabs(got[(at = i)] - want[i]);
  EXPECT_LE(worst, tol) << "at point " << at << ": " << got[at] << " instead of " << want[at];
}

TEST(SpectrumTransform, HilbertOfAnAbsorptionLineIsItsDispersionLine) {
  Spectrum s;
  holdReal(s, lorentz(2048, 1000.5, 5, false));
  ASSERT_EQ(s.Transform(4), 1);
  EXPECT_EQ(s.GetSI(), 2048);
  EXPECT_EQ(s.GetStatus(), SPF_PRESENT | SPF_STALE);
  EXPECT_EQ(SpectrumProbe::im(s), nullptr);
  // The line's height is 0.2; the periodic continuation of the spectrum
  // costs about 1 / 2048 at its ends.
  expectLine(heldReal(s), lorentz(2048, 1000.5, 5, true), 2e-3);

  // Real data of 1000 points are extended to 1024 first.
  Spectrum short_;
  holdReal(short_, lorentz(1000, 500, 5, false));
  ASSERT_EQ(short_.Transform(4), 1);
  EXPECT_EQ(short_.GetSI(), 1024);
}

TEST(SpectrumTransform, MakeComplexAddsTheDispersionLine) {
  std::vector<double> absorption = lorentz(1000, 500.5, 4, false);
  for (double& v : absorption) v = static_cast<float>(v);
  Spectrum s;
  holdReal(s, absorption);
  ASSERT_EQ(s.Transform(8), 1);
  ASSERT_EQ(s.GetSI(), 1024);
  EXPECT_EQ(s.GetStatus(), SPF_PRESENT | SPF_STALE | SPF_COMPLEX);
  absorption.resize(1024);
  expectLine(heldReal(s), absorption, 0);
  std::vector<double> imag;
  for (const cplx& v : held(s)) imag.push_back(v.imag());
  expectLine(imag, lorentz(1024, 500.5, 4, true), 3e-3);

  // Complex data of any size get a new imaginary part of the same size.
  Spectrum c;
  hold(c, Signal(1000, cplx(0, 7)), false);
  for (long i = 0; i < 1000; ++i) c.SetRealInt(i, static_cast<float>(absorption[i]));
  ASSERT_EQ(c.Transform(8), 1);
  EXPECT_EQ(c.GetSI(), 1000);
  EXPECT_NEAR(c.GetImagInt(510), lorentz(1024, 500.5, 4, true)[510], 3e-3);
}

// ---- magnitude ----------------------------------------------------------------------------------

TEST(SpectrumTransform, Magnitude) {
  Spectrum s;
  hold(s, Signal{{3, 4}, {-5, 12}, {0, -2}, {0, 0}}, false);
  ASSERT_EQ(s.Magnitude(), 1);
  EXPECT_EQ(held(s), (Signal{{5, 5}, {13, 13}, {2, 2}, {0, 0}}));
  EXPECT_EQ(s.GetStatus(), SPF_PRESENT | SPF_STALE | SPF_COMPLEX);

  struct Case {
    const char* name;
    bool fid, present, real;
  };
  const Case refused[] = {
      {"an FID", true, true, false},
      {"no data present", false, false, false},
      {"real data", false, true, true},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Spectrum r;
    hold(r, Signal{{3, 4}, {-5, 12}}, c.fid);
    if (c.real) r.SetSI(0, 2);
    r.SetSpecFlag(SPF_PRESENT, c.present);
    Signal before = held(r);
    unsigned flags = r.GetStatus();
    EXPECT_EQ(r.Magnitude(), 0);
    EXPECT_EQ(held(r), before);
    EXPECT_EQ(r.GetStatus(), flags);
  }
}

// ---- zero filling (through the value-entry service) ----------------------------------------------

struct ZeroFillCase {
  const char* name;
  std::vector<std::string> values, again;  // answers
  int result;
  long si, td;
  std::vector<std::string> prompts;  // the re-entry prompts asked, in order
};

const char* const kTDPrompt =
    "The time domain size determines the number of points used in the FFT and cannot be "
    "increased!";
const char* const kSIPrompt =
    "The frequency domain size determines the size of the Fourier-transformed spectrum (complex "
    "points) and cannot be smaller than TD!";

TEST(SpectrumZeroFill, SizesAskedAndApplied) {
  const ZeroFillCase cases[] = {
      {"TD 512, SI 2048", {"2048", "512"}, {}, 1, 2048, 512, {}},
      {"values kept", {"", ""}, {}, 1, 1024, 1024, {}},
      {"SI not a power of two", {"1500", "700"}, {}, 1, 1500, 700, {}},
      {"64K", {"64k", "1k"}, {}, 1, 65536, 1024, {}},
      {"TD increased", {"2048", "2000"}, {"512"}, 1, 2048, 512, {kTDPrompt}},
      {"TD 0, then negative", {"1024", "0"}, {"-4", "100"}, 1, 1024, 100, {kTDPrompt, kTDPrompt}},
      {"SI below TD", {"100", ""}, {"4096"}, 1, 4096, 1024, {kSIPrompt}},
      {"cancelled at SI", {}, {}, 0, 1024, 1024, {}},
      {"cancelled at TD", {"2048"}, {}, 0, 1024, 1024, {}},
      {"cancelled when asked again", {"2048", "4096"}, {}, 0, 1024, 1024, {kTDPrompt}},
  };
  for (const ZeroFillCase& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum s;
    hold(s, fid(1024, {{1250, 1, 30}}));
    const Signal x = held(s);
    qtest::UiCapture ui;
    ui.values.assign(c.values.begin(), c.values.end());
    ui.again.assign(c.again.begin(), c.again.end());
    QVHELPINFO help{nullptr, "help.hlp"};
    EXPECT_EQ(s.ZeroFill(nullptr, &help), c.result);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(s.GetSI(), c.si);
    EXPECT_EQ(s.GetTD(), c.td);
    // The questions show the value in brackets; the rest are re-entry prompts.
    std::vector<std::string> asked = ui.prompts;
    asked.erase(std::remove_if(asked.begin(), asked.end(),
                               [](const std::string& p) { return p.find('[') != std::string::npos; }),
                asked.end());
    EXPECT_EQ(asked, c.prompts);
    // Every point from TD on is 0, the others as they were.
    Signal want = x;
    want.resize(static_cast<std::size_t>(c.si));
    for (long i = c.td; i < c.si; ++i) want[i] = 0;
    expectClose(held(s), want, 0, "points");
    EXPECT_EQ(s.GetSpecFlag(SPF_STALE), c.result);
  }
}

TEST(SpectrumZeroFill, QuestionShowsTheCurrentSizes) {
  Spectrum s;
  hold(s, fid(1000, {{1250, 1, 30}}));
  s.SetTD(800);
  qtest::UiCapture ui;
  ui.values = {"", ""};
  ASSERT_EQ(s.ZeroFill(nullptr, nullptr), 1);
  EXPECT_EQ(ui.prompts, (std::vector<std::string>{"Frequency domain size SI (complex points): [1000]",
                                                  "Time domain size TD (complex points): [800]"}));
  EXPECT_EQ(s.GetSI(), 1000);
  EXPECT_EQ(s.GetTD(), 800);
  EXPECT_EQ(s.GetRealInt(799), static_cast<float>(fid(1000, {{1250, 1, 30}})[799].real()));
  EXPECT_EQ(s.GetRealInt(800), 0.0f);
}

// A stored TD of 0 (none) or beyond SI starts the question from TD = SI:
// from 0 no TD could pass (it must be above 0 and not above the one held).
TEST(SpectrumZeroFill, StoredTDOutsideTheArraysStartsFromSI) {
  const long stored[] = {0, -5, 3000};
  for (long td : stored) {
    SCOPED_TRACE("TD " + std::to_string(td));
    Spectrum s;
    hold(s, fid(1024, {{1250, 1, 30}}));
    SpectrumProbe::info(s).SetTD(td, 1);
    qtest::UiCapture ui;
    ui.values = {"2048", ""};
    EXPECT_EQ(s.ZeroFill(nullptr, nullptr), 1);
    EXPECT_EQ(ui.unexpected, 0);
    EXPECT_EQ(s.GetSI(), 2048);
    EXPECT_EQ(s.GetTD(), 1024);
  }
}

TEST(SpectrumZeroFill, ObjectsThatAreNoComplexFID) {
  struct Case {
    const char* name;
    bool present, fid, complex, twoD;
  };
  const Case cases[] = {
      {"no data present", false, true, true, false},
      {"a spectrum", true, false, true, false},
      {"real data", true, true, false, false},
      {"two dimensions", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum s;
    if (c.twoD) {
      ASSERT_EQ(s.Init2D(1, 16, 100, 500, -500, 16, 100, 500, -500), 1);
    } else {
      hold(s, fid(64, {{1250, 1, 30}}), c.fid);
      if (!c.complex) s.SetSI(0, 64);
    }
    s.SetSpecFlag(SPF_PRESENT, c.present);
    s.SetSpecFlag(SPF_FID, c.fid);
    Signal before = held(s);
    qtest::UiCapture ui;
    ui.values = {"2048", "32"};
    EXPECT_EQ(s.ZeroFill(nullptr, nullptr), 0);
    EXPECT_TRUE(ui.prompts.empty()) << "no question";
    EXPECT_EQ(held(s), before);
  }
  Spectrum empty;
  qtest::UiCapture ui;
  EXPECT_EQ(empty.ZeroFill(nullptr, nullptr), 0);
  EXPECT_TRUE(ui.prompts.empty());
}

// ---- derivative -----------------------------------------------------------------------------------

TEST(SpectrumTransform, Derivative) {
  struct Case {
    unsigned order;
    int result;
    std::vector<double> out;
  };
  const std::vector<double> in = {0, 1, 4, 9, 16};
  const Case cases[] = {
      {1, 1, {0.5, 2, 4, 6, -4.5}},
      {2, 1, {1, 2, 2, 2, -7}},
      {3, 0, in},
      {0, 0, in},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("order " + std::to_string(c.order));
    Spectrum s;
    holdReal(s, in);
    s.SetSpecFlag(SPF_STALE, 0);
    EXPECT_EQ(s.Derivative(c.order), c.result);
    EXPECT_EQ(heldReal(s), c.out);
    EXPECT_EQ(s.GetSpecFlag(SPF_STALE), c.result);
  }
  // Only the real points of an object holding data.
  Spectrum complexData;
  hold(complexData, Signal{{0, 1}, {1, 2}, {4, 3}}, false);
  ASSERT_EQ(complexData.Derivative(1), 1);
  EXPECT_EQ(held(complexData), (Signal{{0.5, 1}, {2, 2}, {-0.5, 3}}));
  Spectrum absent;
  holdReal(absent, in);
  absent.SetSpecFlag(SPF_PRESENT, 0);
  EXPECT_EQ(absent.Derivative(1), 0);
  EXPECT_EQ(heldReal(absent), in);
  Spectrum empty;
  empty.SetSpecFlag(SPF_PRESENT, 1);
  EXPECT_EQ(empty.Derivative(1), 0);
}

// ---- DC offset ------------------------------------------------------------------------------------

// An FID of 1024 points: re[i] = i, im[i] = -2 i.
void countingFID(Spectrum& s) {
  Signal x;
  for (long i = 0; i < 1024; ++i) x.emplace_back(i, -2.0 * i);
  hold(s, x);
}

TEST(SpectrumDCOffset, AverageOverTheEndOfTheFID) {
  struct Case {
    const char* name;
    int part;
    long from, td;  // td: the TD stored
    float average;
  };
  const Case cases[] = {
      {"last quarter, real", 1, 768, 1024, 895.5f},
      {"last quarter, imaginary", 2, 768, 1024, -1791.0f},
      {"whole FID", 1, 0, 1024, 511.5f},
      {"last point", 1, 1023, 1024, 1023.0f},
      {"TD 512", 1, 384, 512, 447.5f},
      {"TD beyond SI", 1, 768, 5000, 895.5f},
      {"no TD stored", 1, 768, 0, 895.5f},
      {"part 3", 3, 0, 1024, 0.0f},
      {"part 0", 0, 0, 1024, 0.0f},
      {"from = TD", 1, 1024, 1024, 0.0f},
      {"from beyond TD", 1, 2000, 1024, 0.0f},
      {"negative from", 1, -1, 1024, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum s;
    countingFID(s);
    SpectrumProbe::info(s).SetTD(c.td, 1);
    EXPECT_EQ(s.DCCalcOffset(c.part, c.from), c.average);
  }
  Spectrum spectrum;
  countingFID(spectrum);
  spectrum.SetSpecFlag(SPF_FID, 0);
  EXPECT_EQ(spectrum.DCCalcOffset(1, 768), 0.0f);
  Spectrum absent;
  countingFID(absent);
  absent.SetSpecFlag(SPF_PRESENT, 0);
  EXPECT_EQ(absent.DCCalcOffset(1, 768), 0.0f);
}

TEST(SpectrumDCOffset, CorrectionAfterTheGroupDelay) {
  struct Case {
    const char* name;
    unsigned decim;
    float delay;
    long td;
    long first, last;  // the points corrected
  };
  const Case cases[] = {
      {"no digital filter", 0, 0, 1024, 0, 1023},
      {"DigFilter 67.98", 16, 67.98f, 1024, 67, 1023},
      {"TD 512", 16, 67.98f, 512, 67, 511},
      {"delay beyond TD", 16, 900, 512, 512, 511},
      {"negative delay", 16, -3, 1024, 0, 1023},
      {"delay no number", 16, std::numeric_limits<float>::quiet_NaN(), 1024, 0, 1023},
      {"TD beyond SI", 16, 67.98f, 4000, 67, 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum s;
    countingFID(s);
    SpectrumProbe::info(s).SetTD(c.td, 1);
    digitalFilter(s, c.decim, c.delay);
    s.SetSpecFlag(SPF_STALE, 0);
    ASSERT_EQ(s.DCOffsetCorrect(10, -20), 1);
    EXPECT_EQ(s.GetSpecFlag(SPF_STALE), 1);
    Signal got = held(s);
    for (long i = 0; i < 1024; ++i) {
      const bool corrected = i >= c.first && i <= c.last;
      const cplx want(i - (corrected ? 10 : 0), -2.0 * i + (corrected ? 20 : 0));
      if (got[i] != want) {
        ADD_FAILURE() << "point " << i << " holds " << got[i] << " instead of " << want;
        break;
      }
    }
  }
}

TEST(SpectrumDCOffset, ObjectsThatAreNoFID) {
  Spectrum spectrum;
  countingFID(spectrum);
  spectrum.SetSpecFlag(SPF_FID, 0);
  Signal before = held(spectrum);
  EXPECT_EQ(spectrum.DCOffsetCorrect(1, 1), 0);
  EXPECT_EQ(held(spectrum), before);

  Spectrum twoD;
  ASSERT_EQ(twoD.Init2D(1, 16, 100, 500, -500, 16, 100, 500, -500), 1);
  twoD.SetSpecFlag(SPF_PRESENT, 1);
  twoD.SetSpecFlag(SPF_FID, 1);
  EXPECT_EQ(twoD.DCOffsetCorrect(1, 1), 0);
  EXPECT_EQ(twoD.GetRealInt(3), 0.0f);
  EXPECT_EQ(twoD.DCCalcOffset(1, 0), 0.0f);

  // A real FID: only its real points.
  Spectrum real;
  holdReal(real, {1, 2, 3, 4});
  real.SetSpecFlag(SPF_FID, 1);
  SpectrumProbe::info(real).SetTD(4, 1);
  EXPECT_EQ(real.DCCalcOffset(1, 2), 3.5f);
  EXPECT_EQ(real.DCCalcOffset(2, 2), 0.0f);
  ASSERT_EQ(real.DCOffsetCorrect(1, 5), 1);
  EXPECT_EQ(heldReal(real), (std::vector<double>{0, 1, 2, 3}));
}

// ---- real data: TopSpin FIDs against the vendor's processed spectra --------------------------

// The magnitude spectrum of a data file as loaded, or empty.
std::vector<double> loadedMagnitude(const std::string& path, Spectrum& s, bool transform) {
  qtest::UiCapture ui;
  if (s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS) != 1) return {};
  if (transform && s.Transform(1) != 1) return {};
  return magnitudes(held(s));
}

double ppmAt(const Spectrum& s, long i) { return hzAt(s, static_cast<double>(i)) / s.GetSF(); }

// After the forward transform the largest lines lie where TopSpin's own
// processed spectrum of the experiment has them. Both magnitudes are
// compared, so the vendor's phase correction does not matter; a window
// function may have broadened the vendor's lines.
TEST(SpectrumTransformRealData, TopSpinFIDsAgainstTheVendorsSpectra) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  struct Case {
    const char* experiment;  // below testdata/bruker
    long si;                 // after the transform
  };
  const Case cases[] = {
      {"npm-bruker-data-test-1.0.0/cyclosporin_1h/1", 32768},
      {"npm-bruker-data-test-1.0.0/strychnine/10", 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.experiment);
    const std::string dir = root + "/bruker/" + c.experiment;
    Spectrum ours, theirs;
    std::vector<double> mine = loadedMagnitude(dir + "/fid", ours, true);
    std::vector<double> vendor = loadedMagnitude(dir + "/pdata/1/1r", theirs, false);
    ASSERT_FALSE(mine.empty());
    ASSERT_FALSE(vendor.empty());
    ASSERT_EQ(ours.GetSI(), c.si);
    ASSERT_GT(SpectrumProbe::info(ours).GetDigDecim(1), 1u);

    // The lines at least 0.02 ppm apart.
    const double apartPpm = 0.02;
    std::vector<long> mineAt =
        peaks(mine, 5, static_cast<long>(apartPpm * ours.GetSF() / ours.GetInc()));
    std::vector<long> vendorAt =
        peaks(vendor, 5, static_cast<long>(apartPpm * theirs.GetSF() / theirs.GetInc()));
    ASSERT_EQ(mineAt.size(), 5u);
    ASSERT_EQ(vendorAt.size(), 5u);
    const double tolerance = 3 * ours.GetInc() / ours.GetSF();  // 3 of our points, in ppm
    for (std::size_t k = 0; k < 3; ++k) {
      const double want = ppmAt(theirs, vendorAt[k]);
      bool found = false;
      for (long p : mineAt) found = found || std::fabs(ppmAt(ours, p) - want) <= tolerance;
      EXPECT_TRUE(found) << "the vendor's line " << k + 1 << " at " << want << " ppm";
    }
  }
}

}  // namespace
