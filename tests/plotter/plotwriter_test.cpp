// HPGL and PostScript plot files: header, trace preamble and events, page
// end, appending. Every complete file is also read by Ghostscript or hp2xx
// (tests/plotter/oracle.h).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "oracle.h"
#include "plotter/axis.h"
#include "plotter/layout.h"
#include "plotter/plotwriter.h"
#include "support/capture.h"
#include "support/faults.h"
#include "text.h"
#include "support/files.h"
#include "winutil/platform/platform.h"

namespace {

using plottest::count;
using plottest::visible;

const char kPsHeader[] =
    "%!PS-Adobe-3.0\r\n%%Creator: QV Drafton\r\n%%Pages: 1\r\n%%Orientation: Landscape\r\n"
    "%%BoundingBox: 0 0 842 596\r\n%%EndComments\r\n"
    "/ct\r\n{ dup stringwidth pop\r\n-2.0 div 0.0 rmoveto\r\nshow } def\r\n"
    "%%Page: 1 1\r\n28.346 28.346 scale\r\n"
    "0.176 setlinewidth\r\n1 setlinejoin\r\n1 setlinecap\r\n";

LAYOUT defaults(int dialect) {
  LAYOUT l;
  SetLayoutDefaults(&l);
  l.plot.outputformat = dialect;
  return l;
}

// What a plot job writes for a small trace that leaves the range above the
// upper limit (17 cm) and comes back, or a few circles for style 7, with the
// axis of the default layout.
void drawSample(PlotFile& f, const LAYOUT& l) {
  f.WriteHeader(l.plot);
  f.BeginTrace(l.plot, l.trace);
  if (l.trace.linestyle == STYLE_CIRCLES) {
    f.Marker(1, 5);
    f.Marker(2, 8);
    f.Marker(3, 16.5);
  } else {
    f.StartLine(1, 5);
    f.LineTo(2, 8);
    f.LeaveRange(2.5, 3, 20);
    f.EnterRange(3.5, 4, 9);
    f.LineTo(5, 5);
  }
  f.EndTrace();
  WriteAxis(l.axis, l.plot.outputformat, l.trace.F1, l.trace.F2, l.trace.CX, l.trace.xoffset,
            l.trace.yoffset, f);
  f.EndPage();
}

::testing::AssertionResult accepted(const std::string& path, int dialect) {
  // Chooses the external reader by dialect; any format that is not PostScript goes to hp2xx.
  return dialect == PLOT_POSTSCRIPT ? plottest::ghostscriptAccepts(path)
                                    : plottest::hp2xxAccepts(path);
}

// Each test gets its own temporary folder and a capture of the user interface, so later tests can
// check that no message box appeared.
class PlotWriterTest : public ::testing::Test {
 protected:
  // The counter makes each name unique within a test: the first call gives plot1.plt, the next
  // plot2.plt, so no case sees another's file.
  std::string fresh(const char* ext = "plt") {
    return dir_.file("plot" + std::to_string(++files_) + "." + ext);
  }

  // The bytes that `body` writes into a new file of `dialect`.
  std::string written(int dialect, const std::function<void(PlotFile&)>& body) {
    // Always a fresh path with append 0, so Open must create the file, and the result is exactly
    // what `body` wrote.
    std::string path = fresh();
    PlotFile f;
    EXPECT_EQ(0, f.Open(path.c_str(), 0, dialect));
    EXPECT_TRUE(f.IsNew());
    body(f);
    f.Close();
    return qtest::readBytes(path);
  }

  // Writes the sample plot of `l` into `path`; the open result.
  int plot(const std::string& path, const LAYOUT& l) {
    // Close is never called here; the callers read the file right after this returns, so they rely
    // on f finishing the file when it goes out of scope.
    PlotFile f;
    int result = f.Open(path.c_str(), l.plot.append, l.plot.outputformat);
    // On a failed open nothing is drawn, and the caller sees the nonzero result.
    if (result == 0) drawSample(f, l);
    return result;
  }

