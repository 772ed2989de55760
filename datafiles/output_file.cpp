// The output file of the spectrum writers: a temporary file beside the
// destination, moved into place when complete.
//
// Decisions of this implementation:
// - The temporary file is the destination's name with "~1" (or the first of
//   "~2" ... "~999" that no file has) appended; it is created with
//   exclusive access and never replaces a file that is there.
// - A destination that is a folder or a read-only file is refused before
//   anything is created, with the system's "Access denied!" (4096 + 5): the
//   save could only replace it by renaming it away.
// - Replacing: the destination is renamed to a free backup name (formed as
//   the temporary name), the temporary file takes the destination's name,
//   and the backup is deleted. When the new file cannot take the name, the
//   backup is renamed back and the temporary file deleted, so the old file
//   stays where it was. A backup that cannot be deleted at the end is left
//   beside the new file and the save counts as done: the new file is in
//   place and no data is lost.
// - Any failed or short write, and a failed close of the written file, is
//   "Disk full?" (17): the system's text for a full disk is not among the
//   texts the error box has. Creating and renaming report the system's
//   error (4096 + the error).

#include "datafiles/output_file.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "datafiles/convera_internal.h"

namespace cv {
namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr int kMaxSuffix = 999;

std::string withSuffix(const std::string& path, int n) { return path + "~" + std::to_string(n); }

bool nameTaken() {
  DWORD e = plat::lastError();
  return e == plat::kErrFileExists || e == plat::kErrAlreadyExists;
}

}  // namespace

OutputFile::~OutputFile() {
  discard();
  plat::heapFree(buffer_);
}

void OutputFile::discard() {
  file_.reset();
  if (!temporary_.empty()) plat::ops().deleteFile(temporary_.c_str());
  temporary_.clear();
}

int OutputFile::create(const char* destination) {
  destination_ = destination;
  DWORD attributes = plat::ops().fileAttributes(destination);
  if (attributes != plat::kAttrInvalid &&
      (attributes & (plat::kAttrDirectory | plat::kAttrReadOnly)))
    return kSystemErrorBase + static_cast<int>(plat::kErrAccessDenied);
  buffer_ = static_cast<char*>(plat::heapAlloc(kBufferSize));
  if (!buffer_) return kNoMemory;
  for (int n = 1; n <= kMaxSuffix; ++n) {
    std::string name = withSuffix(destination_, n);
    HANDLE h = plat::openFile(name.c_str(), plat::Access::Write, plat::Share::Exclusive,
                              plat::Disposition::CreateNew);
    if (h != INVALID_HANDLE_VALUE) {
      file_.reset(h);
      temporary_ = name;
      return kOk;
    }
    if (!nameTaken()) break;
  }
  return systemStatus();
}

void OutputFile::flush() {
  if (used_ > 0 && status_ == kOk) {
    DWORD put = 0;
    if (!file_.ok() || !plat::writeFile(file_.get(), buffer_, static_cast<DWORD>(used_), &put) ||
        put != used_)
      status_ = kDiskFull;
  }
  used_ = 0;
}

char* OutputFile::room(std::size_t length) {
  if (used_ + length > kBufferSize) flush();
  return buffer_ + used_;
}

void OutputFile::put(const char* text, std::size_t length) {
  while (length > 0) {
    if (used_ == kBufferSize) flush();
    std::size_t n = kBufferSize - used_;
    if (n > length) n = length;
    std::memcpy(buffer_ + used_, text, n);
    used_ += n;
    text += n;
    length -= n;
  }
}

int OutputFile::commit() {
  if (!file_.ok()) return status_ ? status_ : kDiskFull;
  flush();
  if (!plat::closeFile(file_.release()) && status_ == kOk) status_ = kDiskFull;
  if (status_ != kOk) {
    discard();
    return status_;
  }
  const char* target = destination_.c_str();
  if (plat::ops().fileAttributes(target) == plat::kAttrInvalid) {
    if (!plat::ops().renameFile(temporary_.c_str(), target)) {
      int st = systemStatus();
      discard();
      return st;
    }
    temporary_.clear();
    return kOk;
  }
  std::string backup;
  for (int n = 1; n <= kMaxSuffix && backup.empty(); ++n) {
    std::string name = withSuffix(destination_, n);
    if (plat::exists(name.c_str())) continue;
    if (plat::ops().renameFile(target, name.c_str())) {
      backup = name;
    } else if (!nameTaken()) {
      break;
    }
  }
  if (backup.empty()) {
    int st = systemStatus();
    discard();
    return st;
  }
  if (!plat::ops().renameFile(temporary_.c_str(), target)) {
    int st = systemStatus();
    plat::ops().renameFile(backup.c_str(), target);
    discard();
    return st;
  }
  temporary_.clear();
  plat::ops().deleteFile(backup.c_str());
  return kOk;
}

int checkSave(const char* path, SPECINFO* info, const float* real, long minPoints) {
  if (!usablePath(path) || !info || !plat::isReadable(info, sizeof *info)) return kInvalidPointer;
  if (info->GetDimension() != 1) return kWriteNot1D;
  const long n = info->GetSI(1);
  if (n < minPoints || n > 0x7FFFFFFF) return kBadSI;
  if (!real || !plat::isReadable(real, static_cast<std::size_t>(n) * sizeof(float)))
    return kBadRealPointer;
  const float sf = info->GetSF(1);
  if (!(sf > 0) || !std::isfinite(sf)) return kBadSF;
  return kOk;
}

bool allFinite(const float* values, long count) {
  for (long i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

std::size_t shortest(float v, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + 32, v).ptr - out);
}

std::size_t shortest(double v, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + 32, v).ptr - out);
}

std::string shortest(float v) {
  char buf[32];
  return std::string(buf, shortest(v, buf));
}

std::string shortest(double v) {
  char buf[32];
  return std::string(buf, shortest(v, buf));
}

}  // namespace cv
