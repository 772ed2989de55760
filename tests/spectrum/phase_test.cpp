// Phase correction of a spectrum: the angle convention, the group delay of
// the digital filter, and the automatic search on synthetic spectra whose
// phase error is known.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "probe.h"
#include "spectrum/spectrum.h"
#include "support/files.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double wrap(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  if (degrees <= -180) degrees += 360;
  if (degrees > 180) degrees -= 360;
  return degrees;
}

// A Lorentzian line of a spectrum: centre and half width at half height in
// points, height (negative for an inverted line).
struct Line {
  double centre, width, height;
};

// What a synthetic spectrum is made of.
struct Synthetic {
  long points;
  std::vector<Line> lines;
  double noise;                   // standard deviation of each part, in units of the largest height
  std::complex<double> offset;    // added to every point before the phase error
};

// The phase error put into a synthetic spectrum; Phase(ph0, ph1, SI / 2)
// with the same angles takes it out again.
struct Twist {
  double ph0, ph1;
  double at(double point, double si) const { return ph0 + ph1 * (point - si / 2) / si; }
};

// Normal deviates of a fixed sequence (a 64-bit linear congruential
// generator and the Box-Muller transform).
class Gauss {
 public:
  explicit Gauss(unsigned long long seed) : state_(seed) {}
  double next() {
    const double u1 = (static_cast<double>(step() >> 11) + 1.0) / 9007199254740993.0;
    const double u2 = static_cast<double>(step() >> 11) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2 * kPi * u2);
  }

 private:
  unsigned long long step() { return state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL; }
  unsigned long long state_;
};

// A complex spectrum as the forward transform gives it: each line is
// h / (1 - i (x - c) / w) (absorption in the real part), turned by -phi.
void build(Spectrum& s, const Synthetic& syn, const Twist& twist, unsigned long long seed = 11) {
  ASSERT_EQ(1, s.Init(1, syn.points, 400, 4000, -4000));
  Gauss random(seed);
  const double si = static_cast<double>(syn.points);
  for (long i = 0; i < syn.points; ++i) {
    std::complex<double> z = syn.offset;
    for (const Line& l : syn.lines)
      z += l.height / std::complex<double>(1.0, -(static_cast<double>(i) - l.centre) / l.width);
    z += std::complex<double>(syn.noise * random.next(), syn.noise * random.next());
    z *= std::polar(1.0, -twist.at(static_cast<double>(i), si) * kPi / 180);
    s.SetRealInt(i, static_cast<float>(z.real()));
    s.SetImagInt(i, static_cast<float>(z.imag()));
  }
  s.SetSpecFlag(SPF_PRESENT, 1);
}

// One part of the arrays, bit for bit (a NaN compares equal to itself).
std::vector<std::uint32_t> part(Spectrum& s, bool imaginary) {
  const float* p = imaginary ? SpectrumProbe::im(s) : SpectrumProbe::re(s);
  std::vector<std::uint32_t> bits(static_cast<std::size_t>(s.GetTotalSI()));
  if (!bits.empty()) std::memcpy(bits.data(), p, bits.size() * sizeof(float));
  return bits;
}

std::vector<std::uint32_t> bitsOf(const std::vector<float>& v) {
  std::vector<std::uint32_t> bits(v.size());
  if (!bits.empty()) std::memcpy(bits.data(), v.data(), v.size() * sizeof(float));
  return bits;
}

// ---- the angle convention ----------------------------------------------------

