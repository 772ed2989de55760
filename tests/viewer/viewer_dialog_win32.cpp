// Quintar View driven as a user works with it: the frame made in the test's
// process, its menu commands sent as the menu sends them, the real file
// dialogs and the display dialogs answered by a scripted user. A real
// TopSpin FID is opened, transformed, phased, broadened, zoomed and
// scrolled, saved as an experiment, closed and restored; a second display
// is opened beside it. Every state of the frame is saved as an image.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "resources/viewer/viewer_res.h"
#include "support/dialog_driver_win32.h"
#include "support/file_dialog_win32.h"
#include "support/files.h"
#include "support/screenshot_win32.h"
#include "viewer/viewer.h"
#include "winutil/platform/platform.h"

namespace {

std::string fullPath(const std::string& path) {
  char full[MAX_PATH] = "";
  GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  return full;
}

void pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

std::vector<float> realPoints(Spectrum& s) {
  std::vector<float> v(static_cast<std::size_t>(s.GetSI()));
  for (long i = 0; i < s.GetSI(); ++i) v[static_cast<std::size_t>(i)] = s.GetRealInt(i);
  return v;
}

std::vector<float> imaginaryPoints(Spectrum& s) {
  std::vector<float> v(static_cast<std::size_t>(s.GetSI()));
  for (long i = 0; i < s.GetSI(); ++i) v[static_cast<std::size_t>(i)] = s.GetImagInt(i);
  return v;
}

class DialogViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui().chooseFile = plat::defaultUi().chooseFile;  // the real file dialogs
    ini = dir.file("QuintarView.ini");
    frame = CreateViewerFrame(GetModuleHandleA(nullptr), SW_SHOWNORMAL, ini.c_str());
    ASSERT_NE(frame, nullptr);
    state = ViewerStateOf(frame);
    ASSERT_NE(state, nullptr);
    pump();
  }
  void TearDown() override {
    if (IsWindow(frame)) DestroyWindow(frame);
    pump();
  }

  // The image of the frame as it is now.
  void shot(const std::string& name) {
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump();
    qtest::saveScreenshot(frame, "DialogViewer_" + name);
  }

  // Chooses `path` in the file dialog that the command opens.
  int commandWithFile(UINT command, const std::string& path, const std::string& image) {
    driver.expect("", [&, path, image](HWND d) {
      SetDlgItemTextA(d, qtest::fileNameField(d), path.c_str());
      if (!image.empty()) qtest::saveScreenshot(d, "DialogViewer_" + image);
      qtest::press(d, IDOK);
    });
    return ViewerCommand(*state, command);
  }

  DDisplay* active() { return GetDisplay(ActiveDisplayWindow(*state)); }

  qtest::TempDir dir;
  qtest::DialogDriver driver;
  std::string ini;
  HWND frame = nullptr;
  VIEWERSTATE* state = nullptr;
};

