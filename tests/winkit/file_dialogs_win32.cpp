// The real common Open and Save As dialogs behind the functions callers use
// (CVFileOpenDlg, CVFileSaveDlg, GetUserFileName): a name typed into the
// dialog and confirmed, cancel, an initial folder that does not exist, a name
// in a folder that does not exist, and the overwrite prompt of Save As. The
// error boxes of Winkit are recorded; the dialogs and the dialogs' own
// message boxes are real. Every test saves images of the dialogs it drives.
// Wine's dialogs are worded and laid out as Wine has them, so texts of the
// system's boxes are matched loosely.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/file_dialog_win32.h"
#include "support/files.h"
#include "support/screenshot_win32.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

// Types `name` into the dialog's file-name field, saves the image and
// presses the dialog's OK button.
void typeAndConfirm(HWND d, const std::string& name, const std::string& shot) {
  SetDlgItemTextA(d, qtest::fileNameField(d), name.c_str());
  qtest::saveScreenshot(d, shot);
  qtest::press(d, IDOK);
}

// A message box the file dialog shows about the name: its message is noted
// and saved, and it is answered with `answer`. With `then` set, that command
// goes to the file dialog once the box is gone: the two posted commands are
// handled in turn, the first by the box's loop, which then ends.
void answerBox(qtest::DialogDriver& driver, std::string& message, const std::string& shot, int answer,
               int then = 0) {
  driver.expect("", [&message, shot, answer, then](HWND box) {
    message = qtest::boxMessage(box);
    qtest::saveScreenshot(box, shot);
    HWND fileDialog = GetWindow(box, GW_OWNER);
    qtest::press(box, answer);
    if (then) PostMessageA(fileDialog, WM_COMMAND, MAKEWPARAM(then, BN_CLICKED), 0);
  });
}

class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() {
    GetCurrentDirectoryA(sizeof startFolder, startFolder);
    plat::ui().chooseFile = plat::defaultUi().chooseFile;  // the real dialogs
    std::memset(&record, 0, sizeof record);
    record.lpstrInitialDir = dir.path().c_str();
    record.lpstrFilter = "Data files (*.dat)\0*.dat\0All files\0*.*\0";
  }
  void TearDown() override {
    // A confirmed dialog makes the chosen file's folder the current one
    // (the callers did not ask for OFN_NOCHANGEDIR), and a current folder
    // cannot be removed.
    SetCurrentDirectoryA(startFolder);
    EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
    EXPECT_TRUE(driver.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text;
  }
  std::string path(const std::string& name) const { return dir.file(name); }
  BOOL run(bool save) {
    return save ? CVFileSaveDlg(nullptr, &record, file, title) : CVFileOpenDlg(nullptr, &record, file, title);
  }

  qtest::UiCapture ui;  // records Winkit's error boxes; its file answerer is replaced above
  qtest::TempDir dir;
  qtest::DialogDriver driver;
  OPENFILENAMEA record;
  char file[MAX_PATH] = "";
  char title[512] = "";
  char startFolder[MAX_PATH] = "";
};

class FileDialogOpen : public FileDialogTest {};
class FileDialogSave : public FileDialogTest {};
class FileDialogUser : public FileDialogTest {};

// A name typed and confirmed comes back as the full path, its name part as
// the title, and the record's offsets point at the name and its extension:
// relative to the folder shown, as a full path, and completed with the
// default extension.
TEST_F(FileDialogOpen, TypedNameComesBackWithTitleAndOffsets) {
  qtest::writeBytes(path("run1.dat"), "1");
  qtest::writeBytes(path("run2.fid"), "2");
  struct Case {
    const char* caption;
    bool save;
    std::string typed;
    const char* defExt;
    std::string name;  // the name part of the result
    const char* shot;
  };
  const std::vector<Case> cases = {
      {"Open File", false, "run1.dat", nullptr, "run1.dat", "FileDialogOpen_relative_name"},
      {"Open File", false, path("run2.fid"), nullptr, "run2.fid", "FileDialogOpen_full_path"},
      {"Save As", true, "result", "dat", "result.dat", "FileDialogSave_default_extension"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    record.lpstrDefExt = c.defExt;
    driver.expect(c.caption, [&c](HWND d) { typeAndConfirm(d, c.typed, c.shot); });
    ASSERT_TRUE(run(c.save));
    const std::string expected = path(c.name);
    EXPECT_STREQ(file, expected.c_str());
    EXPECT_STREQ(title, c.name.c_str());
    EXPECT_EQ(record.nFileOffset, expected.size() - c.name.size());
    EXPECT_EQ(record.nFileExtension, expected.size() - 3);
    EXPECT_EQ(record.lpstrFile, file);
    EXPECT_EQ(record.lpstrTitle, nullptr) << "the default title was only lent";
  }
}

// Cancel gives 0 and no error box, and leaves the caller's name alone.
TEST_F(FileDialogOpen, CancelIsSilent) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    plat::copyText(file, sizeof file, "keep.dat");
    driver.expect(save ? "Save As" : "Open File", [save](HWND d) {
      qtest::saveScreenshot(d, save ? "FileDialogSave_cancel" : "FileDialogOpen_cancel");
      qtest::press(d, IDCANCEL);
    });
    EXPECT_FALSE(run(save));
    EXPECT_STREQ(file, "keep.dat");
  }
}