TEST(SpectrumPhase, TurnsEachPointByItsAngle) {
  // 8 points, each 1 + 0i; phi(i) = ph0 + ph1 (i - pivot) / 8.
  struct Case {
    const char* name;
    float ph0, ph1, pivot;
    int point;
    float re, im;
  } cases[] = {
      {"zero order turns counter-clockwise", 90, 0, 4, 0, 0, 1},
      {"zero order, every point", 90, 0, 4, 7, 0, 1},
      {"half a turn", 180, 0, 4, 3, -1, 0},
      {"first order is 0 at the pivot", 0, 360, 4, 4, 1, 0},
      {"first order across the width", 0, 360, 4, 6, 0, 1},   // 360 * 2 / 8 = 90
      {"first order before the pivot", 0, 360, 4, 2, 0, -1},  // -90
      {"pivot elsewhere", 0, 720, 0, 1, 0, 1},                 // 720 / 8 = 90
      {"both orders add", 45, 360, 0, 1, 0, 1},               // 45 + 45
  };
  for (const Case& c : cases) {
    Spectrum s;
    ASSERT_EQ(1, s.Init(1, 8, 400, 4000, -4000));
    for (long i = 0; i < 8; ++i) s.SetRealInt(i, 1.0f);
    s.SetSpecFlag(SPF_PRESENT, 1);
    s.SetSpecFlag(SPF_STALE, 0);
    ASSERT_EQ(1, s.Phase(c.ph0, c.ph1, c.pivot)) << c.name;
    EXPECT_NEAR(c.re, s.GetRealInt(c.point), 1e-6) << c.name;
    EXPECT_NEAR(c.im, s.GetImagInt(c.point), 1e-6) << c.name;
    EXPECT_EQ(1, s.GetSpecFlag(SPF_STALE)) << c.name;
  }
}

TEST(SpectrumPhase, RefusesWhatIsNotAComplexSpectrum) {
  struct Case {
    const char* name;
    int complex;
    unsigned flags;
  } cases[] = {
      {"an FID", 1, SPF_PRESENT | SPF_FID},
      {"real data", 0, SPF_PRESENT},
      {"no data present", 1, 0},
  };
  for (const Case& c : cases) {
    Spectrum s;
    ASSERT_EQ(1, s.Init(c.complex, 16, 400, 4000, -4000));
    SpectrumProbe::info(s).SetDigDecim(16, 1);
    SpectrumProbe::info(s).SetDigFilter(67.5f, 1);
    for (long i = 0; i < 16; ++i) {
      s.SetRealInt(i, static_cast<float>(i % 5));
      s.SetImagInt(i, static_cast<float>(-i));
    }
    s.SetSpecFlag(SPF_PRESENT, (c.flags & SPF_PRESENT) != 0);
    s.SetSpecFlag(SPF_FID, (c.flags & SPF_FID) != 0);
    const std::vector<std::uint32_t> re = part(s, false);
    const unsigned status = s.GetStatus();
    EXPECT_EQ(0, s.Phase(10, 20, 0)) << c.name;
    EXPECT_EQ(0, s.GroupDelayPhase()) << c.name;
    EXPECT_EQ(0, s.AutoPhase()) << c.name;
    EXPECT_EQ(re, part(s, false)) << c.name;
    EXPECT_EQ(status, s.GetStatus()) << c.name;
  }
}

TEST(SpectrumPhase, RefusesAnglesThatAreNoNumbers) {
  struct Case {
    const char* name;
    float ph0, ph1, pivot;
  } cases[] = {
      {"ph0 not a number", NAN, 0, 0},
      {"ph1 infinite", 0, INFINITY, 0},
      {"pivot not a number", 0, 10, NAN},
  };
  for (const Case& c : cases) {
    Spectrum s;
    ASSERT_EQ(1, s.Init(1, 4, 400, 4000, -4000));
    for (long i = 0; i < 4; ++i) s.SetRealInt(i, 1.0f);
    s.SetSpecFlag(SPF_PRESENT, 1);
    EXPECT_EQ(0, s.Phase(c.ph0, c.ph1, c.pivot)) << c.name;
    EXPECT_EQ(bitsOf(std::vector<float>(4, 1.0f)), part(s, false)) << c.name;
    EXPECT_EQ(bitsOf(std::vector<float>(4, 0.0f)), part(s, true)) << c.name;
  }
}

// ---- the automatic search ------------------------------------------------------

// The phase error left at each line's centre after the correction, in
// degrees; for an inverted line the error is measured against -1.
std::vector<double> residuals(const Synthetic& syn, const Twist& put, float ph0, float ph1) {
  std::vector<double> out;
  const double si = static_cast<double>(syn.points);
  const Twist taken{ph0, ph1};
  for (const Line& l : syn.lines) out.push_back(wrap(taken.at(l.centre, si) - put.at(l.centre, si)));
  return out;
}

std::vector<Line> protonLines(long n) {
  // Multiplets and singlets of several widths across the spectrum, one large.
  const double u = static_cast<double>(n) / 16384.0;
  return {{1200 * u, 3 * u, 1.0},  {1240 * u, 3 * u, 1.0},   {3100 * u, 2 * u, 0.4},
          {3130 * u, 2 * u, 0.8},  {3160 * u, 2 * u, 0.4},   {7000 * u, 4 * u, 0.3},
          {9500 * u, 2 * u, 3.0},  {12000 * u, 3 * u, 0.6},  {12025 * u, 3 * u, 0.6},
          {15200 * u, 2.5 * u, 0.5}};
}

