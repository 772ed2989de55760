// quintar convert IN -o OUT [--to KIND] [--sf MHZ]: a data set written in
// another kind, as the viewer saves a spectrum.
//
// Decisions of this command:
// - IN is loaded through the spectrum object (RetrieveNMRSpectrum, every
//   kind of data) and written through Spectrum::WriteNMRSpectrum, which
//   hands it to NMRSaveSpectrum: the command behaves as the viewer's save.
//   IN may be a TopSpin folder (dataFile in cli/load.h).
// - KIND and the files listed as written: outputKind and writeAndList in
//   cli/save.h, which quintar process shares.
// - A failure of the load or of the save prints the library's message (on
//   standard error, through the console's error box) and gives status 1.

#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/load.h"
#include "cli/save.h"
#include "cli/ui_console.h"
#include "spectrum/spectrum.h"

namespace cli {
namespace {

struct Request {
  std::string input, output, to, sf;
};

int run(const Request& r) {
  useConsole(r.sf);
  const unsigned kind = outputKind(r.output, r.to);
  if (kind == 0) return 1;
  std::string path;
  if (!dataFile(r.input, &path)) return 1;

  Spectrum spectrum;
  if (!spectrum.RetrieveNMRSpectrum(nullptr, path.c_str(), nullptr, nullptr, SPR_ALLKINDS)) return 1;
  return writeAndList(spectrum, r.output, kind);
}

}  // namespace

void addConvertCommand(CLI::App& app, int& status) {
  auto r = std::make_shared<Request>();
  auto* c = app.add_subcommand("convert", "Write a data set in another kind, as the viewer saves a spectrum");
  c->add_option("input", r->input, "Data file or TopSpin folder")->required();
  c->add_option("-o,--output", r->output, "Output file (for a TopSpin tree: folder and name)")->required();
  c->add_option("--to", r->to, "winnmr, topspin, quintar, jcamp or ascii (default: from the output's extension)");
  c->add_option("--sf", r->sf, "Spectrometer frequency in MHz for files that lack it");
  c->callback([r, &status] { status = run(*r); });
}

}  // namespace cli
