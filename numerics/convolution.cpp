// Line broadening of data arrays with a mixed Gaussian/Lorentzian line shape:
// in the time domain by apodisation of a signal (TDConvolution), in the
// frequency domain by spreading every point of a spectrum into a new array
// (FDConvolution). Widths are full widths at half height in Hz, the mixing a
// Lorentzian share in percent.
//
// Decisions of this implementation:
// - The Lorentzian apodisation is exp(-pi lorentzWidth t): the transform of
//   the Lorentzian line of full width lorentzWidth at half height that the
//   frequency domain spreads. exp(-2 pi lorentzWidth t) would broaden an FID
//   by twice the width that a spectrum is broadened by for the same value.
// - The shares of the apodisation are those of the line that the frequency
//   domain spreads: there the Lorentzian percentage weighs the heights of
//   the two parts (each of its own width), so in the time domain each part
//   is weighted by its share of that line's area,
//     wG : wL = 1.064467 gaussWidth (100 - p) : 1.5707963 lorentzWidth p,
//   a part of width 0 having no share. Weighting the time-domain parts by
//   the percentage itself would mix by area, a different line shape than
//   the spectrum is broadened by whenever the parts' areas differ, and a
//   width of 0 with a share would leave part of the FID unbroadened. A pure
//   line (percentage 0 or 100, or one width 0) has the weights 1 and 0
//   either way. Both widths 0 (or the only width with a share of 0) is the
//   identity.
// - Every real argument must be a finite number; a NaN or an infinity
//   refuses the call (0) and leaves the arrays as they are, as do an
//   increment of 0 and a line too narrow for its height to be a float.
// - TDConvolution: a start below 0 puts the time origin before the first
//   point (point j is weighted at time (j - start) dwell). An exponent whose
//   factor is 0, or whose time is 0, is 0, so the point at the origin is
//   weighted by the shares alone however large a width is (an infinite
//   coefficient times 0 would make it NaN).
// - FDConvolution: widths and the increment are distances, their signs are
//   ignored (a negative width would turn the spectrum upside down through the
//   area factor). A line shape of no area (both widths 0, or the only width
//   given with a share of 0) is the identity: the arrays stay as they are, in
//   their own blocks, and the result is 1. So is n <= 0.
// - FDConvolution takes the blocks of the caller's arrays from the platform
//   (memHandle): an array that is not the memory of a block, a block smaller
//   than n points, or one array passed as both, is refused (0) and left
//   alone. A block larger than n points keeps its points beyond n in the
//   block that replaces it (each new block has the size of the one it
//   replaces), so the rows after the first of a 2D layout survive.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "numerics/calcura.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoSqrtLn2 = 1.66510922;        // 2 sqrt(ln 2)
constexpr double kMinusFourLn2 = -2.7725887;      // -4 ln 2
constexpr double kLorentzArea = 1.5707963;        // pi / 2: a Lorentzian of unit height per unit width
constexpr double kGaussArea = 1.064467;           // sqrt(pi / (4 ln 2)): a Gaussian likewise

// Calcura's message table.
constexpr int kTextConvolutionFailed = 1;
constexpr int kWinkitNoMemory = 258;

bool finite(float v) { return std::isfinite(v); }

// c t for an exponent: 0 when either factor is 0, so that an infinite
// coefficient at time 0 (or an infinite time with no coefficient) is no NaN.
float exponentPart(float c, float t) { return c == 0.0f || t == 0.0f ? 0.0f : c * t; }

float roundedExp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }

// The frequency-domain line shape, centred on a point, per unit intensity of
// that point:
//   scale (wG exp(gA x^2) + wL / (1 + lB x^2)), x in Hz from the centre,
// with scale chosen so that its sum over points spaced `inc` apart is 1.
struct LineShape {
  float wG = 0.0f, gA = 0.0f;  // Gaussian share and exponent factor
  float wL = 0.0f, lB = 1.0f;  // Lorentzian share and denominator factor
  float scale = 0.0f;
  float inc = 0.0f;
};

enum class Shape { Identity, Invalid, Line };

Shape makeShape(float gaussWidth, float lorentzWidth, float lorentzPercent, float increment,
                LineShape* line) {
  const float gw = std::fabs(gaussWidth), lw = std::fabs(lorentzWidth);
  if (gw != 0.0f) {
    line->wG = (100.0f - lorentzPercent) / 100.0f;
    line->gA = static_cast<float>(kMinusFourLn2 / (static_cast<double>(gw) * gw));
  }
  if (lw != 0.0f) {
    line->wL = lorentzPercent / 100.0f;
    line->lB = static_cast<float>(4.0 / (static_cast<double>(lw) * lw));
  }
  line->inc = std::fabs(increment);
  const double area = kGaussArea * gw * line->wG + kLorentzArea * lw * line->wL;
  if (area == 0.0) return Shape::Identity;
  line->scale = static_cast<float>(line->inc / area);
  return finite(line->scale) ? Shape::Line : Shape::Invalid;
}

// Adds the line of every point of `source` whose magnitude exceeds the
// threshold into `out`; a line's wings end where a value no longer exceeds
// it, or where both ends of the array have been passed.
void spread(const float* source, float* out, long long n, const LineShape& line,
            float threshold) {
  for (long long j = 0; j < n; ++j) {
    const float v = source[j];
    if (!(std::fabs(v) > threshold)) continue;
    const float a0 = v * line.scale;
    out[j] += a0;
    const double c1 = static_cast<double>(a0) * line.wG;
    const double c2 = static_cast<double>(a0) * line.wL;
    const long long last = j + 1 > n - j ? j + 1 : n - j;  // both ends passed from here on
    for (long long k = 1;; ++k) {
      const float x = static_cast<float>(static_cast<double>(k) * line.inc);
      const float gauss = roundedExp(exponentPart(exponentPart(line.gA, x), x));
      const float denominator = 1.0f + exponentPart(exponentPart(line.lB, x), x);
      const float w = static_cast<float>(c1 * gauss + c2 / denominator);
      if (j - k >= 0) out[j - k] += w;
      if (j + k < n) out[j + k] += w;
      if (!(std::fabs(w) > threshold) || k >= last) break;
    }
  }
}

