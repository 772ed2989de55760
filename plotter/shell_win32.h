// Drafton's windows: the main window with its menu, the plot dialog and the
// logo and text placement dialogs. What they decide is in plotter/drafton.h.
#pragma once

#include "plotter/drafton.h"

// The dialogs, modal, owned by `owner`, on the program's state: 1 after OK,
// 0 after Cancel or the close box. The plot dialog edits the single layout;
// the placement dialogs its logo or text fields. Every change is stored the
// moment the user leaves a field, so it stays also after Cancel.
int RunPlotDialog(HWND owner, DRAFTONSTATE& state);
int RunLogoDialog(HWND owner, DRAFTONSTATE& state);
int RunTextDialog(HWND owner, DRAFTONSTATE& state);

// The program's own dialogs and actions for DraftonCommand.
const DRAFTONUI& DraftonWindowsUi();

// The program: registers the main window's class, creates the window (its
// creation runs StartDrafton), shows it with `show` and runs the message
// loop, with the program's accelerators, until the window is closed.
// Returns the exit code: 1 when the class or the window cannot be made,
// else the quit message's value.
int RunDrafton(HINSTANCE instance, int show);

// The state of a main window of the program; null for any other window.
DRAFTONSTATE* DraftonStateOf(HWND main);

// The commands as entry points on the main window, with the program's
// dialogs: the plot job (PlotCommand), the logo and the text block
// (LogoCommand, TextCommand). 56 for a window without the program's state.
int PlotSingleSpectrum(HWND main);
int AddLogo(HWND main);
int AddText(HWND main);
