// The Bruker XWinNMR / TopSpin reader: detection of a data file inside an
// experiment tree, its acquisition and processing parameters (acqus, procs,
// and acqu2s / proc2s for the second dimension) and its intensities (fid,
// ser, 1r, 1i, rr, ii, and 2rr, 2ri, 2ir, 2ii as TopSpin names them now).
//
// Decisions of this implementation:
// - The folder "pdata" is recognised as a whole folder name (any case); of
//   several such folders in a path the last counts. A folder that merely
//   contains the letters ("pdata_old") is an ordinary folder.
// - Of the numbered entries of pdata only directories count, and the one
//   with the lowest number is taken, so every file system gives the same
//   answer.
// - The partner part of a spectrum (1i of a 1r, rr of an ii ...) is looked
//   for beside the named file, where the data reader takes it from; a data
//   set counts as complex only when both of its parts open. The parts of 2D
//   data are looked for under the names of the named file first ("2ii"
//   beside a "2rr"), then under the other names ("ii").
// - Each read of parameters starts from fresh dimension records, so nothing
//   of a data set read earlier into the same record survives.
// - A parameter file that opens but cannot be loaded gives the system's
//   error (4096 + the error of the failed size, seek or read; 258 only when
//   memory could not be had), not "Cannot allocate memory!" for every cause.
//   A data file whose size, seek or read fails gives the system's error too;
//   118 stays for a data file that really ends early.
// - An empty parameter file is a file whose parameters are missing; an empty
//   (or less than one point) data file is refused with 118, one of more than
//   2^28 points with 115. A spectrometer frequency that is not positive, or
//   that the reference offset turns into no number, gives 117; a sweep width
//   that is not a positive number gives 116.
// - The nucleus: TopSpin writes ##$NUCLEUS= <off> and names the observed
//   nucleus in ##$NUC1=, so when NUCLEUS names no nucleus NUC1 of the same
//   file is taken. The second dimension of 2D data takes its nucleus from
//   acqu2s the same way and, when that names none either, from NUC2 of
//   acqus.
// - acqu2s of TopSpin holds no AQ_mod: for the second dimension AQ_mod is
//   optional (the acquisition mode of dimension 1 governs the reading).
// - Processed data take their sweep width from SW_p of procs (proc2s) when
//   it is a positive number: after a strip transform it describes the
//   points stored, while SW_h of acqus describes the whole acquisition. The
//   reference frequency is still derived from SFO1 and SW_h. FIDs keep SW_h.
// - Word sizes: DTYPA of acqus (fid, ser) and DTYPP of procs (processed
//   data) say 0 for 32-bit integers and 2 for 64-bit IEEE floats; any other
//   value for the data file named is refused (1150). 64-bit words are
//   marked in AQMode of dimension 1 (0x2000 acquired, 0x1000 processed, next
//   to the byte-order bits), are taken in the byte order of BYTORDA or
//   BYTORDP, and each becomes a float; a word that a float cannot hold (NaN,
//   infinite or too large) gives 126, wherever it lies in what was read.
// - Sizes are bounded by the data file: 1D data are sized by their file; 2D
//   data keep SI of procs and proc2s, which processing may have
//   zero-filled beyond the points of the file, but a data file of fewer
//   than SI(1) x SI(2) / 64 words (an empty one gives 118) is refused with
//   115, so that no caller sizes its buffers for a claim the file does not
//   back.
// - A 2D FID (ser) is read row by row, TD(1) complex points of each row into
//   rows of SI(1) points of the caller's buffers; what lies beyond the
//   acquired points stays zero. Rows start at 1024-byte blocks when the file
//   holds them that way. A ser that holds fewer rows than TD(2) (an
//   experiment stopped early) gives the rows it holds, the others stay
//   zero; one without a whole row gives 118.
// - A single-channel FID fills the real buffer only; the imaginary buffer,
//   when given, is cleared.

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "datafiles/convera_internal.h"
#include "datafiles/xwinnmr_internal.h"
#include "isotopes/isotopia.h"
#include "winutil/platform/platform.h"

