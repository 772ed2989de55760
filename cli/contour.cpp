#include "cli/contour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace cli {

double NoiseLevel(const std::vector<float>& values) {
  if (values.empty()) return 0;
  const std::size_t kSample = 1u << 20;
  const std::size_t stride = values.size() > kSample ? values.size() / kSample : 1;
  std::vector<float> a;
  a.reserve(values.size() / stride + 1);
  for (std::size_t i = 0; i < values.size(); i += stride)
    if (std::isfinite(values[i])) a.push_back(std::fabs(values[i]));
  if (a.empty()) return 0;
  auto mid = a.begin() + static_cast<std::ptrdiff_t>(a.size() / 2);
  std::nth_element(a.begin(), mid, a.end());
  return static_cast<double>(*mid) / 0.6745;
}

std::vector<float> GeometricLevels(double base, double maximum, int count) {
  std::vector<float> out;
  if (count < 1 || !(base > 0) || !std::isfinite(base) || !std::isfinite(maximum) || !(maximum > base))
    return out;
  const double factor = std::pow(maximum / base, 1.0 / count);
  for (int k = 0; k < count; ++k) out.push_back(static_cast<float>(base * std::pow(factor, k)));
  return out;
}

void SegmentChainer::add(float x1, float y1, float x2, float y2) {
  if (std::fabs(x1 - x2) <= tolerance_ && std::fabs(y1 - y2) <= tolerance_) return;
  segments_.push_back({{x1, y1}, {x2, y2}});
}

namespace {

// The grid cell of a point: points closer than the tolerance nearly always
// share it (two that straddle a cell border start separate polylines, which
// draws the same).
std::uint64_t keyOf(const Point& p, float tolerance) {
  auto cell = [&](float v) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::llround(v / tolerance)) & 0xFFFFFFFF);
  };
  return (static_cast<std::uint64_t>(cell(p.x)) << 32) | cell(p.y);
}

}  // namespace

std::vector<std::vector<Point>> SegmentChainer::polylines() {
  std::vector<std::vector<Point>> out;
  const std::size_t n = segments_.size();
  // Every end point by its cell: entry 2s is the start of segment s, 2s+1 its end.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> ends(2 * n);
  for (std::size_t s = 0; s < n; ++s) {
    ends[2 * s] = {keyOf(segments_[s].a, tolerance_), static_cast<std::uint32_t>(2 * s)};
    ends[2 * s + 1] = {keyOf(segments_[s].b, tolerance_), static_cast<std::uint32_t>(2 * s + 1)};
  }
  std::sort(ends.begin(), ends.end());
  std::vector<char> used(n, 0);
  auto point = [&](std::uint32_t e) { return (e & 1) ? segments_[e / 2].b : segments_[e / 2].a; };
  // An unused segment with an end in the cell of `p`: that end, or -1.
  auto next = [&](const Point& p) -> long long {
    auto it = std::lower_bound(ends.begin(), ends.end(),
                               std::make_pair(keyOf(p, tolerance_), std::uint32_t{0}));
    for (; it != ends.end() && it->first == keyOf(p, tolerance_); ++it)
      if (!used[it->second / 2]) return it->second;
    return -1;
  };
  std::vector<Point> forward, backward;
  for (std::size_t s = 0; s < n; ++s) {
    if (used[s]) continue;
    used[s] = 1;
    forward.assign({segments_[s].a, segments_[s].b});
    for (long long e; (e = next(forward.back())) >= 0;) {
      used[static_cast<std::size_t>(e) / 2] = 1;
      forward.push_back(point(static_cast<std::uint32_t>(e) ^ 1u));
    }
    backward.clear();
    for (long long e; (e = next(backward.empty() ? forward.front() : backward.back())) >= 0;) {
      used[static_cast<std::size_t>(e) / 2] = 1;
      backward.push_back(point(static_cast<std::uint32_t>(e) ^ 1u));
    }
    std::vector<Point> line(backward.rbegin(), backward.rend());
    line.insert(line.end(), forward.begin(), forward.end());
    // Split what is too long; each piece starts where the last ended.
    for (std::size_t at = 0; at + 1 < line.size(); at += maxPoints_ - 1) {
      std::size_t end = std::min(line.size(), at + maxPoints_);
      out.emplace_back(line.begin() + static_cast<std::ptrdiff_t>(at),
                       line.begin() + static_cast<std::ptrdiff_t>(end));
    }
  }
  segments_.clear();
  return out;
}

}  // namespace cli
