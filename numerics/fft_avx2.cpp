// The transform's engine on AVX2 vectors of eight floats; compiled with
// -mavx2 (not -mfma) and called only where the processor has AVX2.
#include <immintrin.h>

#include "numerics/fft_kernels.h"

namespace calcura {
namespace {

struct Avx2 {
  using T = __m256;
  static constexpr int W = 8;
  static T load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, T v) { _mm256_storeu_ps(p, v); }
  static T add(T a, T b) { return _mm256_add_ps(a, b); }
  static T sub(T a, T b) { return _mm256_sub_ps(a, b); }
  static T mul(T a, T b) { return _mm256_mul_ps(a, b); }
  static T set1(float x) { return _mm256_set1_ps(x); }
  // Rows r[0..7] become the columns.
  static void transpose(T* r) {
    const T t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
    const T t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
    const T t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
    const T t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
    const T s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const T s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const T s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const T s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
  }

  // The twiddle factors of the spans 1 to 8 as the lanes below need them.
  struct Small {
    T w1r, w1i, w2r, w2i, w4r, w4i, w8r, w8i;
  };
  static Small prepare(const SmallTwiddles& w) {
    Small s;
    s.w1r = set1(w.r1);
    s.w1i = set1(w.i1);
    s.w2r = _mm256_setr_ps(w.r2[0], w.r2[0], w.r2[1], w.r2[1], w.r2[0], w.r2[0], w.r2[1], w.r2[1]);
    s.w2i = _mm256_setr_ps(w.i2[0], w.i2[0], w.i2[1], w.i2[1], w.i2[0], w.i2[0], w.i2[1], w.i2[1]);
    s.w4r = _mm256_setr_ps(w.r4[0], w.r4[0], w.r4[1], w.r4[1], w.r4[2], w.r4[2], w.r4[3], w.r4[3]);
    s.w4i = _mm256_setr_ps(w.i4[0], w.i4[0], w.i4[1], w.i4[1], w.i4[2], w.i4[2], w.i4[3], w.i4[3]);
    s.w8r = _mm256_setr_ps(w.r8[0], w.r8[1], w.r8[4], w.r8[5], w.r8[2], w.r8[3], w.r8[6], w.r8[7]);
    s.w8i = _mm256_setr_ps(w.i8[0], w.i8[1], w.i8[4], w.i8[5], w.i8[2], w.i8[3], w.i8[6], w.i8[7]);
    return s;
  }

  // Spans 1, 2 and 4 on sixteen points, a = points 0..7, b = 8..15 (lanes
  // listed by point):
  //   span 1: (0 2 8 10 | 4 6 12 14) with (1 3 9 11 | 5 7 13 15), r = 0;
  //   span 2: (0 8 1 9 | 4 12 5 13) with (2 10 3 11 | 6 14 7 15), r = (0 0 1 1 | 0 0 1 1);
  //   span 4: (0 8 1 9 | 2 10 3 11) with (4 12 5 13 | 6 14 7 15), r = (0 0 1 1 | 2 2 3 3);
  // then a = (0 1 4 5 | 2 3 6 7) and b = (8 9 12 13 | 10 11 14 15).
  static void spans124(T& ar, T& ai, T& br, T& bi, const Small& w) {
    T er = _mm256_shuffle_ps(ar, br, 0x88), orr = _mm256_shuffle_ps(ar, br, 0xDD);
    T ei = _mm256_shuffle_ps(ai, bi, 0x88), oi = _mm256_shuffle_ps(ai, bi, 0xDD);
    butterfly<Avx2>(er, ei, orr, oi, w.w1r, w.w1i);
    T pr = _mm256_shuffle_ps(er, orr, 0x88), qr = _mm256_shuffle_ps(er, orr, 0xDD);
    T pi = _mm256_shuffle_ps(ei, oi, 0x88), qi = _mm256_shuffle_ps(ei, oi, 0xDD);
    butterfly<Avx2>(pr, pi, qr, qi, w.w2r, w.w2i);
    T xr = _mm256_permute2f128_ps(pr, qr, 0x20), yr = _mm256_permute2f128_ps(pr, qr, 0x31);
    T xi = _mm256_permute2f128_ps(pi, qi, 0x20), yi = _mm256_permute2f128_ps(pi, qi, 0x31);
    butterfly<Avx2>(xr, xi, yr, yi, w.w4r, w.w4i);
    ar = _mm256_shuffle_ps(xr, yr, 0x88);
    br = _mm256_shuffle_ps(xr, yr, 0xDD);
    ai = _mm256_shuffle_ps(xi, yi, 0x88);
    bi = _mm256_shuffle_ps(xi, yi, 0xDD);
  }

  // The passes of the spans below W on [0, len), sixteen points at a time.
  static void smallPasses(float* re, float* im, int len, const Small& w) {
    for (int p = 0; p < len; p += 16) {
      T ar = load(re + p), br = load(re + p + 8), ai = load(im + p), bi = load(im + p + 8);
      spans124(ar, ai, br, bi, w);
      store(re + p, natural(ar));
      store(re + p + 8, natural(br));
      store(im + p, natural(ai));
      store(im + p + 8, natural(bi));
    }
  }

  // The spans 1 to 8 on the sixteen points [0, 16): after spans 1 to 4,
  // a = (0 1 4 5 | 2 3 6 7) meets b = (8 9 12 13 | 10 11 14 15) for span 8
  // as it stands, r = (0 1 4 5 | 2 3 6 7).
  static void sixteen(float* re, float* im, const Small& w) {
    T ar = load(re), br = load(re + 8), ai = load(im), bi = load(im + 8);
    spans124(ar, ai, br, bi, w);
    butterfly<Avx2>(ar, ai, br, bi, w.w8r, w.w8i);
    store(re, natural(ar));
    store(re + 8, natural(br));
    store(im, natural(ai));
    store(im + 8, natural(bi));
  }

  // Exchanges the middle two pairs of lanes: (0 1 4 5 | 2 3 6 7) -> (0 1 2 3 | 4 5 6 7).
  static T natural(T v) { return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xD8)); }
};

}  // namespace

void transformAvx2(const FftJob& job) { transform<Avx2>(job); }

}  // namespace calcura
