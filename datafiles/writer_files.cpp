// Pieces shared by the writers: the set of output files put in place
// together, the Bruker-style parameter files, the number formats of the text
// files and the integers of TopSpin data files.
//
// Decisions of this implementation:
// - No save writes over a file in place. Every file goes to a side file
//   beside its target (the target's name with ".~new"), and only when all
//   files of the save are complete are they renamed into place; the file
//   each one replaces is renamed aside (".~old") first and removed last. A
//   failure at any step removes the side files and gives every target back
//   its earlier state, so a failed save leaves the data set it would have
//   replaced whole, and leaves no file of its own under a target name
//   (directories that it created stay). A file set aside that cannot be
//   removed after a successful save stays beside its target, and a side or
//   set-aside file left by an interrupted save is replaced by the next one.
// - A target whose side name would not fit in a path (259 characters) is
//   written under its own name, as without side files.
// - Names are resolved without regard to case (by the platform, as Windows
//   does), so a save over a data set whose files are spelled "1R" or
//   "ACQUS" replaces those files; the new files take the writer's spelling.
// - Every write is checked, and so is the close of a written file: a short
//   write is reported as "Disk full?", never taken for a complete file.
// - Parameter files: the acquisition file states NC, the exponent of the
//   scale factor 2^NC of integer FID words, when it is not 0 (TopSpin trees
//   of FIDs whose values are no 32-bit integers); and GRPDLY, the group delay
//   of the digital filter, for filter firmware 20 and above, whose delay no
//   table gives: without it a data set of current TopSpin versions read back
//   would lose its group delay.
// - Numbers of the text formats that "%f" rounds away (anything that six
//   decimals do not hold to the precision of a float, such as a processed
//   spectrum scaled to 1e-7) are written with the nine significant digits
//   that give every float back ("%.9g", exponent form where it is shorter);
//   numbers that "%f" holds keep its text.
// - TopSpin words: data that are integers a 32-bit word holds keep
//   exponent 0 and are truncated as always. Any other data are divided by
//   the power of two that brings the largest magnitude just below 2^31 and
//   rounded to the nearest integer; the exponent goes to NC_proc (NC for an
//   FID), whose factor the reader applies again. The exponent stays within
//   -126 to 127 so that the factor is a normal float. NaN is written as 0 and
//   an infinite value as the integer of its sign farthest from 0; neither
//   takes part in choosing the exponent.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "datafiles/writer_internal.h"

namespace cv {

// ---- output files ----------------------------------------------------------

int reportFailure(const FailureReport& r) {
  report(r.context, r.reason == kSystemReason ? systemWriteStatus() : r.reason);
  if (r.parameterFiles) report(kCtxCannotWriteSpectrum, kErrorCreatingParameterFiles);
  return 0;
}

OutputSet::~OutputSet() {
  if (committed_) return;
  for (const Entry& e : entries_)
    if (e.side != e.target) plat::ops().deleteFile(e.side.c_str());
}

HANDLE OutputSet::create(const std::string& target, const FailureReport& failure) {
  Entry* entry = nullptr;
  for (Entry& e : entries_)
    if (e.target == target) entry = &e;
  if (!entry) {
    Entry e;
    e.target = target;
    e.side = target + text(kSideSuffix);
    e.backup = target + text(kBackupSuffix);
    if (e.side.size() >= MAX_PATH || e.backup.size() >= MAX_PATH) e.side = e.backup = target;
    entries_.push_back(e);
    entry = &entries_.back();
  }
  entry->failure = failure;
  return plat::openFile(entry->side.c_str(), plat::Access::Write, plat::Share::Exclusive,
                        plat::Disposition::CreateAlways);
}

bool OutputSet::commit() {
  plat::Ops& os = plat::ops();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.side == e.target) {
      e.placed = true;
      continue;
    }
    e.hadOld = plat::exists(e.target.c_str()) != FALSE;
    bool ok = true;
    if (e.hadOld) {
      os.deleteFile(e.backup.c_str());  // left by an interrupted save
      ok = os.renameFile(e.target.c_str(), e.backup.c_str()) != FALSE;
      if (!ok) e.hadOld = false;
    }
    if (ok) ok = os.renameFile(e.side.c_str(), e.target.c_str()) != FALSE;
    if (!ok) {
      DWORD error = os.lastError();
      rollBack(i);
      os.setLastError(error);
      reportFailure(e.failure);
      return false;
    }
    e.placed = true;
  }
  committed_ = true;
  for (const Entry& e : entries_)
    if (e.hadOld) os.deleteFile(e.backup.c_str());
  return true;
}

