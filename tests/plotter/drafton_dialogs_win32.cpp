// Drafton's dialogs as real dialogs, driven as a user would: the plot
// dialog showing the layout, numbers typed and the field left, refused
// values asked for again in the "WARNING !!" dialog, check boxes, radio
// buttons and scroll bars, the layout and file buttons, OK and Cancel; the
// logo and text placement dialogs; the dialogs of the resources that no
// command shows yet. Every test saves images of the dialogs it drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "plotter/shell_win32.h"
#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/files.h"
#include "support/pdf_viewer_win32.h"
#include "support/screenshot_win32.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

// Control ids inside the "WARNING !!" re-entry dialog: the prompt text, and the field that shows
// the refused value and takes the new one.
const int kWarningPrompt = 888, kWarningValue = 11;

// Path that programFileName reports as the program's own file; the fixture constructor sets it to
// "Drafton.exe" in the test's folder. It is a global because the hook is a plain function with no
// context argument.
std::string gProgram;

// Installed as plat::ops().moduleFileName. It ignores the module handle and returns the length of
// what copyText left in the buffer, not the length of gProgram.
DWORD programFileName(HINSTANCE, char* buffer, DWORD size) {
  plat::copyText(buffer, size, gProgram.c_str());
  return static_cast<DWORD>(std::strlen(buffer));
}

// Installed as plat::ops().windowsFolder: it writes nothing into the buffer and reports a length
// of 0 on every call.
DWORD noWindowsFolder(char*, DWORD) { return 0; }

// Sends WM_VSCROLL to the dialog with the scroll bar's handle as lParam, the way a scroll bar
// control notifies its parent. The position word is 0 because only line codes are sent.
void scroll(HWND d, int bar, UINT code) {
  SendMessageA(d, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(d, bar)));
}

// Sends BN_CLICKED straight to the dialog procedure and returns once the handler has finished. The
// message itself does not toggle the button, so any change to a check box comes from the dialog's
// own handling.
void click(HWND d, int id) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// An indeterminate box counts as unchecked.
bool checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }

// Compares against the full screen size with integer halving. A 401-pixel-wide dialog on a
// 1920-pixel screen must have left == (1920 - 401) / 2 == 759.
bool centred(HWND d) {
  RECT r;
  GetWindowRect(d, &r);
  return r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
         r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
}

// Stops at the first of OK, Cancel and Help whose BM_GETIMAGE returns no icon.
bool buttonImages(HWND d) {
  for (int button : {IDOK, IDCANCEL, IDHELP})
    if (!SendDlgItemMessageA(d, button, BM_GETIMAGE, IMAGE_ICON, 0)) return false;
  return true;
}

