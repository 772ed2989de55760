// The pieces of a contour plot that do not depend on the plot file: the
// choice of the contour levels and the joining of the segments that the
// contouring routine hands over one by one into polylines.
#pragma once

#include <cstddef>
#include <vector>

namespace cli {

// A robust estimate of the noise of `values`: the median of the absolute
// values divided by 0.6745 (the standard deviation of Gaussian noise of
// mean 0), over at most about a million values taken at a regular stride.
// 0 for no values.
double NoiseLevel(const std::vector<float>& values);

// `count` positive contour levels in ascending order, in geometric
// progression from `base` with the factor chosen so that the level after
// the last would be `maximum`: base * f^k, f = (maximum / base)^(1 / count).
// Empty when count < 1, base is not a positive number, or maximum <= base.
std::vector<float> GeometricLevels(double base, double maximum, int count);

struct Point {
  float x, y;
};

// Joins segments into polylines: segments that share an end point (to
// within `tolerance`) are chained, in either direction. Segments of zero
// length are dropped. Each polyline holds at least two points; one that
// would exceed `maxPoints` is split (the next one starts at the point where
// the last ended).
class SegmentChainer {
 public:
  explicit SegmentChainer(float tolerance = 1e-4f, std::size_t maxPoints = 1000)
      : tolerance_(tolerance), maxPoints_(maxPoints < 2 ? 2 : maxPoints) {}
  void add(float x1, float y1, float x2, float y2);
  std::size_t size() const { return segments_.size(); }
  // The polylines of the segments added since the last call; then empties.
  std::vector<std::vector<Point>> polylines();

 private:
  struct Segment {
    Point a, b;
  };
  float tolerance_;
  std::size_t maxPoints_;
  std::vector<Segment> segments_;
};

}  // namespace cli
