// The scale and the arithmetic of the axes: conversions, tick increments,
// where ticks and labels go, and ranges that give no ticks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "axes/scalora.h"

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(Scale, ConvertsBothWays) {
  Scale s;
  EXPECT_EQ(s.DXcoord(5), 0);  // all zero after construction: every divisor is 0
  EXPECT_EQ(s.LYcoord(5), 0);
  RECT r{10, 300, 410, 20};  // device y grows downwards, logical upwards
  ASSERT_EQ(s.SetDevicePort(&r), 1);
  ASSERT_EQ(s.SetLogicalPort(200, -1, -50, 1), 1);
  struct Case {
    float logical, device;
    bool x;
  };
  const Case cases[] = {
      {200, 10, true}, {-50, 410, true}, {75, 210, true}, {0, 330, true},
      {-1, 300, false}, {1, 20, false}, {0, 160, false}, {0.5f, 90, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logical);
    EXPECT_FLOAT_EQ(c.x ? s.DXcoord(c.logical) : s.DYcoord(c.logical), c.device);
    EXPECT_FLOAT_EQ(c.x ? s.LXcoord(c.device) : s.LYcoord(c.device), c.logical);
  }
}

TEST(Scale, ZeroSizedPortsGiveZeroAndNullRectangleIsRefused) {
  Scale s;
  s.SetDevicePort(0, 0, 100, 0);   // no device height
  s.SetLogicalPort(0, 5, 10, 5);   // no logical height
  EXPECT_FLOAT_EQ(s.DXcoord(5), 50);
  EXPECT_EQ(s.DYcoord(7), 0);
  EXPECT_EQ(s.LYcoord(7), 0);
  EXPECT_EQ(s.SetDevicePort(static_cast<RECT*>(nullptr)), 0);
  EXPECT_FLOAT_EQ(s.DXcoord(5), 50);  // the port is kept
}

