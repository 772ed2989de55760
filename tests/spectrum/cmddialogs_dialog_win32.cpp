// The display commands' dialogs as real dialogs, driven as a user would
// through the commands that show them: the values shown, numbers typed and
// the field left, refused values asked for again in the "WARNING !!"
// dialog, the radio buttons, Accept, OK and Cancel, and Help with the
// stand-in PDF viewer. Every test saves images of the dialogs it drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "command_prompts.h"
#include "resources/viewtrace/cmddialogs_res.h"
#include "spectrum/display.h"
#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/files.h"
#include "support/pdf_viewer_win32.h"
#include "support/screenshot_win32.h"
#include "winutil/platform/platform.h"
#include "winutil/platform/windowing.h"

namespace {

// The control ids, in the "WARNING !!" dialog, of its prompt text and of the edit field that holds
// the refused value; answerWarning reads both and types its answer into the second.
const int kWarningPrompt = 888, kWarningValue = 11;
using namespace command_prompts;

// Clicks a button as the mouse does: an automatic radio button is checked.
void click(HWND d, int id) { SendDlgItemMessageA(d, id, BM_CLICK, 0, 0); }
// The command a button sends, whatever its state.
void command(HWND d, int id) {
  // Goes straight to the dialog with BN_CLICKED and the button's handle as lParam, as a click's
  // notification carries them, so the dialog's handler runs without the button's own check state
  // being touched.
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}
// IsDlgButtonChecked can also return BST_INDETERMINATE; only BST_CHECKED counts as checked here.
bool checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
bool enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) != FALSE; }

// True only if OK, Cancel and Help all carry an icon: BM_GETIMAGE with IMAGE_ICON gives zero for a
// button without one, and the first zero ends the check.
bool icons(HWND d) {
  for (int button : {IDOK, IDCANCEL, IDC_CMD_HELP})
    if (!SendDlgItemMessageA(d, button, BM_GETIMAGE, IMAGE_ICON, 0)) return false;
  return true;
}

// Compares the window's top-left corner with the one that centres its rectangle on the primary
// screen, using integer division; for example, a dialog 300 wide on a screen 1920 wide must have
// its left edge at (1920 - 300) / 2 = 810.
bool centred(HWND d) {
  RECT r;
  GetWindowRect(d, &r);
  return r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
         r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
}

// A spectrum of the given real points (imaginary ones -re when complex).
void hold(Spectrum& s, const std::vector<float>& re, float sf = 100, bool complex = false,
          bool fid = false) {
  // An ASSERT in a helper returns only from the helper, so a failed Init leaves the calling test
  // running. The Shift test expects F1 of 1100 and F2 of -900 after a 100 Hz move from these 1000
  // and -1000.
  ASSERT_EQ(s.Init(complex, static_cast<long>(re.size()), sf, 1000, -1000), 1);
  for (std::size_t i = 0; i < re.size(); ++i) {
    s.SetRealInt(static_cast<long>(i), re[i]);
    // The imaginary points are set even for a real spectrum; for a complex one they make each
    // imaginary average the negative of the real one, as the DC test expects with 17.500 and
    // -17.500.
    s.SetImagInt(static_cast<long>(i), -re[i]);
  }
  // TD is the full point count, so the DC dialog shows all 16 points as the FID.
  s.SetTD(static_cast<long>(re.size()));
  s.SetSpecFlag(SPF_PRESENT, 1);
  s.SetSpecFlag(SPF_STALE, 1);
  // Only the FID flag varies; the Help test holds the calculated spectrum as an FID and the
  // experimental one as a spectrum.
  s.SetSpecFlag(SPF_FID, fid);
}

// Reads the real parts over all GetSI points, so a whole spectrum can be compared before and after
// a command.
std::vector<float> reals(Spectrum& s) {
  std::vector<float> v;
  for (long i = 0; i < s.GetSI(); ++i) v.push_back(s.GetRealInt(i));
  return v;
}

// Answers the next "WARNING !!" dialog with `value`; its prompt and the
// refused text go to the strings given.
void answerWarning(qtest::DialogDriver& driver, const char* value, std::string* prompt,
                   std::string* refused, const char* screenshot = nullptr) {
  // The lambda captures copies of the pointers, so the strings must outlive the command that shows
  // the warning. Calls follow the dialog's own expectation, so each warning is expected after the
  // dialog whose values raised it.
  driver.expect("WARNING !!", [=](HWND d) {
    *prompt = qtest::itemText(d, kWarningPrompt);
    *refused = qtest::itemText(d, kWarningValue);
    // The image is taken before the answer is typed, so it shows the refused value.
    if (screenshot) qtest::saveScreenshot(d, screenshot);
    qtest::typeInto(d, kWarningValue, value);
    qtest::press(d, IDOK);
  });
}

