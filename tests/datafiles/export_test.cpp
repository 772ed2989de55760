// The JCAMP-DX writer (NMRSaveJCAMP) and the WinNMR ASCII export writer
// (NMRSaveASCII). What they write is decoded by the tests' own JCAMP-DX
// decoder and read back by Convera's readers and by the spectrum loader;
// refusals, the replacement of an existing file and every failing operation
// give one message and lose no good file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/generators.h"
#include "datafiles/jcamp_decoder.h"
#include "datafiles/specinfo.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/module_names.h"
#include "winutil/platform/platform.h"

namespace {

// Every writer test loops over both writers, so their refusals, messages and file replacement are
// checked against the same expectations.
enum class Writer { Jcamp, Ascii };

const char* writerName(Writer w) { return w == Writer::Jcamp ? "JCAMP-DX" : "ASCII"; }

// The single call site for either writer, so a case table can name the writer as data.
int save(Writer w, const std::string& path, SPECINFO* info, float* re, float* im) {
  return w == Writer::Jcamp ? NMRSaveJCAMP(path.c_str(), info, re, im)
                            : NMRSaveASCII(path.c_str(), info, re, im);
}

// The names of the files in a folder (and its subfolders), in order.
std::vector<std::string> namesIn(const qtest::TempDir& dir) {
  std::vector<std::string> names;
  // filesUnder gives full paths. Keeping only what follows the last separator of either kind makes
  // the lists comparable whatever the temporary folder and platform.
  for (const std::string& f : qtest::filesUnder(dir.path())) names.push_back(f.substr(f.find_last_of("\\/") + 1));
  return names;
}

// ---- data sets -------------------------------------------------------------------

// Values with all 24 bits of the mantissa in use, spread over `decades`
// decades around `scale`, signs mixed; the same for the same seed.
std::vector<float> noise(long n, float scale, int decades = 1, std::uint32_t seed = 1) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (float& x : v) {
    // Each value takes two steps of a 32-bit linear congruential generator. The first supplies the
    // top 24 bits as u in [0, 1); the second picks a decade e below decades. For u = 0.75, scale
    // 3e4 and e = 0 the value is 1.5e4. The second step runs even when decades is 1, so a seed
    // yields the same u sequence whatever the number of decades.
    seed = seed * 1664525u + 1013904223u;
    double u = (seed >> 8) / 16777216.0;  // [0, 1)
    seed = seed * 1664525u + 1013904223u;
    double e = decades > 1 ? static_cast<double>(seed % static_cast<std::uint32_t>(decades)) : 0.0;
    x = static_cast<float>((u - 0.5) * 2 * scale * std::pow(10.0, -e));
  }
  return v;
}

// One data set and its axis. By default it is a spectrum at SF 400.13 with limits 2000 and -2000,
// decimation 1 and firmware 0.
struct Data {
  std::string name;
  bool fid = false;
  std::vector<float> re, im;
  float f1 = 2000, f2 = -2000, sf = 400.13f;
  int nucleus = 1;  // 1H
  unsigned decim = 1, firmware = 0;
};

// The record as the spectrum object hands it to a writer.
void describe(const Data& d, SPECINFO& info) {
  // SI and TD are both the number of values. The axis, nucleus and digital settings come from the
  // data set, and only the FID flag decides the data format.
  info.SetDimension(0);
  info.SetDimension(1);
  const long n = static_cast<long>(d.re.size());
  info.SetSI(n, 1);
  info.SetTD(n, 1);
  info.SetSF(d.sf, 1);
  info.SetF1F2(d.f1, d.f2, 1);
  info.SetNucleus(d.nucleus, 1);
  info.SetDigDecim(d.decim, 1);
  info.SetDigFirmware(d.firmware, 1);
  info.SetAQMode(193, 1);
  info.SetDataFormat(d.fid ? DF_FID : DF_SPECTRUM);
}

std::vector<float> times(std::vector<float> v, float f) {
  for (float& x : v) x *= f;
  return v;
}

// Each case targets one thing a writer can get wrong. These include extreme float magnitudes,
// denormals, constant runs, a lone spike, a wide dynamic range, a count one past 65536, complex
// data, axes placed oddly, a missing nucleus and short FIDs.
std::vector<Data> roundTripCases() {
  std::vector<Data> cases;
  auto add = [&](const std::string& name, std::vector<float> re, std::vector<float> im = {}) {
    Data d;
    d.name = name;
    d.re = std::move(re);
    d.im = std::move(im);
    cases.push_back(d);
  };
  add("two points", {1.5f, -2.25f});
  add("ramp of 1000 points", gen::ramp(1000));
  add("full mantissas", noise(4099, 3.0e4f));
  add("tiny values", times(noise(300, 1.0f), 1e-38f));
  // All these lie below the smallest normal float: the last is just under it, and 1e-45 rounds to
  // the smallest denormal.
  add("denormal values", {1e-45f, -3e-45f, 0.0f, 7e-44f, 1.1754942e-38f});
  add("huge values", noise(300, 3.0e38f));
  {
    std::vector<float> negative(500);
    // Strictly falling negative values; point 499 is -1 - 0.75 × 249001 = -186751.75.
    for (std::size_t i = 0; i < negative.size(); ++i) negative[i] = -1.0f - static_cast<float>(i * i) * 0.75f;
    add("negative values", negative);
  }
  // A long constant run exercises DUP compression, while all-zero data leaves no nonzero magnitude
  // to set a scale from.
  add("constant", std::vector<float>(5000, 7.25f));
  add("zeros", std::vector<float>(100, 0.0f));
  {
    std::vector<float> spike(4097, 0.0f);
    spike[2048] = 1.0e6f;
    add("a spike", spike);
  }
  add("eight decades", noise(2000, 1.0e6f, 8));
  add("65537 points", noise(65537, 100.0f));
  add("complex spectrum", gen::ramp(777, 2.0f), gen::ramp(777, 3.0f));
  {
    Data d;
    d.name = "carbon spectrum, axis in the negative";
    d.re = noise(1024, 5.0f);
    d.f1 = -100.5f;
    d.f2 = -25000.25f;
    d.sf = 100.61f;
    d.nucleus = 10;  // 13C
    d.decim = 32;
    d.firmware = 11;
    cases.push_back(d);
  }
  {
    Data d;
    d.name = "axis from low to high frequency";
    d.re = gen::ramp(300);
    d.f1 = -1500;
    d.f2 = 1500;
    cases.push_back(d);
  }
  {
    Data d;
    d.name = "axis far from 0";
    d.re = noise(1000, 1.0f);
    d.f1 = 5.0e6f;
    d.f2 = 5.0e6f - 10.0f;
    cases.push_back(d);
  }
  {
    Data d;
    d.name = "no nucleus";
    d.re = gen::ramp(64);
    d.nucleus = 0;
    cases.push_back(d);
  }
  // FIDs of 1, 2 and 1000 points; the real and imaginary parts use seeds 7 and 9, so the two
  // channels differ.
  for (long n : {1L, 2L, 1000L}) {
    Data d;
    d.name = "FID of " + std::to_string(n) + " points";
    d.fid = true;
    d.re = noise(n, 1.0e5f, 1, 7);
    d.im = noise(n, 1.0e5f, 1, 9);
    d.f1 = 3000;
    d.f2 = -3000;
    d.decim = 16;
    d.firmware = 10;
    cases.push_back(d);
  }
  return cases;
}

