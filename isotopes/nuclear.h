// The portable part of the nuclear-properties dialogs: the table text, an
// element of the periodic system, the dipolar coupling constant as shown,
// and the same questions through the platform's value-entry service.
#pragma once

#include <string>

#include "isotopes/isotopes_internal.h"

namespace iso {

// The field the dialogs start from when the caller passes none: H-1
// resonates at 100 MHz.
constexpr float kDefaultField = 2.34867f;
// The periodic system's buttons run from H to Lr.
constexpr int kLastElement = 103;

// `field` when it is a positive finite number, the default otherwise.
float usableField(float field);
// Resonance frequency in MHz: nu = gamma * B * 10 / 2 pi (gamma in 10^7
// rad s^-1 T^-1, B in tesla), worked in double so that no field overflows.
double frequency(float gamma, float field);
// One of Isotopia's texts; empty when there is none.
std::string text(unsigned id);
// The symbol of element z (1 to 103), empty outside.
std::string symbol(int z);

// What the periodic system shows for element z: its name and atomic number
// and, for each of its isotopes (at most three), label, abundance (3
// decimals), spin text and the magnitude of the resonance frequency (3
// decimals).
struct ElementColumn {
  std::string label, abundance, spin, frequency;
};
struct ElementView {
  int z = 0;
  std::string name;
  int isotopes = 0;
  ElementColumn column[3];
};
ElementView elementView(int z, float field);

// The dipolar coupling constant of two records r angstrom apart, "%.3f" Hz.
std::string constantText(unsigned id1, unsigned id2, float r);

// Whether a program or test has replaced the value-entry service: the
// dialogs then ask through it instead of showing themselves.
bool serviceReplaced();

// The dialogs' questions through the value-entry service; each returns what
// its dialog returns.
int nucleiTableByService(HWND owner, float field);
int pseByService(HWND owner, float field);
int rddByService(HWND owner);

}  // namespace iso