namespace {

using cv::kOk;

constexpr std::size_t kPathLimit = MAX_PATH;     // 259 characters and the terminator
constexpr long kMaxPoints = 0x10000000L;         // 2^28 points, 1 GiB per buffer
constexpr std::size_t kNucleusText = 19;         // characters of ##$NUCLEUS= examined
constexpr std::int64_t kRowBlockBytes = 1024;    // rows of a ser file are padded to this
constexpr long kChunkValues = 16384;             // values decoded per read of 64-bit words

// Texts of this reader in Convera's table (resources/convera/xwinnmr.rc).
enum : int {
  kXw2rr = 1113,
  kXw2ii = 1114,
  kKeyNuc1 = 1120,
  kKeyNuc2 = 1121,
  kKeyDtypa = 1122,
  kKeyDtypp = 1123,
  kKeySWp = 1124,
  kBadDataType = 1150,  // "Unsupported data type (DTYPA or DTYPP) ..."
};

// Storage of the words, in AQMode of dimension 1 beside the byte order.
constexpr unsigned kAqDoubleProc = cv::kXwAqDoubleProc;  // processed data are 64-bit floats (DTYPP 2)
constexpr unsigned kAqDoubleAcq = 0x2000;   // acquired data are 64-bit floats (DTYPA 2)
constexpr long kTypeInt32 = 0;
constexpr long kTypeFloat64 = 2;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The separator of the folders built from a path: the one before its file
// name, a backslash when it has none.
char separatorOf(const std::string& path) {
  std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? '\\' : path[at];
}

// A path the reader can work with: a readable string of 1 to 259 characters
// (examined up to its terminator only).
bool usablePath(const char* path) {
  if (!path || !plat::isReadable(path, 1)) return false;
  std::size_t n = 0;
  while (n < kPathLimit && path[n]) ++n;
  return n > 0 && n < kPathLimit;
}

bool sameNoCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Start of the last path component named "pdata" (any case), or npos.
std::size_t findPdata(const std::string& path) {
  std::string key = cv::text(cv::kXwPdata);
  if (key.empty()) return std::string::npos;
  std::size_t found = std::string::npos;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    if (end - start == key.size() && sameNoCase(path.c_str() + start, key.c_str(), key.size()))
      found = start;
    start = end + 1;
  }
  return found;
}

bool experimentDir(const std::string& path, std::string* out) {
  if (path.empty() || path.size() >= kPathLimit) return false;
  std::size_t at = findPdata(path);
  *out = at != std::string::npos ? path.substr(0, at) : cv::folderOf(path);
  return true;
}

// A directory name that begins with a decimal integer, as "%d" scans it.
bool leadingNumber(const char* name, long long* value) {
  const char* p = name;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  long long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
    if (v < LLONG_MAX / 20) v = v * 10 + (*p - '0');
  *value = negative ? -v : v;
  return true;
}