// Gives the targets of entries 0 .. upTo back their earlier state; the
// entry upTo itself is not placed, but its target may have been set aside.
// Side files that remain go with the set.
void OutputSet::rollBack(std::size_t upTo) {
  plat::Ops& os = plat::ops();
  for (std::size_t j = upTo + 1; j-- > 0;) {
    Entry& e = entries_[j];
    if (e.side == e.target) continue;
    if (e.placed) os.deleteFile(e.target.c_str());
    if (e.hadOld) os.renameFile(e.backup.c_str(), e.target.c_str());
    e.placed = e.hadOld = false;
  }
}

DataFile::DataFile(OutputSet& set, const std::string& target, int createReason)
    : file_(set.create(target, {kCtxCannotWriteSpectrum, createReason, false})) {
  if (!file_.ok()) report(kCtxCannotWriteSpectrum, createReason);
}

bool DataFile::write(const void* bytes, std::size_t count) {
  if (writeAll(file_.get(), bytes, count)) return true;
  report(kCtxCannotWriteSpectrum, kDiskFull);
  return false;
}

bool DataFile::finish() {
  if (closeWritten(file_.release())) return true;
  report(kCtxCannotWriteSpectrum, kDiskFull);
  return false;
}

bool writeAll(HANDLE file, const void* bytes, std::size_t count) {
  const auto* p = static_cast<const char*>(bytes);
  while (count > 0) {
    DWORD n = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count), put = 0;
    if (!plat::writeFile(file, p, n, &put)) {
      if (plat::lastError() == plat::kErrNone) plat::setLastError(plat::kErrWriteFault);
      return false;
    }
    if (put != n) {
      plat::setLastError(plat::kErrDiskFull);
      return false;
    }
    p += n;
    count -= n;
  }
  return true;
}

bool closeWritten(HANDLE file) {
  if (plat::closeFile(file)) return true;
  if (plat::lastError() == plat::kErrNone) plat::setLastError(plat::kErrWriteFault);
  return false;
}

int systemWriteStatus() {
  DWORD error = plat::lastError();
  if (error == plat::kErrNone) error = plat::kErrWriteFault;
  return kSystemErrorBase + static_cast<int>(error & 0xFFFF);
}

// ---- parameter files --------------------------------------------------------

namespace {

// Lines of a parameter file, in the formats of writers.rc.
class ParameterText {
 public:
  void fixed(int id) { out_ += text(id); }
  void number(int key, long v) { format(text(kTextLongLine), text(key), v); }
  void real(int key, double v) { format(text(kTextFloatLine), text(key), v); }
  void label(int key, const char* v) {
    char line[128];
    std::snprintf(line, sizeof line, text(kTextLabelLine).c_str(), text(key).c_str(), v);
    out_ += line;
  }
  std::string take() { return std::move(out_); }

 private:
  template <class T>
  void format(const std::string& fmt, const std::string& key, T v) {
    char line[512];
    std::snprintf(line, sizeof line, fmt.c_str(), key.c_str(), v);
    out_ += line;
  }
  std::string out_;
};

void header(ParameterText& t) {
  for (int id : {kTextTitleLine, kTextJcampLine, kTextDatatypeLine, kTextOriginLine, kTextOwnerLine})
    t.fixed(id);
}

// The values of dimension 1, or 0 for a record without one.
struct Dimension1 {
  explicit Dimension1(const SPECINFO& info) {
    if (info.GetDimension() == 0) return;
    si = info.GetSI(1);
    sf = info.GetSF(1);
    f1 = info.GetF1(1);
    f2 = info.GetF2(1);
    decim = info.GetDigDecim(1);
    firmware = info.GetDigFirmware(1);
    groupDelay = info.GetDigFilter(1);
    label = info.GetNucleusLabel(1);
  }
  long si = 0;
  double sf = 0, f1 = 0, f2 = 0, groupDelay = 0;
  unsigned decim = 0, firmware = 0;
  const char* label = "";
};

constexpr unsigned kFirmwareWithGroupDelay = 20;

}  // namespace

