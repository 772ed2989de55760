// The engine of the transform, written once for a vector of W floats and
// included by one source per instruction set (fft_sse2.cpp, fft_avx2.cpp),
// which supplies the vector type V:
//   V::T, V::W                     the vector and its number of lanes
//   V::load, V::store              unaligned, W floats
//   V::add, V::sub, V::mul, V::set1
//   V::transpose(rows)             the W x W floats of W vectors
//   V::Small, V::prepare(small)    the twiddles of the spans 1 to 8 in vectors
//   V::smallPasses(re, im, len, w) the passes of the spans below W on
//                                  [0, len), len a multiple of 2 W
//   V::sixteen(re, im, w)          the passes of the spans 1 to 8 on [0, 16)
// Everything has internal linkage: the two sources are compiled for different
// instruction sets, and a shared out-of-line copy could be the wrong one. For
// the same reason nothing here calls a template of the standard library.
//
// Every butterfly is the textbook one, lane by lane:
//   tr = wr re[b] - wi im[b],  ti = wr im[b] + wi re[b],
//   x[b] = x[a] - t,  x[a] = x[a] + t,
// each product, sum and difference rounded to a float on its own (the vector
// instructions round each lane as the scalar ones do; there is no fused
// multiply-add). Only the order in which independent butterflies run differs
// from the textbook loop.
#pragma once

#include "numerics/fft_internal.h"

