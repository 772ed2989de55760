// Axes drawn into a memory device context and checked by their pixels: the
// axis line and the ticks land where the scale of the axis puts them, and
// the device context gets its pen and font back.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "axes/scalora.h"

namespace {

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    px_ = static_cast<std::uint32_t*>(bits);
    old_ = SelectObject(dc, bitmap_);
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  COLORREF At(int x, int y) const {
    GdiFlush();
    std::uint32_t v = px_[y * w_ + x];
    return RGB(v >> 16 & 255, v >> 8 & 255, v & 255);
  }
  bool Blank(int x, int y) const { return At(x, y) == RGB(255, 255, 255); }
  // Whether any pixel of the rectangle is not white.
  bool Inked(int x1, int y1, int x2, int y2) const {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (x >= 0 && y >= 0 && x < w_ && y < h_ && !Blank(x, y)) return true;
    return false;
  }
  HDC dc;

 private:
  int w_, h_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  std::uint32_t* px_;
};

TEST(HAxisDrawing, TicksLandWhereTheScaleSays) {
  Canvas c(400, 120);
  HAxis a;
  RECT r{50, 20, 350, 80};
  a.SetPos(&r);
  a.SetRange(200, -50, 35);
  HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN), font = GetCurrentObject(c.dc, OBJ_FONT);
  EXPECT_EQ(a.DrawAxis(c.dc), 1);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_FONT), font);

  for (int x = 50; x < 350; x += 7) EXPECT_EQ(c.At(x, 20), RGB(0, 0, 0)) << x;  // the axis line
  EXPECT_TRUE(c.Blank(45, 20));
  EXPECT_TRUE(c.Blank(355, 20));
  for (int v = -50; v <= 200; v += 10) {
    int x = 50 + (200 - v) * 6 / 5;
    SCOPED_TRACE(v);
    bool major = v % 50 == 0;
    EXPECT_EQ(c.At(x, 23), RGB(0, 0, 0));  // every tick, 5 units down
    EXPECT_EQ(!c.Blank(x, 26), major);      // major ticks 1.5 times as long
    if (v > -50) {
      EXPECT_TRUE(c.Blank(x - 6, 23));  // nothing between two ticks
    }
  }
  // Labels below the major ticks, nothing above the axis or beside the ticks.
  EXPECT_FALSE(c.Inked(0, 0, 400, 20));
  EXPECT_FALSE(c.Inked(0, 28, 400, 30));
  EXPECT_TRUE(c.Inked(40, 30, 60, 50));    // "200" at x = 50
  EXPECT_TRUE(c.Inked(280, 30, 300, 50));  // "0" at x = 290
}

TEST(VAxisDrawing, TicksPointLeftAndReachBeyondTheEnds) {
  Canvas c(200, 320);
  VAxis a;
  RECT r{40, 50, 100, 250};
  a.SetPos(&r);
  a.SetRange(0.5f, 2.5f, 4);
  a.SetTicks(1);
  a.SetColor(RGB(255, 0, 0));
  EXPECT_EQ(a.DrawAxis(c.dc), 1);
  EXPECT_EQ(GetTextColor(c.dc), RGB(255, 0, 0));
  EXPECT_EQ(GetBkMode(c.dc), TRANSPARENT);

  EXPECT_EQ(c.At(100, 150), RGB(255, 0, 0));  // the axis line on the right edge
  EXPECT_TRUE(c.Blank(100, 40));
  EXPECT_TRUE(c.Blank(100, 260));
  // y = (v - 0.5) * 100 + 50: 0 at y 0 (major), 1, 2 and 3 at 100, 200, 300.
  for (int y : {0, 100, 200, 300}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(c.At(97, y), RGB(255, 0, 0));
    EXPECT_EQ(!c.Blank(95, y), y == 0);
    EXPECT_TRUE(c.Blank(97, y + 5));
  }
  EXPECT_FALSE(c.Inked(101, 0, 200, 320));  // nothing right of the axis
  EXPECT_TRUE(c.Inked(40, 0, 93, 8));       // the label of 0, left of its tick
}

TEST(AxisDrawing, CopiesHoldFontsOfTheirOwn) {
  HAxis a;
  ASSERT_EQ(GetObjectType(a.font), static_cast<DWORD>(OBJ_FONT));
  {
    HAxis b(a);
    VAxis v, w;
    w = v;
    EXPECT_NE(b.font, a.font);
    EXPECT_NE(w.font, v.font);
    EXPECT_EQ(GetObjectType(b.font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetObjectType(w.font), static_cast<DWORD>(OBJ_FONT));
  }
  EXPECT_EQ(GetObjectType(a.font), static_cast<DWORD>(OBJ_FONT));  // not deleted by the copy
}

TEST(AxisDrawing, RangesWithoutTicksDrawOnlyTheLine) {
  Canvas c(100, 40);
  HAxis a;
  RECT r{0, 0, 100, 30};
  a.SetPos(&r);
  a.SetRange(5, 5, 1);  // everything at coordinate 0
  EXPECT_EQ(a.DrawAxis(c.dc), 1);
  EXPECT_FALSE(c.Inked(1, 1, 100, 40));
  a.SetRange(std::numeric_limits<float>::quiet_NaN(), 3, 1);
  EXPECT_EQ(a.DrawAxis(c.dc), 1);
  EXPECT_FALSE(c.Inked(1, 1, 100, 40));
}

}  // namespace