// An initial folder that does not exist is no error: the dialog opens in a
// folder that does, and a full path typed there is taken.
TEST_F(FileDialogOpen, MissingInitialFolder) {
  qtest::writeBytes(path("run1.dat"), "1");
  const std::string missing = path("no-such-folder");
  record.lpstrInitialDir = missing.c_str();
  std::string shown;
  driver.expect("Open File", [&](HWND d) {
    shown = qtest::fileDialogFolder(d);
    typeAndConfirm(d, path("run1.dat"), "FileDialogOpen_missing_initial_folder");
  });
  ASSERT_TRUE(run(false));
  EXPECT_EQ(file, path("run1.dat"));
  EXPECT_FALSE(shown.empty());
  EXPECT_NE(shown, missing);
  EXPECT_NE(GetFileAttributesA(shown.c_str()), INVALID_FILE_ATTRIBUTES) << shown;
}

// With OFN_PATHMUSTEXIST a name in a folder that does not exist is refused
// by the dialog itself, which says so and stays open for another name; no
// error box of Winkit follows. Open and Save As alike.
TEST_F(FileDialogOpen, NameInMissingFolderIsRefused) {
  qtest::writeBytes(path("run1.dat"), "1");
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    record.Flags = OFN_PATHMUSTEXIST;
    const std::string refused = path("no-such-folder\\x.dat");
    const std::string mode = save ? "FileDialogSave" : "FileDialogOpen";
    std::string message;
    driver.expect(save ? "Save As" : "Open File",
                  [&](HWND d) { typeAndConfirm(d, refused, mode + "_name_in_missing_folder"); });
    answerBox(driver, message, mode + "_name_in_missing_folder_message", IDOK, IDCANCEL);
    EXPECT_FALSE(run(save));
    EXPECT_NE(message.find("not exist"), std::string::npos) << message;
  }
}

// Save As with OFN_OVERWRITEPROMPT asks before it names an existing file:
// yes takes the name, no keeps the dialog open (here then cancelled).
TEST_F(FileDialogSave, OverwritePromptAnsweredBothWays) {
  qtest::writeBytes(path("exists.dat"), "old");
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    record.Flags = OFN_OVERWRITEPROMPT;
    file[0] = 0;
    std::string message;
    driver.expect("Save As", [](HWND d) { typeAndConfirm(d, "exists.dat", "FileDialogSave_existing_name"); });
    answerBox(driver, message, yes ? "FileDialogSave_overwrite_yes" : "FileDialogSave_overwrite_no",
              yes ? IDYES : IDNO, yes ? 0 : IDCANCEL);
    EXPECT_EQ(run(true), yes ? TRUE : FALSE);
    EXPECT_NE(message.find("exists"), std::string::npos) << message;
    if (yes) {
      EXPECT_EQ(file, path("exists.dat"));
      EXPECT_STREQ(title, "exists.dat");
    }
    EXPECT_EQ(qtest::readBytes(path("exists.dat")), "old") << "the dialog only names the file";
  }
}

// GetUserFileName builds the whole dialog from the program's texts: the
// title, the filter (the separator of the text turned into NULs), the
// folder of the name given, the name itself and its extension as the
// default one.
TEST_F(FileDialogUser, DialogFromTheProgramsTexts) {
  qtest::writeBytes(path("run1.dat"), "1");
  struct Case {
    UINT flags;
    const char* given;
    std::string typed;  // empty: confirm the name as preset
    const char* chosen;
    const char* shot;
  };
  const std::vector<Case> cases = {
      {0, "run1.dat", "", "run1.dat", "FileDialogUser_open"},
      {1, "new.dat", "other", "other.dat", "FileDialogUser_save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    char name[MAX_PATH];
    plat::copyText(name, sizeof name, path(c.given).c_str());
    std::string preset, folder, filter;
    driver.expect("Field prompt of the test dialog", [&](HWND d) {
      preset = qtest::itemText(d, qtest::fileNameField(d));
      folder = qtest::fileDialogFolder(d);
      filter = qtest::fileTypeShown(d);
      if (c.typed.empty()) {
        qtest::saveScreenshot(d, c.shot);
        qtest::press(d, IDOK);
      } else {
        typeAndConfirm(d, c.typed, c.shot);
      }
    });
    ASSERT_TRUE(GetUserFileName(nullptr, name, c.flags, 601, 600));
    EXPECT_EQ(name, path(c.chosen));
    EXPECT_EQ(preset, c.given);
    EXPECT_EQ(folder, dir.path());
    EXPECT_EQ(filter, "Data files (*.dat)");
  }
}

}  // namespace
