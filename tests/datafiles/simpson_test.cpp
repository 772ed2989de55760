// The SIMPSON reader: the real outputs of the simulation program in
// ../shared/testdata/simpson (read in place), and small files built from the
// format's layout for the header rules and the broken variants.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/fault_sweep.h"
#include "datafiles/generators.h"
#include "datafiles/specinfo.h"
#include "numerics/calcura.h"
#include "support/capture.h"
#include "support/files.h"

namespace {

std::string line(const qtest::Box& box, std::size_t i) {
  std::vector<std::string> l = box.lines();
  return i < l.size() ? l[i] : std::string();
}

const char kSFPrompt[] =
    "This file format does not contain information about the spectrometer frequency. Please enter a "
    "valid value:";

class SimpsonReader : public ::testing::Test {
 protected:
  std::string file(const std::string& bytes) {
    std::string p = dir.file("sim.fid");
    qtest::writeBytes(p, bytes);
    return p;
  }
  int parameters(const std::string& bytes) {
    info = SPECINFO();
    return NMRGetParSimpson(nullptr, file(bytes).c_str(), &info);
  }
  qtest::TempDir dir;
  qtest::UiCapture ui;
  SPECINFO info;
};

// ---- real files --------------------------------------------------------------------

struct RealFile {
  const char* path;  // below the testdata folder
  long np;
  float sw;
  unsigned format;
  // Values as the files write them: first point, point `at`, last point read.
  float first[2];
  long at;
  float atValue[2];
  float last[2];
};

const RealFile kRealFiles[] = {
    {"simpson/carlosbornes-simpyson/examples/read/ethanol.fid", 4096, 10000, 0x5,
     {95.9999136f, 0}, 2047, {0.0190699639f, -0.0509483877f}, {0, 0}},
    // A spectrum is read from +SW/2 down: the file's second point is the
    // last one read and its last point the second.
    {"simpson/carlosbornes-simpyson/examples/read/ethanol.spe", 4096, 10000, 0x14,
     {0.180060847f, -20.1918974f}, 1, {0.190465162f, -20.2766117f}, {0.190327251f, -20.1791859f}},
    // Two data sets after one header (NELEM=2): the first one is read.
    {"simpson/dnp-grenoble-simpson/cross_polarisation/cpmas.fid", 128, 128000, 0x5,
     {-1.73480725e-14f, -2.45131789e-19f}, 1, {0.188651228f, 4.81327202e-20f},
     {0.869065224f, -3.50849672e-19f}},
    {"simpson/dnp-grenoble-simpson/heteronuclear_recoupling/dipshift.fid", 32, 6000, 0x5,
     {-0.99999994f, -4.59916601e-16f}, 1, {-0.779558741f, -3.58357866e-16f},
     {-0.99999994f, -4.45759781e-16f}},
};

TEST_F(SimpsonReader, ReadsTheRealFilesThroughTheDispatchers) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  for (const RealFile& f : kRealFiles) {
    std::string path = root + "/" + f.path;
    ASSERT_EQ(NMRCheckFormat(path.c_str()), FF_SIMPSON) << f.path;
    SPECINFO s;
    s.SetFormat(FF_SIMPSON);
    ui.values = {"400"};  // none of them has a REF line
    ASSERT_EQ(NMRGetParameters(nullptr, path.c_str(), &s), 1) << f.path;
    EXPECT_EQ(ui.prompts.size(), 1u) << f.path;
    ui.prompts.clear();
    EXPECT_EQ(s.GetSI(1), f.np) << f.path;
    EXPECT_EQ(s.GetTD(1), f.np) << f.path;
    EXPECT_FLOAT_EQ(s.GetSF(1), 400.0f) << f.path;
    EXPECT_FLOAT_EQ(s.GetF1(1), f.sw / 2) << f.path;
    EXPECT_FLOAT_EQ(s.GetF2(1), -f.sw / 2) << f.path;
    EXPECT_EQ(s.GetDataFormat(), f.format) << f.path;
    EXPECT_EQ(s.GetAQMode(1), 1u) << f.path;  // complex points taken together
    std::vector<float> re(static_cast<std::size_t>(f.np), -1), im(re.size(), -1);
    ASSERT_EQ(NMRReadSpectrum(path.c_str(), &s, re.data(), im.data()), 1) << f.path;
    EXPECT_EQ(re.front(), f.first[0]) << f.path;
    EXPECT_EQ(im.front(), f.first[1]) << f.path;
    EXPECT_EQ(re[static_cast<std::size_t>(f.at)], f.atValue[0]) << f.path;
    EXPECT_EQ(im[static_cast<std::size_t>(f.at)], f.atValue[1]) << f.path;
    EXPECT_EQ(re.back(), f.last[0]) << f.path;
    EXPECT_EQ(im.back(), f.last[1]) << f.path;
    EXPECT_STREQ(s.GetFileName(), path.c_str());
  }
  EXPECT_TRUE(ui.boxes().empty());
}

