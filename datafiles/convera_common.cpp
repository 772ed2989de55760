// Pieces shared by Convera's readers.

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "datafiles/convera_internal.h"
#include "winutil/platform/module_entry.h"

namespace cv {

std::string text(int id) {
  char buf[1024];
  // The text is copied into a 1024-byte area; when the loader reports no characters or a failure,
  // the result is the empty string.
  if (plat::loadString(ThisModule(), static_cast<UINT>(id), buf, sizeof buf) <= 0) return {};
  return buf;
}

int report(int context, int status) {
  // Statuses 256 to 258 and 4096 and above have their texts in Winkit's table, so the flags send
  // the report there; all other statuses are Convera messages.
  bool common = (status >= kInvalidArgument && status <= kNoMemory) || status >= kSystemErrorBase;
  return CVErrMess(ThisModule(), CVTEXT(context), CVTEXT(status),
                   common ? (CVE_WINKIT | CVE_CALLER_CONTEXT) : 0);
}

int systemStatus() {
  DWORD error = plat::lastError();
  if (error == plat::kErrNotEnoughMemory) return kNoMemory;
  // A failure with no last error set is reported as 118.
  if (error == plat::kErrNone) return kPrematureEnd;  // no cause known
  // For example, system error 5 becomes status 4101, which report() then treats as a Winkit text.
  return kSystemErrorBase + static_cast<int>(error);
}

bool usablePath(const char* path) {
  if (!plat::isReadable(path, 1)) return false;
  // The path is accepted only if its terminator lies within the first MAX_PATH characters.
  for (int i = 0; i < MAX_PATH; ++i)
    if (path[i] == 0) return true;
  return false;
}

bool asFloat(double v, float* out) {
  // The negated comparison also rejects NaN, because any comparison with NaN is false.
  if (!(std::fabs(v) <= FLT_MAX)) return false;
  *out = static_cast<float>(v);
  return true;
}

std::size_t nameStart(const std::string& path) {
  std::size_t cut = path.find_last_of("\\/");
  if (cut != std::string::npos) return cut + 1;
  // A drive without a folder, "C:x.1r": the name follows the colon.
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     std::isalpha(static_cast<unsigned char>(path[0]));
  // "C:x.1r" gives 2, "x.1r" gives 0 and "C:\d\x.1r" gives 5.
  return drive ? 2 : 0;
}

std::string folderOf(const std::string& path) { return path.substr(0, nameStart(path)); }

std::string nameOf(const std::string& path) { return path.substr(nameStart(path)); }

char separatorOf(const std::string& path) {
  // A path that mixes both separators counts as using "\".
  return path.find('\\') == std::string::npos && path.find('/') != std::string::npos ? '/' : '\\';
}

std::string inFolder(const std::string& folder, const char* name) {
  std::string direct = folder + name;
  char found[2 * MAX_PATH];
  std::string dir = folder;
  // One trailing separator is dropped, except from a folder that is only "\" or "/"; an empty
  // folder searches ".".
  if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/') && dir.size() > 1) dir.pop_back();
  if (dir.empty()) dir = ".";
  if (plat::findNoCase(dir.c_str(), name, found, sizeof found)) {
    // Keep the caller's spelling of the folder; take the name as on disk.
    std::string f = found;
    // The result keeps the folder exactly as given and appends only the name part of the match, so
    // the match's own folder spelling is never used.
    return folder + f.substr(nameStart(f));
  }
  return direct;
}

HANDLE openRead(const std::string& path) {
  return plat::openFile(path.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                        plat::Disposition::OpenExisting);
}

bool canOpen(const std::string& path) {
  plat::File f(openRead(path));
  return f.ok();
}

void swapWords(void* words, long count) {
  auto* b = static_cast<unsigned char*>(words);
  // Bytes 0 and 3 trade places, then bytes 1 and 2, which turns each 4-byte word around in place.
  for (long i = 0; i < count; ++i, b += 4) {
    unsigned char t0 = b[0], t1 = b[1];
    b[0] = b[3];
    b[1] = b[2];
    b[2] = t1;
    b[3] = t0;
  }
}

namespace {

void integersToFloats(float* values, long count) {
  for (long i = 0; i < count; ++i) {
    std::int32_t v;
    // The float slot holds a raw 32-bit integer, so memcpy reads its bits as an int32; the stored
    // integer 5 becomes 5.0f.
    std::memcpy(&v, &values[i], 4);
    values[i] = static_cast<float>(v);
  }
}

bool anyNaN(const float* values, long count) {
  for (long i = 0; i < count; ++i)
    if (std::isnan(values[i])) return true;
  return false;
}

}  // namespace

// Words converted from integers cannot be undefined; words stored as floats
// can, and are checked too (the format never stores an undefined value).
int convertWords(SPECINFO* info, float* real, float* imag, long count, const char* path) {
  unsigned mode = info->GetAQMode(1);
  if (!(mode & AQ_FLOATDATA)) {
    unsigned flag = (info->GetDataFormat() & DF_FID) ? AQ_BIGENDIAN_ACQ : AQ_BIGENDIAN_PROC;
    for (float* b : {real, imag}) {
      if (!b) continue;
      // The bytes have to be swapped before the integer conversion, since the conversion reads
      // them in host order.
      if (mode & flag) swapWords(b, count);
      integersToFloats(b, count);
    }
  } else {
    long si = info->GetSI(1);
    // Only the first SI(1) values are checked, capped at the buffer's count.
    if (si > count) si = count;
    for (float* b : {real, imag})
      if (b && anyNaN(b, si)) return kNaN;
  }
  info->SetModTime(GetTimeLastModified(path));
  return kOk;
}

int readWords(HANDLE file, float* to, long count) {
  constexpr long kChunk = 16384;
  while (count > 0) {
    // For 20000 words there are two reads, of 16384 and then 3616 words.
    long n = count < kChunk ? count : kChunk;
    DWORD want = static_cast<DWORD>(n) * 4, got = 0;
    if (!plat::readFile(file, to, want, &got)) return systemStatus();
    if (got != want) return kPrematureEnd;
    to += n;
    count -= n;
  }
  return kOk;
}

bool backsSizes(std::uint64_t words, long si1, long si2) {
  const auto columns = static_cast<std::uint64_t>(si1), rows = static_cast<std::uint64_t>(si2);
  if (columns == 0 || rows == 0) return true;
  const std::uint64_t limit = words * kZeroFillLimit;
  // Dividing the limit avoids overflowing columns*rows. With 1000 words the limit is 64000, so 256
  // by 250 passes and 256 by 251 fails. A negative size becomes a huge unsigned value.
  return columns <= limit && rows <= limit / columns;
}

}  // namespace cv