TEST(SpectrumAutoPhase, FindsKnownPhaseErrors) {
  const Synthetic proton{16384, protonLines(16384), 0.002, {0, 0}};
  const Synthetic offset{16384, protonLines(16384), 0.002, {0.02, -0.015}};
  // 13C-like: a few narrow lines in strong noise on a large spectrum.
  const Synthetic carbon{32768,
                         {{2500, 1.2, 1.0}, {10000, 1.0, 0.7}, {10500, 1.0, 0.8}, {20000, 1.5, 0.5},
                          {26000, 1.0, 0.9}, {30500, 1.3, 0.4}},
                         0.01,
                         {0, 0}};
  const Synthetic broad{4096, {{900, 40, 1.0}, {2000, 25, 0.5}, {3000, 60, 0.8}}, 0.001, {0, 0}};
  struct Case {
    const char* name;
    const Synthetic& syn;
    Twist twist;
  } cases[] = {
      {"in phase already", proton, {0, 0}},
      {"zero order only", proton, {60, 0}},
      {"both orders", proton, {-150, 40}},
      {"large first order", proton, {170, -250}},
      {"the group delay left in", proton, {20, -355}},
      {"baseline offset", offset, {-70, 90}},
      {"13C-like", carbon, {100, -45}},
      {"broad lines", broad, {-30, 120}},
  };
  for (const Case& c : cases) {
    Spectrum s;
    build(s, c.syn, c.twist);
    float ph0 = 999, ph1 = 999;
    EXPECT_EQ(Spectrum::AUTOPHASE_ENTROPY, s.AutoPhase(Spectrum::AUTOPHASE_ANY, &ph0, &ph1)) << c.name;
    for (double r : residuals(c.syn, c.twist, ph0, ph1)) EXPECT_LT(std::fabs(r), 4.0) << c.name << ": " << ph0 << ", " << ph1;
    EXPECT_GE(ph0, -180.0f) << c.name;
    EXPECT_LE(ph0, 180.0f) << c.name;
    EXPECT_EQ(1, s.GetSpecFlag(SPF_STALE)) << c.name;
  }
}

TEST(SpectrumAutoPhase, NegativeLinesFallBackToThePeakPhases) {
  // DEPT-like: lines up and down, the largest up.
  const Synthetic dept{32768,
                       {{3000, 3, 1.0}, {3040, 3, -0.8}, {9000, 2, 0.6}, {15000, 4, -0.9},
                        {15100, 3, 0.7}, {22000, 2, 0.5}, {28000, 3, -0.4}},
                       0.005,
                       {0, 0}};
  for (const Twist& twist : {Twist{100, -45}, Twist{-150, 200}, Twist{0, 0}}) {
    Spectrum s;
    build(s, dept, twist);
    float ph0 = 0, ph1 = 0;
    EXPECT_EQ(Spectrum::AUTOPHASE_PEAKS, s.AutoPhase(Spectrum::AUTOPHASE_ANY, &ph0, &ph1));
    for (double r : residuals(dept, twist, ph0, ph1)) EXPECT_LT(std::fabs(r), 4.0) << ph0 << ", " << ph1;
    EXPECT_GT(s.GetRealInt(3000), 0.9f);
    EXPECT_LT(s.GetRealInt(15000), -0.8f);
  }
}

TEST(SpectrumAutoPhase, EitherMethodOnRequest) {
  const Synthetic proton{16384, protonLines(16384), 0.002, {0, 0}};
  const Twist twist{-120, 60};
  for (int method : {Spectrum::AUTOPHASE_ENTROPY, Spectrum::AUTOPHASE_PEAKS}) {
    Spectrum s;
    build(s, proton, twist);
    float ph0 = 0, ph1 = 0;
    EXPECT_EQ(method, s.AutoPhase(method, &ph0, &ph1));
    for (double r : residuals(proton, twist, ph0, ph1)) EXPECT_LT(std::fabs(r), 4.0) << method;
  }
}

