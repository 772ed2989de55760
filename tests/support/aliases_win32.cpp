/*
 * Windows side of the alias helpers. Hard links come from CreateHardLinkA and symbolic links from
 * CreateSymbolicLinkA, with a fallback to the pair prepared by the build in QUINTAR_LINKS. Short
 * names come from GetShortPathNameA, which must return a path that fits and differs from the long
 * one.
 */
#include <windows.h>

#include "support/aliases.h"
#include "winutil/platform/platform.h"

namespace qtest {

// Wine accepts a symbolic link but makes none; the build makes one in
// this folder beforehand: "link.dat" pointing to "target.dat".
#ifndef QUINTAR_LINKS
#define QUINTAR_LINKS ""
#endif

bool makeLink(bool symbolic, std::string& target, std::string& link, std::string& why) {
  if (!symbolic) {
    if (CreateHardLinkA(link.c_str(), target.c_str(), nullptr)) return true;
    why = "CreateHardLinkA failed with " + std::to_string(GetLastError());
    return false;
  }
  const DWORD kUnprivileged = 2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  CreateSymbolicLinkA(link.c_str(), target.c_str(), kUnprivileged);
  // Success is judged by whether the link path now exists, not by the result of the call.
  if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  std::string made = QUINTAR_LINKS;
  // On this fallback both target and link are replaced by the prepared pair. target.dat is emptied
  // so that the caller sees an empty file, like the one made in dir.
  if (!made.empty() && GetFileAttributesA((made + "/link.dat").c_str()) != INVALID_FILE_ATTRIBUTES) {
    target = made + "/target.dat";
    link = made + "/link.dat";
    writeBytes(target, "");
    return true;
  }
  why = "no symbolic link could be made, and none was made for the tests (" + made + ")";
  return false;
}

std::string shortPathOf(const std::string& path, std::string& why) {
  char shortPath[MAX_PATH];
  DWORD n = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  if (n == 0 || n >= sizeof shortPath) {
    why = "GetShortPathNameA failed with " + std::to_string(GetLastError());
    return {};
  }
  if (path == shortPath) {
    why = "the file system gives no 8.3 name for a long one";
    return {};
  }
  return shortPath;
}

}  // namespace qtest
