// Isotopia: the table of NMR isotopes. Every part of the package names a
// nucleus by its identifier, an index 0 to 129 into this table; 0 is "no
// nucleus". The table and six sort orders are data resources of the library.
#pragma once

#include "winutil/platform/wintypes.h"
#include "isotopia_export.h"

struct QVHELPINFO;

// One record of the isotope table (data resource 1), 44 bytes, little-endian.
#pragma pack(push, 1)
struct ISOTOPE {
  short id;
  char label[8];
  short z;
  char name[16];
  float gamma;      // 10^7 rad s^-1 T^-1
  float spin;
  float abundance;  // percent
  float q;          // 10^-28 m^2
};
#pragma pack(pop)
static_assert(sizeof(ISOTOPE) == 44, "isotope records are 44 bytes");

enum : int {
  ISO_RECORDS = 130,
  ISO_TABLE_RESOURCE = 1,
  ISO_SORT_FIRST = 2,  // sort orders: resources 2 to 7
  ISO_SORT_LAST = 7,
};

// List filters of the InitNucleiList functions.
enum : int {
  ISO_ALL = 0,
  ISO_SPIN_HALF = 1,
  ISO_NOT_SPIN_HALF = 2,
  ISO_INTEGER_SPIN = 3,
  ISO_QUADRUPOLAR_HALF_INTEGER = 4,
  ISO_ALL_BUT_NONE = 5,
};

// The text of the nuclear-properties table: 129 rows of at most
// ISO_TABLE_ROW_MAX characters (CR LF included) and the terminator fit
// ISO_TABLE_TEXT_SIZE bytes. Sort orders 0 to ISO_SORTS - 1 are "No.",
// "Nucleus", "Spin", "Gamma", "N.A." and "Q" (the sort resources 2 to 7).
enum : int {
  ISO_TABLE_TEXT_SIZE = 9030,
  ISO_TABLE_ROW_MAX = 69,
  ISO_SORTS = 6,
};

// Exported by their plain names.
extern "C" {

ISOTOPIA_API int GetNoNuclei();  // 129, the highest identifier
ISOTOPIA_API int GetNoZ();       // 92, the highest atomic number

// The getters report an identifier above 129 in the error box ("Call with
// invalid argument!" / "Not a valid nucleus identifier!") and an unwritable
// buffer as "Invalid data pointer!"; they then return null or 0.
ISOTOPIA_API char* GetNucleusLabel(unsigned id, char* buffer);  // 7 bytes
ISOTOPIA_API char* GetWinNMRNucleus(unsigned id, char* buffer);  // "13C"; null for 130 and above
ISOTOPIA_API char* GetNucleusName(unsigned id, char* buffer);   // 14 bytes
ISOTOPIA_API float GetNucleusGamma(unsigned id);
ISOTOPIA_API float GetNucleusSpin(unsigned id);
ISOTOPIA_API float GetNucleusNatAbundance(unsigned id);
ISOTOPIA_API float GetNucleusQ(unsigned id);  // quadrupole moment, 10^-28 m^2
ISOTOPIA_API int GetNucleusZ(unsigned id);
ISOTOPIA_API char* GetSpinString(float spin, char* buffer);  // "1/2", "3/2", "1"
ISOTOPIA_API int GetNucleusIdFromString(const char* label);   // -1 when none matches
ISOTOPIA_API int NumberOfIsotopes(int z);
ISOTOPIA_API int ZtoFirstID(int z);

// Fill a combo box of a dialog with the records passing `filter`, in
// identifier order: labels, identifiers ("%5d"), gammas ("%12.5f"), spins
// and abundances ("%12.5f"). 1 done, 0 on failure.
ISOTOPIA_API int InitNucleiListLabels(HWND dialog, int control, int filter);
ISOTOPIA_API int InitNucleiListIDs(HWND dialog, int control, int filter);
ISOTOPIA_API int InitNucleiListGammas(HWND dialog, int control, int filter);
ISOTOPIA_API int InitNucleiListSpins(HWND dialog, int control, int filter);
ISOTOPIA_API int InitNucleiListNAs(HWND dialog, int control, int filter);

// Dipolar coupling constant in Hz of two nuclei r angstrom apart:
// D = (mu0 / 4 pi) g1 g2 hbar / (2 pi r^3) = g1 g2 167.845 / |r|^3, 0 for r 0.
ISOTOPIA_API float RDD(float gamma1, float gamma2, float r);

// ---- the nuclear-properties dialogs ----------------------------------------

// The three dialogs run modally from Isotopia's templates, centred, and
// return when the user quits. `help` names the manual of their Help buttons
// (an unreadable record or an empty path: no help); a field of 0 or below,
// or one that is not a finite number, is replaced by 2.34867 T, where H-1
// resonates at 100 MHz. NucleiTable and PSE return 1, CalculateRDD 0.
ISOTOPIA_API int NucleiTable(float field, QVHELPINFO* help, HWND owner);
ISOTOPIA_API int PSE(float field, QVHELPINFO* help, HWND owner);
ISOTOPIA_API int CalculateRDD(QVHELPINFO* help, HWND owner);

// The rows of the nuclear-properties table in sort order `sort` at `field`
// tesla, as the table dialog shows them: for positions 1 to 129 of the sort
// order "%3d  %-7s  %-5s  %9.5f  %9.4f   %8.5f  %9.4f\r\n" with identifier,
// label, spin text, gamma, natural abundance, Q and the resonance frequency
// gamma * field * 10 / 2 pi in MHz. A frequency too wide for its row is shown
// as "*********". Only whole rows are written: as many as fit in `size`
// bytes with the terminator. Returns the characters written; 0 with an
// empty text when the table cannot be loaded, and 0 after showing "Call
// with invalid argument!" for a sort order outside 0 to 5 (Isotopia's "Not
// a valid sort order!"), a size below 1 or a buffer that cannot be written
// ("Invalid data pointer!").
ISOTOPIA_API int NucleiTableText(int sort, float field, char* buffer, int size);
// The column header of the table, or null when `size` bytes cannot hold it
// or cannot be written.
ISOTOPIA_API char* GetNucleiTableHeader(char* buffer, int size);
// The name of sort order `sort` ("No.", ..., "Q"), or null for a sort order
// outside 0 to 5 or a buffer that cannot hold it.
ISOTOPIA_API char* GetNucleiSortName(int sort, char* buffer, int size);

// Isotopia's module handle.
ISOTOPIA_API HINSTANCE IsotopiaModule();

}  // extern "C"
