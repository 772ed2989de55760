// The message window and the progress gauge on Windows: two modeless
// dialogs of Winkit's resources.
//
// Decisions of this implementation:
// - The gauge writes into its record (cancelled, bar, msg), so CVGetGauge
//   and the gauge's opening require a record that can be written, not only
//   read.
// - A percentage below 0 is shown as 0, as one above 100 is shown as 100: a
//   negative value would put the split point of the bar far beyond its end.
// - The bar is drawn in the gauge's paint with the dialog's font, after the
//   background has been erased, so an erase never wipes it.
// - CVPumpGaugeMessages pumps only for a gauge (a window whose dialog
//   procedure is CVGaugeProc): another dialog's user word is not a gauge
//   record and is never written. A quit message taken from the queue is
//   posted again and ends the pumping, so that the program's message loop
//   still ends.
// - The message window takes the command 888 with the address of a new
//   text as its second parameter (a notification of control 888 itself,
//   whose second parameter is its window, changes nothing).
// - A caption that cannot be read leaves the message window's caption empty.

#include <windows.h>

#include <cstdio>

#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/readable.h"
#include "winutil/winkit.h"
#include "winutil/winkit_ids.h"

namespace {

constexpr COLORREF kBarColour = RGB(0, 0, 160);

GAUGEINFO* recordOf(HWND gauge) {
  return reinterpret_cast<GAUGEINFO*>(GetWindowLongPtrA(gauge, DWLP_USER));
}

// The label at the centre of the bar, on dark blue where the bar has passed
// and inverted beyond: p = percent limited to 0..100, split point
// s = left + width * p / 100 (unsigned division).
void drawBar(HDC dc, HWND gauge, const GAUGEINFO& g) {
  int p = g.percent < 0 ? 0 : (g.percent > 100 ? 100 : g.percent);
  char format[16] = "";
  plat::loadString(ThisModule(), kTextPercent, format, sizeof format);
  char label[16];
  int length = std::snprintf(label, sizeof label, format, p);
  if (length < 0) return;
  auto font = reinterpret_cast<HFONT>(SendMessageA(gauge, WM_GETFONT, 0, 0));
  HGDIOBJ before = font ? SelectObject(dc, font) : nullptr;
  SIZE extent{};
  GetTextExtentPoint32A(dc, label, length, &extent);
  const RECT& bar = g.bar;
  int y = bar.top + (bar.bottom - extent.cy - bar.top) / 2;
  int x = bar.left + (bar.right - extent.cx - bar.left) / 2;
  int s = bar.left + static_cast<int>(static_cast<unsigned>(bar.right - bar.left) *
                                      static_cast<unsigned>(p) / 100u);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  RECT done{bar.left, bar.top, s, bar.bottom};
  SetBkColor(dc, kBarColour);
  SetTextColor(dc, face);
  ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &done, label, static_cast<UINT>(length), nullptr);
  RECT rest{s, bar.top, bar.right, bar.bottom};
  SetBkColor(dc, face);
  SetTextColor(dc, kBarColour);
  ExtTextOutA(dc, x, y, ETO_OPAQUE | ETO_CLIPPED, &rest, label, static_cast<UINT>(length), nullptr);
  if (before) SelectObject(dc, before);
}

