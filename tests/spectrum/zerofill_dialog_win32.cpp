// The Zero Filling dialog as a real dialog, driven as a user would: the
// sizes shown, values typed and the field left, a refused value asked for
// again in the "WARNING !!" dialog, OK and Cancel, and the Help button, which
// calls Windows Help (a window of the help engine's class, made by the test,
// receives the request). Every test saves images of the dialogs it drives.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spectrum/spectrum.h"
#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/screenshot_win32.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

const int kSI = 120, kTD = 29, kHelp = 9;
const int kWarningPrompt = 888, kWarningValue = 11;
const char* const kTDPrompt =
    "The time domain size determines the number of points used in the FFT and cannot be "
    "increased!";
const char* const kSIPrompt =
    "The frequency domain size determines the size of the Fourier-transformed spectrum (complex "
    "points) and cannot be smaller than TD!";

// A complex FID of 1024 points holding 1, 2, 3, ... in both parts.
void holdFID(Spectrum& s) {
  ASSERT_EQ(s.Init(1, 1024, 100, 5000, -5000), 1);
  for (long i = 0; i < 1024; ++i) {
    s.SetRealInt(i, static_cast<float>(i + 1));
    s.SetImagInt(i, static_cast<float>(i + 1));
  }
  s.SetTD(1024);
  s.SetSpecFlag(SPF_PRESENT, 1);
  s.SetSpecFlag(SPF_FID, 1);
}

// Points 0..SI - 1 hold i + 1 below `td` and 0 from there on.
void expectZeroFilled(const Spectrum& s, long td) {
  for (long i = 0; i < s.GetSI(); ++i) {
    const float want = i < td ? static_cast<float>(i + 1) : 0.0f;
    if (s.GetRealInt(i) != want || s.GetImagInt(i) != want) {
      ADD_FAILURE() << "point " << i << " holds " << s.GetRealInt(i) << ", " << s.GetImagInt(i);
      return;
    }
  }
}

class DialogZeroFill : public ::testing::Test {
 protected:
  // The real dialog and the real "WARNING !!" dialog.
  DialogZeroFill() : scriptedAgain(plat::ui().askAgain) {
    plat::ui().askValue = plat::defaultUi().askValue;
    plat::ui().askAgain = plat::defaultUi().askAgain;
  }
  void TearDown() override {
    EXPECT_TRUE(driver.errors().empty()) << driver.errors().front();
    EXPECT_TRUE(driver.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui.boxes().empty()) << ui.boxes().front().text;
  }

  qtest::UiCapture ui;  // records error boxes; its answerers are replaced above
  decltype(plat::UiServices::askAgain) scriptedAgain;
  qtest::DialogDriver driver;
  Spectrum s;
};

