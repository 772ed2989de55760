// The writer of the package's own ".dat" text files: SI, SF in MHz, Inc in
// Hz per point, F1 and F2 in Hz, then SI intensities of the real buffer, one
// per line, every line ended by a single line feed.
//
// Decisions of this implementation:
// - Numbers are written with "%f" where its six decimals hold them to the
//   precision of a float, and otherwise with the nine significant digits
//   that give the float back ("%.9g"), which the reader takes too: a
//   processed spectrum scaled to 1e-7 is no longer written as zeros. Files
//   of numbers that "%f" holds are byte for byte as before.
// - The file goes to a side file first and takes the output path's name
//   only when complete (see writer_files.cpp): a failed save leaves the file
//   it would have replaced as it was. Every write is checked; a failed one
//   is reported as "Cannot write spectrum!" with "Disk full?".
// - Arguments are checked as the WinNMR writer checks them; the imaginary
//   buffer is not used.

#include <cstdio>
#include <string>

#include "datafiles/writer_internal.h"

namespace cv {

int NMRSaveQuintar(const char* path, SPECINFO* info, float* real, float* imag) {
  const long n = plat::isReadable(info, sizeof *info) ? info->GetSI(1) : 0;
  if (int refused = checkArguments(path, info, real, imag, n, false))
    return report(kCtxCannotWriteSpectrum, refused);
  const bool any = info->GetDimension() > 0;

  OutputSet set;
  plat::File file(set.create(path, {kCtxCannotWriteSpectrum, kErrorCreatingParameterFiles, false}));
  if (!file.ok()) return report(kCtxCannotWriteSpectrum, kErrorCreatingParameterFiles);

  std::string text;
  constexpr std::size_t kFlush = 1 << 16;
  text.reserve(kFlush + 128);
  char count[32];
  std::snprintf(count, sizeof count, "%u\n", static_cast<unsigned>(n));
  text += count;
  for (float v : {any ? info->GetSF(1) : 0.0f, any ? info->GetInc(1) : 0.0f,
                  any ? info->GetF1(1) : 0.0f, any ? info->GetF2(1) : 0.0f}) {
    appendFloat(text, v);
    text += '\n';
  }
  for (long i = 0; i < n; ++i) {
    appendFloat(text, real[i]);
    text += '\n';
    if (text.size() >= kFlush) {
      if (!writeAll(file.get(), text.data(), text.size()))
        return report(kCtxCannotWriteSpectrum, kDiskFull);
      text.clear();
    }
  }
  if (!writeAll(file.get(), text.data(), text.size()) || !closeWritten(file.release()))
    return report(kCtxCannotWriteSpectrum, kDiskFull);
  return set.commit() ? 1 : 0;
}

}  // namespace cv
