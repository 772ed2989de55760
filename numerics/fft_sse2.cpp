// The transform's engine on SSE2 vectors of four floats, which every x86-64
// processor has.
#include <xmmintrin.h>

#include "numerics/fft_kernels.h"

namespace calcura {
namespace {

struct Sse2 {
  using T = __m128;
  static constexpr int W = 4;
  static T load(const float* p) { return _mm_loadu_ps(p); }
  static void store(float* p, T v) { _mm_storeu_ps(p, v); }
  static T add(T a, T b) { return _mm_add_ps(a, b); }
  static T sub(T a, T b) { return _mm_sub_ps(a, b); }
  static T mul(T a, T b) { return _mm_mul_ps(a, b); }
  static T set1(float x) { return _mm_set1_ps(x); }
  static void transpose(T* r) { _MM_TRANSPOSE4_PS(r[0], r[1], r[2], r[3]); }

  // Spans 1 and 2 on eight points at a time, a = points 0..3, b = points 4..7.
  // Span 1 pairs the even points (0 2 4 6) with the odd ones (1 3 5 7); then
  // lanes (0 4 1 5) with (2 6 3 7) for span 2, whose offsets r are (0 0 1 1);
  // the last shuffles restore the natural order.
  static void smallPasses(float* re, float* im, int len, const SmallTwiddles& w) {
    const T w1r = set1(w.r1), w1i = set1(w.i1);
    const T w2r = _mm_setr_ps(w.r2[0], w.r2[0], w.r2[1], w.r2[1]);
    const T w2i = _mm_setr_ps(w.i2[0], w.i2[0], w.i2[1], w.i2[1]);
    for (int p = 0; p < len; p += 8) {
      const T ar = load(re + p), br = load(re + p + 4), ai = load(im + p), bi = load(im + p + 4);
      T er = _mm_shuffle_ps(ar, br, 0x88), orr = _mm_shuffle_ps(ar, br, 0xDD);
      T ei = _mm_shuffle_ps(ai, bi, 0x88), oi = _mm_shuffle_ps(ai, bi, 0xDD);
      butterfly<Sse2>(er, ei, orr, oi, w1r, w1i);
      T pr = _mm_shuffle_ps(er, orr, 0x88), qr = _mm_shuffle_ps(er, orr, 0xDD);
      T pi = _mm_shuffle_ps(ei, oi, 0x88), qi = _mm_shuffle_ps(ei, oi, 0xDD);
      butterfly<Sse2>(pr, pi, qr, qi, w2r, w2i);
      store(re + p, _mm_shuffle_ps(pr, qr, 0x88));
      store(re + p + 4, _mm_shuffle_ps(pr, qr, 0xDD));
      store(im + p, _mm_shuffle_ps(pi, qi, 0x88));
      store(im + p + 4, _mm_shuffle_ps(pi, qi, 0xDD));
    }
  }
};

}  // namespace

void transformSse2(const FftJob& job) { transform<Sse2>(job); }

}  // namespace calcura
