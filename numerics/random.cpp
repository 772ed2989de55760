// Random numbers: the minimal standard generator of Park and Miller with the
// Bays-Durham shuffle (ran1) and normal deviates by the polar Box-Muller
// method (gasdev), with the state in the caller's record.
//
// Decisions of this implementation:
// - The generator is computed in 64-bit integers and stored back into the
//   record's longs, whose values always lie in 1 .. 2^31 - 2: the same
//   sequence on builds where long has 32 bits and where it has 64.
// - A restart seed is the magnitude of the negative idum reduced modulo
//   2^31 - 1, with 0 taken as 1. Seeds below 2^31 - 1 start as they always
//   do; -(2^31 - 1), which would set the generator on its fixed point 0 and
//   give 0.0 for ever, starts as seed 1; the most negative long, whose
//   magnitude a long cannot hold, is taken without overflow.
// - A record that was not left by the generator (an idum of 2^31 - 1 or
//   more, an iy outside 1 .. 2^31 - 2, which would pick an entry outside the
//   shuffle table, or such a value in the table) is started afresh as a
//   zero-filled record would be, so every result lies strictly between 0
//   and 1 and no entry outside the table is read.
// - gasdev keeps p, q and r as floats; f is computed in double precision
//   from the float r and rounded to a float, as are the two deviates.

#include <cmath>

#include "numerics/calcura.h"

namespace {

constexpr long long kIA = 16807;
constexpr long long kIM = 2147483647;
constexpr long long kIQ = 127773;
constexpr long long kIR = 2836;
constexpr int kNTab = 32;
constexpr long long kNDiv = 1 + (kIM - 1) / kNTab;  // 67108864
constexpr double kAM = 1.0 / kIM;
constexpr double kLargest = 0.99999988;  // the largest result, below 1 as a float

// One step of idum = 16807 idum mod (2^31 - 1) by Schrage's method.
long long step(long long idum) {
  long long k = idum / kIQ;
  idum = kIA * (idum - k * kIQ) - kIR * k;
  if (idum < 0) idum += kIM;
  return idum;
}

bool inRange(long long v) { return v >= 1 && v < kIM; }

// Fills the shuffle table from the seed that idum holds.
long long start(RANDSTATE* s) {
  // The magnitude of a negative idum, taken without overflow.
  unsigned long long magnitude = 0;
  if (s->idum < 0) magnitude = static_cast<unsigned long long>(-(s->idum + 1)) + 1;
  long long seed = static_cast<long long>(magnitude % kIM);
  if (seed < 1) seed = 1;
  for (int j = kNTab + 7; j >= 0; --j) {
    seed = step(seed);
    if (j < kNTab) s->iv[j] = static_cast<long>(seed);
  }
  s->iy = s->iv[0];
  return seed;
}

}  // namespace

CALCURA_API float ran1(RANDSTATE* s) {
  long long idum = s->idum;
  if (idum <= 0 || !inRange(s->iy) || !inRange(idum)) {
    if (idum > 0) s->idum = 0;  // a damaged record starts as a fresh one
    idum = start(s);
  }
  idum = step(idum);
  s->idum = static_cast<long>(idum);
  long long j = s->iy / kNDiv;
  long long iy = s->iv[j];
  if (!inRange(iy)) {  // a damaged table: start afresh and draw again
    s->idum = 0;
    return ran1(s);
  }
  s->iy = static_cast<long>(iy);
  s->iv[j] = static_cast<long>(idum);
  float t = static_cast<float>(kAM * static_cast<double>(iy));
  return t > kLargest ? static_cast<float>(kLargest) : t;
}

CALCURA_API float gasdev(RANDSTATE* s) {
  if (s->iset) {
    s->iset = 0;
    return s->gset;
  }
  float p, q, r;
  do {
    p = static_cast<float>(2.0 * ran1(s) - 1.0);
    q = static_cast<float>(2.0 * ran1(s) - 1.0);
    r = p * p + q * q;
  } while (!(r > 0.0f && r < 1.0f));
  // f = sqrt(-2 ln r / r)
  float f = static_cast<float>(std::sqrt(-2.0 * std::log(static_cast<double>(r)) / r));
  s->gset = p * f;
  s->iset = 1;
  return q * f;
}
