// quintar contour SPECTRUM -o OUTPUT --levels N [--format ps|hpgl]
// [--f2 FROM TO] [--f1 FROM TO] [--base LEVEL] [--positive-only]: a contour
// plot of 2D processed data (a TopSpin 2rr) into a PostScript page or an
// HPGL file, with the frequency axes of both dimensions in ppm.
//
// Decisions of this command:
// - The matrix comes from Convera's NMRReadMatrix (submatrices put back into
//   rows, the scale factor applied); SPECTRUM may be a TopSpin folder, which
//   stands for its data file (dataFile in cli/load.h). Data that are not 2D
//   processed data (a 1D spectrum, an FID, a ser) are refused with "not 2D
//   processed data" before anything is written.
// - Levels: N positive levels in geometric progression from the base level
//   upwards, the factor chosen so that the level after the last would be the
//   largest absolute intensity of the plotted region (the usual spacing of
//   NMR contour plots: each level a constant factor above the one below, so
//   weak cross peaks and strong diagonal peaks both show). The base level is
//   --base, or else the larger of 10 times the noise (the median absolute
//   intensity of the region divided by 0.6745, the standard deviation of
//   Gaussian noise) and 1/10000 of the largest intensity: high enough that
//   the noise does not fill the page, and a range of levels that a page can
//   show (with the noise alone, the t1 noise beside the strong lines of a
//   COSY filled the page with contours and the file with megabytes). The negative levels mirror the
//   positive ones and are drawn in red with dashed lines, the positive ones
//   in black and solid; --positive-only leaves the negative ones out.
// - Page (centimetres, landscape A4 as the plot files are): the contours
//   fill a square of 15 cm with its lower left corner at (5, 3.5), framed.
//   F2 (the columns, procs) runs horizontally, F1 (the rows, proc2s)
//   vertically; both decrease in ppm to the right and upwards, as NMR plots
//   show them, so the diagonal of a homonuclear spectrum runs from the lower
//   left to the upper right. The F2 axis lies under the frame and the F1 axis
//   on its right, both drawn by the plot's axis writer; on the PostScript
//   page the F1 axis is the same axis turned by 90 degrees (its labels read
//   upwards). HPGL cannot turn the axis writer's output, so there the F1
//   axis is drawn here with the same ticks and labels, the labels upright.
// - Point i of a dimension lies at F1 - i (F1 - F2) / SI (Hz), divided by SF
//   for ppm. --f2 and --f1 choose ppm ranges (either order); the points
//   inside them are plotted, and a range with fewer than two points is
//   refused.
// - Segments of one level that share an end point are joined into polylines
//   of at most 1000 points, which keeps the file small (a 1024 x 1024 COSY
//   gives well under a megabyte) and the paths within printers' limits.
// - All contours are computed before the output file is opened. More than
//   4 000 000 segments (levels that reach into the noise: a plot of a
//   hundred megabytes that shows nothing, and memory in proportion) stop the
//   command with a message and no file is written; so does a lack of memory.
// - The output file is replaced, never appended to.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/contour.h"
#include "cli/load.h"
#include "cli/ui_console.h"
#include "datafiles/convera.h"
#include "numerics/calcura.h"
#include "plotter/axis.h"
#include "plotter/layout.h"
#include "plotter/plotwriter.h"
#include "winutil/platform/platform.h"