int convolutionFailed() {
  return CVErrMess(ThisModule(), CVTEXT(kTextConvolutionFailed), CVTEXT(kWinkitNoMemory),
                   CVE_WINKIT | CVE_CALLER_CONTEXT);
}

}  // namespace

// w(t) = wG exp(-(pi gaussWidth t)^2 / (4 ln 2)) + wL exp(-pi lorentzWidth t),
// with t = (j - start) dwell, applied to points max(start, 0) .. n - 1; wG
// and wL are the parts' shares in the area of the line that FDConvolution
// spreads for the same arguments.
CALCURA_API int TDConvolution(float* re, float* im, int start, int n, float dwell, float gaussWidth,
                              float lorentzWidth, float lorentzPercent) {
  const std::size_t bytes = n > 0 ? static_cast<std::size_t>(n) * sizeof(float) : 0;
  if (!plat::isWritable(re, bytes) || !plat::isWritable(im, bytes)) return 0;
  if (!finite(dwell) || !finite(gaussWidth) || !finite(lorentzWidth) || !finite(lorentzPercent))
    return 0;
  const float a = static_cast<float>(kPi * gaussWidth / kTwoSqrtLn2);
  const float A = a * a;
  const float B = static_cast<float>(-kPi * lorentzWidth);
  // The shares of the two parts in the area of the frequency-domain line.
  const double gaussArea =
      gaussWidth != 0.0f ? kGaussArea * std::fabs(gaussWidth) * ((100.0f - lorentzPercent) / 100.0f) : 0.0;
  const double lorentzArea =
      lorentzWidth != 0.0f ? kLorentzArea * std::fabs(lorentzWidth) * (lorentzPercent / 100.0f) : 0.0;
  if (gaussArea + lorentzArea == 0.0) return 1;  // no line: the identity
  const float wL = static_cast<float>(lorentzArea / (gaussArea + lorentzArea));
  const float wG = 1.0f - wL;
  for (long long j = start > 0 ? start : 0; j < n; ++j) {
    const long long k = j - start;
    const float t = static_cast<float>(static_cast<double>(k) * dwell);
    const float gauss = roundedExp(exponentPart(exponentPart(-A, t), t));
    const float lorentz = roundedExp(exponentPart(B, t));
    const float w = gauss * wG + lorentz * wL;
    re[j] *= w;
    im[j] *= w;
  }
  return 1;
}

CALCURA_API int FDConvolution(float** re, float** im, int n, float gaussWidth, float lorentzWidth,
                              float lorentzPercent, float increment, float threshold) {
  // The arrays present, in the order of the passes.
  float** arrays[2];
  int count = 0;
  for (float** a : {re, im}) {
    if (!a) continue;
    if (!plat::isWritable(a, sizeof *a)) return 0;
    if (*a) arrays[count++] = a;
  }
  if (count == 0 || n <= 0) return 1;
  const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(float);
  for (int i = 0; i < count; ++i)
    if (!plat::isWritable(*arrays[i], bytes)) return 0;
  if (count == 2 && *arrays[0] == *arrays[1]) return 0;
  if (!finite(gaussWidth) || !finite(lorentzWidth) || !finite(lorentzPercent) ||
      !finite(increment) || increment == 0.0f || !finite(threshold))
    return 0;
  LineShape line;
  switch (makeShape(gaussWidth, lorentzWidth, lorentzPercent, increment, &line)) {
    case Shape::Identity: return 1;
    case Shape::Invalid: return 0;
    case Shape::Line: break;
  }

  plat::Ops& os = plat::ops();
  HGLOBAL blocks[2] = {nullptr, nullptr};
  std::size_t workBytes = bytes;
  for (int i = 0; i < count; ++i) {
    blocks[i] = os.memHandle(*arrays[i]);
    if (!blocks[i] || os.memSize(blocks[i]) < bytes) return 0;
    if (os.memSize(blocks[i]) > workBytes) workBytes = os.memSize(blocks[i]);
  }
  HGLOBAL work = os.memAlloc(workBytes);
  auto* out = work ? static_cast<float*>(os.memLock(work)) : nullptr;
  if (!out) {
    if (work) os.memFree(work);
    return convolutionFailed();
  }

  for (int pass = 0; pass < count; ++pass) {
    float* source = *arrays[pass];
    const std::size_t sourceBytes = os.memSize(blocks[pass]);
    if (pass > 0) {
      // The block the previous pass replaced is the work array now.
      if (os.memSize(work) < sourceBytes) {
        os.memUnlock(work);
        HGLOBAL grown = os.memReAlloc(work, sourceBytes);
        out = grown ? static_cast<float*>(os.memLock(grown)) : nullptr;
        if (!out) {
          os.memFree(grown ? grown : work);
          return convolutionFailed();
        }
        work = grown;
      }
      std::memset(out, 0, os.memSize(work));
    }
    spread(source, out, n, line, threshold);
    // Points beyond n belong to the caller and stay as they are.
    std::memcpy(reinterpret_cast<char*>(out) + bytes, reinterpret_cast<char*>(source) + bytes,
                sourceBytes - bytes);
    *arrays[pass] = out;
    work = blocks[pass];
    out = source;
  }
  os.memUnlock(work);
  os.memFree(work);
  return 1;
}
