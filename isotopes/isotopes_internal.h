// Shared by the lookups and the list functions.
#pragma once

#include <string>

#include "isotopes/isotopia.h"

namespace iso {

// Isotopia's own texts.
enum : unsigned {
  kTextBadNucleus = 1,
  kTextNotAWindow = 2,
  kTextBadSort = 3,
  kTextFieldPrompt = 6,
  kTextTableHeader = 7,
  kTextDistancePrompt = 8,
  kTextSortNames = 10,         // 10 to 15: "No." to "Q"
  kTextTableCaption = 20,      // "Nuclear Properties"
  kTextRDDCaption = 21,        // "Calculate Dipolar Coupling Constant"
  kTextPSECaption = 22,        // "Periodic System of Elements"
  kTextAskTable = 30,          // the questions of the native build
  kTextAskElement = 31,
  kTextAskRDD = 32,
  kTextElementLines = 33,      // "%s  Z: %d" and the four rows' labels
  kTextIsotopeRow = 34,
  kTextAbundanceRow = 35,
  kTextSpinRow = 36,
  kTextFrequencyRow = 37,
  kTextConstantLine = 38,      // "Dipolar Coupling Constant: %s Hz (%s, %s, %s A)"
  kTextUnknownNucleus = 39,    // "Not a known nucleus: %s"
  kTextUnknownElement = 40,    // "Not an element symbol: %s"
  kTextElementSymbols = 300,   // 301 to 403: the symbols of Z = 1 to 103
};

// The table from the module's resources; null when it cannot be loaded.
const ISOTOPE* table();
// Whether a record passes a list filter.
bool passes(const ISOTOPE& r, int filter);
// The text of a record in one of the list kinds.
enum class ListKind { Labels, Ids, Gammas, Spins, Abundances };
std::string listText(const ISOTOPE& r, ListKind kind);
// Shows "Call with invalid argument!" with one of Isotopia's reasons.
int reportArgument(unsigned reason);

}  // namespace iso
