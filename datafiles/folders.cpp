// The folder the name dialogs open in, remembered in the caller's settings
// file (section "FILES": "ExpPath" written after each confirmed dialog,
// "DefPath" as the fallback), whether a folder can take a new file, the
// default drive, and the default output kind ("OutFile").
//
// Decisions of this implementation:
// - A settings record that names no file (a null or unreadable record, a
//   path that is empty or not terminated within its 260 bytes, as the
//   plotter's record with its empty path) is not a settings file:
//   GetInitialPath reads nothing and gives the default drive, and
//   UpdateInitialPath writes nothing. The private-profile functions would
//   otherwise take such a name for a file in the Windows folder.
// - PathExist never replaces a file of the user's: it creates its probe as a
//   new file, "test.tmp" or, when a file of that name is there, "test1.tmp",
//   "test2.tmp" and so on, and deletes only the probe it created. Replacing
//   and then deleting "test.tmp" would destroy a file of that name in the
//   user's data folder whenever a dialog opened there. The probe's
//   separator is the folder's own ("/" for a folder written with "/"); a
//   folder that already ends in a separator gets none added.
// - UpdateInitialPath drops the separator after the folder except for a
//   root ("C:\" stays "C:\", "/" stays "/"): "C:" alone would name the
//   current folder of drive C, and an empty text no folder at all. A chosen
//   name without any folder leaves "ExpPath" as it was, and so does a name
//   that cannot be read.
// - GetDefaultDrive gives "X:" for a temporary folder that starts with a
//   drive letter; a temporary folder without a drive (a native file system
//   has a single root) gives its leading separator, the root. An `out` that
//   cannot take three bytes is refused with 0.
// - GetOutputDefault gives the record's default for a stored value that no
//   integer can hold (an undefined value, or one beyond the int range),
//   where the truncation itself would be undefined. A record that is
//   missing has been reported by the settings function; 0 is then returned,
//   which is no output kind.

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "datafiles/convera_internal.h"
#include "winutil/platform/module_entry.h"

namespace {

constexpr UINT kOutFileRecord = 64;
constexpr int kProbeAttempts = 100;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool hasDrive(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The settings file a record names, or "" when it names none.
std::string settingsFile(const QVHELPINFO* settings) {
  if (!settings || !plat::isReadable(settings, sizeof *settings)) return {};
  std::size_t n = strnlen(settings->path, sizeof settings->path);
  if (n == sizeof settings->path) return {};
  return std::string(settings->path, n);
}

// Reads FILES/`key` into `dir` (MAX_PATH bytes) and tells whether it names
// a folder that can take a new file.
bool usableSetting(const std::string& file, int key, char* dir) {
  std::string section = cv::text(cv::kTextFilesSection), name = cv::text(key);
  DWORD n = plat::ops().getProfileString(section.c_str(), name.c_str(), "", dir, MAX_PATH,
                                         file.c_str());
  dir[n < MAX_PATH ? n : MAX_PATH - 1] = 0;
  return PathExist(dir) == 1;
}

}  // namespace

int PathExist(const char* dir) {
  if (!plat::isReadable(dir, 1) || dir[0] == 0) return 0;
  std::string folder(dir, strnlen(dir, MAX_PATH - 1));
  char separator = cv::separatorOf(folder);
  if (!isSeparator(folder.back())) folder += separator;
  const std::string probe = cv::text(cv::kTextProbeName);
  const std::size_t point = probe.find_last_of('.');
  for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
    std::string name = probe;
    if (attempt > 0) name.insert(point == std::string::npos ? name.size() : point, std::to_string(attempt));
    std::string path = folder + name;
    plat::File created(plat::openFile(path.c_str(), plat::Access::Write, plat::Share::Exclusive,
                                      plat::Disposition::CreateNew));
    if (created.ok()) {
      created.reset();
      plat::ops().deleteFile(path.c_str());
      return 1;
    }
    DWORD error = plat::lastError();
    if (error != plat::kErrFileExists && error != plat::kErrAlreadyExists) return 0;
  }
  return 0;
}

int GetDefaultDrive(char* out) {
  if (!plat::isWritable(out, 3)) return 0;
  char temp[MAX_PATH] = "";
  DWORD n = plat::ops().tempFolder(temp, sizeof temp);
  if (n == 0 || n >= sizeof temp) temp[0] = 0;
  std::string t = temp;
  if (hasDrive(t)) {
    std::snprintf(out, 3, "%c:", t[0]);
  } else {
    out[0] = !t.empty() && isSeparator(t[0]) ? t[0] : '\\';
    out[1] = 0;
  }
  return 1;
}

int GetInitialPath(QVHELPINFO* settings, char* dir) {
  if (!plat::isWritable(dir, MAX_PATH)) return 0;
  std::string file = settingsFile(settings);
  if (!file.empty()) {
    if (usableSetting(file, cv::kTextExpPath, dir)) return 1;
    if (usableSetting(file, cv::kTextDefPath, dir)) return 1;
  }
  dir[0] = 0;
  return GetDefaultDrive(dir);
}

int UpdateInitialPath(QVHELPINFO* settings, const char* file) {
  std::string ini = settingsFile(settings);
  if (ini.empty() || !plat::isReadable(file, 1)) return 1;
  std::string path(file, strnlen(file, MAX_PATH - 1));
  std::string folder = cv::folderOf(path);
  if (folder.empty()) return 1;
  // The separator after the folder goes, but a root keeps its own.
  const std::size_t root = hasDrive(folder) ? 3 : 1;
  if (folder.size() > root) folder.pop_back();
  std::string section = cv::text(cv::kTextFilesSection), key = cv::text(cv::kTextExpPath);
  plat::ops().writeProfileString(section.c_str(), key.c_str(), folder.c_str(), ini.c_str());
  return 1;
}

int GetOutputDefault(QVHELPINFO* settings) {
  std::string section = cv::text(cv::kTextFilesSection);
  float value = 0;
  if (CVGetIniDatum(ThisModule(), kOutFileRecord, 0, section.c_str(), &value, settings, FALSE) < 0)
    return 0;
  if (!(std::fabs(value) < 2147483648.0f)) {
    value = 0;
    CVGetIniDatum(ThisModule(), kOutFileRecord, 0, section.c_str(), &value, nullptr, FALSE);
  }
  return static_cast<int>(value);
}
