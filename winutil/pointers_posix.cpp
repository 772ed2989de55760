// The window pointer store of the native build, which has no windows: every
// handle is refused as the Windows build refuses one that is not a window.

#include "winutil/platform/module_entry.h"
#include "winutil/winkit.h"
#include "winutil/winkit_ids.h"

namespace {

void notAWindow(UINT context) {
  CVErrMess(ThisModule(), CVTEXT(context), CVTEXT(kTextNotAWindow), CVE_WINKIT);
}

}  // namespace

BOOL CVTuckPointer(HWND, const char*, void*) {
  notAWindow(kTextPointerStore);
  return FALSE;
}

void* CVGetPointer(HWND, const char*) {
  notAWindow(kTextPointerStore);
  return nullptr;
}

BOOL CVRemovePointer(HWND, const char*) {
  notAWindow(kTextInvalidArgument);
  return FALSE;
}