// ethanol.fid was zero-filled from 2048 to 4096 points.
TEST_F(SimpsonReader, ZeroFilledHalfOfTheEthanolFid) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  std::string path = root + "/" + kRealFiles[0].path;
  ui.values = {"400"};
  ASSERT_EQ(NMRGetParSimpson(nullptr, path.c_str(), &info), 0);
  std::vector<float> re(4096, -1), im(4096, -1);
  ASSERT_EQ(NMRReadSimpson(path.c_str(), &info, re.data(), im.data()), 0);
  for (std::size_t k = 2048; k < 4096; ++k) {
    ASSERT_EQ(re[k], 0.0f) << k;
    ASSERT_EQ(im[k], 0.0f) << k;
  }
  // Read without an imaginary buffer, the first value of each line is taken.
  std::vector<float> re1(4096, -1);
  ASSERT_EQ(NMRReadSimpson(path.c_str(), &info, re1.data(), nullptr), 0);
  EXPECT_EQ(re1, re);
}

TEST_F(SimpsonReader, ThreeColumnTextWithoutHeaderIsRefused) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  std::string path = root + "/simpson/dnp-grenoble-simpson/heteronuclear_recoupling/dipshift.txt";
  EXPECT_EQ(NMRIsSimpson(path.c_str()), 0);
  EXPECT_EQ(NMRCheckFormat(path.c_str()), FF_UNKNOWN);
  // Asked to read it as SIMPSON anyway: no DATA line before the end.
  info.SetFormat(FF_SIMPSON);
  EXPECT_EQ(NMRGetParameters(nullptr, path.c_str(), &info), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(line(ui.boxes()[0], 0), "Error: 137 - Code: 118");
  EXPECT_EQ(line(ui.boxes()[0], 1), "Error retrieving SIMPSON parameter!");
  EXPECT_EQ(line(ui.boxes()[0], 2), "Premature end of data file encoutered!");
  EXPECT_TRUE(ui.prompts.empty());
}

// ---- detection and header -----------------------------------------------------------

