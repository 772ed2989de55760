// Saving a spectrum object through Convera's writers, and loading what was
// saved: built spectra and FIDs, and every one-dimensional data set of
// ../shared/testdata (read in place) saved in each output kind.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/generators.h"
#include "probe.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/files.h"
#include "support/module_names.h"
#include "winutil/platform/platform.h"

namespace {

// Copies the GetSI real points one by one through GetRealInt, so an object before saving and the
// one loaded back can be compared point by point.
std::vector<float> reals(const Spectrum& s) {
  std::vector<float> v(static_cast<std::size_t>(s.GetSI()));
  for (long i = 0; i < s.GetSI(); ++i) v[static_cast<std::size_t>(i)] = s.GetRealInt(i);
  return v;
}

// Same as reals, for the imaginary part.
std::vector<float> imags(const Spectrum& s) {
  std::vector<float> v(static_cast<std::size_t>(s.GetSI()));
  for (long i = 0; i < s.GetSI(); ++i) v[static_cast<std::size_t>(i)] = s.GetImagInt(i);
  return v;
}

// A spectrum (or FID) of n points holding two ramps.
void fill(Spectrum& s, bool fid, long n) {
  // A complex object with SF 400.13 MHz and an axis from +5000 to -3000 Hz; the real ramp is
  // scaled by 0.01 so the two parts differ in size.
  ASSERT_EQ(s.Init(1, n, 400.13f, 5000.0f, -3000.0f), 1);
  std::vector<float> re = gen::ramp(n, 1.0f), im = gen::ramp(n, 4.0f);
  for (long i = 0; i < n; ++i) {
    s.SetRealInt(i, re[static_cast<std::size_t>(i)] * 0.01f);
    s.SetImagInt(i, im[static_cast<std::size_t>(i)]);
  }
  s.SetTD(n);
  s.SetSpecFlag(SPF_FID, fid ? 1 : 0);
  s.SetSpecFlag(SPF_PRESENT, 1);
  // Marking the extremes stale makes the writer refresh them; RecordIsPreparedBeforeWriting checks
  // that the flag is cleared and that YMAX reaches the parameter file.
  s.SetSpecFlag(SPF_STALE, 1);
}

// The lines of the box a failed WriteNMRSpectrum shows last, after any boxes of Convera's own.
const std::vector<std::string> kWriteFailed = {"Error: 20 - Code: 17", "Error writing spectrum!",
                                               "Could not copy file!"};

TEST(SpectrumSave, RecordIsPreparedBeforeWriting) {
  qtest::TempDir dir;
  qtest::UiCapture ui;
  Spectrum s;
  ASSERT_NO_FATAL_FAILURE(fill(s, true, 32));
  // A value the write must replace: 193 is expected afterwards.
  SpectrumProbe::info(s).SetAQMode(3, 1);
  std::string path = dir.file("free.fid");
  ASSERT_EQ(s.WriteNMRSpectrum(nullptr, &path[0], OF_WINNMR, nullptr), 1);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(SpectrumProbe::info(s).GetDataFormat(), 1u);
  EXPECT_EQ(SpectrumProbe::info(s).GetAQMode(1), 193u);
  // The stale extremes were refreshed and went to the parameter file.
  EXPECT_EQ(s.GetSpecFlag(SPF_STALE), 0);
  char ymax[64];
  // Built with the same %f format and CRLF ending the parameter file uses, from GetMax after the
  // write, then searched as a substring of free.aqs.
  std::snprintf(ymax, sizeof ymax, "##$YMAX_a= %f\r\n", static_cast<double>(s.GetMax()));
  EXPECT_NE(qtest::readBytes(dir.file("free.aqs")).find(ymax), std::string::npos) << ymax;

  // A spectrum becomes DataFormat 2, also when the write fails.
  Spectrum t;
  ASSERT_NO_FATAL_FAILURE(fill(t, false, 16));
  // The folder "missing" is never created, so this write fails, yet DataFormat and AQMode are
  // still expected to be set.
  std::string nowhere = dir.file("missing/sample.1r");
  EXPECT_EQ(t.WriteNMRSpectrum(nullptr, &nowhere[0], OF_WINNMR, nullptr), 0);
  EXPECT_EQ(SpectrumProbe::info(t).GetDataFormat(), 2u);
  EXPECT_EQ(SpectrumProbe::info(t).GetAQMode(1), 193u);
}

TEST(SpectrumSave, FailuresAreShownOnce) {
  qtest::TempDir dir;
  Spectrum s;
  ASSERT_NO_FATAL_FAILURE(fill(s, false, 16));
  struct Case {
    const char* name;
    unsigned kind;
    std::string path;
    std::vector<std::vector<std::string>> boxes;  // Convera's boxes before Viewtrace's
  } cases[] = {
      {"a kind without a writer", 9, dir.file("sample.xy"), {}},
      {"a folder that is missing",
       OF_QUINTAR,
       dir.file("missing/sample.dat"),
       {{"Error: 20 - Code: 19", "Cannot write spectrum!", "Error creating parameter files!"}}},
  };
  // A new UiCapture per case keeps the boxes of earlier cases out of the count; the expected list
  // is the case's Convera boxes followed by kWriteFailed.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::UiCapture ui;
    EXPECT_EQ(s.WriteNMRSpectrum(nullptr, &c.path[0], static_cast<outfile>(c.kind), nullptr), 0);
    auto expected = c.boxes;
    expected.push_back(kWriteFailed);
    EXPECT_EQ(ui.shown(), expected);
    EXPECT_EQ(ui.boxes().back().caption, qtest::moduleName(ViewtraceModule()));
  }
  // An object without arrays is refused by Convera, not read.
  Spectrum empty;
  qtest::UiCapture ui;
  std::string path = dir.file("empty.dat");
  // Two boxes are expected, the second kWriteFailed, and no file may be left behind.
  EXPECT_EQ(empty.WriteNMRSpectrum(nullptr, &path[0], OF_QUINTAR, nullptr), 0);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.shown()[1], kWriteFailed);
  EXPECT_FALSE(qtest::fileExists(path));
}

