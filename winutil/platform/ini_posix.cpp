// The settings-file engine of the native build: GetPrivateProfileStringA and
// WritePrivateProfileStringA as the package relies on them, with the
// behaviour observed of the real functions (the Windows run of the tests
// checks every rule below against them).
//
// The file as read:
// - Lines end at every CR or LF. Blank lines are skipped. Blanks are space,
//   tab, VT, FF and Ctrl-Z; they are trimmed from both ends of a line, of a
//   name and of a value.
// - A line starting with '[' and holding a ']' is a section header; the name
//   is what lies between the '[' and the LAST ']', trimmed, and whatever
//   follows that ']' is ignored. A '[' without ']' is an ordinary line.
// - Any other line is an entry: a key and a value split at the first '=', or,
//   without '=', a name without a value. Comments are entries too: a line
//   starting with ';' belongs to its section like any other, and ";k=v" is
//   even readable as the key ";k". A name without a value is kept but never
//   found by a read.
// - The lines before the first header form a nameless section, which a
//   section name of "" (or blanks) reaches. A header "[]" opens another
//   nameless section that no name reaches.
// - An entry with an empty key right after another one with an empty key is
//   dropped.
// - Names compare case-insensitively in ASCII only (the real functions were
//   seen to tell "\xC4" from "\xE4"). The first matching section and the
//   first matching entry win, for reading and for writing.
//
// Reading:
// - A value with the same quote (' or ") at both ends loses that pair.
// - A missing entry gives the fallback without its trailing spaces (only
//   spaces, and never its first character), then unquoted the same way.
// - A value is cut to size - 1 characters. A list (null section: section
//   names, nameless ones left out; null key: key names of the section, except
//   names without values and comments) is each name NUL-terminated plus one
//   more NUL. When that does not fit with a character to spare, the first
//   size - 2 characters are copied and one NUL follows; the buffer's last
//   character is left alone, and the result is size - 2. A key list whose
//   first name is empty is empty.
//
// Writing:
// - Leading blanks of the value are dropped (trailing ones are kept). A new
//   key or section takes the caller's spelling without leading blanks; an
//   existing one keeps the file's spelling.
// - A request that changes nothing (the same value, case-sensitively;
//   deleting what is not there) leaves the file untouched, byte for byte.
// - Any other request rewrites the whole file from what was read: a header
//   "[name]" per named section (none for a nameless one, whose entries then
//   follow the previous section's), each entry as "key=value" (or just the
//   name), every line ending in CR LF, no blank lines, a final CR LF. So
//   blanks around names and values go, text after a header's ']' goes, LF and
//   CR line ends become CR LF.
// - A new key goes at the end of its section, after any comments there; a new
//   section goes at the end of the file, with no blank line before it.
// - A null value deletes the first matching entry; a null key the first
//   matching section with all its entries.
// - A file that starts with a byte-order mark is Unicode: UTF-8 or UTF-16
//   (LE or BE). Its text is converted to and from the ANSI code page, here
//   always Windows-1252 (characters outside it read as '?'; the real
//   functions sometimes substitute a similar letter instead), and it is
//   rewritten in its own encoding, mark included, so text that has no ANSI
//   form survives a rewrite.
//
// Chosen for the native build:
// - A null file name (win.ini for the real functions), or a null section in a
//   write (their cache flush), touches no file: reads give the fallback,
//   writes return FALSE. The package uses neither.
// - A name without any path separator lives in the Windows folder.
// - A read-only file is refused with ERROR_ACCESS_DENIED, as Windows refuses
//   to write it; the replacement below would otherwise succeed.
// - NUL bytes in the file are ordinary characters.
//
// How a write replaces the file, and where this is mended:
// - A write never leaves the file half-written, and never leaves it missing:
//   the whole new content goes to a side file in the file's folder, reaches
//   the disk, and is renamed over the file in one step. A failure at any step
//   removes the side file and leaves the old content, with the error of the
//   failing step; a side file that could not be removed is cleared by the
//   next write. (Mended: the file used to be renamed aside before the new
//   one was renamed in; a reader between the two renames had to look for the
//   parked copy, and found none when the writer finished meanwhile.)
// - A write through a symbolic link (or a chain of them; a relative link is
//   read from its own folder) replaces the file the link leads to, and its
//   side files go to that file's folder; the links stay as they are. A
//   dangling link gets its target created. (Mended: the link itself was
//   replaced by a plain file, and its target kept the old value.)
// - The replacement keeps the file's permission bits, and its owner and
//   group where the writer may set them (else the group alone where it may).
//   (Mended: the file came back with the creation mask's permissions and the
//   writer's ownership.) A hard link to the file keeps the old content.
// - Side files have names of their own: the file's name, a point, six random
//   letters or digits and ".new~", created exclusively. (Mended: fixed names,
//   so two writers at once took each other's side file and one of them
//   failed or lost its edit.)
// - Writers of one file take turns: each holds an exclusive lock on the file
//   "<name>.lock~" beside it from reading the file to its replacement, so two
//   writers changing different keys both keep their edit, in one process or
//   in several. Readers take no lock. The lock file goes when its writer is
//   done. A writer waits at most 10 s for another one, then fails with
//   ERROR_SHARING_VIOLATION; where no lock can be had at all (a folder that
//   cannot be written, a file system without locks), the write goes on
//   without it.
// - Side files "<name>.old~" and "<name>.new~" of the earlier replacement are
//   still understood: when the file is missing its old content is read from
//   ".old~", and the next write clears both.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "winutil/platform/ini_engine.h"
#include "winutil/platform/paths_posix.h"

