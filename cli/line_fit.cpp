// Line deconvolution with Calcura's Levenberg-Marquardt session (all in
// single precision, as the session is).
//
// Decisions of this implementation:
// - Lines have one width each, shared by the Gaussian and the Lorentzian
//   part (AddGaussLore's two widths made equal), and the mix in AddGaussLore's
//   convention: percent Lorentzian, 0 a pure Gaussian, 100 a pure Lorentzian.
//   The area is AddGaussLore's intensity: the line's sum over the points.
// - The fit works on scaled values so that single precision is well
//   conditioned: frequencies relative to the region's centre in units of
//   half the region's span, intensities divided by the largest magnitude in
//   the region. Values and standard errors are scaled back for the output.
// - The parameters: the baseline, then per line position, width, mix
//   (a fraction) and height, all with analytic derivatives.
// - Standard errors are the square roots of the covariance's diagonal times
//   the reduced chi-square (the noise level is not known, so the scatter of
//   the residuals stands for it). The area's error is propagated from the
//   covariance of its line's width, mix and height.
// - The mix is kept in 0 .. 100 by an active set: after a fit, every mix
//   outside is held at the limit it crossed and the fit is run again from
//   the fitted values, until none is outside; a mix once held stays held.
//   A held mix is reported as the value asked for (or the limit), with no
//   standard error. The width enters the shape only
//   as its square, so its sign is immaterial and its magnitude is reported;
//   a width below half the point spacing is no resolved line (a spike of
//   one point fits so, with a height and an area that mean nothing), and
//   the fit is refused as failed.
// - The iteration is driven step by step (mrqmin) and ends after four
//   steps in a row that lowered chi-square by less than one part in 10^5 or
//   were rejected: tighter than Marquardt's own rule (five steps below ten
//   per cent, which also ends a slow but steady descent), and with a limit
//   (500 steps unless the request says otherwise): a fit that has not
//   ended by then has not converged and is refused.
// - Refused as failures, with no values: a chi-square or a parameter that is
//   not a number, a singular covariance matrix (lines that cannot be told
//   apart), a line whose position left the region, two lines that met at
//   one position (closer than half the point spacing: started on one line,
//   they share it, and single-precision rounding keeps the covariance from
//   being singular).
// - With a line count, the starting positions are the highest maxima of the
//   region smoothed twice with the weights 1 2 1; a maximum that does not rise
//   by three times the noise (estimated from second differences) above the
//   valley towards a higher maximum already taken is a noise bump on it and
//   is passed over. A region with fewer such maxima than lines is refused:
//   shoulders are fitted with starting positions (--at).

#include "cli/line_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numerics/calcura.h"

namespace cli {
namespace {

constexpr float kGaussC = 2.7725887f;  // 4 ln 2
constexpr double kLorentzArea = 1.5707963;
constexpr double kGaussArea = 1.064467;
constexpr int kSmallSteps = 4;
constexpr double kSmallChange = 1e-5;

// The parameters: a[0] the baseline, then four per line.
enum { kPos = 0, kWidth = 1, kMix = 2, kHeight = 3, kPerLine = 4 };
int base(int line) { return 1 + kPerLine * line; }

// The model of the fit: lines of the shape in line_fit.h plus a constant.
int lineModel(float x, float* a, float* ymod, float* dyda, int ma, void*) {
  float y = a[0];
  dyda[0] = 1.0f;
  for (int i = 1; i + kPerLine <= ma; i += kPerLine) {
    const float p = a[i + kPos], w = a[i + kWidth], m = a[i + kMix], h = a[i + kHeight];
    const float d = x - p, w2 = w * w, r = d * d / w2;
    const float l = 1.0f / (1.0f + 4.0f * r), g = std::exp(-kGaussC * r);
    const float shape = m * l + (1.0f - m) * g;
    y += h * shape;
    // df/dr = h (m dL/dr + (1 - m) dG/dr), dL/dr = -4 L^2, dG/dr = -4 ln 2 G;
    // dr/dp = -2 d / w^2, dr/dw = -2 r / w.
    const float dfdr = h * (m * (-4.0f * l * l) + (1.0f - m) * (-kGaussC * g));
    dyda[i + kPos] = dfdr * (-2.0f * d / w2);
    dyda[i + kWidth] = dfdr * (-2.0f * r / w);
    dyda[i + kMix] = h * (l - g);
    dyda[i + kHeight] = shape;
  }
  *ymod = y;
  return 0;
}

double spacing(const FitRegion& r) { return r.hz.size() > 1 ? std::fabs(r.hz[1] - r.hz[0]) : 0.0; }

// The values smoothed twice with the weights 1 2 1 (the ends kept).
std::vector<double> smoothed(const std::vector<float>& y) {
  std::vector<double> s(y.begin(), y.end());
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<double> t = s;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) t[i] = 0.25 * (s[i - 1] + 2.0 * s[i] + s[i + 1]);
    s = t;
  }
  return s;
}

