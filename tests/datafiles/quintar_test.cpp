// The reader of the package's own ".dat" text files: recognition by the
// consistency of the header, the parameters, and the value lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/fault_sweep.h"
#include "datafiles/generators.h"
#include "datafiles/specinfo.h"
#include "support/capture.h"
#include "support/files.h"

namespace {

// Each test writes its bytes to the one file sample.dat in a fresh temporary folder. The capture
// records message boxes, so a test can check that none were shown. `info` is reused from call to
// call.
class QuintarReader : public ::testing::Test {
 protected:
  // Every call rewrites sample.dat and returns the same path, so a path kept from an earlier call
  // now holds the newest bytes.
  std::string file(const std::string& bytes) {
    std::string p = dir.file("sample.dat");
    qtest::writeBytes(p, bytes);
    return p;
  }
  qtest::TempDir dir;
  qtest::UiCapture ui;
  SPECINFO info;
};

// The header lines are the point count, SF, the increment, the first limit and the second limit.
// For the first case, (5000 - -5000) / 1000 = 10 matches the increment of 10. For the second, 10 /
// (11 - 1) = 1. An increment of 11.5 misses 10 by 1.5, which is more than 10000 x 1e-4 = 1.
TEST_F(QuintarReader, RecognisesAConsistentHeader) {
  struct Case {
    const char* name;
    std::vector<std::string> header;
    int expected;
  } cases[] = {
      {"W / n = Inc", {"1000", "100.0", "10.0", "5000", "-5000"}, 1},
      {"W / (n - 1) = Inc", {"11", "100.0", "1.0", "5", "-5"}, 1},
      {"Inc off by more than W x 1e-4", {"1000", "100.0", "11.5", "5000", "-5000"}, 0},
      {"limits the wrong way round", {"1000", "100.0", "10.0", "-5000", "5000"}, 0},
      {"one point", {"1", "100.0", "10.0", "5", "-5"}, 0},
      {"four lines", {"1000", "100.0", "10.0", "5000"}, 0},
      {"text", {"Point Count: 1000", "100.0", "10.0", "5000", "-5000"}, 0},
      {"CR LF lines as written on Windows", {"1000\r", "100.0\r", "10.0\r", "5000\r", "-5000\r"}, 1},
  };
  // Each file has a header and no value lines, so recognition is judged from the header alone.
  for (const auto& c : cases)
    EXPECT_EQ(NMRIsQuintar(file(gen::quintarLines(c.header, {})).c_str()), c.expected) << c.name;
  // An empty file, a missing file and a null path each give 0 rather than a status.
  EXPECT_EQ(NMRIsQuintar(file("").c_str()), 0);
  EXPECT_EQ(NMRIsQuintar(dir.file("missing.dat").c_str()), 0);
  EXPECT_EQ(NMRIsQuintar(nullptr), 0);
}

TEST_F(QuintarReader, ParametersFromTheHeader) {
  // The values are all zero; only the parameters are read here.
  const std::vector<float> values(1000);
  std::string p = file(gen::quintar(1000, 100.0, 10.0, 5000, -5000, values));
  ASSERT_EQ(NMRGetParQuintar(p.c_str(), &info), 0);
  EXPECT_EQ(info.GetDimension(), 1u);
  EXPECT_EQ(info.GetSI(1), 1000);
  EXPECT_EQ(info.GetTD(1), 1000);
  EXPECT_FLOAT_EQ(info.GetSF(1), 100.0f);
  EXPECT_FLOAT_EQ(info.GetF1(1), 5000.0f);
  EXPECT_FLOAT_EQ(info.GetF2(1), -5000.0f);
  EXPECT_FLOAT_EQ(info.GetInc(1), 10.0f);
  EXPECT_EQ(info.GetDataFormat(), 0x6u);
  EXPECT_EQ(info.GetAQMode(1), 0u);
  EXPECT_EQ(info.GetNucleus(1), 0);
  // Line 3 is not used: the increment follows from the limits.
  p = file(gen::quintar(1000, 100.0, 11.5, 5000, -5000, values));
  ASSERT_EQ(NMRGetParQuintar(p.c_str(), &info), 0);
  EXPECT_FLOAT_EQ(info.GetInc(1), 10.0f);
}

// Status 115 is for the point count, 116 for the limits and 117 for SF. Reversed limits make
// recognition answer 0, yet the parameter reader accepts them.
TEST_F(QuintarReader, ParameterStatuses) {
  struct Case {
    const char* name;
    std::vector<std::string> header;
    int status;
  } cases[] = {
      {"one point", {"1", "100", "10", "5", "-5"}, 115},
      {"no lines", {}, 115},
      {"F1 = F2", {"16", "100", "0", "5", "5"}, 116},
      {"no F2 line, F1 0", {"16", "100", "0", "0"}, 116},
      {"F1 not a number", {"16", "100", "1", "nan", "-5"}, 116},
      {"SF 0", {"16", "0", "1", "5", "-5"}, 117},
      {"SF negative", {"16", "-100", "1", "5", "-5"}, 117},
      {"limits the wrong way round are kept", {"4", "100", "1", "-5", "5"}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NMRGetParQuintar(file(gen::quintarLines(c.header, {})).c_str(), &info), c.status) << c.name;
  }
  // A missing file gives 114 and a null path gives 256.
  EXPECT_EQ(NMRGetParQuintar(dir.file("missing.dat").c_str(), &info), 114);
  EXPECT_EQ(NMRGetParQuintar(nullptr, &info), 256);
}

// SI must be a number of points that the file can hold, a value line of at
// least one byte each: a file that claims more is refused before anything is
// sized from it. The header "NNN" of a file of 64 values is given a count of
// the file's size and of one more.
TEST_F(QuintarReader, PointsThatTheFileCannotHold) {
  const std::vector<float> values = gen::ramp(64);
  auto withCount = [&](const std::string& si) {
    return gen::quintarLines({si, "100", "10", "500", "-500"}, values);
  };
  // The three-character placeholder fixes the file's length. The assertion below checks that size
  // + 1 also has three digits, so putting either count in its place keeps the file exactly `size`
  // bytes long.
  const std::size_t size = withCount("NNN").size();
  ASSERT_EQ(std::to_string(size + 1).size(), 3u);
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  } cases[] = {
      {"as many values as points", withCount("64"), 0},
      {"as many points as bytes", withCount(std::to_string(size)), 0},
      {"one point more than bytes", withCount(std::to_string(size + 1)), 115},
      {"200 million points", withCount("200000000"), 115},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NMRGetParQuintar(file(c.bytes).c_str(), &info), c.status) << c.name;
}

