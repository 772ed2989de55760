// The JCAMP-DX reader: the ASDF token decoder, the XY block decoder, the
// parameter reader, the data reader and detection, on small fixtures and on
// the real files of ../shared/testdata/jcamp (read in place).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/jcamp_internal.h"
#include "datafiles/specinfo.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

// ---- helpers ----------------------------------------------------------------

bool isStatus(const char* p) { return reinterpret_cast<std::uintptr_t>(p) < 65536; }

// The frequency of the last point of dimension 1 (point i lies at
// F1 - i (F1 - F2) / SI): LASTX of the file it came from.
double lastPoint(const SPECINFO& info) {
  // Inverts the point formula at i = SI - 1. With the base record's F1 1000, F2 -100 and SI 11, it
  // gives 1000 - 10 x 1100 / 11 = 0, the file's LASTX.
  const double f1 = info.GetF1(1), f2 = info.GetF2(1), n = static_cast<double>(info.GetSI(1));
  return f1 - (n - 1) * (f1 - f2) / n;
}

// The last point lies at `lastX` within float precision of the axis.
::testing::AssertionResult lastPointAt(const SPECINFO& info, double lastX) {
  const double at = lastPoint(info);
  // The limits are stored as floats, so the allowed error is a few float steps relative to their
  // size. The added 1 keeps some tolerance when both limits are near 0.
  const double tolerance = 4e-7 * (std::fabs(info.GetF1(1)) + std::fabs(info.GetF2(1)) + 1);
  if (std::fabs(at - lastX) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the last point lies at " << at << ", LASTX is " << lastX;
}

// Opens an existing file for reading through the platform layer, letting others read and write it
// meanwhile.
plat::File openForReading(const std::string& path) {
  return plat::File(plat::ops().openFile(path.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                                         plat::Disposition::OpenExisting));
}

// The first line of each box and its reason line.
std::vector<std::string> boxCodes(const qtest::UiCapture& ui) {
  std::vector<std::string> out;
  // Keeps only the first line of each captured box, the heading that code() builds. A box without
  // lines gives an empty string, so the counts still line up.
  for (const auto& b : ui.boxes()) {
    auto lines = b.lines();
    out.push_back(lines.empty() ? "" : lines[0]);
  }
  return out;
}

// Builds the heading a box starts with from its context and status; e.g. code(143, 149) is "Error:
// 143 - Code: 149".
std::string code(int context, int status) {
  return "Error: " + std::to_string(context) + " - Code: " + std::to_string(status);
}

// A labelled record of a fixture; a null value leaves the record out.
struct Record {
  std::string label;
  // Null leaves the record out of jcampText, which lets changed() delete a record.
  const char* value;
};

// A small spectrum: 11 points from 1000 Hz down to 0 Hz (deltaX -100), as
// DIFDUP with the Y check at the start of the second and third lines; the
// ordinates are 0, 1, ..., 10.
const char* const kBlock =
    "1000@JV\r\n"
    "600DJV\r\n"
    "200HJT\r\n";

// These records describe kBlock (11 points, FIRSTX 1000, LASTX 0, factors 1) as a one-dimensional
// NMR spectrum, in the order TITLE, JCAMP-DX, then the rest.
std::vector<Record> baseRecords() {
  return {{"TITLE", "fixture"},
          {"JCAMP-DX", "5.01"},
          {"DATA TYPE", "NMR SPECTRUM"},
          {"DATA CLASS", "XYDATA"},
          {".OBSERVE FREQUENCY", "400.13"},
          {".ACQUISITION MODE", "SIMULTANEOUS"},
          {"NPOINTS", "11"},
          {"FIRSTX", "1000"},
          {"LASTX", "0"},
          {"XFACTOR", "1"},
          {"YFACTOR", "1"},
          {"XYDATA", "(X++(Y..Y))"}};
}

// Writes each present record as "##LABEL=value" with CRLF, then the block exactly as given, then
// the END record.
std::string jcampText(const std::vector<Record>& records, const std::string& block = kBlock) {
  std::string out;
  for (const auto& r : records)
    if (r.value) out += "##" + r.label + "=" + r.value + "\r\n";
  return out + block + "##END=\r\n";
}

struct Read {
  // -1 in par or read marks a step that did not run; 0 is success.
  int par = -1;
  int read = -1;
  SPECINFO info;
  std::vector<float> y;
};

// Parameters, then (when they were read) the data, as the loader does.
Read readFile(const std::string& path) {
  Read r;
  r.par = NMRGetParJCAMP(path.c_str(), &r.info);
  if (r.par != 0) return r;
  // The buffer is sized from the parsed SI and filled with -12345, so any point the reader does
  // not write shows up in a comparison.
  r.y.assign(static_cast<std::size_t>(r.info.GetSI(1)), -12345.0f);
  r.read = NMRReadJCAMP(path.c_str(), &r.info, r.y.data(), nullptr);
  return r;
}

// The block decoder on `block` (the text after the ##XYDATA= record).
struct BlockRun {
  // The block decoder's return value, 0 on success.
  unsigned status = 0;
  std::vector<float> y;
  std::vector<std::string> boxes;
  std::string nextLine;  // what the line reader gives after the block
};

// Writes a file of the XYDATA record followed by `block` and reads past the record line with
// CVlgets, so the file stands at the first data line, then decodes with Jcamp_evalXYBlock. One
// more line is then read to show where decoding left the file. The first lines of the boxes shown
// during the run are collected.
BlockRun runBlock(const std::string& block, float firstX, float lastX, long nPoints,
                  float xFactor = 1, float yFactor = 1, long firstIndex = 0, char step = 1) {
  qtest::TempDir dir;
  std::string path = dir.file("block.dx");
  qtest::writeBytes(path, "##XYDATA=(X++(Y..Y))\r\n" + block);
  BlockRun run;
  // At least one float is allocated, so data() points to storage even when a case passes zero or a
  // negative count.
  run.y.assign(nPoints > 0 ? static_cast<std::size_t>(nPoints) : 1, -12345.0f);
  qtest::UiCapture ui;
  plat::File f = openForReading(path);
  char line[300];
  // If this read failed, the decoder would start at the wrong place.
  EXPECT_NE(CVlgets(line, sizeof line, f.get()), nullptr);
  run.status = Jcamp_evalXYBlock(f.get(), run.y.data(), firstX, lastX, nPoints, xFactor, yFactor,
                                 firstIndex, step);
  // nextLine stays empty when no line is left.
  if (CVlgets(line, sizeof line, f.get())) run.nextLine = line;
  run.boxes = boxCodes(ui);
  return run;
}

std::vector<float> range(float from, int n) {
  std::vector<float> v;
  // Consecutive values from `from`; e.g. range(0, 3) is 0, 1, 2.
  for (int i = 0; i < n; ++i) v.push_back(from + static_cast<float>(i));
  return v;
}

// `v` followed by `n` points that the reader left as the test filled them.
std::vector<float> withTail(std::vector<float> v, int n) {
  // -12345 is the fill that runBlock and readFile put in their buffers.
  v.insert(v.end(), static_cast<std::size_t>(n), -12345.0f);
  return v;
}

// An independent DIFDUP encoder of integer ordinates, for round trips: each
// line holds the point number as abscissa (FIRSTX = n - 1, LASTX = 0,
// XFACTOR 1), the first ordinate in SQZ form and then differences, runs of
// equal differences as DUP counts; a line after the first starts with the
// previous line's last ordinate as Y check.
std::string squeezed(long long v, const char* positive, const char* negative) {
  // Writes |v| in decimal with its first digit replaced by that digit's letter from the table. For
  // example, -25 with "@abcdefghi" gives "b5", 0 gives "@", and 1234 with the DIF table gives
  // "J234".
  std::string digits = std::to_string(v < 0 ? -v : v);
  std::string out(1, (v < 0 ? negative : positive)[digits[0] - '0']);
  return out + digits.substr(1);
}

std::string dup(long long n) {
  std::string digits = std::to_string(n);
  // The first digit of a count is written as S for 1 up to Z for 8 and s for 9; e.g. 23 gives
  // "T3". A run is at least 2, so index 0 is never reached.
  return std::string(1, "?STUVWXYZs"[digits[0] - '0']) + digits.substr(1);
}

// Trace for y = {5, 5, 5, 8} with perLine 4. The line opens with abscissa 3 and SQZ "E". The next
// two differences are both 0, one run of 2 written "%T". The last difference, 3, is "L". The
// result is the line "3E%TL". With FIRSTX n - 1 and LASTX 0, each line's abscissa n - 1 - i is the
// place of its first point.
std::string encodeDifDup(const std::vector<long long>& y, std::size_t perLine) {
  std::string out;
  const long long n = static_cast<long long>(y.size());
  long long i = 0;
  while (i < n) {
    // Each line opens with its abscissa and its first ordinate as an absolute SQZ value.
    out += std::to_string(n - 1 - i) + squeezed(y[i], "@ABCDEFGHI", "@abcdefghi");
    long long last = i;
    std::size_t tokens = 0;
    long long j = i + 1;
    // perLine limits the DIF tokens of a line, not its points: a run written with a DUP counts as
    // one token however long it is.
    while (j < n && tokens < perLine) {
      long long d = y[j] - y[j - 1];
      // run counts the consecutive differences equal to d, starting with the one at j.
      long long run = 1;
      while (j + run < n && y[j + run] - y[j + run - 1] == d) ++run;
      out += squeezed(d, "%JKLMNOPQR", "%jklmnopqr");
      // A run of 1 is a lone DIF; longer runs add their count.
      if (run > 1) out += dup(run);
      j += run;
      last = j - 1;
      ++tokens;
    }
    out += "\r\n";
    if (j >= n) break;
    // The next line starts at the last point written, so its first ordinate is the Y check. The
    // line just written ended in a DIF or its DUP, so a decoder takes that ordinate as a check
    // rather than a new point.
    i = last;  // the next line repeats the last ordinate as its Y check
    if (i == n - 1) break;
  }
  return out;
}

// ---- tokens -------------------------------------------------------------------

struct TokenCase {
  const char* name;
  const char* text;
  // 1 accepts the compressed forms (SQZ, DIF, DUP, '?' and $$ comments) and reads E as an SQZ
  // digit. 0 accepts plain numbers only, with an optional exponent.
  int compressed;
  double value;
  // 1 for a value and -1 for a difference. A DUP gives its count, negated when it repeats a
  // difference ("J3V" gives -4). '?' gives 0.
  long count;
  const char* rest;  // the text at the returned position; null for no token
};

TEST(JcampToken, DecodesEachForm) {
  // "A1234J5" is SQZ 1 followed by 1234, so 11234, stopping at the DIF letter. "J56j7" is the
  // difference +156. "A2T3" repeats 12 for 23 values. "12T" in plain mode ends the number at T and
  // leaves T unread.
  const TokenCase cases[] = {
      {"plain digits", "1234 5", 1, 1234, 1, "5"},
      {"fraction", "2391.297363C7", 1, 2391.297363, 1, "C7"},
      {"sign then fraction", "-.5", 1, -0.5, 1, ""},
      {"PAC sign", "+2259260-5242968", 1, 2259260, 1, "-5242968"},
      {"SQZ positive", "A1234J5", 1, 11234, 1, "J5"},
      {"SQZ negative", "a2", 1, -12, 1, ""},
      {"SQZ zero", "@", 1, 0, 1, ""},
      {"DIF positive", "J56j7", 1, 156, -1, "j7"},
      {"DIF negative is minus", "j7%", 1, -17, -1, "%"},
      {"DIF zero", "%", 1, 0, -1, ""},
      {"DUP after SQZ zero", "@U", 1, 0, 3, ""},
      {"DUP", "A2T", 1, 12, 2, ""},
      {"DUP with digits", "A2T3", 1, 12, 23, ""},
      {"DUP s is 9", "As", 1, 1, 9, ""},
      {"DUP after DIF", "J3V", 1, 13, -4, ""},
      {"missing value", "?", 1, 0, 0, ""},
      {"missing value with separator", "? ,5", 1, 0, 0, "5"},
      {"comma separator", "12,34", 1, 12, 1, "34"},
      {"semicolon and blanks", "\t 12 \t; 34", 1, 12, 1, " 34"},
      {"point first", ".85229 22625960", 1, 0.85229, 1, "22625960"},
      {"point first, plain", ".5E1", 0, 5, 1, ""},
      {"E is SQZ 5 when compressed", "1E5", 1, 1, 1, "E5"},
      {"plain exponent", "1.5E-3 7", 0, 0.0015, 1, "7"},
      {"plain exponent without sign", "2e15", 0, 2e15, 1, ""},
      {"plain exponent with plus", "-2.5E+2", 0, -250, 1, ""},
      {"plain E without mantissa", "E5", 0, 0, 1, ""},
      {"plain number ignores DUP", "12T", 0, 12, 1, "T"},
  };
  // nxval takes a writable char*, so each case works on its own copy.
  for (const auto& c : cases) {
    std::string buffer = c.text;
    double value = -1;
    long count = -99;
    char* next = nxval(&buffer[0], &value, &count, c.compressed);
    // A status returned as a pointer must not reach EXPECT_STREQ, which would read through it.
    ASSERT_FALSE(next && isStatus(next)) << c.name;
    EXPECT_NEAR(value, c.value, std::fabs(c.value) * 1e-12) << c.name;
    EXPECT_EQ(count, c.count) << c.name;
    ASSERT_NE(next, nullptr) << c.name;
    EXPECT_STREQ(next, c.rest) << c.name;
  }
}

TEST(JcampToken, NoTokenAndInvalidTokens) {
  struct Case {
    const char* name;
    const char* text;
    int compressed;
    bool invalid;  // else: no token
  };
  const Case cases[] = {
      {"empty", "", 1, false},
      {"blanks only", " \t ", 1, false},
      {"comment", "$$ 12 34", 1, false},
      {"lone dollar", "$12", 1, true},
      {"sign without digit", "+x", 1, true},
      {"sign at end", "-", 1, true},
      {"second point", "1.2.3", 1, true},
      {"lone point", ".", 1, true},
      {"point without digit", ".x", 1, true},
      {"hash", "#", 1, true},
      {"letter outside the classes", "X", 1, true},
      {"SQZ in plain mode", "A1", 0, true},
      {"missing value in plain mode", "?", 0, true},
      {"comment in plain mode", "$$", 0, true},
  };
  for (const auto& c : cases) {
    std::string buffer = c.text;
    double value = -1;
    long count = -99;
    char* next = nxval(&buffer[0], &value, &count, c.compressed);
    if (c.invalid) {
      // Every invalid text returns the same small status cast to a pointer, not null.
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next), 142u) << c.name;
    } else {
      EXPECT_EQ(next, nullptr) << c.name;
    }
    // Both outputs are cleared whether there was no token or an invalid one.
    EXPECT_EQ(count, 0) << c.name;
    EXPECT_EQ(value, 0) << c.name;
  }
  double value = -1;
  long count = -1;
  // A null text is treated like an empty one.
  EXPECT_EQ(nxval(nullptr, &value, &count, 1), nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(value, 0);
}

