// The platform layer: the one boundary between the package and the operating
// system. Everything above it reaches files, settings, module resources,
// memory blocks and the user-interface services through the tables below.
//
// Each entry of `plat::Ops` and `plat::UiServices` is a replaceable pointer:
// a test may swap one for a version that fails on the n-th call, or for a
// scripted answerer, and put the saved table back afterwards.
//
// Contracts shared by all file operations (both halves keep them; the
// platform-contract tests run the same cases against each):
// - failures return INVALID_HANDLE_VALUE / FALSE / 0 and set the last error to
//   a Windows error number (2 file not found, 3 path not found: a folder of
//   the path is missing, 5 access denied, 32 sharing violation, 8 not enough
//   memory, ...);
// - paths may use "\" or "/" as the separator on every platform;
// - a read past the end of a file is not an error: it reports fewer bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winutil/platform/wintypes.h"
#include "winkit_export.h"

namespace plat {

// Windows error numbers the package relies on.
constexpr DWORD kErrNone = 0;
constexpr DWORD kErrInvalidFunction = 1;
constexpr DWORD kErrFileNotFound = 2;
constexpr DWORD kErrPathNotFound = 3;
constexpr DWORD kErrAccessDenied = 5;
constexpr DWORD kErrInvalidHandle = 6;
constexpr DWORD kErrNotEnoughMemory = 8;
constexpr DWORD kErrInvalidData = 13;
constexpr DWORD kErrNoMoreFiles = 18;
constexpr DWORD kErrWriteFault = 29;
constexpr DWORD kErrReadFault = 30;
constexpr DWORD kErrSharingViolation = 32;
constexpr DWORD kErrHandleEof = 38;
constexpr DWORD kErrBadDevType = 66;
constexpr DWORD kErrFileExists = 80;
constexpr DWORD kErrInvalidParameter = 87;
constexpr DWORD kErrDiskFull = 112;
constexpr DWORD kErrNegativeSeek = 131;
constexpr DWORD kErrDirNotEmpty = 145;
constexpr DWORD kErrDiscarded = 157;
constexpr DWORD kErrNotLocked = 158;
constexpr DWORD kErrAlreadyExists = 183;

// File attribute bits as Windows reports them.
constexpr DWORD kAttrReadOnly = 0x01;
constexpr DWORD kAttrDirectory = 0x10;
constexpr DWORD kAttrArchive = 0x20;
constexpr DWORD kAttrNormal = 0x80;
constexpr DWORD kAttrInvalid = 0xFFFFFFFFu;

enum class Access { Read, Write, ReadWrite };
enum class Share { Exclusive, Read, ReadWrite };
enum class Disposition { OpenExisting, CreateAlways, OpenAlways, CreateNew };
enum class Seek { Begin, Current, End };

// The identity of a file: equal for every name and every handle of one file
// (another spelling, a link, an 8.3 alias), different for different files.
struct FileIdentity {
  std::uint64_t volume;  // natively the device, on Windows the volume serial number
  std::uint64_t index;   // natively the inode, on Windows the file index
};

inline bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index;
}

struct FindData {
  char name[MAX_PATH];  // file name without folder
  DWORD attributes;
  std::uint64_t size;
};