namespace plat {
namespace ini {
namespace {

using std::string;
using std::string_view;

// A write's side files, beside the file it replaces: the new content under
// the file's name, a point, six random letters or digits and ".new~"; the
// lock of its writers under the file's name and ".lock~". The earlier
// replacement parked the old content under ".old~" beside the new one under
// ".new~"; what it left behind is still read and cleared.
const char kSideSuffix[] = ".new~";
const int kSideRandomLength = 6;
const char kLockSuffix[] = ".lock~";
const char kLegacyNew[] = ".new~";
const char kLegacyOld[] = ".old~";
// How long a writer waits for another one before it gives up.
const int kLockWaitSeconds = 10;

// ---- characters ---------------------------------------------------------------

// CR and LF cannot be inside a line, but they are blanks at the start of a
// value being written.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

string_view trimStart(string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

string_view trim(string_view s) {
  s = trimStart(s);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(string_view a, string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

string_view unquote(string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// ---- encodings ----------------------------------------------------------------

enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };

const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char32_t kReplacement = 0xFFFD;

// Windows-1252 from 0x80 to 0x9F; the other bytes are their own code points.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t fromAnsi(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c; }

char toAnsi(char32_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<char>(u);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == u) return static_cast<char>(0x80 + i);
  return '?';
}

void appendUtf8(string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The code point at s[i], advancing i. A malformed sequence gives one
// replacement character for its longest well-formed start (at least a byte).
char32_t nextUtf8(string_view s, std::size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int more = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t u = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    more = 1, u = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    more = 2, u = c & 0x0F;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    more = 3, u = c & 0x07;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < more; ++k, low = 0x80, high = 0xBF) {
    if (i >= s.size()) return kReplacement;
    const unsigned char d = static_cast<unsigned char>(s[i]);
    if (d < low || d > high) return kReplacement;
    u = (u << 6) | (d & 0x3F);
    ++i;
  }
  return u;
}

// UTF-16 (without its mark) as UTF-8; an unpaired surrogate is replaced and
// an odd last byte dropped.
string utf16ToUtf8(string_view s, bool bigEndian) {
  auto unit = [&](std::size_t i) -> char32_t {
    unsigned char a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  string out;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = kReplacement;
    }
    appendUtf8(out, u);
  }
  return out;
}

string utf8ToUtf16(string_view s, bool bigEndian) {
  string out;
  auto put = [&](char32_t u) {
    char a = static_cast<char>(u >> 8), b = static_cast<char>(u & 0xFF);
    out += bigEndian ? a : b;
    out += bigEndian ? b : a;
  };
  for (std::size_t i = 0; i < s.size();) {
    char32_t u = nextUtf8(s, i);
    if (u >= 0x10000) {
      put(0xD800 + ((u - 0x10000) >> 10));
      put(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      put(u);
    }
  }
  return out;
}

// The file's text as the parser sees it: ANSI bytes as they are, Unicode as
// UTF-8 with malformed sequences replaced.
string decode(const string& raw, Encoding& encoding) {
  string_view s(raw);
  if (s.substr(0, 3) == kUtf8Mark) {
    encoding = Encoding::Utf8;
    string out;
    s.remove_prefix(3);
    for (std::size_t i = 0; i < s.size();) appendUtf8(out, nextUtf8(s, i));
    return out;
  }
  if (s.substr(0, 2) == "\xFF\xFE" || s.substr(0, 2) == "\xFE\xFF") {
    encoding = s[0] == '\xFF' ? Encoding::Utf16Le : Encoding::Utf16Be;
    return utf16ToUtf8(s.substr(2), encoding == Encoding::Utf16Be);
  }
  encoding = Encoding::Ansi;
  return raw;
}

string encode(const string& text, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8: return kUtf8Mark + text;
    case Encoding::Utf16Le: return "\xFF\xFE" + utf8ToUtf16(text, false);
    case Encoding::Utf16Be: return "\xFE\xFF" + utf8ToUtf16(text, true);
    case Encoding::Ansi: break;
  }
  return text;
}

// ---- the file's content ---------------------------------------------------------

struct Entry {
  string name;
  string value;
  bool hasValue;
};

struct Section {
  string name;
  std::vector<Entry> entries;
};

// Names and values are kept in the file's text form: ANSI, or UTF-8 for a
// Unicode file. The caller's strings are ANSI and are converted on the way.
struct Profile {
  Encoding encoding = Encoding::Ansi;
  std::vector<Section> sections;  // the first is the nameless one before any header

  string in(string_view ansi) const {
    if (encoding == Encoding::Ansi) return string(ansi);
    string out;
    for (char c : ansi) appendUtf8(out, fromAnsi(static_cast<unsigned char>(c)));
    return out;
  }
  string out(string_view text) const {
    if (encoding == Encoding::Ansi) return string(text);
    string ansi;
    for (std::size_t i = 0; i < text.size();) ansi += toAnsi(nextUtf8(text, i));
    return ansi;
  }
};

void addLine(Profile& p, string_view line) {
  string_view s = trim(line);
  if (s.empty()) return;
  std::size_t close = s.rfind(']');
  if (s.front() == '[' && close != string_view::npos && close > 0) {
    p.sections.push_back({string(trim(s.substr(1, close - 1))), {}});
    return;
  }
  std::vector<Entry>& entries = p.sections.back().entries;
  std::size_t eq = s.find('=');
  if (eq == string_view::npos) {
    entries.push_back({string(s), string(), false});
    return;
  }
  string_view name = trim(s.substr(0, eq));
  if (name.empty() && !entries.empty() && entries.back().name.empty()) return;
  entries.push_back({string(name), string(trim(s.substr(eq + 1))), true});
}

Profile parse(const string& raw) {
  Profile p;
  const string text = decode(raw, p.encoding);
  p.sections.push_back({string(), {}});
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == string::npos) end = text.size();
    addLine(p, string_view(text).substr(begin, end - begin));
    begin = end + 1;
  }
  return p;
}

string render(const Profile& p) {
  string text;
  for (const Section& s : p.sections) {
    if (!s.name.empty()) text += "[" + s.name + "]\r\n";
    for (const Entry& e : s.entries) {
      text += e.name;
      if (e.hasValue) text += "=" + e.value;
      text += "\r\n";
    }
  }
  return encode(text, p.encoding);
}

Section* findSection(Profile& p, string_view name) {
  for (Section& s : p.sections)
    if (sameName(s.name, name)) return &s;
  return nullptr;
}

std::vector<Entry>::iterator findEntry(Section& s, string_view name) {
  for (auto e = s.entries.begin(); e != s.entries.end(); ++e)
    if (sameName(e->name, name)) return e;
  return s.entries.end();
}

// ---- paths and files ------------------------------------------------------

bool resolvePath(const char* file, string& path) {
  if (!file || !*file) return false;
  if (std::strpbrk(file, "/\\")) {
    path = file;
    return true;
  }
  char folder[MAX_PATH];
  DWORD n = ops().windowsFolder(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return false;
  path = string(folder, n) + "/" + file;
  return true;
}

enum class Load { Ok, Missing, Failed };

// Only a file that is not there counts as missing; any other failure must
// stop a write, which would otherwise replace content it could not read.
Load readAll(const string& path, string& text) {
  text.clear();
  File f(ops().openFile(path.c_str(), Access::Read, Share::ReadWrite, Disposition::OpenExisting));
  if (!f.ok()) {
    DWORD e = ops().lastError();
    return e == kErrFileNotFound || e == kErrPathNotFound ? Load::Missing : Load::Failed;
  }
  char chunk[16384];
  for (;;) {
    DWORD got = 0;
    if (!ops().readFile(f.get(), chunk, sizeof chunk, &got)) return Load::Failed;
    if (got == 0) return Load::Ok;
    text.append(chunk, got);
  }
}

// Reads the file, or, when it is gone, the old content that a replacement of
// the earlier two-rename kind parked beside it and never got to delete.
Load load(const string& path, string& text) {
  Load r = readAll(path, text);
  return r == Load::Missing ? readAll(path + kLegacyOld, text) : r;
}

DWORD fromErrno(int e) {
  switch (e) {
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kErrAccessDenied;
    case ENOMEM: return kErrNotEnoughMemory;
    case ENOSPC:
    case EDQUOT: return kErrDiskFull;
    case EIO: return kErrWriteFault;
    default: return kErrWriteFault;
  }
}

string folderOf(const string& path) {
  std::size_t cut = path.find_last_of('/');
  return cut == string::npos ? string() : path.substr(0, cut == 0 ? 1 : cut);
}

string nameOf(const string& path) {
  std::size_t cut = path.find_last_of('/');
  return cut == string::npos ? path : path.substr(cut + 1);
}

string joined(const string& folder, const string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file that a write must replace: the given one with its symbolic links
// followed, a relative link from the link's own folder, each name found as
// the platform's file operations find it (resolveCase). A chain too long (a
// loop) is left as it is, and opening it fails.
string writeTarget(const string& given) {
  string path = given;
  for (int hops = 0; hops < 40; ++hops) {
    path = resolveCase(path.c_str());
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : MAX_PATH) + 1);
    ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) return path;
    string link(text.data(), static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : joined(folderOf(path), link);
  }
  return path;
}

// Keeps other writers of the same file out while one reads, changes and
// replaces it: an exclusive lock on a lock file beside the file. The file
// itself is not locked, so readers are never kept waiting or refused, and a
// lock file is never the settings file's own inode, which a replacement
// changes. The holder removes the lock file before it lets go; a writer that
// then gets the lock of the removed file sees that it is no longer the one
// under the name and takes the new one. A lock file left by a writer that
// died holds no lock and is removed by the next one.
class WriterLock {
 public:
  WriterLock() = default;
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;
  ~WriterLock() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());
    ::close(fd_);
  }