std::string acquisitionText(const SPECINFO& info, const ParameterValues& values) {
  const Dimension1 d(info);
  const bool fid = (info.GetDataFormat() & DF_FID) != 0;
  ParameterText t;
  header(t);
  t.number(kKeyAqMod, values.aqMod);
  t.label(kKeyAunm, text(kTextQuintarLabel).c_str());
  t.real(kKeyBf1, d.sf);
  t.number(kKeyBytordA, 0);
  t.number(kKeyDecim, static_cast<long>(d.decim));
  t.number(kKeyDspfvs, static_cast<long>(d.firmware));
  if (d.decim > 1 && d.firmware >= kFirmwareWithGroupDelay) t.real(kKeyGrpdly, d.groupDelay);
  t.label(kKeyInstrum, text(kTextQuintarLabel).c_str());
  if (values.ncExponent != 0) t.number(kKeyNC, values.ncExponent);
  t.label(kKeyNuc1, d.label);
  t.label(kKeyNucleus, d.label);
  t.real(kKeyO1, (d.f1 + d.f2) / 2);
  t.label(kKeyProbhd, text(kTextQuintarLabel).c_str());
  t.label(kKeyPulprog, text(kTextPulseProgram).c_str());
  // The carrier in MHz: the reference plus the centre of the axis.
  t.real(kKeySFO1, d.sf + (d.f1 + d.f2) * 5e-7);
  t.real(kKeySwPpm, (d.f1 - d.f2) / d.sf);
  t.real(kKeySWh, d.f1 - d.f2);
  t.number(kKeyTD, fid ? 2 * values.fidPoints : d.si);
  t.real(kKeyYmaxA, info.GetMax());
  t.real(kKeyYminA, info.GetMin());
  t.fixed(kTextEndLine);
  return t.take();
}

std::string processingText(const SPECINFO& info, const ParameterValues& values) {
  const Dimension1 d(info);
  const bool fid = (info.GetDataFormat() & DF_FID) != 0;
  ParameterText t;
  header(t);
  t.number(kKeyFtMod, 6);
  t.number(kKeyNCproc, values.ncExponent);
  t.real(kKeyOffset, d.f1 / d.sf);  // ppm of the first point
  t.real(kKeySf, d.sf);
  t.number(kKeySI, fid ? 2 * d.si : d.si);
  t.real(kKeySwP, d.f1 - d.f2);
  t.real(kKeyYmaxP, info.GetMax());
  t.real(kKeyYminP, info.GetMin());
  t.fixed(kTextEndLine);
  return t.take();
}

bool writeParameterFile(OutputSet& set, const std::string& target, const std::string& content,
                        int context) {
  const bool own = context == kCtxCannotWriteSpectrum;
  const FailureReport failure = own ? FailureReport{context, kErrorCreatingParameterFiles, false}
                                    : FailureReport{context, kSystemReason, false};
  plat::File file(set.create(target, {failure.context, failure.reason, !own}));
  if (!file.ok()) {
    reportFailure(failure);
    return false;
  }
  bool ok = writeAll(file.get(), content.data(), content.size());
  if (ok) ok = closeWritten(file.release());
  if (!ok) {
    report(context, kDiskFull);
    return false;
  }
  return true;
}

long fidPoints(const SPECINFO& info) {
  long si = info.GetSI(1), td = info.GetTD(1);
  return td > 0 && td <= si ? td : si;
}

int checkArguments(const char* path, const SPECINFO* info, const float* real, const float* imag,
                   long count, bool needImag) {
  if (!usablePath(path) || !plat::isReadable(info, sizeof *info)) return kInvalidPointer;
  if (!path[0]) return kInvalidArgument;
  const std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 1) * sizeof(float);
  if (!real || !plat::isReadable(real, bytes)) return kBadRealPointer;
  if (needImag && (!imag || !plat::isReadable(imag, bytes))) return kBadImagPointer;
  if (imag && !plat::isReadable(imag, bytes)) return kBadImagPointer;
  return kOk;
}

// ---- numbers ------------------------------------------------------------------

bool fixedHolds(float v) {
  double k = std::nearbyint(static_cast<double>(v) * 1e6);
  return static_cast<float>(k / 1e6) == v;
}

void appendFloat(std::string& out, float v) {
  char text[64];
  int n = std::snprintf(text, sizeof text, fixedHolds(v) ? "%f" : "%.9g", static_cast<double>(v));
  if (n > 0) out.append(text, static_cast<std::size_t>(n < static_cast<int>(sizeof text) ? n : sizeof text - 1));
}

// ---- integer data ------------------------------------------------------------------