bool processedDir(const std::string& path, std::string* out) {
  if (path.empty() || path.size() >= kPathLimit) return false;
  std::size_t at = findPdata(path);
  std::string pdata = cv::text(cv::kXwPdata);
  if (at != std::string::npos && at + pdata.size() < path.size()) {
    // ...\pdata\N\file: the folder of the file, without looking further.
    *out = cv::folderOf(path);
    return true;
  }
  std::string base = (at != std::string::npos ? path.substr(0, at) : cv::folderOf(path)) + pdata +
                     separatorOf(path);
  std::string pattern = base + cv::text(cv::kXwAnyName);
  if (pattern.size() >= kPathLimit) return false;
  plat::FindData found;
  HANDLE search = plat::ops().findFirst(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool have = false;
  long long best = 0;
  std::string bestName;
  do {
    if (!std::strcmp(found.name, ".") || !std::strcmp(found.name, "..")) continue;
    if (!(found.attributes & plat::kAttrDirectory) || found.attributes == plat::kAttrInvalid) continue;
    long long number;
    if (!leadingNumber(found.name, &number)) continue;
    if (!have || number < best) {
      have = true;
      best = number;
      bestName = found.name;
    }
  } while (plat::ops().findNext(search, &found));
  plat::ops().findClose(search);
  if (!have) return false;
  std::string dir = base + bestName + separatorOf(path);
  if (dir.size() >= kPathLimit) return false;
  *out = dir;
  return true;
}

// A file of the tree in `folder`, found whatever the case of its name; empty
// when the path would be too long.
std::string companion(const std::string& folder, int nameId) {
  std::string name = cv::text(nameId);
  if (name.empty() || folder.size() + name.size() >= kPathLimit) return {};
  std::string p = cv::inFolder(folder, name.c_str());
  return p.size() < kPathLimit ? p : std::string();
}

bool opens(const std::string& path) { return !path.empty() && cv::canOpen(path); }

// A parameter file: it opens and begins with "##".
bool isParameterFile(const std::string& path) {
  if (path.empty()) return false;
  plat::File f(cv::openRead(path));
  if (!f.ok()) return false;
  std::string header = cv::text(cv::kXwParHeader);
  if (header.empty() || header.size() > 8) return false;
  char buf[8] = {0};
  DWORD got = 0;
  if (!plat::readFile(f.get(), buf, static_cast<DWORD>(header.size()), &got)) return false;
  return got == header.size() && std::memcmp(buf, header.data(), header.size()) == 0;
}

// The folders of a data file: processed-data first for an FID.
bool locate(const std::string& path, unsigned type, std::string* exp, std::string* proc) {
  if (type & DF_FID) return processedDir(path, proc) && experimentDir(path, exp);
  return experimentDir(path, exp) && processedDir(path, proc);
}

bool classified(unsigned type) { return !(type & DF_UNKNOWN) && (type & (DF_1D | DF_2D)); }

// A part of 2D processed data beside the named file: under the names of the
// named file first ("2rr" beside "2ii"), then under the other names.
std::string part2D(const std::string& path, int oldName, int newName) {
  std::string folder = cv::folderOf(path), name = cv::nameOf(path);
  bool current = !name.empty() && name[0] == '2';
  std::string first = companion(folder, current ? newName : oldName);
  if (opens(first)) return first;
  std::string second = companion(folder, current ? oldName : newName);
  return opens(second) ? second : first;
}

// The two part files of a spectrum, as the data reader takes them: the named
// file for the part it is, the other from beside it.
void spectrumParts(const std::string& path, unsigned type, std::string* realPart,
                   std::string* imagPart) {
  std::string folder = cv::folderOf(path);
  bool twoD = (type & DF_2D) != 0;
  bool namedReal = (type & (twoD ? DF_RR : DF_1R)) != 0;
  bool namedImag = (type & (twoD ? DF_II : DF_1I)) != 0;
  if (twoD) {
    *realPart = namedReal ? path : part2D(path, cv::kXwRR, kXw2rr);
    *imagPart = namedImag ? path : part2D(path, cv::kXwII, kXw2ii);
  } else {
    *realPart = namedReal ? path : companion(folder, cv::kXw1r);
    *imagPart = namedImag ? path : companion(folder, cv::kXw1i);
  }
}

// A loaded parameter file; empty files give an empty buffer, not a failure.
class ParFile {
 public:
  ~ParFile() {
    if (buf_) NMRFreeBuffer(buf_);
  }
  // 0, or the status for a file that will not open (`openStatus`) or load.
  int load(const char* path, int openStatus) {
    if (!path || !*path) return openStatus;
    HANDLE h = cv::openRead(path);
    if (h == INVALID_HANDLE_VALUE) return openStatus;
    std::uint64_t size = 0;
    if (plat::fileSize(h, &size) && size == 0) {
      plat::closeFile(h);
      return kOk;
    }
    long length = 0;
    buf_ = NMRAllocRead(h, &length);  // closes the handle
    if (!buf_) return cv::systemStatus();  // 258 without memory
    len_ = length;
    return kOk;
  }
  bool readLong(int id, long* out) const {
    *out = 0;
    return buf_ && ReadUXNMRLong(buf_, len_, id, out);
  }
  bool readFloat(int id, float* out) const {
    *out = 0;
    return buf_ && ReadUXNMRFloat(buf_, len_, id, out);
  }
  bool readDouble(int id, double* out) const {
    *out = 0;
    return buf_ && ReadUXNMRDouble(buf_, len_, id, out);
  }
  // The text after ##$NAME= up to the end of its line, at most `limit` characters.
  std::string textAfter(int id, std::size_t limit) const {
    if (!buf_) return {};
    const char* p = SearchUnixPar(id, buf_, len_);
    if (!p || p < buf_ || p > buf_ + len_) return {};
    std::string out;
    for (const char* end = buf_ + len_; p < end && out.size() < limit; ++p) {
      if (*p == 0 || *p == '\n' || *p == '\r') break;
      out += *p;
    }
    return out;
  }

 private:
  char* buf_ = nullptr;
  long len_ = 0;
};

// The nucleus of a label written <13C>; -1 when none matches.
int nucleusOf(const std::string& value) {
  std::size_t open = value.find('<');
  if (open == std::string::npos) return -1;
  std::size_t close = value.find('>', open + 1);
  if (close == std::string::npos) return -1;
  std::string label = value.substr(open + 1, close - open - 1);
  if (label.size() > 7) return -1;
  for (int n = 0; n <= GetNoNuclei(); ++n) {
    char buffer[8] = "";
    if (!GetWinNMRNucleus(static_cast<unsigned>(n), buffer)) continue;
    buffer[7] = 0;
    if (label == buffer) return n;
  }
  return -1;
}

// How the words of a data file are stored.
struct Storage {
  unsigned bytes;  // 4: 32-bit words, turned into floats by cv::convertWords; 8: 64-bit floats
  bool bigEndian;
};

Storage storageOf(const SPECINFO* info, bool fid) {
  unsigned mode = info->GetAQMode(1);
  bool wide = (mode & (fid ? kAqDoubleAcq : kAqDoubleProc)) != 0;
  bool big = (mode & (fid ? AQ_BIGENDIAN_ACQ : AQ_BIGENDIAN_PROC)) != 0;
  return {wide ? 8u : 4u, big};
}

// Reads `bytes` from the file's position: 0, 118 when the file ends first,
// the system's error when a read fails.
int readFully(HANDLE file, void* to, std::size_t bytes) {
  auto* p = static_cast<char*>(to);
  std::size_t have = 0;
  while (have < bytes) {
    DWORD got = 0;
    if (!plat::readFile(file, p + have, static_cast<DWORD>(bytes - have), &got)) return cv::systemStatus();
    if (got == 0) return cv::kPrematureEnd;
    have += got;
  }
  return kOk;
}

// One 64-bit IEEE word as a float: false when a float cannot hold it (NaN,
// infinite or beyond the range of a float).
bool wordAsFloat(const unsigned char* b, bool bigEndian, float* out) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(b[bigEndian ? 7 - i : i]) << (8 * i);
  double d;
  std::memcpy(&d, &u, sizeof d);
  return cv::asFloat(d, out);
}