// The program "Drafton.exe" in a folder of the test, with its settings file
// beside it; the real re-entry dialog; error boxes recorded and file
// choices answered from the capture's queue.
class DialogDrafton : public ::testing::Test {
 protected:
  // saved_ copies the ops before any hook is replaced, so the destructor can put them all back.
  // The default askAgain makes the re-entry prompt the program's real dialog, which the driver can
  // then answer.
  DialogDrafton() : saved_(plat::ops()) {
    gProgram = dir.file("Drafton.exe");
    ini = dir.file("Drafton.ini");
    plat::ops().moduleFileName = programFileName;
    plat::ops().windowsFolder = noWindowsFolder;
    plat::ui().askAgain = plat::defaultUi().askAgain;
  }
  // EndDrafton runs before the ops are restored, so shutdown still sees the test's program path
  // and folder hooks.
  ~DialogDrafton() override {
    EndDrafton(state);
    plat::ops() = saved_;
  }
  // The streamed message is only evaluated when the expectation fails, so front() is only reached
  // on a non-empty list. done() fails when a queued expect() handler was never used by a dialog.
  void TearDown() override {
    EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
    EXPECT_TRUE(driver.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text;
  }

  // With no settings, no Drafton.ini is written, so the program starts from its built-in layout
  // and a later check can see whether it wrote the file. A failing ASSERT here returns from start
  // only, not from the calling test.
  void start(const std::string& settings = std::string()) {
    if (!settings.empty()) qtest::writeBytes(ini, settings);
    state = StartDrafton(ThisModule());
    ASSERT_NE(state, nullptr);
  }

  // Temporary folder that holds the program path and its settings file.
  qtest::TempDir dir;
  std::string ini;
  // Records message boxes and answers file dialogs from its files queue in order.
  qtest::UiCapture ui;
  // Answers modal dialogs with the expect() handlers, in the order they were queued; "" matches
  // any caption.
  qtest::DialogDriver driver;
  // Null until start() succeeds.
  DRAFTONSTATE* state = nullptr;

 private:
  plat::Ops saved_;
};

// Empty subclasses that only group the tests under their own names.
class DialogPlotSingle : public DialogDrafton {};
class DialogPlacement : public DialogDrafton {};

// The dialog shows the layout of the settings file with "digits" decimals.
TEST_F(DialogPlotSingle, ShowsTheLayout) {
  // digits=2 shows every real-valued field with two decimals, so CY=7.5 becomes "7.50". Spacing,
  // speed and the pens are shown as whole numbers.
  start("[GENERAL]\r\ndigits=2\r\n[SINGLE]\r\noutputpath=C:\\plots\\nmr.ps\r\noutputformat=1\r\n"
        "lastpath=C:\\data\\1r\r\nCY=7.5\r\nspeed=37\r\nlinestyle=3\r\nunits=1\r\nsuppress=1\r\n"
        "append=0\r\nskipmode=2\r\nspacing=80\r\n");
  struct Shown {
    int control;
    const char* text;
  };
  const Shown shown[] = {
      {IDC_SPECTRUM, "C:\\data\\1r"}, {IDC_OUTPUT, "C:\\plots\\nmr.ps"}, {IDC_F1, "100.00"},
      {IDC_F2, "-100.00"},            {IDC_CX, "22.00"},                 {IDC_CY, "7.50"},
      {IDC_MAXY, "12.00"},            {IDC_SPACING, "80"},               {IDC_RADIUS, "0.30"},
      {IDC_SKIPPOINTS, "0"},          {IDC_LABEL_INCREMENT, "5"},        {IDC_DECIMALS, "0"},
      {IDC_TICK_LENGTH, "-0.30"},     {IDC_LEGEND, "[ppm]"},             {IDC_SPEED, "37"},
      {IDC_PEN, "1"},                 {IDC_AXIS_PEN, "1"},
  };
  std::vector<std::string> wrong;
  std::string title;
  bool isCentred = false, images = false;
  int checks = 0, style = -1, styles = 0;
  // The handler runs while the modal dialog is open, so it only collects values; the checks run
  // after RunPlotDialog returns.
  driver.expect("", [&](HWND d) {
    title = qtest::windowText(d);
    isCentred = centred(d);
    images = buttonImages(d);
    for (const Shown& s : shown)
      if (qtest::itemText(d, s.control) != s.text)
        wrong.push_back(std::to_string(s.control) + ": " + qtest::itemText(d, s.control));
    // Each box adds its own power of two, so the sum names exactly which boxes are checked. The
    // expected 115 is 1+2+16+32+64.
    checks = (checked(d, IDC_POSTSCRIPT) ? 1 : 0) + (checked(d, IDC_UNITS_HZ) ? 2 : 0) +
             (checked(d, IDC_PLOT_AXIS) ? 4 : 0) + (checked(d, IDC_APPEND) ? 8 : 0) +
             (checked(d, IDC_ABSMAX) ? 16 : 0) + (checked(d, IDC_LIFT_PEN) ? 32 : 0) +
             (checked(d, IDC_HIGHEST_PEAK) ? 64 : 0) + (checked(d, IDC_HPGL) ? 128 : 0);
    // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected; style starts at -1 for the same
    // case.
    style = static_cast<int>(SendDlgItemMessageA(d, IDC_STYLE, CB_GETCURSEL, 0, 0));
    styles = static_cast<int>(SendDlgItemMessageA(d, IDC_STYLE, CB_GETCOUNT, 0, 0));
    qtest::saveScreenshot(d, "DialogPlotSingle_opened");
    qtest::press(d, IDCANCEL);
  });
  // A dialog closed with Cancel makes RunPlotDialog return 0.
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 0);
  EXPECT_EQ(title, "Plot Layout: " + ini);
  EXPECT_TRUE(isCentred);
  EXPECT_TRUE(images) << "a button without its icon";
  EXPECT_TRUE(wrong.empty()) << wrong.front();
  EXPECT_EQ(checks, 1 + 2 + 16 + 32 + 64) << "PostScript, Hz, no axis, no append, absmax";
  EXPECT_EQ(style, 3);
  EXPECT_EQ(styles, 8);
}