// ---- reading back --------------------------------------------------------------

// Convera's reading of a file, as the spectrum loader does it: the values
// times the stored intensity scale factor.
struct Back {
  int format = 0;
  bool read = false;
  SPECINFO info;
  std::vector<float> re, im;
  std::vector<qtest::Box> boxes;
  std::vector<std::string> prompts;
};

Back readBack(const std::string& path, const char* sf = nullptr) {
  Back b;
  qtest::UiCapture ui;
  // When sf is given, answers for up to four prompts are queued, so a file lacking a spectrometer
  // frequency can still be read. Without it, any prompt finds no answer.
  if (sf) ui.values.assign(4, sf);
  b.format = NMRCheckFormat(path.c_str());
  // Parameters are read only for a detected format. The buffers are then sized to SI, times the
  // second SI for 2D, with an imaginary buffer only for FIDs and complex data.
  if (b.format > 0) {
    b.info.SetFormat(static_cast<fileformat>(b.format));
    if (NMRGetParameters(nullptr, path.c_str(), &b.info) == 1) {
      long n = b.info.GetSI(1) * (b.info.GetDimension() == 2 ? b.info.GetSI(2) : 1);
      unsigned df = b.info.GetDataFormat();
      bool complex = (df & DF_FID) || (df & DF_COMPLEX);
      b.re.assign(static_cast<std::size_t>(n), 0.0f);
      if (complex) b.im.assign(static_cast<std::size_t>(n), 0.0f);
      // read is true only for a nonempty data set that NMRReadSpectrum reads with result 1.
      b.read = n > 0 && NMRReadSpectrum(path.c_str(), &b.info, b.re.data(),
                                        complex ? b.im.data() : nullptr) == 1;
      // FIDs are scaled by the NC of dimension 1, everything else by that of dimension 2.
      float nc = b.info.GetNC((df & DF_FID) ? 1 : 2);
      for (float& v : b.re) v *= nc;
      for (float& v : b.im) v *= nc;
    }
  }
  // The boxes and prompts are copied out while the capture still exists.
  b.boxes = ui.boxes();
  b.prompts = ui.prompts;
  return b;
}

// The values that the spectrum loader gives for a file.
struct Loaded {
  int result = 0;
  std::vector<float> re, im;
  float f1 = 0, f2 = 0, sf = 0;
  std::size_t boxes = 0;
};

Loaded load(const std::string& path) {
  Loaded l;
  qtest::UiCapture ui;
  Spectrum s;
  // On any result other than 1, only the result and the box count are returned.
  l.result = s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS);
  l.boxes = ui.boxes().size();
  if (l.result != 1) return l;
  for (long i = 0; i < s.GetSI(); ++i) l.re.push_back(s.GetRealInt(i));
  // Imaginary values are collected only when the spectrum reports itself complex, so a JCAMP-DX
  // file gives an empty im.
  if (s.GetSpecFlag(SPF_COMPLEX))
    for (long i = 0; i < s.GetSI(); ++i) l.im.push_back(s.GetImagInt(i));
  l.f1 = s.GetF1();
  l.f2 = s.GetF2();
  l.sf = s.GetSF();
  return l;
}

// ---- what a JCAMP-DX file must hold --------------------------------------------------

// The abscissa of the last point: F1 - (SI - 1) (F1 - F2) / SI, as a float.
float lastAbscissa(const SPECINFO& info) {
  // For F1 1000, F2 -1000 and SI 5 this is 1000 - 4 × 2000 / 5 = -600, the LASTX of
  // FilesAsWritten. The sum is worked in double and rounded to float once.
  const double f1 = info.GetF1(1), f2 = info.GetF2(1);
  const double n = static_cast<double>(info.GetSI(1));
  return static_cast<float>(f1 - (n - 1) * (f1 - f2) / n);
}

