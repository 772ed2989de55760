// The parameter-file scanners: loading a file, lines and keys, Bruker-style
// and key=value lookups, binary WinNMR records, JCAMP-DX labels and label
// lines.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/scan_internal.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/module_names.h"
#include "winutil/platform/platform.h"

namespace {

// Keyword identifiers of Convera's table.
constexpr int kAqMod = 1000, kBytordA = 1001, kDecim = 1002, kDspfvs = 1003, kGrpdly = 1004,
              kNC = 1005, kNucleus = 1006, kSFO1 = 1007, kSWh = 1008, kTD = 1009, kBytordP = 1010,
              kNCproc = 1011, kOffset = 1012, kSI = 1013, kXDIM = 1014, kCh1 = 1020, kSw = 1022,
              kDatatype = 1023, kDomain1 = 1024, kNoSuchText = 4000;

// A copy of `bytes` in a heap block of exactly that size, so that a read
// past its end is caught; `shift` moves it off the allocator's alignment.
class Exact {
 public:
  // Allocates bytes.size() + shift bytes and copies the text at offset shift, so the text always
  // ends on the block's last byte. For example, five bytes with shift 3 give an eight-byte block
  // whose data starts at block + 3, and a read at data() + 5 falls just past the block.
  explicit Exact(const std::string& bytes, std::size_t shift = 0)
      : block_(new char[bytes.size() + shift]), size_(static_cast<long>(bytes.size())) {
    // An empty text with shift 0 gives a zero-byte block, so nothing is copied and data() must not
    // be read at all.
    if (!bytes.empty()) std::memcpy(block_.get() + shift, bytes.data(), bytes.size());
    data_ = block_.get() + shift;
  }
  const char* data() const { return data_; }
  long size() const { return size_; }