void openGauge(HWND gauge, GAUGEINFO* g) {
  SetWindowLongPtrA(gauge, DWLP_USER, reinterpret_cast<LONG_PTR>(g));
  CVCenterDialog(gauge);
  auto icon = static_cast<HICON>(
      LoadImageA(ThisModule(), MAKEINTRESOURCEA(kIconCancel), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
  if (icon)
    SendDlgItemMessageA(gauge, IDCANCEL, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  if (g->title) SetWindowTextA(gauge, g->title);
  SendMessageA(gauge, WM_COMMAND, CV_GAUGE_TEXT, 0);
  HWND frame = GetDlgItem(gauge, kCtlGaugeBar);
  RECT r{};
  GetClientRect(frame, &r);
  MapWindowPoints(frame, gauge, reinterpret_cast<POINT*>(&r), 2);
  InflateRect(&r, -1, -1);
  g->bar = r;
  g->cancelled = 0;
  EnableWindow(g->owner, FALSE);
  EnableMenuItem(GetSystemMenu(gauge, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

void lastErrorBox() {
  DWORD error = GetLastError();
  char* text = nullptr;
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
      nullptr);
  MessageBoxA(nullptr, text ? text : "", "GetLastError", MB_OK | MB_ICONINFORMATION);
  if (text) LocalFree(text);
}

}  // namespace

// ---- message window ----------------------------------------------------------

HWND CVCreateMessageBox(HWND owner, LPCSTR caption, LPARAM) {
  HWND window =
      CreateDialogParamA(ThisModule(), MAKEINTRESOURCEA(kDlgMessage), owner, CVMessageProc, 0);
  if (!window) return nullptr;
  ShowWindow(window, SW_SHOWNORMAL);
  SetWindowTextA(window, winkit::readableText(caption, MAX_PATH) ? caption : "");
  return window;
}

INT_PTR CALLBACK CVMessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CVCenterDialog(window);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        EndDialog(window, 0);
        return TRUE;
      }
      if (LOWORD(wParam) == CV_MESSAGE_TEXT && HIWORD(wParam) == 0 && lParam &&
          !IsWindow(reinterpret_cast<HWND>(lParam))) {
        auto text = reinterpret_cast<const char*>(lParam);
        if (winkit::readableText(text, 4096)) SetDlgItemTextA(window, kCtlMessageText, text);
        return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

int CVCloseMessageBox(HWND window) {
  if (IsWindow(window)) DestroyWindow(window);
  return 1;
}

// ---- progress gauge ----------------------------------------------------------

HWND CVGetGauge(GAUGEINFO* gauge) {
  if (!plat::isWritable(gauge, sizeof *gauge)) return nullptr;
  if (!IsWindow(gauge->owner) || !GetWindowLongPtrA(gauge->owner, GWLP_HINSTANCE)) return nullptr;
  HWND window = CreateDialogParamA(ThisModule(), MAKEINTRESOURCEA(kDlgGauge), gauge->owner,
                                   CVGaugeProc, reinterpret_cast<LPARAM>(gauge));
  if (!window) lastErrorBox();
  return window;
}

INT_PTR CALLBACK CVGaugeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  GAUGEINFO* g = recordOf(window);
  switch (message) {
    case WM_INITDIALOG: {
      auto* record = reinterpret_cast<GAUGEINFO*>(lParam);
      if (!plat::isWritable(record, sizeof *record)) {
        DestroyWindow(window);
        return FALSE;
      }
      openGauge(window, record);
      return TRUE;
    }
    case WM_COMMAND:
      if (!g) return FALSE;
      switch (LOWORD(wParam)) {
        case CV_GAUGE_CANCEL:
          g->cancelled = 1;
          EnableWindow(g->owner, TRUE);
          DestroyWindow(window);
          return TRUE;
        case CV_GAUGE_PERCENT:
          g->percent = HIWORD(wParam);
          InvalidateRect(window, nullptr, FALSE);
          return TRUE;
        case CV_GAUGE_TEXT:
          if (g->text) SetDlgItemTextA(window, kCtlGaugeText, g->text);
          return TRUE;
      }
      return FALSE;
    case WM_PAINT: {
      if (!g) return FALSE;
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      drawBar(dc, window, *g);
      EndPaint(window, &paint);
      return TRUE;
    }
    case WM_DESTROY: {
      auto icon = reinterpret_cast<HICON>(
          SendDlgItemMessageA(window, IDCANCEL, BM_GETIMAGE, IMAGE_ICON, 0));
      if (icon) DestroyIcon(icon);
      return FALSE;
    }
  }
  return FALSE;
}

int CVPumpGaugeMessages(HWND gauge) {
  if (!IsWindow(gauge) ||
      GetWindowLongPtrA(gauge, DWLP_DLGPROC) != reinterpret_cast<LONG_PTR>(&CVGaugeProc))
    return 1;
  GAUGEINFO* g = recordOf(gauge);
  if (!g) return 1;
  while (PeekMessageA(&g->msg, nullptr, 0, 0, PM_REMOVE)) {
    if (g->msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(g->msg.wParam));
      break;
    }
    if (!IsDialogMessageA(gauge, &g->msg)) {
      TranslateMessage(&g->msg);
      DispatchMessageA(&g->msg);
    }
  }
  return 1;
}