// The file decoded by the tests' decoder, checked against the standard and
// against the values written (within the precision of its YFACTOR).
jdx::Decoded checkJcampFile(const std::string& path, const SPECINFO& info, const std::vector<float>& re) {
  const std::string text = qtest::readBytes(path);
  jdx::Decoded d = jdx::decode(text);
  // The message after EXPECT_TRUE is evaluated only on failure, so front() never sees an empty
  // list. Returning early skips field checks on a file that did not decode.
  EXPECT_TRUE(d.errors.empty()) << d.errors.front();
  if (!d.errors.empty()) return d;

  // The TITLE is the file's base name, whichever separator the path uses.
  EXPECT_EQ(d.value("TITLE"), path.substr(path.find_last_of("\\/") + 1));
  EXPECT_EQ(d.value("JCAMP-DX"), "5.01");
  EXPECT_EQ(d.value("DATA TYPE"), "NMR SPECTRUM");
  EXPECT_EQ(d.value("DATA CLASS"), "XYDATA");
  EXPECT_TRUE(d.has("ORIGIN") && d.has("OWNER"));
  EXPECT_EQ(d.value("XUNITS"), "HZ");
  EXPECT_EQ(d.value("YUNITS"), "ARBITRARY UNITS");
  EXPECT_EQ(static_cast<float>(d.number(".OBSERVE FREQUENCY")), info.GetSF(1));
  // The nucleus line appears only for a positive nucleus, as a caret followed by its label; for
  // nucleus 0 it must be absent.
  if (info.GetNucleus(1) > 0) {
    EXPECT_EQ(d.value(".OBSERVE NUCLEUS"), std::string("^") + info.GetNucleusLabel(1));
  } else {
    EXPECT_FALSE(d.has(".OBSERVE NUCLEUS"));
  }
  const long n = info.GetSI(1);
  EXPECT_EQ(d.value("NPOINTS"), std::to_string(n));
  EXPECT_EQ(static_cast<float>(d.number("FIRSTX")), info.GetF1(1));
  EXPECT_EQ(static_cast<float>(d.number("LASTX")), lastAbscissa(info));
  // DELTAX must equal the step derived from LASTX and FIRSTX: (-600 - 1000) / 4 = -400 for the
  // small file.
  EXPECT_DOUBLE_EQ(d.number("DELTAX"), (d.number("LASTX") - d.number("FIRSTX")) / static_cast<double>(n - 1));

  // YFACTOR is a power of two that keeps the ordinates within 32 bits.
  const double yFactor = d.number("YFACTOR");
  int exponent = 0;
  // frexp returns a mantissa of exactly 0.5 only for a power of two; 2^-24 gives 0.5 with exponent
  // -23.
  EXPECT_EQ(std::frexp(yFactor, &exponent), 0.5) << "YFACTOR " << yFactor;
  for (double y : d.y) {
    // Every decoded ordinate must be a whole number inside the signed 32-bit range.
    EXPECT_EQ(y, std::trunc(y));
    EXPECT_LT(std::fabs(y), 2147483648.0);
  }
  const std::vector<double> v = d.values();
  double largest = 0;
  for (float x : re) largest = std::max(largest, std::fabs(static_cast<double>(x)));
  int mismatches = 0;
  for (std::size_t i = 0; i < v.size() && i < re.size(); ++i) {
    const double x = re[i];
    // Values of at least 1/128 of the largest magnitude must decode bit for bit; smaller ones may
    // be off by up to half a YFACTOR. With 101 as the largest value, anything from about 0.79 up
    // must match exactly.
    const bool exact = std::fabs(x) * 128 >= largest;
    if (exact ? v[i] != x : std::fabs(v[i] - x) > yFactor / 2) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
  // FIRSTY, MAXY and MINY are compared with the decoded values, which are what the file holds, not
  // with the floats passed in.
  EXPECT_EQ(d.number("FIRSTY"), v.front());
  EXPECT_EQ(d.number("MAXY"), *std::max_element(v.begin(), v.end()));
  EXPECT_EQ(d.number("MINY"), *std::min_element(v.begin(), v.end()));

  // DIFDUP with Y-value checks: every line but the first begins with the
  // last ordinate of the line before, and no check fails.
  EXPECT_EQ(d.yChecks, d.lines - 1);
  EXPECT_EQ(d.yCheckFailures, 0);
  // worstXOffset is the largest X deviation the decoder found over all lines; it must not exceed
  // 1e-3.
  EXPECT_LE(d.worstXOffset, 1e-3);
  // Each data line may hold at most 80 characters, and every line feed must follow a carriage
  // return.
  for (const std::string& line : d.lineTexts) EXPECT_LE(line.size(), 80u) << line;
  std::size_t bareLineFeeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++bareLineFeeds;
  EXPECT_EQ(bareLineFeeds, 0u) << "lines not ended by CR LF";
  return d;
}

// ---- round trips ----------------------------------------------------------------------

TEST(ExportWriters, RoundTripThroughTheReaders) {
  qtest::TempDir dir;
  // Each case is saved, read back by Convera, loaded by the spectrum loader and, for JCAMP-DX,
  // decoded independently. Each writer reuses one output path, so every save after the first
  // replaces the previous case's file.
  for (Data& c : roundTripCases()) {
    for (Writer w : {Writer::Jcamp, Writer::Ascii}) {
      if (w == Writer::Jcamp && c.fid) continue;         // refused, see below
      if (w == Writer::Ascii && !(c.f1 > c.f2)) continue;  // refused, see below
      SCOPED_TRACE(c.name + ", " + writerName(w));
      const std::string path = dir.file(w == Writer::Jcamp ? "spectrum.dx" : "spectrum.txt");
      SPECINFO info;
      describe(c, info);
      {
        qtest::UiCapture ui;
        ASSERT_EQ(save(w, path, &info, c.re.data(), c.im.empty() ? nullptr : c.im.data()), 1);
        EXPECT_TRUE(ui.boxes().empty());
      }
      const long n = static_cast<long>(c.re.size());
      Back b = readBack(path);
      // front() in the message is evaluated only when a box was shown.
      EXPECT_TRUE(b.boxes.empty()) << b.boxes.front().text;
      EXPECT_TRUE(b.prompts.empty()) << "asked the user: the file lacks a parameter";
      ASSERT_TRUE(b.read);
      // SI and TD both come back as the point count, and SF comes back exactly.
      EXPECT_EQ(b.info.GetSI(1), n);
      EXPECT_EQ(b.info.GetTD(1), n);
      EXPECT_EQ(b.info.GetSF(1), c.sf);
      Loaded l = load(path);
      ASSERT_EQ(l.result, 1);
      EXPECT_EQ(l.boxes, 0u);

      if (w == Writer::Jcamp) {
        jdx::Decoded d = checkJcampFile(path, info, c.re);
        ASSERT_EQ(b.format, FF_JCAMP);
        // A JCAMP-DX file always reads back as a real spectrum. F1 must match exactly, while F2
        // only needs to be within a millionth of the limits' combined size.
        EXPECT_EQ(b.info.GetDataFormat(), DF_SPECTRUM | DF_1R);
        EXPECT_EQ(b.info.GetF1(1), c.f1);
        EXPECT_NEAR(b.info.GetF2(1), c.f2, 1e-6 * (std::fabs(c.f1) + std::fabs(c.f2)))
            << "the axis comes back whole: LASTX is the last point, F2 one increment beyond";
        std::vector<float> decoded;
        for (double v : d.values()) decoded.push_back(static_cast<float>(v));
        // Vector equality compares every float exactly, so the reader, the loader and the decoder
        // must round each ordinate identically.
        EXPECT_TRUE(b.re == decoded) << "Convera's reader and the decoder disagree";
        EXPECT_TRUE(l.re == decoded) << "the loader and the decoder disagree";
        // Only the real part is written, so even the complex case loads without imaginary values.
        EXPECT_TRUE(l.im.empty());
        continue;
      }

      ASSERT_EQ(b.format, FF_ASCIIWINNMR);
      // The expected data format follows the case: an FID, a real spectrum, or a spectrum with an
      // imaginary part that reads back as complex.
      const unsigned kind = c.fid ? DF_FID | DF_1D : c.im.empty() ? DF_SPECTRUM | DF_1D : DF_1D | DF_COMPLEX;
      EXPECT_EQ(b.info.GetDataFormat(), kind);
      // The AQ mode comes back as 0x41 rather than the 193 that describe sets.
      EXPECT_EQ(b.info.GetAQMode(1), 0x41u);
      EXPECT_EQ(b.info.GetNucleus(1), 0) << "the export has no nucleus";
      EXPECT_EQ(b.info.GetDigDecim(1), c.decim);
      // Firmware is expected back only when decimation is above 1.
      if (c.decim > 1) {
        EXPECT_EQ(b.info.GetDigFirmware(1), c.firmware);
      }
      if (c.fid) {
        // The limits come back through the dwell time and the offset.
        const double width = static_cast<double>(c.f1) - c.f2;
        EXPECT_NEAR(b.info.GetF1(1), c.f1, 1e-6 * width);
        EXPECT_NEAR(b.info.GetF2(1), c.f2, 1e-6 * width);
        // A second record given the same decimation and firmware computes the filter the reader
        // should have set, so the test holds no filter number of its own.
        SPECINFO table;
        table.SetDimension(1);
        table.SetDigDecim(c.decim, 1);
        table.SetDigFirmware(c.firmware, 1);
        table.SetDigFilter(1);
        EXPECT_EQ(b.info.GetDigFilter(1), table.GetDigFilter(1));
      } else {
        // The reader sets the increment last, which re-centres the axis and
        // may move a limit by a rounding step.
        EXPECT_FLOAT_EQ(b.info.GetF1(1), c.f1);
        EXPECT_FLOAT_EQ(b.info.GetF2(1), c.f2);
      }
      // The ASCII export must reproduce every float exactly, real and imaginary, through both the
      // reader and the loader.
      EXPECT_TRUE(b.re == c.re) << "real values differ";
      EXPECT_TRUE(b.im == c.im) << "imaginary values differ";
      EXPECT_TRUE(l.re == c.re) << "the loader's real values differ";
      EXPECT_TRUE(l.im == c.im) << "the loader's imaginary values differ";
    }
  }
}

// A constant stretch costs one DUP count, not a character per point.
TEST(ExportWriters, JcampCompressesRuns) {
  // A million points of 3 are broken only by 1 at the start and 9 in the middle. At most 8 data
  // lines and under 2000 bytes show the runs are counted rather than spelled out.
  qtest::TempDir dir;
  Data d;
  d.re.assign(1000000, 3.0f);
  d.re[0] = 1.0f;
  d.re[500000] = 9.0f;
  SPECINFO info;
  describe(d, info);
  const std::string path = dir.file("runs.dx");
  ASSERT_EQ(NMRSaveJCAMP(path.c_str(), &info, d.re.data(), nullptr), 1);
  jdx::Decoded decoded = checkJcampFile(path, info, d.re);
  EXPECT_LE(decoded.lines, 8);
  EXPECT_LT(qtest::readBytes(path).size(), 2000u);
}

// A small file as it is written, line by line.
TEST(ExportWriters, FilesAsWritten) {
  qtest::TempDir dir;
  Data d;
  d.re = {100.0f, 101.0f, 101.0f, 101.0f, 50.0f};
  d.f1 = 1000;
  d.f2 = -1000;
  d.sf = 100;
  SPECINFO info;
  describe(d, info);
  const std::string jcamp = dir.file("small.dx"), ascii = dir.file("small.txt");
  // In the expected text, X 4000 × XFACTOR 0.25 is 1000 Hz and A677721600 is 100 × 2^24. J6777216
  // adds 2^24 to reach 101, %T is two zero differences for the further 101s, and q55638016
  // subtracts 51 × 2^24 to reach 50. The last line restarts at X -2400 × 0.25 = -600 with
  // H38860800, repeating 50 as its Y check.
  ASSERT_EQ(NMRSaveJCAMP(jcamp.c_str(), &info, d.re.data(), nullptr), 1);
  // 101 is the largest magnitude: below 2^7, so YFACTOR 2^-24 and the
  // ordinates are the values times 2^24. The abscissas step by -400 Hz,
  // written in units of 2^-2 Hz (at most 1/1024 of a step).
  EXPECT_EQ(qtest::readBytes(jcamp),
            "##TITLE= small.dx\r\n"
            "##JCAMP-DX= 5.01\r\n"
            "##DATA TYPE= NMR SPECTRUM\r\n"
            "##DATA CLASS= XYDATA\r\n"
            "##ORIGIN= Quintar\r\n"
            "##OWNER= PUBLIC DOMAIN\r\n"
            "##.OBSERVE FREQUENCY= 100\r\n"
            "##.OBSERVE NUCLEUS= ^1H\r\n"
            "##XUNITS= HZ\r\n"
            "##YUNITS= ARBITRARY UNITS\r\n"
            "##XFACTOR= 0.25\r\n"
            "##YFACTOR= 5.960464477539063e-08\r\n"
            "##FIRSTX= 1000\r\n"
            "##LASTX= -600\r\n"
            "##DELTAX= -400\r\n"
            "##NPOINTS= 5\r\n"
            "##FIRSTY= 100\r\n"
            "##MAXY= 101\r\n"
            "##MINY= 50\r\n"
            "##XYDATA= (X++(Y..Y))\r\n"
            "4000 A677721600J6777216%Tq55638016\r\n"
            "-2400 H38860800\r\n"
            "##END=\r\n");
  // The export gives Hz/Pt 2000 / 5 = 400 and ppm limits 1000 / 100 = 10 and -10. Its last point
  // is F2 itself, not the -600 of LASTX.
  ASSERT_EQ(NMRSaveASCII(ascii.c_str(), &info, d.re.data(), nullptr), 1);
  EXPECT_EQ(qtest::readBytes(ascii),
            "WinNMR ASCII export\r\n"
            "Point Count: 5\r\n"
            "Real Data\r\n"
            "Starting Point: 0\r\n"
            "Ending Point: 4\r\n"
            "First Point: 1000\r\n"
            "Last Point: -1000\r\n"
            "Hz/Pt: 400\r\n"
            "First Point [ppm]: 10\r\n"
            "Last Point [ppm]: -10\r\n"
            "AQmod: 1\r\n"
            "SF: 100\r\n"
            "Decim: 1\r\n"
            "Dspfvs: 0\r\n"
            "100\r\n101\r\n101\r\n101\r\n50\r\n");
}

// ---- refusals -----------------------------------------------------------------------------

TEST(ExportWriters, RefusalsCreateNothing) {
  struct Case {
    const char* name;
    std::vector<Writer> writers;
    void (*change)(SPECINFO& info, Data& d, bool& noReal, bool& noImag, bool& noRecord);
    int code;
    const char* reason;
  };
  using W = std::vector<Writer>;
  const W both{Writer::Jcamp, Writer::Ascii};
  const Case cases[] = {
      {"an FID", W{Writer::Jcamp},
       [](SPECINFO& i, Data&, bool&, bool&, bool&) { i.SetDataFormat(DF_FID); }, 1214,
       "An FID cannot be written as JCAMP-DX: only spectra are!"},
      {"two dimensions", both, [](SPECINFO& i, Data&, bool&, bool&, bool&) { i.SetDimension(2); },
       1215, "Only one-dimensional data can be written in this format!"},
      {"no dimension", both, [](SPECINFO& i, Data&, bool&, bool&, bool&) { i.SetDimension(0); },
       1215, "Only one-dimensional data can be written in this format!"},
      {"one point of a spectrum", both, [](SPECINFO& i, Data&, bool&, bool&, bool&) { i.SetSI(1, 1); },
       115, "Invalid SI (number of points) parameter!"},
      {"an FID of no points", W{Writer::Ascii},
       [](SPECINFO& i, Data&, bool&, bool&, bool&) {
         i.SetDataFormat(DF_FID);
         i.SetSI(0, 1);
       },
       115, "Invalid SI (number of points) parameter!"},
      {"no spectrometer frequency", both,
       [](SPECINFO& i, Data&, bool&, bool&, bool&) {
         // Only dimension, SI, limits and data format are carried into a fresh record, so SF is
         // left as a fresh record holds it.
         SPECINFO fresh;
         fresh.SetDimension(1);
         fresh.SetSI(i.GetSI(1), 1);
         fresh.SetF1F2(i.GetF1(1), i.GetF2(1), 1);
         fresh.SetDataFormat(i.GetDataFormat());
         i = fresh;
       },
       117, "Invalid spectrometer frequency (SF) parameter!"},
      {"F1 = F2", both, [](SPECINFO& i, Data&, bool&, bool&, bool&) { i.SetF1F2(50, 50, 1); }, 116,
       "Invalid spectral limits (F1,F2) or sweep width (SW,DW) parameter!"},
      {"F1 below F2", W{Writer::Ascii},
       [](SPECINFO& i, Data&, bool&, bool&, bool&) { i.SetF1F2(-50, 50, 1); }, 116,
       "Invalid spectral limits (F1,F2) or sweep width (SW,DW) parameter!"},
      {"an infinite limit", both,
       [](SPECINFO& i, Data&, bool&, bool&, bool&) {
         i.SetF1(std::numeric_limits<float>::infinity(), 1);
       },
       116, "Invalid spectral limits (F1,F2) or sweep width (SW,DW) parameter!"},
      {"a value that is no number", both,
       [](SPECINFO&, Data& d, bool&, bool&, bool&) {
         d.re[5] = std::numeric_limits<float>::quiet_NaN();
       },
       126, "Contains invalid floating point numbers (NAN)!"},
      {"an infinite value", both,
       [](SPECINFO&, Data& d, bool&, bool&, bool&) {
         d.re.back() = -std::numeric_limits<float>::infinity();
       },
       126, "Contains invalid floating point numbers (NAN)!"},
      {"an infinite imaginary value", W{Writer::Ascii},
       [](SPECINFO&, Data& d, bool&, bool&, bool&) {
         // This is the one case with an imaginary buffer, zeros with one infinity, and only the
         // ASCII writer is tried with it.
         d.im.assign(d.re.size(), 0.0f);
         d.im[3] = std::numeric_limits<float>::infinity();
       },
       126, "Contains invalid floating point numbers (NAN)!"},
      {"no real buffer", both, [](SPECINFO&, Data&, bool& noReal, bool&, bool&) { noReal = true; }, 132,
       "Invalid pointer for real data!"},
      {"an FID without imaginary buffer", W{Writer::Ascii},
       [](SPECINFO& i, Data&, bool&, bool& noImag, bool&) {
         i.SetDataFormat(DF_FID);
         noImag = true;
       },
       133, "Invalid pointer for imaginary data!"},
      {"no record", both, [](SPECINFO&, Data&, bool&, bool&, bool& noRecord) { noRecord = true; }, 257,
       "Invalid data pointer!"},
  };
  qtest::TempDir dir;
  const std::string path = dir.file("kept.dat");
  const std::string before = "a file that must survive\r\n";
  for (const Case& c : cases) {
    for (Writer w : c.writers) {
      SCOPED_TRACE(std::string(c.name) + ", " + writerName(w));
      // kept.dat is rewritten before each save, so every case starts from the same contents.
      qtest::writeBytes(path, before);
      Data d;
      d.re = gen::ramp(16);
      SPECINFO info;
      describe(d, info);
      bool noReal = false, noImag = false, noRecord = false;
      c.change(info, d, noReal, noImag, noRecord);
      float* re = noReal ? nullptr : d.re.data();
      float* im = noImag || d.im.empty() ? nullptr : d.im.data();
      qtest::UiCapture ui;
      EXPECT_EQ(save(w, path, noRecord ? nullptr : &info, re, im), 0);
      EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                {"Error: 20 - Code: " + std::to_string(c.code), "Cannot write spectrum!", c.reason}}));
      for (const qtest::Box& b : ui.boxes()) EXPECT_EQ(b.caption, qtest::moduleName(ConveraModule()));
      EXPECT_EQ(qtest::readBytes(path), before);
      EXPECT_EQ(namesIn(dir), std::vector<std::string>{"kept.dat"}) << "a file was left behind";
    }
  }
  // Paths that name no file.
  Data d;
  d.re = gen::ramp(16);
  SPECINFO info;
  describe(d, info);
  for (Writer w : {Writer::Jcamp, Writer::Ascii}) {
    SCOPED_TRACE(writerName(w));
    qtest::UiCapture ui;
    // A null path gives status 257 and an empty one 256, each as its own box in call order.
    EXPECT_EQ(w == Writer::Jcamp ? NMRSaveJCAMP(nullptr, &info, d.re.data(), nullptr)
                                 : NMRSaveASCII(nullptr, &info, d.re.data(), nullptr),
              0);
    EXPECT_EQ(save(w, "", &info, d.re.data(), nullptr), 0);
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].lines()[0], "Error: 20 - Code: 257");
    EXPECT_EQ(ui.boxes()[1].lines()[0], "Error: 20 - Code: 256");
  }
}

