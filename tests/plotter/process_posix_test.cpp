// quintar process, and the processing steps of quintar plot, as a user meets
// them: steps in the order given, saving and printing, refusals, and raw
// FIDs of other software turned into phased spectra.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "oracle.h"
#include "support/files.h"
#include "tool_posix.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The points that process (and dump) print.
struct Points {
  std::string header;  // the first line
  std::vector<double> ppm, re, im;

  std::size_t size() const { return re.size(); }
  double magnitude(std::size_t i) const { return std::hypot(re[i], im[i]); }
};

Points parse(const std::string& text) {
  Points p;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      if (p.header.empty()) p.header = line;
      continue;
    }
    std::istringstream fields(line);
    double index = 0, hz = 0, ppm = 0, re = 0, im = 0;
    if (fields >> index >> hz >> ppm >> re >> im) {
      p.ppm.push_back(ppm);
      p.re.push_back(re);
      p.im.push_back(im);
    }
  }
  return p;
}

// The `count` largest local maxima of `value` over the points, largest first.
template <class Value>
std::vector<std::size_t> peaks(std::size_t n, Value value, std::size_t count) {
  std::vector<std::size_t> found;
  for (std::size_t i = 1; i + 1 < n; ++i)
    if (value(i) > value(i - 1) && value(i) >= value(i + 1)) found.push_back(i);
  std::sort(found.begin(), found.end(), [&](std::size_t a, std::size_t b) { return value(a) > value(b); });
  if (found.size() > count) found.resize(count);
  return found;
}

// A TopSpin experiment (acqus, procs, fid) of a 1H FID at 400 MHz over 8000
// Hz: lines (offset in Hz, amplitude) that decay with 0.2 s, sampled
// `delay` points late behind a digital filter when `delay` > 0, each turned
// by `phase` degrees, on a baseline of `dc` in the real part. Written below
// `folder`; returns the fid's path.
struct FidLine {
  double hz, amplitude;
};

std::string writeTopSpin(const std::string& folder, long points, double delay, double phase,
                         const std::vector<FidLine>& lines, double dc = 0) {
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/pdata").c_str(), 0755);
  mkdir((folder + "/pdata/1").c_str(), 0755);
  const double sw = 8000, dwell = 1 / sw;
  std::string acqus = "##TITLE= Parameter file\n##$SFO1= 400.13\n##$SW_h= 8000\n##$TD= " +
                      std::to_string(2 * points) + "\n##$AQ_mod= 3\n##$BYTORDA= 0\n##$NC= 0\n";
  if (delay > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", delay);
    acqus += std::string("##$DECIM= 2080\n##$DSPFVS= 20\n##$GRPDLY= ") + text + "\n";
  } else {
    acqus += "##$DECIM= 1\n";
  }
  qtest::writeBytes(folder + "/acqus", acqus + "##END=\n");
  // OFFSET: the first point at SW / 2 above the carrier, 400.13 MHz = 0 ppm.
  qtest::writeBytes(folder + "/pdata/1/procs",
                    "##TITLE= Parameter file\n##$OFFSET= 9.997\n##$SI= 8192\n##$BYTORDP= 0\n##END=\n");
  std::string words(static_cast<std::size_t>(points) * 8, '\0');
  for (long j = 0; j < points; ++j) {
    const double t = (static_cast<double>(j) - delay) * dwell;
    double re = dc, im = 0;
    if (t >= 0) {
      for (const FidLine& l : lines) {
        const double angle = 2 * kPi * l.hz * t + phase * kPi / 180;
        re += l.amplitude * std::exp(-t / 0.2) * std::cos(angle);
        im += l.amplitude * std::exp(-t / 0.2) * std::sin(angle);
      }
    }
    for (int part = 0; part < 2; ++part) {
      auto v = static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(part ? im : re)));
      for (int b = 0; b < 4; ++b) words[8 * static_cast<std::size_t>(j) + 4 * part + b] = static_cast<char>(v >> (8 * b));
    }
  }
  qtest::writeBytes(folder + "/fid", words);
  return folder + "/fid";
}

class ProcessCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = tooltest::toolPath();
    if (tool_.empty()) GTEST_SKIP() << "quintar is not built beside the tests";
    // Two lines, 1000 Hz above and 1500 Hz below the carrier, out of phase by 40 degrees.
    fid_ = writeTopSpin(dir_.file("raw"), 1024, 0, 40, {{1000, 1e6}, {-1500, 5e5}});
    spectrum_ = dir_.file("s.dat");
    // 4 real points at 4 .. 1 ppm (100 MHz).
    qtest::writeBytes(spectrum_, "4\n100\n100\n400\n0\n0\n10\n2\n1\n");
  }

  int run(const std::vector<std::string>& arguments) {
    tooltest::Run r = tooltest::runTool(tool_, arguments, dir_.path());
    out_ = r.out;
    err_ = r.err;
    return r.status;
  }

  // The points that `process` prints for `arguments` (after "process"); a
  // failure of the command fails the test.
  Points process(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "process");
    EXPECT_EQ(0, run(arguments)) << err_;
    return parse(out_);
  }

  qtest::TempDir dir_;
  std::string tool_, fid_, spectrum_, out_, err_;
};

TEST_F(ProcessCommand, StepsApplyInTheOrderGiven) {
  const Points spectrum = process({fid_, "--ft"});
  ASSERT_EQ(1024u, spectrum.size());
  EXPECT_EQ("# " + fid_ + " --ft: spectrum, complex", spectrum.header);
  // The lines at 1000 Hz and -1500 Hz: 400.13 MHz is 0 ppm.
  const auto top = peaks(spectrum.size(), [&](std::size_t i) { return spectrum.magnitude(i); }, 2);
  ASSERT_EQ(2u, top.size());
  EXPECT_NEAR(1000 / 400.13, spectrum.ppm[top[0]], 8000 / 1024.0 / 400.13);
  EXPECT_NEAR(-1500 / 400.13, spectrum.ppm[top[1]], 8000 / 1024.0 / 400.13);

  // Phase after magnitude turns the magnitude (kept in both parts); before
  // it, it changes nothing of it.
  const Points phasedLast = process({fid_, "--ft", "--magnitude", "--phase", "90"});
  const Points magnitudeLast = process({fid_, "--ft", "--phase", "90", "--magnitude"});
  for (std::size_t i : top) {
    EXPECT_NEAR(-spectrum.magnitude(i), phasedLast.re[i], spectrum.magnitude(i) * 1e-5);
    EXPECT_NEAR(spectrum.magnitude(i), magnitudeLast.re[i], spectrum.magnitude(i) * 1e-5);
  }

  // There and back: the FID read again, here with its points scaled.
  const Points raw = process({fid_, "--scale", "2"});
  const Points back = process({fid_, "--ft", "--ift", "--scale", "2"});
  ASSERT_EQ(raw.size(), back.size());
  EXPECT_NE(std::string::npos, back.header.find(": fid, complex"));
  for (std::size_t i = 0; i < raw.size(); ++i) {
    EXPECT_NEAR(raw.re[i], back.re[i], 2e6 * 1e-5) << i;
    EXPECT_NEAR(raw.im[i], back.im[i], 2e6 * 1e-5) << i;
  }

  // Zero filling before the transform: more points, the same lines.
  const Points filled = process({fid_, "--zerofill", "4096", "--ft"});
  ASSERT_EQ(4096u, filled.size());
  const auto fine = peaks(filled.size(), [&](std::size_t i) { return filled.magnitude(i); }, 1);
  EXPECT_NEAR(spectrum.ppm[top[0]], filled.ppm[fine[0]], 8000 / 1024.0 / 400.13);

  // A step given twice runs twice.
  const Points twice = process({fid_, "--ft", "--phase", "30:0", "--phase", "60:0", "--phase", "-90"});
  for (std::size_t i : top) {
    EXPECT_NEAR(spectrum.re[i], twice.re[i], spectrum.magnitude(i) * 1e-5);
    EXPECT_NEAR(spectrum.im[i], twice.im[i], spectrum.magnitude(i) * 1e-5);
  }
}

TEST_F(ProcessCommand, BroadeningAndNoise) {
  const Points plain = process({fid_, "--ft"});
  const auto top = peaks(plain.size(), [&](std::size_t i) { return plain.magnitude(i); }, 1);
  // 20 Hz of broadening, of the FID or of the spectrum: a line of 1.6 Hz
  // keeps its area and loses most of its height.
  for (const std::vector<std::string>& steps :
       {std::vector<std::string>{"--broaden", "20", "--ft"}, std::vector<std::string>{"--ft", "--broaden", "20:50"}}) {
    std::vector<std::string> arguments{fid_};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    const Points broad = process(arguments);
    ASSERT_EQ(plain.size(), broad.size());
    EXPECT_LT(broad.magnitude(top[0]), plain.magnitude(top[0]) / 3) << steps[0];
  }
  // Noise: the same on every run, and there.
  const Points noisy = process({fid_, "--noise", "5", "--ft"});
  EXPECT_EQ(noisy.re, process({fid_, "--noise", "5", "--ft"}).re);
  EXPECT_NE(plain.re, noisy.re);
}

