// Drafton's shell without its windows: start-up from the settings file, the
// command table with the failures it reports, the rules of the plot
// dialog's controls and the file choices behind its buttons, all through the
// platform's scripted services.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "datafiles/generators.h"
#include "plotter/drafton.h"
#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

// ---- the program's files -------------------------------------------------------

std::string gProgram;  // the program's path, as the fake module name gives it

// Copies gProgram into the caller's buffer and returns the length of the text that actually landed
// there, measured with strlen rather than taken from gProgram.
DWORD programFileName(HINSTANCE, char* buffer, DWORD size) {
  plat::copyText(buffer, size, gProgram.c_str());
  return static_cast<DWORD>(std::strlen(buffer));
}

// Answers every windows-folder query with length 0, so start-up sees no windows folder and the
// tests depend only on the temporary program folder.
DWORD noWindowsFolder(char*, DWORD) { return 0; }

// A program "Drafton.exe" in a folder of its own, whose settings file is
// "Drafton.ini" beside it; error boxes and prompts are captured.
class Shell : public ::testing::Test {
 protected:
  // Each test gets its own TempDir, so the program and its settings file sit in a fresh folder.
  // The whole ops table is saved before two of its entries are replaced, and the destructor puts
  // it back.
  Shell() : saved_(plat::ops()) {
    gProgram = dir.file("Drafton.exe");
    ini = dir.file("Drafton.ini");
    plat::ops().moduleFileName = programFileName;
    plat::ops().windowsFolder = noWindowsFolder;
  }
  // EndDrafton runs before the ops table is restored, so any platform call it makes still goes
  // through the test's replacements. state is still nullptr when the test never called start().
  ~Shell() override {
    EndDrafton(state);
    plat::ops() = saved_;
  }

  // The ASSERT here ends only this helper, not the calling test.
  void start() {
    state = StartDrafton(ThisModule());
    ASSERT_NE(state, nullptr);
  }

  // A missing section or key reads as "", the default passed here, so a test cannot tell an empty
  // value from an absent one.
  std::string setting(const char* section, const char* key) {
    char value[MAX_PATH] = "";
    plat::ops().getProfileString(section, key, "", value, sizeof value, ini.c_str());
    return value;
  }

  // A Quintar spectrum of 64 points from 500 to -500 Hz at 100.5 MHz
  // (about 5 to -5 ppm), a few peaks on a flat base.
  std::string spectrumFile() {
    // All 64 points start at 1.0 and four are raised into peaks, at indices 10, 30, 31 and 50. The
    // step is 1000.0 / 64 = 15.625 Hz per point, so the 64 points span the 1000 Hz from 500 to
    // -500.
    std::vector<float> values(64, 1.0f);
    values[10] = 40;
    values[30] = 100;
    values[31] = 60;
    values[50] = 20;
    std::string path = dir.file("spectrum.dat");
    qtest::writeBytes(path, gen::quintar(64, 100.5, 1000.0 / 64, 500, -500, values));
    return path;
  }

  qtest::TempDir dir;
  qtest::UiCapture ui;
  std::string ini;
  DRAFTONSTATE* state = nullptr;

 private:
  plat::Ops saved_;
};

// ---- start-up -----------------------------------------------------------------------------

// The settings file beside the program gives the decimal places of the
// dialogs and both layouts; the manual is the program's name with ".pdf";
// nothing is written.
TEST_F(Shell, StartUpReadsTheSettingsFileBesideTheProgram) {
  // The lines end in "\r\n", and the same text is compared byte for byte at the end of the test.
  const std::string text =
      "[GENERAL]\r\ndigits=5\r\nportable=1\r\n"
      "[SINGLE]\r\nCY=7\r\noutputpath=plot.ps\r\npen=40\r\n"
      "[MULTIPLE]\r\nOX=3.5\r\nCY=9\r\n";
  qtest::writeBytes(ini, text);
  start();
  // With portable=1 the settings path stays the file beside the program.
  EXPECT_EQ(std::string(state->settings.path), ini) << "a portable switch names no other file";
  EXPECT_EQ(std::string(state->help.path), dir.file("Drafton.pdf"));
  EXPECT_EQ(state->settings.owner, nullptr);
  EXPECT_EQ(state->digits, 5);
  EXPECT_EQ(state->single.trace.CY, 7);
  EXPECT_EQ(std::string(state->single.plot.outputpath), "plot.ps");
  // pen=40 in the file ends up as 12, the same value the pen scroll bar cannot go past.
  EXPECT_EQ(state->single.trace.pen, 12);
  // The single layout's layout file is the settings file it was read from.
  EXPECT_EQ(std::string(state->single.plot.layoutfile), ini);
  EXPECT_EQ(state->multiple.plot.OX, 3.5f);
  EXPECT_EQ(state->multiple.trace.CY, 9);
  // A fresh start asks for a new intensity scale on the first plot.
  EXPECT_EQ(state->rescale, 1);
  ASSERT_NE(state->spectrum, nullptr);
  // Reading the settings must leave the file's bytes untouched.
  EXPECT_EQ(qtest::readBytes(ini), text);
  EXPECT_TRUE(ui.boxes().empty());
}

// Without a settings file the layouts are the defaults and no file appears:
// it is made by the first save.
TEST_F(Shell, StartUpWithoutSettingsFileWritesNothing) {
  start();
  EXPECT_EQ(std::string(state->settings.path), ini);
  // These are the defaults when nothing is read: 3 decimal places, CY of 12 and the legend
  // "[ppm]".
  EXPECT_EQ(state->digits, 3);
  EXPECT_EQ(state->single.trace.CY, 12);
  EXPECT_EQ(std::string(state->single.axis.legend), "[ppm]");
  EXPECT_FALSE(qtest::fileExists(ini));
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(Shell, DecimalPlacesOfTheDialogs) {
  struct Case {
    const char* entry;
    int digits;
  };
  // "2.7" keeps only its integer part, 2. "100" is capped at kMostDigits, while "-2" is taken as
  // it stands. An empty entry falls back to the default of 3.
  const Case cases[] = {{"0", 0}, {"2.7", 2}, {"30", 30}, {"100", kMostDigits}, {"-2", -2}, {"", 3}};
  for (const Case& c : cases) {
    qtest::writeBytes(ini, std::string("[GENERAL]\r\ndigits=") + c.entry + "\r\n");
    // Each case starts and ends its own state, so no value carries over from the previous entry.
    DRAFTONSTATE* s = StartDrafton(ThisModule());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->digits, c.digits) << "digits=" << c.entry;
    EndDrafton(s);
  }
}

