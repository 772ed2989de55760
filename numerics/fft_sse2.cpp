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

  // The twiddle factors of the spans 1 to 8 as the lanes below need them.
  struct Small {
    T w1r, w1i, w2r, w2i, w4r, w4i, w8r[2], w8i[2];
  };
  static Small prepare(const SmallTwiddles& w) {
    Small s;
    s.w1r = set1(w.r1);
    s.w1i = set1(w.i1);
    s.w2r = _mm_setr_ps(w.r2[0], w.r2[0], w.r2[1], w.r2[1]);
    s.w2i = _mm_setr_ps(w.i2[0], w.i2[0], w.i2[1], w.i2[1]);
    s.w4r = _mm_loadu_ps(w.r4);
    s.w4i = _mm_loadu_ps(w.i4);
    for (int h = 0; h < 2; ++h) {
      s.w8r[h] = _mm_loadu_ps(w.r8 + 4 * h);
      s.w8i[h] = _mm_loadu_ps(w.i8 + 4 * h);
    }
    return s;
  }

  // Spans 1 and 2 on eight points, a = points 0..3, b = points 4..7. Span 1
  // pairs the even points (0 2 4 6) with the odd ones (1 3 5 7); then lanes
  // (0 4 1 5) with (2 6 3 7) for span 2, whose offsets r are (0 0 1 1); the
  // last shuffles restore the natural order.
  static void spans12(T& ar, T& ai, T& br, T& bi, const Small& w) {
    T er = _mm_shuffle_ps(ar, br, 0x88), orr = _mm_shuffle_ps(ar, br, 0xDD);
    T ei = _mm_shuffle_ps(ai, bi, 0x88), oi = _mm_shuffle_ps(ai, bi, 0xDD);
    butterfly<Sse2>(er, ei, orr, oi, w.w1r, w.w1i);
    T pr = _mm_shuffle_ps(er, orr, 0x88), qr = _mm_shuffle_ps(er, orr, 0xDD);
    T pi = _mm_shuffle_ps(ei, oi, 0x88), qi = _mm_shuffle_ps(ei, oi, 0xDD);
    butterfly<Sse2>(pr, pi, qr, qi, w.w2r, w.w2i);
    ar = _mm_shuffle_ps(pr, qr, 0x88);
    br = _mm_shuffle_ps(pr, qr, 0xDD);
    ai = _mm_shuffle_ps(pi, qi, 0x88);
    bi = _mm_shuffle_ps(pi, qi, 0xDD);
  }

  // The passes of the spans below W on [0, len), eight points at a time.
  static void smallPasses(float* re, float* im, int len, const Small& w) {
    for (int p = 0; p < len; p += 8) {
      T ar = load(re + p), br = load(re + p + 4), ai = load(im + p), bi = load(im + p + 4);
      spans12(ar, ai, br, bi, w);
      store(re + p, ar);
      store(re + p + 4, br);
      store(im + p, ai);
      store(im + p + 4, bi);
    }
  }

  // The spans 1 to 8 on the sixteen points [0, 16), x_k = points 4k..4k+3:
  // spans 1 and 2 in each half, span 4 joins x0 with x1 and x2 with x3,
  // span 8 x0 with x2 and x1 with x3.
  static void sixteen(float* re, float* im, const Small& w) {
    T r0 = load(re), r1 = load(re + 4), r2 = load(re + 8), r3 = load(re + 12);
    T i0 = load(im), i1 = load(im + 4), i2 = load(im + 8), i3 = load(im + 12);
    spans12(r0, i0, r1, i1, w);
    spans12(r2, i2, r3, i3, w);
    butterfly<Sse2>(r0, i0, r1, i1, w.w4r, w.w4i);
    butterfly<Sse2>(r2, i2, r3, i3, w.w4r, w.w4i);
    butterfly<Sse2>(r0, i0, r2, i2, w.w8r[0], w.w8i[0]);
    butterfly<Sse2>(r1, i1, r3, i3, w.w8r[1], w.w8i[1]);
    store(re, r0);
    store(re + 4, r1);
    store(re + 8, r2);
    store(re + 12, r3);
    store(im, i0);
    store(im + 4, i1);
    store(im + 8, i2);
    store(im + 12, i3);
  }
};

}  // namespace

void transformSse2(const FftJob& job) { transform<Sse2>(job); }

}  // namespace calcura
