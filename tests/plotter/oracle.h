// Independent readers of the plot files that the tests write: Ghostscript
// for PostScript and hp2xx for HPGL. A file that one of them rejects is a
// fault of the writer.
//
// Natively the readers run at once and a missing reader is a failure
// (scripts/setup.sh --all installs both). Under Wine they cannot be started:
// each file is kept instead, and the ctest step "windows_plot_files" runs the
// same readers over the kept files after the run and compares them byte for
// byte with the files the native build kept for the same tests.
//
// Both builds keep every checked file in the folder named by the
// environment variable QUINTAR_PLOT_FILES (ctest sets it), as
// "<suite>.<test>.<n>.<ext>".
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace plottest {

// Success when the reader accepts the file (or, under Wine, when the file was
// kept for the check after the run); a failure that quotes the reader's
// complaint, or says why the file could not be checked, otherwise.
::testing::AssertionResult ghostscriptAccepts(const std::string& path);
::testing::AssertionResult hp2xxAccepts(const std::string& path);

// Keeps a copy of `path` in the folder of QUINTAR_PLOT_FILES; a failure when
// no folder is named and `required`, or when the copy cannot be written.
::testing::AssertionResult keepPlotFile(const std::string& path, bool required);

// Whether ghostscriptDrawing measures here. Under Wine it does not: the file
// is kept instead (ghostscriptAccepts), and the check after the run finds it
// equal to the native build's file, which the native run measured.
bool measuresDrawings();

// The bounding box in points ({llx, lly, urx, ury}) of what Ghostscript
// draws for the PostScript file `path`, measured on a sheet that reaches
// far beyond the page on every side, so that marks beside the page count
// too. Fails when Ghostscript cannot be run here, rejects the file or draws
// nothing.
::testing::AssertionResult ghostscriptDrawing(const std::string& path, double box[4]);

}  // namespace plottest
