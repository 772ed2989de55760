// Drafton.exe as a user runs it: the program and its six libraries copied
// into a folder of their own with a settings file of the test, started as a
// process of its own, and driven through its windows: menu commands sent to
// the main window, keys typed into the dialogs' fields and Tab to leave
// them, buttons clicked, the real file dialogs, the error box. The page it
// plots is kept for the check after the run (Ghostscript, and equality with
// the page of the native twin in drafton_session_posix_test.cpp); the
// settings file shows what the program saved. Every window and dialog is
// saved as an image.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "drafton_session.h"
#include "oracle.h"
#include "resources/drafton/drafton_res.h"
#include "support/dialog_driver_win32.h"
#include "support/file_dialog_win32.h"
#include "support/files.h"
#include "support/pdf_viewer_win32.h"
#include "support/screenshot_win32.h"

#include <dlgs.h>  // after <windows.h>, which it needs

namespace {

const DWORD kWait = 15000;  // ms for any one step of the program
const int kWarningValue = 11;

bool waitFor(const std::function<bool()>& done, DWORD timeout = kWait) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > timeout) return false;
    Sleep(20);
  }
}

std::string fullPath(const std::string& path) {
  char full[MAX_PATH] = "";
  GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return full;
}

// The folder of the test program, where the build put Drafton.exe and the
// libraries.
std::string buildFolder() {
  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string folder = program;
  return folder.substr(0, folder.find_last_of("\\/"));
}

// Drafton.exe in `folder` with the files a user copies beside it.
class Program {
 public:
  explicit Program(const std::string& folder) {
    const std::string from = buildFolder();
    for (const char* file : {"Drafton.exe", "Winkit.dll", "Isotopia.dll", "Convera.dll",
                             "Viewtrace.dll", "Scalora.dll", "Calcura.dll"}) {
      if (!CopyFileA((from + "\\" + file).c_str(), (folder + "\\" + file).c_str(), FALSE)) {
        why_ = std::string("cannot copy ") + file;
        return;
      }
    }
    STARTUPINFOA start{};
    start.cb = sizeof start;
    std::string line = "\"" + folder + "\\Drafton.exe\"";
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &start, &process_)) {
      why_ = "cannot start Drafton.exe";
      return;
    }
    WaitForInputIdle(process_.hProcess, kWait);
  }
  ~Program() {
    if (process_.hProcess) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 9);
      WaitForSingleObject(process_.hProcess, kWait);
      CloseHandle(process_.hProcess);
      CloseHandle(process_.hThread);
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  const std::string& why() const { return why_; }

  // The visible, enabled top-level window of the program of window class
  // `cls` and caption `caption` ("" for any); null when none appears.
  HWND window(const char* cls, const std::string& caption, DWORD timeout = kWait) {
    HWND found = nullptr;
    waitFor([&] {
      found = find(cls, caption);
      return found != nullptr;
    }, timeout);
    return found;
  }
  HWND main() { return window("Drafton", ""); }
  HWND dialog(const std::string& caption) { return window("#32770", caption); }
  // Whether any dialog of the program is open.
  bool anyDialog() { return find("#32770", "") != nullptr; }

  bool gone(HWND w) { return waitFor([&] { return !IsWindow(w) || !IsWindowVisible(w); }); }

  // The exit code once the program has ended; -1 when it does not.
  int exitCode() {
    if (WaitForSingleObject(process_.hProcess, kWait) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return static_cast<int>(code);
  }

 private:
  HWND find(const char* cls, const std::string& caption) {
    struct Search {
      DWORD pid;
      const char* cls;
      const std::string* caption;
      HWND found;
    } s{process_.dwProcessId, cls, &caption, nullptr};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
          auto* wanted = reinterpret_cast<Search*>(lp);
          DWORD pid = 0;
          GetWindowThreadProcessId(w, &pid);
          char className[64] = "";
          GetClassNameA(w, className, sizeof className);
          if (pid == wanted->pid && std::string(className) == wanted->cls && IsWindowVisible(w) &&
              IsWindowEnabled(w) && (wanted->caption->empty() || qtest::windowText(w) == *wanted->caption)) {
            wanted->found = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&s));
    return s.found;
  }

  PROCESS_INFORMATION process_{};
  std::string why_;
};

// ---- what a user does -----------------------------------------------------------------------

