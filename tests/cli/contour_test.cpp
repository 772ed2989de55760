// quintar contour: the geometric contour levels, the joining of contour
// segments into polylines, and the command on a small 2D data set (where
// its peak lands on the page).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/contour.h"
#include "datafiles/convera.h"
#include "support/faults.h"
#include "support/files.h"
#include "winutil/platform/platform.h"

namespace {

using cli::Point;

TEST(ContourLevels, GeometricFromTheBaseToBelowTheLargest) {
  std::vector<float> z = cli::GeometricLevels(10, 10000, 3);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_FLOAT_EQ(z[0], 10);
  EXPECT_FLOAT_EQ(z[1], 100);
  EXPECT_FLOAT_EQ(z[2], 1000);  // the next would be the largest value
  // Nothing to draw: no levels, a base that is not positive, a base at or
  // above the largest value, numbers that are not.
  const struct {
    double base, largest;
    int count;
  } none[] = {{10, 1000, 0}, {0, 1000, 4}, {-1, 1000, 4}, {1000, 1000, 4}, {2000, 1000, 4},
              {NAN, 1000, 4}, {10, INFINITY, 4}};
  for (const auto& c : none) EXPECT_TRUE(cli::GeometricLevels(c.base, c.largest, c.count).empty());
}

TEST(ContourLevels, NoiseFromTheMedianOfTheAbsoluteValues) {
  // Three quarters of the values at +-0.6745 and a few large peaks: the
  // noise is 1, whatever the peaks.
  std::vector<float> v;
  for (int i = 0; i < 300; ++i) v.push_back(i % 2 ? 0.6745f : -0.6745f);
  for (int i = 0; i < 100; ++i) v.push_back(1e6f);
  EXPECT_NEAR(cli::NoiseLevel(v), 1.0, 1e-6);
  EXPECT_EQ(cli::NoiseLevel({}), 0.0);
}

// The four sides of a unit square, handed over as the contouring routine
// does: in no order and in either direction.
TEST(ContourChains, SegmentsJoinedWhateverTheirDirection) {
  cli::SegmentChainer chain;
  chain.add(1, 1, 1, 0);  // right side, downwards
  chain.add(0, 0, 0, 1);  // left side, upwards
  chain.add(1, 0, 0, 0);  // bottom, leftwards
  chain.add(1, 1, 0, 1);  // top, leftwards (against the others)
  chain.add(5, 5, 5, 5);  // a point: dropped
  chain.add(3, 3, 4, 3);  // apart from the rest
  auto lines = chain.polylines();
  ASSERT_EQ(lines.size(), 2u);
  const auto& square = lines[0].size() == 5 ? lines[0] : lines[1];
  const auto& single = lines[0].size() == 5 ? lines[1] : lines[0];
  ASSERT_EQ(square.size(), 5u);
  EXPECT_EQ(single.size(), 2u);
  // Closed, and every step one side of the square.
  EXPECT_FLOAT_EQ(square.front().x, square.back().x);
  EXPECT_FLOAT_EQ(square.front().y, square.back().y);
  for (std::size_t k = 1; k < square.size(); ++k)
    EXPECT_FLOAT_EQ(std::fabs(square[k].x - square[k - 1].x) + std::fabs(square[k].y - square[k - 1].y), 1);
  // Emptied by the call.
  EXPECT_TRUE(chain.polylines().empty());
}

// Ends that differ by rounding (the same point computed from the two cells
// beside it) still meet; a line that would grow too long is split, the next
// piece starting where the last ended.
TEST(ContourChains, NearlyEqualEndsMeetAndLongLinesSplit) {
  cli::SegmentChainer chain(1e-4f, 4);
  for (int i = 0; i < 7; ++i) {
    float x = static_cast<float>(i);
    chain.add(x + (i % 2 ? 1e-6f : 0), 0, x + 1, 0);
  }
  auto lines = chain.polylines();
  ASSERT_EQ(lines.size(), 3u);
  std::vector<std::size_t> sizes;
  for (const auto& l : lines) sizes.push_back(l.size());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 4, 2}));
  EXPECT_FLOAT_EQ(lines[1].front().x, lines[0].back().x);
  EXPECT_FLOAT_EQ(lines[2].front().x, lines[1].back().x);
}

}  // namespace

// ---- the command on a small 2D data set ---------------------------------------

