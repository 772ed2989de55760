// Choosing a data file for a spectrum object and loading it, with the Open
// Spectrum dialog answered by a scripted file-choice service.

#include <gtest/gtest.h>

#include <cstring>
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

struct Asked {
  int calls = 0;
  std::string folder, firstType;
  std::string chosen;  // the answer; "" cancels
};
Asked gAsked;

BOOL answer(HWND, plat::FileChoice* r, DWORD* error) {
  *error = 0;
  ++gAsked.calls;
  gAsked.folder = r->folder ? r->folder : "";
  gAsked.firstType = r->filter ? r->filter : "";
  if (gAsked.chosen.empty()) return FALSE;
  plat::copyText(r->file, r->fileSize, gAsked.chosen.c_str());
  return TRUE;
}

std::string quintarFile(const std::vector<float>& values) {
  return gen::quintar(static_cast<unsigned>(values.size()), 100.5, 1000.0 / values.size(), 500,
                      -500, values);
}

std::vector<float> realsOf(Spectrum& s) {
  const float* re = SpectrumProbe::re(s);
  return re ? std::vector<float>(re, re + s.GetTotalSI()) : std::vector<float>();
}

class SpectrumSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    gAsked = Asked{};
    plat::ui().chooseFile = answer;  // restored by `ui`
    plat::copyText(settings.path, sizeof settings.path, dir.file("settings.ini").c_str());
    first = dir.file("first.dat");
    second = dir.file("second.dat");
    qtest::writeBytes(first, quintarFile({1, 2, 3, 4}));
    qtest::writeBytes(second, quintarFile({5, 6, 7, 8, 9, 10, 11, 12}));
  }
  qtest::UiCapture ui;
  qtest::TempDir dir;
  QVHELPINFO settings{};
  std::string first, second;
};

// The file chosen is loaded; the next dialog opens in the folder of the
// file read last; the mask chooses the dialog's list of types.
TEST_F(SpectrumSelect, ChosenFileIsLoaded) {
  Spectrum s;
  gAsked.chosen = first;
  ASSERT_EQ(s.ReadNMRSpectrum(nullptr, &settings, 15), 1);
  EXPECT_STREQ(s.GetFileName(), first.c_str());
  EXPECT_EQ(realsOf(s), (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(s.GetSpecFlag(SPF_PRESENT), 1);
  EXPECT_EQ(gAsked.firstType, "Bruker (*.1R, *.FID, *.SER, *.RR, *.TXT)");

  gAsked.chosen = second;
  ASSERT_EQ(s.ReadNMRSpectrum(nullptr, &settings, 1), 1);
  EXPECT_EQ(gAsked.folder + "first.dat", first) << "the folder of the file read last";
  EXPECT_EQ(gAsked.firstType, "Bruker (*.1R, *.TXT)");
  EXPECT_STREQ(s.GetFileName(), second.c_str());
  EXPECT_EQ(s.GetSI(), 8);
  EXPECT_EQ(realsOf(s), (std::vector<float>{5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_TRUE(ui.boxes().empty());
}

// Cancel returns 0, shows nothing and leaves the object as it was.
TEST_F(SpectrumSelect, CancelLeavesTheObjectUnchanged) {
  Spectrum s;
  gAsked.chosen = first;
  ASSERT_EQ(s.ReadNMRSpectrum(nullptr, &settings, 15), 1);
  const unsigned status = s.GetStatus();
  const std::vector<float> values = realsOf(s);

  gAsked.chosen.clear();
  EXPECT_EQ(s.ReadNMRSpectrum(nullptr, &settings, 15), 0);
  EXPECT_EQ(gAsked.calls, 2);
  EXPECT_STREQ(s.GetFileName(), first.c_str());
  EXPECT_EQ(s.GetStatus(), status);
  EXPECT_EQ(s.GetSI(), 4);
  EXPECT_EQ(realsOf(s), values);
  EXPECT_TRUE(ui.boxes().empty());
}

// A file chosen that cannot be loaded: 0, with the loader's one box.
TEST_F(SpectrumSelect, ChosenFileThatDoesNotLoad) {
  Spectrum s;
  const std::string text = dir.file("notes.txt");
  qtest::writeBytes(text, "no spectrum here\n");
  gAsked.chosen = text;
  EXPECT_EQ(s.ReadNMRSpectrum(nullptr, &settings, 15), 0);
  qtest::Box box = ui.only();
  EXPECT_EQ(box.caption, qtest::moduleName(ViewtraceModule()));
  EXPECT_EQ(box.lines().at(1), "Cannot open the specified NMR data file!");
  EXPECT_EQ(s.GetSpecFlag(SPF_PRESENT), 0);
}

}  // namespace