TEST(SpectrumAutoPhase, RefusesWhatGivesNothingToJudge) {
  struct Case {
    const char* name;
    long points;
    int method;
    void (*spoil)(Spectrum&);
  } cases[] = {
      {"fewer than 8 points", 7, Spectrum::AUTOPHASE_ANY, nullptr},
      {"all points equal", 64, Spectrum::AUTOPHASE_ANY,
       [](Spectrum& s) {
         for (long i = 0; i < 64; ++i) {
           s.SetRealInt(i, 2.0f);
           s.SetImagInt(i, -1.0f);
         }
       }},
      {"a point that is no number", 64, Spectrum::AUTOPHASE_ANY, [](Spectrum& s) { s.SetImagInt(9, NAN); }},
      {"an unknown method", 64, 3, nullptr},
      {"noise alone has no line", 4096, Spectrum::AUTOPHASE_PEAKS,
       [](Spectrum& s) {
         Gauss g(5);
         for (long i = 0; i < 4096; ++i) {
           s.SetRealInt(i, static_cast<float>(g.next()));
           s.SetImagInt(i, static_cast<float>(g.next()));
         }
       }},
  };
  for (const Case& c : cases) {
    Spectrum s;
    const Synthetic one{c.points, {{c.points / 3.0, 2, 1.0}}, 0, {0, 0}};
    build(s, one, {30, 0});
    if (c.spoil) c.spoil(s);
    const std::vector<std::uint32_t> re = part(s, false), im = part(s, true);
    float ph0 = 7, ph1 = 7;
    EXPECT_EQ(0, s.AutoPhase(c.method, &ph0, &ph1)) << c.name;
    EXPECT_EQ(7.0f, ph0) << c.name;
    EXPECT_EQ(re, part(s, false)) << c.name;
    EXPECT_EQ(im, part(s, true)) << c.name;
  }
}

// ---- the group delay of the digital filter --------------------------------------

// A complex FID of `points` points over 8000 Hz, sampled `delay` points late
// as behind a digital filter (nothing before), of lines on points of the
// spectrum (`bins` of 8000 / points Hz from the carrier), each in phase at
// time 0.
void buildFid(Spectrum& s, long points, unsigned decim, double delay, const std::vector<int>& bins) {
  ASSERT_EQ(1, s.Init(1, points, 400, 4000, -4000));
  SPECINFO& info = SpectrumProbe::info(s);
  info.SetDigDecim(decim, 1);
  info.SetDigFilter(static_cast<float>(delay), 1);
  info.SetTD(points, 1);
  const double dwell = 1.0 / 8000, bin = 8000.0 / static_cast<double>(points);
  for (long j = 0; j < points; ++j) {
    const double t = (static_cast<double>(j) - delay) * dwell;
    std::complex<double> z(0, 0);
    if (t >= 0)
      for (int b : bins) z += std::polar(1000 * std::exp(-t / 0.05), 2 * kPi * b * bin * t);
    s.SetRealInt(j, static_cast<float>(z.real()));
    s.SetImagInt(j, static_cast<float>(z.imag()));
  }
  s.SetSpecFlag(SPF_FID, 1);
  s.SetSpecFlag(SPF_PRESENT, 1);
}

TEST(SpectrumGroupDelay, WhatTheTransformLeavesIsRemoved) {
  // Line b lies at point points / 2 - b of the spectrum.
  const std::vector<int> bins{-1500, -700, 0, 300, 1200, 1900};
  struct Case {
    const char* name;
    unsigned decim;
    double delay;
    float removed;  // the first-order angle GroupDelayPhase applies
  } cases[] = {
      {"TopSpin's delay of 67.986 points", 2080, 67.986, -354.96f},
      {"a quarter of a point left", 16, 44.75, -270.0f},
      {"whole points only", 3640, 76, 0.0f},
  };
  for (const Case& c : cases) {
    Spectrum s;
    buildFid(s, 4096, c.decim, c.delay, bins);
    ASSERT_EQ(1, s.Transform(1)) << c.name;
    float ph1 = 99;
    ASSERT_EQ(1, s.GroupDelayPhase(&ph1)) << c.name;
    EXPECT_NEAR(c.removed, ph1, 0.01) << c.name;
    for (int b : bins) {
      const long i = 2048 - b;
      const double angle = std::atan2(s.GetImagInt(i), s.GetRealInt(i)) * 180 / kPi;
      EXPECT_LT(std::fabs(angle), 2.0) << c.name << ": the line at point " << i;
    }
  }
}