// ---- commands ----------------------------------------------------------------------------

// What the test's windows were asked, and how they answer.
struct Calls {
  // These count how often each window callback was called, so a test can check which dialogs a
  // command opened.
  int plotDialog = 0, logoDialog = 0, textDialog = 0, about = 0, close = 0;
  std::vector<std::string> help;  // destinations, "(none)" for none
  // All three dialogs return this value, so one switch makes every dialog accept or cancel.
  int answer = 1;                 // of the dialogs: 1 OK, 0 Cancel
  // When set, this runs inside the plot dialog before it answers, standing in for what a user
  // would type into it.
  void (*edit)(DRAFTONSTATE&) = nullptr;  // what the plot dialog changes
};
// This is global because DRAFTONUI holds plain function pointers, which cannot carry any context.
Calls gCalls;

// The edit is applied even when the answer is Cancel, so a cancelled run shows what the command
// does with a changed layout it was told to drop.
int plotDialog(HWND, DRAFTONSTATE& s) {
  ++gCalls.plotDialog;
  if (gCalls.edit) gCalls.edit(s);
  return gCalls.answer;
}
// The comma operator counts the call first and then returns the shared answer.
int logoDialog(HWND, DRAFTONSTATE&) { return ++gCalls.logoDialog, gCalls.answer; }
int textDialog(HWND, DRAFTONSTATE&) { return ++gCalls.textDialog, gCalls.answer; }
// A null destination is recorded as "(none)" so that it can sit in a vector of strings.
void help(HWND, const DRAFTONSTATE&, const char* d) { gCalls.help.push_back(d ? d : "(none)"); }
void about(HWND) { ++gCalls.about; }
void closeMain(HWND) { ++gCalls.close; }

// Aggregate initialisation is positional, so this order must follow the member order of DRAFTONUI.
const DRAFTONUI kUi = {plotDialog, logoDialog, textDialog, help, about, closeMain};

class ShellCommand : public Shell {
 protected:
  // gCalls is reset before start() so that no count or edit leaks in from an earlier test. The
  // output is a PostScript file in the test folder with append off, so a plot's output is judged
  // on its own.
  ShellCommand() {
    gCalls = Calls();
    start();
    ps = dir.file("plot.ps");
    plat::copyText(state->single.spectrum, sizeof state->single.spectrum, spectrumFile().c_str());
    plat::copyText(state->single.plot.outputpath, sizeof state->single.plot.outputpath, ps.c_str());
    state->single.plot.outputformat = PLOT_POSTSCRIPT;
    state->single.plot.append = 0;
  }

  // The window handle is null, and the command's result is returned so the test can check it.
  int run(UINT command) { return DraftonCommand(nullptr, *state, command, kUi); }

  std::string ps;
};

// In this test neither CM_PLOT_MULTIPLE nor the unknown commands 999 and 0 open a dialog or write
// a file, and each returns 0.
TEST_F(ShellCommand, MenuCommandsWithoutPlot) {
  EXPECT_EQ(run(CM_PLOT_MULTIPLE), 0);
  EXPECT_EQ(run(CM_EXIT), 0);
  EXPECT_EQ(gCalls.close, 1);
  EXPECT_EQ(run(CM_HELP_CONTENTS), 0);
  EXPECT_EQ(run(CM_HELP_SEARCH), 0);
  // Contents passes "CONTENTS" as the destination, while search passes null.
  EXPECT_EQ(gCalls.help, (std::vector<std::string>{"CONTENTS", "(none)"}));
  EXPECT_EQ(run(CM_ABOUT), 0);
  EXPECT_EQ(gCalls.about, 1);
  EXPECT_EQ(run(999), 0);
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(gCalls.plotDialog + gCalls.logoDialog + gCalls.textDialog, 0);
  EXPECT_EQ(gCalls.close, 1);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_FALSE(qtest::fileExists(ps));
}

// The first run cancels and the second accepts. Both runs go through the plot dialog, but only the
// accepted one writes ps.
TEST_F(ShellCommand, PlotAfterOkAndNothingAfterCancel) {
  gCalls.answer = 0;
  EXPECT_EQ(run(CM_PLOT_SINGLE), 0);
  EXPECT_EQ(gCalls.plotDialog, 1);
  EXPECT_FALSE(qtest::fileExists(ps)) << "a cancelled dialog plots nothing";
  EXPECT_TRUE(ui.boxes().empty());

  gCalls.answer = 1;
  EXPECT_EQ(run(CM_PLOT_SINGLE), 0);
  EXPECT_TRUE(ui.boxes().empty());
  const std::string page = qtest::readBytes(ps);
  // The page must begin with the 14-character PostScript header.
  EXPECT_EQ(page.compare(0, 14, "%!PS-Adobe-3.0"), 0);
  // "showpage\r\n" is exactly 10 characters, so this checks that the page ends with them.
  EXPECT_EQ(page.substr(page.size() - 10), "showpage\r\n");
}

