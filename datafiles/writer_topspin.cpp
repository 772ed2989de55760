// The writer of TopSpin / XWinNMR directory trees. For the output path
// D\N.E the experiment number x and the processing number p come from the
// first six characters of N (x from characters 1 to 3, p from 4 to 6, each
// 1 when N is shorter or the part is no number); the tree is
// D\x\fid (an FID) or D\x\pdata\p\1r and 1i (a spectrum), with the
// parameter files D\x\acqus, its copy acqu, D\x\pdata\p\procs, its copy
// proc, and the output settings outd. The data are 32-bit little-endian
// integers, declared as such in acqus (AQ_mod 1, BYTORDA 0).
//
// Decisions of this implementation:
// - Values that are not integers are not cut to integers: the data are
//   divided by the power of two that brings the largest magnitude just
//   below 2^31 and rounded, and the exponent is written as NC_proc (NC for
//   an FID), whose factor 2^NC_proc the reader applies again. Data that are
//   integers within the range of a word keep exponent 0 and the words of
//   the truncation as always (writer_files.cpp has the details), so values
//   between -1 and 1 are no longer written as zeros.
// - acqus is written once with AQ_mod 1 in place of the record's mode,
//   which gives the bytes of the file rewritten afterwards, without a moment
//   in which acqus declares the integers to be floats.
// - The files of a save are put in place together once all are complete
//   (see writer_files.cpp): a failed save leaves the tree it would have
//   replaced as it was; directories that it created stay.
// - A failed write of a data file is reported ("Cannot write spectrum!"
//   with "Disk full?") instead of failing silently; 1i that cannot be
//   created is reported with "Error creating imaginary part!", not as the
//   real part.
// - The copies acqu and proc are written from the texts of acqus and procs
//   rather than copied back from the disk; a failure to create or place one
//   is reported as "Cannot write spectrum!" with "Error creating parameter
//   files!" (a failed write with "Disk full?") and the save fails, like
//   one of outd.
// - A path that names a file where a directory of the tree should be is
//   reported as "Cannot create subdirectory!".
// - Arguments are checked as the WinNMR writer checks them, and an FID has
//   TD(1) complex points when TD(1) lies within 1 to SI(1), else SI(1).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/writer_internal.h"

namespace cv {

namespace {

// Companion types of MakeFileName whose names replace the file name.
enum : unsigned {
  kNameFid = 20,
  kNameAcqus = 21,
  kNameProcs = 23,
  kName1r = 24,
  kName1i = 25,
};

std::string named(const std::string& folder, unsigned type) {
  return folder + text(kTextCompanionBase + static_cast<int>(type));
}

// The decimal number at the start of `part` (blanks and a sign allowed), or
// `otherwise` when it has none.
long numberIn(const std::string& part, long otherwise) {
  const char* s = part.c_str();
  char* end = nullptr;
  long v = std::strtol(s, &end, 10);
  return end == s ? otherwise : v;
}

// The directory `path`, made when it is missing: false after reporting
// "Cannot create subdirectory!" when it cannot be had.
bool makeDirectory(const std::string& path) {
  if (plat::ops().createDirectory(path.c_str())) return true;
  if (plat::lastError() == plat::kErrAlreadyExists) {
    DWORD attributes = plat::ops().fileAttributes(path.c_str());
    if (attributes != plat::kAttrInvalid && (attributes & plat::kAttrDirectory)) return true;
  }
  report(kCtxCannotWriteSpectrum, kCannotCreateSubdirectory);
  return false;
}

// Writes the words of `n` values of `a` (interleaved with those of `b` when
// it is given) under `scale`.
bool writeWords(OutputSet& set, const std::string& target, const float* a, const float* b, long n,
                const IntegerScale& scale, int createReason) {
  DataFile f(set, target, createReason);
  if (!f.created()) return false;
  constexpr long kChunk = 16384;
  const int step = b ? 2 : 1;
  std::vector<std::int32_t> words(static_cast<std::size_t>(kChunk) * step);
  for (long at = 0; at < n; at += kChunk) {
    long m = n - at < kChunk ? n - at : kChunk;
    toWords(a + at, b ? b + at : nullptr, m, scale, words.data());
    if (!f.write(words.data(), static_cast<std::size_t>(m) * step * sizeof(std::int32_t)))
      return false;
  }
  return f.finish();
}

}  // namespace

int NMRSaveTopSpin(const char* path, SPECINFO* info, float* real, float* imag) {
  const bool readable = plat::isReadable(info, sizeof *info) != FALSE;
  const bool fid = readable && (info->GetDataFormat() & DF_FID);
  const long n = !readable ? 0 : fid ? fidPoints(*info) : info->GetSI(1);
  if (int refused = checkArguments(path, info, real, imag, n, fid))
    return report(kCtxCannotWriteSpectrum, refused);

  const std::string output = path;
  const char sep = separatorOf(output);
  std::string name = nameOf(output);
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  long experiment = 1, processing = 1;
  if (name.size() >= 6) {
    experiment = numberIn(name.substr(0, 3), 1);
    processing = numberIn(name.substr(3, 3), 1);
  }
  const std::string expDir = folderOf(output) + std::to_string(experiment);
  const std::string pdata = expDir + sep + text(kNamePdata);
  const std::string procDir = pdata + sep + std::to_string(processing);
  for (const std::string* d : {&expDir, &pdata, &procDir})
    if (!makeDirectory(*d)) return 0;
  const std::string exp = expDir + sep, proc = procDir + sep;

  const float* second = fid ? imag : imag ? imag : real;
  const IntegerScale scale = chooseScale(real, n, second == real ? nullptr : second, n);
  OutputSet set;
  if (fid) {
    if (!writeWords(set, named(exp, kNameFid), real, imag, n, scale, kErrorCreatingRealPart))
      return 0;
  } else {
    if (!writeWords(set, named(proc, kName1r), real, nullptr, n, scale, kErrorCreatingRealPart) ||
        !writeWords(set, named(proc, kName1i), second, nullptr, n, scale, kErrorCreatingImagPart))
      return 0;
  }

  const std::string acqus = acquisitionText(*info, {1, fid ? scale.exponent : 0, n});
  if (!writeParameterFile(set, named(exp, kNameAcqus), acqus, kCtxCannotCreateAqs))
    return report(kCtxCannotWriteSpectrum, kErrorCreatingParameterFiles);
  if (!writeParameterFile(set, exp + text(kNameAcqu), acqus, kCtxCannotWriteSpectrum)) return 0;

  const std::string procs = processingText(*info, {1, fid ? 0 : scale.exponent, n});
  if (!writeParameterFile(set, named(proc, kNameProcs), procs, kCtxCannotCreateFqs))
    return report(kCtxCannotWriteSpectrum, kErrorCreatingParameterFiles);
  if (!writeParameterFile(set, proc + text(kNameProc), procs, kCtxCannotWriteSpectrum)) return 0;

  std::string outd;
  for (int block = 0; block < 4; ++block) outd += text(kTextOutdBlock1 + block);
  if (!writeParameterFile(set, proc + text(kNameOutd), outd, kCtxCannotWriteSpectrum)) return 0;
  return set.commit() ? 1 : 0;
}

}  // namespace cv
