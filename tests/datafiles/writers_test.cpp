// The writers of WinNMR groups, TopSpin trees and Quintar ".dat" files:
// the files and bytes they write, and everything they write read back
// through the readers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/generators.h"
#include "datafiles/specinfo.h"
#include "isotopes/isotopia.h"
#include "support/capture.h"
#include "support/files.h"

namespace {

// Tries each nucleus index from 0 through GetNoNuclei(), inclusive, and returns the first index
// whose WinNMR label equals `label`. It returns -1 when no label matches, so a misspelt label
// reaches SetNucleus as -1 rather than failing here.
int nucleusOf(const char* label) {
  char buf[16];
  for (int n = 0; n <= GetNoNuclei(); ++n)
    if (GetWinNMRNucleus(static_cast<unsigned>(n), buf) && std::strcmp(buf, label) == 0) return n;
  return -1;
}

// A record of one dimension as the spectrum object hands it to the writers.
SPECINFO record(unsigned dataFormat, long si, float sf, float f1, float f2, long td = -1) {
  SPECINFO info;
  info.SetDimension(1);
  info.SetSI(si, 1);
  // A negative `td` means "same as SI". For example, record(DF_FID, 4, …, 3) gives an FID of SI 4
  // whose TD is 3, which WinNMRGroupFiles uses to write fewer points than the buffers hold.
  info.SetTD(td < 0 ? si : td, 1);
  info.SetSF(sf, 1);
  info.SetF1F2(f1, f2, 1);
  // Mode 193 is fixed for every record. TopSpinTreeFiles relies on it to show that acqus replaces
  // it with 1 while the WinNMR .aqs keeps 193.
  info.SetAQMode(193, 1);
  info.SetDataFormat(dataFormat);
  return info;
}

// Cuts `text` at each `eol` and keeps a final piece that has no terminator. A trailing terminator
// adds no empty element ("a\r\n" gives {"a"}), and empty text gives no lines at all.
std::vector<std::string> splitLines(const std::string& text, const std::string& eol) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(eol, at);
    if (end == std::string::npos) {
      out.push_back(text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + eol.size();
  }
  return out;
}

std::string floatBytes(const std::vector<float>& v) { return gen::floatsLE(v); }

// Reads the bytes as 32-bit integers in host byte order and drops any trailing bytes that do not
// fill a word. The guard keeps memcpy from being handed the data pointer of an empty vector.
std::vector<std::int32_t> wordsOf(const std::string& bytes) {
  std::vector<std::int32_t> w(bytes.size() / 4);
  if (!w.empty()) std::memcpy(w.data(), bytes.data(), w.size() * 4);
  return w;
}

// Each test gets a fresh folder and a fresh capture of message boxes. Tests assert
// `ui.boxes().empty()` after a save that should succeed silently.
class Writers : public ::testing::Test {
 protected:
  // `rel` below the folder, with the folder's separator.
  std::string at(std::string rel) const {
    // The separator follows the temporary folder's own spelling: '/' if its path contains one,
    // otherwise '\\'.
    const char sep = dir.path().find('/') != std::string::npos ? '/' : '\\';
    // Tests name files with '/' (as in "10/pdata/2/1r") and this converts them, so one table of
    // paths serves both separators.
    for (char& c : rel)
      if (c == '/') c = sep;
    return dir.path() + sep + rel;
  }
  std::string bytes(const std::string& rel) const { return qtest::readBytes(at(rel)); }
  bool exists(const std::string& rel) const { return qtest::fileExists(at(rel)); }
  int save(const std::string& rel, unsigned kind, SPECINFO& info, std::vector<float>* re,
           std::vector<float>* im) {
    // An absent buffer is passed as a null pointer, so tests can reach the writer's checks for
    // null real or imaginary data. The result is returned unchanged: 1 on success, 0 on refusal or
    // failure, as the assertions expect.
    return NMRSaveSpectrum(at(rel).c_str(), kind, &info, re ? re->data() : nullptr,
                           im ? im->data() : nullptr);
  }

