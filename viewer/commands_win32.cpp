// The viewer's menu commands: each acts on the active display window
// through the display's exported interface and repaints it.
//
// Decisions of this implementation:
// - The Process menu acts on the spectrum chosen there (the experimental
//   one unless the user chose the calculated one); commands that choose
//   their spectrum themselves (Absolute Value, Scale Spectrum, Add Constant,
//   Shift Spectrum, Add Noise, and Broaden when both spectra are shown) do
//   so in their dialogs.
// - File Open reads into the experimental spectrum: that is what a user
//   opens; the calculated spectrum has a command of its own.
// - Dialogs open the viewer's manual at their topics; the zero-filling
//   dialog, whose help is a Windows Help topic, gets none (the viewer has
//   no Windows Help file) and its Help button does nothing.
// - The spectrum buffer of the Edit menu takes the layout of the spectrum
//   copied into it.
// - The Tools menu runs Isotopia's nuclear-properties dialogs with the
//   viewer's manual for their Help buttons, at the field of the active
//   display (the field at which its nucleus resonates at its SF); without a
//   display, a nucleus or an SF they start at their own field, where H-1
//   resonates at 100 MHz.
// - After a command the axis shows an FID in seconds and a spectrum in ppm
//   when its units were the other domain's; the Options dialog's choice
//   stands until the data change domain.

#include <cstdio>
#include <cstring>

#include <cmath>

#include "datafiles/convera.h"
#include "isotopes/isotopia.h"
#include "resources/viewer/viewer_res.h"
#include "viewer/viewer.h"