// Reads `count` values from the file's position into `real`, or `count`
// pairs of words into `real` and `imag` (first word of a pair to `real`).
// 32-bit words are stored as they are (cv::convertWords turns them later);
// 64-bit words become floats here. 0, 118 when the file is short, the
// system's error when a read fails, 126 for a 64-bit word that a float
// cannot hold, 258 without a work area.
int readValues(HANDLE file, float* real, float* imag, long count, const Storage& s) {
  if (s.bytes == 4 && !imag) return readFully(file, real, static_cast<std::size_t>(count) * 4);
  std::size_t channels = imag ? 2 : 1;
  long chunk = count < kChunkValues ? count : kChunkValues;
  plat::WorkArea work(static_cast<std::size_t>(chunk) * channels * s.bytes + 8);
  if (!work) return cv::kNoMemory;
  const auto* bytes = reinterpret_cast<const unsigned char*>(work.get());
  for (long done = 0; done < count;) {
    long n = count - done < kChunkValues ? count - done : kChunkValues;
    if (int status = readFully(file, work.get(), static_cast<std::size_t>(n) * channels * s.bytes))
      return status;
    for (long i = 0; i < n; ++i) {
      for (std::size_t c = 0; c < channels; ++c) {
        const unsigned char* w = bytes + (static_cast<std::size_t>(i) * channels + c) * s.bytes;
        float* to = (c == 0 ? real : imag) + done + i;
        if (s.bytes == 4) {
          std::memcpy(to, w, 4);
        } else if (!wordAsFloat(w, s.bigEndian, to)) {
          return cv::kNaN;
        }
      }
    }
    done += n;
  }
  return kOk;
}

// Reads `count` values of the file `path` into `to`: 0, 14 when the file
// will not open, or a status of readValues.
int readPart(const std::string& path, float* to, long count, const Storage& s) {
  plat::File f(cv::openRead(path));
  if (path.empty() || !f.ok()) return cv::kNoIntensityFile;
  return readValues(f.get(), to, nullptr, count, s);
}

// After the values are in the buffers: the conversion of 32-bit words, and
// the time of the data file.
int finish(SPECINFO* info, float* real, float* imag, long count, const char* path, const Storage& s) {
  if (s.bytes == 4) return cv::convertWords(info, real, imag, count, path);
  info->SetModTime(GetTimeLastModified(path));
  return kOk;
}

// Where the rows of a ser file lie: each row holds `pairs` complex points of
// `word`-byte words; `acquired` rows were planned (TD(2); 0 when unknown).
// Rows start at 1024-byte blocks when the file holds them that way (every
// planned row in its blocks, or a file of whole blocks that is too short
// for the planned rows: an experiment stopped early), else they follow
// each other. `rows` is the number of whole rows the file holds, at most
// `acquired`: 0 when not even one.
struct RowLayout {
  std::int64_t stride = 0;  // bytes from one row to the next
  long rows = 0;
};