namespace cli {
namespace {

struct ContourRequest {
  std::string spectrum, output, format = "ps";
  int levels = 0;
  std::vector<double> f2, f1;  // ppm ranges, two values each when given
  double base = 0;
  bool positiveOnly = false;
};

// Page geometry in centimetres.
constexpr float kLeft = 5.0f, kBottom = 3.5f, kSize = 15.0f;
constexpr int kPositivePen = 1, kNegativePen = 2;  // black, red
constexpr int kNegativeStyle = 5;                  // "----    ----    "
constexpr double kLevelRange = 10000;              // largest intensity / default base at most
constexpr std::size_t kMaxSegments = 4000000;       // more make a useless plot of 100 MB

int fail(const std::string& text) {
  std::fprintf(stderr, "quintar: %s\n", text.c_str());
  return 1;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The points of one dimension inside a ppm range.
struct Span {
  long first = 0, count = 0;
  double ppmFirst = 0, ppmLast = 0;  // of the first and last point plotted
};

double ppmAt(const SPECINFO& info, unsigned dim, long i) {
  double f1 = info.GetF1(dim), f2 = info.GetF2(dim), sf = info.GetSF(dim);
  return (f1 - static_cast<double>(i) * (f1 - f2) / static_cast<double>(info.GetSI(dim))) / sf;
}

bool spanOf(const SPECINFO& info, unsigned dim, const std::vector<double>& range, Span* out) {
  long si = info.GetSI(dim);
  long first = 0, last = si - 1;
  if (range.size() == 2) {
    double hi = std::max(range[0], range[1]), lo = std::min(range[0], range[1]);
    first = si;
    last = -1;
    for (long i = 0; i < si; ++i) {
      double p = ppmAt(info, dim, i);
      if (p > hi || p < lo) continue;
      first = std::min(first, i);
      last = std::max(last, i);
    }
  }
  if (last - first + 1 < 2) return false;
  out->first = first;
  out->count = last - first + 1;
  out->ppmFirst = ppmAt(info, dim, first);
  out->ppmLast = ppmAt(info, dim, last);
  return true;
}

// A tick increment of 1, 2 or 5 times a power of ten, about range / 6 for
// the labels; the ticks are a fifth of it.
void axisSteps(double range, float* tick, int* decimals) {
  double raw = std::fabs(range) / 6;
  if (!(raw > 0) || !std::isfinite(raw)) raw = 1;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double m = raw / power;
  double label = (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * power;
  *tick = static_cast<float>(label / 5);
  *decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(label) - 1e-9)));
}

AXISPAR axisFor(double from, double to, const char* legend) {
  AXISPAR a{};
  a.units = UNITS_PPM;
  a.pen = 1;
  a.labelincrement = 5;
  a.divisor = 1;
  a.axisyoffset = 0;
  a.ticklength = -0.15f;
  a.scaling = 2;
  a.labelheight = 0.35f;
  axisSteps(from - to, &a.tickincrement, &a.decimals);
  std::snprintf(a.legend, sizeof a.legend, "%s", legend);
  return a;
}

// The F1 axis for HPGL, on the right of the frame: the axis writer's ticks
// and labels along a vertical line, the labels upright to its right.
void verticalAxisHpgl(const AXISPAR& a, float top, float bottom, PlotFile& file) {
  const float x = kLeft + kSize;
  file.Put(PT_HPGL_SOLID);
  file.Put(PT_HPGL_PEN, PlotPen(a.pen));
  file.Put(PT_HPGL_MOVE, static_cast<double>(x), static_cast<double>(kBottom));
  file.Put(PT_HPGL_DRAW, static_cast<double>(x), static_cast<double>(kBottom + kSize));
  file.Put(PT_HPGL_SIZE, 0.67 * a.labelheight, static_cast<double>(a.labelheight));
  // `bottom` is the ppm value at the lower end, `top` at the upper end.
  float t = AxisTickIncrement(a.tickincrement, bottom, top);
  if (t <= 0) return;
  long i0 = static_cast<long>(std::ceil(top / t)), i1 = static_cast<long>(std::floor(bottom / t + 0.01f));
  for (long i = i0; i <= i1; ++i) {
    float v = static_cast<float>(i) * t;
    double y = kBottom + kSize * (bottom - v) / (bottom - top);
    bool major = i % a.labelincrement == 0;
    double length = -(major ? a.scaling : 1.0f) * a.ticklength;  // to the right
    file.Put(PT_HPGL_MOVE, static_cast<double>(x), y);
    file.Put(PT_HPGL_DRAW, x + length, y);
    if (!major) continue;
    char label[64];
    std::snprintf(label, sizeof label, "%.*f", a.decimals, static_cast<double>(v));
    file.Put(PT_HPGL_MOVE, x + length + 0.2, y);
    file.Put(PT_HPGL_CHAR_MOVE, 0.0, -0.25);
    file.Put(PT_HPGL_LABEL, label);
  }
  file.Put(PT_HPGL_MOVE, static_cast<double>(x), static_cast<double>(kBottom + kSize + 0.5f));
  file.Put(PT_HPGL_CHAR_MOVE, -0.5 * static_cast<double>(std::strlen(a.legend)), 0.0);
  file.Put(PT_HPGL_LABEL, a.legend);
  file.Put(PT_HPGL_PUT_PEN_AWAY);
}

// The segments of each level of one sign, collected by the callback of
// Conrec (whose user value is an int and cannot carry a pointer) before
// anything is written.
struct Collection {
  std::vector<float> levels;  // ascending
  std::vector<SegmentChainer> chainers;
  std::size_t total = 0;      // segments handed over, kept or not
  std::size_t limit = 0;      // most segments kept
  bool noMemory = false;
};
Collection* g_collection = nullptr;

int collect(int, float x1, float y1, float x2, float y2, float level, int) {
  Collection* c = g_collection;
  if (!c || ++c->total > c->limit || c->noMemory) return 0;
  auto at = std::lower_bound(c->levels.begin(), c->levels.end(), level);
  if (at == c->levels.end() || *at != level) return 0;
  try {
    // Conrec's first coordinate runs along the rows (page y), the second
    // along the columns (page x).
    c->chainers[static_cast<std::size_t>(at - c->levels.begin())].add(y1, x1, y2, x2);
  } catch (const std::bad_alloc&) {
    c->noMemory = true;  // no exception through the contouring routine
  }
  return 0;
}

// The contours of `c->levels` over the grid.
void contour(std::vector<float>& grid, int rows, int cols, std::vector<float>& ys, std::vector<float>& xs,
             Collection* c) {
  c->chainers.assign(c->levels.size(), SegmentChainer());
  if (c->levels.empty()) return;
  g_collection = c;
  Conrec(grid.data(), rows, cols, ys.data(), xs.data(), static_cast<int>(c->levels.size()), c->levels.data(),
         0, collect, 0);
  g_collection = nullptr;
}

struct Drawn {
  std::size_t segments = 0, polylines = 0;
};

// The polylines of every level of `c` in one pen and style.
void writeLevels(Collection& c, const PLOTLAYOUT& plot, const TRACEPAR& trace, PlotFile& file,
                 Drawn* drawn) {
  if (c.levels.empty()) return;
  file.BeginTrace(plot, trace);
  for (SegmentChainer& chainer : c.chainers) {
    drawn->segments += chainer.size();
    for (const auto& line : chainer.polylines()) {
      file.PenUpMove(line[0].x, line[0].y);
      file.StartLine(line[0].x, line[0].y);
      for (std::size_t k = 1; k < line.size(); ++k) file.LineTo(line[k].x, line[k].y);
      if (file.Dialect() == PLOT_POSTSCRIPT) file.EndTrace();
      ++drawn->polylines;
    }
  }
  if (file.Dialect() == PLOT_HPGL) file.EndTrace();
}

int runContour(const ContourRequest& r) {
  if (r.levels < 1 || r.levels > 100) return fail("--levels: 1 to 100 levels");
  if (r.output.empty() || r.output.size() >= static_cast<std::size_t>(kLayoutName))
    return fail(r.output + ": the output file name must have 1 to 259 characters");
  if (r.base < 0 || !std::isfinite(r.base)) return fail("--base: a positive intensity");
  std::string path;
  if (!dataFile(r.spectrum, &path)) return 1;

  SPECINFO info;
  int format = NMRCheckFormat(path.c_str());
  if (format < 0) return 1;
  if (format == FF_UNKNOWN) return fail(path + ": not a data file of a known NMR format");
  info.SetFormat(static_cast<fileformat>(format));
  if (!NMRGetParameters(nullptr, path.c_str(), &info)) return 1;
  unsigned df = info.GetDataFormat();
  if (info.GetDimension() < 2 || !(df & DF_2D) || !(df & DF_SPECTRUM))
    return fail(path + ": not 2D processed data; a contour plot needs a 2D spectrum (a TopSpin 2rr)");
  const long si1 = info.GetSI(1), si2 = info.GetSI(2);
  const long kLimit = 1L << 28;
  if (si1 < 2 || si2 < 2 || si1 > kLimit / si2)
    return fail(path + ": unusable matrix size " + std::to_string(si2) + " x " + std::to_string(si1));
  std::vector<float> matrix;
  try {
    matrix.assign(static_cast<std::size_t>(si1) * static_cast<std::size_t>(si2), 0.0f);
  } catch (const std::bad_alloc&) {
    return fail(path + ": not enough memory for the matrix");
  }
  if (!NMRReadMatrix(path.c_str(), &info, matrix.data(), si1 * si2)) return 1;

  Span cols, rows;
  if (!spanOf(info, 1, r.f2, &cols)) return fail("--f2: fewer than two points of F2 in the range");
  if (!spanOf(info, 2, r.f1, &rows)) return fail("--f1: fewer than two points of F1 in the range");

  // The region plotted, row after row (Conrec's x runs along the rows).
  std::vector<float> grid;
  if (rows.count == si2 && cols.count == si1) {
    grid.swap(matrix);
  } else {
    grid.resize(static_cast<std::size_t>(rows.count) * static_cast<std::size_t>(cols.count));
    for (long i = 0; i < rows.count; ++i)
      std::copy_n(matrix.begin() + static_cast<std::ptrdiff_t>((rows.first + i) * si1 + cols.first),
                  cols.count, grid.begin() + static_cast<std::ptrdiff_t>(i * cols.count));
    matrix = std::vector<float>();
  }
  float largest = 0;
  for (float v : grid)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  const double noise = NoiseLevel(grid);
  const double base = r.base > 0 ? r.base : std::max(10 * noise, largest / kLevelRange);
  Collection positive, negative;
  positive.levels = GeometricLevels(base, largest, r.levels);
  if (!(largest > 0)) return fail(path + ": no intensity other than 0 in the plotted region");
  if (positive.levels.empty())
    return fail(path + ": the base level " + number(base) + " does not lie below the largest intensity " +
                number(largest));
  if (!r.positiveOnly)
    for (auto it = positive.levels.rbegin(); it != positive.levels.rend(); ++it)
      negative.levels.push_back(-*it);

  // Page positions of the points: rows upwards from the first (highest F1),
  // columns to the right from the first (highest F2).
  std::vector<float> ys(static_cast<std::size_t>(rows.count)), xs(static_cast<std::size_t>(cols.count));
  for (long i = 0; i < rows.count; ++i)
    ys[static_cast<std::size_t>(i)] = kBottom + kSize * static_cast<float>(i) / static_cast<float>(rows.count - 1);
  for (long j = 0; j < cols.count; ++j)
    xs[static_cast<std::size_t>(j)] = kLeft + kSize * static_cast<float>(j) / static_cast<float>(cols.count - 1);

  // All contours first: nothing is written when they are too many.
  const int nr = static_cast<int>(rows.count), nc = static_cast<int>(cols.count);
  positive.limit = kMaxSegments;
  contour(grid, nr, nc, ys, xs, &positive);
  negative.limit = positive.total < kMaxSegments ? kMaxSegments - positive.total : 0;
  contour(grid, nr, nc, ys, xs, &negative);
  if (positive.noMemory || negative.noMemory) return fail(path + ": not enough memory for the contours");
  if (positive.total + negative.total > kMaxSegments)
    return fail(path + ": more than " + std::to_string(kMaxSegments) +
                " contour segments: the levels reach into the noise; raise --base or choose fewer levels");
  grid = std::vector<float>();

  LAYOUT layout;
  SetLayoutDefaults(&layout);
  PLOTLAYOUT& plot = layout.plot;
  plot.outputformat = r.format == "hpgl" ? PLOT_HPGL : PLOT_POSTSCRIPT;
  plot.rotate = 0;
  plot.append = 0;
  plot.speed = 1;  // thin lines: half a point
  plat::copyText(plot.outputpath, sizeof plot.outputpath, r.output.c_str());
  PlotFile file;
  if (file.Open(r.output.c_str(), 0, plot.outputformat) != 0)
    return fail(r.output + ": cannot create the plot file");
  file.WriteHeader(plot);

  TRACEPAR trace = layout.trace;
  trace.pen = kPositivePen;
  trace.linestyle = STYLE_SOLID;
  Drawn drawn;
  try {
    writeLevels(positive, plot, trace, file, &drawn);
    trace.pen = kNegativePen;
    trace.linestyle = kNegativeStyle;
    trace.spacing = 15;
    writeLevels(negative, plot, trace, file, &drawn);
  } catch (const std::bad_alloc&) {
    return fail(path + ": not enough memory for the contours; " + r.output + " is incomplete");
  }

  // The frame.
  trace.pen = 1;
  trace.linestyle = STYLE_SOLID;
  file.BeginTrace(plot, trace);
  file.PenUpMove(kLeft, kBottom);
  file.StartLine(kLeft, kBottom);
  file.LineTo(kLeft + kSize, kBottom);
  file.LineTo(kLeft + kSize, kBottom + kSize);
  file.LineTo(kLeft, kBottom + kSize);
  file.LineTo(kLeft, kBottom);
  file.EndTrace();

  // F2 under the frame; F1 on its right, the lower end at the first row.
  AXISPAR f2 = axisFor(cols.ppmFirst, cols.ppmLast, "F2 [ppm]");
  WriteAxis(f2, plot.outputformat, static_cast<float>(cols.ppmFirst), static_cast<float>(cols.ppmLast),
            kSize, kLeft, kBottom, file);
  AXISPAR f1 = axisFor(rows.ppmFirst, rows.ppmLast, "F1 [ppm]");
  if (plot.outputformat == PLOT_POSTSCRIPT) {
    char turn[128];
    int n = std::snprintf(turn, sizeof turn, "gsave\r\n%.5f %.5f translate\r\n90 rotate\r\n",
                          static_cast<double>(kLeft + kSize), static_cast<double>(kBottom));
    file.PutBytes(turn, static_cast<std::size_t>(n));
    WriteAxis(f1, plot.outputformat, static_cast<float>(rows.ppmFirst), static_cast<float>(rows.ppmLast),
              kSize, 0, 0, file);
    file.PutBytes("grestore\r\n", 10);
  } else {
    verticalAxisHpgl(f1, static_cast<float>(rows.ppmLast), static_cast<float>(rows.ppmFirst), file);
  }
  file.EndPage();
  file.Close();
  if (file.WriteFailed()) return fail(r.output + ": the plot file could not be written completely");

  std::printf("matrix: %ld x %ld (F1 x F2), plotted %ld x %ld\n", si2, si1, rows.count, cols.count);
  std::printf("F2: %.4f to %.4f ppm\nF1: %.4f to %.4f ppm\n", cols.ppmFirst, cols.ppmLast,
              rows.ppmFirst, rows.ppmLast);
  std::printf("noise: %.6g\nlargest: %.6g\n", noise, static_cast<double>(largest));
  std::printf("levels: %d positive", static_cast<int>(positive.levels.size()));
  if (!negative.levels.empty()) std::printf(", %d negative", static_cast<int>(negative.levels.size()));
  std::printf(" from %.6g by a factor of %.6g\n", base,
              positive.levels.size() > 1 ? static_cast<double>(positive.levels[1] / positive.levels[0])
                                  : largest / base);
  std::printf("segments: %zu in %zu polylines\n", drawn.segments, drawn.polylines);
  return 0;
}

}  // namespace