namespace {

// What the scale needs to know of the values: the largest finite
// magnitude, whether every finite value is an integer a 32-bit word holds,
// and whether any value is not finite.
struct Survey {
  float largest = 0;
  bool integers = true;
  bool finite = true;
};

void survey(const float* v, long n, Survey* s) {
  // Without branches (the magnitudes rise and fall unpredictably), and in
  // four independent lanes, so that each maximum need not wait for the one
  // before it.
  float big[4] = {s->largest, 0, 0, 0};
  int notFinite = 0;
  auto take = [&](float x, float& lane) {
    const float m = std::fabs(x);
    const bool finite = m <= FLT_MAX;  // false for NaN and infinities
    notFinite |= !finite;
    lane = std::max(lane, finite ? m : 0.0f);
  };
  long i = 0;
  for (; i + 4 <= n; i += 4)
    for (int k = 0; k < 4; ++k) take(v[i + k], big[k]);
  for (; i < n; ++i) take(v[i], big[0]);
  const bool finite = notFinite == 0;
  // Data that are not integers show it at once, so this stops early for
  // them and runs through only for the integers that it lets pass.
  for (i = 0; i < n && s->integers; ++i) {
    const float x = v[i];
    if (!(std::fabs(x) <= FLT_MAX)) continue;
    // In range first: only then is the conversion to an integer defined.
    const bool inRange = x >= -2147483648.0f && x < 2147483648.0f;
    s->integers = inRange && static_cast<float>(static_cast<std::int32_t>(x)) == x;
  }
  s->largest = std::max(std::max(big[0], big[1]), std::max(big[2], big[3]));
  s->finite = s->finite && finite;
}

// NaN gives 0, an infinite value the integer of its sign farthest from 0.
std::int32_t nonFinite(float v) {
  if (std::isnan(v)) return 0;
  return v > 0 ? INT32_MAX : INT32_MIN;
}

// v x 2^-e rounded to the nearest integer, ties to even: the product is
// exact in double, and adding and taking away 1.5 x 2^52 leaves it rounded
// in the current (nearest) rounding mode. The scale keeps |v x 2^-e| below
// 2^31.
inline std::int32_t scaledWord(float v, double factor) {
  constexpr double kRound = 6755399441055744.0;  // 1.5 x 2^52
  const double sum = static_cast<double>(v) * factor + kRound;
  return static_cast<std::int32_t>(sum - kRound);
}

inline std::int32_t word(float v, const IntegerScale& scale, double factor) {
  if (!(std::fabs(v) <= FLT_MAX)) return nonFinite(v);
  return scale.truncate ? static_cast<std::int32_t>(v) : scaledWord(v, factor);
}

// The words of `n` finite values, one buffer or two interleaved.
template <bool Truncate>
void finiteWords(const float* a, const float* b, long n, double factor, std::int32_t* out) {
  auto one = [factor](float v) {
    return Truncate ? static_cast<std::int32_t>(v) : scaledWord(v, factor);
  };
  if (b) {
    for (long i = 0; i < n; ++i) {
      out[2 * i] = one(a[i]);
      out[2 * i + 1] = one(b[i]);
    }
  } else {
    for (long i = 0; i < n; ++i) out[i] = one(a[i]);
  }
}

}  // namespace

IntegerScale chooseScale(const float* a, long na, const float* b, long nb) {
  Survey v;
  if (a) survey(a, na, &v);
  if (b) survey(b, nb, &v);
  IntegerScale s;
  s.finite = v.finite;
  if (v.integers) return s;
  int k = 0;
  std::frexp(v.largest, &k);  // largest = m x 2^k, 0.5 <= m < 1
  int e = k - 31;             // largest / 2^e = m x 2^31 < 2^31
  if (e < -126) e = -126;
  if (e > 127) e = 127;
  s.exponent = e;
  s.truncate = false;
  return s;
}

void toWords(const float* a, const float* b, long n, const IntegerScale& scale, std::int32_t* out) {
  const double factor = std::ldexp(1.0, -scale.exponent);
  if (scale.finite) {
    if (scale.truncate) {
      finiteWords<true>(a, b, n, factor, out);
    } else {
      finiteWords<false>(a, b, n, factor, out);
    }
    return;
  }
  for (long i = 0; i < n; ++i) {
    *out++ = word(a[i], scale, factor);
    if (b) *out++ = word(b[i], scale, factor);
  }
}

}  // namespace cv
