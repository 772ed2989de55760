// Phase correction of a complex spectrum: zero- and first-order phase given
// by the caller, the part of the digital filter's group delay that the
// transform leaves, and an automatic search for both angles.
//
// The phase at point i is phi(i) = ph0 + ph1 * (i - pivot) / SI degrees, and
// each point becomes (re + i im) * exp(i phi):
//   re' = re cos phi - im sin phi,   im' = re sin phi + im cos phi.
// Point 0 lies at F1, so ph1 > 0 turns the low-frequency end of the spectrum
// further (counter-clockwise) than the high-frequency end.
//
// The group delay. The digital filter delays the FID by DigFilter points;
// the forward transform moves the first trunc(DigFilter) points to the end,
// which leaves a delay of f = DigFilter - trunc(DigFilter) points. A line at
// nu Hz from the carrier then carries the factor exp(-i 2 pi nu f DW), and
// with point i at nu DW = 1/2 - i / SI (point 0 at the upper end of the
// sweep) the correction is phi(i) = -360 f (i - SI/2) / SI degrees: ph1 =
// -360 f about the centre. For f = 0.986 that is a ph1 of -355 degrees.
//
// The automatic search offers two published methods:
// 1. Minimum entropy of the first derivative (L. Chen, Z. Weng, L. Goh,
//    M. Garland, "An efficient algorithm for automatic phase correction of
//    NMR spectra based on entropy minimization", J. Magn. Reson. 158 (2002)
//    164-168). For the real part R of the phased spectrum, h_j = |R_j+1 - R_j|,
//    p_j = h_j / sum h, and the cost is E = -sum p_j ln p_j + P, where the
//    penalty P = gamma * sum over R_j < b of (R_j - b)^2 / sum |z_j - c|^2
//    keeps the lines positive. b, the median of R, is the baseline level, so
//    that a baseline offset is not taken for negative intensity; both sums
//    run over the points whose magnitude |z_j - c| (c the median point)
//    stands 4 noise deviations out of the baseline.
// 2. Phase angles from peak areas (Z. Dzakula, "Phase angle measurement from
//    peak areas (PAMPAS)", J. Magn. Reson. 146 (2000) 20-32). Over a window
//    that is symmetric about a line's centre the dispersion part cancels, so
//    the complex sum of the window is the line's area turned by the line's
//    phase error. The phases of the largest lines are fitted by the linear
//    phase: the one whose corrected phases agree best modulo 180 degrees
//    (lines may be negative, as in DEPT or APT), and of the two signs that
//    fit, the one that makes the largest line positive.
// Method 1 runs first; when it leaves large negative lines (its penalty could
// not make them positive: lines that are negative by nature, or a spectrum
// on which it failed) the result of method 2 is taken instead.
//
// Decisions of this implementation:
// - Every method needs a complex spectrum that holds data (SPF_PRESENT, both
//   arrays, SPF_FID clear) and works on the points of dimension 1, as the
//   transforms do; none of them shows a message.
// - Phase refuses angles or a pivot that are not finite numbers, rather than
//   filling the spectrum with NaN.
// - The group delay is removed only where the transform moved the FID
//   (DigDecim 2 or more); without a digital filter there is nothing left to
//   remove and GroupDelayPhase changes nothing. A delay recorded with
//   DigDecim below 2 (the TopSpin reader keeps GRPDLY so for firmware -1) is
//   left alone like the transform leaves it. The correction assumes the
//   quadrature layout (point 0 at the upper end of the sweep).
// - The penalty of method 1 looks only at points that stand out of the
//   noise: the negative noise of all the other points adds a term that
//   wanders with the phase and, in a noisy spectrum of narrow lines (13C),
//   outweighs the lines. The noise deviation is taken from the differences
//   of neighbouring points, which lines change at few points.
// - The automatic search needs at least 8 points with some intensity; a
//   flat spectrum is refused (nothing to judge a phase by).
// - Speed: the search starts on a coarse grid of both angles over a copy of
//   the spectrum reduced to at most 4096 points by summing blocks of
//   neighbouring points (a sum keeps the phase of what it adds), and refines
//   the best grid points with Nelder-Mead simplexes on finer copies down to
//   the full spectrum.
// - Method 2 takes up to 24 lines: maxima of the magnitude that reach 5% of
//   the largest and 8 times the median magnitude (the noise), each with a
//   window down to an eighth of its top on its shorter side. With fewer than
//   3 lines only the zero-order angle is fitted; of first-order angles that
//   fit equally well (a few lines can be fitted in several ways) the
//   smallest is taken. A spectrum without such a line is refused.
// - The angles reported by AutoPhase are those applied, about the centre
//   (pivot SI / 2); ph0 is given in -180..180.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "spectrum/spectrum.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadian = kPi / 180.0;

