#include "support/file_dialog_win32.h"

#include <cstring>

#include "support/dialog_driver_win32.h"

#include <dlgs.h>  // after <windows.h>, which it needs

namespace qtest {

int fileNameField(HWND d) { return GetDlgItem(d, cmb13) ? cmb13 : edt1; }

std::string fileDialogFolder(HWND d) {
  char folder[MAX_PATH] = "";
  SendMessageA(d, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
  return folder;
}

std::string fileTypeShown(HWND d) { return itemText(d, cmb1); }

void chooseFileType(HWND d, int index) {
  HWND types = GetDlgItem(d, cmb1);
  SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // A choice in the dropped-down list ends it with both notifications;
  // Windows and Wine act on different ones.
  for (WORD notification : {CBN_SELENDOK, CBN_SELCHANGE})
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb1, notification), reinterpret_cast<LPARAM>(types));
}

std::string boxMessage(HWND box) {
  std::string longest;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    char cls[16] = "";
    GetClassNameA(c, cls, sizeof cls);
    std::string text = windowText(c);
    if (std::strcmp(cls, "Static") == 0 && text.size() > longest.size()) longest = text;
  }
  return longest;
}

}  // namespace qtest