TEST_F(SimpsonReader, DetectsTheFirstThreeLines) {
  struct Case {
    const char* name;
    std::string bytes;
    int expected;
  } cases[] = {
      {"as written", "SIMP\nNP=4\nSW=1000\nTYPE=FID\nDATA\n", 1},
      {"lower case, blanks, CR LF", "simp\r\n np = 4\r\nsw = 1000\r\n", 1},
      {"three lines only, no line end", "SIMP\nNP=4\nSW=1000", 1},
      {"SW before NP", "SIMP\nSW=1000\nNP=4\n", 0},
      {"two lines", "SIMP\nNP=4\n", 0},
      {"no SIMP", "SIM\nNP=4\nSW=1000\n", 0},
      {"empty", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(NMRIsSimpson(file(c.bytes).c_str()), c.expected) << c.name;
  EXPECT_EQ(NMRIsSimpson(dir.file("missing").c_str()), 0);
  EXPECT_EQ(NMRIsSimpson(nullptr), 0);
}

TEST_F(SimpsonReader, FidWithoutReferenceAsksForSF) {
  ui.values = {"400"};
  ASSERT_EQ(parameters(gen::simpson({"NP=1024", "SW=50000", "TYPE=FID"}, gen::ramp(1024),
                                    gen::ramp(1024, 2))),
            0);
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_NE(ui.prompts[0].find(kSFPrompt), std::string::npos);
  EXPECT_FLOAT_EQ(info.GetSF(1), 400.0f);
  EXPECT_FLOAT_EQ(info.GetF1(1), 25000.0f);
  EXPECT_FLOAT_EQ(info.GetF2(1), -25000.0f);
  EXPECT_EQ(info.GetSI(1), 1024);
  EXPECT_EQ(info.GetDataFormat(), 0x5u);
  EXPECT_EQ(info.GetNucleus(1), 0);
}

TEST_F(SimpsonReader, HeaderStatuses) {
  struct Case {
    const char* name;
    std::vector<std::string> header;
    int status;
  } cases[] = {
      {"unknown type", {"NP=16", "SW=1000", "TYPE=XYZ", "REF=400"}, 201},
      {"no type before DATA", {"NP=16", "SW=1000", "REF=400"}, 122},
      {"one point", {"NP=1", "SW=1000", "TYPE=FID", "REF=400"}, 115},
      {"no NP", {"SW=1000", "TYPE=FID", "REF=400"}, 115},
      {"SW 0", {"NP=16", "SW=0", "TYPE=FID", "REF=400"}, 202},
      {"no SW", {"NP=16", "TYPE=FID", "REF=400"}, 202},
      {"spectrum with REF", {"NP=16", "SW=1000", "TYPE=SPE", "REF=400.5"}, 0},
      {"keys in lower case with blanks", {"np = 16", "sw = 1000", "type = spe", "ref = 400.5"}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parameters(gen::simpson(c.header, {}, {})), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_FLOAT_EQ(info.GetSF(1), 400.5f) << c.name;
      EXPECT_EQ(info.GetDataFormat(), 0x14u) << c.name;
      EXPECT_EQ(info.GetSI(1), 16) << c.name;
    }
  }
  EXPECT_TRUE(ui.prompts.empty());
  EXPECT_EQ(parameters("SIMP\nNP=16\nSW=1000\nTYPE=FID\n"), 118);  // no DATA
  EXPECT_EQ(NMRGetParSimpson(nullptr, dir.file("missing").c_str(), &info), 114);
  EXPECT_EQ(NMRGetParSimpson(nullptr, nullptr, &info), 256);
}

// NP must be a number of points that the file can hold, a line of at least
// one byte each: a file that claims more is refused before anything is sized
// from it. The header "NP=NNN" of a file of 64 points is given a count of the
// file's size and of one more.
TEST_F(SimpsonReader, PointsThatTheFileCannotHold) {
  const std::vector<float> re = gen::ramp(64), im = gen::ramp(64, 2);
  auto withCount = [&](const std::string& np) {
    return gen::simpson({"NP=" + np, "SW=1000", "TYPE=SPE", "REF=400"}, re, im);
  };
  const std::size_t size = withCount("NNN").size();
  ASSERT_EQ(std::to_string(size + 1).size(), 3u);
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"as many lines as points", withCount("64"), 0},
      {"as many points as bytes", withCount(std::to_string(size)), 0},
      {"one point more than bytes", withCount(std::to_string(size + 1)), 115},
      {"200 million points", withCount("200000000"), 115},
  };
  for (const auto& c : cases) EXPECT_EQ(parameters(c.bytes), c.status) << c.name;
  EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(SimpsonReader, ValuesAreTakenFromTheLineAsWritten) {
  // Normalisation drops minus signs; the values must keep theirs.
  ASSERT_EQ(parameters(gen::simpson({"NP=16", "SW=2.5e-2", "TYPE=FID", "REF=400"}, {}, {})), 0);
  EXPECT_FLOAT_EQ(info.GetF1(1), 0.0125f);
  // A negative REF is no frequency: the user is asked.
  ui.values = {"300"};
  ASSERT_EQ(parameters(gen::simpson({"NP=16", "SW=1000", "TYPE=FID", "REF=-400"}, {}, {})), 0);
  EXPECT_FLOAT_EQ(info.GetSF(1), 300.0f);
  EXPECT_EQ(ui.prompts.size(), 1u);
}

TEST_F(SimpsonReader, CancelledFrequencyFails) {
  for (auto answers : {std::deque<std::string>{}, std::deque<std::string>{"-1"}}) {
    ui.values = answers;
    EXPECT_EQ(parameters(gen::simpson({"NP=16", "SW=1000", "TYPE=FID"}, {}, {})), 117);
  }
}

// ---- data lines ---------------------------------------------------------------------

// The points of a spectrum run from -SW/2 up in the file and from +SW/2 down
// once read; an FID keeps the file's order.
TEST_F(SimpsonReader, SpectrumPointsRunFromTheHighFrequencyDown) {
  struct Case {
    const char* type;
    long np;
    std::vector<float> want;
  } cases[] = {
      {"SPE", 4, {0, 3, 2, 1}},
      {"SPE", 5, {0, 4, 3, 2, 1}},
      {"FID", 4, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " of " + std::to_string(c.np));
    std::string text = "SIMP\nNP=" + std::to_string(c.np) + "\nSW=1000\nTYPE=" + c.type +
                       "\nREF=400\nDATA\n";
    for (long k = 0; k < c.np; ++k) text += std::to_string(k) + " " + std::to_string(-k) + "\n";
    std::string p = file(text);
    ASSERT_EQ(NMRGetParSimpson(nullptr, p.c_str(), &info), 0);
    std::vector<float> re(static_cast<std::size_t>(c.np)), im(re.size());
    ASSERT_EQ(NMRReadSimpson(p.c_str(), &info, re.data(), im.data()), 0);
    EXPECT_EQ(re, c.want);
    std::vector<float> negated;
    for (float v : c.want) negated.push_back(-v);
    EXPECT_EQ(im, negated);
  }
}

// The simulation's spectrum and the transform of its FID put the lines at
// the same frequencies.
TEST_F(SimpsonReader, SpectrumAgreesWithTheTransformOfItsFid) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  const std::string base = root + "/simpson/carlosbornes-simpyson/examples/read/ethanol";
  std::vector<float> fre, fim, sre, sim;
  for (const char* kind : {".fid", ".spe"}) {
    std::string path = base + kind;
    SPECINFO s;
    ui.values = {"400"};
    ASSERT_EQ(NMRGetParSimpson(nullptr, path.c_str(), &s), 0) << kind;
    std::vector<float> re(static_cast<std::size_t>(s.GetSI(1))), im(re.size());
    ASSERT_EQ(NMRReadSimpson(path.c_str(), &s, re.data(), im.data()), 0) << kind;
    (kind[1] == 'f' ? fre : sre) = re;
    (kind[1] == 'f' ? fim : sim) = im;
  }
  ASSERT_EQ(fre.size(), sre.size());
  const int n = static_cast<int>(fre.size());
  FFT(fre.data(), fim.data(), n, 1);
  Order(fre.data(), fim.data(), n);
  auto largest = [](const std::vector<float>& re, const std::vector<float>& im, int count) {
    std::vector<int> order(re.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return std::hypot(re[a], im[a]) > std::hypot(re[b], im[b]);
    });
    order.resize(static_cast<std::size_t>(count));
    std::sort(order.begin(), order.end());
    return order;
  };
  EXPECT_EQ(largest(fre, fim, 8), largest(sre, sim, 8));
}

