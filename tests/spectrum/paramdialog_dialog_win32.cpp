// The display's parameter dialogs as real dialogs, driven as a user would:
// Spectrum Default Parameters (the full one and the shorter one that takes
// the experimental spectrum's parameters) and Display Options with the
// system's colour chooser. Numbers are typed and their field left, refused
// values answered in the "WARNING !!" dialog, buttons clicked, list entries
// chosen; Help opens the manual in the stand-in viewer. Every test saves
// images of the dialogs it drives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isotopes/isotopia.h"
#include "spectrum/display.h"
#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/files.h"
#include "support/pdf_viewer_win32.h"
#include "support/screenshot_win32.h"
#include "winutil/platform/platform.h"
#include "winutil/platform/windowing.h"
#include "winutil/winkit.h"

namespace {

// Controls of the default-parameter dialog.
const int kTimeFreq = 27, kTimeTime = 28, kTD = 29, kSample = 40, kGroup = 41;
const int kLabel1 = 42, kValue1 = 43, kUnit1 = 44, kLabel2 = 45, kValue2 = 46, kLabel3 = 48,
          kValue3 = 49, kUnit3 = 50;
const int kSF = 110, kSI = 120, kF1Unit = 130, kF2Unit = 140, kF1 = 150, kThresh = 153,
          kF2 = 160, kIndiv = 170, kNucleus = 180, kHz = 190, kPpm = 191, kDeriv0 = 220,
          kDeriv2 = 222, kFromExp = 223, kHelp = 9;
// Controls of the options dialog.
const int kSelectBackground = 102, kSelectCalc = 105, kShowAxis = 110, kTitle = 112,
          kDefinedPoint = 116, kYFreq = 117, kOptHz = 190, kOptPpm = 191, kOptPts = 192,
          kOptSec = 193;
// The "WARNING !!" dialog.
const int kWarningPrompt = 888, kWarningValue = 11;
// The colour chooser's red, green and blue fields.
const int kRed = 706, kGreen = 707, kBlue = 708;

const char* const kAnglePrompt =
    "The angle of the sample rotation axis you specified is not in the valid range of 0-180!";
const char* const kPointsPrompt = "The number of points should be at least 16!";

// A click as the user makes it: the button changes its state and tells the
// dialog at once.
void click(HWND dialog, int button) { SendDlgItemMessageA(dialog, button, BM_CLICK, 0, 0); }

// Field typed into and left.
void enter(HWND dialog, int field, const char* text) {
  qtest::typeInto(dialog, field, text);
  qtest::sendKillFocus(dialog, field);
}

// A list entry chosen.
void choose(HWND dialog, int list, int entry) {
  SendDlgItemMessageA(dialog, list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
}

// Shown, whether or not the dialog itself is shown yet.
bool visible(HWND dialog, int control) {
  return (GetWindowLongA(GetDlgItem(dialog, control), GWL_STYLE) & WS_VISIBLE) != 0;
}
bool enabled(HWND dialog, int control) { return IsWindowEnabled(GetDlgItem(dialog, control)); }
bool checked(HWND dialog, int control) {
  return IsDlgButtonChecked(dialog, control) == BST_CHECKED;
}
LRESULT selection(HWND dialog, int list) {
  return SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0);
}

std::string windowText(HWND window) {
  char text[64] = "";
  plat::windows().getText(window, text, sizeof text);
  return text;
}

bool centred(HWND d) {
  RECT r{};
  GetWindowRect(d, &r);
  return r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
         r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
}

bool buttonIcons(HWND d) {
  for (int button : {IDOK, IDCANCEL, kHelp})
    if (!SendDlgItemMessageA(d, button, BM_GETIMAGE, IMAGE_ICON, 0)) return false;
  return true;
}

// A display in a window of its own, with a settings file of its own; the
// real dialogs and the real "WARNING !!" dialog.
class DialogDisplayParams : public ::testing::Test {
 protected:
  DialogDisplayParams() {
    plat::ui().askValue = plat::defaultUi().askValue;
    plat::ui().askAgain = plat::defaultUi().askAgain;
    settings.owner = nullptr;
    plat::copyText(settings.path, sizeof settings.path, dir.file("display.ini").c_str());
    window = plat::windows().create(nullptr, "display", 400, 300);
    display = new DDisplay(window, &settings, 1, &defaultsUsed);
    par.decimals = 3;
  }
  ~DialogDisplayParams() override {
    delete display;
    plat::windows().destroy(window);
  }
  void TearDown() override {
    EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
    EXPECT_TRUE(driver.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text;
  }

  qtest::TempDir dir;
  qtest::UiCapture ui;  // records error boxes; its answerers are replaced above
  qtest::DialogDriver driver;
  QVHELPINFO settings{};
  HWND window = nullptr;
  DDisplay* display = nullptr;
  int defaultsUsed = 0;
  DISPPAR par{};
};

class DialogDefaultParameters : public DialogDisplayParams {};
class DialogDisplayOptions : public DialogDisplayParams {};

// The Part's examples: SF 400 typed, ppm chosen, 10 ppm in F1 is 4000 Hz;
// an angle of 200 and an SI of 15 refused and asked for again; OK applies
// everything to the display and the calculated spectrum.
TEST_F(DialogDefaultParameters, PpmLimitsAndRefusedValues) {
  std::string shownSF, shownF1, f1InPpm, unitAfter, f1After, angleAgain, angleRefused, siAgain,
      siRefused, angleAfter, siAfter;
  bool icons = false, centre = false, hzFirst = false;
  LRESULT nuclei = 0;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    icons = buttonIcons(d);
    centre = centred(d);
    shownSF = qtest::itemText(d, kSF);
    shownF1 = qtest::itemText(d, kF1);
    hzFirst = checked(d, kHz) && !checked(d, kPpm) && qtest::itemText(d, kF1Unit) == "Hz";
    nuclei = SendDlgItemMessageA(d, kNucleus, CB_GETCOUNT, 0, 0);
    qtest::saveScreenshot(d, "DialogDefaultParameters_opened");
    enter(d, kSF, "400");
    click(d, kPpm);
    f1InPpm = qtest::itemText(d, kF1);
    unitAfter = qtest::itemText(d, kF2Unit);
    enter(d, kF1, "10");
    f1After = qtest::itemText(d, kF1);
    enter(d, kValue1, "200");  // the re-entry dialog runs here
    angleAfter = qtest::itemText(d, kValue1);
    enter(d, kSI, "15");
    siAfter = qtest::itemText(d, kSI);
    qtest::saveScreenshot(d, "DialogDefaultParameters_ppm");
    qtest::press(d, IDOK);
  });
  driver.expect("WARNING !!", [&](HWND d) {
    angleAgain = qtest::itemText(d, kWarningPrompt);
    angleRefused = qtest::itemText(d, kWarningValue);
    qtest::saveScreenshot(d, "DialogDefaultParameters_warning_angle");
    qtest::typeInto(d, kWarningValue, "90");
    qtest::press(d, IDOK);
  });
  driver.expect("WARNING !!", [&](HWND d) {
    siAgain = qtest::itemText(d, kWarningPrompt);
    siRefused = qtest::itemText(d, kWarningValue);
    qtest::typeInto(d, kWarningValue, "2048");
    qtest::press(d, IDOK);
  });
  display->calc.SetSpecFlag(SPF_PRESENT, 1);
  ASSERT_EQ(display->FetchParas(window, &par, nullptr, 0), 1);
  EXPECT_TRUE(icons) << "a button without its icon";
  EXPECT_TRUE(centre);
  EXPECT_EQ(shownSF, "100.000");
  EXPECT_EQ(shownF1, "15000.000");
  EXPECT_TRUE(hzFirst);
  EXPECT_EQ(nuclei, GetNoNuclei() + 1);
  EXPECT_EQ(f1InPpm, "37.500");
  EXPECT_EQ(unitAfter, "ppm");
  EXPECT_EQ(f1After, "10.000");
  EXPECT_EQ(angleAgain, kAnglePrompt);
  EXPECT_EQ(angleRefused, "200.00000000");
  EXPECT_EQ(angleAfter, "90.000");
  EXPECT_EQ(siAgain, kPointsPrompt);
  EXPECT_EQ(siRefused, "15");
  EXPECT_EQ(siAfter, "2048");

