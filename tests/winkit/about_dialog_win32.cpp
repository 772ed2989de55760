// The About box as a real dialog: the test program's own template (700) and
// version block, owned by a window of the test program, driven and saved as
// an image.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "quintar_version.h"
#include "support/capture.h"
#include "support/dialog_driver_win32.h"
#include "support/screenshot_win32.h"
#include "winutil/about_text.h"
#include "winutil/winkit.h"

namespace {

const char kCaption[] = "About the tests";
const int kControls[] = {10, 11, 12, 13, 14, 15, 16};

LRESULT CALLBACK plainWindow(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(w, m, wp, lp);
}

// A top-level window of the test program's module.
HWND makeOwner() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA cls{};
    cls.lpfnWndProc = plainWindow;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "QuintarTestOwner";
    RegisterClassA(&cls);
    registered = true;
  }
  return CreateWindowA("QuintarTestOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                       nullptr, GetModuleHandleA(nullptr), nullptr);
}

std::string expectedSystem() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExA(&v);
  SYSTEM_INFO s{};
  GetSystemInfo(&s);
  char text[128];
  winkit::describeSystem(v.dwPlatformId, v.dwMajorVersion, v.dwMinorVersion, s.dwProcessorType,
                         text, sizeof text);
  return text;
}

class DialogAbout : public ::testing::Test {
 protected:
  DialogAbout() : owner_(makeOwner()) {}
  ~DialogAbout() override { DestroyWindow(owner_); }
  void TearDown() override {
    EXPECT_TRUE(driver_.errors().empty()) << driver_.errors().front();
    EXPECT_TRUE(driver_.done()) << "a dialog the test expected did not appear";
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().front().text;
  }

  // Opens the box for `about`, keeps what its controls show, saves an image
  // when `image` is given and ends it with `button`.
  struct Seen {
    int result = -2;
    std::string texts[7];
    bool icon = false;
    bool centred = false;
  };
  Seen run(ABOUTINFO about, const char* image = nullptr, int button = IDOK) {
    Seen seen;
    driver_.expect(kCaption, [&](HWND d) {
      for (int i = 0; i < 7; ++i) seen.texts[i] = qtest::itemText(d, kControls[i]);
      seen.icon = SendDlgItemMessageA(d, IDOK, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
      RECT r;
      GetWindowRect(d, &r);
      seen.centred = r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2 &&
                     r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
      if (image) qtest::saveScreenshot(d, image);
      qtest::press(d, button);
    });
    seen.result = ShowAbout(&about);
    return seen;
  }

  qtest::UiCapture ui_;
  qtest::DialogDriver driver_;
  HWND owner_;
};

// Order of Seen::texts: description 10, version 11, legal 12, system 13,
// memory 14, resources 15, extra text 16.
TEST_F(DialogAbout, ShowsTheOwnersVersionBlockAndTheSystem) {
  Seen seen = run({owner_, 700, 10, 12, 11, 16, 701, 13, 14, 15}, "DialogAbout");
  EXPECT_EQ(seen.result, 0);
  EXPECT_EQ(seen.texts[0], "Quintar test program");
  EXPECT_EQ(seen.texts[1], QUINTAR_VERSION_TEXT);
  EXPECT_EQ(seen.texts[2], QUINTAR_COPYRIGHT);
  EXPECT_EQ(seen.texts[3], expectedSystem());
  EXPECT_EQ(seen.texts[3].compare(0, 11, "Windows  NT"), 0) << "Wine is an NT platform";
  EXPECT_EQ(seen.texts[4], "1024K");
  const std::string& free = seen.texts[5];
  ASSERT_GE(free.size(), 2u);
  EXPECT_EQ(free.back(), '%');
  int percent = std::atoi(free.c_str());
  EXPECT_TRUE(percent >= 0 && percent <= 100 && free == std::to_string(percent) + "%") << free;
  EXPECT_EQ(seen.texts[6], "Built for the tests");
  EXPECT_TRUE(seen.icon);
  EXPECT_TRUE(seen.centred);
}

// A control identifier of 0 leaves its item out; the template number is
// taken from the low 16 bits; an owner that is not a window (here none)
// fills nothing, yet the box is centred, has its OK icon and ends with
// Cancel as with OK.
TEST_F(DialogAbout, ItemsLeftOutAndBoxesWithoutOwner) {
  struct Case {
    const char* name;
    ABOUTINFO about;
    int button;
    const char* texts[7];
  };
  const Case cases[] = {
      {"description and text only",
       {owner_, 0x10000 + 700, 10, 0, 0, 16, 701, 0, 0, 0},
       IDOK,
       {"Quintar test program", "-", "-", "-", "-", "-", "Built for the tests"}},
      {"text control without a text number",
       {owner_, 700, 0, 12, 0, 16, 0, 0, 0, 0},
       IDOK,
       {"-", "-", QUINTAR_COPYRIGHT, "-", "-", "-", "-"}},
      {"no owner",
       {nullptr, 700, 10, 12, 11, 16, 701, 13, 14, 15},
       IDCANCEL,
       {"-", "-", "-", "-", "-", "-", "-"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen = run(c.about, nullptr, c.button);
    EXPECT_EQ(seen.result, 0);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(seen.texts[i], c.texts[i]) << "control " << kControls[i];
    EXPECT_TRUE(seen.icon);
    EXPECT_TRUE(seen.centred);
  }
}

TEST(PlatformTests, OnlyTheRunningPlatformAnswers) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  const struct {
    const char* name;
    int (*test)();
    DWORD platform;
  } tests[] = {{"NT", IsWindowsNT, VER_PLATFORM_WIN32_NT},
               {"9x", IsWindows9x, VER_PLATFORM_WIN32_WINDOWS},
               {"3x", IsWindows3x, VER_PLATFORM_WIN32s}};
  for (const auto& t : tests) EXPECT_EQ(t.test() != 0, v.dwPlatformId == t.platform) << t.name;
  EXPECT_NE(IsWindowsNT(), 0) << "Wine is an NT platform";
}

}  // namespace
