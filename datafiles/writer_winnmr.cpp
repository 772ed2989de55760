// The writer of WinNMR file groups: for the output path B.E the text
// parameter files B.aqs and B.fqs (read back as Unix-type WinNMR), their
// join B.dis, and the intensities as 32-bit floats, B.fid for an FID
// (real and imaginary interleaved) or B.1r / B.1i for a spectrum.
//
// Decisions of this implementation:
// - The files of a save are put in place together once all are complete
//   (see writer_files.cpp): a failed save leaves the group it would have
//   replaced as it was. The messages and their order are those of the
//   files written one after the other.
// - B.dis holds the bytes of B.aqs followed by those of B.fqs, written from
//   the texts already made rather than copied back from the disk; a failure
//   to create or place it is reported as "Cannot write spectrum!" with
//   "Error creating parameter files!", a failed write with "Disk full?",
//   and the save fails.
// - A missing or unreadable real buffer is refused with "Invalid pointer for
//   real data!" (132) before anything is written, and an FID without an
//   imaginary buffer with "Invalid pointer for imaginary data!" (133); an
//   unusable path with "Invalid data pointer!" (257), an empty one with
//   "Call with invalid argument!" (256); all under "Cannot write spectrum!".
// - An FID is written with TD(1) complex points when TD(1) lies within 1 to
//   SI(1), else with SI(1): the buffers hold SI(1) points, and a TD of 0 (a
//   synthesized FID) would write no data at all. The TD of B.aqs is twice
//   the points written.
// - Every write is checked; see writer_files.cpp.

#include <cstring>
#include <string>
#include <vector>

#include "datafiles/writer_internal.h"

namespace cv {

namespace {

// Companion types of MakeFileName.
enum : unsigned {
  kNameAqs = 1,
  kNameFqs = 2,
  kNameFid = 3,
  kName1r = 4,
  kName1i = 5,
  kNameDis = 7,
};

std::string companion(const char* path, unsigned type) {
  char out[MAX_PATH];
  MakeFileName(out, path, type);
  return out;
}

bool writeFloats(OutputSet& set, const std::string& target, const float* values, long n,
                 int createReason) {
  DataFile f(set, target, createReason);
  if (!f.created()) return false;
  if (n > 0 && !f.write(values, static_cast<std::size_t>(n) * sizeof(float))) return false;
  return f.finish();
}

bool writeInterleaved(OutputSet& set, const std::string& target, const float* real,
                      const float* imag, long n) {
  DataFile f(set, target, kErrorCreatingRealPart);
  if (!f.created()) return false;
  constexpr long kPairs = 8192;
  std::vector<float> buffer(2 * kPairs);
  for (long at = 0; at < n; at += kPairs) {
    long m = n - at < kPairs ? n - at : kPairs;
    for (long i = 0; i < m; ++i) {
      buffer[2 * i] = real[at + i];
      buffer[2 * i + 1] = imag[at + i];
    }
    if (!f.write(buffer.data(), static_cast<std::size_t>(m) * 2 * sizeof(float))) return false;
  }
  return f.finish();
}

}  // namespace

int NMRSaveWinNMR(const char* path, SPECINFO* info, float* real, float* imag) {
  const bool fid = plat::isReadable(info, sizeof *info) && (info->GetDataFormat() & DF_FID);
  const long n = !plat::isReadable(info, sizeof *info) ? 0 : fid ? fidPoints(*info) : info->GetSI(1);
  if (int refused = checkArguments(path, info, real, imag, n, fid))
    return report(kCtxCannotWriteSpectrum, refused);

  const long aqMod = static_cast<long>(info->GetAQMode(1));
  const std::string aqs = acquisitionText(*info, {aqMod, 0, n});
  const std::string fqs = processingText(*info, {aqMod, 0, n});

  OutputSet set;
  if (!writeParameterFile(set, companion(path, kNameAqs), aqs, kCtxCannotCreateAqs) ||
      !writeParameterFile(set, companion(path, kNameFqs), fqs, kCtxCannotCreateFqs))
    return report(kCtxCannotWriteSpectrum, kErrorCreatingParameterFiles);
  if (!writeParameterFile(set, companion(path, kNameDis), aqs + fqs, kCtxCannotWriteSpectrum))
    return 0;

  if (fid) {
    if (!writeInterleaved(set, companion(path, kNameFid), real, imag, n)) return 0;
  } else {
    const std::string realTarget = imag ? companion(path, kName1r) : std::string(path);
    if (!writeFloats(set, realTarget, real, n, kErrorCreatingRealPart)) return 0;
    if (!writeFloats(set, companion(path, kName1i), imag ? imag : real, n, kErrorCreatingImagPart))
      return 0;
  }
  return set.commit() ? 1 : 0;
}

}  // namespace cv