// The noise's standard deviation: y[i] - (y[i-1] + y[i+1]) / 2 has 1.5 times
// the variance of a point.
double noiseLevel(const std::vector<float>& y) {
  double sum = 0.0;
  std::size_t n = 0;
  for (std::size_t i = 1; i + 1 < y.size(); ++i, ++n) {
    const double e = y[i] - 0.5 * (static_cast<double>(y[i - 1]) + y[i + 1]);
    sum += e * e;
  }
  return n ? std::sqrt(sum / n / 1.5) : 0.0;
}

// The full width at half height, in points, of the maximum at `peak` of
// `s` with `height` above `floor`: each side walked to the half-height
// crossing (interpolated), or to a valley or the end, which bounds it.
double halfHeightWidth(const std::vector<double>& s, std::size_t peak, double floor, double height) {
  const double half = floor + 0.5 * height;
  double reach[2];
  bool crossed[2];
  for (int side = 0; side < 2; ++side) {
    const long dir = side == 0 ? -1 : 1;
    long k = static_cast<long>(peak);
    crossed[side] = false;
    while (true) {
      const long next = k + dir;
      if (next < 0 || next >= static_cast<long>(s.size()) || s[next] > s[k]) break;
      if (s[next] <= half) {
        const double f = (s[k] - half) / (s[k] - s[next]);
        reach[side] = std::fabs(static_cast<double>(k - static_cast<long>(peak))) + f;
        crossed[side] = true;
        break;
      }
      k = next;
    }
    if (!crossed[side]) reach[side] = std::fabs(static_cast<double>(k - static_cast<long>(peak)));
  }
  double width;
  if (crossed[0] && crossed[1])
    width = reach[0] + reach[1];
  else if (crossed[0] || crossed[1])
    width = 2.0 * (crossed[0] ? reach[0] : reach[1]);
  else
    width = 2.0 * std::min(reach[0], reach[1]);
  return std::max(width, 2.0);
}

std::string format(const char* f, double a, double b = 0.0, double c = 0.0) {
  char text[200];
  std::snprintf(text, sizeof text, f, a, b, c);
  return text;
}

std::size_t nearest(const FitRegion& r, double hz) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < r.hz.size(); ++i)
    if (std::fabs(r.hz[i] - hz) < std::fabs(r.hz[best] - hz)) best = i;
  return best;
}

