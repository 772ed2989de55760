// Fault injection over the platform's operations: the n-th call of the
// chosen kinds fails as the operating system would report it. The plan
// records every operation of those kinds, so that a sweep can tell which
// operation its n-th failure was.
#pragma once

#include <iterator>
#include <string>
#include <vector>

#include "winutil/platform/platform.h"

namespace qtest {

enum FaultKind : unsigned {
  kFaultOpen = 1u << 0,
  kFaultRead = 1u << 1,
  kFaultWrite = 1u << 2,
  kFaultSeek = 1u << 3,
  kFaultSize = 1u << 4,
  kFaultHeap = 1u << 5,
  kFaultMemory = 1u << 6,
  kFaultProfile = 1u << 7,
  kFaultFind = 1u << 8,
  kFaultRename = 1u << 9,
  kFaultDelete = 1u << 10,
  kFaultDirectory = 1u << 11,
  kFaultFiles = kFaultOpen | kFaultRead | kFaultWrite | kFaultSeek | kFaultSize,
  kFaultAll = 0x1FFu,
  // The operations on names that writers use besides kFaultAll.
  kFaultNames = kFaultRename | kFaultDelete | kFaultDirectory,
};

// One operation of the chosen kinds, as the plan saw it.
struct Operation {
  // "open", "read", "write", "seek", "size", "heap", "memory",
  // "profile read", "profile write", "find", "rename" (its file is the
  // one renamed), "delete" or "directory" (the one created).
  std::string kind;
  // The file operated on, by its full path and its name without the folder:
  // for a find its pattern, for a profile operation the settings file, for
  // a heap or memory operation the file opened last of those open at the
  // time ("" when none is). Handles opened before the plan have no file.
  std::string path, name;
  // 1 for the first operation of this kind on this file, 2 for the next...
  int occurrence = 0;
  std::string describe() const;  // "read of acq (2)"
};

// A row key of a sweep's table: a null kind or file and an occurrence of 0
// match any; a file "" matches operations without a file.
struct OperationMatch {
  const char* kind;
  const char* file;  // compared with the name
  int occurrence;
  bool matches(const Operation& op) const;
};

// The first row of `table` (an array or a vector of rows with a member
// `op`) whose `op` matches `op`, or null.
template <class Table>
auto rowFor(const Table& table, const Operation& op) -> decltype(&*std::begin(table)) {
  for (const auto& r : table)
    if (r.op.matches(op)) return &r;
  return nullptr;
}

// While it lives, call number `failAt` (1-based) among the operations of
// `kinds` fails; failAt 0 only counts. Errors: open 5 (access denied), read
// 30 (read fault), write 112 (disk full), seek 87, size 6, memory 8,
// rename, delete and directory creation 5; a failing profile read yields
// its fallback text, a failing profile write FALSE with 5.
class FaultPlan {
 public:
  FaultPlan(unsigned kinds, int failAt);
  ~FaultPlan();
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  int calls() const;   // operations of the chosen kinds seen so far
  bool fired() const;  // whether the planned failure happened
  // The operations of the chosen kinds so far, the failing one included.
  const std::vector<Operation>& operations() const;

 private:
  plat::Ops saved_;
};

// The original operations while a plan is active, for test fixtures that must
// not be disturbed.
const plat::Ops& realOps();

}  // namespace qtest