  qtest::TempDir dir;
  qtest::UiCapture ui;
};

// ---- the files and their bytes -------------------------------------------------------

TEST_F(Writers, ParameterFilesOfASmallSpectrum) {
  // SI 4 over 200 Hz at 100 MHz: the carrier at the centre of the axis.
  SPECINFO info = record(DF_SPECTRUM, 4, 100, 100, -100);
  // Label 13C must come out in both NUC1 and NUCLEUS of the .aqs.
  info.SetNucleus(nucleusOf("13C"), 1);
  // Decimation 32 and firmware 10 appear as DECIM and DSPFVS.
  info.SetDigDecim(32, 1);
  info.SetDigFirmware(10, 1);
  // The maximum and minimum go to YMAX_a/YMIN_a in the .aqs and YMAX_p/YMIN_p in the .fqs.
  info.SetMax(7.5f);
  info.SetMin(-0.25f);
  std::vector<float> re{1, 2, 3, 4}, im{5, 6, 7, 8};
  ASSERT_EQ(save("sample.1r", OF_WINNMR, info, &re, &im), 1);
  EXPECT_TRUE(ui.boxes().empty());
  // SW is the sweep in ppm: 200 Hz / 100 MHz = 2.000000. O1 is 0 because f1 = 100 and f2 = -100
  // are symmetric about the carrier. The final empty entry exists only because of the CR LF
  // appended before splitting.
  const std::vector<std::string> aqs = {
      "##TITLE= Parameter file, Quintar created",
      "##JCAMP-DX= 5.01",
      "##DATATYPE= UXNMR Parameter Values",
      "##ORIGIN= Quintar",
      "##OWNER= PUBLIC DOMAIN",
      "##$AQ_mod= 193",
      "##$AUNM= <Quintar>",
      "##$BF1= 100.000000",
      "##$BYTORDA= 0",
      "##$DECIM= 32",
      "##$DSPFVS= 10",
      "##$INSTRUM= <Quintar>",
      "##$NUC1= <13C>",
      "##$NUCLEUS= <13C>",
      "##$O1= 0.000000",
      "##$PROBHD= <Quintar>",
      "##$PULPROG= <zg>",
      "##$SFO1= 100.000000",
      "##$SW= 2.000000",
      "##$SW_h= 200.000000",
      "##$TD= 4",
      "##$YMAX_a= 7.500000",
      "##$YMIN_a= -0.250000",
      "##END=",
      "",
  };
  // OFFSET is f1 in ppm: 100 Hz / 100 MHz = 1.000000.
  const std::vector<std::string> fqs = {
      "##TITLE= Parameter file, Quintar created",
      "##JCAMP-DX= 5.01",
      "##DATATYPE= UXNMR Parameter Values",
      "##ORIGIN= Quintar",
      "##OWNER= PUBLIC DOMAIN",
      "##$FT_mod= 6",
      "##$NC_proc= 0",
      "##$OFFSET= 1.000000",
      "##$SF= 100.000000",
      "##$SI= 4",
      "##$SW_p= 200.000000",
      "##$YMAX_p= 7.500000",
      "##$YMIN_p= -0.250000",
      "##END=",
      "",
  };
  // Appending CR LF before splitting turns a file that ends in CR LF into a trailing empty line.
  // The expected tables therefore fail if the file's last line has no terminator.
  EXPECT_EQ(splitLines(bytes("sample.aqs") + "\r\n", "\r\n"), aqs);
  EXPECT_EQ(splitLines(bytes("sample.fqs") + "\r\n", "\r\n"), fqs);
  // The .dis file must be the .aqs bytes followed directly by the .fqs bytes.
  EXPECT_EQ(bytes("sample.dis"), bytes("sample.aqs") + bytes("sample.fqs"));
  // CR LF ends every line, the last one included.
  EXPECT_EQ(bytes("sample.aqs").substr(bytes("sample.aqs").size() - 8), "##END=\r\n");
}

TEST_F(Writers, WinNMRGroupFiles) {
  SPECINFO info = record(DF_SPECTRUM, 4, 100, 100, -100);
  std::vector<float> re{1.5f, -2, 3, 4e-9f}, im{5, 6, -7, 8};
  ASSERT_EQ(save("sample.1r", OF_WINNMR, info, &re, &im), 1);
  for (const char* f : {"sample.aqs", "sample.fqs", "sample.dis"}) EXPECT_TRUE(exists(f)) << f;
  // The real and imaginary files hold the floats as they are, so even 4e-9 must come back bit for
  // bit.
  EXPECT_EQ(bytes("sample.1r"), floatBytes(re));
  EXPECT_EQ(bytes("sample.1i"), floatBytes(im));
  EXPECT_FALSE(exists("sample.fid"));

  // Without an imaginary buffer the real part goes to the path itself and
  // sample.1i holds a second copy of it.
  ASSERT_EQ(save("other.dat", OF_WINNMR, info, &re, nullptr), 1);
  EXPECT_EQ(bytes("other.dat"), floatBytes(re));
  EXPECT_EQ(bytes("other.1i"), floatBytes(re));
  EXPECT_FALSE(exists("other.1r"));

  // An FID: TD complex points, real and imaginary interleaved.
  SPECINFO fid = record(DF_FID, 4, 100, 100, -100, 3);
  // TD 3 limits the FID to three complex points, so the fourth pair (4e-9, 8) is not written.
  ASSERT_EQ(save("free.fid", OF_WINNMR, fid, &re, &im), 1);
  EXPECT_EQ(bytes("free.fid"), floatBytes({1.5f, 5, -2, 6, 3, -7}));
  // The .aqs TD counts single values, 2 × 3 = 6, and the .fqs SI is twice the record's SI of 4.
  EXPECT_NE(bytes("free.aqs").find("##$TD= 6\r\n"), std::string::npos);
  EXPECT_NE(bytes("free.fqs").find("##$SI= 8\r\n"), std::string::npos);
  EXPECT_TRUE(ui.boxes().empty());
}

// The name "010002" selects experiment folder 10 and processing folder 2, so the data lands in
// 10/pdata/2.
TEST_F(Writers, TopSpinTreeFiles) {
  SPECINFO info = record(DF_SPECTRUM, 4, 100, 100, -100);
  // 2147483520 is 2^31 − 128, the largest float below 2^31, and -2^31 is exactly INT32_MIN. Both
  // ends of the 32-bit range must be stored as integer words without overflow.
  std::vector<float> re{1, -2, 3, 2147483520.0f}, im{5, 6, -7, -2147483648.0f};
  ASSERT_EQ(save("010002", OF_TOPSPIN, info, &re, &im), 1);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(wordsOf(bytes("10/pdata/2/1r")), (std::vector<std::int32_t>{1, -2, 3, 2147483520}));
  EXPECT_EQ(wordsOf(bytes("10/pdata/2/1i")), (std::vector<std::int32_t>{5, 6, -7, INT32_MIN}));
  EXPECT_FALSE(exists("10/fid"));
  // acqus declares integers, whatever the record's mode; acqu is its copy.
  const std::string acqus = bytes("10/acqus");
  EXPECT_NE(acqus.find("##$AQ_mod= 1\r\n##$AUNM= <Quintar>\r\n"), std::string::npos);
  // A spectrum's acqus carries no NC line. TopSpinKeepsFractionalValues checks that only an FID
  // writes one.
  EXPECT_EQ(acqus.find("##$NC="), std::string::npos);
  EXPECT_EQ(bytes("10/acqu"), acqus);
  EXPECT_EQ(bytes("10/pdata/2/proc"), bytes("10/pdata/2/procs"));
  EXPECT_NE(bytes("10/pdata/2/procs").find("##$NC_proc= 0\r\n"), std::string::npos);
  const std::string outd =
      "##TITLE= Parameter file, Quintar\r\n##JCAMPDX= 5.0\r\n##DATATYPE= Parameter Values\r\n"
      "##ORIGIN= Quintar\r\n##OWNER= Public Domain\r\n##$CURPLOT= <hplj6>\r\n"
      "##$CURPRIN= <$noprint>\r\n"
      "##$DFORMAT= <normdp>\r\n##$LAYOUT= <+/1D_X.xwp>\r\n##$LFORMAT= <normlp>\r\n"
      "##$PFORMAT= <normpl>\r\n"
      "##$SURQMSG= 1\r\n##END=\r\n";
  // Pins the length of the expected literal so that an accidental edit to it is caught here.
  ASSERT_EQ(outd.size(), 282u);
  EXPECT_EQ(bytes("10/pdata/2/outd"), outd);

  // The WinNMR group of the same record keeps the record's mode.
  ASSERT_EQ(save("sample.1r", OF_WINNMR, info, &re, &im), 1);
  EXPECT_NE(bytes("sample.aqs").find("##$AQ_mod= 193\r\n"), std::string::npos);
}

// Each case pins where a name sends the data. Digits in the first three characters give the
// experiment, and the next three give the processing number. A name that yields neither, such as
// "short.1r" or the five-digit "12345", falls back to 1/pdata/1; "abc002x" keeps only the
// processing number 2.
TEST_F(Writers, TopSpinNumbersFromTheName) {
  SPECINFO info = record(DF_SPECTRUM, 4, 100, 100, -100);
  std::vector<float> re{1, 2, 3, 4};
  SPECINFO fid = record(DF_FID, 4, 100, 100, -100);
  // Only the FID case passes the zeros as imaginary data, since an FID without an imaginary buffer
  // is refused (see RefusedArguments).
  std::vector<float> im{0, 0, 0, 0};
  struct Case {
    const char* name;
    bool isFid;
    const char* expected;  // a file the save must create
  } cases[] = {
      {"short.1r", false, "1/pdata/1/1r"},
      {"12345", false, "1/pdata/1/1r"},
      {"003004.1r", false, "3/pdata/4/1r"},
      {"abc002x", false, "1/pdata/2/1r"},
      {"007xyz", false, "7/pdata/1/1r"},
      {"020001", true, "20/fid"},
  };
  for (const Case& c : cases) {
    // A spectrum with no imaginary buffer is saved as a real spectrum.
    ASSERT_EQ(save(c.name, OF_TOPSPIN, c.isFid ? fid : info, &re, c.isFid ? &im : nullptr), 1)
        << c.name;
    EXPECT_TRUE(exists(c.expected)) << c.name;
  }
  // The FID declares its TD; its procs names no spectrum file.
  EXPECT_NE(bytes("20/acqus").find("##$TD= 8\r\n"), std::string::npos);
  // An FID save still writes a procs in pdata/1 but no spectrum file beside it.
  EXPECT_TRUE(exists("20/pdata/1/procs"));
  EXPECT_FALSE(exists("20/pdata/1/1r"));
  EXPECT_TRUE(ui.boxes().empty());
}

// The Quintar text holds the point count, four header numbers (f1 150 and f2 -150 among them) and
// then one "%f" line per point, each ended by a lone LF.
TEST_F(Writers, QuintarFileLines) {
  SPECINFO info = record(DF_SPECTRUM, 3, 100, 150, -150);
  std::vector<float> re{1, -0.5f, 250.25f};
  ASSERT_EQ(save("sample.dat", OF_QUINTAR, info, &re, nullptr), 1);
  EXPECT_EQ(bytes("sample.dat"),
            "3\n100.000000\n100.000000\n150.000000\n-150.000000\n1.000000\n-0.500000\n250.250000\n");
  // The written file must be recognised as Quintar by both the specific check and the general
  // format detection.
  EXPECT_EQ(NMRIsQuintar(at("sample.dat").c_str()), 1);
  EXPECT_EQ(NMRCheckFormat(at("sample.dat").c_str()), FF_QUINTAR);
}

// A path with no room for the side name is still written: under its own name.
TEST_F(Writers, PathWithoutRoomForASideName) {
  SPECINFO info = record(DF_SPECTRUM, 3, 100, 150, -150);
  std::vector<float> re{1, 2, 3};
  // Sizes the name so the full path is exactly 257 characters. The 4 subtracted leaves room for
  // ".dat".
  const std::size_t room = 257 - at("").size();  // a path of 257 characters
  const std::string name = std::string(room - 4, 'n') + ".dat";
  ASSERT_EQ(at(name).size(), 257u);
  ASSERT_EQ(save(name, OF_QUINTAR, info, &re, nullptr), 1);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(bytes(name).substr(0, 2), "3\n");
  // A second save to the same long path must replace the file, not append to it.
  ASSERT_EQ(save(name, OF_QUINTAR, info, &re, nullptr), 1);  // and replaced
  // 8 lines means 5 header lines plus 3 points: one copy only.
  EXPECT_EQ(splitLines(bytes(name), "\n").size(), 8u);
}

TEST_F(Writers, KindsWithoutAWriterWriteNothing) {
  SPECINFO info = record(DF_SPECTRUM, 4, 100, 100, -100);
  std::vector<float> re{1, 2, 3, 4};
  for (unsigned kind : {0u, 6u, 0xFFFFFFFFu}) {
    // Kinds 0, 6 and all bits set must return 0, create nothing and show no message.
    EXPECT_EQ(save("sample.1r", kind, info, &re, &re), 0) << kind;
  }
  EXPECT_FALSE(exists("sample.1r"));
  EXPECT_FALSE(exists("sample.aqs"));
  EXPECT_TRUE(ui.boxes().empty());
}

// ---- arguments ------------------------------------------------------------------------

TEST_F(Writers, RefusedArguments) {
  SPECINFO spectrum = record(DF_SPECTRUM, 4, 100, 100, -100);
  SPECINFO fid = record(DF_FID, 4, 100, 100, -100);
  std::vector<float> re{1, 2, 3, 4};
  struct Case {
    const char* name;
    SPECINFO* info;
    bool real, imag;
    const char* path;  // null: a null path
    int reason;
    const char* text;
  } cases[] = {
      {"no real buffer", &spectrum, false, true, "x.1r", 132, "Invalid pointer for real data!"},
      {"FID without imaginary buffer", &fid, true, false, "x.fid", 133,
       "Invalid pointer for imaginary data!"},
      {"FID without buffers", &fid, false, false, "x.fid", 132, "Invalid pointer for real data!"},
      {"null path", &spectrum, true, true, nullptr, 257, "Invalid data pointer!"},
      {"empty path", &spectrum, true, true, "", 256, "Call with invalid argument!"},
      {"null record", nullptr, true, true, "x.1r", 257, "Invalid data pointer!"},
  };
  // A 300-character path is refused with code 257, the same code as a null pointer. This is
  // checked after the table, once per kind.
  const std::string longPath(300, 'x');
  for (unsigned kind : {unsigned{OF_WINNMR}, unsigned{OF_TOPSPIN}, unsigned{OF_QUINTAR}}) {
    for (const Case& c : cases) {
      // Skips "FID without imaginary buffer" for Quintar, since that kind is not refused for a
      // missing imaginary part.
      if (kind == OF_QUINTAR && c.reason == 133) continue;  // the text file takes the real part only
      SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind));
      ui.clear();
      // A null path stays null and an empty path stays empty. Any other path is placed under the
      // test folder.
      std::string p = c.path ? (*c.path ? at(c.path) : std::string()) : std::string();
      int result = NMRSaveSpectrum(c.path ? p.c_str() : nullptr, kind, c.info,
                                   c.real ? re.data() : nullptr, c.imag ? re.data() : nullptr);
      EXPECT_EQ(result, 0);
      // Each refusal shows exactly one box, in context 20, with its own code and text.
      EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{
                                {"Error: 20 - Code: " + std::to_string(c.reason),
                                 "Cannot write spectrum!", c.text}}));
    }
    ui.clear();
    EXPECT_EQ(NMRSaveSpectrum(longPath.c_str(), kind, &spectrum, re.data(), re.data()), 0);
    // `only()` requires exactly one box, and the first line carries the long-path code.
    EXPECT_EQ(ui.only().lines()[0], "Error: 20 - Code: 257");
  }
  // Nothing was created on the way.
  EXPECT_FALSE(exists("x.aqs"));
  // Judging by TopSpinNumbersFromTheName, a TopSpin save of a name like "x.1r" would create folder
  // "1". Its absence shows that a refused TopSpin call made no folders.
  EXPECT_FALSE(exists("1"));
  // A real buffer and no imaginary one is a real spectrum, for every kind.
  ui.clear();
  // Both kinds accept a real buffer with no imaginary one.
  EXPECT_EQ(save("real.dat", OF_QUINTAR, spectrum, &re, nullptr), 1);
  EXPECT_EQ(save("real.1r", OF_TOPSPIN, spectrum, &re, nullptr), 1);
  EXPECT_TRUE(ui.boxes().empty());
}

