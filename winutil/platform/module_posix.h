// Resource tables of a module in the native build. The build derives one
// table per library and program from its resource source; the library's
// start-up registers it and receives the module handle.
#pragma once

#include <cstddef>

#include "winutil/platform/platform.h"

namespace plat {

struct StringResource {
  UINT id;
  const char* text;
};

struct DataResource {
  UINT id;
  const unsigned char* bytes;
  DWORD size;
};

// One text of the module's version block ("FileDescription", "FileVersion",
// ...).
struct VersionText {
  const char* name;
  const char* text;
};

struct ResourceTable {
  const StringResource* strings;
  std::size_t stringCount;
  const DataResource* data;
  std::size_t dataCount;
  const VersionText* version;
  std::size_t versionCount;
};

// Registers the resources of the module that contains `addressInModule` and
// returns its handle; the module's file name is the file that address lies in.
WINKIT_API HINSTANCE registerModule(const ResourceTable* table, const void* addressInModule);
WINKIT_API void unregisterModule(HINSTANCE module);

// The text `name` of the version block of `module` (null: the program) into
// `buffer`; its length, or 0 when the module has no such text.
WINKIT_API int versionText(HINSTANCE module, const char* name, char* buffer, int size);

}  // namespace plat
