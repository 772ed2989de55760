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

// ---- shared by the dialogs ---------------------------------------------------

// The images of a dialog's OK, Cancel and Help buttons (icons 1000 to 1002):
// the dialog's own copies, so that releasing them frees them.
struct BUTTONIMAGES {
  HICON icons[3];
};
void ShowButtonImages(HWND dialog, BUTTONIMAGES& images);
void ReleaseButtonImages(BUTTONIMAGES& images);

// A text field of the layout (a name or the legend, `size` bytes that may
// lack their NUL) shown in `control`; read back with at most size - 1
// characters.
void ShowLayoutText(HWND dialog, int control, const char* text, std::size_t size);
void ReadLayoutText(HWND dialog, int control, char* text, std::size_t size);

// A numeric field shown with `digits` decimals (a real) or as a whole
// number; and committed after a notification: Winkit reads the control when
// it lost the focus after an edit, asks again for a refused value and shows
// the accepted one, which then goes into the layout (StoreDialogField).
// True when a value was stored.
void ShowDialogField(HWND dialog, LAYOUT& layout, const DIALOGFIELD& field, int digits);
bool CommitDialogField(HWND dialog, LAYOUT& layout, const DIALOGFIELD& field, UINT notification,
                       int digits);
// Drops what was typed into the fields and not yet committed.
void DropDialogEdits(HWND dialog, const DIALOGFIELD* fields, int count);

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