TEST_F(ProcessCommand, TheOtherStepsReachTheirMethods) {
  // The DC offset: the last quarter of the FID averages 0 afterwards.
  const std::string offset = writeTopSpin(dir_.file("offset"), 1024, 0, 0, {{1000, 1e6}}, 5000);
  auto lastQuarter = [](const Points& p) {
    double mean = 0;
    for (std::size_t i = 768; i < 1024; ++i) mean += p.re[i] / 256;
    return mean;
  };
  EXPECT_NEAR(5000, lastQuarter(process({offset})), 500);
  EXPECT_NEAR(0, lastQuarter(process({offset, "--dc"})), 1.0);
  // The derivative of 0, 10, 2, 1: the mean of the differences on both sides.
  EXPECT_EQ((std::vector<double>{5, 1, -4.5, -1}), process({spectrum_, "--derivative"}).re);
  struct Case {
    std::vector<std::string> arguments;  // after "process"
    const char* state;                   // the header's end
    std::size_t points;
  } cases[] = {
      {{fid_, "--ft", "--realft"}, ": fid, complex", 1024},
      {{spectrum_, "--complex"}, ": spectrum, complex", 4},
      {{spectrum_, "--hilbert"}, ": spectrum, real", 4},
      {{spectrum_, "--complex", "--phase", "45", "--magnitude"}, ": spectrum, complex", 4},
  };
  for (const Case& c : cases) {
    const Points p = process(c.arguments);
    EXPECT_EQ(c.points, p.size()) << p.header;
    EXPECT_EQ(p.header.size() - std::string(c.state).size(), p.header.rfind(c.state)) << p.header;
  }
}

TEST_F(ProcessCommand, PhaseAndItsPivot) {
  const Points plain = process({fid_, "--ft"});
  // A first-order phase of 360 degrees about 1000 Hz: that line keeps its
  // phase, the one at -1500 Hz (2500 Hz = 0.3125 of the width away) turns
  // by 112.5 degrees.
  const Points turned = process({fid_, "--ft", "--phase", "0:360", "--pivot", std::to_string(1000 / 400.13)});
  const auto top = peaks(plain.size(), [&](std::size_t i) { return plain.magnitude(i); }, 2);
  auto angle = [](const Points& p, std::size_t i) { return std::atan2(p.im[i], p.re[i]) * 180 / kPi; };
  auto turn = [&](std::size_t i) {
    double d = angle(turned, i) - angle(plain, i);
    return d > 180 ? d - 360 : d < -180 ? d + 360 : d;
  };
  EXPECT_NEAR(0, turn(top[0]), 3);
  EXPECT_NEAR(112.5, turn(top[1]), 3);
}

TEST_F(ProcessCommand, SavedAsConvertSavesAndReadBack) {
  const std::string out = dir_.file("phased.dat");
  const Points printed = process({fid_, "--ft", "--phase", "-40"});
  ASSERT_EQ(0, run({"process", fid_, "--ft", "--phase", "-40", "-o", out})) << err_;
  EXPECT_EQ(out + "\n", out_);
  EXPECT_EQ("", err_);
  ASSERT_EQ(0, run({"dump", out})) << err_;
  const Points saved = parse(out_);
  ASSERT_EQ(printed.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    EXPECT_NEAR(printed.ppm[i], saved.ppm[i], 1e-4) << i;
    EXPECT_NEAR(printed.re[i], saved.re[i], 1e-6 * std::fabs(printed.re[i]) + 1e-6) << i;
  }
  // A TopSpin tree keeps both parts.
  ASSERT_EQ(0, run({"process", fid_, "--ft", "-o", dir_.file("001001"), "--to", "topspin"})) << err_;
  EXPECT_NE(std::string::npos, out_.find(dir_.file("1/pdata/1/1i") + "\n")) << out_;
  ASSERT_EQ(0, run({"dump", dir_.file("1/pdata/1/1r")})) << err_;
  EXPECT_EQ(1024u, parse(out_).size());
}

