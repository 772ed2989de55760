// The rules of the plot dialog's and the placement dialogs' controls, and
// the file choices behind their buttons.
//
// Behaviour chosen where the contract leaves room, and where it is mended:
// - The layout, output and text file dialogs open in the folder of the
//   spectrum file name last saved to the program's settings file (key
//   "lastpath" of section "SINGLE"). That entry names a file: handed to the
//   dialog as it is, it would name no folder and the dialog would open
//   wherever it liked.
// - Loading a layout whose absolute intensity mode is off, while it was on,
//   sets the rescale flag as switching the mode off in the dialog does, so
//   that switching it on again starts from a fresh vertical scale.
// - A value read from a whole-number field beyond the range of the layout's
//   int is limited to that range.
// - The output file dialog starts without a default extension when the
//   current output name has none.

#include <climits>
#include <cstring>
#include <iterator>
#include <string>

#include "plotter/drafton.h"
#include "datafiles/convera.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

// ---- the controls' rules ------------------------------------------------------

constexpr UINT kAtLeast = CV_AT_LEAST_LO;
constexpr UINT kAtMost = CV_AT_MOST_HI;
constexpr int kTitleLength = 99;  // the plot dialog's title

const DIALOGFIELD kPlotFields[] = {
    {IDC_F1, [](LAYOUT& l) { return &l.trace.F1; }, nullptr, 0, 0, 0, 0},
    {IDC_F2, [](LAYOUT& l) { return &l.trace.F2; }, nullptr, 0, 0, 0, 0},
    {IDC_XOFFSET, [](LAYOUT& l) { return &l.trace.xoffset; }, nullptr, 0, 0, 0, 0},
    {IDC_YOFFSET, [](LAYOUT& l) { return &l.trace.yoffset; }, nullptr, 0, 0, 0, 0},
    {IDC_CX, [](LAYOUT& l) { return &l.trace.CX; }, nullptr, 0, 0, 0, 0},
    {IDC_CY, [](LAYOUT& l) { return &l.trace.CY; }, nullptr, 0, 0, 0, IDC_MAXY},
    {IDC_CYF1, [](LAYOUT& l) { return &l.trace.cyf1; }, nullptr, 0, 0, 0, 0},
    {IDC_CYF2, [](LAYOUT& l) { return &l.trace.cyf2; }, nullptr, 0, 0, 0, 0},
    {IDC_MAXY, [](LAYOUT& l) { return &l.trace.MAXY; }, nullptr, 0, 0, 0, 0},
    {IDC_SKIPPOINTS, nullptr, [](LAYOUT& l) { return &l.trace.skippoints; }, 0, 0, 0, 0},
    {IDC_SPACING, nullptr, [](LAYOUT& l) { return &l.trace.spacing; }, kAtLeast | kAtMost, 0, 127, 0},
    {IDC_RADIUS, [](LAYOUT& l) { return &l.trace.radius; }, nullptr, kAtLeast, 0, 0, 0},
    {IDC_AXIS_OFFSET, [](LAYOUT& l) { return &l.axis.axisyoffset; }, nullptr, 0, 0, 0, 0},
    {IDC_TICK_INCREMENT, [](LAYOUT& l) { return &l.axis.tickincrement; }, nullptr, 0, 0, 0, 0},
    {IDC_DIVISOR, [](LAYOUT& l) { return &l.axis.divisor; }, nullptr, 0, 0, 0, 0},
    {IDC_TICK_LENGTH, [](LAYOUT& l) { return &l.axis.ticklength; }, nullptr, 0, 0, 0, 0},
    {IDC_LABEL_INCREMENT, nullptr, [](LAYOUT& l) { return &l.axis.labelincrement; }, 0, 0, 0, 0},
    {IDC_TICK_SCALING, [](LAYOUT& l) { return &l.axis.scaling; }, nullptr, 0, 0, 0, 0},
    {IDC_DECIMALS, nullptr, [](LAYOUT& l) { return &l.axis.decimals; }, 0, 0, 0, 0},
    {IDC_LABEL_HEIGHT, [](LAYOUT& l) { return &l.axis.labelheight; }, nullptr, 0, 0, 0, 0},
};

const DIALOGFIELD kLogoFields[] = {
    {IDC_LOGO_X, [](LAYOUT& l) { return &l.plot.logox; }, nullptr, 0, 0, 0, 0},
    {IDC_LOGO_Y, [](LAYOUT& l) { return &l.plot.logoy; }, nullptr, 0, 0, 0, 0},
    {IDC_LOGO_HEIGHT, [](LAYOUT& l) { return &l.plot.logoheight; }, nullptr, 0, 0, 0, 0},
};

