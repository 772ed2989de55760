// The native settings-file engine alone: its file operations are replaced
// to fail on purpose (the real Windows functions do not go through them), its
// recovery of an interrupted replacement, and its choices where Windows has
// behaviour the package does not use.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/faults.h"
#include "winkit/ini_test_support.h"
#include "winutil/platform/platform.h"

namespace {

using namespace std::string_literals;
using initest::contents;
using initest::setContents;
using initest::TempDir;
using initest::visible;

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> linkText(const std::string& path) {
  char buffer[4096];
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string valueOf(const std::string& file, const char* section, const char* key) {
  char buffer[64];
  DWORD n = plat::ops().getProfileString(section, key, "(missing)", buffer, sizeof buffer, file.c_str());
  return std::string(buffer, n);
}

// Makes the n-th file operation fail, with the error Windows would give for
// such a failure; a failing write first writes half of its bytes.
class FaultyFiles {
 public:
  explicit FaultyFiles(int failAt) : saved_(plat::ops()) {
    real_ = saved_;
    calls_ = 0;
    failAt_ = failAt;
    failedDelete_ = false;
    plat::Ops& o = plat::ops();
    o.openFile = open;
    o.readFile = read;
    o.writeFile = write;
    o.seekFile = seek;
    o.fileSize = size;
    o.closeFile = close;
    o.fileAttributes = attributes;
    o.deleteFile = remove;
    o.renameFile = rename;
  }
  ~FaultyFiles() { plat::ops() = saved_; }
  static bool fired() { return calls_ >= failAt_; }
  // Whether the operation made to fail was a deletion: then a stray file
  // may be left.
  static bool failedDelete() { return failedDelete_; }

 private:
  static bool fail(DWORD error, bool deletion = false) {
    if (++calls_ != failAt_) return false;
    failedDelete_ = deletion;
    real_.setLastError(error);
    return true;
  }
  static HANDLE open(const char* p, plat::Access a, plat::Share s, plat::Disposition d) {
    return fail(plat::kErrSharingViolation) ? INVALID_HANDLE_VALUE : real_.openFile(p, a, s, d);
  }
  static BOOL read(HANDLE f, void* b, DWORD n, DWORD* got) {
    if (!fail(plat::kErrReadFault)) return real_.readFile(f, b, n, got);
    real_.readFile(f, b, n / 2, got);
    real_.setLastError(plat::kErrReadFault);
    return FALSE;
  }
  static BOOL write(HANDLE f, const void* b, DWORD n, DWORD* put) {
    if (!fail(plat::kErrDiskFull)) return real_.writeFile(f, b, n, put);
    real_.writeFile(f, b, n / 2, put);
    real_.setLastError(plat::kErrDiskFull);
    return FALSE;
  }
  static BOOL seek(HANDLE f, std::int64_t o, plat::Seek s, std::int64_t* pos) {
    return fail(plat::kErrInvalidParameter) ? FALSE : real_.seekFile(f, o, s, pos);
  }
  static BOOL size(HANDLE f, std::uint64_t* n) {
    return fail(plat::kErrInvalidHandle) ? FALSE : real_.fileSize(f, n);
  }
  static BOOL close(HANDLE f) {  // the handle is gone either way
    BOOL ok = real_.closeFile(f);
    return fail(plat::kErrWriteFault) ? FALSE : ok;
  }
  static DWORD attributes(const char* p) {
    return fail(plat::kErrAccessDenied) ? plat::kAttrInvalid : real_.fileAttributes(p);
  }
  static BOOL remove(const char* p) {
    return fail(plat::kErrAccessDenied, true) ? FALSE : real_.deleteFile(p);
  }
  static BOOL rename(const char* from, const char* to) {
    return fail(plat::kErrAccessDenied) ? FALSE : real_.renameFile(from, to);
  }

  plat::Ops saved_;
  static plat::Ops real_;
  static int calls_, failAt_;
  static bool failedDelete_;
};

plat::Ops FaultyFiles::real_;
int FaultyFiles::calls_ = 0;
int FaultyFiles::failAt_ = 0;
bool FaultyFiles::failedDelete_ = false;

struct WriteCase {
  const char* name;
  std::optional<std::string> before;
  const char *section, *key, *value;
  std::optional<std::string> after;
};

// Whatever single file operation fails, a write leaves either the old bytes
// (and returns FALSE with an error) or the new ones (and returns TRUE). It
// leaves no stray files unless removing one was what failed, and then the
// next clean write clears them.
TEST(IniEngine, FailingFileOperationsNeverHalfWrite) {
  const std::string base = "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
  const std::vector<WriteCase> cases = {
    {"rewrite a key", base, "A", "x", "22", "[A]\r\nx=22\r\n[B]\r\ny=2\r\n"},
    {"add a section", base, "C", "z", "3", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[C]\r\nz=3\r\n"},
    {"delete a section", base, "A", nullptr, nullptr, "[B]\r\ny=2\r\n"},
    {"create the file", std::nullopt, "A", "x", "1", "[A]\r\nx=1\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string file = dir.file("faults.ini");
    for (int n = 1;; ++n) {
      SCOPED_TRACE("failing operation " + std::to_string(n));
      ASSERT_LT(n, 100) << "the write never ran out of operations";
      setContents(file, c.before);
      BOOL ok;
      DWORD error;
      bool fired, failedDelete;
      {
        FaultyFiles faults(n);
        ok = plat::ops().writeProfileString(c.section, c.key, c.value, file.c_str());
        error = plat::ops().lastError();
        fired = FaultyFiles::fired();
        failedDelete = FaultyFiles::failedDelete();
      }
      const std::optional<std::string> now = contents(file);
      EXPECT_EQ(visible(now), visible(ok ? c.after : c.before));
      if (!ok) {
        EXPECT_NE(error, 0u);
      }
      if (!failedDelete) {
        EXPECT_EQ(dir.entries(), now ? std::vector<std::string>{"faults.ini"} : std::vector<std::string>{});
      }
      setContents(file, c.before);
      ASSERT_EQ(plat::ops().writeProfileString(c.section, c.key, c.value, file.c_str()), TRUE);
      EXPECT_EQ(dir.entries(), std::vector<std::string>{"faults.ini"});
      if (!fired) {
        EXPECT_EQ(ok, TRUE);
        break;
      }
    }
  }
}

// A read whose file operations fail sees a missing file: the fallback.
TEST(IniEngine, FailingReadGivesValueOrFallback) {
  TempDir dir;
  const std::string file = dir.file("faults.ini");
  setContents(file, "[A]\r\nx=value\r\n"s);
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 100);
    char buffer[16];
    FaultyFiles faults(n);
    DWORD got = plat::ops().getProfileString("A", "x", "fallback", buffer, sizeof buffer, file.c_str());
    std::string text(buffer, got);
    EXPECT_TRUE(text == "value" || text == "fallback") << "operation " << n << ": " << text;
    EXPECT_EQ(std::strlen(buffer), got);
    if (!FaultyFiles::fired()) {
      EXPECT_EQ(text, "value");
      break;
    }
  }
}

// A replacement cut short after the file was moved aside (a crash) still
// leaves its old content readable, and the next write completes it.
TEST(IniEngine, InterruptedReplacementIsRecovered) {
  TempDir dir;
  const std::string file = dir.file("recover.ini");
  setContents(file + ".old~", "[A]\r\nx=1\r\n"s);
  setContents(file + ".new~", "[A]\r\nx=half"s);
  char buffer[16];
  EXPECT_EQ(plat::ops().getProfileString("A", "x", "", buffer, sizeof buffer, file.c_str()), 1u);
  EXPECT_STREQ(buffer, "1");
  ASSERT_EQ(plat::ops().writeProfileString("A", "y", "2", file.c_str()), TRUE);
  EXPECT_EQ(visible(contents(file)), visible("[A]\r\nx=1\r\ny=2\r\n"s));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"recover.ini"});
}