// ---- read back ----------------------------------------------------------------------------

struct ReadBack {
  int format = 0;
  SPECINFO info;
  std::vector<float> re, im;  // scaled by the stored factor
};

// Reads `path` as a caller of Convera does; asserts every step.
void readBack(const std::string& path, ReadBack* r) {
  // The format must be detected (a positive value) and set on the record before parameters are
  // read, mirroring how a caller of Convera reads a file.
  r->format = NMRCheckFormat(path.c_str());
  ASSERT_GT(r->format, 0) << path;
  r->info.SetFormat(static_cast<fileformat>(r->format));
  ASSERT_EQ(NMRGetParameters(nullptr, path.c_str(), &r->info), 1) << path;
  const unsigned df = r->info.GetDataFormat();
  // An FID or a complex spectrum gets an imaginary buffer of SI points; any other data is read as
  // real only.
  const bool complex = (df & DF_FID) || (df & DF_COMPLEX);
  const long n = r->info.GetSI(1);
  ASSERT_GT(n, 0);
  r->re.assign(static_cast<std::size_t>(n), 0.0f);
  r->im.assign(complex ? static_cast<std::size_t>(n) : 0, 0.0f);
  ASSERT_EQ(NMRReadSpectrum(path.c_str(), &r->info, r->re.data(), complex ? r->im.data() : nullptr),
            1);
  // The stored scale factor is taken from slot 1 for an FID and slot 2 otherwise. This matches
  // TopSpinKeepsFractionalValues, which finds NC in acqus for an FID and NC_proc in procs for a
  // spectrum. Multiplying by it restores the values the writer was given.
  const float nc = r->info.GetNC((df & DF_FID) ? 1 : 2);
  for (float& v : r->re) v *= nc;
  for (float& v : r->im) v *= nc;
}

