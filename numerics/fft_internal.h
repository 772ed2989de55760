// Inside Calcura: what the exported transform hands to its vector engines.
// Not part of the library's interface.
#pragma once

namespace calcura {

// The increments of the twiddle recurrence of the pass of span m:
// theta = isign 2 pi / (2 m) in double rounded to a float, s = sin(theta / 2)
// and wpi = sin(theta) in double from that float, each rounded to a float,
// wpr = -2 s s in float.
struct Increments {
  float wpr, wpi;
};

// One transform: n = 2^bits complex points in re and im (any alignment), and
// for every span 2^k (k < bits) either its twiddle table or, when tables is
// null, the increments from which the engine carries the recurrence itself.
// A table of span m holds the real parts of the twiddles w_0 .. w_{m-1} in
// [0, m) and their imaginary parts in [m, 2m), 64-byte aligned.
struct FftJob {
  float* re;
  float* im;
  int n;
  int bits;
  const float* const* tables;
  Increments steps[31];
};

// The engines: the same results, bit for bit, from SSE2 (every x86-64) and
// from AVX2 (only where the processor has it).
void transformSse2(const FftJob& job);
void transformAvx2(const FftJob& job);

// Internal linkage: the engines are compiled for different instruction sets,
// and one shared out-of-line copy could be the AVX2 one.
namespace {

// w_{r+1} = w_r + w_r (wpr + i wpi), each product and sum rounded to a float:
// the recurrence that carries the twiddle factor from one offset to the next.
inline void advanceTwiddle(float& wr, float& wi, Increments step) {
  const float wold = wr;
  wr = wr + (wr * step.wpr - wi * step.wpi);
  wi = wi + (wi * step.wpr + wold * step.wpi);
}

}  // namespace

}  // namespace calcura