// The maxima to start from, highest first: interior local maxima of the
// smoothed data that stand out of the noise.
std::vector<std::size_t> maxima(const std::vector<double>& s, double noise, int wanted) {
  std::vector<std::size_t> candidates;
  for (std::size_t i = 1; i + 1 < s.size(); ++i)
    if (s[i] > s[i - 1] && s[i] >= s[i + 1]) candidates.push_back(i);
  std::stable_sort(candidates.begin(), candidates.end(),
                   [&s](std::size_t a, std::size_t b) { return s[a] > s[b]; });
  std::vector<std::size_t> taken;
  for (std::size_t c : candidates) {
    if (static_cast<int>(taken.size()) == wanted) break;
    bool bump = false;
    for (std::size_t t : taken) {
      const std::size_t lo = std::min(c, t), hi = std::max(c, t);
      const double valley = *std::min_element(s.begin() + static_cast<long>(lo), s.begin() + static_cast<long>(hi) + 1);
      if (s[c] - valley <= 3.0 * noise) bump = true;
    }
    if (!bump) taken.push_back(c);
  }
  return taken;
}

bool finite(double v) { return std::isfinite(v); }

}  // namespace

bool startingLines(const FitRegion& region, const LineFitRequest& request, std::vector<LineStart>* starts,
                   double* baseline, std::string* why) {
  starts->clear();
  const std::vector<double> s = smoothed(region.y);
  const double floor = *std::min_element(s.begin(), s.end());
  *baseline = floor;
  std::vector<std::size_t> peaks;
  if (!request.atHz.empty()) {
    const double lo = std::min(region.hz.front(), region.hz.back());
    const double hi = std::max(region.hz.front(), region.hz.back());
    for (double hz : request.atHz) {
      if (hz < lo || hz > hi) {
        *why = format("the starting position %.6g Hz lies outside the region (%.6g to %.6g Hz)", hz, lo, hi);
        return false;
      }
      peaks.push_back(nearest(region, hz));
    }
  } else {
    peaks = maxima(s, noiseLevel(region.y), request.lines);
    if (static_cast<int>(peaks.size()) < request.lines) {
      *why = format("the region has %.0f maxima for %.0f lines; give the starting positions with --at",
                    static_cast<double>(peaks.size()), request.lines);
      return false;
    }
  }
  const double step = spacing(region);
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    const std::size_t p = peaks[k];
    LineStart l;
    l.hz = request.atHz.empty() ? region.hz[p] : request.atHz[k];
    l.height = std::max(static_cast<double>(region.y[p]), s[p]) - floor;
    l.width = halfHeightWidth(s, p, floor, std::max(s[p] - floor, 0.0)) * step;
    starts->push_back(l);
  }
  return true;
}

namespace {

// One fit run from the session's present parameters; the number of steps,
// or -1 after a failure described in `why`.
int iterate(MRQFIT& session, int maxSteps, std::string* why) {
  session.alamda = -1.0f;
  int steps = 0, small = 0;
  if (mrqmin(&session) < 0) {
    *why = "the fitting session refused the fit";
    return -1;
  }
  ++steps;
  while (small < kSmallSteps) {
    if (!finite(session.chisq)) {
      *why = "the fit did not converge: chi-square is not a number";
      return -1;
    }
    if (steps >= maxSteps) {
      *why = format("the fit did not converge in %.0f steps", maxSteps);
      return -1;
    }
    const double prev = session.chisq;
    if (mrqmin(&session) < 0) {
      *why = "the fitting session refused a step";
      return -1;
    }
    ++steps;
    const double change = prev > 0.0 ? (prev - session.chisq) / prev : 0.0;
    small = change < kSmallChange ? small + 1 : 0;
  }
  session.alamda = 0.0f;
  if (mrqmin(&session) != 0) {
    *why = "the fit failed: the lines cannot be told apart (singular covariance matrix)";
    return -1;
  }
  return steps;
}

// Scales from the fit's units back to the data's.
struct Scale {
  double centre, half, intensity;
  double hz(double u) const { return centre + u * half; }
};

// The session with its data, closed on every way out.
struct Session {
  MRQFIT s{};
  bool open = false;
  ~Session() {
    if (open) EndMRQFitSession(&s);
  }
};

}  // namespace

