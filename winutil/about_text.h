// The system line of the About box, composed from the operating system's
// version and processor data. Exported for the tests of its formats.
#pragma once

#include <cstddef>

#include "winutil/platform/wintypes.h"
#include "winkit_export.h"

namespace winkit {

// "Windows " then " NT" (platform 2), " 95" (platform 1), the version
// "major.minor" with two minor digits (platform 0, Win32s) or nothing, then
// ", vendor type " with the vendor "Intel " for the processor types 386, 486
// and 586, "MIPS " for 4000, "Alpha " for 21064 and none for the others.
WINKIT_API void describeSystem(DWORD platformId, DWORD major, DWORD minor, DWORD processorType,
                               char* out, std::size_t size);

}  // namespace winkit