void addContourCommand(CLI::App& app, int& status) {
  auto r = std::make_shared<ContourRequest>();
  auto* c = app.add_subcommand("contour", "Contour plot of 2D processed data (a TopSpin 2rr)");
  c->add_option("spectrum", r->spectrum, "The 2D data file or its TopSpin folder")->required();
  c->add_option("-o,--output", r->output, "The plot file (replaced)")->required();
  c->add_option("--levels", r->levels, "Number of positive levels (1 to 100)")->required();
  c->add_option("--format", r->format, "ps (default) or hpgl")->check(CLI::IsMember({"hpgl", "ps"}));
  c->add_option("--f2", r->f2, "FROM TO: the ppm range of F2 (horizontal)")->expected(2);
  c->add_option("--f1", r->f1, "FROM TO: the ppm range of F1 (vertical)")->expected(2);
  c->add_option("--base", r->base,
                "Intensity of the lowest level (default: 10 times the noise, at least 1/10000 of the largest)");
  c->add_flag("--positive-only", r->positiveOnly, "Leave out the negative levels");
  c->footer(
      "Levels rise geometrically from the base level to the largest intensity; negative levels "
      "mirror them (red, dashed). Example: quintar contour 13 --levels 12 -o cosy.ps");
  c->callback([r, &status] {
    useConsole("");
    status = runContour(*r);
  });
}

}  // namespace cli
