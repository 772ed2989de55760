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

#include <cstring>
#include <initializer_list>

#include "plotter/shell_win32.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

constexpr int kButtons[3] = {IDOK, IDCANCEL, IDHELP};
constexpr int kIcons[3] = {IDI_DRAFTON_OK, IDI_DRAFTON_CANCEL, IDI_DRAFTON_HELP};
constexpr int kStyles = 8;
constexpr int kTitleSize = 100;

struct PlotDialog {
  DRAFTONSTATE* state;
  HICON icons[3];
  bool closing;
};

const DIALOGFIELD* fields(int* count) { return PlotDialogFields(count); }

void showField(HWND dlg, const DRAFTONSTATE& state, const DIALOGFIELD& f) {
  LAYOUT& l = const_cast<LAYOUT&>(state.single);
  if (f.whole)
    CVSetDlgLong(dlg, f.control, *f.whole(l));
  else
    CVSetDlgFloat(dlg, f.control, *f.real(l), state.digits);
}

// A text field of the layout, which may fill its buffer without a NUL.
void setText(HWND dlg, int control, const char* text, std::size_t size) {
  char copy[kLayoutName];
  std::size_t n = strnlen(text, size < sizeof copy ? size : sizeof copy - 1);
  std::memcpy(copy, text, n);
  copy[n] = 0;
  SetDlgItemTextA(dlg, control, copy);
}

void readText(HWND dlg, int control, char* field, int size) {
  GetDlgItemTextA(dlg, control, field, size);
  field[size - 1] = 0;
}

// The texts that the dialog reads when it closes and before saving.
void readTexts(HWND dlg, LAYOUT& l) {
  readText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
  readText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
  readText(dlg, IDC_LEGEND, l.axis.legend, sizeof l.axis.legend);
  LRESULT style = SendDlgItemMessageA(dlg, IDC_STYLE, CB_GETCURSEL, 0, 0);
  if (style != CB_ERR) l.trace.linestyle = static_cast<int>(style);
}

void fill(HWND dlg, const PlotDialog& d) {
  LAYOUT& l = d.state->single;
  setText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
  setText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
  setText(dlg, IDC_LEGEND, l.axis.legend, sizeof l.axis.legend);
  for (int control : {IDC_UPDATEF1F2, IDC_APPEND, IDC_ABSOLUTE, IDC_ROTATE, IDC_PLOT_AXIS, IDC_HPGL_IW})
    CheckDlgButton(dlg, control, PlotDialogCheck(l, control) == 1 ? BST_CHECKED : BST_UNCHECKED);
  int n = 0;
  const DIALOGRADIOS* groups = PlotDialogRadios(&n);
  for (int i = 0; i < n; ++i)
    CheckRadioButton(dlg, groups[i].first, groups[i].last, CheckedPlotDialogRadio(l, groups[i]));
  const DIALOGSCROLL* scrolls = PlotDialogScrolls(&n);
  for (int i = 0; i < n; ++i) SetDlgItemInt(dlg, scrolls[i].shown, *scrolls[i].field(l), TRUE);
  const DIALOGFIELD* rows = fields(&n);
  for (int i = 0; i < n; ++i) showField(dlg, *d.state, rows[i]);
  const int style = l.trace.linestyle;
  SendDlgItemMessageA(dlg, IDC_STYLE, CB_SETCURSEL, style >= 0 && style < kStyles ? style : -1, 0);
  char title[kTitleSize];
  PlotDialogTitle(l, title, sizeof title);
  SetWindowTextA(dlg, title);
}

