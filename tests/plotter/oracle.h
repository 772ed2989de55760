// Independent readers of the plot files that the tests write: Ghostscript
// for PostScript and hp2xx for HPGL. A file that one of them rejects is a
// fault of the writer.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace plottest {

// Whether the reader can be run here (installed, and not under Wine).
bool haveGhostscript();
bool haveHp2xx();

// Success when the reader accepts the file or cannot be run here; a failure
// that quotes the reader's complaint otherwise.
::testing::AssertionResult ghostscriptAccepts(const std::string& path);
::testing::AssertionResult hp2xxAccepts(const std::string& path);

// The bounding box in points ({llx, lly, urx, ury}) of what Ghostscript
// draws for the PostScript file `path`, measured on a sheet that reaches
// far beyond the page on every side, so that marks beside the page count
// too. Fails when Ghostscript cannot be run here, rejects the file or draws
// nothing.
::testing::AssertionResult ghostscriptDrawing(const std::string& path, double box[4]);

}  // namespace plottest
