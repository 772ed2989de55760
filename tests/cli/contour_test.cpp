// The parts of quintar contour that do not depend on the plot file: the
// geometric contour levels and the joining of contour segments into
// polylines.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cli/contour.h"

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