TEST(JcampToken, WalksALineToItsEnd) {
  std::string line = "8192A1234J56j7%";
  std::vector<std::pair<double, long>> got;
  char* p = &line[0];
  double value;
  long count;
  // Each call returns the position after its token, so feeding it back in walks the line, abscissa
  // 8192 first, until nxval returns null.
  while ((p = nxval(p, &value, &count, 1)) != nullptr) {
    ASSERT_FALSE(isStatus(p));
    got.emplace_back(value, count);
    // Stops the test if the walk never ends.
    ASSERT_LT(got.size(), 10u);
  }
  EXPECT_EQ(count, 0);
  const std::vector<std::pair<double, long>> expected = {
      {8192, 1}, {11234, 1}, {156, -1}, {-17, -1}, {0, -1}};
  EXPECT_EQ(got, expected);
}

TEST(JcampToken, HostileDigitRunsStayInBounds) {
  // Counts saturate instead of overflowing; values become large or infinite
  // doubles; fractions of any length keep their value.
  std::string longCount = "AT" + std::string(400, '9');
  // "AT" is SQZ 1 followed by a DUP whose digits are 2 and 400 nines. The count must come back
  // positive and above a million, not wrapped around.
  double value;
  long count;
  char* next = nxval(&longCount[0], &value, &count, 1);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(isStatus(next));
  EXPECT_GT(count, 1000000L);
  EXPECT_STREQ(next, "");

  // A 1 followed by 400 zeros exceeds the double range.
  std::string longValue = "1" + std::string(400, '0');
  next = nxval(&longValue[0], &value, &count, 1);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(std::isinf(value));
  EXPECT_EQ(count, 1);

  // A fraction of 500 threes still reads as 1/3, and the blank after it is skipped.
  std::string longFraction = "0." + std::string(500, '3') + " 1";
  next = nxval(&longFraction[0], &value, &count, 1);
  ASSERT_NE(next, nullptr);
  EXPECT_NEAR(value, 1.0 / 3, 1e-15);
  EXPECT_STREQ(next, "1");

  std::string longExponent = "1E" + std::string(300, '9');
  next = nxval(&longExponent[0], &value, &count, 0);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(std::isinf(value));
  // A zero mantissa stays 0 under a huge exponent rather than becoming NaN from 0 times infinity.
  std::string zeroExponent = "0E" + std::string(300, '9');
  nxval(&zeroExponent[0], &value, &count, 0);
  EXPECT_EQ(value, 0);
}

// ---- line pieces --------------------------------------------------------------

TEST(JcampLines, PiecesFollowTheLineReader) {
  using namespace std::string_literals;
  // Covers line ends in every pair and lone form, a last line without an end, a lone CRLF, lines
  // near and far beyond the line reader's length limit, and a NUL inside a line.
  const std::string cases[] = {
      "ab\r\ncd\r\n"s,
      "ab\n\rcd"s,
      "ab\r\rcd\r\r"s,
      "ab\n\ncd\n\n\n"s,
      "ab\rcd\ref"s,
      "x"s,
      "xy"s,
      "\r\n"s,
      std::string(600, 'a') + "\r\nb\r\n",
      std::string(278, 'a') + "\r\n\r\n",
      std::string(279, 'a') + "\n",
      "a\0b\r\ncd"s,
  };
  qtest::TempDir dir;
  for (std::size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
    const std::string& bytes = cases[k];
    std::string path = dir.file("lines" + std::to_string(k));
    qtest::writeBytes(path, bytes);
    std::vector<std::string> expected;
    {
      plat::File f = openForReading(path);
      // CVlgets on the file is the reference that the in-memory splitter must match piece for
      // piece.
      char line[cv::jcamp::kLineSize];
      while (CVlgets(line, sizeof line, f.get())) expected.push_back(line);
    }
    std::vector<std::string> got;
    // MemoryLines yields pointer and length pieces. Converting each through c_str() below cuts it
    // at its first NUL, as the C string that CVlgets fills ends there.
    cv::jcamp::MemoryLines lines(bytes.data(), bytes.size());
    const char* piece;
    std::size_t length;
    while (lines.next(&piece, &length)) got.push_back(std::string(piece, length).c_str());
    EXPECT_EQ(got, expected) << "case " << k;
  }
}

// ---- XY block -------------------------------------------------------------------

struct BlockCase {
  const char* name;
  std::string block;
  float firstX, lastX;
  long nPoints;
  // 0 is success; any other value is a block decoder status.
  unsigned status;
  std::vector<float> y;  // empty: not compared
  // The first lines of the boxes shown. A finding shows a box and the read goes on; an error
  // returns a status.
  std::vector<std::string> boxes;
};

// Eleven AFFN points from 1000 down to 0, 100 apart. The lines start at points 0, 5 and 10, so
// their abscissas are 1000, 500 and 0.
const std::string kAffn11 = "1000 0 1 2 3 4\r\n500 5 6 7 8 9\r\n0 10\r\n";

TEST(JcampBlock, DecodesLinesIntoPoints) {
  // "0@JV" is 0 followed by +1 repeated 4 times, giving 0 to 4. In "Y check counted once", the
  // first line ends in the DIF N (+5), so the second line's A5 = 15 checks the last point and J
  // and K add 1 and 2: 10, 15, 16, 18. In PAC the signs alone separate values, and the second
  // line's unsigned 3 is its abscissa, point 3.
  const BlockCase cases[] = {
      // A1234 is 11234 (SQZ 1, then the digits 1234), J56 is +156, j7 is -17.
      {"SQZ then DIF, DIF negative",
       "8192A1234J56j7%\r\n",
       8192,
       8195,
       4,
       0,
       {11234, 11390, 11373, 11373},
       {}},
      {"SQZ zero with DUP", "0@U\r\n", 0, 2, 3, 0, {0, 0, 0}, {}},
      {"DUP", "0A2T\r\n", 0, 1, 2, 0, {12, 12}, {}},
      {"DUP with digits", "0A2T3\r\n", 0, 22, 23, 0, std::vector<float>(23, 12.0f), {}},
      {"DIF with DUP", "0@JV\r\n", 0, 4, 5, 0, {0, 1, 2, 3, 4}, {}},
      {"Y check counted once", "0A0N\r\n1A5JK\r\n", 0, 3, 4, 0, {10, 15, 16, 18}, {}},
      {"descending axis", kAffn11, 1000, 0, 11, 0, range(0, 11), {}},
      {"PAC", "0+1-2+3\r\n3-4-5\r\n", 0, 4, 5, 0, {1, -2, 3, -4, -5}, {}},
      {"AFFN with decimals", "0 1.5 -2.25\r\n", 0, 1, 2, 0, {1.5f, -2.25f}, {}},
      {"comments, blank lines, abscissa-only lines",
       "$$ comment\r\n\r\n1000\r\n1000 0 1 2 3 4 $$ five\r\n   \r\n500 5 6 7 8 9\r\n0 10\r\n",
       1000,
       0,
       11,
       0,
       range(0, 11),
       {}},
      {"blanks, tabs, LF and CR line ends",
       " 1000 0 1 2 3 4\n\t500\t5 6 7 8 9\r 0 10\n",
       1000,
       0,
       11,
       0,
       range(0, 11),
       {}},
      {"the block ends at the next record",
       kAffn11 + "##END=\r\n0 99\r\n",
       1000,
       0,
       11,
       0,
       range(0, 11),
       {}},
      {"a NUL ends the line",
       "1000 0 1 2 3 4" + std::string(1, '\0') + " 99\r\n500 5 6 7 8 9\r\n0 10\r\n",
       1000,
       0,
       11,
       0,
       range(0, 11),
       {}},
      {"yFactor is not applied by the reader", "0 3 4\r\n", 0, 1, 2, 0, {3, 4}, {}},
  };
  for (const auto& c : cases) {
    // Default factors 1, first index 0 and step 1.
    BlockRun run = runBlock(c.block, c.firstX, c.lastX, c.nPoints);
    EXPECT_EQ(run.status, c.status) << c.name;
    if (!c.y.empty()) {
      EXPECT_EQ(run.y, c.y) << c.name;
    }
    EXPECT_EQ(run.boxes, c.boxes) << c.name;
  }
}

TEST(JcampBlock, FindingsAndErrors) {
  // The headings of the x-sequence box and the Y-check box, both under context 143.
  const std::string x149 = code(143, 149);
  const std::string y151 = code(143, 151);
  // The abscissa 0 followed by 150 ordinates, 301 characters, longer than one line of the reader
  // holds.
  std::string longLine = "0";
  for (int i = 0; i < 150; ++i) longLine += " 1";
  // In "bad Y check", the second line's A6 = 16 does not match the last point 15. The box is shown
  // and 16 takes that point's place, so J and K build on it: 16, 17, 19. In "missing value ends
  // its line", the rest after '?' is dropped and the next line's ordinates follow the 1 directly,
  // leaving 3 points unset. In the long line, the cut-off part loses its first number to the
  // abscissa, so 149 ones are stored.
  const BlockCase cases[] = {
      // Findings are shown and the read goes on.
      {"bad Y check", "0A0N\r\n1A6JK\r\n", 0, 3, 4, 0, {10, 16, 17, 19}, {y151}},
      {"x-sequence",
       "1000 0 1 2 3 4\r\n400 5 6 7 8 9\r\n0 10\r\n",
       1000,
       0,
       11,
       0,
       range(0, 11),
       {x149}},
      // After a finding the number of points is not checked: what the block
      // did not reach keeps the buffer's value.
      {"x-sequence with a point missing",
       "1000 0 1 2 3 4\r\n400 5 6 7 8 9\r\n",
       1000,
       0,
       11,
       0,
       withTail(range(0, 10), 1),
       {x149}},
      {"missing value ends its line",
       "1000 0 1 ? 3 4\r\n500 5 6 7 8 9\r\n0 10\r\n",
       1000,
       0,
       11,
       0,
       withTail({0, 1, 5, 6, 7, 8, 9, 10}, 3),
       {x149}},
      {"a line cut by the line length",
       longLine + "\r\n",
       0,
       149,
       150,
       0,
       withTail(std::vector<float>(149, 1.0f), 1),
       {x149}},
      {"bad Y check with a point missing",
       "0A0N\r\n1A6\r\n",
       0,
       3,
       4,
       0,
       {10, 16, -12345, -12345},
       {y151}},
      // Errors.
      {"one ordinate too many",
       "1000 0 1 2 3 4\r\n500 5 6 7 8 9\r\n0 10 11\r\n",
       1000,
       0,
       11,
       152,
       {},
       {}},
      {"one ordinate too few", "1000 0 1 2 3 4\r\n500 5 6 7 8 9\r\n", 1000, 0, 11, 153, {}, {}},
      {"empty block", "", 0, 1, 2, 153, {}, {}},
      {"record at once", "##END=\r\n", 0, 1, 2, 153, {}, {}},
      {"first ordinate DIF", "1000 J1\r\n", 1000, 0, 11, 150, {}, {}},
      {"abscissa with DUP", "1000T 1\r\n", 1000, 0, 11, 146, {}, {}},
      {"abscissa DIF", "J 1\r\n", 1000, 0, 11, 146, {}, {}},
      {"abscissa missing", "? 1\r\n", 1000, 0, 11, 146, {}, {}},
      {"invalid ordinate", "1000 0 1 ! 3\r\n", 1000, 0, 11, 142, {}, {}},
      {"invalid abscissa", "!1000 0\r\n", 1000, 0, 11, 142, {}, {}},
      {"lone dollar", "1000 0 $ 1\r\n", 1000, 0, 11, 142, {}, {}},
      // Hostile counts and values stay inside the buffer.
      {"huge DUP count",
       "0A2Z99999999999999999999\r\n",
       0,
       10,
       11,
       152,
       std::vector<float>(11, 12.0f),
       {}},
      {"huge DIF DUP count", "0@JZ999999999\r\n", 0, 10, 11, 152, range(0, 11), {}},
      {"DUP past the end by one", "0A2U\r\n", 0, 1, 2, 152, {12, 12}, {}},
      {"ordinate beyond float", "0 1" + std::string(40, '0') + " 1\r\n", 0, 1, 2, 126, {}, {}},
      {"DIF sum beyond float",
       "0 3" + std::string(38, '0') + "L" + std::string(38, '0') + "\r\n",
       0,
       1,
       2,
       126,
       {},
       {}},
      {"abscissa beyond every index",
       "1" + std::string(400, '0') + " 1 2\r\n",
       0,
       1,
       2,
       0,
       {1, 2},
       {x149}},
  };
  for (const auto& c : cases) {
    // A DUP count far past the buffer stops at the last of the nPoints slots, with the same status
    // as one ordinate too many. 1 followed by 40 zeros, and 3e38 plus a DIF of 3e38, exceed the
    // float range. An infinite abscissa matches no index, so only the x-sequence box is shown.
    BlockRun run = runBlock(c.block, c.firstX, c.lastX, c.nPoints);
    EXPECT_EQ(run.status, c.status) << c.name;
    if (!c.y.empty()) {
      EXPECT_EQ(run.y, c.y) << c.name;
    }
    EXPECT_EQ(run.boxes, c.boxes) << c.name;
  }
}

