// The nuclear-properties dialogs as real dialogs, driven as a user would:
// the table sorted from its list and refilled for a field typed and
// confirmed with Enter or left (Tab), a refused field answered in the
// "WARNING !!" dialog; the periodic system's element buttons; the
// calculator's lists, distance, Copy to the clipboard and Quit; and Help,
// which opens the manual in the stand-in viewer. Every test saves images
// of the dialogs it drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "isotopes/isotopia.h"
#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/files.h"
#include "support/pdf_viewer_win32.h"
#include "support/screenshot_win32.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

// Drives the isotope library's nuclear-properties dialogs through Win32 messages as a user would,
// with each test pairing DialogDriver handlers, looked up by window caption, with a call to the
// library entry point that opens the modal dialog. A handler reads control texts, fonts and
// geometry into the test's locals, types, chooses, clicks and saves screenshots, then closes the
// dialog; the assertions run only after the entry point has returned. Dialogs are expected in the
// order they appear, so a refused field's "WARNING !!" dialog is registered through answerWarning
// after the handler whose action raises it. TearDown checks that each expected dialog came, with
// no driver errors and no error boxes.
const int kQuit = 2, kHelp = 9, kField = 109;
// Control identifiers of the Nuclear Properties table dialog; kQuit, kHelp and kField above are
// shared with the periodic system dialog.
const int kHeader = 100, kTable = 101, kSort = 102;
// kLabel1, kSpin1, kFreq1 and kNA1 are each the first of three consecutive identifiers, one per
// isotope column, which shown() reads by adding 0 to 2.
const int kName = 110, kZ = 155, kLabel1 = 111, kSpin1 = 114, kFreq1 = 117, kNA1 = 120;
// The calculator reuses numbers of the table dialog; this cannot clash, because identifiers are
// only looked up within one dialog.
const int kNucleus1 = 100, kNucleus2 = 101, kDistance = 102, kCopy = 103, kConstant = 104,
          kConstantCopy = 105, kCalcQuit = 110;
const int kWarningPrompt = 888, kWarningValue = 11;
const char* const kFieldPrompt =
    "The strength of the magnetic field in Tesla should be a positive, nonzero real number!";

// Expected table text, produced by the library's own formatter for the same sort index and field,
// so the dialog is compared with it rather than with hand-written rows.
std::string tableText(int sort, float field) {
  std::vector<char> text(ISO_TABLE_TEXT_SIZE);
  NucleiTableText(sort, field, text.data(), ISO_TABLE_TEXT_SIZE);
  return text.data();
}

// Reads the whole text of an edit control: the buffer holds length plus one for the terminating
// NUL, which is dropped again afterwards.
std::string editText(HWND d, int id) {
  HWND e = GetDlgItem(d, id);
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(e)) + 1, '\0');
  GetWindowTextA(e, &text[0], static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  return text;
}

// Enter in a dialog without a default button sends the OK command.
void pressEnter(HWND d) { SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); }

// Sends BN_CLICKED with the button's own handle as lParam, as the button itself would notify its
// dialog.
void click(HWND d, int id) {
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// CB_SETCURSEL changes the selection without notifying the dialog, so CBN_SELCHANGE is sent as
// well; this makes the dialog react as it would to a choice made with the mouse.
void choose(HWND d, int list, int index) {
  SendDlgItemMessageA(d, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(d, list)));
}

// Returns an empty string when nothing is selected, because CB_GETCURSEL then gives a negative
// value and the buffer stays empty.
std::string selectedText(HWND d, int list) {
  char text[64] = "";
  LRESULT k = SendDlgItemMessageA(d, list, CB_GETCURSEL, 0, 0);
  if (k >= 0)
    SendDlgItemMessageA(d, list, CB_GETLBTEXT, static_cast<WPARAM>(k),
                        reinterpret_cast<LPARAM>(text));
  return text;
}

// A window is centred when its top-left corner is exactly where one of its size would sit on the
// primary screen; for a 1920-pixel screen and a 600-pixel-wide dialog, left must be (1920 - 600) /
// 2 = 660.
bool centred(HWND d) {
  RECT r{};
  GetWindowRect(d, &r);
  return r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
         r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
}

