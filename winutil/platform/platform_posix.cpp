// The platform layer on POSIX systems: files, modules, memory and system
// services with the behaviour that the package expects of Windows.
//
// Behaviour chosen to keep the contract of platform.h, and where it is mended
// (Windows is the reference; the platform-contract tests hold both halves to
// the same cases):
// - Sharing is kept for the handles of this process by a list of open files
//   (device and inode, access, sharing), so that a second writer is refused
//   with 32 where Windows refuses it; advisory locks keep exclusive opens of
//   other processes apart, as far as they can. Deleting or renaming a file
//   with an open handle fails with 32.
// - Opens that may create a file leave 183 when it existed; a missing folder
//   of a path gives 3 from every operation, not only from opening.
// - An open with read access refuses anything but a regular file with 66
//   (bad device type), at once: a FIFO is opened without waiting for a
//   writer, and /dev/zero would never end.
// - A file's attributes carry the archive bit, as every new file's on Windows.
// - A wrong-direction read or write fails with 5, a seek before the start
//   with 131, removing a full folder with 145.
// - The program itself (a null module) is the executable's real path, read
//   from /proc/self/exe, whatever name it was started by (a relative path, a
//   symbolic link in another folder): its own texts and its companion files
//   are found beside the real file.
// - Memory blocks: a locked block can be reallocated, a block of no bytes
//   cannot be locked (157), unlocking reports 0 at the last lock and 158
//   when there was none. The blocks are listed by the address of their
//   memory, so that memHandle finds a block as GlobalHandle does and
//   answers null for any address that is not the start of one.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "winutil/platform/ini_engine.h"
#include "winutil/platform/module_posix.h"
#include "winutil/platform/paths_posix.h"
#include "winutil/platform/platform.h"
#include "winutil/platform/ui_posix.h"

