// The progress gauge and the message window as real windows: a computation
// that pumps messages while the gauge shows its progress, cancelled by the
// mouse, by the keyboard or by the program; the bar's colours; the gauge's
// refusals; and the message window. Each window is saved as an image.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "support/dialog_driver_win32.h"
#include "support/screenshot_win32.h"
#include "winutil/winkit.h"

namespace {

const COLORREF kDarkBlue = RGB(0, 0, 160);
const int kText = 888, kBar = 103;

LRESULT CALLBACK plainWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

HWND makeOwner() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = plainWindow;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "QuintarGaugeOwner";
    RegisterClassA(&cls);
    registered = true;
  }
  HWND w = CreateWindowA("QuintarGaugeOwner", "Owner", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200,
                         nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  return w;
}

bool centred(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
         r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
}

// Lets the window paint what is pending.
void settle(HWND w) {
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  DWORD until = GetTickCount() + 60;
  MSG msg;
  while (GetTickCount() < until) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    Sleep(5);
  }
}

class DialogGauge : public ::testing::Test {
 protected:
  DialogGauge() : owner_(makeOwner()) {}
  ~DialogGauge() override {
    if (IsWindow(gauge_)) DestroyWindow(gauge_);
    DestroyWindow(owner_);
  }
  HWND open(const char* title, const char* text) {
    record_ = GAUGEINFO{};
    record_.owner = owner_;
    record_.cancelled = 5;
    record_.title = title;
    record_.text = text;
    gauge_ = CVGetGauge(&record_);
    return gauge_;
  }
  HWND owner_;
  HWND gauge_ = nullptr;
  GAUGEINFO record_{};
};

