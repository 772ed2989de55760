// The texts of the About box that both builds compose alike.

#include <cstdio>
#include <cstring>

#include "winutil/about_text.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit_ids.h"

namespace winkit {

void describeSystem(DWORD platformId, DWORD major, DWORD minor, DWORD processorType, char* out,
                    std::size_t size) {
  // A null or zero-sized buffer is left untouched, so the final snprintf never writes through it.
  if (!out || size == 0) return;
  // Both texts start empty, so a missing string resource or an unknown platform id adds nothing to
  // the line.
  char windows[64] = "", platform[64] = "";
  plat::loadString(ThisModule(), kTextWindows, windows, sizeof windows);
  switch (platformId) {
    case 2:
      plat::loadString(ThisModule(), kTextNT, platform, sizeof platform);
      break;
    case 1:
      plat::loadString(ThisModule(), kTextWin95, platform, sizeof platform);
      break;
    case 0: {
      char format[16] = "";
      plat::loadString(ThisModule(), kTextWin32sVersion, format, sizeof format);
      // The format from the string table receives major and minor as ints.
      std::snprintf(platform, sizeof platform, format, static_cast<int>(major),
                    static_cast<int>(minor));
      break;
    }
    default:
      break;
  }
  const char* vendor = "";
  switch (processorType) {
    case 386:
    case 486:
    case 586:
      vendor = "Intel ";
      break;
    case 4000:
      vendor = "MIPS ";
      break;
    case 21064:
      vendor = "Alpha ";
      break;
    default:
      break;
  }
  // Example: with processor type 4000 the line ends ", MIPS 4000 ". An unknown type such as 8664
  // still prints its number, but with no vendor. snprintf cuts the line to size-1 characters.
  std::snprintf(out, size, "%s%s, %s%d ", windows, platform, vendor,
                static_cast<int>(processorType));
}

}  // namespace winkit