  EXPECT_FLOAT_EQ(par.f1, 4000);
  EXPECT_FLOAT_EQ(display->sf, 400);
  EXPECT_FLOAT_EQ(display->calc.GetF1(), 4000);
  EXPECT_FLOAT_EQ(display->calc.GetF2(), -15000);
  EXPECT_EQ(display->calc.GetSI(), 2048);
  EXPECT_FLOAT_EQ(display->rotAngle, 90);
  EXPECT_EQ(display->calc.GetSpecFlag(SPF_PRESENT), 0) << "the layout changed";
  EXPECT_EQ(display->GetDisFlag(DSP_CHANGED), 1);
  EXPECT_EQ(display->GetDisFlag(DSP_PARCHANGED), 1);
  EXPECT_EQ(windowText(window), "SF: 400.000 MHz");
}

// A refused value left by moving the focus, as Tab does: the re-entry
// dialog comes once, and the value given there is kept.
TEST_F(DialogDefaultParameters, RefusedValueLeftByTheFocus) {
  std::string after;
  int warnings = 0;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    SetFocus(GetDlgItem(d, kValue1));
    qtest::typeInto(d, kValue1, "181");
    SetFocus(GetDlgItem(d, kValue2));  // the re-entry dialog runs here
    SetFocus(GetDlgItem(d, kSF));
    after = qtest::itemText(d, kValue1);
    qtest::press(d, IDOK);
  });
  driver.expect("WARNING !!", [&](HWND d) {
    ++warnings;
    qtest::typeInto(d, kWarningValue, "180");
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(display->FetchParas(window, &par, nullptr, 0), 1);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(after, "180.000");
  EXPECT_FLOAT_EQ(display->rotAngle, 180);
}

// The sample list relabels the group: a single crystal shows the three
// goniometer angles without a range, a powder the angle and rate of the
// spinning axis. Cancel leaves the display as it was.
TEST_F(DialogDefaultParameters, SampleSwitchRelabelsTheGroupAndCancel) {
  struct Shown {
    std::string group, label1, label2, label3, unit1, unit3;
    bool third;
  };
  Shown powder, crystal, back;
  auto read = [](HWND d) {
    return Shown{qtest::itemText(d, kGroup),  qtest::itemText(d, kLabel1),
                 qtest::itemText(d, kLabel2), qtest::itemText(d, kLabel3),
                 qtest::itemText(d, kUnit1),  qtest::itemText(d, kUnit3),
                 visible(d, kValue3)};
  };
  std::string gammaShown;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    powder = read(d);
    choose(d, kSample, 1);
    crystal = read(d);
    enter(d, kValue1, "300");  // no range for the goniometer angles
    enter(d, kValue3, "-45");
    gammaShown = qtest::itemText(d, kValue3);
    qtest::saveScreenshot(d, "DialogDefaultParameters_crystal");
    choose(d, kSample, 0);
    back = read(d);
    click(d, kTimeTime);
    click(d, kIndiv);
    click(d, kDeriv2);
    enter(d, kTD, "512");
    qtest::press(d, IDCANCEL);
  });
  const unsigned flagsBefore = display->flags;
  EXPECT_EQ(display->FetchParas(window, &par, nullptr, 0), 0);
  EXPECT_EQ(powder.group, "Spinning Axis:");
  EXPECT_EQ(powder.label1, "&Angle:");
  EXPECT_EQ(powder.label2, "&Rate:");
  EXPECT_EQ(powder.unit1, "deg");
  EXPECT_FALSE(powder.third);
  EXPECT_EQ(crystal.group, "Goniometer Position:");
  EXPECT_EQ(crystal.label1, "&Alpha:");
  EXPECT_EQ(crystal.label2, "B&eta:");
  EXPECT_EQ(crystal.label3, "&Gamma:");
  EXPECT_EQ(crystal.unit3, "deg");
  EXPECT_TRUE(crystal.third);
  EXPECT_EQ(gammaShown, "-45.000");
  EXPECT_EQ(back.group, "Spinning Axis:");
  EXPECT_FALSE(back.third);
  EXPECT_EQ(display->flags, flagsBefore);
  EXPECT_EQ(display->sample, 0);
  EXPECT_FLOAT_EQ(display->gonAlpha, 0);
  EXPECT_EQ(display->calc.GetTD(), 1024);
  EXPECT_EQ(display->calc.GetSpecFlag(SPF_COMPLEX), 0);
}

