// quintar logo PAGE [--x --y --height] and quintar text PAGE TEXT [--x --y
// --size]: the program's logo or a block of text on the page of a plot.
//
// Decisions of these commands:
// - PAGE plays the part of the last plot job's output file. The program adds
//   a logo or text only when that job wrote PostScript and otherwise shows
//   its message 56 ("Some unspecified error occured!"); the tool, which has
//   no job before it, takes PAGE as PostScript when it begins with "%!" and
//   gives that message for any other file, an HPGL plot among them.
// - Failures print the program's message with its number, as `quintar plot`
//   does: 56, or 118 ("The postscript file does not end with showpage!").
// - The placement defaults are those of the built-in layout.
// - A text size that shows as 0 writes no text (the page stays valid); a
//   line on standard error says so.

#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/ui_console.h"
#include "plotter/decorate.h"
#include "plotter/layout.h"
#include "plotter/plotwriter.h"
#include "winutil/platform/platform.h"

namespace cli {
namespace {

// One logo or text command: the page and the placement, from the
// built-in layout's defaults.
struct Decoration {
  std::string page, text;
  LAYOUT layout;
  Decoration() { SetLayoutDefaults(&layout); }
};

// The working copy of a plot job that wrote `page`, as far as the logo and
// text commands use it: the output file and its dialect.
bool lastPlot(const std::string& page, PLOTLAYOUT* work) {
  if (!plat::copyText(work->outputpath, sizeof work->outputpath, page.c_str())) {
    std::fprintf(stderr, "quintar: %s: the page's name is longer than 259 characters\n",
                 page.c_str());
    return false;
  }
  work->outputformat = PlotFileDialect(page.c_str());
  return true;
}

int finish(int result, const std::string& page) {
  return result == kDecorateOk ? 0 : reportMessage(page, result);
}

int addLogo(const Decoration& d) {
  LAYOUT work;
  SetLayoutDefaults(&work);
  if (!lastPlot(d.page, &work.plot)) return 1;
  return finish(AddLogo(work.plot, d.layout.plot), d.page);
}

int addText(Decoration& d) {
  LAYOUT work;
  SetLayoutDefaults(&work);
  if (!lastPlot(d.page, &work.plot)) return 1;
  PLOTLAYOUT& p = d.layout.plot;
  if (!plat::copyText(p.textpath, sizeof p.textpath, d.text.c_str())) {
    std::fprintf(stderr, "quintar: %s: the text file's name is longer than 259 characters\n",
                 d.text.c_str());
    return 1;
  }
  int status = finish(AddText(work.plot, p), d.page);
  if (status == 0 && !TextHeightShows(p.textsize))
    std::fprintf(stderr, "quintar: %s: text of size %g does not show; no text was written\n",
                 d.page.c_str(), static_cast<double>(p.textsize));
  return status;
}

}  // namespace

void addDecorateCommands(CLI::App& app, int& status) {
  auto logo = std::make_shared<Decoration>();
  PLOTLAYOUT& lp = logo->layout.plot;
  auto* l = app.add_subcommand("logo", "Add the program's logo to a PostScript page");
  l->add_option("page", logo->page, "The PostScript file of a plot")->required();
  l->add_option("--x", lp.logox, "Left edge in cm")->capture_default_str();
  l->add_option("--y", lp.logoy, "Top edge in cm")->capture_default_str();
  l->add_option("--height", lp.logoheight, "Height in cm")->capture_default_str();
  l->callback([logo, &status] {
    useConsole("");
    status = addLogo(*logo);
  });

  auto text = std::make_shared<Decoration>();
  PLOTLAYOUT& tp = text->layout.plot;
  auto* t = app.add_subcommand("text", "Add the lines of a text file to a PostScript page");
  t->add_option("page", text->page, "The PostScript file of a plot")->required();
  t->add_option("file", text->text, "The text file")->required();
  t->add_option("--x", tp.textx, "Left edge of the lines in cm")->capture_default_str();
  t->add_option("--y", tp.texty, "Base line of the first line in cm")->capture_default_str();
  t->add_option("--size", tp.textsize, "Character height in cm")->capture_default_str();
  t->callback([text, &status] {
    useConsole("");
    status = addText(*text);
  });
}

}  // namespace cli
