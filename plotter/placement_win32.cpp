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

#include <cstring>

#include "plotter/shell_win32.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

constexpr int kButtons[3] = {IDOK, IDCANCEL, IDHELP};
constexpr int kIcons[3] = {IDI_DRAFTON_OK, IDI_DRAFTON_CANCEL, IDI_DRAFTON_HELP};

struct Placement {
  DRAFTONSTATE* state;
  const DIALOGFIELD* fields;
  int count;
  UINT help;       // the manual's destination
  bool textFile;   // the text dialog, with the text file's field
  HICON icons[3];
  bool closing;
};

void showFields(HWND dlg, const Placement& p) {
  for (int i = 0; i < p.count; ++i)
    CVSetDlgFloat(dlg, p.fields[i].control, *p.fields[i].real(p.state->single), p.state->digits);
}

void showTextFile(HWND dlg, const Placement& p) {
  const char* path = p.state->single.plot.textpath;
  char copy[kLayoutName];
  std::size_t n = strnlen(path, sizeof copy - 1);
  std::memcpy(copy, path, n);
  copy[n] = 0;
  SetDlgItemTextA(dlg, IDC_TEXT_FILE, copy);
}

void commit(HWND dlg, const Placement& p, const DIALOGFIELD& f, UINT notification) {
  float v = *f.real(p.state->single);
  if (CVUpdateDlgFloat(dlg, f.control, notification, &v, 0, 0, 0, f.flags, p.state->digits))
    StoreDialogField(p.state->single, f, v);
}

void end(HWND dlg, Placement& p, int result) {
  for (int i = 0; i < p.count; ++i) {
    if (result == 1)
      commit(dlg, p, p.fields[i], EN_KILLFOCUS);
    else
      SendDlgItemMessageA(dlg, p.fields[i].control, EM_SETMODIFY, FALSE, 0);
  }
  p.closing = true;
  if (p.textFile) {
    char* path = p.state->single.plot.textpath;
    GetDlgItemTextA(dlg, IDC_TEXT_FILE, path, kLayoutName);
    path[kLayoutName - 1] = 0;
  }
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
      for (int i = 0; i < 3; ++i) {
        p->icons[i] = static_cast<HICON>(
            LoadImageA(ThisModule(), MAKEINTRESOURCEA(kIcons[i]), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        SendDlgItemMessageA(dlg, kButtons[i], BM_SETIMAGE, IMAGE_ICON,
                            reinterpret_cast<LPARAM>(p->icons[i]));
      }
      if (p->textFile) {
        SendDlgItemMessageA(dlg, IDC_TEXT_FILE, EM_LIMITTEXT, kLayoutName - 1, 0);
        showTextFile(dlg, *p);
      }
      showFields(dlg, *p);
      return TRUE;
    case WM_COMMAND: {
      if (!p) return FALSE;
      const int id = LOWORD(wp);
      if (const DIALOGFIELD* f = FindDialogField(p->fields, p->count, id)) {
        if (!p->closing) commit(dlg, *p, *f, HIWORD(wp));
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
      if (p) {
        for (HICON& icon : p->icons) {
          if (icon) DestroyIcon(icon);
          icon = nullptr;
        }
      }
      return FALSE;
  }
  return FALSE;
}

int run(HWND owner, DRAFTONSTATE& state, int templateId, const DIALOGFIELD* fields, int count,
        UINT help, bool textFile) {
  Placement p{&state, fields, count, help, textFile, {nullptr, nullptr, nullptr}, false};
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
