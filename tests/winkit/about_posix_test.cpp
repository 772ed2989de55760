// The About box of the native build: the program's version block, its extra
// text and the system, one line each on standard output, for the items whose
// control identifiers are set.

#include <gtest/gtest.h>

#include <string>

#include "quintar_version.h"
#include "support/capture.h"
#include "winutil/winkit.h"

namespace {

TEST(AboutConsole, TheProgramsVersionBlockAndTheSystem) {
  const std::string all = std::string("Quintar test program\nVersion ") + QUINTAR_VERSION_TEXT +
                          "\n" + QUINTAR_COPYRIGHT + "\nBuilt for the tests\nSystem: Linux ";
  struct Case {
    const char* name;
    ABOUTINFO about;
    std::string begins;  // the output, up to the kernel's release
    bool system;
  };
  const Case cases[] = {
      {"every item", {nullptr, 1, 10, 12, 11, 16, 701, 13, 14, 15}, all, true},
      {"no controls", {nullptr, 1, 0, 0, 0, 0, 701, 0, 0, 0}, "", false},
      {"text control without text",
       {nullptr, 1, 10, 0, 0, 16, 0, 0, 0, 0},
       "Quintar test program\n",
       false},
      {"missing text", {nullptr, 1, 0, 0, 0, 16, 9999, 0, 0, 0}, "", false},
  };
  qtest::UiCapture ui;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ABOUTINFO about = c.about;
    testing::internal::CaptureStdout();
    int result = ShowAbout(&about);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    if (c.system) {
      EXPECT_EQ(out.compare(0, c.begins.size(), c.begins), 0) << out;
      EXPECT_EQ(out.back(), '\n');
      EXPECT_EQ(out.find('\n', c.begins.size()), out.size() - 1) << out;
    } else {
      EXPECT_EQ(out, c.begins);
    }
  }
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
