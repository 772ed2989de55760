// The radix-2 Fourier transform of split complex arrays.
//
// Decisions of this implementation:
// - A size below 1 or not a power of two, or a null array, leaves the arrays
//   untouched and returns 1: the butterflies of such a size would address
//   points beyond n.
// - The arithmetic is that of the in-place transform with the twiddle
//   factors carried forward by a single-precision recurrence: theta in double
//   rounded to a float, sin(theta / 2) and sin(theta) in double from that
//   float, each rounded to a float, and every butterfly and recurrence step
//   in float arithmetic without contraction (the library is built with
//   -ffp-contract=off, and the vector engines use separate multiplies and
//   adds, never a fused multiply-add). Only the order of independent
//   butterflies differs from the textbook loop, never the arithmetic of one:
//   the results are those of the loop bit for bit (signed zeros and
//   denormals included) on every build and processor. A NaN result may carry
//   another payload, as the operands of a product or sum may be taken in
//   either order.
// - That arithmetic loses accuracy on long passes: from 2^20 points on, the
//   recurrence's first steps of the cosine are below half a unit in the last
//   place of wr = 1 and vanish, the next ones are rounded coarsely, and the
//   error grows with the length of the last passes rather than with log2(n)
//   (about 6 log2(n) float epsilons of relative error at 2^20, 50 at 2^21).
//   It is kept: results stay those of the loop.
// - Twiddle tables: the factors w_0 .. w_{m-1} of each span m up to 2^21
//   (sizes up to 2^22) and of each sign, +1 and -1, are computed once, on
//   first use, by the recurrence itself, so that each entry is the loop's
//   own w_r. std::call_once builds each table once even when threads start
//   together. They take at most as much memory as the arrays of the largest
//   transform done with that sign, and stay until the library is unloaded.
//   Apart from that first use a call allocates nothing.
// - Without a table (another sign than +1 or -1, a larger size, or no memory
//   for the table) each pass carries its recurrence itself, 512 factors at a
//   time, into a buffer on the stack.
// - Bit reversal by tiles of 16 x 16 points: point (hi, mid, lo) takes the
//   point (rev lo, rev mid, rev hi), so tile mid and tile rev(mid) exchange
//   their points row for column. Rows are read and written whole, and the
//   exchange is a transposition of blocks in vector registers: moves only.
//   Below 256 points, one exchange after the other.
// - As the bit reversal puts each row of 16 points in place, the spans 1 to
//   8 run on it in registers while it is in the cache. The following spans
//   run two at a time (spans m and 2m on four points at once), on blocks of
//   2^12 points (in the first-level cache) up to span 2^11, on blocks of 2^16
//   points (in the second-level cache) up to span 2^15, then over the whole
//   array.
// - Two engines of the same source: SSE2 (four floats; every x86-64) and
//   AVX2 (eight floats; compiled with -mavx2 but not -mfma), chosen on first
//   use by the processor's features. QUINTAR_FFT_VECTORS=sse2 in the
//   environment forces the SSE2 engine, so that it can be tested where AVX2
//   is present. Below 2 W points (W floats to a vector) the textbook loop
//   runs as it stands.
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "numerics/calcura.h"
#include "numerics/fft_internal.h"

namespace {

using calcura::FftJob;
using calcura::Increments;

bool isPow2(int n) { return n > 0 && (n & (n - 1)) == 0; }

Increments incrementsOf(int m, int isign) {
  const float theta = static_cast<float>(isign * (6.28318530717959 / (2.0 * m)));
  const float s = static_cast<float>(std::sin(0.5 * static_cast<double>(theta)));
  const float wpr = -2.0f * s * s;
  const float wpi = static_cast<float>(std::sin(static_cast<double>(theta)));
  return {wpr, wpi};
}

// The twiddle tables of the spans 2^0 .. 2^(kTableBits - 1), for the signs +1
// and -1: the sizes up to 2^kTableBits. Each is built once, on first use, by
// the recurrence itself, so that its entries are the textbook loop's w_r.
constexpr int kTableBits = 22;
constexpr std::size_t kTableAlign = 64;

struct TwiddleTables {
  std::once_flag once[2][kTableBits];
  float* table[2][kTableBits] = {};
  ~TwiddleTables() {
    for (auto& sign : table)
      for (float* t : sign)
        if (t) ::operator delete[](t, std::align_val_t(kTableAlign));
  }
};
TwiddleTables tables;

void buildTable(int sign, int k) {
  const int m = 1 << k;
  float* t = new (std::align_val_t(kTableAlign), std::nothrow) float[2 * static_cast<std::size_t>(m)];
  if (!t) return;
  const Increments step = incrementsOf(m, sign == 0 ? 1 : -1);
  float wr = 1.0f, wi = 0.0f;
  for (int r = 0; r < m; ++r) {
    t[r] = wr;
    t[m + r] = wi;
    calcura::advanceTwiddle(wr, wi, step);
  }
  tables.table[sign][k] = t;
}

// The tables of the spans of a transform of 2^bits points, or null when
// there are none: another sign than +1 or -1, a larger size, or no memory.
const float* const* tablesFor(int isign, int bits) {
  if ((isign != 1 && isign != -1) || bits > kTableBits) return nullptr;
  const int sign = isign == 1 ? 0 : 1;
  for (int k = 0; k < bits; ++k) {
    std::call_once(tables.once[sign][k], buildTable, sign, k);
    if (!tables.table[sign][k]) return nullptr;
  }
  return tables.table[sign];
}

using Engine = void (*)(const FftJob&);

Engine chooseEngine() {
  const char* forced = std::getenv("QUINTAR_FFT_VECTORS");
  if (forced && std::strcmp(forced, "sse2") == 0) return calcura::transformSse2;
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? calcura::transformAvx2 : calcura::transformSse2;
}

}  // namespace

CALCURA_API int FFT(float* re, float* im, int n, int isign) {
  if (!isPow2(n) || !re || !im) return 1;
  static const Engine engine = chooseEngine();
  FftJob job;
  job.re = re;
  job.im = im;
  job.n = n;
  job.bits = 0;
  while ((1 << job.bits) < n) ++job.bits;
  job.tables = tablesFor(isign, job.bits);
  if (!job.tables)
    for (int k = 0; k < job.bits; ++k) job.steps[k] = incrementsOf(1 << k, isign);
  engine(job);
  return 1;
}

CALCURA_API int RealFFT(float* re, float* im, int n, int isign) {
  if (isign == 1) return FFT(re, im, n / 2, 1);
  return FFT(re, im, n, -1);
}