const DIALOGFIELD kTextFields[] = {
    {IDC_TEXT_X, [](LAYOUT& l) { return &l.plot.textx; }, nullptr, 0, 0, 0, 0},
    {IDC_TEXT_Y, [](LAYOUT& l) { return &l.plot.texty; }, nullptr, 0, 0, 0, 0},
    {IDC_TEXT_SIZE, [](LAYOUT& l) { return &l.plot.textsize; }, nullptr, 0, 0, 0, 0},
};

struct DialogCheck {
  int control;
  int* (*field)(LAYOUT& layout);
  bool inverted;  // checked while the field is 0
};

const DialogCheck kChecks[] = {
    {IDC_UPDATEF1F2, [](LAYOUT& l) { return &l.plot.updatef1f2; }, false},
    {IDC_APPEND, [](LAYOUT& l) { return &l.plot.append; }, false},
    {IDC_ABSOLUTE, [](LAYOUT& l) { return &l.plot.absolute; }, false},
    {IDC_ROTATE, [](LAYOUT& l) { return &l.plot.rotate; }, false},
    {IDC_PLOT_AXIS, [](LAYOUT& l) { return &l.axis.suppress; }, true},
    {IDC_HPGL_IW, [](LAYOUT& l) { return &l.plot.hpgliw; }, false},
};

const DIALOGRADIOS kRadios[] = {
    {IDC_HPGL, IDC_WMF, [](LAYOUT& l) { return &l.plot.outputformat; }},
    {IDC_HIGHEST_PEAK, IDC_HIGHEST_IN_RANGE, [](LAYOUT& l) { return &l.trace.cyscaling; }},
    {IDC_LIFT_PEN, IDC_STRAIGHT_LINE, [](LAYOUT& l) { return &l.trace.maxyaction; }},
    {IDC_SKIP, IDC_ABSMAX, [](LAYOUT& l) { return &l.trace.skipmode; }},
    {IDC_UNITS_PPM, IDC_UNITS_PTS, [](LAYOUT& l) { return &l.axis.units; }},
};

const DIALOGSCROLL kScrolls[] = {
    {IDC_SPEED_SCROLL, IDC_SPEED, 0, 38, [](LAYOUT& l) { return &l.plot.speed; }},
    {IDC_PEN_SCROLL, IDC_PEN, PEN_FIRST, PEN_LAST, [](LAYOUT& l) { return &l.trace.pen; }},
    {IDC_AXIS_PEN_SCROLL, IDC_AXIS_PEN, PEN_FIRST, PEN_LAST, [](LAYOUT& l) { return &l.axis.pen; }},
};

template <class T, std::size_t N>
const T* table(const T (&rows)[N], int* count) {
  if (count) *count = static_cast<int>(N);
  return rows;
}

const DialogCheck* findCheck(int control) {
  for (const DialogCheck& c : kChecks)
    if (c.control == control) return &c;
  return nullptr;
}

int limitedInt(double v) {
  if (!(v > INT_MIN)) return v != v ? 0 : INT_MIN;
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// ---- file choices -------------------------------------------------------------

constexpr int kFilterSize = 280;
constexpr int kTextSize = 280;
constexpr int kFileTitleSize = 512;

// The texts of one file dialog, in one work area from the heap.
struct ChoiceTexts {
  char filter[kFilterSize + 2];  // room for the list's closing NULs
  char title[kTextSize];
  char defExt[kTextSize];
  char folder[MAX_PATH];
  char file[MAX_PATH];
  char fileTitle[kFileTitleSize];
  QVHELPINFO settings;
};

// Work memory for a file choice; reports its lack.
class Choice {
 public:
  Choice() : area_(sizeof(ChoiceTexts)) {
    if (!area_)
      CVErrMess(ThisModule(), CVTEXT(IDS_NO_INPUT_NAME), CVTEXT(258), CVE_WINKIT | CVE_CALLER_CONTEXT);
  }
  explicit operator bool() const { return static_cast<bool>(area_); }
  ChoiceTexts* operator->() const { return reinterpret_cast<ChoiceTexts*>(area_.get()); }

 private:
  plat::WorkArea area_;
};

bool isSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The folder of a path, with its final separator; empty without one.
std::string folderOf(const std::string& path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (isSeparator(path[i - 1])) return path.substr(0, i);
  return std::string();
}

// The extension of a path's name, with its point; empty without one.
std::string extensionOf(const std::string& path) {
  std::string name = path.substr(folderOf(path).size());
  std::size_t point = name.rfind('.');
  return point == std::string::npos ? std::string() : name.substr(point);
}

// A filter text of the program as the common dialog's list: its last
// character separates the entries and becomes NUL everywhere.
void loadFilter(UINT id, char* filter) {
  std::memset(filter, 0, kFilterSize + 2);
  int n = plat::loadString(ThisModule(), id, filter, kFilterSize);
  if (n <= 0) return;
  const char separator = filter[n - 1];
  for (int i = 0; i < n; ++i)
    if (filter[i] == separator) filter[i] = 0;
}

// The folder of the spectrum file name last saved to the settings file.
void lastSavedFolder(const DRAFTONSTATE& state, char* folder) {
  folder[0] = 0;
  char section[64], key[64], value[MAX_PATH] = "";
  DraftonText(TEXT_SECTION_SINGLE, section, sizeof section);
  DraftonText(KEY_LASTPATH, key, sizeof key);
  if (!section[0] || !key[0] || !state.settings.path[0]) return;
  plat::ops().getProfileString(section, key, "", value, sizeof value, state.settings.path);
  value[sizeof value - 1] = 0;
  plat::copyText(folder, MAX_PATH, folderOf(value).c_str());
}

// Runs a layout or text file dialog started in the folder last saved.
BOOL chooseFile(HWND dialog, const DRAFTONSTATE& state, ChoiceTexts* t, bool save, UINT title,
                UINT filter, UINT defExt, DWORD flags) {
  loadFilter(filter, t->filter);
  DraftonText(title, t->title, sizeof t->title);
  DraftonText(defExt, t->defExt, sizeof t->defExt);
  lastSavedFolder(state, t->folder);
  t->file[0] = 0;
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lpstrFilter = t->filter;
  ofn.lpstrTitle = t->title;
  ofn.lpstrDefExt = t->defExt[0] ? t->defExt : nullptr;
  ofn.lpstrInitialDir = t->folder[0] ? t->folder : nullptr;
  ofn.Flags = flags;
  return save ? CVFileSaveDlg(dialog, &ofn, t->file, t->fileTitle)
              : CVFileOpenDlg(dialog, &ofn, t->file, t->fileTitle);
}

constexpr DWORD kOpenFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;

}  // namespace