// What writers that died mid-write leave beside the file (their lock file,
// their side file) neither blocks the next write nor outlives it; files of
// the user that merely look alike stay.
TEST(IniEngine, LeftoversOfDeadWritersAreCleared) {
  TempDir dir;
  const std::string file = dir.file("left.ini");
  setContents(file, "[A]\r\nx=1\r\n"s);
  for (const char* stray : {"left.ini.lock~", "left.ini.x7Qz0b.new~", "left.ini.new~"})
    setContents(dir.file(stray), "[A]\r\nx=half"s);
  const std::vector<std::string> kept = {"left.ini.backup~", "left.ini.toolong1.new~", "left.ini.ab-cde.new~"};
  for (const std::string& name : kept) setContents(dir.file(name), "mine"s);
  ASSERT_EQ(plat::ops().writeProfileString("A", "y", "2", file.c_str()), TRUE);
  EXPECT_EQ(visible(contents(file)), visible("[A]\r\nx=1\r\ny=2\r\n"s));
  std::vector<std::string> expected = kept;
  expected.push_back("left.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(namesIn(dir.path()), expected);
}

// The real functions take a null file name for win.ini and a null section
// as a flush of their cache; the package relies on neither, so the engine
// refuses both and touches no file.
TEST(IniEngine, NullArgumentsAreRefused) {
  TempDir dir;
  const std::string file = dir.file("null.ini");
  setContents(file, "[A]\r\nx=1\r\n"s);
  char buffer[8] = "#######";
  EXPECT_EQ(plat::ops().getProfileString("A", "x", "d", nullptr, 8, file.c_str()), 0u);
  EXPECT_EQ(plat::ops().getProfileString("A", "x", "d", buffer, 8, nullptr), 1u);
  EXPECT_STREQ(buffer, "d");
  EXPECT_EQ(plat::ops().writeProfileString("A", "x", "2", nullptr), FALSE);
  EXPECT_EQ(plat::ops().writeProfileString(nullptr, "x", "2", file.c_str()), FALSE);
  EXPECT_EQ(plat::ops().writeProfileString(nullptr, nullptr, nullptr, file.c_str()), FALSE);
  EXPECT_EQ(visible(contents(file)), visible("[A]\r\nx=1\r\n"s));
}

// A bare file name lives in the Windows folder, as on Windows.
TEST(IniEngine, BareNameUsesWindowsFolder) {
  TempDir dir;
  const std::string folder = dir.file("windows");
  ASSERT_TRUE(plat::ops().createDirectory(folder.c_str()));
  const char* saved = std::getenv("QUINTAR_WINDIR");
  std::string restore = saved ? saved : "";
  ::setenv("QUINTAR_WINDIR", folder.c_str(), 1);
  EXPECT_EQ(plat::ops().writeProfileString("S", "k", "v", "bare.ini"), TRUE);
  char buffer[8];
  EXPECT_EQ(plat::ops().getProfileString("S", "k", "", buffer, sizeof buffer, "bare.ini"), 1u);
  if (saved) ::setenv("QUINTAR_WINDIR", restore.c_str(), 1); else ::unsetenv("QUINTAR_WINDIR");
  EXPECT_EQ(visible(contents(folder + "/bare.ini")), visible("[S]\r\nk=v\r\n"s));
}


// A settings file reached through symbolic links is rewritten where it lies:
// every link stays a link with its text (a relative link is read from its own
// folder), a dangling link gets its target created, and the write leaves no
// side file in any of the folders.
TEST(IniEngine, WritesThroughSymbolicLinks) {
  struct Link {
    const char* path;
    const char* text;
    bool absolute;  // the text is taken from the scratch folder
  };
  struct Case {
    const char* name;
    std::vector<Link> links;
    const char* written;  // the name the write is given
    const char* target;   // the file that must change
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {"a chain of relative links across folders",
       {{"b.ini", "real/settings.ini", false}, {"links/a.ini", "../b.ini", false}},
       "links/a.ini", "real/settings.ini", true},
      {"an absolute link", {{"links/abs.ini", "real/settings.ini", true}}, "links/abs.ini",
       "real/settings.ini", true},
      {"a dangling link", {{"links/new.ini", "../real/created.ini", false}}, "links/new.ini",
       "real/created.ini", false},
      // The name written is found without regard to case, as the file
      // operations find it.
      {"a link named in another case", {{"links/a.ini", "../real/settings.ini", false}},
       "LINKS/A.ini", "real/settings.ini", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string root = dir.path() + "/";
    std::filesystem::create_directory(root + "links");
    std::filesystem::create_directory(root + "real");
    if (c.targetExists) setContents(root + c.target, "[S]\r\nk=1\r\n"s);
    std::vector<std::string> texts;
    for (const Link& l : c.links) {
      texts.push_back(l.absolute ? root + l.text : l.text);
      ASSERT_EQ(::symlink(texts.back().c_str(), (root + l.path).c_str()), 0);
    }
    std::vector<std::string> realNames = namesIn(root + "real");
    if (!c.targetExists) {
      realNames.push_back(std::filesystem::path(c.target).filename().string());
      std::sort(realNames.begin(), realNames.end());
    }
    const std::vector<std::string> rootNames = namesIn(root), linkNames = namesIn(root + "links");

    EXPECT_EQ(plat::ops().writeProfileString("S", "k", "v", (root + c.written).c_str()), TRUE);
    for (std::size_t i = 0; i < c.links.size(); ++i)
      EXPECT_EQ(linkText(root + c.links[i].path), texts[i]) << c.links[i].path;
    EXPECT_EQ(visible(contents(root + c.target)), visible("[S]\r\nk=v\r\n"s));
    EXPECT_EQ(valueOf(root + c.written, "S", "k"), "v");
    EXPECT_EQ(namesIn(root), rootNames);
    EXPECT_EQ(namesIn(root + "links"), linkNames);
    EXPECT_EQ(namesIn(root + "real"), realNames);
  }
  // Links that lead round in a circle name no file: the write fails and
  // leaves them as they are.
  TempDir dir;
  const std::string a = dir.file("a.ini"), b = dir.file("b.ini");
  ASSERT_EQ(::symlink("b.ini", a.c_str()), 0);
  ASSERT_EQ(::symlink("a.ini", b.c_str()), 0);
  EXPECT_EQ(plat::ops().writeProfileString("S", "k", "v", a.c_str()), FALSE);
  EXPECT_EQ(linkText(a), "b.ini");
  EXPECT_EQ(linkText(b), "a.ini");
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"a.ini", "b.ini"}));
}

