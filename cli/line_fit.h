// Line deconvolution: lines of the mixed Gaussian/Lorentzian shape that the
// spectrum object's AddGaussLore adds, on a constant baseline, fitted to a
// region of a 1D spectrum with Calcura's Levenberg-Marquardt session.
//
// The shape of one line, with the width w (full width at half height, Hz)
// shared by both parts as in AddGaussLore(position, intensity, mix, w, w):
//   f(x) = height * (m / (1 + 4 r) + (1 - m) * exp(-4 ln 2 * r)),
//   r = (x - position)^2 / w^2,  m = mix / 100,
// mix in percent: 0 a pure Gaussian, 100 a pure Lorentzian. The area is the
// sum of the line over the spectrum's points, the intensity AddGaussLore
// takes: height * w * (m * pi/2 + (1 - m) * 1.064467) / (Hz per point).
#pragma once

#include <string>
#include <vector>

namespace cli {

// A region of a spectrum: each point's frequency in Hz and its intensity.
// The points are evenly spaced (hzPerPoint apart, in either direction).
struct FitRegion {
  std::vector<double> hz;
  std::vector<float> y;
};

struct LineFitRequest {
  int lines = 0;               // this many lines from the highest maxima ...
  std::vector<double> atHz;    // ... unless starting positions are given (Hz)
  bool fixMix = false;         // every line's mix held at mixPercent
  double mixPercent = 50.0;    // the held mix, or the starting mix of a fit
  int maxSteps = 500;          // Levenberg-Marquardt steps of one fit before it counts as not converged
};

// The largest number of lines one fit takes.
constexpr int kMaxFitLines = 40;

// A fitted value and its standard error (0 for a value held fixed).
struct Estimate {
  double value = 0.0;
  double error = 0.0;
};

enum class MixState {
  Fitted,   // fitted freely inside 0 .. 100
  Fixed,    // held at the requested value
  AtLimit,  // it left 0 .. 100 and was held at the limit it crossed
};

struct FittedLine {
  Estimate hz, width, mix, height, area;  // Hz, Hz (FWHM), percent Lorentzian, intensity, sum over points
  MixState mixState = MixState::Fitted;
};

struct LineFit {
  std::vector<FittedLine> lines;  // in the order of their starting positions
  Estimate baseline;
  double chisq = 0.0;         // sum of squared residuals, in the data's intensity units squared
  double reducedChisq = 0.0;  // chisq / (points - fitted parameters)
  int points = 0;
  int fitted = 0;      // parameters fitted (held mixes not counted)
  int iterations = 0;  // Levenberg-Marquardt steps, over every refit
};

// The starting value of one line.
struct LineStart {
  double hz = 0.0, width = 0.0, height = 0.0;
};

// Starting values: at the given positions, or at the `lines` highest maxima
// of the region after a light smoothing (a maximum that does not stand out of
// the noise from the valley towards a higher one is passed over); widths
// from the half-height width, heights from the data above the baseline,
// which starts at the smoothed minimum. False with the reason in `why`.
bool startingLines(const FitRegion& region, const LineFitRequest& request, std::vector<LineStart>* starts,
                   double* baseline, std::string* why);

// Fits the request's lines to the region. False with the reason in `why`
// (a request that cannot be fitted, or a fit that failed: no convergence,
// not a number, a line that lost its width or left the region, two lines
// that met at one position); `out` is then not to be used.
bool fitLines(const FitRegion& region, const LineFitRequest& request, LineFit* out, std::string* why);

}  // namespace cli
