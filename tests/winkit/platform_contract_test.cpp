// The contract of the platform layer's file and memory operations, as one
// table of cases. The cases reach the operations only through plat::ops(), so
// the same table checks the native half and, built for Windows, the Win32
// calls themselves: the expected results are what Windows does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/not_files.h"
#include "winutil/platform/platform.h"

namespace {

using plat::Access;
using plat::Disposition;
using plat::Share;

// Reads plat::lastError() at the moment it is called, so callers take it right after the operation
// it reports on and before any other platform call; list() does this before findClose.
std::string errorText() { return "error " + std::to_string(plat::lastError()); }
// Turns a BOOL result into the form the expected strings use: "ok" on success, otherwise "error N"
// with the current last error.
std::string result(BOOL ok) { return ok ? std::string("ok") : errorText(); }

// Observations of one case, joined by ", ". Its operands are evaluated from
// left to right, as the operations must happen.
struct Seen {
  // The joined observations so far. It stays empty until a non-empty piece is added.
  std::string text;
  Seen& operator<<(const std::string& s) {
    // The first piece is added without a separator and later ones after ", ", so << "ok" << "5
    // bytes" gives "ok, 5 bytes". An empty first piece leaves text empty, so the next piece also
    // gets no separator.
    text += text.empty() ? s : ", " + s;
    return *this;
  }
  // Lets a case return a chain such as Seen() << a << b directly as its std::string result.
  operator std::string() const { return text; }
};

// A fresh folder for one case and the handles the case opened; they are
// closed when the case ends.
class Scratch {
 public:
  // The destructor body runs before dir_ is destroyed, so every handle the case left open is
  // closed before its folder goes away.
  ~Scratch() { closeAll(); }

  // Names may contain "/", as in "nowhere/x.dat", to reach into a subfolder that may not exist.
  std::string path(const std::string& name) const { return dir_.file(name); }
  void make(const std::string& name, const std::string& bytes) { qtest::writeBytes(path(name), bytes); }
  // The result of createDirectory is dropped; cases that need it call the operation themselves.
  void folder(const std::string& name) { plat::ops().createDirectory(path(name).c_str()); }
  bool exists(const std::string& name) const { return qtest::fileExists(path(name)); }

  // "ok" with the handle kept (last() is it), or "error N".
  std::string open(const std::string& name, Access a, Share s, Disposition d) {
    // The open goes through plat::ops(), the same path the cases check.
    HANDLE h = plat::ops().openFile(path(name).c_str(), a, s, d);
    // A failed open keeps no handle, and the error is read at once, before anything else can
    // change it.
    if (h == INVALID_HANDLE_VALUE) return errorText();
    // Kept so that last(), closeLast(), contents() and the destructor can reach it.
    handles_.push_back(h);
    return "ok";
  }
  // Returns INVALID_HANDLE_VALUE when nothing is open, so a case whose open failed passes that
  // value on to its later operations.
  HANDLE last() const { return handles_.empty() ? INVALID_HANDLE_VALUE : handles_.back(); }
  // Handles are closed last-opened first, and each one is removed from the list, so none is closed
  // twice.
  void closeLast() {
    if (handles_.empty()) return;
    plat::ops().closeFile(handles_.back());
    handles_.pop_back();
  }
  void closeAll() {
    while (!handles_.empty()) closeLast();
  }

  // The contents of a file, once its handles are closed.
  std::string contents(const std::string& name) {
    // Every handle of the case is closed first, so afterwards s.last() is INVALID_HANDLE_VALUE;
    // cases therefore call contents() after their handle checks.
    closeAll();
    return qtest::readBytes(path(name));
  }

