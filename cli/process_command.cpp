// quintar process IN [-o OUT [--to KIND]] [--sf MHZ] STEP...: a data set
// loaded as the viewer loads it, processed by the steps in the order given
// (cli/steps.h), then saved as quintar convert saves it or, without -o,
// printed as quintar dump prints a data file.
//
// Decisions of this command:
// - IN may be a TopSpin folder (dataFile in cli/load.h: an experiment
//   folder's processed spectrum first, else its fid; name the fid to
//   process the raw data).
// - Everything that can be refused is refused before anything is written:
//   the output kind, then the load, then every step. A step that does not
//   apply to the data as they are then stops the command with its reason
//   and status 1, and no file is written.
// - Printed, the header names the file and the steps; the points follow as
//   dump prints them. Two-dimensional data are printed by neither process
//   nor the spectrum object's accessors, which reach the first row only:
//   they are refused without -o.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/load.h"
#include "cli/points.h"
#include "cli/save.h"
#include "cli/steps.h"
#include "cli/ui_console.h"
#include "spectrum/spectrum.h"

namespace cli {
namespace {

struct Request {
  std::string input, output, to, sf;
  StepOptions options;
};

void print(Spectrum& s, const std::string& file, const std::vector<Step>& steps) {
  const long n = s.GetSI();
  std::vector<float> re(static_cast<std::size_t>(n)), im;
  for (long i = 0; i < n; ++i) re[static_cast<std::size_t>(i)] = s.GetRealInt(i);
  if (s.GetSpecFlag(SPF_COMPLEX)) {
    im.resize(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) im[static_cast<std::size_t>(i)] = s.GetImagInt(i);
  }
  std::printf("# %s%s%s: %s, %s\n# index Hz ppm real imaginary\n", file.c_str(), steps.empty() ? "" : " ",
              describe(steps).c_str(), s.GetSpecFlag(SPF_FID) ? "fid" : "spectrum",
              im.empty() ? "real" : "complex");
  printPoints(s.GetF1(), s.GetF2(), n, s.GetSF(), re, im);
}

int run(const Request& r, const CLI::App* command) {
  useConsole(r.sf);
  std::vector<Step> steps;
  if (!r.options.steps(command, &steps)) return 1;
  double pivot = 0;
  const bool hasPivot = r.options.pivot(&pivot);
  unsigned kind = 0;
  if (!r.output.empty()) {
    kind = outputKind(r.output, r.to);
    if (kind == 0) return 1;
  } else if (!r.to.empty()) {
    std::fprintf(stderr, "quintar: --to %s: needs -o OUT\n", r.to.c_str());
    return 1;
  }
  std::string path;
  if (!dataFile(r.input, &path)) return 1;

  Spectrum spectrum;
  if (!spectrum.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS)) return 1;
  if (!applySteps(spectrum, steps, path, hasPivot, pivot)) return 1;
  if (kind != 0) return writeAndList(spectrum, r.output, kind);
  if (spectrum.GetDimension() != 1) {
    std::fprintf(stderr, "quintar: %s: two-dimensional data are not printed; give -o OUT to save them\n",
                 path.c_str());
    return 1;
  }
  print(spectrum, path, steps);
  return 0;
}

}  // namespace

void addProcessCommand(CLI::App& app, int& status) {
  auto r = std::make_shared<Request>();
  auto* c = app.add_subcommand(
      "process", "Process a data set step by step, as the viewer's commands do; save or print the result");
  c->add_option("input", r->input, "Data file or TopSpin folder")->required();
  c->add_option("-o,--output", r->output, "Output file (for a TopSpin tree: folder and name); without it the "
                                          "points are printed as dump prints them");
  c->add_option("--to", r->to, "winnmr, topspin, quintar, jcamp or ascii (default: from the output's extension)");
  c->add_option("--sf", r->sf, "Spectrometer frequency in MHz for files that lack it");
  r->options.addTo(c);
  c->footer("Example: quintar process 10/fid --ft --autophase -o phased.dat");
  c->callback([r, c, &status] { status = run(*r, c); });
}

}  // namespace cli
