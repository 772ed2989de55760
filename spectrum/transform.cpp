// The transforms of the spectrum object: the Fourier transform of an FID
// into a spectrum and back (with the first-point scaling, the group delay of
// the digital filter, sequential acquisition and half spectra), the inverse
// real transform, the Hilbert transform and the reconstruction of an
// imaginary part, the magnitude, zero filling, derivatives and the DC offset
// of an FID. The numerical kernels are Calcura's.
//
// Conventions: the forward transform is FFT(+1) followed by the exchange of
// the halves, so that point i of the spectrum lies at F1 - i (F1 - F2) / SI;
// it is not normalised. The inverse divides by SI.
//
// Decisions of this implementation, where the transforms' contract leaves
// room or would misbehave:
// - Data of two dimensions are refused by every operation here (0, or 0.0,
//   nothing changed): the arrays hold SI(1) x SI(2) points, and a transform
//   of the first SI(1) of them would leave a layout of which one part is
//   transformed and the rest not.
// - The acquired points are TD when it lies within 1..SI, else SI: a TD
//   that is missing (0) or larger than the arrays never makes an operation
//   read or write outside them.
// - The group delay of the digital filter, n = DigFilter truncated, counts
//   only with a filter (DigDecim >= 2); a delay that is no positive number
//   (negative, NaN) moves nothing, and a delay beyond the acquired points or
//   beyond SI - 1 is cut to the smaller of the two, so the moved points
//   always lie inside the arrays. The same n is the number of points that
//   the DC offset correction leaves alone.
// - The forward transform rotates the FID by the group delay: the acquired
//   points after the delay go to the start and the n points of the delay to
//   the last positions, SI - n to SI - 1, where they stand for the times
//   just before the first acquired point. Putting them one position earlier
//   (SI - n - 1 to SI - 2) would overwrite the last acquired point of a full
//   FID (TD = SI) with the first point of the delay and leave a point out of
//   its place at the end, which bends the baseline of the spectrum at both
//   ends and twists it by a first-order phase; the rotation is the shift in
//   time whose only effect on the spectrum is a linear phase. The points the
//   move vacates at the end of the acquired FID (TD - n to TD - 1, short of
//   the delay's new place) are set to 0: left as they were they would repeat
//   the last n points of the FID a second time, n points later.
// - The inverse transform rotates the points back, so that it undoes the
//   forward move exactly.
// - The temporary copy of the delay is taken before the data are changed; if
//   it cannot be had the transform returns 0 with the data as they were
//   (the forward transform may have zero-filled them to a power of two).
// - The sequential inverse transform rebuilds the lower half of the real
//   transform from the upper half as its complex conjugate mirrored about
//   point n (point n - 1 - k from point n + 1 + k, point 0, whose value the
//   forward transform discards, as 0) and divides by the 2n points of that
//   transform. Mirroring about n - 1/2 and dividing by n would return twice
//   the FID with its lines moved; this way the forward and the inverse
//   transform return the FID, but for the one frequency component whose
//   point the forward transform drops.
// - A half spectrum of a single point is not halved to no point at all.
// - DCCalcOffset gives 0.0 for a `from` outside 0..TD - 1 (from = TD would
//   divide an empty sum by zero); DCOffsetCorrect corrects the imaginary
//   points only when they exist.
// - ZeroFill starts the dialog from TD = SI when the stored TD lies outside
//   1..SI: the dialog accepts no TD above the one it starts from, and with a
//   TD of 0 no value could ever pass. Sizes that come back from the dialog
//   outside its checks (a field left at 0 when the re-entry prompt itself
//   failed) change nothing: ZeroFill returns 0 as if cancelled.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "numerics/calcura.h"
#include "spectrum/spectrum.h"
#include "spectrum/zerofill.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

// Viewtrace's message table.
constexpr int kTextCannotPerformFFT = 56;
constexpr int kTextSizeNotPowerOfTwo = 57;
// Flag word of CVErrMess: context and reason from this library's table.
constexpr UINT kOwnTexts = CVE_CALLER_CONTEXT | CVE_CALLER_REASON;

enum : unsigned { kTypeFFT = 1, kTypeRealFT = 2, kTypeHilbert = 4, kTypeMakeComplex = 8 };

long smaller(long a, long b) { return a < b ? a : b; }

