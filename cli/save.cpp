// Saving a data set for the tool.
//
// Decisions of this implementation:
// - A TopSpin tree is named by its folder and experiment number, never by
//   an extension, so it always needs --to.
// - The files written are found by comparing OUT's folder (four levels
//   deep, as deep as a TopSpin tree reaches) before and after the write; the
//   writers' own side files are gone by then.

#include "cli/save.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>

#include "datafiles/convera.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/platform.h"

namespace cli {
namespace {

struct Kind {
  const char* name;
  outfile kind;
};

const Kind kKinds[] = {{"winnmr", OF_WINNMR},
                       {"topspin", OF_TOPSPIN},
                       {"quintar", OF_QUINTAR},
                       {"jcamp", OF_JCAMP},
                       {"ascii", OF_ASCII}};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The kind that OUT's extension names; 0 when it names none.
unsigned kindOfName(const std::string& out) {
  std::size_t slash = out.find_last_of("/\\");
  std::size_t point = out.rfind('.');
  if (point == std::string::npos || (slash != std::string::npos && point < slash)) return 0;
  static const struct {
    const char* extension;
    outfile kind;
  } kExtensions[] = {{".dat", OF_QUINTAR}, {".dx", OF_JCAMP}, {".jdx", OF_JCAMP},
                     {".jcamp", OF_JCAMP}, {".xy", OF_ASCII},  {".1r", OF_WINNMR},
                     {".fid", OF_WINNMR},  {".ser", OF_WINNMR}, {".rr", OF_WINNMR}};
  const std::string extension = lower(out.substr(point));
  for (const auto& e : kExtensions)
    if (extension == e.extension) return e.kind;
  return 0;
}

// The folder of a path, "." when it names none.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

struct Stamp {
  std::uint64_t size;
  std::uint64_t written;
  bool operator!=(const Stamp& o) const { return size != o.size || written != o.written; }
};

// The files below `folder`, `depth` levels deep, with their sizes and times.
void listFiles(const std::string& folder, int depth, std::map<std::string, Stamp>& out) {
  const char separator = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos ? '\\' : '/';
  const std::string prefix = isSeparator(folder.back()) ? folder : folder + separator;
  plat::FindData found;
  HANDLE search = plat::ops().findFirst((prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.name;
    if (name == "." || name == "..") continue;
    const std::string path = prefix + name;
    if (found.attributes & plat::kAttrDirectory) {
      if (depth > 1) listFiles(path, depth - 1, out);
      continue;
    }
    Stamp s{found.size, 0};
    plat::ops().lastWriteTime(path.c_str(), &s.written);
    out[path] = s;
  } while (plat::ops().findNext(search, &found));
  plat::ops().findClose(search);
}

}  // namespace

unsigned outputKind(const std::string& output, const std::string& to) {
  unsigned kind = 0;
  if (!to.empty()) {
    for (const Kind& k : kKinds)
      if (lower(to) == k.name) kind = k.kind;
    if (kind == 0) {
      std::fprintf(stderr, "quintar: --to %s: not a kind; the kinds are winnmr, topspin, quintar, jcamp, ascii\n",
                   to.c_str());
      return 0;
    }
  } else {
    kind = kindOfName(output);
    if (kind == 0) {
      std::fprintf(stderr, "quintar: %s: the name tells no output kind; give --to KIND\n", output.c_str());
      return 0;
    }
  }
  if (output.size() >= MAX_PATH) {
    std::fprintf(stderr, "quintar: %s: the name is too long\n", output.c_str());
    return 0;
  }
  return kind;
}

int writeAndList(Spectrum& spectrum, const std::string& output, unsigned kind) {
  const std::string folder = folderOf(output);
  std::map<std::string, Stamp> before, after;
  listFiles(folder, 4, before);
  char out[MAX_PATH];
  plat::copyText(out, sizeof out, output.c_str());
  if (!spectrum.WriteNMRSpectrum(nullptr, out, static_cast<outfile>(kind), nullptr)) return 1;
  listFiles(folder, 4, after);
  for (const auto& f : after) {
    auto old = before.find(f.first);
    if (old == before.end() || old->second != f.second) std::printf("%s\n", f.first.c_str());
  }
  return 0;
}

}  // namespace cli