 private:
  // The fresh folder that holds every path of this case.
  qtest::TempDir dir_;
  // Handles opened through open(), in the order they were opened.
  std::vector<HANDLE> handles_;
};

// Reports the size as "N bytes", or the error if fileSize fails.
std::string sizeOf(HANDLE h) {
  std::uint64_t size = 0;
  if (!plat::ops().fileSize(h, &size)) return errorText();
  return std::to_string(size) + " bytes";
}

std::string positionOf(HANDLE h) {
  std::int64_t p = -1;
  // A seek by 0 from the current position moves nothing and reports where the handle stands.
  if (!plat::ops().seekFile(h, 0, plat::Seek::Current, &p)) return errorText();
  return "at " + std::to_string(p);
}

std::string readFrom(HANDLE h, DWORD count) {
  // A buffer of count bytes. Only the first got bytes are shown, so the fill character never
  // appears in the result.
  std::string buffer(count, '#');
  // Preset to a marker, so a successful read that left the count unset would show 12345 instead of
  // an uninitialized value.
  DWORD got = 12345;
  if (!plat::ops().readFile(h, &buffer[0], count, &got)) return errorText();
  // With "hello" and the position at 3, readFrom(h, 10) gives "got 2 'lo'".
  return "got " + std::to_string(got) + " '" + buffer.substr(0, got) + "'";
}

std::string writeTo(HANDLE h, const std::string& bytes) {
  DWORD put = 12345;
  // The length is passed as a DWORD, and the count written is reported through put.
  if (!plat::ops().writeFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put))
    return errorText();
  return "put " + std::to_string(put);
}

// Reports the new position as "at N" after a seek, or the error if the seek is refused.
std::string seek(HANDLE h, std::int64_t offset, plat::Seek from) {
  std::int64_t p = -1;
  if (!plat::ops().seekFile(h, offset, from, &p)) return errorText();
  return "at " + std::to_string(p);
}

// Which second opens of a file succeed while a first handle is open, over
// the nine pairs of access and sharing in the order R/-, R/R, R/RW, W/-,
// W/R, W/RW, RW/-, RW/R, RW/RW: "+" opened, "-" refused with a sharing
// violation (32), "?" refused otherwise.
std::string sharingRow(Scratch& s, Access first, Share firstShare) {
  // Each row starts from the same five-byte file, so the contents at the end can show that no open
  // changed it.
  s.make("f.dat", "12345");
  // If the first handle cannot be opened, the row is meaningless and the case reports that
  // instead.
  if (s.open("f.dat", first, firstShare, Disposition::OpenExisting) != "ok") return "first open failed";
  std::string row;
  // The two loops give the nine pairs in the order of the comment above: access outer, sharing
  // inner.
  for (Access a : {Access::Read, Access::Write, Access::ReadWrite}) {
    for (Share sh : {Share::Exclusive, Share::Read, Share::ReadWrite}) {
      std::string r = s.open("f.dat", a, sh, Disposition::OpenExisting);
      if (r == "ok") {
        row += '+';
        // A second handle that opened is closed at once, so each attempt competes only with the
        // first handle.
        s.closeLast();
      } else {
        // For example, after R/R the row is "-++------": only the second opens R/R and R/RW are
        // granted.
        row += r == "error 32" ? '-' : '?';
      }
    }
  }
  // contents() closes the first handle and reads the file, which must still be "12345".
  return Seen() << row << s.contents("f.dat");
}

// The names a pattern finds, sorted, and the last error after the last one;
// or the error of the search.
std::string list(Scratch& s, const std::string& pattern) {
  // Receives each entry in turn, first from findFirst and then from each findNext.
  plat::FindData found;
  HANDLE h = plat::ops().findFirst(s.path(pattern).c_str(), &found);
  // A search that finds nothing fails here, as "*.xyz" does with "error 2", and so does one in a
  // missing folder, with "error 3".
  if (h == INVALID_HANDLE_VALUE) return errorText();
  std::vector<std::string> names;
  do {
    std::string n = found.name;
    // Folders are marked with a trailing "/" so they can be told apart from files in the expected
    // strings.
    if (found.attributes & plat::kAttrDirectory) n += "/";
    names.push_back(n);
  } while (plat::ops().findNext(h, &found));
  // The error that ended the listing is taken before findClose can change it, and it is shown in
  // parentheses.
  std::string end = errorText();
  plat::ops().findClose(h);
  // The names are sorted so the result does not depend on the order of the search. Byte order puts
  // "../" before "./" ('.' is below '/') and "B2.DAT" before "a.dat".
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += n + " ";
  // Every name is followed by a space, so the parenthesized error comes after "name ".
  return out + "(" + end + ")";
}