// TD 2000 is more than the FID holds: asked again, 512 given. SI 100 is
// less than that TD: asked again, 2048 given. OK resizes and zero-fills.
TEST_F(DialogZeroFill, RefusedValuesAskedAgainThenOK) {
  holdFID(s);
  std::string caption, shownSI, shownTD, tdAgain, siAgain, tdRefused, siRefused, tdAfter, siAfter;
  RECT where{};
  bool icons = true;
  driver.expect("Zero Filling", [&](HWND d) {
    caption = qtest::windowText(d);
    shownSI = qtest::itemText(d, kSI);
    shownTD = qtest::itemText(d, kTD);
    GetWindowRect(d, &where);
    for (int button : {IDOK, IDCANCEL, kHelp})
      icons = icons && SendDlgItemMessageA(d, button, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
    qtest::saveScreenshot(d, "DialogZeroFill_opened");
    qtest::typeInto(d, kTD, "2000");
    qtest::sendKillFocus(d, kTD);  // refused: the re-entry dialog runs here
    tdAfter = qtest::itemText(d, kTD);
    qtest::typeInto(d, kSI, "100");
    qtest::sendKillFocus(d, kSI);
    siAfter = qtest::itemText(d, kSI);
    qtest::saveScreenshot(d, "DialogZeroFill_filled");
    qtest::press(d, IDOK);
  });
  driver.expect("WARNING !!", [&](HWND d) {
    tdAgain = qtest::itemText(d, kWarningPrompt);
    tdRefused = qtest::itemText(d, kWarningValue);
    qtest::saveScreenshot(d, "DialogZeroFill_warning_td");
    qtest::typeInto(d, kWarningValue, "512");
    qtest::press(d, IDOK);
  });
  driver.expect("WARNING !!", [&](HWND d) {
    siAgain = qtest::itemText(d, kWarningPrompt);
    siRefused = qtest::itemText(d, kWarningValue);
    qtest::saveScreenshot(d, "DialogZeroFill_warning_si");
    qtest::typeInto(d, kWarningValue, "2048");
    qtest::press(d, IDOK);
  });
  ASSERT_EQ(s.ZeroFill(nullptr, nullptr), 1);
  EXPECT_EQ(caption, "Zero Filling");
  EXPECT_EQ(shownSI, "1024");
  EXPECT_EQ(shownTD, "1024");
  EXPECT_TRUE(icons) << "a button without its icon";
  EXPECT_EQ(where.left, (GetSystemMetrics(SM_CXSCREEN) - (where.right - where.left)) / 2);
  EXPECT_EQ(where.top, (GetSystemMetrics(SM_CYSCREEN) - (where.bottom - where.top)) / 2);
  EXPECT_EQ(tdAgain, kTDPrompt);
  EXPECT_EQ(tdRefused, "2000");
  EXPECT_EQ(tdAfter, "512");
  EXPECT_EQ(siAgain, kSIPrompt);
  EXPECT_EQ(siRefused, "100");
  EXPECT_EQ(siAfter, "2048");
  EXPECT_EQ(s.GetSI(), 2048);
  EXPECT_EQ(s.GetTD(), 512);
  expectZeroFilled(s, 512);
  EXPECT_EQ(s.GetSpecFlag(SPF_STALE), 1);
}

// What the object holds after an edit and the button that ends the dialog:
// values typed and confirmed with OK at once, without leaving a field, are
// taken; Cancel changes nothing, whatever was typed or stored in a field.
TEST_F(DialogZeroFill, EditsAndTheButtonThatEnds) {
  struct Case {
    const char* name;
    const char* si;  // typed, or null
    const char* td;
    bool leaveFields;
    int button;
    int result;
    long wantSI, wantTD;
  };
  const Case cases[] = {
      {"OK at once", "4096", "300", false, IDOK, 1, 4096, 300},
      {"OK after leaving the fields", "64K", "1k", true, IDOK, 1, 65536, 1024},
      {"OK without an edit", nullptr, nullptr, false, IDOK, 1, 1024, 1024},
      {"Cancel with stored edits", "4096", "300", true, IDCANCEL, 0, 1024, 1024},
      {"Cancel with a refused edit typed", "4096", "9999", false, IDCANCEL, 0, 1024, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spectrum fid;
    holdFID(fid);
    driver.expect("Zero Filling", [&](HWND d) {
      if (c.si) qtest::typeInto(d, kSI, c.si);
      if (c.leaveFields && c.si) qtest::sendKillFocus(d, kSI);
      if (c.td) qtest::typeInto(d, kTD, c.td);
      if (c.leaveFields && c.td) qtest::sendKillFocus(d, kTD);
      qtest::press(d, c.button);
    });
    EXPECT_EQ(fid.ZeroFill(nullptr, nullptr), c.result);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(fid.GetSI(), c.wantSI);
    EXPECT_EQ(fid.GetTD(), c.wantTD);
    expectZeroFilled(fid, c.wantTD);
  }
}

// Should the re-entry prompt itself fail, the refused field is left holding
// 0; OK then changes nothing rather than zeroing the whole FID.
TEST_F(DialogZeroFill, FailedReentryPromptChangesNothing) {
  holdFID(s);
  plat::ui().askAgain = scriptedAgain;  // answers nothing: the prompt fails
  std::string after;
  driver.expect("Zero Filling", [&](HWND d) {
    qtest::typeInto(d, kTD, "2000");
    qtest::sendKillFocus(d, kTD);
    after = qtest::itemText(d, kTD);
    qtest::press(d, IDOK);
  });
  EXPECT_EQ(s.ZeroFill(nullptr, nullptr), 0);
  EXPECT_EQ(after, "0");
  EXPECT_EQ(ui.unexpected, 1);
  EXPECT_EQ(s.GetSI(), 1024);
  EXPECT_EQ(s.GetTD(), 1024);
  expectZeroFilled(s, 1024);
}

// ---- Help: Windows Help at topic 111 ------------------------------------------------------------

// A window of Windows Help's class: WinHelp hands its request to the first
// window of that class it finds, so the help engine is never started.
class HelpEngine {
 public:
  HelpEngine() {
    current_ = this;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MS_WINHELP";
    RegisterClassA(&wc);
    window_ = CreateWindowA("MS_WINHELP", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            wc.hInstance, nullptr);
  }
  ~HelpEngine() {
    DestroyWindow(window_);
    current_ = nullptr;
  }
  HelpEngine(const HelpEngine&) = delete;
  HelpEngine& operator=(const HelpEngine&) = delete;

  struct Request {
    HWND owner;
    std::string bytes;  // the request record as sent
  };
  std::vector<Request> requests;

 private:
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_COPYDATA && current_) {
      auto* data = reinterpret_cast<COPYDATASTRUCT*>(lp);
      current_->requests.push_back(
          {reinterpret_cast<HWND>(wp),
           std::string(static_cast<const char*>(data->lpData), data->cbData)});
      return TRUE;
    }
    return DefWindowProcA(h, m, wp, lp);
  }
  static HelpEngine* current_;
  HWND window_ = nullptr;
};