// Largest magnitude over both arrays; it is 0 when both are empty. std::fmax prefers the number
// over a NaN, so NaN values are skipped.
double largest(const std::vector<float>& a, const std::vector<float>& b) {
  double m = 0;
  for (float v : a) m = std::fmax(m, std::fabs(v));
  for (float v : b) m = std::fmax(m, std::fabs(v));
  return m;
}

// The values as read back: exact for floats, else within the quantum of
// the integer words (half a step of 2^-31 of the largest magnitude) and the
// rounding of an integer to a float.
void expectValues(const std::vector<float>& got, const std::vector<float>& want, bool exact,
                  double big, const char* which) {
  ASSERT_EQ(got.size(), want.size()) << which;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (exact) {
      ASSERT_EQ(got[i], want[i]) << which << " point " << i;
    } else {
      // For example, with big = 2^20 and want = 1000 the allowed error is 2^-11 + 1000·2^-23,
      // about 6.1e-4.
      double tolerance = big * std::ldexp(1.0, -31) + std::fabs(want[i]) * std::ldexp(1.0, -23);
      ASSERT_NEAR(got[i], want[i], tolerance) << which << " point " << i;
    }
  }
}

TEST_F(Writers, EveryKindReadsBack) {
  struct Case {
    const char* name;
    unsigned kind;
    bool fid, imag;
    const char* output;    // the path given to the writer
    const char* dataFile;  // the file read back
    int format;            // as NMRCheckFormat recognises it
  } cases[] = {
      {"WinNMR spectrum", OF_WINNMR, false, true, "s1.1r", "s1.1r", FF_UNIXWINNMR},
      {"WinNMR real spectrum", OF_WINNMR, false, false, "s2.1r", "s2.1r", FF_UNIXWINNMR},
      {"WinNMR FID", OF_WINNMR, true, true, "f1.fid", "f1.fid", FF_UNIXWINNMR},
      {"TopSpin spectrum", OF_TOPSPIN, false, true, "001001", "1/pdata/1/1r", FF_XWINNMR},
      {"TopSpin real spectrum", OF_TOPSPIN, false, false, "002001", "2/pdata/1/1r", FF_XWINNMR},
      {"TopSpin FID", OF_TOPSPIN, true, true, "003001", "3/fid", FF_XWINNMR},
      {"Quintar spectrum", OF_QUINTAR, false, true, "q1.dat", "q1.dat", FF_QUINTAR},
      {"Quintar FID", OF_QUINTAR, true, true, "q2.dat", "q2.dat", FF_QUINTAR},
  };
  const int c13 = nucleusOf("13C");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 256 points per case: the real ramp is scaled up by 1234.5, and the imaginary ramp is scaled
    // down by 0.001 so it is made of fractions.
    const long n = 256;
    SPECINFO info = record(c.fid ? DF_FID : DF_SPECTRUM, n, 100.612345f, 21345.678f, -1234.5f);
    info.SetNucleus(c13, 1);
    std::vector<float> re = gen::ramp(n, 3.0f), im = gen::ramp(n, 7.0f);
    for (float& v : re) v *= 1234.5f;
    for (float& v : im) v *= 0.001f;
    ASSERT_EQ(save(c.output, c.kind, info, &re, c.imag ? &im : nullptr), 1);
    ASSERT_TRUE(ui.boxes().empty());
    ReadBack r;
    ASSERT_NO_FATAL_FAILURE(readBack(at(c.dataFile), &r));
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.info.GetSI(1), n);
    EXPECT_EQ(r.info.GetTD(1), n);
    // SF must come back to within a relative 1e-7, and f1 and f2 to within 4e-3 Hz.
    EXPECT_NEAR(r.info.GetSF(1), 100.612345, 100.612345 * 1e-7);
    EXPECT_NEAR(r.info.GetF1(1), 21345.678, 4e-3);
    EXPECT_NEAR(r.info.GetF2(1), -1234.5, 4e-3);
    // Only TopSpin stores integer words and so is compared within a tolerance. WinNMR floats and
    // Quintar text must come back exactly.
    const bool text = c.kind == OF_QUINTAR, exact = c.kind != OF_TOPSPIN;
    if (!text) {
      // Quintar text holds no nucleus, so only the other kinds are checked for it.
      EXPECT_EQ(r.info.GetNucleus(1), c13);
    }
    // The FID flag comes back for WinNMR and TopSpin but not for Quintar, which reads back as a
    // plain spectrum.
    EXPECT_EQ((r.info.GetDataFormat() & DF_FID) != 0, c.fid && !text);
    // With no imaginary buffer, the imaginary part read back must equal the real one.
    // WinNMRGroupFiles shows the writer copying the real part into the .1i.
    const std::vector<float>& im2 = c.imag ? im : re;
    const double big = largest(re, im2);
    expectValues(r.re, re, exact, big, "real");
    if (!text) {
      expectValues(r.im, im2, exact, big, "imaginary");
    }
    ui.clear();
  }
}

