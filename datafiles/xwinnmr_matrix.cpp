// The whole matrix of 2D processed XWinNMR / TopSpin data (2rr, 2ii, rr,
// ii ...): the file holds the matrix in submatrices of XDIM(2) rows by
// XDIM(1) columns, one submatrix after the other with the columns' blocks
// running fastest; each submatrix holds its rows one after the other. The
// reader puts them back into rows of the whole matrix.
//
// Decisions of this implementation:
// - The parameters come from NMRGetParXWinNMR (or NMRGetParameters): SI and
//   XDIM of procs (dimension 1, F2, the columns) and proc2s (dimension 2,
//   F1, the rows). The first row of the matrix is the first row of the file:
//   the row at the high-frequency limit F1 of dimension 2, as the first
//   column is at F1 of dimension 1.
// - The named file is read, whichever part of the data it is; the one-row
//   reader (NMRReadXWinNMR) stays as it was.
// - Values are converted as the one-row reader converts them (32-bit
//   integers in the byte order of BYTORDP, IEEE floats when AQ_FLOATDATA is
//   set, 64-bit floats for DTYPP 2) and then multiplied by the scale factor
//   2^NC_proc, so the matrix holds what loading the spectrum gives; the
//   caller does not apply GetNC(2) again.
// - Refused: a data set that is not 2D processed data (1151); an XDIM of
//   either dimension that is 0, negative, larger than SI or does not divide
//   SI (1152); SI of 0 or below, or a matrix of more than 2^28 points
//   (115); a buffer of fewer than SI(1) x SI(2) floats or one that cannot be
//   written (132); a file that holds fewer bytes than the matrix (118; the
//   one-row reader accepts sizes that processing zero-filled beyond the
//   file, the whole matrix cannot be had from such a file); a value that is
//   not a number, or a 64-bit value that a float cannot hold (126). Nothing
//   is written past the caller's buffer, and the work area holds about a
//   megabyte of the file (whole rows of a submatrix), however large the
//   submatrices are.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "datafiles/convera.h"
#include "datafiles/convera_internal.h"
#include "datafiles/xwinnmr_internal.h"
#include "winutil/platform/platform.h"

namespace {

constexpr long kMaxMatrixPoints = 0x10000000L;  // 2^28 points, 1 GiB of floats
constexpr std::size_t kReadBytes = 1u << 20;    // bytes of the file per read, about
constexpr unsigned kAqDoubleProc = cv::kXwAqDoubleProc;

// One word of the file as a float: false when it is no number a float holds.
bool decode(const unsigned char* w, unsigned bytes, bool bigEndian, bool floatData, float* out) {
  if (bytes == 8) {
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(w[bigEndian ? 7 - i : i]) << (8 * i);
    double d;
    std::memcpy(&d, &u, sizeof d);
    return cv::asFloat(d, out) && std::isfinite(*out);
  }
  if (floatData) {
    std::memcpy(out, w, 4);  // IEEE floats are taken as they are
    return !std::isnan(*out);
  }
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(w[bigEndian ? 3 - i : i]) << (8 * i);
  std::int32_t v;
  std::memcpy(&v, &u, sizeof v);
  *out = static_cast<float>(v);
  return true;
}

// A submatrix size that splits `si` points into whole blocks.
bool usableBlock(long xdim, long si) { return xdim > 0 && xdim <= si && si % xdim == 0; }

}  // namespace