// Limits, counts, factors and step that leave no evenly spaced axis are refused with a status and
// no box.
TEST(JcampBlock, RefusesParametersThatDescribeNoBlock) {
  struct Case {
    const char* name;
    float firstX, lastX;
    long nPoints;
    float xFactor;
    char step;
    unsigned status;
  };
  const Case cases[] = {
      {"one point", 0, 1, 1, 1, 1, 144},        {"no points", 0, 1, 0, 1, 1, 144},
      {"negative points", 0, 1, -5, 1, 1, 144}, {"no step", 0, 1, 2, 1, 0, 144},
      {"equal limits", 5, 5, 2, 1, 1, 309},     {"infinite limit", 0, INFINITY, 2, 1, 1, 309},
      {"XFACTOR 0", 0, 1, 2, 0, 1, 147},        {"XFACTOR NaN", 0, 1, 2, NAN, 1, 147},
  };
  for (const auto& c : cases) {
    // The block itself is valid; only one parameter of each case makes it fail.
    BlockRun run = runBlock("0 1 2\r\n", c.firstX, c.lastX, c.nPoints, c.xFactor, 1, 0, c.step);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_TRUE(run.boxes.empty()) << c.name;
  }
  qtest::TempDir dir;
  qtest::writeBytes(dir.file("b.dx"), "0 1 2\r\n");
  plat::File f = openForReading(dir.file("b.dx"));
  // A null output buffer is refused as well.
  EXPECT_EQ(Jcamp_evalXYBlock(f.get(), nullptr, 0, 1, 2, 1, 1, 0, 1), 132u);
}

TEST(JcampBlock, FactorsFirstIndexAndStep) {
  // The yFactor argument scales each stored ordinate, so 1 and 2 become 0.5 and 1.
  BlockRun scaled = runBlock("0 1 2\r\n", 0, 1, 2, 1, 0.5f);
  EXPECT_EQ(scaled.status, 0u);
  EXPECT_EQ(scaled.y, (std::vector<float>{0.5f, 1}));
  // The abscissa is in units of XFACTOR.
  BlockRun xf = runBlock("0 1 2 3\r\n30 4 5\r\n", 0, 0.4f, 5, 0.01f);
  // FIRSTX 0, LASTX 0.4 and 5 points give a spacing of 0.1. The second line's abscissa 30 times
  // XFACTOR 0.01 is 0.3, point 3, where that line starts, so no box is shown.
  EXPECT_EQ(xf.status, 0u);
  EXPECT_TRUE(xf.boxes.empty());
  EXPECT_EQ(xf.y, (std::vector<float>{1, 2, 3, 4, 5}));
  // Indices are counted from firstIndex; the buffer holds nPoints values.
  BlockRun shifted = runBlock("0 1 2\r\n", 0, 1, 2, 1, 1, 5);
  // firstIndex 5 still writes from the start of the buffer.
  EXPECT_EQ(shifted.status, 0u);
  EXPECT_EQ(shifted.y, (std::vector<float>{1, 2}));
}

TEST(JcampBlock, LeavesTheFileAfterTheLineThatEndedIt) {
  // The END record that ended the block is consumed; the next read gives the record after it.
  BlockRun run = runBlock(kAffn11 + "##END=\r\n##TITLE=next\r\n", 1000, 0, 11);
  EXPECT_EQ(run.status, 0u);
  EXPECT_EQ(run.nextLine, "##TITLE=next\r\n");
  BlockRun atEnd = runBlock(kAffn11, 1000, 0, 11);
  // At end of file there is nothing left to read.
  EXPECT_EQ(atEnd.nextLine, "");
}

// Random spectra through an independent encoder: runs of equal values and
// of equal differences, large jumps, long files whose lines cross the
// decoder's read buffer, every line-end style.
TEST(JcampBlock, RoundTripsLongDifDupBlocks) {
  // A constant seed makes every run produce the same spectra.
  std::mt19937 random(20240611);
  const char* const ends[] = {"\r\n", "\n", "\r"};
  for (int trial = 0; trial < 6; ++trial) {
    // Lengths start at 20000 and differ in every trial.
    const long n = 20000 + 7919 * trial;
    std::vector<long long> y(static_cast<std::size_t>(n));
    long long v = 0;
    for (long i = 0; i < n; ++i) {
      // Equal values give DIF 0 runs and steps of 3 give runs of equal differences. Jumps of up to
      // a million either way give long DIF tokens. Fresh values within plus or minus 4500 keep the
      // sequence from drifting.
      switch (random() % 4) {
        case 0:
          break;  // equal value
        case 1:
          v += (i > 0 && y[i - 1] != v) ? 0 : 3;
          break;  // equal differences
        case 2:
          v += static_cast<long long>(random() % 2000001) - 1000000;
          break;
        default:
          v = static_cast<long long>(random() % 9000) - 4500;
          break;
      }
      y[static_cast<std::size_t>(i)] = v;
    }
    // perLine grows with the trial, so line lengths and the places where lines break differ
    // between trials.
    std::string block = encodeDifDup(y, 4 + static_cast<std::size_t>(trial) * 3);
    const std::string end = ends[trial % 3];
    // Two trials in three rewrite every CRLF as LF or as a lone CR.
    if (end != "\r\n") {
      std::string converted;
      for (std::size_t k = 0; k < block.size(); ++k) {
        if (block.compare(k, 2, "\r\n") == 0) {
          converted += end;
          ++k;
        } else {
          converted += block[k];
        }
      }
      block = converted;
    }
    BlockRun run =
        runBlock(block + "##END=" + end + "##NEXT=1" + end, static_cast<float>(n - 1), 0, n);
    ASSERT_EQ(run.status, 0u) << "trial " << trial;
    EXPECT_TRUE(run.boxes.empty()) << "trial " << trial;
    EXPECT_EQ(run.nextLine, "##NEXT=1" + end) << "trial " << trial;
    for (long i = 0; i < n; ++i)
      ASSERT_EQ(run.y[static_cast<std::size_t>(i)],
                static_cast<float>(y[static_cast<std::size_t>(i)]))
          << "trial " << trial << " point " << i;

    // The same bytes from memory give the same points.
    std::vector<float> fromMemory(static_cast<std::size_t>(n));
    // decodeBlock reads the same bytes from memory and reports in `stored` how many points it
    // wrote, which must be all of them.
    cv::jcamp::MemoryLines lines(block.data(), block.size());
    char line[cv::jcamp::kLineArea];
    cv::jcamp::BlockParams params;
    params.firstX = static_cast<float>(n - 1);
    params.lastX = 0;
    params.nPoints = n;
    long stored = 0;
    EXPECT_EQ(cv::jcamp::decodeBlock(lines, line, fromMemory.data(), params, &stored), 0u);
    EXPECT_EQ(stored, n);
    EXPECT_EQ(fromMemory, run.y) << "trial " << trial;
  }
}

// Lines of every length (up to twice the line limit) and every line-end
// pair, in a file several times the decoder's read buffer: the file gives
// the same points, findings and final position as the same bytes in memory.
TEST(JcampBlock, FileAndMemoryAgree) {
  // Each line starts with its first point's index, so every complete line is in place. Lines
  // longer than the line limit are cut, and the cut-off part starts with a number that is not in
  // place.
  std::mt19937 random(7);
  const char* const ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r", "\n\n"};
  std::string block;
  long points = 0;
  while (block.size() < 300000) {
    std::string line = std::to_string(points);
    // Lengths reach 599 characters, beyond the line limit.
    std::size_t length = random() % 600;
    while (line.size() < length) {
      line += " " + std::to_string(random() % 2000);  // a cut number is still a number
      ++points;
    }
    block += line + ends[random() % 6];
  }
  block += "##END=\r\n##AFTER=1\r\n";
  // Ten points more than the block holds. The cut lines give a finding, after which the count is
  // not checked, so the status is still 0.
  const long n = points + 10;

  qtest::TempDir dir;
  std::string path = dir.file("long.dx");
  qtest::writeBytes(path, block);
  std::vector<float> fromFile(static_cast<std::size_t>(n), -1.0f);
  std::vector<std::string> fileBoxes;
  unsigned fileStatus;
  std::string next;
  {
    qtest::UiCapture ui;
    plat::File f = openForReading(path);
    // FIRSTX 0 and LASTX n - 1 give unit spacing, matching abscissas that count points from 0.
    fileStatus =
        Jcamp_evalXYBlock(f.get(), fromFile.data(), 0, static_cast<float>(n - 1), n, 1, 1, 0, 1);
    char line[300];
    // The line after the block tells where the file reader stopped.
    if (CVlgets(line, sizeof line, f.get())) next = line;
    fileBoxes = boxCodes(ui);
  }
  std::vector<float> fromMemory(static_cast<std::size_t>(n), -1.0f);
  std::vector<std::string> memoryBoxes;
  unsigned memoryStatus;
  {
    qtest::UiCapture ui;
    cv::jcamp::MemoryLines lines(block.data(), block.size());
    char line[cv::jcamp::kLineArea];
    cv::jcamp::BlockParams params;
    params.lastX = static_cast<float>(n - 1);
    params.nPoints = n;
    // The memory reader gets the same nPoints and LASTX, and no counter for stored points.
    memoryStatus = cv::jcamp::decodeBlock(lines, line, fromMemory.data(), params, nullptr);
    memoryBoxes = boxCodes(ui);
  }
  // Lines cut by the line limit lose an ordinate to the abscissa each, which
  // the x-sequence check shows.
  EXPECT_EQ(fileStatus, 0u);
  // Only one x-sequence box is shown, however many lines were cut.
  EXPECT_EQ(fileBoxes, std::vector<std::string>{code(143, 149)});
  EXPECT_EQ(fileStatus, memoryStatus);
  EXPECT_EQ(fileBoxes, memoryBoxes);
  EXPECT_EQ(fromFile, fromMemory);
  EXPECT_EQ(next, "##AFTER=1\r\n");
}

// Every prefix of a block decodes without leaving the buffer; only the
// whole block is complete, and a shorter one is accepted only with a
// finding shown (its last line cut inside the abscissa).
TEST(JcampBlock, EveryPrefixOfABlock) {
  std::vector<long long> y;
  // Jumps of up to 16000 mixed with small steps, so lines hold both long and short tokens.
  for (int i = 0; i < 300; ++i) y.push_back((i % 17) * (i % 5 == 0 ? 1000 : -3) + (i / 40) * 7);
  std::string block = encodeDifDup(y, 6);
  const long n = static_cast<long>(y.size());
  // The start of the block's last line. The search begins before the final CRLF so that it finds
  // the CRLF before it.
  std::size_t lastLine = block.rfind("\r\n", block.size() - 3) + 2;
  std::size_t lastToken = block.size() - 2;  // the whole last line, without its end
  for (std::size_t len = 0; len <= block.size(); ++len) {
    std::vector<float> out(static_cast<std::size_t>(n));
    // The memory reader sees only the first len bytes.
    cv::jcamp::MemoryLines lines(block.data(), len);
    char line[cv::jcamp::kLineArea];
    cv::jcamp::BlockParams params;
    params.firstX = static_cast<float>(n - 1);
    params.lastX = 0;
    params.nPoints = n;
    qtest::UiCapture ui;
    unsigned status = cv::jcamp::decodeBlock(lines, line, out.data(), params, nullptr);
    if (len < lastLine) {
      // Before the last line starts, points are missing. The status is the incomplete one, unless
      // a finding was shown, in which case the count is not checked and the status is 0.
      EXPECT_EQ(status, ui.boxes().empty() ? 153u : 0u) << "prefix " << len;
    } else if (len >= lastToken) {
      EXPECT_EQ(status, 0u) << "prefix " << len;
    } else {
      // Within the last line, depending on where it is cut, the block is either incomplete or
      // accepted after a finding.
      EXPECT_TRUE(status == 0u || status == 153u) << "prefix " << len << " status " << status;
    }
  }
}