// Every failure of a command is shown once, with the result and 117.
TEST_F(ShellCommand, FailuresAreReportedWithTheirMessage) {
  // Each case holds a name for the failure messages, the edit the plot dialog makes and the three
  // lines the single box must show.
  struct Case {
    const char* what;
    void (*edit)(DRAFTONSTATE&);
    std::vector<std::string> box;
  };
  const Case cases[] = {
      {"window beside the spectrum",
       [](DRAFTONSTATE& s) {
         // The spectrum spans about 5 to -5 ppm, so a window from 200 to 150 lies wholly outside
         // it.
         s.single.trace.F1 = 200;
         s.single.trace.F2 = 150;
       },
       {"Error: 78 - Code: 117", "The spectrum is outside the specified plot limits!",
        "Could not create output file!"}},
      {"equal limits", [](DRAFTONSTATE& s) { s.single.trace.F1 = s.single.trace.F2 = 3; },
       {"Error: 55 - Code: 117", "Plot limits F1,F2 are invalid!", "Could not create output file!"}},
      {"seconds on a spectrum", [](DRAFTONSTATE& s) { s.single.axis.units = UNITS_S; },
       {"Error: 51 - Code: 117", "Axis units are not compatible with spectrum type",
        "Could not create output file!"}},
      {"limits in the wrong order",
       [](DRAFTONSTATE& s) {
         // The test expects F1 above F2; this pair rises from -100 to 100 and is refused.
         s.single.trace.F1 = -100;
         s.single.trace.F2 = 100;
       },
       {"Error: 56 - Code: 117", "Some unspecified error occured!", "Could not create output file!"}},
  };
  for (const Case& c : cases) {
    // Each case starts from a default layout and then gets its spectrum and output path again, so
    // only the case's own edit differs from one case to the next.
    SetLayoutDefaults(&state->single);
    plat::copyText(state->single.spectrum, sizeof state->single.spectrum, dir.file("spectrum.dat").c_str());
    plat::copyText(state->single.plot.outputpath, sizeof state->single.plot.outputpath, ps.c_str());
    gCalls.edit = c.edit;
    ui.clear();
    // The command must fail, show exactly one box captioned with the program's file name, and
    // leave no output file behind.
    EXPECT_NE(run(CM_PLOT_SINGLE), 0) << c.what;
    ASSERT_EQ(ui.boxes().size(), 1u) << c.what;
    EXPECT_EQ(ui.boxes()[0].lines(), c.box) << c.what;
    EXPECT_EQ(ui.boxes()[0].caption, "Drafton.exe");
    EXPECT_FALSE(qtest::fileExists(ps)) << c.what;
  }
}

// A spectrum that cannot be read is reported by the loader, and the command
// reports that no plot was made.
TEST_F(ShellCommand, UnreadableSpectrum) {
  // none.dat is never written, so loading it fails.
  plat::copyText(state->single.spectrum, sizeof state->single.spectrum, dir.file("none.dat").c_str());
  EXPECT_EQ(run(CM_PLOT_SINGLE), 56);
  // Two boxes appear: the loader's own report comes first and the command's report follows as the
  // second.
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].lines(), (std::vector<std::string>{"Error: 56 - Code: 117",
                                                              "Some unspecified error occured!",
                                                              "Could not create output file!"}));
}

// The logo and text commands act on the PostScript page of the last plot.
TEST_F(ShellCommand, LogoAndTextOnThePageOfTheLastPlot) {
  // These three lines are the box shown whenever a command returns 56 in this test.
  const std::vector<std::string> failed = {"Error: 56 - Code: 117", "Some unspecified error occured!",
                                           "Could not create output file!"};
  // Before any plot the working copy is HPGL: no dialog is opened.
  EXPECT_EQ(run(CM_ADD_LOGO), 56);
  // No plot has run yet, so each command shows the failed box once and opens no dialog.
  EXPECT_EQ(run(CM_ADD_TEXT), 56);
  EXPECT_EQ(gCalls.logoDialog + gCalls.textDialog, 0);
  EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{failed, failed}));

  // Once this plot has run, the logo and text commands have a PostScript page to work on.
  ASSERT_EQ(run(CM_PLOT_SINGLE), 0);
  const std::string plot = qtest::readBytes(ps);
  ui.clear();
  // Cancelled placement dialogs change nothing and report 56.
  gCalls.answer = 0;
  // Cancelling the placement dialog returns 56 and shows the box, and the file stays byte for byte
  // the same as before.
  EXPECT_EQ(run(CM_ADD_LOGO), 56);
  EXPECT_EQ(run(CM_ADD_TEXT), 56);
  EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{failed, failed}));
  EXPECT_EQ(qtest::readBytes(ps), plot);

  ui.clear();
  gCalls.answer = 1;
  const std::string text = dir.file("note.txt");
  // The text file has two lines. Only "sample 1" is looked for in the page below.
  qtest::writeBytes(text, "NMR\r\nsample 1\r\n");
  plat::copyText(state->single.plot.textpath, sizeof state->single.plot.textpath, text.c_str());
  // The logo is added first and the text after it, both onto the same page.
  EXPECT_EQ(run(CM_ADD_LOGO), 0);
  EXPECT_EQ(run(CM_ADD_TEXT), 0);
  EXPECT_TRUE(ui.boxes().empty());
  const std::string page = qtest::readBytes(ps);
  // Everything before the old closing "showpage\r\n" (the last 10 bytes) must be unchanged. That
  // shows the logo and text are put in before the page's final showpage.
  EXPECT_EQ(page.compare(0, plot.size() - 10, plot, 0, plot.size() - 10), 0) << "the plot stays";
  EXPECT_NE(page.find("gsave\r\n"), std::string::npos);
  EXPECT_NE(page.find("(sample 1)show\r\n"), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 10), "showpage\r\n");

  // A page that another program wrote without "showpage" stays as it was.
  ui.clear();
  // This page has a valid header but no trailing showpage.
  qtest::writeBytes(ps, "%!PS-Adobe-3.0\r\nnewpath 1 1 moveto 2 2 lineto stroke\r\n");
  // The command returns 118, shows a single box and leaves the file unchanged.
  EXPECT_EQ(run(CM_ADD_LOGO), 118);
  EXPECT_EQ(ui.only().lines(), (std::vector<std::string>{"Error: 118 - Code: 117",
                                                         "The postscript file does not end with showpage!",
                                                         "Could not create output file!"}));
  EXPECT_EQ(qtest::readBytes(ps), "%!PS-Adobe-3.0\r\nnewpath 1 1 moveto 2 2 lineto stroke\r\n");

  // After an HPGL plot there is no page to decorate.
  ui.clear();
  // The plot still succeeds in HPGL, but afterwards the logo command returns 56 without opening
  // its dialog.
  state->single.plot.outputformat = PLOT_HPGL;
  ASSERT_EQ(run(CM_PLOT_SINGLE), 0);
  const int dialogs = gCalls.logoDialog;
  EXPECT_EQ(run(CM_ADD_LOGO), 56);
  EXPECT_EQ(gCalls.logoDialog, dialogs);
}

