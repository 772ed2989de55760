// Broadening and simulation on the spectrum object: one mixed
// Gaussian/Lorentzian line added at a frequency, broadening of the whole
// data set through Calcura's convolutions, Gaussian noise and the integral.
//
// Decisions of this implementation where the methods' contract leaves room
// or would misbehave:
// - AddGaussLore refuses (0, nothing added) a line it cannot describe: an
//   argument that is not finite, an axis of no width (F1 = F2), a height
//   (the area normalisation times the intensity) beyond a float. A line of
//   intensity 0 adds nothing and counts as added.
// - AddGaussLore takes widths as distances (their signs are ignored: a
//   negative width would turn the line upside down through the area
//   factor), and the cut-off as 0.00001 of the magnitude of the intensity: a
//   negative intensity gave a negative cut-off that every value passes, and
//   its wings were walked without end.
// - AddGaussLore's wings end where the array ends: values beyond it are
//   never stored, so they are not computed. A wing that begins outside the
//   array, on the side it walks into, reaches the array exactly when the
//   last point before the array still carries the line (the line falls off
//   monotonically away from its centre), so that point alone is looked at.
//   No walk is longer than the array, whatever the position and widths.
// - AddGaussLore computes the line's centre index and the distances from it
//   in double precision, so that far-away positions neither overflow an
//   integer nor lose the line's place.
// - Every method bounds its points by those the arrays really hold as well
//   as by SI (an FID's TD as well).
// - TDConvolution takes a group delay that is negative or not a number as 0
//   and one beyond TD as TD.
// - FDConvolution's resolution test compares the widths' magnitudes, as the
//   kernel uses them, and the cut-off is taken from fresh extremes.
// - TDConvolution and FDConvolution set SPF_STALE when the kernel changed
//   the data, as Convolute does, so the extremes are never taken from the
//   data before the broadening.
// - Convolute refuses (0) a parameter record that cannot be read.
// - AddNoise refuses (0, nothing changed) a level that is not finite.

#include <cmath>
#include <initializer_list>

#include "numerics/calcura.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/platform.h"

namespace {

// Line-shape constants.
constexpr double kLorentzArea = 1.5707963;  // pi / 2: a Lorentzian of unit height per unit width
constexpr double kGaussArea = 1.064467;     // a Gaussian of unit height per unit width
constexpr double kMinusFourLn2 = -2.7725887;
constexpr float kCutOff = 0.00001f;  // of the largest magnitude, or of a line's intensity
// Below these fractions of the point spacing a width is not resolved.
constexpr double kGaussResolved = 0.94;
constexpr double kLorentzResolved = 0.64;

bool finite(float v) { return std::isfinite(v); }

float clampMix(float mix) {
  if (mix < 0.0f) return 0.0f;
  if (mix > 100.0f) return 100.0f;
  return mix;
}

// One line on the axis: value(P) = amp lFrac / (lC x^2 + 1) + amp gFrac exp(gC x^2)
// at point P, x = (F1 - P inc) - position in Hz.
struct Line {
  double f1, inc, position;
  double gFrac, gC, lFrac, lC;
  float amp;

  float value(double p) const {
    const double x = (f1 - p * inc) - position;
    double v = 0.0;
    if (lFrac != 0.0) v += amp * lFrac / (lC * x * x + 1.0);
    if (gFrac != 0.0) v += amp * gFrac * std::exp(gC * x * x);
    return static_cast<float>(v);
  }
};

// Adds the line's wing from point idx + dir on, while its values are at least
// the cut-off in magnitude and the array lasts.
void walk(float* re, long si, const Line& line, double idx, int dir, float cutOff) {
  const double last = static_cast<double>(si - 1);
  double p = idx + dir;
  const bool before = dir > 0 ? p < 0.0 : p > last;
  if (before) {
    const double edge = dir > 0 ? 0.0 : last;
    if (!(std::fabs(line.value(edge - dir)) >= cutOff)) return;
    p = edge;
  }
  for (; p >= 0.0 && p <= last; p += dir) {
    const float v = line.value(p);
    re[static_cast<long>(p)] += v;
    if (!(std::fabs(v) >= cutOff)) return;
  }
}

}  // namespace