// The ordinates of a block counted without storing them, as the block
// decoder counts what it stores, up to the line where it would fail.
TEST(JcampBlock, CountsOrdinatesWithoutStoringThem) {
  struct Case {
    const char* name;
    std::string block;
    long long limit;
    long long count;
  };
  // "0A2T3" is 12 for 23 values. In "missing value ends its line" only the 1 and the 4 count.
  // "stops at the limit" repeats 0 far more often than the limit allows, and counting stops at the
  // limit. "invalid token ends the block" counts 1, 2 and 3 before the '!'.
  const Case cases[] = {
      {"AFFN", kAffn11, 100, 11},
      {"DIFDUP with Y checks", kBlock, 100, 11},
      {"DUP", "0A2T3\r\n", 100, 23},
      {"SQZ zero with DUP", "0@U\r\n", 100, 3},
      // 9000 points, then the Y check in their last place and 2 more.
      {"DIF DUP then a Y check", "0@JZ999\r\n8999@JT\r\n", 100000, 9000 + 2},
      {"comments and blank lines", "$$ x\r\n\r\n1000\r\n" + kAffn11, 100, 11},
      {"ends at the next record", kAffn11 + "##END=\r\n0 1 2\r\n", 100, 11},
      {"missing value ends its line", "0 1 ? 3\r\n2 4\r\n", 100, 2},
      {"stops at the limit", "0@Z99999999999999\r\n", 1000000, 1000000},
      {"invalid token ends the block", "0 1 2\r\n2 3 ! 4\r\n3 5\r\n", 100, 3},
      {"first ordinate DIF ends the block", "0 1 2\r\n2 J1\r\n3 5\r\n", 100, 2},
      {"abscissa with DUP ends the block", "0 1 2\r\n2T 1\r\n", 100, 2},
      {"empty", "", 100, 0},
  };
  for (const auto& c : cases) {
    cv::jcamp::MemoryLines lines(c.block.data(), c.block.size());
    char line[cv::jcamp::kLineArea];
    EXPECT_EQ(cv::jcamp::countOrdinates(lines, line, c.limit), c.count) << c.name;
    // A count that reached the limit says nothing about the points, so the decoder is not
    // compared.
    if (c.count == c.limit) continue;
    // The decoder stores as many (its findings and status aside).
    cv::jcamp::MemoryLines again(c.block.data(), c.block.size());
    cv::jcamp::BlockParams params;
    // LASTX limit - 1 over limit points gives the spacing of 1 that these blocks' abscissas
    // assume.
    params.lastX = static_cast<float>(c.limit - 1);
    params.nPoints = static_cast<long>(c.limit);
    std::vector<float> y(static_cast<std::size_t>(c.limit));
    long stored = -1;
    qtest::UiCapture ui;
    // Its findings and status are ignored here; only the number of points stored matters.
    cv::jcamp::decodeBlock(again, line, y.data(), params, &stored);
    EXPECT_EQ(stored, c.count) << c.name;
  }
}

// ---- parameters ---------------------------------------------------------------------

struct ParCase {
  const char* name;
  std::vector<std::pair<std::string, const char*>> changes;
  int status;
  unsigned format = 0;  // checked when status is 0
  unsigned aqMode = 0;
};

// Sets the value of every record whose label matches (null removes it). An unknown label is
// inserted right after TITLE, so TITLE stays first; several new labels end up in reverse order.
std::vector<Record> changed(const std::vector<std::pair<std::string, const char*>>& changes) {
  auto records = baseRecords();
  for (const auto& c : changes) {
    bool found = false;
    for (auto& r : records) {
      if (r.label == c.first) {
        r.value = c.second;
        found = true;
      }
    }
    if (!found) records.insert(records.begin() + 1, {c.first, c.second});
  }
  return records;
}

TEST(JcampParams, ReadsTheRecordsOfASpectrum) {
  qtest::TempDir dir;
  std::string path = dir.file("base.dx");
  qtest::writeBytes(path, jcampText(baseRecords()));
  SPECINFO info;
  ASSERT_EQ(NMRGetParJCAMP(path.c_str(), &info), 0);
  EXPECT_EQ(info.GetDimension(), 1u);
  EXPECT_EQ(info.GetDataFormat(), 0x22u);
  EXPECT_EQ(info.GetSI(1), 11);
  EXPECT_EQ(info.GetTD(1), 11);
  EXPECT_FLOAT_EQ(info.GetSF(1), 400.13f);
  EXPECT_FLOAT_EQ(info.GetF1(1), 1000);
  EXPECT_FLOAT_EQ(info.GetF2(1), -100) << "the edge one increment beyond LASTX 0";
  EXPECT_FLOAT_EQ(info.GetInc(1), 100) << "the spacing of the points, (FIRSTX - LASTX) / 10";
  // With SI 11 and spacing 100, the last point is F1 - 10 x 100 = 0, the file's LASTX.
  EXPECT_TRUE(lastPointAt(info, 0));
  EXPECT_EQ(info.GetAQMode(1), 1u);
  EXPECT_EQ(info.GetNucleus(1), 0);
}

TEST(JcampParams, StatusOfEachRecord) {
  // 1000.00001 rounds to 1000 as a float, so those limits count as equal. NPOINTS written as
  // 11.000000000 still means 11 points. A sequential FID is refused, while a sequential spectrum
  // reads with acquisition mode 0.
  const ParCase cases[] = {
      {"base", {}, 0, 0x22, 1},
      {"no title or version (detection only)",
       {{"TITLE", nullptr}, {"JCAMP-DX", nullptr}},
       0,
       0x22,
       1},
      {"no DATA TYPE", {{"DATA TYPE", nullptr}}, 154},
      {"infrared", {{"DATA TYPE", "INFRARED SPECTRUM"}}, 104},
      {"link", {{"DATA TYPE", "LINK"}}, 104},
      {"written apart and in lower case", {{"DATA TYPE", "nmr  spectrum"}}, 0, 0x22, 1},
      {"FID simultaneous", {{"DATA TYPE", "NMR FID"}}, 0, 0x21, 1},
      {"FID simultaneous (DQD)",
       {{"DATA TYPE", "NMR FID"}, {".ACQUISITION MODE", "SIMULTANEOUS (DQD)"}},
       0,
       0x21,
       1},
      {"FID single", {{"DATA TYPE", "NMR FID"}, {".ACQUISITION MODE", "SINGLE"}}, 0, 0x21, 0},
      {"FID sequential", {{"DATA TYPE", "NMR FID"}, {".ACQUISITION MODE", "SEQUENTIAL"}}, 155},
      {"FID without mode", {{"DATA TYPE", "NMR FID"}, {".ACQUISITION MODE", nullptr}}, 155},
      {"spectrum sequential", {{".ACQUISITION MODE", "SEQUENTIAL"}}, 0, 0x22, 0},
      {"spectrum without mode", {{".ACQUISITION MODE", nullptr}}, 0, 0x22, 0},
      {"no DATA CLASS", {{"DATA CLASS", nullptr}}, 168},
      {"NTUPLES", {{"DATA CLASS", "NTUPLES"}}, 168},
      {"PEAK TABLE", {{"DATA CLASS", "PEAK TABLE"}}, 168},
      {"ASSIGNMENTS", {{"DATA CLASS", "ASSIGNMENTS"}}, 168},
      {"XYPOINTS without record", {{"DATA CLASS", "XYPOINTS"}}, 185},
      {"XYPOINTS (XY..XY)", {{"DATA CLASS", "XYPOINTS"}, {"XYPOINTS", "(XY..XY)"}}, 176},
      {"XYPOINTS (XR..XR)", {{"DATA CLASS", "XYPOINTS"}, {"XYPOINTS", "(XR..XR)"}}, 176},
      {"XYPOINTS (XYW..XYW)", {{"DATA CLASS", "XYPOINTS"}, {"XYPOINTS", "(XYW..XYW)"}}, 168},
      {"no XYDATA", {{"XYDATA", nullptr}}, 184},
      {"XYDATA real", {{"XYDATA", "(X++(R..R))"}}, 0, 0x22, 1},
      {"XYDATA imaginary", {{"XYDATA", "(X++(I..I))"}}, 0, 0x42, 1},
      {"XYDATA written apart", {{"XYDATA", "( X++(Y..Y) )"}}, 0, 0x22, 1},
      {"XYDATA of points", {{"XYDATA", "(XY..XY)"}}, 168},
      {"no NPOINTS", {{"NPOINTS", nullptr}}, 172},
      {"no OBSERVE FREQUENCY", {{".OBSERVE FREQUENCY", nullptr}}, 175},
      {"no FIRSTX", {{"FIRSTX", nullptr}}, 178},
      {"no LASTX", {{"LASTX", nullptr}}, 180},
      {"no XFACTOR", {{"XFACTOR", nullptr}}, 182},
      {"NPOINTS 1", {{"NPOINTS", "1"}}, 115},
      {"NPOINTS text", {{"NPOINTS", "many"}}, 115},
      {"NPOINTS beyond 32 bits", {{"NPOINTS", "3000000000"}}, 115},
      {"NPOINTS written as a real", {{"NPOINTS", "11.000000000"}}, 0, 0x22, 1},
      // The block after the XYDATA record has 33 bytes and 11 ordinates.
      {"NPOINTS up to the block's bytes", {{"NPOINTS", "33"}}, 0, 0x22, 1},
      {"NPOINTS beyond the block's ordinates and bytes", {{"NPOINTS", "34"}}, 115},
      {"NPOINTS of 200 million", {{"NPOINTS", "200000000"}}, 115},
      {"equal limits", {{"LASTX", "1000"}}, 116},
      {"limits equal as floats", {{"LASTX", "1000.00001"}}, 116},
      {"limit beyond float", {{"FIRSTX", "1e300"}}, 116},
      {"limit not a number", {{"LASTX", "nan"}}, 116},
      {"SF 0", {{".OBSERVE FREQUENCY", "0"}}, 117},
      {"SF negative", {{".OBSERVE FREQUENCY", "-400"}}, 117},
      {"SF not a number", {{".OBSERVE FREQUENCY", "nan"}}, 117},
  };
  qtest::TempDir dir;
  int k = 0;
  for (const auto& c : cases) {
    std::string path = dir.file("par" + std::to_string(k++) + ".dx");
    // Each case gets its own file built from the base records with its changes.
    qtest::writeBytes(path, jcampText(changed(c.changes)));
    SPECINFO info;
    qtest::UiCapture ui;
    EXPECT_EQ(NMRGetParJCAMP(path.c_str(), &info), c.status) << c.name;
    // The parameter step shows no box, whether it succeeds or refuses; it only returns the status.
    EXPECT_TRUE(ui.boxes().empty()) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(info.GetDataFormat(), c.format) << c.name;
      EXPECT_EQ(info.GetAQMode(1), c.aqMode) << c.name;
    }
  }
}

TEST(JcampParams, LabelsAreMatchedNormalised) {
  qtest::TempDir dir;
  std::string path = dir.file("labels.dx");
  // The labels are spelled with blanks, lower case, hyphens and underscores, one record has a
  // blank before "##", and the version carries a $$ comment; all must match as in the base file.
  qtest::writeBytes(path,
                    " ## title = spelled apart\r\n"
                    "##JCAMP_DX= 5.00 $$ comment\r\n"
                    "## data-type = nmr spectrum\r\n"
                    "##Data Class= XYDATA\r\n"
                    "##.observe frequency= 100.4\r\n"
                    "##NPoints = 11\r\n"
                    "##FirstX = 1000\r\n"
                    "##last_x = 0\r\n"
                    "##XFactor = 1\r\n"
                    "##XY Data = (X++(Y..Y))\r\n" +
                        std::string(kBlock) + "##END=\r\n");
  // Detection accepts the same spellings.
  EXPECT_EQ(NMRIsJCAMP(path.c_str()), 1);
  Read r = readFile(path);
  EXPECT_EQ(r.par, 0);
  EXPECT_EQ(r.read, 0);
  EXPECT_EQ(r.y, range(0, 11));
  EXPECT_FLOAT_EQ(r.info.GetSF(1), 100.4f);
}