// ---- mended faults ------------------------------------------------------------------------

// A TopSpin tree of values between -1 and 1 (or with fractions) keeps them:
// the words carry a power-of-two scale in NC_proc / NC instead of being
// truncated to zeros.
TEST_F(Writers, TopSpinKeepsFractionalValues) {
  struct Case {
    const char* name;
    bool fid;
    float scale;  // of the ramp
  } cases[] = {
      {"spectrum within +-1", false, 0.9f},
      {"FID of 1e-7", true, 1e-7f},
      {"spectrum beyond 2^31", false, 3e12f},
      {"spectrum of fractions", false, 1000.3f},
  };
  int number = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shapes of largest magnitude `scale`.
    std::vector<float> re = gen::ramp(64, 2.0f), im = gen::ramp(64, 5.0f);
    // Normalises both ramps together so that the largest magnitude of either equals `scale`.
    const float norm = static_cast<float>(largest(re, im));
    for (float& v : re) v = v / norm * c.scale;
    for (float& v : im) v = v / norm * c.scale;
    // The exponent that puts the largest magnitude into [2^30, 2^31).
    const double big = largest(re, im);
    // Works out the exponent the writer must choose. With scale 0.9, 0.9·2^31 lies in [2^30,
    // 2^31), so the exponent is -31. With 3e12, 3e12/2^11 ≈ 1.46e9, so it is 11.
    long exponent = 0;
    while (std::ldexp(big, static_cast<int>(-exponent)) >= 2147483648.0) ++exponent;
    while (std::ldexp(big, static_cast<int>(-exponent)) < 1073741824.0) --exponent;
    SPECINFO info = record(c.fid ? DF_FID : DF_SPECTRUM, 64, 400, 4000, -4000);
    char name[16];
    // number 1 gives "001001", which lands in folder 1/pdata/1; each case takes the next number.
    std::snprintf(name, sizeof name, "%03d001", number);
    ASSERT_EQ(save(name, OF_TOPSPIN, info, &re, &im), 1);
    const std::string expDir = std::to_string(number++);
    const std::string acqus = bytes(expDir + "/acqus"), procs = bytes(expDir + "/pdata/1/procs");
    char line[64];
    std::snprintf(line, sizeof line, c.fid ? "##$NC= %ld\r\n" : "##$NC_proc= %ld\r\n", exponent);
    EXPECT_NE((c.fid ? acqus : procs).find(line), std::string::npos) << line;
    // The other file keeps the plain exponent 0.
    EXPECT_EQ(acqus.find("##$NC="), c.fid ? acqus.find(line) : std::string::npos);
    if (c.fid) {
      EXPECT_NE(procs.find("##$NC_proc= 0\r\n"), std::string::npos);
    }
    const std::string data = c.fid ? expDir + "/fid" : expDir + "/pdata/1/1r";
    ReadBack r;
    ASSERT_NO_FATAL_FAILURE(readBack(at(data), &r));
    // Values must come back to within the word quantum, with the scale applied by readBack.
    expectValues(r.re, re, false, big, "real");
    expectValues(r.im, im, false, big, "imaginary");
  }
}

