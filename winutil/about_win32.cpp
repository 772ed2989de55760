// The About box and the operating-system tests on Windows.
//
// Decisions of this implementation:
// - The box is centred and its OK button gets Winkit's icon 1000 whatever
//   the record holds: a button of the icon style shows nothing without its
//   icon. Only the texts are left unfilled when the record cannot be read or
//   its owner is not a window.
// - Cancel (Escape, the close box of a template that has one) ends the box
//   like OK, with 0: a box that only OK could close would keep its program
//   waiting when the template has no visible OK.
// - The icon is loaded as the box's own copy and destroyed with the box.

#include <windows.h>

#include <cstdio>

#include "winutil/about_text.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"
#include "winutil/winkit_ids.h"

namespace {

bool readVersion(OSVERSIONINFOA& version) {
  version = {};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) != 0;
}

void setText(HWND dialog, int control, const char* text) {
  if (control && text && *text) SetDlgItemTextA(dialog, control, text);
}

void fillSystemTexts(HWND dialog, const ABOUTINFO& about) {
  if (about.systemCtl) {
    OSVERSIONINFOA version;
    if (!readVersion(version)) version.dwPlatformId = 0xFFFFFFFFu;
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    char text[128];
    winkit::describeSystem(version.dwPlatformId, version.dwMajorVersion, version.dwMinorVersion,
                           system.dwProcessorType, text, sizeof text);
    setText(dialog, about.systemCtl, text);
  }
  char text[32];
  if (about.memoryCtl) {
    std::snprintf(text, sizeof text, "%ldK", 1024L);
    setText(dialog, about.memoryCtl, text);
  }
  if (about.resourcesCtl) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    std::snprintf(text, sizeof text, "%d%%", 100 - static_cast<int>(memory.dwMemoryLoad));
    setText(dialog, about.resourcesCtl, text);
  }
}

// FileDescription, LegalCopyright and FileVersion of the owner module's
// version block, in its first language and code page.
void fillVersionTexts(HWND dialog, const ABOUTINFO& about, HINSTANCE module) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(module, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  DWORD unused = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &unused);
  if (size == 0) return;
  plat::WorkArea block(size);
  if (!block || !GetFileVersionInfoA(path, 0, size, block.get())) return;
  char query[128];
  if (plat::loadString(ThisModule(), kTextTranslation, query, sizeof query) <= 0) return;
  WORD* translation = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.get(), query, reinterpret_cast<void**>(&translation), &length) ||
      length < 2 * sizeof(WORD))
    return;
  const struct {
    int control;
    UINT format;
  } items[] = {{about.descriptionCtl, kTextDescriptionBlock},
               {about.legalCtl, kTextLegalBlock},
               {about.versionCtl, kTextVersionBlock}};
  for (const auto& item : items) {
    if (!item.control) continue;
    char format[128];
    if (plat::loadString(ThisModule(), item.format, format, sizeof format) <= 0) continue;
    std::snprintf(query, sizeof query, format, translation[0], translation[1]);
    char* value = nullptr;
    if (VerQueryValueA(block.get(), query, reinterpret_cast<void**>(&value), &length) && length > 0)
      setText(dialog, item.control, value);
  }
}

INT_PTR CALLBACK aboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      CVCenterDialog(dialog);
      auto icon = static_cast<HICON>(
          LoadImageA(ThisModule(), MAKEINTRESOURCEA(kIconOk), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
      if (icon)
        SendDlgItemMessageA(dialog, IDOK, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
      auto* about = reinterpret_cast<ABOUTINFO*>(lParam);
      if (!plat::isReadable(about, sizeof *about) || !IsWindow(about->owner)) return TRUE;
      auto module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(about->owner, GWLP_HINSTANCE));
      fillSystemTexts(dialog, *about);
      fillVersionTexts(dialog, *about, module);
      if (about->textCtl && about->textId) {
        char text[512];
        if (LoadStringA(module, about->textId, text, sizeof text) > 0)
          setText(dialog, about->textCtl, text);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    case WM_DESTROY: {
      auto icon =
          reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, IDOK, BM_GETIMAGE, IMAGE_ICON, 0));
      if (icon) DestroyIcon(icon);
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

int ShowAbout(ABOUTINFO* about) {
  if (!plat::isReadable(about, sizeof *about)) {
    CVErrMess(ThisModule(), CVTEXT(kTextInvalidArgument), CVTEXT(kTextInvalidPointer), CVE_WINKIT);
    return 0;
  }
  HINSTANCE module =
      IsWindow(about->owner)
          ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(about->owner, GWLP_HINSTANCE))
          : nullptr;
  return static_cast<int>(DialogBoxParamA(module, MAKEINTRESOURCEA(about->templateId & 0xFFFF),
                                          about->owner, aboutProc,
                                          reinterpret_cast<LPARAM>(about)));
}

int IsWindowsNT() {
  OSVERSIONINFOA v;
  return readVersion(v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

int IsWindows9x() {
  OSVERSIONINFOA v;
  return readVersion(v) && v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

int IsWindows3x() {
  OSVERSIONINFOA v;
  return readVersion(v) && v.dwPlatformId == VER_PLATFORM_WIN32s;
}