// A rewritten file keeps its permission bits, whatever the creation mask.
TEST(IniEngine, RewriteKeepsPermissions) {
  for (mode_t mode : {0640, 0600, 0604, 0666}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    TempDir dir;
    const std::string file = dir.file("modes.ini");
    setContents(file, "[S]\r\nk=1\r\n"s);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    EXPECT_EQ(plat::ops().writeProfileString("S", "k", "2", file.c_str()), TRUE);
    EXPECT_EQ(plat::ops().writeProfileString("T", "new", "3", file.c_str()), TRUE);
    EXPECT_EQ(modeOf(file), mode);
    EXPECT_EQ(visible(contents(file)), visible("[S]\r\nk=2\r\n[T]\r\nnew=3\r\n"s));
  }
}

// A rewritten file keeps its owner and group, where the writer may give them.
TEST(IniEngine, RewriteKeepsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged writer can keep another user's ownership";
  TempDir dir;
  const std::string file = dir.file("owned.ini");
  setContents(file, "[S]\r\nk=1\r\n"s);
  const uid_t user = 65534;
  const gid_t group = 65534;
  ASSERT_EQ(::chown(file.c_str(), user, group), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  EXPECT_EQ(plat::ops().writeProfileString("S", "k", "2", file.c_str()), TRUE);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, user);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Writers that change their own keys of one file at the same time, from two
// processes or two threads, each keep every edit, and a key that none of them
// touches stays readable throughout.
TEST(IniEngine, ConcurrentWritersKeepEveryEdit) {
  constexpr int kWriters = 2, kKeys = 40;
  auto key = [](int writer, int k) { return "w" + std::to_string(writer) + "k" + std::to_string(k); };
  // The number of failed writes and lost reads of one writer.
  auto writer = [&key](const std::string& file, int w) {
    int failures = 0;
    for (int k = 0; k < kKeys; ++k) {
      const std::string value = std::to_string(w * 1000 + k);
      if (!plat::ops().writeProfileString("Edits", key(w, k).c_str(), value.c_str(), file.c_str()))
        ++failures;
      if (valueOf(file, "Base", "kept") != "1") ++failures;
    }
    return failures;
  };
  for (bool processes : {true, false}) {
    SCOPED_TRACE(processes ? "two processes" : "two threads");
    TempDir dir;
    const std::string file = dir.file("shared.ini");
    setContents(file, "[Base]\r\nkept=1\r\n"s);
    std::vector<int> failures(kWriters, 0);
    if (processes) {
      int gate[2];
      ASSERT_EQ(::pipe(gate), 0);
      std::vector<pid_t> children;
      for (int w = 0; w < kWriters; ++w) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          ::close(gate[1]);
          char c;
          while (::read(gate[0], &c, 1) > 0) {
          }  // until the gate closes
          ::_exit(std::min(writer(file, w), 100));
        }
        children.push_back(pid);
      }
      ::close(gate[0]);
      ::close(gate[1]);  // all writers start now
      for (int w = 0; w < kWriters; ++w) {
        int status = 0;
        ASSERT_EQ(::waitpid(children[w], &status, 0), children[w]);
        ASSERT_TRUE(WIFEXITED(status));
        failures[w] = WEXITSTATUS(status);
      }
    } else {
      std::atomic<bool> go{false};
      std::vector<std::thread> threads;
      for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
          while (!go.load()) std::this_thread::yield();
          failures[w] = writer(file, w);
        });
      }
      go = true;
      for (std::thread& t : threads) t.join();
    }
    for (int w = 0; w < kWriters; ++w) {
      EXPECT_EQ(failures[w], 0) << "writer " << w;
      for (int k = 0; k < kKeys; ++k)
        EXPECT_EQ(valueOf(file, "Edits", key(w, k).c_str()), std::to_string(w * 1000 + k)) << key(w, k);
    }
    EXPECT_EQ(valueOf(file, "Base", "kept"), "1");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"shared.ini"});
  }
}