TEST(AxisCommon, SettersAndLabelFormats) {
  HAxis a;
  EXPECT_EQ(a.labelAdapt, 1);
  EXPECT_EQ(a.labelStep, 5);
  EXPECT_EQ(a.tickLength, 5);
  EXPECT_STREQ(a.labelFormat, "%.*f");
  EXPECT_EQ(a.SetTicks(-2.5f), 1);
  EXPECT_EQ(a.tickIncrement, 2.5f);
  EXPECT_EQ(a.SetColor(0x123456), 1);
  EXPECT_EQ(a.color, 0x123456u);
  EXPECT_EQ(a.SetLabelSpacingAdapt(7), 7);
  EXPECT_EQ(a.Max(-1, 3), 3);
  RECT r{5, 6, 105, 46};
  EXPECT_EQ(a.SetPos(&r), 1);
  EXPECT_EQ(a.width, 100);
  EXPECT_EQ(a.height, 40);
  EXPECT_EQ(a.SetPos(nullptr), 0);

  struct Case {
    const char* format;
    int result;
  };
  const Case cases[] = {
      {"%.*f ppm", 1}, {"%g", 1}, {"%+8.*e", 1}, {"%%%.3f", 1},
      {"%.*f Hz  xx", 0},  // 11 characters
      {"%s", 0}, {"%d", 0}, {"%n%f", 0}, {"%f %f", 0}, {"abc", 0}, {"%", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    HAxis b;
    std::string f = c.format;
    EXPECT_EQ(b.SetLabelFormat(&f[0]), c.result);
    EXPECT_STREQ(b.labelFormat, c.result ? c.format : "%.*f");
  }
}

TEST(AxisCommon, TickIncrementAndDecimals) {
  struct Case {
    float start, end, increment;
    int decimals;
  };
  const Case cases[] = {
      {200, -50, 10, 0},   {0, 1, 0.01f, 2},  {0, 2, 0.1f, 1}, {-3, 3, 0.1f, 1},
      {0, 15, 1, 0},       {0, 14.9f, 0.1f, 1}, {1e6f, 0, 10000, 0}, {0, 1e-4f, 1e-6f, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " .. " << c.end);
    VAxis a;
    EXPECT_EQ(a.SetRange(c.start, c.end, 1), 1);
    EXPECT_FLOAT_EQ(a.tickIncrement, c.increment);
    EXPECT_EQ(a.Decimals(), c.decimals);
  }
}

std::vector<float> Values(const std::vector<AxisMark>& marks, bool labelledOnly) {
  std::vector<float> v;
  for (const AxisMark& k : marks)
    if (!labelledOnly || k.labelled) v.push_back(k.value);
  return v;
}

TEST(HAxis, TicksOfADescendingRange) {
  HAxis a;
  RECT r{50, 20, 350, 80};
  a.SetPos(&r);
  a.SetRange(200, -50, 35);
  EXPECT_FLOAT_EQ(a.Across(35), 20);  // the position on the top edge
  EXPECT_FLOAT_EQ(a.Across(0), 80);   // 0 on the bottom edge
  a.SetLabelSpacingAdapt(0);
  std::vector<AxisMark> marks;
  EXPECT_EQ(a.Marks(20, &marks), 1);
  ASSERT_EQ(marks.size(), 26u);
  for (const AxisMark& k : marks) {
    SCOPED_TRACE(k.value);
    EXPECT_FLOAT_EQ(k.x, 50 + (200 - k.value) * 1.2f);
    EXPECT_FLOAT_EQ(k.y, 20);
    bool major = std::fmod(k.value, 50.0f) == 0;
    EXPECT_EQ(k.major, major);
    EXPECT_EQ(k.labelled, major);
    EXPECT_FLOAT_EQ(k.length, major ? 7.5f : 5);
    if (major) {
      EXPECT_EQ(std::stof(k.label), k.value);
    }
  }
  EXPECT_EQ(marks.front().value, -50);
  EXPECT_EQ(marks.back().value, 200);
  char text[64];
  a.AdaptText(text, sizeof text);
  EXPECT_STREQ(text, "200");
}

TEST(HAxis, AdaptationThinsTheLabels) {
  // Major ticks every 50 are 60 units apart; labels need 5 text widths.
  struct Case {
    float textWidth;
    int multiplier;
    std::vector<float> labelled;
  };
  const Case cases[] = {
      {11, 1, {-50, 0, 50, 100, 150, 200}},
      {12, 2, {0, 100, 200}},  // 60 <= 5 * 12: one more step
      {23, 2, {0, 100, 200}},
      {24, 3, {0, 150}},
      {1000, 5, {0}},  // never beyond the number of tick intervals (25)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textWidth);
    HAxis a;
    RECT r{50, 20, 350, 80};
    a.SetPos(&r);
    a.SetRange(200, -50, 35);
    std::vector<AxisMark> marks;
    EXPECT_EQ(a.Marks(c.textWidth, &marks), c.multiplier);
    EXPECT_EQ(Values(marks, true), c.labelled);
  }
}

TEST(HAxis, UnitRangeLabelsWithTwoDecimals) {
  HAxis a;
  RECT r{0, 0, 1000, 10};
  a.SetPos(&r);
  a.SetRange(0, 1, 3);
  a.SetLabelSpacingAdapt(0);
  std::vector<AxisMark> marks;
  a.Marks(10, &marks);
  ASSERT_EQ(marks.size(), 101u);
  std::vector<std::string> labels;
  for (const AxisMark& k : marks)
    if (k.labelled) labels.push_back(k.label);
  ASSERT_EQ(labels.size(), 21u);
  EXPECT_EQ(labels[0], "0.00");
  EXPECT_EQ(labels[1], "0.05");
  EXPECT_EQ(labels[20], "1.00");
  EXPECT_FLOAT_EQ(marks[50].x, 500);
}

TEST(VAxis, TicksMayReachBeyondTheEnds) {
  struct Case {
    float start, end;
    std::vector<float> ticks;
  };
  const Case cases[] = {
      {0.3f, 2.7f, {0, 1, 2, 3}},
      {2.7f, 0.3f, {1, 2}},
      {-1.5f, 1.5f, {-2, -1, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    VAxis a;
    RECT r{10, 100, 60, 340};
    a.SetPos(&r);
    a.SetRange(c.start, c.end, 4);
    a.SetTicks(1);
    std::vector<AxisMark> marks;
    a.Marks(8, &marks);
    EXPECT_EQ(Values(marks, false), c.ticks);
    for (const AxisMark& k : marks) {
      EXPECT_FLOAT_EQ(k.x, 60);  // the position on the right edge
      EXPECT_FLOAT_EQ(k.y, (k.value - c.start) * 240 / (c.end - c.start) + 100);
    }
  }
  VAxis a;
  a.SetRange(0.3f, 2.7f, 4);
  EXPECT_FLOAT_EQ(a.Across(0), 0);  // no rectangle yet: 0 lies on its left edge
  char text[64];
  a.AdaptText(text, sizeof text);
  EXPECT_STREQ(text, "0.3");  // the start with the decimals of the increment 0.1
}

TEST(AxisCommon, RangesWithoutUsableTicksDrawNone) {
  struct Case {
    const char* what;
    float start, end, ticks;  // ticks < 0: keep what SetRange chose
  };
  const Case cases[] = {
      {"equal ends", 5, 5, -1},
      {"equal large ends", 1e30f, 1e30f, -1},
      {"NaN start", kNaN, 10, -1},
      {"infinite end", 0, kInf, -1},
      {"zero increment", 0, 10, 0},
      {"NaN increment", 0, 10, kNaN},
      {"far too many ticks", 0, 1000, 1e-6f},
      {"indices beyond exact integers", 1e20f, 2e20f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HAxis h;
    VAxis v;
    RECT r{0, 0, 100, 100};
    h.SetPos(&r);
    v.SetPos(&r);
    h.SetRange(c.start, c.end, 1);
    v.SetRange(c.start, c.end, 1);
    if (!(c.ticks < 0)) {
      h.SetTicks(c.ticks);
      v.SetTicks(c.ticks);
    }
    std::vector<AxisMark> marks(3);
    EXPECT_EQ(h.Marks(10, &marks), 1);
    EXPECT_TRUE(marks.empty());
    marks.resize(3);
    EXPECT_EQ(v.Marks(10, &marks), 1);
    EXPECT_TRUE(marks.empty());
  }
  HAxis h;  // a zero range maps every value to 0
  h.SetRange(5, 5, 0);
  EXPECT_EQ(h.Along(3), 0);
  EXPECT_EQ(h.Across(3), 0);
}

TEST(AxisCommon, LabelStepBelowOneAndCopies) {
  HAxis a;
  RECT r{0, 0, 100, 10};
  a.SetPos(&r);
  a.SetRange(0, 10, 1);
  a.SetTicks(1);
  a.labelStep = 0;
  std::vector<AxisMark> marks;
  a.Marks(1, &marks);
  ASSERT_EQ(marks.size(), 11u);
  EXPECT_TRUE(marks[3].major);

  std::string f = "%.*f s";
  a.SetLabelFormat(&f[0]);
  HAxis b(a);
  HAxis c;
  c = a;
  for (const HAxis* x : {&b, &c}) {
    EXPECT_EQ(x->start, 0);
    EXPECT_EQ(x->end, 10);
    EXPECT_EQ(x->width, 100);
    EXPECT_STREQ(x->labelFormat, "%.*f s");
    EXPECT_FLOAT_EQ(x->Along(5), 50);
  }
}

}  // namespace