RowLayout serRows(std::uint64_t fileBytes, long pairs, long acquired, unsigned word) {
  RowLayout out;
  if (pairs <= 0 || pairs > kMaxPoints || fileBytes > static_cast<std::uint64_t>(INT64_MAX / 2))
    return out;
  auto size = static_cast<std::int64_t>(fileBytes);
  std::int64_t content = 2 * static_cast<std::int64_t>(pairs) * word;
  if (content > size) return out;
  std::int64_t padded = (content + kRowBlockBytes - 1) / kRowBlockBytes * kRowBlockBytes;
  bool blocks = padded != content;
  bool wholeBlocks = size % kRowBlockBytes == 0;
  std::int64_t fitPadded = (size - content) / padded + 1;  // the last row need not be padded
  std::int64_t fitContent = (size - content) / content + 1;
  std::int64_t want = acquired > 0 ? acquired : INT64_MAX;
  std::int64_t rows;
  if (blocks && fitPadded >= want) {
    out.stride = padded;
    rows = want;
  } else if (blocks && wholeBlocks && !(fitContent >= want && size == want * content)) {
    out.stride = padded;
    rows = fitPadded;
  } else {
    out.stride = content;
    rows = fitContent < want ? fitContent : want;
  }
  out.rows = static_cast<long>(rows < kMaxPoints ? rows : kMaxPoints);
  return out;
}

int readFid(const char* path, SPECINFO* info, float* real, float* imag) {
  plat::File f(cv::openRead(path));
  if (!f.ok()) return cv::kNoIntensityFile;
  bool twoD = info->GetDimension() >= 2 && (info->GetDataFormat() & DF_2D);
  long si1 = info->GetSI(1);
  long si2 = twoD ? info->GetSI(2) : 1;
  if (si1 > kMaxPoints || si2 > kMaxPoints ||
      static_cast<std::int64_t>(si1) * si2 > static_cast<std::int64_t>(kMaxPoints))
    return cv::kBadSI;
  long total = si1 * si2;
  if (!real || !plat::isWritable(real, static_cast<std::size_t>(total) * 4)) return cv::kBadRealPointer;
  unsigned mode = info->GetAQMode(1) & AQ_MODEMASK;
  Storage s = storageOf(info, true);
  int status;

  if (mode == 0) {
    // One channel: SI(1) words of the first row into the real buffer.
    if (imag && plat::isWritable(imag, static_cast<std::size_t>(total) * 4))
      std::memset(imag, 0, static_cast<std::size_t>(total) * 4);
    if (total > si1) std::memset(real + si1, 0, static_cast<std::size_t>(total - si1) * 4);
    if ((status = readValues(f.get(), real, nullptr, si1, s)) != kOk) return status;
    f.reset();
    return finish(info, real, nullptr, si1, path, s);
  }

  if (!imag || !plat::isWritable(imag, static_cast<std::size_t>(total) * 4)) return cv::kBadImagPointer;
  if (!twoD) {
    if ((status = readValues(f.get(), real, imag, si1, s)) != kOk) return status;
  } else {
    // Rows of TD(1) complex points, each at its own offset.
    long td1 = info->GetTD(1);
    long pairs = td1 > 0 && td1 < si1 ? td1 : si1;
    std::uint64_t size = 0;
    if (!plat::fileSize(f.get(), &size)) return cv::systemStatus();
    RowLayout layout = serRows(size, td1 > 0 ? td1 : si1, info->GetTD(2), s.bytes);
    if (layout.rows < 1) return cv::kPrematureEnd;
    long rows = layout.rows < si2 ? layout.rows : si2;
    std::memset(real, 0, static_cast<std::size_t>(total) * 4);
    std::memset(imag, 0, static_cast<std::size_t>(total) * 4);
    for (long r = 0; r < rows; ++r) {
      std::int64_t at = 0;
      if (!plat::seekFile(f.get(), r * layout.stride, plat::Seek::Begin, &at)) return cv::systemStatus();
      if ((status = readValues(f.get(), real + r * si1, imag + r * si1, pairs, s)) != kOk) return status;
    }
  }
  f.reset();
  return finish(info, real, imag, total, path, s);
}