// The three entry points, each called with a null state, return 56.
TEST(ShellCommandEntry, MissingStateGives56) {
  EXPECT_EQ(PlotCommand(nullptr, nullptr), 56);
  EXPECT_EQ(LogoCommand(nullptr, nullptr, logoDialog), 56);
  EXPECT_EQ(TextCommand(nullptr, nullptr, textDialog), 56);
}

// ---- the plot dialog's controls -------------------------------------------------------

// Each numeric field edits its own layout field: a distinct value stored
// through every row lands where the row says.
TEST(PlotDialogRules, EveryFieldEditsItsLayoutField) {
  // Each row pairs a control with a reader that returns the layout field it should set, widened to
  // double.
  struct Case {
    int control;
    double (*read)(const LAYOUT&);
  };
  const Case cases[] = {
      {IDC_F1, [](const LAYOUT& l) -> double { return l.trace.F1; }},
      {IDC_F2, [](const LAYOUT& l) -> double { return l.trace.F2; }},
      {IDC_XOFFSET, [](const LAYOUT& l) -> double { return l.trace.xoffset; }},
      {IDC_YOFFSET, [](const LAYOUT& l) -> double { return l.trace.yoffset; }},
      {IDC_CX, [](const LAYOUT& l) -> double { return l.trace.CX; }},
      {IDC_CY, [](const LAYOUT& l) -> double { return l.trace.CY; }},
      {IDC_CYF1, [](const LAYOUT& l) -> double { return l.trace.cyf1; }},
      {IDC_CYF2, [](const LAYOUT& l) -> double { return l.trace.cyf2; }},
      {IDC_MAXY, [](const LAYOUT& l) -> double { return l.trace.MAXY; }},
      {IDC_SKIPPOINTS, [](const LAYOUT& l) -> double { return l.trace.skippoints; }},
      {IDC_SPACING, [](const LAYOUT& l) -> double { return l.trace.spacing; }},
      {IDC_RADIUS, [](const LAYOUT& l) -> double { return l.trace.radius; }},
      {IDC_AXIS_OFFSET, [](const LAYOUT& l) -> double { return l.axis.axisyoffset; }},
      {IDC_TICK_INCREMENT, [](const LAYOUT& l) -> double { return l.axis.tickincrement; }},
      {IDC_DIVISOR, [](const LAYOUT& l) -> double { return l.axis.divisor; }},
      {IDC_TICK_LENGTH, [](const LAYOUT& l) -> double { return l.axis.ticklength; }},
      {IDC_LABEL_INCREMENT, [](const LAYOUT& l) -> double { return l.axis.labelincrement; }},
      {IDC_TICK_SCALING, [](const LAYOUT& l) -> double { return l.axis.scaling; }},
      {IDC_DECIMALS, [](const LAYOUT& l) -> double { return l.axis.decimals; }},
      {IDC_LABEL_HEIGHT, [](const LAYOUT& l) -> double { return l.axis.labelheight; }},
      {IDC_LOGO_X, [](const LAYOUT& l) -> double { return l.plot.logox; }},
      {IDC_LOGO_Y, [](const LAYOUT& l) -> double { return l.plot.logoy; }},
      {IDC_LOGO_HEIGHT, [](const LAYOUT& l) -> double { return l.plot.logoheight; }},
      {IDC_TEXT_X, [](const LAYOUT& l) -> double { return l.plot.textx; }},
      {IDC_TEXT_Y, [](const LAYOUT& l) -> double { return l.plot.texty; }},
      {IDC_TEXT_SIZE, [](const LAYOUT& l) -> double { return l.plot.textsize; }},
  };
  // The three tables together must have exactly one row per case, so no table row can go untested.
  int plotCount = 0, logoCount = 0, textCount = 0;
  const DIALOGFIELD* plot = PlotDialogFields(&plotCount);
  const DIALOGFIELD* logo = LogoDialogFields(&logoCount);
  const DIALOGFIELD* text = TextDialogFields(&textCount);
  EXPECT_EQ(plotCount + logoCount + textCount, static_cast<int>(std::size(cases)));
  for (const Case& c : cases) {
    // A control is looked up in the plot table first, then the logo table, then the text table.
    const DIALOGFIELD* f = FindDialogField(plot, plotCount, c.control);
    if (!f) f = FindDialogField(logo, logoCount, c.control);
    if (!f) f = FindDialogField(text, textCount, c.control);
    ASSERT_NE(f, nullptr) << "control " << c.control;
    LAYOUT layout;
    SetLayoutDefaults(&layout);
    LAYOUT before = layout;
    // 77 is exactly representable in the int and float fields alike, so the EXPECT_EQ below
    // compares exactly.
    StoreDialogField(layout, *f, 77);
    EXPECT_EQ(c.read(layout), 77) << "control " << c.control;
    // Nothing else changes, apart from MAXY, which CY also sets.
    StoreDialogField(before, *f, 77);
    EXPECT_EQ(std::memcmp(&before, &layout, sizeof layout), 0) << "control " << c.control;
  }
}