struct Ops {
  // files
  //
  // openFile: OpenExisting fails with 2 (3 for a missing folder); CreateNew
  // with 80 when the file exists; CreateAlways empties an existing file and
  // OpenAlways keeps it, and both leave 183 as the last error when the file
  // was there, 0 when they created it. A folder gives 5. An open with read
  // access takes only files: a device, pipe, FIFO, socket or console is
  // refused at once with 66 (bad device type).
  // Sharing: a second open of a file that has a handle open succeeds only
  // when each handle's sharing admits the other's access (Read needs
  // Share::Read or ReadWrite, Write and ReadWrite need Share::ReadWrite);
  // otherwise it fails with 32 and changes nothing (CreateAlways does not
  // empty the file). The native half keeps this for the handles of this
  // process; other processes see only that an exclusive open excludes them.
  HANDLE (*openFile)(const char* path, Access access, Share share, Disposition disposition);
  // readFile on a handle without read access, and writeFile on one without
  // write access, fail with 5.
  BOOL (*readFile)(HANDLE file, void* buffer, DWORD count, DWORD* got);
  BOOL (*writeFile)(HANDLE file, const void* buffer, DWORD count, DWORD* put);
  // A position beyond the end is allowed (a write there fills the gap with
  // zeros); one before the start fails with 131 and does not move.
  BOOL (*seekFile)(HANDLE file, std::int64_t offset, Seek from, std::int64_t* position);
  BOOL (*fileSize)(HANDLE file, std::uint64_t* size);
  BOOL (*closeFile)(HANDLE file);
  // kAttrInvalid when it does not exist; a file has kAttrArchive, a folder
  // kAttrDirectory, either may add kAttrReadOnly.
  DWORD (*fileAttributes)(const char* path);
  // Last write time as a Windows FILETIME count (100 ns since 1601-01-01 UTC).
  BOOL (*lastWriteTime)(const char* path, std::uint64_t* fileTime);
  // No open grants delete sharing: deleting or renaming a file that has a
  // handle open fails with 32.
  BOOL (*deleteFile)(const char* path);
  BOOL (*renameFile)(const char* from, const char* to);  // never replaces: 183
  BOOL (*createDirectory)(const char* path);  // 183 when it exists
  BOOL (*removeDirectory)(const char* path);  // an empty folder; 145 when it is not
  // Directory enumeration: `pattern` is a folder and a name with * and ?,
  // matched without regard to case; "." and ".." are entries too. No match
  // gives 2, a missing folder 3; findNext after the last entry gives 18.
  HANDLE (*findFirst)(const char* pattern, FindData* found);
  BOOL (*findNext)(HANDLE search, FindData* found);
  BOOL (*findClose)(HANDLE search);
  // The identity of an open file, and of the file a path names. The path's
  // is had without opening the file for data, so it does not conflict with
  // any sharing: also while the file is open exclusively. A missing file
  // gives 2 (3 for a missing folder).
  BOOL (*fileIdentity)(HANDLE file, FileIdentity* identity);
  BOOL (*pathIdentity)(const char* path, FileIdentity* identity);

  // settings files, with the semantics of the Windows private-profile functions
  DWORD (*getProfileString)(const char* section, const char* key, const char* fallback,
                            char* buffer, DWORD size, const char* file);
  BOOL (*writeProfileString)(const char* section, const char* key, const char* value,
                             const char* file);

  // modules: a null module is the program itself (natively its real file,
  // whatever name it was started by: a relative path, a symbolic link)
  DWORD (*moduleFileName)(HINSTANCE module, char* buffer, DWORD size);
  int (*loadString)(HINSTANCE module, UINT id, char* buffer, int size);  // 0: no such text
  const void* (*findData)(HINSTANCE module, UINT id, DWORD* size);      // RCDATA record

  // movable, zero-filled memory blocks shared by all libraries
  HGLOBAL (*memAlloc)(std::size_t bytes);
  // Keeps the handle and the contents, zero-fills new bytes; a locked block
  // may move, so the next lock gives its memory.
  HGLOBAL (*memReAlloc)(HGLOBAL block, std::size_t bytes);
  // Counts locks; a block of no bytes gives null (last error 157).
  void* (*memLock)(HGLOBAL block);
  // TRUE while locks remain; FALSE with 0 after the last one, with 158 when
  // the block was not locked.
  BOOL (*memUnlock)(HGLOBAL block);
  std::size_t (*memSize)(HGLOBAL block);
  // Null on success, the block on failure; a locked block is freed too.
  HGLOBAL (*memFree)(HGLOBAL block);
  // The block whose memory begins at `p` (a pointer that memLock gave), so
  // that a library handed an array can free or replace its block; null for
  // any other address (another allocator's memory, the inside of a block).
  HGLOBAL (*memHandle)(const void* p);
  // zero-filled work areas from the process heap
  void* (*heapAlloc)(std::size_t bytes);
  void (*heapFree)(void* p);

  // system
  DWORD (*lastError)();
  void (*setLastError)(DWORD code);
  DWORD (*tempFolder)(char* buffer, DWORD size);     // ends in a separator
  DWORD (*windowsFolder)(char* buffer, DWORD size);  // no trailing separator
  // Caller-supplied pointer checks. The native build can only refuse null
  // and small integer values; Windows asks the memory manager.
  BOOL (*isReadable)(const void* p, std::size_t bytes);
  BOOL (*isWritable)(void* p, std::size_t bytes);
};

