// Saving a spectrum object through Convera's writers.

#include "datafiles/convera.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/module_entry.h"
#include "winutil/winkit.h"

namespace {

// Viewtrace's message table, and the reason from Winkit's.
constexpr int kTextErrorWritingSpectrum = 20;
constexpr int kWinkitTextCopyFailed = 17;

}  // namespace

int Spectrum::WriteNMRSpectrum(HWND /*owner*/, char* path, outfile kind, QVHELPINFO* /*settings*/) {
  if (flags & SPF_STALE) DetMinMax();
  info.SetDataFormat((flags & SPF_FID) ? DF_FID : DF_SPECTRUM);
  // 193: simultaneous acquisition, intensities stored as floats.
  info.SetAQMode(1u | AQ_FLOATDATA | AQ_FLOATDATA2, 1);
  if (NMRSaveSpectrum(path, kind, &info, re, im)) return 1;
  CVErrMess(ThisModule(), CVTEXT(kTextErrorWritingSpectrum), CVTEXT(kWinkitTextCopyFailed),
            CVE_WINKIT | CVE_CALLER_CONTEXT);
  return 0;
}