  qtest::TempDir dir_;
  qtest::UiCapture ui_;
  int files_ = 0;
};

// Each case is checked twice: written into a new file, and appended after an existing "IN;". The
// appended header must follow the old bytes directly.
TEST_F(PlotWriterTest, HpglHeaderIsWrittenForNewAndAppendedFiles) {
  struct Case {
    int hpgliw, rotate, speed;
    const char* expected;
  } cases[] = {
      {0, 0, 10, "IN;IP0,0,402,402;SC,0.0,1.0,0.0,1.0;RO0;VS10;"},
      {1, 0, 10, "IN;IP0,0,402,402;IW;SC,0.0,1.0,0.0,1.0;RO0;VS10;"},
      {0, 1, 38, "IN;IP0,0,402,402;SC,0.0,1.0,0.0,1.0;RO90;VS38;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    LAYOUT l = defaults(PLOT_HPGL);
    l.plot.hpgliw = c.hpgliw;
    l.plot.rotate = c.rotate;
    l.plot.speed = c.speed;
    EXPECT_EQ(c.expected, written(PLOT_HPGL, [&](PlotFile& f) { f.WriteHeader(l.plot); }));

    std::string path = fresh();
    qtest::writeBytes(path, "IN;");
    PlotFile f;
    // Append 1 on an existing file keeps it, so IsNew is false and the header goes after the old
    // content.
    ASSERT_EQ(0, f.Open(path.c_str(), 1, PLOT_HPGL));
    EXPECT_FALSE(f.IsNew());
    f.WriteHeader(l.plot);
    f.Close();
    EXPECT_EQ(std::string("IN;") + c.expected, qtest::readBytes(path));
  }
}

TEST_F(PlotWriterTest, PostScriptHeaderOfANewFile) {
  LAYOUT l = defaults(PLOT_POSTSCRIPT);
  EXPECT_EQ(visible(kPsHeader),
            visible(written(PLOT_POSTSCRIPT, [&](PlotFile& f) { f.WriteHeader(l.plot); })));
  // Rotated: an upright A4 page, the plot turned onto it.
  l.plot.rotate = 1;
  std::string rotated = kPsHeader;
  // The 11 characters replaced are exactly "0 0 842 596", so only the bounding box changes, with
  // width and height swapped.
  rotated.replace(rotated.find("0 0 842 596"), 11, "0 0 596 842");
  // A rotated page adds one translate-and-rotate line after the header's trailing setup lines.
  EXPECT_EQ(visible(rotated + "21.026 0 translate 90 rotate\r\n"),
            visible(written(PLOT_POSTSCRIPT, [&](PlotFile& f) { f.WriteHeader(l.plot); })));
}

// Each case checks the HPGL and PostScript preambles together. For styles 1 to 6 the HPGL line
// type is 7 minus the style, with the spacing passed on unchanged. In PostScript the dash lengths
// add up to spacing/100; for example, style 4 with spacing 50 gives 0.375 + 0.125 = 0.5.
TEST_F(PlotWriterTest, TracePreambleByLineStyle) {
  struct Case {
    int style, spacing;
    const char* hpgl;
    const char* dash;
  } cases[] = {
      {0, 100, "SP1;LT;PU;", "[] 0 setdash\r\n"},
      {1, 100, "SP1;LT6,100;PU;", "[0.500 0.100 0.100 0.100 0.100 0.100] 0 setdash\r\n"},
      {2, 100, "SP1;LT5,100;PU;", "[0.750 0.070 0.100 0.080] 0 setdash\r\n"},
      {3, 100, "SP1;LT4,100;PU;", "[0.800 0.080 0.040 0.080] 0 setdash\r\n"},
      {4, 50, "SP1;LT3,50;PU;", "[0.375 0.125] 0 setdash\r\n"},
      {5, 100, "SP1;LT2,100;PU;", "[0.500 0.500] 0 setdash\r\n"},
      {6, 120, "SP1;LT1,120;PU;", "[0.060 1.140] 0 setdash\r\n"},
      {7, 100, "SP1;LT;PU;", "[] 0 setdash\r\n"},
      // An empty pattern and an unknown style draw solid lines.
      {1, 0, "SP1;LT;PU;", "[] 0 setdash\r\n"},
      {5, -20, "SP1;LT;PU;", "[] 0 setdash\r\n"},
      {9, 100, "SP1;LT;PU;", "[] 0 setdash\r\n"},
      {-1, 100, "SP1;LT;PU;", "[] 0 setdash\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style) + " spacing " + std::to_string(c.spacing));
    LAYOUT l = defaults(PLOT_HPGL);
    l.trace.linestyle = c.style;
    l.trace.spacing = c.spacing;
    EXPECT_EQ(c.hpgl, written(PLOT_HPGL, [&](PlotFile& f) { f.BeginTrace(l.plot, l.trace); }));
    // The PostScript preamble repeats the line width, join and cap lines from the header, sets the
    // pen colour, and then sets the dash.
    EXPECT_EQ(visible(std::string("0.176 setlinewidth\r\n1 setlinejoin\r\n1 setlinecap\r\n"
                                  "0 0 0 setrgbcolor\r\n") +
                      c.dash),
              visible(written(PLOT_POSTSCRIPT,
                              [&](PlotFile& f) { f.BeginTrace(l.plot, l.trace); })));
  }
}

// Pens 1 to 12 each have their own colour. Out-of-range pens are clamped: 0 and -5 act as pen 1
// (black, SP1), and 13 acts as pen 12.
TEST_F(PlotWriterTest, PenColoursAndLineWidth) {
  struct Case {
    int pen;
    const char* colour;
    int hpglPen;
  } cases[] = {{1, "0 0 0", 1},    {2, "1 0 0", 2},      {3, "0 1 0", 3},    {4, "0 0 1", 4},
               {5, "0 1 1", 5},    {6, "1 0 1", 6},      {7, "1 1 0", 7},    {8, "0 0.5 1", 8},
               {9, "1 0.5 1", 9},  {10, "1 0.5 0", 10},  {11, "0 0.5 0", 11}, {12, "0.5 0 1", 12},
               {0, "0 0 0", 1},    {13, "0.5 0 1", 12}, {-5, "0 0 0", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("pen " + std::to_string(c.pen));
    LAYOUT l = defaults(PLOT_POSTSCRIPT);
    l.trace.pen = c.pen;
    std::string ps = written(PLOT_POSTSCRIPT, [&](PlotFile& f) { f.BeginTrace(l.plot, l.trace); });
    // The colour is searched between line ends so that, for example, "0 0 1" cannot match the tail
    // of another triple.
    EXPECT_NE(std::string::npos, ps.find(std::string("\r\n") + c.colour + " setrgbcolor\r\n"));
    std::string hpgl = written(PLOT_HPGL, [&](PlotFile& f) { f.BeginTrace(l.plot, l.trace); });
    // The position must be 0, so the pen selection is the very first HPGL command of the trace.
    EXPECT_EQ(0u, hpgl.find("SP" + std::to_string(c.hpglPen) + ";"));
  }

  struct Width {
    int speed;
    const char* text;
  } widths[] = {{10, "0.176"}, {0, "0.000"}, {1, "0.018"}, {38, "0.670"}};
  for (const Width& w : widths) {
    SCOPED_TRACE("speed " + std::to_string(w.speed));
    LAYOUT l = defaults(PLOT_POSTSCRIPT);
    l.plot.speed = w.speed;
    std::string ps = written(PLOT_POSTSCRIPT, [&](PlotFile& f) { f.BeginTrace(l.plot, l.trace); });
    // Position 0 means the width line opens the preamble and comes before the join and cap lines.
    EXPECT_EQ(0u, ps.find(std::string(w.text) + " setlinewidth\r\n1 setlinejoin\r\n1 setlinecap\r\n"));
  }
}

TEST_F(PlotWriterTest, TraceEvents) {
  // Upper limit 5 + 12 = 17 cm, radius 0.3 cm.
  struct Case {
    const char* name;
    std::function<void(PlotFile&)> event;
    const char* hpgl;
    const char* ps;
  } cases[] = {
      {"pen-up move", [](PlotFile& f) { f.PenUpMove(1.5, 20); }, ";PU 1.50000,20.00000;", ""},
      {"start line", [](PlotFile& f) { f.StartLine(1, 5); }, "PA 1.00000, 5.00000;PD",
       "newpath\r\n1.00000 5.00000 moveto\r\n"},
      {"line to", [](PlotFile& f) { f.LineTo(2.25, -6.5); }, " 2.25000,-6.50000,",
       "2.25000 -6.50000 lineto\r\n"},
      {"leave range", [](PlotFile& f) { f.LeaveRange(3.5, 4, 20); },
       " 3.50000,17.00000,;PU 4.00000,20.00000;", "3.50000 17.00000 lineto\r\nstroke\r\n"},
      {"enter range", [](PlotFile& f) { f.EnterRange(4.5, 5, 10); },
       "PU 4.50000,17.00000;PD 5.00000,10.00000,",
       "stroke\r\nnewpath\r\n4.50000 17.00000 moveto\r\n5.00000 10.00000 lineto\r\n"},
      {"marker", [](PlotFile& f) { f.Marker(6, 7); }, ";PU 6.00000, 7.00000;CI 0.30000, 5.00000;",
       "newpath\r\n6.00000 7.00000 0.30000 0 360 arc\r\nstroke\r\n"},
      {"end trace", [](PlotFile& f) { f.EndTrace(); }, ";PU;PU0,0;", "stroke\r\n"},
      {"page end", [](PlotFile& f) { f.EndPage(); }, "", "showpage\r\n"},
  };
  // The trace from the HPGL defaults is also used for PostScript; only the plot settings differ by
  // dialect.
  TRACEPAR trace = defaults(PLOT_HPGL).trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int dialect : {PLOT_HPGL, PLOT_POSTSCRIPT}) {
      std::string path = fresh();
      PlotFile f;
      ASSERT_EQ(0, f.Open(path.c_str(), 0, dialect));
      // The preamble sets the upper limit and the radius; its own text is
      // left out of the comparison.
      LAYOUT l = defaults(dialect);
      // The first write stores only the preamble, so its length can be measured. The second Open
      // with append 0 replaces that file, and everything after the measured length is what the
      // event wrote.
      f.BeginTrace(l.plot, trace);
      f.Close();
      std::string preamble = qtest::readBytes(path);
      ASSERT_EQ(0, f.Open(path.c_str(), 0, dialect));
      f.BeginTrace(l.plot, trace);
      c.event(f);
      f.Close();
      EXPECT_EQ(visible(dialect == PLOT_HPGL ? c.hpgl : c.ps),
                visible(qtest::readBytes(path).substr(preamble.size())));
    }
  }
}

// LeaveRange already strokes, and EnterRange strokes again before its new path, so two stroke
// lines follow each other; the test requires that doubled sequence.
TEST_F(PlotWriterTest, LeavingAndReenteringInPostScriptStrokesTwice) {
  LAYOUT l = defaults(PLOT_POSTSCRIPT);
  std::string ps = written(PLOT_POSTSCRIPT, [&](PlotFile& f) {
    f.BeginTrace(l.plot, l.trace);
    f.StartLine(1, 5);
    f.LeaveRange(2, 3, 20);
    f.EnterRange(4, 5, 6);
    f.EndTrace();
  });
  EXPECT_NE(std::string::npos,
            ps.find("2.00000 17.00000 lineto\r\nstroke\r\nstroke\r\nnewpath\r\n"
                    "4.00000 17.00000 moveto\r\n5.00000 6.00000 lineto\r\nstroke\r\n"))
      << visible(ps);
}

// All eight line styles, both dialects, and two variants are drawn, and every complete file is
// read by the external tool. Variant 1 also turns the plot, adds IW, and uses spacing 1.
TEST_F(PlotWriterTest, CompletePlotsAreReadByGhostscriptAndHp2xx) {
  for (int dialect : {PLOT_HPGL, PLOT_POSTSCRIPT}) {
    for (int style = 0; style <= 7; ++style) {
      for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE("dialect " + std::to_string(dialect) + " style " + std::to_string(style) +
                     " variant " + std::to_string(variant));
        LAYOUT l = defaults(dialect);
        l.plot.append = 0;
        l.trace.linestyle = style;
        // hp2xx knows pens 1 to 8 only; PostScript gets all twelve colours.
        l.trace.pen = dialect == PLOT_HPGL ? style + 1 : style + 1 + 4 * variant;
        l.plot.rotate = variant;
        l.plot.hpgliw = variant;
        l.trace.spacing = variant ? 1 : 100;
        std::string path = fresh(dialect == PLOT_HPGL ? "plt" : "ps");
        ASSERT_EQ(0, plot(path, l));
        EXPECT_TRUE(accepted(path, dialect));
      }
    }
  }
}

TEST_F(PlotWriterTest, HpglAppendFollowsTheOldContentOnOneLine) {
  LAYOUT l = defaults(PLOT_HPGL);
  std::string path = fresh();
  l.plot.append = 0;
  ASSERT_EQ(0, plot(path, l));
  std::string first = qtest::readBytes(path);
  l.plot.append = 1;
  l.trace.pen = 2;
  ASSERT_EQ(0, plot(path, l));
  std::string both = qtest::readBytes(path);
  ASSERT_GT(both.size(), first.size());
  EXPECT_EQ(first, both.substr(0, first.size()));
  // The search starts at the old length. Subtracting that length gives 0 only if the second header
  // starts exactly there; a miss returns npos, which gives a large number instead.
  EXPECT_EQ(0u, both.find("IN;IP0,0,402,402;SC,0.0,1.0,0.0,1.0;RO0;VS10;", first.size()) -
                    first.size());
  // There is no CR or LF anywhere in the file, so the old and new plots stay on one line.
  EXPECT_EQ(std::string::npos, both.find_first_of("\r\n"));
  EXPECT_EQ(2u, count(both, "IN;"));
  EXPECT_TRUE(accepted(path, PLOT_HPGL));
}

TEST_F(PlotWriterTest, PostScriptAppendReplacesTheShowpageLine) {
  LAYOUT l = defaults(PLOT_POSTSCRIPT);
  std::string path = fresh("ps");
  ASSERT_EQ(0, plot(path, l));  // append set, no file yet: a new file
  std::string first = qtest::readBytes(path);
  ASSERT_EQ(0u, first.find(kPsHeader));
  // "showpage\r\n" is 10 bytes, so this check means the file ends with exactly that line.
  ASSERT_EQ(first.size() - 10, first.rfind("showpage\r\n"));

  l.trace.pen = 2;
  l.plot.rotate = 1;
  ASSERT_EQ(0, plot(path, l));
  std::string both = qtest::readBytes(path);
  // The second plot must keep everything except the final showpage line, which it replaces with
  // its own content and a new showpage.
  std::string kept = first.substr(0, first.size() - 10);
  EXPECT_EQ(kept, both.substr(0, kept.size()));
  // Not new: no header, but the rotation and the trace preamble follow.
  EXPECT_EQ(0u, both.find("21.026 0 translate 90 rotate\r\n0.176 setlinewidth\r\n", kept.size()) -
                    kept.size());
  EXPECT_EQ(1u, count(both, "%!PS-Adobe"));
  EXPECT_EQ(1u, count(both, "showpage"));
  EXPECT_EQ(both.size() - 10, both.rfind("showpage\r\n"));
  EXPECT_TRUE(accepted(path, PLOT_POSTSCRIPT));
}

// The expected frame depends only on the last plot already on the page, as the two-plot cases
// show. The line going back undoes the turn in reverse order: first rotate back, then translate
// back.
TEST_F(PlotWriterTest, AppendedPlotGetsTheFrameItsRotationAsksFor) {
  // The page frame that the plots before leave in force, and what the
  // appended plot writes to get into its own.
  const std::string turn = "21.026 0 translate 90 rotate\r\n";
  const std::string back = "-90 rotate -21.026 0 translate\r\n";
  struct Case {
    const char* name;
    std::vector<int> before;  // `rotate` of the plots already on the page
    int rotate;
    std::string expected;
  } cases[] = {
      {"upright after upright", {0}, 0, ""},
      {"rotated after upright", {0}, 1, turn},
      {"rotated after rotated", {1}, 1, ""},
      {"upright after rotated", {1}, 0, back},
      {"rotated after rotated and upright", {1, 0}, 1, turn},
      {"upright after upright and rotated", {0, 1}, 0, back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = fresh("ps");
    LAYOUT l = defaults(PLOT_POSTSCRIPT);
    for (int r : c.before) {
      l.plot.rotate = r;
      ASSERT_EQ(0, plot(path, l));
    }
    std::string kept = qtest::readBytes(path);
    // Drops the last 10 bytes, which is the final showpage line that the next plot replaces.
    kept.resize(kept.size() - 10);
    l.plot.rotate = c.rotate;
    ASSERT_EQ(0, plot(path, l));
    std::string all = qtest::readBytes(path);
    ASSERT_EQ(0, all.compare(0, kept.size(), kept));
    // Only the frame change and the first preamble line are compared; with nothing to change, the
    // preamble follows directly.
    const std::string next = c.expected + "0.176 setlinewidth\r\n";
    EXPECT_EQ(visible(next), visible(all.substr(kept.size(), next.size())));
    EXPECT_TRUE(accepted(path, PLOT_POSTSCRIPT));
  }
}

TEST_F(PlotWriterTest, PostScriptAppendInsertsBeforeAShowpageLineThatIsNotTheLast) {
  LAYOUT l = defaults(PLOT_POSTSCRIPT);
  l.plot.append = 0;
  std::string path = fresh("ps");
  ASSERT_EQ(0, plot(path, l));
  std::string body = qtest::readBytes(path);
  // Removes the file's own showpage line, then rewrites the file with showpage followed by a
  // trailer, so that showpage is no longer the last line.
  body = body.substr(0, body.size() - 10);
  const std::string trailer = "%%Trailer\r\n%%EOF\r\n";
  qtest::writeBytes(path, body + "showpage\r\n" + trailer);

  l.plot.append = 1;
  l.trace.pen = 3;
  ASSERT_EQ(0, plot(path, l));
  std::string after = qtest::readBytes(path);
  EXPECT_EQ(body, after.substr(0, body.size()));
  // Exactly one showpage remains, and the trailer is still at the end. This shows the new plot
  // went before the existing showpage line.
  EXPECT_EQ(1u, count(after, "showpage"));
  std::string end = "showpage\r\n" + trailer;
  ASSERT_GT(after.size(), body.size() + end.size());
  EXPECT_EQ(visible(end), visible(after.substr(after.size() - end.size())));
  // Pen 3 is green ("0 1 0"), so finding it after the old body confirms the new trace was
  // inserted.
  EXPECT_NE(std::string::npos, after.find("0 1 0 setrgbcolor", body.size()));
  EXPECT_TRUE(accepted(path, PLOT_POSTSCRIPT));
}

// The old showpage line is long because of a comment, and the replacement is only "showpage\r\n".
// The rest of the old line is filled with spaces and ends with a line end, so the file keeps its
// size. Here that is 150 + 11 + 2 - 10 - 2 spaces.
TEST_F(PlotWriterTest, ShortAdditionOverALongShowpageLineLeavesNoStaleBytes) {
  std::string path = fresh("ps");
  const std::string start = "%!PS\r\n";
  const std::string old = start + "showpage % " + std::string(150, 'c') + "\r\n";
  qtest::writeBytes(path, old);
  {
    PlotFile f;
    ASSERT_EQ(0, f.Open(path.c_str(), 1, PLOT_POSTSCRIPT));
    // EndPage is the only thing written, so the new showpage line alone replaces the old one.
    f.EndPage();
  }
  std::string after = qtest::readBytes(path);
  ASSERT_EQ(old.size(), after.size());
  EXPECT_EQ(start + "showpage\r\n", after.substr(0, start.size() + 10));
  EXPECT_EQ(std::string(old.size() - start.size() - 12, ' ') + "\r\n",
            after.substr(start.size() + 10));
  EXPECT_TRUE(accepted(path, PLOT_POSTSCRIPT));
}

// Appending to PostScript needs a showpage line to replace. Without one, both a file without it
// and an empty file are refused, and neither is changed.
TEST_F(PlotWriterTest, PostScriptAppendToAFileWithoutShowpageFails) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"no showpage", "%!PS\r\nnewpath\r\n1 1 moveto\r\n2 2 lineto\r\nstroke\r\n"},
               {"empty file", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = fresh("ps");
    qtest::writeBytes(path, c.bytes);
    PlotFile f;
    EXPECT_EQ(PLOT_FAILED, f.Open(path.c_str(), 1, PLOT_POSTSCRIPT));
    EXPECT_FALSE(f.IsOpen());
    // Calling Close on a file that failed to open is allowed and changes nothing.
    f.Close();
    EXPECT_EQ(c.bytes, qtest::readBytes(path));
  }
}