// The smallest power of two not below n (1 for n <= 1), or 0 when that is
// more points than a spectrum can hold.
long nextPow2(long n) {
  if (n > (1L << 30)) return 0;
  return CVNextPow2(n <= 0 ? 0u : static_cast<unsigned>(n));
}

bool isPow2(long n) { return n > 0 && CVIsPow2(static_cast<unsigned>(n)) != 0; }

// Points the acquisition filled, of si.
long acquiredPoints(const SPECINFO& info, long si) {
  long td = info.GetTD(1);
  return td > 0 && td <= si ? td : si;
}

// Points of the digital filter's group delay at the start of an FID of si
// points.
long groupDelay(const SPECINFO& info, long si) {
  if (info.GetDigDecim(1) < 2) return 0;
  const double delay = info.GetDigFilter(1);
  const long limit = smaller(acquiredPoints(info, si), si - 1);
  if (!(delay >= 1.0) || limit <= 0) return 0;
  if (delay >= static_cast<double>(limit)) return limit;
  return static_cast<long>(delay);
}

void copyPoints(float* to, const float* from, long n) {
  if (n > 0) std::memmove(to, from, static_cast<std::size_t>(n) * sizeof(float));
}

void zeroPoints(float* x, long n) {
  if (n > 0) std::memset(x, 0, static_cast<std::size_t>(n) * sizeof(float));
}

// Negates samples 1 and 2 of every four of n real samples: the samples are
// multiplied by +1, -1, -1, +1 in turn.
void modulate(float* x, long n) {
  for (long k = 0; k < n; k += 4) {
    if (k + 1 < n) x[k + 1] = -x[k + 1];
    if (k + 2 < n) x[k + 2] = -x[k + 2];
  }
}

int notPowerOfTwo() {
  return CVErrMess(ThisModule(), CVTEXT(kTextCannotPerformFFT), CVTEXT(kTextSizeNotPowerOfTwo),
                   kOwnTexts);
}

}  // namespace

// ---- dispatch ---------------------------------------------------------------------

int Spectrum::Transform(unsigned type) {
  if (!(flags & SPF_PRESENT) || info.GetSI(1) <= 0) return static_cast<int>(type);
  switch (type) {
    case kTypeFFT:
      return FFT();
    case kTypeRealFT:
      return RealFT();
    case kTypeHilbert:
      return Hilbert();
    case kTypeMakeComplex:
      return MakeComplex();
    default:
      return static_cast<int>(type);
  }
}

// ---- Fourier transform ------------------------------------------------------------------

int Spectrum::FFT() {
  if (!re || !im || !(flags & SPF_COMPLEX)) {
    flags |= SPF_STALE;
    return 1;
  }
  if (info.GetDimension() != 1) return 0;
  return (flags & SPF_FID) ? ForwardFFT() : InverseFFT();
}

int Spectrum::ForwardFFT() {
  const long size = nextPow2(info.GetSI(1));
  if (size <= 0 || SetSI(1, size) != 0) return 0;
  const long si = count;

  // The start of the FID: the first point counts half without a digital
  // filter; with one, the group delay goes to the end.
  if (info.GetDigDecim(1) < 2) {
    re[0] *= 0.5f;
    im[0] *= 0.5f;
  } else if (const long n = groupDelay(info, si)) {
    Spectrum delay;
    if (!delay.Init(1, n, GetSF(), GetF1(), GetF2())) return 0;
    const long td = acquiredPoints(info, si);
    for (float* x : {re, im}) {
      float* kept = x == re ? delay.re : delay.im;
      copyPoints(kept, x, n);
      copyPoints(x, x + n, td - n);
      const long vacated = td - n > 0 ? td - n : 0;
      zeroPoints(x + vacated, smaller(td, si - n) - vacated);
      copyPoints(x + si - n, kept, n);
    }
  }

  if (flags & SPF_SEQUENTIAL) return SeqFFT();

  if (!::FFT(re, im, static_cast<int>(si), 1)) return 0;
  Order(re, im, static_cast<int>(si));

  if ((flags & SPF_HALFSPEC) && si >= 2) {
    const long half = si / 2;
    copyPoints(re, re + half, half);
    copyPoints(im, im + half, half);
    if (SetSI(1, half) != 0) return 0;
  }
  flags &= ~(SPF_HALFSPEC | SPF_FID);
  flags |= SPF_STALE;
  return 1;
}

