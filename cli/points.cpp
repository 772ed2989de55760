/*
 * Prints one line per point: index, frequency in Hz, ppm, real and imaginary value.
 */
#include "cli/points.h"

#include <cmath>
#include <cstdio>

namespace cli {

void printPoints(double f1, double f2, long si, double sf, const std::vector<float>& real,
                 const std::vector<float>& imag) {
  const double n = static_cast<double>(si);
  for (std::size_t i = 0; i < real.size(); ++i) {
    // The point's column within its row sets the frequency: with F1 1000, F2 0 and SI 4, point 5
    // is column 1, at 1000 - 1 * 1000 / 4 = 750 Hz.
    double hz = f1 - static_cast<double>(i % static_cast<std::size_t>(si)) * (f1 - f2) / n;
    double ppm = sf > 0 ? hz / sf : std::nan("");
    double im = imag.empty() ? 0.0 : static_cast<double>(imag[i]);
    std::printf("%zu %.6f %.6f %.9g %.9g\n", i, hz, ppm, static_cast<double>(real[i]), im);
  }
}

}  // namespace cli
