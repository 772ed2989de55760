// The native twin of the session in which the Windows test drives
// Drafton.exe (drafton_program_win32.cpp): the same settings file, the same
// values stored as the dialogs store them, the same spectrum, through the
// program's command table. It keeps its page under the Windows test's name,
// so that the check after the Windows run compares the two pages byte for
// byte; here Ghostscript renders it at once.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "drafton_session.h"
#include "oracle.h"
#include "oracle_posix.h"
#include "plotter/drafton.h"
#include "support/capture.h"
#include "support/files.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

std::string gProgram, gSpectrum, gPage;

DWORD programFileName(HINSTANCE, char* buffer, DWORD size) {
  plat::copyText(buffer, size, gProgram.c_str());
  return static_cast<DWORD>(std::strlen(buffer));
}

// A typed text stored as the field of `control` stores it.
void type(LAYOUT& layout, const DIALOGFIELD* rows, int count, int control, const char* text) {
  const DIALOGFIELD* f = FindDialogField(rows, count, control);
  ASSERT_NE(f, nullptr);
  char buffer[80];
  plat::copyText(buffer, sizeof buffer, text);
  const double value = f->whole ? static_cast<double>(CVParseLong(buffer))
                                : static_cast<double>(static_cast<float>(CVParseDouble(buffer)));
  ASSERT_TRUE(DialogFieldAccepts(*f, value)) << text;
  StoreDialogField(layout, *f, value);
}

int plotDialog(HWND, DRAFTONSTATE& s) {
  int n = 0;
  const DIALOGFIELD* rows = PlotDialogFields(&n);
  type(s.single, rows, n, IDC_F1, session::kF1);
  type(s.single, rows, n, IDC_F2, session::kF2);
  type(s.single, rows, n, IDC_CY, session::kCY);
  EXPECT_FALSE(DialogFieldAccepts(*FindDialogField(rows, n, IDC_SPACING), 200));
  type(s.single, rows, n, IDC_SPACING, session::kSpacing);
  SelectPlotDialogRadio(s.single, IDC_POSTSCRIPT);
  plat::copyText(s.single.plot.outputpath, sizeof s.single.plot.outputpath, gPage.c_str());
  plat::copyText(s.single.spectrum, sizeof s.single.spectrum, gSpectrum.c_str());
  return 1;
}

int logoDialog(HWND, DRAFTONSTATE& s) {
  int n = 0;
  const DIALOGFIELD* rows = LogoDialogFields(&n);
  type(s.single, rows, n, IDC_LOGO_X, session::kLogoX);
  return 1;
}

int textDialog(HWND, DRAFTONSTATE&) { return 1; }
void help(HWND, const DRAFTONSTATE&, const char*) {}
void about(HWND) {}
void closeMain(HWND) {}

TEST(FileDialogDrafton, PlotTopSpinSpectrumWithLogoAndText) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  QTEST_REQUIRE_GHOSTSCRIPT();
  qtest::TempDir dir;
  qtest::UiCapture ui;
  const plat::Ops saved = plat::ops();
  gProgram = dir.file("Drafton.exe");
  gSpectrum = data + session::kSpectrum;
  gPage = dir.file("menthol.ps");
  const std::string ini = dir.file("Drafton.ini"), note = dir.file("note.txt");
  const std::string settings = session::settings(note);
  qtest::writeBytes(ini, settings);
  qtest::writeBytes(note, session::kNote);
  plat::ops().moduleFileName = programFileName;

  DRAFTONSTATE* state = StartDrafton(ThisModule());
  ASSERT_NE(state, nullptr);
  const DRAFTONUI program = {plotDialog, logoDialog, textDialog, help, about, closeMain};
  EXPECT_EQ(DraftonCommand(nullptr, *state, CM_ADD_LOGO, program), 56);
  EXPECT_EQ(DraftonCommand(nullptr, *state, CM_PLOT_SINGLE, program), 0);
  EXPECT_EQ(DraftonCommand(nullptr, *state, CM_ADD_LOGO, program), 0);
  EXPECT_EQ(DraftonCommand(nullptr, *state, CM_ADD_TEXT, program), 0);
  EXPECT_EQ(DraftonCommand(nullptr, *state, CM_EXIT, program), 0);
  EndDrafton(state);
  plat::ops() = saved;

  EXPECT_EQ(ui.boxes().size(), 1u) << "only the logo before any plot";
  EXPECT_TRUE(plottest::ghostscriptAccepts(gPage));
  EXPECT_EQ(qtest::readBytes(ini), settings);
}

}  // namespace