TEST(SpectrumGroupDelay, NothingToRemoveWithoutADigitalFilter) {
  // A delay recorded without decimation (TopSpin's firmware -1) is not moved
  // by the transform, and not removed here either.
  Spectrum s;
  buildFid(s, 1024, 1, 20.5, {100});
  ASSERT_EQ(1, s.Transform(1));
  const std::vector<std::uint32_t> re = part(s, false), im = part(s, true);
  float ph1 = 99;
  EXPECT_EQ(1, s.GroupDelayPhase(&ph1));
  EXPECT_EQ(0.0f, ph1);
  EXPECT_EQ(re, part(s, false));
  EXPECT_EQ(im, part(s, true));
}

TEST(SpectrumAutoPhase, FirstRowOfARealTwoDimensionalFid) {
  // The first row of a COSY's ser (t1 = 0) is a 1H FID of the same sample
  // as a 1D experiment beside it; phased, its largest lines lie where the
  // 1D spectrum's do.
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  const std::string set = root + "/bruker/npm-nmredata-data-test-caryophyllene";
  Spectrum ser, row, oneD;
  ASSERT_EQ(1, ser.RetrieveNMRSpectrum(nullptr, (set + "/13/ser").c_str(), nullptr, nullptr, SPR_ALLKINDS));
  ASSERT_EQ(1, oneD.RetrieveNMRSpectrum(nullptr, (set + "/10/pdata/1/1r").c_str(), nullptr, nullptr, SPR_ALLKINDS));
  const long n = ser.GetSI(1);
  ASSERT_EQ(1, row.Init(1, n, ser.GetSF(1), ser.GetF1(1), ser.GetF2(1)));
  for (long i = 0; i < n; ++i) {
    row.SetRealInt(i, ser.GetRealInt(i));
    row.SetImagInt(i, ser.GetImagInt(i));
  }
  SPECINFO& info = SpectrumProbe::info(row);
  info.SetTD(ser.GetTD(1), 1);
  info.SetDigDecim(SpectrumProbe::info(ser).GetDigDecim(1), 1);
  info.SetDigFilter(SpectrumProbe::info(ser).GetDigFilter(1), 1);
  row.SetSpecFlag(SPF_FID, 1);
  row.SetSpecFlag(SPF_PRESENT, 1);
  ASSERT_EQ(1, row.Transform(1));
  ASSERT_EQ(1, row.GroupDelayPhase());
  ASSERT_NE(0, row.AutoPhase());

  auto ppm = [](Spectrum& s, long i) {
    return (s.GetF1() - static_cast<double>(i) * (s.GetF1() - s.GetF2()) / static_cast<double>(s.GetSI())) /
           s.GetSF();
  };
  // Our 3 largest lines: positive, and within 3 points of a line of the 1D
  // spectrum at least a tenth as high as its largest.
  std::vector<long> lines;
  for (long i = 1; i + 1 < row.GetSI(); ++i) {
    const float v = row.GetRealInt(i);
    if (std::fabs(v) > std::fabs(row.GetRealInt(i - 1)) && std::fabs(v) >= std::fabs(row.GetRealInt(i + 1)))
      lines.push_back(i);
  }
  std::sort(lines.begin(), lines.end(),
            [&](long a, long b) { return std::fabs(row.GetRealInt(a)) > std::fabs(row.GetRealInt(b)); });
  ASSERT_GE(lines.size(), 3u);
  const double tolerance = 3 * (row.GetF1() - row.GetF2()) / static_cast<double>(row.GetSI()) / row.GetSF();
  const float tallest = oneD.GetMax();
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_GT(row.GetRealInt(lines[k]), 0.0f) << ppm(row, lines[k]);
    bool found = false;
    for (long j = 1; j + 1 < oneD.GetSI() && !found; ++j) {
      const float v = oneD.GetRealInt(j);
      found = v > tallest / 10 && v >= oneD.GetRealInt(j - 1) && v >= oneD.GetRealInt(j + 1) &&
              std::fabs(ppm(oneD, j) - ppm(row, lines[k])) < tolerance;
    }
    EXPECT_TRUE(found) << "no line of the 1D spectrum near " << ppm(row, lines[k]) << " ppm";
  }
}

}  // namespace
