// Logo and text added to a PostScript page.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "oracle.h"
#include "plotter/decorate.h"
#include "plotter/layout.h"
#include "plotter/plotwriter.h"
#include "support/faults.h"
#include "support/files.h"

namespace {

const std::string kPage =
    "%!PS-Adobe-3.0\r\n28.3465 28.3465 scale\r\nnewpath 1 1 moveto 5 5 lineto stroke\r\nshowpage\r\n";

int count(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

TEST(PostScriptLogo, PlacedByItsTopLeftCornerAndHeight) {
  qtest::TempDir dir;
  std::string ps = dir.file("plot.ps");
  qtest::writeBytes(ps, kPage);
  ASSERT_EQ(InsertLogo(ps.c_str(), 24, 17, 0.5f), 0);
  std::string out = qtest::readBytes(ps);
  double s = 0.5 / 99;
  char translate[80];
  std::snprintf(translate, sizeof translate, "%.5f %.5f translate\r\n", 24 - 72 * s, 17 - 464 * s);
  EXPECT_NE(out.find(translate), std::string::npos) << out;
  EXPECT_NE(out.find("1.00000 setlinewidth\r\n"), std::string::npos);
  EXPECT_EQ(out.compare(0, kPage.size() - 10, kPage, 0, kPage.size() - 10), 0);  // the plot stays
  // A second logo replaces the closing line the first wrote.
  ASSERT_EQ(InsertLogo(ps.c_str(), 2, 3, 1), 0);
  out = qtest::readBytes(ps);
  EXPECT_EQ(count(out, "showpage"), 1);
  EXPECT_EQ(count(out, "gsave"), 2);
  EXPECT_EQ(out.substr(out.size() - 20), "grestore\r\nshowpage\r\n");
}

TEST(PostScriptText, LinesAreSpacedAndEscaped) {
  qtest::TempDir dir;
  std::string ps = dir.file("plot.ps"), txt = dir.file("note.txt");
  qtest::writeBytes(ps, kPage);
  qtest::writeBytes(txt, "first line\r\n(second) \\ line\r\nthird)\r\n");
  ASSERT_EQ(InsertText(ps.c_str(), txt.c_str(), 2, 20, 0.5f), 0);
  std::string out = qtest::readBytes(ps);
  EXPECT_NE(out.find("/Courier findfont\r\n 0.500 scalefont\r\n setfont\r\n"), std::string::npos);
  EXPECT_NE(out.find("2.00000 20.00000 moveto\r\n(first line)show\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("2.00000 19.40000 moveto\r\n(\\(second\\) \\\\ line)show\r\n"), std::string::npos);
  EXPECT_NE(out.find("2.00000 18.80000 moveto\r\n(third\\))show\r\n"), std::string::npos);
  EXPECT_EQ(count(out, "moveto\r\n("), 3);
  EXPECT_EQ(count(out, "showpage"), 1);
}

TEST(PostScriptText, SizeThatShowsAsZeroWritesNoText) {
  // "0.000 scalefont" would make the page invalid; the axis writes no
  // labels of such a height either.
  qtest::TempDir dir;
  std::string ps = dir.file("plot.ps"), txt = dir.file("note.txt");
  qtest::writeBytes(txt, "first line\r\n");
  for (float size : {0.0f, 0.0004f, -0.0004f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(size);
    qtest::writeBytes(ps, kPage);
    ASSERT_EQ(InsertText(ps.c_str(), txt.c_str(), 2, 20, size), 0);
    EXPECT_EQ(kPage, qtest::readBytes(ps));
    EXPECT_TRUE(plottest::ghostscriptAccepts(ps));
    // The files are checked as for any size.
    EXPECT_EQ(InsertText(ps.c_str(), dir.file("missing.txt").c_str(), 2, 20, size), 56);
  }
  // The smallest size that shows is written.
  qtest::writeBytes(ps, kPage);
  ASSERT_EQ(InsertText(ps.c_str(), txt.c_str(), 2, 20, 0.0005f), 0);
  EXPECT_NE(qtest::readBytes(ps).find(" 0.001 scalefont\r\n"), std::string::npos);
  EXPECT_TRUE(plottest::ghostscriptAccepts(ps));
}

TEST(PostScriptDecoration, LinesAfterTheShowpageLineStay) {
  qtest::TempDir dir;
  std::string ps = dir.file("plot.ps");
  qtest::writeBytes(ps, kPage + "%%Trailer\r\n%%EOF\r\n");
  ASSERT_EQ(InsertLogo(ps.c_str(), 1, 1, 1), 0);
  std::string out = qtest::readBytes(ps);
  const std::string tail = "grestore\r\nshowpage\r\n%%Trailer\r\n%%EOF\r\n";
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(count(out, "showpage"), 1);
}

TEST(PostScriptDecoration, RefusalsLeaveTheFileAlone) {
  qtest::TempDir dir;
  std::string ps = dir.file("other.ps"), txt = dir.file("note.txt");
  const std::string noShowpage = "%!PS\r\nnewpath 0 0 moveto 1 1 lineto stroke\r\n";
  qtest::writeBytes(ps, noShowpage);
  qtest::writeBytes(txt, "x\r\n");
  EXPECT_EQ(InsertLogo(ps.c_str(), 1, 1, 1), 118);
  EXPECT_EQ(InsertText(ps.c_str(), txt.c_str(), 1, 1, 1), 118);
  EXPECT_EQ(qtest::readBytes(ps), noShowpage);
  EXPECT_EQ(InsertLogo(dir.file("missing.ps").c_str(), 1, 1, 1), 56);
  EXPECT_EQ(InsertText(ps.c_str(), dir.file("missing.txt").c_str(), 1, 1, 1), 56);
  EXPECT_EQ(InsertLogo(nullptr, 1, 1, 1), 56);
  EXPECT_FALSE(qtest::fileExists(dir.file("missing.ps")));

  // Places that are not numbers would write "nan" into the page.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  qtest::writeBytes(ps, kPage);
  EXPECT_EQ(InsertLogo(ps.c_str(), nan, 1, 1), 56);
  EXPECT_EQ(InsertLogo(ps.c_str(), 1, inf, 1), 56);
  EXPECT_EQ(InsertLogo(ps.c_str(), 1, 1, nan), 56);
  EXPECT_EQ(InsertText(ps.c_str(), txt.c_str(), nan, 1, 1), 56);
  EXPECT_EQ(InsertText(ps.c_str(), txt.c_str(), 1, -inf, 1), 56);
  EXPECT_EQ(qtest::readBytes(ps), kPage);
}

TEST(PostScriptDecoration, OnlyAPostScriptPlotIsDecorated) {
  // The commands act on the last plot's file, and only when that plot was
  // written as PostScript: an HPGL plot (or none yet) gives 56.
  qtest::TempDir dir;
  std::string ps = dir.file("plot.ps"), hpgl = dir.file("plot.plt"), txt = dir.file("note.txt");
  const std::string plotter = "IN;IP0,0,402,402;SC,0.0,1.0,0.0,1.0;RO0;VS10;";
  qtest::writeBytes(ps, kPage);
  qtest::writeBytes(hpgl, plotter);
  qtest::writeBytes(txt, "x\r\n");
  LAYOUT work, placement;
  SetLayoutDefaults(&work);
  SetLayoutDefaults(&placement);
  std::snprintf(placement.plot.textpath, sizeof placement.plot.textpath, "%s", txt.c_str());
  struct Case {
    const char* name;
    const std::string* file;
    int dialect;
    int result;
  } cases[] = {{"HPGL", &hpgl, PLOT_HPGL, 56},
               {"not written, as before any plot", &ps, PLOT_HPGL, 56},
               {"WMF", &ps, PLOT_WMF, 56},
               {"PostScript", &ps, PLOT_POSTSCRIPT, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::snprintf(work.plot.outputpath, sizeof work.plot.outputpath, "%s", c.file->c_str());
    work.plot.outputformat = c.dialect;
    const std::string before = qtest::readBytes(*c.file);
    EXPECT_EQ(c.result, AddLogo(work.plot, placement.plot));
    EXPECT_EQ(c.result, AddText(work.plot, placement.plot));
    if (c.result != 0) {
      EXPECT_EQ(before, qtest::readBytes(*c.file));
    } else {
      std::string out = qtest::readBytes(*c.file);
      EXPECT_EQ(count(out, "gsave"), 1);
      EXPECT_EQ(count(out, "(x)show"), 1);
      EXPECT_EQ(count(out, "showpage"), 1);
    }
  }
}

TEST(PostScriptDecoration, FailedWriteIsNotReportedAsDone) {
  qtest::TempDir dir;
  std::string ps = dir.file("plot.ps"), txt = dir.file("note.txt");
  qtest::writeBytes(txt, "x\r\n");
  for (int text = 0; text < 2; ++text) {
    SCOPED_TRACE(text ? "text" : "logo");
    qtest::writeBytes(ps, kPage);
    qtest::FaultPlan plan(qtest::kFaultWrite, 1);
    EXPECT_EQ(text ? InsertText(ps.c_str(), txt.c_str(), 1, 1, 1) : InsertLogo(ps.c_str(), 1, 1, 1), 56);
    EXPECT_TRUE(plan.fired());
  }
}

}  // namespace
