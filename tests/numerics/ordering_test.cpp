// Differences of a data array and the exchange of a transform's halves.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numerics/calcura.h"

namespace {

float* unwritable() { return reinterpret_cast<float*>(static_cast<std::uintptr_t>(0x100)); }

TEST(Derivative, DifferencesOfEachOrder) {
  struct Case {
    const char* name;
    std::vector<float> data;
    int order;
    int result;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"central differences of squares", {0, 1, 4, 9, 16}, 1, 1, {0.5f, 2, 4, 6, -4.5f}},
      {"second differences of squares", {0, 1, 4, 9, 16}, 2, 1, {1, 2, 2, 2, -7}},
      {"one point, first order", {3}, 1, 1, {0}},
      {"one point, second order", {3}, 2, 1, {0}},
      {"two points, first order", {2, 6}, 1, 1, {3, -1}},
      {"two points, second order", {2, 6}, 2, 1, {4, -4}},
      {"a constant, first order: only the ends move", {5, 5, 5, 5}, 1, 1, {2.5f, 0, 0, -2.5f}},
      {"order 0 is refused", {1, 2, 3}, 0, 0, {1, 2, 3}},
      {"order 3 is refused", {1, 2, 3}, 3, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    std::vector<float> d = c.data;
    EXPECT_EQ(Derivative(d.data(), static_cast<int>(d.size()), c.order), c.result) << c.name;
    EXPECT_EQ(d, c.expected) << c.name;
  }
}

TEST(Derivative, NoPointsOrNoArray) {
  std::vector<float> d = {1, 2};
  EXPECT_EQ(Derivative(d.data(), 0, 1), 0);
  EXPECT_EQ(Derivative(d.data(), -3, 2), 0);
  EXPECT_EQ(d, (std::vector<float>{1, 2}));
  EXPECT_EQ(Derivative(nullptr, 2, 1), 0);
  EXPECT_EQ(Derivative(unwritable(), 2, 1), 0);
}

TEST(Order, ExchangesTheHalves) {
  struct Case {
    const char* name;
    std::vector<float> data;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {"four points", {0, 1, 2, 3}, {2, 3, 0, 1}},
      {"five points: the last stays", {0, 1, 2, 3, 4}, {2, 3, 0, 1, 4}},
      {"two points", {7, 8}, {8, 7}},
      {"one point", {7}, {7}},
  };
  for (const Case& c : cases) {
    std::vector<float> re = c.data, im = c.data;
    for (float& v : im) v = -v;
    EXPECT_EQ(Order(re.data(), im.data(), static_cast<int>(re.size())), 1) << c.name;
    EXPECT_EQ(re, c.expected) << c.name;
    for (float& v : im) v = -v;
    EXPECT_EQ(im, c.expected) << c.name << " (imaginary)";
  }
}

TEST(Order, TwiceRestoresAnEvenArray) {
  std::vector<float> re(64), im(64);
  for (int i = 0; i < 64; ++i) {
    re[i] = static_cast<float>(i * i);
    im[i] = static_cast<float>(-i);
  }
  const std::vector<float> re0 = re, im0 = im;
  Order(re.data(), im.data(), 64);
  EXPECT_NE(re, re0);
  Order(re.data(), im.data(), 64);
  EXPECT_EQ(re, re0);
  EXPECT_EQ(im, im0);
}

// A missing or unwritable array is passed over; the other is still ordered.
TEST(Order, PassesOverAnArrayItCannotWrite) {
  std::vector<float> re = {0, 1, 2, 3};
  EXPECT_EQ(Order(re.data(), nullptr, 4), 1);
  EXPECT_EQ(re, (std::vector<float>{2, 3, 0, 1}));
  EXPECT_EQ(Order(unwritable(), re.data(), 4), 1);
  EXPECT_EQ(re, (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(Order(nullptr, nullptr, 0), 1);
  EXPECT_EQ(Order(re.data(), re.data(), -2), 1);
  EXPECT_EQ(re, (std::vector<float>{0, 1, 2, 3}));
}

}  // namespace