// BM_GETIMAGE with IMAGE_ICON gives the button's icon handle, so zero means no icon was set.
bool hasIcon(HWND d, int id) { return SendDlgItemMessageA(d, id, BM_GETIMAGE, IMAGE_ICON, 0) != 0; }

// Returns "(no clipboard)" when the clipboard cannot be opened, so that failure shows up in a text
// comparison; returns an empty string when the clipboard holds no CF_TEXT data.
std::string clipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return "(no clipboard)";
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// Fixture for the dialog tests: a UiCapture that records error boxes and a DialogDriver that runs
// the handlers registered with expect().
class DialogNuclear : public ::testing::Test {
 protected:
  // The real dialogs and the real "WARNING !!" dialog.
  DialogNuclear() {
    // Members are constructed before this body runs, so the answerers that UiCapture installed are
    // put back to the defaults here; that way a refused value opens the real "WARNING !!" dialog.
    plat::ui().askValue = plat::defaultUi().askValue;
    plat::ui().askAgain = plat::defaultUi().askAgain;
  }
  void TearDown() override {
    // The streamed front() is evaluated only when the expectation fails, which means it is never
    // called on an empty list.
    EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
    EXPECT_TRUE(driver.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text;
  }
  // Answers the next "WARNING !!" dialog with `value` and keeps what it showed.
  void answerWarning(const char* name, const char* value, std::string* prompt,
                     std::string* refused) {
    // The lambda copies the two output pointers, records the prompt and the refused value the
    // dialog shows, saves its image, then types the replacement and confirms with OK.
    driver.expect("WARNING !!", [=](HWND d) {
      *prompt = qtest::itemText(d, kWarningPrompt);
      *refused = qtest::itemText(d, kWarningValue);
      qtest::saveScreenshot(d, name);
      qtest::typeInto(d, kWarningValue, value);
      qtest::press(d, IDOK);
    });
  }

  qtest::UiCapture ui;  // records error boxes; its answerers are replaced above
  qtest::DialogDriver driver;
};

// ---- Nuclear Properties -------------------------------------------------------------

TEST_F(DialogNuclear, TableSortedAndRefilledForNewFields) {
  // The handler fills these locals by reference while the dialog is open, and they are checked
  // after NucleiTable returns.
  std::string caption, header, field, opened, byGamma, afterEnter, afterTab, fieldAfterTab, list;
  std::string warningPrompt, warningValue;
  // Starts at 1, so a check against 0 fails unless EM_GETSEL really wrote a caret position of 0.
  DWORD selection = 1;
  bool icons = false, fixedFont = false, isCentred = false, fits = false, focusOnTable = false;
  driver.expect("Nuclear Properties", [&](HWND d) {
    caption = qtest::windowText(d);
    header = qtest::itemText(d, kHeader);
    field = qtest::itemText(d, kField);
    opened = editText(d, kTable);
    // The sort list's six entries are joined with "|", followed by the current selection; the
    // expected "...|Q|No." therefore also asserts that the table opens sorted by "No.".
    for (int k = 0; k < 6; ++k) {
      char text[32] = "";
      SendDlgItemMessageA(d, kSort, CB_GETLBTEXT, static_cast<WPARAM>(k),
                          reinterpret_cast<LPARAM>(text));
      list += std::string(k ? "|" : "") + text;
    }
    list += "|" + selectedText(d, kSort);
    icons = hasIcon(d, kQuit) && hasIcon(d, kHelp);
    isCentred = centred(d);
    auto font = reinterpret_cast<HFONT>(SendDlgItemMessageA(d, kTable, WM_GETFONT, 0, 0));
    fixedFont = font == GetStockObject(ANSI_FIXED_FONT) &&
                font == reinterpret_cast<HFONT>(SendDlgItemMessageA(d, kHeader, WM_GETFONT, 0, 0));
    // The widest row fits the table without a horizontal scroll.
    HWND table = GetDlgItem(d, kTable);
    HDC dc = GetDC(table);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE row{};
    // The first row, up to its CRLF, is measured in the table's own font and must be narrower than
    // the client area.
    const std::string first = opened.substr(0, opened.find("\r\n"));
    GetTextExtentPoint32A(dc, first.c_str(), static_cast<int>(first.size()), &row);
    SelectObject(dc, old);
    ReleaseDC(table, dc);
    RECT client{};
    GetClientRect(table, &client);
    fits = row.cx < client.right;
    focusOnTable = GetFocus() == table;
    // EM_GETSEL writes the selection start through the WPARAM pointer.
    SendMessageA(table, EM_GETSEL, reinterpret_cast<WPARAM>(&selection), 0);
    qtest::saveScreenshot(d, "DialogNucleiTable_opened");

    choose(d, kSort, 3);  // "Gamma"
    byGamma = editText(d, kTable);
    // Enter must refill the table for the new field while keeping the sort order that was chosen
    // ("Gamma").
    qtest::typeInto(d, kField, "11.7434");
    pressEnter(d);
    afterEnter = editText(d, kTable);
    qtest::saveScreenshot(d, "DialogNucleiTable_gamma_500MHz");
    // Leaving the field with -1 opens the warning dialog inside this call; it is answered with
    // 14.0926, which then becomes the field.
    qtest::typeInto(d, kField, "-1");
    qtest::sendKillFocus(d, kField);  // refused: the re-entry dialog runs here
    afterTab = editText(d, kTable);
    fieldAfterTab = qtest::itemText(d, kField);
    qtest::press(d, kQuit);
  });
  answerWarning("DialogNucleiTable_warning", "14.0926", &warningPrompt, &warningValue);
  // Opened with a field of 0, the dialog shows 2.348670, and the table is checked against that
  // field.
  EXPECT_EQ(NucleiTable(0.0f, nullptr, nullptr), 1);
  EXPECT_EQ(caption, "Nuclear Properties");
  EXPECT_EQ(header, " No.  Nucleus  Spin   Gamma [1E07] N.A. [%]  Q [1E-28] Frequency");
  EXPECT_EQ(field, "2.348670");
  EXPECT_EQ(list, "No.|Nucleus|Spin|Gamma|N.A.|Q|No.");
  EXPECT_EQ(opened, tableText(0, 2.34867f));
  // rfind(prefix, 0) == 0 is a starts-with test.
  EXPECT_EQ(opened.rfind("  1  H-1      1/2     26.75221    99.9880    0.00000   100.0004\r\n", 0),
            0u);
  EXPECT_TRUE(icons) << "a button without its icon";
  EXPECT_TRUE(isCentred);
  EXPECT_TRUE(fixedFont);
  EXPECT_TRUE(fits) << "a row is wider than the table";
  EXPECT_TRUE(focusOnTable);
  EXPECT_EQ(selection, 0u) << "the caret at the table's start";
  EXPECT_EQ(byGamma, tableText(3, 2.34867f));
  EXPECT_EQ(byGamma.rfind("126  Th-229", 0), 0u);
  EXPECT_EQ(afterEnter, tableText(3, 11.7434f));
  EXPECT_EQ(warningPrompt, kFieldPrompt);
  // The refused value is shown again in the warning dialog with eight decimals.
  EXPECT_EQ(warningValue, "-1.00000000");
  EXPECT_EQ(fieldAfterTab, "14.0926");
  EXPECT_EQ(afterTab, tableText(3, 14.0926f)) << "a new field keeps the sort order";
}

// ---- Periodic System of Elements ------------------------------------------------------

struct Shown {
  // One element's display: its name, Z, and three isotope columns of label, abundance, spin and
  // frequency.
  std::string name, z, labels[3], abundances[3], spins[3], frequencies[3];
};

Shown shown(HWND d) {
  Shown s{qtest::itemText(d, kName), qtest::itemText(d, kZ), {}, {}, {}, {}};
  for (int i = 0; i < 3; ++i) {
    s.labels[i] = qtest::itemText(d, kLabel1 + i);
    s.abundances[i] = qtest::itemText(d, kNA1 + i);
    s.spins[i] = qtest::itemText(d, kSpin1 + i);
    s.frequencies[i] = qtest::itemText(d, kFreq1 + i);
  }
  return s;
}

TEST_F(DialogNuclear, PeriodicSystemShowsTheElementOfEachButton) {
  Shown hydrogen, radon, tin, lawrencium, tinStrong, tinAfterTab;
  std::string caption, field, texts, warningPrompt, warningValue;
  int missingIcons = 0, overlaps = 0, outside = 0;
  bool isCentred = false;
  driver.expect("Periodic System of Elements", [&](HWND d) {
    caption = qtest::windowText(d);
    field = qtest::itemText(d, kField);
    isCentred = centred(d);
    hydrogen = shown(d);
    // Element buttons have identifiers 200 + Z, and their texts carry the "&" mnemonic prefix.
    for (int z : {1, 2, 50, 86, 103}) texts += qtest::itemText(d, 200 + z) + " ";
    RECT client{};
    GetClientRect(d, &client);
    std::vector<RECT> buttons;
    // Each button's screen rectangle is mapped into dialog client coordinates, with the RECT
    // treated as two POINTs. It is counted when it lies outside the client area and once for each
    // earlier button it intersects, so every overlapping pair counts once.
    for (int z = 1; z <= 103; ++z) {
      HWND b = GetDlgItem(d, 200 + z);
      missingIcons += !hasIcon(d, 200 + z);
      RECT r{};
      GetWindowRect(b, &r);
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT*>(&r), 2);
      outside += r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom;
      RECT both{};
      for (const RECT& other : buttons) overlaps += IntersectRect(&both, &r, &other) ? 1 : 0;
      buttons.push_back(r);
    }
    qtest::saveScreenshot(d, "DialogPeriodicSystem_opened");
    // Identifier 286 is 200 + 86.
    click(d, 286);  // Rn
    radon = shown(d);
    click(d, 250);  // Sn
    tin = shown(d);
    qtest::saveScreenshot(d, "DialogPeriodicSystem_tin");
    click(d, 303);  // Lr
    lawrencium = shown(d);
    // Tin is selected again so the same isotopes show the field's effect. Frequencies scale with
    // the field: 11.7434 T is about 5 times 2.34867 T, so Sn-115's 32.899 becomes 164.498.
    click(d, 250);
    qtest::typeInto(d, kField, "11.7434");
    pressEnter(d);
    tinStrong = shown(d);
    // Zero is refused on leaving the field and answered with 7.04925, about 3.0014 times the
    // default field, which turns 32.899 into 98.744.
    qtest::typeInto(d, kField, "0");
    qtest::sendKillFocus(d, kField);
    tinAfterTab = shown(d);
    qtest::press(d, kQuit);
  });
  answerWarning("DialogPeriodicSystem_warning", "7.04925", &warningPrompt, &warningValue);
  // Opened with -1, the dialog still shows the field 2.348670 and returns 1.
  EXPECT_EQ(PSE(-1.0f, nullptr, nullptr), 1);
  EXPECT_EQ(caption, "Periodic System of Elements");
  EXPECT_EQ(field, "2.348670");
  EXPECT_TRUE(isCentred);
  EXPECT_EQ(texts, "&H &He &Sn &Rn &Lr ");
  EXPECT_EQ(missingIcons, 0);
  EXPECT_EQ(overlaps, 0);
  EXPECT_EQ(outside, 0);
  // Each case binds a reference to one of the Shown locals; Rn and Lr are expected with every
  // isotope column blank.
  const struct {
    const char* what;
    const Shown& s;
    const char* name;
    const char* z;
    std::vector<std::string> labels, abundances, spins, frequencies;
  } cases[] = {
      {"H",
       hydrogen,
       "Hydrogen",
       "1",
       {"H-1", "H-2", "H-3"},
       {"99.988", "0.012", "0.000"},
       {"1/2", "1", "1/2"},
       {"100.000", "15.351", "106.664"}},
      {"Rn", radon, "Radon", "86", {"", "", ""}, {"", "", ""}, {"", "", ""}, {"", "", ""}},
      {"Sn",
       tin,
       "Tin",
       "50",
       {"Sn-115", "Sn-117", "Sn-119"},
       {"0.340", "7.680", "8.590"},
       {"1/2", "1/2", "1/2"},
       {"32.899", "35.843", "37.499"}},
      {"Lr",
       lawrencium,
       "Lawrencium",
       "103",
       {"", "", ""},
       {"", "", ""},
       {"", "", ""},
       {"", "", ""}},
      {"Sn at 11.7434 T",
       tinStrong,
       "Tin",
       "50",
       {"Sn-115", "Sn-117", "Sn-119"},
       {"0.340", "7.680", "8.590"},
       {"1/2", "1/2", "1/2"},
       {"164.498", "179.216", "187.494"}},
      {"Sn at 7.04925 T",
       tinAfterTab,
       "Tin",
       "50",
       {"Sn-115", "Sn-117", "Sn-119"},
       {"0.340", "7.680", "8.590"},
       {"1/2", "1/2", "1/2"},
       {"98.744", "107.579", "112.548"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.s.name, c.name) << c.what;
    EXPECT_EQ(c.s.z, c.z) << c.what;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.s.labels[i], c.labels[static_cast<std::size_t>(i)]) << c.what << " column " << i;
      EXPECT_EQ(c.s.abundances[i], c.abundances[static_cast<std::size_t>(i)])
          << c.what << " column " << i;
      EXPECT_EQ(c.s.spins[i], c.spins[static_cast<std::size_t>(i)]) << c.what << " column " << i;
      EXPECT_EQ(c.s.frequencies[i], c.frequencies[static_cast<std::size_t>(i)])
          << c.what << " column " << i;
    }
  }
  EXPECT_EQ(warningPrompt, kFieldPrompt);
  EXPECT_EQ(warningValue, "0.00000000");
}