TEST_F(QuintarReader, ReadsTheValues) {
  std::vector<float> values = gen::ramp(64);
  std::string p = file(gen::quintar(64, 400.13, 125, 4000, -4000, values));
  ASSERT_EQ(NMRIsQuintar(p.c_str()), 1);
  ASSERT_EQ(NMRGetParQuintar(p.c_str(), &info), 0);
  // The buffer is prefilled with -1 so that any entry the reader leaves unwritten shows up in the
  // comparison.
  std::vector<float> re(64, -1);
  ASSERT_EQ(NMRReadQuintar(p.c_str(), &info, re.data()), 0);
  EXPECT_EQ(re, values);
  EXPECT_EQ(info.GetModTime(), GetTimeLastModified(p.c_str()));
}

TEST_F(QuintarReader, ValueLineStatuses) {
  // The header declares 3 points with limits 15 and -15: 30 / 3 = 10 matches the increment line.
  std::string head = "3\n100\n10\n15\n-15\n";
  struct Case {
    const char* name;
    std::string lines;
    int status;
  } cases[] = {
      {"three values", "1.5\n-2\n3\n", 0},
      {"last value of one digit without line end", "1.5\n-2\n3", 0},
      {"CR LF", "1.5\r\n-2\r\n3\r\n", 0},
      {"two values", "1.5\n-2\n", 118},
      {"text line", "1.5\nx\n3\n", 118},
      {"blank line", "1.5\n\n-2\n3\n", 118},
      {"line of 120 characters", "1.5\n" + std::string(120, '2') + "\n3\n", 118},
      {"beyond a float", "1.5\n-1e39\n3\n", 126},
  };
  for (const auto& c : cases) {
    std::string p = file(head + c.lines);
    // The header is the same in every case, so the parameters always pass; only the value reader
    // sees the difference.
    ASSERT_EQ(NMRGetParQuintar(p.c_str(), &info), 0) << c.name;
    std::vector<float> re(3, -9);
    EXPECT_EQ(NMRReadQuintar(p.c_str(), &info, re.data()), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(re, (std::vector<float>{1.5f, -2, 3})) << c.name;
    }
  }
  std::vector<float> re(3);
  // A null value buffer gives 132. A file that stops after two header lines, read with the 3-point
  // parameters still in `info`, gives 118.
  EXPECT_EQ(NMRReadQuintar(file(head).c_str(), &info, nullptr), 132);
  EXPECT_EQ(NMRReadQuintar(file("3\n100\n").c_str(), &info, re.data()), 118);
  EXPECT_EQ(NMRReadQuintar(dir.file("missing.dat").c_str(), &info, re.data()), 114);
}