int Spectrum::InverseFFT() {
  const long si = info.GetSI(1);
  if (!isPow2(si)) return notPowerOfTwo();
  if (count != si) return 0;
  if (flags & SPF_SEQUENTIAL) return SeqFFT();

  const bool filter = info.GetDigDecim(1) >= 2;
  const long n = filter ? groupDelay(info, si) : 0;
  Spectrum delay;
  if (n > 0 && !delay.Init(1, n, GetSF(), GetF1(), GetF2())) return 0;

  Order(re, im, static_cast<int>(si));
  if (!::FFT(re, im, static_cast<int>(si), -1)) return 0;
  flags |= SPF_FID;

  if (!filter) {
    re[0] *= 2.0f;
    im[0] *= 2.0f;
  } else if (n > 0) {
    // Undoes the move of the forward transform.
    for (float* x : {re, im}) {
      float* kept = x == re ? delay.re : delay.im;
      copyPoints(kept, x + si - n, n);
      copyPoints(x + n, x, si - n);
      copyPoints(x, kept, n);
    }
  }

  const float scale = static_cast<float>(si);
  for (long i = 0; i < si; ++i) {
    re[i] /= scale;
    im[i] /= scale;
  }
  flags |= SPF_STALE;
  return 1;
}

// The n complex points are 2n real samples taken one after the other: real
// part at t, imaginary part at t + DW / 2.
int Spectrum::SeqFFT() {
  const long n = info.GetSI(1);
  if (n <= 0 || n > 0x3FFFFFFFL || SetSI(1, 2 * n) != 0) return 0;
  const long m = 2 * n;

  if (flags & SPF_FID) {
    // Interleave: re[2j] = re[j], re[2j + 1] = im[j], from the end down.
    for (long j = n - 1; j >= 1; --j) {
      re[2 * j + 1] = im[j];
      re[2 * j] = re[j];
    }
    re[1] = im[0];
    modulate(re, m);
    zeroPoints(im, m);
    if (!::FFT(re, im, static_cast<int>(m), 1)) return 0;
    // The upper half of the real samples' transform.
    copyPoints(re, re + n, n);
    copyPoints(im, im + n, n);
    if (SetSI(1, n) != 0) return 0;
    flags &= ~SPF_FID;
    flags |= SPF_STALE;
    return 1;
  }

  // The transform of real samples is its own conjugate mirror,
  // X[m - k] = conj(X[k]): rebuild the lower half from the upper one.
  copyPoints(re + n, re, n);
  copyPoints(im + n, im, n);
  for (long k = 0; k + 1 < n; ++k) {
    re[n - 1 - k] = re[n + 1 + k];
    im[n - 1 - k] = -im[n + 1 + k];
  }
  re[0] = 0.0f;
  im[0] = 0.0f;
  if (!::FFT(re, im, static_cast<int>(m), -1)) return 0;
  modulate(re, m);
  for (long j = n - 1; j >= 0; --j) im[j] = re[2 * j + 1];
  for (long j = 0; j < n; ++j) re[j] = re[2 * j];
  if (SetSI(1, n) != 0) return 0;
  const float scale = static_cast<float>(m);
  for (long i = 0; i < n; ++i) {
    re[i] /= scale;
    im[i] /= scale;
  }
  re[0] *= 2.0f;
  im[0] *= 2.0f;
  flags |= SPF_FID | SPF_STALE;
  return 1;
}

int Spectrum::RealFT() {
  const long si = info.GetSI(1);
  if (info.GetDimension() != 1) return 0;
  if (!isPow2(si)) return notPowerOfTwo();
  if (!re || !im || count != si) return 0;
  if (!RealFFT(re, im, static_cast<int>(si), -1)) return 0;
  flags |= SPF_FID;
  re[0] *= 2.0f;
  im[0] *= 2.0f;
  flags |= SPF_STALE;
  return 1;
}

// ---- Hilbert transform ------------------------------------------------------------------

