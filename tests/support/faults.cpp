/*
 * FaultPlan installs wrappers over the platform's operation table and keeps their state in
 * file-level globals, since the wrappers are plain function pointers. Each wrapper of a chosen
 * kind records an Operation and counts the call. On call number gFailAt it returns a failure with
 * an operating-system error instead of calling the saved operation in gSaved. Opens are tracked by
 * handle so that later reads, writes, seeks and sizes can name their file. Heap and memory
 * requests are credited to the most recently opened file still open.
 */
#include "support/faults.h"

#include <cstring>
#include <map>
#include <utility>

namespace qtest {
namespace {

plat::Ops gSaved;
// A bit set of FaultKind values; 0 means no plan is active, which realOps relies on.
unsigned gKinds = 0;
int gFailAt = 0;
int gCalls = 0;
bool gFired = false;
std::vector<Operation> gOperations;
std::map<HANDLE, std::string> gHandles;  // the path of each handle opened under the plan
std::vector<HANDLE> gOpen;               // those handles, in the order they were opened

std::string nameOf(const std::string& path) {
  std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string pathOf(HANDLE h) {
  auto at = gHandles.find(h);
  return at == gHandles.end() ? std::string() : at->second;
}

// The file opened last of those still open.
std::string openNow() { return gOpen.empty() ? std::string() : pathOf(gOpen.back()); }

void record(const char* kind, const std::string& path) {
  Operation op;
  op.kind = kind;
  op.path = path;
  op.name = nameOf(path);
  op.occurrence = 1;
  // Counts earlier operations of the same kind on the same full path, so the third read of one
  // file gets occurrence 3.
  for (const Operation& o : gOperations) op.occurrence += o.kind == op.kind && o.path == op.path;
  gOperations.push_back(op);
}

bool failNow(unsigned kind, const char* name, const std::string& path) {
  // Kinds outside the plan are neither recorded nor counted.
  if (!(gKinds & kind)) return false;
  record(name, path);
  ++gCalls;
  // Only the call equal to gFailAt fails. Later calls of the chosen kinds pass through, and failAt
  // 0 never fails.
  if (gFailAt > 0 && gCalls == gFailAt) {
    gFired = true;
    return true;
  }
  return false;
}

HANDLE openFault(const char* p, plat::Access a, plat::Share s, plat::Disposition d) {
  if (failNow(kFaultOpen, "open", p ? p : "")) {
    gSaved.setLastError(plat::kErrAccessDenied);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE h = gSaved.openFile(p, a, s, d);
  // Only handles that really opened are tracked. Handles opened before the plan stay unknown, and
  // pathOf gives "" for them.
  if (h != INVALID_HANDLE_VALUE) {
    gHandles[h] = p;
    gOpen.push_back(h);
  }
  return h;
}

// Closing is never failed or recorded. It only drops the handle from both tracking lists, so
// openNow falls back to the previously opened file.
BOOL closeRecorded(HANDLE f) {
  gHandles.erase(f);
  for (auto it = gOpen.begin(); it != gOpen.end(); ++it)
    if (*it == f) {
      gOpen.erase(it);
      break;
    }
  return gSaved.closeFile(f);
}

BOOL readFault(HANDLE f, void* b, DWORD n, DWORD* got) {
  if (failNow(kFaultRead, "read", pathOf(f))) {
    if (got) *got = 0;
    gSaved.setLastError(plat::kErrReadFault);
    return FALSE;
  }
  return gSaved.readFile(f, b, n, got);
}

BOOL writeFault(HANDLE f, const void* b, DWORD n, DWORD* put) {
  if (failNow(kFaultWrite, "write", pathOf(f))) {
    if (put) *put = 0;
    gSaved.setLastError(plat::kErrDiskFull);
    return FALSE;
  }
  return gSaved.writeFile(f, b, n, put);
}

BOOL seekFault(HANDLE f, std::int64_t o, plat::Seek s, std::int64_t* pos) {
  if (failNow(kFaultSeek, "seek", pathOf(f))) {
    gSaved.setLastError(plat::kErrInvalidParameter);
    return FALSE;
  }
  return gSaved.seekFile(f, o, s, pos);
}

BOOL sizeFault(HANDLE f, std::uint64_t* size) {
  if (failNow(kFaultSize, "size", pathOf(f))) {
    gSaved.setLastError(plat::kErrInvalidHandle);
    return FALSE;
  }
  return gSaved.fileSize(f, size);
}

void* heapFault(std::size_t n) {
  if (failNow(kFaultHeap, "heap", openNow())) {
    gSaved.setLastError(plat::kErrNotEnoughMemory);
    return nullptr;
  }
  return gSaved.heapAlloc(n);
}

HGLOBAL memFault(std::size_t n) {
  if (failNow(kFaultMemory, "memory", openNow())) {
    gSaved.setLastError(plat::kErrNotEnoughMemory);
    return nullptr;
  }
  return gSaved.memAlloc(n);
}

HGLOBAL memReFault(HGLOBAL h, std::size_t n) {
  if (failNow(kFaultMemory, "memory", openNow())) {
    gSaved.setLastError(plat::kErrNotEnoughMemory);
    return nullptr;
  }
  return gSaved.memReAlloc(h, n);
}

DWORD getProfileFault(const char* s, const char* k, const char* f, char* b, DWORD n, const char* file) {
  if (failNow(kFaultProfile, "profile read", file ? file : "")) {
    // A failing profile read copies the fallback into the buffer and returns its length, without
    // setting an error.
    if (b && n) plat::copyText(b, n, f ? f : "");
    return b && n ? static_cast<DWORD>(std::strlen(b)) : 0;
  }
  return gSaved.getProfileString(s, k, f, b, n, file);
}

BOOL writeProfileFault(const char* s, const char* k, const char* v, const char* file) {
  if (failNow(kFaultProfile, "profile write", file ? file : "")) {
    gSaved.setLastError(plat::kErrAccessDenied);
    return FALSE;
  }
  return gSaved.writeProfileString(s, k, v, file);
}

HANDLE findFault(const char* p, plat::FindData* d) {
  if (failNow(kFaultFind, "find", p ? p : "")) {
    gSaved.setLastError(plat::kErrPathNotFound);
    return INVALID_HANDLE_VALUE;
  }
  return gSaved.findFirst(p, d);
}

BOOL renameFault(const char* from, const char* to) {
  if (failNow(kFaultRename, "rename", from ? from : "")) {
    gSaved.setLastError(plat::kErrAccessDenied);
    return FALSE;
  }
  return gSaved.renameFile(from, to);
}

BOOL deleteFault(const char* p) {
  if (failNow(kFaultDelete, "delete", p ? p : "")) {
    gSaved.setLastError(plat::kErrAccessDenied);
    return FALSE;
  }
  return gSaved.deleteFile(p);
}

BOOL directoryFault(const char* p) {
  if (failNow(kFaultDirectory, "directory", p ? p : "")) {
    gSaved.setLastError(plat::kErrAccessDenied);
    return FALSE;
  }
  return gSaved.createDirectory(p);
}

}  // namespace

// Every global is reset, so each plan starts with a count of 0 and an empty record even after an
// earlier plan. The saved table goes into the member for restoring and into gSaved for the
// wrappers.
FaultPlan::FaultPlan(unsigned kinds, int failAt) : saved_(plat::ops()) {
  gSaved = saved_;
  gKinds = kinds;
  gFailAt = failAt;
  gCalls = 0;
  gFired = false;
  gOperations.clear();
  gHandles.clear();
  gOpen.clear();
  plat::Ops& o = plat::ops();
  o.openFile = openFault;
  o.readFile = readFault;
  o.writeFile = writeFault;
  o.seekFile = seekFault;
  o.fileSize = sizeFault;
  o.heapAlloc = heapFault;
  o.memAlloc = memFault;
  o.memReAlloc = memReFault;
  o.getProfileString = getProfileFault;
  o.writeProfileString = writeProfileFault;
  o.findFirst = findFault;
  o.renameFile = renameFault;
  o.deleteFile = deleteFault;
  o.createDirectory = directoryFault;
  // closeFile is wrapped whatever the kinds, so the handle tracking stays current.
  o.closeFile = closeRecorded;
}

FaultPlan::~FaultPlan() {
  plat::ops() = saved_;
  // Resetting gKinds to 0 makes realOps return plat::ops() again; the recorded operations remain
  // until the next plan starts.
  gKinds = 0;
}

int FaultPlan::calls() const { return gCalls; }
bool FaultPlan::fired() const { return gFired; }
const std::vector<Operation>& FaultPlan::operations() const { return gOperations; }

std::string Operation::describe() const {
  return kind + " of " + (name.empty() ? std::string("(no file)") : name) + " (" + std::to_string(occurrence) + ")";
}

bool OperationMatch::matches(const Operation& op) const {
  return (!kind || op.kind == kind) && (!file || op.name == file) && (occurrence == 0 || op.occurrence == occurrence);
}

// While a plan is active, plat::ops() holds the wrappers, so the saved table is returned instead.
const plat::Ops& realOps() { return gKinds ? gSaved : plat::ops(); }

}  // namespace qtest