// ---- the file in place of an existing one ------------------------------------------------------

TEST(ExportWriters, ReplacesAnExistingFileOnlyWhenDone) {
  qtest::TempDir dir;
  Data d;
  // 3000 noise values are saved over an older file in several setups. After each one, the folder
  // listing shows that no unexpected name remains.
  d.re = noise(3000, 10.0f);
  SPECINFO info;
  describe(d, info);
  for (Writer w : {Writer::Jcamp, Writer::Ascii}) {
    SCOPED_TRACE(writerName(w));
    const std::string name = w == Writer::Jcamp ? "old.dx" : "old.txt";
    const std::string path = dir.file(name);
    const std::string before = "an older file\r\n";

    // An existing file is replaced, and nothing else is left in the folder.
    qtest::writeBytes(path, before);
    {
      qtest::UiCapture ui;
      ASSERT_EQ(save(w, path, &info, d.re.data(), nullptr), 1);
      EXPECT_TRUE(ui.boxes().empty());
    }
    const std::string written = qtest::readBytes(path);
    EXPECT_NE(written, before);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{name});

    // Files with the names of the temporary file and of the backup are
    // someone else's: they are passed over and left alone.
    qtest::writeBytes(path, before);
    qtest::writeBytes(path + "~1", "not ours 1");
    qtest::writeBytes(path + "~2", "not ours 2");
    {
      qtest::UiCapture ui;
      ASSERT_EQ(save(w, path, &info, d.re.data(), nullptr), 1);
      EXPECT_TRUE(ui.boxes().empty());
    }
    EXPECT_EQ(qtest::readBytes(path), written);
    EXPECT_EQ(qtest::readBytes(path + "~1"), "not ours 1");
    EXPECT_EQ(qtest::readBytes(path + "~2"), "not ours 2");
    // Three names: the new file and the two foreign ones. The save kept ~1 and ~2 untouched and
    // left no temporary file or backup of its own.
    EXPECT_EQ(namesIn(dir).size(), 3u);
    plat::ops().deleteFile((path + "~1").c_str());
    plat::ops().deleteFile((path + "~2").c_str());

    // A file that another handle holds cannot be replaced: it stays as it is.
    qtest::writeBytes(path, before);
    {
      // A read handle that shares only reading keeps the file from being replaced: the save fails
      // with status 4128 and the old contents stay.
      plat::File held(plat::openFile(path.c_str(), plat::Access::Read, plat::Share::Read,
                                     plat::Disposition::OpenExisting));
      ASSERT_TRUE(held.ok());
      qtest::UiCapture ui;
      EXPECT_EQ(save(w, path, &info, d.re.data(), nullptr), 0);
      EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                {"Error: 20 - Code: 4128", "Cannot write spectrum!", "Sharing violation!"}}));
    }
    EXPECT_EQ(qtest::readBytes(path), before);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{name});
    plat::ops().deleteFile(path.c_str());

    // A folder of that name is no file to replace.
    ASSERT_TRUE(plat::ops().createDirectory(path.c_str()));
    {
      qtest::UiCapture ui;
      EXPECT_EQ(save(w, path, &info, d.re.data(), nullptr), 0);
      EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                {"Error: 20 - Code: 4101", "Cannot write spectrum!", "Access denied!"}}));
    }
    // The folder survives the failed save, and the empty listing shows that namesIn counts no
    // folders.
    EXPECT_NE(plat::ops().fileAttributes(path.c_str()) & plat::kAttrDirectory, 0u);
    EXPECT_TRUE(namesIn(dir).empty());
    plat::ops().removeDirectory(path.c_str());

    // A missing folder: the system's error, and nothing is made.
    const std::string nowhere = dir.file("no-such-folder") + "/x.dat";
    {
      qtest::UiCapture ui;
      EXPECT_EQ(save(w, nowhere, &info, d.re.data(), nullptr), 0);
      EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                {"Error: 20 - Code: 4099", "Cannot write spectrum!", "Path not found!"}}));
    }
  }
}