// ---- Calculate Dipolar Coupling Constant ------------------------------------------------

TEST_F(DialogNuclear, CouplingConstantComputedAndCopied) {
  std::string caption, first, second, distance, opened, openedCopy, protons, distanceShown,
      nitrogen, copied, afterEnter, warningPrompt, warningValue;
  LRESULT count1 = 0, count2 = 0;
  bool hidden = false, icons = false, isCentred = false;
  driver.expect("Calculate Dipolar Coupling Constant", [&](HWND d) {
    caption = qtest::windowText(d);
    count1 = SendDlgItemMessageA(d, kNucleus1, CB_GETCOUNT, 0, 0);
    count2 = SendDlgItemMessageA(d, kNucleus2, CB_GETCOUNT, 0, 0);
    first = selectedText(d, kNucleus1);
    second = selectedText(d, kNucleus2);
    distance = qtest::itemText(d, kDistance);
    opened = qtest::itemText(d, kConstant);
    openedCopy = qtest::itemText(d, kConstantCopy);
    // The second constant control is hidden but holds the same text as the visible one.
    hidden = !IsWindowVisible(GetDlgItem(d, kConstantCopy));
    icons = hasIcon(d, kCopy) && hasIcon(d, kHelp) && hasIcon(d, kCalcQuit);
    isCentred = centred(d);
    qtest::saveScreenshot(d, "DialogDipolarCoupling_opened");
    qtest::typeInto(d, kDistance, "1.5");
    qtest::sendKillFocus(d, kDistance);
    distanceShown = qtest::itemText(d, kDistance);
    protons = qtest::itemText(d, kConstant);
    // The coupling scales with 1/r³: 120123.453 at 1.000 divided by 1.5³ = 3.375 gives the
    // 35592.133 read above, and choosing N-15 here gives -3608.968.
    choose(d, kNucleus2, 11);  // N-15, identifier 12
    nitrogen = qtest::itemText(d, kConstant);
    qtest::saveScreenshot(d, "DialogDipolarCoupling_H1_N15");
    // The clipboard is emptied first, so old text cannot pass as the copied value.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    click(d, kCopy);
    copied = clipboardText();
    qtest::typeInto(d, kDistance, "0");
    // A distance of 0 is refused and answered with 2, giving -3608.968 × (1.5 / 2)³ = -1522.533.
    pressEnter(d);  // refused: asked again, 2 given
    afterEnter = qtest::itemText(d, kConstant);
    qtest::press(d, kCalcQuit);
  });
  answerWarning("DialogDipolarCoupling_warning", "2", &warningPrompt, &warningValue);
  // CalculateRDD returns 0 whether it ends through Quit or through the cancel command below.
  EXPECT_EQ(CalculateRDD(nullptr, nullptr), 0);
  EXPECT_EQ(caption, "Calculate Dipolar Coupling Constant");
  EXPECT_EQ(count1, 129);
  EXPECT_EQ(count2, 129);
  EXPECT_EQ(first, "H-1");
  EXPECT_EQ(second, "H-1");
  EXPECT_EQ(distance, "1.000");
  EXPECT_EQ(opened, "120123.453");
  EXPECT_EQ(openedCopy, opened);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(icons);
  EXPECT_TRUE(isCentred);
  EXPECT_EQ(distanceShown, "1.500");
  EXPECT_EQ(protons, "35592.133");
  EXPECT_EQ(nitrogen, "-3608.968");
  EXPECT_EQ(copied, "-3608.968");
  EXPECT_EQ(warningPrompt,
            "The distance between the nuclei in \xC5ngstr\xF6m should be a positive, nonzero real "
            "number!");
  EXPECT_EQ(warningValue, "0.00000000");
  EXPECT_EQ(afterEnter, "-1522.533");

  // The close command (Escape, the caption's close box) ends it too.
  driver.expect("Calculate Dipolar Coupling Constant", [](HWND d) { qtest::press(d, IDCANCEL); });
  EXPECT_EQ(CalculateRDD(nullptr, nullptr), 0);
}

