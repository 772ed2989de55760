// Fuzz target of the XML element readers and the spectrum content reader:
// the bytes are an XML document. The spectrum element is found, its
// parameters read, its points read into a buffer of the size they give; the
// element readers also run over the whole document and over byte ranges cut
// from it. The point count must never exceed what the bytes can hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "fuzz/fuzz_input.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {


void readSpectrum(HANDLE f, long start, long limit, std::size_t size) {
  SPECINFO info;
  if (XMLGetSpectrumParameters(f, nullptr, &info, start, limit) != 0) return;
  long si = info.GetSI(1);
  // Each point takes a line of at least 15 bytes.
  if (si < 0 || static_cast<std::size_t>(si) > size / 15 + 1) std::abort();
  std::vector<float> real(static_cast<std::size_t>(si) + 1);
  XMLReadSpectrum(f, &info, start, limit, real.data(), nullptr);
}

void readElements(HANDLE f, long start, unsigned long limit) {
  long l = 0;
  int i = 0;
  BOOL b = 0;
  float x = 0;
  char text[16];
  XMLGetParameterLong(f, start, limit, &l, "si");
  XMLGetParameterInt(f, start, limit, &i, "dim");
  XMLGetParameterBool(f, start, limit, &b, "fid");
  XMLGetParameterFloat(f, start, limit, &x, "sf");
  XMLGetParameterString(f, start, limit, text, sizeof text, "filename");
  XMLGetParameterAttribFloat(f, start, limit, &x, "point", "no=\"0\"", TRUE);
  for (int k = 0; k < 4; ++k)
    XMLGetParameterAttribFloat(f, start, limit, &x, "point", "no=\"1\"", FALSE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzzing::tempPath("xml-fuzz.xml");
  plat::ui().errorBox = fuzzing::dropBox;
  fuzzing::writeInput(path, data, size);
  plat::File f(plat::openFile(path.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                              plat::Disposition::OpenExisting));
  if (!f.ok()) return 0;
  auto n = static_cast<long>(size);

  XmlTagRange range{};
  std::strcpy(range.tag, "spectrum");
  if (XMLGetOpenCloseTag(f.get(), 0, 0, &range)) {
    if (range.start > range.end || range.end > n) std::abort();
    readSpectrum(f.get(), range.start, range.end, size);
    // The next element, continuing from the position.
    XMLGetOpenCloseTag(f.get(), -1, n, &range);
  }
  readSpectrum(f.get(), 0, n, size);
  readSpectrum(f.get(), n / 3, 2 * n / 3, size);
  readSpectrum(f.get(), 0, 0, size);
  readElements(f.get(), 0, static_cast<unsigned long>(n));
  readElements(f.get(), n / 2, 0);
  return 0;
}