// An accepted CY is also the upper plot limit.
TEST(PlotDialogRules, HeightAlsoSetsTheUpperLimit) {
  int n = 0;
  const DIALOGFIELD* rows = PlotDialogFields(&n);
  LAYOUT layout;
  SetLayoutDefaults(&layout);
  // Storing CY returns IDC_MAXY, the other control whose value changed, and MAXY takes the same
  // value. Storing MAXY returns 0 and leaves CY alone.
  EXPECT_EQ(StoreDialogField(layout, *FindDialogField(rows, n, IDC_CY), 5), IDC_MAXY);
  EXPECT_EQ(layout.trace.CY, 5);
  EXPECT_EQ(layout.trace.MAXY, 5);
  EXPECT_EQ(StoreDialogField(layout, *FindDialogField(rows, n, IDC_MAXY), 8), 0);
  EXPECT_EQ(layout.trace.CY, 5);
  // The spectrum field is not a numeric row of this table.
  EXPECT_EQ(FindDialogField(rows, n, IDC_SPECTRUM), nullptr);
}

// Only the spacing (0 to 127) and the radius (at least 0) have bounds.
TEST(PlotDialogRules, RangesOfTheFields) {
  struct Case {
    int control;
    double value;
    bool accepted;
  };
  // Spacing accepts 0 to 127 inclusive, and radius accepts anything at or above 0, however large.
  // The other fields listed take negative values, and zero where it is tried.
  const Case cases[] = {
      {IDC_SPACING, 0, true},       {IDC_SPACING, 127, true},    {IDC_SPACING, 128, false},
      {IDC_SPACING, 200, false},    {IDC_SPACING, -1, false},    {IDC_RADIUS, 0, true},
      {IDC_RADIUS, -0.001, false},  {IDC_RADIUS, 1e30, true},    {IDC_F1, -1e30, true},
      {IDC_SKIPPOINTS, -5, true},   {IDC_DECIMALS, -3, true},    {IDC_LABEL_INCREMENT, 0, true},
      {IDC_TICK_INCREMENT, 0, true}, {IDC_CY, -2, true},
  };
  int n = 0;
  const DIALOGFIELD* rows = PlotDialogFields(&n);
  for (const Case& c : cases) {
    const DIALOGFIELD* f = FindDialogField(rows, n, c.control);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(DialogFieldAccepts(*f, c.value), c.accepted) << c.control << " " << c.value;
  }
  int m = 0;
  // Every row of the logo and text tables must accept -1e6.
  for (const DIALOGFIELD* table : {LogoDialogFields(&m), TextDialogFields(&m)})
    for (int i = 0; i < m; ++i) EXPECT_TRUE(DialogFieldAccepts(table[i], -1e6)) << table[i].control;
}

TEST(PlotDialogRules, CheckBoxes) {
  DRAFTONSTATE s;
  struct Case {
    int control;
    int* (*field)(LAYOUT&);
    int checkedValue;
  };
  // checkedValue is the stored value that shows the box as checked. The axis box is the inverse of
  // suppress: checked when suppress is 0.
  const Case cases[] = {
      {IDC_UPDATEF1F2, [](LAYOUT& l) { return &l.plot.updatef1f2; }, 1},
      {IDC_APPEND, [](LAYOUT& l) { return &l.plot.append; }, 1},
      {IDC_ABSOLUTE, [](LAYOUT& l) { return &l.plot.absolute; }, 1},
      {IDC_ROTATE, [](LAYOUT& l) { return &l.plot.rotate; }, 1},
      {IDC_PLOT_AXIS, [](LAYOUT& l) { return &l.axis.suppress; }, 0},
      {IDC_HPGL_IW, [](LAYOUT& l) { return &l.plot.hpgliw; }, 1},
  };
  for (const Case& c : cases) {
    int& field = *c.field(s.single);
    field = c.checkedValue;
    // For the axis box, suppress 0 reads as checked (1). The toggle then sets suppress to 1 and
    // returns 0, the box's new state, and a second toggle puts both back.
    EXPECT_EQ(PlotDialogCheck(s.single, c.control), 1) << c.control;
    EXPECT_EQ(TogglePlotDialogCheck(s, c.control), 0) << c.control;
    EXPECT_EQ(field, 1 - c.checkedValue) << c.control;
    EXPECT_EQ(TogglePlotDialogCheck(s, c.control), 1) << c.control;
    EXPECT_EQ(field, c.checkedValue) << c.control;
    // With 5 stored, the ordinary boxes read as checked. The axis box reads as unchecked, because
    // any non-zero suppress counts as suppressing.
    field = 5;  // any non-zero value of a file counts as set
    EXPECT_EQ(PlotDialogCheck(s.single, c.control), c.checkedValue == 1 ? 1 : 0) << c.control;
  }
  // A control that is not a check box gives -1 from both calls.
  EXPECT_EQ(PlotDialogCheck(s.single, IDC_F1), -1);
  EXPECT_EQ(TogglePlotDialogCheck(s, IDC_HPGL), -1);
}

// Switching absolute intensity off makes the next plot compute a fresh
// scale, also when it is switched on again before that plot.
TEST(PlotDialogRules, AbsoluteModeOffAndOnAgainRescales) {
  // rescale starts at 0, which stands for a scale already fixed by a plot.
  DRAFTONSTATE s;
  s.single.plot.absolute = 1;
  s.rescale = 0;  // a plot fixed the scale
  EXPECT_EQ(TogglePlotDialogCheck(s, IDC_ABSOLUTE), 0);
  // Turning absolute intensity off sets rescale to 1, and turning it back on does not clear it
  // again.
  EXPECT_EQ(s.rescale, 1);
  EXPECT_EQ(TogglePlotDialogCheck(s, IDC_ABSOLUTE), 1);
  EXPECT_EQ(s.single.plot.absolute, 1);
  EXPECT_EQ(s.rescale, 1);
}