namespace {

// A TopSpin tree of a 16 x 16 spectrum with one round peak at row 9 (F1)
// and column 5 (F2), stored in submatrices of 8 x 4; the path of its 2rr.
std::string peakTree(const std::string& root) {
  const char s = root.find('/') != std::string::npos ? '/' : '\\';
  const std::string exp = root + s + "1", proc = exp + s + "pdata" + s + "1";
  for (const std::string& d : {exp, exp + s + "pdata", proc}) qtest::realOps().createDirectory(d.c_str());
  auto par = [](const std::string& lines) { return "##TITLE= written by the test\n" + lines + "##END=\n"; };
  qtest::writeBytes(exp + s + "acqus", par("##$SFO1= 400.13\n##$SW_h= 4000\n##$TD= 32\n##$AQ_mod= 3\n"));
  qtest::writeBytes(exp + s + "acqu2s", par("##$SFO1= 400.13\n##$SW_h= 4000\n##$TD= 16\n"));
  const std::string procs = "##$OFFSET= 10\n##$SI= 16\n##$BYTORDP= 0\n##$NC_proc= 0\n";
  qtest::writeBytes(proc + s + "procs", par(procs + "##$XDIM= 4\n"));
  qtest::writeBytes(proc + s + "proc2s", par(procs + "##$XDIM= 8\n"));
  std::string words;
  for (int br = 0; br < 2; ++br)
    for (int bc = 0; bc < 4; ++bc)
      for (int r = br * 8; r < br * 8 + 8; ++r)
        for (int c = bc * 4; c < bc * 4 + 4; ++c) {
          double v = 1e6 * std::exp(-((r - 9) * (r - 9) + (c - 5) * (c - 5)) / 2.0);
          auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
          for (int b = 0; b < 4; ++b) words += static_cast<char>((u >> (8 * b)) & 0xFF);
        }
  qtest::writeBytes(proc + s + "2rr", words);
  return proc + s + "2rr";
}

// The command as the tool runs it; the console services it installs are
// taken back afterwards, so that later tests see the ones they expect.
int runContour(std::vector<std::string> args) {
  const plat::UiServices saved = plat::ui();
  CLI::App app;
  int status = -1;
  cli::addContourCommand(app, status);
  args.insert(args.begin(), {"quintar", "contour"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  app.parse(static_cast<int>(argv.size()), argv.data());
  plat::ui() = saved;
  return status;
}

// The mean of the points of the PostScript paths strictly inside the frame
// (5 to 20 cm across, 3.5 to 18.5 cm up): the contours, without the frame
// and the axes.
bool contourCentre(const std::string& page, double* x, double* y) {
  std::istringstream in(page);
  std::string line;
  double sx = 0, sy = 0;
  long n = 0;
  while (std::getline(in, line)) {
    double px, py;
    char word[16];
    if (std::sscanf(line.c_str(), "%lf %lf %15s", &px, &py, word) != 3) continue;
    if (std::string(word) != "lineto" && std::string(word) != "moveto") continue;
    if (px <= 5.01 || px >= 19.99 || py <= 3.51 || py >= 18.49) continue;
    sx += px, sy += py, ++n;
  }
  if (n == 0) return false;
  *x = sx / n, *y = sy / n;
  return true;
}

// The peak at row 9, column 5 lands where the axes say: F2 to the right
// from the first column, F1 upwards from the first row, one point a cm on a
// page of 15 cm for 16 points (15 steps); with ppm ranges the region's
// first point moves to the frame's corner. The levels (from a tenth of the
// peak up) stay clear of the region's edges, so the contours are whole
// circles about the peak.
TEST(ContourCommand, PeakWhereTheAxesPutIt) {
  qtest::TempDir tmp;
  const std::string data = peakTree(tmp.path());
  SPECINFO info;
  ASSERT_EQ(NMRGetParXWinNMR(data.c_str(), &info), 0);
  auto ppm = [&](unsigned dim, double i) {
    return (info.GetF1(dim) - i * info.GetSW(dim) / info.GetSI(dim)) / info.GetSF(dim);
  };
  struct Case {
    const char* name;
    std::vector<std::string> ranges;
    double x, y;  // the peak on the page
  };
  // Columns 2 to 11 (9 steps) and rows 5 to 15 (10 steps), the ranges
  // given once from high to low ppm, once the other way.
  const std::string f2a = std::to_string(ppm(1, 1.5)), f2b = std::to_string(ppm(1, 11.5));
  const std::string f1a = std::to_string(ppm(2, 15.2)), f1b = std::to_string(ppm(2, 4.5));
  const Case cases[] = {
      {"whole matrix", {}, 5 + 5, 3.5 + 9},
      {"ranges", {"--f2", f2a, f2b, "--f1", f1a, f1b}, 5 + 15.0 * 3 / 9, 3.5 + 15.0 * 4 / 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = tmp.file("peak.ps");
    std::vector<std::string> args = {data, "--levels", "4", "--base", "100000", "--positive-only", "-o", out};
    args.insert(args.end(), c.ranges.begin(), c.ranges.end());
    ASSERT_EQ(runContour(args), 0);
    double x = 0, y = 0;
    ASSERT_TRUE(contourCentre(qtest::readBytes(out), &x, &y));
    EXPECT_NEAR(x, c.x, 0.1);
    EXPECT_NEAR(y, c.y, 0.1);
  }
}

}  // namespace