TEST_F(SimpsonReader, DataLineStatuses) {
  const char* head = "SIMP\nNP=3\nSW=1000\nTYPE=FID\nREF=400\nDATA\n";
  struct Case {
    const char* name;
    std::string lines;
    bool imag;
    int status;
  } cases[] = {
      {"pairs", "1 -1\n2.5 -2.5\n3e2 -3e-2\nEND\n", true, 0},
      {"pairs without END", "1 -1\n2.5 -2.5\n3e2 -3e-2", true, 0},
      {"single values, no imaginary buffer", "1\n2.5\n3e2\n", false, 0},
      {"single values, imaginary buffer", "1\n2.5\n3e2\n", true, 118},
      {"two lines only", "1 -1\n2.5 -2.5\n", true, 118},
      {"text line", "1 -1\nEND\n3 -3\n", true, 118},
      {"blank line", "1 -1\n\n3 -3\n", true, 118},
      {"beyond a float", "1 -1\n2 1e39\n3 -3\n", true, 126},
  };
  for (const auto& c : cases) {
    std::string p = file(head + c.lines);
    ASSERT_EQ(NMRGetParSimpson(nullptr, p.c_str(), &info), 0) << c.name;
    info.SetModTime(0);
    std::vector<float> re(3, -9), im(3, -9);
    EXPECT_EQ(NMRReadSimpson(p.c_str(), &info, re.data(), c.imag ? im.data() : nullptr), c.status)
        << c.name;
    EXPECT_EQ(info.GetModTime(), GetTimeLastModified(p.c_str())) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(re, (std::vector<float>{1, 2.5f, 300})) << c.name;
      EXPECT_EQ(im, c.imag ? (std::vector<float>{-1, -2.5f, -0.03f}) : std::vector<float>(3, -9))
          << c.name;
    }
  }
  // The data reader looks for "DATA" as written.
  std::string lower = file("SIMP\nNP=3\nSW=1000\nTYPE=SPE\nREF=400\ndata\n1 1\n2 2\n3 3\n");
  ASSERT_EQ(NMRGetParSimpson(nullptr, lower.c_str(), &info), 0);
  std::vector<float> re(3), im(3);
  EXPECT_EQ(NMRReadSimpson(lower.c_str(), &info, re.data(), im.data()), 118);
  EXPECT_EQ(NMRReadSimpson(lower.c_str(), &info, nullptr, im.data()), 132);
  EXPECT_EQ(NMRReadSimpson(dir.file("missing").c_str(), &info, re.data(), im.data()), 114);
}

