// Path lookup of the native platform layer, shared by its file operations
// and its settings engine.
#pragma once

#include <string>

namespace plat {

// `path` with "\" as "/", and each name that is not there as spelled
// replaced by the entry of its folder that differs from it only in case, as
// a Windows file system finds files: the folder first (only when it is
// missing itself), then the name within it. A name that cannot be found is
// kept as given, so that a file about to be created keeps its name.
std::string resolveCase(const char* path);

}  // namespace plat
