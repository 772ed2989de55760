// Derivative and half swapping of data arrays, in place.
//
// Decisions of this implementation:
// - Order passes over an array that cannot be written (its result stays 1)
//   instead of writing through a bad pointer.
#include <cstddef>
#include <utility>

#include "numerics/calcura.h"
#include "winutil/platform/platform.h"

CALCURA_API int Derivative(float* data, int n, int order) {
  if (n <= 0 || (order != 1 && order != 2)) return 0;
  if (!data || !plat::isWritable(data, static_cast<std::size_t>(n) * sizeof(float))) return 0;
  // f[i] = data[i + 1] - data[i]; f[-1] and f[n - 1] stand for the zeros
  // beyond the ends (order 1) or are 0 (order 2).
  float previous = order == 1 ? data[0] : 0.0f;
  for (int i = 0; i < n; ++i) {
    float f;
    if (i < n - 1)
      f = data[i + 1] - data[i];
    else
      f = order == 1 ? -data[n - 1] : 0.0f;
    data[i] = order == 1 ? (f + previous) / 2 : f - previous;
    previous = f;
  }
  return 1;
}

// An array that cannot be written is passed over; the result is 1 all the same.
CALCURA_API int Order(float* re, float* im, int n) {
  const int h = n / 2;
  if (h <= 0) return 1;
  const std::size_t bytes = static_cast<std::size_t>(2 * h) * sizeof(float);
  if (re && !plat::isWritable(re, bytes)) re = nullptr;
  if (im && !plat::isWritable(im, bytes)) im = nullptr;
  for (int i = 0; i < h; ++i) {
    if (re) std::swap(re[i], re[i + h]);
    if (im) std::swap(im[i], im[i + h]);
  }
  return 1;
}
