// Names that open like files but are not files: devices, FIFOs, pipes,
// sockets, as the platform offers them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/files.h"

namespace qtest {

// Makes the kinds that need making inside `dir` (a FIFO, a socket, a pipe
// with its server end) and keeps them while it lives.
class NotFiles {
 public:
  explicit NotFiles(const TempDir& dir);
  ~NotFiles();
  NotFiles(const NotFiles&) = delete;
  NotFiles& operator=(const NotFiles&) = delete;

  // Each name with what it is ("a FIFO", "the null device", ...).
  struct Entry {
    std::string name;
    std::string what;
  };
  const std::vector<Entry>& entries() const { return entries_; }
  // A device that takes data written to it.
  std::string sink() const;

 private:
  std::vector<Entry> entries_;
  std::vector<std::intptr_t> keep_;  // what must stay open
};

}  // namespace qtest