// Abscissas in ppm are converted to Hz with the observe frequency (400.13
// MHz in the fixture); any other unit is taken as Hz.
TEST(JcampParams, AbscissaUnits) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, const char*>> changes;
    int status;
    double f1 = 0, f2 = 0;  // Hz, when status is 0
  };
  // In "ppm beyond float in Hz", 1e37 ppm times 400.13 is about 4e39 Hz, past the float range. In
  // "ppm limits equal", FIRSTX 0 against LASTX 0 gives equal limits.
  const Case cases[] = {
      {"no XUNITS", {}, 0, 1000, 0},
      {"HZ", {{"XUNITS", "HZ"}}, 0, 1000, 0},
      {"PPM", {{"XUNITS", "PPM"}, {"FIRSTX", "2.5"}}, 0, 2.5 * 400.13, 0},
      {"ppm in lower case, ascending",
       {{"XUNITS", "ppm"}, {"FIRSTX", "0.449892"}, {"LASTX", "3.9512"}},
       0,
       0.449892 * 400.13,
       3.9512 * 400.13},
      {"Ppm with blanks and a comment",
       {{"XUNITS", " Ppm  $$ chemical shift"}, {"FIRSTX", "-1"}, {"LASTX", "12"}},
       0,
       -400.13,
       12 * 400.13},
      {"another unit", {{"XUNITS", "1/CM"}}, 0, 1000, 0},
      {"ppm without observe frequency", {{"XUNITS", "PPM"}, {".OBSERVE FREQUENCY", nullptr}}, 175},
      {"ppm with observe frequency 0", {{"XUNITS", "PPM"}, {".OBSERVE FREQUENCY", "0"}}, 117},
      {"ppm with observe frequency not a number",
       {{"XUNITS", "PPM"}, {".OBSERVE FREQUENCY", "nan"}},
       117},
      {"ppm beyond float in Hz", {{"XUNITS", "PPM"}, {"FIRSTX", "1e37"}}, 116},
      {"ppm limits equal", {{"XUNITS", "PPM"}, {"FIRSTX", "0"}}, 116},
  };
  qtest::TempDir dir;
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("units" + std::to_string(k++) + ".dx");
    qtest::writeBytes(path, jcampText(changed(c.changes)));
    SPECINFO info;
    qtest::UiCapture ui;
    // Later checks need a filled record, so a wrong status stops the case.
    ASSERT_EQ(NMRGetParJCAMP(path.c_str(), &info), c.status);
    EXPECT_TRUE(ui.boxes().empty());
    if (c.status != 0) continue;
    EXPECT_FLOAT_EQ(info.GetF1(1), static_cast<float>(c.f1));
    EXPECT_TRUE(lastPointAt(info, c.f2));
    EXPECT_FLOAT_EQ(info.GetSF(1), 400.13f);
  }
}

// YFACTOR is the record's intensity scale factor, of the spectrum or of the
// FID by the kind of data.
TEST(JcampParams, YFactorIsTheScaleFactor) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, const char*>> changes;
    int status;
    float ncFid = 1, ncSpectrum = 1;
  };
  // 1e39 is above the float maximum (about 3.4e38) and 1e-50 is below the smallest float, so both
  // are refused like 0 and NaN.
  const Case cases[] = {
      {"1", {}, 0, 1, 1},
      {"none", {{"YFACTOR", nullptr}}, 0, 1, 1},
      {"fraction", {{"YFACTOR", "1.267406"}}, 0, 1, 1.267406f},
      {"large, with a comment", {{"YFACTOR", " 29670.15003 $$ 16 bit"}}, 0, 1, 29670.15003f},
      {"exponent", {{"YFACTOR", "9.5367E-7"}}, 0, 1, 9.5367e-7f},
      {"negative", {{"YFACTOR", "-2"}}, 0, 1, -2},
      {"FID", {{"DATA TYPE", "NMR FID"}, {"YFACTOR", "0.5"}}, 0, 0.5f, 1},
      {"0", {{"YFACTOR", "0"}}, 183},
      {"no number", {{"YFACTOR", "many"}}, 183},
      {"not a number", {{"YFACTOR", "nan"}}, 183},
      {"beyond float", {{"YFACTOR", "1e39"}}, 183},
      {"below float", {{"YFACTOR", "1e-50"}}, 183},
  };
  qtest::TempDir dir;
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("yfactor" + std::to_string(k++) + ".dx");
    qtest::writeBytes(path, jcampText(changed(c.changes)));
    SPECINFO info;
    ASSERT_EQ(NMRGetParJCAMP(path.c_str(), &info), c.status);
    if (c.status != 0) continue;
    // NC(1) holds the factor for FID data and NC(2) the factor for spectra; the one the data type
    // does not name stays 1.
    EXPECT_EQ(info.GetNC(1), c.ncFid);
    EXPECT_EQ(info.GetNC(2), c.ncSpectrum);
  }
}

// Each read starts from fresh dimension records: nothing of a data set read
// earlier into the same record (a TopSpin FID with its nucleus, scale
// factors and digital filter, or a JCAMP-DX FID acquired simultaneously)
// survives into a spectrum that states none of it.
TEST(JcampParams, NothingOfAnEarlierDataSetSurvives) {
  qtest::TempDir dir;
  // The separator is taken from the temporary folder's path, and at() writes every relative path
  // with it.
  const char sep = dir.path().find('/') != std::string::npos ? '/' : '\\';
  auto at = [&](const std::string& rel) {
    std::string p = dir.path() + sep + rel;
    for (char& c : p)
      if (c == '/') c = sep;
    return p;
  };
  // A data set folder with an acquisition file, a processing file under pdata/1 and a raw data
  // file of 64 zero bytes, which the other reader loads.
  qtest::realOps().createDirectory(at("1").c_str());
  qtest::realOps().createDirectory(at("1/pdata").c_str());
  qtest::realOps().createDirectory(at("1/pdata/1").c_str());
  qtest::writeBytes(at("1/acqus"),
                    "##TITLE= acqus\n##JCAMPDX= 5.0\n##$SFO1= 100.6\n##$SW_h= 8000\n##$TD= 8\n"
                    "##$AQ_mod= 3\n##$DECIM= 32\n##$DSPFVS= 10\n##$NC= 2\n##$NUCLEUS= <13C>\n"
                    "##END=\n");
  qtest::writeBytes(at("1/pdata/1/procs"),
                    "##TITLE= procs\n##JCAMPDX= 5.0\n##$OFFSET= 12\n##$SI= 4\n##$NC_proc= -2\n"
                    "##$XDIM= 64\n##END=\n");
  qtest::writeBytes(at("1/fid"), std::string(64, '\0'));
  // An FID whose acquisition mode SIMULTANEOUS gives mode 1, and a spectrum with no acquisition
  // mode.
  qtest::writeBytes(at("fid.dx"), jcampText(changed({{"DATA TYPE", "NMR FID"}})));
  qtest::writeBytes(at("spectrum.dx"), jcampText(changed({{".ACQUISITION MODE", nullptr}})));

  struct Case {
    const char* name;
    std::function<int(SPECINFO*)> earlier;
  };
  const Case cases[] = {
      {"TopSpin FID", [&](SPECINFO* s) { return NMRGetParXWinNMR(at("1/fid").c_str(), s); }},
      {"JCAMP-DX FID", [&](SPECINFO* s) { return NMRGetParJCAMP(at("fid.dx").c_str(), s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SPECINFO info;
    ASSERT_EQ(c.earlier(&info), 0);
    ASSERT_EQ(info.GetDimension(), 1u);
    // Both earlier reads leave a nonzero acquisition mode, so the 0 expected after the spectrum
    // cannot be left over from them.
    ASSERT_NE(info.GetAQMode(1), 0u);
    // The same record is read into again; every field checked below must come from its default,
    // not from the earlier data set.
    ASSERT_EQ(NMRGetParJCAMP(at("spectrum.dx").c_str(), &info), 0);
    EXPECT_EQ(info.GetDataFormat(), 0x22u);
    EXPECT_EQ(info.GetAQMode(1), 0u);
    EXPECT_EQ(info.GetNucleus(1), 0);
    EXPECT_STREQ(info.GetNucleusLabel(1), NMRDIMENSION().GetNucleusLabel());
    EXPECT_EQ(info.GetNC(1), 1.0f);
    EXPECT_EQ(info.GetNC(2), 1.0f);
    EXPECT_EQ(info.GetDigDecim(1), 1u);
    EXPECT_EQ(info.GetDigFirmware(1), 0u);
    EXPECT_EQ(info.GetDigFilter(1), 0.0f);
    EXPECT_EQ(info.GetXDIM(1), 0);
  }
}

TEST(JcampParams, Arguments) {
  SPECINFO info;
  // A null path, a missing file and a null record each have their own status.
  EXPECT_EQ(NMRGetParJCAMP(nullptr, &info), 256);
  qtest::TempDir dir;
  std::string missing = dir.file("missing.dx");
  EXPECT_EQ(NMRGetParJCAMP(missing.c_str(), &info), 114);
  qtest::writeBytes(dir.file("base.dx"), jcampText(baseRecords()));
  EXPECT_EQ(NMRGetParJCAMP(dir.file("base.dx").c_str(), nullptr), 257);
}

// ---- data ---------------------------------------------------------------------------

TEST(JcampRead, ReadsTheOrdinates) {
  qtest::TempDir dir;
  std::string path = dir.file("base.dx");
  qtest::writeBytes(path, jcampText(baseRecords()));
  qtest::UiCapture ui;
  Read r = readFile(path);
  ASSERT_EQ(r.par, 0);
  EXPECT_EQ(r.read, 0);
  EXPECT_EQ(r.y, range(0, 11));
  // The record takes the file's modification time.
  EXPECT_EQ(r.info.GetModTime(), GetTimeLastModified(path.c_str()));
  EXPECT_TRUE(ui.boxes().empty());
}

// The x-sequence check of a ppm file compares the block's abscissas in ppm
// with FIRSTX and LASTX as the file writes them: 11 points from 2.5 ppm
// down to 0 ppm, abscissas in units of 0.25 ppm (XFACTOR), none out of
// place; then the same block with one line out of place.
TEST(JcampRead, PpmAbscissasAreCheckedInPpm) {
  // Abscissas 10, 5 and 0 times XFACTOR 0.25 are 2.5, 1.25 and 0 ppm, points 0, 5 and 10 of FIRSTX
  // 2.5 with spacing -0.25. The out-of-place 6 gives 1.5 ppm, one point off.
  const auto records =
      changed({{"XUNITS", "PPM"}, {"FIRSTX", "2.5"}, {"LASTX", "0"}, {"XFACTOR", "0.25"}});
  struct Case {
    const char* name;
    std::string block;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"in place", "10 0 1 2 3 4\r\n5 5 6 7 8 9\r\n0 10\r\n", {}},
      {"out of place", "10 0 1 2 3 4\r\n6 5 6 7 8 9\r\n0 10\r\n", {code(143, 149)}},
  };
  qtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("ppm.dx");
    qtest::writeBytes(path, jcampText(records, c.block));
    qtest::UiCapture ui;
    Read r = readFile(path);
    ASSERT_EQ(r.par, 0);
    EXPECT_EQ(r.read, 0);
    EXPECT_EQ(r.y, range(0, 11));
    EXPECT_EQ(boxCodes(ui), c.boxes);
    EXPECT_FLOAT_EQ(r.info.GetF1(1), 2.5f * 400.13f);
    EXPECT_TRUE(lastPointAt(r.info, 0));
  }
}

// A spectrum as Varian's VNMR exports it: NPOINTS written as a real, AFFN
// ordinates with decimals, abscissas that are point numbers (so every line
// fails the x-sequence check) and one ordinate less than NPOINTS.
std::string varianStyle() {
  // Abscissas 0 and 5 times XFACTOR 0.001 are 0 and 0.005, far from FIRSTX 10 and from point 5 at
  // 5. The 10 ordinates fall one short of NPOINTS 11.
  return jcampText(changed({{"NPOINTS", "11.000000000"},
                            {"FIRSTX", "10.0"},
                            {"LASTX", "0.0"},
                            {"XFACTOR", "0.001"},
                            {".ACQUISITION MODE", nullptr},
                            {"XUNITS", "ppm"}}),
                   "0 0.5 1.5 2.5 3.5 4.5\n5 5.5 6.5 7.5 8.5 9.5\n");
}

TEST(JcampRead, VarianStyleExport) {
  qtest::TempDir dir;
  std::string path = dir.file("varian.jdx");
  qtest::writeBytes(path, varianStyle());
  qtest::UiCapture ui;
  Read r = readFile(path);
  ASSERT_EQ(r.par, 0);
  EXPECT_EQ(r.read, 0);
  // One x-sequence box for the whole block, and the read still succeeds.
  EXPECT_EQ(boxCodes(ui), std::vector<std::string>{code(143, 149)});
  EXPECT_EQ(r.info.GetSI(1), 11);
  EXPECT_FLOAT_EQ(r.info.GetF1(1), 10 * 400.13f);  // ppm to Hz
  EXPECT_TRUE(lastPointAt(r.info, 0));
  std::vector<float> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(0.5f + static_cast<float>(i));
  // The point without an ordinate keeps the buffer's fill.
  EXPECT_EQ(r.y, withTail(expected, 1));
  EXPECT_EQ(r.info.GetModTime(), GetTimeLastModified(path.c_str()));
}

// One spectrum (the values -3, -2.25, ..., 4.5) written with different
// YFACTORs loads to the same values: the file's Y = stored x YFACTOR.
TEST(JcampRead, EveryYFactorLoadsTheFilesValues) {
  struct Case {
    const char* yFactor;
    double stored;  // stored ordinate per 0.75 of value
  };
  // Each YFACTOR and stored ordinate give 0.75 per step: 0.25 x 3, 1E-4 x 7500, -0.03 x -25.
  const Case cases[] = {{"1", 0.75}, {"0.25", 3}, {"0.75", 1}, {"1E-4", 7500}, {"-0.03", -25}};
  std::vector<double> values;
  for (int i = 0; i < 11; ++i) values.push_back(0.75 * (i - 4));
  qtest::TempDir dir;
  Spectrum s;
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yFactor);
    std::string block;
    for (int i = 0; i < 11; ++i) {
      char line[64];
      // Abscissas 1000 down to 0 in steps of 100 keep every one-point line in place, and %.10g
      // writes the stored ordinates exactly.
      std::snprintf(line, sizeof line, "%d %.10g\r\n", 1000 - 100 * i, c.stored * (i - 4));
      block += line;
    }
    std::string path = dir.file("y" + std::to_string(k++) + ".dx");
    qtest::writeBytes(path, jcampText(changed({{"YFACTOR", c.yFactor}}), block));
    qtest::UiCapture ui;
    // The spectrum loader runs both steps and returns 1 when the spectrum loads.
    ASSERT_EQ(s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS), 1);
    EXPECT_TRUE(ui.boxes().empty());
    ASSERT_EQ(s.GetSI(), 11);
    for (int i = 0; i < 11; ++i)
      EXPECT_NEAR(s.GetRealInt(i), values[static_cast<std::size_t>(i)], 1e-6) << "point " << i;
  }
}