// Weight of the negative-intensity penalty against the entropy.
constexpr double kPenalty = 100.0;
// Method 1 leaves large negative lines when the deepest point below the
// baseline reaches this share of the highest point above it.
constexpr double kLargeNegative = 0.1;
// The penalty of method 1 looks at the points whose magnitude stands this
// many noise deviations out of the baseline.
constexpr double kSignal = 4.0;
// The automatic search needs this many points.
constexpr long kMinimumPoints = 8;
// The coarse grid works on at most this many points.
constexpr std::size_t kGridPoints = 4096;

struct Angles {
  double ph0 = 0;  // degrees
  double ph1 = 0;  // degrees across the spectrum width
};

double wrapDegrees(double a) {
  a = std::fmod(a, 360.0);
  if (a <= -180.0) a += 360.0;
  if (a > 180.0) a -= 360.0;
  return a;
}

// A complex spectrum, or a copy reduced by block sums, in double precision:
// element j stands for point start + j * step of the spectrum.
struct Trace {
  std::vector<double> re, im;
  double start = 0;
  double step = 1;

  std::size_t size() const { return re.size(); }
};

// Sums of k neighbouring points; the sum of a block carries the phase of its
// centre as long as the phase changes little across the block.
Trace reduced(const Trace& full, std::size_t k) {
  if (k <= 1) return full;
  Trace t;
  std::size_t m = full.size() / k;
  t.re.assign(m, 0.0);
  t.im.assign(m, 0.0);
  for (std::size_t j = 0; j < m; ++j) {
    for (std::size_t q = 0; q < k; ++q) {
      t.re[j] += full.re[j * k + q];
      t.im[j] += full.im[j * k + q];
    }
  }
  t.start = full.start + (static_cast<double>(k) - 1.0) * full.step / 2.0;
  t.step = full.step * static_cast<double>(k);
  return t;
}

// The real part of `t` after the phase `a`, about `pivot`, with `si` the
// number of points the angle ph1 spans.
void rotate(const Trace& t, const Angles& a, double pivot, double si, std::vector<double>& out) {
  const std::size_t m = t.size();
  out.resize(m);
  // The angle grows by a fixed increment from element to element; the
  // rotation is carried by multiplication and set afresh every 1024 steps.
  const double increment = a.ph1 * t.step / si * kRadian;
  const double ci = std::cos(increment), si1 = std::sin(increment);
  for (std::size_t j0 = 0; j0 < m; j0 += 1024) {
    double angle = (a.ph0 + a.ph1 * (t.start + static_cast<double>(j0) * t.step - pivot) / si) * kRadian;
    double c = std::cos(angle), s = std::sin(angle);
    std::size_t end = std::min(m, j0 + 1024);
    for (std::size_t j = j0; j < end; ++j) {
      out[j] = t.re[j] * c - t.im[j] * s;
      double c2 = c * ci - s * si1;
      s = s * ci + c * si1;
      c = c2;
    }
  }
}

double median(const std::vector<double>& v, std::vector<double>& scratch) {
  scratch = v;
  std::size_t mid = scratch.size() / 2;
  std::nth_element(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(mid), scratch.end());
  return scratch[mid];
}

