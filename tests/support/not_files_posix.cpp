/*
 * POSIX kinds of non-files: two fixed devices, a FIFO made in dir, and a Unix socket bound and
 * listening in dir. The FIFO and the socket are listed only when their creation succeeded. The
 * socket's descriptor is kept for closing even when bind fails.
 */
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "support/not_files.h"

namespace qtest {

NotFiles::NotFiles(const TempDir& dir) {
  entries_.push_back({"/dev/zero", "a device that never ends"});
  entries_.push_back({"/dev/null", "the null device"});
  std::string fifo = dir.file("fifo");
  if (::mkfifo(fifo.c_str(), 0600) == 0) entries_.push_back({fifo, "a FIFO without a writer"});
  std::string socketPath = dir.file("socket");
  int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (s >= 0 && socketPath.size() < sizeof address.sun_path) {
    // The copy includes the terminating NUL, hence the strict size check above.
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      ::listen(s, 1);
      entries_.push_back({socketPath, "a socket"});
    }
    keep_.push_back(s);
  }
}

NotFiles::~NotFiles() {
  for (std::intptr_t s : keep_) ::close(static_cast<int>(s));
}

std::string NotFiles::sink() const { return "/dev/null"; }

}  // namespace qtest