// CY also sets MAXY; spacing 200 and then 300 are asked for again until 100
// is given; a negative radius likewise. Cancel keeps what was stored, and
// the next opening shows it.
TEST_F(DialogPlotSingle, TypedValuesAndTheWarningDialog) {
  // No settings file, so the values come from the program's defaults, with three decimals.
  start();
  std::string maxy, spacing, radius, again, refused;
  driver.expect("", [&](HWND d) {
    qtest::typeInto(d, IDC_CY, "5");
    // Leaving CY also copies it into MAXY, so MAXY reads "5.000".
    qtest::sendKillFocus(d, IDC_CY);
    maxy = qtest::itemText(d, IDC_MAXY);
    qtest::typeInto(d, IDC_SPACING, "200");
    qtest::sendKillFocus(d, IDC_SPACING);  // the re-entry dialogs run here
    spacing = qtest::itemText(d, IDC_SPACING);
    qtest::typeInto(d, IDC_RADIUS, "-1");
    qtest::sendKillFocus(d, IDC_RADIUS);
    radius = qtest::itemText(d, IDC_RADIUS);
    // Typed but never left, yet the legend is stored even though the dialog is cancelled.
    qtest::typeInto(d, IDC_LEGEND, "[Hz]");
    qtest::saveScreenshot(d, "DialogPlotSingle_typed");
    qtest::press(d, IDCANCEL);
  });
  // The warnings come in this order: spacing 200 is refused and answered with 300, which is
  // refused in turn and answered with 100. The third warning comes later, when the radius of -1 is
  // left, and is answered with 0.5.
  driver.expect("WARNING !!", [&](HWND d) {
    again = qtest::itemText(d, kWarningPrompt);
    refused = qtest::itemText(d, kWarningValue);
    qtest::saveScreenshot(d, "DialogPlotSingle_warning");
    qtest::typeInto(d, kWarningValue, "300");
    qtest::press(d, IDOK);
  });
  driver.expect("WARNING !!", [&](HWND d) {
    qtest::typeInto(d, kWarningValue, "100");
    qtest::press(d, IDOK);
  });
  driver.expect("WARNING !!", [&](HWND d) {
    qtest::typeInto(d, kWarningValue, "0.5");
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 0);
  EXPECT_EQ(maxy, "5.000");
  EXPECT_EQ(again, "Your input has not been accepted!");
  EXPECT_EQ(refused, "200");
  EXPECT_EQ(spacing, "100");
  EXPECT_EQ(radius, "0.500");
  EXPECT_EQ(state->single.trace.CY, 5);
  EXPECT_EQ(state->single.trace.MAXY, 5);
  EXPECT_EQ(state->single.trace.spacing, 100);
  EXPECT_EQ(state->single.trace.radius, 0.5f);
  EXPECT_EQ(std::string(state->single.axis.legend), "[Hz]") << "read however the dialog closes";

  // Reopening shows what the cancelled dialog had already stored on leaving the field.
  std::string cy;
  driver.expect("", [&](HWND d) {
    cy = qtest::itemText(d, IDC_CY);
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 0);
  EXPECT_EQ(cy, "5.000");
  // start() wrote no settings file and Save was never pressed, so the file must still not exist.
  EXPECT_FALSE(qtest::fileExists(ini)) << "nothing is saved without Save";
}

// A number typed and confirmed with OK at once is taken; one typed and
// dropped with Cancel is not.
TEST_F(DialogPlotSingle, NumberTypedWithoutLeavingTheField) {
  start();
  driver.expect("", [&](HWND d) {
    // Nothing leaves these fields; OK itself reads the typed values.
    qtest::typeInto(d, IDC_F1, "50");
    qtest::typeInto(d, IDC_CY, "6");
    qtest::typeInto(d, IDC_MAXY, "9");
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 1);
  EXPECT_EQ(state->single.trace.F1, 50);
  EXPECT_EQ(state->single.trace.CY, 6);
  // The typed MAXY is read after CY's copy, so 9 stays.
  EXPECT_EQ(state->single.trace.MAXY, 9) << "the typed MAXY wins over the copy of CY";

  driver.expect("", [&](HWND d) {
    qtest::typeInto(d, IDC_F2, "-50");
    // With Cancel the typed numbers are never checked, so no WARNING dialog is queued for this
    // run.
    qtest::typeInto(d, IDC_SPACING, "999");  // refused, but dropped: no re-entry dialog
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 0);
  // The earlier stored values stay: F2 keeps its default of -100, and spacing its stored 100.
  EXPECT_EQ(state->single.trace.F2, -100);
  EXPECT_EQ(state->single.trace.spacing, 100);
}

// Check boxes, radio buttons, scroll bars and the style list.
TEST_F(DialogPlotSingle, ChecksRadiosScrollBarsAndStyle) {
  start("[SINGLE]\r\nspeed=37\r\nabsolute=1\r\n");
  // With rescale at 0, the test can see the absolute box turn it back to 1.
  state->rescale = 0;  // a plot fixed the scale
  std::string speed, pen, axisPen;
  bool axisChecked = true;
  driver.expect("", [&](HWND d) {
    click(d, IDC_POSTSCRIPT);
    click(d, IDC_UNITS_PTS);
    click(d, IDC_STRAIGHT_LINE);
    click(d, IDC_AVERAGE);
    click(d, IDC_HIGHEST_IN_RANGE);
    click(d, IDC_PLOT_AXIS);
    axisChecked = checked(d, IDC_PLOT_AXIS);
    // Switched off and then on again; each click passes through the dialog's handler.
    click(d, IDC_ABSOLUTE);
    click(d, IDC_ABSOLUTE);
    click(d, IDC_ROTATE);
    click(d, IDC_HPGL_IW);
    click(d, IDC_UPDATEF1F2);
    // Three line-up steps starting from 37 leave the speed at 38.
    for (int i = 0; i < 3; ++i) scroll(d, IDC_SPEED_SCROLL, SB_LINEUP);
    speed = qtest::itemText(d, IDC_SPEED);
    // One line down from pen 1 leaves it at 1, while four line-ups take the axis pen to 5.
    scroll(d, IDC_PEN_SCROLL, SB_LINEDOWN);
    for (int i = 0; i < 4; ++i) scroll(d, IDC_AXIS_PEN_SCROLL, SB_LINEUP);
    pen = qtest::itemText(d, IDC_PEN);
    axisPen = qtest::itemText(d, IDC_AXIS_PEN);
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the line style is only read from the list when OK is
    // pressed.
    SendDlgItemMessageA(d, IDC_STYLE, CB_SETCURSEL, 7, 0);
    qtest::saveScreenshot(d, "DialogPlotSingle_choices");
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 1);
  const LAYOUT& l = state->single;
  EXPECT_EQ(l.plot.outputformat, PLOT_POSTSCRIPT);
  EXPECT_EQ(l.axis.units, UNITS_PTS);
  EXPECT_EQ(l.trace.maxyaction, 1);
  EXPECT_EQ(l.trace.skipmode, 1);
  EXPECT_EQ(l.trace.cyscaling, 1);
  EXPECT_FALSE(axisChecked);
  EXPECT_EQ(l.axis.suppress, 1);
  EXPECT_EQ(l.plot.absolute, 1);
  EXPECT_EQ(state->rescale, 1) << "off and on again: the next plot takes a fresh scale";
  EXPECT_EQ(l.plot.rotate, 1);
  EXPECT_EQ(l.plot.hpgliw, 1);
  EXPECT_EQ(l.plot.updatef1f2, 1);
  EXPECT_EQ(speed, "38");
  EXPECT_EQ(l.plot.speed, 38);
  EXPECT_EQ(pen, "1");
  EXPECT_EQ(l.trace.pen, 1);
  EXPECT_EQ(axisPen, "5");
  EXPECT_EQ(l.axis.pen, 5);
  EXPECT_EQ(l.trace.linestyle, 7);
}

// Load refills the dialog and names the file in the title; Save and "as
// Default" write the layout with the texts as the dialog shows them.
TEST_F(DialogPlotSingle, LoadSaveAndDefault) {
  // digits=1 makes the loaded CX=30 show as "30.0".
  start("[GENERAL]\r\ndigits=1\r\n");
  const std::string layout = dir.file("wide.ini"), saved = dir.file("saved.ini");
  qtest::writeBytes(layout, "[SINGLE]\r\nCX=30\r\nlegend=[s]\r\n");
  // File dialogs take names from this queue in order: Load gets wide.ini, Save gets saved.ini. "as
  // Default" asks for no file and writes the settings file.
  ui.files = {layout, saved};
  std::string title, cx, legend;
  driver.expect("", [&](HWND d) {
    click(d, IDC_LOAD);
    title = qtest::windowText(d);
    cx = qtest::itemText(d, IDC_CX);
    legend = qtest::itemText(d, IDC_LEGEND);
    qtest::typeInto(d, IDC_LEGEND, "[Hz]");
    qtest::typeInto(d, IDC_OUTPUT, "out.plt");
    click(d, IDC_SAVE);
    // Typed before "as Default", so the settings file gets "[ppm]" while saved.ini keeps "[Hz]".
    // Each button writes the fields as they read at that moment.
    qtest::typeInto(d, IDC_LEGEND, "[ppm]");
    click(d, IDC_DEFAULT);
    qtest::saveScreenshot(d, "DialogPlotSingle_loaded");
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 0);
  EXPECT_EQ(title, "Plot Layout: " + layout);
  EXPECT_EQ(cx, "30.0");
  EXPECT_EQ(legend, "[s]");
  // A missing key reads as "".
  auto entry = [](const std::string& file, const char* key) {
    char value[MAX_PATH] = "";
    GetPrivateProfileStringA("SINGLE", key, "", value, sizeof value, file.c_str());
    return std::string(value);
  };
  EXPECT_EQ(entry(saved, "legend"), "[Hz]");
  EXPECT_EQ(entry(saved, "outputpath"), "out.plt");
  // Numbers are written to the file without the shown decimals, so "30.0" on screen is "30" in the
  // file.
  EXPECT_EQ(entry(saved, "CX"), "30");
  EXPECT_EQ(entry(ini, "legend"), "[ppm]");
  EXPECT_EQ(entry(ini, "CX"), "30");
  // After "as Default" the layout file is the program's settings file, although the title had
  // named wide.ini since Load.
  EXPECT_EQ(std::string(state->single.plot.layoutfile), ini);
}

// The Select buttons put the chosen names into their fields.
TEST_F(DialogPlotSingle, SelectButtons) {
  start();
  const std::string spectrum = dir.file("1r"), output = dir.file("plot.ps");
  // Queued in the order the Select buttons are clicked.
  ui.files = {spectrum, output};
  std::string shownSpectrum, shownOutput;
  driver.expect("", [&](HWND d) {
    click(d, IDC_SPECTRUM_SELECT);
    click(d, IDC_OUTPUT_SELECT);
    shownSpectrum = qtest::itemText(d, IDC_SPECTRUM);
    shownOutput = qtest::itemText(d, IDC_OUTPUT);
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 1);
  EXPECT_EQ(shownSpectrum, spectrum);
  EXPECT_EQ(shownOutput, output);
  EXPECT_EQ(std::string(state->single.spectrum), spectrum);
  EXPECT_EQ(std::string(state->single.plot.outputpath), output);
}

TEST_F(DialogPlacement, Logo) {
  start();
  std::string x, y, height, caption;
  bool isCentred = false, images = false;
  driver.expect("PostScript Logo Placement", [&](HWND d) {
    x = qtest::itemText(d, IDC_LOGO_X);
    y = qtest::itemText(d, IDC_LOGO_Y);
    height = qtest::itemText(d, IDC_LOGO_HEIGHT);
    isCentred = centred(d);
    images = buttonImages(d);
    qtest::typeInto(d, IDC_LOGO_X, "10");
    qtest::sendKillFocus(d, IDC_LOGO_X);
    // Typed without leaving the field, then taken by OK without any bounds check.
    qtest::typeInto(d, IDC_LOGO_HEIGHT, "-2");  // no bounds
    qtest::saveScreenshot(d, "DialogPlacement_logo");
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(RunLogoDialog(nullptr, *state), 1);
  EXPECT_EQ(x, "24.000");
  EXPECT_EQ(y, "17.000");
  EXPECT_EQ(height, "0.500");
  EXPECT_TRUE(isCentred);
  EXPECT_TRUE(images);
  EXPECT_EQ(state->single.plot.logox, 10);
  EXPECT_EQ(state->single.plot.logoheight, -2);

  // Cancel keeps what was stored and drops what was only typed.
  driver.expect("PostScript Logo Placement", [&](HWND d) {
    qtest::typeInto(d, IDC_LOGO_Y, "3");
    qtest::sendKillFocus(d, IDC_LOGO_Y);
    qtest::typeInto(d, IDC_LOGO_X, "4");
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(RunLogoDialog(nullptr, *state), 0);
  EXPECT_EQ(state->single.plot.logoy, 3);
  EXPECT_EQ(state->single.plot.logox, 10);
}

TEST_F(DialogPlacement, Text) {
  start();
  const std::string note = dir.file("note.txt");
  // The one name answers the text file's Select button.
  ui.files = {note};
  std::string size, file;
  driver.expect("PostScript Text Placement", [&](HWND d) {
    size = qtest::itemText(d, IDC_TEXT_SIZE);
    click(d, IDC_TEXT_SELECT);
    file = qtest::itemText(d, IDC_TEXT_FILE);
    qtest::typeInto(d, IDC_TEXT_Y, "12.5");
    qtest::sendKillFocus(d, IDC_TEXT_Y);
    qtest::saveScreenshot(d, "DialogPlacement_text");
    // Typed after the Select button filled the field, and stored even though the dialog is
    // cancelled.
    qtest::typeInto(d, IDC_TEXT_FILE, "C:\\notes\\typed.txt");
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(RunTextDialog(nullptr, *state), 0);
  EXPECT_EQ(size, "0.300");
  EXPECT_EQ(file, note);
  EXPECT_EQ(state->single.plot.texty, 12.5f);
  EXPECT_EQ(std::string(state->single.plot.textpath), "C:\\notes\\typed.txt")
      << "the file name is read however the dialog closes";
}

// ---- templates that no command shows ----------------------------------------------------

// Shows a template as the program's dialogs show themselves: centred, with
// the button images.
INT_PTR CALLBACK showOnly(HWND d, UINT msg, WPARAM wp, LPARAM) {
  if (msg == WM_INITDIALOG) {
    CVCenterDialog(d);
    const int buttons[3] = {IDOK, IDCANCEL, IDHELP};
    for (int i = 0; i < 3; ++i)
      SendDlgItemMessageA(d, buttons[i], BM_SETIMAGE, IMAGE_ICON,
                          reinterpret_cast<LPARAM>(LoadIconA(ThisModule(), MAKEINTRESOURCEA(IDI_DRAFTON_OK + i))));
    return TRUE;
  }
  // Help is not handled, so it leaves the dialog open. EndDialog passes the button id on as
  // DialogBoxParamA's result.
  if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
    EndDialog(d, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// The multiple-spectra layout's dialog is kept in the resources for the
// disabled command.
TEST_F(DialogDrafton, MultipleSpectraTemplate) {
  // No start(): only the resource template is shown.
  std::string caption;
  driver.expect("", [&](HWND d) {
    caption = qtest::windowText(d);
    qtest::saveScreenshot(d, "DialogDrafton_multiple_spectra");
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_PLOT_MULTIPLE), nullptr, showOnly, 0),
            IDCANCEL);
  EXPECT_EQ(caption, "Plot Multiple Spectra");
}

// Menu 1: the multiple-spectra command greyed out, F1 beside Contents,
// and F1 as the one accelerator, for Contents.
TEST(DialogDraftonMenu, MenuAndAccelerators) {
  // A plain test without the fixture, since it reads resources and starts no program.
  HMENU menu = LoadMenuA(ThisModule(), MAKEINTRESOURCEA(IDM_DRAFTON));
  ASSERT_NE(menu, nullptr);
  auto text = [&](UINT id) {
    char s[64] = "";
    GetMenuStringA(menu, id, s, sizeof s, MF_BYCOMMAND);
    return std::string(s);
  };
  // GetMenuItemCount counts every item of a menu, separators included.
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 0)), 7);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu, 1)), 4);
  EXPECT_EQ(text(CM_PLOT_SINGLE), "Plot &single spectrum");
  EXPECT_EQ(text(CM_PLOT_MULTIPLE), "Plot &multiple spectra");
  EXPECT_EQ(text(CM_ADD_LOGO), "Add &logo to postscript file");
  EXPECT_EQ(text(CM_ADD_TEXT), "Add &text to postscript file");
  EXPECT_EQ(text(CM_EXIT), "E&xit");
  EXPECT_EQ(text(CM_HELP_CONTENTS), "&Contents\bF1") << "F1 right-aligned";
  EXPECT_EQ(text(CM_HELP_SEARCH), "&Search for Help on...");
  EXPECT_EQ(text(CM_ABOUT), "&About...");
  EXPECT_TRUE(GetMenuState(menu, CM_PLOT_MULTIPLE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(GetMenuState(menu, CM_PLOT_SINGLE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  DestroyMenu(menu);

  HACCEL table = LoadAcceleratorsA(ThisModule(), MAKEINTRESOURCEA(IDA_DRAFTON));
  ASSERT_NE(table, nullptr);
  ACCEL entries[4] = {};
  // With room for four entries, the call returns how many were copied, so any second accelerator
  // makes this fail.
  ASSERT_EQ(CopyAcceleratorTableA(table, entries, 4), 1);
  EXPECT_EQ(entries[0].key, VK_F1);
  EXPECT_EQ(entries[0].cmd, CM_HELP_CONTENTS);
  EXPECT_TRUE(entries[0].fVirt & FVIRTKEY);
  DestroyAcceleratorTable(table);
}

// The About box's template with the program's picture.
TEST_F(DialogDrafton, AboutTemplate) {
  std::string caption;
  BITMAP picture{};
  driver.expect("", [&](HWND d) {
    caption = qtest::windowText(d);
    auto image = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(d, IDC_ABOUT_PICTURE, STM_GETIMAGE, IMAGE_BITMAP, 0));
    // Without an image the size stays zero and both size checks fail.
    if (image) GetObjectA(image, sizeof picture, &picture);
    qtest::saveScreenshot(d, "DialogDrafton_about");
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_DRAFTON_ABOUT), nullptr, showOnly, 0),
            IDOK);
  EXPECT_EQ(caption, "About Drafton");
  EXPECT_EQ(picture.bmWidth, 197);
  EXPECT_EQ(picture.bmHeight, 155);
}

// The Help buttons open the program's manual at the dialog's section: the
// stand-in viewer, associated with ".pdf" under the name of a viewer that
// takes a destination on its command line, logs what it was given.
TEST_F(DialogDrafton, HelpButtonsOpenTheManualAtTheirSection) {
  qtest::StandinManual viewer(dir.path(), "Drafton.pdf");
  ASSERT_TRUE(viewer.why().empty()) << viewer.why();
  const std::string& manual = viewer.manual();
  start();
  ASSERT_EQ(std::string(state->help.path), manual);

  // Each dialog is opened, its Help clicked, and then closed with Cancel, one after another.
  auto helpThenCancel = [&](HWND d) {
    click(d, IDHELP);
    qtest::press(d, IDCANCEL);
  };
  driver.expect("", helpThenCancel);
  EXPECT_EQ(RunPlotDialog(nullptr, *state), 0);
  driver.expect("PostScript Logo Placement", helpThenCancel);
  EXPECT_EQ(RunLogoDialog(nullptr, *state), 0);
  driver.expect("PostScript Text Placement", helpThenCancel);
  EXPECT_EQ(RunTextDialog(nullptr, *state), 0);

  // Waits until the viewer has logged three launches, one named destination per dialog, in the
  // order the dialogs were opened.
  const std::string text = viewer.awaitLog(3);
  // This local hides the fixture's start() for the rest of the test.
  const std::string start = "start show=-1 line= \"-nameddest ";
  EXPECT_EQ(text, start + "WH:LAYOUTSINGLE\" " + manual + "\n" + start + "WH:PLOTLOGO\" " + manual +
                      "\n" + start + "WH:PLOTTEXT\" " + manual + "\n");
}

}  // namespace
