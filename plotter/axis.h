// Drafton's plot axis: the axis line under the trace, minor and major ticks
// at multiples of the tick increment, a label under every major tick and the
// legend centred under the axis, written into an open plot file.
#pragma once

#include "plotter/layout.h"
#include "plotter/plotwriter.h"

// Most ticks one axis draws. A tick increment that would give more is
// enlarged step by step, through its multiples by 2, 4, 5, 10, 20, 40, 50,
// 100, ... (the steps 1, 2, 4, 5 of every decade), to the first that gives
// at most this many; a labelled tick stays every `labelincrement` ticks.
constexpr int kAxisMaxTicks = 10000;

// The tick increment with which an axis from F1 to F2 is drawn for the
// increment `tick`: |tick|, or the enlarged increment when |tick| would give
// more than kAxisMaxTicks ticks; 0 when the axis has no ticks (an increment
// of 0 or not a number, equal limits, limits that are not numbers).
float AxisTickIncrement(float tick, float F1, float F2);

// Writes a complete axis in `dialect` (PLOT_HPGL or PLOT_POSTSCRIPT; nothing
// for any other) from the axis limits F1 (left end) and F2 (right end) in
// axis units, the plot width CX, the left edge xoffset and the base line
// yoffset, all in centimetres. The axis line lies at yoffset + axisyoffset.
// Returns the tick increment it drew the ticks with (AxisTickIncrement); 0
// for another dialect.
float WriteAxis(const AXISPAR& axis, int dialect, float F1, float F2, float CX, float xoffset,
                float yoffset, PlotFile& file);