int readSpectrum(const char* path, SPECINFO* info, float* real, float* imag) {
  long n = info->GetSI(1);
  if (n > kMaxPoints) return cv::kBadSI;
  std::size_t bytes = static_cast<std::size_t>(n) * 4;
  if (!real || !plat::isWritable(real, bytes)) return cv::kBadRealPointer;
  unsigned type = info->GetDataFormat();
  bool complex = (type & DF_COMPLEX) && imag;
  Storage s = storageOf(info, false);
  int status;
  if (complex) {
    if (!plat::isWritable(imag, bytes)) return cv::kBadImagPointer;
    std::string realPart, imagPart;
    spectrumParts(path, type, &realPart, &imagPart);
    if ((status = readPart(realPart, real, n, s)) != kOk) return status;
    if ((status = readPart(imagPart, imag, n, s)) != kOk) return status;
  } else if ((status = readPart(path, real, n, s)) != kOk) {
    return status;
  }
  return finish(info, real, complex ? imag : nullptr, n, path, s);
}

int copyOut(const std::string& dir, char* out, unsigned size) {
  if (!out || size == 0 || dir.size() >= size || !plat::isWritable(out, size)) return 0;
  std::memcpy(out, dir.c_str(), dir.size() + 1);
  return 1;
}

}  // namespace

// ---- directory location ------------------------------------------------------

int XWinNMRExperimentDir(const char* path, char* dir, unsigned size) {
  std::string out;
  return usablePath(path) && experimentDir(path, &out) ? copyOut(out, dir, size) : 0;
}

int XWinNMRProcessedDir(const char* path, char* dir, unsigned size) {
  std::string out;
  return usablePath(path) && processedDir(path, &out) ? copyOut(out, dir, size) : 0;
}

// ---- detection -----------------------------------------------------------------

int NMRIsXWinNMR(const char* path) {
  if (!usablePath(path)) return 0;
  unsigned type = GetExtensionType(path);
  if (!classified(type) || !cv::canOpen(path)) return 0;
  std::string exp, proc;
  if (!locate(path, type, &exp, &proc)) return 0;
  if (!opens(companion(exp, cv::kXwAcqus))) return 0;
  if (type & DF_2D) {
    return opens(companion(exp, cv::kXwAcqu2s)) && opens(companion(proc, cv::kXwProcs)) &&
                   isParameterFile(companion(proc, cv::kXwProc2s))
               ? 1
               : 0;
  }
  return isParameterFile(companion(proc, cv::kXwProcs)) ? 1 : 0;
}

// ---- parameters ----------------------------------------------------------------