// A display in a real window whose first extra word holds it; the real
// dialogs and the real "WARNING !!" dialog; error boxes recorded.
class DialogCommands : public ::testing::Test {
 protected:
  // The body runs after the members, ui among them, are built, so these two hooks end up as the
  // platform's defaults and refused values reach the real "WARNING !!" dialog.
  DialogCommands() {
    plat::ui().askValue = plat::defaultUi().askValue;
    plat::ui().askAgain = plat::defaultUi().askAgain;
  }
  void SetUp() override {
    // The display's settings file lies in the test's temporary folder.
    plat::copyText(settings.path, sizeof settings.path, dir.file("display.ini").c_str());
    window = plat::windows().create(nullptr, "display", 500, 300);
    ASSERT_NE(window, nullptr);
    int used = 0;
    // The count written through `used` is not read by these tests.
    display = std::make_unique<DDisplay>(window, &settings, 0, &used);
    // Commands given only the window, such as ScaleSpectrum, AddConst and AddShift, reach this
    // display through the word.
    plat::windows().setWord(window, reinterpret_cast<INT_PTR>(display.get()));
  }
  void TearDown() override {
    // gtest evaluates the streamed message only when the check fails, so front() is called only on
    // a non-empty list.
    EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
    // done() is false if any expected dialog never appeared, for example when a command returned
    // before showing its dialog.
    EXPECT_TRUE(driver.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text;
    // The word is cleared before the display is freed, and the display before its window is
    // destroyed, so nothing that reaches the display through the window finds it freed.
    plat::windows().setWord(window, 0);
    display.reset();
    plat::windows().destroy(window);
  }
  DDisplay& d() { return *display; }

  qtest::TempDir dir;
  qtest::UiCapture ui;
  qtest::DialogDriver driver;
  // Value-initialised so every field starts zeroed before SetUp copies in the settings path.
  QVHELPINFO settings{};
  HWND window = nullptr;
  std::unique_ptr<DDisplay> display;
};

// Empty subclasses that only give each dialog's tests their own suite name; all of them share the
// fixture's set-up and checks.
class DialogConvolution : public DialogCommands {};
class DialogDCOffset : public DialogCommands {};
class DialogAddNoise : public DialogCommands {};
class DialogScale : public DialogCommands {};
class DialogScaleRealImag : public DialogCommands {};
class DialogAddConstant : public DialogCommands {};
class DialogShift : public DialogCommands {};
class DialogCommandsHelp : public DialogCommands {};

// ---- Convolution Parameters ------------------------------------------------------------------

// Mixing 101 and a negative LB are refused; the calculated spectrum chosen.
TEST_F(DialogConvolution, RefusedValuesThenOK) {
  // The trailing field is 2 here and 1 in CancelAndOneSpectrum, where the dialog shows the
  // site-independent heading and disables both radio buttons.
  CONVPAR par{0, 1, 0, 0, 1, 30.0f, 2.0f, 1.5f, 2};
  std::string heading, mix, gb, lb, mixPrompt, mixRefused, lbPrompt, lbRefused;
  bool both = false, iconsShown = false, inCentre = false, expChecked = false;
  // The handler runs while GetConvParam's dialog is open, so it only records what it sees; every
  // check waits until the command has returned.
  driver.expect("Convolution Parameters", [&](HWND dlg) {
    heading = qtest::itemText(dlg, IDC_CONV_HEADING);
    mix = qtest::itemText(dlg, IDC_CONV_MIX);
    gb = qtest::itemText(dlg, IDC_CONV_GB);
    lb = qtest::itemText(dlg, IDC_CONV_LB);
    both = enabled(dlg, IDC_CMD_EXPERIMENTAL) && enabled(dlg, IDC_CMD_CALCULATED);
    expChecked = checked(dlg, IDC_CMD_EXPERIMENTAL);
    iconsShown = icons(dlg);
    inCentre = centred(dlg);
    qtest::saveScreenshot(dlg, "DialogConvolution_opened");
    // Leaving each field is what submits its text; 101 for the mix and -1 for LB are both refused,
    // and the warnings are answered in the order the fields were left: 60 for the mix, then 4 for
    // LB.
    qtest::typeInto(dlg, IDC_CONV_MIX, "101");
    qtest::sendKillFocus(dlg, IDC_CONV_MIX);
    qtest::typeInto(dlg, IDC_CONV_LB, "-1");
    qtest::sendKillFocus(dlg, IDC_CONV_LB);
    // Choosing the calculated spectrum is what later gives par.target the value 1.
    click(dlg, IDC_CMD_CALCULATED);
    qtest::saveScreenshot(dlg, "DialogConvolution_filled");
    qtest::press(dlg, IDOK);
  });
  answerWarning(driver, "60", &mixPrompt, &mixRefused, "DialogConvolution_warning");
  answerWarning(driver, "4", &lbPrompt, &lbRefused);
  // Returns 1 for OK, with the answered values in par; no help record is given.
  ASSERT_EQ(GetConvParam(window, &par, nullptr), 1);
  EXPECT_EQ(heading, "Site-specific convolution parameters");
  // The mix and GB show two decimals and LB three, while the warning's refused value below shows
  // eight.
  EXPECT_EQ(mix, "30.00");
  EXPECT_EQ(gb, "2.00");
  EXPECT_EQ(lb, "1.500");
  EXPECT_TRUE(both);
  EXPECT_TRUE(expChecked);
  EXPECT_TRUE(iconsShown);
  EXPECT_TRUE(inCentre);
  EXPECT_EQ(mixPrompt, kMixPrompt);
  EXPECT_EQ(mixRefused, "101.00000000");
  EXPECT_EQ(lbPrompt, kLBPrompt);
  EXPECT_EQ(par.mix, 60.0f);
  EXPECT_EQ(par.gb, 2.0f);
  EXPECT_EQ(par.lb, 4.0f);
  EXPECT_EQ(par.target, 1);
  EXPECT_EQ(par.changed, 1);
}

// Cancel after edits: the values as they were, `changed` cleared; one
// spectrum offered: the radio buttons are disabled.
TEST_F(DialogConvolution, CancelAndOneSpectrum) {
  CONVPAR par{1, 0, 0, 0, 0, 30.0f, 2.0f, 1.5f, 1};
  std::string heading;
  bool anyEnabled = true;
  driver.expect("Convolution Parameters", [&](HWND dlg) {
    heading = qtest::itemText(dlg, IDC_CONV_HEADING);
    anyEnabled = enabled(dlg, IDC_CMD_EXPERIMENTAL) || enabled(dlg, IDC_CMD_CALCULATED);
    qtest::typeInto(dlg, IDC_CONV_GB, "7");
    qtest::sendKillFocus(dlg, IDC_CONV_GB);
    qtest::typeInto(dlg, IDC_CONV_MIX, "999");  // refused, but dropped by Cancel
    qtest::saveScreenshot(dlg, "DialogConvolution_one_spectrum");
    qtest::press(dlg, IDCANCEL);
  });
  // Returns 0 for Cancel; GB was typed as 7 and left, yet par keeps 2, and changed is cleared.
  EXPECT_EQ(GetConvParam(window, &par, nullptr), 0);
  EXPECT_EQ(heading, "Site-independent convolution parameters");
  EXPECT_FALSE(anyEnabled);
  EXPECT_EQ(par.changed, 0);
  EXPECT_EQ(par.gb, 2.0f);
  EXPECT_EQ(par.mix, 30.0f);
}

// ---- DC offset correction ---------------------------------------------------------------------

// An FID of 16 points 4, 5, ..., 19: averaged from 12 at first; 16 is
// beyond the FID, 8 taken instead and the averages shown again.
TEST_F(DialogDCOffset, AveragesFollowTheFirstPoint) {
  std::vector<float> re;
  // Points 4 to 19; as a complex FID the imaginary points run from -4 to -19.
  for (int i = 0; i < 16; ++i) re.push_back(static_cast<float>(4 + i));
  hold(d().exp, re, 100, true, true);
  std::string td, from, reAvg, imAvg, reSub, imSub, minimum, maximum, prompt, refused;
  std::string reAvgAfter, reSubAfter;
  bool inCentre = false, readOnly = false;
  driver.expect("DC offset correction", [&](HWND dlg) {
    td = qtest::itemText(dlg, IDC_DC_TD);
    from = qtest::itemText(dlg, IDC_DC_FROM);
    reAvg = qtest::itemText(dlg, IDC_DC_REAVERAGE);
    imAvg = qtest::itemText(dlg, IDC_DC_IMAVERAGE);
    reSub = qtest::itemText(dlg, IDC_DC_RESUBTRACT);
    imSub = qtest::itemText(dlg, IDC_DC_IMSUBTRACT);
    minimum = qtest::itemText(dlg, IDC_DC_MINIMUM);
    maximum = qtest::itemText(dlg, IDC_DC_MAXIMUM);
    inCentre = centred(dlg);
    readOnly = true;
    // The TD, both averages, the minimum and the maximum are display-only; only the first point
    // and the values to subtract are edited.
    for (int id : {IDC_DC_TD, IDC_DC_REAVERAGE, IDC_DC_IMAVERAGE, IDC_DC_MINIMUM, IDC_DC_MAXIMUM})
      readOnly = readOnly && (GetWindowLongA(GetDlgItem(dlg, id), GWL_STYLE) & ES_READONLY);
    qtest::saveScreenshot(dlg, "DialogDCOffset_opened");
    // 16 is refused as beyond the FID, and the warning's 8 is taken instead: points 8 to 15 hold
    // 12 to 19, so the real average becomes 15.5.
    qtest::typeInto(dlg, IDC_DC_FROM, "16");
    qtest::sendKillFocus(dlg, IDC_DC_FROM);
    reAvgAfter = qtest::itemText(dlg, IDC_DC_REAVERAGE);
    reSubAfter = qtest::itemText(dlg, IDC_DC_RESUBTRACT);
    // Overwrites the 17.500 offered for the real part, while the imaginary value to subtract stays
    // at -17.500.
    qtest::typeInto(dlg, IDC_DC_RESUBTRACT, "1");
    qtest::saveScreenshot(dlg, "DialogDCOffset_filled");
    qtest::press(dlg, IDOK);  // takes the value typed without leaving the field
  });
  answerWarning(driver, "8", &prompt, &refused, "DialogDCOffset_warning");
  // The 12 first shown averages points 12 to 15, which hold 16 to 19: a mean of 17.5.
  ASSERT_EQ(d().DCCorrect(2, window, 3, nullptr), 1);
  EXPECT_EQ(td, "16");
  EXPECT_EQ(from, "12");
  EXPECT_EQ(reAvg, "17.500");
  EXPECT_EQ(imAvg, "-17.500");
  EXPECT_EQ(reSub, "17.500");
  EXPECT_EQ(imSub, "-17.500");
  EXPECT_EQ(minimum, "4.000");
  EXPECT_EQ(maximum, "19.000");
  EXPECT_TRUE(inCentre);
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(prompt, kFromPrompt);
  EXPECT_EQ(refused, "16");
  EXPECT_EQ(reAvgAfter, "15.500");
  EXPECT_EQ(reSubAfter, "17.500") << "the value to subtract is not changed";
  // The real parts lose the typed 1: point i goes from 4 + i to 3 + i. The imaginary ones lose
  // -17.5: -(4 + i) + 17.5 = 13.5 - i.
  for (long i = 0; i < 16; ++i) {
    EXPECT_EQ(d().exp.GetRealInt(i), 3.0f + i) << i;
    EXPECT_EQ(d().exp.GetImagInt(i), 13.5f - i) << i;
  }
}

TEST_F(DialogDCOffset, CancelChangesNothing) {
  std::vector<float> re;
  for (int i = 0; i < 16; ++i) re.push_back(static_cast<float>(4 + i));
  hold(d().exp, re, 100, true, true);
  driver.expect("DC offset correction", [&](HWND dlg) {
    // Even after the field is left, Cancel applies nothing, so every real point keeps its value.
    qtest::typeInto(dlg, IDC_DC_RESUBTRACT, "3");
    qtest::sendKillFocus(dlg, IDC_DC_RESUBTRACT);
    qtest::press(dlg, IDCANCEL);
  });
  EXPECT_EQ(d().DCCorrect(2, window, 3, nullptr), 0);
  EXPECT_EQ(reals(d().exp), re);
}

// ---- Add Noise -----------------------------------------------------------------------------------

TEST_F(DialogAddNoise, ChosenSpectrumAndLevel) {
  // Both spectra hold the same points, so the copies show which one received the noise.
  hold(d().calc, std::vector<float>{0, 5, 1, 3, 2, 8, 1, 0});
  hold(d().exp, std::vector<float>{0, 5, 1, 3, 2, 8, 1, 0});
  const std::vector<float> calc = reals(d().calc), exp = reals(d().exp);
  std::string level;
  bool both = false, calcChecked = false, inCentre = false;
  driver.expect("Add Noise", [&](HWND dlg) {
    level = qtest::itemText(dlg, IDC_NOISE_LEVEL);
    both = enabled(dlg, IDC_CMD_EXPERIMENTAL) && enabled(dlg, IDC_CMD_CALCULATED);
    calcChecked = checked(dlg, IDC_CMD_CALCULATED);
    inCentre = centred(dlg);
    qtest::saveScreenshot(dlg, "DialogAddNoise_opened");
    // The calculated spectrum is offered first; the experimental one is chosen here, with level 5.
    click(dlg, IDC_CMD_EXPERIMENTAL);
    qtest::typeInto(dlg, IDC_NOISE_LEVEL, "5");
    qtest::sendKillFocus(dlg, IDC_NOISE_LEVEL);
    qtest::press(dlg, IDOK);
  });
  ASSERT_EQ(d().AddNoise(window, 3, nullptr), 1);
  EXPECT_EQ(level, "1.000");
  EXPECT_TRUE(both);
  EXPECT_TRUE(calcChecked);
  EXPECT_TRUE(inCentre);
  EXPECT_EQ(reals(d().calc), calc);
  // The noise is random, so only a change is checked, not its values.
  EXPECT_NE(reals(d().exp), exp);

  // Only the experimental spectrum holds data: only it can be chosen;
  // Cancel adds nothing.
  d().calc.Init(0, 8, 100, 1000, -1000);
  // Taken after the first noise, so Cancel is checked against the current data.
  const std::vector<float> now = reals(d().exp);
  bool calcEnabled = true, expChecked = false;
  driver.expect("Add Noise", [&](HWND dlg) {
    calcEnabled = enabled(dlg, IDC_CMD_CALCULATED);
    expChecked = checked(dlg, IDC_CMD_EXPERIMENTAL);
    qtest::saveScreenshot(dlg, "DialogAddNoise_experimental_only");
    qtest::press(dlg, IDCANCEL);
  });
  EXPECT_EQ(d().AddNoise(window, 3, nullptr), 0);
  EXPECT_FALSE(calcEnabled);
  EXPECT_TRUE(expChecked);
  EXPECT_EQ(reals(d().exp), now);
}

// ---- Scale Spectrum ----------------------------------------------------------------------------------

// The experimental maximum 50 and the calculated maximum 10: Accept on the
// calculated spectrum gives the factor 5; the ratio follows the target.
TEST_F(DialogScale, AcceptTakesTheRatioOfTheMaxima) {
  // Maxima of 10 and 50 give the factor 50 / 10 = 5 with the calculated target and 10 / 50 = 0.2
  // with the experimental one.
  hold(d().calc, {0, 10, 4, -2});
  hold(d().exp, {0, 50, 20, -10});
  std::string factor, ratio, expMax, expMin, calcMax, calcMin, ratioExp, ratioCalc, accepted;
  std::string prompt, refused;
  bool calcChecked = false;
  driver.expect("Scale Spectrum", [&](HWND dlg) {
    factor = qtest::itemText(dlg, IDC_SCALE_FACTOR);
    ratio = qtest::itemText(dlg, IDC_SCALE_RATIO);
    expMax = qtest::itemText(dlg, IDC_SCALE_EXPMAX);
    expMin = qtest::itemText(dlg, IDC_SCALE_EXPMIN);
    calcMax = qtest::itemText(dlg, IDC_SCALE_CALCMAX);
    calcMin = qtest::itemText(dlg, IDC_SCALE_CALCMIN);
    calcChecked = checked(dlg, IDC_CMD_CALCULATED);
    qtest::saveScreenshot(dlg, "DialogScale_opened");
    click(dlg, IDC_CMD_EXPERIMENTAL);
    ratioExp = qtest::itemText(dlg, IDC_SCALE_RATIO);
    click(dlg, IDC_CMD_CALCULATED);
    ratioCalc = qtest::itemText(dlg, IDC_SCALE_RATIO);
    // "nan" is refused as not finite, and the warning's 2 goes into the field; Accept then
    // replaces it with the ratio 5, which OK applies.
    qtest::typeInto(dlg, IDC_SCALE_FACTOR, "nan");
    qtest::sendKillFocus(dlg, IDC_SCALE_FACTOR);
    click(dlg, IDC_SCALE_ACCEPT);
    accepted = qtest::itemText(dlg, IDC_SCALE_FACTOR);
    qtest::saveScreenshot(dlg, "DialogScale_accepted");
    qtest::press(dlg, IDOK);
  });
  answerWarning(driver, "2", &prompt, &refused, "DialogScale_warning");
  ASSERT_EQ(ScaleSpectrum(window), 1);
  EXPECT_EQ(factor, "1.000");
  EXPECT_EQ(ratio, "5.000");
  EXPECT_EQ(expMax, "Maximum intensity: 50.000");
  EXPECT_EQ(expMin, "Minimum intensity: -10.000");
  EXPECT_EQ(calcMax, "Maximum intensity: 10.000");
  EXPECT_EQ(calcMin, "Minimum intensity: -2.000");
  EXPECT_TRUE(calcChecked);
  EXPECT_EQ(ratioExp, "0.200");
  EXPECT_EQ(ratioCalc, "5.000");
  EXPECT_EQ(prompt, kFinitePrompt);
  EXPECT_EQ(accepted, "5.000");
  // The calculated maximum of 10 times 5 gives 50; the experimental spectrum is not scaled.
  EXPECT_EQ(d().calc.GetMax(), 50.0f);
  EXPECT_EQ(d().exp.GetMax(), 50.0f);
  EXPECT_EQ(d().GetDisFlag(DSP_DATAY), 1);
}

TEST_F(DialogScale, OneSpectrumAndCancel) {
  // With no experimental spectrum, its radio button is disabled and the ratio shows 1.000.
  hold(d().calc, {0, 10, 4, -2});
  bool expEnabled = true;
  std::string ratio;
  driver.expect("Scale Spectrum", [&](HWND dlg) {
    expEnabled = enabled(dlg, IDC_CMD_EXPERIMENTAL);
    ratio = qtest::itemText(dlg, IDC_SCALE_RATIO);
    qtest::typeInto(dlg, IDC_SCALE_FACTOR, "3");
    qtest::sendKillFocus(dlg, IDC_SCALE_FACTOR);
    qtest::saveScreenshot(dlg, "DialogScale_calculated_only");
    qtest::press(dlg, IDCANCEL);
  });
  EXPECT_EQ(ScaleSpectrum(window), 0);
  EXPECT_FALSE(expEnabled);
  EXPECT_EQ(ratio, "1.000");
  EXPECT_EQ(d().calc.GetMax(), 10.0f);
}

// ---- Scale FID or Spectrum -------------------------------------------------------------------------

TEST_F(DialogScaleRealImag, FactorsOfBothParts) {
  // Complex but not an FID; the imaginary points are -1 to -4.
  hold(d().calc, {1, 2, 3, 4}, 100, true, false);
  std::string reLabel, imLabel, re, im;
  bool inCentre = false;
  driver.expect("Scale FID or Spectrum", [&](HWND dlg) {
    reLabel = qtest::itemText(dlg, IDC_SCALERI_RE_LABEL);
    imLabel = qtest::itemText(dlg, IDC_SCALERI_IM_LABEL);
    re = qtest::itemText(dlg, IDC_SCALERI_RE);
    im = qtest::itemText(dlg, IDC_SCALERI_IM);
    inCentre = centred(dlg);
    qtest::saveScreenshot(dlg, "DialogScaleRealImag_opened");
    qtest::typeInto(dlg, IDC_SCALERI_RE, "2");
    qtest::sendKillFocus(dlg, IDC_SCALERI_RE);
    qtest::typeInto(dlg, IDC_SCALERI_IM, "-3");
    qtest::sendKillFocus(dlg, IDC_SCALERI_IM);
    qtest::press(dlg, IDOK);
  });
  ASSERT_EQ(ScaleRealImag(&d(), 1, window, 2, nullptr), 1);
  EXPECT_EQ(reLabel, "Scaling factor real part:");
  EXPECT_EQ(imLabel, "Scaling factor imaginary part:");
  EXPECT_EQ(re, "1.00");
  EXPECT_EQ(im, "1.00");
  EXPECT_TRUE(inCentre);
  EXPECT_EQ(reals(d().calc), (std::vector<float>{2, 4, 6, 8}));
  // The last imaginary point, -4, times the factor -3 gives 12.
  EXPECT_EQ(d().calc.GetImagInt(3), 12.0f);

  // Cancel leaves the data as the first OK scaled it.
  driver.expect("Scale FID or Spectrum", [&](HWND dlg) {
    qtest::typeInto(dlg, IDC_SCALERI_RE, "5");
    qtest::sendKillFocus(dlg, IDC_SCALERI_RE);
    qtest::press(dlg, IDCANCEL);
  });
  EXPECT_EQ(ScaleRealImag(&d(), 1, window, 2, nullptr), 0);
  EXPECT_EQ(reals(d().calc), (std::vector<float>{2, 4, 6, 8}));
}

// ---- Add Constant -------------------------------------------------------------------------------------

TEST_F(DialogAddConstant, TheExtremesOfTheTarget) {
  // The dialog opens on the calculated spectrum and shows its extremes; choosing the experimental
  // one shows that spectrum's extremes instead.
  hold(d().calc, {0, 10, 4, -2});
  hold(d().exp, {0, 50, 20, -10});
  std::string constant, calcMax, calcMin, expMax, expMin;
  driver.expect("Add Constant", [&](HWND dlg) {
    constant = qtest::itemText(dlg, IDC_CONST_VALUE);
    calcMax = qtest::itemText(dlg, IDC_CONST_MAX);
    calcMin = qtest::itemText(dlg, IDC_CONST_MIN);
    qtest::saveScreenshot(dlg, "DialogAddConstant_opened");
    click(dlg, IDC_CMD_EXPERIMENTAL);
    expMax = qtest::itemText(dlg, IDC_CONST_MAX);
    expMin = qtest::itemText(dlg, IDC_CONST_MIN);
    qtest::typeInto(dlg, IDC_CONST_VALUE, "2.5");
    qtest::sendKillFocus(dlg, IDC_CONST_VALUE);
    qtest::saveScreenshot(dlg, "DialogAddConstant_filled");
    qtest::press(dlg, IDOK);
  });
  ASSERT_EQ(AddConst(window), 1);
  EXPECT_EQ(constant, "0.000");
  EXPECT_EQ(calcMax, "Maximum intensity: 10.000");
  EXPECT_EQ(calcMin, "Minimum intensity: -2.000");
  EXPECT_EQ(expMax, "Maximum intensity: 50.000");
  EXPECT_EQ(expMin, "Minimum intensity: -10.000");
  // Only the chosen experimental spectrum gains 2.5 at every point.
  EXPECT_EQ(reals(d().exp), (std::vector<float>{2.5f, 52.5f, 22.5f, -7.5f}));
  EXPECT_EQ(reals(d().calc), (std::vector<float>{0, 10, 4, -2}));
}

// ---- Shift Spectrum --------------------------------------------------------------------------------------

// 1 ppm at 100 MHz moves F1 and F2 by 100 Hz; infinity is refused.
TEST_F(DialogShift, OnePpmAt100MHz) {
  // The 100 given to hold is the frequency used here, so 1 ppm times 100 is 100 Hz: F1 goes from
  // 1000 to 1100 and F2 from -1000 to -900.
  hold(d().calc, {0, 10, 4, -2}, 100);
  std::string shift, prompt, refused;
  bool expEnabled = true;
  driver.expect("Shift Spectrum", [&](HWND dlg) {
    shift = qtest::itemText(dlg, IDC_SHIFT_VALUE);
    expEnabled = enabled(dlg, IDC_CMD_EXPERIMENTAL);
    qtest::saveScreenshot(dlg, "DialogShift_opened");
    // 1e40 is beyond the largest float, and it is refused with the prompt for finite values; the
    // warning's 1 is taken.
    qtest::typeInto(dlg, IDC_SHIFT_VALUE, "1e40");
    qtest::sendKillFocus(dlg, IDC_SHIFT_VALUE);
    qtest::press(dlg, IDOK);
  });
  answerWarning(driver, "1", &prompt, &refused, "DialogShift_warning");
  ASSERT_EQ(AddShift(window), 1);
  EXPECT_EQ(shift, "0.000");
  EXPECT_FALSE(expEnabled);
  EXPECT_EQ(prompt, kFinitePrompt);
  EXPECT_EQ(d().calc.GetF1(), 1100.0f);
  EXPECT_EQ(d().calc.GetF2(), -900.0f);

  driver.expect("Shift Spectrum", [&](HWND dlg) {
    // The text is typed but the field is never left before Cancel, and F1 stays at 1100.
    qtest::typeInto(dlg, IDC_SHIFT_VALUE, "3");
    qtest::press(dlg, IDCANCEL);
  });
  EXPECT_EQ(AddShift(window), 0);
  EXPECT_EQ(d().calc.GetF1(), 1100.0f);
}

// ---- Help ----------------------------------------------------------------------------------------------------

// The module file name of the host whose manual the last three dialogs open:
// the module of the display window, made to answer with a program of the
// test's folder.
std::string gHost;
// Records the module whose file name was asked for, so the test can check that it is the display
// window's instance.
HINSTANCE gAsked = nullptr;
DWORD hostFileName(HINSTANCE module, char* buffer, DWORD size) {
  gAsked = module;
  // Answers with the host path in the test's folder and returns its length, as the module-name
  // call it stands in for does; the expected log names Host.pdf beside it.
  plat::copyText(buffer, size, gHost.c_str());
  return static_cast<DWORD>(std::strlen(buffer));
}

// Help opens the manual at each dialog's destination: the manual of the
// caller's record for the first four, the host's for the others; with no
// record nothing opens. The stand-in viewer logs what it was given.
TEST_F(DialogCommandsHelp, EachDialogAtItsDestination) {
  // why() is empty when the viewer is ready; manual() is the caller's manual in the same folder.
  qtest::StandinManual viewer(dir.path(), "Caller.pdf");
  ASSERT_TRUE(viewer.why().empty()) << viewer.why();
  const std::string& manual = viewer.manual();
  const std::string hostManual = dir.file("Host.pdf");
  // Makes the host's manual exist as a file with a PDF header.
  qtest::writeBytes(hostManual, "%PDF-1.4\n");
  QVHELPINFO& help = viewer.help;
  help.owner = window;
  gHost = dir.file("Host.exe");
  // Only EXPECT checks lie between here and the restore, so the real module-name call is always
  // put back.
  const plat::Ops saved = plat::ops();
  plat::ops().moduleFileName = hostFileName;

  std::vector<float> re;
  for (int i = 0; i < 16; ++i) re.push_back(static_cast<float>(4 + i));
  hold(d().calc, re, 100, true, true);
  hold(d().exp, re, 100, true, false);
  // Help is sent as a command, then Cancel closes the dialog, so every command returns 0 and
  // changes nothing.
  auto helpThenCancel = [&](HWND dlg) {
    command(dlg, IDC_CMD_HELP);
    qtest::press(dlg, IDCANCEL);
  };
  CONVPAR par{0, 0, 0, 0, 1, 0, 1, 1, 2};
  driver.expect("Convolution Parameters", helpThenCancel);
  // With no help record, this first dialog adds no line to the viewer's log.
  EXPECT_EQ(GetConvParam(window, &par, nullptr), 0);  // no record: nothing opens
  driver.expect("Convolution Parameters", helpThenCancel);
  EXPECT_EQ(GetConvParam(window, &par, &help), 0);
  driver.expect("DC offset correction", helpThenCancel);
  EXPECT_EQ(d().DCCorrect(1, window, 3, &help), 0);
  driver.expect("Add Noise", helpThenCancel);
  EXPECT_EQ(d().AddNoise(window, 3, &help), 0);
  driver.expect("Scale FID or Spectrum", helpThenCancel);
  EXPECT_EQ(ScaleRealImag(&d(), 2, window, 3, &help), 0);
  driver.expect("Scale Spectrum", helpThenCancel);
  EXPECT_EQ(ScaleSpectrum(window), 0);
  driver.expect("Add Constant", helpThenCancel);
  EXPECT_EQ(AddConst(window), 0);
  driver.expect("Shift Spectrum", helpThenCancel);
  EXPECT_EQ(AddShift(window), 0);
  plat::ops() = saved;
  EXPECT_EQ(gAsked, reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)));

  // Seven lines: four for the dialogs given the caller's record, three for the dialogs that use
  // the host's manual, and none for the convolution dialog shown without a record.
  const std::string text = viewer.awaitLog(7);
  // Each line names the destination after -nameddest, then the path of the manual that was opened.
  const std::string start = "start show=-1 line= \"-nameddest ";
  std::string want;
  for (const char* dest : {"WH:CONVPAR", "WH:DEFPARBOX", "WH:ADDNOISEBOX", "WH:SCALEBOX"})
    want += start + dest + "\" " + manual + "\n";
  for (const char* dest : {"WH:SCALE", "WH:ADD", "WH:ADDSHIFT"})
    want += start + dest + "\" " + hostManual + "\n";
  EXPECT_EQ(text, want);
}

}  // namespace
