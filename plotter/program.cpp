// Drafton's start-up and shutdown.
//
// Behaviour chosen where the contract leaves room, and where it is mended:
// - No portable installation: Winkit knows no companion-file kind 259, so
//   the first look-up leaves the settings path empty, "portable" reads as its
//   default 0 and the settings file is always that of kind 3 (the program's
//   name with ".ini", beside it or in the Windows folder). The switch is
//   still read, as the program has always read it.
// - "digits" above kMostDigits is taken as kMostDigits: a field's text holds
//   at most 79 characters, and with more decimal places a large value could
//   not be shown at all (every field would show an error box instead). A
//   value that is not a number gives the default 3. Negative values stay:
//   Winkit's formatter then uses six decimals.
// - Nothing is written at start-up: "portable" and "digits" are read
//   without writing their defaults back, and loading a layout writes
//   nothing.

#include <cmath>
#include <new>

#include "plotter/drafton.h"
#include "spectrum/spectrum.h"
#include "winutil/platform/platform.h"

namespace {

constexpr UINT kPortableSettings = 259;  // the settings file of a portable installation
constexpr int kDefaultDigits = 3;

// A switch of section "GENERAL" from its default record; the default when
// the record is missing.
float generalSetting(HINSTANCE program, UINT datum, DRAFTONSTATE& state, float fallback) {
  char section[64];
  if (plat::loadString(program, TEXT_SECTION_GENERAL, section, sizeof section) <= 0) return fallback;
  float value = fallback;
  if (CVGetIniDatum(program, datum, 0, section, &value, &state.settings, FALSE) < 0) return fallback;
  return value;
}

int decimalPlaces(float value) {
  if (!std::isfinite(value)) return kDefaultDigits;
  if (value > kMostDigits) return kMostDigits;
  if (value < -1000) return -1;  // any negative value means the same: six decimals
  return static_cast<int>(value);
}

}  // namespace

DRAFTONSTATE* StartDrafton(HINSTANCE program) {
  auto* state = new (std::nothrow) DRAFTONSTATE();
  if (!state) return nullptr;
  state->settings.owner = nullptr;
  state->help.owner = nullptr;

  CVGetFileName(program, state->settings.path, kPortableSettings);
  if (generalSetting(program, DATUM_PORTABLE, *state, 0) == 0)
    CVGetFileName(program, state->settings.path, CVF_SETTINGS);
  state->digits = decimalPlaces(generalSetting(program, DATUM_DIGITS, *state, kDefaultDigits));
  CVGetFileName(program, state->help.path, CVF_MANUAL);

  state->spectrum = new (std::nothrow) Spectrum();
  if (!state->spectrum) {
    delete state;
    return nullptr;
  }
  LoadLayout(state->settings.path, &state->single, LAYOUT_SINGLE);
  LoadLayout(state->settings.path, &state->multiple, LAYOUT_MULTIPLE);
  state->rescale = 1;
  return state;
}

void EndDrafton(DRAFTONSTATE* state) {
  if (!state) return;
  delete state->spectrum;
  state->spectrum = nullptr;
  delete state;
}
