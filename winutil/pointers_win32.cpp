// The window pointer store: a pointer kept in two window properties.
//
// Decisions of this implementation:
// - A 64-bit pointer does not fit two 16-bit halves. The properties hold
//   pointer-sized values, so the HI property keeps every bit above the low
//   16 (the pointer shifted right by 16) and the LO property the low 16
//   bits; reading gives HI x 65536 + LO mod 65536 as before, which is the
//   whole pointer on either width.
// - When the second property cannot be set, both are removed, so that a
//   read never combines a new half with an old one.
// - A name whose first 39 characters (or fewer, up to its NUL) cannot be
//   read is refused
//   with "Could not store or retrieve Pointer!" / "Invalid data pointer!"
//   (CVRemovePointer: "Call with invalid argument!" / "Invalid data
//   pointer!").

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/readable.h"
#include "winutil/winkit.h"
#include "winutil/winkit_ids.h"

namespace {

constexpr std::size_t kNameChars = 39;

void report(UINT context, UINT reason) {
  CVErrMess(ThisModule(), CVTEXT(context), CVTEXT(reason), CVE_WINKIT);
}

struct PropertyNames {
  char high[64];
  char low[64];
};

// The names "%sHI" and "%sLO" of the caller's name, cut to 39 characters;
// false when the name cannot be read.
bool namesOf(const char* name, PropertyNames& out) {
  char base[kNameChars + 1] = "";
  if (name) {
    if (!winkit::readableText(name, kNameChars, false)) return false;
    plat::copyText(base, sizeof base, name);
  } else {
    plat::loadString(ThisModule(), kTextEmpty, base, sizeof base);
  }
  char high[16] = "", low[16] = "";
  plat::loadString(ThisModule(), kTextPropertyHigh, high, sizeof high);
  plat::loadString(ThisModule(), kTextPropertyLow, low, sizeof low);
  std::snprintf(out.high, sizeof out.high, high, base);
  std::snprintf(out.low, sizeof out.low, low, base);
  return true;
}

}  // namespace

BOOL CVTuckPointer(HWND window, const char* name, void* pointer) {
  if (!IsWindow(window)) {
    report(kTextPointerStore, kTextNotAWindow);
    return FALSE;
  }
  PropertyNames names;
  if (!namesOf(name, names)) {
    report(kTextPointerStore, kTextInvalidPointer);
    return FALSE;
  }
  auto value = reinterpret_cast<std::uintptr_t>(pointer);
  if (!SetPropA(window, names.high, reinterpret_cast<HANDLE>(value >> 16)) ||
      !SetPropA(window, names.low, reinterpret_cast<HANDLE>(value & 0xFFFF))) {
    RemovePropA(window, names.high);
    RemovePropA(window, names.low);
    report(kTextPointerStore, kTextSetPropertyFailed);
    return FALSE;
  }
  return TRUE;
}

void* CVGetPointer(HWND window, const char* name) {
  if (!IsWindow(window)) {
    report(kTextPointerStore, kTextNotAWindow);
    return nullptr;
  }
  PropertyNames names;
  if (!namesOf(name, names)) {
    report(kTextPointerStore, kTextInvalidPointer);
    return nullptr;
  }
  auto high = reinterpret_cast<std::uintptr_t>(GetPropA(window, names.high));
  auto low = reinterpret_cast<std::uintptr_t>(GetPropA(window, names.low));
  if (high == 0 && low == 0) {
    report(kTextPointerStore, kTextNoProperty);
    return nullptr;
  }
  return reinterpret_cast<void*>((high << 16) + (low & 0xFFFF));
}

BOOL CVRemovePointer(HWND window, const char* name) {
  if (!IsWindow(window)) {
    report(kTextInvalidArgument, kTextNotAWindow);
    return FALSE;
  }
  PropertyNames names;
  if (!namesOf(name, names)) {
    report(kTextInvalidArgument, kTextInvalidPointer);
    return FALSE;
  }
  RemovePropA(window, names.high);
  RemovePropA(window, names.low);
  return TRUE;
}