 private:
  // Owns the whole allocation, padding included. data_ points into it and is valid only while this
  // object lives.
  std::unique_ptr<char[]> block_;
  const char* data_;
  // Kept as long because every scanner under test takes its length as a long.
  long size_;
};

// The tests detect a failed open by comparing the result with INVALID_HANDLE_VALUE. Read-write
// sharing lets the test helpers keep writing files that are open here.
HANDLE openForReading(const std::string& path) {
  return plat::openFile(path.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                        plat::Disposition::OpenExisting);
}

// For "TD" this gives "##$TD=", the six characters that SearchUnixPar's result must directly
// follow.
std::string key(const char* name) { return std::string("##$") + name + "="; }

// Each line tests a distinct rule. The SFO1 line ends in CR LF. ##$SW= comes before ##$SW_h= and
// ##$NC_proc= before ##$NC=, so a prefix match would pick the wrong line. A blank line sits in the
// middle. NUCLEUS has no digits. The TD value runs to the end of the buffer.
const char kAcqus[] =
    "##TITLE= Parameter file, XWIN-NMR\n"
    "##$AQ_mod= 3\n"
    "##$BYTORDA= 1\n"
    "##$DECIM= 32\n"
    "##$DSPFVS= 12\n"
    "##$GRPDLY= -1\n"
    "##$NC_proc= 5\n"
    "##$NC= -2\n"
    "##$NUCLEUS= <off>\n"
    "##$SFO1= 400.131880611\r\n"
    "##$SW= 20\n"
    "##$SW_h= 8000\n"
    "\n"
    "##$BYTORDP= 0\n"
    "##$TD= 16384";  // no final line feed

// The expected outcome of one lookup. value is what all three readers must leave after casting to
// their own type, and it is 0 for a missing key because the readers clear their output.
struct UxRow {
  int id;
  const char* name;
  bool found;
  double value;
};

// OFFSET, SI and XDIM are absent from kAcqus and expect 0 and not found. NUCLEUS is found but
// reads as 0 because "<off>" has no digits. SW has no row; it is checked through Search below.
const UxRow kAcqusRows[] = {
    {kAqMod, "AQ_mod", true, 3},      {kBytordA, "BYTORDA", true, 1},
    {kDecim, "DECIM", true, 32},      {kDspfvs, "DSPFVS", true, 12},
    {kGrpdly, "GRPDLY", true, -1},    {kNC, "NC", true, -2},
    {kNCproc, "NC_proc", true, 5},    {kNucleus, "NUCLEUS", true, 0},
    {kSFO1, "SFO1", true, 400.131880611}, {kSWh, "SW_h", true, 8000},
    {kBytordP, "BYTORDP", true, 0},   {kTD, "TD", true, 16384},
    {kOffset, "OFFSET", false, 0},    {kSI, "SI", false, 0},
    {kXDIM, "XDIM", false, 0},
};

// Every output starts at 99, so both a value that was written and one that was cleared can be told
// from one left untouched.
TEST(ScanBruker, LookupsOfAnAcqusBuffer) {
  qtest::UiCapture ui;
  // sizeof kAcqus - 1 drops the array's terminating NUL, so the buffer ends right after "16384". A
  // scanner that reads for a terminator then runs past the Exact block.
  Exact buf(std::string(kAcqus, sizeof kAcqus - 1));
  for (const UxRow& r : kAcqusRows) {
    long l = 99;
    float f = 99.0f;
    double d = 99.0;
    // The three readers return 1 for a key that was found and 0 otherwise.
    EXPECT_EQ(ReadUXNMRLong(buf.data(), buf.size(), r.id, &l), r.found ? 1 : 0) << r.name;
    EXPECT_EQ(ReadUXNMRFloat(buf.data(), buf.size(), r.id, &f), r.found ? 1 : 0) << r.name;
    EXPECT_EQ(ReadUXNMRDouble(buf.data(), buf.size(), r.id, &d), r.found ? 1 : 0) << r.name;
    EXPECT_EQ(l, static_cast<long>(r.value)) << r.name;
    // The float reader must give the same rounding as converting the double value. For SFO1 that
    // is 400.131880611 rounded to float.
    EXPECT_EQ(f, static_cast<float>(r.value)) << r.name;
    EXPECT_EQ(d, r.value) << r.name;
    // SearchUnixPar returns the position just after the key's '='. Stepping back by the key's
    // length must therefore spell the key, for example at - 6 reads "##$TD=" for TD.
    const char* at = SearchUnixPar(r.id, buf.data(), buf.size());
    if (r.found) {
      ASSERT_NE(at, nullptr) << r.name;
      EXPECT_EQ(std::string(at - key(r.name).size(), key(r.name).size()), key(r.name)) << r.name;
    } else {
      EXPECT_EQ(at, nullptr) << r.name;
    }
  }
  // ##$SW= is a line of its own, not the start of ##$SW_h=.
  const char* sw = Search("##$SW=", buf.data(), buf.size());
  // Search returns the position after "##$SW=", so the next four bytes must be " 20\n" and not the
  // start of the SW_h line.
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(std::strncmp(sw, " 20\n", 4), 0);
  // An identifier with no text in the table yields no position at all.
  EXPECT_EQ(SearchUnixPar(kNoSuchText, buf.data(), buf.size()), nullptr);
  // UiCapture records message boxes shown while it lives. A lookup that finds nothing must not
  // show one.
  EXPECT_TRUE(ui.boxes().empty()) << "a missing parameter is not reported";
}

// The key counts only at the very start of the buffer or right after a line feed. It matches
// case-sensitively and includes its '='. The number after it is parsed across whitespace, line
// feeds included, and clamps to the 32-bit range.
TEST(ScanBruker, KeyMustStartTheLine) {
  struct Case {
    const char* name;
    std::string text;
    bool found;
    long value;
  };
  // "without =" also checks that ##$TDX= is not taken for ##$TD=. "no digits" and "just the key at
  // the end" are found yet read as 0. The two saturating rows expect exactly INT32_MAX and
  // INT32_MIN.
  const Case cases[] = {
      {"indented", "  ##$TD= 5\n", false, 0},
      {"inside a line", "x##$TD= 5\n", false, 0},
      {"lower case", "##$td= 5\n", false, 0},
      {"without =", "##$TD 5\n##$TDX= 9\n", false, 0},
      {"after a blank line", "##$SI= 4\n\n##$TD= 7\n", true, 7},
      {"after several blank lines", "\n\n\n##$TD= 8", true, 8},
      {"CR LF lines", "##$SI= 4\r\n##$TD= 9\r\n", true, 9},
      {"first of two", "##$TD= 1\n##$TD= 2\n", true, 1},
      {"value on the next line", "##$TD=\n12\n", true, 12},
      {"no digits", "##$TD= (0..1)\n", true, 0},
      {"just the key at the end", "##$TD=", true, 0},
      {"saturates at 32 bits", "##$TD= 99999999999\n", true, 2147483647L},
      {"saturates below", "##$TD= -99999999999\n", true, -2147483647L - 1},
  };
  // Each case gets its own exact-size buffer, so a value that ends the buffer is read without
  // running past it.
  for (const Case& c : cases) {
    Exact buf(c.text);
    long v = 99;
    EXPECT_EQ(ReadUXNMRLong(buf.data(), buf.size(), kTD, &v), c.found ? 1 : 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
}

// A long line is examined in segments of 199 characters, and a key is found only where a segment
// or a line begins. With 199 x's the key starts the second segment, at offset 199. With 398 y's it
// starts the third. With 195 x's the key straddles offsets 195 to 200 and is missed.
TEST(ScanBruker, LongLinesAreExaminedIn199CharacterSegments) {
  struct Case {
    const char* name;
    std::string text;
    bool found;
    long value;
  };
  // "line feed right after a full segment" puts the line feed at offset 199, so the key at 200
  // starts a real line. "key inside a segment" puts the key at offset 10 with no line feed before
  // it, so it is not found.
  const Case cases[] = {
      {"key opens the second segment", std::string(199, 'x') + "##$TD= 5\n", true, 5},
      {"key opens the third segment", std::string(398, 'y') + "##$TD= 6", true, 6},
      {"key across a segment boundary", std::string(195, 'x') + "##$TD= 7\n", false, 0},
      {"line feed right after a full segment", std::string(199, 'x') + "\n##$TD= 8\n", true, 8},
      {"key inside a segment", std::string(10, 'x') + "##$TD= 9\n", false, 0},
  };
  for (const Case& c : cases) {
    Exact buf(c.text);
    long v = 99;
    EXPECT_EQ(ReadUXNMRLong(buf.data(), buf.size(), kTD, &v), c.found ? 1 : 0) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  // A key longer than any examined line is never found.
  std::string longKey(200, 'k');
  // A 200-character key cannot fit in one 199-character segment, so Search fails even though the
  // key starts the buffer.
  Exact buf(longKey + "\n");
  EXPECT_EQ(Search(longKey.c_str(), buf.data(), buf.size()), nullptr);
}

// Cuts kAcqus at every length from 0 to the whole buffer. For each cut, the test works out
// independently whether each key starts a line and checks that all three readers agree. Every cut
// gets an exact-size block, so any read past the end is caught.
TEST(ScanBruker, EveryPrefixOfAnAcqusBuffer) {
  const std::string full(kAcqus, sizeof kAcqus - 1);
  for (std::size_t n = 0; n <= full.size(); ++n) {
    const std::string prefix = full.substr(0, n);
    Exact buf(prefix);
    for (const UxRow& r : kAcqusRows) {
      const std::string k = key(r.name);
      // This mirrors the rule under test: the first occurrence at offset 0 or right after '\n'. An
      // occurrence inside a line is skipped and the search goes on.
      std::size_t at = std::string::npos;  // the first occurrence that starts a line
      for (std::size_t from = 0; (from = prefix.find(k, from)) != std::string::npos; ++from) {
        if (from == 0 || prefix[from - 1] == '\n') {
          at = from;
          break;
        }
      }
      bool present = at != std::string::npos;
      long l = 99;
      float f = 99.0f;
      double d = 99.0;
      ASSERT_EQ(ReadUXNMRLong(buf.data(), buf.size(), r.id, &l), present ? 1 : 0) << r.name << " in " << n;
      ASSERT_EQ(ReadUXNMRFloat(buf.data(), buf.size(), r.id, &f), present ? 1 : 0) << r.name << " in " << n;
      ASSERT_EQ(ReadUXNMRDouble(buf.data(), buf.size(), r.id, &d), present ? 1 : 0) << r.name << " in " << n;
      // A cut value can parse to a different number, for example "163" instead of 16384. The value
      // is therefore compared only when the key's line is complete, or when the whole buffer is
      // present. The latter is the only case for TD, which has no line feed.
      bool wholeLine = present && prefix.find('\n', at) != std::string::npos;
      if (wholeLine || n == full.size()) {
        EXPECT_EQ(d, r.value) << r.name << " in " << n;
      }
      // A key missing from the cut must leave the double output cleared to 0, not at its starting
      // 99.
      if (!present) {
        EXPECT_EQ(d, 0.0) << r.name << " in " << n;
      }
    }
  }
}

TEST(ScanBruker, RealAcquisitionAndProcessingFiles) {
  std::string dir;
  // Sets dir to the test-data root. Everything below depends on files found there.
  QTEST_REQUIRE_TESTDATA(dir);
  // 31P, XWIN-NMR 2.6; the values are those written in the files.
  std::string exp = dir + "/bruker/NMRPy-nmrpy/bruker2/2/";
  long length = 0;
  char* acqus = NMRAllocRead(openForReading(exp + "acqus"), &length);
  ASSERT_NE(acqus, nullptr) << exp << "acqus";
  EXPECT_EQ(acqus[length], 0);
  long l = 0;
  float f = 0;
  double d = 0;
  EXPECT_EQ(ReadUXNMRLong(acqus, length, kTD, &l), 1);
  EXPECT_EQ(l, 17542);
  EXPECT_EQ(ReadUXNMRLong(acqus, length, kDecim, &l), 1);
  EXPECT_EQ(l, 12);
  EXPECT_EQ(ReadUXNMRLong(acqus, length, kDspfvs, &l), 1);
  EXPECT_EQ(l, 10);
  EXPECT_EQ(ReadUXNMRLong(acqus, length, kBytordA, &l), 1);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(ReadUXNMRLong(acqus, length, kAqMod, &l), 1);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(ReadUXNMRFloat(acqus, length, kNC, &f), 1);
  EXPECT_EQ(f, -1.0f);
  EXPECT_EQ(ReadUXNMRDouble(acqus, length, kSWh, &d), 1);
  EXPECT_EQ(d, 14619.8830409357);
  EXPECT_EQ(ReadUXNMRDouble(acqus, length, kSFO1, &d), 1);
  EXPECT_EQ(d, 242.937185);
  EXPECT_EQ(ReadUXNMRLong(acqus, length, kNucleus, &l), 1);
  EXPECT_EQ(l, 0) << "NUCLEUS is <off>";
  // A missing key returns 0 even in a real file with many other lines.
  EXPECT_EQ(ReadUXNMRFloat(acqus, length, kGrpdly, &f), 0) << "this file has no GRPDLY";
  // SW has no identifier in kAcqusRows, so its text is found by key, and strtod parses the value
  // right after it.
  const char* sw = Search("##$SW=", acqus, length);
  ASSERT_NE(sw, nullptr);
  EXPECT_EQ(std::strtod(sw, nullptr), 60.1796840649803);
  // Buffers from NMRAllocRead are released with NMRFreeBuffer. length is reused for the next load.
  NMRFreeBuffer(acqus);

  char* procs = NMRAllocRead(openForReading(exp + "pdata/1/procs"), &length);
  ASSERT_NE(procs, nullptr);
  EXPECT_EQ(ReadUXNMRLong(procs, length, kSI, &l), 1);
  EXPECT_EQ(l, 65536);
  EXPECT_EQ(ReadUXNMRLong(procs, length, kXDIM, &l), 1);
  EXPECT_EQ(l, 8192);
  EXPECT_EQ(ReadUXNMRLong(procs, length, kBytordP, &l), 1);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(ReadUXNMRFloat(procs, length, kOffset, &f), 1);
  EXPECT_EQ(f, 31.47019f);
  EXPECT_EQ(ReadUXNMRFloat(procs, length, kNCproc, &f), 1);
  EXPECT_EQ(f, -2.0f);
  NMRFreeBuffer(procs);
}

// ---- key=value lines -------------------------------------------------------------------

TEST(ScanKeyValue, SpinsightStyleLookups) {
  // "xdatatype=9" comes before "datatype=3". A match inside a line would therefore read 9, while
  // the expected 3 proves the key must start its line.
  Exact buf(std::string("sweep=12.5\nsw=50.0\n\nch1=2\ndomain1= 1\nxdatatype=9\ndatatype=3"));
  long l = 99;
  double d = 99;
  EXPECT_EQ(ReadParDouble(buf.data(), buf.size(), kSw, &d), 1);
  EXPECT_EQ(d, 50.0) << "sw= must not match sweep=";
  EXPECT_EQ(ReadParLong(buf.data(), buf.size(), kCh1, &l), 1);
  EXPECT_EQ(l, 2);
  EXPECT_EQ(ReadParLong(buf.data(), buf.size(), kDomain1, &l), 1);
  EXPECT_EQ(l, 1);
  EXPECT_EQ(ReadParLong(buf.data(), buf.size(), kDatatype, &l), 1);
  EXPECT_EQ(l, 3) << "the key must start the line; the last line has no line feed";
  // The long output is cleared to 0 when the key is missing.
  EXPECT_EQ(ReadParLong(buf.data(), buf.size(), kNoSuchText, &l), 0);
  EXPECT_EQ(l, 0);

  Exact only(std::string("sweep=12.5\n"));
  d = 99;
  // With only "sweep=" present, "sw=" must not be found, and the double is cleared.
  EXPECT_EQ(ReadParDouble(only.data(), only.size(), kSw, &d), 0);
  EXPECT_EQ(d, 0.0);
}

TEST(ScanKeyValue, SearchPointsAfterTheKey) {
  Exact buf(std::string("alpha=1\n\nbeta=2\ngamma"));
  const char* b = Search("beta=", buf.data(), buf.size());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b, buf.data() + 14);
  const char* g = Search("gamma", buf.data(), buf.size());
  // A key that ends the buffer yields the end pointer. Callers must then read nothing further.
  EXPECT_EQ(g, buf.data() + buf.size()) << "a key that ends the buffer is found";
  EXPECT_EQ(Search("gammas", buf.data(), buf.size()), nullptr);
  EXPECT_EQ(Search("alpha=", buf.data(), 0), nullptr);
  // Nine bytes cover only "alpha=1\n\n", so "beta=" at offset 9 lies outside the search.
  EXPECT_EQ(Search("beta=", buf.data(), 9), nullptr) << "only `length` bytes are searched";
}

// GetLine copies up to, but not including, the line feed. It stops at remaining or at outSize - 1
// so the copy can be NUL-terminated. It returns the number of characters copied, yet gives 1 when
// none were copied, as the empty-line, no-remaining and out-size-1 rows show.
TEST(ScanKeyValue, GetLineCases) {
  struct Case {
    const char* name;
    std::string in;
    long remaining;
    long outSize;
    const char* out;
    long result;
  };
  const Case cases[] = {
      {"line", "abc\ndef", 7, 200, "abc", 3},
      {"empty line", "\nabc", 4, 200, "", 1},
      {"one character", "a\nb", 3, 200, "a", 1},
      {"carriage return kept", "ab\r\ncd", 6, 200, "ab\r", 3},
      {"remaining ends it", "abcdef", 2, 200, "ab", 2},
      {"no remaining", "abc", 0, 200, "", 1},
      {"out size ends it", "abcdef\n", 7, 3, "ab", 2},
      {"out size 1", "abc", 3, 1, "", 1},
      {"no line feed", "xyz", 3, 200, "xyz", 3},
  };
  qtest::UiCapture ui;
  for (const Case& c : cases) {
    Exact buf(c.in);
    // The output is prefilled with '#', so EXPECT_STREQ also proves a terminator was written right
    // after the copied text.
    std::vector<char> out(static_cast<std::size_t>(c.outSize), '#');
    EXPECT_EQ(GetLine(out.data(), c.outSize, buf.data(), c.remaining), c.result) << c.name;
    EXPECT_STREQ(out.data(), c.out) << c.name;
  }
  EXPECT_TRUE(ui.boxes().empty());
}

// ---- unusable arguments ------------------------------------------------------------------

TEST(ScanArguments, UnusableBuffersAreReportedOnce) {
  // Static so the lambdas below can use it and its contents outlive every call. n leaves out the
  // terminating NUL.
  static char text[] = "##$TD= 5\n";
  const long n = sizeof text - 1;
  struct Case {
    const char* name;
    // Wrapping each call in a std::function returning long lets one loop check every scanner's
    // result, whatever its return type.
    std::function<long()> call;
  };
  long l = 99;
  float f = 99;
  double d = 99;
  char line[16];
  // Each case passes exactly one unusable argument: a null pointer, a negative count or a zero out
  // size. The rest are valid, so the single refusal comes from that argument.
  const Case cases[] = {
      {"GetLine null buffer", [&] { return GetLine(line, sizeof line, nullptr, 5); }},
      {"GetLine negative remaining", [&] { return GetLine(line, sizeof line, text, -1); }},
      {"GetLine null out", [&] { return GetLine(nullptr, 16, text, n); }},
      {"GetLine out size 0", [&] { return GetLine(line, 0, text, n); }},
      {"Search null buffer", [&] { return Search("##$TD=", nullptr, n) ? 1L : 0L; }},
      {"Search null key", [&] { return Search(nullptr, text, n) ? 1L : 0L; }},
      {"Search negative length", [&] { return Search("##$TD=", text, -5) ? 1L : 0L; }},
      {"SearchUnixPar null buffer", [&] { return SearchUnixPar(kTD, nullptr, n) ? 1L : 0L; }},
      {"ReadParLong", [&] { return static_cast<long>(ReadParLong(nullptr, n, kCh1, &l)); }},
      {"ReadParDouble", [&] { return static_cast<long>(ReadParDouble(nullptr, n, kSw, &d)); }},
      {"ReadUXNMRLong", [&] { return static_cast<long>(ReadUXNMRLong(nullptr, n, kTD, &l)); }},
      {"ReadUXNMRFloat", [&] { return static_cast<long>(ReadUXNMRFloat(nullptr, n, kNC, &f)); }},
      {"ReadUXNMRDouble", [&] { return static_cast<long>(ReadUXNMRDouble(nullptr, n, kSWh, &d)); }},
      {"ReadUXNMRLong negative length", [&] { return static_cast<long>(ReadUXNMRLong(text, -1, kTD, &l)); }},
      {"ReadUXNMRLong null out", [&] { return static_cast<long>(ReadUXNMRLong(text, n, kTD, nullptr)); }},
      {"ReadWinNMRLong", [&] { return static_cast<long>(ReadWinNMRLong(nullptr, 56, kTD, &l)); }},
      {"ReadWinNMRFloat", [&] { return static_cast<long>(ReadWinNMRFloat(nullptr, 56, kNC, &f)); }},
      {"ReadWinNMRDouble", [&] { return static_cast<long>(ReadWinNMRDouble(nullptr, 56, kSFO1, &d)); }},
      {"ReadWinNMRDouble null out", [&] { return static_cast<long>(ReadWinNMRDouble(text, n, kSFO1, nullptr)); }},
  };
  // The message box caption must be the name of the module returned by ConveraModule, as
  // qtest::moduleName gives it.
  const std::string convera = qtest::moduleName(ConveraModule());
  for (const Case& c : cases) {
    qtest::UiCapture ui;
    l = 99;
    f = 99;
    d = 99;
    // Every refused call returns 0 and shows exactly one box with the same three lines, whatever
    // argument was wrong.
    EXPECT_EQ(c.call(), 0) << c.name;
    ASSERT_EQ(ui.boxes().size(), 1u) << c.name;
    EXPECT_EQ(ui.boxes()[0].caption, convera) << c.name;
    auto lines = ui.boxes()[0].lines();
    ASSERT_EQ(lines.size(), 3u) << c.name;
    EXPECT_EQ(lines[0], "Error: 256 - Code: 257") << c.name;
    EXPECT_EQ(lines[1], "Call with invalid argument!") << c.name;
    EXPECT_EQ(lines[2], "Invalid data pointer!") << c.name;
    // Outputs are reset to 99 before each case. A call may clear an output it can reach, but must
    // never write any other value there.
    EXPECT_TRUE(l == 0 || l == 99) << c.name;  // an output that can be written is cleared
  }
  // The outputs of the lookups are cleared before the buffer is refused.
  qtest::UiCapture ui;
  // The lookups clear their output first and only then refuse the null buffer. A caller that
  // ignores the result therefore sees 0, not a stale value.
  l = 99;
  ReadUXNMRLong(nullptr, n, kTD, &l);
  EXPECT_EQ(l, 0);
  d = 99;
  ReadWinNMRDouble(nullptr, 56, kSFO1, &d);
  EXPECT_EQ(d, 0.0);
}

// ---- binary WinNMR records ------------------------------------------------------------

std::string field(const char* name) {
  // A record name occupies 20 bytes, NUL-padded. resize would also truncate a longer name to 20.
  std::string f(name);
  f.resize(20, '\0');
  return f;
}

// Writes the low `bytes` bytes of v, least significant first. For example, le(16384, 4) gives the
// bytes 00 40 00 00.
std::string le(std::uint64_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// 20 name bytes, a 4-byte value and 4 zero bytes give a 28-byte record, the same size as a double
// record.
std::string intRecord(const char* name, std::int32_t v) {
  return field(name) + le(static_cast<std::uint32_t>(v), 4) + le(0, 4);
}

// The float's bit pattern is copied with memcpy, so the record holds its exact IEEE bytes, padded
// to 28 like the int record.
std::string floatRecord(const char* name, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return field(name) + le(bits, 4) + le(0, 4);
}

// 20 name bytes plus 8 value bytes: again 28, so every record in winnmrFile starts at a multiple
// of 28.
std::string doubleRecord(const char* name, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return field(name) + le(bits, 8);
}

// Eight 28-byte records, 224 bytes in all. TDX sits just before TD, so a reader comparing only a
// prefix of the name would return 1 instead of 16384.
std::string winnmrFile() {
  return intRecord("A000", 0) + intRecord("TDX", 1) + intRecord("TD", 16384) +
         floatRecord("NC", -2.5f) + doubleRecord("SFO1", 400.131880611) +
         doubleRecord("SW_h", 8012.82) + intRecord("AQ_mod", 3) + intRecord("DECIM", -7);
}

TEST(ScanWinNMR, RecordLookups) {
  const std::string file = winnmrFile();
  // Shifts of 1 and 3 place every 4- and 8-byte value at unaligned addresses. The readers must not
  // rely on alignment.
  for (std::size_t shift : {0u, 1u, 3u}) {  // records at unaligned addresses
    Exact buf(file, shift);
    long l = 99;
    float f = 99;
    double d = 99;
    EXPECT_EQ(ReadWinNMRLong(buf.data(), buf.size(), kTD, &l), 1);
    EXPECT_EQ(l, 16384) << "TDX must not match TD; shift " << shift;
    EXPECT_EQ(ReadWinNMRFloat(buf.data(), buf.size(), kNC, &f), 1);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(ReadWinNMRDouble(buf.data(), buf.size(), kSFO1, &d), 1);
    EXPECT_EQ(d, 400.131880611);
    EXPECT_EQ(ReadWinNMRDouble(buf.data(), buf.size(), kSWh, &d), 1);
    EXPECT_EQ(d, 8012.82);
    EXPECT_EQ(ReadWinNMRLong(buf.data(), buf.size(), kDecim, &l), 1);
    EXPECT_EQ(l, -7);
    // SI has no record. The reader returns 0 and clears the output it was given.
    EXPECT_EQ(ReadWinNMRLong(buf.data(), buf.size(), kSI, &l), 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(ReadWinNMRLong(buf.data(), buf.size(), kNoSuchText, &l), 0);
  }
}

// A record is searched only if all its 28 bytes lie within the buffer. Record r is whole when (r +
// 1) * 28 <= n, so TD, at index 2 and offsets 56 to 83, is first found at n = 84, and DECIM only
// at 224.
TEST(ScanWinNMR, OnlyWholeRecordsAreSearched) {
  const std::string file = winnmrFile();
  const struct {
    int id;
    std::size_t record;  // its index in the file
  } wanted[] = {{kTD, 2}, {kNC, 3}, {kSFO1, 4}, {kSWh, 5}, {kAqMod, 6}, {kDecim, 7}};
  for (std::size_t n = 0; n <= file.size(); ++n) {
    Exact buf(file.substr(0, n));
    for (const auto& w : wanted) {
      bool whole = (w.record + 1) * 28 <= n;
      double d = 99;
      // Only the result is checked here. The double reader is also asked about int and float
      // records and still reports them as found.
      EXPECT_EQ(ReadWinNMRDouble(buf.data(), buf.size(), w.id, &d), whole ? 1 : 0)
          << "record " << w.record << " in " << n << " bytes";
      long l = 99;
      EXPECT_EQ(ReadWinNMRLong(buf.data(), buf.size(), w.id, &l), whole ? 1 : 0)
          << "record " << w.record << " in " << n << " bytes";
    }
  }
}

// ---- loading a file ---------------------------------------------------------------------

// Counts the closing of one handle while it lives.
class CloseWatch {
 public:
  // Replaces the platform's closeFile with a lambda that counts closes of one handle and forwards
  // every call. The lambda cannot capture because it must convert to a plain function pointer, so
  // its state is static and only one CloseWatch may live at a time.
  explicit CloseWatch(HANDLE h) : saved_(plat::ops()) {
    watched_ = h;
    closes_ = 0;
    before_ = saved_.closeFile;
    plat::ops().closeFile = [](HANDLE f) -> BOOL {
      if (f == watched_) ++closes_;
      return before_(f);
    };
  }
  // Restores the whole saved ops table, so fault plans and other hooks set before this object are
  // back in place.
  ~CloseWatch() { plat::ops() = saved_; }
  int closes() const { return closes_; }

 private:
  plat::Ops saved_;
  // Static so the captureless lambda can reach them. The constructor resets them for each new
  // watch.
  static HANDLE watched_;
  static int closes_;
  static BOOL (*before_)(HANDLE);
};
HANDLE CloseWatch::watched_ = nullptr;
int CloseWatch::closes_ = 0;
BOOL (*CloseWatch::before_)(HANDLE) = nullptr;

TEST(ScanLoad, WholeFileWithATerminator) {
  qtest::TempDir dir;
  const std::string content = "##$TD= 16384\n##$SI= 5";
  qtest::writeBytes(dir.file("acqus"), content);
  HANDLE h = openForReading(dir.file("acqus"));
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Leaves the handle at the end of the file, so the full content comes back only if NMRAllocRead
  // moves to the start itself.
  plat::seekFile(h, 0, plat::Seek::End, nullptr);  // read from the start wherever the handle is
  CloseWatch watch(h);
  long length = -1;
  char* buf = NMRAllocRead(h, &length);
  ASSERT_NE(buf, nullptr);
  // NMRAllocRead closes the handle it was given exactly once, so the caller must not close it
  // again.
  EXPECT_EQ(watch.closes(), 1);
  ASSERT_EQ(length, static_cast<long>(content.size()));
  EXPECT_EQ(std::string(buf, static_cast<std::size_t>(length)), content);
  // One byte past length holds a NUL, so the buffer can also be handled as a C string.
  EXPECT_EQ(buf[length], 0);
  long si = 0;
  EXPECT_EQ(ReadUXNMRLong(buf, length, kSI, &si), 1);
  EXPECT_EQ(si, 5);
  NMRFreeBuffer(buf);
  // Passing nullptr to NMRFreeBuffer is exercised as well.
  NMRFreeBuffer(nullptr);
}

// Every way of getting no buffer still closes a valid handle. An empty file stores length 0 and
// returns null rather than a zero-byte buffer.
TEST(ScanLoad, NoBufferCases) {
  qtest::TempDir dir;
  qtest::writeBytes(dir.file("empty"), "");
  qtest::writeBytes(dir.file("one"), "x");
  {
    HANDLE h = openForReading(dir.file("empty"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseWatch watch(h);
    long length = -1;
    EXPECT_EQ(NMRAllocRead(h, &length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(watch.closes(), 1) << "an empty file is closed too";
  }
  {
    HANDLE h = openForReading(dir.file("one"));
    CloseWatch watch(h);
    // With no place to store the length, the call returns null and does not read the file, yet
    // still closes it.
    EXPECT_EQ(NMRAllocRead(h, nullptr), nullptr);
    EXPECT_EQ(watch.closes(), 1) << "closed without a length to store";
  }
  long length = -1;
  // An invalid handle stores length 0 and returns null.
  EXPECT_EQ(NMRAllocRead(INVALID_HANDLE_VALUE, &length), nullptr);
  EXPECT_EQ(length, 0);
  HANDLE h = openForReading(dir.file("one"));
  char* buf = NMRAllocRead(h, &length);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(length, 1);
  // A one-byte file yields "x" followed by the terminating NUL.
  EXPECT_EQ(std::string(buf, 2), std::string("x\0", 2));
  NMRFreeBuffer(buf);
}

TEST(ScanLoad, EachFailingOperationGivesNoBufferAndItsCause) {
  // The size, the move to the start, the memory and the read: each failure
  // gives no buffer, closes the file, shows nothing and leaves its cause as
  // the last error. Only a failed allocation stores the length it wanted.
  struct Row {
    // Fields of each row: the operation to fail, the length NMRAllocRead must then store, and the
    // last error it must leave.
    qtest::OperationMatch op;
    long length;
    DWORD error;
  } const table[] = {
      {{"size", nullptr, 1}, 0, plat::kErrInvalidHandle},
      {{"seek", nullptr, 1}, 0, plat::kErrInvalidParameter},
      {{"memory", nullptr, 1}, 5000, plat::kErrNotEnoughMemory},
      {{"read", nullptr, 1}, 0, plat::kErrReadFault},
  };
  qtest::TempDir dir;
  const std::string content(5000, 'p');
  qtest::writeBytes(dir.file("procs"), content);
  // Restricts the plans to read, size, memory and seek operations, the four kinds the table
  // covers.
  const unsigned kinds = qtest::kFaultRead | qtest::kFaultSize | qtest::kFaultMemory | qtest::kFaultSeek;
  std::vector<qtest::Operation> clean;
  {
    // A plan whose failing index is 0 fails nothing and only records the operations, in order, of
    // one successful load.
    qtest::FaultPlan count(kinds, 0);
    long length = 0;
    char* buf = NMRAllocRead(openForReading(dir.file("procs")), &length);
    ASSERT_NE(buf, nullptr);
    NMRFreeBuffer(buf);
    clean = count.operations();
  }
  // The clean load must perform exactly one operation per table row: four here. A new operation
  // would leave some failure untested.
  ASSERT_EQ(clean.size(), std::size(table));
  for (std::size_t k = 1; k <= clean.size(); ++k) {
    const qtest::Operation& op = clean[k - 1];
    SCOPED_TRACE("failing " + op.describe());
    const Row* expected = qtest::rowFor(table, op);
    ASSERT_NE(expected, nullptr) << "an operation the table does not know";
    HANDLE h = openForReading(dir.file("procs"));
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The k-th recorded operation fails in this run and all the others succeed, so every single
    // failure point is covered once.
    qtest::FaultPlan plan(kinds, static_cast<int>(k));
    CloseWatch watch(h);
    qtest::UiCapture ui;
    long length = -1;
    // Clearing the last error first means the error read afterwards must come from this call.
    plat::setLastError(0);
    char* buf = NMRAllocRead(h, &length);
    DWORD error = plat::lastError();
    EXPECT_TRUE(plan.fired());
    EXPECT_EQ(buf, nullptr);
    // Frees a buffer returned despite the expectation, so one failed case does not leak into the
    // others.
    if (buf) NMRFreeBuffer(buf);
    EXPECT_EQ(length, expected->length);
    EXPECT_EQ(error, expected->error);
    EXPECT_EQ(watch.closes(), 1);
    EXPECT_TRUE(ui.boxes().empty()) << "NMRAllocRead reports nothing";
  }
}

// ---- labels -------------------------------------------------------------------------------

TEST(ScanLabels, Normalisation) {
  // Normalisation upper-cases letters and drops blanks, tabs, CR, LF, '-', '_', '/' and '\\'.
  // Digits, '.', ',', ';', parentheses, '#', '$' and '=' stay.
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"##.ACQUISITION MODE=", "##.ACQUISITIONMODE="},
      {"NMR FID", "NMRFID"},
      {"nmr spectrum\r\n", "NMRSPECTRUM"},
      {"a-b/c\\d_e\tf", "ABCDEF"},
      {"## jcamp_dx =", "##JCAMPDX="},
      {"##$SW_h=", "##$SWH="},
      {"  \t-_/\\", ""},
      {"", ""},
      {"x.y,z;1(2)", "X.Y,Z;1(2)"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    // normaliseLabel edits its argument in place, so it gets a writable NUL-terminated copy
    // instead of the literal.
    std::vector<char> text(s.begin(), s.end());
    text.push_back(0);
    cv::normaliseLabel(text.data());
    EXPECT_STREQ(text.data(), c.out) << '"' << c.in << '"';
  }
}

struct JcampCase {
  const char* name;
  std::string file;
  const char* label;
  bool found;
  const char* value;
};

// findJcampLabel normalises both the label asked for and each file label, then compares them
// whole. It returns the first matching record's value after '=', skipping blanks and keeping the
// line break. A label counts only at a line start after optional blanks, never inside a value.
TEST(ScanLabels, JcampRecords) {
  const JcampCase cases[] = {
      {"mixed case label", "##Title= x\n", "TITLE", true, "x\n"},
      {"longer label", "##TITLEX= x\n", "TITLE", false, ""},
      {"JCAMP-DX", "##TITLE= t\n##JCAMP-DX= 5.01\n", "JCAMPDX", true, "5.01\n"},
      {"spaced and underscored", "## jcamp_dx = 4.24\r\n", "JCAMPDX", true, "4.24\r\n"},
      {"label with a blank", "##DATA CLASS= XYDATA\n##DATA TYPE= NMR SPECTRUM\n", "DATA TYPE", true,
       "NMR SPECTRUM\n"},
      {"first record wins", "##TITLE= a\n##END=\n##TITLE= b\n", "TITLE", true, "a\n"},
      {"blanks after = skipped", "$$ comment\n##ORIGIN= o\n##TITLE=    spaced\n", "TITLE", true,
       "spaced\n"},
      {"line without =", "##TITLE\n##TITLE= y\n", "TITLE", true, "y\n"},
      {"label inside a value", "##ORIGIN= ##TITLE= z\n", "TITLE", false, ""},
      {"leading blank", " ##TITLE=lead\r\n", "TITLE", true, "lead\r\n"},
      {"dotted label", "##.ACQUISITION MODE= SIMULTANEOUS\n", ".ACQUISITION MODE", true,
       "SIMULTANEOUS\n"},
      {"label asked in lower case", "##XFACTOR= 1.5\n", "xfactor", true, "1.5\n"},
      {"last line without break", "##A= 1\n##TITLE= last", "TITLE", true, "last"},
      {"empty value", "##TITLE=\n", "TITLE", true, "\n"},
      {"no such record", "##A= 1\n##B= 2\n", "TITLE", false, ""},
  };
  qtest::TempDir dir;
  for (const JcampCase& c : cases) {
    qtest::writeBytes(dir.file("x.dx"), c.file);
    plat::File f(openForReading(dir.file("x.dx")));
    ASSERT_TRUE(f.ok());
    // The value is prefilled with '#', so EXPECT_STREQ proves a terminator was written. A missing
    // label leaves an empty string.
    char value[64];
    std::memset(value, '#', sizeof value);
    EXPECT_EQ(cv::findJcampLabel(f.get(), c.label, value, sizeof value), c.found) << c.name;
    EXPECT_STREQ(value, c.value) << c.name;
    // The file is rewound for every lookup.
    EXPECT_EQ(cv::findJcampLabel(f.get(), c.label, value, sizeof value), c.found) << c.name << ", again";
  }
}

TEST(ScanLabels, JcampCapacityAndLimits) {
  qtest::TempDir dir;
  // The third label is 54 'L' characters, exactly the longest a lookup accepts.
  qtest::writeBytes(dir.file("x.dx"), "##TITLE= abcdefgh\n##SI= 42\n##" + std::string(54, 'L') + "= long\n");
  plat::File f(openForReading(dir.file("x.dx")));
  ASSERT_TRUE(f.ok());
  char value[4];
  // A four-byte value area keeps three characters and the terminator, and a truncated value is
  // still reported as found.
  EXPECT_TRUE(cv::findJcampLabel(f.get(), "TITLE", value, sizeof value));
  EXPECT_STREQ(value, "abc");
  char one[1] = {'#'};
  // With room for one byte, only the terminator is written.
  EXPECT_TRUE(cv::findJcampLabel(f.get(), "TITLE", one, 1));
  EXPECT_EQ(one[0], 0);

  char big[32];
  EXPECT_TRUE(cv::findJcampLabel(f.get(), std::string(54, 'L').c_str(), big, sizeof big));
  EXPECT_STREQ(big, "long\n");
  EXPECT_FALSE(cv::findJcampLabel(f.get(), std::string(55, 'L').c_str(), big, sizeof big))
      << "labels of more than 54 characters are refused";
  // A zero-size value area, a null label and an invalid handle are all refused with false.
  EXPECT_FALSE(cv::findJcampLabel(f.get(), "TITLE", big, 0));
  EXPECT_FALSE(cv::findJcampLabel(f.get(), nullptr, big, sizeof big));
  EXPECT_FALSE(cv::findJcampLabel(INVALID_HANDLE_VALUE, "TITLE", big, sizeof big));

  // By the identifier of a text of Convera's table ("SI").
  EXPECT_TRUE(cv::findJcampRecord(f.get(), kSI, big, sizeof big));
  EXPECT_STREQ(big, "42\n");
  std::strcpy(big, "stale");
  // An identifier with no text returns false and empties the value area, replacing "stale".
  EXPECT_FALSE(cv::findJcampRecord(f.get(), kNoSuchText, big, sizeof big));
  EXPECT_STREQ(big, "");
}

TEST(ScanLabels, RealJcampFiles) {
  std::string dir;
  QTEST_REQUIRE_TESTDATA(dir);
  struct Case {
    const char* file;
    const char* label;
    // The lookup must return at least this text. Only that prefix is compared, because the rest of
    // the line is not checked.
    const char* value;  // the start of the value as the file writes it
  };
  // o01: labels written "##X = "; TESTSPEC: every line starts with a blank, CR LF.
  const Case cases[] = {
      {"nzhagen-jcamp__Lancashire_testdata/o01.jdx", "TITLE", "o-dichlorobenzene\n"},
      {"nzhagen-jcamp__Lancashire_testdata/o01.jdx", "JCAMPDX", "5.01 $$ \n"},
      {"nzhagen-jcamp__Lancashire_testdata/o01.jdx", "DATA TYPE", "NMR SPECTRUM\n"},
      {"nzhagen-jcamp__Lancashire_testdata/o01.jdx", ".OBSERVE FREQUENCY", "200.136\n"},
      {"nzhagen-jcamp__Lancashire_testdata/o01.jdx", "FIRSTX", "2391.297363\n"},
      {"nzhagen-jcamp__Lancashire_testdata/o01.jdx", "NPOINTS", "8192\n"},
      {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TESTSPEC.DX", "TITLE", "ETHYLBENZOL/CDCL3\r\n"},
      {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TESTSPEC.DX", "JCAMP-DX", "5.00   $$ ISAS"},
      {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TESTSPEC.DX", "YFACTOR", "29670.15003\r\n"},
      {"nzhagen-jcamp__jcamp-dx.org_ISAS_testfiles/TESTSPEC.DX", "NPOINTS", "16384\r\n"},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/jcamp/" + c.file;
    plat::File f(openForReading(path));
    ASSERT_TRUE(f.ok()) << path;
    char value[200];
    // value holds 200 bytes, so none of these values is truncated before the prefix comparison.
    ASSERT_TRUE(cv::findJcampLabel(f.get(), c.label, value, sizeof value)) << c.file << " " << c.label;
    EXPECT_EQ(std::string(value).substr(0, std::strlen(c.value)), c.value) << c.file << " " << c.label;
  }
}

// seekLabelLine finds the n-th line containing the label anywhere in it, matching
// case-sensitively. It returns 0 and the line for an occurrence that exists. For an occurrence
// past the last, for 0, for a negative n, for a label that never occurs and for a null line area,
// it returns 118.
TEST(ScanLabels, LabelLines) {
  qtest::TempDir dir;
  const std::string longLine = std::string(85, '.') + "SI: 9\n";  // the label in the second read
  qtest::writeBytes(dir.file("x.txt"),
                    "Title: x\nSI: 1\nnothing\nSI: 2\nsi: 3\n" + longLine + "SI: 4");
  plat::File f(openForReading(dir.file("x.txt")));
  ASSERT_TRUE(f.ok());
  struct Case {
    int n;
    int result;
    std::string line;
  };
  // Occurrence 3 is the long line. The expected text keeps only its last six dots, so for such a
  // line the returned text starts partway into it rather than at the line's beginning. "si: 3" is
  // skipped because of its case.
  const Case cases[] = {
      {1, 0, "SI: 1\n"}, {2, 0, "SI: 2\n"}, {3, 0, std::string(6, '.') + "SI: 9\n"},
      {4, 0, "SI: 4"},   {5, 118, ""},      {0, 118, ""},
      {-1, 118, ""},
  };
  for (const Case& c : cases) {
    char line[cv::kLabelLineSize];
    // The line area is prefilled with '#', so both a written line and an emptied one can be seen.
    std::memset(line, '#', sizeof line);
    EXPECT_EQ(cv::seekLabelLine(f.get(), "SI:", c.n, line), c.result) << "occurrence " << c.n;
    EXPECT_EQ(std::string(line), c.line) << "occurrence " << c.n;
  }
  char line[cv::kLabelLineSize];
  EXPECT_EQ(cv::seekLabelLine(f.get(), "Missing", 1, line), 118);
  EXPECT_EQ(cv::seekLabelLine(f.get(), "SI:", 1, nullptr), 118);
}

// A label line that cannot be looked for is no missing label: each failing
// move, size or read of a lookup, for a label that is there and for one that
// is not, gives the system's error with an empty line area, never 0 or 118.
// The file is long enough to be read in several blocks.
TEST(ScanLabels, LabelLinesOfAFileThatCannotBeRead) {
  // A failed seek, size or read gives 4096 plus the system error code, a status distinct from both
  // 0 and 118.
  struct Row {
    qtest::OperationMatch op;
    int status;
  } const table[] = {
      {{"seek", nullptr, 0}, 4096 + static_cast<int>(plat::kErrInvalidParameter)},
      {{"size", nullptr, 0}, 4096 + static_cast<int>(plat::kErrInvalidHandle)},
      {{"read", nullptr, 0}, 4096 + static_cast<int>(plat::kErrReadFault)},
  };
  qtest::TempDir dir;
  std::string text;
  while (text.size() < 150000) text += "Value: 1\r\n";
  qtest::writeBytes(dir.file("x.txt"), text + "SF: 400\r\n");
  plat::File f(openForReading(dir.file("x.txt")));
  ASSERT_TRUE(f.ok());
  const unsigned kinds = qtest::kFaultRead | qtest::kFaultSize | qtest::kFaultSeek;
  // "SF:" is present and "Offset:" is not, so failures are checked on the path that finds a line
  // and on the path that reads to the end.
  for (const char* label : {"SF:", "Offset:"}) {
    SCOPED_TRACE(label);
    char line[cv::kLabelLineSize];
    std::vector<qtest::Operation> clean;
    int found = -1;
    {
      qtest::FaultPlan count(kinds, 0);
      found = cv::seekLabelLine(f.get(), label, 1, line);
      clean = count.operations();
    }
    // The clean runs must still find SF and miss Offset, so the fault runs below are compared
    // against known results.
    EXPECT_EQ(found, std::string(label) == "SF:" ? 0 : 118);
    ASSERT_GT(clean.size(), 4u) << "several reads";
    for (std::size_t k = 1; k <= clean.size(); ++k) {
      const qtest::Operation& op = clean[k - 1];
      SCOPED_TRACE("failing " + op.describe());
      const Row* expected = qtest::rowFor(table, op);
      ASSERT_NE(expected, nullptr) << "an operation the table does not know";
      // Refilled with '#' each time, so the empty string checked after the call is written by that
      // failed lookup.
      std::memset(line, '#', sizeof line);
      qtest::FaultPlan plan(kinds, static_cast<int>(k));
      // Whichever operation fails, the status follows its kind from the table, whether the label
      // would have been found or not.
      EXPECT_EQ(cv::seekLabelLine(f.get(), label, 1, line), expected->status);
      EXPECT_TRUE(plan.fired());
      EXPECT_STREQ(line, "");
    }
    // Failing only the first read is enough for lookupLabelLine to report Failed, which differs
    // from a missing label.
    qtest::FaultPlan plan(qtest::kFaultRead, 1);
    EXPECT_EQ(cv::lookupLabelLine(f.get(), label, 1, line), cv::Lookup::Failed);
  }
}

}  // namespace