// -sum p ln p of the normalised magnitudes of the first derivative.
double derivativeEntropy(const std::vector<double>& r) {
  double sum = 0;
  for (std::size_t j = 1; j < r.size(); ++j) sum += std::fabs(r[j] - r[j - 1]);
  if (!(sum > 0)) return 0;
  // -sum (h/S) ln(h/S) = ln S - (1/S) sum h ln h
  double hlnh = 0;
  for (std::size_t j = 1; j < r.size(); ++j) {
    double h = std::fabs(r[j] - r[j - 1]);
    if (h > 0) hlnh += h * std::log(h);
  }
  return std::log(sum) - hlnh / sum;
}

// The standard deviation of the noise in each part of a trace, from the
// differences of neighbouring points (lines change few of them): for noise of
// deviation sigma in each part, |z_j+1 - z_j| has the median 1.665 sigma.
double noiseLevel(const Trace& t) {
  if (t.size() < 2) return 0;
  std::vector<double> d(t.size() - 1), scratch;
  for (std::size_t j = 0; j + 1 < t.size(); ++j) d[j] = std::hypot(t.re[j + 1] - t.re[j], t.im[j + 1] - t.im[j]);
  return median(d, scratch) / 1.665;
}

// The cost of method 1 on one trace.
class EntropyCost {
 public:
  EntropyCost(const Trace& t, double pivot, double si) : t_(t), pivot_(pivot), si_(si) {
    // The penalty looks only at the points that stand out of the noise by
    // their magnitude (which the phase does not change): the negative noise
    // of the rest would otherwise add a term that wanders with the phase and
    // outweighs the lines of a noisy spectrum. It is measured against the
    // energy of those points.
    std::vector<double> scratch, part(t.re);
    const double cr = median(part, scratch);
    part = t.im;
    const double ci = median(part, scratch);
    const double floor = kSignal * noiseLevel(t);
    signal_.assign(t.size(), 0);
    for (std::size_t j = 0; j < t.size(); ++j) {
      const double dr = t.re[j] - cr, di = t.im[j] - ci;
      if (std::hypot(dr, di) > floor) {
        signal_[j] = 1;
        energy_ += dr * dr + di * di;
      }
    }
  }

  double operator()(const Angles& a, bool penalise = true) {
    rotate(t_, a, pivot_, si_, real_);
    const double e = derivativeEntropy(real_);
    if (!penalise || !(energy_ > 0)) return e;
    const double base = median(real_, scratch_);
    double negative = 0;
    for (std::size_t j = 0; j < real_.size(); ++j)
      if (signal_[j] && real_[j] < base) negative += (real_[j] - base) * (real_[j] - base);
    return e + kPenalty * negative / energy_;
  }

  // The deepest point below the baseline as a share of the highest above it.
  double negativeShare(const Angles& a) {
    rotate(t_, a, pivot_, si_, real_);
    const double base = median(real_, scratch_);
    double high = 0, low = 0;
    for (double r : real_) {
      high = std::max(high, r - base);
      low = std::min(low, r - base);
    }
    return high > 0 ? -low / high : 1.0;
  }

 private:
  const Trace& t_;
  double pivot_, si_;
  std::vector<char> signal_;  // 1 for the points the penalty looks at
  double energy_ = 0;
  std::vector<double> real_, scratch_;
};

