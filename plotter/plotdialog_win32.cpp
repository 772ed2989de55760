// The "Plot a Single Spectrum" dialog: the single layout in its controls.
// The rules of the controls and the file choices are in plotdialog.cpp;
// this procedure moves values between the controls and those functions.
//
// Decisions of this implementation:
// - OK takes a value that was typed and confirmed without leaving its field
//   (Enter in the field): every field still marked as edited is checked and
//   stored as if it had lost the focus, in the order of the dialog's table
//   (so a typed MAXY wins over the copy that CY gives it).
// - Cancel drops a number that was typed but not yet confirmed by leaving
//   its field: asking for a valid value after the user cancelled would make
//   Cancel impossible. Everything stored before stays, and so do the texts
//   of the file names and the legend, which the dialog reads however it
//   closes.
// - Once the dialog is ending, the fields' lost-focus notifications are
//   ignored: the focus that leaves them as the dialog is destroyed is not
//   an edit of the user's.
// - The output file and spectrum selections start from the name the field
//   shows, also when it was typed and not yet stored.
// - The scroll bars act only through their arrows; their own position never
//   changes, so neither arrow is ever disabled.
// - A line style outside the list (a layout file may hold any number) shows
//   no selection and is kept unless the user chooses one.
// - The button images are the dialog's own copies and are released when it
//   closes.

#include <initializer_list>

#include "plotter/shell_win32.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

constexpr int kStyles = 8;
constexpr int kTitleSize = 100;

struct PlotDialog {
  DRAFTONSTATE* state;
  BUTTONIMAGES images;
  bool closing;
};

const DIALOGFIELD* fields(int* count) { return PlotDialogFields(count); }

// The texts that the dialog reads when it closes and before saving.
void readTexts(HWND dlg, LAYOUT& l) {
  ReadLayoutText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
  ReadLayoutText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
  ReadLayoutText(dlg, IDC_LEGEND, l.axis.legend, sizeof l.axis.legend);
  LRESULT style = SendDlgItemMessageA(dlg, IDC_STYLE, CB_GETCURSEL, 0, 0);
  if (style != CB_ERR) l.trace.linestyle = static_cast<int>(style);
}

void fill(HWND dlg, const PlotDialog& d) {
  LAYOUT& l = d.state->single;
  ShowLayoutText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
  ShowLayoutText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
  ShowLayoutText(dlg, IDC_LEGEND, l.axis.legend, sizeof l.axis.legend);
  for (int control : {IDC_UPDATEF1F2, IDC_APPEND, IDC_ABSOLUTE, IDC_ROTATE, IDC_PLOT_AXIS, IDC_HPGL_IW})
    CheckDlgButton(dlg, control, PlotDialogCheck(l, control) == 1 ? BST_CHECKED : BST_UNCHECKED);
  int n = 0;
  const DIALOGRADIOS* groups = PlotDialogRadios(&n);
  for (int i = 0; i < n; ++i)
    CheckRadioButton(dlg, groups[i].first, groups[i].last, CheckedPlotDialogRadio(l, groups[i]));
  const DIALOGSCROLL* scrolls = PlotDialogScrolls(&n);
  for (int i = 0; i < n; ++i) SetDlgItemInt(dlg, scrolls[i].shown, *scrolls[i].field(l), TRUE);
  const DIALOGFIELD* rows = fields(&n);
  for (int i = 0; i < n; ++i) ShowDialogField(dlg, l, rows[i], d.state->digits);
  const int style = l.trace.linestyle;
  SendDlgItemMessageA(dlg, IDC_STYLE, CB_SETCURSEL, style >= 0 && style < kStyles ? style : -1, 0);
  char title[kTitleSize];
  PlotDialogTitle(l, title, sizeof title);
  SetWindowTextA(dlg, title);
}

// A numeric field after a notification. CY also gives MAXY its value,
// unless the user is editing MAXY: a field being edited keeps its text,
// and its own commit stores it after this one.
void commit(HWND dlg, const PlotDialog& d, const DIALOGFIELD& f, UINT notification) {
  LAYOUT& l = d.state->single;
  const int also = f.alsoControl;
  const bool alsoEdited = also && SendDlgItemMessageA(dlg, also, EM_GETMODIFY, 0, 0);
  if (!CommitDialogField(dlg, l, f, notification, d.state->digits) || !also || alsoEdited) return;
  int n = 0;
  const DIALOGFIELD* rows = fields(&n);
  if (const DIALOGFIELD* other = FindDialogField(rows, n, also))
    ShowDialogField(dlg, l, *other, d.state->digits);
}

void commitEdited(HWND dlg, const PlotDialog& d) {
  int n = 0;
  const DIALOGFIELD* rows = fields(&n);
  for (int i = 0; i < n; ++i) commit(dlg, d, rows[i], EN_KILLFOCUS);
}