namespace {

// What an acquisition or processing file says beyond the dimension record.
struct Notes {
  long dataType = kTypeInt32;  // DTYPA / DTYPP
  int secondNucleus = -1;      // the nucleus NUC2 names, -1 for none
};

// The acquisition parameters of one dimension; AQ_mod may be missing when
// `modeRequired` is false (acqu2s).
int readAcquisition(const char* path, NMRDIMENSION* dim, bool modeRequired, Notes* notes) {
  if (!dim || !plat::isWritable(dim, sizeof *dim)) return cv::kInvalidArgument;
  ParFile par;
  int status = par.load(path, cv::kNoAqsFile);
  if (status != kOk) return status;

  double sfo1 = 0, swh = 0;
  long td = 0, aqmod = 0;
  if (!par.readDouble(cv::kKeySFO1, &sfo1)) status = cv::kNoSF;
  else if (!par.readDouble(cv::kKeySWh, &swh)) status = cv::kNoSW;
  else if (!par.readLong(cv::kKeyTD, &td)) status = cv::kNoTD;
  else if (!par.readLong(cv::kKeyAqMod, &aqmod) && modeRequired) status = cv::kNoAqMod;

  if (status == kOk) {
    unsigned mode = static_cast<unsigned>(aqmod);
    long bytord = 0;
    if (!(mode & AQ_FLOATDATA) && par.readLong(cv::kKeyBytordA, &bytord)) {
      if (bytord == 1)
        mode |= AQ_BIGENDIAN_ACQ;
      else
        mode &= ~static_cast<unsigned>(AQ_BIGENDIAN_ACQ);
    }
    dim->SetAQMode(mode);

    // TopSpin writes NUCLEUS as <off> and names the observed nucleus in NUC1.
    int nucleus = nucleusOf(par.textAfter(cv::kKeyNucleus, kNucleusText));
    if (nucleus <= 0) {
      int observed = nucleusOf(par.textAfter(kKeyNuc1, kNucleusText));
      if (observed > 0) nucleus = observed;
    }
    if (nucleus >= 0) dim->SetNucleus(nucleus);

    long decim = 0, fvs = 0;
    if (par.readLong(cv::kKeyDecim, &decim)) {
      dim->SetDigDecim(static_cast<unsigned>(decim));
      if (static_cast<unsigned>(decim) > 1 && par.readLong(cv::kKeyDspfvs, &fvs)) {
        float delay = 0;
        bool haveDelay = par.readFloat(cv::kKeyGrpdly, &delay);
        if (fvs == -1) {
          dim->SetDigDecim(1);
          dim->SetDigFirmware(0);
          if (haveDelay) dim->SetDigFilter(delay);
        } else {
          dim->SetDigFirmware(static_cast<unsigned>(fvs));
          if (static_cast<unsigned>(fvs) >= 20 && haveDelay) dim->SetDigFilter(delay);
        }
      }
    }
    if (notes) {
      long type = kTypeInt32;
      if (par.readLong(kKeyDtypa, &type)) notes->dataType = type;
      notes->secondNucleus = nucleusOf(par.textAfter(kKeyNuc2, kNucleusText));
    }
  }

  float nc = 0;
  dim->SetNC(1, par.readFloat(cv::kKeyNC, &nc) ? std::pow(2.0f, nc) : 1.0f);
  if (status != kOk) return status;

  if (dim->GetDigDecim() > 1) dim->SetDigFilter();
  float sf = static_cast<float>(sfo1), half = static_cast<float>(swh / 2);
  if (!std::isfinite(sf) || !dim->SetSF(sf)) return cv::kBadSF;
  if (!std::isfinite(half) || !(half > 0)) return cv::kBadLimits;
  dim->SetF1(half);
  dim->SetF2(-half);
  if (td >= 0) dim->SetTD(td);
  return kOk;
}

// The processing parameters of one dimension. With `processed` the sweep
// width is SW_p when it is a positive number, else the acquisition's.
int readProcessing(const char* path, NMRDIMENSION* dim, bool processed, Notes* notes) {
  if (!dim || !plat::isWritable(dim, sizeof *dim)) return cv::kInvalidArgument;
  ParFile par;
  int status = par.load(path, cv::kNoFqsFile);
  if (status != kOk) return status;

  float offset = 0, ncProc = 0;
  long si = 0, xdim = 0, bytord = 0;
  double swp = 0;
  if (!par.readFloat(cv::kKeyOffset, &offset)) status = cv::kNoOffset;
  if (!par.readLong(cv::kKeySI, &si)) status = cv::kNoSI;
  bool haveXdim = par.readLong(cv::kKeyXDIM, &xdim);
  if (par.readLong(cv::kKeyBytordP, &bytord)) {
    unsigned mode = dim->GetAQMode();
    dim->SetAQMode(bytord == 1 ? mode | AQ_BIGENDIAN_PROC
                               : mode & ~static_cast<unsigned>(AQ_BIGENDIAN_PROC));
  }
  dim->SetNC(2, par.readFloat(cv::kKeyNCproc, &ncProc) ? std::pow(2.0f, ncProc) : 1.0f);
  bool haveSWp = processed && par.readDouble(kKeySWp, &swp);
  if (notes) {
    long type = kTypeInt32;
    if (par.readLong(kKeyDtypp, &type)) notes->dataType = type;
  }
  if (status != kOk) return status;

  // The reference frequency for which the first point lies at OFFSET ppm,
  // from the transmitter frequency SFO1 and the sweep width acquired.
  float sw = dim->GetSW();
  float reference = static_cast<float>((static_cast<double>(dim->GetSF()) + sw * 5e-7) /
                                       (1.0 + offset * 1e-6));
  if (!std::isfinite(reference) || !dim->SetSF(reference)) return cv::kBadSF;
  float width = 0;
  if (haveSWp && cv::asFloat(swp, &width) && width > 0) sw = width;
  dim->SetF1(dim->GetSF() * offset);
  dim->SetF2(dim->GetF1() - sw);
  dim->SetSI(si);
  if (haveXdim && xdim >= 0) dim->SetXDIM(xdim);
  return kOk;
}

// Marks the storage of the words in `dim` (dimension 1): 64-bit when the
// type says 2; any type but 0 and 2 is refused when it is the type of the
// data named (`named`).
int markStorage(NMRDIMENSION* dim, long type, unsigned flag, bool named) {
  if (named && type != kTypeInt32 && type != kTypeFloat64) return kBadDataType;
  unsigned mode = dim->GetAQMode() & ~flag;
  dim->SetAQMode(type == kTypeFloat64 ? mode | flag : mode);
  return kOk;
}

// Opens a data file and gives its size: 0, 13, or the system's error.
int dataFileSize(const char* path, std::uint64_t* size) {
  plat::File f(cv::openRead(path));
  if (!f.ok()) return cv::kNoDataFile;
  return plat::fileSize(f.get(), size) ? kOk : cv::systemStatus();
}

}  // namespace

