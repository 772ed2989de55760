// Choosing a data file for a spectrum object in Convera's Open Spectrum
// dialog and loading it.
//
// Decisions of this implementation:
// - The dialog is asked with `extra` 0 (reserved), and the load is given the
//   kind mask the dialog offered as its `mode`.

#include "datafiles/convera.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/platform.h"

int Spectrum::ReadNMRSpectrum(HWND owner, QVHELPINFO* settings, unsigned filter) {
  // The dialog opens in the folder of the file that was read last.
  char name[MAX_PATH];
  plat::copyText(name, sizeof name, info.GetFileName());
  if (!NMRGetInputName(owner, name, settings, filter, 0)) return 0;
  return RetrieveNMRSpectrum(owner, name, nullptr, nullptr, filter);
}