// Nelder-Mead simplex in the two angles, from `start` with initial steps
// `d0` and `d1` degrees; stops when the simplex has shrunk below 0.01 degree
// or after `budget` evaluations.
template <class Cost>
Angles simplex(Cost& cost, Angles start, double d0, double d1, int budget, double* best) {
  Angles p[3] = {start, {start.ph0 + d0, start.ph1}, {start.ph0, start.ph1 + d1}};
  double f[3];
  for (int i = 0; i < 3; ++i) f[i] = cost(p[i]);
  int used = 3;
  auto at = [](const Angles& a, const Angles& b, double t) {
    return Angles{a.ph0 + t * (b.ph0 - a.ph0), a.ph1 + t * (b.ph1 - a.ph1)};
  };
  while (used < budget) {
    // order: p[0] best, p[2] worst
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2 - i; ++j)
        if (f[j + 1] < f[j]) {
          std::swap(f[j], f[j + 1]);
          std::swap(p[j], p[j + 1]);
        }
    double size = 0;
    for (int i = 1; i < 3; ++i)
      size = std::max(size, std::max(std::fabs(p[i].ph0 - p[0].ph0), std::fabs(p[i].ph1 - p[0].ph1)));
    if (size < 0.01) break;
    const Angles centre{(p[0].ph0 + p[1].ph0) / 2, (p[0].ph1 + p[1].ph1) / 2};
    const Angles reflected = at(centre, p[2], -1.0);
    const double fr = cost(reflected);
    ++used;
    if (fr < f[0]) {
      const Angles expanded = at(centre, p[2], -2.0);
      const double fe = cost(expanded);
      ++used;
      if (fe < fr) {
        p[2] = expanded;
        f[2] = fe;
      } else {
        p[2] = reflected;
        f[2] = fr;
      }
    } else if (fr < f[1]) {
      p[2] = reflected;
      f[2] = fr;
    } else {
      const bool outside = fr < f[2];
      const Angles contracted = at(centre, outside ? reflected : p[2], 0.5);
      const double fc = cost(contracted);
      ++used;
      if (fc < (outside ? fr : f[2])) {
        p[2] = contracted;
        f[2] = fc;
      } else {
        for (int i = 1; i < 3; ++i) {
          p[i] = at(p[0], p[i], 0.5);
          f[i] = cost(p[i]);
          ++used;
        }
      }
    }
  }
  int b = 0;
  for (int i = 1; i < 3; ++i)
    if (f[i] < f[b]) b = i;
  *best = f[b];
  return p[b];
}

// Method 1: a grid on the coarsest copy, then simplexes on finer copies.
Angles entropySearch(const Trace& full, double pivot, double si) {
  // The copies: block sizes 1, 4, 16, ... until the copy has at most
  // kGridPoints elements (or too few to judge).
  std::vector<std::size_t> blocks{1};
  while (full.size() / blocks.back() > kGridPoints && full.size() / (blocks.back() * 4) >= 64)
    blocks.push_back(blocks.back() * 4);

  Trace coarse = reduced(full, blocks.back());
  EntropyCost grid(coarse, pivot, si);
  struct Candidate {
    Angles a;
    double cost;
  };
  std::vector<Candidate> all;
  const double step0 = 15.0, step1 = 30.0;
  for (double ph1 = -360.0; ph1 <= 360.0; ph1 += step1)
    for (double ph0 = -180.0; ph0 < 180.0; ph0 += step0) all.push_back({{ph0, ph1}, grid({ph0, ph1})});
  std::sort(all.begin(), all.end(), [](const Candidate& x, const Candidate& y) { return x.cost < y.cost; });
  // The best grid points that are not neighbours of a better one.
  std::vector<Angles> starts;
  for (const Candidate& c : all) {
    bool beside = false;
    for (const Angles& s : starts) {
      double d0 = std::fabs(wrapDegrees(c.a.ph0 - s.ph0));
      beside = beside || (d0 <= step0 * 1.5 && std::fabs(c.a.ph1 - s.ph1) <= step1 * 1.5);
    }
    if (!beside) starts.push_back(c.a);
    if (starts.size() == 3) break;
  }

  // Each start refined on the coarse copy; the best one taken down to the
  // full spectrum.
  Angles best = starts.front();
  double bestCost = HUGE_VAL;
  for (const Angles& s : starts) {
    double f = 0;
    Angles a = simplex(grid, s, step0 / 2, step1 / 2, 200, &f);
    if (f < bestCost) {
      bestCost = f;
      best = a;
    }
  }
  for (std::size_t level = blocks.size() - 1; level-- > 0;) {
    Trace finer = reduced(full, blocks[level]);
    EntropyCost cost(finer, pivot, si);
    double f = 0;
    best = simplex(cost, best, 2.0, 4.0, 150, &f);
  }
  return best;
}