TEST_F(Writers, TopSpinWordsOfUnusualValues) {
  SPECINFO info = record(DF_SPECTRUM, 4, 400, 4000, -4000);
  // Integers keep exponent 0, also with an undefined or infinite value
  // among them (written as 0 and as the farthest integer of its sign).
  std::vector<float> re{NAN, INFINITY, -INFINITY, -7};
  ASSERT_EQ(save("001001", OF_TOPSPIN, info, &re, nullptr), 1);
  // NaN becomes 0, +inf becomes INT32_MAX and -inf becomes INT32_MIN. The finite -7 stays an exact
  // integer.
  EXPECT_EQ(wordsOf(bytes("1/pdata/1/1r")), (std::vector<std::int32_t>{0, INT32_MAX, INT32_MIN, -7}));
  EXPECT_NE(bytes("1/pdata/1/procs").find("##$NC_proc= 0\r\n"), std::string::npos);
  // The same among fractions: the finite values choose the exponent.
  std::vector<float> mixed{NAN, 0.5f, -INFINITY, -0.25f};
  ASSERT_EQ(save("004001", OF_TOPSPIN, info, &mixed, nullptr), 1);
  // The largest finite magnitude is 0.5, so the exponent is -31: 0.5·2^31 = 1<<30 and -0.25·2^31 =
  // -(1<<29), while -inf still saturates to INT32_MIN.
  EXPECT_EQ(wordsOf(bytes("4/pdata/1/1r")),
            (std::vector<std::int32_t>{0, 1 << 30, INT32_MIN, -(1 << 29)}));
  EXPECT_NE(bytes("4/pdata/1/procs").find("##$NC_proc= -31\r\n"), std::string::npos);
  // All zero: exponent 0.
  std::vector<float> zeros(4, 0.0f);
  ASSERT_EQ(save("002001", OF_TOPSPIN, info, &zeros, nullptr), 1);
  EXPECT_EQ(wordsOf(bytes("2/pdata/1/1r")), (std::vector<std::int32_t>{0, 0, 0, 0}));
  // The smallest floats: the exponent stops at -126, so the factor stays a
  // normal float, and the values that survive come back.
  std::vector<float> tiny{1e-30f, -2e-30f, 0.5e-30f, 0};
  ASSERT_EQ(save("003001", OF_TOPSPIN, info, &tiny, nullptr), 1);
  ReadBack r;
  ASSERT_NO_FATAL_FAILURE(readBack(at("3/pdata/1/1r"), &r));
  // The tolerance uses 2e-30, the largest magnitude in `tiny`.
  expectValues(r.re, tiny, false, 2e-30, "real");
}