int NMRReadXWinNMRMatrix(const char* path, SPECINFO* info, float* matrix, long count) {
  if (!info || !plat::isWritable(info, sizeof *info) || !cv::usablePath(path))
    return cv::kInvalidArgument;
  unsigned type = info->GetDataFormat();
  if (info->GetDimension() < 2 || !(type & DF_2D) || !(type & DF_SPECTRUM) || (type & DF_UNKNOWN))
    return cv::kXwNot2D;
  const long si1 = info->GetSI(1), si2 = info->GetSI(2);
  if (si1 <= 0 || si2 <= 0 || si1 > kMaxMatrixPoints / si2) return cv::kBadSI;
  const long x1 = info->GetXDIM(1), x2 = info->GetXDIM(2);
  if (!usableBlock(x1, si1) || !usableBlock(x2, si2)) return cv::kXwBadXDIM;
  const long total = si1 * si2;
  if (!matrix || count < total || !plat::isWritable(matrix, static_cast<std::size_t>(total) * 4))
    return cv::kBadRealPointer;

  const unsigned mode = info->GetAQMode(1);
  const unsigned bytes = (mode & kAqDoubleProc) ? 8u : 4u;
  const bool bigEndian = (mode & AQ_BIGENDIAN_PROC) != 0;
  const bool floatData = bytes == 4 && (mode & AQ_FLOATDATA) != 0;

  plat::File f(cv::openRead(path));
  if (!f.ok()) return cv::kNoIntensityFile;
  std::uint64_t size = 0;
  if (!plat::fileSize(f.get(), &size)) return cv::systemStatus();
  if (size < static_cast<std::uint64_t>(total) * bytes) return cv::kPrematureEnd;

  // The file's rows of one submatrix after the other, a few of them per
  // read: the work area holds up to about a megabyte of them (at least one
  // row), whatever the size of a submatrix.
  const std::size_t rowBytes = static_cast<std::size_t>(x1) * bytes;
  long perRead = static_cast<long>(kReadBytes / rowBytes);
  if (perRead < 1) perRead = 1;
  if (perRead > x2) perRead = x2;
  plat::WorkArea work(static_cast<std::size_t>(perRead) * rowBytes);
  if (!work) return cv::kNoMemory;
  const auto* raw = reinterpret_cast<const unsigned char*>(work.get());
  const float scale = info->GetNC(2);
  const long blockRows = si2 / x2, blockColumns = si1 / x1;
  for (long br = 0; br < blockRows; ++br) {
    for (long bc = 0; bc < blockColumns; ++bc) {
      for (long r0 = 0; r0 < x2; r0 += perRead) {
        const long rowsNow = x2 - r0 < perRead ? x2 - r0 : perRead;
        const std::size_t want = static_cast<std::size_t>(rowsNow) * rowBytes;
        for (std::size_t have = 0; have < want;) {
          DWORD chunk = want - have > 0x40000000u ? 0x40000000u : static_cast<DWORD>(want - have);
          DWORD got = 0;
          if (!plat::readFile(f.get(), work.get() + have, chunk, &got)) return cv::systemStatus();
          if (got == 0) return cv::kPrematureEnd;
          have += got;
        }
        for (long r = 0; r < rowsNow; ++r) {
          float* row = matrix + (br * x2 + r0 + r) * si1 + bc * x1;
          const unsigned char* from = raw + static_cast<std::size_t>(r) * rowBytes;
          for (long c = 0; c < x1; ++c) {
            float v;
            if (!decode(from + static_cast<std::size_t>(c) * bytes, bytes, bigEndian, floatData, &v))
              return cv::kNaN;
            row[c] = scale != 1.0f ? v * scale : v;
          }
        }
      }
    }
  }
  f.reset();
  info->SetModTime(GetTimeLastModified(path));
  return cv::kOk;
}

int NMRReadMatrix(const char* path, SPECINFO* info, float* matrix, long count) {
  if (!cv::usablePath(path) || !info || !plat::isWritable(info, sizeof *info)) {
    cv::report(cv::kCtxReadSpectrum, cv::kInvalidPointer);
    return 0;
  }
  int status = cv::kIllegalFormat, context = cv::kCtxReadSpectrum;
  if (info->GetFormat() == FF_XWINNMR) {
    status = NMRReadXWinNMRMatrix(path, info, matrix, count);
    context = cv::kCtxReadXWinNMR;
  }
  if (status != cv::kOk) return cv::report(context, status);
  return 1;
}
