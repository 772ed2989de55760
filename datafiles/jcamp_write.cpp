// The JCAMP-DX writer: the real part of a one-dimensional spectrum as a
// JCAMP-DX 5.01 NMR SPECTRUM of DATA CLASS XYDATA, its ordinates in the
// (X++(Y..Y)) table compressed as DIFDUP with Y-value checks.
//
// Decisions of this implementation:
// - Abscissas: FIRSTX is F1, the first point; LASTX is the abscissa of the
//   last point, F1 - (SI - 1) (F1 - F2) / SI, as the standard defines it (the
//   record's F2 lies one increment beyond the last point); DELTAX is
//   (LASTX - FIRSTX) / (NPOINTS - 1); XUNITS HZ. The readers that take LASTX
//   for F2 therefore see the axis one increment narrower.
// - XFACTOR is the power of two 2^k with the smallest k, at least that of
//   about a thousandth of a point (|DELTAX| / 1024 or finer), for which the
//   abscissa at the start of each line is an integer within 2^31 - 1. When
//   that bound would cost more than a quarter of a point of resolution (an
//   axis far from 0), the finer factor is kept and the integers grow beyond
//   32 bits (still exact in a double). A power of two, because readers keep
//   XFACTOR in a float: a power of ten would carry a relative error of up
//   to 3e-8, which on an axis far from 0 (5 MHz) is many points. The
//   abscissas are computed from FIRSTX and DELTAX as the file writes them.
// - YFACTOR is the power of two 2^k with the smallest k for which the
//   largest magnitude becomes an integer below 2^31; every ordinate is
//   written as the integer nearest to value / 2^k. Scaling by a power of two
//   is exact both ways, so every value within 2^7 of the largest magnitude
//   (and every value that is a multiple of 2^k) is written exactly, with all
//   24 bits; smaller values keep an absolute error of at most YFACTOR / 2,
//   which is 2^-32 of the largest magnitude. The integers stay within what
//   readers keep in 32 bits (DIF differences may reach 2^32; they are
//   written as digits and summed by the reader). k is at least -149, the
//   smallest float power of two; all-zero data have YFACTOR 1.
// - FIRSTY, MAXY and MINY are actual values, ordinate x YFACTOR, as the
//   decoded data hold them.
// - Each line begins with its abscissa in XFACTOR units, a blank (so that no
//   reader takes a following "E" for an exponent) and the first ordinate in
//   SQZ form; the following ordinates are DIF values, a run of equal
//   differences one DIF value with a DUP count. A line that ends with a DIF
//   value is followed by a line that repeats its last ordinate in SQZ form
//   (the Y-value check), and so the block ends with a line holding only the
//   last point's abscissa and ordinate. No line is longer than 80
//   characters; lines end with CR LF.
// - Numbers in the labelled records are the shortest texts that read back
//   as the same float (FIRSTX, LASTX, the observe frequency) or double
//   (DELTAX, XFACTOR, YFACTOR, FIRSTY, MAXY, MINY).
// - .OBSERVE NUCLEUS is "^" and the record's nucleus label ("^13C"); a record
//   without a nucleus (0) has no such record: no nucleus is invented.
// - The title is the output file's name without its folder, with control
//   characters replaced by blanks.
// - Refused before anything is created, each with its message: a path or
//   record that cannot be read (257), an empty path (256), an FID (1214: a
//   JCAMP-DX FID needs NTUPLES, which the reader refuses), a record
//   that has not exactly one dimension (1215), fewer than two points (115:
//   DELTAX is undefined for one), limits that are not finite or equal (116),
//   no positive spectrometer frequency (117), values that are not finite
//   (126), no real buffer (132). An imaginary buffer is ignored.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafiles/convera_internal.h"
#include "datafiles/output_file.h"

