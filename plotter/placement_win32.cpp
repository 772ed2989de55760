// The "PostScript Logo Placement" and "PostScript Text Placement" dialogs:
// the position and size of the logo or of the text block (and the text
// file) in the single layout.
//
// Decisions of this implementation:
// - As in the plot dialog, OK stores a number that was typed and confirmed
//   without leaving its field, Cancel drops it, and the lost-focus
//   notifications of a dialog that is ending are ignored. The text file's
//   name is read however the dialog closes.
// - The button images are the dialog's own copies and are released when it
//   closes.

#include "plotter/shell_win32.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

struct Placement {
  DRAFTONSTATE* state;
  const DIALOGFIELD* fields;
  int count;
  UINT help;       // the manual's destination
  bool textFile;   // the text dialog, with the text file's field
  BUTTONIMAGES images;
  bool closing;
};

void showFields(HWND dlg, const Placement& p) {
  for (int i = 0; i < p.count; ++i) ShowDialogField(dlg, p.state->single, p.fields[i], p.state->digits);
}

void showTextFile(HWND dlg, const Placement& p) {
  const char* path = p.state->single.plot.textpath;
  ShowLayoutText(dlg, IDC_TEXT_FILE, path, kLayoutName);
}

void end(HWND dlg, Placement& p, int result) {
  for (int i = 0; i < p.count && result == 1; ++i)
    CommitDialogField(dlg, p.state->single, p.fields[i], EN_KILLFOCUS, p.state->digits);
  if (result != 1) DropDialogEdits(dlg, p.fields, p.count);
  p.closing = true;
  if (p.textFile) ReadLayoutText(dlg, IDC_TEXT_FILE, p.state->single.plot.textpath, kLayoutName);
  EndDialog(dlg, result);
}

INT_PTR CALLBACK placementProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* p = reinterpret_cast<Placement*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      p = reinterpret_cast<Placement*>(lp);
      if (!p || !p->state) {
        EndDialog(dlg, 0);
        return TRUE;
      }
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      CVCenterDialog(dlg);
      ShowButtonImages(dlg, p->images);
      if (p->textFile) showTextFile(dlg, *p);
      showFields(dlg, *p);
      return TRUE;
    case WM_COMMAND: {
      if (!p) return FALSE;
      const int id = LOWORD(wp);
      if (const DIALOGFIELD* f = FindDialogField(p->fields, p->count, id)) {
        if (!p->closing) CommitDialogField(dlg, p->state->single, *f, HIWORD(wp), p->state->digits);
        return TRUE;
      }
      switch (id) {
        case IDOK:
          end(dlg, *p, 1);
          return TRUE;
        case IDCANCEL:
          end(dlg, *p, 0);
          return TRUE;
        case IDHELP: {
          char destination[64];
          ShowManual(*p->state, DraftonText(p->help, destination, sizeof destination));
          return TRUE;
        }
        case IDC_TEXT_SELECT:
          if (p->textFile && ChooseTextFile(dlg, *p->state)) showTextFile(dlg, *p);
          return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      if (p) ReleaseButtonImages(p->images);
      return FALSE;
  }
  return FALSE;
}

int run(HWND owner, DRAFTONSTATE& state, int templateId, const DIALOGFIELD* fields, int count,
        UINT help, bool textFile) {
  Placement p{&state, fields, count, help, textFile, {{nullptr, nullptr, nullptr}}, false};
  INT_PTR r = DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(templateId), owner, placementProc,
                              reinterpret_cast<LPARAM>(&p));
  return r == 1 ? 1 : 0;
}

}  // namespace

int RunLogoDialog(HWND owner, DRAFTONSTATE& state) {
  int n = 0;
  const DIALOGFIELD* fields = LogoDialogFields(&n);
  return run(owner, state, IDD_LOGO_PLACEMENT, fields, n, IDS_HELP_LOGO, false);
}

int RunTextDialog(HWND owner, DRAFTONSTATE& state) {
  int n = 0;
  const DIALOGFIELD* fields = TextDialogFields(&n);
  return run(owner, state, IDD_TEXT_PLACEMENT, fields, n, IDS_HELP_TEXT, true);
}