// ---- the controls' rules ------------------------------------------------------

const DIALOGFIELD* PlotDialogFields(int* count) { return table(kPlotFields, count); }
const DIALOGFIELD* LogoDialogFields(int* count) { return table(kLogoFields, count); }
const DIALOGFIELD* TextDialogFields(int* count) { return table(kTextFields, count); }
const DIALOGRADIOS* PlotDialogRadios(int* count) { return table(kRadios, count); }
const DIALOGSCROLL* PlotDialogScrolls(int* count) { return table(kScrolls, count); }

const DIALOGFIELD* FindDialogField(const DIALOGFIELD* rows, int count, int control) {
  for (int i = 0; rows && i < count; ++i)
    if (rows[i].control == control) return &rows[i];
  return nullptr;
}

bool DialogFieldAccepts(const DIALOGFIELD& field, double value) {
  if (field.whole) {
    if (!(value >= LONG_MIN && value <= LONG_MAX)) return false;
    return CVInRangeLong(static_cast<long>(value), field.lo, field.hi, field.flags);
  }
  // Real fields compare the value as a float against float bounds.
  return CVInRange(static_cast<float>(value), static_cast<float>(field.lo),
                   static_cast<float>(field.hi), field.flags);
}

int StoreDialogField(LAYOUT& layout, const DIALOGFIELD& field, double value) {
  if (field.whole)
    *field.whole(layout) = limitedInt(value);
  else
    *field.real(layout) = static_cast<float>(value);
  if (!field.alsoControl) return 0;
  const DIALOGFIELD* also =
      FindDialogField(kPlotFields, static_cast<int>(std::size(kPlotFields)), field.alsoControl);
  if (also) StoreDialogField(layout, *also, value);
  return field.alsoControl;
}

int PlotDialogCheck(const LAYOUT& layout, int control) {
  const DialogCheck* c = findCheck(control);
  if (!c) return -1;
  const int value = *c->field(const_cast<LAYOUT&>(layout));
  return (value != 0) != c->inverted ? 1 : 0;
}

int TogglePlotDialogCheck(DRAFTONSTATE& state, int control) {
  const DialogCheck* c = findCheck(control);
  if (!c) return -1;
  const int checked = PlotDialogCheck(state.single, control) ? 0 : 1;
  const int value = checked != (c->inverted ? 1 : 0) ? 1 : 0;
  if (control == IDC_ABSOLUTE)
    SetAbsoluteMode(state, value);
  else
    *c->field(state.single) = value;
  return checked;
}

bool SelectPlotDialogRadio(LAYOUT& layout, int control) {
  for (const DIALOGRADIOS& g : kRadios) {
    if (control >= g.first && control <= g.last) {
      *g.field(layout) = control - g.first;
      return true;
    }
  }
  return false;
}

int CheckedPlotDialogRadio(LAYOUT& layout, const DIALOGRADIOS& group) {
  const int value = *group.field(layout);
  return value >= 0 && value <= group.last - group.first ? group.first + value : 0;
}

