#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "support/process.h"

extern char** environ;

namespace qtest {

Run runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder,
               const std::vector<std::pair<std::string, std::string>>& environment) {
  Run run;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : environment)
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : environment) env.push_back(name + "=" + value);
  std::vector<std::string> args{program};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);

  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return run;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return run;
  }
  if (child == 0) {
    ::dup2(pipeEnds[1], 1);
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (::chdir(folder.c_str()) == 0) ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::pair<std::string, std::string> librarySearch(const std::string& libraries) {
  return {"LD_LIBRARY_PATH", libraries};
}

bool copyProgram(const std::string& from, const std::string& to) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  bool ok = out >= 0;
  char buffer[1 << 16];
  ssize_t n;
  while (ok && (n = ::read(in, buffer, sizeof buffer)) > 0)
    ok = ::write(out, buffer, static_cast<std::size_t>(n)) == n;
  ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  return ok;
}

bool linkProgram(const std::string& target, const std::string& link, std::string& why) {
  if (::symlink(target.c_str(), link.c_str()) == 0) return true;
  why = std::string("no symbolic link: ") + std::strerror(errno);
  return false;
}

}  // namespace qtest