int ReadUXAQSParas(const char* path, NMRDIMENSION* dim) {
  return readAcquisition(path, dim, true, nullptr);
}

int ReadUXFQSParas(const char* path, NMRDIMENSION* dim) {
  return readProcessing(path, dim, false, nullptr);
}

int NMRGetParXWinNMR(const char* path, SPECINFO* info) {
  if (!usablePath(path) || !info || !plat::isWritable(info, sizeof *info)) return cv::kInvalidArgument;
  unsigned type = GetExtensionType(path);
  info->SetDataFormat(type);
  if (!classified(type)) return cv::kIllegalFormat;
  unsigned dims = (type & DF_2D) ? 2 : 1;
  info->SetDimension(0);
  if (!info->SetDimension(dims) || info->GetDimension() != dims) return cv::kInvalidArgument;
  bool fid = (type & DF_FID) != 0;

  std::string exp, proc;
  if (!locate(path, type, &exp, &proc)) return cv::kIllegalFormat;

  NMRDIMENSION* first = info->GetDimensionAddress(1);
  Notes acq, processing;
  int status = readAcquisition(companion(exp, cv::kXwAcqus).c_str(), first, true, &acq);
  if (status == kOk && dims == 2) {
    NMRDIMENSION* second = info->GetDimensionAddress(2);
    status = readAcquisition(companion(exp, cv::kXwAcqu2s).c_str(), second, false, nullptr);
    if (status == kOk && second->GetNucleus() == 0 && acq.secondNucleus > 0)
      second->SetNucleus(acq.secondNucleus);
  }
  if (status != kOk) return status;
  status = readProcessing(companion(proc, cv::kXwProcs).c_str(), first, !fid, &processing);
  if (status == kOk && dims == 2)
    status = readProcessing(companion(proc, cv::kXwProc2s).c_str(), info->GetDimensionAddress(2), !fid,
                            nullptr);
  if (status != kOk) return status;
  if ((status = markStorage(first, acq.dataType, kAqDoubleAcq, fid)) != kOk ||
      (status = markStorage(first, processing.dataType, kAqDoubleProc, !fid)) != kOk)
    return status;
  const unsigned word = storageOf(info, fid).bytes;

  std::uint64_t size = 0;
  if ((status = dataFileSize(path, &size)) != kOk) return status;
  long points = 0;
  if (dims == 1) {
    std::uint64_t words = size / word;
    if (fid) words /= 2;
    if (words == 0) return cv::kPrematureEnd;
    if (words > static_cast<std::uint64_t>(kMaxPoints)) return cv::kBadSI;
    points = static_cast<long>(words);
  } else {
    info->SetTD(info->GetTD(1) / 2, 1);  // complex points of a row
    if (size < word) return cv::kPrematureEnd;
    // zero-filled beyond what processing may add
    if (!cv::backsSizes(size / word, info->GetSI(1), info->GetSI(2))) return cv::kBadSI;
  }

  if (type & DF_SPECTRUM) {
    std::string realPart, imagPart;
    spectrumParts(path, type, &realPart, &imagPart);
    if (opens(realPart) && opens(imagPart)) info->SetDataFormat(type | DF_COMPLEX);
  }

  if (dims == 1) {
    info->SetSI(points, 1);
    info->SetTD(points, 1);
    info->SetInc((info->GetF1(1) - info->GetF2(1)) / static_cast<float>(points), 1);
  }
  return kOk;
}

// ---- intensities ---------------------------------------------------------------

int NMRReadXWinNMR(const char* path, SPECINFO* info, float* real, float* imag) {
  if (!info || !plat::isWritable(info, sizeof *info) || !usablePath(path)) return cv::kInvalidArgument;
  if (info->GetDimension() == 0) return cv::kInvalidArgument;
  unsigned type = info->GetDataFormat();
  if (type & DF_UNKNOWN) return cv::kIllegalFormat;
  if (type & DF_SPECTRUM) return readSpectrum(path, info, real, imag);
  if (type & DF_FID) return readFid(path, info, real, imag);
  return cv::kIllegalFormat;
}