int Spectrum::AddGaussLore(float position, float intensity, float mix, float gaussWidth,
                           float lorentzWidth) {
  const long si = Addressable(1);
  if ((flags & SPF_FID) || !re || si <= 0) return 0;
  if (!finite(position) || !finite(intensity) || !finite(mix) || !finite(gaussWidth) ||
      !finite(lorentzWidth))
    return 0;
  mix = clampMix(mix);
  double gw = std::fabs(gaussWidth), lw = std::fabs(lorentzWidth);
  if (mix == 0.0f) lw = 0.0;
  if (mix == 100.0f) gw = 0.0;
  // inc = (F1 - F2) / SI, the difference in double precision, stored as float
  const float inc = static_cast<float>(
      (static_cast<double>(info.GetF1(1)) - static_cast<double>(info.GetF2(1))) / info.GetSI(1));
  if (!finite(inc) || inc == 0.0f) return 0;

  Line line{info.GetF1(1), inc, position, 0.0, 0.0, 1.0, 0.0, intensity};
  const bool point = gw == 0.0 && lw == 0.0;
  if (!point) {
    line.gFrac = gw != 0.0 ? (100.0 - mix) / 100.0 : 0.0;
    line.gC = gw != 0.0 ? kMinusFourLn2 / (gw * gw) : 0.0;
    line.lFrac = lw != 0.0 ? mix / 100.0 : 0.0;
    line.lC = lw != 0.0 ? 4.0 / (lw * lw) : 1.0;
    // norm = inc / (lFrac 1.5707963 lorentzWidth + gFrac 1.064467 gaussWidth)
    const float norm = static_cast<float>(std::fabs(inc) / (line.lFrac * kLorentzArea * lw +
                                                            line.gFrac * kGaussArea * gw));
    line.amp = norm * intensity;
    if (!finite(line.amp)) return 0;
  }
  if (intensity == 0.0f) return 1;
  const float cutOff = std::fabs(intensity) * kCutOff;

  // The centre point: (F1 - position) / inc truncated toward zero.
  const double idx = std::trunc((line.f1 - line.position) / line.inc);
  const double last = static_cast<double>(si - 1);
  const float centre = line.value(idx);
  if (idx >= 0.0 && idx <= last) re[static_cast<long>(idx)] += centre;
  if (point) return 1;

  // The wings: the first direction walked is gated by the centre's value, the
  // second by the line's height.
  if (idx < 0.0) {
    if (std::fabs(centre) >= cutOff) walk(re, si, line, idx, +1, cutOff);
  } else if (idx > last) {
    if (std::fabs(centre) >= cutOff) walk(re, si, line, idx, -1, cutOff);
  } else {
    if (std::fabs(centre) >= cutOff) walk(re, si, line, idx, -1, cutOff);
    if (std::fabs(line.amp) >= cutOff) walk(re, si, line, idx, +1, cutOff);
  }
  return 1;
}

int Spectrum::Convolute(CONVPAR* par) {
  if ((!re && !im) || Addressable(1) <= 0) return 0;
  if (!plat::isReadable(par, sizeof *par)) return 0;
  if (flags & SPF_STALE) DetMinMax();
  if (info.GetMax() == 0.0f && info.GetMin() == 0.0f) return 1;
  float mix = clampMix(par->mix), gb = par->gb, lb = par->lb;
  if (mix == 0.0f) lb = 0.0f;
  if (mix == 100.0f) gb = 0.0f;
  if (flags & SPF_FID) {
    TDConvolution(gb, lb, mix);
  } else {
    FDConvolution(gb, lb, mix, par->useThreshold);
  }
  flags |= SPF_STALE;
  return 1;
}

int Spectrum::TDConvolution(float gb, float lb, float mix) {
  long td = info.GetTD(1);
  const long held = Addressable(1);
  if (td > held) td = held;
  if (td < 0) td = 0;
  // The points before the digital filter's group delay precede the signal.
  const float delay = info.GetDigFilter(1);
  long first = 0;
  if (delay >= static_cast<float>(td)) {
    first = td;
  } else if (delay > 0.0f) {
    first = static_cast<long>(delay);
  }
  const float dwell = 1.0f / (info.GetF1(1) - info.GetF2(1));
  const int done = ::TDConvolution(re, im, static_cast<int>(first), static_cast<int>(td), dwell,
                                   gb, lb, mix);
  if (done) flags |= SPF_STALE;
  return done;
}

int Spectrum::FDConvolution(float gb, float lb, float mix, int useThreshold) {
  const float inc = info.GetInc(1);
  if (std::fabs(gb) < kGaussResolved * inc && std::fabs(lb) < kLorentzResolved * inc) return 1;
  float threshold = 0.0f;
  if (useThreshold) {
    const float high = std::fabs(GetMax()), low = std::fabs(GetMin());
    threshold = kCutOff * (high > low ? high : low);
  }
  float* const formerRe = re;
  float* const formerIm = im;
  const int done = ::FDConvolution(&re, &im, static_cast<int>(Addressable(1)), gb, lb, mix, inc,
                                   threshold);
  // The kernel hands over new blocks for the arrays it convolved.
  if (re != formerRe) reBlock = plat::ops().memHandle(re);
  if (im != formerIm) imBlock = plat::ops().memHandle(im);
  if (done) flags |= SPF_STALE;
  return done;
}

int Spectrum::AddNoise(float level) {
  if (!finite(level)) return 0;
  if (flags & SPF_STALE) DetMinMax();
  const float high = std::fabs(info.GetMax()), low = std::fabs(info.GetMin());
  const float scale = high > low ? high : low;
  RANDSTATE state{};
  state.idum = -1;  // the same sequence on every call
  for (float* data : {re, im}) {
    if (!data) continue;
    for (LONG i = 0; i < count; ++i) data[i] += gasdev(&state) * 0.01 * level * scale;
  }
  flags |= SPF_STALE;
  return 1;
}

float Spectrum::GetIntegral() const {
  const long si = Addressable(1);
  if (!(flags & SPF_PRESENT) || !re || si <= 0) return 0.0f;
  if (flags & SPF_FID) return re[0];
  float sum = 0.0f;
  for (long i = 0; i < si; ++i) sum += re[i];
  return sum;
}