// ---- Help -------------------------------------------------------------------------------

// Help opens the manual of the help record at the dialog's destination in
// the stand-in viewer; the dialog stays open. Without a manual nothing
// happens.
TEST_F(DialogNuclear, HelpOpensTheManual) {
  qtest::TempDir dir;
  qtest::StandinManual viewer(dir.path());
  // ASSERT ends the test at once when the viewer could not be prepared, and why() gives the
  // reason.
  ASSERT_TRUE(viewer.why().empty()) << viewer.why();
  const std::string& manual = viewer.manual();
  const std::string& log = viewer.log();

  // Builds a handler that clicks Help and then closes the dialog with the given button; the close
  // only works if Help left the dialog open.
  auto pressHelp = [](int quit) {
    return [quit](HWND d) {
      click(d, kHelp);
      qtest::press(d, quit);
    };
  };
  driver.expect("Nuclear Properties", pressHelp(kQuit));
  EXPECT_EQ(NucleiTable(2.34867f, &viewer.help, nullptr), 1);
  // awaitLog waits for the viewer's log line, which must name the dialog's destination and the
  // manual path.
  EXPECT_EQ(viewer.awaitLog(), "start show=-1 line= \"-nameddest WH:NUCLPROP\" " + manual + "\n");

  // The log is deleted so the next awaitLog sees only the calculator's launch.
  DeleteFileA(log.c_str());
  driver.expect("Calculate Dipolar Coupling Constant", pressHelp(kCalcQuit));
  EXPECT_EQ(CalculateRDD(&viewer.help, nullptr), 0);
  EXPECT_EQ(viewer.awaitLog(), "start show=-1 line= \"-nameddest WH:CALCD\" " + manual + "\n");

  DeleteFileA(log.c_str());
  driver.expect("Nuclear Properties", pressHelp(kQuit));
  // viewer.none and a null help record must both launch nothing.
  EXPECT_EQ(NucleiTable(2.34867f, &viewer.none, nullptr), 1);
  driver.expect("Calculate Dipolar Coupling Constant", pressHelp(kCalcQuit));
  EXPECT_EQ(CalculateRDD(nullptr, nullptr), 0);
  // The pause gives any launch time to write its log before the log is checked to be absent.
  Sleep(200);
  EXPECT_FALSE(qtest::fileExists(log));
}

}  // namespace
