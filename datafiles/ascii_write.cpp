// The writer of the WinNMR ASCII export: labelled header lines, then one
// intensity per line, the real part and, after one separating line, the
// imaginary part. It writes what the reader of the export (NMRIsASCIIWinNMR,
// NMRGetParASCIIWinNMR, NMRReadWinNMRASCII) takes back:
//
//   WinNMR ASCII export                    (a title that holds no label)
//   Point Count: n
//   Real Data | Real + Imaginary Data | Processed FID Data
//   Starting Point: 0
//   Ending Point: n - 1
//   spectrum:  First Point: F1 / Last Point: F2 (Hz), Hz/Pt: (F1 - F2) / n,
//              First Point [ppm]: F1 / SF, Last Point [ppm]: F2 / SF
//   FID:       First Point: 0 / Last Point: 2 n Dwell (ms), Dwell (ms),
//              Offset: F1 x SF
//   AQmod, SF (MHz), Decim, Dspfvs
//
// Decisions of this implementation:
// - Every header line that the reader looks for is written, so a file
//   counts as complete: the reader asks for nothing and takes SF, the limits
//   and the acquisition mode from the file. Labels are found anywhere in a
//   line, so no line holds another line's label, and each line is shorter
//   than the reader's 80 characters.
// - An FID's dwell time is Dwell = 1000 / (2 (F1 - F2)) ms, the reader's
//   F1 = 1000 / (4 Dwell); the reader takes F1 = Offset / SF, so Offset is
//   written as F1 x SF to give F1 back. First and Last Point of an FID are
//   the times 0 and 2 n Dwell that detection compares with Dwell.
// - Values are written as the shortest decimal text that reads back as the
//   same float, so a value read back equals the value written. The limits,
//   SF and the derived values are written in the same way (floats as floats,
//   derived values as doubles).
// - The record's SI(1) is the number of points of both kinds: the caller's
//   buffers hold SI(1) values each.
// - A spectrum is written with its imaginary part when an imaginary buffer
//   is given, as "Real + Imaginary Data". An FID needs both buffers (133
//   without the imaginary one): the export of an FID always holds both parts.
// - Refused before anything is created, each with its message: a path or
//   record that cannot be read (257), an empty path (256), a record that
//   has not exactly one dimension (1215), a spectrum of fewer than two
//   points or an FID of none (115: the reader recognises no shorter
//   spectrum), limits that are not finite or where F1 is not above F2 (116:
//   detection needs F1 > F2, the dwell time a positive width), no positive
//   spectrometer frequency (117), values that are not finite (126), no real
//   buffer (132), an FID without an imaginary buffer (133).
// - The digital filter's decimation and firmware are written; its group
//   delay is not (the export has no line for it: the reader looks it up by
//   decimation and firmware).

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "datafiles/convera_internal.h"
#include "datafiles/output_file.h"

namespace {

using namespace cv;

constexpr char kEol[] = "\r\n";

void line(OutputFile& out, const char* label, const std::string& value) {
  out.put(std::string(label) + ": " + value + kEol);
}

// One value per line from `values`; stops early after a failed write.
void putValues(OutputFile& out, const float* values, long count) {
  for (long i = 0; i < count && out.status() == kOk; ++i) {
    char* p = out.room(40);
    std::size_t n = shortest(values[i], p);
    p[n] = '\r';
    p[n + 1] = '\n';
    out.advance(n + 2);
  }
}

int check(const char* path, SPECINFO* info, const float* real, const float* imag) {
  if (!usablePath(path) || !info || !plat::isReadable(info, sizeof *info)) return kInvalidPointer;
  if (!*path) return kInvalidArgument;
  const bool fid = (info->GetDataFormat() & DF_FID) != 0;
  if (int st = checkSave(path, info, real, fid ? 1 : 2)) return st;
  const long n = info->GetSI(1);
  if (fid && (!imag || !plat::isReadable(imag, static_cast<std::size_t>(n) * sizeof(float))))
    return kBadImagPointer;
  if (imag && !plat::isReadable(imag, static_cast<std::size_t>(n) * sizeof(float)))
    return kBadImagPointer;
  const float f1 = info->GetF1(1), f2 = info->GetF2(1);
  if (!std::isfinite(f1) || !std::isfinite(f2) || !(f1 > f2) || !std::isfinite(f1 - f2))
    return kBadLimits;
  if (!allFinite(real, n) || (imag && !allFinite(imag, n))) return kNaN;
  return kOk;
}

void header(OutputFile& out, SPECINFO* info, bool fid, bool complex) {
  const long n = info->GetSI(1);
  const float f1 = info->GetF1(1), f2 = info->GetF2(1), sf = info->GetSF(1);
  const double width = static_cast<double>(f1) - static_cast<double>(f2);
  out.put(std::string("WinNMR ASCII export") + kEol);
  line(out, "Point Count", std::to_string(n));
  out.put(std::string(fid ? "Processed FID Data" : complex ? "Real + Imaginary Data" : "Real Data") + kEol);
  line(out, "Starting Point", "0");
  line(out, "Ending Point", std::to_string(n - 1));
  if (fid) {
    const double dwell = 1000.0 / (2.0 * width);  // ms
    line(out, "First Point", "0");
    line(out, "Last Point", shortest(2.0 * static_cast<double>(n) * dwell));
    line(out, "Dwell", shortest(dwell));
    line(out, "Offset", shortest(static_cast<double>(f1) * static_cast<double>(sf)));
  } else {
    line(out, "First Point", shortest(f1));
    line(out, "Last Point", shortest(f2));
    line(out, "Hz/Pt", shortest(width / static_cast<double>(n)));
    line(out, "First Point [ppm]", shortest(static_cast<double>(f1) / sf));
    line(out, "Last Point [ppm]", shortest(static_cast<double>(f2) / sf));
  }
  line(out, "AQmod", std::to_string(info->GetAQMode(1) & AQ_MODEMASK));
  line(out, "SF", shortest(sf));
  line(out, "Decim", std::to_string(info->GetDigDecim(1)));
  line(out, "Dspfvs", std::to_string(info->GetDigFirmware(1)));
}

}  // namespace

int NMRSaveASCII(const char* path, SPECINFO* info, float* real, float* imag) {
  if (int st = check(path, info, real, imag)) return report(kCtxWriteSpectrum, st);
  const bool fid = (info->GetDataFormat() & DF_FID) != 0;
  const long n = info->GetSI(1);
  OutputFile out;
  if (int st = out.create(path)) return report(kCtxWriteSpectrum, st);
  header(out, info, fid, imag != nullptr);
  putValues(out, real, n);
  if (imag) {
    out.put(std::string("Imaginary Data") + kEol);
    putValues(out, imag, n);
  }
  if (int st = out.commit()) return report(kCtxWriteSpectrum, st);
  return 1;
}