// Where each kind puts the data file that is loaded back.
std::string dataFileOf(const qtest::TempDir& dir, unsigned kind, bool fid) {
  // WinNMR chooses the extension by the FID flag, TopSpin writes a tree under experiment 1, and
  // every other kind writes a single .dat file.
  switch (kind) {
    case OF_WINNMR: return dir.file(fid ? "saved.fid" : "saved.1r");
    case OF_TOPSPIN: return dir.file(fid ? "1/fid" : "1/pdata/1/1r");
    default: return dir.file("saved.dat");
  }
}

std::string outputOf(const qtest::TempDir& dir, unsigned kind, bool fid) {
  // For TopSpin the path handed to the writer (001001) is not the file loaded back; for other
  // kinds they are the same.
  return kind == OF_TOPSPIN ? dir.file("001001") : dataFileOf(dir, kind, fid);
}

// Saves `s` in `kind` and loads it into `back`; compares what the kind keeps.
void saveAndLoad(Spectrum& s, unsigned kind, const qtest::TempDir& dir) {
  SCOPED_TRACE("kind " + std::to_string(kind));
  const bool fid = s.GetSpecFlag(SPF_FID) != 0;
  const bool complex = s.GetSpecFlag(SPF_COMPLEX) != 0;
  // A real object leaves im empty, and wantIm then falls back to the real part.
  const std::vector<float> re = reals(s), im = complex ? imags(s) : std::vector<float>();
  std::string out = outputOf(dir, kind, fid);
  qtest::UiCapture ui;
  ASSERT_EQ(s.WriteNMRSpectrum(nullptr, &out[0], static_cast<outfile>(kind), nullptr), 1);
  Spectrum back;
  ASSERT_EQ(back.RetrieveNMRSpectrum(nullptr, dataFileOf(dir, kind, fid).c_str(), nullptr, nullptr,
                                     SPR_ALLKINDS),
            1);
  ASSERT_TRUE(ui.boxes().empty());
  // Text (Quintar) files keep neither the nucleus nor the FID flag nor an imaginary part; every
  // kind but TopSpin must give the points back bit for bit.
  const bool text = kind == OF_QUINTAR, exact = kind != OF_TOPSPIN;
  EXPECT_EQ(back.GetSI(), s.GetSI());
  EXPECT_NEAR(back.GetSF(), s.GetSF(), s.GetSF() * 1e-6);
  // For fill's axis, width = 5000 + 3000 = 8000, so F1 and F2 may differ by 8000e-6 + 1e-3 = 0.009
  // Hz.
  const double width = std::fabs(s.GetF1()) + std::fabs(s.GetF2());
  EXPECT_NEAR(back.GetF1(), s.GetF1(), width * 1e-6 + 1e-3);
  EXPECT_NEAR(back.GetF2(), s.GetF2(), width * 1e-6 + 1e-3);
  if (!text) {
    EXPECT_EQ(back.GetNucleus(), s.GetNucleus());
    EXPECT_EQ(back.GetSpecFlag(SPF_FID), s.GetSpecFlag(SPF_FID));
  }
  double big = 0;
  for (float v : re) big = std::fmax(big, std::fabs(v));
  for (float v : im) big = std::fmax(big, std::fabs(v));
  const std::vector<float> gotRe = reals(back), gotIm = imags(back);
  // The imaginary part of a real spectrum comes back as a copy of the real
  // part, except from a text file, which holds the real part only.
  const std::vector<float>& wantIm = im.empty() ? re : im;
  for (std::size_t i = 0; i < re.size(); ++i) {
    // An absolute term from the largest magnitude of either part plus one float step relative to
    // the point: with big = 1000 and a point of 1.0, 1000 * 2^-31 + 2^-23 ≈ 1.2e-7.
    const double tolerance =
        exact ? 0.0 : big * std::ldexp(1.0, -31) + std::fabs(re[i]) * std::ldexp(1.0, -23);
    ASSERT_NEAR(gotRe[i], re[i], tolerance) << "real point " << i;
    if (text) continue;
    const double tolerance2 =
        exact ? 0.0 : big * std::ldexp(1.0, -31) + std::fabs(wantIm[i]) * std::ldexp(1.0, -23);
    ASSERT_NEAR(gotIm[i], wantIm[i], tolerance2) << "imaginary point " << i;
  }
}