// Whichever file operation fails, a write through a link leaves the link in
// place and the target with its mode and either its old or its new content,
// and no side file in either folder.
TEST(IniEngine, FailedWriteThroughLinkKeepsTargetAndMode) {
  TempDir dir;
  const std::string root = dir.path() + "/";
  std::filesystem::create_directory(root + "real");
  const std::string target = root + "real/settings.ini", link = root + "settings.ini";
  const std::string before = "[A]\r\nx=1\r\n", after = "[A]\r\nx=1\r\ny=2\r\n";
  ASSERT_EQ(::symlink("real/settings.ini", link.c_str()), 0);
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing operation " + std::to_string(n));
    ASSERT_LT(n, 100) << "the write never ran out of operations";
    setContents(target, before);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    BOOL ok;
    bool fired;
    {
      qtest::FaultPlan faults(qtest::kFaultFiles, n);
      ok = plat::ops().writeProfileString("A", "y", "2", link.c_str());
      fired = faults.fired();
    }
    EXPECT_EQ(linkText(link), "real/settings.ini");
    EXPECT_EQ(visible(contents(target)), visible(ok ? after : before));
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(namesIn(root), (std::vector<std::string>{"real", "settings.ini"}));
    EXPECT_EQ(namesIn(root + "real"), std::vector<std::string>{"settings.ini"});
    if (!fired) {
      EXPECT_EQ(ok, TRUE);
      break;
    }
  }
}

}  // namespace
