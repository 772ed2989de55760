// What every fuzz target needs: its input as a file in the temporary
// folder, and error boxes dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "winutil/platform/platform.h"

namespace fuzzing {

inline void dropBox(const char*, const char*) {}

// The temporary folder followed by `name`.
inline std::string tempPath(const char* name) {
  char temp[MAX_PATH] = "";
  plat::ops().tempFolder(temp, sizeof temp);
  return std::string(temp) + name;
}

// Replaces the file `path` by the bytes; false when they could not all be
// written.
inline bool writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  plat::File f(plat::openFile(path.c_str(), plat::Access::Write, plat::Share::Exclusive,
                              plat::Disposition::CreateAlways));
  if (!f.ok()) return false;
  DWORD put = 0;
  return size == 0 || plat::writeFile(f.get(), data, static_cast<DWORD>(size), &put);
}

}  // namespace fuzzing
