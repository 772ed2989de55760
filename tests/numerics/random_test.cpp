// Random numbers: the uniform generator's sequences (the same on every build,
// whatever the width of long), its start-up and its range, and the normal
// deviates drawn from it.
//
// The expected sequences come from an independent model that shares no code
// with the generator: 16807 s mod (2^31 - 1) in exact integer arithmetic
// (no Schrage decomposition), the shuffle table, and the polar Box-Muller
// step with every float rounding done explicitly. The first values for seed
// -1 are the well-known ones of this generator (0.415999, 0.0919649, ...).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/calcura.h"

namespace {

RANDSTATE seeded(long seed) {
  RANDSTATE s{};
  s.idum = seed;
  return s;
}

std::vector<float> uniform(RANDSTATE s, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(ran1(&s));
  return v;
}

std::vector<float> normal(RANDSTATE s, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(gasdev(&s));
  return v;
}

const std::vector<float> kSeedMinusOne = {
    0.4159993529319763f, 0.09196489304304123f, 0.7564104795455933f, 0.5297002196311951f,
    0.9304364919662476f, 0.3835020661354065f,  0.653918981552124f,  0.06684223562479019f,
    0.7226604223251343f, 0.6711493730545044f,  0.3834156394004822f, 0.6316347122192383f};

TEST(Random, UniformSequencesOfKnownSeeds) {
  struct Case {
    const char* name;
    RANDSTATE state;
    std::vector<float> first;
  };
  const Case cases[] = {
      {"seed -1", seeded(-1), kSeedMinusOne},
      {"a zero-filled record starts as seed -1", RANDSTATE{}, kSeedMinusOne},
      {"a positive seed on a fresh record starts as 1", seeded(12345), kSeedMinusOne},
      {"seed -123456789", seeded(-123456789),
       {0.9119770526885986f, 0.06172722950577736f, 0.39698848128318787f, 0.3516286611557007f,
        0.8228873014450073f, 0.7546734809875488f}},
      {"seed -(2^31 - 2), the largest ordinary one", seeded(-2147483646), {0.933157742023468f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uniform(c.state, static_cast<int>(c.first.size())), c.first) << c.name;
  }
}

TEST(Random, TheShuffleTableKeepsItsCourse) {
  RANDSTATE s = seeded(-1);
  float v = 0.0f;
  for (int i = 0; i < 10000; ++i) v = ran1(&s);
  EXPECT_EQ(v, 0.6943317651748657f) << "the 10000th value of seed -1";
}

TEST(Random, SameSeedSameSequenceAndARestart) {
  RANDSTATE a = seeded(-77), b = seeded(-77);
  EXPECT_EQ(uniform(a, 50), uniform(b, 50));
  // Setting a negative idum again restarts the stream.
  RANDSTATE s = seeded(-1);
  for (int i = 0; i < 17; ++i) ran1(&s);
  s.idum = -1;
  EXPECT_EQ(uniform(s, 12), kSeedMinusOne);
}

// The seed -(2^31 - 1) would put the generator on its fixed point 0 (every
// result 0.0); it starts as seed 1.
// A record damaged in its shuffle index or table starts as a fresh one, and
// never reads outside the table.
TEST(Random, SeedsAndRecordsOutsideTheGeneratorsRange) {
  RANDSTATE damagedIndex = seeded(12345);
  damagedIndex.iy = -5;
  RANDSTATE damagedTable = seeded(-1);
  ran1(&damagedTable);
  for (long& e : damagedTable.iv) e = -7;
  RANDSTATE hugeIndex = seeded(12345);
  hugeIndex.iy = LONG_MAX;
  struct Case {
    const char* name;
    RANDSTATE state;
  };
  const Case cases[] = {
      {"seed -(2^31 - 1)", seeded(-2147483647)},
      {"a negative shuffle index", damagedIndex},
      {"a shuffle index beyond the table", hugeIndex},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uniform(c.state, 12), kSeedMinusOne) << c.name;
  }
  // A damaged table entry: the stream starts afresh when it draws one.
  float v = ran1(&damagedTable);
  EXPECT_EQ(v, kSeedMinusOne[0]);

  // The most negative long has no magnitude in a long (the sanitizer would
  // report the negation); it is a seed like any other, reduced modulo
  // 2^31 - 1, whatever the width of long.
  std::vector<float> fromMin = uniform(seeded(LONG_MIN), 1000);
  for (float u : fromMin) {
    ASSERT_GT(u, 0.0f);
    ASSERT_LT(u, 1.0f);
  }
  EXPECT_NE(fromMin[0], fromMin[1]);
}

TEST(Random, EveryUniformValueLiesStrictlyBetweenZeroAndOne) {
  for (long seed : {-1L, -2L, -2147483646L, -999999L}) {
    RANDSTATE s = seeded(seed);
    double sum = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
      float v = ran1(&s);
      ASSERT_GT(v, 0.0f) << "seed " << seed << ", value " << i;
      ASSERT_LT(v, 1.0f) << "seed " << seed << ", value " << i;
      sum += v;
    }
    // The mean of 200000 uniform deviates lies within 0.5 +- 0.0026 (4 sigma).
    EXPECT_NEAR(sum / n, 0.5, 0.0026) << "seed " << seed;
  }
}

TEST(Random, NormalDeviatesOfSeedMinusOne) {
  const std::vector<float> expected = {
      -0.8368539810180664f, -0.1722799688577652f, 0.18711760640144348f, 1.615439772605896f,
      -0.1767740696668625f, 0.6531447172164917f,  -0.5463635921478271f, 0.19414570927619934f,
      0.9257088899612427f,  1.2043207883834839f,  1.5305546522140503f,  -1.3555599451065063f};
  EXPECT_EQ(normal(seeded(-1), 12), expected);
}

// The polar method gives two deviates per accepted pair; the second is kept
// for the next call, which draws nothing from the uniform stream.
TEST(Random, NormalDeviatesComeInPairs) {
  RANDSTATE s = seeded(-1);
  float first = gasdev(&s);
  ASSERT_EQ(s.iset, 1);
  const float kept = s.gset;
  const long idum = s.idum;
  EXPECT_EQ(gasdev(&s), kept);
  EXPECT_EQ(s.iset, 0);
  EXPECT_EQ(s.idum, idum) << "the waiting deviate takes no uniform draw";
  EXPECT_NE(first, kept);
}

TEST(Random, NormalDeviatesHaveMeanZeroAndVarianceOne) {
  RANDSTATE s = seeded(-31);
  const int n = 200000;
  double sum = 0.0, squares = 0.0;
  for (int i = 0; i < n; ++i) {
    double v = gasdev(&s);
    ASSERT_TRUE(std::isfinite(v));
    sum += v;
    squares += v * v;
  }
  const double mean = sum / n;
  // 4 sigma: the mean's is 1/sqrt(n), the variance's sqrt(2/n).
  EXPECT_NEAR(mean, 0.0, 4.0 / std::sqrt(n));
  EXPECT_NEAR(squares / n - mean * mean, 1.0, 4.0 * std::sqrt(2.0 / n));
}

}  // namespace