// What a file claims to hold is checked against what it can hold before
// anything is sized from it: a small file that claims 200 million points is
// refused in the parameter step, so the loader never allocates for them; a
// DIFDUP block that holds a million points in a few kilobytes is read.
TEST(JcampRead, PointsThatTheFileCannotHold) {
  qtest::TempDir dir;
  Spectrum s;
  {
    // Fewer than 400 bytes claim 200 million points; the parameter step must refuse this before
    // anything is sized from it.
    std::string hostile = jcampText(changed({{"NPOINTS", "200000000"}}), "0 1 2 3\r\n");
    ASSERT_LT(hostile.size(), 400u);
    std::string path = dir.file("hostile.dx");
    qtest::writeBytes(path, hostile);
    qtest::UiCapture ui;
    EXPECT_EQ(s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS), 0);
    // The parameter step's box comes first, then the loader's own.
    EXPECT_EQ(boxCodes(ui), (std::vector<std::string>{code(103, 115), code(14, 16)}));
  }

  // A triangle of a million points: runs of 100000 points rising by 3 or
  // falling by 3, and a plateau.
  const long n = 1000000;
  std::vector<long long> y(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) {
    long run = i / 100000, k = i % 100000;
    // Runs 0, 2, 4, 6 and 8 rise by 3 from 0, runs 1, 3, 5 and 7 fall by 3 from 300000, and run 9
    // is a plateau at 7.
    y[static_cast<std::size_t>(i)] = run == 9 ? 7 : run % 2 == 0 ? 3 * k : 300000 - 3 * k;
  }
  const std::string block = encodeDifDup(y, 8);
  // Each run becomes a few DIF tokens with DUP counts, so a million points fit in under a
  // kilobyte. The parameter step must therefore judge NPOINTS by the ordinates the block holds,
  // not by its bytes.
  EXPECT_LT(block.size(), 1000u);
  const std::string million = std::to_string(n);
  const std::string last = std::to_string(n - 1);
  struct Case {
    const char* name;
    std::string nPoints;
    bool loads;
  };
  // n + 1 points are more than the block holds, so the parameter step refuses.
  const Case cases[] = {{"all points", million, true},
                        {"one point more than the block holds", std::to_string(n + 1), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.file("million.dx");
    qtest::writeBytes(path, jcampText(changed({{"NPOINTS", c.nPoints.c_str()},
                                               {"FIRSTX", last.c_str()},
                                               {"LASTX", "0"}}),
                                      block));
    qtest::UiCapture ui;
    int loaded = s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS);
    if (!c.loads) {
      EXPECT_EQ(loaded, 0);
      EXPECT_EQ(boxCodes(ui), (std::vector<std::string>{code(103, 115), code(14, 16)}));
      continue;
    }
    ASSERT_EQ(loaded, 1);
    EXPECT_TRUE(ui.boxes().empty());
    ASSERT_EQ(s.GetSI(), n);
    int differing = 0;
    // Only the first three differing points are reported, to keep the output short.
    for (long i = 0; i < n; ++i)
      if (s.GetRealInt(i) != static_cast<float>(y[static_cast<std::size_t>(i)]) && ++differing <= 3)
        ADD_FAILURE() << "point " << i << ": " << s.GetRealInt(i);
    EXPECT_EQ(differing, 0);
  }
}

// A path written with the other separator names the same file.
TEST(JcampRead, EitherSeparator) {
  qtest::TempDir dir;
  std::string path = dir.file("base.dx");
  qtest::writeBytes(path, jcampText(baseRecords()));
  std::string other = path;
  // Swaps whichever separator the temporary path uses for the other one.
  char from = other.find('/') != std::string::npos ? '/' : '\\';
  for (char& c : other)
    if (c == from) c = from == '/' ? '\\' : '/';
  EXPECT_EQ(NMRIsJCAMP(other.c_str()), 1);
  Read r = readFile(other);
  EXPECT_EQ(r.par, 0);
  EXPECT_EQ(r.read, 0);
  EXPECT_EQ(r.y, range(0, 11));
}

TEST(JcampRead, Refusals) {
  qtest::TempDir dir;
  std::string base = dir.file("base.dx");
  qtest::writeBytes(base, jcampText(baseRecords()));
  SPECINFO parsed;
  // Parsed once; each case below starts from a copy.
  ASSERT_EQ(NMRGetParJCAMP(base.c_str(), &parsed), 0);

  struct Case {
    const char* name;
    std::string text;                       // the file read; empty: the base file
    std::function<void(SPECINFO&)> adjust;  // changes to the parsed record
    bool realBuffer;
    int status;
    std::vector<std::string> boxes = {};
  };
  // The FID case sets its data format by hand. The complex cases show that the status for a
  // complex spectrum depends on whether a dimension bit is set. "fewer points than SI" spreads 12
  // points over the same axis, so the block's abscissas no longer sit on points.
  const Case cases[] = {
      {"FID", jcampText(changed({{"DATA TYPE", "NMR FID"}, {".ACQUISITION MODE", "SINGLE"}})),
       [](SPECINFO& s) { s.SetDataFormat(0x21); }, true, 118},
      {"complex 1D", "", [](SPECINFO& s) { s.SetDataFormat(DF_SPECTRUM | DF_COMPLEX | DF_1D); },
       true, 14},
      {"complex 2D", "", [](SPECINFO& s) { s.SetDataFormat(DF_SPECTRUM | DF_COMPLEX | DF_2D); },
       true, 14},
      {"complex without dimension bits", "",
       [](SPECINFO& s) { s.SetDataFormat(DF_SPECTRUM | DF_COMPLEX); }, true, 118},
      {"no real buffer", "", [](SPECINFO&) {}, false, 132},
      {"no XFACTOR", jcampText(changed({{"XFACTOR", nullptr}})), [](SPECINFO&) {}, true, 182},
      {"XFACTOR 0", jcampText(changed({{"XFACTOR", "0"}})), [](SPECINFO&) {}, true, 147},
      {"NTUPLES", jcampText(changed({{"DATA CLASS", "NTUPLES"}})), [](SPECINFO&) {}, true, 118},
      {"no DATA CLASS", jcampText(changed({{"DATA CLASS", nullptr}})), [](SPECINFO&) {}, true, 118},
      {"no XYDATA", jcampText(changed({{"XYDATA", nullptr}})), [](SPECINFO&) {}, true, 184},
      {"more points than SI", "", [](SPECINFO& s) { s.SetSI(10, 1); }, true, 152},
      // With 12 points the abscissas no longer fit: that is shown, and the
      // block is read as it is.
      {"fewer points than SI",
       "",
       [](SPECINFO& s) { s.SetSI(12, 1); },
       true,
       0,
       {code(143, 149)}},
  };
  int k = 0;
  for (const auto& c : cases) {
    std::string path = base;
    if (!c.text.empty()) {
      path = dir.file("read" + std::to_string(k++) + ".dx");
      qtest::writeBytes(path, c.text);
    }
    SPECINFO info = parsed;
    c.adjust(info);
    // 32 floats, more than any SI a case sets.
    std::vector<float> y(32, -1.0f);
    qtest::UiCapture ui;
    EXPECT_EQ(NMRReadJCAMP(path.c_str(), &info, c.realBuffer ? y.data() : nullptr, nullptr),
              c.status)
        << c.name;
    EXPECT_EQ(boxCodes(ui), c.boxes) << c.name;
  }
  std::vector<float> y(11);
  SPECINFO info = parsed;
  // A missing file, a null path and a null record, each with its own status.
  EXPECT_EQ(NMRReadJCAMP(dir.file("missing.dx").c_str(), &info, y.data(), nullptr), 114);
  EXPECT_EQ(NMRReadJCAMP(nullptr, &info, y.data(), nullptr), 256);
  EXPECT_EQ(NMRReadJCAMP(base.c_str(), nullptr, y.data(), nullptr), 257);
}

// Each failing file or memory operation of the parameters and of the data,
// through the dispatchers: the one box that the failure must give. Every
// record is looked for from the start of the file (a move to the start, the
// size, reads), the block is read from where its record ends; a lookup that
// cannot read the file is no missing record but the system's error.
TEST(JcampRead, EachFailingOperationGivesItsMessage) {
  struct Row {
    qtest::OperationMatch op;
    int status;
    const char* reason;
  };
  const Row parameterRows[] = {
      {{"open", nullptr, 0}, 114, "Error opening file!"},
      {{"seek", nullptr, 0}, 4183, "Invalid parameter!"},
      {{"size", nullptr, 0}, 4102, "Invalid handle!"},
      {{"read", nullptr, 0}, 4126, "Read fault!"},
  };
  const Row dataRows[] = {
      {{"heap", nullptr, 0}, 186, "Error in JCAMP-DX file: no memory available!"},
      {{"open", nullptr, 0}, 114, "Error opening file!"},
      {{"seek", nullptr, 0}, 4183, "Invalid parameter!"},
      {{"size", nullptr, 0}, 4102, "Invalid handle!"},
      {{"read", nullptr, 0}, 4126, "Read fault!"},
  };
  qtest::TempDir dir;
  const std::string path = dir.file("base.dx");
  qtest::writeBytes(path, jcampText(baseRecords()));
  SPECINFO parsed;
  // FF_JCAMP makes the dispatchers pick the JCAMP-DX reader.
  parsed.SetFormat(FF_JCAMP);
  ASSERT_EQ(NMRGetParJCAMP(path.c_str(), &parsed), 0);

  struct Stage {
    const char* name;
    const Row* rows;
    std::size_t count;
    int context;
    const char* contextText;
    std::function<int(std::vector<float>&)> run;
  } stages[] = {
      {"parameters", parameterRows, std::size(parameterRows), 103, "Error retrieving JCAMP-DX parameter!",
       [&](std::vector<float>&) {
         SPECINFO info;
         info.SetFormat(FF_JCAMP);
         return NMRGetParameters(nullptr, path.c_str(), &info);
       }},
      {"data", dataRows, std::size(dataRows), 113, "Error reading JCAMP-DX spectrum!",
       [&](std::vector<float>& y) {
         SPECINFO info = parsed;
         return NMRReadSpectrum(path.c_str(), &info, y.data(), nullptr);
       }},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.name);
    // Each stage runs one dispatcher. Its table maps every kind of failing operation to the status
    // and reason of the one box expected.
    const std::vector<Row> table(stage.rows, stage.rows + stage.count);
    std::vector<qtest::Operation> clean;
    {
      qtest::UiCapture ui;
      std::vector<float> y(11, -1.0f);
      // A plan that fails nothing records the operations of an unfailed run; that list sets how
      // many runs follow.
      qtest::FaultPlan counter(qtest::kFaultAll, 0);
      ASSERT_EQ(stage.run(y), 1);
      EXPECT_TRUE(ui.boxes().empty());
      clean = counter.operations();
    }
    std::set<const Row*> used;
    // Run n fails the nth operation of that list, so every operation the reader performs is failed
    // once.
    for (std::size_t n = 1; n <= clean.size(); ++n) {
      const qtest::Operation& op = clean[n - 1];
      SCOPED_TRACE("failing " + op.describe());
      const Row* expected = qtest::rowFor(table, op);
      ASSERT_NE(expected, nullptr) << "an operation the table does not know";
      used.insert(expected);
      qtest::UiCapture ui;
      std::vector<float> y(11, -1.0f);
      int result = -1;
      {
        qtest::FaultPlan plan(qtest::kFaultAll, static_cast<int>(n));
        result = stage.run(y);
        ASSERT_TRUE(plan.fired());
      }
      EXPECT_EQ(result, 0);
      // The dispatcher returns 0 and shows exactly one box. Its heading is the stage's context
      // with the row's status, followed by the stage's text and the row's reason.
      EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                {code(stage.context, expected->status), stage.contextText, expected->reason}}));
    }
    // Every row must match at least one operation, so the table holds no kind that the reader
    // never uses.
    EXPECT_EQ(used.size(), table.size()) << "a row of the table matched no operation";
  }
}