TEST_F(ProcessCommand, RefusedStepsWriteNothing) {
  const std::string out = dir_.file("out.dat");
  struct Case {
    const char* name;
    std::vector<std::string> arguments;  // after "process"
    const char* message;
  } cases[] = {
      {"an unknown step", {fid_, "--fourier"}, "--fourier"},
      {"magnitude of an FID", {fid_, "--magnitude"}, "--magnitude: needs a spectrum; the data are an FID"},
      {"a second forward transform", {fid_, "--ft", "--ft"}, "--ft: needs an FID; the data are a spectrum"},
      {"an inverse transform of an FID", {fid_, "--ift"}, "--ift: needs a spectrum"},
      {"phase of an FID", {fid_, "--phase", "10"}, "--phase 10: needs a spectrum"},
      {"autophase of an FID", {fid_, "--autophase"}, "--autophase: needs a spectrum"},
      {"DC offset of a spectrum", {fid_, "--ft", "--dc"}, "--dc: needs an FID"},
      {"phase of real data", {spectrum_, "--phase", "10"}, "--phase 10: needs complex data"},
      {"magnitude of real data", {spectrum_, "--magnitude"}, "needs complex data"},
      {"Hilbert transform of complex data", {fid_, "--ft", "--hilbert"}, "--hilbert: needs real data"},
      {"transform of a spectrum", {spectrum_, "--ft"}, "--ft: needs an FID"},
      {"zero filling below the FID", {fid_, "--zerofill", "512"}, "cannot be below the FID's 1024 points"},
      {"zero filling of a spectrum", {fid_, "--ft", "--zerofill", "4096"}, "needs a complex FID"},
      {"a size that is no number", {fid_, "--zerofill", "2k"}, "'2k' is not a number of points"},
      {"a width of 0", {fid_, "--broaden", "0"}, "needs a width above 0 Hz"},
      {"a share beyond 100", {fid_, "--broaden", "2:150"}, "share from 0 to 100 percent"},
      {"an angle that is no number", {fid_, "--ft", "--phase", "10:x"}, "is not PH0 or PH0:PH1"},
      {"negative noise", {fid_, "--noise", "-1"}, "is not a noise level"},
      {"a pivot that is no number", {fid_, "--ft", "--phase", "10", "--pivot", "left"}, "not a position in ppm"},
      {"an output kind without output", {fid_, "--ft", "--to", "jcamp"}, "--to jcamp: needs -o OUT"},
      {"an output name of no kind", {fid_, "--ft", "-o", dir_.file("out.abc")}, "tells no output kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments{"process"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    if (std::find(c.arguments.begin(), c.arguments.end(), "-o") == c.arguments.end() &&
        std::find(c.arguments.begin(), c.arguments.end(), "--to") == c.arguments.end()) {
      arguments.push_back("-o");
      arguments.push_back(out);
    }
    EXPECT_EQ(1, run(arguments));
    EXPECT_NE(std::string::npos, err_.find(c.message)) << err_;
    EXPECT_EQ("", out_);
    EXPECT_FALSE(qtest::fileExists(out));
    EXPECT_FALSE(qtest::fileExists(dir_.file("out.abc")));
  }
}

