// The nuclear-properties dialogs of the native build, which has no dialogs:
// the platform's value-entry service asks their questions.

#include "isotopes/nuclear.h"

int NucleiTable(float field, QVHELPINFO*, HWND owner) {
  return iso::nucleiTableByService(owner, field);
}
int PSE(float field, QVHELPINFO*, HWND owner) { return iso::pseByService(owner, field); }
int CalculateRDD(QVHELPINFO*, HWND owner) { return iso::rddByService(owner); }