void init(HWND dlg, PlotDialog& d) {
  CVCenterDialog(dlg);
  ShowButtonImages(dlg, d.images);
  for (int i = 0; i < kStyles; ++i) {
    char style[64];
    DraftonText(IDS_STYLE_FIRST + i, style, sizeof style);
    SendDlgItemMessageA(dlg, IDC_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
  }
  for (int bar : {IDC_SPEED_SCROLL, IDC_PEN_SCROLL, IDC_AXIS_PEN_SCROLL}) {
    HWND h = GetDlgItem(dlg, bar);
    SetScrollRange(h, SB_CTL, 0, 2, FALSE);
    SetScrollPos(h, SB_CTL, 1, TRUE);
  }
  fill(dlg, d);
}

void end(HWND dlg, PlotDialog& d, int result) {
  if (result == 1) {
    commitEdited(dlg, d);
  } else {
    int n = 0;
    const DIALOGFIELD* rows = fields(&n);
    DropDialogEdits(dlg, rows, n);
  }
  d.closing = true;
  readTexts(dlg, d.state->single);
  EndDialog(dlg, result);
}

bool command(HWND dlg, PlotDialog& d, int id, UINT notification) {
  DRAFTONSTATE& state = *d.state;
  LAYOUT& l = state.single;
  int n = 0;
  const DIALOGFIELD* rows = fields(&n);
  if (const DIALOGFIELD* f = FindDialogField(rows, n, id)) {
    if (!d.closing) commit(dlg, d, *f, notification);
    return true;
  }
  if (notification != BN_CLICKED) return false;
  if (PlotDialogCheck(l, id) >= 0) {
    CheckDlgButton(dlg, id, TogglePlotDialogCheck(state, id) == 1 ? BST_CHECKED : BST_UNCHECKED);
    return true;
  }
  if (SelectPlotDialogRadio(l, id)) {
    const DIALOGRADIOS* groups = PlotDialogRadios(&n);
    for (int i = 0; i < n; ++i)
      if (id >= groups[i].first && id <= groups[i].last)
        CheckRadioButton(dlg, groups[i].first, groups[i].last, id);
    return true;
  }
  switch (id) {
    case IDC_SPECTRUM_SELECT:
      ReadLayoutText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
      if (ChooseSpectrumFile(dlg, l)) ShowLayoutText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
      return true;
    case IDC_OUTPUT_SELECT:
      ReadLayoutText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
      if (ChooseOutputFile(dlg, l))
        ShowLayoutText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
      return true;
    case IDC_LOAD:
      if (LoadLayoutFromChoice(dlg, state)) fill(dlg, d);
      return true;
    case IDC_SAVE:
      readTexts(dlg, l);
      if (SaveLayoutToChoice(dlg, state)) fill(dlg, d);
      return true;
    case IDC_DEFAULT:
      readTexts(dlg, l);
      SaveLayoutAsDefault(state);
      fill(dlg, d);
      return true;
    case IDOK:
      end(dlg, d, 1);
      return true;
    case IDCANCEL:
      end(dlg, d, 0);
      return true;
    case IDHELP: {
      char destination[64];
      ShowManual(state, DraftonText(IDS_HELP_PLOT, destination, sizeof destination));
      return true;
    }
  }
  return false;
}

void scroll(HWND dlg, PlotDialog& d, HWND bar, UINT code) {
  const int step = code == SB_LINEUP ? 1 : code == SB_LINEDOWN ? -1 : 0;
  if (!step) return;
  const int id = GetDlgCtrlID(bar);
  const int value = ScrollPlotDialog(d.state->single, id, step);
  if (value < 0) return;
  int n = 0;
  const DIALOGSCROLL* scrolls = PlotDialogScrolls(&n);
  for (int i = 0; i < n; ++i)
    if (scrolls[i].bar == id) SetDlgItemInt(dlg, scrolls[i].shown, value, TRUE);
}

INT_PTR CALLBACK plotProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<PlotDialog*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      d = reinterpret_cast<PlotDialog*>(lp);
      if (!d || !d->state) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      init(dlg, *d);
      return TRUE;
    case WM_COMMAND:
      return d && command(dlg, *d, LOWORD(wp), HIWORD(wp)) ? TRUE : FALSE;
    case WM_VSCROLL:
      if (d) scroll(dlg, *d, reinterpret_cast<HWND>(lp), LOWORD(wp));
      return TRUE;
    case WM_DESTROY:
      if (d) ReleaseButtonImages(d->images);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int RunPlotDialog(HWND owner, DRAFTONSTATE& state) {
  PlotDialog d{&state, {{nullptr, nullptr, nullptr}}, false};
  INT_PTR r = DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_PLOT_SINGLE), owner, plotProc,
                              reinterpret_cast<LPARAM>(&d));
  return r == 1 ? 1 : 0;
}
