// The arithmetic of the axes: ranges, tick increments, the mapping of values
// to coordinates, and the ticks and labels that DrawAxis draws.
//
// Decisions of this implementation:
// - A range whose ends are equal gives a tick increment of 0; an increment
//   that is 0, negative, not finite, or an end that is not finite draws the
//   axis line and no ticks, instead of dividing by zero or counting ticks
//   without end.
// - More than 10000 tick intervals (an increment set far below the range)
//   draw no ticks either: such ticks would merge into a bar, and the count
//   bounds the time one drawing takes.
// - The decimals of the labels are -log10 of the increment truncated, except
//   that a value within 1e-6 of a whole number is taken as that number: the
//   float increment 0.1 lies a little above 1/10, and its logarithm a little
//   above -1, which truncated would give no decimal at all. At most 20.
// - A label step below 1 (the field is public) is taken as 1, so that no
//   index is divided by 0.
// - The label format may hold one conversion, of a floating kind (e, E, f,
//   F, g, G), with flags, width and a precision; with the precision "*" it
//   receives the decimals and the value, otherwise the value alone. "%%" is
//   allowed. Any other format is refused like one that is too long, so that
//   a label never reads an argument that was not passed.
// - A copy holds a font of its own, created like the original's, instead of
//   sharing the original's handle; each axis deletes only its own font.
// - SetPos refuses (returns 0) a null rectangle.
// - A coordinate handed to GDI is rounded to the nearest unit; NaN becomes 0
//   (like a zero mapping range) and larger values are bounded to 2^27 - 1,
//   so that no float is converted to an integer it cannot fit.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "axes/axis_font.h"
#include "axes/scalora.h"