HelpEngine* HelpEngine::current_ = nullptr;

// The request record of Windows Help: its size, the command and its data,
// and the offset of the file name (WORD, WORD, LONG, LONG, WORD, WORD).
struct HelpRequest {
  WORD size, command;
  LONG data, reserved;
  WORD fileOffset, dataOffset;
};

TEST_F(DialogZeroFill, HelpOpensTopic111OfTheHelpFile) {
  holdFID(s);
  HelpEngine engine;
  HWND owner = GetDesktopWindow();
  QVHELPINFO help{owner, "C:\\quintar\\viewer.hlp"};
  std::size_t whileOpen = 99;
  driver.expect("Zero Filling", [&](HWND d) {
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(kHelp, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(d, kHelp)));
    whileOpen = engine.requests.size();
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(s.ZeroFill(nullptr, &help), 0);
  EXPECT_EQ(whileOpen, 1u) << "the dialog stays open after Help";
  ASSERT_EQ(engine.requests.size(), 1u);
  const HelpEngine::Request& r = engine.requests[0];
  EXPECT_EQ(r.owner, owner);
  ASSERT_GE(r.bytes.size(), sizeof(HelpRequest));
  HelpRequest head;
  std::memcpy(&head, r.bytes.data(), sizeof head);
  EXPECT_EQ(head.command, HELP_CONTEXT);
  EXPECT_EQ(head.data, 111);
  ASSERT_LT(head.fileOffset, r.bytes.size());
  EXPECT_EQ(std::string(r.bytes.c_str() + head.fileOffset), help.path);
}

TEST_F(DialogZeroFill, HelpWithoutAHelpFileDoesNothing) {
  holdFID(s);
  HelpEngine engine;
  QVHELPINFO empty{GetDesktopWindow(), ""};
  QVHELPINFO* records[] = {nullptr, &empty};
  for (QVHELPINFO* help : records) {
    driver.expect("Zero Filling", [&](HWND d) {
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(kHelp, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(d, kHelp)));
      qtest::press(d, IDOK);
    });
    EXPECT_EQ(s.ZeroFill(nullptr, help), 1);
  }
  EXPECT_TRUE(engine.requests.empty());
}

// The button images are the dialog's own: released when it closes.
TEST_F(DialogZeroFill, IconsReleasedOnClose) {
  holdFID(s);
  std::vector<HICON> icons;
  driver.expect("Zero Filling", [&](HWND d) {
    for (int button : {IDOK, IDCANCEL, kHelp})
      icons.push_back(reinterpret_cast<HICON>(
          SendDlgItemMessageA(d, button, BM_GETIMAGE, IMAGE_ICON, 0)));
    qtest::press(d, IDCANCEL);
  });
  EXPECT_EQ(s.ZeroFill(nullptr, nullptr), 0);
  ASSERT_EQ(icons.size(), 3u);
  for (HICON icon : icons) {
    ICONINFO info{};
    EXPECT_FALSE(GetIconInfo(icon, &info)) << "an icon still alive";
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
}

}  // namespace
