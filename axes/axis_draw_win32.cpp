// The drawing half of the axes: GDI pens, the label font, lines and texts.
#include <vector>

#include "axes/axis_font.h"

HFONT AxisCreateFont() {
  return CreateFontA(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
}

void AxisDeleteFont(HFONT font) {
  if (font) DeleteObject(font);
}

namespace {
struct Tools {
  HDC dc;
  HPEN pen;
  HGDIOBJ oldPen, oldFont;
  Tools(HDC d, const Axis& a) : dc(d) {
    pen = CreatePen(PS_SOLID, a.penWidth, a.color);
    oldPen = SelectObject(dc, pen);
    oldFont = SelectObject(dc, a.font);
    SetTextColor(dc, a.color);
    SetBkMode(dc, TRANSPARENT);
  }
  ~Tools() {
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(pen);
  }
  void Line(float x1, float y1, float x2, float y2) const {
    MoveToEx(dc, AxisCoord(x1), AxisCoord(y1), nullptr);
    LineTo(dc, AxisCoord(x2), AxisCoord(y2));
  }
  SIZE Extent(const char* text) const {
    SIZE s{0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &s);
    return s;
  }
  void Text(const char* text, int x, int y, UINT align) const {
    RECT r{x, y, x, y};
    DrawTextA(dc, text, -1, &r, align | DT_SINGLELINE | DT_NOCLIP);
  }
};
}  // namespace

int HAxis::DrawAxis(HDC dc) {
  Tools g(dc, *this);
  float y = Across(position);
  g.Line(Along(start), y, Along(end), y);
  char text[64];
  AdaptText(text, sizeof text);
  std::vector<AxisMark> marks;
  Marks(static_cast<float>(g.Extent(text).cx), &marks);
  for (const AxisMark& k : marks) {
    // The tick's length is in device units: go down in device space.
    POINT p{AxisCoord(k.x), AxisCoord(k.y)};
    LPtoDP(dc, &p, 1);
    POINT ends[2] = {{p.x, p.y + AxisCoord(k.length)}, {p.x, p.y + AxisCoord(k.length) + 2}};
    DPtoLP(dc, ends, 2);
    MoveToEx(dc, AxisCoord(k.x), AxisCoord(k.y), nullptr);
    LineTo(dc, ends[0].x, ends[0].y);
    if (k.labelled) g.Text(k.label, AxisCoord(k.x), ends[1].y, DT_CENTER | DT_TOP);
  }
  return 1;
}

int VAxis::DrawAxis(HDC dc) {
  Tools g(dc, *this);
  float x = Across(position);
  g.Line(x, Along(start), x, Along(end));
  char text[64];
  AdaptText(text, sizeof text);
  std::vector<AxisMark> marks;
  Marks(static_cast<float>(g.Extent(text).cy), &marks);
  for (const AxisMark& k : marks) {
    float tip = k.x - k.length;
    g.Line(k.x, k.y, tip, k.y);
    if (k.labelled) g.Text(k.label, AxisCoord(tip - 1), AxisCoord(k.y), DT_RIGHT | DT_VCENTER);
  }
  return 1;
}