  // False only when another writer keeps the lock too long. Where no lock
  // can be had at all (no such folder, a file system without locks) the
  // write goes ahead without one, and fails at the first step it cannot do.
  bool acquire(const string& target) {
    path_ = target + kLockSuffix;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
    int pause = 1;  // ms, doubled up to 16
    for (;;) {
      int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EACCES) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return true;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
          fd_ = fd;
          return true;
        }
        ::close(fd);  // removed by the writer before: take the new one
        continue;
      }
      int error = errno;
      ::close(fd);
      if (error != EWOULDBLOCK && error != EINTR) return true;
      if (std::chrono::steady_clock::now() > deadline) {
        ops().setLastError(kErrSharingViolation);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(pause));
      pause = pause < 16 ? pause * 2 : pause;
    }
  }

 private:
  string path_;
  int fd_ = -1;
};

// A new side file beside `target`, created exclusively under a name no other
// writer uses (as mkstemp makes them, but through the platform's file
// operations). Its path is in `side`.
HANDLE createSideFile(const string& target, string& side) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::uint64_t bits;
    try {
      std::random_device random;
      bits = (static_cast<std::uint64_t>(random()) << 32) ^ random();
    } catch (const std::exception&) {  // no source of randomness: time, process and count
      bits = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    bits ^= static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull + counter++;
    string name = target + ".";
    for (int i = 0; i < kSideRandomLength; ++i, bits /= 62) name += kLetters[bits % 62];
    name += kSideSuffix;
    HANDLE h = ops().openFile(name.c_str(), Access::Write, Share::Exclusive, Disposition::CreateNew);
    if (h != INVALID_HANDLE_VALUE) {
      side = name;
      return h;
    }
    if (ops().lastError() != kErrFileExists) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

// Whether `name` is a side file of the file named `base`: one of this
// engine's, or one that the earlier replacement used.
bool isSideFile(const string& name, const string& base) {
  if (name == base + kLegacyNew || name == base + kLegacyOld) return true;
  const std::size_t suffix = sizeof kSideSuffix - 1;
  if (name.size() != base.size() + 1 + kSideRandomLength + suffix) return false;
  if (name.compare(0, base.size(), base) != 0 || name[base.size()] != '.') return false;
  if (name.compare(name.size() - suffix, suffix, kSideSuffix) != 0) return false;
  for (std::size_t i = base.size() + 1; i < name.size() - suffix; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Removes the side files of `target` that a failed or interrupted write left
// behind. Only a writer holding the lock may do this: no other one is then
// writing a side file of its own.
void removeStraySideFiles(const string& target) {
  const string folder = folderOf(target), base = nameOf(target);
  std::vector<string> strays;
  if (DIR* d = ::opendir(folder.empty() ? "." : folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (isSideFile(e->d_name, base)) strays.push_back(joined(folder, e->d_name));
    ::closedir(d);
  }
  for (const string& s : strays) ops().deleteFile(s.c_str());
}

// Gives the side file the permission bits of the file it replaces, and its
// owner and group where this process may (else the group alone, where it
// may). Ownership first: a change of owner may clear permission bits.
bool copyOwnerAndMode(const string& side, const struct stat& of) {
  if (::chown(side.c_str(), of.st_uid, of.st_gid) != 0)
    (void)!::chown(side.c_str(), static_cast<uid_t>(-1), of.st_gid);
  if (::chmod(side.c_str(), of.st_mode & 07777) != 0) {
    ops().setLastError(fromErrno(errno));
    return false;
  }
  return true;
}

// Writes `text` to the side file and closes it; a failed close may have lost
// data and counts as a failed write.
bool writeSide(HANDLE h, const string& text) {
  bool ok = text.size() <= 0xFFFFFFFFu;
  if (!ok) ops().setLastError(kErrDiskFull);
  DWORD count = static_cast<DWORD>(text.size()), put = 0;
  ok = ok && (count == 0 || ops().writeFile(h, text.data(), count, &put));
  if (ok && put != count) {
    ops().setLastError(kErrDiskFull);
    ok = false;
  }
  DWORD error = ops().lastError();
  bool closed = ops().closeFile(h) != FALSE;
  if (!ok) ops().setLastError(error ? error : kErrWriteFault);
  return ok && closed;
}

// The side file's content on the disk before it takes the file's name, so
// that a crash right after the rename cannot leave an empty file under it.
bool flushToDisk(const string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0 && ::fsync(fd) == 0;
  if (!ok) ops().setLastError(fromErrno(errno));
  if (fd >= 0) ::close(fd);
  return ok;
}

// Puts `text` in place of `target` without ever leaving it half-written: the
// complete new content goes to a side file in the target's folder, which gets
// the target's permissions and owner, reaches the disk, and is then renamed
// over the target in one step. At every moment the name holds either the
// whole old or the whole new content, and a reader never finds it missing.
// A failed step removes the side file. (A hard link to the target keeps the
// old content: the name gets a new file.)
bool replaceFile(const string& target, const string& text) {
  struct stat old;
  const bool present = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  string side;
  HANDLE h = createSideFile(target, side);
  if (h == INVALID_HANDLE_VALUE) {
    if (ops().lastError() == kErrNone) ops().setLastError(kErrWriteFault);
    return false;
  }
  bool ok = !present || copyOwnerAndMode(side, old);
  if (!ok) {
    DWORD error = ops().lastError();
    ops().closeFile(h);
    ops().setLastError(error);
  } else {
    ok = writeSide(h, text) && flushToDisk(side);
  }
  if (ok && ::rename(side.c_str(), target.c_str()) != 0) {
    ops().setLastError(fromErrno(errno));
    ok = false;
  }
  if (!ok) {
    DWORD error = ops().lastError();
    ops().deleteFile(side.c_str());
    ops().setLastError(error ? error : kErrWriteFault);
    return false;
  }
  removeStraySideFiles(target);
  ops().setLastError(kErrNone);
  return true;
}

// ---- reading ----------------------------------------------------------------

DWORD copyValue(string_view v, char* buffer, DWORD size) {
  std::size_t n = v.size() < size - 1 ? v.size() : size - 1;
  std::memcpy(buffer, v.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// Each name NUL-terminated plus a final NUL, when that leaves a character
// to spare; else the first size - 2 characters and one NUL.
DWORD copyList(const std::vector<string>& names, char* buffer, DWORD size) {
  string list;
  for (const string& n : names) {
    list += n;
    list.push_back('\0');
  }
  if (list.size() + 1 < size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = 0;
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = 0;
  return size - 2;
}

std::vector<string> sectionNames(const Profile& p) {
  std::vector<string> out;
  for (const Section& s : p.sections)
    if (!s.name.empty()) out.push_back(p.out(s.name));
  return out;
}

std::vector<string> keyNames(const Profile& p, const Section& s) {
  std::vector<string> out;
  for (const Entry& e : s.entries) {
    if (!e.hasValue || (!e.name.empty() && e.name.front() == ';')) continue;
    if (out.empty() && e.name.empty()) break;
    out.push_back(p.out(e.name));
  }
  return out;
}

DWORD lookUp(const char* section, const char* key, const char* fallback, char* buffer, DWORD size,
             const char* file) {
  string path, text;
  Load loaded = resolvePath(file, path) ? load(path, text) : Load::Failed;
  if (!file || !*file) ops().setLastError(kErrFileNotFound);
  Profile p;
  if (loaded == Load::Ok) p = parse(text);
  if (!section) return copyList(sectionNames(p), buffer, size);
  Section* s = findSection(p, p.in(trim(section)));
  if (!key) return copyList(s ? keyNames(p, *s) : std::vector<string>{}, buffer, size);
  if (s) {
    auto e = findEntry(*s, p.in(trim(key)));
    if (e != s->entries.end() && e->hasValue) return copyValue(p.out(unquote(e->value)), buffer, size);
  }
  if (loaded == Load::Ok) ops().setLastError(kErrFileNotFound);  // as Windows reports a missing entry
  string_view f = fallback ? fallback : "";
  while (f.size() > 1 && f.back() == ' ') f.remove_suffix(1);
  return copyValue(unquote(f), buffer, size);
}

// ---- writing ----------------------------------------------------------------

// Applies the request; false when it changes nothing.
bool edit(Profile& p, const char* section, const char* key, const char* value) {
  Section* s = findSection(p, p.in(trim(section)));
  if (!key) {
    if (!s) return false;
    p.sections.erase(p.sections.begin() + (s - p.sections.data()));
    return true;
  }
  auto e = s ? findEntry(*s, p.in(trim(key))) : std::vector<Entry>::iterator();
  if (!value) {
    if (!s || e == s->entries.end()) return false;
    s->entries.erase(e);
    return true;
  }
  string v = p.in(trimStart(value));
  if (!s) {
    p.sections.push_back({p.in(trimStart(section)), {}});
    s = &p.sections.back();
    e = s->entries.end();
  }
  if (e == s->entries.end()) {
    s->entries.push_back({p.in(trimStart(key)), v, true});
    return true;
  }
  if (e->hasValue && e->value == v) return false;
  e->value = v;
  e->hasValue = true;
  return true;
}

BOOL store(const char* section, const char* key, const char* value, const char* file) {
  string path, text;
  if (!section || !resolvePath(file, path)) {
    ops().setLastError(kErrInvalidParameter);
    return FALSE;
  }
  // Through links to the file itself; read, change and replace it while no
  // other writer can.
  const string target = writeTarget(path);
  WriterLock lock;
  if (!lock.acquire(target)) return FALSE;
  Load r = load(target, text);
  if (r == Load::Failed) return FALSE;  // the read's error stands
  Profile p;  // a missing file has not even the nameless section
  if (r == Load::Ok) p = parse(text);
  if (!edit(p, section, key, value)) return TRUE;
  // Renaming would replace a read-only file that Windows refuses to write.
  DWORD attributes = ops().fileAttributes(target.c_str());
  if (attributes != kAttrInvalid && (attributes & (kAttrReadOnly | kAttrDirectory))) {
    ops().setLastError(kErrAccessDenied);
    return FALSE;
  }
  return replaceFile(target, render(p)) ? TRUE : FALSE;
}

}  // namespace

DWORD getString(const char* section, const char* key, const char* fallback, char* buffer, DWORD size,
                const char* file) {
  if (!buffer || size == 0) return 0;
  try {
    return lookUp(section, key, fallback, buffer, size, file);
  } catch (const std::bad_alloc&) {
    buffer[0] = 0;
    ops().setLastError(kErrNotEnoughMemory);
    return 0;
  }
}

BOOL writeString(const char* section, const char* key, const char* value, const char* file) {
  try {
    return store(section, key, value, file);
  } catch (const std::bad_alloc&) {
    ops().setLastError(kErrNotEnoughMemory);
    return FALSE;
  }
}

}  // namespace ini
}  // namespace plat