// The choices of the broadening group reach the display's flags; a
// single-crystal sample keeps its angles.
TEST_F(DialogDefaultParameters, ChoicesReachTheDisplay) {
  bool freqFirst = false, deriv0First = false;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    freqFirst = checked(d, kTimeFreq);
    deriv0First = checked(d, kDeriv0);
    click(d, kTimeTime);
    click(d, kIndiv);
    click(d, kThresh);
    click(d, kDeriv2);
    choose(d, kNucleus, 6);
    choose(d, kSample, 1);
    enter(d, kValue2, "33.5");
    qtest::typeInto(d, kTD, "256");  // confirmed with OK without leaving the field
    qtest::press(d, IDOK);
  });
  const int thresh = display->GetDisFlag(DSP_THRESH);
  ASSERT_EQ(display->FetchParas(window, &par, nullptr, 0), 1);
  EXPECT_TRUE(freqFirst);
  EXPECT_TRUE(deriv0First);
  EXPECT_EQ(display->calc.GetSpecFlag(SPF_COMPLEX), 1);
  EXPECT_EQ(display->GetDisFlag(DSP_INDIV), 1);
  EXPECT_EQ(display->GetDisFlag(DSP_THRESH), thresh ? 0 : 1);
  EXPECT_EQ(display->GetDisFlag(DSP_DERIV), 2);
  EXPECT_EQ(display->GetNucleus(), 6);
  EXPECT_EQ(display->sample, 1);
  EXPECT_FLOAT_EQ(display->gonBeta, 33.5f);
  EXPECT_EQ(display->calc.GetTD(), 256);
}

