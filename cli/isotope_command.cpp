// quintar isotope LABEL|ID [--field TESLA]: one record of the isotope table.
// quintar isotope --table [--field TESLA] [--sort ORDER]: the whole table as
// the Nuclear Properties dialog shows it.
// quintar dipolar NUC1 NUC2 DISTANCE: the dipolar coupling constant of two
// nuclei DISTANCE angstrom apart, as the dipolar coupling calculator shows it.
//
// Decisions of this implementation:
// - The table is Isotopia's own text, header and rows, with each CR LF
//   written as the platform's line end.
// - The calculator's nuclei are those of its lists: any isotope but the
//   placeholder "NONE". The distance must be a number above 0 that single
//   precision holds, as the dialog's field must.

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "isotopes/isotopia.h"

namespace cli {
namespace {

// The identifier named by a label ("C-13") or a number ("10"); -1 for none.
int identify(const std::string& text) {
  bool digits = !text.empty();
  for (char c : text) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (digits) {
    long id = std::strtol(text.c_str(), nullptr, 10);
    return text.size() <= 3 && id <= GetNoNuclei() ? static_cast<int>(id) : -1;
  }
  return GetNucleusIdFromString(text.c_str());
}

bool usableField(double field) {
  if (field > 0 && std::isfinite(field)) return true;
  std::fprintf(stderr, "quintar: the field must be a positive number of tesla\n");
  return false;
}

// The sort order of the table named `name`, or -1 after listing the names.
int sortOrder(const std::string& name) {
  std::string names;
  char text[32];
  for (int k = 0; GetNucleiSortName(k, text, sizeof text); ++k) {
    if (name == text) return k;
    names += names.empty() ? "" : ", ";
    names += text;
  }
  std::fprintf(stderr, "quintar: no sort order \"%s\" (the orders are %s)\n", name.c_str(),
               names.c_str());
  return -1;
}

// The header and the rows of the table, one line each.
int printTable(double field, const std::string& sortName) {
  const int sort = sortOrder(sortName);
  if (sort < 0 || !usableField(field)) return 1;
  char header[128];
  std::vector<char> rows(ISO_TABLE_TEXT_SIZE);
  if (!GetNucleiTableHeader(header, sizeof header) ||
      NucleiTableText(sort, field > FLT_MAX ? HUGE_VALF : static_cast<float>(field), rows.data(),
                      ISO_TABLE_TEXT_SIZE) <= 0)
    return 1;
  std::string text = std::string(header) + "\r\n" + rows.data();
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  std::fputs(text.c_str(), stdout);
  return 0;
}

int run(const std::string& nucleus, double field) {
  int id = identify(nucleus);
  if (id < 0) {
    std::fprintf(stderr, "quintar: no isotope \"%s\" (labels are written like H-1, C-13, Sn-119)\n",
                 nucleus.c_str());
    return 1;
  }
  if (!usableField(field)) return 1;
  unsigned u = static_cast<unsigned>(id);
  char label[8], name[16], spin[8];
  if (!GetNucleusLabel(u, label) || !GetNucleusName(u, name) ||
      !GetSpinString(GetNucleusSpin(u), spin))
    return 1;
  double gamma = GetNucleusGamma(u);
  // nu = gamma B / 2 pi, with gamma in 10^7 rad/(s T): MHz = gamma * B * 10 / (2 pi).
  double mhz = gamma * field * 1.591549431;
  std::printf("id: %d\nlabel: %s\nZ: %d\nname: %s\ngamma: %.7g 10^7 rad/(s T)\nspin: %s\n"
              "abundance: %.6g %%\nQ: %.6g 10^-28 m^2\nfield: %.6g T\nfrequency: %.6f MHz\n",
              id, label, GetNucleusZ(u), name, gamma, spin,
              static_cast<double>(GetNucleusNatAbundance(u)), static_cast<double>(GetNucleusQ(u)),
              field, mhz);
  return 0;
}

// One nucleus of the calculator: any isotope but the placeholder "NONE".
int nucleusOf(const std::string& text) {
  int id = identify(text);
  if (id > 0) return id;
  std::fprintf(stderr, "quintar: no isotope \"%s\" (labels are written like H-1, C-13, Sn-119)\n",
               text.c_str());
  return -1;
}

int runDipolar(const std::string& first, const std::string& second, const std::string& distance) {
  const int id1 = nucleusOf(first), id2 = nucleusOf(second);
  if (id1 < 0 || id2 < 0) return 1;
  char* end = nullptr;
  const double r = std::strtod(distance.c_str(), &end);
  if (distance.empty() || *end || !(r > 0) || r > FLT_MAX) {
    std::fprintf(stderr,
                 "quintar: the distance must be a positive number of angstrom, not \"%s\"\n",
                 distance.c_str());
    return 1;
  }
  char label1[8], label2[8];
  if (!GetNucleusLabel(static_cast<unsigned>(id1), label1) ||
      !GetNucleusLabel(static_cast<unsigned>(id2), label2))
    return 1;
  const float d = RDD(GetNucleusGamma(static_cast<unsigned>(id1)),
                      GetNucleusGamma(static_cast<unsigned>(id2)), static_cast<float>(r));
  std::printf(
      "nucleus 1: %s\nnucleus 2: %s\ndistance: %.3f angstrom\ndipolar coupling constant: %.3f Hz\n",
      label1, label2, r, static_cast<double>(d));
  return 0;
}

}  // namespace

void addIsotopeCommand(CLI::App& app, int& status) {
  auto* cmd =
      app.add_subcommand("isotope", "Print one record of the isotope table, or the whole table");
  auto nucleus = std::make_shared<std::string>();
  auto field = std::make_shared<double>(2.34867);
  auto table = std::make_shared<bool>(false);
  auto sort = std::make_shared<std::string>("No.");
  auto* one =
      cmd->add_option("nucleus", *nucleus, "Label (H-1, C-13, Sn-119) or identifier (0 to 129)");
  auto* all = cmd->add_flag("--table", *table,
                            "The table of all isotopes, as the Nuclear Properties dialog shows it");
  cmd->add_option("--field", *field,
                  "Magnetic field in tesla (default 2.34867, where H-1 is at 100 MHz)");
  cmd->add_option("--sort", *sort,
                  "Order of the table: No., Nucleus, Spin, Gamma, N.A. or Q (default No.)")
      ->needs(all);
  one->excludes(all);
  cmd->callback([nucleus, field, table, sort, &status] {
    if (*table) {
      status = printTable(*field, *sort);
    } else if (nucleus->empty()) {
      std::fprintf(stderr, "quintar: name an isotope, or ask for the --table\n");
      status = 1;
    } else {
      status = run(*nucleus, *field);
    }
  });
}

void addDipolarCommand(CLI::App& app, int& status) {
  auto* cmd = app.add_subcommand("dipolar",
                                 "Print the dipolar coupling constant of two nuclei at a distance");
  auto first = std::make_shared<std::string>();
  auto second = std::make_shared<std::string>();
  auto distance = std::make_shared<std::string>();
  cmd->add_option("nucleus1", *first, "Label of the first nucleus (H-1, C-13, N-15)")->required();
  cmd->add_option("nucleus2", *second, "Label of the second nucleus")->required();
  cmd->add_option("distance", *distance, "Distance of the nuclei in angstrom, above 0")->required();
  cmd->callback(
      [first, second, distance, &status] { status = runDipolar(*first, *second, *distance); });
}

}  // namespace cli
