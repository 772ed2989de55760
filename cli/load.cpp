// Loading a data set for the tool, and the data file a folder stands for.
//
// Decisions of this implementation:
// - A TopSpin folder is what users pass first; it stands for one data file.
//   An experiment folder means its processed spectrum before its raw data
//   (a plot shows a spectrum), from the numbered pdata folder with the
//   lowest number (by value: 2 before 10) that holds one; a processed-data
//   folder means its spectrum. Of the spectrum files 1r comes first, then
//   2rr (the name TopSpin gives a 2D spectrum) and rr (the older name).
// - An experiment folder is one with acqus, fid, ser or a pdata folder; a
//   folder that is neither an experiment nor holds a spectrum file is
//   refused with a message naming what was looked for.
// - Names are matched without regard to case, as Windows does, and the path
//   taken is printed as spelled on disk.

#include "cli/load.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "datafiles/convera.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace cli {
namespace {

bool isFolder(const std::string& path) {
  DWORD attributes = plat::ops().fileAttributes(path.c_str());
  return attributes != plat::kAttrInvalid && (attributes & plat::kAttrDirectory);
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// `folder` and `name` joined with the folder's own separator ("/" unless
// the folder uses only backslashes).
std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (isSeparator(folder.back())) return folder + name;
  bool backslashes = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
  return folder + (backslashes ? '\\' : '/') + name;
}

bool sameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The entries of a folder as spelled on disk.
class Listing {
 public:
  explicit Listing(const std::string& folder) : folder_(folder) {
    plat::FindData data;
    HANDLE search = plat::ops().findFirst(join(folder, "*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      if (std::strcmp(data.name, ".") != 0 && std::strcmp(data.name, "..") != 0)
        entries_.push_back(data);
    } while (plat::ops().findNext(search, &data));
    plat::ops().findClose(search);
  }

  // The path of the entry `name` (in any case) when it is a folder
  // (`wantFolder`) or a file; empty otherwise.
  std::string find(const char* name, bool wantFolder) const {
    for (const plat::FindData& e : entries_)
      if (sameNoCase(e.name, name) && ((e.attributes & plat::kAttrDirectory) != 0) == wantFolder)
        return join(folder_, e.name);
    return {};
  }

  // The numbered folders, lowest number first.
  std::vector<std::string> numbered() const {
    std::vector<std::pair<unsigned long, std::string>> found;
    for (const plat::FindData& e : entries_) {
      std::size_t n = std::strlen(e.name);
      if ((e.attributes & plat::kAttrDirectory) && n > 0 && n <= 9 &&
          std::strspn(e.name, "0123456789") == n)
        found.push_back({std::strtoul(e.name, nullptr, 10), join(folder_, e.name)});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
  }

 private:
  std::string folder_;
  std::vector<plat::FindData> entries_;
};

// The processed spectrum of a processed-data folder: 1r, 2rr or rr.
std::string processed(const Listing& folder) {
  for (const char* name : {"1r", "2rr", "rr"}) {
    std::string path = folder.find(name, false);
    if (!path.empty()) return path;
  }
  return {};
}

// The data file of a folder as dataFile describes it; empty when none.
std::string inFolder(const std::string& name) {
  const Listing folder(name);
  std::string path = processed(folder);
  if (!path.empty()) return path;
  std::string pdata = folder.find("pdata", true);
  bool experiment = !pdata.empty() || !folder.find("acqus", false).empty() ||
                    !folder.find("fid", false).empty() || !folder.find("ser", false).empty();
  if (!experiment) return {};
  if (!pdata.empty()) {
    for (const std::string& numbered : Listing(pdata).numbered()) {
      path = processed(Listing(numbered));
      if (!path.empty()) return path;
    }
  }
  for (const char* file : {"fid", "ser"}) {
    path = folder.find(file, false);
    if (!path.empty()) return path;
  }
  return {};
}

// Why a name that no reader took is not a data file: the system's text when
// it cannot be opened at all (missing, a device, a FIFO), else none.
std::string whyNotReadable(const std::string& path) {
  DWORD attributes = plat::ops().fileAttributes(path.c_str());
  if (attributes != plat::kAttrInvalid && (attributes & plat::kAttrDirectory)) return {};
  plat::File f(plat::openFile(path.c_str(), plat::Access::Read, plat::Share::ReadWrite,
                              plat::Disposition::OpenExisting));
  if (f.ok()) return {};
  char text[280];
  const DWORD kSystemErrorTexts = 4096;  // Winkit's text of system error n is 4096 + n
  UINT id = static_cast<UINT>(kSystemErrorTexts + plat::lastError()) & 0xFFFF;
  if (plat::loadString(CVWinkitModule(), id, text, sizeof text) <= 0) return {};
  return text;
}


}  // namespace

bool dataFile(const std::string& given, std::string* path) {
  if (!isFolder(given)) {
    *path = given;
    return true;
  }
  *path = inFolder(given);
  if (path->empty()) {
    std::fprintf(stderr,
                 "quintar: %s: a folder without a TopSpin data file (pdata/N/1r, 2rr or rr; fid or "
                 "ser)\n",
                 given.c_str());
    return false;
  }
  std::fprintf(stderr, "quintar: using %s\n", path->c_str());
  return true;
}

const char* formatName(int format) {
  static const char* const kNames[] = {"unknown",   "generic WinNMR", "Unix-type WinNMR",
                                       "Quintar",   "WinNMR ASCII",   "Spinsight",
                                       "XWinNMR/TopSpin", "JCAMP-DX", "SIMPSON",
                                       "VNMR",      "XML"};
  return format >= 0 && format <= 10 ? kNames[format] : "unknown";
}

bool load(const std::string& path, DataSet& out) {
  out.format = NMRCheckFormat(path.c_str());
  if (out.format < 0) return false;
  if (out.format == FF_UNKNOWN) {
    std::string why = whyNotReadable(path);
    if (!why.empty()) {
      std::fprintf(stderr, "quintar: %s: %s\n", path.c_str(), why.c_str());
    } else {
      std::fprintf(stderr, "quintar: %s: not a data file of a known NMR format\n", path.c_str());
    }
    return false;
  }
  out.info.SetFormat(static_cast<fileformat>(out.format));
  if (!NMRGetParameters(nullptr, path.c_str(), &out.info)) return false;
  unsigned df = out.info.GetDataFormat();
  long si = out.info.GetSI(1);
  long rows = (df & DF_FID) && (df & DF_2D) ? out.info.GetSI(2) : 1;
  // The arrays of one data set stay well below 2^28 points (1 GiB a part).
  const long kLimit = 1L << 28;
  if (si <= 0 || rows <= 0 || si > kLimit / rows) {
    std::fprintf(stderr, "quintar: %s: unusable number of points (%ld x %ld)\n", path.c_str(), si,
                 rows);
    return false;
  }
  std::size_t n = static_cast<std::size_t>(si) * static_cast<std::size_t>(rows);
  try {
    out.real.assign(n, 0.0f);
    if ((df & DF_FID) || (df & DF_COMPLEX)) out.imag.assign(n, 0.0f);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "quintar: %s: not enough memory for %zu points\n", path.c_str(), n);
    return false;
  }
  if (NMRReadSpectrum(path.c_str(), &out.info, out.real.data(),
                      out.imag.empty() ? nullptr : out.imag.data()) != 1)
    return false;
  // The stored intensity scale factor, as the spectrum object applies it: of
  // the acquisition for an FID, of the processing for a spectrum.
  float nc = out.info.GetNC((df & DF_FID) ? 1 : 2);
  if (nc != 1.0f) {
    for (float& v : out.real) v *= nc;
    for (float& v : out.imag) v *= nc;
  }
  return true;
}

}  // namespace cli
