// quintar plot SPECTRUM... -o OUTPUT [--layout FILE] [--set key=value]...
// [--format hpgl|ps] [STEP...]: Drafton's plot job from the command line,
// on the data as read or as the processing steps of quintar process
// (cli/steps.h) leave them.
//
// The layout is section "SINGLE" of FILE as the program loads it, or the
// built-in defaults; every --set names a layout field by its settings-file
// key. The spectra are plotted one after the other, each by one job of one
// program run: they share the absolute-intensity state, and every spectrum
// after the first is appended to OUTPUT. The first follows the layout's
// `append` (1 by default, as in the program: an existing OUTPUT gets the new
// plot added; --set append=0 replaces it).
//
// Decisions of this command:
// - The keys of --set are the layout's own (LayoutFields of plotter/layout),
//   found by their texts in the program's string table, without regard to
//   case.
// - --set values are checked: integers and reals must be whole numbers of
//   their type (a real must be finite and fit a float), names at most 259
//   characters and the legend 39; a bad value or an unknown key stops the
//   command before anything is plotted. `pen` sets both pens (limited to 1
//   to 12) and `labelincrement` is truncated, as loading a layout does.
//   `lastpath` and `outputpath` are refused: SPECTRUM and -o give them.
// - SPECTRUM may be a TopSpin folder, which stands for its data file
//   (dataFile in cli/load.h: an experiment folder's first processed
//   spectrum, else its fid or ser); the file taken is named on standard
//   error. All names are resolved before the first plot.
// - --format wins over a layout's or --set's outputformat.
// - A missing --layout file is an error (the program would silently take the
//   defaults, which hides a mistyped name).
// - An axis whose tick increment would need too many ticks is drawn with a
//   coarser one (plotter/axis.h); a line on standard error says so and names
//   the increment used. The plot counts as done.
// - With processing steps each spectrum is loaded as the job loads it, the
//   steps are applied, and the job goes on with the processed data
//   (PlotLoadedSpectrum). A step that does not apply stops the command like
//   a failing job, with its reason.
// - The first failing job stops the command with its message on standard
//   error and status 1 (a spectrum that cannot be loaded with the loader's
//   message alone: the job's "Some unspecified error occured!" after it would
//   only repeat it more vaguely); the plots of the spectra before it stay in OUTPUT
//   (each is complete), and a job that fails before writing leaves OUTPUT as
//   it was (or absent).

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/load.h"
#include "cli/messages.h"
#include "cli/steps.h"
#include "cli/ui_console.h"
#include "plotter/axis.h"
#include "plotter/layout.h"
#include "plotter/plotjob.h"
#include "plotter/plotwriter.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/platform.h"