// A menu command, as the menu sends it.
void menu(HWND main, int command) { PostMessageA(main, WM_COMMAND, MAKEWPARAM(command, 0), 0); }

// Types `text` into a field: the field takes the focus (its text selected),
// then one character after the other.
void typeKeys(HWND dialog, int field, const std::string& text) {
  HWND edit = GetDlgItem(dialog, field);
  PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
  for (char c : text) PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

// Tab in the field that has the focus: the dialog moves to the next field.
void tab(HWND dialog, int field) {
  HWND edit = GetDlgItem(dialog, field);
  PostMessageA(edit, WM_KEYDOWN, VK_TAB, 0x000F0001);
  PostMessageA(edit, WM_KEYUP, VK_TAB, 0xC00F0001);
}

// A click on a button, check box or radio button.
void click(HWND dialog, int button) { PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0); }

// The text of a control of the program. (GetWindowText gives only the
// captions of another process's windows, not what a control holds.)
std::string textOf(HWND window) {
  char text[1024] = "";
  DWORD_PTR got = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK,
                      kWait, &got);
  return text;
}
std::string itemText(HWND dialog, int control) { return textOf(GetDlgItem(dialog, control)); }

bool shows(HWND dialog, int field, const std::string& text) {
  return waitFor([&] { return itemText(dialog, field) == text; });
}

// A file typed into a real file dialog and confirmed.
void chooseFile(HWND fileDialog, const std::string& path) {
  SetDlgItemTextA(fileDialog, qtest::fileNameField(fileDialog), path.c_str());
  qtest::press(fileDialog, IDOK);
}

bool fileEnds(const std::string& path, const std::string& end) {
  return waitFor([&] {
    const std::string bytes = qtest::readBytes(path);
    return bytes.size() >= end.size() && bytes.compare(bytes.size() - end.size(), end.size(), end) == 0;
  });
}