void listFixture(Scratch& s) {
  // Each file holds its own name. The set includes a name without an extension ("c") and an
  // upper-case one ("B2.DAT") to check how patterns treat extensions and case.
  for (const char* name : {"a.dat", "b.dat", "ab.txt", "c", "B2.DAT"}) s.make(name, name);
  // Adds a folder, which wildcard patterns must also list, marked with "/".
  s.folder("sub");
}

std::string attributes(const std::string& path) {
  DWORD a = plat::ops().fileAttributes(path.c_str());
  // On failure the result shows both that the attributes were invalid and the error, for example
  // "invalid, error 2".
  if (a == plat::kAttrInvalid) return "invalid, " + errorText();
  char text[16];
  // Formatted in hex with at least two digits, for example "0x20" for the plain file in the
  // "attributes" case.
  std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(a));
  return text;
}

// ---- memory blocks ---------------------------------------------------------

std::string unlock(HGLOBAL block) {
  // The last error is preset to a marker so the result shows whether memUnlock changed it. "lock
  // counts" expects "locked 12345", which means it was left alone.
  plat::setLastError(12345);
  // The label follows the return value: nonzero is read as "still locked".
  BOOL stillLocked = plat::ops().memUnlock(block);
  return (stillLocked ? "locked " : "unlocked ") + std::to_string(plat::lastError());
}

// Checks the half-open range [from, to); an empty range counts as all zero.
bool allZero(const char* p, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i)
    if (p[i] != 0) return false;
  return true;
}

std::string bytesOf(HGLOBAL block, std::size_t shown) {
  // The block is locked to reach its bytes.
  auto* p = static_cast<char*>(plat::ops().memLock(block));
  std::size_t size = plat::ops().memSize(block);
  // Shows at most shown bytes, never more than the block holds.
  std::string out = std::to_string(size) + " bytes '" + std::string(p, shown < size ? shown : size) + "'";
  // Bytes past those shown are only classified as zeros or not. For example, a new 3000-byte block
  // with shown 0 gives "3000 bytes '' and zeros".
  if (size > shown) out += allZero(p, shown, size) ? " and zeros" : " and more";
  // Undoes this function's own lock, so the caller's lock count is the same as before the call.
  plat::ops().memUnlock(block);
  return out;
}

// Two locks followed by three unlocks. The third unlock goes to a block that is already fully
// unlocked.
std::string lockCounts(Scratch&) {
  HGLOBAL b = plat::ops().memAlloc(8);
  void* p1 = plat::ops().memLock(b);
  void* p2 = plat::ops().memLock(b);
  Seen seen;
  // p1 && keeps a failed lock (null) from counting as "same pointer".
  seen << (p1 && p1 == p2 ? "same pointer" : "pointers differ") << unlock(b) << unlock(b) << unlock(b);
  plat::ops().memFree(b);
  return seen;
}

std::string reallocation(Scratch&, bool locked) {
  HGLOBAL b = plat::ops().memAlloc(8);
  // Writes eight known bytes, so the reallocation can be checked to keep them.
  std::memcpy(plat::ops().memLock(b), "abcdefgh", 8);
  // The unlocked variant drops its lock before reallocating; the locked one keeps it through
  // memReAlloc.
  if (!locked) plat::ops().memUnlock(b);
  HGLOBAL grown = plat::ops().memReAlloc(b, 5000);
  // On failure the original handle is freed and the error is the result.
  if (!grown) {
    std::string e = errorText();
    plat::ops().memFree(b);
    return e;
  }
  // The lock taken before the reallocation is released through the handle memReAlloc returned.
  if (locked) plat::ops().memUnlock(grown);
  Seen seen;
  // Growing from 8 to 5000 bytes must keep "abcdefgh" and fill the new bytes with zeros.
  seen << (grown == b ? "same handle" : "new handle") << bytesOf(grown, 8);
  // Shrinking to 3 bytes must keep the first three, "abc". The result is passed to bytesOf without
  // a null check.
  HGLOBAL shrunk = plat::ops().memReAlloc(grown, 3);
  seen << bytesOf(shrunk, 3);
  plat::ops().memFree(shrunk);
  return seen;
}