// Every prefix of a small file: a status, never a crash, and no success
// before the last data line is complete.
TEST(JcampRead, EveryPrefixOfAFile) {
  const std::string full = jcampText(baseRecords());
  // The prefix is complete once it holds the whole last data line, without its line end.
  const std::size_t complete = full.find("200HJT") + 6;
  qtest::TempDir dir;
  std::string path = dir.file("prefix.dx");
  for (std::size_t len = 0; len <= full.size(); ++len) {
    qtest::writeBytes(path, full.substr(0, len));
    qtest::UiCapture ui;
    int detected = NMRIsJCAMP(path.c_str());
    Read r = readFile(path);
    bool ok = r.par == 0 && r.read == 0;
    // An incomplete block is accepted only after a finding was shown.
    bool shown = !ui.boxes().empty();
    // Success needs the whole block or a finding shown.
    EXPECT_EQ(ok, len >= complete || shown)
        << "prefix " << len << " par " << r.par << " read " << r.read;
    if (ok && len >= complete) {
      EXPECT_EQ(r.y, range(0, 11)) << "prefix " << len;
    }
    // From DATA CLASS on, TITLE, JCAMP-DX and DATA TYPE are all in the prefix, which is what
    // detection needs.
    if (len >= full.find("##DATA CLASS")) {
      EXPECT_EQ(detected, 1) << "prefix " << len;
    }
    // A line cut inside its abscissa fails the x-sequence check.
    for (const auto& box : boxCodes(ui)) EXPECT_EQ(box, code(143, 149)) << "prefix " << len;
  }
}

// ---- detection ------------------------------------------------------------------------

TEST(JcampDetect, TitleVersionAndDataType) {
  struct Case {
    const char* name;
    std::string text;
    int expected;
  };
  const std::string tail = "##DATA TYPE=NMR SPECTRUM\r\n##END=\r\n";
  // Detection needs TITLE, an accepted version (4.24, 5.0, 5.00 and 5.01 pass here; 5 and 6.00 do
  // not) and an NMR DATA TYPE. A record inside a $$ comment does not count.
  const Case cases[] = {
      {"base", jcampText(baseRecords()), 1},
      {"FID", "##TITLE=t\r\n##JCAMP-DX=5.00\r\n##DATA TYPE=NMR FID\r\n", 1},
      {"version 4.24", "##TITLE=t\r\n##JCAMP-DX=4.24\r\n" + tail, 1},
      {"version 5.0 with comment", "##TITLE=t\r\n##JCAMP-DX=5.0 $$ Bruker\r\n" + tail, 1},
      {"label JCAMPDX", "##TITLE=t\r\n##JCAMPDX=5.01\r\n" + tail, 1},
      {"label written apart", "##title=t\r\n## jcamp_dx = 5.01\r\n## data type = nmr spectrum\r\n",
       1},
      {"no title", "##JCAMP-DX=5.01\r\n" + tail, 0},
      {"no version", "##TITLE=t\r\n" + tail, 0},
      {"version 6.00", "##TITLE=t\r\n##JCAMP-DX=6.00\r\n" + tail, 0},
      {"version 5", "##TITLE=t\r\n##JCAMP-DX=5\r\n" + tail, 0},
      {"no data type", "##TITLE=t\r\n##JCAMP-DX=5.01\r\n", 0},
      {"link", "##TITLE=t\r\n##JCAMP-DX=5.01\r\n##DATA TYPE=LINK\r\n##BLOCKS=2\r\n" + tail, 0},
      {"infrared", "##TITLE=t\r\n##JCAMP-DX=5.01\r\n##DATA TYPE=INFRARED SPECTRUM\r\n", 0},
      {"older header in a comment",
       "##TITLE=t\r\n##JCAMPDX=\t6.0\r\n$$ ##JCAMPDX= 5.0  $$ Bruker NMR JCAMP-DX V1.0\r\n" + tail,
       0},
      {"last record without line end", "##TITLE=t\r\n##JCAMP-DX=5.01\r\n##DATA TYPE=NMR SPECTRUM",
       1},
      {"empty file", "", 0},
  };
  qtest::TempDir dir;
  int k = 0;
  for (const auto& c : cases) {
    std::string path = dir.file("detect" + std::to_string(k++) + ".dx");
    qtest::writeBytes(path, c.text);
    EXPECT_EQ(NMRIsJCAMP(path.c_str()), c.expected) << c.name;
  }
  // A missing file or a null path is simply not detected.
  EXPECT_EQ(NMRIsJCAMP(dir.file("missing.dx").c_str()), 0);
  EXPECT_EQ(NMRIsJCAMP(nullptr), 0);
}

// ---- real files -------------------------------------------------------------------------

std::string jcampDir(const std::string& testdata) { return testdata + "/jcamp/"; }

struct RealCase {
  const char* file;  // under testdata/jcamp
  // 1 when NMRIsJCAMP accepts the file.
  int detected;
  int par;   // -1: not asked (the file is not detected)
  int read;  // -1: not asked
};

// Every file under the data folder appears here or in kNotedFiles. par is the parameter status and
// read the data status; -1 skips that step.
const RealCase kRealFiles[] = {
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/BRUKAFFN.DX", 1, 0, 0},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/BRUKPAC.DX", 1, 0, 0},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/BRUKSQZ.DX", 1, 0, 0},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/BRUKDIF.DX", 1, 0, 0},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TEST32.DX", 1, 0, 0},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TESTSPEC.DX", 1, 0, 0},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/BRUKNTUP.DX", 1, 168, -1},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TESTNTUP.DX", 1, 168, -1},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TESTFID.DX", 1, 168, -1},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/ISAS_CDX.DX", 0, 104, -1},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/SPECFILE.DX", 0, 104, -1},
    {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/DX-DIR.TXT", 0, 154, -1},
    {"nzhagen-jcamp__Lancashire_testdata/o01.jdx", 1, 0, 0},
    {"nzhagen-jcamp__Lancashire_testdata/o02.jdx", 1, 0, 0},
    {"nzhagen-jcamp__Lancashire_testdata/o03.jdx", 1, 0, 0},
    {"nzhagen-jcamp__Lancashire_testdata/o04.jdx", 1, 0, 0},
    {"nzhagen-jcamp__Lancashire_testdata/o05.jdx", 1, 0, 0},
    {"nzhagen-jcamp__Lancashire_testdata/fixdec2.jdx", 1, 0, 0},
    {"nzhagen-jcamp__Lancashire_testdata/o07.jdx", 1, 168, -1},
    {"nzhagen-jcamp__Lancashire_testdata/o10.jdx", 1, 168, -1},
    {"nzhagen-jcamp__Lancashire_testdata/ofid3.jdx", 1, 155, -1},
    {"nzhagen-jcamp__Lancashire_testdata/ofid4.jdx", 1, 155, -1},
    {"nzhagen-jcamp__Lancashire_testdata/pktab1.jdx", 0, 104, -1},
    {"cheminfo-jcampconverter/compression/jcamp-fix.dx", 1, 0, 0},
    {"cheminfo-jcampconverter/compression/jcamp-packed.dx", 1, 0, 0},
    {"cheminfo-jcampconverter/compression/jcamp-squeezed.dx", 1, 0, 0},
    {"cheminfo-jcampconverter/compression/jcamp-difdup.dx", 1, 0, 0},
    {"cheminfo-jcampconverter/ethylvinylether/1h.jdx", 1, 168, -1},
    {"cheminfo-jcampconverter/indometacin/1h.dx", 0, -1, -1},
    {"npm-jcamp-data-test-0.2.1/aspirin-1h.fid.dx", 0, -1, -1},
    {"npm-jcamp-data-test-0.2.1/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_JDX.jdx", 0, 104, -1},
    {"nzhagen-jcamp__misc/1HQuinine.jdx", 0, 154, -1},
    {"nzhagen-jcamp__misc/difdup_example.jdx", 0, 154, -1},
    {"nzhagen-jcamp__misc/ethanol_nmr.jdx", 0, 104, -1},
    {"NMRPy-nmrpy__spinsolve/nmr_fid.dx", 1, 168, -1},
};

TEST(JcampRealData, EveryFileIsReadOrRefused) {
  std::string testdata;
  QTEST_REQUIRE_TESTDATA(testdata);
  for (const auto& c : kRealFiles) {
    std::string path = jcampDir(testdata) + c.file;
    ASSERT_TRUE(qtest::fileExists(path)) << c.file;
    qtest::UiCapture ui;
    EXPECT_EQ(NMRIsJCAMP(path.c_str()), c.detected) << c.file;
    // Files whose parameter step is not asked are only detected.
    if (c.par < 0) continue;
    Read r = readFile(path);
    EXPECT_EQ(r.par, c.par) << c.file;
    if (c.read >= 0) {
      EXPECT_EQ(r.read, c.read) << c.file;
    }
    // No file shows a box, whether it is read or refused.
    EXPECT_TRUE(ui.boxes().empty()) << c.file;
  }
}

void listFiles(const std::string& folder, const std::string& prefix,
               std::vector<std::string>* out) {
  // Walks the folder, collecting file paths relative to the start with '/' between parts, and
  // skips SOURCE.txt and LICENSE.
  plat::FindData found;
  HANDLE h = plat::ops().findFirst((folder + "/*").c_str(), &found);
  // A folder that cannot be listed adds nothing.
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> dirs;
  do {
    std::string name = found.name;
    if (name == "." || name == "..") continue;
    if (found.attributes & plat::kAttrDirectory) {
      dirs.push_back(name);
    } else if (name != "SOURCE.txt" && name != "LICENSE") {
      out->push_back(prefix + name);
    }
  } while (plat::ops().findNext(h, &found));
  plat::ops().findClose(h);
  // Subfolders are walked after the folder's own files, once its search handle is closed.
  for (const auto& d : dirs) listFiles(folder + "/" + d, prefix + d + "/", out);
}

// Files that the collection's notes describe but that a copy of it may lack;
// each is checked when it is there. A Varian VNMR export (ppm, abscissas
// that are point numbers, one ordinate less than NPOINTS), NUTS exports in
// ppm, a JEOL file that numbers its abscissas from the last point, and
// MestReNova files of version 6.0. Values are the loaded ones, Y x YFACTOR.
struct NotedFile {
  const char* file;  // under testdata/jcamp
  int detected;
  std::vector<std::string> boxes;  // shown while it is loaded
  long si;
  double f1, f2;               // Hz
  std::vector<double> values;  // the first ones
};

// Observe frequencies that turn the ppm limits of the noted files into Hz.
const double kVarianSF = 299.9328561, kNutsSF = 300.149506;

// Entries with detected 0 only check that detection refuses them.
const NotedFile kNotedFiles[] = {
    {"cheminfo-jcampconverter/misc/varian.jdx", 1, {code(143, 149)}, 16385,
     16.089531599 * kVarianSF, -0.746542441 * kVarianSF, {-0.017865, 0.049202, 0.000141}},
    {"cheminfo-jcampconverter/misc/ib_01_01.jdx", 1, {}, 2153, 0.449892 * kNutsSF,
     3.9512 * kNutsSF, {9198.107286, 9222.890485, 8967.977581}},
    {"cheminfo-jcampconverter/misc/pa_01_01.jdx", 1, {}, 5288, 4.517287 * kNutsSF,
     8.8179 * kNutsSF, {17729.950977, 15715.976561, 16073.881653}},
    {"cheminfo-jcampconverter/jeol.dx", 1, {code(143, 149)}, 16384, 6037.9072694778,
     -1953.6127495766, {0.0, -0.001308, -0.004121}},
    {"cheminfo-jcampconverter/mestrec/jcamp-256.jdx", 0, {}, 0, 0, 0, {}},
    {"cheminfo-jcampconverter/mestrec/jcamp-difdup.jdx", 0, {}, 0, 0, 0, {}},
};

TEST(JcampRealData, FilesOfOtherWriters) {
  std::string testdata;
  QTEST_REQUIRE_TESTDATA(testdata);
  int present = 0;
  for (const auto& c : kNotedFiles) {
    std::string path = jcampDir(testdata) + c.file;
    // A file absent from this copy of the data is skipped.
    if (!qtest::fileExists(path)) continue;
    ++present;
    SCOPED_TRACE(c.file);
    EXPECT_EQ(NMRIsJCAMP(path.c_str()), c.detected);
    // Files that are not detected are not loaded.
    if (!c.detected) continue;
    Spectrum s;
    qtest::UiCapture ui;
    ASSERT_EQ(s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS), 1);
    EXPECT_EQ(boxCodes(ui), c.boxes);
    EXPECT_EQ(s.GetSI(), c.si);
    EXPECT_NEAR(s.GetF1(), c.f1, 1e-3 * std::fabs(c.f1) + 1e-3);
    // The last point's frequency, computed from the loaded limits as lastPoint does, must be
    // LASTX.
    EXPECT_NEAR(s.GetF1() - (c.si - 1) * (s.GetF1() - s.GetF2()) / c.si, c.f2,
                1e-3 * std::fabs(c.f2) + 1e-3)
        << "the last point lies at LASTX";
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(s.GetRealInt(static_cast<long>(i)), c.values[i], 1e-5 * std::fabs(c.values[i]) + 2e-6)
          << "point " << i;
  }
  // Reports a skip rather than a pass when none of the files was present.
  if (present == 0) GTEST_SKIP() << "none of the files of other writers is in this copy of the data";
}

