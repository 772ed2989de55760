// Fuzz target of the Quintar ".dat" reader: the bytes are a ".dat" file.
// Detection, the parameter reader and the data reader run; error boxes are
// dropped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "fuzz/fuzz_input.h"
#include "winutil/platform/platform.h"

namespace {


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzzing::tempPath("quintar-fuzz.dat");
  plat::ui().errorBox = fuzzing::dropBox;
  fuzzing::writeInput(path, data, size);
  NMRIsQuintar(path.c_str());
  SPECINFO info;
  if (NMRGetParQuintar(path.c_str(), &info) != 0) return 0;
  long si = info.GetSI(1);
  if (si < 0 || si > (1L << 20)) return 0;
  std::vector<float> re(static_cast<std::size_t>(si) + 1);
  NMRReadQuintar(path.c_str(), &info, re.data());
  return 0;
}
