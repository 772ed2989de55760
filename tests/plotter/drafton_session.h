// One session with Drafton, as the test that drives the program under
// Windows runs it and as its native twin repeats it: the settings file the
// program starts with, what the user types and the spectrum chosen. Both
// keep the page they make under the same name, and the check after the
// Windows run finds the two pages equal byte for byte.
#pragma once

#include <string>

namespace session {

// A TopSpin spectrum of other software, below the real data sets' folder.
constexpr const char* kSpectrum = "/bruker/npm-nmredata-data-test-menthol/10/pdata/1/1r";

// Typed into the plot dialog: the window from 10 to 0 ppm, 10 cm high (and
// so also the upper limit), the spacing refused at 200 and then given as
// 50; PostScript chosen. Typed into the logo dialog: its x position.
constexpr const char* kF1 = "10";
constexpr const char* kF2 = "0";
constexpr const char* kCY = "10";
constexpr const char* kSpacingRefused = "200";
constexpr const char* kSpacing = "50";
constexpr const char* kLogoX = "2";

// The text block's file.
constexpr const char* kNote = "Menthol, 1H at 500 MHz\r\nDrafton test page\r\n";

// The program's settings file at the start: a new output file each time,
// and the text file named.
inline std::string settings(const std::string& textFile) {
  return "[GENERAL]\r\ndigits=3\r\n[SINGLE]\r\nappend=0\r\ntextpath=" + textFile + "\r\n";
}

}  // namespace session
