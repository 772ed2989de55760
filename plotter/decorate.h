// Additions to a PostScript page already written: the program's vector logo
// and a block of text. Both take the place of the page's "showpage" line
// and close the page again, so several can be added one after another.
#pragma once

#include "plotter/layout.h"

// Results: 0 done, 56 the files cannot be used (or a position or height is
// not a number), 118 the PostScript file has no "showpage" line (it is then
// left unchanged).
enum : int {
  kDecorateOk = 0,
  kDecorateFailed = 56,
  kDecorateNoShowpage = 118,
};

// The program's logo and text commands on the page of the last plot: `work`
// is the working copy of the last plot job, whose output file they change
// and only when it was written as PostScript (else 56, as before any plot);
// the placement comes from `layout` (logox, logoy and logoheight; textx,
// texty, textsize and textpath). Otherwise as InsertLogo and InsertText.
int AddLogo(const PLOTLAYOUT& work, const PLOTLAYOUT& layout);
int AddText(const PLOTLAYOUT& work, const PLOTLAYOUT& layout);

// The logo with its top left corner at (x, y) cm, `height` cm high.
int InsertLogo(const char* psFile, float x, float y, float height);

// The lines of `textFile` in Courier of `size` cm, the first at (x, y), each
// further line 1.2 size lower. A size that shows as 0 (TextHeightShows in
// plotter/plotwriter.h) writes no text.
int InsertText(const char* psFile, const char* textFile, float x, float y, float size);