std::string entry(const std::string& file, const char* section, const char* key) {
  char value[MAX_PATH] = "";
  GetPrivateProfileStringA(section, key, "", value, sizeof value, file.c_str());
  return value;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// ---- sessions -------------------------------------------------------------------------------

// A TopSpin spectrum plotted into a PostScript page: the plot dialog from the
// menu, values typed and a refused one answered in the "WARNING !!" dialog,
// the spectrum chosen in the real Open dialog, OK; then a logo and a text
// block through their dialogs, and Exit. The settings file stays as it was.
TEST(FileDialogDrafton, PlotTopSpinSpectrumWithLogoAndText) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  qtest::TempDir dir;
  const std::string folder = fullPath(dir.path());
  const std::string ini = folder + "\\Drafton.ini", page = folder + "\\menthol.ps",
                    note = folder + "\\note.txt";
  const std::string spectrum = fullPath(data + session::kSpectrum);
  const std::string settings = session::settings(note);
  qtest::writeBytes(ini, settings);
  qtest::writeBytes(note, session::kNote);

  Program drafton(folder);
  ASSERT_TRUE(drafton.why().empty()) << drafton.why();
  HWND main = drafton.main();
  ASSERT_NE(main, nullptr) << "no main window";
  EXPECT_EQ(qtest::windowText(main), "Drafton - NMR Spectrum Plotter");
  qtest::saveScreenshot(main, "DraftonProgram_main_window");

  // Before any plot there is no page for a logo: the error box says so.
  menu(main, CM_ADD_LOGO);
  HWND box = drafton.dialog("Drafton.exe");
  ASSERT_NE(box, nullptr) << "no error box";
  EXPECT_EQ(qtest::boxMessage(box),
            "Error: 56 - Code: 117\r\nSome unspecified error occured!\r\nCould not create output file!");
  qtest::saveScreenshot(box, "DraftonProgram_error_box");
  qtest::press(box, IDOK);
  ASSERT_TRUE(drafton.gone(box));

  // The plot dialog: the window, the height, the spacing, PostScript, the
  // output file, all typed or clicked.
  menu(main, CM_PLOT_SINGLE);
  HWND plot = drafton.dialog("Plot Layout: " + ini);
  ASSERT_NE(plot, nullptr) << "no plot dialog";
  typeKeys(plot, IDC_F1, session::kF1);
  tab(plot, IDC_F1);
  EXPECT_TRUE(shows(plot, IDC_F1, "10.000"));
  typeKeys(plot, IDC_F2, session::kF2);
  tab(plot, IDC_F2);
  EXPECT_TRUE(shows(plot, IDC_F2, "0.000"));
  typeKeys(plot, IDC_CY, session::kCY);
  tab(plot, IDC_CY);
  EXPECT_TRUE(shows(plot, IDC_MAXY, "10.000")) << "CY is also the upper limit";
  typeKeys(plot, IDC_SPACING, session::kSpacingRefused);
  tab(plot, IDC_SPACING);
  HWND warning = drafton.dialog("WARNING !!");
  ASSERT_NE(warning, nullptr) << "no re-entry dialog for spacing 200";
  EXPECT_EQ(itemText(warning, kWarningValue), session::kSpacingRefused);
  qtest::saveScreenshot(warning, "DraftonProgram_warning");
  SetDlgItemTextA(warning, kWarningValue, session::kSpacing);
  qtest::press(warning, IDOK);
  EXPECT_TRUE(shows(plot, IDC_SPACING, session::kSpacing));
  click(plot, IDC_POSTSCRIPT);
  typeKeys(plot, IDC_OUTPUT, page);
  EXPECT_TRUE(shows(plot, IDC_OUTPUT, page));

  // The spectrum, chosen in the real Open dialog.
  click(plot, IDC_SPECTRUM_SELECT);
  HWND open = drafton.dialog("Open Spectrum");
  ASSERT_NE(open, nullptr) << "no Open Spectrum dialog";
  EXPECT_EQ(itemText(open, cmb1), "Bruker (*.1R, *.FID, *.TXT)");
  qtest::saveScreenshot(open, "DraftonProgram_open_spectrum");
  chooseFile(open, spectrum);
  EXPECT_TRUE(shows(plot, IDC_SPECTRUM, spectrum));
  EXPECT_TRUE(IsDlgButtonChecked(plot, IDC_POSTSCRIPT) == BST_CHECKED);
  qtest::saveScreenshot(plot, "DraftonProgram_plot_dialog");
  click(plot, IDOK);
  ASSERT_TRUE(drafton.gone(plot));
  ASSERT_TRUE(fileEnds(page, "showpage\r\n")) << "no page was plotted";
  EXPECT_FALSE(drafton.anyDialog()) << "the plot reported a failure";

  // The logo, at the x position typed.
  menu(main, CM_ADD_LOGO);
  HWND logo = drafton.dialog("PostScript Logo Placement");
  ASSERT_NE(logo, nullptr) << "no logo dialog";
  typeKeys(logo, IDC_LOGO_X, session::kLogoX);
  tab(logo, IDC_LOGO_X);
  EXPECT_TRUE(shows(logo, IDC_LOGO_X, "2.000"));
  qtest::saveScreenshot(logo, "DraftonProgram_logo_dialog");
  click(logo, IDOK);
  ASSERT_TRUE(drafton.gone(logo));
  EXPECT_TRUE(fileEnds(page, "grestore\r\nshowpage\r\n")) << "no logo";

  // The text block, its file chosen in the real Open dialog.
  menu(main, CM_ADD_TEXT);
  HWND text = drafton.dialog("PostScript Text Placement");
  ASSERT_NE(text, nullptr) << "no text dialog";
  EXPECT_EQ(itemText(text, IDC_TEXT_FILE), note);
  click(text, IDC_TEXT_SELECT);
  HWND textFile = drafton.dialog("Select Text File");
  ASSERT_NE(textFile, nullptr) << "no Select Text File dialog";
  qtest::saveScreenshot(textFile, "DraftonProgram_select_text_file");
  chooseFile(textFile, note);
  EXPECT_TRUE(shows(text, IDC_TEXT_FILE, note));
  qtest::saveScreenshot(text, "DraftonProgram_text_dialog");
  click(text, IDOK);
  ASSERT_TRUE(drafton.gone(text));
  EXPECT_TRUE(fileEnds(page, "(Drafton test page)show\r\nshowpage\r\n")) << "no text";
  EXPECT_FALSE(drafton.anyDialog());

  menu(main, CM_EXIT);
  EXPECT_EQ(drafton.exitCode(), 0);

  const std::string bytes = qtest::readBytes(page);
  EXPECT_EQ(count(bytes, "showpage"), 1u);
  EXPECT_EQ(count(bytes, "gsave\r\n"), 1u);
  EXPECT_EQ(count(bytes, ")show\r\n"), 2u);
  EXPECT_NE(bytes.find("1.63636 14.65657 translate\r\n"), std::string::npos) << "the logo at x = 2";
  EXPECT_TRUE(plottest::ghostscriptAccepts(page));
  EXPECT_EQ(qtest::readBytes(ini), settings) << "nothing is saved on exit";
}

