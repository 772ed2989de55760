// The Zero Filling dialog: the transform size SI (field 120) and the FID
// size TD (field 29) as whole numbers, checked when a field loses the focus
// after an edit; OK, Cancel and Help with the library's icons.
//
// Decisions of this implementation:
// - OK takes a value that was typed and confirmed without leaving its field
//   (Enter in the field): TD first, then SI against the TD then held, each
//   checked and stored as if the field had lost the focus.
// - Cancel drops edits that have not been stored: the fields' modified flags
//   are cleared before the dialog ends, so the focus a field loses as the
//   dialog closes neither asks for a valid value (after the user cancelled)
//   nor stores one.
// - The button icons are loaded as the dialog's own images rather than as
//   shared ones, so that destroying them when the dialog closes does
//   release them.
// - Help calls Windows Help only for a help record that can be read and
//   whose path is not empty; the record's window owns the help window.
// - The caption and the field labels are the library's texts 65 to 67, which
//   the native build asks with; the dialog carries no copy of them.
// - When a program or test has replaced the platform's value-entry service,
//   that service is asked instead of showing the dialog.

#include <cstring>

#include "resources/viewtrace/viewtrace_res.h"
#include "spectrum/zerofill.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace vt {
namespace {

constexpr int kTextSize = 280;

struct Question {
  long si;
  long td;
  QVHELPINFO* help;
  HICON icons[3];
};

constexpr int kButtons[3] = {IDOK, IDCANCEL, IDHELP};
constexpr int kIcons[3] = {IDI_VIEWTRACE_OK, IDI_VIEWTRACE_CANCEL, IDI_VIEWTRACE_HELP};

void setText(HWND dlg, int control, UINT id) {
  char text[kTextSize];
  if (plat::loadString(ThisModule(), id, text, sizeof text) <= 0) text[0] = 0;
  if (control)
    SetDlgItemTextA(dlg, control, text);
  else
    SetWindowTextA(dlg, text);
}

// TD first: SI is checked against the TD it leaves.
void commitTD(HWND dlg, Question* q, UINT notification) {
  CVUpdateDlgLong(dlg, IDC_ZEROFILL_TD, notification, &q->td, kTextTDPrompt, 0, q->td, kTDChecks);
}

void commitSI(HWND dlg, Question* q, UINT notification) {
  CVUpdateDlgLong(dlg, IDC_ZEROFILL_SI, notification, &q->si, kTextSIPrompt, q->td, 0, kSIChecks);
}

bool helpFile(const QVHELPINFO* help) {
  return help && plat::isReadable(help, sizeof *help) &&
         strnlen(help->path, sizeof help->path) < sizeof help->path && help->path[0];
}

INT_PTR CALLBACK zeroFillProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* q = reinterpret_cast<Question*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      q = reinterpret_cast<Question*>(lp);
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      CVCenterDialog(dlg);
      setText(dlg, 0, kTextZeroFillCaption);
      setText(dlg, IDC_ZEROFILL_SI_LABEL, kTextSILabel);
      setText(dlg, IDC_ZEROFILL_TD_LABEL, kTextTDLabel);
      CVSetDlgLong(dlg, IDC_ZEROFILL_SI, q->si);
      CVSetDlgLong(dlg, IDC_ZEROFILL_TD, q->td);
      for (int i = 0; i < 3; ++i) {
        // Loaded as the dialog's own images (not shared), so that destroying
        // them releases them.
        q->icons[i] = static_cast<HICON>(LoadImageA(ThisModule(), MAKEINTRESOURCEA(kIcons[i]),
                                                    IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
        SendDlgItemMessageA(dlg, kButtons[i], BM_SETIMAGE, IMAGE_ICON,
                            reinterpret_cast<LPARAM>(q->icons[i]));
      }
      return TRUE;
    case WM_COMMAND:
      if (!q) return FALSE;
      switch (LOWORD(wp)) {
        case IDC_ZEROFILL_SI:
          commitSI(dlg, q, HIWORD(wp));
          return TRUE;
        case IDC_ZEROFILL_TD:
          commitTD(dlg, q, HIWORD(wp));
          return TRUE;
        case IDOK:
          // A value typed and confirmed with Enter has not lost the focus yet.
          commitTD(dlg, q, EN_KILLFOCUS);
          commitSI(dlg, q, EN_KILLFOCUS);
          EndDialog(dlg, 0);
          return TRUE;
        case IDCANCEL:
          SendDlgItemMessageA(dlg, IDC_ZEROFILL_SI, EM_SETMODIFY, FALSE, 0);
          SendDlgItemMessageA(dlg, IDC_ZEROFILL_TD, EM_SETMODIFY, FALSE, 0);
          EndDialog(dlg, 1);
          return TRUE;
        case IDHELP:
          if (helpFile(q->help))
            WinHelpA(q->help->owner, q->help->path, HELP_CONTEXT, kZeroFillHelpTopic);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (q) {
        for (HICON& icon : q->icons) {
          if (icon) DestroyIcon(icon);
          icon = nullptr;
        }
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int askZeroFill(HWND owner, QVHELPINFO* help, long* si, long* td) {
  if (plat::ui().askValue != plat::defaultUi().askValue) return askZeroFillByService(owner, si, td);
  Question q{*si, *td, help, {nullptr, nullptr, nullptr}};
  INT_PTR r = DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_ZEROFILL), owner, zeroFillProc,
                              reinterpret_cast<LPARAM>(&q));
  if (r != 0) return 0;
  *si = q.si;
  *td = q.td;
  return 1;
}

}  // namespace vt