// The shorter dialog: ticking 223 takes SI, SF, F1 and F2 from the
// experimental spectrum when the dialog closes.
TEST_F(DialogDefaultParameters, ShorterDialogTakesTheExperimentalParameters) {
  ASSERT_EQ(display->exp.Init(0, 512, 300, 5000, -5000), 1);
  display->exp.SetSpecFlag(SPF_PRESENT, 1);
  bool broadening = true, box = false;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    broadening = GetDlgItem(d, kIndiv) != nullptr;
    box = visible(d, kFromExp) && !checked(d, kFromExp);
    click(d, kFromExp);
    qtest::saveScreenshot(d, "DialogDefaultParameters_from_experiment");
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(display->FetchParas(window, &par, nullptr, 1), 1);
  EXPECT_FALSE(broadening);
  EXPECT_TRUE(box);
  EXPECT_EQ(par.fromExp, 0);
  EXPECT_EQ(display->calc.GetSI(), 512);
  EXPECT_FLOAT_EQ(display->sf, 300);
  EXPECT_FLOAT_EQ(display->calc.GetF1(), 5000);
  EXPECT_FLOAT_EQ(display->calc.GetF2(), -5000);
  EXPECT_EQ(windowText(window), "SF: 300.000 MHz");
}

// A nucleus index beyond the isotope table is shown and kept as no nucleus.
TEST_F(DialogDefaultParameters, NucleusOutsideTheTableBecomesNone) {
  par.nucleus = 500;
  LRESULT shown = -2;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    shown = selection(d, kNucleus);
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(display->FetchParas(window, &par, nullptr, 0), 1);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(display->GetNucleus(), 0);
}

// With SF 0 there is no ppm scale: the ppm button does not take.
TEST_F(DialogDefaultParameters, NoPpmWithoutSF) {
  display->sf = 0;
  bool hz = false;
  std::string f1;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    click(d, kPpm);
    hz = checked(d, kHz) && !checked(d, kPpm);
    f1 = qtest::itemText(d, kF1);
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(display->FetchParas(window, &par, nullptr, 0), 0);
  EXPECT_TRUE(hz);
  EXPECT_EQ(f1, "15000.000");
}