namespace plat {
namespace {

thread_local DWORD tLastError = 0;

void setError(DWORD e) { tLastError = e; }

DWORD errnoToWindows(int e) {
  switch (e) {
    case 0: return kErrNone;
    case ENOENT: return kErrFileNotFound;
    case ENOTDIR: return kErrPathNotFound;
    case ENAMETOOLONG: return kErrPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return kErrAccessDenied;
    case EMFILE:
    case ENFILE: return 4;
    case EBADF: return kErrInvalidHandle;
    case ENOMEM: return kErrNotEnoughMemory;
    case EEXIST: return kErrFileExists;
    case ENOSPC: return kErrDiskFull;
    case ENOTEMPTY: return kErrDirNotEmpty;
    case EWOULDBLOCK: return kErrSharingViolation;
    case EINVAL: return kErrInvalidParameter;
    case ENXIO: return kErrBadDevType;  // a socket, a device that is not there
    case EIO: return kErrReadFault;
    default: return kErrInvalidFunction;
  }
}

void setErrno() { setError(errnoToWindows(errno)); }

std::string slashes(const char* path) {
  std::string s(path ? path : "");
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// resolveCase of a path whose separators are "/" already.
std::string resolveSlashed(const std::string& p) {
  struct stat st;
  if (p.empty() || ::stat(p.c_str(), &st) == 0) return p;
  std::size_t cut = p.find_last_of('/');
  std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  if (name.empty()) return p;
  std::string dir = cut == std::string::npos ? std::string() : cut == 0 ? std::string("/") : p.substr(0, cut);
  if (!dir.empty()) dir = resolveSlashed(dir);
  if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (::strcasecmp(e->d_name, name.c_str()) == 0) {
        name = e->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  if (dir.empty()) return name;
  return dir == "/" ? "/" + name : dir + "/" + name;
}

}  // namespace

std::string resolveCase(const char* path) { return resolveSlashed(slashes(path)); }

namespace {

// The error of a path that was not found: Windows tells a missing folder (3)
// from a missing file in an existing folder (2).
DWORD notFound(const std::string& path) {
  std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos || cut == 0) return kErrFileNotFound;
  struct stat st;
  std::string dir = path.substr(0, cut);
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? kErrFileNotFound : kErrPathNotFound;
}

// The error of a failed call on `path`, with the missing-folder distinction.
void setPathError(const std::string& path) {
  int e = errno;
  setError(e == ENOENT ? notFound(path) : errnoToWindows(e));
}

// ---- open files and their sharing ------------------------------------------

struct PosixFile {
  int fd;
  dev_t device;
  ino_t inode;
  Access access;
  Share share;
};

PosixFile* fileOf(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return nullptr;
  return static_cast<PosixFile*>(h);
}

// The open handles of this process, for the sharing rules of Windows: a
// second open of a file succeeds only when each handle's sharing admits the
// other's access. Other processes are kept off by advisory locks, which tell
// only exclusive from shared opens.
std::mutex& openLock() {
  static std::mutex m;
  return m;
}

std::vector<PosixFile*>& openFiles() {
  static std::vector<PosixFile*> v;
  return v;
}

bool admits(Share share, Access access) {
  switch (access) {
    case Access::Read: return share != Share::Exclusive;
    default: return share == Share::ReadWrite;
  }
}

// Whether a handle of the file is open (the caller holds openLock()).
bool isOpen(dev_t device, ino_t inode) {
  for (const PosixFile* f : openFiles())
    if (f->device == device && f->inode == inode) return true;
  return false;
}

// Deleting or renaming a file needs delete sharing, which no open of the
// platform grants: an open file refuses both (32).
bool refusedWhileOpen(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  std::lock_guard<std::mutex> g(openLock());
  if (!isOpen(st.st_dev, st.st_ino)) return false;
  setError(kErrSharingViolation);
  return true;
}

// Registers an open file unless a handle of this process forbids it.
bool registerOpen(PosixFile* file) {
  std::lock_guard<std::mutex> g(openLock());
  for (const PosixFile* f : openFiles()) {
    if (f->device != file->device || f->inode != file->inode) continue;
    if (!admits(f->share, file->access) || !admits(file->share, f->access)) return false;
  }
  openFiles().push_back(file);
  return true;
}

void unregisterOpen(PosixFile* file) {
  std::lock_guard<std::mutex> g(openLock());
  auto& v = openFiles();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (*it == file) {
      v.erase(it);
      return;
    }
  }
}

HANDLE failOpen(int fd, DWORD error) {
  if (fd >= 0) ::close(fd);
  setError(error);
  return INVALID_HANDLE_VALUE;
}

HANDLE posixOpen(const char* path, Access access, Share share, Disposition disposition) {
  if (!path || !*path) {
    setError(kErrPathNotFound);
    return INVALID_HANDLE_VALUE;
  }
  int flags = O_CLOEXEC;
  flags |= access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  // Opening a FIFO to read waits for a writer; without waiting, the open
  // returns and the kind of file can be looked at.
  bool reading = access != Access::Write;
  if (reading) flags |= O_NONBLOCK;
  bool create = disposition != Disposition::OpenExisting;
  // The name as given first; only a name that does not exist is looked up
  // without regard to case (which also finds "X" for a file to create as "x").
  std::string p = slashes(path);
  int fd = ::open(p.c_str(), flags);
  bool existed = fd >= 0;
  if (fd < 0 && errno == ENOENT) {
    p = resolveCase(path);
    fd = ::open(p.c_str(), create ? flags | O_CREAT | O_EXCL : flags, 0644);
    if (fd < 0 && errno == EEXIST && disposition != Disposition::CreateNew) {
      fd = ::open(p.c_str(), flags);  // the name exists in another case
      existed = fd >= 0;
    }
  }
  if (fd < 0) {
    DWORD e = errno == ENOENT ? notFound(p) : errnoToWindows(errno);
    return failOpen(-1, e);
  }
  if (existed && disposition == Disposition::CreateNew) return failOpen(fd, kErrFileExists);
  struct stat st;
  if (::fstat(fd, &st) != 0) return failOpen(fd, errnoToWindows(errno));
  if (S_ISDIR(st.st_mode)) return failOpen(fd, kErrAccessDenied);  // a folder is not a file
  // Data are read from files only: a device, FIFO or socket could block or
  // never end.
  if (reading && !S_ISREG(st.st_mode)) return failOpen(fd, kErrBadDevType);
  if (reading && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    return failOpen(fd, errnoToWindows(errno));
  auto* f = new (std::nothrow) PosixFile{fd, st.st_dev, st.st_ino, access, share};
  if (!f) return failOpen(fd, kErrNotEnoughMemory);
  if (!registerOpen(f)) {
    delete f;
    return failOpen(fd, kErrSharingViolation);
  }
  int lock = share == Share::Exclusive ? LOCK_EX : LOCK_SH;
  DWORD error = kErrNone;
  if (::flock(fd, lock | LOCK_NB) != 0) {
    error = kErrSharingViolation;
  } else if (disposition == Disposition::CreateAlways && S_ISREG(st.st_mode) &&
             ::ftruncate(fd, 0) != 0) {
    error = errnoToWindows(errno);
  }
  if (error != kErrNone) {
    unregisterOpen(f);
    delete f;
    return failOpen(fd, error);
  }
  // As CreateFile: an open that may create a file tells whether it was there.
  setError(existed && create ? kErrAlreadyExists : kErrNone);
  return f;
}

BOOL posixRead(HANDLE h, void* buffer, DWORD count, DWORD* got) {
  if (got) *got = 0;
  PosixFile* f = fileOf(h);
  if (!f) {
    setError(kErrInvalidHandle);
    return FALSE;
  }
  DWORD total = 0;
  auto* out = static_cast<char*>(buffer);
  while (total < count) {
    ssize_t n = ::read(f->fd, out + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(errno == EBADF ? kErrAccessDenied : errnoToWindows(errno));  // not open for reading
      if (got) *got = total;
      return FALSE;
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (got) *got = total;
  return TRUE;
}

BOOL posixWrite(HANDLE h, const void* buffer, DWORD count, DWORD* put) {
  if (put) *put = 0;
  PosixFile* f = fileOf(h);
  if (!f) {
    setError(kErrInvalidHandle);
    return FALSE;
  }
  DWORD total = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (total < count) {
    ssize_t n = ::write(f->fd, in + total, count - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      setError(errno == EBADF ? kErrAccessDenied : errnoToWindows(errno));  // not open for writing
      if (put) *put = total;
      return FALSE;
    }
    total += static_cast<DWORD>(n);
  }
  if (put) *put = total;
  return TRUE;
}

BOOL posixSeek(HANDLE h, std::int64_t offset, Seek from, std::int64_t* position) {
  PosixFile* f = fileOf(h);
  if (!f) {
    setError(kErrInvalidHandle);
    return FALSE;
  }
  int whence = from == Seek::Begin ? SEEK_SET : from == Seek::Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(f->fd, static_cast<off_t>(offset), whence);
  if (r < 0) {
    setError(errno == EINVAL ? kErrNegativeSeek : errnoToWindows(errno));
    return FALSE;
  }
  if (position) *position = r;
  return TRUE;
}

BOOL posixSize(HANDLE h, std::uint64_t* size) {
  PosixFile* f = fileOf(h);
  struct stat st;
  if (!f || ::fstat(f->fd, &st) != 0) {
    setError(kErrInvalidHandle);
    return FALSE;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  return TRUE;
}

BOOL posixClose(HANDLE h) {
  PosixFile* f = fileOf(h);
  if (!f) {
    setError(kErrInvalidHandle);
    return FALSE;
  }
  unregisterOpen(f);
  int r = ::close(f->fd);
  delete f;
  if (r != 0) {
    setErrno();
    return FALSE;
  }
  return TRUE;
}

// Attributes as Windows reports them: a folder, or a file with the archive
// bit that every new file has; read-only as this process may write it (root
// writes any).
DWORD attributesOf(const struct stat& st, const std::string& path) {
  DWORD a = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  bool noWriteBits = !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
  if (noWriteBits && ::access(path.c_str(), W_OK) != 0) a |= kAttrReadOnly;
  return a;
}

// stat() of the name as given, else of the name found without regard to
// case; `p` is the name that was looked at last.
bool statPath(const char* path, std::string& p, struct stat& st) {
  p = slashes(path);
  if (::stat(p.c_str(), &st) == 0) return true;
  if (errno != ENOENT) return false;
  p = resolveCase(path);
  return ::stat(p.c_str(), &st) == 0;
}

DWORD posixAttributes(const char* path) {
  if (!path || !*path) {
    setError(kErrPathNotFound);
    return kAttrInvalid;
  }
  struct stat st;
  std::string p;
  if (!statPath(path, p, st)) {
    setPathError(p);
    return kAttrInvalid;
  }
  return attributesOf(st, p);
}

BOOL posixLastWriteTime(const char* path, std::uint64_t* fileTime) {
  struct stat st;
  std::string p;
  if (!path) {
    setError(kErrInvalidParameter);
    return FALSE;
  }
  if (!statPath(path, p, st)) {
    setPathError(p);
    return FALSE;
  }
  // FILETIME: 100 ns ticks since 1601; the Unix epoch is 11644473600 s later.
  std::uint64_t ticks = (static_cast<std::uint64_t>(st.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                        static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
  *fileTime = ticks;
  return TRUE;
}

BOOL posixDelete(const char* path) {
  if (!path) {
    setError(kErrInvalidParameter);
    return FALSE;
  }
  std::string p = resolveCase(path);
  if (refusedWhileOpen(p)) return FALSE;
  if (::unlink(p.c_str()) != 0) {
    setPathError(p);
    return FALSE;
  }
  return TRUE;
}

BOOL posixRename(const char* from, const char* to) {
  if (!from || !to) {
    setError(kErrInvalidParameter);
    return FALSE;
  }
  std::string source = resolveCase(from), target = resolveCase(to);
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {  // MoveFile does not replace
    setError(kErrAlreadyExists);
    return FALSE;
  }
  if (refusedWhileOpen(source)) return FALSE;
  if (::rename(source.c_str(), target.c_str()) != 0) {
    // A missing name is the source's when it is not there, else the target's folder.
    int e = errno;
    bool sourceMissing = ::stat(source.c_str(), &st) != 0;
    errno = e;
    setPathError(sourceMissing ? source : target);
    return FALSE;
  }
  return TRUE;
}

BOOL posixMkdir(const char* path) {
  if (!path) {
    setError(kErrInvalidParameter);
    return FALSE;
  }
  std::string p = resolveCase(path);
  if (::mkdir(p.c_str(), 0755) != 0) {
    if (errno == EEXIST) {
      setError(kErrAlreadyExists);
    } else {
      setError(errno == ENOENT ? kErrPathNotFound : errnoToWindows(errno));  // the folder it goes in
    }
    return FALSE;
  }
  return TRUE;
}

BOOL posixRmdir(const char* path) {
  if (!path) {
    setError(kErrInvalidParameter);
    return FALSE;
  }
  std::string p = resolveCase(path);
  if (::rmdir(p.c_str()) != 0) {
    setPathError(p);
    return FALSE;
  }
  return TRUE;
}

struct PosixSearch {
  DIR* dir;
  std::string folder;
  std::string pattern;
};

BOOL nextMatch(PosixSearch* s, FindData* found) {
  while (dirent* e = ::readdir(s->dir)) {
    if (::fnmatch(s->pattern.c_str(), e->d_name, FNM_CASEFOLD) != 0) continue;
    std::memset(found, 0, sizeof *found);
    copyText(found->name, sizeof found->name, e->d_name);
    struct stat st;
    std::string full = s->folder + "/" + e->d_name;
    if (::stat(full.c_str(), &st) == 0) {
      found->attributes = attributesOf(st, full);
      found->size = static_cast<std::uint64_t>(st.st_size);
    } else {
      found->attributes = kAttrArchive;
    }
    return TRUE;
  }
  setError(kErrNoMoreFiles);
  return FALSE;
}

HANDLE posixFindFirst(const char* pattern, FindData* found) {
  std::string p = slashes(pattern);
  std::size_t cut = p.find_last_of('/');
  std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : p.substr(0, cut));
  std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  if (name == "*.*") name = "*";
  folder = resolveCase(folder.c_str());
  DIR* d = ::opendir(folder.c_str());
  if (!d) {
    setError(errno == ENOENT ? kErrPathNotFound : errnoToWindows(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto* s = new (std::nothrow) PosixSearch{d, folder, name};
  if (!s) {
    ::closedir(d);
    setError(kErrNotEnoughMemory);
    return INVALID_HANDLE_VALUE;
  }
  if (!nextMatch(s, found)) {
    ::closedir(d);
    delete s;
    setError(kErrFileNotFound);
    return INVALID_HANDLE_VALUE;
  }
  return s;
}

BOOL posixFindNext(HANDLE h, FindData* found) {
  if (!h || h == INVALID_HANDLE_VALUE) {
    setError(kErrInvalidHandle);
    return FALSE;
  }
  return nextMatch(static_cast<PosixSearch*>(h), found);
}

BOOL posixFindClose(HANDLE h) {
  if (!h || h == INVALID_HANDLE_VALUE) return FALSE;
  auto* s = static_cast<PosixSearch*>(h);
  ::closedir(s->dir);
  delete s;
  return TRUE;
}

BOOL posixFileIdentity(HANDLE h, FileIdentity* identity) {
  PosixFile* f = fileOf(h);
  if (!f || !identity) {
    setError(f ? kErrInvalidParameter : kErrInvalidHandle);
    return FALSE;
  }
  identity->volume = static_cast<std::uint64_t>(f->device);
  identity->index = static_cast<std::uint64_t>(f->inode);
  return TRUE;
}

// stat() follows symbolic links, so a link has the identity of its target.
BOOL posixPathIdentity(const char* path, FileIdentity* identity) {
  struct stat st;
  std::string p;
  if (!path || !*path || !identity) {
    setError(kErrInvalidParameter);
    return FALSE;
  }
  if (!statPath(path, p, st)) {
    setPathError(p);
    return FALSE;
  }
  identity->volume = static_cast<std::uint64_t>(st.st_dev);
  identity->index = static_cast<std::uint64_t>(st.st_ino);
  return TRUE;
}

// ---- modules ------------------------------------------------------------

struct PosixModule {
  const ResourceTable* table;
  std::string path;
  bool program;  // the executable itself, not a library
};

// The registry outlives every static destructor: a library unregisters when
// its own statics are destroyed, which may come after this library's.
std::mutex& moduleLock() {
  static auto* m = new std::mutex;
  return *m;
}

std::vector<PosixModule*>& modules() {
  static auto* v = new std::vector<PosixModule*>;
  return *v;
}

// The real path of the executable: not the name it was started by, which
// may be relative or a symbolic link in another folder. Taken once, so that
// it stays right when the file is replaced while the program runs.
const std::string& programPath() {
  static const std::string path = [] {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string("quintar");
    buf[n] = 0;
    return std::string(buf);
  }();
  return path;
}

// A null handle is the program itself, as on Windows.
PosixModule* moduleOf(HINSTANCE h) {
  std::lock_guard<std::mutex> g(moduleLock());
  for (PosixModule* m : modules()) {
    if (h ? reinterpret_cast<HINSTANCE>(m) == h : m->program) return m;
  }
  return nullptr;
}

DWORD posixModuleFileName(HINSTANCE h, char* buffer, DWORD size) {
  std::string path;
  if (h == nullptr) {
    path = programPath();
  } else if (PosixModule* m = moduleOf(h)) {
    path = m->path;
  } else {
    setError(kErrInvalidHandle);
    return 0;
  }
  if (size == 0) return 0;
  copyText(buffer, size, path.c_str());
  return static_cast<DWORD>(std::strlen(buffer));
}

int posixLoadString(HINSTANCE h, UINT id, char* buffer, int size) {
  PosixModule* m = moduleOf(h);
  if (!m || !buffer || size <= 0) return 0;
  for (std::size_t i = 0; i < m->table->stringCount; ++i) {
    if (m->table->strings[i].id == (id & 0xFFFF)) {
      copyText(buffer, static_cast<std::size_t>(size), m->table->strings[i].text);
      return static_cast<int>(std::strlen(buffer));
    }
  }
  buffer[0] = 0;
  return 0;
}

const void* posixFindData(HINSTANCE h, UINT id, DWORD* size) {
  PosixModule* m = moduleOf(h);
  if (!m) return nullptr;
  for (std::size_t i = 0; i < m->table->dataCount; ++i) {
    if (m->table->data[i].id == id) {
      if (size) *size = m->table->data[i].size;
      return m->table->data[i].bytes;
    }
  }
  return nullptr;
}

// ---- memory blocks -------------------------------------------------------

struct Block {
  std::size_t size;
  int locks;
  unsigned char* data;
};

// The live blocks by the address of their memory. The list is changed under
// its lock together with the memory itself, so that an address freed by one
// thread and taken again by another is never listed for the wrong block.
std::mutex& blockLock() {
  static std::mutex m;
  return m;
}

std::unordered_map<const void*, Block*>& blocksByData() {
  static auto* map = new std::unordered_map<const void*, Block*>;  // outlives every static
  return *map;
}

HGLOBAL posixMemAlloc(std::size_t bytes) {
  auto* b = static_cast<Block*>(std::calloc(1, sizeof(Block)));
  if (!b) {
    setError(kErrNotEnoughMemory);
    return nullptr;
  }
  b->data = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
  if (!b->data) {
    std::free(b);
    setError(kErrNotEnoughMemory);
    return nullptr;
  }
  b->size = bytes;
  std::lock_guard<std::mutex> g(blockLock());
  blocksByData()[b->data] = b;
  return b;
}

// A locked block may be reallocated as well, as a movable block on Windows
// can: the handle stays, the memory may move, and the next lock gives it.
HGLOBAL posixMemReAlloc(HGLOBAL h, std::size_t bytes) {
  auto* b = static_cast<Block*>(h);
  if (!b) {
    setError(kErrInvalidHandle);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(blockLock());
  blocksByData().erase(b->data);
  auto* d = static_cast<unsigned char*>(std::realloc(b->data, bytes ? bytes : 1));
  if (!d) {
    blocksByData()[b->data] = b;  // the block keeps its memory
    setError(kErrNotEnoughMemory);
    return nullptr;
  }
  if (bytes > b->size) std::memset(d + b->size, 0, bytes - b->size);
  blocksByData()[d] = b;
  b->data = d;
  b->size = bytes;
  return b;
}

// A block of no bytes has no memory to lock (Windows reports it discarded).
void* posixMemLock(HGLOBAL h) {
  auto* b = static_cast<Block*>(h);
  if (!b) {
    setError(kErrInvalidHandle);
    return nullptr;
  }
  if (b->size == 0) {
    setError(kErrDiscarded);
    return nullptr;
  }
  ++b->locks;
  return b->data;
}

// TRUE while the block stays locked; FALSE with 0 when this was the last
// lock, and with 158 when it was not locked.
BOOL posixMemUnlock(HGLOBAL h) {
  auto* b = static_cast<Block*>(h);
  if (!b) {
    setError(kErrInvalidHandle);
    return FALSE;
  }
  if (b->locks == 0) {
    setError(kErrNotLocked);
    return FALSE;
  }
  if (--b->locks > 0) return TRUE;
  setError(kErrNone);
  return FALSE;
}

std::size_t posixMemSize(HGLOBAL h) {
  auto* b = static_cast<Block*>(h);
  return b ? b->size : 0;
}

// A locked block is freed too.
HGLOBAL posixMemFree(HGLOBAL h) {
  auto* b = static_cast<Block*>(h);
  if (!b) return nullptr;
  std::lock_guard<std::mutex> g(blockLock());
  blocksByData().erase(b->data);
  std::free(b->data);
  std::free(b);
  return nullptr;
}

HGLOBAL posixMemHandle(const void* p) {
  if (!p) return nullptr;
  std::lock_guard<std::mutex> g(blockLock());
  auto found = blocksByData().find(p);
  return found == blocksByData().end() ? nullptr : found->second;
}

void* posixHeapAlloc(std::size_t bytes) {
  void* p = std::calloc(bytes ? bytes : 1, 1);
  if (!p) setError(kErrNotEnoughMemory);
  return p;
}

void posixHeapFree(void* p) { std::free(p); }

DWORD posixLastError() { return tLastError; }

DWORD folderText(const char* path, char* buffer, DWORD size) {
  DWORD n = static_cast<DWORD>(std::strlen(path));
  if (n + 1 > size) return n + 1;
  std::memcpy(buffer, path, n + 1);
  return n;
}

DWORD posixTempFolder(char* buffer, DWORD size) {
  std::string t = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  if (t.empty() || t.back() != '/') t += '/';
  return folderText(t.c_str(), buffer, size);
}

// The native build's counterpart of the Windows folder: a folder of shared
// settings, QUINTAR_WINDIR when set, else /etc/quintar.
DWORD posixWindowsFolder(char* buffer, DWORD size) {
  const char* w = std::getenv("QUINTAR_WINDIR");
  return folderText(w && *w ? w : "/etc/quintar", buffer, size);
}

BOOL plausiblePointer(const void* p, std::size_t bytes) {
  if (bytes == 0) return TRUE;
  return reinterpret_cast<std::uintptr_t>(p) >= 0x10000;
}

BOOL posixIsReadable(const void* p, std::size_t bytes) { return plausiblePointer(p, bytes); }
BOOL posixIsWritable(void* p, std::size_t bytes) { return plausiblePointer(p, bytes); }

const Ops kPosixOps = {
    posixOpen,          posixRead,          posixWrite,      posixSeek,          posixSize,
    posixClose,         posixAttributes,    posixLastWriteTime, posixDelete,     posixRename,
    posixMkdir,         posixRmdir,         posixFindFirst,     posixFindNext,   posixFindClose,
    posixFileIdentity,  posixPathIdentity,  ini::getString,
    ini::writeString,   posixModuleFileName, posixLoadString, posixFindData,     posixMemAlloc,
    posixMemReAlloc,    posixMemLock,       posixMemUnlock,  posixMemSize,       posixMemFree,
    posixMemHandle,     posixHeapAlloc,     posixHeapFree,      posixLastError,  setError,           posixTempFolder,
    posixWindowsFolder, posixIsReadable,    posixIsWritable,
};

}  // namespace

// A library is named by the file it was loaded from (made absolute, so that
// a later change of folder does not move it); the executable by its real
// path. The dynamic linker lists the executable with an empty name.
HINSTANCE registerModule(const ResourceTable* table, const void* addressInModule) {
  auto* m = new PosixModule{table, std::string(), false};
  Dl_info info;
  link_map* map = nullptr;
  if (::dladdr1(addressInModule, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) != 0 &&
      map && map->l_name && *map->l_name && info.dli_fname && *info.dli_fname) {
    m->path = info.dli_fname;
    if (m->path[0] != '/') {
      char cwd[4096];
      if (::getcwd(cwd, sizeof cwd)) m->path = std::string(cwd) + "/" + m->path;
    }
  } else {
    m->path = programPath();
    m->program = true;
  }
  std::lock_guard<std::mutex> g(moduleLock());
  modules().push_back(m);
  return reinterpret_cast<HINSTANCE>(m);
}

void unregisterModule(HINSTANCE h) {
  std::lock_guard<std::mutex> g(moduleLock());
  auto& v = modules();
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (reinterpret_cast<HINSTANCE>(*it) == h) {
      delete *it;
      v.erase(it);
      return;
    }
  }
}

int versionText(HINSTANCE h, const char* name, char* buffer, int size) {
  PosixModule* m = moduleOf(h);
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!m || !name) return 0;
  for (std::size_t i = 0; i < m->table->versionCount; ++i) {
    if (std::strcmp(m->table->version[i].name, name) == 0) {
      copyText(buffer, static_cast<std::size_t>(size), m->table->version[i].text);
      return static_cast<int>(std::strlen(buffer));
    }
  }
  return 0;
}

const Ops& defaultOps() { return kPosixOps; }

Ops& ops() {
  static Ops table = kPosixOps;
  return table;
}

const UiServices& defaultUi() { return posixUi(); }

UiServices& ui() {
  static UiServices table = posixUi();
  return table;
}

}  // namespace plat