// Numbers that "%f" would round away are written so that the reader gets the
// float back; numbers that "%f" holds keep its bytes.
TEST_F(Writers, QuintarKeepsEveryFloat) {
  // Zeros of both signs, values that need more than six decimals, the extremes of float and points
  // between neighbouring floats.
  std::vector<float> values = {0.0f,        -0.0f,        1.0f,       -1.5f,        0.1f,
                               1e-7f,       -3.3e-9f,     1.0f / 3,   123456.789f,  16.0078125f,
                               0.0078125f,  FLT_MIN,      FLT_MAX,    -FLT_MAX,     2.5e-6f,
                               1e20f,       -0.000123f,   8388608.5f, 4.0000005f};
  // And a sweep over many magnitudes.
  std::uint32_t bits = 0x2f000000u;
  // Steps through float bit patterns between the two limits. For each pattern it adds the value
  // and a slightly enlarged negative copy.
  while (bits < 0x4f800000u) {
    float v;
    std::memcpy(&v, &bits, 4);
    values.push_back(v);
    values.push_back(-v * 1.0000001f);
    bits += 0x00123457u;
  }
  const long n = static_cast<long>(values.size());
  SPECINFO info = record(DF_SPECTRUM, n, 400, 1e-4f, -2.5e-5f);
  ASSERT_EQ(save("sample.dat", OF_QUINTAR, info, &values, nullptr), 1);
  const std::vector<std::string> lines = splitLines(bytes("sample.dat"), "\n");
  // Five header lines precede the points, one line per point after them.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(5 + n));
  for (long i = 0; i < n; ++i) {
    const float v = values[static_cast<std::size_t>(i)];
    char fixed[80];
    std::snprintf(fixed, sizeof fixed, "%f", static_cast<double>(v));
    // Where "%f" already reads back to the same float, the writer must produce exactly those
    // bytes. Otherwise it must produce a line of at most 15 characters that reads back exactly.
    const bool fixedHolds = static_cast<float>(std::strtod(fixed, nullptr)) == v;
    const std::string& line = lines[static_cast<std::size_t>(5 + i)];
    if (fixedHolds) {
      EXPECT_EQ(line, fixed) << "point " << i;
    } else {
      EXPECT_EQ(static_cast<float>(std::strtod(line.c_str(), nullptr)), v) << line;
      EXPECT_LE(line.size(), 15u) << line;
    }
  }
  ReadBack r;
  ASSERT_NO_FATAL_FAILURE(readBack(at("sample.dat"), &r));
  // The values are floats written as text and must come back bit for bit.
  expectValues(r.re, values, true, 0, "real");
  // The header keeps limits that "%f" would round away.
  EXPECT_EQ(r.info.GetF1(1), 1e-4f);
  EXPECT_EQ(r.info.GetF2(1), -2.5e-5f);
}

