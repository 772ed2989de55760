// Other names of one file: another spelling of its path, links, an 8.3 name.
#pragma once

#include <ostream>
#include <string>

#include "support/files.h"

namespace qtest {

enum class AliasKind {
  Dot,           // "dir/./name"
  DotDot,        // "dir/../dir/name"
  HardLink,      // a second directory entry of the file
  SymbolicLink,  // a link in another folder
  ShortName,     // the 8.3 name of a long one
};

const char* aliasName(AliasKind kind);
inline void PrintTo(AliasKind kind, std::ostream* out) { *out << aliasName(kind); }

// A file and another name of it. `file` is made in `dir` (a long name), or
// elsewhere when the platform cannot link within `dir` but has a link made
// for the tests; `alias` names the same file. False, with the reason in
// `why`, when the platform has no such name.
bool makeAlias(AliasKind kind, const TempDir& dir, std::string& file, std::string& alias,
               std::string& why);

}  // namespace qtest
