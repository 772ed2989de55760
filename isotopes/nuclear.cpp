// The nuclear-properties table text, the periodic system's element view and
// the dipolar coupling constant as the dialogs show them.
//
// Decisions of this implementation:
// - A row of the table holds at most 69 characters with its CR LF, so that
//   129 rows and the terminator fit the table's 9030 bytes whatever the
//   field. Only the frequency column can grow (gamma, abundance and Q are
//   those of the table); a frequency whose text would make the row longer
//   is shown as "*********", the usual mark of a number wider than its
//   column. A smaller buffer receives as many whole rows as fit.
// - Frequencies are computed in double precision, so that a huge field
//   shows as a number too wide for its column rather than as an overflow to
//   infinity in single precision.
// - A field passed to a dialog that is not a positive finite number (0,
//   below 0, NaN, infinity) starts it at 2.34867 T.
// - Element names of the periodic system: from the element's first isotope
//   record, or for the elements without isotopes in the table from the list
//   At, Rn, Fr, Ra, Np to Lr; the element symbols are Isotopia's texts 301
//   to 403, written by the build with the button icons.

#include "isotopes/nuclear.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace iso {
namespace {

constexpr int kTextSize = 280;
constexpr const char* kTooWide = "*********";

struct NamedElement {
  int z;
  const char* name;
};
// The elements without an isotope in the table.
constexpr NamedElement kNamesWithoutIsotopes[] = {
    {85, "Astatine"},     {86, "Radon"},       {87, "Francium"},    {88, "Radium"},
    {93, "Neptunium"},    {94, "Plutonium"},   {95, "Americium"},   {96, "Curium"},
    {97, "Berkelium"},    {98, "Californium"}, {99, "Einsteinium"}, {100, "Fermium"},
    {101, "Mendelevium"}, {102, "Nobelium"},   {103, "Lawrencium"},
};

std::string field(const char* from, std::size_t size) {
  return std::string(from, strnlen(from, size));
}

// One row; the frequency replaced by the mark when the row would be too long.
int formatRow(const ISOTOPE& r, double nu, char* row, std::size_t size) {
  char spin[8];
  GetSpinString(r.spin, spin);
  const std::string label = field(r.label, sizeof r.label);
  int n = std::snprintf(row, size, "%3d  %-7s  %-5s  %9.5f  %9.4f   %8.5f  %9.4f\r\n", r.id,
                        label.c_str(), spin, static_cast<double>(r.gamma),
                        static_cast<double>(r.abundance), static_cast<double>(r.q), nu);
  if (n < 0 || n > ISO_TABLE_ROW_MAX)
    n = std::snprintf(row, size, "%3d  %-7s  %-5s  %9.5f  %9.4f   %8.5f  %9s\r\n", r.id,
                      label.c_str(), spin, static_cast<double>(r.gamma),
                      static_cast<double>(r.abundance), static_cast<double>(r.q), kTooWide);
  return n;
}

const unsigned char* sortOrder(int sort) {
  DWORD size = 0;
  const void* data = plat::ops().findData(ThisModule(), ISO_SORT_FIRST + sort, &size);
  if (!data || size < static_cast<DWORD>(ISO_RECORDS)) return nullptr;
  return static_cast<const unsigned char*>(data);
}

}  // namespace

float usableField(float f) { return std::isfinite(f) && f > 0 ? f : kDefaultField; }

double frequency(float gamma, float f) {
  return static_cast<double>(gamma) * static_cast<double>(f) * 1.591549431;
}

std::string text(unsigned id) {
  char buffer[kTextSize];
  if (plat::loadString(ThisModule(), id, buffer, sizeof buffer) <= 0) return std::string();
  return buffer;
}

std::string symbol(int z) {
  if (z < 1 || z > kLastElement) return std::string();
  return text(kTextElementSymbols + static_cast<unsigned>(z));
}

ElementView elementView(int z, float f) {
  ElementView v;
  v.z = z;
  const ISOTOPE* t = table();
  const int first = z >= 1 && z <= GetNoZ() ? ZtoFirstID(z) : -1;
  if (!t || first < 0) {
    for (const NamedElement& e : kNamesWithoutIsotopes)
      if (e.z == z) v.name = e.name;
    return v;
  }
  v.name = field(t[first].name, sizeof t[first].name);
  for (int i = 0; i < 3 && first + i < ISO_RECORDS && t[first + i].z == z; ++i) {
    const ISOTOPE& r = t[first + i];
    char number[64], spin[8];
    ElementColumn& c = v.column[i];
    c.label = field(r.label, sizeof r.label);
    std::snprintf(number, sizeof number, "%.3f", static_cast<double>(r.abundance));
    c.abundance = number;
    GetSpinString(r.spin, spin);
    c.spin = spin;
    std::snprintf(number, sizeof number, "%.3f", std::fabs(frequency(r.gamma, f)));
    c.frequency = number;
    v.isotopes = i + 1;
  }
  return v;
}

std::string constantText(unsigned id1, unsigned id2, float r) {
  char number[64];
  std::snprintf(number, sizeof number, "%.3f",
                static_cast<double>(RDD(GetNucleusGamma(id1), GetNucleusGamma(id2), r)));
  return number;
}

bool serviceReplaced() { return plat::ui().askValue != plat::defaultUi().askValue; }

}  // namespace iso

int NucleiTableText(int sort, float f, char* buffer, int size) {
  if (sort < 0 || sort >= ISO_SORTS) {
    iso::reportArgument(iso::kTextBadSort);
    return 0;
  }
  if (size < 1 || !plat::isWritable(buffer, static_cast<std::size_t>(size))) {
    CVErrMess(ThisModule(), CVTEXT(256), CVTEXT(257), CVE_WINKIT);
    return 0;
  }
  buffer[0] = 0;
  const ISOTOPE* t = iso::table();
  const unsigned char* order = iso::sortOrder(sort);
  if (!t || !order) return 0;
  int written = 0;
  for (int k = 1; k < ISO_RECORDS; ++k) {
    const unsigned id = order[k];
    if (id >= ISO_RECORDS) continue;
    char row[160];
    int n = iso::formatRow(t[id], iso::frequency(t[id].gamma, f), row, sizeof row);
    if (n <= 0 || n >= size - written) break;  // whole rows only, and the terminator
    std::memcpy(buffer + written, row, static_cast<std::size_t>(n) + 1);
    written += n;
  }
  return written;
}

char* GetNucleiTableHeader(char* buffer, int size) {
  const std::string header = iso::text(iso::kTextTableHeader);
  if (size < 1 || static_cast<std::size_t>(size) <= header.size() ||
      !plat::isWritable(buffer, static_cast<std::size_t>(size)))
    return nullptr;
  std::memcpy(buffer, header.c_str(), header.size() + 1);
  return buffer;
}

char* GetNucleiSortName(int sort, char* buffer, int size) {
  if (sort < 0 || sort >= ISO_SORTS) return nullptr;
  const std::string name = iso::text(iso::kTextSortNames + static_cast<unsigned>(sort));
  if (name.empty() || size < 1 || static_cast<std::size_t>(size) <= name.size() ||
      !plat::isWritable(buffer, static_cast<std::size_t>(size)))
    return nullptr;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return buffer;
}
