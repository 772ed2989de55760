/*
 * Windows kinds of non-files: the NUL device and a named pipe whose name includes the process id.
 * Up to four server instances are held in keep_ and closed by the destructor. The pipe is listed
 * only when at least one instance was created.
 */
#include <windows.h>

#include <cstdint>
#include <string>

#include "support/not_files.h"

namespace qtest {

NotFiles::NotFiles(const TempDir&) {
  entries_.push_back({"NUL", "the null device"});
  std::string pipe = "\\\\.\\pipe\\quintar-test-" + std::to_string(GetCurrentProcessId());
  // Server ends for a few clients: each open takes one.
  for (int i = 0; i < 4; ++i) {
    HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                     PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE) break;
    keep_.push_back(reinterpret_cast<std::intptr_t>(server));
  }
  if (!keep_.empty()) entries_.push_back({pipe, "a named pipe with no data"});
}

NotFiles::~NotFiles() {
  for (std::intptr_t h : keep_) CloseHandle(reinterpret_cast<HANDLE>(h));
}

std::string NotFiles::sink() const { return "NUL"; }

}  // namespace qtest
