/*
 * POSIX side of the alias helpers: links are made with symlink or link, a failure is reported with
 * strerror, and no short name is ever offered.
 */
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/aliases.h"

namespace qtest {

bool makeLink(bool symbolic, std::string& target, std::string& link, std::string& why) {
  int r = symbolic ? ::symlink(target.c_str(), link.c_str()) : ::link(target.c_str(), link.c_str());
  if (r == 0) return true;
  why = std::string("the link could not be made: ") + std::strerror(errno);
  return false;
}

std::string shortPathOf(const std::string&, std::string& why) {
  why = "8.3 names are made by Windows only";
  return {};
}

}  // namespace qtest