TEST_F(PlotWriterTest, ShowpageWithoutLineEndAtTheEndOfTheFile) {
  std::string path = fresh("ps");
  // The file ends in "showpage" with no line end; the append must still find and replace it.
  qtest::writeBytes(path, std::string(kPsHeader) + "showpage");
  PlotFile f;
  ASSERT_EQ(0, f.Open(path.c_str(), 1, PLOT_POSTSCRIPT));
  f.EndTrace();
  f.EndPage();
  f.Close();
  // Both the stroke and the new showpage line end in CR LF, so the missing line end is added.
  EXPECT_EQ(visible(std::string(kPsHeader) + "stroke\r\nshowpage\r\n"),
            visible(qtest::readBytes(path)));
}

// Opening for append and doing nothing else must not drop the showpage line or the text after it.
TEST_F(PlotWriterTest, AppendedFileClosedWithoutWritingIsUnchanged) {
  std::string path = fresh("ps");
  const std::string bytes = std::string(kPsHeader) + "showpage\r\n%%EOF\r\n";
  qtest::writeBytes(path, bytes);
  {
    PlotFile f;
    ASSERT_EQ(0, f.Open(path.c_str(), 1, PLOT_POSTSCRIPT));
  }
  EXPECT_EQ(bytes, qtest::readBytes(path));
}