// A read-only file is refused whenever the system reports it read-only (a
// POSIX system does not for root, who may write it anyway).
TEST(ExportWriters, ReadOnlyFileIsKept) {
  namespace fs = std::filesystem;
  qtest::TempDir dir;
  Data d;
  d.re = gen::ramp(100);
  SPECINFO info;
  describe(d, info);
  const std::string path = dir.file("locked.dx");
  const std::string before = "locked\r\n";
  for (Writer w : {Writer::Jcamp, Writer::Ascii}) {
    SCOPED_TRACE(writerName(w));
    qtest::writeBytes(path, before);
    // All write bits are removed. Whether the platform then reports the file read-only decides
    // which outcome is expected.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const bool readOnly = (plat::ops().fileAttributes(path.c_str()) & plat::kAttrReadOnly) != 0;
    qtest::UiCapture ui;
    const int result = save(w, path, &info, d.re.data(), nullptr);
    if (readOnly) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                {"Error: 20 - Code: 4101", "Cannot write spectrum!", "Access denied!"}}));
      EXPECT_EQ(qtest::readBytes(path), before);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_NE(qtest::readBytes(path), before);
    }
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"locked.dx"});
    // Write permission is restored so the next writer starts from a writable file and the folder
    // can be cleaned up.
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  }
}