// Through the dispatchers, success is 1, whereas the format readers give 0.
TEST_F(QuintarReader, ThroughTheDispatchers) {
  std::string p = file(gen::quintar(4, 100, 2.5, 5, -5, {1, 2, 3, 4}));
  ASSERT_EQ(NMRCheckFormat(p.c_str()), FF_QUINTAR);
  info.SetFormat(FF_QUINTAR);
  ASSERT_EQ(NMRGetParameters(nullptr, p.c_str(), &info), 1);
  std::vector<float> re(4), im(4, -1);
  ASSERT_EQ(NMRReadSpectrum(p.c_str(), &info, re.data(), im.data()), 1);
  EXPECT_EQ(re, (std::vector<float>{1, 2, 3, 4}));
  // The imaginary buffer keeps its -1 fill: this format fills only the real one.
  EXPECT_EQ(im, std::vector<float>(4, -1.0f));  // real buffer only
  EXPECT_TRUE(ui.boxes().empty());
}

// Each failing operation of the header and of the values, through the
// dispatchers: a line that cannot be read is no missing line nor the end of
// the file, but the system's error.
TEST_F(QuintarReader, EachFailingOperationGivesItsMessage) {
  // A thousand values make the file span more than two 4096-byte blocks, so a read can fail in the
  // middle of the values.
  const std::string path = file(gen::quintar(1000, 400.13, 8, 4000, -4000, gen::ramp(1000)));
  ASSERT_GT(qtest::readBytes(path).size(), 2u * 4096u) << "values over several blocks";
  SPECINFO parsed;
  parsed.SetFormat(FF_QUINTAR);
  ASSERT_EQ(NMRGetParameters(nullptr, path.c_str(), &parsed), 1);

  // Each entry pairs an operation with the status and message expected when it fails. 100 and the
  // heading belong to the parameters dispatcher.
  sweep::failEachOperation({"parameters",
                            {{{"open", nullptr, 0}, 114, "Error opening file!"},
                             {{"size", nullptr, 0}, 4102, "Invalid handle!"},
                             {{"read", nullptr, 0}, 4126, "Read fault!"}},
                            100,
                            "Error retrieving QUINTAR parameter!",
                            [&] {
                              SPECINFO s;
                              s.SetFormat(FF_QUINTAR);
                              return NMRGetParameters(nullptr, path.c_str(), &s);
                            }});
  sweep::failEachOperation({"data",
                            {{{"open", nullptr, 0}, 114, "Error opening file!"},
                             {{"read", nullptr, 0}, 4126, "Read fault!"}},
                            110,
                            "Error reading QUINTAR spectrum!",
                            [&] {
                              // Each run starts from a copy of the parameters parsed once above,
                              // so a failed run cannot disturb the next one.
                              SPECINFO s = parsed;
                              std::vector<float> r(1000);
                              return NMRReadSpectrum(path.c_str(), &s, r.data(), nullptr);
                            }});
}

// The file is cut at every length from 0 to its full size. Each cut must end in success or one of
// the parse statuses, never in some other code.
TEST_F(QuintarReader, EveryPrefixOfAFileGivesAStatus) {
  std::string whole = gen::quintar(4, 100, 2.5, 5, -5, {1, 2, 3, 4});
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    std::string p = file(whole.substr(0, n));
    NMRIsQuintar(p.c_str());
    SPECINFO s;
    int st = NMRGetParQuintar(p.c_str(), &s);
    if (st == 0) {
      // The buffer is sized from SI, which the parameter reader has already held to what the
      // file's bytes can contain.
      std::vector<float> re(static_cast<std::size_t>(s.GetSI(1)));
      st = NMRReadQuintar(p.c_str(), &s, re.data());
    }
    EXPECT_TRUE(st == 0 || st == 115 || st == 116 || st == 117 || st == 118) << "prefix " << n << ": " << st;
    // Both the whole file and the file without its last byte must read fully, as a last value
    // without a line end does in the value-line cases.
    if (n + 1 >= whole.size()) {
      EXPECT_EQ(st, 0) << "prefix " << n;
    }
  }
}

}  // namespace