std::string newBlock(Scratch&) {
  HGLOBAL b = plat::ops().memAlloc(3000);
  std::string out = bytesOf(b, 0);
  plat::ops().memFree(b);
  return out;
}

// The block is locked and never unlocked, so the case checks whether memFree accepts a locked
// block; a null result counts as freed.
std::string freeLocked(Scratch&) {
  HGLOBAL b = plat::ops().memAlloc(16);
  plat::ops().memLock(b);
  return plat::ops().memFree(b) == nullptr ? "freed" : "refused";
}

std::string emptyBlock(Scratch&) {
  // A block of zero bytes may be refused outright, which gives "no block" with the error.
  HGLOBAL b = plat::ops().memAlloc(0);
  if (!b) return "no block, " + errorText();
  // The last error is cleared so that the value read next is the one memLock left.
  plat::setLastError(0);
  void* p = plat::ops().memLock(b);
  // Captured before memSize runs.
  std::string error = errorText();
  Seen seen;
  seen << std::to_string(plat::ops().memSize(b)) + " bytes" << (p ? "locked" : "not locked") << error;
  // Unlocks only if a pointer was given.
  if (p) plat::ops().memUnlock(b);
  plat::ops().memFree(b);
  return seen;
}

// Which block an address belongs to, as memHandle tells it.
std::string handleOf(const void* p, HGLOBAL block) {
  // A null result means the address is not the start of any block.
  HGLOBAL h = plat::ops().memHandle(p);
  return h == nullptr ? "none" : h == block ? "its block" : "another block";
}

std::string blockByMemory(Scratch&) {
  HGLOBAL b = plat::ops().memAlloc(64);
  auto* p = static_cast<char*>(plat::ops().memLock(b));
  void* heap = plat::heapAlloc(64);
  Seen seen;
  // In order: the start of the block, an address 4 bytes inside it, an address from a different
  // allocator, and null. Only the first is expected to find the block.
  seen << handleOf(p, b) << handleOf(p + 4, b) << handleOf(heap, b) << handleOf(nullptr, b);
  plat::heapFree(heap);
  plat::ops().memUnlock(b);
  // 1 << 20 is 1048576 bytes. After the block has moved, the new start must still lead back to the
  // new handle.
  HGLOBAL grown = plat::ops().memReAlloc(b, 1 << 20);  // large enough to move
  void* moved = plat::ops().memLock(grown);
  seen << handleOf(moved, grown);
  plat::ops().memUnlock(grown);
  plat::ops().memFree(grown);
  return seen;
}

// ---- the table ----------------------------------------------------------------

struct ContractCase {
  const char* name;
  // A plain function pointer; lambdas without captures convert to it.
  std::string (*run)(Scratch&);
  const char* expected;
};

// Short names that keep the rows of the table on one line.
constexpr Access R = Access::Read, W = Access::Write, RW = Access::ReadWrite;
constexpr Share kNone = Share::Exclusive, kR = Share::Read, kRW = Share::ReadWrite;

// An open and the last error after it.
std::string openAndError(Scratch& s, const std::string& name, Access a, Share sh, Disposition d) {
  // The marker is replaced by whatever the open leaves behind. After a successful open the table
  // expects "error 0" for a new file and "error 183" for one that already existed.
  plat::setLastError(12345);
  return Seen() << s.open(name, a, sh, d) << errorText();
}

