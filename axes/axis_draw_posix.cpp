// The drawing half of the axes for the native build. The platform layer
// offers no device contexts there, so an axis holds no font and DrawAxis
// draws nothing and returns 1; the ticks and labels it would draw are those
// of Marks, which the native tests check.
#include "axes/axis_font.h"

HFONT AxisCreateFont() { return nullptr; }
void AxisDeleteFont(HFONT) {}

int HAxis::DrawAxis(HDC) { return 1; }
int VAxis::DrawAxis(HDC) { return 1; }