TEST_F(Writers, FIDWithoutTDWritesItsPoints) {
  std::vector<float> re = gen::ramp(16, 1.0f), im = gen::ramp(16, 2.0f);
  // SI is 16. A TD of 0, or a TD of 17 (more than SI), both write 16 points, while TD 8 writes 8.
  for (long td : {0L, 17L, 8L}) {
    SCOPED_TRACE("TD " + std::to_string(td));
    SPECINFO fid = record(DF_FID, 16, 100, 1000, -1000, td);
    ASSERT_EQ(save("free.fid", OF_WINNMR, fid, &re, &im), 1);
    const long points = td == 8 ? 8 : 16;
    // Each complex point is two 4-byte floats.
    EXPECT_EQ(bytes("free.fid").size(), static_cast<std::size_t>(points * 8));
    // The .aqs TD counts single values, twice the number of points.
    EXPECT_NE(bytes("free.aqs").find("##$TD= " + std::to_string(2 * points) + "\r\n"),
              std::string::npos);
  }
}

TEST_F(Writers, GroupDelayOfCurrentFilterFirmwareReadsBack) {
  std::vector<float> re = gen::ramp(16, 1.0f), im = gen::ramp(16, 2.0f);
  struct Case {
    unsigned decim, firmware;
    float delay;
    bool line;  // GRPDLY written
  } cases[] = {
      {32, 20, 76.0f, true}, {24, 21, 67.9876f, true}, {32, 10, 70.0156f, false}, {1, 20, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("firmware " + std::to_string(c.firmware));
    SPECINFO fid = record(DF_FID, 16, 100, 1000, -1000);
    fid.SetDigDecim(c.decim, 1);
    fid.SetDigFirmware(c.firmware, 1);
    fid.SetDigFilter(c.delay, 1);
    ASSERT_EQ(save("001001", OF_TOPSPIN, fid, &re, &im), 1);
    EXPECT_EQ(bytes("1/acqus").find("##$GRPDLY=") != std::string::npos, c.line);
    ReadBack r;
    ASSERT_NO_FATAL_FAILURE(readBack(at("1/fid"), &r));
    EXPECT_EQ(r.info.GetDigDecim(1), c.decim);
    EXPECT_NEAR(r.info.GetDigFilter(1), c.delay, 1e-4);
  }
}

// A data set whose files are spelled in capitals is replaced, not doubled by
// files of the other spelling (names are resolved as Windows resolves them).
TEST_F(Writers, ReplacesFilesWhateverTheirCase) {
  SPECINFO info = record(DF_SPECTRUM, 4, 100, 100, -100);
  std::vector<float> re{1, 2, 3, 4}, im{5, 6, 7, 8};
  // Builds the experiment tree before the save so the old capitalised files below can sit in it.
  for (const char* d : {"1", "1/pdata", "1/pdata/1"}) plat::ops().createDirectory(at(d).c_str());
  // Old files spelled in capitals that the two saves must replace rather than sit beside.
  const char* const old[] = {"1/ACQUS", "1/pdata/1/1R", "1/pdata/1/PROCS", "SAMPLE.AQS", "SAMPLE.1I"};
  for (const char* f : old) qtest::writeBytes(at(f), "old");
  ASSERT_EQ(save("001001", OF_TOPSPIN, info, &re, &im), 1);
  ASSERT_EQ(save("sample.1r", OF_WINNMR, info, &re, &im), 1);
  // Lists a folder's entries in lower case, sorted and without "." and "..". A name that appears
  // twice therefore means a file of the other spelling was added.
  auto entries = [&](const std::string& rel) {
    std::vector<std::string> names;
    plat::FindData found;
    HANDLE h = plat::ops().findFirst(at(rel + "/*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      std::string n = found.name;
      for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (n != "." && n != "..") names.push_back(n);
    } while (plat::ops().findNext(h, &found));
    plat::ops().findClose(h);
    std::sort(names.begin(), names.end());
    return names;
  };
  // Exactly one entry per name shows that ACQUS and PROCS were overwritten in place.
  EXPECT_EQ(entries("1"), (std::vector<std::string>{"acqu", "acqus", "pdata"}));
  EXPECT_EQ(entries("1/pdata/1"), (std::vector<std::string>{"1i", "1r", "outd", "proc", "procs"}));
  // SAMPLE.AQS and SAMPLE.1I were replaced, and no second copy was made in another spelling.
  EXPECT_EQ(entries("."), (std::vector<std::string>{"1", "sample.1i", "sample.1r", "sample.aqs",
                                                     "sample.dis", "sample.fqs"}));
  ReadBack r;
  // Reading through the capitalised name must give the new data, so the replaced file is the one
  // that kept the old spelling.
  ASSERT_NO_FATAL_FAILURE(readBack(at("1/pdata/1/1R"), &r));
  EXPECT_EQ(r.re, re);
  EXPECT_EQ(r.im, im);
  ReadBack w;
  ASSERT_NO_FATAL_FAILURE(readBack(at("SAMPLE.1R"), &w));
  EXPECT_EQ(w.im, im);
}

}  // namespace
