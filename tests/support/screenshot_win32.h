// Images of windows as the user sees them, for a person to look at: each
// dialog test saves the dialogs it drives.
#pragma once

#include <string>

#include "winutil/platform/wintypes.h"

namespace qtest {

// Shows `window` if it is still hidden (a driven dialog's step runs before
// the dialog first shows itself), lets it paint, and saves the screen's
// pixels under its rectangle as a 24-bit BMP `name`.bmp in the screenshot
// folder: QUINTAR_SCREENSHOTS when set, else "screenshots" beside the folder
// of the test program (build/windows/screenshots). Returns the file's path,
// or "" when the image could not be made.
std::string saveScreenshot(HWND window, const std::string& name);

}  // namespace qtest
