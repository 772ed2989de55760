// The commands of Drafton's menu and the report of their results.
//
// Behaviour chosen where the contract leaves room, and where it is mended:
// - Every non-zero result of the plot, logo and text commands is shown, also
//   the 56 of a spectrum that could not be loaded, whose reason the loader
//   has shown before: the second box says that no plot file was made.
// - The logo and text commands check the working copy's dialect before they
//   open their dialog, so that a command that cannot succeed asks nothing.

#include "plotter/drafton.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

constexpr UINT kReportFlags = CVE_WINKIT | CVE_CALLER_CONTEXT | CVE_CALLER_REASON;

int decorate(DRAFTONSTATE* state, HWND owner, int (*dialog)(HWND, DRAFTONSTATE&), bool logo) {
  if (!state) return kDecorateFailed;
  if (state->work.plot.outputformat != PLOT_POSTSCRIPT) return kDecorateFailed;
  if (!dialog || dialog(owner, *state) != 1) return kDecorateFailed;
  return logo ? AddLogo(state->work.plot, state->single.plot)
              : AddText(state->work.plot, state->single.plot);
}

}  // namespace

const char* DraftonText(UINT id, char* text, std::size_t size) {
  if (!text || size == 0) return text;
  if (plat::loadString(ThisModule(), id, text, static_cast<int>(size)) <= 0) text[0] = 0;
  return text;
}

void ReportCommandResult(int result) {
  CVErrMess(ThisModule(), CVTEXT(result), CVTEXT(IDS_NO_OUTPUT_FILE), kReportFlags);
}

int PlotCommand(DRAFTONSTATE* state, HWND owner) {
  if (!state || !state->spectrum) return PLOTJOB_FAILED;
  return RunPlotJob(*state, *state->spectrum, owner);
}

int LogoCommand(DRAFTONSTATE* state, HWND owner, int (*dialog)(HWND, DRAFTONSTATE&)) {
  return decorate(state, owner, dialog, true);
}

int TextCommand(DRAFTONSTATE* state, HWND owner, int (*dialog)(HWND, DRAFTONSTATE&)) {
  return decorate(state, owner, dialog, false);
}

int DraftonCommand(HWND main, DRAFTONSTATE& state, UINT command, const DRAFTONUI& ui) {
  int result = 0;
  switch (command) {
    case CM_PLOT_SINGLE:
      if (ui.plotDialog(main, state) == 1) result = PlotCommand(&state, main);
      break;
    case CM_ADD_LOGO:
      result = LogoCommand(&state, main, ui.logoDialog);
      break;
    case CM_ADD_TEXT:
      result = TextCommand(&state, main, ui.textDialog);
      break;
    case CM_EXIT:
      ui.close(main);
      return 0;
    case CM_HELP_CONTENTS: {
      char destination[64];
      ui.help(main, state, DraftonText(IDS_HELP_CONTENTS, destination, sizeof destination));
      return 0;
    }
    case CM_HELP_SEARCH:
      ui.help(main, state, nullptr);
      return 0;
    case CM_ABOUT:
      ui.about(main);
      return 0;
    default:
      return 0;
  }
  if (result != 0) ReportCommandResult(result);
  return result;
}
