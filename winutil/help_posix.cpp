// The PDF viewer of the native build: the desktop's opener, xdg-open, found
// on the search path, opens the manual in the viewer the desktop has chosen.
//
// Decisions of this implementation:
// - The "associated program" is the first executable xdg-open on PATH; with
//   none, DisplayPDFHelp reports that there is no viewer (44).
// - The opener cannot go to a named destination: the manual opens at its
//   start, and a line on standard error names the destination the help
//   asked for, so that the user can look for it.
// - Programs are started detached (a child that starts them and ends at
//   once), with standard input and output on /dev/null and standard error
//   kept, so that the opener's own complaints stay visible. Nothing waits for
//   the viewer.
// - There is no DDE: a DDE try always fails, and no Acrobat window is ever
//   found.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "winutil/platform/platform.h"
#include "winutil/viewer.h"

namespace winkit {
namespace {

bool isProgram(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

BOOL posixAssociatedProgram(const char*, char* program, std::size_t size) {
  const char* path = std::getenv("PATH");
  if (!path) return FALSE;
  std::string list = path;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = list.find(':', start);
    std::string folder =
        list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (folder.empty() ? std::string(".") : folder) + "/xdg-open";
    if (isProgram(candidate)) return plat::copyText(program, size, candidate.c_str());
    if (end == std::string::npos) return FALSE;
    start = end + 1;
  }
}

// Starts `program` with `arguments` and does not wait for it: a first child
// starts it and ends, so the program is nobody's child here.
void startDetached(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    // Only calls that are safe after a fork from here on.
    if (::fork() == 0) {
      ::setsid();
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        if (null > STDERR_FILENO) ::close(null);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

// The arguments of a Windows command line: blanks separate them, double
// quotes group them.
std::vector<std::string> splitArguments(const char* line) {
  std::vector<std::string> out;
  std::string current;
  bool quoted = false, any = false;
  for (const char* p = line; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
      any = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
    } else {
      current += *p;
      any = true;
    }
  }
  if (any) out.push_back(current);
  return out;
}

BOOL posixAcrobatRunning() { return FALSE; }

void posixStartMinimised(const char* program) { startDetached(program, {}); }

BOOL posixDdeExecute(const char*) { return FALSE; }

void posixStartWithArguments(const char* program, const char* arguments) {
  startDetached(program, splitArguments(arguments));
}

void posixOpenWith(const char* program, const char* file, const char* destination) {
  startDetached(program, {file});
  if (destination && *destination) {
    std::fprintf(stderr, "%s: opened with %s, which cannot go to the named destination \"%s\"\n",
                 file, program, destination);
    std::fflush(stderr);
  }
}

void posixSleep(DWORD milliseconds) {
  timespec t{static_cast<time_t>(milliseconds / 1000),
             static_cast<long>(milliseconds % 1000) * 1000000L};
  while (::nanosleep(&t, &t) < 0 && errno == EINTR) {
  }
}

const ViewerServices kPosixViewers = {
    posixAssociatedProgram,  posixAcrobatRunning, posixStartMinimised, posixDdeExecute,
    posixStartWithArguments, posixOpenWith,       posixSleep};

}  // namespace

const ViewerServices& platformViewerServices() { return kPosixViewers; }

}  // namespace winkit