TEST(JcampRealData, NoFileIsLeftOut) {
  std::string testdata;
  QTEST_REQUIRE_TESTDATA(testdata);
  std::vector<std::string> files;
  listFiles(testdata + "/jcamp", "", &files);
  EXPECT_FALSE(files.empty());
  for (const auto& f : files) {
    bool listed = false;
    // A file listed in either table counts.
    for (const auto& c : kRealFiles) listed = listed || f == c.file;
    for (const auto& c : kNotedFiles) listed = listed || f == c.file;
    EXPECT_TRUE(listed) << f << " is not in the table of real files";
  }
}

// One spectrum in several compressions: what each file says (NPOINTS,
// FIRSTX, LASTX, observe frequency, FIRSTY and the first ordinates of the
// AFFN form, as written in the files) and the same ordinates everywhere,
// each file's own YFACTOR applied, both to what the reader stores and by
// the loader of a spectrum.
struct SpectrumSet {
  const char* name;
  std::vector<std::pair<const char*, double>> files;  // file and its YFACTOR
  long nPoints;
  float firstX, lastX, sf;
  double firstY;                       // FIRSTY
  std::vector<double> firstOrdinates;  // of the first data line of the AFFN form
  double lastOrdinate;                 // of the last data line of the AFFN form
  double tolerance;                    // absolute, plus 1e-7 relative (float storage)
};

// For each file of a set: checks its parameters and the ordinates named in the set, then loads the
// same file as a spectrum. Its scaled ordinates are then compared with those of the set's first
// file.
void checkSameSpectrum(const std::string& testdata, const SpectrumSet& set) {
  std::vector<double> reference;
  for (const auto& file : set.files) {
    std::string path = jcampDir(testdata) + file.first;
    SCOPED_TRACE(std::string(set.name) + ": " + file.first);
    qtest::UiCapture ui;
    ASSERT_EQ(NMRIsJCAMP(path.c_str()), 1);
    Read r = readFile(path);
    ASSERT_EQ(r.par, 0);
    ASSERT_EQ(r.read, 0);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(r.info.GetSI(1), set.nPoints);
    EXPECT_FLOAT_EQ(r.info.GetF1(1), set.firstX);
    EXPECT_TRUE(lastPointAt(r.info, set.lastX));
    EXPECT_FLOAT_EQ(r.info.GetSF(1), set.sf);
    std::vector<double> scaled;
    // Raw ordinates times the file's YFACTOR, the values the file stands for.
    for (float v : r.y) scaled.push_back(v * file.second);
    auto matches = [&](double a, double b) {
      return std::fabs(a - b) <= set.tolerance + 1e-7 * std::fabs(b);
    };
    EXPECT_TRUE(matches(scaled[0], set.firstY)) << scaled[0] << " FIRSTY " << set.firstY;
    for (std::size_t i = 0; i < set.firstOrdinates.size(); ++i)
      EXPECT_TRUE(matches(scaled[i], set.firstOrdinates[i])) << "point " << i;
    EXPECT_TRUE(matches(scaled.back(), set.lastOrdinate)) << scaled.back();

    // Loaded as a spectrum, the file gives these values: its YFACTOR is
    // applied as the stored scale factor (in float arithmetic).
    Spectrum loaded;
    ASSERT_EQ(loaded.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS), 1);
    ASSERT_EQ(loaded.GetSI(), set.nPoints);
    int unlike = 0;
    for (long i = 0; i < set.nPoints; ++i) {
      double want = scaled[static_cast<std::size_t>(i)];
      // The loader applies YFACTOR in float arithmetic, so a relative 2.5e-7, about two float
      // steps, is allowed.
      double got = loaded.GetRealInt(i);
      if (std::fabs(got - want) > 2.5e-7 * std::fabs(want) && ++unlike <= 3)
        ADD_FAILURE() << "loaded point " << i << ": " << got << " against " << want;
    }
    EXPECT_EQ(unlike, 0);
    if (reference.empty()) {
      reference = scaled;
      continue;
    }
    int differing = 0;
    // Compared over the shorter length; a size difference alone is caught by the SI check above.
    for (std::size_t i = 0; i < scaled.size() && i < reference.size(); ++i)
      if (!matches(scaled[i], reference[i]) && ++differing <= 3)
        ADD_FAILURE() << "point " << i << ": " << scaled[i] << " against " << reference[i];
    EXPECT_EQ(differing, 0);
  }
}

TEST(JcampRealData, OneSpectrumInEveryCompression) {
  std::string testdata;
  QTEST_REQUIRE_TESTDATA(testdata);
  const std::string isas = "nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/";
  const std::string lanc = "nzhagen-jcamp__Lancashire_testdata/";
  const std::string chem = "cheminfo-jcampconverter/compression/";
  const std::vector<std::string> names = {
      isas + "BRUKAFFN.DX",     isas + "BRUKPAC.DX",        isas + "BRUKSQZ.DX",
      isas + "TEST32.DX",       isas + "BRUKDIF.DX",        isas + "TESTSPEC.DX",
      lanc + "o01.jdx",         lanc + "o02.jdx",           lanc + "o03.jdx",
      lanc + "o04.jdx",         lanc + "o05.jdx",           chem + "jcamp-fix.dx",
      chem + "jcamp-packed.dx", chem + "jcamp-squeezed.dx", chem + "jcamp-difdup.dx"};
  // Returns a pointer into names, which outlives sets.
  auto n = [&](int i) { return names[static_cast<std::size_t>(i)].c_str(); };
  // Tolerance 0 holds for the sets of integer ordinates. The 16-bit set allows 1 because the
  // second file's ordinates are scaled by its YFACTOR. The 1H set with fractional values allows
  // 1e-5.
  const SpectrumSet sets[] = {
      {"ISAS 13C, 32-bit",
       {{n(0), 1}, {n(1), 1}, {n(2), 1}, {n(3), 1}},
       16384,
       24038.5f,
       0,
       100.4f,
       2259260,
       {2259260, -5242968, -7176216, -1616072},
       1505988,
       0},
      // BRUKDIF holds the 16-bit ordinates of TESTSPEC times its YFACTOR.
      {"ISAS 13C, 16-bit",
       {{n(4), 1}, {n(5), 29670.15003}},
       16384,
       24038.5f,
       0,
       100.4f,
       2254931,
       {2254931, -5251616, -7180176},
       1513177,
       1},
      {"Lancashire 1H",
       {{n(6), 1.267406}, {n(7), 1.267406}, {n(8), 1.267406}, {n(9), 1.267406}, {n(10), 1.267406}},
       8192,
       2391.297363f,
       -402.202637f,
       200.136f,
       46.894020,
       {46.894022, -2.534812, -2.534812, 2.534812},
       -1.267406,
       1e-5},
      {"cheminfo 1H",
       {{n(11), 1}, {n(12), 1}, {n(13), 1}, {n(14), 1}},
       16384,
       5592.84116331095f,
       0,
       400.1321303162f,
       -10247,
       {-10247, 1201, -5196, 7245},
       14967,
       0},
  };
  for (const auto& set : sets) checkSameSpectrum(testdata, set);
}

TEST(JcampRealData, FixedWidthFieldsThatRunTogether) {
  std::string testdata;
  QTEST_REQUIRE_TESTDATA(testdata);
  Read r = readFile(jcampDir(testdata) + "nzhagen-jcamp__Lancashire_testdata/fixdec2.jdx");
  ASSERT_EQ(r.par, 0);
  ASSERT_EQ(r.read, 0);
  EXPECT_EQ(r.info.GetSI(1), 8192);
  EXPECT_FLOAT_EQ(r.info.GetF1(1), 2429.951f);
  EXPECT_TRUE(lastPointAt(r.info, -160.815));
  // "2429.9-424052-1751858-1820561..." and the last line "-160.45 1093967 1226589".
  EXPECT_EQ(r.y[0], -424052);
  // Each value starts with its sign, so the signs alone separate fields that are written without
  // blanks.
  EXPECT_EQ(r.y[1], -1751858);
  EXPECT_EQ(r.y[2], -1820561);
  EXPECT_EQ(r.y[8190], 1093967);
  EXPECT_EQ(r.y[8191], 1226589);
  EXPECT_NEAR(r.y[0] * 9.5367E-7, -0.4044, 1e-4);  // FIRSTY
}

// The block decoder on blocks of files that are not NMR spectra: a bare
// DIFDUP block, and an infrared block whose last line fails its Y check and
// whose abscissas drift by more than half a point from its 902nd point on.
TEST(JcampRealData, BlocksOfOtherFiles) {
  std::string testdata;
  QTEST_REQUIRE_TESTDATA(testdata);
  struct Case {
    const char* file;
    float firstX, lastX;
    long nPoints;
    float xFactor, yFactor;
    std::vector<std::string> boxes;
    double firstY, lastY;  // FIRSTY, and the last line's value, both times YFACTOR
  };
  // Blocks of files that the parameter step refuses, decoded directly with the limits, factors and
  // counts their records state.
  const Case cases[] = {
      {"nzhagen-jcamp__misc/difdup_example.jdx", 4, 56, 53, 1, 0.1f, {}, 0, 12.8},
      {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/SPECFILE.DX",
       400,
       4000,
       1801,
       0.125f,
       0.00312499f,
       {code(143, 149), code(143, 151)},
       97.7404,
       0},
  };
  for (const auto& c : cases) {
    plat::File f = openForReading(jcampDir(testdata) + c.file);
    ASSERT_TRUE(f.ok()) << c.file;
    char line[300];
    // Reads lines up to and including the XYDATA record, so the decoder starts at the first data
    // line.
    while (CVlgets(line, sizeof line, f.get()) && std::strncmp(line, "##XYDATA", 8) != 0) {
    }
    std::vector<float> y(static_cast<std::size_t>(c.nPoints), -12345.0f);
    qtest::UiCapture ui;
    EXPECT_EQ(Jcamp_evalXYBlock(f.get(), y.data(), c.firstX, c.lastX, c.nPoints, c.xFactor,
                                c.yFactor, 0, 1),
              0u)
        << c.file;
    EXPECT_EQ(boxCodes(ui), c.boxes) << c.file;
    // The decoder has applied yFactor, so the first point is compared with FIRSTY directly.
    EXPECT_NEAR(y.front(), c.firstY, 0.01) << c.file;
    EXPECT_NEAR(y.back(), c.lastY, 1e-5) << c.file;
    // The block ended with the file's last line, its ##END= record.
    EXPECT_EQ(CVlgets(line, sizeof line, f.get()), nullptr) << c.file;
  }
}

// Prefixes of a real file, every 29th byte and every byte around its
// XYDATA record and its last data line.
TEST(JcampRealData, PrefixesOfARealFile) {
  std::string testdata;
  QTEST_REQUIRE_TESTDATA(testdata);
  std::string full =
      qtest::readBytes(jcampDir(testdata) + "nzhagen-jcamp__Lancashire_testdata/o05.jdx");
  ASSERT_FALSE(full.empty());
  const std::size_t xydata = full.find("##XYDATA");
  const std::size_t end = full.find("##END");
  ASSERT_NE(end, std::string::npos);
  // The start of the last data line. The search starts two bytes before "##END" so it passes over
  // the newline that ends that line.
  const std::size_t lastLine = full.rfind('\n', end - 2) + 1;
  qtest::TempDir dir;
  std::string path = dir.file("o05.jdx");
  for (std::size_t len = 0; len <= full.size(); ++len) {
    // Prefixes are tried byte by byte within 40 bytes of the XYDATA record, and from 4 bytes
    // before the last data line to 8 bytes past the END record.
    bool inWindow =
        (len + 40 > xydata && len < xydata + 40) || (len + 4 > lastLine && len < end + 8);
    // Elsewhere only every 29th prefix is tried, plus always the whole file.
    if (len % 29 != 0 && !inWindow && len != full.size()) continue;
    qtest::writeBytes(path, full.substr(0, len));
    qtest::UiCapture ui;
    Read r = readFile(path);
    bool ok = r.par == 0 && r.read == 0;
    // A prefix ending before the last data line lacks points: it may fail or succeed with a
    // finding, but it must not succeed silently.
    if (len + 1 < lastLine) {
      EXPECT_FALSE(ok && ui.boxes().empty()) << "prefix " << len;
    }
    // From "##END" on, the data are complete and the file must load.
    if (len >= end) {
      EXPECT_TRUE(ok) << "prefix " << len << " par " << r.par << " read " << r.read;
    }
  }
}

}  // namespace
