// The PDF help of the native build with its real services: a stand-in for
// the desktop's opener (a script named xdg-open, first on the search path)
// writes the arguments it was started with, one a line, into a log file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/capture.h"
#include "support/files.h"
#include "winutil/winkit.h"

namespace {

class NativeOpener : public ::testing::Test {
 protected:
  NativeOpener() {
    const char* path = std::getenv("PATH");
    hadPath_ = path != nullptr;
    if (path) savedPath_ = path;
    bin_ = dir_.file("bin");
    empty_ = dir_.file("empty");
    mkdir(bin_.c_str(), 0755);
    mkdir(empty_.c_str(), 0755);
    log_ = dir_.file("opener.log");
    // Shell built-ins only: the search path may hold nothing else.
    qtest::writeBytes(
        bin_ + "/xdg-open",
        "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf 'end\\n'; } "
        "> \"$QUINTAR_VIEWER_LOG\"\n");
    chmod((bin_ + "/xdg-open").c_str(), 0755);
    setenv("QUINTAR_VIEWER_LOG", log_.c_str(), 1);
    manual_ = dir_.file("manual.pdf");
    qtest::writeBytes(manual_, "%PDF-1.4\n");
  }
  ~NativeOpener() override {
    if (hadPath_)
      setenv("PATH", savedPath_.c_str(), 1);
    else
      unsetenv("PATH");
    unsetenv("QUINTAR_VIEWER_LOG");
  }

  // The opener's log once it is complete; "" when it does not come within 10 s.
  std::string awaitLog() {
    for (int i = 0; i < 1000; ++i) {
      std::string text = qtest::readBytes(log_);
      if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }

  qtest::TempDir dir_;
  qtest::UiCapture ui_;
  std::string bin_, empty_, log_, manual_, savedPath_;
  bool hadPath_ = false;
};

// The opener gets the manual as its only argument, also when its path holds a
// blank; a destination it cannot take is named on standard error.
TEST_F(NativeOpener, OpensTheManualAndNamesTheDestination) {
  const std::string blankFolder = dir_.file("with blank");
  mkdir(blankFolder.c_str(), 0755);
  const std::string blank = blankFolder + "/manual.PDF";
  qtest::writeBytes(blank, "%PDF-1.4\n");
  struct Case {
    std::string file;
    const char* destination;
    std::string note;  // on standard error
  };
  const std::string opener = bin_ + "/xdg-open";
  const Case cases[] = {
      {manual_, "WH:PSE",
       manual_ + ": opened with " + opener +
           ", which cannot go to the named destination \"WH:PSE\"\n"},
      {manual_, nullptr, ""},
      {blank, "", ""},
  };
  setenv("PATH", (empty_ + ":" + bin_ + ":/usr/bin:/bin").c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + (c.destination ? c.destination : "(null)"));
    unlink(log_.c_str());
    testing::internal::CaptureStderr();
    int result = DisplayPDFHelp(c.file.c_str(), c.destination);
    std::string note = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(awaitLog(), c.file + "\nend\n");
    EXPECT_EQ(note, c.note);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

TEST_F(NativeOpener, WithoutAnOpenerNoViewerIsReported) {
  setenv("PATH", empty_.c_str(), 1);
  EXPECT_EQ(DisplayPDFHelp(manual_.c_str(), "CONTENTS"), 44);
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.only().lines(),
            (std::vector<std::string>{"Error: 45 - Code: 44", "Cannot display desired PDF file!",
                                      "A PDF viewer cannot be found or is not installed!"}));
  // A file of that name that may not be run is no opener either.
  qtest::writeBytes(empty_ + "/xdg-open", "#!/bin/sh\n");
  ui_.clear();
  EXPECT_EQ(DisplayPDFHelp(manual_.c_str(), nullptr), 44);
  EXPECT_EQ(ui_.boxes().size(), 1u);
}

}  // namespace