TEST_F(ProcessCommand, AutophaseRemovesTheGroupDelayLeftByTheTransform) {
  // Lines across the spectrum behind a digital filter of 67.986 points,
  // turned by 70 degrees; each lies on a point of the spectrum, where an
  // absorption line has no imaginary part.
  const std::string fid =
      writeTopSpin(dir_.file("filtered"), 4096, 67.986, 70, {{2500, 1e6}, {1000, 8e5}, {-500, 6e5}, {-3000, 9e5}});
  const Points phased = process({fid, "--ft", "--autophase"});
  // The angles applied, printed as the --phase that repeats them: about
  // -70 degrees, and the group delay's -360 x 0.986 across the width.
  double ph0 = 0, ph1 = 0;
  const std::string mark = "--autophase: --phase ";
  const std::size_t at = err_.find(mark);
  ASSERT_NE(std::string::npos, at) << err_;
  ASSERT_EQ(2, std::sscanf(err_.c_str() + at + mark.size(), "%lf:%lf", &ph0, &ph1)) << err_;
  EXPECT_NEAR(-70, ph0, 3) << err_;
  EXPECT_NEAR(-360 * 0.986, ph1, 4) << err_;
  // Every line an absorption line.
  const auto top = peaks(phased.size(), [&](std::size_t i) { return phased.magnitude(i); }, 4);
  ASSERT_EQ(4u, top.size());
  for (std::size_t i : top) EXPECT_GT(phased.re[i], 0.99 * phased.magnitude(i)) << phased.ppm[i];

  // The printed angles after --ft give the same spectrum.
  char angles[64];
  std::snprintf(angles, sizeof angles, "%.2f:%.2f", ph0, ph1);
  const Points again = process({fid, "--ft", "--phase", angles});
  ASSERT_EQ(phased.size(), again.size());
  for (std::size_t i : top) EXPECT_NEAR(phased.re[i], again.re[i], 1e-3 * phased.magnitude(i));

  // Data read as a spectrum keep their group delay: nothing is removed.
  ASSERT_EQ(0, run({"process", fid, "--ft", "-o", dir_.file("t.1r")})) << err_;
  ASSERT_EQ(0, run({"process", dir_.file("t.1r"), "--autophase"})) << err_;
  ASSERT_NE(std::string::npos, err_.find(mark)) << err_;
  ASSERT_EQ(2, std::sscanf(err_.c_str() + err_.find(mark) + mark.size(), "%lf:%lf", &ph0, &ph1));
  EXPECT_NEAR(-360 * 0.986, ph1, 4) << "the whole twist found by the search: " << err_;
}

TEST_F(ProcessCommand, PlotOfARawFid) {
  const std::string fid =
      writeTopSpin(dir_.file("plotted"), 4096, 67.986, 70, {{2500, 1e6}, {900, 8e5}, {-400, 6e5}, {-3000, 9e5}});
  const std::string ps = dir_.file("raw.ps"), hpgl = dir_.file("raw.plt");
  ASSERT_EQ(0, run({"plot", fid, "--ft", "--autophase", "-o", ps, "--format", "ps", "--set", "updatef1f2=1"}))
      << err_;
  EXPECT_NE(std::string::npos, err_.find("--autophase: --phase ")) << err_;
  EXPECT_TRUE(plottest::ghostscriptAccepts(ps));
  ASSERT_EQ(0, run({"plot", fid, "--ft", "--autophase", "--broaden", "2", "-o", hpgl, "--format", "hpgl",
                    "--set", "updatef1f2=1"}))
      << err_;
  EXPECT_TRUE(plottest::hp2xxAccepts(hpgl));

  // The same steps refuse as they do for process, and no plot is written.
  const std::string none = dir_.file("none.ps");
  EXPECT_EQ(1, run({"plot", fid, "--magnitude", "-o", none, "--format", "ps"}));
  EXPECT_NE(std::string::npos, err_.find("--magnitude: needs a spectrum")) << err_;
  EXPECT_FALSE(qtest::fileExists(none));
}

// ---- raw FIDs of other software ---------------------------------------------------------

struct RealFid {
  const char* fid;     // below the test data folder
  const char* vendor;  // the vendor's spectrum of the same data, or null
  const char* sf = nullptr;  // --sf for files without a spectrometer frequency
};

// Every FID of the test data that the readers take and that holds a
// spectrum (SIMPSON's cpmas.fid and dipshift.fid are build-up curves, no
// spectra; ethanol.fid's own spectrum is the simulation's ethanol.spe). The JCAMP-DX FIDs are refused by the reader
// (NTUPLES, version 6.0), and the 2D ser is phased row by row in the
// spectrum object's tests. The vendor's spectra were processed with other
// sizes, so their lines are compared by position.
const RealFid kRealFids[] = {
    {"bruker/npm-nmredata-data-test-menthol/10/fid", "bruker/npm-nmredata-data-test-menthol/10/pdata/1/1r"},
    {"bruker/npm-nmredata-data-test-caryophyllene/10/fid",
     "bruker/npm-nmredata-data-test-caryophyllene/10/pdata/1/1r"},
    {"bruker/npm-bruker-data-test-1.0.0/aspirin-1h/1/fid",
     "bruker/npm-bruker-data-test-1.0.0/aspirin-1h-processed/1/pdata/1/1r"},
    {"bruker/npm-bruker-data-test-1.0.0/cyclosporin_1h/1/fid",
     "bruker/npm-bruker-data-test-1.0.0/cyclosporin_1h/1/pdata/1/1r"},
    {"bruker/npm-bruker-data-test-1.0.0/strychnine/10/fid",
     "bruker/npm-bruker-data-test-1.0.0/strychnine/10/pdata/1/1r"},
    {"bruker/npm-bruker-data-test-1.0.0/naphtoicAcid-1h/1/fid", nullptr},
    {"bruker/NMRPy-nmrpy/bruker1/1/fid", nullptr},
    {"bruker/NMRPy-nmrpy/bruker2/1/fid", "bruker/NMRPy-nmrpy/bruker2/1/pdata/1/1r"},
    {"bruker/NMRPy-nmrpy/bruker2/10/fid", "bruker/NMRPy-nmrpy/bruker2/10/pdata/1/1r"},
    {"bruker/NMRPy-nmrpy/bruker2/2/fid", "bruker/NMRPy-nmrpy/bruker2/2/pdata/1/1r"},
    {"bruker/NMRPy-nmrpy/bruker2/3/fid", "bruker/NMRPy-nmrpy/bruker2/3/pdata/1/1r"},
    {"simpson/carlosbornes-simpyson/examples/read/ethanol.fid",
     "simpson/carlosbornes-simpyson/examples/read/ethanol.spe", "400"},
};

