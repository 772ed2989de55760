// The point lines that quintar dump and quintar process print.
#pragma once

#include <vector>

namespace cli {

// One line per point, "index Hz ppm real imaginary": point i lies at
// F1 - (i mod SI) (F1 - F2) / SI (rows of 2D data one after the other);
// ppm = Hz / SF, "nan" without a spectrometer frequency; the imaginary
// value is 0 when `imag` is empty.
void printPoints(double f1, double f2, long si, double sf, const std::vector<float>& real,
                 const std::vector<float>& imag);

}  // namespace cli