namespace {

void text(const VIEWERSTATE& state, UINT id, char* out, int size) {
  if (LoadStringA(state.module, id, out, size) <= 0 && size > 0) out[0] = 0;
}

void message(const VIEWERSTATE& state, UINT id, UINT icon) {
  char caption[128], body[512];
  GetWindowTextA(state.frame, caption, sizeof caption);
  text(state, id, body, sizeof body);
  MessageBoxA(state.frame, body, caption, MB_OK | icon);
}

Spectrum& targetOf(DDisplay& d, int which) { return which == 1 ? d.calc : d.exp; }

bool holdsData(Spectrum& s) { return s.GetSpecFlag(SPF_PRESENT) != 0; }

// A file name chosen in the Open or Save As dialog (MAX_PATH bytes); false
// when cancelled. A name saved without an extension gets `extId`'s.
bool chooseFile(const VIEWERSTATE& state, char* file, bool save, UINT filterId, UINT titleId,
                UINT extId) {
  if (!GetUserFileName(state.frame, file, save ? 1 : 0, filterId, titleId)) return false;
  const char* name = std::strrchr(file, '\\');
  name = name ? name + 1 : file;
  char ext[16];
  text(state, extId, ext, sizeof ext);
  if (save && !std::strchr(name, '.') && ext[0] && std::strlen(file) + std::strlen(ext) + 2 <= MAX_PATH) {
    std::strcat(file, ".");
    std::strcat(file, ext);
  }
  return true;
}

int openExperimentCommand(VIEWERSTATE& state) {
  char file[MAX_PATH] = "";
  if (!chooseFile(state, file, false, IDS_EXPERIMENT_FILTER, IDS_EXPERIMENT_OPEN, IDS_EXPERIMENT_EXT)) return 0;
  return OpenExperiment(state, file);
}

int saveExperimentCommand(VIEWERSTATE& state) {
  char file[MAX_PATH] = "";
  if (!chooseFile(state, file, true, IDS_EXPERIMENT_FILTER, IDS_EXPERIMENT_SAVE, IDS_EXPERIMENT_EXT)) return 0;
  return SaveExperiment(state, file);
}

long indexOf(HWND window) { return static_cast<long>(GetWindowLongPtrA(window, sizeof(LONG_PTR))); }

int saveDefaults(VIEWERSTATE& state, HWND w, DDisplay& d) {
  DISPPAR par{};
  par.decimals = state.decimals;
  d.UpdateGlobalOpt(w, &par);
  d.OutputParameters(w, &par, 1, indexOf(w), state.settings.path, nullptr);
  message(state, IDS_DEFAULTS_SAVED, MB_ICONINFORMATION);
  return 1;
}

int writeReport(VIEWERSTATE& state, HWND w, DDisplay& d) {
  char file[MAX_PATH] = "";
  if (!chooseFile(state, file, true, IDS_REPORT_FILTER, IDS_REPORT_SAVE, IDS_REPORT_EXT)) return 0;
  HANDLE report = CreateFileA(file, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (report == INVALID_HANDLE_VALUE) {
    CVErrMess(state.module, file, CVTEXT(IDS_REPORT_SAVE), 0);
    return 0;
  }
  // Reports are appended, so that one file can collect several.
  SetFilePointer(report, 0, nullptr, FILE_END);
  DISPPAR par{};
  par.decimals = state.decimals;
  d.UpdateGlobalOpt(w, &par);
  d.OutputParameters(w, &par, 0, indexOf(w), nullptr, report);
  CloseHandle(report);
  return 1;
}

int copyToBuffer(VIEWERSTATE& state, DDisplay& d) {
  Spectrum& s = targetOf(d, state.target);
  if (!holdsData(s)) return 0;
  if (!state.buffer.Init(0, s.GetSI(), s.GetSF(), s.GetF1(), s.GetF2())) return 0;
  if (!d.CopySpectrumToBuffer(state.target, &state.buffer)) return 0;
  state.buffer.SetSpecFlag(SPF_PRESENT, 1);
  state.buffer.SetSpecFlag(SPF_STALE, 1);
  return 1;
}

int fromBuffer(VIEWERSTATE& state, DDisplay& d, bool add) {
  if (!holdsData(state.buffer) || !holdsData(targetOf(d, state.target))) return 0;
  int done = add ? d.AddSpectrum(state.target, &state.buffer)
                 : d.CopySpectrumFromBuffer(state.target, &state.buffer);
  targetOf(d, state.target).SetSpecFlag(SPF_STALE, 1);
  d.SetDisFlag(DSP_DATAY, 1);
  return done;
}

int compare(VIEWERSTATE& state, HWND w, DDisplay& d) {
  const float lsq = d.GetLSQ(w);
  if (lsq < 0) {
    message(state, IDS_LSQ_NONE, MB_ICONINFORMATION);
    return 0;
  }
  char caption[128], format[256], body[320];
  text(state, IDS_LSQ_CAPTION, caption, sizeof caption);
  text(state, IDS_LSQ_TEXT, format, sizeof format);
  std::snprintf(body, sizeof body, format, lsq);
  MessageBoxA(state.frame, body, caption, MB_OK | MB_ICONINFORMATION);
  return 1;
}

int autoPhase(VIEWERSTATE& state, DDisplay& d) {
  Spectrum& s = targetOf(d, state.target);
  s.GroupDelayPhase();
  if (!s.AutoPhase()) {
    message(state, IDS_PHASE_FAILED, MB_ICONINFORMATION);
    return 0;
  }
  d.SetDisFlag(DSP_DATAY, 1);
  d.SetDisFlag(DSP_CHANGED, 1);
  return 1;
}

int broaden(VIEWERSTATE& state, HWND w, DDisplay& d) {
  CONVPAR& c = state.convolution;
  const bool both = holdsData(d.calc) && holdsData(d.exp);
  c.siteSpecific = d.GetDisFlag(DSP_INDIV);
  c.useThreshold = d.GetDisFlag(DSP_THRESH);
  c.bothPresent = both ? 1 : 0;
  c.target = state.target == 1 ? 1 : 0;
  c.decimals = state.decimals;
  if (!GetConvParam(w, &c, &state.manual)) return 0;
  const int which = both ? (c.target ? 1 : 2) : state.target;
  return d.Broaden(which, &c);
}

// After a spectrum was read by name (dropped, named on the command line,
// reverted), the display follows as after Open Spectrum: its SF and title
// from the spectrum, and an empty calculated spectrum laid out like it.
void followRead(DDisplay& d, HWND w, int which) {
  Spectrum& s = targetOf(d, which);
  d.sf = s.GetSF();
  if (which != 1 && !holdsData(d.calc)) {
    d.calc.Init(s.GetSpecFlag(SPF_COMPLEX), s.GetSI(), s.GetSF(), s.GetF1(), s.GetF2());
    d.calc.SetTD(s.GetTD());
    d.calc.SetSpecFlag(SPF_PRESENT, 0);
  }
  char format[64], title[96];
  if (LoadStringA(ViewtraceModule(), 4, format, sizeof format) > 0) {
    std::snprintf(title, sizeof title, format, d.sf);
    SetWindowTextA(w, title);
  }
}

int displayCommand(VIEWERSTATE& state, UINT command, HWND w, DDisplay& d) {
  const int t = state.target;
  switch (command) {
    case CM_OPEN_SPECTRUM: return d.ReadSpectrum(w, 2, &state.settings);
    case CM_OPEN_CALCULATED: return d.ReadSpectrum(w, 1, &state.settings);
    case CM_SAVE_SPECTRUM: return d.WriteSpectrum(w, t, OF_QUINTAR, &state.settings);
    case CM_RELOAD: {
      const int done = d.Update(t, w);
      if (done) {
        d.SetDisFlag(DSP_DATAX, 1);
        d.SetDisFlag(DSP_DATAY, 1);
      }
      return done;
    }
    case CM_REVERT: {
      // The data file of the spectrum read again, whatever was done to it.
      char path[MAX_PATH];
      const char* name = targetOf(d, t).GetFileName();
      if (!name || !name[0] || lstrlenA(name) >= MAX_PATH) return 0;
      lstrcpynA(path, name, sizeof path);
      const int done = d.RetrieveSpectrum(w, t, path);
      if (done) followRead(d, w, t);
      return done;
    }
    case CM_SAVE_DEFAULTS: return saveDefaults(state, w, d);
    case CM_WRITE_REPORT: return writeReport(state, w, d);
    case CM_COPY_BUFFER: return copyToBuffer(state, d);
    case CM_PASTE_BUFFER: return fromBuffer(state, d, false);
    case CM_ADD_BUFFER: return fromBuffer(state, d, true);
    case CM_PARAMETERS: {
      DISPPAR par{};
      par.decimals = state.decimals;
      return d.FetchParas(w, &par, &state.manual, holdsData(d.exp) ? 1 : 0);
    }
    case CM_OPTIONS: {
      DISPPAR par{};
      par.decimals = state.decimals;
      par.fidDisplay = targetOf(d, t).GetSpecFlag(SPF_FID);
      return d.FetchOpt(w, &par, &state.manual);
    }
    case CM_AXIS: return d.SetDisFlag(DSP_XAXIS, !d.GetDisFlag(DSP_XAXIS)), 1;
    case CM_EXPAND: return d.Expand(w);
    case CM_COMPRESS: return d.Compress(w);
    case CM_MULTIPLY: return d.Multiply(w);
    case CM_DIVIDE: return d.Divide(w);
    case CM_WHOLE: return d.ResetDisp(w);
    case CM_COMPARE: return compare(state, w, d);
    case CM_FOURIER: return d.FourierTransform(t, 1);
    case CM_REAL_FT: return d.FourierTransform(t, 2);
    case CM_HILBERT: return d.FourierTransform(t, 4);
    case CM_MAKE_COMPLEX: return d.FourierTransform(t, 8);
    case CM_MAGNITUDE: return d.Magnitude(t);
    case CM_ABSOLUTE: return AbsoluteValue(w);
    case CM_AUTOPHASE: return autoPhase(state, d);
    case CM_ZERO_FILL: return d.ZeroFill(w, t, nullptr);
    case CM_DERIVATIVE_1:
    case CM_DERIVATIVE_2: {
      const int done = d.Derivative(t, command == CM_DERIVATIVE_1 ? 1 : 2);
      if (done) {
        targetOf(d, t).SetSpecFlag(SPF_STALE, 1);
        d.SetDisFlag(DSP_DATAY, 1);
      }
      return done;
    }
    case CM_DC_OFFSET: return d.DCCorrect(t, w, state.decimals, &state.manual);
    case CM_BROADEN: return broaden(state, w, d);
    case CM_ADD_NOISE: return d.AddNoise(w, state.decimals, &state.manual);
    case CM_SCALE: return ScaleSpectrum(w);
    case CM_SCALE_PARTS: {
      const int done = ScaleRealImag(&d, t, w, state.decimals, &state.manual);
      if (done) d.SetDisFlag(DSP_DATAY, 1);
      return done;
    }
    case CM_ADD_CONSTANT: return AddConst(w);
    case CM_SHIFT: return AddShift(w);
    case CM_ZERO_SPECTRUM: return d.ZeroSpec(t);
  }
  return -1;
}

// The axis units that suit what the display shows: seconds for an FID
// (frequencies mean nothing there), ppm for a spectrum that was shown in
// seconds; points, and Hz or ppm for a spectrum, stay as the user chose.
void suitUnits(DDisplay& d) {
  Spectrum& shown = holdsData(d.exp) ? d.exp : d.calc;
  if (!holdsData(shown)) return;
  const bool fid = shown.GetSpecFlag(SPF_FID) != 0;
  if (fid && (d.xUnits == 0 || d.xUnits == 1)) d.xUnits = 3;
  if (!fid && d.xUnits == 3) d.xUnits = 1;
}

}  // namespace

int OpenSpectrumFile(VIEWERSTATE& state, HWND display, const char* path) {
  DDisplay* d = GetDisplay(display);
  if (!d || !path || !path[0] || lstrlenA(path) >= MAX_PATH) return 0;
  char copy[MAX_PATH];
  lstrcpynA(copy, path, sizeof copy);
  const int done = d->RetrieveSpectrum(display, 2, copy);
  if (done) {
    followRead(*d, display, 2);
    suitUnits(*d);
  }
  InvalidateRect(display, nullptr, TRUE);
  (void)state;
  return done;
}

// The field of the active display in tesla: B = SF / (|gamma| * 10 / 2 pi),
// with the display's nucleus, else its experimental spectrum's; 0 when there
// is no display, nucleus or SF.
static float displayField(const VIEWERSTATE& state) {
  DDisplay* d = GetDisplay(ActiveDisplayWindow(state));
  if (!d) return 0;
  const int nucleus = d->nucleus > 0 ? d->nucleus : d->exp.GetNucleus();
  if (nucleus <= 0 || nucleus > GetNoNuclei() || !(d->sf > 0)) return 0;
  const double gamma = std::fabs(GetNucleusGamma(static_cast<unsigned>(nucleus)));
  return gamma > 0 ? static_cast<float>(d->sf / (gamma * 1.591549431)) : 0.0f;
}

int ViewerCommand(VIEWERSTATE& state, UINT command) {
  switch (command) {
    case CM_EXIT: return SendMessageA(state.frame, WM_CLOSE, 0, 0), 1;
    case CM_OPEN_EXPERIMENT: return openExperimentCommand(state);
    case CM_SAVE_EXPERIMENT: return saveExperimentCommand(state);
    case CM_NEW_DISPLAY: return NewDisplayWindow(state) ? 1 : 0;
    case CM_TILE: return SendMessageA(state.client, WM_MDITILE, MDITILE_VERTICAL, 0), 1;
    case CM_CASCADE: return SendMessageA(state.client, WM_MDICASCADE, 0, 0), 1;
    case CM_ARRANGE: return SendMessageA(state.client, WM_MDIICONARRANGE, 0, 0), 1;
    case CM_TARGET_EXPERIMENTAL: return state.target = 2, 1;
    case CM_TARGET_CALCULATED: return state.target = 1, 1;
    case CM_NUCLEAR_PROPERTIES: return NucleiTable(displayField(state), &state.manual, state.frame);
    case CM_PERIODIC_SYSTEM: return PSE(displayField(state), &state.manual, state.frame);
    case CM_DIPOLAR_COUPLING: return CalculateRDD(&state.manual, state.frame), 1;
    case CM_VIEWER_CONTENTS:
    case CM_VIEWER_COMMANDS: {
      char destination[64];
      text(state, command == CM_VIEWER_CONTENTS ? IDS_VIEWER_HELP_CONTENTS : IDS_VIEWER_HELP_COMMANDS, destination,
           sizeof destination);
      return DisplayPDFHelp(state.manual.path, destination) == 0 ? 1 : 0;
    }
    case CM_VIEWER_ABOUT: {
      ABOUTINFO about{};
      about.owner = state.frame;
      about.templateId = IDD_VIEWER_ABOUT;
      about.descriptionCtl = IDC_VIEWER_ABOUT_DESCRIPTION;
      about.legalCtl = IDC_VIEWER_ABOUT_LEGAL;
      about.versionCtl = IDC_VIEWER_ABOUT_VERSION;
      about.textCtl = IDC_VIEWER_ABOUT_TEXT;
      about.textId = IDS_VIEWER_BUILT;
      about.systemCtl = IDC_VIEWER_ABOUT_SYSTEM;
      about.memoryCtl = IDC_VIEWER_ABOUT_MEMORY;
      about.resourcesCtl = IDC_VIEWER_ABOUT_RESOURCES;
      ShowAbout(&about);
      return 1;
    }
  }
  HWND w = ActiveDisplayWindow(state);
  if (command == CM_CLOSE_DISPLAY) {
    if (!w) return 0;
    SendMessageA(state.client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(w), 0);
    return 1;
  }
  if ((command == CM_OPEN_SPECTRUM || command == CM_OPEN_CALCULATED) && !w) w = NewDisplayWindow(state);
  DDisplay* d = GetDisplay(w);
  if (!d) {
    // A display command without a display: nothing to act on.
    return command >= CM_OPEN_SPECTRUM && command <= CM_ZERO_SPECTRUM ? 0 : -1;
  }
  const int done = displayCommand(state, command, w, *d);
  if (done > 0 && command != CM_OPTIONS) suitUnits(*d);
  if (done >= 0) InvalidateRect(w, nullptr, TRUE);
  return done;
}