TEST_F(ProcessCommand, RealFidsBecomePhasedSpectraWithTheVendorsLines) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  for (const RealFid& f : kRealFids) {
    SCOPED_TRACE(f.fid);
    std::vector<std::string> arguments{root + "/" + f.fid, "--ft", "--autophase"};
    if (f.sf) arguments.insert(arguments.end(), {"--sf", f.sf});
    const Points ours = process(arguments);
    ASSERT_GT(ours.size(), 1000u);
    const double step = std::fabs(ours.ppm[1] - ours.ppm[0]);

    // The largest line is a positive absorption line (narrow lines fall
    // between points, where they show part of their dispersion), and no
    // line dips below the baseline by a third of it.
    const std::size_t largest = peaks(ours.size(), [&](std::size_t i) { return ours.magnitude(i); }, 1)[0];
    EXPECT_GT(ours.re[largest], 0.7 * ours.magnitude(largest)) << ours.ppm[largest];
    double high = 0, low = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      high = std::max(high, ours.re[i]);
      low = std::min(low, ours.re[i]);
    }
    EXPECT_GT(high, 3 * -low);

    if (!f.vendor) continue;
    // The vendor's 8 largest lines are lines of ours, up or down as the
    // vendor phased them, within three of either spectrum's point spacings
    // (the vendor's spectra are broadened, which moves close lines).
    std::vector<std::string> dump{"dump", root + "/" + f.vendor};
    if (f.sf) dump.insert(dump.end(), {"--sf", f.sf});
    ASSERT_EQ(0, run(dump)) << err_;
    const Points vendor = parse(out_);
    const double tolerance = 3 * std::max(step, std::fabs(vendor.ppm[1] - vendor.ppm[0]));
    const auto ourLines = peaks(ours.size(), [&](std::size_t i) { return std::fabs(ours.re[i]); }, 80);
    for (std::size_t v : peaks(vendor.size(), [&](std::size_t i) { return std::fabs(vendor.re[i]); }, 8)) {
      std::size_t nearest = ourLines.front();
      for (std::size_t o : ourLines)
        if (std::fabs(ours.ppm[o] - vendor.ppm[v]) < std::fabs(ours.ppm[nearest] - vendor.ppm[v])) nearest = o;
      EXPECT_LT(std::fabs(ours.ppm[nearest] - vendor.ppm[v]), tolerance) << "the vendor's line at " << vendor.ppm[v];
      EXPECT_EQ(vendor.re[v] > 0, ours.re[nearest] > 0) << "the vendor's line at " << vendor.ppm[v];
    }
  }
}

TEST_F(ProcessCommand, TwoDimensionalDataTakeOnlyTheStepsOfEveryPoint) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  const std::string ser = root + "/bruker/npm-nmredata-data-test-caryophyllene/13/ser";
  EXPECT_EQ(1, run({"process", ser, "--ft", "-o", dir_.file("cosy.ser")}));
  EXPECT_EQ("quintar: " + ser + ": --ft: works on one-dimensional data; these have two dimensions\n", err_);
  EXPECT_EQ(1, run({"process", ser, "--scale", "2"}));
  EXPECT_NE(std::string::npos, err_.find("two-dimensional data are not printed; give -o OUT")) << err_;
  EXPECT_EQ("", out_);
}

}  // namespace