namespace {
constexpr double kMaxIntervals = 10000;
constexpr double kMaxIndex = 4503599627370496.0;  // 2^52: indices stay exact

float MapValue(float v, float origin, float range, float size, float offset) {
  if (range == 0) return 0;
  return (v - origin) * size / range + offset;
}

// Checks a label format; tells whether its precision is "*".
bool CheckFormat(const char* f, bool* star) {
  int conversions = 0;
  *star = false;
  for (const char* p = f; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        *star = true;
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') ++p;
      }
    }
    if (!*p || !std::strchr("eEfFgG", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}
}  // namespace

Axis::Axis()
    : labelAdapt(1), penWidth(1), labelStep(5), tickLength(5), font(AxisCreateFont()), color(0),
      start(0), end(0), position(0), tickIncrement(0), labelFormat("%.*f"), left(0), top(0),
      width(0), height(0), acrossOrigin(0), acrossRange(0), alongOrigin(0), alongRange(0) {}

Axis::Axis(const Axis& o)
    : labelAdapt(o.labelAdapt), penWidth(o.penWidth), labelStep(o.labelStep),
      tickLength(o.tickLength), font(AxisCreateFont()), color(o.color), start(o.start),
      end(o.end), position(o.position), tickIncrement(o.tickIncrement), labelFormat(),
      left(o.left), top(o.top), width(o.width), height(o.height), acrossOrigin(o.acrossOrigin),
      acrossRange(o.acrossRange), alongOrigin(o.alongOrigin), alongRange(o.alongRange) {
  std::memcpy(labelFormat, o.labelFormat, sizeof labelFormat);
}

Axis& Axis::operator=(const Axis& o) {
  if (this == &o) return *this;
  HFONT fresh = AxisCreateFont();
  AxisDeleteFont(font);
  labelAdapt = o.labelAdapt;
  penWidth = o.penWidth;
  labelStep = o.labelStep;
  tickLength = o.tickLength;
  font = fresh;
  color = o.color;
  start = o.start;
  end = o.end;
  position = o.position;
  tickIncrement = o.tickIncrement;
  std::memcpy(labelFormat, o.labelFormat, sizeof labelFormat);
  left = o.left;
  top = o.top;
  width = o.width;
  height = o.height;
  acrossOrigin = o.acrossOrigin;
  acrossRange = o.acrossRange;
  alongOrigin = o.alongOrigin;
  alongRange = o.alongRange;
  return *this;
}

Axis::~Axis() { AxisDeleteFont(font); }

int Axis::SetRange(float s, float e, float p) {
  start = s;
  end = e;
  position = p;
  double span = std::fabs(static_cast<double>(s) - e) / 15;
  tickIncrement = static_cast<float>(std::pow(10.0, std::floor(std::log10(span))));
  return 1;
}

int Axis::SetPos(RECT* r) {
  if (!r) return 0;
  left = static_cast<float>(r->left);
  top = static_cast<float>(r->top);
  width = static_cast<float>(r->right) - static_cast<float>(r->left);
  height = static_cast<float>(r->bottom) - static_cast<float>(r->top);
  return 1;
}

int Axis::SetTicks(float t) {
  tickIncrement = std::fabs(t);
  return 1;
}

int Axis::SetColor(COLORREF c) {
  color = c;
  return 1;
}

int Axis::SetLabelFormat(char* format) {
  bool star = false;
  if (!format || std::strlen(format) > 10 || !CheckFormat(format, &star)) return 0;
  std::strcpy(labelFormat, format);
  return 1;
}

int Axis::SetLabelSpacingAdapt(int adapt) {
  labelAdapt = adapt;
  return adapt;
}

double Axis::Max(double a, double b) { return a > b ? a : b; }

int Axis::Decimals() const {
  double t = tickIncrement;
  if (!(t > 0) || !std::isfinite(t) || t >= 1) return 0;
  double d = -std::log10(t);
  double whole = std::round(d);
  int n = std::fabs(d - whole) < 1e-6 ? static_cast<int>(whole) : static_cast<int>(d);
  return n > 20 ? 20 : n;
}

bool Axis::UsableIndices(double first, double last) const {
  double t = tickIncrement;
  if (!(t > 0) || !std::isfinite(t)) return false;
  if (!std::isfinite(first) || !std::isfinite(last)) return false;
  if (std::fabs(first) > kMaxIndex || std::fabs(last) > kMaxIndex) return false;
  if (last < first || last - first > kMaxIntervals) return false;
  return true;
}

void Axis::FormatLabel(float v, int decimals, char* out, int size) const {
  bool star = false;
  if (!CheckFormat(labelFormat, &star)) {
    out[0] = 0;
    return;
  }
  if (star)
    std::snprintf(out, static_cast<size_t>(size), labelFormat, decimals, static_cast<double>(v));
  else
    std::snprintf(out, static_cast<size_t>(size), labelFormat, static_cast<double>(v));
}

int Axis::LabelMultiplier(float needed, float stepDistance, double intervals) const {
  int s = labelStep < 1 ? 1 : labelStep;
  int m = 1;
  if (!labelAdapt || s > intervals) return m;
  while (std::fabs(stepDistance) * m <= needed && static_cast<double>(s) * (m + 1) <= intervals)
    ++m;
  return m;
}

namespace {
// Walks the indices first..last and fills the marks of one axis.
template <class A>
int FillMarks(const A& a, double first, double last, float needed, std::vector<AxisMark>* marks,
              bool horizontal) {
  marks->clear();
  int s = a.labelStep < 1 ? 1 : a.labelStep;
  float t = a.tickIncrement;
  float stepDistance = a.Along(static_cast<float>(s) * t) - a.Along(0);
  int m = a.LabelMultiplier(needed, stepDistance, last - first);
  int decimals = a.Decimals();
  auto lo = static_cast<long long>(first), hi = static_cast<long long>(last);
  for (long long i = lo; i <= hi; ++i) {
    AxisMark k{};
    k.value = static_cast<float>(static_cast<double>(i) * t);
    if (horizontal) {
      k.x = a.Along(k.value);
      k.y = a.Across(a.position);
    } else {
      k.x = a.Across(a.position);
      k.y = a.Along(k.value);
    }
    k.major = i % s == 0;
    k.length = k.major ? 1.5f * static_cast<float>(a.tickLength) : static_cast<float>(a.tickLength);
    k.labelled = k.major && i % (static_cast<long long>(s) * m) == 0;
    if (k.labelled) a.FormatLabel(k.value, decimals, k.label, sizeof k.label);
    marks->push_back(k);
  }
  return m;
}
}  // namespace

HAxis::HAxis() {}

int HAxis::SetRange(float s, float e, float p) {
  Axis::SetRange(s, e, p);
  alongOrigin = s;
  alongRange = e - s;
  acrossOrigin = p;
  acrossRange = 0 - p;
  return 1;
}

float HAxis::Along(float v) const { return MapValue(v, alongOrigin, alongRange, width, left); }
float HAxis::Across(float u) const { return MapValue(u, acrossOrigin, acrossRange, height, top); }

void HAxis::AdaptText(char* out, int size) const {
  FormatLabel(static_cast<float>(std::fabs(start) > std::fabs(end) ? std::fabs(start)
                                                                     : std::fabs(end)),
              0, out, size);
}

int HAxis::Marks(float textWidth, std::vector<AxisMark>* marks) const {
  marks->clear();
  double t = tickIncrement;
  double lo = start < end ? start : end, hi = start < end ? end : start;
  double first = std::ceil(lo / t), last = std::floor(hi / t);
  if (!UsableIndices(first, last)) return 1;
  return FillMarks(*this, first, last, 5 * textWidth, marks, true);
}

VAxis::VAxis() {}

int VAxis::SetRange(float s, float e, float p) {
  Axis::SetRange(s, e, p);
  alongOrigin = s;
  alongRange = e - s;
  acrossOrigin = 0;
  acrossRange = p;
  return 1;
}

float VAxis::Along(float v) const { return MapValue(v, alongOrigin, alongRange, height, top); }
float VAxis::Across(float u) const { return MapValue(u, acrossOrigin, acrossRange, width, left); }

void VAxis::AdaptText(char* out, int size) const { FormatLabel(start, Decimals(), out, size); }

int VAxis::Marks(float textHeight, std::vector<AxisMark>* marks) const {
  marks->clear();
  double t = tickIncrement;
  double first, last;
  if (end < start) {
    first = std::ceil(end / t);
    last = std::floor(start / t);
  } else {
    first = std::floor(start / t);
    last = std::ceil(end / t);
  }
  if (!UsableIndices(first, last)) return 1;
  return FillMarks(*this, first, last, 2 * textHeight, marks, false);
}

int AxisCoord(float v) {
  constexpr float kLimit = 134217727.0f;  // 2^27 - 1
  if (std::isnan(v)) return 0;
  if (v > kLimit) return static_cast<int>(kLimit);
  if (v < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(std::lround(v));
}
