// The Open Spectrum and Save Spectrum dialogs: Convera's lists of file
// types, the folder they open in and the folder they remember. The dialogs
// are Winkit's (CVFileOpenDlg, CVFileSaveDlg), which run the platform's
// file-choice service: the common dialogs on Windows.
//
// Decisions of this implementation:
// - `extra` of NMRGetInputName is reserved: nothing depends on it, and
//   callers pass 0.
// - A cancelled or failed Open dialog leaves `name` as the caller gave it.
//   The name only gives the folder the dialog opens in and is not preset in
//   the dialog; clearing it for good would lose a caller's current file on
//   Cancel.
// - A `name` without a folder part (a bare file name) gives no folder: the
//   dialog then opens in the remembered one, as for an empty name.
// - A `name` not terminated within its 260 bytes is cut to 259 characters.
// - NMRGetOutputName presets the list of types to `kind` when it is one of
//   its entries (1 to 6), else to the first entry. No memory for its texts
//   is shown as "Cannot retrieve file name!" / "Cannot allocate memory!".

#include <cstring>
#include <string>

#include "datafiles/convera_internal.h"
#include "winutil/platform/module_entry.h"

namespace {

constexpr int kFilterSize = 280;   // a filter text of at most 279 characters
constexpr int kTitleSize = 280;
constexpr int kFileTitleSize = 512;
constexpr int kTextCannotRetrieveName = 36;
constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags =
    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_SHAREAWARE;
constexpr unsigned kOutputEntries = 6;  // five output kinds and "All Files"
constexpr unsigned kOutputKinds = 5;

// The texts of one dialog, in one work area from the heap.
struct DialogTexts {
  char filter[kFilterSize + 2];  // room for the list's closing NULs
  char folder[MAX_PATH];
  char title[kTitleSize];
  char defExt[kTitleSize];
  char fileTitle[kFileTitleSize];
};

// The list of file types that the kind mask asks for.
int filterFor(unsigned mask) {
  const bool spectra = (mask & NMRK_1D_SPECTRA) != 0, fids = (mask & NMRK_FIDS) != 0;
  const bool fids2D = (mask & NMRK_2D_FIDS) != 0, spectra2D = (mask & NMRK_2D_SPECTRA) != 0;
  if (spectra && fids && fids2D && spectra2D) return cv::kFilterAll;
  if (spectra && fids) return cv::kFilter1D;
  if (fids2D && spectra2D) return cv::kFilter2D;
  if (spectra) return cv::kFilter1DSpectra;
  return cv::kFilterAll;
}

// Loads filter text `id` and turns it into the dialog's list: its last
// character separates descriptions and patterns, and every occurrence
// becomes a NUL; the zeros after the text close the list.
void loadFilter(int id, char* filter) {
  std::memset(filter, 0, kFilterSize + 2);
  int n = plat::loadString(ThisModule(), static_cast<UINT>(id), filter, kFilterSize);
  if (n <= 0) return;
  const char separator = filter[n - 1];
  for (int i = 0; i < n; ++i)
    if (filter[i] == separator) filter[i] = 0;
}

void loadText(int id, char* out, int size) {
  if (plat::loadString(ThisModule(), static_cast<UINT>(id), out, size) <= 0) out[0] = 0;
}

}  // namespace

int NMRGetInputName(HWND owner, char* name, QVHELPINFO* settings, unsigned filter,
                    unsigned /*extra*/) {
  if (!plat::isWritable(name, MAX_PATH)) return cv::report(cv::kCtxGetInputName, cv::kInvalidPointer);
  plat::WorkArea area(sizeof(DialogTexts));
  if (!area) return cv::report(cv::kCtxGetInputName, cv::kNoMemory);
  auto* t = reinterpret_cast<DialogTexts*>(area.get());

  loadFilter(filterFor(filter), t->filter);
  loadText(cv::kTextOpenSpectrum, t->title, kTitleSize);
  name[MAX_PATH - 1] = 0;
  const std::string given = name;
  const std::string folder = cv::folderOf(given);
  if (!folder.empty()) {
    plat::copyText(t->folder, MAX_PATH, folder.c_str());
  } else {
    GetInitialPath(settings, t->folder);
  }
  name[0] = 0;

  OPENFILENAMEA dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.lpstrFilter = t->filter;
  dialog.lpstrCustomFilter = nullptr;
  dialog.nFilterIndex = 0;
  dialog.lpstrInitialDir = t->folder;
  dialog.lpstrTitle = t->title;
  dialog.lpstrDefExt = nullptr;
  dialog.Flags = kOpenFlags;
  if (!CVFileOpenDlg(owner, &dialog, name, t->fileTitle)) {
    plat::copyText(name, MAX_PATH, given.c_str());
    return 0;
  }
  UpdateInitialPath(settings, name);
  return 1;
}

int NMRGetOutputName(HWND owner, char* name, unsigned kind, QVHELPINFO* settings) {
  if (!plat::isWritable(name, MAX_PATH))
    return CVErrMess(ThisModule(), CVTEXT(cv::kInvalidArgument), CVTEXT(cv::kInvalidPointer),
                     CVE_WINKIT);
  plat::WorkArea area(sizeof(DialogTexts));
  if (!area) return cv::report(kTextCannotRetrieveName, cv::kNoMemory);
  auto* t = reinterpret_cast<DialogTexts*>(area.get());

  loadFilter(cv::kFilterOutput, t->filter);
  loadText(cv::kTextSaveSpectrum, t->title, kTitleSize);
  loadText(cv::kTextDefaultExtension, t->defExt, kTitleSize);
  GetInitialPath(settings, t->folder);
  name[0] = 0;

  OPENFILENAMEA dialog;
  std::memset(&dialog, 0, sizeof dialog);
  dialog.lpstrFilter = t->filter;
  dialog.lpstrCustomFilter = nullptr;
  dialog.nFilterIndex = kind >= 1 && kind <= kOutputEntries ? kind : 1;
  dialog.lpstrInitialDir = t->folder;
  dialog.lpstrTitle = t->title;
  dialog.lpstrDefExt = t->defExt[0] ? t->defExt : nullptr;
  dialog.Flags = kSaveFlags;
  if (!CVFileSaveDlg(owner, &dialog, name, t->fileTitle)) return 0;
  UpdateInitialPath(settings, name);
  const unsigned chosen = dialog.nFilterIndex;
  return chosen >= 1 && chosen <= kOutputKinds ? static_cast<int>(chosen) : 1;
}
