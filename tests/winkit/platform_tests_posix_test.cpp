// The operating-system tests and the window pointer store of the native
// build: no Windows platform, and no handle is a window.

#include <gtest/gtest.h>

#include <string>

#include "support/capture.h"
#include "winutil/winkit.h"

namespace {

TEST(PlatformTests, NoWindowsPlatformNatively) {
  const struct {
    const char* name;
    int (*test)();
  } tests[] = {{"NT", IsWindowsNT}, {"9x", IsWindows9x}, {"3x", IsWindows3x}};
  for (const auto& t : tests) EXPECT_EQ(t.test(), 0) << t.name;
}

TEST(PointerStore, EveryHandleIsRefusedNatively) {
  qtest::UiCapture ui;
  int value = 0;
  HWND someHandle = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x12340));
  EXPECT_FALSE(CVTuckPointer(someHandle, "Data", &value));
  EXPECT_EQ(CVGetPointer(someHandle, "Data"), nullptr);
  EXPECT_FALSE(CVRemovePointer(someHandle, "Data"));
  const std::vector<std::vector<std::string>> shown = {
      {"Error: 7 - Code: 6", "Could not store or retrieve Pointer!", "Not a valid window handle!"},
      {"Error: 7 - Code: 6", "Could not store or retrieve Pointer!", "Not a valid window handle!"},
      {"Error: 256 - Code: 6", "Call with invalid argument!", "Not a valid window handle!"}};
  EXPECT_EQ(ui.shown(), shown);
}

}  // namespace