// Each failing operation of the header and of the data lines, through the
// dispatchers: a line that cannot be read is no end of the file but the
// system's error, in the header as among the values.
TEST_F(SimpsonReader, EachFailingOperationGivesItsMessage) {
  const std::string path = file(gen::simpson({"NP=1000", "SW=50000", "REF=400.13", "TYPE=FID"},
                                             gen::ramp(1000), gen::ramp(1000, 2)));
  ASSERT_GT(qtest::readBytes(path).size(), 3u * 4096u) << "data lines over several blocks";
  SPECINFO parsed;
  parsed.SetFormat(FF_SIMPSON);
  ASSERT_EQ(NMRGetParameters(nullptr, path.c_str(), &parsed), 1);

  sweep::failEachOperation({"parameters",
                            {{{"open", nullptr, 0}, 114, "Error opening file!"},
                             {{"size", nullptr, 0}, 4102, "Invalid handle!"},
                             {{"read", nullptr, 0}, 4126, "Read fault!"}},
                            137,
                            "Error retrieving SIMPSON parameter!",
                            [&] {
                              SPECINFO s;
                              s.SetFormat(FF_SIMPSON);
                              return NMRGetParameters(nullptr, path.c_str(), &s);
                            }});
  sweep::failEachOperation({"data",
                            {{{"open", nullptr, 0}, 114, "Error opening file!"},
                             {{"read", nullptr, 0}, 4126, "Read fault!"}},
                            139,
                            "Error reading SIMPSON spectrum!",
                            [&] {
                              SPECINFO s = parsed;
                              std::vector<float> r(1000), i(1000);
                              return NMRReadSpectrum(path.c_str(), &s, r.data(), i.data());
                            }});
}

TEST_F(SimpsonReader, EveryPrefixOfAFileGivesAStatus) {
  std::string whole = gen::simpson({"NP=4", "SW=2000", "TYPE=FID", "REF=100"}, {1, 2, 3, 4},
                                   {-1, -2, -3, -4});
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    std::string p = file(whole.substr(0, n));
    NMRIsSimpson(p.c_str());
    SPECINFO s;
    int st = NMRGetParSimpson(nullptr, p.c_str(), &s);
    if (st == 0) {
      std::vector<float> re(4), im(4);
      st = NMRReadSimpson(p.c_str(), &s, re.data(), im.data());
      if (n + 4 >= whole.size()) {  // the last data line is complete, END may be cut
        EXPECT_EQ(st, 0) << "prefix " << n;
      }
    }
    EXPECT_TRUE(st == 0 || st == 118 || st == 115 || st == 202 || st == 117 || st == 122 || st == 201)
        << "prefix " << n << ": " << st;
  }
}

}  // namespace
