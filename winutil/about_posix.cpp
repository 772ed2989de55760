// The About box of the native build: the same texts, written on standard
// output, and the operating-system tests, which no Windows platform passes.
//
// Decisions of this implementation:
// - There are no windows, so the texts come from the program's own module:
//   its version block (FileDescription, "Version " FileVersion,
//   LegalCopyright), the extra text of its string table, then the system as
//   "System: " with the kernel's name, release and machine. Each item is
//   written only when its control identifier is not 0, one line each; an
//   empty text writes no line. The memory and resources texts of the
//   Windows box describe nothing here and are left out.
// - The result is that of OK, 0.

#include <sys/utsname.h>

#include <cstdio>

#include "winutil/platform/module_entry.h"
#include "winutil/platform/module_posix.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"
#include "winutil/winkit_ids.h"

namespace {

void line(int control, const char* prefix, const char* text) {
  if (control && text && *text) std::printf("%s%s\n", prefix, text);
}

}  // namespace

int ShowAbout(ABOUTINFO* about) {
  if (!plat::isReadable(about, sizeof *about)) {
    CVErrMess(ThisModule(), CVTEXT(kTextInvalidArgument), CVTEXT(kTextInvalidPointer), CVE_WINKIT);
    return 0;
  }
  char text[512];
  plat::versionText(nullptr, "FileDescription", text, sizeof text);
  line(about->descriptionCtl, "", text);
  plat::versionText(nullptr, "FileVersion", text, sizeof text);
  line(about->versionCtl, "Version ", text);
  plat::versionText(nullptr, "LegalCopyright", text, sizeof text);
  line(about->legalCtl, "", text);
  if (about->textId && plat::loadString(nullptr, about->textId, text, sizeof text) > 0)
    line(about->textCtl, "", text);
  utsname system;
  if (about->systemCtl && ::uname(&system) == 0) {
    std::snprintf(text, sizeof text, "%s %s %s", system.sysname, system.release, system.machine);
    line(about->systemCtl, "System: ", text);
  }
  std::fflush(stdout);
  return 0;
}

int IsWindowsNT() { return 0; }
int IsWindows9x() { return 0; }
int IsWindows3x() { return 0; }