int ScrollPlotDialog(LAYOUT& layout, int bar, int step) {
  for (const DIALOGSCROLL& s : kScrolls) {
    if (s.bar != bar) continue;
    long long v = static_cast<long long>(*s.field(layout)) + step;
    if (v < s.lo) v = s.lo;
    if (v > s.hi) v = s.hi;
    *s.field(layout) = static_cast<int>(v);
    return static_cast<int>(v);
  }
  return -1;
}

void PlotDialogTitle(const LAYOUT& layout, char* title, std::size_t size) {
  if (!title || size == 0) return;
  char prefix[64];
  std::string whole = DraftonText(IDS_PLOT_TITLE, prefix, sizeof prefix);
  whole.append(layout.plot.layoutfile, strnlen(layout.plot.layoutfile, sizeof layout.plot.layoutfile));
  if (whole.size() > kTitleLength) whole.resize(kTitleLength);
  plat::copyText(title, size, whole.c_str());
}

// ---- file choices -------------------------------------------------------------

int ChooseSpectrumFile(HWND dialog, LAYOUT& layout) {
  Choice t;
  if (!t) return 0;
  plat::copyText(t->file, MAX_PATH, layout.spectrum);
  t->settings.owner = dialog;
  t->settings.path[0] = 0;
  if (!NMRGetInputName(dialog, t->file, &t->settings, NMRK_1D_SPECTRA | NMRK_FIDS | NMRK_2D_FIDS, 0))
    return 0;
  plat::copyText(layout.spectrum, sizeof layout.spectrum, t->file);
  return 1;
}

int ChooseOutputFile(HWND dialog, LAYOUT& layout) {
  Choice t;
  if (!t) return 0;
  loadFilter(IDS_OUTPUT_FILTER, t->filter);
  DraftonText(IDS_OUTPUT_TITLE, t->title, sizeof t->title);
  const std::string current(layout.plot.outputpath,
                            strnlen(layout.plot.outputpath, sizeof layout.plot.outputpath));
  t->folder[0] = 0;
  t->file[0] = 0;
  if (!current.empty()) {
    const std::string ext = extensionOf(current);
    plat::copyText(t->folder, MAX_PATH, folderOf(current).c_str());
    plat::copyText(t->file, MAX_PATH, ("*" + ext).c_str());
    plat::copyText(t->defExt, sizeof t->defExt, ext.empty() ? "" : ext.c_str() + 1);
  } else {
    DraftonText(IDS_OUTPUT_EXT, t->defExt, sizeof t->defExt);
  }
  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof ofn);
  ofn.lpstrFilter = t->filter;
  ofn.lpstrTitle = t->title;
  ofn.lpstrDefExt = t->defExt[0] ? t->defExt : nullptr;
  ofn.lpstrInitialDir = t->folder[0] ? t->folder : nullptr;
  ofn.Flags = kSaveFlags;
  if (!CVFileSaveDlg(dialog, &ofn, t->file, t->fileTitle)) return 0;
  plat::copyText(layout.plot.outputpath, sizeof layout.plot.outputpath, t->file);
  return 1;
}

int LoadLayoutFromChoice(HWND dialog, DRAFTONSTATE& state) {
  Choice t;
  if (!t) return 0;
  if (!chooseFile(dialog, state, t.operator->(), false, IDS_LAYOUT_TITLE, IDS_LAYOUT_FILTER,
                  IDS_LAYOUT_OPEN_EXT, kOpenFlags))
    return 0;
  const int wasAbsolute = state.single.plot.absolute;
  LoadLayout(t->file, &state.single, LAYOUT_SINGLE);
  if (wasAbsolute && !state.single.plot.absolute) state.rescale = 1;
  return 1;
}

int SaveLayoutToChoice(HWND dialog, DRAFTONSTATE& state) {
  Choice t;
  if (!t) return 0;
  if (!chooseFile(dialog, state, t.operator->(), true, IDS_LAYOUT_TITLE, IDS_LAYOUT_FILTER,
                  IDS_LAYOUT_SAVE_EXT, kSaveFlags))
    return 0;
  SaveLayout(&state.single, t->file);
  return 1;
}

int ChooseTextFile(HWND dialog, DRAFTONSTATE& state) {
  Choice t;
  if (!t) return 0;
  if (!chooseFile(dialog, state, t.operator->(), false, IDS_TEXT_TITLE, IDS_TEXT_FILTER,
                  IDS_TEXT_EXT, kOpenFlags))
    return 0;
  plat::copyText(state.single.plot.textpath, sizeof state.single.plot.textpath, t->file);
  return 1;
}

int SaveLayoutAsDefault(DRAFTONSTATE& state) {
  CVGetFileName(ThisModule(), state.settings.path, CVF_SETTINGS);
  SaveLayout(&state.single, state.settings.path);
  return 1;
}
