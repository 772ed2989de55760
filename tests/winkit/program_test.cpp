// "The program itself": a null module handle names the running program, its
// string table and its companion files, whatever name it was started by.
// The program is this test program; copies of it are started by other names
// and run the first test below.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/files.h"
#include "support/process.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

// Set in a copy of this program that has a settings file beside it holding
// this marker.
const char kMarkerVariable[] = "QUINTAR_PROGRAM_MARKER";

std::string companion(HINSTANCE module, UINT kind, int* result = nullptr) {
  char path[MAX_PATH] = "";
  int r = CVGetFileName(module, path, kind);
  if (result) *result = r;
  return path;
}

TEST(ProgramItself, FindsItsTextsAndCompanionFiles) {
  char text[64] = "";
  EXPECT_GT(plat::loadString(nullptr, 17, text, sizeof text), 0);
  EXPECT_STREQ(text, "Caller's text 17");
  EXPECT_EQ(companion(nullptr, CVF_MODULE), companion(ThisModule(), CVF_MODULE));
  const char* marker = std::getenv(kMarkerVariable);
  if (!marker) return;
  for (HINSTANCE module : {static_cast<HINSTANCE>(nullptr), ThisModule()}) {
    SCOPED_TRACE(module ? "this module" : "the null module");
    int result = -1;
    std::string settings = companion(module, CVF_SETTINGS, &result);
    EXPECT_EQ(result, 0) << settings;
    char value[64] = "";
    plat::ops().getProfileString("program", "marker", "", value, sizeof value, settings.c_str());
    EXPECT_STREQ(value, marker) << settings;
  }
}

// A copy of this program in the folder "real" of a scratch folder, with its
// settings file beside it; the copy runs the test above.
class ProgramStarted : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string self = companion(nullptr, CVF_MODULE);
    libraries_ = companion(nullptr, CVF_FOLDER);
    std::size_t cut = self.find_last_of("\\/");
    name_ = self.substr(cut + 1);
    std::size_t point = name_.rfind('.');
    std::string base = point == std::string::npos ? name_ : name_.substr(0, point);
    sep_ = dir_.path().find('/') != std::string::npos ? "/" : "\\";
    real_ = dir_.file("real");
    plat::ops().createDirectory(real_.c_str());
    ASSERT_TRUE(qtest::copyProgram(self, real_ + sep_ + name_)) << self;
    qtest::writeBytes(real_ + sep_ + base + ".ini", "[program]\r\nmarker=beside the real file\r\n");
  }

  void expectFound(const std::string& program, const std::string& folder) {
    qtest::Run run = qtest::runProgram(
        program, {"--gtest_filter=ProgramItself.FindsItsTextsAndCompanionFiles"}, folder,
        {{kMarkerVariable, "beside the real file"}, qtest::librarySearch(libraries_)});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
  }

  qtest::TempDir dir_;
  std::string libraries_, name_, sep_, real_;
};

TEST_F(ProgramStarted, ByARelativePath) { expectFound("real" + sep_ + name_, dir_.path()); }

TEST_F(ProgramStarted, ThroughASymbolicLinkInAnotherFolder) {
  std::string elsewhere = dir_.file("elsewhere"), why;
  plat::ops().createDirectory(elsewhere.c_str());
  if (!qtest::linkProgram(real_ + sep_ + name_, elsewhere + sep_ + "probe", why)) GTEST_SKIP() << why;
  expectFound(elsewhere + sep_ + "probe", dir_.path());
  expectFound("." + sep_ + "probe", elsewhere);
}

}  // namespace
