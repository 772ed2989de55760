// The XWinNMR / TopSpin reader: where it looks for the files of an
// experiment tree, which data files it recognises, what it takes from acqus
// and procs, and the intensities it reads; on small trees written here and
// on the real data sets of ../shared/testdata/bruker.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/generators.h"
#include "datafiles/specinfo.h"
#include "datafiles/xwinnmr_internal.h"
#include "isotopes/isotopia.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "winutil/platform/platform.h"

namespace {

// ---- building experiment trees ---------------------------------------------

using Files = std::vector<std::pair<std::string, std::string>>;  // relative path ('/'), bytes

// Any '/' in the folder makes '/' the separator, otherwise '\\' is used. So "/tmp/q" gives '/',
// "C:\\Temp\\q" gives '\\', and a mixed path holding even one '/' counts as '/'.
char separatorOf(const std::string& folder) {
  return folder.find('/') != std::string::npos ? '/' : '\\';
}

// `rel` (written with '/') below `root`, with the separator `sep`.
std::string below(const std::string& root, const std::string& rel, char sep) {
  // Only `rel` is rewritten, never `root`. For example, below("/t", "1/pdata/1/1r", '\\') gives
  // "/t\\1\\pdata\\1\\1r", so one test tree can be addressed with either separator.
  std::string r = rel;
  for (char& c : r)
    if (c == '/') c = sep;
  return root + sep + r;
}

// Writes the files, creating their folders; a name ending in '/' is a folder.
void writeTree(const std::string& root, const Files& files) {
  // Every path written into the tree takes its separator from the root, so the files on disk and
  // the paths the tests later pass to the reader agree.
  char sep = separatorOf(root);
  // Entries are handled in order, but each one creates all of its own parent folders. Order among
  // entries therefore does not matter, and a folder may be created more than once.
  for (const auto& f : files) {
    std::string rel = f.first;
    // Each '/' ends a prefix, and each prefix becomes a folder, parents first. For
    // "1/pdata/1/procs" that is "1", then "1/pdata", then "1/pdata/1". A trailing '/' makes the
    // whole entry a folder.
    for (std::size_t at = rel.find('/'); at != std::string::npos; at = rel.find('/', at + 1))
      qtest::realOps().createDirectory(below(root, rel.substr(0, at), sep).c_str());
    // Folder entries (ending in '/') and empty names get no file. Every other entry is written
    // with its bytes, which may be empty.
    if (!rel.empty() && rel.back() != '/') qtest::writeBytes(below(root, rel, sep), f.second);
  }
}

// Parameter files of ##$NAME= value lines; an entry changed, added or left out.
using Pars = gen::topspin::Pars;
using gen::topspin::par;
using gen::topspin::with;
using gen::without;

// Baseline acquisition parameters for the small trees. Expected values elsewhere are derived from
// them: SFO1 400.13 MHz, SW_h 8000 Hz, TD 8 words, AQ_mod 3 and NC 0 (a factor of 1). DECIM 1
// means no digital filter.
const Pars kAcqus = {{"SFO1", "400.13"}, {"SW_h", "8000"},   {"TD", "8"},      {"AQ_mod", "3"},
                     {"BYTORDA", "0"},   {"DECIM", "1"},    {"DSPFVS", "12"}, {"NC", "0"},
                     {"NUCLEUS", "<1H>"}};
// Baseline processing parameters: OFFSET 12 ppm, SI 4 and XDIM 0, with little-endian data and
// NC_proc 0.
const Pars kProcs = {{"OFFSET", "12"}, {"SI", "4"}, {"BYTORDP", "0"}, {"NC_proc", "0"}, {"XDIM", "0"}};

// The bytes are first laid out low to high, and then reversed for big-endian. So 1 becomes 01 00
// 00 00 or 00 00 00 01. Negative values pass through the unsigned cast as two's complement, so -2
// becomes FE FF FF FF.
std::string int32s(const std::vector<std::int32_t>& v, bool bigEndian) {
  std::string out;
  for (std::int32_t x : v) {
    auto u = static_cast<std::uint32_t>(x);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    // Swapping the outer pair and then the inner pair reverses all four bytes.
    if (bigEndian) std::swap(b[0], b[3]), std::swap(b[1], b[2]);
    out.append(reinterpret_cast<char*>(b), 4);
  }
  return out;
}

// 64-bit IEEE words in either byte order.
std::string float64s(const std::vector<double>& v, bool bigEndian) {
  // The double's bit pattern is copied into a 64-bit integer and emitted byte by byte, low byte
  // first or high byte first. For example, 1.0 (0x3FF0000000000000) little-endian ends in F0 3F.
  std::string out;
  for (double x : v) {
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    for (int i = 0; i < 8; ++i)
      out += static_cast<char>((u >> (8 * (bigEndian ? 7 - i : i))) & 0xFF);
  }
  return out;
}

// The floats are copied as the machine holds them, with no byte-order choice. The float cases
// therefore expect the reader to take float words as they lie, even beside BYTORDA 1.
std::string floats(const std::vector<float>& v) {
  std::string out(v.size() * 4, '\0');
  if (!v.empty()) std::memcpy(&out[0], v.data(), out.size());
  return out;
}

// Returns the label GetWinNMRNucleus writes for index `nucleus`, or "" when it returns null. The
// 8-byte buffer is what this helper hands it.
std::string labelOf(int nucleus) {
  char buffer[8] = "";
  const char* p = GetWinNMRNucleus(static_cast<unsigned>(nucleus), buffer);
  return p ? p : "";
}

// Scans indices 0 through GetNoNuclei() inclusive and returns the first whose label matches. It
// returns -1 when none does, so expected nucleus numbers come from the same table the reader uses
// rather than from hard-coded indices.
int nucleusNamed(const std::string& label) {
  for (int n = 0; n <= GetNoNuclei(); ++n)
    if (labelOf(n) == label) return n;
  return -1;
}

// A failure becomes the text "(none)". Success and failure can then both be compared with
// EXPECT_EQ against an expected string.
std::string experimentDir(const std::string& path) {
  char dir[MAX_PATH] = "";
  return XWinNMRExperimentDir(path.c_str(), dir, sizeof dir) ? dir : "(none)";
}

// Same as experimentDir, for the processed-data folder.
std::string processedDir(const std::string& path) {
  char dir[MAX_PATH] = "";
  return XWinNMRProcessedDir(path.c_str(), dir, sizeof dir) ? dir : "(none)";
}

// ---- directory location ------------------------------------------------------

TEST(XWinNMRLocation, ExperimentAndProcessedDirectories) {
  qtest::TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  // Variants of a tree. Folder e/2 has upper-case PDATA holding 10, 3, a numbered file and a
  // non-numbered folder, so only "3" qualifies as a processed folder. Folder e/3 has no pdata, e/4
  // has nothing numbered, and "pdata_old" holds "pdata" only inside a longer name.
  writeTree(tmp.path(), {{"e/1/fid", "x"},
                         {"e/1/pdata/1/1r", "x"},
                         {"e/1/pdata/2/", ""},
                         {"e/2/fid", "x"},
                         {"e/2/PDATA/10/", ""},
                         {"e/2/PDATA/3/1R", "x"},
                         {"e/2/PDATA/0.txt", "x"},     // a numbered file is no directory
                         {"e/2/PDATA/notes/", ""},
                         {"e/3/fid", "x"},             // no pdata
                         {"e/4/fid", "x"},
                         {"e/4/pdata/old/", ""},       // nothing numbered
                         {"pdata_old/5/fid", "x"},     // "pdata" only as part of a name
                         {"pdata_old/5/pdata/1/", ""}});
  struct Case {
    const char* name;
    const char* path;
    const char* experiment;
    const char* processed;
  };
  // Paths need not exist beyond their folders: e/1/pdata/2/1i was never written, yet both folders
  // are expected, because they follow from the path and the folder 2 on disk. From a fid, the
  // expected processed folder is spelled "pdata" even where disk has PDATA.
  const Case cases[] = {
      {"fid beside pdata", "e/1/fid", "e/1/", "e/1/pdata/1/"},
      {"1r inside pdata", "e/1/pdata/1/1r", "e/1/", "e/1/pdata/1/"},
      {"other pdata entry named", "e/1/pdata/2/1i", "e/1/", "e/1/pdata/2/"},
      {"upper-case PDATA, lowest number", "e/2/fid", "e/2/", "e/2/pdata/3/"},
      {"upper-case path", "e/2/PDATA/3/1R", "e/2/", "e/2/PDATA/3/"},
      {"no pdata folder", "e/3/fid", "e/3/", "(none)"},
      {"pdata without numbered entry", "e/4/fid", "e/4/", "(none)"},
      {"pdata as a part of a name", "pdata_old/5/fid", "pdata_old/5/", "pdata_old/5/pdata/1/"},
      {"the pdata folder itself", "e/1/pdata", "e/1/", "e/1/pdata/1/"},
  };
  // Each case path is rebuilt with each separator, while the temporary root keeps its own. The
  // expected folders are built the same way, so the result must keep the separator of the path
  // passed in.
  for (char sep : {'/', '\\'}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " with separator " + sep);
      std::string path = below(tmp.path(), c.path, sep);
      std::string exp = below(tmp.path(), c.experiment, sep);
      EXPECT_EQ(experimentDir(path), exp);
      // A leading '(' marks the "(none)" expectation, which must not be turned into a path.
      std::string proc = c.processed[0] == '(' ? c.processed : below(tmp.path(), c.processed, sep);
      EXPECT_EQ(processedDir(path), proc);
    }
  }
}

TEST(XWinNMRLocation, RefusesUnusableArguments) {
  // Four bytes cannot hold any of the directories below. This checks that a result too long for
  // the caller's buffer gives 0 instead of being truncated.
  char small[4];
  EXPECT_EQ(XWinNMRExperimentDir(nullptr, small, sizeof small), 0);
  EXPECT_EQ(XWinNMRExperimentDir("", small, sizeof small), 0);
  // The result does not fit the caller's buffer.
  EXPECT_EQ(XWinNMRExperimentDir("C:\\data\\1\\fid", small, sizeof small), 0);
  // A single component of 300 characters. Both location functions are expected to refuse the whole
  // path with 0.
  std::string tooLong = "C:\\" + std::string(300, 'a') + "\\fid";
  char dir[MAX_PATH];
  EXPECT_EQ(XWinNMRExperimentDir(tooLong.c_str(), dir, sizeof dir), 0);
  EXPECT_EQ(XWinNMRProcessedDir(tooLong.c_str(), dir, sizeof dir), 0);
}

// ---- detection -------------------------------------------------------------------