namespace {

using namespace cv;

constexpr char kEol[] = "\r\n";
constexpr std::size_t kLineLimit = 80;
constexpr int kSmallestExponent = -149;  // 2^-149, the smallest float
constexpr int kLargestExponent = 127;    // 2^127, the largest float power of two

// ---- ASDF tokens ------------------------------------------------------------

// The decimal digits of `v` (not negative) into `out`: their number.
std::size_t digits(std::uint64_t v, char* out) {
  char tmp[24];
  std::size_t n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (std::size_t i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
  return n;
}

std::size_t digitCount(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 10) v /= 10, ++n;
  return n;
}

// `v` with its first digit replaced by the pseudo-digit of its sign: SQZ
// ("@", "A"-"I" positive, "a"-"i" negative) or DIF ("%", "J"-"R", "j"-"r").
std::size_t pseudo(std::int64_t v, bool dif, char* out) {
  const bool negative = v < 0;
  const std::uint64_t m = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  std::size_t n = digits(m, out);
  const int d = out[0] - '0';
  if (d == 0) {
    out[0] = dif ? '%' : '@';
  } else {
    out[0] = static_cast<char>((dif ? (negative ? 'j' : 'J') : (negative ? 'a' : 'A')) + d - 1);
  }
  return n;
}

// A DUP count (2 or more): "S"-"Z" for 1-8 and "s" for 9 as the first digit.
std::size_t dup(std::uint64_t count, char* out) {
  std::size_t n = digits(count, out);
  const int d = out[0] - '0';
  out[0] = d == 9 ? 's' : static_cast<char>('S' + d - 1);
  return n;
}

// ---- scales -------------------------------------------------------------------

// The exponent k of YFACTOR = 2^k (see the decisions above).
int yExponent(const float* y, long n) {
  float largest = 0;
  for (long i = 0; i < n; ++i) largest = std::fmax(largest, std::fabs(y[i]));
  if (largest == 0) return 0;
  int e = 0;
  std::frexp(largest, &e);  // largest < 2^e
  const int k = e - 31;
  return k < kSmallestExponent ? kSmallestExponent : k;
}

// The exponent of XFACTOR = 2^k for abscissas from `first` to `last` by
// `delta`.
int xExponent(double first, double last, double delta) {
  const double extent = std::fmax(std::fabs(first), std::fabs(last));
  int e = 0;
  std::frexp(std::fabs(delta), &e);  // |delta| < 2^e
  const int fine = e - 11;           // 2^k <= |delta| / 1024
  int bounded = fine;
  while (bounded < kLargestExponent && extent > 2147483647.0 * std::ldexp(1.0, bounded)) ++bounded;
  // A bound that costs more than a quarter of a point of resolution is
  // given up: the integers then grow beyond 32 bits.
  const int k = std::ldexp(1.0, bounded) <= std::fabs(delta) / 4 ? bounded : fine;
  return k < kSmallestExponent ? kSmallestExponent : k > kLargestExponent ? kLargestExponent : k;
}

// ---- the block -----------------------------------------------------------------

struct Block {
  const float* y;
  long n;
  double inverseYFactor;  // 2^-k
  double firstX, deltaX, xFactor;
  std::int64_t ordinate(long i) const {
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(y[i]) * inverseYFactor));
  }
  std::int64_t abscissa(long i) const {
    return static_cast<std::int64_t>(
        std::nearbyint((firstX + static_cast<double>(i) * deltaX) / xFactor));
  }
};

// Writes the lines of the table; each begins at point `s`, the last point of
// the line before when that one ended with a DIF value.
void writeBlock(OutputFile& out, const Block& b) {
  long s = 0;
  for (;;) {
    char* line = out.room(kLineLimit + 2);
    std::size_t used = 0;
    const std::int64_t x = b.abscissa(s);
    if (x < 0) line[used++] = '-';
    used += digits(x < 0 ? 0 - static_cast<std::uint64_t>(x) : static_cast<std::uint64_t>(x), line + used);
    line[used++] = ' ';
    std::int64_t previous = b.ordinate(s);
    used += pseudo(previous, false, line + used);
    long j = s + 1;
    while (j < b.n) {
      const std::int64_t next = b.ordinate(j);
      const std::int64_t d = next - previous;
      // The run of equal differences from point j.
      long run = 1;
      std::int64_t last = next;
      while (j + run < b.n) {
        const std::int64_t following = b.ordinate(j + run);
        if (following - last != d) break;
        last = following;
        ++run;
      }
      char token[48];
      std::size_t length = pseudo(d, true, token);
      const std::size_t room = kLineLimit - used;
      if (length > room) break;
      long take = run;
      if (take >= 2) {
        // The DUP count takes as many characters as it has digits.
        std::size_t spare = room - length;
        if (spare == 0) {
          take = 1;
        } else if (digitCount(static_cast<std::uint64_t>(take)) > spare) {
          std::uint64_t most = 1;
          for (std::size_t k = 0; k < spare; ++k) most *= 10;
          take = static_cast<long>(most - 1);
        }
        if (take >= 2) length += dup(static_cast<std::uint64_t>(take), token + length);
      }
      std::memcpy(line + used, token, length);
      used += length;
      previous += d * take;
      j += take;
      if (take < run) break;  // the line is full
    }
    line[used++] = '\r';
    line[used++] = '\n';
    out.advance(used);
    if (out.status() != kOk || s == b.n - 1) return;
    s = j - 1;  // a DIF value always fits a line, so j > s + 1 here
  }
}