TEST(PlotDialogRules, RadioGroups) {
  struct Case {
    int control;
    int (*value)(const LAYOUT&);
    int expected;
  };
  // Each radio button stores its own value in its group's field, for example PostScript stores 1
  // in outputformat.
  const Case cases[] = {
      {IDC_HPGL, [](const LAYOUT& l) { return l.plot.outputformat; }, 0},
      {IDC_POSTSCRIPT, [](const LAYOUT& l) { return l.plot.outputformat; }, 1},
      {IDC_WMF, [](const LAYOUT& l) { return l.plot.outputformat; }, 2},
      {IDC_HIGHEST_IN_RANGE, [](const LAYOUT& l) { return l.trace.cyscaling; }, 1},
      {IDC_STRAIGHT_LINE, [](const LAYOUT& l) { return l.trace.maxyaction; }, 1},
      {IDC_ABSMAX, [](const LAYOUT& l) { return l.trace.skipmode; }, 2},
      {IDC_AVERAGE, [](const LAYOUT& l) { return l.trace.skipmode; }, 1},
      {IDC_UNITS_PTS, [](const LAYOUT& l) { return l.axis.units; }, 3},
      {IDC_UNITS_HZ, [](const LAYOUT& l) { return l.axis.units; }, 1},
  };
  LAYOUT layout;
  SetLayoutDefaults(&layout);
  for (const Case& c : cases) {
    EXPECT_TRUE(SelectPlotDialogRadio(layout, c.control));
    EXPECT_EQ(c.value(layout), c.expected) << c.control;
  }
  // IDC_ROTATE is not a radio button, so nothing is selected.
  EXPECT_FALSE(SelectPlotDialogRadio(layout, IDC_ROTATE));

  // The button to check: none for a value outside its group.
  int n = 0;
  // There are five groups. In each one, value v selects the control first + v, so the values run
  // from 0 to last - first.
  const DIALOGRADIOS* groups = PlotDialogRadios(&n);
  ASSERT_EQ(n, 5);
  for (int i = 0; i < n; ++i) {
    *groups[i].field(layout) = 1;
    // A value of 1 maps to the group's second control. One past the top of the range, or -1,
    // checks no button at all.
    EXPECT_EQ(CheckedPlotDialogRadio(layout, groups[i]), groups[i].first + 1);
    *groups[i].field(layout) = groups[i].last - groups[i].first + 1;
    EXPECT_EQ(CheckedPlotDialogRadio(layout, groups[i]), 0);
    *groups[i].field(layout) = -1;
    EXPECT_EQ(CheckedPlotDialogRadio(layout, groups[i]), 0);
  }
}

TEST(PlotDialogRules, ScrollBarsStayInTheirRanges) {
  struct Case {
    int bar;
    int* (*field)(LAYOUT&);
    int start, step, expected;
  };
  // Each selector returns the address of the int that its scroll bar moves.
  auto speed = [](LAYOUT& l) { return &l.plot.speed; };
  auto pen = [](LAYOUT& l) { return &l.trace.pen; };
  auto axisPen = [](LAYOUT& l) { return &l.axis.pen; };
  // Speed stays within 0 to 38 and both pens within 1 to 12. Values that start out of range are
  // pulled to the nearest end: 50 + 1 gives 38, and -9 + 1 gives 0.
  const Case cases[] = {
      {IDC_SPEED_SCROLL, speed, 10, 1, 11},    {IDC_SPEED_SCROLL, speed, 38, 1, 38},
      {IDC_SPEED_SCROLL, speed, 0, -1, 0},     {IDC_SPEED_SCROLL, speed, 50, 1, 38},
      {IDC_SPEED_SCROLL, speed, -9, 1, 0},     {IDC_PEN_SCROLL, pen, 12, 1, 12},
      {IDC_PEN_SCROLL, pen, 1, -1, 1},         {IDC_PEN_SCROLL, pen, 5, -1, 4},
      {IDC_AXIS_PEN_SCROLL, axisPen, 11, 1, 12}, {IDC_AXIS_PEN_SCROLL, axisPen, 1, -1, 1},
  };
  for (const Case& c : cases) {
    LAYOUT layout;
    SetLayoutDefaults(&layout);
    *c.field(layout) = c.start;
    EXPECT_EQ(ScrollPlotDialog(layout, c.bar, c.step), c.expected) << c.bar << " from " << c.start;
    EXPECT_EQ(*c.field(layout), c.expected);
  }
  LAYOUT layout;
  // A control that is not one of the scroll bars gives -1.
  EXPECT_EQ(ScrollPlotDialog(layout, IDC_SPEED, 1), -1);
}

TEST(PlotDialogRules, TitleNamesTheLayoutFile) {
  LAYOUT layout;
  SetLayoutDefaults(&layout);
  // The title buffer holds 100 bytes, so the title keeps at most 99 characters plus the
  // terminator.
  char title[100];
  PlotDialogTitle(layout, title, sizeof title);
  EXPECT_EQ(std::string(title), "Plot Layout: ");
  plat::copyText(layout.plot.layoutfile, sizeof layout.plot.layoutfile, "C:\\data\\single.ini");
  PlotDialogTitle(layout, title, sizeof title);
  EXPECT_EQ(std::string(title), "Plot Layout: C:\\data\\single.ini");
  // The long name has 3 + 200 + 4 = 207 characters. With the 13-character prefix that makes 220,
  // which is cut to the first 99.
  const std::string longName = "C:\\" + std::string(200, 'x') + ".ini";
  plat::copyText(layout.plot.layoutfile, sizeof layout.plot.layoutfile, longName.c_str());
  PlotDialogTitle(layout, title, sizeof title);
  EXPECT_EQ(std::string(title), ("Plot Layout: " + longName).substr(0, 99));
}

// ---- file choices -----------------------------------------------------------------------