TEST_F(PlotWriterTest, WithoutAppendAnExistingFileIsReplaced) {
  for (int dialect : {PLOT_HPGL, PLOT_POSTSCRIPT}) {
    SCOPED_TRACE(dialect);
    std::string path = fresh();
    // The old content contains "showpage", so without append it would have been a place to append
    // to. Append 0 must discard it anyway and start with a header.
    qtest::writeBytes(path, "old content showpage\r\n");
    LAYOUT l = defaults(dialect);
    l.plot.append = 0;
    ASSERT_EQ(0, plot(path, l));
    std::string bytes = qtest::readBytes(path);
    EXPECT_EQ(std::string::npos, bytes.find("old content"));
    EXPECT_EQ(0u, bytes.find(dialect == PLOT_HPGL ? "IN;" : "%!PS-Adobe-3.0\r\n"));
  }
}

// For WMF, Open succeeds and nothing is written. A new file is created empty, and an existing one
// keeps its bytes when appending.
TEST_F(PlotWriterTest, WmfCreatesOrKeepsTheFileAndWritesNothing) {
  LAYOUT l = defaults(PLOT_WMF);
  std::string path = fresh("wmf");
  l.plot.append = 0;
  ASSERT_EQ(0, plot(path, l));
  EXPECT_TRUE(qtest::fileExists(path));
  EXPECT_EQ("", qtest::readBytes(path));

  qtest::writeBytes(path, "kept");
  l.plot.append = 1;
  ASSERT_EQ(0, plot(path, l));
  EXPECT_EQ("kept", qtest::readBytes(path));
}

