// The label font of an axis, created and deleted by the drawing half of the
// platform.
#pragma once

#include "axes/scalora.h"

HFONT AxisCreateFont();
void AxisDeleteFont(HFONT font);
// A coordinate as a whole device-context unit: 0 for NaN, bounded to the
// range that GDI coordinates take.
int AxisCoord(float v);
