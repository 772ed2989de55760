// Convera's Open Spectrum and Save Spectrum dialogs as real common dialogs,
// driven as a user would: a real data file of other software chosen and
// loaded, the remembered folder, the list of types, the output kind chosen
// in "Save as type", the overwrite prompt and cancel. Every test saves
// images of the dialogs it drives. Wine's own boxes are worded as Wine has
// them, so their texts are matched loosely.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/file_dialog_win32.h"
#include "support/files.h"
#include "support/screenshot_win32.h"
#include "winutil/platform/platform.h"

namespace {

// A path as Windows spells it in full (the test data folder is named with
// "/" by the build: on Wine's drive Z:).
std::string fullPath(const std::string& path) {
  char full[MAX_PATH] = "";
  GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return full;
}

std::string setting(const std::string& ini, const char* key) {
  char buf[MAX_PATH] = "";
  GetPrivateProfileStringA("FILES", key, "", buf, sizeof buf, ini.c_str());
  return buf;
}

void typeName(HWND d, const std::string& name) {
  SetDlgItemTextA(d, qtest::fileNameField(d), name.c_str());
}

class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() {
    GetCurrentDirectoryA(sizeof startFolder, startFolder);
    plat::ui().chooseFile = plat::defaultUi().chooseFile;  // the real dialogs
    ini = dir.file("settings.ini");
    plat::copyText(settings.path, sizeof settings.path, ini.c_str());
    WritePrivateProfileStringA("FILES", "ExpPath", dir.path().c_str(), ini.c_str());
  }
  void TearDown() override {
    // A confirmed dialog makes the chosen file's folder the current one.
    SetCurrentDirectoryA(startFolder);
    EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
    EXPECT_TRUE(driver.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text;
  }

  qtest::UiCapture ui;  // records error boxes; its file answerer is replaced above
  qtest::TempDir dir;
  qtest::DialogDriver driver;
  std::string ini;
  QVHELPINFO settings{};
  char startFolder[MAX_PATH] = "";
};

class FileDialogSpectrumOpen : public FileDialogTest {};
class FileDialogSpectrumSave : public FileDialogTest {};

// The plotter's call (mask 7) with the name of a data set of TopSpin: the
// dialog opens in that data set's folder with the list for 1D spectra and
// FIDs; the file typed there comes back and its folder is remembered.
// Cancel keeps the name and remembers nothing.
TEST_F(FileDialogSpectrumOpen, RealDataFileChosenAndCancel) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  const std::string folder = fullPath(data + "/bruker/npm-bruker-data-test-1.0.0/cyclosporin_1h/1");
  const std::string fid = folder + "\\fid";