// How the user (or the program) cancels.
void clickCancel(HWND gauge) {
  HWND button = GetDlgItem(gauge, IDCANCEL);
  RECT r;
  GetClientRect(button, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageA(button, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(button, WM_LBUTTONUP, 0, at);
}
void pressEscape(HWND gauge) {
  HWND button = GetDlgItem(gauge, IDCANCEL);
  PostMessageA(button, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(button, WM_KEYUP, VK_ESCAPE, 0);
}
void programCancels(HWND gauge) { SendMessageA(gauge, WM_COMMAND, CV_GAUGE_CANCEL, 0); }

// A computation of 100 steps that reports each step, pumps the messages and
// stops once `cancelled` is 1; cancelled at step 60.
TEST_F(DialogGauge, PumpingComputationEndsOnCancel) {
  const struct {
    const char* how;
    void (*cancel)(HWND);
  } ways[] = {{"Cancel clicked", clickCancel},
              {"Escape pressed", pressEscape},
              {"command 2", programCancels}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    ASSERT_NE(open("Fourier transform", "Transforming the spectrum"), nullptr);
    EXPECT_EQ(record_.cancelled, 0);
    EXPECT_FALSE(IsWindowEnabled(owner_));
    EXPECT_EQ(qtest::windowText(gauge_), "Fourier transform");
    EXPECT_EQ(qtest::itemText(gauge_, kText), "Transforming the spectrum");
    EXPECT_TRUE(centred(gauge_));
    EXPECT_NE(SendDlgItemMessageA(gauge_, IDCANCEL, BM_GETIMAGE, IMAGE_ICON, 0), 0);
    UINT close = GetMenuState(GetSystemMenu(gauge_, FALSE), SC_CLOSE, MF_BYCOMMAND);
    EXPECT_NE(close & MF_GRAYED, 0u) << "the Close item is not greyed";
    int step = 0;
    for (; step < 100 && !record_.cancelled; ++step) {
      SendMessageA(gauge_, WM_COMMAND, MAKEWPARAM(CV_GAUGE_PERCENT, step), 0);
      if (step == 40 && way.cancel == clickCancel) {
        record_.text = "Half way";
        SendMessageA(gauge_, WM_COMMAND, CV_GAUGE_TEXT, 0);
        qtest::saveScreenshot(gauge_, "DialogGauge_40");
      }
      if (step == 60) way.cancel(gauge_);
      EXPECT_EQ(CVPumpGaugeMessages(gauge_), 1);
    }
    EXPECT_EQ(step, 61);
    EXPECT_EQ(record_.cancelled, 1);
    EXPECT_EQ(record_.percent, 60);
    EXPECT_TRUE(IsWindowEnabled(owner_));
    EXPECT_FALSE(IsWindow(gauge_));
    EXPECT_EQ(CVPumpGaugeMessages(gauge_), 1);
  }
}

// The bar: dark blue from its left end up to the split point, the button
// face beyond; 250 shows as a full bar, 0 as an empty one. The label at the
// centre is left out of the samples.
TEST_F(DialogGauge, BarColoursFollowThePercentage) {
  ASSERT_NE(open(nullptr, nullptr), nullptr);
  EXPECT_EQ(qtest::windowText(gauge_), "Gauge");
  EXPECT_EQ(qtest::itemText(gauge_, kText), "");
  // The bar lies one pixel inside its frame.
  HWND frame = GetDlgItem(gauge_, kBar);
  RECT f;
  GetClientRect(frame, &f);
  MapWindowPoints(frame, gauge_, reinterpret_cast<POINT*>(&f), 2);
  const RECT bar = record_.bar;
  EXPECT_EQ(bar.left, f.left + 1);
  EXPECT_EQ(bar.top, f.top + 1);
  EXPECT_EQ(bar.right, f.right - 1);
  EXPECT_EQ(bar.bottom, f.bottom - 1);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  struct Case {
    int percent;
    COLORREF left, quarter, right;  // at the left end, a quarter of the way, the right end
  };
  const Case cases[] = {{0, face, face, face},
                        {10, kDarkBlue, face, face},
                        {50, kDarkBlue, kDarkBlue, face},
                        {100, kDarkBlue, kDarkBlue, kDarkBlue},
                        {250, kDarkBlue, kDarkBlue, kDarkBlue}};
  const int y = (bar.top + bar.bottom) / 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    SendMessageA(gauge_, WM_COMMAND, MAKEWPARAM(CV_GAUGE_PERCENT, c.percent), 0);
    settle(gauge_);
    if (c.percent == 250) qtest::saveScreenshot(gauge_, "DialogGauge_250");
    if (c.percent == 0) qtest::saveScreenshot(gauge_, "DialogGauge_0");
    HDC dc = GetDC(gauge_);
    EXPECT_EQ(GetPixel(dc, bar.left + 1, y), c.left);
    EXPECT_EQ(GetPixel(dc, bar.left + (bar.right - bar.left) / 4, y), c.quarter);
    EXPECT_EQ(GetPixel(dc, bar.right - 2, y), c.right);
    ReleaseDC(gauge_, dc);
  }
  // A negative percentage written into the record shows as 0.
  record_.percent = -5;
  settle(gauge_);
  HDC dc = GetDC(gauge_);
  EXPECT_EQ(GetPixel(dc, bar.left + 1, y), face);
  EXPECT_EQ(GetPixel(dc, bar.right - 2, y), face);
  ReleaseDC(gauge_, dc);
}

TEST_F(DialogGauge, RefusedRecordsAndOwners) {
  GAUGEINFO r{};
  r.owner = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFF1234));
  EXPECT_EQ(CVGetGauge(nullptr), nullptr);
  EXPECT_EQ(CVGetGauge(&r), nullptr);
  r.owner = nullptr;
  EXPECT_EQ(CVGetGauge(&r), nullptr);
  // A record that cannot be written: the gauge would write into it.
  auto* readOnly = static_cast<GAUGEINFO*>(
      VirtualAlloc(nullptr, sizeof(GAUGEINFO), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(readOnly, nullptr);
  readOnly->owner = owner_;
  DWORD before = 0;
  ASSERT_TRUE(VirtualProtect(readOnly, sizeof(GAUGEINFO), PAGE_READONLY, &before));
  EXPECT_EQ(CVGetGauge(readOnly), nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  VirtualFree(readOnly, 0, MEM_RELEASE);
  // The gauge's procedure given no record destroys its window.
  HWND made = CreateDialogParamA(CVWinkitModule(), MAKEINTRESOURCEA(4), owner_, CVGaugeProc, 0);
  EXPECT_FALSE(IsWindow(made));
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

INT_PTR CALLBACK otherDialog(HWND d, UINT m, WPARAM, LPARAM lp) {
  if (m == WM_INITDIALOG) {
    SetWindowLongPtrA(d, DWLP_USER, lp);
    return TRUE;
  }
  return FALSE;
}

// Pumping leaves alone what is not a gauge's, and the quit message.
TEST_F(DialogGauge, PumpingLeavesOtherDialogsAndTheQuitMessage) {
  unsigned char guard[sizeof(GAUGEINFO)];
  std::memset(guard, 0xAB, sizeof guard);
  HWND other = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), nullptr,
                                  otherDialog, reinterpret_cast<LPARAM>(guard));
  ASSERT_NE(other, nullptr);
  PostMessageA(other, WM_NULL, 0, 0);
  EXPECT_EQ(CVPumpGaugeMessages(other), 1);
  unsigned char expected[sizeof(GAUGEINFO)];
  std::memset(expected, 0xAB, sizeof expected);
  EXPECT_EQ(std::memcmp(guard, expected, sizeof guard), 0)
      << "another dialog's user word was written";
  DestroyWindow(other);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);

  ASSERT_NE(open("Quit", "pending"), nullptr);
  PostQuitMessage(5);
  EXPECT_EQ(CVPumpGaugeMessages(gauge_), 1);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
      << "the quit message was lost";
  EXPECT_EQ(msg.wParam, 5u);
}

TEST(DialogMessageWindow, ShowsItsCaptionAndText) {
  HWND owner = makeOwner();
  HWND window = CVCreateMessageBox(owner, "Please wait", 12345);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(qtest::windowText(window), "Please wait");
  EXPECT_EQ(GetWindow(window, GW_OWNER), owner);
  EXPECT_TRUE(centred(window));
  SetDlgItemTextA(window, kText, "Reading the spectrum from its file...");
  qtest::saveScreenshot(window, "DialogMessageWindow");
  // Command 888 with a text changes it; control 888's own notification does not.
  SendMessageA(window, WM_COMMAND, CV_MESSAGE_TEXT, reinterpret_cast<LPARAM>("Writing the plot"));
  EXPECT_EQ(qtest::itemText(window, kText), "Writing the plot");
  SendMessageA(window, WM_COMMAND, CV_MESSAGE_TEXT,
               reinterpret_cast<LPARAM>(GetDlgItem(window, kText)));
  EXPECT_EQ(qtest::itemText(window, kText), "Writing the plot");
  SendMessageA(window, WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(CVCloseMessageBox(window), 1);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(CVCloseMessageBox(window), 1);
  EXPECT_EQ(CVCloseMessageBox(nullptr), 1);
  DestroyWindow(owner);
}

}  // namespace
