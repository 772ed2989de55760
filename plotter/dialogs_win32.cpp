// What the program's dialogs share: the button images, the layout's text
// fields and its numeric fields through Winkit's field functions.

#include <cstring>

#include "plotter/shell_win32.h"
#include "winutil/platform/module_entry.h"

namespace {

// Sets the dialogs' OK, Cancel and Help button images, copies layout text to and from edit
// controls within fixed bounds, and moves numeric layout fields through Winkit's field functions.
// ShowButtonImages fills the BUTTONIMAGES record, and ReleaseButtonImages destroys the icons it
// holds. CommitDialogField reads a field's current layout value, lets Winkit update it, and on
// acceptance stores it with StoreDialogField.
constexpr int kButtons[3] = {IDOK, IDCANCEL, IDHELP};
constexpr int kIcons[3] = {IDI_DRAFTON_OK, IDI_DRAFTON_CANCEL, IDI_DRAFTON_HELP};

}  // namespace

void ShowButtonImages(HWND dialog, BUTTONIMAGES& images) {
  for (int i = 0; i < 3; ++i) {
    images.icons[i] = static_cast<HICON>(
        LoadImageA(ThisModule(), MAKEINTRESOURCEA(kIcons[i]), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    SendDlgItemMessageA(dialog, kButtons[i], BM_SETIMAGE, IMAGE_ICON,
                        reinterpret_cast<LPARAM>(images.icons[i]));
  }
}

void ReleaseButtonImages(BUTTONIMAGES& images) {
  // Each handle is reset to null, so a second release destroys nothing twice.
  for (HICON& icon : images.icons) {
    if (icon) DestroyIcon(icon);
    icon = nullptr;
  }
}

void ShowLayoutText(HWND dialog, int control, const char* text, std::size_t size) {
  char copy[kLayoutName];
  // The copy is cut at the caller's size and at 259 characters, so a text without its NUL stays in
  // bounds: size 40 copies at most 40 bytes.
  std::size_t n = strnlen(text, size < sizeof copy ? size : sizeof copy - 1);
  std::memcpy(copy, text, n);
  copy[n] = 0;
  // The control accepts at most size-1 characters, leaving room for the terminating NUL.
  SendDlgItemMessageA(dialog, control, EM_LIMITTEXT, size - 1, 0);
  SetDlgItemTextA(dialog, control, copy);
}

void ReadLayoutText(HWND dialog, int control, char* text, std::size_t size) {
  GetDlgItemTextA(dialog, control, text, static_cast<int>(size));
  // Forcing the last byte to NUL keeps the buffer terminated whatever the read left there.
  text[size - 1] = 0;
}

void ShowDialogField(HWND dialog, LAYOUT& layout, const DIALOGFIELD& field, int digits) {
  if (field.whole)
    CVSetDlgLong(dialog, field.control, *field.whole(layout));
  else
    CVSetDlgFloat(dialog, field.control, *field.real(layout), digits);
}

bool CommitDialogField(HWND dialog, LAYOUT& layout, const DIALOGFIELD& field, UINT notification,
                       int digits) {
  // Both kinds pass through a double so that one StoreDialogField call handles them.
  double value = 0;
  if (field.whole) {
    long v = *field.whole(layout);
    // On rejection it returns false before anything is stored, so the layout keeps its value.
    if (!CVUpdateDlgLong(dialog, field.control, notification, &v, 0, field.lo, field.hi, field.flags))
      return false;
    value = v;
  } else {
    float v = *field.real(layout);
    if (!CVUpdateDlgFloat(dialog, field.control, notification, &v, 0, static_cast<float>(field.lo),
                          static_cast<float>(field.hi), field.flags, digits))
      return false;
    value = v;
  }
  StoreDialogField(layout, field, value);
  return true;
}

void DropDialogEdits(HWND dialog, const DIALOGFIELD* fields, int count) {
  for (int i = 0; i < count; ++i)
    SendDlgItemMessageA(dialog, fields[i].control, EM_SETMODIFY, FALSE, 0);
}