// H(x): the spectrum of x times -i sgn(k), so that cos becomes sin and an
// absorption line its dispersion line.
int Spectrum::Hilbert() {
  if (!re || im || info.GetDimension() != 1) return 0;
  const long size = nextPow2(info.GetSI(1));
  if (size <= 0 || SetSI(1, size) != 0) return 0;
  const int n = static_cast<int>(count);
  flags &= ~SPF_FID;
  if (!::FFT(re, im, n, -1)) return 0;
  for (int i = 0; i < n / 2; ++i) {
    re[i] = -re[i];
    im[i] = -im[i];
  }
  ::FFT(re, im, n, 1);
  const float scale = static_cast<float>(n);
  for (int j = 0; j < n; ++j) re[j] = -im[j] / scale;
  SetSI(0, n);
  flags |= SPF_PRESENT | SPF_STALE;
  return 1;
}

int Spectrum::MakeComplex() {
  if (!re || info.GetDimension() != 1) return 0;
  if (!im) {
    const long size = nextPow2(info.GetSI(1));
    if (size <= 0 || SetSI(1, size) != 0) return 0;
  }
  const long si = Addressable(1);
  Spectrum partner;
  if (!partner.Init(0, si, GetSF(), GetF1(), GetF2())) return 0;
  copyPoints(partner.re, re, si);
  if (!partner.Hilbert()) return 0;
  copyPoints(im, partner.re, si);
  flags |= SPF_PRESENT | SPF_STALE | SPF_COMPLEX;
  return 1;
}

// ---- magnitude, zero filling, derivative ---------------------------------------------------

int Spectrum::Magnitude() {
  if (info.GetSI(1) == 0 || !re || !im || !(flags & SPF_PRESENT) || (flags & SPF_FID) ||
      info.GetDimension() != 1)
    return 0;
  const long n = Addressable(1);
  for (long i = 0; i < n; ++i) {
    // |x| = sqrt(re^2 + im^2), each square rounded to a float.
    const float a = re[i] * re[i];
    const float b = im[i] * im[i];
    re[i] = std::sqrt(a + b);
    im[i] = re[i];
  }
  flags |= SPF_STALE;
  return 1;
}

int Spectrum::ZeroSpec(long from) {
  if (from < 0) return 0;
  const long n = Addressable(1);
  if (from < n) {
    if (re) zeroPoints(re + from, n - from);
    if (im) zeroPoints(im + from, n - from);
  }
  return 1;
}

int Spectrum::ZeroFill(HWND owner, QVHELPINFO* help) {
  const long si = info.GetSI(1);
  if (!(flags & SPF_PRESENT) || (!re && !im) || si == 0 || !(flags & SPF_COMPLEX) ||
      !(flags & SPF_FID) || info.GetDimension() != 1)
    return 0;
  const long heldTD = acquiredPoints(info, si);
  long newSI = si, newTD = heldTD;
  if (!vt::askZeroFill(owner, help, &newSI, &newTD)) return 0;
  if (newTD < 1 || newTD > heldTD || newSI < newTD) return 0;
  if (SetSI(1, newSI) != 0) return 0;
  SetTD(newTD);
  ZeroSpec(newTD);
  flags |= SPF_STALE;
  return 1;
}

int Spectrum::Derivative(unsigned order) {
  if (!(flags & SPF_PRESENT) || info.GetSI(1) == 0 || !re || info.GetDimension() != 1) return 0;
  if (!::Derivative(re, static_cast<int>(Addressable(1)), static_cast<int>(order))) return 0;
  flags |= SPF_STALE;
  return 1;
}

// ---- DC offset --------------------------------------------------------------------------------

float Spectrum::DCCalcOffset(int part, long from) {
  if (!(flags & SPF_PRESENT) || !(flags & SPF_FID) || info.GetDimension() != 1) return 0.0f;
  const float* x = part == 1 ? re : part == 2 ? im : nullptr;
  if (!x) return 0.0f;
  const long td = acquiredPoints(info, Addressable(1));
  if (from < 0 || from >= td) return 0.0f;
  float sum = 0.0f;
  for (long i = from; i < td; ++i) sum += x[i];
  return sum / static_cast<float>(td - from);
}

int Spectrum::DCOffsetCorrect(float reOffset, float imOffset) {
  if (!(flags & SPF_PRESENT) || !(flags & SPF_FID) || !re || info.GetDimension() != 1) return 0;
  const long si = Addressable(1);
  const long td = acquiredPoints(info, si);
  for (long i = groupDelay(info, si); i < td; ++i) {
    re[i] -= reOffset;
    if (im) im[i] -= imOffset;
  }
  flags |= SPF_STALE;
  return 1;
}