// Method 2: the linear phase that fits the phases of the largest lines,
// each measured from the sum over a window symmetric about its centre.
bool peakSearch(const Trace& t, double pivot, double si, Angles* out) {
  const std::size_t n = t.size();
  std::vector<double> mag(n);
  for (std::size_t j = 0; j < n; ++j) mag[j] = std::hypot(t.re[j], t.im[j]);
  std::vector<double> scratch;
  const double noise = median(mag, scratch);
  const double top = *std::max_element(mag.begin(), mag.end());
  if (!(top > 0)) return false;
  const double threshold = std::max(0.05 * top, 8.0 * noise);

  std::vector<std::size_t> maxima;
  for (std::size_t j = 1; j + 1 < n; ++j)
    if (mag[j] >= threshold && mag[j] >= mag[j - 1] && mag[j] > mag[j + 1]) maxima.push_back(j);
  std::sort(maxima.begin(), maxima.end(), [&](std::size_t a, std::size_t b) { return mag[a] > mag[b]; });

  struct Line {
    double x;       // (centre - pivot) / si
    double theta;   // radians
    double weight;  // |area|
  };
  std::vector<Line> lines;
  std::vector<std::pair<std::size_t, std::size_t>> taken;
  const std::size_t widest = std::max<std::size_t>(1, n / 64);
  for (std::size_t p : maxima) {
    bool inside = false;
    for (const auto& w : taken) inside = inside || (p >= w.first && p <= w.second);
    if (inside) continue;
    // Half-widths down each side while the magnitude falls and stays above
    // an eighth of the top; the window takes the shorter side on both.
    const double floor = mag[p] / 8.0;
    std::size_t left = 0, right = 0;
    while (left < widest && p > left && mag[p - left - 1] < mag[p - left] && mag[p - left - 1] > floor) ++left;
    while (right < widest && p + right + 1 < n && mag[p + right + 1] < mag[p + right] &&
           mag[p + right + 1] > floor)
      ++right;
    const std::size_t w = std::min(left, right);
    std::complex<double> area(0, 0);
    for (std::size_t j = p - w; j <= p + w; ++j) area += std::complex<double>(t.re[j], t.im[j]);
    taken.push_back({p - left, p + right});
    const double centre = t.start + static_cast<double>(p) * t.step;
    lines.push_back({(centre - pivot) / si, std::arg(area), std::abs(area)});
    if (lines.size() == 24) break;
  }
  if (lines.empty()) return false;

  // Coherence of the doubled corrected phases for a first-order angle (in
  // degrees); the best zero-order angle follows from its argument.
  auto coherence = [&](double ph1) {
    std::complex<double> s(0, 0);
    for (const Line& l : lines) s += l.weight * std::polar(1.0, 2.0 * (l.theta + ph1 * kRadian * l.x));
    return s;
  };
  double bestPh1 = 0, bestC = -1;
  if (lines.size() >= 3) {
    // Of the local maxima of the coherence within a hair of the best (with
    // few lines a linear phase can fit them in several ways), the one with
    // the smallest first-order angle.
    std::vector<std::pair<double, double>> scan;
    for (double ph1 = -360.0; ph1 <= 360.0; ph1 += 0.5) scan.push_back({ph1, std::abs(coherence(ph1))});
    double strongest = 0;
    for (const auto& s : scan) strongest = std::max(strongest, s.second);
    for (std::size_t k = 0; k < scan.size(); ++k) {
      const bool peak = (k == 0 || scan[k].second >= scan[k - 1].second) &&
                        (k + 1 == scan.size() || scan[k].second >= scan[k + 1].second);
      if (peak && scan[k].second >= strongest * 0.999 &&
          (bestC < 0 || std::fabs(scan[k].first) < std::fabs(bestPh1))) {
        bestPh1 = scan[k].first;
        bestC = scan[k].second;
      }
    }
    // Golden-section refinement within half a step either side.
    double a = bestPh1 - 0.5, b = bestPh1 + 0.5;
    const double g = (std::sqrt(5.0) - 1) / 2;
    for (int i = 0; i < 40; ++i) {
      double c = b - g * (b - a), d = a + g * (b - a);
      if (std::abs(coherence(c)) > std::abs(coherence(d))) {
        b = d;
      } else {
        a = c;
      }
    }
    bestPh1 = (a + b) / 2;
  }
  // Too few lines to fix a first-order angle: zero order alone.
  const std::complex<double> s = coherence(bestPh1);
  double ph0 = -std::arg(s) / 2.0;  // radians, modulo pi
  // Of the two signs, the one that makes the largest line positive.
  const Line& largest = lines.front();
  if (std::cos(largest.theta + ph0 + bestPh1 * kRadian * largest.x) < 0) ph0 += kPi;
  out->ph0 = wrapDegrees(ph0 / kRadian);
  out->ph1 = bestPh1;
  return true;
}

}  // namespace