// The requests of the file dialogs, answered from a queue.
struct Request {
  // This records what one file-dialog call asked for, with null strings stored as "".
  bool save;
  std::string title, filter, folder, defExt, file;
  bool mustExist, confirmOverwrite;
};
std::vector<Request> gRequests;
// Answers are used in order. An empty answer, or an empty queue, cancels the dialog.
std::vector<std::string> gAnswers;  // "" cancels

// Converts a list of strings joined by nulls and ended by an empty string into text joined by '|'
// with a trailing '|'. For example "TXT (*.txt)", "*.txt", "" becomes "TXT (*.txt)|*.txt|". A null
// list gives "".
std::string filterList(const char* f) {
  std::string out;
  if (!f) return out;
  while (*f) {
    out += f;
    out += '|';
    f += std::strlen(f) + 1;
  }
  return out;
}

// The request is recorded before the answer is written, so file holds the name the dialog started
// from. error is set to 0, so a cancel carries no error code.
BOOL answerFile(HWND, plat::FileChoice* c, DWORD* error) {
  gRequests.push_back({c->save != 0, c->title ? c->title : "", filterList(c->filter),
                       c->folder ? c->folder : "", c->defExt ? c->defExt : "", c->file,
                       c->mustExist != 0, c->confirmOverwrite != 0});
  *error = 0;
  if (gAnswers.empty() || gAnswers.front().empty()) {
    if (!gAnswers.empty()) gAnswers.erase(gAnswers.begin());
    return FALSE;
  }
  // The answer is copied within fileSize and then taken off the queue.
  plat::copyText(c->file, c->fileSize, gAnswers.front().c_str());
  gAnswers.erase(gAnswers.begin());
  return TRUE;
}

class ShellChoice : public Shell {
 protected:
  // The request log and the answer queue are cleared before each test, and every file dialog is
  // answered by answerFile.
  ShellChoice() {
    gRequests.clear();
    gAnswers.clear();
    plat::ui().chooseFile = answerFile;
  }
};

TEST_F(ShellChoice, OutputFile) {
  start();
  LAYOUT& l = state->single;
  // Without a name: the default extension "plt".
  gAnswers = {""};
  // With no output name the dialog opens with an empty name, the HPGL filter and "plt" as its
  // default extension. Cancelling returns 0 and leaves the path alone.
  EXPECT_EQ(ChooseOutputFile(nullptr, l), 0);
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_TRUE(gRequests[0].save);
  EXPECT_TRUE(gRequests[0].confirmOverwrite);
  EXPECT_EQ(gRequests[0].title, "Select Name of Output File");
  EXPECT_EQ(gRequests[0].filter, "HPGL (*.plt, *.hgl)|*.plt;*.hgl|All Files (*.*)|*.*|");
  EXPECT_EQ(gRequests[0].defExt, "plt");
  EXPECT_EQ(gRequests[0].file, "");
  EXPECT_EQ(std::string(l.plot.outputpath), "") << "cancelled";

  // With a name: its folder, the pattern of its extension, that extension.
  const std::string current = dir.file("plots") + "/out.ps";
  plat::copyText(l.plot.outputpath, sizeof l.plot.outputpath, current.c_str());
  gAnswers = {dir.file("new.ps")};
  EXPECT_EQ(ChooseOutputFile(nullptr, l), 1);
  ASSERT_EQ(gRequests.size(), 2u);
  EXPECT_EQ(gRequests[1].folder, dir.file("plots") + "/");
  EXPECT_EQ(gRequests[1].file, "*.ps");
  EXPECT_EQ(gRequests[1].defExt, "ps");
  EXPECT_EQ(std::string(l.plot.outputpath), dir.file("new.ps"));

  // A name without extension gives no default extension.
  plat::copyText(l.plot.outputpath, sizeof l.plot.outputpath, "plotfile");
  // "plotfile" has no folder and no extension, so the dialog starts in no folder with the pattern
  // "*" and no default extension.
  gAnswers = {""};
  EXPECT_EQ(ChooseOutputFile(nullptr, l), 0);
  EXPECT_EQ(gRequests[2].file, "*");
  EXPECT_EQ(gRequests[2].defExt, "");
  EXPECT_EQ(gRequests[2].folder, "");
  EXPECT_EQ(std::string(l.plot.outputpath), "plotfile");
}

