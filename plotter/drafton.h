// Drafton, the plotter program: its state, start-up and shutdown, the
// commands of its menu, and the rules and file choices of its dialogs.
//
// The main window and the dialogs are Windows code (plotter/shell_win32.h);
// what they decide is here, so that it builds and is tested on every
// platform: a dialog procedure only moves values between its controls and
// these functions.
#pragma once

#include <cstddef>

#include "plotter/decorate.h"
#include "plotter/plotjob.h"
#include "resources/drafton/drafton_res.h"
#include "winutil/winkit.h"

class Spectrum;

// The program's state, one per main window: the layouts and the plot job's
// state (the single layout that the plot dialog edits, the multiple-spectra
// layout, the working copy, the absolute-intensity scale), the one spectrum
// object of the run, the settings and help records (owner 0, the path of the
// settings file and of the manual) and the decimal places with which dialogs
// show real values.
struct DRAFTONSTATE : PLOTJOBSTATE {
  Spectrum* spectrum = nullptr;  // owned
  QVHELPINFO settings{};
  QVHELPINFO help{};
  int digits = 3;
};

// The largest number of decimal places that dialogs use: with more, the
// text of a large value no longer fits a field's 79 characters.
constexpr int kMostDigits = 30;

// Start-up of the program whose module is `program`: the settings file (the
// module's name with ".ini", Winkit's companion-file kind 3, unless a
// "portable" switch of section "GENERAL" chose another), the decimal places
// of dialogs ("digits" of section "GENERAL", default record 3: default 3,
// limited to kMostDigits), the manual (the module's name with ".pdf"), the
// spectrum object, then the layouts of sections "SINGLE" and "MULTIPLE" of
// the settings file; the rescale flag is 1. Nothing is written. Returns the
// new state, or null when no memory is left for it or its spectrum object.
DRAFTONSTATE* StartDrafton(HINSTANCE program);

// Destroys the spectrum object and the state. Nothing is saved.
void EndDrafton(DRAFTONSTATE* state);

// ---- commands ---------------------------------------------------------------

// The windows that commands open and the main window's own actions. On
// Windows they are the program's dialogs (DraftonWindowsUi, shell_win32.h).
struct DRAFTONUI {
  // The plot dialog on the single layout: 1 after OK, 0 otherwise.
  int (*plotDialog)(HWND owner, DRAFTONSTATE& state);
  // The logo and text placement dialogs: 1 after OK, 0 otherwise.
  int (*logoDialog)(HWND owner, DRAFTONSTATE& state);
  int (*textDialog)(HWND owner, DRAFTONSTATE& state);
  // The manual at the named destination, or at none (null).
  void (*help)(HWND owner, const DRAFTONSTATE& state, const char* destination);
  void (*about)(HWND main);
  // Closes the main window.
  void (*close)(HWND main);
};

// Command `command` of menu 1 in the main window `main`:
// - CM_PLOT_SINGLE: the plot dialog, and after OK the plot job;
// - CM_ADD_LOGO, CM_ADD_TEXT: LogoCommand, TextCommand;
// - CM_EXIT: closes the main window;
// - CM_HELP_CONTENTS: the manual at "CONTENTS"; CM_HELP_SEARCH: the manual
//   at no destination; CM_ABOUT: the About box;
// - anything else, CM_PLOT_MULTIPLE included, does nothing.
// A non-zero result of the plot, logo or text command is shown with
// ReportCommandResult and returned; other commands return 0.
int DraftonCommand(HWND main, DRAFTONSTATE& state, UINT command, const DRAFTONUI& ui);

// Shows a command's result in Winkit's error box: the result and 117 as the
// codes, the result's message and "Could not create output file!" from the
// program's string table, the program's file name as caption.
void ReportCommandResult(int result);

// The plot job on the single layout and the program's spectrum (the
// spectrum's value prompts owned by `owner`): 0 or the job's result; 56
// without a state or spectrum object.
int PlotCommand(DRAFTONSTATE* state, HWND owner);

// The logo and the text block on the page of the last plot job: 56 when the
// working copy's dialect is not PostScript (also before any plot), or when
// the placement dialog `dialog` ends otherwise than with OK; then AddLogo or
// AddText of plotter/decorate.h with the working copy's file and the single
// layout's placement: 0, 56 or 118. 56 without a state.
int LogoCommand(DRAFTONSTATE* state, HWND owner, int (*dialog)(HWND, DRAFTONSTATE&));
int TextCommand(DRAFTONSTATE* state, HWND owner, int (*dialog)(HWND, DRAFTONSTATE&));

// The manual of `state` at the named destination `destination` (null:
// none), for the Help menu and the dialogs' Help buttons; and the About box
// of the main window.
void ShowManual(const DRAFTONSTATE& state, const char* destination);
void ShowAboutBox(HWND main);

