// Saving a data set as the viewer saves a spectrum, for quintar convert and
// quintar process: the output kind, the write, and the files it wrote.
#pragma once

#include <string>

class Spectrum;

namespace cli {

// The output kind for OUT: the one `to` names (winnmr, topspin, quintar,
// jcamp, ascii; any case), or without `to` the one OUT's extension names
// (.dat Quintar, .dx, .jdx and .jcamp JCAMP-DX, .xy the ASCII export, .1r,
// .fid, .ser and .rr a WinNMR group). 0 after the reason was printed: an
// unknown kind, a name that tells none, a name of 260 characters or more.
unsigned outputKind(const std::string& output, const std::string& to);

// Writes `spectrum` as `kind` under `output` (Spectrum::WriteNMRSpectrum)
// and prints the files written, one a line in name order: those below
// OUT's folder, four levels deep, that are new or whose size or time of
// last write changed. The exit status: 0, or 1 after the library's message.
int writeAndList(Spectrum& spectrum, const std::string& output, unsigned kind);

}  // namespace cli