// Each expected string joins a case's observations in the order they happened.
const ContractCase kCases[] = {
    // Dispositions. A successful open that found the file sets 183.
    {"OpenExisting, missing file",
     [](Scratch& s) -> std::string { return s.open("missing.dat", R, kRW, Disposition::OpenExisting); }, "error 2"},
    {"OpenExisting, missing folder",
     [](Scratch& s) -> std::string { return s.open("nowhere/missing.dat", R, kRW, Disposition::OpenExisting); },
     "error 3"},
    {"CreateAlways, missing folder",
     [](Scratch& s) -> std::string { return s.open("nowhere/new.dat", W, kNone, Disposition::CreateAlways); },
     "error 3"},
    {"CreateNew, existing file",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "12345");
       // The failed CreateNew must leave the existing file as it was.
       return Seen() << s.open("f.dat", W, kNone, Disposition::CreateNew) << s.contents("f.dat");
     },
     "error 80, 12345"},
    {"CreateNew, new file",
     [](Scratch& s) -> std::string {
       // On success, s.last() is the handle just opened.
       return Seen() << openAndError(s, "f.dat", W, kNone, Disposition::CreateNew) << sizeOf(s.last());
     },
     "ok, error 0, 0 bytes"},
    {"CreateAlways truncates an existing file",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "12345");
       return Seen() << openAndError(s, "f.dat", W, kNone, Disposition::CreateAlways) << sizeOf(s.last());
     },
     "ok, error 183, 0 bytes"},
    {"OpenAlways keeps an existing file",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "12345");
       return Seen() << openAndError(s, "f.dat", RW, kNone, Disposition::OpenAlways) << sizeOf(s.last());
     },
     "ok, error 183, 5 bytes"},
    {"OpenAlways creates a missing file",
     [](Scratch& s) -> std::string {
       return Seen() << openAndError(s, "f.dat", RW, kNone, Disposition::OpenAlways) << sizeOf(s.last());
     },
     "ok, error 0, 0 bytes"},
    {"a folder is not opened as a file",
     [](Scratch& s) -> std::string {
       s.folder("sub");
       return s.open("sub", R, kRW, Disposition::OpenExisting);
     },
     "error 5"},

    // Sharing: a second open after a first, for each first access and sharing.
    {"sharing after R/-", [](Scratch& s) -> std::string { return sharingRow(s, R, kNone); }, "---------, 12345"},
    {"sharing after R/R", [](Scratch& s) -> std::string { return sharingRow(s, R, kR); }, "-++------, 12345"},
    {"sharing after R/RW", [](Scratch& s) -> std::string { return sharingRow(s, R, kRW); }, "-++-++-++, 12345"},
    {"sharing after W/-", [](Scratch& s) -> std::string { return sharingRow(s, W, kNone); }, "---------, 12345"},
    {"sharing after W/R", [](Scratch& s) -> std::string { return sharingRow(s, W, kR); }, "--+------, 12345"},
    {"sharing after W/RW", [](Scratch& s) -> std::string { return sharingRow(s, W, kRW); }, "--+--+--+, 12345"},
    {"sharing after RW/-", [](Scratch& s) -> std::string { return sharingRow(s, RW, kNone); }, "---------, 12345"},
    {"sharing after RW/R", [](Scratch& s) -> std::string { return sharingRow(s, RW, kR); }, "--+------, 12345"},
    {"sharing after RW/RW", [](Scratch& s) -> std::string { return sharingRow(s, RW, kRW); }, "--+--+--+, 12345"},
    {"CreateAlways does not truncate a file it may not share",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "12345");
       // Only a read is allowed to share this first handle.
       s.open("f.dat", R, kR, Disposition::OpenExisting);
       // The refused open with truncation leaves the five bytes in place.
       return Seen() << s.open("f.dat", W, kRW, Disposition::CreateAlways) << s.contents("f.dat");
     },
     "error 32, 12345"},
    {"a closed handle shares no more",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "12345");
       s.open("f.dat", R, kNone, Disposition::OpenExisting);
       // After this close, nothing is left to conflict with the exclusive read-write open.
       s.closeLast();
       return s.open("f.dat", RW, kNone, Disposition::OpenExisting);
     },
     "ok"},

    // Delete and rename.
    {"delete an open file",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "12345");
       s.open("f.dat", R, kRW, Disposition::OpenExisting);
       return Seen() << result(plat::ops().deleteFile(s.path("f.dat").c_str())) << s.contents("f.dat");
     },
     "error 32, 12345"},
    {"delete a closed file",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "12345");
       // Checks both the return value and whether the file is really gone.
       return Seen() << result(plat::ops().deleteFile(s.path("f.dat").c_str()))
                     << (s.exists("f.dat") ? "still there" : "gone");
     },
     "ok, gone"},
    {"delete a missing file",
     [](Scratch& s) -> std::string {
       return Seen() << result(plat::ops().deleteFile(s.path("missing.dat").c_str()))
                     << result(plat::ops().deleteFile(s.path("nowhere/missing.dat").c_str()));
     },
     "error 2, error 3"},
    {"rename onto an existing file",
     [](Scratch& s) -> std::string {
       s.make("a.dat", "aaa");
       s.make("b.dat", "bbb");
       // The rename onto an existing name fails and leaves both files unchanged.
       return Seen() << result(plat::ops().renameFile(s.path("a.dat").c_str(), s.path("b.dat").c_str()))
                     << s.contents("a.dat") << s.contents("b.dat");
     },
     "error 183, aaa, bbb"},
    {"rename to a new name",
     [](Scratch& s) -> std::string {
       s.make("a.dat", "aaa");
       return Seen() << result(plat::ops().renameFile(s.path("a.dat").c_str(), s.path("c.dat").c_str()))
                     << s.contents("c.dat") << (s.exists("a.dat") ? "a.dat left" : "a.dat gone");
     },
     "ok, aaa, a.dat gone"},
    {"rename a missing file or into a missing folder",
     [](Scratch& s) -> std::string {
       s.make("a.dat", "aaa");
       return Seen()
              << result(plat::ops().renameFile(s.path("missing.dat").c_str(), s.path("c.dat").c_str()))
              << result(plat::ops().renameFile(s.path("a.dat").c_str(), s.path("nowhere/c.dat").c_str()));
     },
     "error 2, error 3"},
    {"rename an open file",
     [](Scratch& s) -> std::string {
       s.make("a.dat", "aaa");
       s.open("a.dat", R, kRW, Disposition::OpenExisting);
       // The open handle refuses the rename, and a.dat keeps its contents.
       return Seen() << result(plat::ops().renameFile(s.path("a.dat").c_str(), s.path("c.dat").c_str()))
                     << s.contents("a.dat");
     },
     "error 32, aaa"},

    // Directory patterns. "." and ".." are entries of every folder.
    {"pattern *", [](Scratch& s) -> std::string { listFixture(s); return list(s, "*"); },
     "../ ./ B2.DAT a.dat ab.txt b.dat c sub/ (error 18)"},
    {"pattern *.*", [](Scratch& s) -> std::string { listFixture(s); return list(s, "*.*"); },
     "../ ./ B2.DAT a.dat ab.txt b.dat c sub/ (error 18)"},
    {"pattern *.dat ignores case", [](Scratch& s) -> std::string { listFixture(s); return list(s, "*.dat"); },
     "B2.DAT a.dat b.dat (error 18)"},
    {"pattern ?.dat", [](Scratch& s) -> std::string { listFixture(s); return list(s, "?.dat"); },
     "a.dat b.dat (error 18)"},
    {"pattern a*", [](Scratch& s) -> std::string { listFixture(s); return list(s, "a*"); },
     "a.dat ab.txt (error 18)"},
    {"pattern without a match", [](Scratch& s) -> std::string { listFixture(s); return list(s, "*.xyz"); },
     "error 2"},
    {"pattern in a missing folder", [](Scratch& s) -> std::string { return list(s, "nowhere/*"); }, "error 3"},

    // Identities of files.
    {"identity: the handles and names of one file agree, two files differ",
     [](Scratch& s) -> std::string {
       s.make("a.dat", "a");
       s.make("b.dat", "b");
       // Zero-initialized, so a failed query leaves a defined value to compare.
       plat::FileIdentity first{}, second{}, byName{}, other{};
       s.open("a.dat", R, kRW, Disposition::OpenExisting);
       plat::ops().fileIdentity(s.last(), &first);
       // A second handle to the same file must give the same identity as the first.
       s.open("a.dat", R, kRW, Disposition::OpenExisting);
       plat::ops().fileIdentity(s.last(), &second);
       // The identity taken by name must match the ones taken through handles.
       plat::ops().pathIdentity(s.path("a.dat").c_str(), &byName);
       plat::ops().pathIdentity(s.path("b.dat").c_str(), &other);
       return Seen() << (plat::sameFile(first, second) ? "same" : "differ")
                     << (plat::sameFile(first, byName) ? "same" : "differ")
                     << (plat::sameFile(first, other) ? "same" : "differ");
     },
     "same, same, differ"},
    {"identity of a file open without sharing, by its name",
     [](Scratch& s) -> std::string {
       s.make("a.dat", "a");
       plat::FileIdentity open{}, byName{};
       s.open("a.dat", R, kNone, Disposition::OpenExisting);
       plat::ops().fileIdentity(s.last(), &open);
       // The name can still be queried while the only handle denies all sharing.
       std::string r = result(plat::ops().pathIdentity(s.path("a.dat").c_str(), &byName));
       return Seen() << r << (plat::sameFile(open, byName) ? "same" : "differ");
     },
     "ok, same"},
    {"identity of a missing file or folder",
     [](Scratch& s) -> std::string {
       s.folder("sub");
       plat::FileIdentity id{};
       // A folder has an identity too, so the last query succeeds.
       return Seen() << result(plat::ops().pathIdentity(s.path("missing.dat").c_str(), &id))
                     << result(plat::ops().pathIdentity(s.path("nowhere/x.dat").c_str(), &id))
                     << result(plat::ops().pathIdentity(s.path("sub").c_str(), &id));
     },
     "error 2, error 3, ok"},

    // Attributes, times and folders.
    {"attributes",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "1");
       s.folder("sub");
       return Seen() << attributes(s.path("f.dat")) << attributes(s.path("sub"))
                     << attributes(s.path("missing.dat")) << attributes(s.path("nowhere/x.dat"));
     },
     "0x20, 0x10, invalid, error 2, invalid, error 3"},
    {"last write time of a missing file",
     [](Scratch& s) -> std::string {
       std::uint64_t t = 0;
       return result(plat::ops().lastWriteTime(s.path("missing.dat").c_str(), &t));
     },
     "error 2"},
    {"folders: create twice, in a missing folder, remove a full one, a missing one",
     [](Scratch& s) -> std::string {
       std::string sub = s.path("sub");
       Seen seen;
       // Creating the same folder twice fails the second time with "error 183".
       seen << result(plat::ops().createDirectory(sub.c_str()))
            << result(plat::ops().createDirectory(sub.c_str()))
            << result(plat::ops().createDirectory(s.path("nowhere/sub").c_str()));
       // Puts a file in sub, so the folder is not empty when it is removed.
       s.make("sub/f.dat", "1");
       return seen << result(plat::ops().removeDirectory(sub.c_str()))
                   << result(plat::ops().removeDirectory(s.path("missing").c_str()));
     },
     "ok, error 183, error 3, error 145, error 2"},

    // Reading, writing and seeking.
    {"short reads at the end of a file",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "hello");
       s.open("f.dat", R, kRW, Disposition::OpenExisting);
       HANDLE h = s.last();
       // With "hello": seek to 3, read "lo", then read 0 bytes at the end, and the position is 5.
       return Seen() << seek(h, 3, plat::Seek::Begin) << readFrom(h, 10) << readFrom(h, 10)
                     << positionOf(h);
     },
     "at 3, got 2 'lo', got 0 '', at 5"},
    {"seek beyond the end, then write",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "hello");
       s.open("f.dat", RW, kNone, Disposition::OpenExisting);
       HANDLE h = s.last();
       Seen seen;
       // A seek past the end does not grow the file (still 5 bytes) and a read there gets 0 bytes.
       // The write at offset 10 makes the file 11 bytes long.
       seen << seek(h, 10, plat::Seek::Begin) << sizeOf(h) << readFrom(h, 4) << writeTo(h, "x")
            << sizeOf(h);
       std::string bytes = s.contents("f.dat");
       // The length is given explicitly because the expected bytes contain NULs; the five zeros
       // fill the gap from offset 5 to 10.
       return seen << (bytes == std::string("hello\0\0\0\0\0x", 11) ? "a gap of zeros" : bytes);
     },
     "at 10, 5 bytes, got 0 '', put 1, 11 bytes, a gap of zeros"},
    {"seek before the start",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "hello");
       s.open("f.dat", R, kRW, Disposition::OpenExisting);
       HANDLE h = s.last();
       // A seek to -1 is refused and the position stays at 2. A seek 2 before the end of 5 bytes
       // gives 3.
       return Seen() << seek(h, 2, plat::Seek::Begin) << seek(h, -3, plat::Seek::Current)
                     << positionOf(h) << seek(h, -2, plat::Seek::End);
     },
     "at 2, error 131, at 2, at 3"},
    {"read from a handle for writing, write to one for reading",
     [](Scratch& s) -> std::string {
       s.make("f.dat", "hello");
       // A handle that may only write; reading through it is refused.
       s.open("f.dat", W, kRW, Disposition::OpenExisting);
       Seen seen;
       seen << readFrom(s.last(), 2);
       // A handle that may only read; writing through it is refused, and the file keeps "hello".
       s.open("f.dat", R, kRW, Disposition::OpenExisting);
       return seen << writeTo(s.last(), "x") << s.contents("f.dat");
     },
     "error 5, error 5, hello"},

    // Memory blocks.
    {"a new block is zero-filled", newBlock, "3000 bytes '' and zeros"},
    {"lock counts", lockCounts, "same pointer, locked 12345, unlocked 0, unlocked 158"},
    {"reallocation keeps the contents and zero-fills",
     [](Scratch& s) -> std::string { return reallocation(s, false); },
     "same handle, 5000 bytes 'abcdefgh' and zeros, 3 bytes 'abc'"},
    {"reallocation of a locked block", [](Scratch& s) -> std::string { return reallocation(s, true); },
     "same handle, 5000 bytes 'abcdefgh' and zeros, 3 bytes 'abc'"},
    {"free of a locked block", freeLocked, "freed"},
    {"a block of no bytes has no memory to lock", emptyBlock, "0 bytes, not locked, error 157"},
    {"a block is found by the start of its memory only", blockByMemory,
     "its block, none, none, none, its block"},
};