namespace calcura {
namespace {

// The twiddle factors of the spans 1 to 8: those below the widest vector,
// and those of the passes on a row of a bit-reversal tile.
struct SmallTwiddles {
  float r1, i1;
  float r2[2], i2[2];
  float r4[4], i4[4];
  float r8[8], i8[8];
};

// Sets the twiddle of offset r in span 2^k (k < 4).
inline void setSmallTwiddle(SmallTwiddles& s, int k, int r, float wr, float wi) {
  float* re[] = {&s.r1, s.r2, s.r4, s.r8};
  float* im[] = {&s.i1, s.i2, s.i4, s.i8};
  re[k][r] = wr;
  im[k][r] = wi;
}

template <class V>
inline void butterfly(typename V::T& ar, typename V::T& ai, typename V::T& br, typename V::T& bi,
                      typename V::T wr, typename V::T wi) {
  using T = typename V::T;
  const T tr = V::sub(V::mul(wr, br), V::mul(wi, bi));
  const T ti = V::add(V::mul(wr, bi), V::mul(wi, br));
  br = V::sub(ar, tr);
  bi = V::sub(ai, ti);
  ar = V::add(ar, tr);
  ai = V::add(ai, ti);
}

// ---- bit reversal ------------------------------------------------------------

inline unsigned reversed(unsigned x, int bits) {
  unsigned y = 0;
  for (int b = 0; b < bits; ++b, x >>= 1) y = (y << 1) | (x & 1);
  return y;
}

inline void swapFloats(float& a, float& b) {
  const float t = a;
  a = b;
  b = t;
}

// Point i exchanged with point rev(i). With the index split into three
// fields, i = (hi, mid, lo) with hi and lo of kTileBits bits each,
// rev(i) = (rev lo, rev mid, rev hi): the points with one value of mid form a
// tile of 2^kTileBits rows (hi) of 2^kTileBits neighbours (lo), and a tile
// takes its points from the tile of rev mid, row for column:
// A[hi][lo] = B[rev lo][rev hi]. Rows, far apart in large arrays, are each
// read and written whole, in vectors; the row and column exchange is done by
// transposing blocks of W x W in registers (moves only: every bit pattern
// arrives as it left).
constexpr int kTileBits = 4;
constexpr int kTile = 1 << kTileBits;

// dst[h][l] = src[rev l][rev h] on a tile: block by block, the W rows
// src[rev i] (i in one block of W) are loaded, transposed, and stored as the
// rows dst[rev c] (c in another block of W), each a run of W neighbours.
template <class V>
void reverseTile(const float* src, int srcStride, float* dst, int dstStride, const unsigned char* rev) {
  typename V::T rows[V::W];
  for (int i0 = 0; i0 < kTile; i0 += V::W) {
    for (int c0 = 0; c0 < kTile; c0 += V::W) {
      for (int i = 0; i < V::W; ++i) rows[i] = V::load(src + rev[i0 + i] * srcStride + c0);
      V::transpose(rows);
      for (int c = 0; c < V::W; ++c) V::store(dst + rev[c0 + c] * dstStride + i0, rows[c]);
    }
  }
}

// Tile mid of x takes its points from tile rmid, and tile rmid (when another)
// from tile mid, through a copy of tile mid kept in `saved`.
template <class V>
void exchangeTiles(float* x, int mid, int rmid, int rowStride, const unsigned char* rev, float* saved) {
  float* a = x + (mid << kTileBits);
  float* b = x + (rmid << kTileBits);
  for (int hi = 0; hi < kTile; ++hi)
    for (int lo = 0; lo < kTile; lo += V::W) V::store(saved + hi * kTile + lo, V::load(a + hi * rowStride + lo));
  if (rmid != mid) reverseTile<V>(b, rowStride, a, rowStride, rev);
  reverseTile<V>(saved, kTile, rmid != mid ? b : a, rowStride, rev);
}

// Both arrays, tile pair by tile pair; rowWork(start) is called for every row
// of 2^kTileBits points [start, start + 2^kTileBits) as soon as its tile is
// in place, while it is still in the cache.
template <class V, class RowWork>
void reverseTiles(float* re, float* im, int bits, RowWork rowWork) {
  const int midBits = bits - 2 * kTileBits;
  const int rowStride = 1 << (midBits + kTileBits);
  unsigned char rev[kTile];
  for (int i = 0; i < kTile; ++i) rev[i] = static_cast<unsigned char>(reversed(i, kTileBits));
  alignas(64) float saved[kTile * kTile];
  for (int mid = 0; mid < (1 << midBits); ++mid) {
    const int rmid = static_cast<int>(reversed(mid, midBits));
    if (rmid < mid) continue;
    exchangeTiles<V>(re, mid, rmid, rowStride, rev, saved);
    exchangeTiles<V>(im, mid, rmid, rowStride, rev, saved);
    for (int hi = 0; hi < kTile; ++hi) {
      rowWork(hi * rowStride + (mid << kTileBits));
      if (rmid != mid) rowWork(hi * rowStride + (rmid << kTileBits));
    }
  }
}

// The small sizes: one exchange after the other, j = rev(i) counted along.
inline void reverseBySwaps(float* re, float* im, int n) {
  for (int i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      swapFloats(re[i], re[j]);
      swapFloats(im[i], im[j]);
    }
    int bit = n >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

template <class V>
void bitReverse(float* re, float* im, int n, int bits) {
  if (bits < 2 * kTileBits) {
    reverseBySwaps(re, im, n);
    return;
  }
  reverseTiles<V>(re, im, bits, [](int) {});
}

// ---- passes ------------------------------------------------------------------

// The pass of span m (a multiple of W) on the groups in [begin, end), for the
// offsets r0 <= r < r0 + count (count a multiple of W); the twiddle of offset
// r is (twr[r - r0], twi[r - r0]).
template <class V>
void pass2(float* re, float* im, int begin, int end, int m, int r0, int count, const float* twr,
           const float* twi) {
  using T = typename V::T;
  for (int g = begin; g < end; g += 2 * m) {
    float* ar = re + g + r0;
    float* ai = im + g + r0;
    float* br = ar + m;
    float* bi = ai + m;
    for (int r = 0; r < count; r += V::W) {
      T xar = V::load(ar + r), xai = V::load(ai + r), xbr = V::load(br + r), xbi = V::load(bi + r);
      butterfly<V>(xar, xai, xbr, xbi, V::load(twr + r), V::load(twi + r));
      V::store(ar + r, xar);
      V::store(ai + r, xai);
      V::store(br + r, xbr);
      V::store(bi + r, xbi);
    }
  }
}

// The passes of spans m and 2m together (m a multiple of W) on the groups of
// 4m points in [begin, end). With p_k = x[g + r + k m]: span m joins p0 with
// p1 and p2 with p3 (twiddle w_m[r]); span 2m then joins p0 with p2
// (w_2m[r]) and p1 with p3 (w_2m[r + m]). t1 and t2 are the tables of the
// two spans.
template <class V>
void pass4(float* re, float* im, int begin, int end, int m, const float* t1, const float* t2) {
  using T = typename V::T;
  for (int g = begin; g < end; g += 4 * m) {
    float* r0p = re + g;
    float* i0p = im + g;
    for (int r = 0; r < m; r += V::W) {
      float* pr = r0p + r;
      float* pi = i0p + r;
      T x0r = V::load(pr), x0i = V::load(pi);
      T x1r = V::load(pr + m), x1i = V::load(pi + m);
      T x2r = V::load(pr + 2 * m), x2i = V::load(pi + 2 * m);
      T x3r = V::load(pr + 3 * m), x3i = V::load(pi + 3 * m);
      T wr = V::load(t1 + r), wi = V::load(t1 + m + r);
      butterfly<V>(x0r, x0i, x1r, x1i, wr, wi);
      butterfly<V>(x2r, x2i, x3r, x3i, wr, wi);
      wr = V::load(t2 + r);
      wi = V::load(t2 + 2 * m + r);
      butterfly<V>(x0r, x0i, x2r, x2i, wr, wi);
      wr = V::load(t2 + m + r);
      wi = V::load(t2 + 3 * m + r);
      butterfly<V>(x1r, x1i, x3r, x3i, wr, wi);
      V::store(pr, x0r);
      V::store(pi, x0i);
      V::store(pr + m, x1r);
      V::store(pi + m, x1i);
      V::store(pr + 2 * m, x2r);
      V::store(pi + 2 * m, x2i);
      V::store(pr + 3 * m, x3r);
      V::store(pi + 3 * m, x3i);
    }
  }
}

inline int log2Of(int m) {
  int k = 0;
  while ((1 << k) < m) ++k;
  return k;
}

// The passes of spans mFrom .. mTo / 2 on [begin, end), two at a time, from
// the tables.
template <class V>
void tabledPasses(const FftJob& job, int begin, int end, int mFrom, int mTo) {
  int m = mFrom, k = log2Of(mFrom);
  for (; 4 * m <= mTo; m *= 4, k += 2) pass4<V>(job.re, job.im, begin, end, m, job.tables[k], job.tables[k + 1]);
  if (m < mTo) pass2<V>(job.re, job.im, begin, end, m, 0, m, job.tables[k], job.tables[k] + m);
}

// ---- whole transforms --------------------------------------------------------

// The passes whose spans stay within a block run block by block, so that a
// block stays in the cache for all of them: blocks of 2^kL1Bits points (8
// bytes each) for the first level, 2^kL2Bits for the second, then the
// remaining passes over the whole array.
constexpr int kL1Bits = 12;
constexpr int kL2Bits = 16;

template <class V>
void transformTabled(const FftJob& job) {
  float* re = job.re;
  float* im = job.im;
  const int n = job.n;
  // The spans below a tile row (2^kTileBits points) run on each row as the
  // bit reversal puts it in place; on sizes without tiles, after it.
  SmallTwiddles small = {};
  int mFirst = V::W;
  if (job.bits >= 2 * kTileBits) {
    for (int k = 0; k < 4; ++k)
      for (int r = 0; r < (1 << k); ++r) setSmallTwiddle(small, k, r, job.tables[k][r], job.tables[k][(1 << k) + r]);
    const typename V::Small w = V::prepare(small);
    reverseTiles<V>(re, im, job.bits, [&](int start) { V::sixteen(re + start, im + start, w); });
    mFirst = kTile;
  } else {
    for (int k = 0; (1 << k) < V::W; ++k)
      for (int r = 0; r < (1 << k); ++r) setSmallTwiddle(small, k, r, job.tables[k][r], job.tables[k][(1 << k) + r]);
    reverseBySwaps(re, im, n);
    V::smallPasses(re, im, n, V::prepare(small));
  }
  const int b1 = n < (1 << kL1Bits) ? n : 1 << kL1Bits;
  const int b2 = n < (1 << kL2Bits) ? n : 1 << kL2Bits;
  for (int base = 0; base < n; base += b1) tabledPasses<V>(job, base, base + b1, mFirst, b1);
  if (b2 > b1)
    for (int base = 0; base < n; base += b2) tabledPasses<V>(job, base, base + b2, b1, b2);
  if (n > b2) tabledPasses<V>(job, 0, n, b2, n);
}

// Without tables each pass carries its own recurrence, a chunk of twiddles at
// a time, into a buffer on the stack; one pass after the other over the whole
// array.
constexpr int kChunk = 512;

template <class V>
void transformGenerated(const FftJob& job) {
  float* re = job.re;
  float* im = job.im;
  const int n = job.n;
  bitReverse<V>(re, im, n, job.bits);
  SmallTwiddles small = {};
  for (int k = 0; (1 << k) < V::W; ++k) {
    float wr = 1.0f, wi = 0.0f;
    for (int r = 0; r < (1 << k); ++r, advanceTwiddle(wr, wi, job.steps[k])) setSmallTwiddle(small, k, r, wr, wi);
  }
  V::smallPasses(re, im, n, V::prepare(small));
  alignas(64) float twr[kChunk];
  alignas(64) float twi[kChunk];
  for (int k = log2Of(V::W); k < job.bits; ++k) {
    const int m = 1 << k;
    float wr = 1.0f, wi = 0.0f;
    for (int r0 = 0; r0 < m; r0 += kChunk) {
      const int count = m - r0 < kChunk ? m - r0 : kChunk;
      for (int i = 0; i < count; ++i, advanceTwiddle(wr, wi, job.steps[k])) {
        twr[i] = wr;
        twi[i] = wi;
      }
      pass2<V>(re, im, 0, n, m, r0, count, twr, twi);
    }
  }
}

// Fewer than 2 W points: the textbook loop itself.
inline void transformScalar(const FftJob& job) {
  float* re = job.re;
  float* im = job.im;
  const int n = job.n;
  reverseBySwaps(re, im, n);
  for (int k = 0; k < job.bits; ++k) {
    const int m = 1 << k;
    float wr = 1.0f, wi = 0.0f;
    for (int r = 0; r < m; ++r) {
      if (job.tables) {
        wr = job.tables[k][r];
        wi = job.tables[k][m + r];
      }
      for (int a = r; a < n; a += 2 * m) {
        const int b = a + m;
        const float tr = wr * re[b] - wi * im[b];
        const float ti = wr * im[b] + wi * re[b];
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] = re[a] + tr;
        im[a] = im[a] + ti;
      }
      if (!job.tables) advanceTwiddle(wr, wi, job.steps[k]);
    }
  }
}

template <class V>
void transform(const FftJob& job) {
  if (job.n < 2 * V::W)
    transformScalar(job);
  else if (job.tables)
    transformTabled<V>(job);
  else
    transformGenerated<V>(job);
}

}  // namespace
}  // namespace calcura