// ---- failing operations ----------------------------------------------------------------------------

// Every operation of a save failing in turn, with and without a file to
// replace: one message with the operation's status, no success, and the
// folder as it was (the old file whole, nothing added). Deleting the old
// file's backup at the very end is the one operation whose failure loses
// nothing: the save is done and the backup stays beside the new file.
TEST(ExportWriters, EachFailingOperationGivesOneMessageAndKeepsTheOldFile) {
  struct Row {
    qtest::OperationMatch op;
    int status;
    const char* reason;
  };
  const Row rows[] = {
      {{"heap", nullptr, 0}, 258, "Cannot allocate memory!"},
      {{"open", nullptr, 0}, 4101, "Access denied!"},
      {{"write", nullptr, 0}, 17, "Disk full?"},
      {{"rename", nullptr, 0}, 4101, "Access denied!"},
  };
  const unsigned kinds = qtest::kFaultAll | qtest::kFaultRename | qtest::kFaultDelete;
  Data d;
  d.re = noise(40000, 1.0e3f);  // several buffers of text
  SPECINFO info;
  describe(d, info);
  for (Writer w : {Writer::Jcamp, Writer::Ascii}) {
    for (bool existing : {false, true}) {
      SCOPED_TRACE(std::string(writerName(w)) + (existing ? ", replacing a file" : ", a new file"));
      qtest::TempDir dir;
      const std::string path = dir.file("out.dat");
      const std::string before = "the good old file\r\n";
      // reset deletes every file under the folder and, when replacing, writes the old file again,
      // so each run starts from the same folder.
      auto reset = [&] {
        for (const std::string& f : qtest::filesUnder(dir.path())) qtest::realOps().deleteFile(f.c_str());
        if (existing) qtest::writeBytes(path, before);
      };
      reset();
      std::vector<qtest::Operation> clean;
      std::string written;
      {
        qtest::UiCapture ui;
        // A plan with fault index 0 fails nothing and only records the operations of a clean save;
        // that list drives the loop below.
        qtest::FaultPlan counter(kinds, 0);
        ASSERT_EQ(save(w, path, &info, d.re.data(), nullptr), 1);
        ASSERT_TRUE(ui.boxes().empty());
        clean = counter.operations();
      }
      written = qtest::readBytes(path);
      // Fewer than five recorded operations would mean the clean save did not go through all the
      // steps this test walks.
      ASSERT_GE(clean.size(), 5u);
      for (std::size_t n = 1; n <= clean.size(); ++n) {
        const qtest::Operation& op = clean[n - 1];
        SCOPED_TRACE("failing " + op.describe());
        reset();
        qtest::UiCapture ui;
        int result = -1;
        {
          // Fault index n fails the nth recorded operation. fired() confirms the save reached it,
          // since a save that stopped earlier would exercise nothing.
          qtest::FaultPlan plan(kinds, static_cast<int>(n));
          result = save(w, path, &info, d.re.data(), nullptr);
          ASSERT_TRUE(plan.fired());
        }
        const std::vector<std::string> files = namesIn(dir);
        // A failed delete is accepted only when replacing. The new file must be in place with no
        // box, and the one other file, the backup, must hold the old contents.
        if (op.kind == "delete") {
          ASSERT_TRUE(existing) << "only a backup is deleted";
          EXPECT_EQ(result, 1);
          EXPECT_TRUE(ui.boxes().empty());
          EXPECT_EQ(qtest::readBytes(path), written);
          ASSERT_EQ(files.size(), 2u);
          for (const std::string& f : files)
            if (f != "out.dat") {
              EXPECT_EQ(qtest::readBytes(dir.file(f)), before) << "the backup holds the old file";
            }
          continue;
        }
        // Every other operation must map to a row. The save then returns 0 with one box carrying
        // that row's status and reason and no unexpected messages, and the folder is as before.
        const Row* row = qtest::rowFor(rows, op);
        ASSERT_NE(row, nullptr) << "an operation the table does not know";
        EXPECT_EQ(result, 0);
        EXPECT_EQ(ui.unexpected, 0);
        EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                  {"Error: 20 - Code: " + std::to_string(row->status), "Cannot write spectrum!",
                                   row->reason}}));
        if (existing) {
          EXPECT_EQ(qtest::readBytes(path), before);
          EXPECT_EQ(files, std::vector<std::string>{"out.dat"});
        } else {
          EXPECT_TRUE(files.empty()) << "a file was left behind";
        }
      }
    }
  }
}

