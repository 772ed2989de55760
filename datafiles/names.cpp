// Names of data files and their companions.
//
// Decisions of this implementation:
// - A path is split after its last separator ("\" or "/"), or after the
//   colon of a drive when it has no separator ("C:x.1r" keeps "C:").
// - A companion name that would not fit 259 characters is not cut into the
//   name of some other file: the result is then empty, which no reader can
//   open. An `in` that cannot be read also gives an empty result; an `out`
//   that cannot take 260 bytes is left alone. The result is 1 in every case.
// - `in` and `out` may be the same buffer.

#include <cstring>
#include <string>

#include "datafiles/convera_internal.h"

int MakeFileName(char* out, const char* in, unsigned type) {
  if (!plat::isWritable(out, MAX_PATH)) return 1;
  if (!plat::isReadable(in, 1)) {
    out[0] = 0;
    return 1;
  }
  std::string path(in, strnlen(in, MAX_PATH - 1));
  std::size_t start = cv::nameStart(path);
  std::string folder = path.substr(0, start), name = path.substr(start);
  std::size_t dot = name.find_last_of('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string result = path;
  if ((type >= 1 && type <= 16) || type == 33) {
    result = folder + base + cv::text(cv::kTextCompanionBase + static_cast<int>(type));
  } else if (type >= 17 && type <= 32) {
    result = folder + cv::text(cv::kTextCompanionBase + static_cast<int>(type));
  }
  if (result.size() >= MAX_PATH) result.clear();
  std::memcpy(out, result.c_str(), result.size() + 1);
  return 1;
}