TEST_F(PlotWriterTest, OpenRefusals) {
  std::string folder = dir_.file("folder.plt");
  ASSERT_TRUE(plat::ops().createDirectory(folder.c_str()));
  // A name of 300 characters in a real folder gives a path too long to open.
  std::string tooLong = dir_.path() + "/" + std::string(300, 'p') + ".plt";
  std::string noFolder = dir_.file("missing") + "/x.plt";
  std::string good = fresh();
  struct Case {
    const char* name;
    const char* path;
    int append, dialect;
  } cases[] = {{"null name", nullptr, 0, PLOT_HPGL},
               {"empty name", "", 0, PLOT_HPGL},
               {"name too long", tooLong.c_str(), 0, PLOT_HPGL},
               {"folder", folder.c_str(), 0, PLOT_POSTSCRIPT},
               {"folder, append", folder.c_str(), 1, PLOT_POSTSCRIPT},
               {"missing folder", noFolder.c_str(), 0, PLOT_HPGL},
               {"dialect 3", good.c_str(), 0, 3},
               {"dialect -1", good.c_str(), 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotFile f;
    EXPECT_EQ(PLOT_FAILED, f.Open(c.path, c.append, c.dialect));
    EXPECT_FALSE(f.IsOpen());
  }
  EXPECT_FALSE(qtest::fileExists(good));
  EXPECT_FALSE(qtest::fileExists(tooLong));
  // Every refusal is reported only through the return value; no message box is shown.
  EXPECT_TRUE(ui_.boxes().empty());
}

// Each case injects one system failure of the given kind into Open. Even the "create" case, which
// uses append 0 and so would replace the file, must leave the existing file's bytes untouched.
TEST_F(PlotWriterTest, SystemFailuresWhileOpening) {
  std::string path = fresh("ps");
  const std::string bytes = std::string(kPsHeader) + "showpage\r\n%%EOF\r\n";
  qtest::writeBytes(path, bytes);
  struct Case {
    const char* name;
    unsigned kinds;
    int append;
  } cases[] = {{"open, append", qtest::kFaultOpen, 1},
               {"work memory of the kept lines", qtest::kFaultHeap, 1},
               {"read", qtest::kFaultRead, 1},
               {"create", qtest::kFaultOpen, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotFile f;
    {
      qtest::FaultPlan plan(c.kinds, 1);
      EXPECT_EQ(PLOT_FAILED, f.Open(path.c_str(), c.append, PLOT_POSTSCRIPT));
      // fired() confirms the injected failure was actually hit, so the failure result is not
      // caused by anything else.
      EXPECT_TRUE(plan.fired());
    }
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(bytes, qtest::readBytes(path));
  }
}

// The write of the replacement showpage line fails. The file keeps its old bytes, including the
// long comment, and the failure is kept for the caller instead of being shown to the user.
TEST_F(PlotWriterTest, FailedWritesAreRememberedAndLeaveTheOldBytes) {
  std::string path = fresh("ps");
  const std::string old = "%!PS\r\nshowpage % " + std::string(100, 'c') + "\r\n%%EOF\r\n";
  qtest::writeBytes(path, old);
  PlotFile f;
  ASSERT_EQ(0, f.Open(path.c_str(), 1, PLOT_POSTSCRIPT));
  {
    qtest::FaultPlan plan(qtest::kFaultWrite, 1);
    f.EndPage();
    f.Close();
    EXPECT_TRUE(plan.fired());
  }
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(f.WriteFailed()) << "known after closing, for the caller to report";
  EXPECT_EQ(old, qtest::readBytes(path));
  EXPECT_TRUE(ui_.boxes().empty());
  // The next file starts afresh.
  ASSERT_EQ(0, f.Open(fresh("ps").c_str(), 0, PLOT_POSTSCRIPT));
  EXPECT_FALSE(f.WriteFailed());
}

// OpenPage gives three results: the file could not be opened, the file has no showpage, or the
// page is open. A missing file is not created, and a file without showpage is not changed.
TEST_F(PlotWriterTest, OpenPageForAdditions) {
  std::string missing = dir_.file("none.ps");
  std::string plain = fresh("ps");
  qtest::writeBytes(plain, "%!PS\r\n1 1 moveto\r\n");
  std::string page = fresh("ps");
  qtest::writeBytes(page, "%!PS\r\nshowpage\r\n%%EOF\r\n");
  PlotFile f;
  EXPECT_EQ(PAGE_CANNOT_OPEN, f.OpenPage(missing.c_str()));
  EXPECT_EQ(PAGE_CANNOT_OPEN, f.OpenPage(nullptr));
  EXPECT_EQ(PAGE_NO_SHOWPAGE, f.OpenPage(plain.c_str()));
  EXPECT_EQ("%!PS\r\n1 1 moveto\r\n", qtest::readBytes(plain));
  EXPECT_FALSE(qtest::fileExists(missing));

  ASSERT_EQ(PAGE_OPEN, f.OpenPage(page.c_str()));
  EXPECT_EQ(PLOT_POSTSCRIPT, f.Dialect());
  // Put writes a single PostScript moveto before the existing showpage; EndPage then writes
  // showpage, and the "%%EOF" line stays after it.
  f.Put(PT_PS_MOVETO, 1.0, 2.0);
  f.EndPage();
  f.Close();
  EXPECT_EQ(visible("%!PS\r\n1.00000 2.00000 moveto\r\nshowpage\r\n%%EOF\r\n"),
            visible(qtest::readBytes(page)));
}

// Files that start with "%!" count as PostScript, and every other readable file, including an
// empty one, counts as HPGL. A missing file, a null name and a folder all give -1.
TEST_F(PlotWriterTest, DialectOfAnExistingFile) {
  struct Case {
    const char* name;
    const char* bytes;  // null: no such file
    int dialect;
  } cases[] = {{"PostScript page", "%!PS-Adobe-3.0\r\n", PLOT_POSTSCRIPT},
               {"bare PostScript", "%!\n", PLOT_POSTSCRIPT},
               {"HPGL", "IN;IP0,0,402,402;", PLOT_HPGL},
               {"a comment line", "% not a page\r\n", PLOT_HPGL},
               {"empty", "", PLOT_HPGL},
               {"missing", nullptr, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = fresh();
    if (c.bytes) qtest::writeBytes(path, c.bytes);
    EXPECT_EQ(c.dialect, PlotFileDialect(path.c_str()));
  }
  EXPECT_EQ(-1, PlotFileDialect(nullptr));
  EXPECT_EQ(-1, PlotFileDialect(dir_.path().c_str())) << "a folder";
}

TEST(PlotWriterText, PostScriptStringsEscapeParenthesesAndBackslashes) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {{"[ppm]", "[ppm]"},       {"a(b", "a\\(b"},     {"(1H)", "\\(1H\\)"},
               {"c:\\x", "c:\\\\x"},     {")(", "\\)\\("},     {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.escaped, PostScriptText(c.text));
  }
  EXPECT_EQ("", PostScriptText(nullptr));
}

}  // namespace