TEST_F(DialogViewer, OpenTransformZoomSaveAndRestoreAnExperiment) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  const std::string fid = fullPath(data + "/bruker/npm-nmredata-data-test-menthol/10/fid");
  shot("empty");

  // Open the FID into the display.
  ASSERT_EQ(commandWithFile(CM_OPEN_SPECTRUM, fid, "open_spectrum"), 1);
  HWND w = ActiveDisplayWindow(*state);
  DDisplay* d = active();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->exp.GetSpecFlag(SPF_FID));
  EXPECT_TRUE(d->IsSpectrumPresent(w));
  EXPECT_EQ(d->xUnits, 3) << "an FID is shown against time";
  shot("fid");

  // Fourier transform and phase it: a spectrum of 500 MHz protons.
  ASSERT_EQ(ViewerCommand(*state, CM_FOURIER), 1);
  EXPECT_FALSE(d->exp.GetSpecFlag(SPF_FID));
  EXPECT_EQ(d->xUnits, 1) << "a spectrum is shown in ppm";
  ASSERT_EQ(ViewerCommand(*state, CM_AUTOPHASE), 1);
  shot("spectrum");
  EXPECT_NEAR(d->exp.GetSF(), 500.13f, 0.01f);

  // Broaden by 1 Hz Lorentzian in the convolution dialog.
  driver.expect("Convolution Parameters", [&](HWND dlg) {
    qtest::saveScreenshot(dlg, "DialogViewer_broaden");
    qtest::press(dlg, IDOK);
  });
  EXPECT_EQ(ViewerCommand(*state, CM_BROADEN), 1);
  EXPECT_TRUE(driver.done());

  // Zoom in twice and scroll one line towards the low frequencies.
  const float width = d->disxhi - d->disxlo;
  ASSERT_EQ(ViewerCommand(*state, CM_EXPAND), 1);
  ASSERT_EQ(ViewerCommand(*state, CM_EXPAND), 1);
  EXPECT_NEAR(d->disxhi - d->disxlo, width / 4, width * 1e-4f);
  const float hi = d->disxhi;
  SendMessageA(w, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_NEAR(d->disxhi, hi - width / 40, width * 1e-4f);
  EXPECT_GT(GetScrollPos(w, SB_HORZ), 0);
  ASSERT_EQ(ViewerCommand(*state, CM_MULTIPLY), 1);
  shot("zoomed");

  // Save the experiment, remember what the display shows, close it.
  const std::string experiment = dir.file("menthol.xml");
  ASSERT_EQ(commandWithFile(CM_SAVE_EXPERIMENT, experiment, "save_experiment"), 1);
  ASSERT_TRUE(qtest::fileExists(experiment));
  const std::vector<float> points = realPoints(d->exp);
  const std::vector<float> imaginary = imaginaryPoints(d->exp);
  const float limits[8] = {d->datxhi, d->datxlo, d->datyhi, d->datylo,
                           d->disxhi, d->disxlo, d->disyhi, d->disylo};
  char title[64];
  GetWindowTextA(w, title, sizeof title);
  ASSERT_EQ(ViewerCommand(*state, CM_CLOSE_DISPLAY), 1);
  EXPECT_EQ(ActiveDisplayWindow(*state), nullptr);
  shot("closed");

  // Reopen: the same spectrum, the same view.
  ASSERT_EQ(commandWithFile(CM_OPEN_EXPERIMENT, experiment, "open_experiment"), 1);
  w = ActiveDisplayWindow(*state);
  d = active();
  ASSERT_NE(d, nullptr);
  // The document keeps six decimals of each point.
  const std::vector<float> back = realPoints(d->exp);
  ASSERT_EQ(back.size(), points.size());
  const std::vector<float> backImaginary = imaginaryPoints(d->exp);
  for (std::size_t i = 0; i < points.size(); ++i) {
    ASSERT_NEAR(back[i], points[i], std::fabs(points[i]) * 1e-6f + 1e-6f) << "point " << i;
    ASSERT_NEAR(backImaginary[i], imaginary[i], std::fabs(imaginary[i]) * 1e-6f + 1e-6f) << "point " << i;
  }
  const float restored[8] = {d->datxhi, d->datxlo, d->datyhi, d->datylo,
                             d->disxhi, d->disxlo, d->disyhi, d->disylo};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(restored[i], limits[i], std::fabs(limits[i]) * 1e-5f + 1e-5f) << i;
  char again[64];
  GetWindowTextA(w, again, sizeof again);
  EXPECT_STREQ(again, title);
  shot("restored");

  // A second display with another data set, tiled beside the first.
  ASSERT_EQ(ViewerCommand(*state, CM_NEW_DISPLAY), 1);
  const std::string second = fullPath(data + "/bruker/npm-bruker-data-test-1.0.0/cyclosporin_1h/1/pdata/1/1r");
  ASSERT_EQ(commandWithFile(CM_OPEN_SPECTRUM, second, ""), 1);
  ASSERT_EQ(ViewerCommand(*state, CM_TILE), 1);
  shot("two_displays");
  EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
}