// In ppm, a new SF shows the limits (kept in Hz) in ppm of that SF.
TEST_F(DialogDefaultParameters, NewSFShowsThePpmLimitsAgain) {
  std::string before, after, unit;
  driver.expect("Spectrum Default Parameters", [&](HWND d) {
    click(d, kPpm);
    before = qtest::itemText(d, kF1);
    enter(d, kSF, "300");
    after = qtest::itemText(d, kF1);
    unit = qtest::itemText(d, kF1Unit);
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(display->FetchParas(window, &par, nullptr, 0), 1);
  EXPECT_EQ(before, "150.000");
  EXPECT_EQ(after, "50.000");
  EXPECT_EQ(unit, "ppm");
  EXPECT_FLOAT_EQ(display->calc.GetF1(), 15000);
  EXPECT_FLOAT_EQ(display->sf, 300);
}

// ---- Display Options ----------------------------------------------------------------------------

// Time-domain data: Hz and ppm disabled, ppm shown as sec; the defined
// point's frequency enabled with its mode; a title typed; OK applies.
TEST_F(DialogDisplayOptions, TimeDomainDisplay) {
  par.fidDisplay = 1;
  bool hzOff = false, ppmOff = false, ptsOn = false, secOn = false, sec = false, freqOff = false,
       freqOn = false, axis = false;
  driver.expect("Display Options", [&](HWND d) {
    hzOff = !enabled(d, kOptHz);
    ppmOff = !enabled(d, kOptPpm);
    ptsOn = enabled(d, kOptPts);
    secOn = enabled(d, kOptSec);
    sec = checked(d, kOptSec);
    freqOff = !enabled(d, kYFreq);
    axis = checked(d, kShowAxis);
    qtest::saveScreenshot(d, "DialogDisplayOptions_time_domain");
    click(d, kDefinedPoint);
    freqOn = enabled(d, kYFreq);
    enter(d, kYFreq, "250");
    click(d, kShowAxis);
    qtest::typeInto(d, kTitle, "Free induction decay");
    qtest::saveScreenshot(d, "DialogDisplayOptions_edited");
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(display->FetchOpt(window, &par, nullptr), 1);
  EXPECT_TRUE(hzOff);
  EXPECT_TRUE(ppmOff);
  EXPECT_TRUE(ptsOn);
  EXPECT_TRUE(secOn);
  EXPECT_TRUE(sec);
  EXPECT_TRUE(freqOff);
  EXPECT_TRUE(freqOn);
  EXPECT_TRUE(axis);
  EXPECT_EQ(display->xUnits, 3);
  EXPECT_EQ(display->yMode, 3);
  EXPECT_FLOAT_EQ(display->yFreq, 250);
  EXPECT_EQ(display->GetDisFlag(DSP_XAXIS), 0);
  EXPECT_EQ(windowText(window), "Free induction decay");
  EXPECT_EQ(display->GetDisFlag(DSP_OWNTITLE), 1);
  EXPECT_EQ(display->GetDisFlag(DSP_CHANGED), 1);
}

// A frequency-domain display offers Hz, ppm and pts; Cancel keeps the
// display, but the title typed is taken into the record.
TEST_F(DialogDisplayOptions, CancelTakesOnlyTheTitle) {
  bool units = false, ppm = false;
  driver.expect("Display Options", [&](HWND d) {
    units = enabled(d, kOptHz) && enabled(d, kOptPpm) && enabled(d, kOptPts) &&
            !enabled(d, kOptSec);
    ppm = checked(d, kOptPpm);
    click(d, kOptHz);
    qtest::typeInto(d, kTitle, "kept in the record");
    qtest::press(d, IDCANCEL);
  });
  const std::string title = windowText(window);
  EXPECT_EQ(display->FetchOpt(window, &par, nullptr), 0);
  EXPECT_TRUE(units);
  EXPECT_TRUE(ppm);
  EXPECT_EQ(std::string(par.title), "kept in the record");
  EXPECT_EQ(display->xUnits, 1);
  EXPECT_EQ(windowText(window), title);
  EXPECT_EQ(display->GetDisFlag(DSP_CHANGED), 0);
}

// Typed characters beyond the 31 the record holds are not taken.
TEST_F(DialogDisplayOptions, TitleHoldsAtMost31Characters) {
  std::string shown;
  driver.expect("Display Options", [&](HWND d) {
    HWND edit = GetDlgItem(d, kTitle);
    SetWindowTextA(edit, "");
    for (int i = 0; i < 40; ++i) SendMessageA(edit, WM_CHAR, 'a' + i % 26, 1);
    shown = qtest::itemText(d, kTitle);
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(display->FetchOpt(window, &par, nullptr), 1);
  EXPECT_EQ(shown.size(), 31u);
  EXPECT_EQ(std::string(par.title), shown);
  EXPECT_EQ(windowText(window), shown);
}

// Select opens the colour chooser, owned by the options dialog (which is
// disabled meanwhile), starting at the current colour; the colour chosen is
// shown in its swatch and applied on OK. A cancelled chooser changes nothing.
TEST_F(DialogDisplayOptions, ColourChosenInTheChooser) {
  bool owned = false, disabledMeanwhile = false;
  std::string red, blue;
  HWND options = nullptr;
  driver.expect("Display Options", [&](HWND d) {
    options = d;
    qtest::saveScreenshot(d, "DialogDisplayOptions_opened");
    click(d, kSelectBackground);  // the chooser runs here
    click(d, kSelectCalc);        // and is cancelled
    qtest::saveScreenshot(d, "DialogDisplayOptions_colour_chosen");
    qtest::press(d, IDOK);
  });
  driver.expect("", [&](HWND c) {
    owned = GetWindow(c, GW_OWNER) == options;
    disabledMeanwhile = !IsWindowEnabled(options);
    red = qtest::itemText(c, kRed);
    blue = qtest::itemText(c, kBlue);
    SetDlgItemInt(c, kRed, 10, FALSE);
    SetDlgItemInt(c, kGreen, 20, FALSE);
    SetDlgItemInt(c, kBlue, 30, FALSE);
    qtest::saveScreenshot(c, "DialogDisplayOptions_chooser");
    qtest::press(c, IDOK);
  });
  driver.expect("", [&](HWND c) { qtest::press(c, IDCANCEL); });
  const COLORREF calcBefore = display->calc.GetColor();
  ASSERT_EQ(display->FetchOpt(window, &par, nullptr), 1);
  EXPECT_TRUE(owned);
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_EQ(par.background, RGB(10, 20, 30));
  EXPECT_EQ(display->background, RGB(10, 20, 30));
  EXPECT_EQ(plat::windows().classBackground(window), RGB(10, 20, 30));
  EXPECT_EQ(display->calc.GetColor(), calcBefore);
  EXPECT_FALSE(red.empty());
  EXPECT_FALSE(blue.empty());
}

// ---- Help ---------------------------------------------------------------------------------------

// Help opens the manual of the help record at the dialog's destination in
// the stand-in viewer; the dialog stays open. Without a manual nothing
// happens.
TEST_F(DialogDisplayParams, HelpOpensTheManual) {
  qtest::StandinManual viewer(dir.path());
  ASSERT_TRUE(viewer.why().empty()) << viewer.why();
  const std::string& manual = viewer.manual();
  const std::string& log = viewer.log();

  auto pressHelp = [](HWND d) {
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(kHelp, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, kHelp)));
    qtest::press(d, IDCANCEL);
  };
  driver.expect("Spectrum Default Parameters", pressHelp);
  EXPECT_EQ(display->FetchParas(window, &par, &viewer.help, 0), 0);
  EXPECT_EQ(viewer.awaitLog(), "start show=-1 line= \"-nameddest WH:DEFPARBOX\" " + manual + "\n");

  DeleteFileA(log.c_str());
  driver.expect("Display Options", pressHelp);
  EXPECT_EQ(display->FetchOpt(window, &par, &viewer.help), 0);
  EXPECT_EQ(viewer.awaitLog(),
            "start show=-1 line= \"-nameddest WH:OPTIONSPOPUP\" " + manual + "\n");

  DeleteFileA(log.c_str());
  driver.expect("Spectrum Default Parameters", pressHelp);
  EXPECT_EQ(display->FetchParas(window, &par, &viewer.none, 0), 0);
  driver.expect("Display Options", pressHelp);
  EXPECT_EQ(display->FetchOpt(window, &par, nullptr), 0);
  Sleep(200);
  EXPECT_FALSE(qtest::fileExists(log));
}

}  // namespace