// Load and Save of layouts and the text file: "Select Layout" and "Select
// Text File", opening in the folder of the spectrum last saved.
TEST_F(ShellChoice, LayoutsAndTextFile) {
  // The settings file gives a last spectrum path inside the "data" folder, which the load and save
  // dialogs open in.
  qtest::writeBytes(ini, "[SINGLE]\r\nlastpath=" + dir.file("data") + "/1r\r\nCY=6\r\n");
  start();
  const std::string layout = dir.file("mine.ini");
  qtest::writeBytes(layout, "[SINGLE]\r\nCY=4\r\nlegend=[Hz]\r\nabsolute=0\r\n");
  // Absolute intensity is on and the scale is fixed before the load. The loaded file sets
  // absolute=0, which must request a new scale.
  state->single.plot.absolute = 1;
  state->rescale = 0;

  gAnswers = {layout};
  EXPECT_EQ(LoadLayoutFromChoice(nullptr, *state), 1);
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_FALSE(gRequests[0].save);
  EXPECT_TRUE(gRequests[0].mustExist);
  EXPECT_EQ(gRequests[0].title, "Select Layout");
  EXPECT_EQ(gRequests[0].filter, "INI (*.ini)|*.ini|All Files (*.*)|*.*|");
  EXPECT_EQ(gRequests[0].folder, dir.file("data") + "/");
  // The load dialog's default extension is "1R", while the save dialog below uses "plt".
  EXPECT_EQ(gRequests[0].defExt, "1R");
  EXPECT_EQ(state->single.trace.CY, 4);
  EXPECT_EQ(std::string(state->single.axis.legend), "[Hz]");
  EXPECT_EQ(std::string(state->single.plot.layoutfile), layout);
  EXPECT_EQ(state->rescale, 1) << "the loaded layout switched absolute intensity off";

  const std::string saved = dir.file("saved.ini");
  state->single.trace.CX = 15;
  // The first save takes saved.ini and the second is cancelled.
  gAnswers = {saved, ""};
  EXPECT_EQ(SaveLayoutToChoice(nullptr, *state), 1);
  EXPECT_TRUE(gRequests[1].save);
  EXPECT_TRUE(gRequests[1].confirmOverwrite);
  EXPECT_EQ(gRequests[1].title, "Select Layout");
  EXPECT_EQ(gRequests[1].defExt, "plt");
  EXPECT_EQ(gRequests[1].folder, dir.file("data") + "/");
  // The saved layout is read back from saved.ini itself, and CX comes out as "15".
  char cx[16] = "";
  plat::ops().getProfileString("SINGLE", "CX", "", cx, sizeof cx, saved.c_str());
  EXPECT_EQ(std::string(cx), "15");
  EXPECT_EQ(std::string(state->single.plot.layoutfile), saved);
  EXPECT_EQ(SaveLayoutToChoice(nullptr, *state), 0) << "cancelled";

  gAnswers = {dir.file("note.txt")};
  EXPECT_EQ(ChooseTextFile(nullptr, *state), 1);
  // Index 3 is the text dialog: 0 was the load, 1 the first save and 2 the cancelled save.
  EXPECT_EQ(gRequests[3].title, "Select Text File");
  EXPECT_EQ(gRequests[3].filter, "TXT (*.txt)|*.txt|All Files (*.*)|*.*|");
  EXPECT_EQ(gRequests[3].defExt, "1R");
  EXPECT_TRUE(gRequests[3].mustExist);
  EXPECT_EQ(std::string(state->single.plot.textpath), dir.file("note.txt"));
  EXPECT_TRUE(ui.boxes().empty());
}

// "as Default" writes the program's settings file; the other sections stay.
TEST_F(ShellChoice, SaveAsDefault) {
  qtest::writeBytes(ini, "[GENERAL]\r\ndigits=2\r\n");
  start();
  state->single.trace.CY = 5;
  state->single.trace.MAXY = 5;
  // The path is moved away so the test can see that saving as default points it back at the file
  // beside the program.
  plat::copyText(state->settings.path, sizeof state->settings.path, "elsewhere.ini");
  EXPECT_EQ(SaveLayoutAsDefault(*state), 1);
  EXPECT_EQ(std::string(state->settings.path), ini);
  EXPECT_EQ(setting("SINGLE", "CY"), "5");
  EXPECT_EQ(setting("SINGLE", "MAXY"), "5");
  // The GENERAL section written before start-up survives the save.
  EXPECT_EQ(setting("GENERAL", "digits"), "2");
  EXPECT_TRUE(gRequests.empty());
}

// The spectrum comes from Convera's dialog, which starts from the current
// name; a cancelled dialog keeps it.
TEST_F(ShellChoice, SpectrumFile) {
  start();
  LAYOUT& l = state->single;
  // The current spectrum name sits in the "exp" folder, and the dialog's starting folder must
  // begin with that folder's path.
  const std::string current = dir.file("exp") + "/1r";
  plat::copyText(l.spectrum, sizeof l.spectrum, current.c_str());
  gAnswers = {""};
  EXPECT_EQ(ChooseSpectrumFile(nullptr, l), 0);
  EXPECT_EQ(std::string(l.spectrum), current);
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].title, "Open Spectrum");
  EXPECT_EQ(gRequests[0].folder.substr(0, dir.file("exp").size()), dir.file("exp"));
  // Only the first 31 characters of the filter are checked.
  EXPECT_EQ(gRequests[0].filter.substr(0, 31), "Bruker (*.1R, *.FID, *.TXT)|*.1");
  gAnswers = {dir.file("fid")};
  EXPECT_EQ(ChooseSpectrumFile(nullptr, l), 1);
  EXPECT_EQ(std::string(l.spectrum), dir.file("fid"));
  // No settings file existed at start-up, and choosing a spectrum still writes none.
  EXPECT_FALSE(qtest::fileExists(ini)) << "the plotter's choice remembers no folder";
}

// Without work memory every choice says so once and changes nothing.
TEST_F(ShellChoice, NoWorkMemory) {
  start();
  // This is the one box every choice must show when work memory runs out.
  const std::vector<std::string> box = {"Error: 119 - Code: 258", "Could not retrieve input file name!",
                                        "Cannot allocate memory!"};
  struct Case {
    const char* what;
    int (*run)(DRAFTONSTATE&);
  };
  const Case cases[] = {
      {"spectrum", [](DRAFTONSTATE& s) { return ChooseSpectrumFile(nullptr, s.single); }},
      {"output", [](DRAFTONSTATE& s) { return ChooseOutputFile(nullptr, s.single); }},
      {"load", [](DRAFTONSTATE& s) { return LoadLayoutFromChoice(nullptr, s); }},
      {"save", [](DRAFTONSTATE& s) { return SaveLayoutToChoice(nullptr, s); }},
      {"text", [](DRAFTONSTATE& s) { return ChooseTextFile(nullptr, s); }},
  };
  for (const Case& c : cases) {
    ui.clear();
    LAYOUT before = state->single;
    {
      // The FaultPlan lives only inside this block, so the fault is lifted before the checks and
      // before the next case.
      qtest::FaultPlan heap(qtest::kFaultHeap, 1);
      EXPECT_EQ(c.run(*state), 0) << c.what;
    }
    EXPECT_EQ(ui.shown(), (std::vector<std::vector<std::string>>{box})) << c.what;
    // The whole single layout must match byte for byte the copy taken before the call.
    EXPECT_EQ(std::memcmp(&before, &state->single, sizeof before), 0) << c.what;
  }
  // None of the five choices reaches a file dialog.
  EXPECT_TRUE(gRequests.empty());
}

}  // namespace
