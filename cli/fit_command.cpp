// quintar fit SPECTRUM --from PPM --to PPM (--lines N | --at PPM,...): lines
// of AddGaussLore's mixed Gaussian/Lorentzian shape on a constant baseline,
// fitted to a region of a 1D spectrum (cli/line_fit.h), printed as a table
// or as JSON.
//
// Decisions of this command:
// - The region is every point whose ppm lies between --from and --to (in
//   either order); a region that reaches past the spectrum is cut to it, one
//   that holds no point of it is refused.
// - FIDs and 2D data sets are refused ("fit needs a 1D spectrum"), and so
//   is a spectrum without a spectrometer frequency (no ppm scale; --sf
//   answers formats that do not store it).
// - A failed fit prints its reason and exits with status 1; no table is
//   printed then.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/line_fit.h"
#include "cli/load.h"
#include "cli/ui_console.h"

namespace cli {
namespace {

// The parsed options. `linesGiven` and `fixMixGiven` are set from the option counts, because 0 is
// a value either option can take: `--fix-mixing 0` asks for pure Gaussian lines.
struct Request {
  std::string input, sf;
  double from = 0, to = 0;
  int lines = 0;
  std::vector<double> atPpm;
  double fixMix = 0;
  bool linesGiven = false, fixMixGiven = false, json = false;
};

// Text for a mix that was not fitted freely. It is empty for `MixState::Fitted`, so both printers
// test for `Fitted` before calling it.
const char* mixNote(MixState s) {
  switch (s) {
    case MixState::Fixed:
      return "fixed";
    case MixState::AtLimit:
      return "at limit";
    default:
      return "";
  }
}

// Positions are kept in Hz and shown in ppm by dividing by the spectrometer frequency in MHz. For
// example, 800.26 Hz at an sf of 400.13 gives 2 ppm. The errors are divided the same way.
void printTable(const std::string& file, const Request& r, double sf, const LineFit& f) {
  std::printf("# %s: %zu lines from %g to %g ppm, %d points\n", file.c_str(), f.lines.size(), r.from, r.to,
              f.points);
  std::printf("# mixed Gaussian/Lorentzian lines on a constant baseline; width: full width at half height;\n"
              "# mix: percent Lorentzian (0 Gaussian, 100 Lorentzian); area: the line's sum over the points;\n"
              "# +/-: standard errors from the covariance scaled by the reduced chi-square (noise level not "
              "known)\n");
  // The header widths match the row format below column for column, so a change to one needs the
  // same change in the other.
  std::printf("%-4s %10s %9s %10s %8s %9s %8s %6s %5s %12s %10s %12s %10s\n", "line", "ppm", "+/-", "Hz", "+/-",
              "width/Hz", "+/-", "mix/%", "+/-", "height", "+/-", "area", "+/-");
  int k = 0;
  for (const FittedLine& l : f.lines) {
    std::printf("%-4d %10.5f %9.5f %10.3f %8.3f %9.3f %8.3f %6.1f %5.1f %12.6g %10.3g %12.6g %10.3g", ++k,
                l.hz.value / sf, l.hz.error / sf, l.hz.value, l.hz.error, l.width.value, l.width.error,
                l.mix.value, l.mix.error, l.height.value, l.height.error, l.area.value, l.area.error);
    // The note goes after the last column, so the columns of every row stay aligned.
    if (l.mixState != MixState::Fitted) std::printf("  (mix %s)", mixNote(l.mixState));
    std::printf("\n");
  }
  std::printf("baseline: %.6g +/- %.3g\n", f.baseline.value, f.baseline.error);
  std::printf("chi-square: %.6g (reduced %.6g, %d points, %d parameters fitted), iterations: %d\n", f.chisq,
              f.reducedChisq, f.points, f.fitted, f.iterations);
}

// The file name gets a backslash before each quote and backslash so it stays inside its JSON
// string. The ppm values and their errors come from Hz divided by sf, as in the table.
void printJson(const std::string& file, const Request& r, double sf, const LineFit& f) {
  std::string escaped;
  for (char c : file) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  std::printf("{\n  \"file\": \"%s\",\n  \"from_ppm\": %.9g,\n  \"to_ppm\": %.9g,\n  \"points\": %d,\n",
              escaped.c_str(), r.from, r.to, f.points);
  std::printf("  \"lines\": [\n");
  for (std::size_t k = 0; k < f.lines.size(); ++k) {
    const FittedLine& l = f.lines[k];
    std::printf("    {\"ppm\": %.9g, \"ppm_error\": %.9g, \"hz\": %.9g, \"hz_error\": %.9g, "
                "\"width_hz\": %.9g, \"width_hz_error\": %.9g, \"mix_percent_lorentzian\": %.9g, "
                "\"mix_error\": %.9g, \"mix\": \"%s\", \"height\": %.9g, \"height_error\": %.9g, "
                "\"area\": %.9g, \"area_error\": %.9g}%s\n",
                l.hz.value / sf, l.hz.error / sf, l.hz.value, l.hz.error, l.width.value, l.width.error,
                l.mix.value, l.mix.error, l.mixState == MixState::Fitted ? "fitted" : mixNote(l.mixState),
                l.height.value, l.height.error, l.area.value, l.area.error, k + 1 < f.lines.size() ? "," : "");
  }
  std::printf("  ],\n  \"baseline\": %.9g,\n  \"baseline_error\": %.9g,\n", f.baseline.value, f.baseline.error);
  std::printf("  \"chi_square\": %.9g,\n  \"reduced_chi_square\": %.9g,\n  \"parameters\": %d,\n"
              "  \"iterations\": %d\n}\n",
              f.chisq, f.reducedChisq, f.fitted, f.iterations);
}

int run(const Request& r) {
  useConsole(r.sf);
  if (r.atPpm.empty() && !r.linesGiven) {
    std::fprintf(stderr, "quintar: fit: give the number of lines (--lines N) or their positions (--at PPM,...)\n");
    return 1;
  }
  std::string path;
  DataSet d;
  // On failure the command returns status 1 here without a message of its own.
  if (!dataFile(r.input, &path) || !load(path, d)) return 1;
  SPECINFO& in = d.info;
  // The data set must report one dimension and carry neither the FID flag nor the 2D flag.
  if (in.GetDimension() != 1 || (in.GetDataFormat() & (DF_FID | DF_2D))) {
    std::fprintf(stderr, "quintar: %s: fit needs a 1D spectrum\n", path.c_str());
    return 1;
  }
  const double sf = in.GetSF(1);
  const long si = in.GetSI(1);
  // Writing `!(sf > 0.0)` refuses a NaN frequency as well as zero and negatives. A real array
  // shorter than SI is refused so that the loop below never reads past it.
  if (!(sf > 0.0) || si < 1 || static_cast<long>(d.real.size()) < si) {
    // Every failure with a positive sf is a lack of points; any other failure lacks the frequency.
    std::fprintf(stderr, "quintar: %s: %s\n", path.c_str(),
                 sf > 0.0 ? "no points to fit" : "no spectrometer frequency, so no ppm scale (give --sf MHZ)");
    return 1;
  }
  // Point i lies at F1 - i (F1 - F2) / SI.
  const double f1 = in.GetF1(1), inc = (static_cast<double>(in.GetF1(1)) - in.GetF2(1)) / si;
  // Sorting the two ends lets `--from` and `--to` come in either order.
  const double lo = std::fmin(r.from, r.to), hi = std::fmax(r.from, r.to);
  FitRegion region;
  for (long i = 0; i < si; ++i) {
    const double hz = f1 - i * inc, ppm = hz / sf;
    // Both ends are inclusive, so a point exactly at a given ppm is part of the region.
    if (ppm >= lo && ppm <= hi) {
      region.hz.push_back(hz);
      region.y.push_back(d.real[static_cast<std::size_t>(i)]);
    }
  }
  if (region.y.empty()) {
    // `a` and `b` are the ppm of the first and last point, sorted for the message because F1 may
    // lie below F2.
    const double a = f1 / sf, b = (f1 - (si - 1) * inc) / sf;
    std::fprintf(stderr, "quintar: %s: %g to %g ppm lies outside the spectrum (%g to %g ppm)\n", path.c_str(), lo,
                 hi, std::fmin(a, b), std::fmax(a, b));
    return 1;
  }
  LineFitRequest q;
  q.lines = r.lines;
  // The `--at` positions are given in ppm and converted to Hz, the unit the fit works in.
  for (double ppm : r.atPpm) q.atHz.push_back(ppm * sf);
  // The mix is held only when `--fix-mixing` was given; otherwise every line's mix is fitted.
  if (r.fixMixGiven) {
    q.fixMix = true;
    q.mixPercent = r.fixMix;
  }
  LineFit f;
  std::string why;
  if (!fitLines(region, q, &f, &why)) {
    std::fprintf(stderr, "quintar: %s: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  if (r.json)
    printJson(path, r, sf, f);
  else
    printTable(path, r, sf, f);
  return 0;
}

}  // namespace

void addFitCommand(CLI::App& app, int& status) {
  // The Request is shared so that the callback's capture keeps it alive after this function
  // returns. CLI11 writes the parsed values into it.
  auto r = std::make_shared<Request>();
  auto* c = app.add_subcommand("fit", "Fit mixed Gaussian/Lorentzian lines and a constant to a region of a 1D "
                                      "spectrum");
  c->add_option("spectrum", r->input, "A 1D spectrum: data file or TopSpin folder")->required();
  c->add_option("--from", r->from, "One end of the region, ppm")->required();
  c->add_option("--to", r->to, "The other end of the region, ppm")->required();
  // The option pointers are kept so the callback can ask whether each option appeared at all.
  auto* lines = c->add_option("--lines", r->lines, "Number of lines, started at the highest maxima of the region");
  c->add_option("--at", r->atPpm, "Starting positions of the lines, ppm (comma-separated)")->delimiter(',');
  auto* fix = c->add_option("--fix-mixing", r->fixMix, "Hold every line's mix at this percent Lorentzian (0 Gaussian, "
                                           "100 Lorentzian)");
  c->add_flag("--json", r->json, "Print the result as JSON");
  c->add_option("--sf", r->sf, "Spectrometer frequency in MHz for files that lack it");
  c->footer("Example: quintar fit 10 --from 0.85 --to 0.81 --lines 2");
  // The callback runs after parsing and stores `run`'s result in `status`, which the caller must
  // keep alive until then.
  c->callback([r, lines, fix, &status] {
    r->linesGiven = lines->count() > 0;
    r->fixMixGiven = fix->count() > 0;
    status = run(*r);
  });
}

}  // namespace cli