// ---- checks and labelled records ----------------------------------------------

int check(const char* path, SPECINFO* info, const float* real) {
  if (!usablePath(path) || !info || !plat::isReadable(info, sizeof *info)) return kInvalidPointer;
  if (!*path) return kInvalidArgument;
  if (info->GetDataFormat() & DF_FID) return kWriteFidAsJcamp;
  if (int st = checkSave(path, info, real, 2)) return st;
  const float f1 = info->GetF1(1), f2 = info->GetF2(1);
  if (!std::isfinite(f1) || !std::isfinite(f2) || f1 == f2 || !std::isfinite(f1 - f2)) return kBadLimits;
  if (!allFinite(real, info->GetSI(1))) return kNaN;
  return kOk;
}

void record(OutputFile& out, const char* label, const std::string& value) {
  out.put(std::string("##") + label + (value.empty() ? "=" : "= ") + value + kEol);
}

std::string titleOf(const char* path) {
  std::string name = nameOf(path);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  return name;
}

}  // namespace

int NMRSaveJCAMP(const char* path, SPECINFO* info, float* real, float* /*imag*/) {
  if (int st = check(path, info, real)) return report(kCtxWriteSpectrum, st);
  const long n = info->GetSI(1);
  const float f1 = info->GetF1(1), f2 = info->GetF2(1), sf = info->GetSF(1);
  // The abscissas as the file gives them: FIRSTX and LASTX as written.
  const std::string firstText = shortest(f1);
  const std::string lastText = shortest(static_cast<float>(
      static_cast<double>(f1) -
      static_cast<double>(n - 1) * (static_cast<double>(f1) - static_cast<double>(f2)) / static_cast<double>(n)));
  const double firstX = std::strtod(firstText.c_str(), nullptr);
  const double lastX = std::strtod(lastText.c_str(), nullptr);
  const double deltaX = (lastX - firstX) / static_cast<double>(n - 1);
  if (deltaX == 0 || !std::isfinite(deltaX)) return report(kCtxWriteSpectrum, kBadLimits);

  const double xFactor = std::ldexp(1.0, xExponent(firstX, lastX, deltaX));
  const int ky = yExponent(real, n);
  const Block block{real, n, std::ldexp(1.0, -ky), firstX, deltaX, xFactor};
  const double yFactor = std::ldexp(1.0, ky);
  std::int64_t top = block.ordinate(0), bottom = top;
  for (long i = 1; i < n; ++i) {
    const std::int64_t v = block.ordinate(i);
    if (v > top) top = v;
    if (v < bottom) bottom = v;
  }

  OutputFile out;
  if (int st = out.create(path)) return report(kCtxWriteSpectrum, st);
  record(out, "TITLE", titleOf(path));
  record(out, "JCAMP-DX", "5.01");
  record(out, "DATA TYPE", "NMR SPECTRUM");
  record(out, "DATA CLASS", "XYDATA");
  record(out, "ORIGIN", "Quintar");
  record(out, "OWNER", "PUBLIC DOMAIN");
  record(out, ".OBSERVE FREQUENCY", shortest(sf));
  if (info->GetNucleus(1) > 0) record(out, ".OBSERVE NUCLEUS", std::string("^") + info->GetNucleusLabel(1));
  record(out, "XUNITS", "HZ");
  record(out, "YUNITS", "ARBITRARY UNITS");
  record(out, "XFACTOR", shortest(xFactor));
  record(out, "YFACTOR", shortest(yFactor));
  record(out, "FIRSTX", firstText);
  record(out, "LASTX", lastText);
  record(out, "DELTAX", shortest(deltaX));
  record(out, "NPOINTS", std::to_string(n));
  record(out, "FIRSTY", shortest(static_cast<double>(block.ordinate(0)) * yFactor));
  record(out, "MAXY", shortest(static_cast<double>(top) * yFactor));
  record(out, "MINY", shortest(static_cast<double>(bottom) * yFactor));
  record(out, "XYDATA", "(X++(Y..Y))");
  writeBlock(out, block);
  record(out, "END", "");
  if (int st = out.commit()) return report(kCtxWriteSpectrum, st);
  return 1;
}