// The file-choice request of the Open and Save services.
struct FileChoice {
  BOOL save;            // Save As instead of Open
  const char* title;    // caption, or null
  const char* filter;   // double-NUL-terminated list of descriptions and patterns, or null
  const char* folder;   // initial folder, or null
  const char* defExt;   // default extension without the point, or null
  char* file;           // in: initial name; out: the chosen path
  DWORD fileSize;       // bytes at `file`
  BOOL mustExist;       // Open: the file must exist
  BOOL confirmOverwrite;  // Save: ask before replacing a file
  // The caller's complete dialog record, when there is one: Windows runs the
  // common dialog on it; the other members describe the same request.
  OPENFILENAMEA* dialog;
};

struct UiServices {
  // A modal error box: caption and text (lines separated by CR LF).
  void (*errorBox)(const char* caption, const char* text);
  // A value prompt: TRUE with the text in `buffer`, FALSE when refused.
  BOOL (*askValue)(HWND owner, const char* caption, const char* prompt, char* buffer, int size);
  // The re-entry prompt after a refused value; `buffer` holds the refused
  // text on entry and the new one on exit. There is no cancel.
  BOOL (*askAgain)(HWND owner, const char* prompt, char* buffer, int size);
  BOOL (*askYesNo)(HWND owner, const char* caption, const char* text);
  // File choice: TRUE when a name was chosen; FALSE with `*error` 0 when the
  // user cancelled, or the common-dialog error code.
  BOOL (*chooseFile)(HWND owner, FileChoice* request, DWORD* error);
};

WINKIT_API Ops& ops();
WINKIT_API UiServices& ui();
// The tables as the platform builds them, to restore after a test.
WINKIT_API const Ops& defaultOps();
WINKIT_API const UiServices& defaultUi();

// ---- conveniences over the table ---------------------------------------

inline HANDLE openFile(const char* p, Access a, Share s, Disposition d) { return ops().openFile(p, a, s, d); }
inline BOOL readFile(HANDLE f, void* b, DWORD n, DWORD* got) { return ops().readFile(f, b, n, got); }
inline BOOL writeFile(HANDLE f, const void* b, DWORD n, DWORD* put) { return ops().writeFile(f, b, n, put); }
inline BOOL seekFile(HANDLE f, std::int64_t o, Seek s, std::int64_t* pos) { return ops().seekFile(f, o, s, pos); }
inline BOOL fileSize(HANDLE f, std::uint64_t* size) { return ops().fileSize(f, size); }
inline BOOL closeFile(HANDLE f) { return ops().closeFile(f); }
inline DWORD lastError() { return ops().lastError(); }
inline void setLastError(DWORD e) { ops().setLastError(e); }
inline void* heapAlloc(std::size_t n) { return ops().heapAlloc(n); }
inline void heapFree(void* p) { if (p) ops().heapFree(p); }
inline BOOL isReadable(const void* p, std::size_t n) { return ops().isReadable(p, n); }
inline BOOL isWritable(void* p, std::size_t n) { return ops().isWritable(p, n); }
inline int loadString(HINSTANCE m, UINT id, char* b, int n) { return ops().loadString(m, id, b, n); }

// Case-insensitive lookup of `name` in `folder`, as a Windows file system
// resolves names. On success the full path of the existing entry (folder,
// separator, name as spelled on disk) is in `out` and TRUE is returned.
WINKIT_API BOOL findNoCase(const char* folder, const char* name, char* out, std::size_t outSize);

// Whether `path` names an existing file or folder.
WINKIT_API BOOL exists(const char* path);

// Copies at most size - 1 characters and always terminates; TRUE when all fit.
WINKIT_API BOOL copyText(char* to, std::size_t size, const char* from);

// Heap work area that frees itself.
class WorkArea {
 public:
  explicit WorkArea(std::size_t bytes) : p_(static_cast<char*>(heapAlloc(bytes))) {}
  ~WorkArea() { heapFree(p_); }
  WorkArea(const WorkArea&) = delete;
  WorkArea& operator=(const WorkArea&) = delete;
  char* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  char* p_;
};

// An open file that closes itself.
class File {
 public:
  File() = default;
  explicit File(HANDLE h) : h_(h) {}
  ~File() { reset(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (h_ != INVALID_HANDLE_VALUE) closeFile(h_);
    h_ = h;
  }
  HANDLE release() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return h;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

}  // namespace plat