// The program's text `id` into `text` (`size` bytes); empty when missing.
const char* DraftonText(UINT id, char* text, std::size_t size);

// ---- the rules of the dialogs' controls --------------------------------------

// A numeric field: its control, the layout field it edits, and the range
// flags and bounds of Winkit's field functions. A whole-number field edits
// an int (CVUpdateDlgLong), any other a float (CVUpdateDlgFloat).
struct DIALOGFIELD {
  int control;
  float* (*real)(LAYOUT& layout);   // null for a whole-number field
  int* (*whole)(LAYOUT& layout);    // null for a real field
  UINT flags;
  long lo, hi;
  int alsoControl;  // a field that takes an accepted value too (0: none)
};

// The numeric fields of the plot dialog, of the logo placement and of the
// text placement dialog; `*count` receives the number of rows.
const DIALOGFIELD* PlotDialogFields(int* count);
const DIALOGFIELD* LogoDialogFields(int* count);
const DIALOGFIELD* TextDialogFields(int* count);
// The row of `control` in a table; null when it has none.
const DIALOGFIELD* FindDialogField(const DIALOGFIELD* table, int count, int control);
// Whether a value passes the field's range rules.
bool DialogFieldAccepts(const DIALOGFIELD& field, double value);
// Stores an accepted value into the field, and into the field of
// `alsoControl` (CY's MAXY) when there is one. Returns `alsoControl`.
int StoreDialogField(LAYOUT& layout, const DIALOGFIELD& field, double value);

// The check boxes of the plot dialog: 1 checked, 0 clear, -1 for a control
// that is none of them. "Plot axis" is checked when `suppress` is 0.
int PlotDialogCheck(const LAYOUT& layout, int control);
// Inverts the field of a check box and returns its new state (-1 for a
// control that is none). Switching "absolute intensity mode" off sets the
// rescale flag, so that the next plot computes a fresh vertical scale.
int TogglePlotDialogCheck(DRAFTONSTATE& state, int control);

// The groups of radio buttons of the plot dialog: a field holds the index
// of the checked button in its group.
struct DIALOGRADIOS {
  int first, last;  // controls of the group's first and last button
  int* (*field)(LAYOUT& layout);
};
const DIALOGRADIOS* PlotDialogRadios(int* count);
// Stores the index of `control` in its group; false for a control that is
// no radio button of the dialog.
bool SelectPlotDialogRadio(LAYOUT& layout, int control);
// The button of the group to check: 0 when the field's value is outside the
// group (a layout file may hold any number).
int CheckedPlotDialogRadio(LAYOUT& layout, const DIALOGRADIOS& group);

// The values set with scroll bars: speed 0 to 38, the trace pen and the
// axis pen 1 to 12, each shown in a read-only field beside its bar.
struct DIALOGSCROLL {
  int bar, shown;
  int lo, hi;
  int* (*field)(LAYOUT& layout);
};
const DIALOGSCROLL* PlotDialogScrolls(int* count);
// The up arrow of `bar` (step 1) or its down arrow (step -1): the field
// changes by `step`, limited to its range, and its new value is returned;
// -1 for a control that is no scroll bar of the dialog.
int ScrollPlotDialog(LAYOUT& layout, int bar, int step);

// The plot dialog's title: "Plot Layout: " and the layout's file, the whole
// cut to 99 characters. `size` bytes at `title`.
void PlotDialogTitle(const LAYOUT& layout, char* title, std::size_t size);

// ---- file choices of the dialogs -----------------------------------------

// Each returns 1 when the user chose a file (and changes the layout as
// said), 0 when the dialog was cancelled or failed (nothing changes). When
// no work memory is left they show "Could not retrieve input file name!"
// with Winkit's "Cannot allocate memory!" and return 0.
//
// The spectrum (Convera's "Open Spectrum" dialog, starting from the current
// name): the chosen name becomes the spectrum file name.
int ChooseSpectrumFile(HWND dialog, LAYOUT& layout);
// The output file ("Select Name of Output File"): the dialog starts in the
// folder of the current name with the pattern "*" and its extension, or
// without a name with the default extension "plt"; the chosen name becomes
// `outputpath`.
int ChooseOutputFile(HWND dialog, LAYOUT& layout);
// A layout file to load ("Select Layout"): its section "SINGLE" becomes the
// single layout.
int LoadLayoutFromChoice(HWND dialog, DRAFTONSTATE& state);
// A layout file to save the single layout to ("Select Layout").
int SaveLayoutToChoice(HWND dialog, DRAFTONSTATE& state);
// The text file of the text block ("Select Text File"): the chosen name
// becomes `textpath`.
int ChooseTextFile(HWND dialog, DRAFTONSTATE& state);
// Saves the single layout to the program's settings file, named again by
// Winkit's companion-file kind 3. Returns 1.
int SaveLayoutAsDefault(DRAFTONSTATE& state);