// A file opened by name (as when dropped on a display), transformed, then
// reverted to the file: the FID again, shown against time.
TEST_F(DialogViewer, RevertToTheFile) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  const std::string fid = fullPath(data + "/bruker/npm-bruker-data-test-1.0.0/cyclosporin_1h/1/fid");
  HWND w = ActiveDisplayWindow(*state);
  ASSERT_EQ(OpenSpectrumFile(*state, w, fid.c_str()), 1);
  DDisplay* d = active();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(qtest::windowText(w), "SF: 500.130 MHz");
  const std::vector<float> original = realPoints(d->exp);
  ASSERT_EQ(ViewerCommand(*state, CM_FOURIER), 1);
  ASSERT_FALSE(d->exp.GetSpecFlag(SPF_FID));
  ASSERT_EQ(ViewerCommand(*state, CM_REVERT), 1);
  EXPECT_TRUE(d->exp.GetSpecFlag(SPF_FID));
  EXPECT_EQ(realPoints(d->exp), original);
  EXPECT_EQ(d->xUnits, 3);
  shot("reverted");
}

TEST_F(DialogViewer, AboutBox) {
  std::string caption;
  driver.expect("", [&](HWND d) {
    caption = qtest::windowText(d);
    qtest::saveScreenshot(d, "DialogViewer_about");
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(ViewerCommand(*state, CM_VIEWER_ABOUT), 1);
  EXPECT_EQ(caption, "About Quintar View");
}

TEST_F(DialogViewer, ExperimentWithoutDisplaysChangesNothing) {
  const std::string bad = dir.file("empty.xml");
  qtest::writeBytes(bad, "<?xml version=\"1.0\"?>\r\n<experiment>\r\n</experiment>\r\n");
  HWND before = ActiveDisplayWindow(*state);
  std::string message;
  driver.expect("", [&](HWND box) {
    message = qtest::boxMessage(box);
    qtest::press(box, IDOK);
  });
  EXPECT_EQ(OpenExperiment(*state, bad.c_str()), 0);
  EXPECT_NE(message.find("The document holds no display."), std::string::npos) << message;
  EXPECT_EQ(ActiveDisplayWindow(*state), before);
}

// The Tools menu opens the nuclear-properties dialogs at the field of the
// active display: the field at which its nucleus resonates at its SF, or
// 2.34867 T (protons at 100 MHz) while the display has no nucleus.
TEST_F(DialogViewer, ToolsMenuOpensTheNuclearPropertiesAtTheDisplaysField) {
  std::string caption, plainField, protonField, tableField;
  HWND owner = nullptr;
  driver.expect("Periodic System of Elements", [&](HWND d) {
    caption = qtest::windowText(d);
    plainField = qtest::itemText(d, 109);
    owner = GetParent(d);
    qtest::saveScreenshot(d, "DialogViewer_periodic_system");
    qtest::press(d, 2);
  });
  // Chosen in the menu as a user does.
  char item[64] = "";
  GetMenuStringA(GetMenu(frame), CM_PERIODIC_SYSTEM, item, sizeof item, MF_BYCOMMAND);
  EXPECT_STREQ(item, "&Periodic System...");
  SendMessageA(frame, WM_COMMAND, MAKEWPARAM(CM_PERIODIC_SYSTEM, 0), 0);
  EXPECT_EQ(caption, "Periodic System of Elements");
  EXPECT_EQ(plainField, "2.348670");
  EXPECT_EQ(owner, frame);

  DDisplay* d = active();
  ASSERT_NE(d, nullptr);
  d->nucleus = 1;  // H-1
  d->sf = 400.13f;
  driver.expect("Nuclear Properties", [&](HWND dlg) {
    tableField = qtest::itemText(dlg, 109);
    qtest::press(dlg, 2);
  });
  EXPECT_EQ(ViewerCommand(*state, CM_NUCLEAR_PROPERTIES), 1);
  EXPECT_EQ(tableField.substr(0, 6), "9.3976");
  driver.expect("Calculate Dipolar Coupling Constant", [&](HWND dlg) { qtest::press(dlg, 110); });
  EXPECT_EQ(ViewerCommand(*state, CM_DIPOLAR_COUPLING), 1);
}

}  // namespace