TEST(XWinNMRDetection, NeedsTheCompanionFiles) {
  // Built once and shared by all cases. The data file is 16 bytes (four 32-bit words), and its
  // content does not matter for detection.
  const std::string acqus = par(kAcqus), procs = par(kProcs), words = int32s({1, 2, 3, 4}, false);
  struct Case {
    const char* name;
    Files files;
    const char* path;
    int expected;
  };
  // Detection needs acqus, a numbered pdata folder with a procs that parses as a parameter file,
  // and the named data file under a name it classifies. 2D names also need acqu2s and a usable
  // proc2s. Names differing only in case on disk still match.
  const Case cases[] = {
      {"1D fid", {{"1/acqus", acqus}, {"1/fid", words}, {"1/pdata/1/procs", procs}}, "1/fid", 1},
      {"1D 1r", {{"1/acqus", acqus}, {"1/pdata/1/procs", procs}, {"1/pdata/1/1r", words}},
       "1/pdata/1/1r", 1},
      {"1D 1i alone", {{"1/acqus", acqus}, {"1/pdata/1/procs", procs}, {"1/pdata/1/1i", words}},
       "1/pdata/1/1i", 1},
      {"names of other case on disk",
       {{"1/ACQUS", acqus}, {"1/FID", words}, {"1/PDATA/1/PROCS", procs}, {"1/PDATA/1/1R", words}},
       "1/pdata/1/1r", 1},
      {"fid without pdata", {{"1/acqus", acqus}, {"1/fid", words}}, "1/fid", 0},
      {"fid with an empty pdata", {{"1/acqus", acqus}, {"1/fid", words}, {"1/pdata/", ""}}, "1/fid",
       0},
      {"fid without procs", {{"1/acqus", acqus}, {"1/fid", words}, {"1/pdata/1/", ""}}, "1/fid", 0},
      {"procs not a parameter file",
       {{"1/acqus", acqus}, {"1/fid", words}, {"1/pdata/1/procs", "#TITLE= x\n"}}, "1/fid", 0},
      {"no acqus", {{"1/fid", words}, {"1/pdata/1/procs", procs}}, "1/fid", 0},
      {"named file missing", {{"1/acqus", acqus}, {"1/pdata/1/procs", procs}}, "1/pdata/1/1r", 0},
      {"unclassified name",
       {{"1/acqus", acqus}, {"1/1D_real", words}, {"1/pdata/1/procs", procs}}, "1/1D_real", 0},
      {"parameter file named", {{"1/acqus", acqus}, {"1/pdata/1/procs", procs}}, "1/acqus", 0},
      {"2D ser",
       {{"1/acqus", acqus}, {"1/acqu2s", acqus}, {"1/ser", words}, {"1/pdata/1/procs", procs},
        {"1/pdata/1/proc2s", procs}},
       "1/ser", 1},
      {"2D rr",
       {{"1/acqus", acqus}, {"1/acqu2s", acqus}, {"1/pdata/1/procs", procs},
        {"1/pdata/1/proc2s", procs}, {"1/pdata/1/rr", words}},
       "1/pdata/1/rr", 1},
      {"2D without acqu2s",
       {{"1/acqus", acqus}, {"1/ser", words}, {"1/pdata/1/procs", procs},
        {"1/pdata/1/proc2s", procs}},
       "1/ser", 0},
      {"2D with proc2s not a parameter file",
       {{"1/acqus", acqus}, {"1/acqu2s", acqus}, {"1/ser", words}, {"1/pdata/1/procs", procs},
        {"1/pdata/1/proc2s", "x"}},
       "1/ser", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    writeTree(tmp.path(), c.files);
    std::string path = below(tmp.path(), c.path, separatorOf(tmp.path()));
    // Both entries must agree. The generic check must give FF_XWINNMR exactly when this reader
    // accepts, and FF_UNKNOWN otherwise, so no other format claims these trees.
    EXPECT_EQ(NMRIsXWinNMR(path.c_str()), c.expected);
    EXPECT_EQ(NMRCheckFormat(path.c_str()), c.expected ? FF_XWINNMR : FF_UNKNOWN);
  }
  // Null and empty paths are refused with 0 instead of failing.
  EXPECT_EQ(NMRIsXWinNMR(nullptr), 0);
  EXPECT_EQ(NMRIsXWinNMR(""), 0);
}

// ---- acquisition parameters ----------------------------------------------------

struct AcqCase {
  // One acquisition-parameter case: the full acqus text, the status ReadUXAQSParas must give, and
  // an optional check of the dimension.
  const char* name;
  std::string text;
  int status;
  // May be null. When present it runs whatever the status, so it can show what was stored before a
  // later entry failed.
  std::function<void(const NMRDIMENSION&)> check;
};

// The changes are applied to kAcqus before the optional entry is dropped. For example,
// acqusText({}, "NC") is kAcqus without NC, and acqusText({{"TD", "-5"}}) replaces TD.
std::string acqusText(const Pars& changes, const char* drop = nullptr) {
  Pars p = with(kAcqus, changes);
  return par(drop ? without(p, drop) : p);
}

TEST(XWinNMRAcquisition, ParametersIntoOneDimension) {
  const AcqCase cases[] = {
      {"frequency, sweep width and size", acqusText({{"TD", "16384"}}), 0,
       [](const NMRDIMENSION& d) {
         // From acqus alone the window is centred on zero: F1 = SW_h / 2 = 4000 Hz, F2 = -4000 Hz,
         // and DW = 1 / SW_h = 125 microseconds.
         EXPECT_FLOAT_EQ(d.GetSF(), 400.13f);
         EXPECT_FLOAT_EQ(d.GetF1(), 4000.0f);
         EXPECT_FLOAT_EQ(d.GetF2(), -4000.0f);
         EXPECT_FLOAT_EQ(d.GetDW(), 1.0f / 8000.0f);
         EXPECT_EQ(d.GetTD(), 16384);
         EXPECT_EQ(d.GetAQMode(), 3u);
       }},
      {"table filter, firmware 10", acqusText({{"DECIM", "32"}, {"DSPFVS", "10"}}), 0,
       [](const NMRDIMENSION& d) {
         // DSPFVS 10 with DECIM 32 and no GRPDLY in the text yields 70.0156. The reader derives
         // this delay from the firmware and decimation pair itself.
         EXPECT_EQ(d.GetDigDecim(), 32u);
         EXPECT_EQ(d.GetDigFirmware(), 10u);
         EXPECT_NEAR(d.GetDigFilter(), 70.0156f, 1e-4);
       }},
      {"group delay of firmware 21", acqusText({{"DECIM", "3640"}, {"DSPFVS", "21"}, {"GRPDLY", "76.0"}}),
       0, [](const NMRDIMENSION& d) { EXPECT_FLOAT_EQ(d.GetDigFilter(), 76.0f); }},
      {"firmware -1", acqusText({{"DECIM", "32"}, {"DSPFVS", "-1"}, {"GRPDLY", "67.98"}}), 0,
       [](const NMRDIMENSION& d) {
         // DSPFVS -1 stores decimation 1 and firmware 0, yet the delay is still taken from GRPDLY.
         EXPECT_EQ(d.GetDigDecim(), 1u);
         EXPECT_EQ(d.GetDigFirmware(), 0u);
         EXPECT_FLOAT_EQ(d.GetDigFilter(), 67.98f);
       }},
      {"firmware 20 without group delay", acqusText({{"DECIM", "32"}, {"DSPFVS", "20"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetDigFilter(), 0.0f); }},
      {"no digital filter", acqusText({{"DECIM", "1"}, {"DSPFVS", "10"}, {"GRPDLY", "5"}}), 0,
       [](const NMRDIMENSION& d) {
         // DECIM 1 means no filter: both delay and firmware are 0 even though GRPDLY 5 is present.
         EXPECT_EQ(d.GetDigFilter(), 0.0f);
         EXPECT_EQ(d.GetDigFirmware(), 0u);
       }},
      {"fractional decimation", acqusText({{"DECIM", "2218.66666666667"}, {"DSPFVS", "20"},
                                           {"GRPDLY", "67.9862518310547"}}),
       0, [](const NMRDIMENSION& d) {
         // The fractional DECIM 2218.666… is stored as 2218, truncated rather than rounded, while
         // the delay keeps GRPDLY's precision as a float.
         EXPECT_EQ(d.GetDigDecim(), 2218u);
         EXPECT_FLOAT_EQ(d.GetDigFilter(), 67.9862518310547f);
       }},
      {"no NC", acqusText({}, "NC"), 0, [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetNC(1), 1.0f); }},
      {"NC -2", acqusText({{"NC", "-2"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_FLOAT_EQ(d.GetNC(1), 0.25f); }},
      {"nucleus 13C", acqusText({{"NUCLEUS", "<13C>"}}), 0,
       [](const NMRDIMENSION& d) {
         // The number and the label of the nucleus must both match "13C", with the angle brackets
         // of the entry removed.
         EXPECT_EQ(d.GetNucleus(), nucleusNamed("13C"));
         EXPECT_STREQ(d.GetNucleusLabel(), "13C");
       }},
      {"nucleus off", acqusText({{"NUCLEUS", "<off>"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetNucleus(), 0); }},
      {"no label on the nucleus line", acqusText({{"NUCLEUS", "off\n<1H>"}}), 0, [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetNucleus(), 0); }},
      // TopSpin writes NUCLEUS <off> and names the observed nucleus in NUC1.
      {"NUCLEUS off, NUC1 13C", acqusText({{"NUCLEUS", "<off>"}, {"NUC1", "<13C>"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetNucleus(), nucleusNamed("13C")); }},
      {"no NUCLEUS, NUC1 31P", acqusText({{"NUC1", "<31P>"}}, "NUCLEUS"), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetNucleus(), nucleusNamed("31P")); }},
      {"NUCLEUS before NUC1", acqusText({{"NUCLEUS", "<15N>"}, {"NUC1", "<13C>"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetNucleus(), nucleusNamed("15N")); }},
      {"NUC1 off too", acqusText({{"NUCLEUS", "<off>"}, {"NUC1", "<off>"}, {"NUC2", "<13C>"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetNucleus(), 0); }},
      {"big-endian fid", acqusText({{"BYTORDA", "1"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetAQMode(), 3u | AQ_BIGENDIAN_ACQ); }},
      {"little-endian clears the flag", acqusText({{"AQ_mod", "32771"}, {"BYTORDA", "0"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetAQMode(), 3u); }},
      {"float data ignore BYTORDA", acqusText({{"AQ_mod", "67"}, {"BYTORDA", "1"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetAQMode(), 67u); }},
      {"SFO1 missing", acqusText({}, "SFO1"), 7, nullptr},
      {"SW_h missing", acqusText({}, "SW_h"), 8, nullptr},
      {"TD missing, NC still taken", acqusText({{"NC", "-1"}}, "TD"), 64,
       [](const NMRDIMENSION& d) { EXPECT_FLOAT_EQ(d.GetNC(1), 0.5f); }},
      {"AQ_mod missing", acqusText({}, "AQ_mod"), 53, nullptr},
      {"first missing entry counts", par({{"TD", "8"}}), 7, nullptr},
      {"empty file", "", 7, nullptr},
      {"negative TD not stored", acqusText({{"TD", "-5"}}), 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetTD(), 0); }},
      {"frequency zero", acqusText({{"SFO1", "0"}}), 117, nullptr},
      {"sweep width not a number", acqusText({{"SW_h", "nan"}}), 116, nullptr},
      {"sweep width negative", acqusText({{"SW_h", "-8000"}}), 116, nullptr},
  };
  // Statuses by missing entry: SFO1 gives 7, SW_h 8, AQ_mod 53 and TD 64. A file holding only TD,
  // or an empty file, gives 7, so SFO1 is checked before the other entries. With TD missing, NC -1
  // still yields 0.5, so NC is stored before TD fails.
  for (const AcqCase& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    std::string path = tmp.file("acqus");
    qtest::writeBytes(path, c.text);
    NMRDIMENSION d;
    // Each case starts from a new NMRDIMENSION, so no value of an earlier case can satisfy a
    // check.
    EXPECT_EQ(ReadUXAQSParas(path.c_str(), &d), c.status);
    // Runs even for non-zero statuses that come with a check, such as the missing TD case.
    if (c.check) c.check(d);
  }
}

TEST(XWinNMRAcquisition, MissingFileAndArguments) {
  qtest::TempDir tmp;
  NMRDIMENSION d;
  // A missing acqus gives 5 and a missing procs gives 10. A null path also gives 5, the same
  // status as a missing file, while a null dimension gives 256.
  EXPECT_EQ(ReadUXAQSParas(tmp.file("acqus").c_str(), &d), 5);
  EXPECT_EQ(ReadUXFQSParas(tmp.file("procs").c_str(), &d), 10);
  qtest::writeBytes(tmp.file("acqus"), par(kAcqus));
  EXPECT_EQ(ReadUXAQSParas(tmp.file("acqus").c_str(), nullptr), 256);
  EXPECT_EQ(ReadUXAQSParas(nullptr, &d), 5);
}

// ---- processing parameters -------------------------------------------------------

TEST(XWinNMRProcessing, ReferenceAndSize) {
  // One processing case: acqus and procs contents, the status of ReadUXFQSParas, and an optional
  // check.
  struct Case {
    const char* name;
    Pars acqus;
    Pars procs;
    int status;
    std::function<void(const NMRDIMENSION&)> check;
  };
  const Case cases[] = {
      {"reference from SFO1, SW_h and OFFSET", kAcqus, kProcs, 0,
       [](const NMRDIMENSION& d) {
         // SF = (SFO1 + SW_h/2 · 1e-6) / (1 + OFFSET · 1e-6) = (400.13 + 0.004) / 1.000012 ≈
         // 400.1292 MHz. F1 is then 12 ppm × SF ≈ 4801.55 Hz, and F2 = F1 - 8000 ≈ -3198.45 Hz.
         double sf = (400.13 + 8000 * 5e-7) / (1 + 12 * 1e-6);
         EXPECT_NEAR(d.GetSF(), sf, 1e-4);
         EXPECT_NEAR(d.GetF1(), 12 * d.GetSF(), 1e-2);
         EXPECT_NEAR(d.GetF2(), d.GetF1() - 8000.0f, 1e-2);
         EXPECT_NEAR(d.GetSW(), 8000.0f, 1e-2);
         EXPECT_EQ(d.GetSI(), 4);
         // The increment is SW / SI = 8000 / 4 = 2000 Hz per point.
         EXPECT_NEAR(d.GetInc(), 2000.0f, 1e-2);
       }},
      {"big-endian spectrum, sizes and factor", kAcqus,
       with(kProcs, {{"BYTORDP", "1"}, {"XDIM", "64"}, {"NC_proc", "-3"}}), 0,
       [](const NMRDIMENSION& d) {
         // BYTORDP 1 adds AQ_BIGENDIAN_PROC to the mode that acqus left (3). XDIM 64 is kept, and
         // NC_proc -3 gives GetNC(2) = 2^-3 = 0.125.
         EXPECT_EQ(d.GetAQMode(), 3u | AQ_BIGENDIAN_PROC);
         EXPECT_EQ(d.GetXDIM(), 64);
         EXPECT_FLOAT_EQ(d.GetNC(2), 0.125f);
       }},
      {"BYTORDP 0 clears the flag", kAcqus, kProcs, 0,
       [](const NMRDIMENSION& d) { EXPECT_EQ(d.GetAQMode() & AQ_BIGENDIAN_PROC, 0u); }},
      {"no NC_proc, negative XDIM", kAcqus, with(without(kProcs, "NC_proc"), {{"XDIM", "-1"}}), 0,
       [](const NMRDIMENSION& d) {
         // Without NC_proc the factor is 1, and a negative XDIM is stored as 0.
         EXPECT_EQ(d.GetNC(2), 1.0f);
         EXPECT_EQ(d.GetXDIM(), 0);
       }},
      {"OFFSET missing", kAcqus, without(kProcs, "OFFSET"), 12, nullptr},
      {"SI missing", kAcqus, without(kProcs, "SI"), 65, nullptr},
      {"both missing", kAcqus, {{"BYTORDP", "0"}}, 65, nullptr},
      {"OFFSET that leaves no frequency", kAcqus, with(kProcs, {{"OFFSET", "-2000000"}}), 117,
       nullptr},
  };
  // Statuses: OFFSET missing gives 12 and SI missing 65. When both are missing the status is 65,
  // so SI's status wins. OFFSET -2000000 makes the denominator 1 - 2 = -1 and SF ≈ -400.13, which
  // is refused with 117 like SFO1 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    qtest::writeBytes(tmp.file("acqus"), par(c.acqus));
    qtest::writeBytes(tmp.file("procs"), par(c.procs));
    NMRDIMENSION d;
    // procs is read into a dimension that acqus filled first, because the reference frequency
    // needs SFO1 and SW_h.
    ASSERT_EQ(ReadUXAQSParas(tmp.file("acqus").c_str(), &d), 0);
    EXPECT_EQ(ReadUXFQSParas(tmp.file("procs").c_str(), &d), c.status);
    if (c.check) c.check(d);
  }
}

// ---- parameters of a data set ----------------------------------------------------

// A 1D experiment "1" with fid, pdata/1/procs and the given spectrum parts.
Files experiment1D(const Pars& acqus, const Pars& procs, const std::string& fid,
                   const std::string& r1, const std::string& i1) {
  // acqus and procs are always written. An empty string for fid, 1r or 1i leaves that file out, so
  // a case cannot ask for an existing but empty data file this way.
  Files f = {{"1/acqus", par(acqus)}, {"1/pdata/1/procs", par(procs)}};
  if (!fid.empty()) f.push_back({"1/fid", fid});
  if (!r1.empty()) f.push_back({"1/pdata/1/1r", r1});
  if (!i1.empty()) f.push_back({"1/pdata/1/1i", i1});
  return f;
}

TEST(XWinNMRParameters, SizeFromTheDataFile) {
  // 65536 zero bytes make 16384 32-bit words. These give SI 16384 for 1r and 1i, and 8192 complex
  // points for a fid. For 1D data, SI comes from the file size, not from SI 4 of procs.
  std::string block(65536, '\0');
  struct Case {
    const char* name;
    Files files;
    const char* path;
    int status;
    unsigned dataFormat;
    long si;
  };
  // A 12-byte fid is three words, which makes one complex point with the odd word dropped. "abc"
  // and a 4-byte fid hold less than one point and give 118. The data format is set from the file
  // name even when a later step fails, as in "acqus missing".
  const Case cases[] = {
      {"1r of 65536 bytes", experiment1D(kAcqus, kProcs, "", block, ""), "1/pdata/1/1r", 0, 0x26,
       16384},
      {"1r with 1i", experiment1D(kAcqus, kProcs, "", block, block), "1/pdata/1/1r", 0,
       0x26 | DF_COMPLEX, 16384},
      {"1i with 1r", experiment1D(kAcqus, kProcs, "", block, block), "1/pdata/1/1i", 0,
       0x46 | DF_COMPLEX, 16384},
      {"fid of 65536 bytes", experiment1D(kAcqus, kProcs, block, block, block), "1/fid", 0, 0x5,
       8192},
      {"odd number of complex points", experiment1D(kAcqus, kProcs, std::string(12, '\0'), "", ""),
       "1/fid", 0, 0x5, 1},
      {"1r missing", experiment1D(kAcqus, kProcs, "", "", ""), "1/pdata/1/1r", 13, 0x26, 0},
      {"1r of less than one point", experiment1D(kAcqus, kProcs, "", "abc", ""), "1/pdata/1/1r", 118,
       0x26, 0},
      {"fid of one word", experiment1D(kAcqus, kProcs, "abcd", "", ""), "1/fid", 118, 0x5, 0},
      {"unclassified name", experiment1D(kAcqus, kProcs, block, "", ""), "1/acqus", 104, 0x8000, 0},
      {"no pdata", {{"1/acqus", par(kAcqus)}, {"1/fid", block}}, "1/fid", 104, 0x5, 0},
      {"acqus missing", {{"1/pdata/1/procs", par(kProcs)}, {"1/fid", block}}, "1/fid", 5, 0x5, 0},
      {"procs missing", {{"1/acqus", par(kAcqus)}, {"1/pdata/1/", ""}, {"1/fid", block}}, "1/fid",
       10, 0x5, 0},
      {"acqus incomplete", experiment1D(without(kAcqus, "SW_h"), kProcs, block, "", ""), "1/fid", 8,
       0x5, 0},
      {"procs incomplete", experiment1D(kAcqus, without(kProcs, "SI"), block, "", ""), "1/fid", 65,
       0x5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    writeTree(tmp.path(), c.files);
    std::string path = below(tmp.path(), c.path, separatorOf(tmp.path()));
    SPECINFO info;
    EXPECT_EQ(NMRGetParXWinNMR(path.c_str(), &info), c.status);
    // Checked before the status, because the format is expected even for failing cases.
    EXPECT_EQ(info.GetDataFormat(), c.dataFormat);
    if (c.status != 0) continue;
    ASSERT_EQ(info.GetDimension(), 1u);
    EXPECT_EQ(info.GetSI(1), c.si);
    // For 1D data sized from the file, TD equals SI.
    EXPECT_EQ(info.GetTD(1), c.si);
    // Inc = SW_h / SI. For example, 8000 / 16384 ≈ 0.488 Hz and 8000 / 1 = 8000 Hz.
    EXPECT_NEAR(info.GetInc(1), 8000.0f / c.si, 1e-3);
    // The window spans SW_h however many points the file holds.
    EXPECT_NEAR(info.GetF1(1) - info.GetF2(1), 8000.0f, 1e-2);
  }
}

TEST(XWinNMRParameters, ZeroLengthDataFile) {
  qtest::TempDir tmp;
  // The fid is first written as "x", because experiment1D would leave out an empty fid, and is
  // then emptied.
  writeTree(tmp.path(), experiment1D(kAcqus, kProcs, "x", "", ""));
  std::string fid = below(tmp.path(), "1/fid", separatorOf(tmp.path()));
  qtest::writeBytes(fid, "");
  SPECINFO info;
  EXPECT_EQ(NMRGetParXWinNMR(fid.c_str(), &info), 118);
}

// Both sets are read into one record. Set b leaves out or switches off what set a gave (nucleus,
// DECIM, XDIM), so b's defaults show that every field is reset rather than carried over.
TEST(XWinNMRParameters, NothingOfAnEarlierDataSetSurvives) {
  qtest::TempDir tmp;
  std::string words = int32s({1, 2, 3, 4, 5, 6, 7, 8}, false);
  writeTree(tmp.path(),
            {{"a/acqus", par(with(kAcqus, {{"NUCLEUS", "<13C>"}, {"DECIM", "32"}, {"DSPFVS", "10"}}))},
             {"a/fid", words},
             {"a/pdata/1/procs", par(with(kProcs, {{"XDIM", "64"}}))},
             {"b/acqus", par(without(with(kAcqus, {{"NUCLEUS", "<off>"}}), "DECIM"))},
             {"b/fid", words},
             {"b/pdata/1/procs", par(without(kProcs, "XDIM"))}});
  char sep = separatorOf(tmp.path());
  SPECINFO info;
  ASSERT_EQ(NMRGetParXWinNMR(below(tmp.path(), "a/fid", sep).c_str(), &info), 0);
  ASSERT_EQ(info.GetNucleus(1), nucleusNamed("13C"));
  ASSERT_EQ(info.GetXDIM(1), 64);
  ASSERT_EQ(NMRGetParXWinNMR(below(tmp.path(), "b/fid", sep).c_str(), &info), 0);
  // Nucleus 0, XDIM 0, decimation 1 and delay 0 are the values an absent or off entry gives.
  EXPECT_EQ(info.GetNucleus(1), 0);
  EXPECT_EQ(info.GetXDIM(1), 0);
  EXPECT_EQ(info.GetDigDecim(1), 1u);
  EXPECT_EQ(info.GetDigFilter(1), 0.0f);
}

// acqu2s as TopSpin writes it: no AQ_mod, no NUCLEUS, the nucleus in NUC1.
const Pars kAcqu2s = {{"SFO1", "100.6"}, {"SW_h", "20000"}, {"TD", "128"}, {"NUC1", "<13C>"}};

TEST(XWinNMRParameters, TwoDimensionsFromBothParameterSets) {
  // The ser holds 128 × 1024 words (524288 bytes). The rr and ii each hold 512 × 256 words,
  // exactly SI(1) × SI(2) from procs and proc2s, and proc2s also sets OFFSET 200 ppm and SW_p
  // 19000 Hz.
  qtest::TempDir tmp;
  // 128 rows of 1024 words (512 complex points); 512 x 256 processed words.
  writeTree(tmp.path(), {{"1/acqus", par(with(kAcqus, {{"TD", "1024"}}))},
                         {"1/acqu2s", par(kAcqu2s)},
                         {"1/ser", std::string(128 * 1024 * 4, '\0')},
                         {"1/pdata/1/procs", par(with(kProcs, {{"SI", "512"}}))},
                         {"1/pdata/1/proc2s",
                          par(with(kProcs, {{"SI", "256"}, {"OFFSET", "200"}, {"SW_p", "19000"}}))},
                         {"1/pdata/1/rr", std::string(512 * 256 * 4, '\0')},
                         {"1/pdata/1/ii", std::string(512 * 256 * 4, '\0')}});
  char sep = separatorOf(tmp.path());
  struct Case {
    const char* name;
    const char* path;
    unsigned dataFormat;
    float sw2;  // processed data: SW_p of proc2s
  };
  // ser is expected to use SW_h 20000 of acqu2s for dimension 2, and rr the SW_p 19000 of proc2s.
  // The rr comes with an ii, so it is read as complex.
  const Case cases[] = {{"ser", "1/ser", 0x9, 20000.0f},
                        {"rr", "1/pdata/1/rr", 0x8A | DF_COMPLEX, 19000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPECINFO info;
    ASSERT_EQ(NMRGetParXWinNMR(below(tmp.path(), c.path, sep).c_str(), &info), 0);
    EXPECT_EQ(info.GetDataFormat(), c.dataFormat);
    ASSERT_EQ(info.GetDimension(), 2u);
    EXPECT_EQ(info.GetSI(1), 512);
    EXPECT_EQ(info.GetSI(2), 256);
    // TD(1) is acqus TD 1024 words halved into complex points. TD(2) is the 128 rows of acqu2s,
    // unchanged.
    EXPECT_EQ(info.GetTD(1), 512);  // complex points of a row
    EXPECT_EQ(info.GetTD(2), 128);
    EXPECT_EQ(info.GetNucleus(1), nucleusNamed("1H"));
    EXPECT_EQ(info.GetNucleus(2), nucleusNamed("13C"));
    EXPECT_EQ(info.GetAQMode(1) & AQ_MODEMASK, 3u);
    // The first point of dimension 2 lies at OFFSET × SF = 200 ppm of its own reference.
    EXPECT_NEAR(info.GetF1(2), 200 * info.GetSF(2), 1e-1);
    EXPECT_NEAR(info.GetSW(2), c.sw2, 1e-1);
  }
}

TEST(XWinNMRParameters, NucleusAndModeOfTheSecondDimension) {
  struct Case {
    const char* name;
    Pars acqus, acqu2s;
    int status;
    const char* nucleus2;  // label of the nucleus of dimension 2
  };
  // Order of the second dimension's nucleus: NUCLEUS of acqu2s, then its NUC1, then NUC2 of acqus.
  // Without any of them, the number is compared with nucleusNamed("NONE"). acqus must have AQ_mod
  // (53) but acqu2s need not, while acqu2s must have TD (64).
  const Case cases[] = {
      {"NUC1 of acqu2s", kAcqus, kAcqu2s, 0, "13C"},
      {"NUCLEUS of acqu2s first", kAcqus, with(kAcqu2s, {{"NUCLEUS", "<31P>"}}), 0, "31P"},
      {"NUC2 of acqus when acqu2s names none", with(kAcqus, {{"NUC2", "<15N>"}}),
       with(kAcqu2s, {{"NUC1", "<off>"}}), 0, "15N"},
      {"acqu2s before NUC2 of acqus", with(kAcqus, {{"NUC2", "<15N>"}}), kAcqu2s, 0, "13C"},
      {"no nucleus anywhere", kAcqus, without(kAcqu2s, "NUC1"), 0, "NONE"},
      {"AQ_mod of acqu2s is taken", kAcqus, with(kAcqu2s, {{"AQ_mod", "1"}}), 0, "13C"},
      {"acqus needs AQ_mod", without(kAcqus, "AQ_mod"), kAcqu2s, 53, nullptr},
      {"acqu2s needs TD", kAcqus, without(kAcqu2s, "TD"), 64, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    // TD 8 is forced on acqus in every case. The rr is 64 bytes, 16 words, matching SI 4 × 4 of
    // procs and proc2s.
    writeTree(tmp.path(), {{"1/acqus", par(with(c.acqus, {{"TD", "8"}}))},
                           {"1/acqu2s", par(c.acqu2s)},
                           {"1/pdata/1/procs", par(kProcs)},
                           {"1/pdata/1/proc2s", par(kProcs)},
                           {"1/pdata/1/rr", std::string(4 * 4 * 4, '\0')}});
    SPECINFO info;
    EXPECT_EQ(NMRGetParXWinNMR(below(tmp.path(), "1/pdata/1/rr", separatorOf(tmp.path())).c_str(), &info),
              c.status);
    // Failing cases stop here, because their nucleus is given as null.
    if (c.status != 0) continue;
    EXPECT_EQ(info.GetNucleus(1), nucleusNamed("1H"));
    EXPECT_EQ(info.GetNucleus(2), nucleusNamed(c.nucleus2));
    EXPECT_EQ(info.GetAQMode(1) & AQ_MODEMASK, 3u);
  }
}

// After a strip transform SW_p of procs is the width of the points stored,
// SW_h of acqus that of the whole acquisition.
TEST(XWinNMRParameters, SweepWidthOfProcessedData) {
  struct Case {
    const char* name;
    const char* swp;  // null: no SW_p
    const char* named;
    float sw;
  };
  // SW_p replaces SW_h only for processed files, and only when it is positive, a number and within
  // float range. Zero, negative, NaN and 1e300 fall back to SW_h, and the fid always keeps SW_h.
  const Case cases[] = {
      {"strip of a processed spectrum", "7936", "1/pdata/1/1r", 7936.0f},
      {"its imaginary part", "7936", "1/pdata/1/1i", 7936.0f},
      {"the FID keeps the acquisition's", "7936", "1/fid", 8000.0f},
      {"no SW_p", nullptr, "1/pdata/1/1r", 8000.0f},
      {"SW_p 0", "0", "1/pdata/1/1r", 8000.0f},
      {"SW_p negative", "-7936", "1/pdata/1/1r", 8000.0f},
      {"SW_p not a number", "nan", "1/pdata/1/1r", 8000.0f},
      {"SW_p beyond a float", "1e300", "1/pdata/1/1r", 8000.0f},
  };
  const std::string four = int32s({1, 2, 3, 4}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    Pars procs = c.swp ? with(kProcs, {{"SW_p", c.swp}}) : kProcs;
    // The fid is eight words (four complex points), and 1r and 1i are four words each, so SI is 4
    // whichever file is named.
    writeTree(tmp.path(), experiment1D(kAcqus, procs, four + four, four, four));
    SPECINFO info;
    ASSERT_EQ(NMRGetParXWinNMR(below(tmp.path(), c.named, separatorOf(tmp.path())).c_str(), &info), 0);
    // The reference comes from SFO1 and SW_h whatever SW_p says.
    double sf = (400.13 + 8000 * 5e-7) / (1 + 12 * 1e-6);
    EXPECT_NEAR(info.GetSF(1), sf, 1e-4);
    EXPECT_NEAR(info.GetF1(1) / info.GetSF(1), 12.0, 1e-6);                  // OFFSET
    // With SW_p 7936: 12 - 7936 / 400.1292 ≈ -7.834 ppm. With SW_h: 12 - 19.993 ≈ -7.993 ppm.
    EXPECT_NEAR(info.GetF2(1) / info.GetSF(1), 12.0 - c.sw / sf, 1e-5);     // OFFSET - SW / SF
    EXPECT_NEAR(info.GetSW(1), c.sw, 1e-2);
    // For example, 7936 / 4 = 1984 Hz per point.
    EXPECT_NEAR(info.GetInc(1), c.sw / info.GetSI(1), 1e-3);
  }
}

// DTYPA (fid, ser) and DTYPP (processed data): 0 for 32-bit integers, 2 for
// 64-bit floats; the other values are refused for the data they describe.
TEST(XWinNMRParameters, WordTypesOtherThanIntegersAndDoublesRefused) {
  struct Case {
    const char* name;
    Pars acqus, procs;
    const char* named;
    int status;
  };
  // Only the type of the named file matters. DTYPA is checked for a fid and DTYPP for 1r or 1i, so
  // a bad DTYPA beside a named 1r, or a bad DTYPP beside a named fid, still gives 0.
  const Case cases[] = {
      {"DTYPA 1 for a fid", with(kAcqus, {{"DTYPA", "1"}}), kProcs, "1/fid", 1150},
      {"DTYPA 3 for a fid", with(kAcqus, {{"DTYPA", "3"}}), kProcs, "1/fid", 1150},
      {"DTYPA -1 for a fid", with(kAcqus, {{"DTYPA", "-1"}}), kProcs, "1/fid", 1150},
      {"DTYPA 1 beside a 1r", with(kAcqus, {{"DTYPA", "1"}}), kProcs, "1/pdata/1/1r", 0},
      {"DTYPP 1 for a 1r", kAcqus, with(kProcs, {{"DTYPP", "1"}}), "1/pdata/1/1r", 1150},
      {"DTYPP 5 for a 1i", kAcqus, with(kProcs, {{"DTYPP", "5"}}), "1/pdata/1/1i", 1150},
      {"DTYPP 1 beside a fid", kAcqus, with(kProcs, {{"DTYPP", "1"}}), "1/fid", 0},
      {"both 0", with(kAcqus, {{"DTYPA", "0"}}), with(kProcs, {{"DTYPP", "0"}}), "1/fid", 0},
  };
  const std::string four = int32s({1, 2, 3, 4}, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    writeTree(tmp.path(), experiment1D(c.acqus, c.procs, four, four, four));
    SPECINFO info;
    EXPECT_EQ(NMRGetParXWinNMR(below(tmp.path(), c.named, separatorOf(tmp.path())).c_str(), &info),
              c.status);
  }

  // Shown with its own message.
  qtest::TempDir tmp;
  writeTree(tmp.path(), experiment1D(with(kAcqus, {{"DTYPA", "1"}}), kProcs, four, "", ""));
  std::string fid = below(tmp.path(), "1/fid", separatorOf(tmp.path()));
  SPECINFO info;
  // The record carries the format before the dispatcher is called, as in every dispatcher case of
  // these tests.
  info.SetFormat(FF_XWINNMR);
  qtest::UiCapture ui;
  // The dispatcher returns 0 on failure and shows one box. Its first line carries the reader's
  // status 1150, and its last line the text for the word type.
  EXPECT_EQ(NMRGetParameters(nullptr, fid.c_str(), &info), 0);
  std::vector<std::string> lines = ui.only().lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error: 101 - Code: 1150");
  EXPECT_EQ(lines[2],
            "Unsupported data type (DTYPA or DTYPP): only 32-bit integers (0) and 64-bit floats (2) "
            "can be read!");
}

TEST(XWinNMRParameters, RefusesUnusableArguments) {
  SPECINFO info;
  // A null path, a null record and a 300-character path all give 256.
  EXPECT_EQ(NMRGetParXWinNMR(nullptr, &info), 256);
  EXPECT_EQ(NMRGetParXWinNMR("C:\\data\\1\\fid", nullptr), 256);
  std::string tooLong(300, 'a');
  EXPECT_EQ(NMRGetParXWinNMR(tooLong.c_str(), &info), 256);
}

// ---- intensities ---------------------------------------------------------------------

struct DataSet {
  // Full path of the named file, with the root's separator, which later checks compare against.
  std::string file;  // the named data file
  SPECINFO info;
  std::vector<float> real, imag;
  // Stays -1 when the parameters fail. The assertion in readSet returns only from readSet, so the
  // caller's check of `status` is what stops the test.
  int status = -1;
};

// Parameters and data of `rel` in `root`, through the reader's own entries.
void readSet(const std::string& root, const std::string& rel, DataSet* set, bool withImag = true) {
  set->file = below(root, rel, separatorOf(root));
  ASSERT_EQ(NMRGetParXWinNMR(set->file.c_str(), &set->info), 0);
  // One row of SI(1) values. Only 2D FIDs are sized SI(1) × SI(2), so buffers for 2D processed
  // data hold just the first row.
  std::size_t n = static_cast<std::size_t>(set->info.GetSI(1));
  if (set->info.GetDimension() == 2 && (set->info.GetDataFormat() & DF_FID))
    n *= static_cast<std::size_t>(set->info.GetSI(2));
  // -99 marks every value the reader did not write, such as an imaginary buffer that no part
  // fills.
  set->real.assign(n, -99.0f);
  set->imag.assign(n, -99.0f);
  // Passing null for the imaginary buffer lets cases test reading without one.
  set->status = NMRReadXWinNMR(set->file.c_str(), &set->info, set->real.data(),
                               withImag ? set->imag.data() : nullptr);
}

TEST(XWinNMRData, WordsInEveryStorage) {
  // The extremes of int32 are included. As floats, 2147483647 rounds to 2147483648 and -2147483648
  // stays exact, and wordsAsFloat rounds the same way.
  const std::vector<std::int32_t> words = {100, -200, 300000, -4, 5, 6, 2147483647, -2147483647 - 1};
  const std::vector<float> values = {1.5f, -2.25f, 3e6f, -4.0f, 0.0f, 6.5f, -7.0f, 8.125f};
  struct Case {
    const char* name;
    Pars acqus;
    Pars procs;
    Files data;  // relative to experiment "1"
    const char* named;
    std::vector<float> real, imag;
  };
  std::vector<float> wordsAsFloat(words.begin(), words.end());
  // A fid interleaves real and imaginary words. Even indices (0, 2, 4, 6) are the real parts, and
  // odd indices the imaginary.
  auto evens = [](const std::vector<float>& v) {
    std::vector<float> o;
    for (std::size_t i = 0; i < v.size(); i += 2) o.push_back(v[i]);
    return o;
  };
  auto odds = [](const std::vector<float>& v) {
    std::vector<float> o;
    for (std::size_t i = 1; i < v.size(); i += 2) o.push_back(v[i]);
    return o;
  };
  std::vector<float> zeros4(4, 0.0f);
  // With AQ_mod 0, the eight-word fid still gives four points from its size, so the first four
  // words become real parts and the imaginary parts are zero. A lone 1r leaves the imaginary
  // buffer at -99. Naming 1i still puts 1r in the real buffer. AQ_mod 67 makes 1r read as floats
  // too.
  const Case cases[] = {
      {"fid, little-endian integers", kAcqus, kProcs, {{"fid", int32s(words, false)}}, "fid",
       evens(wordsAsFloat), odds(wordsAsFloat)},
      {"fid, big-endian integers", with(kAcqus, {{"BYTORDA", "1"}}), kProcs,
       {{"fid", int32s(words, true)}}, "fid", evens(wordsAsFloat), odds(wordsAsFloat)},
      {"fid, floats", with(kAcqus, {{"AQ_mod", "67"}, {"BYTORDA", "1"}}), kProcs,
       {{"fid", floats(values)}}, "fid", evens(values), odds(values)},
      {"fid, one channel", with(kAcqus, {{"AQ_mod", "0"}}), kProcs, {{"fid", int32s(words, false)}},
       "fid", {100, -200, 300000, -4}, zeros4},
      {"1r, little-endian", kAcqus, kProcs, {{"pdata/1/1r", int32s({1, -2, 3, -4}, false)}},
       "pdata/1/1r", {1, -2, 3, -4}, {-99, -99, -99, -99}},
      {"1r, big-endian processed data, little-endian fid", with(kAcqus, {{"BYTORDA", "0"}}),
       with(kProcs, {{"BYTORDP", "1"}}), {{"pdata/1/1r", int32s({1, -2, 3, -4}, true)}},
       "pdata/1/1r", {1, -2, 3, -4}, {-99, -99, -99, -99}},
      {"1r and 1i, big-endian", kAcqus, with(kProcs, {{"BYTORDP", "1"}}),
       {{"pdata/1/1r", int32s({1, 2, 3, 4}, true)}, {"pdata/1/1i", int32s({-5, -6, -7, -8}, true)}},
       "pdata/1/1r", {1, 2, 3, 4}, {-5, -6, -7, -8}},
      {"1i named, both parts read", kAcqus, kProcs,
       {{"pdata/1/1r", int32s({1, 2, 3, 4}, false)}, {"pdata/1/1i", int32s({-5, -6, -7, -8}, false)}},
       "pdata/1/1i", {1, 2, 3, 4}, {-5, -6, -7, -8}},
      {"1r, floats", with(kAcqus, {{"AQ_mod", "67"}}), kProcs,
       {{"pdata/1/1r", floats({0.5f, 1.5f, -2.5f, 1e-3f})}}, "pdata/1/1r", {0.5f, 1.5f, -2.5f, 1e-3f},
       {-99, -99, -99, -99}},
      {"upper-case names on disk", kAcqus, kProcs,
       {{"pdata/1/1R", int32s({1, 2, 3, 4}, false)}, {"pdata/1/1I", int32s({5, 6, 7, 8}, false)}},
       "pdata/1/1r", {1, 2, 3, 4}, {5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    // Data parts are given relative to the experiment and prefixed with "1/" here.
    Files files = {{"1/acqus", par(c.acqus)}, {"1/pdata/1/procs", par(c.procs)}};
    for (const auto& d : c.data) files.push_back({"1/" + d.first, d.second});
    writeTree(tmp.path(), files);
    DataSet set;
    readSet(tmp.path(), std::string("1/") + c.named, &set);
    ASSERT_EQ(set.status, 0);
    EXPECT_EQ(set.real, c.real);
    EXPECT_EQ(set.imag, c.imag);
    // The record keeps the modification time of the named file, as the platform reports it.
    EXPECT_EQ(set.info.GetModTime(), GetTimeLastModified(set.file.c_str()));
  }
}

// TopSpin 4 on current consoles writes 64-bit floats (DTYPA / DTYPP 2): the
// same signal as 32-bit integers and as 64-bit floats, in both byte orders,
// reads to the same values and sizes.
TEST(XWinNMRData, SixtyFourBitWordsReadAsTheirIntegerTwins) {
  const std::vector<std::int32_t> row0 = {100, -200, 300000, -4, 5, 6, 2147483647, -2147483647 - 1};
  const std::vector<std::int32_t> row1 = {7, -7, 8, -8, 9, -9, 10, -10};
  struct Storage {
    const char* name;
    const char* type;  // DTYPA and DTYPP
    bool bigEndian;
  };
  const Storage storages[] = {{"int32, little-endian", "0", false},
                              {"int32, big-endian", "0", true},
                              {"float64, little-endian", "2", false},
                              {"float64, big-endian", "2", true}};
  for (const Storage& st : storages) {
    SCOPED_TRACE(st.name);
    // DTYPA and DTYPP 2 mean 64-bit floats, and 0 means 32-bit integers.
    bool wide = std::string(st.type) == "2";
    auto encode = [&](const std::vector<std::int32_t>& v) {
      return wide ? float64s(std::vector<double>(v.begin(), v.end()), st.bigEndian) : int32s(v, st.bigEndian);
    };
    // A ser row in its 1024-byte block, padded with bytes that are no data.
    auto block = [&](const std::vector<std::int32_t>& v) {
      std::string b = encode(v);
      return b + std::string(1024 - b.size(), '\xFF');
    };
    // The eight words of row0 split into four for 1r and four for 1i.
    std::vector<std::int32_t> first(row0.begin(), row0.begin() + 4), second(row0.begin() + 4, row0.end());
    const char* order = st.bigEndian ? "1" : "0";
    // One storage sets the type and byte order of both acquired and processed data. proc2s keeps
    // kProcs, and acqu2s TD 2 gives two ser rows.
    Pars acqus = with(kAcqus, {{"DTYPA", st.type}, {"BYTORDA", order}});
    Pars procs = with(kProcs, {{"DTYPP", st.type}, {"BYTORDP", order}});
    qtest::TempDir tmp;
    writeTree(tmp.path(), {{"1/acqus", par(acqus)},
                           {"1/acqu2s", par(with(kAcqu2s, {{"TD", "2"}}))},
                           {"1/fid", encode(row0)},
                           {"1/ser", block(row0) + block(row1)},
                           {"1/pdata/1/procs", par(procs)},
                           {"1/pdata/1/proc2s", par(kProcs)},
                           {"1/pdata/1/1r", encode(first)},
                           {"1/pdata/1/1i", encode(second)}});
    struct Read {
      const char* named;
      long si1, si2;
      std::vector<float> real, imag;
    };
    // 2147483647 becomes 2^31 as a float, and -2147483648 is exact. These are the values the
    // integer and double storages are both expected to give.
    const float big = 2147483647.0f, small = -2147483648.0f;
    // The ser fills a 4 × 4 buffer (SI 4 from procs and proc2s). Rows 0 and 1 hold the
    // de-interleaved points, and rows 2 and 3, never acquired, are zero. The fid's eight words
    // make four complex points.
    const Read reads[] = {
        {"1/fid", 4, 0, {100, 300000, 5, big}, {-200, -4, 6, small}},
        {"1/ser", 4, 4, {100, 300000, 5, big, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0, 0, 0},
         {-200, -4, 6, small, -7, -8, -9, -10, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"1/pdata/1/1r", 4, 0, {100, -200, 300000, -4}, {5, 6, big, small}},
    };
    for (const Read& r : reads) {
      SCOPED_TRACE(r.named);
      DataSet set;
      readSet(tmp.path(), r.named, &set);
      ASSERT_EQ(set.status, 0);
      EXPECT_EQ(set.info.GetSI(1), r.si1);
      // si2 is 0 for 1D reads, which have no second dimension to check.
      if (r.si2) {
        EXPECT_EQ(set.info.GetSI(2), r.si2);
      }
      EXPECT_EQ(set.real, r.real);
      EXPECT_EQ(set.imag, r.imag);
      EXPECT_EQ(set.info.GetModTime(), GetTimeLastModified(set.file.c_str()));
    }
  }
}

TEST(XWinNMRData, SixtyFourBitWordsAFloatCannotHold) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double value;
    int status;
    float read;  // the value as read, when it is
  };
  // NaN, either infinity, and doubles beyond float range (1e300, -1e39) give 126. The largest
  // float is accepted exactly, and 1e-300 underflows to 0 and is accepted.
  const Case cases[] = {
      {"not a number", std::numeric_limits<double>::quiet_NaN(), 126, 0},
      {"infinite", inf, 126, 0},
      {"minus infinite", -inf, 126, 0},
      {"beyond a float", 1e300, 126, 0},
      {"beyond a float, negative", -1e39, 126, 0},
      {"largest float", 3.4028234663852886e38, 0, 3.4028234663852886e38f},
      {"below the smallest float", 1e-300, 0, 0.0f},
  };
  for (const char* named : {"1/fid", "1/pdata/1/1r"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(named) + ": " + c.name);
      // The bad word is the last value read.
      std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, c.value};
      qtest::TempDir tmp;
      // The same eight doubles are written as the fid and as the 1r. No 1i is written, so the 1r
      // read is real only.
      std::string words = float64s(values, false);
      writeTree(tmp.path(),
                experiment1D(with(kAcqus, {{"DTYPA", "2"}}), with(kProcs, {{"DTYPP", "2"}}), words,
                             words, ""));
      DataSet set;
      readSet(tmp.path(), named, &set);
      EXPECT_EQ(set.status, c.status);
      if (c.status == 0) {
        // As a fid, the eight words are four complex points, so word 7 is imag[3]. As a 1r, each
        // word is a point, so it is real[7].
        EXPECT_EQ(std::string(named) == "1/fid" ? set.imag[3] : set.real[7], c.read);
      }
    }
  }
}

// Current TopSpin versions name the parts of 2D processed data 2rr, 2ri,
// 2ir and 2ii; the other parts are looked for under the names of the named
// file first, then under the older names.
TEST(XWinNMRData, CurrentNamesOfTwoDimensionalParts) {
  // rr and ii are the parts to be found. `older` holds different values, so a case shows which
  // file a buffer came from.
  const std::string rr = int32s({1, 2, 3, 4}, false), ii = int32s({5, 6, 7, 8}, false);
  const std::string older = int32s({-5, -6, -7, -8}, false);
  const std::vector<float> r = {1, 2, 3, 4}, i = {5, 6, 7, 8}, o = {-5, -6, -7, -8};
  const std::vector<float> untouched(4, -99.0f);
  struct Case {
    const char* name;
    Files parts;  // in pdata/1
    const char* named;
    std::vector<float> real, imag;
  };
  // Named 2rr: 2ii is preferred over ii. Named rr: ii is preferred over 2ii. Naming 2ri or 2ii
  // still reads 2rr and 2ii, so the named file need not be the source of either buffer.
  const Case cases[] = {
      {"2rr with 2ii", {{"2rr", rr}, {"2ii", ii}}, "2rr", r, i},
      {"2ii named", {{"2rr", rr}, {"2ii", ii}}, "2ii", r, i},
      {"2ri named", {{"2rr", rr}, {"2ri", older}, {"2ii", ii}}, "2ri", r, i},
      {"2rr alone", {{"2rr", rr}}, "2rr", r, untouched},
      {"2rr beside an older ii", {{"2rr", rr}, {"ii", older}}, "2rr", r, o},
      {"2ii before ii beside a 2rr", {{"2rr", rr}, {"ii", older}, {"2ii", ii}}, "2rr", r, i},
      {"ii before 2ii beside an rr", {{"rr", rr}, {"ii", older}, {"2ii", ii}}, "rr", r, o},
      {"names of other case on disk", {{"2RR", rr}, {"2II", ii}}, "2rr", r, i},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    // proc2s SI 1 together with SI 4 of procs. readSet sizes four values, and all the parts hold
    // four words.
    Files files = {{"1/acqus", par(kAcqus)},
                   {"1/acqu2s", par(kAcqu2s)},
                   {"1/pdata/1/procs", par(kProcs)},
                   {"1/pdata/1/proc2s", par(with(kProcs, {{"SI", "1"}}))}};
    for (const auto& p : c.parts) files.push_back({"1/pdata/1/" + p.first, p.second});
    writeTree(tmp.path(), files);
    std::string named = std::string("1/pdata/1/") + c.named;
    EXPECT_EQ(NMRIsXWinNMR(below(tmp.path(), named, separatorOf(tmp.path())).c_str()), 1);
    DataSet set;
    readSet(tmp.path(), named, &set);
    ASSERT_EQ(set.status, 0);
    // DF_COMPLEX is set exactly when an imaginary part was found, which is when the expected
    // imaginary values are not the untouched -99s.
    EXPECT_EQ((set.info.GetDataFormat() & DF_COMPLEX) != 0, c.imag != untouched);
    EXPECT_EQ(set.real, c.real);
    EXPECT_EQ(set.imag, c.imag);
  }
}

TEST(XWinNMRData, FailuresOfTheDataFiles) {
  const std::string four = int32s({1, 2, 3, 4}, false);
  struct Case {
    const char* name;
    Files files;
    const char* named;
    std::function<void(DataSet&)> change;  // between parameters and data
    bool withImag;
    int status;
  };
  // Deletes the file `rel` from the folder of the named file. It cuts at the last separator of
  // either kind, since the root's separator may be either.
  auto remove = [](const char* rel) {
    return [rel](DataSet& s) {
      std::string f = s.file.substr(0, s.file.find_last_of("\\/") + 1) + rel;
      qtest::realOps().deleteFile(f.c_str());
    };
  };
  // Parameters are read first, then `change` alters the disk or the record. Statuses: a file gone
  // gives 14. Too few words gives 118, for example a fid of 3 words where SI 2 needs 4. A null
  // imaginary buffer for a fid gives 133, NaN gives 126, DF_1D alone gives 104 and dimension 0
  // gives 256.
  const Case cases[] = {
      {"1i gone before reading", experiment1D(kAcqus, kProcs, "", four, four), "1/pdata/1/1r",
       remove("1i"), true, 14},
      {"1r shorter than SI", experiment1D(kAcqus, kProcs, "", four, ""), "1/pdata/1/1r",
       [](DataSet& s) { s.info.SetSI(3, 1); qtest::writeBytes(s.file, std::string(8, '\0')); }, true,
       118},
      {"fid gone before reading", experiment1D(kAcqus, kProcs, four, "", ""), "1/fid", remove("fid"),
       true, 14},
      {"fid shorter than SI pairs", experiment1D(kAcqus, kProcs, four, "", ""), "1/fid",
       [](DataSet& s) { qtest::writeBytes(s.file, std::string(12, '\0')); }, true, 118},
      {"fid without imaginary buffer", experiment1D(kAcqus, kProcs, four, "", ""), "1/fid", nullptr,
       false, 133},
      {"NaN in float data", experiment1D(with(kAcqus, {{"AQ_mod", "67"}}), kProcs, "",
                                          floats({1.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f, 3.0f}), ""),
       "1/pdata/1/1r", nullptr, true, 126},
      {"unknown data kind", experiment1D(kAcqus, kProcs, four, "", ""), "1/fid",
       [](DataSet& s) { s.info.SetDataFormat(DF_1D); }, true, 104},
      {"no dimensions", experiment1D(kAcqus, kProcs, four, "", ""), "1/fid",
       [](DataSet& s) { s.info.SetDimension(0); }, true, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    writeTree(tmp.path(), c.files);
    DataSet set;
    set.file = below(tmp.path(), c.named, separatorOf(tmp.path()));
    ASSERT_EQ(NMRGetParXWinNMR(set.file.c_str(), &set.info), 0);
    // 16 floats are more than any case needs, so no status here comes from a small buffer.
    std::vector<float> real(16), imag(16);
    if (c.change) c.change(set);
    EXPECT_EQ(NMRReadXWinNMR(set.file.c_str(), &set.info, real.data(), c.withImag ? imag.data() : nullptr),
              c.status);
  }
  qtest::TempDir tmp;
  writeTree(tmp.path(), experiment1D(kAcqus, kProcs, four, four, ""));
  DataSet set;
  set.file = below(tmp.path(), "1/pdata/1/1r", separatorOf(tmp.path()));
  ASSERT_EQ(NMRGetParXWinNMR(set.file.c_str(), &set.info), 0);
  float buffer[4];
  // A null real buffer gives 132 even when an imaginary buffer is given, and a null record gives
  // 256.
  EXPECT_EQ(NMRReadXWinNMR(set.file.c_str(), &set.info, nullptr, buffer), 132);
  EXPECT_EQ(NMRReadXWinNMR(set.file.c_str(), nullptr, buffer, buffer), 256);
}

// A ser file of `rows` rows of `points` complex points, word value
// row * 1000 + word index, each row `stride` words long.
std::string serFile(int rows, int points, int stride) {
  // Each row holds stride words: the first 2 × points are r × 1000 + i, the rest -1. For example,
  // serFile(2, 3, 6) gives 0…5, then 1000…1005, and -1 only appears when stride exceeds 6.
  std::vector<std::int32_t> w;
  for (int r = 0; r < rows; ++r)
    for (int i = 0; i < stride; ++i) w.push_back(i < 2 * points ? r * 1000 + i : -1);
  return int32s(w, false);
}

TEST(XWinNMRData, TwoDimensionalFidRowByRow) {
  struct Case {
    const char* name;
    int planned;      // TD(2)
    int rows;         // rows in the file
    int stride;       // words per row on disk
  };
  // Stride 256 words is a 1024-byte block, while stride 6 leaves rows unpadded. The number of rows
  // read is the smaller of TD(2) and the rows on disk.
  const Case cases[] = {{"rows padded to 256 words", 2, 2, 256},
                        {"rows not padded", 2, 2, 6},
                        {"stopped after one padded row", 4, 1, 256},
                        {"stopped after one row, not padded", 4, 1, 6},
                        {"more rows on disk than planned", 1, 2, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    // Rows of 3 complex points acquired, processed as 4 x 4.
    writeTree(tmp.path(), {{"1/acqus", par(with(kAcqus, {{"TD", "6"}}))},
                           {"1/acqu2s", par(with(kAcqus, {{"TD", std::to_string(c.planned)}}))},
                           {"1/ser", serFile(c.rows, 3, c.stride)},
                           {"1/pdata/1/procs", par(kProcs)},
                           {"1/pdata/1/proc2s", par(kProcs)}});
    DataSet set;
    readSet(tmp.path(), "1/ser", &set);
    ASSERT_EQ(set.status, 0);
    EXPECT_EQ(set.info.GetSI(1), 4);
    EXPECT_EQ(set.info.GetSI(2), 4);
    EXPECT_EQ(set.info.GetTD(2), c.planned);
    std::vector<float> real(16, 0.0f), imag(16, 0.0f);
    // For each row read, point k is real 1000r + 2k and imaginary 1000r + 2k + 1. The fourth point
    // of each row, and every row not read, stays 0. The padding value -1 must never appear.
    for (int r = 0; r < c.rows && r < c.planned; ++r)
      for (int k = 0; k < 3; ++k) {
        real[static_cast<std::size_t>(4 * r + k)] = static_cast<float>(1000 * r + 2 * k);
        imag[static_cast<std::size_t>(4 * r + k)] = static_cast<float>(1000 * r + 2 * k + 1);
      }
    EXPECT_EQ(set.real, real);
    EXPECT_EQ(set.imag, imag);
  }
}

// The sizes that processing parameters claim for 2D data are checked
// against the data file before anyone sizes buffers for them: zero filling
// may make them larger than the file, but not 64 times its words.
TEST(XWinNMRParameters, SizesBoundedByTheDataFile) {
  struct Case {
    const char* name;
    const char* si1;
    const char* si2;
    const char* named;
    std::size_t words;  // of the named file
    int status;
  };
  // Limit of 64 times the file's words. The ser's 16 words allow 1024 values, so 32 × 32 passes
  // and 32 × 33 = 1056 gives 115, as do 16384 × 16384 and the overflowing 2147483647². An empty
  // ser gives 118, and rr holding only its first row passes.
  const Case cases[] = {
      {"ser as processed", "4", "3", "ser", 16, 0},
      {"ser zero-filled 64 times", "32", "32", "ser", 16, 0},
      {"ser claiming more", "32", "33", "ser", 16, 115},
      {"ser claiming 16384 x 16384", "16384", "16384", "ser", 16, 115},
      {"empty ser", "4", "3", "ser", 0, 118},
      {"rr holding SI(1) x SI(2) words", "4", "3", "pdata/1/rr", 12, 0},
      {"rr holding its first row only", "4", "4", "pdata/1/rr", 4, 0},
      {"2rr claiming 16384 x 16384", "16384", "16384", "pdata/1/2rr", 12, 115},
      {"2rr claiming 2^31 x 2^31", "2147483647", "2147483647", "pdata/1/2rr", 12, 115},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    writeTree(tmp.path(), {{"1/acqus", par(kAcqus)},
                           {"1/acqu2s", par(with(kAcqu2s, {{"TD", "2"}}))},
                           {"1/pdata/1/procs", par(with(kProcs, {{"SI", c.si1}}))},
                           {"1/pdata/1/proc2s", par(with(kProcs, {{"SI", c.si2}}))},
                           {std::string("1/") + c.named, std::string(4 * c.words, '\0')}});
    SPECINFO info;
    std::string path = below(tmp.path(), std::string("1/") + c.named, separatorOf(tmp.path()));
    EXPECT_EQ(NMRGetParXWinNMR(path.c_str(), &info), c.status);
  }
}

// ---- platform failures --------------------------------------------------------------

TEST(XWinNMRFaults, FailuresOfTheSystemBecomeStatuses) {
  qtest::TempDir tmp;
  writeTree(tmp.path(), experiment1D(kAcqus, kProcs, int32s({1, 2, 3, 4}, false),
                                     int32s({1, 2, 3, 4}, false), ""));
  char sep = separatorOf(tmp.path());
  std::string fid = below(tmp.path(), "1/fid", sep), r1 = below(tmp.path(), "1/pdata/1/1r", sep);
  struct Case {
    const char* name;
    const std::string* path;
    bool parameters;  // fail while reading parameters, else while reading data
    unsigned kinds;
    int status;
  };
  // Statuses: no memory gives 258, a failed read 4096 + 30, and a failed open 14. Only the first
  // operation of the given kinds fails.
  const Case cases[] = {
      {"no memory for acqus", &fid, true, qtest::kFaultMemory | qtest::kFaultHeap, 258},
      {"fid read fails", &fid, false, qtest::kFaultRead, 4096 + 30},  // "Read fault!"
      {"no work area for the fid", &fid, false, qtest::kFaultHeap | qtest::kFaultMemory, 258},
      {"1r will not open", &r1, false, qtest::kFaultOpen, 14},
      {"1r read fails", &r1, false, qtest::kFaultRead, 4096 + 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPECINFO info;
    float real[4], imag[4];
    // Parameter faults are armed only around NMRGetParXWinNMR. For data faults, the parameters are
    // read first without faults, so a fault can only come from the data read.
    if (c.parameters) {
      qtest::FaultPlan plan(c.kinds, 1);
      EXPECT_EQ(NMRGetParXWinNMR(c.path->c_str(), &info), c.status);
      // fired() shows the faulted operation was reached, so the status comes from that fault and
      // not from another failure.
      EXPECT_TRUE(plan.fired());
    } else {
      ASSERT_EQ(NMRGetParXWinNMR(c.path->c_str(), &info), 0);
      qtest::FaultPlan plan(c.kinds, 1);
      EXPECT_EQ(NMRReadXWinNMR(c.path->c_str(), &info, real, imag), c.status);
      EXPECT_TRUE(plan.fired());
    }
  }
}

TEST(XWinNMRFaults, DataFileWhoseSizeFailsGivesTheSystemsError) {
  // The parameters are bounded by the size of the data file; a size that
  // cannot be had is the system's error, not a missing data file (13).
  qtest::TempDir tmp;
  writeTree(tmp.path(), experiment1D(kAcqus, kProcs, int32s({1, 2, 3, 4}, false),
                                     int32s({1, 2, 3, 4}, false), ""));
  for (const char* named : {"fid", "1r"}) {
    SCOPED_TRACE(named);
    const std::string part = std::string(named) == "fid" ? "1/fid" : "1/pdata/1/1r";
    const std::string path = below(tmp.path(), part, separatorOf(tmp.path()));
    SPECINFO info;
    std::vector<qtest::Operation> sizes;
    {
      // With 0 nothing fails. The plan only records the size queries, so the query on the data
      // file can be located by its position.
      qtest::FaultPlan counter(qtest::kFaultSize, 0);
      ASSERT_EQ(NMRGetParXWinNMR(path.c_str(), &info), 0);
      sizes = counter.operations();
    }
    // The first recorded size query whose name is the data file's name. Its 1-based position is
    // what FaultPlan takes to fail exactly that query.
    int at = 0;
    for (std::size_t i = 0; i < sizes.size() && at == 0; ++i)
      if (sizes[i].name == named) at = static_cast<int>(i) + 1;
    ASSERT_NE(at, 0) << "the data file's size is not asked for";
    qtest::FaultPlan plan(qtest::kFaultSize, at);
    // A failed size query must give the system's status (4096 + 6), not 13, the status of a
    // missing data file.
    EXPECT_EQ(NMRGetParXWinNMR(path.c_str(), &info), 4096 + 6);  // "Invalid handle!"
    EXPECT_TRUE(plan.fired());
  }
}

// ---- through the dispatchers ---------------------------------------------------------

TEST(XWinNMRDispatch, FailuresShownOnceUnderTheReadersContext) {
  qtest::TempDir tmp;
  // Detection does not need SFO1, so the format check still accepts the tree while the parameters
  // fail with 7.
  writeTree(tmp.path(), experiment1D(without(kAcqus, "SFO1"), kProcs, int32s({1, 2, 3, 4}, false),
                                     "", ""));
  std::string fid = below(tmp.path(), "1/fid", separatorOf(tmp.path()));
  ASSERT_EQ(NMRCheckFormat(fid.c_str()), FF_XWINNMR);
  SPECINFO info;
  info.SetFormat(FF_XWINNMR);
  qtest::UiCapture ui;
  // On failure the dispatcher returns 0 and shows one box of three lines: the reader's status, the
  // reader's context and the missing entry.
  EXPECT_EQ(NMRGetParameters(nullptr, fid.c_str(), &info), 0);
  std::vector<std::string> lines = ui.only().lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error: 101 - Code: 7");
  EXPECT_EQ(lines[1], "Error retrieving XWinNMR parameter!");
  EXPECT_EQ(lines[2], "Parameter entry for SF missing!");

  ui.clear();
  // Rewrites the complete acqus in the same experiment folder, so the next call succeeds and
  // returns 1.
  qtest::writeBytes(tmp.file("1") + separatorOf(tmp.path()) + "acqus", par(kAcqus));
  ASSERT_EQ(NMRGetParameters(nullptr, fid.c_str(), &info), 1);
  // The fid is emptied after the parameters were read. The read must fail with 118, shown under
  // the spectrum context.
  qtest::writeBytes(fid, "");
  float real[2], imag[2];
  EXPECT_EQ(NMRReadSpectrum(fid.c_str(), &info, real, imag), 0);
  lines = ui.only().lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error: 111 - Code: 118");
  EXPECT_EQ(lines[1], "Error reading XWinNMR spectrum!");
}

// ---- real data sets ---------------------------------------------------------------------

// The value of ##$NAME= in a parameter file, as text ("" when absent).
std::string parValue(const std::string& text, const std::string& name) {
  // The key is only matched at the start of a line, and "=" ends it, so "##$NC=" never matches
  // "##$NC_proc=". For example, "##$SFO1= 400.13\n" gives "400.13". The value stops at CR or LF,
  // and leading spaces are dropped.
  std::string key = "##$" + name + "=";
  std::size_t at = 0;
  while ((at = text.find(key, at)) != std::string::npos) {
    if (at == 0 || text[at - 1] == '\n') {
      std::size_t start = at + key.size();
      std::size_t end = text.find_first_of("\r\n", start);
      std::string v = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      std::size_t first = v.find_first_not_of(' ');
      return first == std::string::npos ? "" : v.substr(first);
    }
    // Skips past a match that is not at the start of a line and searches on.
    at += key.size();
  }
  return "";
}

double parNumber(const std::string& text, const std::string& name) {
  // A missing entry fails the test and then reads as 0, from strtod of "".
  std::string v = parValue(text, name);
  EXPECT_FALSE(v.empty()) << name;
  return std::strtod(v.c_str(), nullptr);
}

// `index` counts 32-bit words. For example, bytes 01 00 00 00 give 1 little-endian and 16777216
// big-endian.
std::int32_t wordAt(const std::string& bytes, std::size_t index, bool bigEndian) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + 4 * index);
  std::uint32_t u = bigEndian ? (std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                                 std::uint32_t(b[2]) << 8 | b[3])
                              : (std::uint32_t(b[3]) << 24 | std::uint32_t(b[2]) << 16 |
                                 std::uint32_t(b[1]) << 8 | b[0]);
  return static_cast<std::int32_t>(u);
}

// Group delays of the digital filter for the firmware / decimation pairs of
// the real data sets that predate GRPDLY.
float tableDelay(int firmware, int decim) {
  // Only the firmware and decimation pairs of the real sets are listed. Any other pair gives 0.
  static const std::map<std::pair<int, int>, float> delays = {
      {{10, 6}, 59.0833f}, {{10, 12}, 60.375f}, {{10, 24}, 61.0208f},
      {{12, 8}, 53.289f},  {{12, 16}, 71.6f},   {{12, 32}, 72.138f}};
  auto it = delays.find({firmware, decim});
  return it == delays.end() ? 0.0f : it->second;
}

TEST(XWinNMRRealData, EveryDataFileOfTheSets) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  struct Case {
    const char* path;  // below testdata/bruker
    bool detected;
    std::vector<std::int32_t> firstWords;  // of the named file, as the collection measured them
  };
  // A set expected undetected must also not be claimed by any other format. firstWords are
  // compared with the words that were read: interleaved real and imaginary for a fid, in file
  // order otherwise.
  const Case cases[] = {
      {"npm-nmredata-data-test-menthol/10/fid", true, {}},
      {"npm-nmredata-data-test-menthol/10/pdata/1/1r", true, {}},
      {"npm-nmredata-data-test-menthol/10/pdata/1/1i", true, {}},
      {"npm-bruker-data-test-1.0.0/aspirin-1h/1/fid", true, {}},
      {"npm-bruker-data-test-1.0.0/aspirin-1h/1/pdata/1/1r", false, {}},
      {"npm-bruker-data-test-1.0.0/aspirin-1h-processed/1/fid", false, {}},
      {"npm-bruker-data-test-1.0.0/aspirin-1h-processed/1/pdata/1/1r", true, {-1896, -660, 157, -597}},
      {"npm-bruker-data-test-1.0.0/aspirin-1h-processed/1/pdata/1/1i", true,
       {-115954, -114136, -113997, -113666}},
      {"npm-bruker-data-test-1.0.0/naphtoicAcid-1h/1/fid", true, {}},
      {"npm-bruker-data-test-1.0.0/naphtoicAcid-1h/1/1D_real", false, {}},
      {"npm-bruker-data-test-1.0.0/cyclosporin_1h/1/fid", true, {0, 1, -5, -4}},
      {"npm-bruker-data-test-1.0.0/cyclosporin_1h/1/pdata/1/1r", true,
       {-713129, -707846, -709357, -702071}},
      {"npm-bruker-data-test-1.0.0/cyclosporin_1h/1/pdata/1/1i", true, {}},
      {"npm-bruker-data-test-1.0.0/strychnine/10/fid", true, {}},
      {"npm-bruker-data-test-1.0.0/strychnine/10/pdata/1/1r", true, {-163, -21468, -29483, -28134}},
      {"npm-bruker-data-test-1.0.0/strychnine/10/pdata/1/1i", true, {}},
      {"NMRPy-nmrpy/bruker1/1/fid", true, {}},
      {"NMRPy-nmrpy/bruker1/1/pdata/1/1r", false, {}},
      {"NMRPy-nmrpy/bruker2/1/fid", true, {}},
      {"NMRPy-nmrpy/bruker2/1/pdata/1/1r", true, {-1847964, -1714742, -1710841, -1819765}},
      {"NMRPy-nmrpy/bruker2/1/pdata/1/1i", true, {}},
      {"NMRPy-nmrpy/bruker2/10/fid", true, {}},
      {"NMRPy-nmrpy/bruker2/10/pdata/1/1r", true, {-866635, -952392, -1049996, -1132287}},
      {"NMRPy-nmrpy/bruker2/10/pdata/1/1i", true, {}},
      {"NMRPy-nmrpy/bruker2/2/fid", true, {}},
      {"NMRPy-nmrpy/bruker2/2/pdata/1/1r", true, {-1175722, -1135763, -1102907, -1078206}},
      {"NMRPy-nmrpy/bruker2/2/pdata/1/1i", true, {274231, 236614, 193201, 145597}},
      {"NMRPy-nmrpy/bruker2/3/fid", true, {}},
      {"NMRPy-nmrpy/bruker2/3/pdata/1/1r", true, {-1132628, -1220680, -1235394, -1124426}},
      {"NMRPy-nmrpy/bruker2/3/pdata/1/1i", true, {}},
      {"npm-nmredata-data-test-caryophyllene/10/fid", true, {}},
      {"npm-nmredata-data-test-caryophyllene/10/pdata/1/1r", true, {}},
      {"npm-nmredata-data-test-caryophyllene/10/pdata/1/1i", true, {}},
      {"jjhelmus-nmrglue__bruker_test_data/1/fid", false, {}},
      {"jjhelmus-nmrglue__bruker_test_data/1/pdata/1/1r", true, {-290206720, -278200832}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = data + "/bruker/" + c.path;
    EXPECT_EQ(NMRIsXWinNMR(path.c_str()), c.detected ? 1 : 0);
    int format = NMRCheckFormat(path.c_str());
    if (!c.detected) {
      EXPECT_NE(format, FF_XWINNMR);
      continue;
    }
    ASSERT_EQ(format, FF_XWINNMR);

    // What the files say.
    std::string file = c.path;
    // Only 1D files are named here, so a path ending in "fid" is an acquisition and anything else
    // lies in pdata/1.
    bool fid = file.size() >= 3 && file.compare(file.size() - 3, 3, "fid") == 0;
    // For a fid the "fid" is cut off. Otherwise the path is cut just after the '/' before "pdata",
    // so ".../10/pdata/1/1r" gives ".../10/".
    std::string expDir = path.substr(0, fid ? path.size() - 3 : path.find("/pdata/") + 1);
    // A processed name here is two characters ("1r" or "1i"), and cutting them leaves
    // ".../pdata/1/".
    std::string procDir = fid ? expDir + "pdata/1/" : path.substr(0, path.size() - 2);
    std::string acqus = qtest::readBytes(expDir + "acqus"), procs = qtest::readBytes(procDir + "procs");
    std::string bytes = qtest::readBytes(path);
    ASSERT_FALSE(acqus.empty());
    ASSERT_FALSE(procs.empty());
    double sfo1 = parNumber(acqus, "SFO1"), swh = parNumber(acqus, "SW_h");
    double offset = parNumber(procs, "OFFSET");
    int firmware = static_cast<int>(parNumber(acqus, "DSPFVS"));
    int decim = static_cast<int>(parNumber(acqus, "DECIM"));
    int aqmod = static_cast<int>(parNumber(acqus, "AQ_mod"));
    bool bigAcq = parNumber(acqus, "BYTORDA") == 1, bigProc = parNumber(procs, "BYTORDP") == 1;
    bool big = fid ? bigAcq : bigProc;
    long words = static_cast<long>(bytes.size() / 4);
    // A fid holds two words per complex point, and a 1r or 1i one word per point.
    long si = fid ? words / 2 : words;
    // Firmware 20 and later states its delay in GRPDLY. Older firmware is checked against
    // tableDelay.
    float delay = firmware >= 20 ? static_cast<float>(parNumber(acqus, "GRPDLY"))
                                 : tableDelay(firmware, decim);
    // NUCLEUS is <off> in every set: the observed nucleus is NUC1.
    std::string label = parValue(acqus, "NUCLEUS");
    // Takes the text between '<' and '>', so "<1H>" gives "1H". When that gives no nucleus above
    // 0, as with "<off>", NUC1 is used instead.
    label = label.substr(1, label.find('>') - 1);
    if (nucleusNamed(label) <= 0) {
      label = parValue(acqus, "NUC1");
      label = label.substr(1, label.find('>') - 1);
    }
    int nucleus = nucleusNamed(label) > 0 ? nucleusNamed(label) : 0;

    SPECINFO info;
    info.SetFormat(FF_XWINNMR);
    qtest::UiCapture ui;
    // The dispatcher returns 1 on success. ui collects any box, and the test later expects none.
    ASSERT_EQ(NMRGetParameters(nullptr, path.c_str(), &info), 1);
    ASSERT_EQ(info.GetDimension(), 1u);
    EXPECT_EQ(info.GetSI(1), si);
    EXPECT_EQ(info.GetTD(1), si);
    // The same reference formula as the small trees, now with each set's own SFO1, SW_h and
    // OFFSET.
    double sf = (sfo1 + swh * 5e-7) / (1 + offset * 1e-6);
    EXPECT_NEAR(info.GetSF(1), sf, 2e-4);
    // TopSpin's own reference frequency of the spectrum agrees.
    EXPECT_NEAR(info.GetSF(1), parNumber(procs, "SF"), 2e-3);
    // The tolerance is 3e-6 of F1 plus 0.05 Hz, which allows for F1 being held as a float.
    EXPECT_NEAR(info.GetF1(1), sf * offset, std::fabs(sf * offset) * 3e-6 + 5e-2);
    // The ppm of the first and the last point: OFFSET and OFFSET - SW / SF,
    // with SW_p for processed data and SW_h for FIDs.
    double sw = fid ? swh : parNumber(procs, "SW_p");
    EXPECT_NEAR(info.GetSW(1), sw, 1e-2);
    // For example, OFFSET 12 gives 1.12e-4 ppm.
    double ppmTolerance = 1e-4 + std::fabs(offset) * 1e-6;  // float F1, F2 and SF
    EXPECT_NEAR(info.GetF1(1) / info.GetSF(1), offset, ppmTolerance);
    EXPECT_NEAR(info.GetF2(1) / info.GetSF(1), offset - sw / parNumber(procs, "SF"), ppmTolerance);
    EXPECT_NE(nucleus, 0) << label;
    EXPECT_EQ(info.GetNucleus(1), nucleus) << label;
    EXPECT_NEAR(info.GetDigFilter(1), delay, 1e-3);
    EXPECT_EQ(info.GetDigDecim(1), static_cast<unsigned>(decim));
    // NC and NC_proc are powers of two. For example, NC -2 gives 0.25.
    EXPECT_FLOAT_EQ(info.GetNC(1), std::pow(2.0f, static_cast<float>(parNumber(acqus, "NC"))));
    EXPECT_FLOAT_EQ(info.GetNC(2), std::pow(2.0f, static_cast<float>(parNumber(procs, "NC_proc"))));
    // AQ_mod plus each byte-order flag whose BYTORDA or BYTORDP is 1.
    EXPECT_EQ(info.GetAQMode(1), static_cast<unsigned>(aqmod) | (bigAcq ? AQ_BIGENDIAN_ACQ : 0u) |
                                     (bigProc ? AQ_BIGENDIAN_PROC : 0u));

    std::vector<float> real(static_cast<std::size_t>(si)), imag(static_cast<std::size_t>(si));
    ASSERT_EQ(NMRReadSpectrum(path.c_str(), &info, real.data(), imag.data()), 1);
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(std::string(info.GetFileName()), path);

    // A spectrum with both parts is read complex, whichever part is named:
    // the real part into the real buffer.
    bool namedImag = !fid && file.back() == 'i';
    std::string partnerPath = procDir + (namedImag ? "1r" : "1i");
    bool partner = !fid && qtest::fileExists(partnerPath);
    EXPECT_EQ((info.GetDataFormat() & DF_COMPLEX) != 0, partner);
    // The named file's words land in the imaginary buffer only when a named 1i has a 1r beside it.
    // A lone 1i is read into the real buffer.
    const std::vector<float>& own = namedImag && partner ? imag : real;
    const std::vector<float>& other = namedImag ? real : imag;
    std::string otherBytes = partner ? qtest::readBytes(partnerPath) : std::string();

    // The words of the files, in their declared byte order.
    for (std::size_t k : {std::size_t(0), std::size_t(1), std::size_t(words / 3), std::size_t(si - 1)}) {
      if (fid) {
        EXPECT_EQ(real[k], static_cast<float>(wordAt(bytes, 2 * k, big))) << "point " << k;
        EXPECT_EQ(imag[k], static_cast<float>(wordAt(bytes, 2 * k + 1, big))) << "point " << k;
      } else {
        EXPECT_EQ(own[k], static_cast<float>(wordAt(bytes, k, big))) << "point " << k;
        if (partner) {
          EXPECT_EQ(other[k], static_cast<float>(wordAt(otherBytes, k, big))) << "point " << k;
        }
      }
    }
    // For a fid, word k is real[k/2] when k is even and imag[k/2] when odd. For processed data it
    // is point k of the named part.
    for (std::size_t k = 0; k < c.firstWords.size(); ++k)
      EXPECT_EQ(fid ? (k % 2 ? imag[k / 2] : real[k / 2]) : own[k], static_cast<float>(c.firstWords[k]))
          << "word " << k;
  }
}

// The one 2D data set: a TopSpin COSY, ser (256 rows of 1024 complex
// points, processed as 1024 x 1024) and the processed real part 2rr (1024 x
// 1024, stored in submatrices of 1024 x 128 points, read as stored).
TEST(XWinNMRRealData, TwoDimensionalCosy) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  std::string exp = data + "/bruker/npm-nmredata-data-test-caryophyllene/13/";
  std::string acqus = qtest::readBytes(exp + "acqus"), acqu2s = qtest::readBytes(exp + "acqu2s");
  std::string procs = qtest::readBytes(exp + "pdata/1/procs"), proc2s = qtest::readBytes(exp + "pdata/1/proc2s");
  ASSERT_FALSE(acqu2s.empty());
  // acqu2s of this set has no AQ_mod, yet the parameters must still succeed.
  ASSERT_TRUE(parValue(acqu2s, "AQ_mod").empty());  // TopSpin writes none there
  struct Case {
    const char* file;
    unsigned dataFormat;
    long si1, si2;
  };
  // ser and 2rr share the same sizes, 1024 × 1024 from procs and proc2s, but differ in data
  // format.
  const Case cases[] = {{"ser", 0x9, 1024, 1024}, {"pdata/1/2rr", 0x8A, 1024, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = exp + c.file;
    EXPECT_EQ(NMRIsXWinNMR(path.c_str()), 1);
    ASSERT_EQ(NMRCheckFormat(path.c_str()), FF_XWINNMR);
    SPECINFO info;
    info.SetFormat(FF_XWINNMR);
    qtest::UiCapture ui;
    ASSERT_EQ(NMRGetParameters(nullptr, path.c_str(), &info), 1);
    ASSERT_EQ(info.GetDimension(), 2u);
    // DF_FID separates ser from 2rr. It picks the sweep width, the imaginary buffer and the value
    // checks below.
    bool fid = c.dataFormat & DF_FID;
    EXPECT_EQ(info.GetDataFormat(), c.dataFormat);
    EXPECT_EQ(info.GetSI(1), c.si1);
    EXPECT_EQ(info.GetSI(2), c.si2);
    // TD(1) is 1024 complex points per row, and TD(2) the 256 rows acquired. XDIM 1024 and 128
    // come from procs and proc2s.
    EXPECT_EQ(info.GetTD(1), 1024);
    EXPECT_EQ(info.GetTD(2), 256);
    EXPECT_EQ(info.GetXDIM(1), 1024);
    EXPECT_EQ(info.GetXDIM(2), 128);
    EXPECT_EQ(info.GetAQMode(1), 3u);
    EXPECT_EQ(info.GetDigDecim(1), static_cast<unsigned>(parNumber(acqus, "DECIM")));
    EXPECT_FLOAT_EQ(info.GetDigFilter(1), static_cast<float>(parNumber(acqus, "GRPDLY")));
    EXPECT_FLOAT_EQ(info.GetNC(1), std::pow(2.0f, static_cast<float>(parNumber(acqus, "NC"))));
    EXPECT_FLOAT_EQ(info.GetNC(2), std::pow(2.0f, static_cast<float>(parNumber(procs, "NC_proc"))));
    for (unsigned d : {1u, 2u}) {
      SCOPED_TRACE(d);
      const std::string& a = d == 1 ? acqus : acqu2s;
      const std::string& p = d == 1 ? procs : proc2s;
      // A homonuclear COSY: NUCLEUS <off>, NUC1 <1H> in both acquisition files.
      EXPECT_EQ(info.GetNucleus(d), nucleusNamed("1H"));
      double offset = parNumber(p, "OFFSET");
      // ser uses SW_h of the acquisition files, and 2rr uses SW_p of the processing files.
      double sw = fid ? parNumber(a, "SW_h") : parNumber(p, "SW_p");
      EXPECT_NEAR(info.GetSF(d), parNumber(p, "SF"), 2e-3);
      EXPECT_NEAR(info.GetF1(d) / info.GetSF(d), offset, 1e-5);
      EXPECT_NEAR(info.GetF2(d) / info.GetSF(d), offset - sw / parNumber(p, "SF"), 1e-4);
    }

    // Buffers as a caller sizes them for 2D data.
    std::size_t n = static_cast<std::size_t>(c.si1 * c.si2);
    std::vector<float> real(n, -99.0f), imag(n, -99.0f);
    // 2rr is read without an imaginary buffer, since only the real processed part is named.
    ASSERT_EQ(NMRReadSpectrum(path.c_str(), &info, real.data(), fid ? imag.data() : nullptr), 1);
    EXPECT_TRUE(ui.boxes().empty());
    std::string bytes = qtest::readBytes(path);
    if (fid) {
      // Row r starts at word r x 2048 (rows of 8192 bytes need no padding).
      for (std::size_t r : {std::size_t(0), std::size_t(1), std::size_t(255)}) {
        for (std::size_t k : {std::size_t(0), std::size_t(1), std::size_t(1023)}) {
          EXPECT_EQ(real[r * 1024 + k], static_cast<float>(wordAt(bytes, r * 2048 + 2 * k, false)))
              << "row " << r << " point " << k;
          EXPECT_EQ(imag[r * 1024 + k], static_cast<float>(wordAt(bytes, r * 2048 + 2 * k + 1, false)))
              << "row " << r << " point " << k;
        }
      }
      // real[256 × 1024] is the first point of row 256. Rows 256 to 1023 of the buffer exist only
      // from zero filling, and must read as 0.
      EXPECT_EQ(real[256 * 1024], 0.0f);  // beyond the rows acquired
      EXPECT_EQ(imag.back(), 0.0f);
    } else {
      // The first SI(1) words as stored.
      const std::vector<float> first = {82, -286, -379, -149};
      // XDIM(1) equals SI(1), so the first 1024 stored words are exactly row 0, and real[1023] is
      // word 1023 of the file.
      EXPECT_EQ(std::vector<float>(real.begin(), real.begin() + 4), first);
      EXPECT_EQ(real[1023], static_cast<float>(wordAt(bytes, 1023, false)));
      // Only SI(1) values are written for 2D processed data, so the value after the first row
      // keeps its -99.
      EXPECT_EQ(real[1024], -99.0f);  // only the first row is read
    }
  }
}

}  // namespace