bool fitLines(const FitRegion& region, const LineFitRequest& request, LineFit* out, std::string* why) {
  const int n = static_cast<int>(region.y.size());
  const int lines = request.atHz.empty() ? request.lines : static_cast<int>(request.atHz.size());
  if (lines < 1) {
    *why = "at least one line is needed";
    return false;
  }
  if (lines > kMaxFitLines) {
    *why = format("%.0f lines are too many: at most %.0f in one fit", lines, kMaxFitLines);
    return false;
  }
  if (!request.atHz.empty() && request.lines != 0 && request.lines != lines) {
    *why = format("--lines %.0f disagrees with the %.0f starting positions", request.lines, lines);
    return false;
  }
  if (request.fixMix && !(request.mixPercent >= 0.0 && request.mixPercent <= 100.0)) {
    *why = format("the mix %g is outside 0 to 100 per cent Lorentzian", request.mixPercent);
    return false;
  }
  const int ma = 1 + kPerLine * lines;
  const int free = request.fixMix ? ma - lines : ma;
  if (n <= free) {
    *why = format("the region holds %.0f points, too few for the %.0f parameters of %.0f lines", n, free, lines);
    return false;
  }
  for (float v : region.y)
    if (!std::isfinite(v)) {
      *why = "the region holds values that are not numbers";
      return false;
    }
  double largest = 0.0;
  for (float v : region.y) largest = std::max(largest, std::fabs(static_cast<double>(v)));
  if (largest == 0.0) {
    *why = "the region holds only zeros";
    return false;
  }

  std::vector<LineStart> starts;
  double floor = 0.0;
  if (!startingLines(region, request, &starts, &floor, why)) return false;

  Scale sc;
  const double first = region.hz.front(), last = region.hz.back();
  sc.centre = 0.5 * (first + last);
  sc.half = 0.5 * std::fabs(first - last);
  sc.intensity = largest;
  std::vector<float> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    x[static_cast<std::size_t>(i)] = static_cast<float>((region.hz[static_cast<std::size_t>(i)] - sc.centre) / sc.half);
    y[static_cast<std::size_t>(i)] = static_cast<float>(region.y[static_cast<std::size_t>(i)] / sc.intensity);
  }
  float sig = 1.0f;
  Session session;
  if (!InitMRQFitSession(MRQ_ONESIGMA, &session.s, x.data(), y.data(), &sig, n, ma, lineModel, nullptr)) {
    *why = "the fitting session cannot be opened (no memory)";
    return false;
  }
  session.open = true;
  MRQFIT& s = session.s;
  std::vector<MixState> mixState(static_cast<std::size_t>(lines),
                                 request.fixMix ? MixState::Fixed : MixState::Fitted);
  s.a[0] = static_cast<float>(floor / sc.intensity);
  s.ia[0] = 1;
  const float mix0 = static_cast<float>((request.fixMix ? request.mixPercent : 50.0) / 100.0);
  for (int k = 0; k < lines; ++k) {
    const LineStart& l = starts[static_cast<std::size_t>(k)];
    float* a = s.a + base(k);
    int* ia = s.ia + base(k);
    a[kPos] = static_cast<float>((l.hz - sc.centre) / sc.half);
    a[kWidth] = static_cast<float>(l.width / sc.half);
    a[kMix] = mix0;
    a[kHeight] = static_cast<float>(l.height / sc.intensity);
    ia[kPos] = ia[kWidth] = ia[kHeight] = 1;
    ia[kMix] = request.fixMix ? 0 : 1;
  }

  int total = 0;
  for (int round = 0; round <= lines; ++round) {
    const int steps = iterate(s, request.maxSteps, why);
    if (steps < 0) return false;
    total += steps;
    bool moved = false;
    for (int k = 0; k < lines; ++k) {
      float& m = s.a[base(k) + kMix];
      if (s.ia[base(k) + kMix] && !(m >= 0.0f && m <= 1.0f)) {
        m = m > 1.0f ? 1.0f : 0.0f;
        s.ia[base(k) + kMix] = 0;
        mixState[static_cast<std::size_t>(k)] = MixState::AtLimit;
        moved = true;
      }
    }
    if (!moved) break;
  }

  int fitted = 0;
  for (int i = 0; i < ma; ++i) fitted += s.ia[i] ? 1 : 0;
  for (int i = 0; i < ma; ++i)
    if (!finite(s.a[i]) || (s.ia[i] && !finite(s.covar[i * ma + i]))) {
      *why = "the fit failed: a parameter is not a number";
      return false;
    }
  const double reduced = static_cast<double>(s.chisq) / (n - fitted);
  const double step = spacing(region);
  auto error = [&](int i) { return std::sqrt(std::max(0.0, static_cast<double>(s.covar[i * ma + i]) * reduced)); };
  auto cov = [&](int i, int j) { return static_cast<double>(s.covar[i * ma + j]) * reduced; };

  LineFit result;
  result.points = n;
  result.fitted = fitted;
  result.iterations = total;
  result.chisq = s.chisq * sc.intensity * sc.intensity;
  result.reducedChisq = reduced * sc.intensity * sc.intensity;
  result.baseline = {s.a[0] * sc.intensity, error(0) * sc.intensity};
  for (int k = 0; k < lines; ++k) {
    const int b = base(k);
    FittedLine l;
    const double u = s.a[b + kPos];
    if (!(u >= -1.0 && u <= 1.0)) {
      *why = format("the fit failed: line %.0f moved out of the region (to %.6g Hz)", k + 1, sc.hz(u));
      return false;
    }
    const double w = std::fabs(static_cast<double>(s.a[b + kWidth]));
    if (w * sc.half < 0.5 * step) {
      *why = format("the fit failed: line %.0f at %.6g Hz narrowed below half the point spacing "
                    "(no line is resolved there)",
                    k + 1, sc.hz(u));
      return false;
    }
    const double m = s.a[b + kMix], h = s.a[b + kHeight];
    l.hz = {sc.hz(u), error(b + kPos) * sc.half};
    l.width = {w * sc.half, error(b + kWidth) * sc.half};
    // A held mix is the value asked for or the limit, not its float.
    l.mix = {request.fixMix ? request.mixPercent : 100.0 * m, s.ia[b + kMix] ? 100.0 * error(b + kMix) : 0.0};
    l.height = {h * sc.intensity, error(b + kHeight) * sc.intensity};
    l.mixState = mixState[static_cast<std::size_t>(k)];
    // area = h w c / step, c = m pi/2 + (1 - m) 1.064467; its gradient in
    // (w, m, h) carries the covariance of the three over.
    const double c = m * kLorentzArea + (1.0 - m) * kGaussArea;
    const double unit = sc.intensity * sc.half / step;
    const double area = h * w * c;
    const double g[3] = {h * c, h * w * (kLorentzArea - kGaussArea), w * c};
    const int idx[3] = {b + kWidth, b + kMix, b + kHeight};
    double var = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) var += g[i] * g[j] * cov(idx[i], idx[j]);
    l.area = {area * unit, std::sqrt(std::max(0.0, var)) * unit};
    result.lines.push_back(l);
  }
  // Two lines that met at one position share one line between them: their
  // heights and widths are no result, however small their errors look.
  for (std::size_t i = 0; i < result.lines.size(); ++i)
    for (std::size_t j = i + 1; j < result.lines.size(); ++j)
      if (std::fabs(result.lines[i].hz.value - result.lines[j].hz.value) < 0.5 * step) {
        *why = format("the fit failed: lines %.0f and %.0f met at %.6g Hz (fit fewer lines)",
                      static_cast<double>(i + 1), static_cast<double>(j + 1), result.lines[i].hz.value);
        return false;
      }
  *out = result;
  return true;
}

}  // namespace cli