  char name[MAX_PATH];
  plat::copyText(name, sizeof name, fid.c_str());
  std::string shown, type, preset = "?";
  driver.expect("Open Spectrum", [&](HWND d) {
    shown = qtest::fileDialogFolder(d);
    type = qtest::fileTypeShown(d);
    preset = qtest::itemText(d, qtest::fileNameField(d));
    typeName(d, "fid");
    qtest::saveScreenshot(d, "FileDialogSpectrumOpen_topspin_fid");
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(NMRGetInputName(nullptr, name, &settings, 7, 0), 1);
  EXPECT_EQ(name, fid);
  EXPECT_EQ(shown, folder);
  EXPECT_EQ(type, "Bruker (*.1R, *.FID, *.TXT)");
  EXPECT_EQ(preset, "") << "the name gives only the folder";
  EXPECT_EQ(setting(ini, "ExpPath"), folder);

  // Cancelled: the name stays, and so does the remembered folder.
  WritePrivateProfileStringA("FILES", "ExpPath", dir.path().c_str(), ini.c_str());
  driver.expect("Open Spectrum", [&](HWND d) {
    qtest::saveScreenshot(d, "FileDialogSpectrumOpen_cancel");
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(NMRGetInputName(nullptr, name, &settings, 15, 0), 0);
  EXPECT_EQ(name, fid);
  EXPECT_EQ(setting(ini, "ExpPath"), dir.path());
}

// Without a name the dialog opens in the remembered folder, with the list
// for all kinds of data.
TEST_F(FileDialogSpectrumOpen, OpensInTheRememberedFolder) {
  qtest::writeBytes(dir.file("run.fid"), "1");  // listed by the first type
  char name[MAX_PATH] = "";
  std::string shown, type;
  driver.expect("Open Spectrum", [&](HWND d) {
    shown = qtest::fileDialogFolder(d);
    type = qtest::fileTypeShown(d);
    qtest::saveScreenshot(d, "FileDialogSpectrumOpen_remembered_folder");
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(NMRGetInputName(nullptr, name, &settings, 15, 0), 0);
  EXPECT_EQ(shown, dir.path());
  EXPECT_EQ(type, "Bruker (*.1R, *.FID, *.SER, *.RR, *.TXT)");
}

// A spectrum object asks for its file in the same dialog and loads what was
// chosen: a TopSpin spectrum of other software. The next dialog opens in
// the folder of the file read; cancelling it leaves the object as it was.
TEST_F(FileDialogSpectrumOpen, SpectrumReadsTheChosenFile) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  const std::string folder =
      fullPath(data + "/bruker/npm-bruker-data-test-1.0.0/cyclosporin_1h/1/pdata/1");
  const std::string real = folder + "\\1r";

  Spectrum s;
  std::string shown;
  driver.expect("Open Spectrum", [&](HWND d) {
    shown = qtest::fileDialogFolder(d);
    typeName(d, real);
    qtest::saveScreenshot(d, "FileDialogSpectrumOpen_spectrum_reads");
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(s.ReadNMRSpectrum(nullptr, &settings, 15), 1);
  EXPECT_EQ(shown, dir.path());
  EXPECT_EQ(s.GetFileName(), real);
  EXPECT_EQ(s.GetSI(), 32768);
  Spectrum direct;
  ASSERT_EQ(direct.RetrieveNMRSpectrum(nullptr, real.c_str(), nullptr, nullptr, SPR_ALLKINDS), 1);
  for (long i : {0L, 1L, 16384L, 32767L}) EXPECT_EQ(s.GetRealInt(i), direct.GetRealInt(i)) << i;
  EXPECT_EQ(setting(ini, "ExpPath"), folder);

  const unsigned status = s.GetStatus();
  driver.expect("Open Spectrum", [&](HWND d) {
    shown = qtest::fileDialogFolder(d);
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(s.ReadNMRSpectrum(nullptr, &settings, 15), 0);
  EXPECT_EQ(shown, folder);
  EXPECT_EQ(s.GetFileName(), real);
  EXPECT_EQ(s.GetStatus(), status);
  EXPECT_EQ(s.GetRealInt(1), direct.GetRealInt(1));
}

// The dialog opens in the remembered folder preset to the caller's kind;
// the kind chosen in "Save as type" comes back, "All Files" as 1, and the
// folder of the name is remembered.
TEST_F(FileDialogSpectrumSave, KindChosenInSaveAsType) {
  struct Case {
    unsigned kind;  // given
    int entry;      // chosen in "Save as type" (0-based), -1 to leave it
    const char* typed;
    const char* preset;
    int result;
    const char* shot;
  };
  const Case cases[] = {
      {2, -1, "topspin", "TopSpin (fid, 1r)", 2, "FileDialogSpectrumSave_preset_topspin"},
      {2, 2, "result", "TopSpin (fid, 1r)", 3, "FileDialogSpectrumSave_quintar_chosen"},
      {1, 5, "anything.xy", "WinNMR (*.1R, *.FID, *.SER, *.RR)", 1, "FileDialogSpectrumSave_all_files"},
      {3, 4, "jcamp", "Quintar (*.dat)", 5, "FileDialogSpectrumSave_jcamp_chosen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    char name[MAX_PATH] = "stale";
    std::string shown, preset, typedName;
    driver.expect("Save Spectrum", [&](HWND d) {
      shown = qtest::fileDialogFolder(d);
      preset = qtest::fileTypeShown(d);
      if (c.entry >= 0) qtest::chooseFileType(d, c.entry);
      typeName(d, c.typed);
      qtest::saveScreenshot(d, c.shot);
      qtest::press(d, IDOK);
    });
    EXPECT_EQ(NMRGetOutputName(nullptr, name, c.kind, &settings), c.result);
    EXPECT_EQ(shown, dir.path());
    EXPECT_EQ(preset, c.preset);
    const std::string start = dir.path() + "\\" + c.typed;
    EXPECT_EQ(std::string(name).substr(0, start.size()), start) << name;
    EXPECT_EQ(setting(ini, "ExpPath"), dir.path());
  }
}

// An existing file: the dialog asks before naming it. Yes gives the name
// and the kind; no keeps the dialog open, and Cancel then gives 0.
TEST_F(FileDialogSpectrumSave, OverwritePrompt) {
  const std::string existing = dir.file("exists.dat");
  qtest::writeBytes(existing, "old");
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    char name[MAX_PATH] = "";
    std::string message;
    driver.expect("Save Spectrum", [&](HWND d) {
      typeName(d, "exists.dat");
      qtest::saveScreenshot(d, "FileDialogSpectrumSave_existing_name");
      qtest::press(d, IDOK);
    });
    driver.expect("", [&message, yes](HWND box) {
      message = qtest::boxMessage(box);
      qtest::saveScreenshot(box, yes ? "FileDialogSpectrumSave_overwrite_yes"
                                     : "FileDialogSpectrumSave_overwrite_no");
      HWND fileDialog = GetWindow(box, GW_OWNER);
      qtest::press(box, yes ? IDYES : IDNO);
      if (!yes) PostMessageA(fileDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(NMRGetOutputName(nullptr, name, 3, &settings), yes ? 3 : 0);
    EXPECT_NE(message.find("exists"), std::string::npos) << message;
    EXPECT_EQ(name, yes ? existing : std::string());
    EXPECT_EQ(qtest::readBytes(existing), "old") << "the dialog only names the file";
  }
}

}  // namespace
