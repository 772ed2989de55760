// The radix-2 Fourier transform of split complex arrays.
//
// Decisions of this implementation:
// - A size below 1 or not a power of two leaves the arrays untouched and
//   returns 1: the butterflies of such a size would address points beyond n.
// - The arithmetic is that of the in-place transform with the twiddle
//   factors carried forward by a single-precision recurrence: theta in double
//   rounded to a float, sin(theta / 2) and sin(theta) in double from that
//   float, each rounded to a float, and every butterfly and recurrence step
//   in float arithmetic without contraction (the library is built with
//   -ffp-contract=off). Only the order of independent butterflies may differ
//   from the textbook loop, never the arithmetic of one.
#include <cmath>
#include <utility>

#include "numerics/calcura.h"

namespace {

bool isPow2(int n) { return n > 0 && (n & (n - 1)) == 0; }

void bitReverse(float* re, float* im, int n) {
  for (int i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
    int bit = n >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

}  // namespace

CALCURA_API int FFT(float* re, float* im, int n, int isign) {
  if (!isPow2(n) || !re || !im) return 1;
  bitReverse(re, im, n);
  for (int m = 1; m < n; m <<= 1) {
    const float theta = static_cast<float>(isign * (6.28318530717959 / (2.0 * m)));
    const float s = static_cast<float>(std::sin(0.5 * static_cast<double>(theta)));
    const float wpr = -2.0f * s * s;
    const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
    float wr = 1.0f, wi = 0.0f;
    for (int r = 0; r < m; ++r) {
      for (int a = r; a < n; a += 2 * m) {
        const int b = a + m;
        const float tr = wr * re[b] - wi * im[b];
        const float ti = wr * im[b] + wi * re[b];
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
      const float wtemp = wr;
      wr = wr + (wr * wpr - wi * wpi);
      wi = wi + (wi * wpr + wtemp * wpi);
    }
  }
  return 1;
}

CALCURA_API int RealFFT(float* re, float* im, int n, int isign) {
  if (isign == 1) return FFT(re, im, n / 2, 1);
  return FFT(re, im, n, -1);
}