// A numeric field after a notification: Winkit reads it when it lost the
// focus after an edit, asks again for a refused value, and shows the
// accepted one; the value then goes into the layout.
void commit(HWND dlg, const PlotDialog& d, const DIALOGFIELD& f, UINT notification) {
  LAYOUT& l = d.state->single;
  double value = 0;
  if (f.whole) {
    long v = *f.whole(l);
    if (!CVUpdateDlgLong(dlg, f.control, notification, &v, 0, f.lo, f.hi, f.flags)) return;
    value = v;
  } else {
    float v = *f.real(l);
    if (!CVUpdateDlgFloat(dlg, f.control, notification, &v, 0, static_cast<float>(f.lo),
                          static_cast<float>(f.hi), f.flags, d.state->digits))
      return;
    value = v;
  }
  int n = 0;
  const DIALOGFIELD* rows = fields(&n);
  const int also = f.alsoControl;
  // A field that the user is editing keeps the text typed into it; its own
  // commit stores it after this one.
  const bool alsoEdited = also && SendDlgItemMessageA(dlg, also, EM_GETMODIFY, 0, 0);
  StoreDialogField(l, f, value);
  if (also && !alsoEdited)
    if (const DIALOGFIELD* other = FindDialogField(rows, n, also)) showField(dlg, *d.state, *other);
}

void commitEdited(HWND dlg, const PlotDialog& d) {
  int n = 0;
  const DIALOGFIELD* rows = fields(&n);
  for (int i = 0; i < n; ++i) commit(dlg, d, rows[i], EN_KILLFOCUS);
}

void dropEdits(HWND dlg) {
  int n = 0;
  const DIALOGFIELD* rows = fields(&n);
  for (int i = 0; i < n; ++i) SendDlgItemMessageA(dlg, rows[i].control, EM_SETMODIFY, FALSE, 0);
}

void init(HWND dlg, PlotDialog& d) {
  CVCenterDialog(dlg);
  for (int i = 0; i < 3; ++i) {
    d.icons[i] = static_cast<HICON>(
        LoadImageA(ThisModule(), MAKEINTRESOURCEA(kIcons[i]), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    SendDlgItemMessageA(dlg, kButtons[i], BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(d.icons[i]));
  }
  for (int i = 0; i < kStyles; ++i) {
    char style[64];
    DraftonText(IDS_STYLE_FIRST + i, style, sizeof style);
    SendDlgItemMessageA(dlg, IDC_STYLE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style));
  }
  SendDlgItemMessageA(dlg, IDC_SPECTRUM, EM_LIMITTEXT, kLayoutName - 1, 0);
  SendDlgItemMessageA(dlg, IDC_OUTPUT, EM_LIMITTEXT, kLayoutName - 1, 0);
  SendDlgItemMessageA(dlg, IDC_LEGEND, EM_LIMITTEXT, kLayoutLegend - 1, 0);
  for (int bar : {IDC_SPEED_SCROLL, IDC_PEN_SCROLL, IDC_AXIS_PEN_SCROLL}) {
    HWND h = GetDlgItem(dlg, bar);
    SetScrollRange(h, SB_CTL, 0, 2, FALSE);
    SetScrollPos(h, SB_CTL, 1, TRUE);
  }
  fill(dlg, d);
}

void end(HWND dlg, PlotDialog& d, int result) {
  if (result == 1)
    commitEdited(dlg, d);
  else
    dropEdits(dlg);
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
      readText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
      if (ChooseSpectrumFile(dlg, l)) setText(dlg, IDC_SPECTRUM, l.spectrum, sizeof l.spectrum);
      return true;
    case IDC_OUTPUT_SELECT:
      readText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
      if (ChooseOutputFile(dlg, l))
        setText(dlg, IDC_OUTPUT, l.plot.outputpath, sizeof l.plot.outputpath);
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
      if (d) {
        for (HICON& icon : d->icons) {
          if (icon) DestroyIcon(icon);
          icon = nullptr;
        }
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int RunPlotDialog(HWND owner, DRAFTONSTATE& state) {
  PlotDialog d{&state, {nullptr, nullptr, nullptr}, false};
  INT_PTR r = DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_PLOT_SINGLE), owner, plotProc,
                              reinterpret_cast<LPARAM>(&d));
  return r == 1 ? 1 : 0;
}