// Each case gets its own Scratch, destroyed at the end of each pass of the loop. EXPECT_EQ goes on
// after a mismatch and names the case that failed.
TEST(PlatformContract, OneContractForBothHalves) {
  for (const ContractCase& c : kCases) {
    Scratch s;
    EXPECT_EQ(c.run(s), c.expected) << c.name;
  }
}

// Data are read from files only: what is not a file is refused at once when
// it is opened for reading, and can still be written to.
TEST(PlatformContract, ReadingTakesFilesOnly) {
  // The entries are made inside this folder.
  qtest::TempDir dir;
  qtest::NotFiles others(dir);
  // Stops the test unless there are at least two entries to check.
  ASSERT_GE(others.entries().size(), 2u);
  for (const qtest::NotFiles::Entry& e : others.entries()) {
    for (Access a : {R, RW}) {
      // Labels any failure with the entry and the kind of access.
      SCOPED_TRACE(e.what + (a == R ? ", read" : ", read and written"));
      // Cleared so the check below sees the error the open left.
      plat::setLastError(0);
      HANDLE h = plat::ops().openFile(e.name.c_str(), a, kRW, Disposition::OpenExisting);
      EXPECT_EQ(h, INVALID_HANDLE_VALUE);
      EXPECT_EQ(plat::lastError(), plat::kErrBadDevType);
      // A handle that opened against expectation is closed, so it does not stay open for the rest
      // of the test.
      if (h != INVALID_HANDLE_VALUE) plat::ops().closeFile(h);
    }
  }
  // The write-only open of the sink must succeed, unlike the reading opens above; plat::File holds
  // the handle.
  plat::File sink(plat::ops().openFile(others.sink().c_str(), W, kRW, Disposition::OpenExisting));
  ASSERT_TRUE(sink.ok()) << others.sink() << ": " << errorText();
  // All three bytes must be reported as written.
  EXPECT_EQ(writeTo(sink.get(), "abc"), "put 3");
}

}  // namespace
