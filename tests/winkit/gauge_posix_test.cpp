// The message window and the progress gauge of the native build: lines on
// standard error (not a terminal here), and a gauge the user cannot cancel.

#include <gtest/gtest.h>

#include <string>

#include "winutil/winkit.h"

namespace {

TEST(ConsoleMessageWindow, CaptionIsOneLine) {
  testing::internal::CaptureStderr();
  HWND window = CVCreateMessageBox(nullptr, "Reading the spectrum", 0);
  EXPECT_EQ(CVCloseMessageBox(window), 1);
  EXPECT_EQ(CVCreateMessageBox(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Reading the spectrum\n");
  EXPECT_EQ(window, nullptr);
}

// A computation that pumps: a line each time the text changes or the
// percentage reaches another tenth, percentages limited to 0..100; command
// 2 ends the gauge, after which pumping does nothing.
TEST(ConsoleGauge, ProgressLinesWhilePumping) {
  GAUGEINFO g{};
  g.cancelled = 7;
  g.title = "Fourier transform";
  g.text = "Reading";
  testing::internal::CaptureStderr();
  HWND gauge = CVGetGauge(&g);
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(g.cancelled, 0);
  for (int p = 0; p <= 40; p += 5) {
    g.percent = p;
    if (p == 25) g.text = "Transforming";
    EXPECT_EQ(CVPumpGaugeMessages(gauge), 1);
    EXPECT_EQ(g.cancelled, 0) << "never cancelled by the user";
  }
  EXPECT_EQ(CVGaugeProc(gauge, WM_COMMAND, MAKEWPARAM(CV_GAUGE_PERCENT, 250), 0), TRUE);
  EXPECT_EQ(g.percent, 250);
  g.percent = -3;
  g.text = nullptr;
  EXPECT_EQ(CVGaugeProc(gauge, WM_COMMAND, CV_GAUGE_TEXT, 0), TRUE);
  EXPECT_EQ(CVGaugeProc(gauge, WM_COMMAND, CV_GAUGE_CANCEL, 0), TRUE);
  EXPECT_EQ(g.cancelled, 1);
  g.percent = 50;
  EXPECT_EQ(CVPumpGaugeMessages(gauge), 1);
  EXPECT_EQ(CVGaugeProc(gauge, WM_COMMAND, CV_GAUGE_TEXT, 0), FALSE);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Fourier transform: Reading   0%\n"
            "Fourier transform: Reading  10%\n"
            "Fourier transform: Reading  20%\n"
            "Fourier transform: Transforming  25%\n"
            "Fourier transform: Transforming  30%\n"
            "Fourier transform: Transforming  40%\n"
            "Fourier transform: Transforming 100%\n"
            "Fourier transform   0%\n");
}

TEST(ConsoleGauge, RecordThatCannotBeWrittenGivesNoGauge) {
  EXPECT_EQ(CVGetGauge(nullptr), nullptr);
  EXPECT_EQ(CVPumpGaugeMessages(nullptr), 1);
  GAUGEINFO untitled{};
  testing::internal::CaptureStderr();
  HWND gauge = CVGetGauge(&untitled);
  CVGaugeProc(gauge, WM_COMMAND, MAKEWPARAM(CV_GAUGE_PERCENT, 100), 0);
  CVGaugeProc(gauge, WM_COMMAND, CV_GAUGE_CANCEL, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "  0%\n100%\n");
}

}  // namespace