int Spectrum::Phase(float ph0, float ph1, float pivotPoint) {
  const long n = Addressable(1);
  if (!(flags & SPF_PRESENT) || (flags & SPF_FID) || !re || !im || n <= 0) return 0;
  if (!std::isfinite(ph0) || !std::isfinite(ph1) || !std::isfinite(pivotPoint)) return 0;
  const double si = static_cast<double>(info.GetSI(1));
  for (long i = 0; i < n; ++i) {
    const double phi = (ph0 + ph1 * (static_cast<double>(i) - pivotPoint) / si) * kRadian;
    const double c = std::cos(phi), s = std::sin(phi);
    const double r = re[i], m = im[i];
    re[i] = static_cast<float>(r * c - m * s);
    im[i] = static_cast<float>(r * s + m * c);
  }
  flags |= SPF_STALE;
  return 1;
}

int Spectrum::GroupDelayPhase(float* ph1) {
  const long n = Addressable(1);
  if (!(flags & SPF_PRESENT) || (flags & SPF_FID) || !re || !im || n <= 0) return 0;
  double left = 0;
  if (info.GetDigDecim(1) >= 2) {
    const double delay = info.GetDigFilter(1);
    if (std::isfinite(delay) && delay > 0) left = delay - std::trunc(delay);
  }
  const float angle = static_cast<float>(-360.0 * left);
  if (ph1) *ph1 = angle;
  if (left == 0) return 1;
  return Phase(0.0f, angle, static_cast<float>(info.GetSI(1)) / 2.0f);
}

int Spectrum::AutoPhase(int method, float* ph0, float* ph1) {
  const long n = Addressable(1);
  if (!(flags & SPF_PRESENT) || (flags & SPF_FID) || !re || !im || n < kMinimumPoints) return 0;
  if (method != AUTOPHASE_ANY && method != AUTOPHASE_ENTROPY && method != AUTOPHASE_PEAKS) return 0;
  Trace full;
  full.re.assign(re, re + n);
  full.im.assign(im, im + n);
  bool flat = true;
  for (long i = 1; i < n && flat; ++i) flat = re[i] == re[0] && im[i] == im[0];
  if (flat) return 0;
  for (long i = 0; i < n; ++i)
    if (!std::isfinite(re[i]) || !std::isfinite(im[i])) return 0;

  const double si = static_cast<double>(info.GetSI(1));
  const double pivot = si / 2.0;
  Angles chosen;
  int used = 0;
  if (method != AUTOPHASE_PEAKS) {
    chosen = entropySearch(full, pivot, si);
    used = AUTOPHASE_ENTROPY;
  }
  if (method == AUTOPHASE_PEAKS ||
      (method == AUTOPHASE_ANY && EntropyCost(full, pivot, si).negativeShare(chosen) > kLargeNegative)) {
    Angles peaks;
    if (peakSearch(full, pivot, si, &peaks)) {
      chosen = peaks;
      used = AUTOPHASE_PEAKS;
    } else if (method == AUTOPHASE_PEAKS) {
      return 0;
    }
  }
  chosen.ph0 = wrapDegrees(chosen.ph0);
  if (!Phase(static_cast<float>(chosen.ph0), static_cast<float>(chosen.ph1), static_cast<float>(pivot)))
    return 0;
  if (ph0) *ph0 = static_cast<float>(chosen.ph0);
  if (ph1) *ph1 = static_cast<float>(chosen.ph1);
  return used;
}