TEST(SpectrumSave, EveryKindLoadsBack) {
  for (bool fid : {false, true}) {
    SCOPED_TRACE(fid ? "FID" : "spectrum");
    // A fresh TempDir for each kind, so files left by one kind cannot answer another kind's load.
    for (unsigned kind : {unsigned{OF_WINNMR}, unsigned{OF_TOPSPIN}, unsigned{OF_QUINTAR}}) {
      qtest::TempDir dir;
      Spectrum s;
      ASSERT_NO_FATAL_FAILURE(fill(s, fid, 100));
      saveAndLoad(s, kind, dir);
    }
  }
}

TEST(SpectrumSaveRealData, EveryOneDimensionalDataSetLoadsBackFromEveryKind) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  int saved = 0;
  for (const std::string& path : qtest::filesUnder(root)) {
    Spectrum s;
    {
      qtest::UiCapture ui;
      // Answers for the SF question of loaders whose formats lack it; the capture ends before
      // saving, and files that do not load are skipped.
      ui.values.assign(4, "400");  // the formats that do not store SF
      if (!s.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS)) continue;
    }
    if (s.GetDimension() != 1) continue;
    SCOPED_TRACE(path.substr(root.size()));
    for (unsigned kind : {unsigned{OF_WINNMR}, unsigned{OF_TOPSPIN}, unsigned{OF_QUINTAR}}) {
      qtest::TempDir dir;
      saveAndLoad(s, kind, dir);
    }
    ++saved;
  }
  // If most files failed to load and were skipped, the loop would pass on nothing; this count
  // makes that fail.
  EXPECT_GE(saved, 40);
}

}  // namespace
