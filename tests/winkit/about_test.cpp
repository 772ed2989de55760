// The About box: its system line, composed alike on both builds, and the
// refusal of a record that cannot be read. The box itself is tested on
// Windows (about_dialog_win32.cpp), its console answer natively
// (about_posix_test.cpp).

#include <gtest/gtest.h>

#include <string>

#include "support/capture.h"
#include "winutil/about_text.h"
#include "winutil/winkit.h"

namespace {

TEST(AboutSystemLine, PlatformVersionAndProcessor) {
  struct Case {
    DWORD platform, major, minor, processor;
    const char* text;
  };
  const Case cases[] = {
      {2, 10, 0, 586, "Windows  NT, Intel 586 "},    {2, 6, 1, 386, "Windows  NT, Intel 386 "},
      {1, 4, 10, 486, "Windows  95, Intel 486 "},    {0, 3, 1, 386, "Windows 3.01, Intel 386 "},
      {0, 3, 11, 486, "Windows 3.11, Intel 486 "},   {2, 4, 0, 4000, "Windows  NT, MIPS 4000 "},
      {2, 4, 0, 21064, "Windows  NT, Alpha 21064 "}, {2, 10, 0, 8664, "Windows  NT, 8664 "},
      {3, 10, 0, 586, "Windows , Intel 586 "},
  };
  for (const Case& c : cases) {
    char text[64] = "unchanged";
    winkit::describeSystem(c.platform, c.major, c.minor, c.processor, text, sizeof text);
    EXPECT_STREQ(text, c.text) << "platform " << c.platform << ", processor " << c.processor;
  }
  // Cut to the buffer, never beyond it.
  char small[9] = "";
  winkit::describeSystem(2, 10, 0, 586, small, sizeof small);
  EXPECT_STREQ(small, "Windows ");
}

TEST(AboutBox, UnreadableRecordIsRefused) {
  qtest::UiCapture ui;
  EXPECT_EQ(ShowAbout(nullptr), 0);
  EXPECT_EQ(ui.only().lines(),
            (std::vector<std::string>{"Error: 256 - Code: 257", "Call with invalid argument!",
                                      "Invalid data pointer!"}));
}

}  // namespace