// Layouts reach files only through Save and "as Default": a changed field
// and Cancel change no file; Save writes the file chosen in the real Save
// dialog; Load takes a file chosen in the real Open dialog; "as Default"
// writes the program's settings file; closing the program saves nothing.
TEST(FileDialogDrafton, LayoutsAreSavedOnlyOnRequest) {
  qtest::TempDir dir;
  const std::string folder = fullPath(dir.path());
  const std::string ini = folder + "\\Drafton.ini", saved = folder + "\\saved.ini",
                    wide = folder + "\\wide.ini";
  const std::string settings = "[GENERAL]\r\ndigits=1\r\n[SINGLE]\r\nCY=7\r\n";
  qtest::writeBytes(ini, settings);
  qtest::writeBytes(wide, "[SINGLE]\r\nCX=30\r\nlegend=[Hz]\r\n");

  Program drafton(folder);
  ASSERT_TRUE(drafton.why().empty()) << drafton.why();
  HWND main = drafton.main();
  ASSERT_NE(main, nullptr);

  // The disabled command opens nothing.
  menu(main, CM_PLOT_MULTIPLE);
  menu(main, CM_PLOT_SINGLE);
  HWND plot = drafton.dialog("");
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(qtest::windowText(plot), "Plot Layout: " + ini);
  EXPECT_EQ(itemText(plot, IDC_CY), "7.0");
  typeKeys(plot, IDC_CY, "8");
  tab(plot, IDC_CY);
  EXPECT_TRUE(shows(plot, IDC_MAXY, "8.0"));

  // The output file's dialog, cancelled.
  click(plot, IDC_OUTPUT_SELECT);
  HWND output = drafton.dialog("Select Name of Output File");
  ASSERT_NE(output, nullptr) << "no output file dialog";
  EXPECT_EQ(itemText(output, cmb1), "HPGL (*.plt, *.hgl)");
  qtest::saveScreenshot(output, "DraftonProgram_select_output_file");
  qtest::press(output, IDCANCEL);
  ASSERT_TRUE(drafton.gone(output));

  // Save, into a file typed in the real Save dialog.
  click(plot, IDC_SAVE);
  HWND save = drafton.dialog("Select Layout");
  ASSERT_NE(save, nullptr) << "no Save dialog";
  qtest::saveScreenshot(save, "DraftonProgram_save_layout");
  chooseFile(save, saved);
  ASSERT_TRUE(waitFor([&] { return entry(saved, "SINGLE", "CY") == "8"; })) << "not saved";
  EXPECT_TRUE(shows(plot, IDC_CY, "8.0"));
  EXPECT_EQ(qtest::windowText(plot), "Plot Layout: " + saved);

  // Load, from a file chosen in the real Open dialog.
  click(plot, IDC_LOAD);
  HWND load = drafton.dialog("Select Layout");
  ASSERT_NE(load, nullptr) << "no Load dialog";
  qtest::saveScreenshot(load, "DraftonProgram_load_layout");
  chooseFile(load, wide);
  EXPECT_TRUE(shows(plot, IDC_CX, "30.0"));
  EXPECT_TRUE(shows(plot, IDC_LEGEND, "[Hz]"));
  EXPECT_EQ(qtest::windowText(plot), "Plot Layout: " + wide);
  qtest::saveScreenshot(plot, "DraftonProgram_loaded_layout");
  click(plot, IDCANCEL);
  ASSERT_TRUE(drafton.gone(plot));
  EXPECT_EQ(qtest::readBytes(ini), settings) << "changed without a request";

  // "as Default" writes the program's settings file.
  menu(main, CM_PLOT_SINGLE);
  plot = drafton.dialog("Plot Layout: " + wide);
  ASSERT_NE(plot, nullptr) << "the loaded layout is kept after Cancel";
  click(plot, IDC_DEFAULT);
  ASSERT_TRUE(waitFor([&] { return entry(ini, "SINGLE", "CX") == "30"; })) << "no default saved";
  click(plot, IDCANCEL);
  ASSERT_TRUE(drafton.gone(plot));
  const std::string asDefault = qtest::readBytes(ini);

  // The close box ends the program; nothing more is written.
  PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(drafton.exitCode(), 0);
  EXPECT_EQ(qtest::readBytes(ini), asDefault);
  EXPECT_EQ(entry(ini, "GENERAL", "digits"), "1");
  EXPECT_EQ(entry(ini, "SINGLE", "legend"), "[Hz]");
  EXPECT_EQ(entry(ini, "SINGLE", "CY"), "12") << "the loaded layout's default height";
}