// ---- every readable data set of the real data ---------------------------------------------------

// What a writer answers for a data set that a reader gave: 0 (written), or
// the refusal of an FID as JCAMP-DX and of 2D data.
int expectedStatus(Writer w, const SPECINFO& info) {
  // The FID check comes first, so a 2D FID saved as JCAMP-DX expects 1214, not 1215.
  if (w == Writer::Jcamp && (info.GetDataFormat() & DF_FID)) return 1214;
  if (info.GetDimension() != 1) return 1215;
  return 0;
}

TEST(ExportWriters, EveryReadableDataSetOfTheRealData) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  qtest::TempDir dir;
  int written = 0, refused = 0;
  for (const std::string& source : qtest::filesUnder(root)) {
    // Every file under the test data root is read with 400 as the answer to any prompt; files that
    // do not read are skipped.
    Back src = readBack(source, "400");
    if (!src.read) continue;
    SCOPED_TRACE(source.substr(root.size()));
    // As the spectrum object hands its record to a writer.
    SPECINFO info = src.info;
    const bool fid = (src.info.GetDataFormat() & DF_FID) != 0;
    info.SetDataFormat(fid ? DF_FID : DF_SPECTRUM);
    if (info.GetDimension() == 1) info.SetAQMode(193, 1);
    float* im = src.im.empty() ? nullptr : src.im.data();
    for (Writer w : {Writer::Jcamp, Writer::Ascii}) {
      SCOPED_TRACE(writerName(w));
      const std::string path = dir.file(w == Writer::Jcamp ? "copy.dx" : "copy.txt");
      const int expected = expectedStatus(w, info);
      qtest::UiCapture ui;
      const int result = save(w, path, &info, src.re.data(), im);
      // A refusal must still return 0 and show one box whose first line carries the expected code.
      if (expected != 0) {
        EXPECT_EQ(result, 0);
        ASSERT_EQ(ui.boxes().size(), 1u);
        EXPECT_EQ(ui.boxes()[0].lines()[0], "Error: 20 - Code: " + std::to_string(expected));
        ++refused;
        continue;
      }
      ASSERT_EQ(result, 1);
      ++written;
      Back back = readBack(path);
      ASSERT_TRUE(back.read);
      EXPECT_TRUE(back.prompts.empty());
      EXPECT_EQ(back.info.GetSI(1), info.GetSI(1));
      EXPECT_EQ(back.info.GetSF(1), info.GetSF(1));
      if (w == Writer::Jcamp) {
        jdx::Decoded d = checkJcampFile(path, info, src.re);
        std::vector<float> decoded;
        for (double v : d.values()) decoded.push_back(static_cast<float>(v));
        EXPECT_TRUE(back.re == decoded);
        // The tolerance is a millionth of the sum of the limits' magnitudes, because F2 comes back
        // through the last point.
        const double width = std::fabs(info.GetF1(1)) + std::fabs(info.GetF2(1));
        EXPECT_NEAR(back.info.GetF1(1), info.GetF1(1), 1e-6 * width);
        EXPECT_NEAR(back.info.GetF2(1), info.GetF2(1), 1e-6 * width);
      } else {
        EXPECT_TRUE(back.re == src.re) << "real values differ";
        EXPECT_TRUE(back.im == src.im) << "imaginary values differ";
        if (!fid) {
          // Within float precision of the axis: a limit near 0 of a wide
          // axis moves by a rounding step of the other limit.
          const double width = std::fabs(info.GetF1(1)) + std::fabs(info.GetF2(1));
          EXPECT_NEAR(back.info.GetF1(1), info.GetF1(1), 1e-6 * width);
          EXPECT_NEAR(back.info.GetF2(1), info.GetF2(1), 1e-6 * width);
        }
      }
    }
  }
  // Requiring at least 40 writes and one refusal means a nearly empty data tree, or a writer that
  // refuses everything, cannot pass.
  EXPECT_GE(written, 40);
  EXPECT_GE(refused, 1);
}

}  // namespace
