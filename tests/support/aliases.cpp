/*
 * Builds a file together with a second name for it, one kind at a time. makeAlias creates
 * "folder/a long file name.dat" in the temporary folder. For the two dot kinds it then spells the
 * alias itself; for the others it defers to the platform's makeLink or shortPathOf, which put a
 * reason in why on failure. aliasName gives the label that PrintTo shows for each kind.
 */
#include "support/aliases.h"

#include "winutil/platform/platform.h"

namespace qtest {

// The platform's part: a hard or symbolic link `link` to `target` (either
// may be replaced by a link made for the tests), and the 8.3 name of a path.
bool makeLink(bool symbolic, std::string& target, std::string& link, std::string& why);
std::string shortPathOf(const std::string& path, std::string& why);

const char* aliasName(AliasKind kind) {
  switch (kind) {
    case AliasKind::Dot: return "dir/./name";
    case AliasKind::DotDot: return "dir/../dir/name";
    case AliasKind::HardLink: return "a hard link";
    case AliasKind::SymbolicLink: return "a symbolic link";
    // Every kind not listed above falls here, ShortName among them.
    default: return "an 8.3 name";
  }
}

bool makeAlias(AliasKind kind, const TempDir& dir, std::string& file, std::string& alias,
               std::string& why) {
  // The separator follows the temporary folder's own spelling: "/" when its path holds one,
  // otherwise "\\".
  const std::string sep = dir.path().find('/') != std::string::npos ? "/" : "\\";
  const std::string folder = dir.file("folder"), name = "a long file name.dat";
  plat::ops().createDirectory(folder.c_str());
  file = folder + sep + name;
  writeBytes(file, "");
  switch (kind) {
    case AliasKind::Dot:
      alias = folder + sep + "." + sep + name;
      return true;
    case AliasKind::DotDot:
      alias = folder + sep + ".." + sep + "folder" + sep + name;
      return true;
    case AliasKind::HardLink:
      alias = dir.file("hard link.dat");
      return makeLink(false, file, alias, why);
    case AliasKind::SymbolicLink: {
      std::string links = dir.file("links");
      plat::ops().createDirectory(links.c_str());
      alias = links + sep + "link.dat";
      return makeLink(true, file, alias, why);
    }
    default:
      alias = shortPathOf(file, why);
      return !alias.empty();
  }
}

}  // namespace qtest
