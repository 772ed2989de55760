// Detection, dispatch and the names of data files.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/generators.h"
#include "datafiles/specinfo.h"
#include "support/faults.h"
#include "support/capture.h"
#include "support/files.h"
#include "support/module_names.h"

namespace {

// Each path is paired with the exact format bits GetExtensionType must return. A trailing
// separator or an empty name gives 0. A trailing dot, an extra suffix, or a 2D name used as an
// extension or followed by one gives 0x8000, the same as plain text.
TEST(DataFileNames, ClassifiedByExtensionOrName) {
  struct Case {
    const char* path;
    unsigned format;
  };
  const Case cases[] = {
      {"C:\\data\\1\\pdata\\1\\1R", 0x26}, {"spec.RR", 0x8A},   {"spec.txt", 0x8000},
      {"/data/1/fid", 0x5},                 {"x.fid", 0x5},      {"fid.txt", 0x8000},
      {"a/b/1i", 0x46},                     {"x.ser", 0x9},      {"ri", 0x10A},
      {"X.IR", 0x20A},                      {"x.ii", 0x40A},     {"C:\\data\\", 0},
      {"", 0},                              {"1r.", 0x8000},     {"x.1r.bak", 0x8000},
      // TopSpin's current names of 2D processed data, as whole file names only.
      {"/data/1/pdata/1/2rr", 0x8A},        {"2ri", 0x10A},      {"C:\\d\\2IR", 0x20A},
      {"2ii", 0x40A},                       {"x.2rr", 0x8000},   {"2rr.x", 0x8000},
      {"3rr", 0x8000},
  };
  for (const Case& c : cases) EXPECT_EQ(GetExtensionType(c.path), c.format) << c.path;
  // A null path is answered like an empty one, with 0.
  EXPECT_EQ(GetExtensionType(nullptr), 0u);
}

// Each row gives a source path, a companion type and the exact name MakeFileName must write. Types
// 0 and 34 give the path back unchanged. Some types swap only the last extension (x.a.b becomes
// x.a.fp2) or add one. Others replace the whole file name and keep its folder.
TEST(DataFileNames, CompanionNames) {
  struct Case {
    const char* in;
    unsigned type;
    const char* out;
  };
  const Case cases[] = {
      {"C:\\nmr\\x.1r", 2, "C:\\nmr\\x.fqs"},   {"C:\\nmr\\10\\fid", 21, "C:\\nmr\\10\\acqus"},
      {"C:\\nmr\\x.1r", 0, "C:\\nmr\\x.1r"},    {"C:\\nmr\\x.1r", 34, "C:\\nmr\\x.1r"},
      {"/nmr/x.1r", 1, "/nmr/x.aqs"},           {"/nmr/x", 33, "/nmr/x.dx"},
      {"/nmr/10/pdata/1/1r", 25, "/nmr/10/pdata/1/1i"}, {"x.a.b", 16, "x.a.fp2"},
      {"/nmr/10/fid", 32, "/nmr/10/proc2s"},   {"/nmr/x.1r", 17, "/nmr/acq"},
      // A drive without a folder stays with the companion.
      {"C:fid", 21, "C:acqus"},                 {"C:x.1r", 1, "C:x.aqs"},
  };
  for (const Case& c : cases) {
    // MakeFileName returns 1 in every case here, so only the written string tells the results
    // apart.
    char out[260];
    EXPECT_EQ(MakeFileName(out, c.in, c.type), 1);
    EXPECT_STREQ(out, c.out) << c.in << " type " << c.type;
  }
  // A companion that would not fit a path is not cut into another name.
  std::string longPath = "/" + std::string(256, 'a') + ".1";
  char out[260];
  EXPECT_EQ(MakeFileName(out, longPath.c_str(), 8), 1);
  EXPECT_STREQ(out, "");
}

// The parameter readers of the text formats start from fresh dimension
// records: nothing of a TopSpin FID read earlier into the same record (its
// nucleus, scale factors, digital filter, submatrix size) survives into a
// data set that states none of it.
TEST(TextReaders, StartFromFreshDimensionRecords) {
  qtest::TempDir dir;
  // TempDir may give a path with either separator. The at helper rewrites each '/' of a relative
  // path to the separator the folder path uses, so the paths handed to the readers are consistent
  // on both platforms.
  const char sep = dir.path().find('/') != std::string::npos ? '/' : '\\';
  auto at = [&](std::string rel) {
    for (char& c : rel)
      if (c == '/') c = sep;
    return dir.path() + sep + rel;
  };
  // Parents are listed before their subfolders, so each folder exists before the next one inside
  // it is made.
  for (const char* folder : {"1", "1/pdata", "1/pdata/1"})
    qtest::realOps().createDirectory(at(folder).c_str());
  // The acqus and procs files set a nucleus, decimation, firmware, NC values and XDIM. The TopSpin
  // read therefore leaves fields that the text readers below must clear; the fid holds 64 zero
  // bytes.
  qtest::writeBytes(at("1/acqus"),
                    "##TITLE= acqus\n##JCAMPDX= 5.0\n##$SFO1= 100.6\n##$SW_h= 8000\n##$TD= 8\n"
                    "##$AQ_mod= 3\n##$DECIM= 32\n##$DSPFVS= 10\n##$NC= 2\n##$NUCLEUS= <13C>\n"
                    "##END=\n");
  qtest::writeBytes(at("1/pdata/1/procs"),
                    "##TITLE= procs\n##JCAMPDX= 5.0\n##$OFFSET= 12\n##$SI= 4\n##$NC_proc= -2\n"
                    "##$XDIM= 64\n##END=\n");
  qtest::writeBytes(at("1/fid"), std::string(64, '\0'));
  SPECINFO topspin;
  ASSERT_EQ(NMRGetParXWinNMR(at("1/fid").c_str(), &topspin), 0);
  // These two checks prove the record really carries TopSpin state. Without them the zero
  // expectations below could pass on a record that was never filled.
  ASSERT_NE(topspin.GetNucleus(1), 0);
  ASSERT_NE(topspin.GetDigFilter(1), 0.0f);

  // One 16-point ramp feeds all three generators, so every reader must report SI 16.
  const std::vector<float> values = gen::ramp(16);
  qtest::writeBytes(at("sim.spe"),
                    gen::simpson({"NP=16", "SW=1000", "TYPE=SPE", "REF=400"}, values, values));
  qtest::writeBytes(at("spec.dat"), gen::quintar(16, 400, 100, 800, -800, values));
  qtest::writeBytes(at("export.txt"),
                    gen::asciiExport(gen::asciiSpectrumHeader(16, 800, -800, 400), values));
  struct Case {
    const char* name;
    std::function<int(SPECINFO*)> read;
  };
  const Case cases[] = {
      {"SIMPSON", [&](SPECINFO* s) { return NMRGetParSimpson(nullptr, at("sim.spe").c_str(), s); }},
      {"Quintar", [&](SPECINFO* s) { return NMRGetParQuintar(at("spec.dat").c_str(), s); }},
      {"WinNMR ASCII",
       [&](SPECINFO* s) { return NMRGetParASCIIWinNMR(nullptr, at("export.txt").c_str(), s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each reader starts from its own copy of the filled TopSpin record. A field it fails to reset
    // therefore shows TopSpin's value, not a value left over from the previous case.
    SPECINFO info = topspin;
    ASSERT_EQ(c.read(&info), 0);
    EXPECT_EQ(info.GetDimension(), 1u);
    EXPECT_EQ(info.GetSI(1), 16);
    EXPECT_EQ(info.GetNucleus(1), 0);
    EXPECT_EQ(info.GetNC(1), 1.0f);
    EXPECT_EQ(info.GetNC(2), 1.0f);
    EXPECT_EQ(info.GetDigDecim(1), 1u);
    EXPECT_EQ(info.GetDigFirmware(1), 0u);
    EXPECT_EQ(info.GetDigFilter(1), 0.0f);
    EXPECT_EQ(info.GetXDIM(1), 0);
  }
}

// The fields line up with the three lines of an error box: the first line is built from context
// and status, and the next two are the texts.
struct Report {
  int context;
  int status;
  const char* contextText;
  const char* reasonText;
};

void expectReport(const qtest::UiCapture& ui, const Report& r) {
  // The caption must be the Convera module's name and the text exactly three lines. The size
  // assertion runs before the lines are indexed, so an extra or missing line fails there.
  qtest::Box box = ui.only();
  EXPECT_EQ(box.caption, qtest::moduleName(ConveraModule()));
  auto lines = box.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Error: " + std::to_string(r.context) + " - Code: " + std::to_string(r.status));
  EXPECT_EQ(lines[1], r.contextText);
  EXPECT_EQ(lines[2], r.reasonText);
}

// Each call has its own scope and capture, so every expectReport sees only that call's box. All
// three report status 257 under their entry point's context number; NMRCheckFormat returns -1 and
// the others return 0.
TEST(Dispatch, RefusesBadArguments) {
  {
    qtest::UiCapture ui;
    EXPECT_EQ(NMRCheckFormat(nullptr), -1);
    expectReport(ui, {94, 257, "Error in function CheckFormat!", "Invalid data pointer!"});
  }
  {
    qtest::UiCapture ui;
    EXPECT_EQ(NMRGetParameters(nullptr, "x", nullptr), 0);
    expectReport(ui, {95, 257, "Error in function GetParameters!", "Invalid data pointer!"});
  }
  {
    qtest::UiCapture ui;
    SPECINFO info;
    EXPECT_EQ(NMRReadSpectrum(nullptr, &info, nullptr, nullptr), 0);
    expectReport(ui, {105, 257, "Error retrieving NMR spectrum!", "Invalid data pointer!"});
  }
}

TEST(Dispatch, IllegalFormats) {
  // Formats 0, 11 and -3 are all refused with status 104 by both entry points.
  for (int format : {0, 11, -3}) {
    SCOPED_TRACE(format);
    SPECINFO info;
    info.SetFormat(static_cast<fileformat>(format));
    qtest::UiCapture ui;
    EXPECT_EQ(NMRGetParameters(nullptr, "x.1r", &info), 0);
    expectReport(ui, {95, 104, "Error in function GetParameters!", "Illegal file format requested!"});
    // Clearing the capture keeps the GetParameters box out of the ReadSpectrum check.
    ui.clear();
    float re[4];
    EXPECT_EQ(NMRReadSpectrum("x.1r", &info, re, nullptr), 0);
    expectReport(ui, {105, 104, "Error retrieving NMR spectrum!", "Illegal file format requested!"});
  }
}

// A 64-byte fid of zeros is neither detected nor read, even with FF_VNMR forced on the record.
// Both detection calls return 0, and the read reports status 118 under context 140.
TEST(Dispatch, VarianIsNeverDetectedNorRead) {
  qtest::TempDir dir;
  std::string fid = dir.file("fid");
  qtest::writeBytes(fid, std::string(64, '\0'));
  EXPECT_EQ(NMRIsVNMR(fid.c_str()), 0);
  EXPECT_EQ(NMRCheckFormat(fid.c_str()), 0);
  SPECINFO info;
  info.SetFormat(FF_VNMR);
  float re[4];
  qtest::UiCapture ui;
  EXPECT_EQ(NMRReadSpectrum(fid.c_str(), &info, re, nullptr), 0);
  expectReport(ui, {140, 118, "Error reading VNMR spectrum!", "Premature end of data file encoutered!"});
}

// Kinds 0, 6 and 0xFFFFFFFF return 0 and leave no file at the output path; the record stays at its
// defaults.
TEST(Dispatch, KindsWithoutAWriterSaveNothing) {
  qtest::TempDir dir;
  SPECINFO info;
  float re[4] = {};
  for (unsigned kind : {0u, 6u, 0xFFFFFFFFu}) {
    std::string out = dir.file("out" + std::to_string(kind));
    EXPECT_EQ(NMRSaveSpectrum(out.c_str(), kind, &info, re, nullptr), 0);
    EXPECT_FALSE(qtest::fileExists(out));
  }
}

// Each output kind reaches the writer of its format: what is written is
// recognised as that format.
TEST(Dispatch, EveryKindReachesItsWriter) {
  // The record is a minimal 1D spectrum: 4 points, SF 100, limits +100 to -100.
  qtest::TempDir dir;
  SPECINFO info;
  info.SetDimension(1);
  info.SetDataFormat(DF_SPECTRUM);
  info.SetSI(4, 1);
  info.SetTD(4, 1);
  info.SetSF(100, 1);
  info.SetF1F2(100, -100, 1);
  info.SetAQMode(193, 1);
  float re[4] = {1, 2, 3, 4}, im[4] = {4, 3, 2, 1};
  // For TopSpin the output name and the data file differ. Saving to 001001 puts the processed data
  // at 1/pdata/1/1r, so detection runs on that path rather than on the output name.
  const struct {
    unsigned kind;
    const char* name;   // the output path
    const char* data;   // the data file written
    int format;
  } cases[] = {
      {OF_WINNMR, "w.1r", "w.1r", FF_UNIXWINNMR},  {OF_TOPSPIN, "001001", "1/pdata/1/1r", FF_XWINNMR},
      {OF_QUINTAR, "q.dat", "q.dat", FF_QUINTAR}, {OF_ASCII, "a.xy", "a.xy", FF_ASCIIWINNMR},
      {OF_JCAMP, "j.dx", "j.dx", FF_JCAMP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::UiCapture ui;
    ASSERT_EQ(NMRSaveSpectrum(dir.file(c.name).c_str(), c.kind, &info, re, im), 1);
    // An empty capture rules out a writer that shows an error yet still returns 1.
    EXPECT_TRUE(ui.boxes().empty());
    EXPECT_EQ(NMRCheckFormat(dir.file(c.data).c_str()), c.format);
  }
}

// These files have matching names but wrong contents: an empty .1r, text, 1024 bytes of x named
// .fid, and a file named 1r holding two bytes. All of them detect as 0 without a message.
TEST(Dispatch, UnknownFilesAreFormatZero) {
  qtest::TempDir dir;
  const std::pair<const char*, std::string> files[] = {
      {"empty.1r", ""}, {"text.txt", "hello\n"}, {"x.fid", std::string(1024, 'x')}, {"1r", "1r"}};
  for (const auto& f : files) {
    std::string p = dir.file(f.first);
    qtest::writeBytes(p, f.second);
    qtest::UiCapture ui;
    EXPECT_EQ(NMRCheckFormat(p.c_str()), 0) << f.first;
    EXPECT_TRUE(ui.boxes().empty()) << f.first;
  }
  // A missing file and a folder also give 0 silently; one capture covers both calls.
  qtest::UiCapture ui;
  EXPECT_EQ(NMRCheckFormat(dir.file("missing.dx").c_str()), 0);
  EXPECT_EQ(NMRCheckFormat(dir.path().c_str()), 0);  // a folder
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(ValuePrompt, AsksUntilTheValuePasses) {
  qtest::UiCapture ui;
  float value = 100;
  GETFLOAT record{1500, 1501, 1502, 1503, 1504, 0, 0, CV_ABOVE_LO, 6, &value};
  // Answers are consumed in order: -5 fails the CV_ABOVE_LO check, abc is no number, and 400.13
  // passes. That makes three prompts, and the value holds the third answer.
  ui.values = {"-5", "abc", "400.13"};
  EXPECT_EQ(GetFloat(nullptr, &record), 0);
  EXPECT_FLOAT_EQ(value, 400.13f);
  ASSERT_EQ(ui.prompts.size(), 3u);
  // The first prompt explains the missing frequency. The second, shown after -5, carries the
  // complaint about a value that is not positive.
  EXPECT_NE(ui.prompts[0].find("does not contain information about the spectrometer frequency"),
            std::string::npos);
  EXPECT_NE(ui.prompts[1].find("should be positive and non-zero"), std::string::npos);
}

TEST(ValuePrompt, NoAnswerIsCancel) {
  qtest::UiCapture ui;
  float value = 100;
  GETFLOAT record{1500, 1501, 1502, 1503, 1504, 0, 0, CV_ABOVE_LO, 6, &value};
  // With no queued answers the prompt counts as cancelled: the result is nonzero and the value
  // stays 100. A null record is refused the same way.
  EXPECT_NE(GetFloat(nullptr, &record), 0);
  EXPECT_EQ(value, 100);
  EXPECT_NE(GetFloat(nullptr, nullptr), 0);
}

}  // namespace