namespace cli {
namespace {

struct PlotRequest {
  std::vector<std::string> spectra;
  std::string output, layout, format;
  std::vector<std::string> sets;
  std::string sf;  // answers the spectrometer-frequency prompt of files that lack it
  StepOptions options;
};

bool sameKey(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

// The keys that --set takes: every layout key but those of SPECTRUM and -o.
std::string keyList() {
  int count = 0;
  const LAYOUTFIELD* fields = LayoutFields(&count);
  std::string out;
  for (int i = 0; i < count; ++i) {
    const LayoutKey key = fields[i].key;
    if (key == KEY_LASTPATH || key == KEY_OUTPUTPATH) continue;
    bool listed = false;  // "pen" names two fields
    for (int j = 0; j < i; ++j) listed = listed || fields[j].key == key;
    if (listed) continue;
    if (!out.empty()) out += ' ';
    out += programText(key);
  }
  return out;
}

// Whole-text conversions: blanks around the number are allowed, nothing else.
bool wholeText(const char* start, const char* end) {
  if (end == start) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == 0;
}

bool toInteger(const std::string& text, int* out) {
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (!wholeText(text.c_str(), end) || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

bool toReal(const std::string& text, float* out) {
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (!wholeText(text.c_str(), end) || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
  *out = static_cast<float>(v);
  return true;
}

// Stores `value` into the layout field `f`; false when the value does not
// suit the field's kind.
bool setField(LAYOUT& layout, const LAYOUTFIELD& f, const std::string& value, std::string* why) {
  void* at = f.at(layout);
  switch (f.kind) {
    case FIELD_INTEGER:
    case FIELD_PEN: {
      int v = 0;
      if (!toInteger(value, &v)) {
        *why = "'" + value + "' is not a whole number";
        return false;
      }
      *static_cast<int*>(at) = f.kind == FIELD_PEN ? PlotPen(v) : v;
      return true;
    }
    case FIELD_WHOLE: {
      float v = 0;
      if (!toReal(value, &v) || v >= 2147483647.0f || v <= -2147483648.0f) {
        *why = "'" + value + "' is not a number of the label increment's range";
        return false;
      }
      *static_cast<int*>(at) = static_cast<int>(v);
      return true;
    }
    case FIELD_REAL:
      if (!toReal(value, static_cast<float*>(at))) {
        *why = "'" + value + "' is not a number";
        return false;
      }
      return true;
    case FIELD_NAME:
    case FIELD_LEGEND: {
      std::size_t size = f.kind == FIELD_NAME ? kLayoutName : kLayoutLegend;
      if (value.size() >= size) {
        *why = "longer than " + std::to_string(size - 1) + " characters";
        return false;
      }
      plat::copyText(static_cast<char*>(at), size, value.c_str());
      return true;
    }
  }
  return false;
}

// Applies one "key=value" to every field of that key ("pen" sets both
// pens); an empty text, or the reason it is refused.
std::string applySetting(LAYOUT& layout, const std::string& setting) {
  std::size_t eq = setting.find('=');
  if (eq == std::string::npos || eq == 0) return "--set " + setting + ": expected key=value";
  std::string key = setting.substr(0, eq), value = setting.substr(eq + 1);
  const std::string bad = "--set " + key + ": ";
  int count = 0;
  const LAYOUTFIELD* fields = LayoutFields(&count);
  bool known = false;
  for (int i = 0; i < count; ++i) {
    const LAYOUTFIELD& f = fields[i];
    if (!sameKey(programText(f.key), key)) continue;
    known = true;
    if (f.key == KEY_LASTPATH) return bad + "given by SPECTRUM";
    if (f.key == KEY_OUTPUTPATH) return bad + "given by -o OUTPUT";
    std::string why;
    if (!setField(layout, f, value, &why)) return bad + why;
  }
  if (!known) return "--set " + key + ": not a layout key; the keys are: " + keyList();
  return {};
}

int fail(const std::string& text) {
  std::fprintf(stderr, "quintar: %s\n", text.c_str());
  return 1;
}

// The axis of `spectrum` was drawn with a coarser tick increment than the
// layout's.
void notice(const std::string& spectrum, const PLOTJOBSTATE& state) {
  const AXISPAR& a = state.work.axis;
  const double drawn = state.tickenlarged;
  std::fprintf(stderr,
               "quintar: %s: the tick increment %g would need more than %d ticks; the axis was "
               "drawn with the tick increment enlarged to %g",
               spectrum.c_str(), std::fabs(static_cast<double>(a.tickincrement)), kAxisMaxTicks,
               drawn);
  if (a.labelincrement != 0)
    std::fprintf(stderr, ", a label every %g", drawn * std::abs(a.labelincrement));
  std::fprintf(stderr, "\n");
}

int runPlot(const PlotRequest& r, const CLI::App* command) {
  std::vector<Step> steps;
  if (!r.options.steps(command, &steps)) return 1;
  double pivot = 0;
  const bool hasPivot = r.options.pivot(&pivot);
  LAYOUT layout;
  SetLayoutDefaults(&layout);
  if (!r.layout.empty()) {
    if (r.layout.size() >= static_cast<std::size_t>(kLayoutName))
      return fail(r.layout + ": the layout file name is longer than 259 characters");
    if (!plat::exists(r.layout.c_str())) return fail(r.layout + ": no such layout file");
    LoadLayout(r.layout.c_str(), &layout, LAYOUT_SINGLE);
  }
  for (const std::string& s : r.sets) {
    std::string refused = applySetting(layout, s);
    if (!refused.empty()) return fail(refused);
  }
  if (r.format == "hpgl") layout.plot.outputformat = PLOT_HPGL;
  if (r.format == "ps") layout.plot.outputformat = PLOT_POSTSCRIPT;
  if (r.output.empty() || r.output.size() >= static_cast<std::size_t>(kLayoutName))
    return fail(r.output + ": the output file name must have 1 to 259 characters");
  plat::copyText(layout.plot.outputpath, sizeof layout.plot.outputpath, r.output.c_str());
  std::vector<std::string> spectra;
  for (const std::string& given : r.spectra) {
    std::string s;
    if (!dataFile(given, &s)) return 1;
    if (s.empty() || s.size() >= static_cast<std::size_t>(kLayoutName))
      return fail(s + ": the spectrum file name must have 1 to 259 characters");
    spectra.push_back(s);
  }

  // One program run: one state, one spectrum object, one job per spectrum.
  std::unique_ptr<PLOTJOBSTATE> state(new PLOTJOBSTATE());
  std::unique_ptr<Spectrum> spectrum(new Spectrum());
  state->single = layout;
  for (std::size_t i = 0; i < spectra.size(); ++i) {
    plat::copyText(state->single.spectrum, sizeof state->single.spectrum, spectra[i].c_str());
    if (i > 0) state->single.plot.append = 1;
    int result = PLOTJOB_DONE;
    if (steps.empty()) {
      result = RunPlotJob(*state, *spectrum, nullptr);
    } else {
      // The job on the processed data: loaded as the job loads, then the steps.
      if (!spectrum->RetrieveNMRSpectrum(nullptr, spectra[i].c_str(), nullptr, nullptr, SPR_ALLKINDS)) return 1;
      if (!applySteps(*spectrum, steps, spectra[i], hasPivot, pivot)) return 1;
      result = PlotLoadedSpectrum(*state, *spectrum);
    }
    if (state->tickenlarged > 0) notice(spectra[i], *state);
    if (result != PLOTJOB_DONE) {
      // A spectrum that cannot be loaded: the loader has printed why.
      if (state->loadfailed) return 1;
      return reportMessage(spectra[i], result);
    }
  }
  return 0;
}

}  // namespace

void addPlotCommand(CLI::App& app, int& status) {
  auto r = std::make_shared<PlotRequest>();
  auto* p = app.add_subcommand(
      "plot", "Plot spectra into an HPGL or PostScript file, as Drafton's plot job does");
  p->add_option("spectrum", r->spectra,
                "NMR data files or TopSpin folders, plotted one after the other into OUTPUT")
      ->required();
  p->add_option("-o,--output", r->output, "The plot file")->required();
  p->add_option("--layout", r->layout,
                "A settings file whose section SINGLE holds the layout (default: the built-in "
                "layout)");
  p->add_option("--set", r->sets,
                "key=value: one layout setting by its settings-file key (may be repeated)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  p->add_option("--format", r->format, "hpgl or ps (default: the layout's outputformat)")
      ->check(CLI::IsMember({"hpgl", "ps"}));
  p->add_option("--sf", r->sf, "Spectrometer frequency in MHz for files that lack it");
  r->options.addTo(p);
  p->footer(
      "The layout's append (default 1) adds the plot to an existing OUTPUT; --set append=0 "
      "replaces it. Later spectra of one call are always appended. Processing steps apply to every "
      "spectrum before it is plotted: quintar plot 10/fid --ft --autophase -o plot.ps");
  p->callback([r, p, &status] {
    useConsole(r->sf);
    status = runPlot(*r, p);
  });
}

}  // namespace cli