// A close request that comes while a dialog is open (the system's, or
// another program's) waits until the command has ended: the dialog goes on
// working on the program's state, and the program ends after it.
TEST(DialogDraftonProgram, CloseRequestWaitsForTheOpenDialog) {
  qtest::TempDir dir;
  const std::string folder = fullPath(dir.path());
  Program drafton(folder);
  ASSERT_TRUE(drafton.why().empty()) << drafton.why();
  HWND main = drafton.main();
  ASSERT_NE(main, nullptr);
  menu(main, CM_PLOT_SINGLE);
  HWND plot = drafton.dialog("");
  ASSERT_NE(plot, nullptr);
  PostMessageA(main, WM_CLOSE, 0, 0);
  typeKeys(plot, IDC_CY, "6");
  tab(plot, IDC_CY);
  EXPECT_TRUE(shows(plot, IDC_MAXY, "6.000")) << "the dialog stopped working";
  EXPECT_TRUE(IsWindow(main));
  click(plot, IDCANCEL);
  EXPECT_EQ(drafton.exitCode(), 0);
  EXPECT_FALSE(qtest::fileExists(folder + "\\Drafton.ini"));
}

// F1 and the Help menu open the manual beside the program, at its contents
// or at its start; About shows the program's version block and build date.
// The stand-in viewer, associated with ".pdf" under the name of a viewer
// that takes a destination on its command line, logs what it was given.
TEST(DialogDraftonProgram, HelpMenuF1AndAbout) {
  qtest::TempDir dir;
  const std::string folder = fullPath(dir.path());
  // The real manual where the build made one.
  CopyFileA((buildFolder() + "\\Drafton.pdf").c_str(), (folder + "\\Drafton.pdf").c_str(), FALSE);
  qtest::StandinManual viewer(folder, "Drafton.pdf");
  ASSERT_TRUE(viewer.why().empty()) << viewer.why();
  const std::string& manual = viewer.manual();
  Program drafton(folder);  // passes QUINTAR_VIEWER_LOG on to the viewer
  ASSERT_TRUE(drafton.why().empty()) << drafton.why();
  HWND main = drafton.main();
  ASSERT_NE(main, nullptr);

  PostMessageA(main, WM_KEYDOWN, VK_F1, 0x003B0001);
  PostMessageA(main, WM_KEYUP, VK_F1, 0xC03B0001);
  EXPECT_EQ(viewer.awaitLog(1), "start show=-1 line= \"-nameddest CONTENTS\" " + manual + "\n");
  menu(main, CM_HELP_SEARCH);
  EXPECT_EQ(viewer.awaitLog(2), "start show=-1 line= \"-nameddest CONTENTS\" " + manual + "\n" +
                                    "start show=-1 line= " + manual + "\n");

  menu(main, CM_ABOUT);
  HWND about = drafton.dialog("About Drafton");
  ASSERT_NE(about, nullptr) << "no About box";
  EXPECT_TRUE(shows(about, IDC_ABOUT_DESCRIPTION, "Drafton, the Quintar plotter"));
  EXPECT_TRUE(shows(about, IDC_ABOUT_TEXT, "May 20 2021"));
  EXPECT_FALSE(itemText(about, IDC_ABOUT_VERSION).empty());
  EXPECT_FALSE(itemText(about, IDC_ABOUT_SYSTEM).empty());
  EXPECT_EQ(itemText(about, IDC_ABOUT_MEMORY), "1024K");
  qtest::saveScreenshot(about, "DraftonProgram_about");
  qtest::press(about, IDOK);
  ASSERT_TRUE(drafton.gone(about));

  menu(main, CM_EXIT);
  EXPECT_EQ(drafton.exitCode(), 0);
}

}  // namespace
