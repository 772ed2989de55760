// The nuclear-properties table text, and the three dialogs as questions of
// the value-entry service (the native build's dialogs, and Windows' when a
// program answers them): what each prompt shows and what each answer does.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "isotopes/isotopia.h"
#include "support/capture.h"
#include "winutil/winkit.h"

namespace {

const char* const kHeader = " No.  Nucleus  Spin   Gamma [1E07] N.A. [%]  Q [1E-28] Frequency";
const char* const kFieldPrompt =
    "The strength of the magnetic field in Tesla should be a positive, nonzero real number!";

std::vector<std::string> rowsOf(const std::string& text) {
  std::vector<std::string> rows;
  std::size_t start = 0, end;
  while ((end = text.find("\r\n", start)) != std::string::npos) {
    rows.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, text.size()) << "the text ends in a whole row";
  return rows;
}

std::vector<std::string> tableRows(int sort, float field) {
  std::vector<char> buffer(ISO_TABLE_TEXT_SIZE);
  int n = NucleiTableText(sort, field, buffer.data(), ISO_TABLE_TEXT_SIZE);
  EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.data())));
  return rowsOf(buffer.data());
}

std::string labelOf(const std::string& row) {
  std::istringstream in(row);
  std::string id, label;
  in >> id >> label;
  return label;
}

double frequencyOf(const std::string& row) {
  return std::strtod(row.c_str() + row.rfind(' ') + 1, nullptr);
}

const std::string* rowOf(const std::vector<std::string>& rows, const std::string& label) {
  for (const std::string& r : rows)
    if (labelOf(r) == label) return &r;
  return nullptr;
}

// ---- the table text -------------------------------------------------------------

TEST(NucleiTableText, RowsAtTheDefaultField) {
  qtest::UiCapture ui;
  auto rows = tableRows(0, 2.34867f);
  ASSERT_EQ(rows.size(), 129u);
  EXPECT_EQ(rows[0], "  1  H-1      1/2     26.75221    99.9880    0.00000   100.0004");
  EXPECT_EQ(labelOf(rows[128]), "U-235");
  const double h1 = frequencyOf(rows[0]);
  EXPECT_GT(h1, 100.0);
  EXPECT_LT(h1, 100.01);
  ASSERT_TRUE(rowOf(rows, "He-3"));
  EXPECT_LT(frequencyOf(*rowOf(rows, "He-3")), 0.0);
  EXPECT_EQ(*rowOf(rows, "O-17"),
            " 13  O-17     5/2     -3.62808     0.0380   -0.02558   -13.5619");
  char header[80];
  ASSERT_TRUE(GetNucleiTableHeader(header, sizeof header));
  EXPECT_EQ(std::string(header), kHeader);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(NucleiTableText, SortOrders) {
  const char* const names[ISO_SORTS] = {"No.", "Nucleus", "Spin", "Gamma", "N.A.", "Q"};
  char name[16];
  for (int k = 0; k < ISO_SORTS; ++k) {
    ASSERT_TRUE(GetNucleiSortName(k, name, sizeof name)) << k;
    EXPECT_STREQ(name, names[k]);
  }
  EXPECT_EQ(GetNucleiSortName(ISO_SORTS, name, sizeof name), nullptr);
  EXPECT_EQ(GetNucleiSortName(-1, name, sizeof name), nullptr);
  EXPECT_EQ(GetNucleiSortName(1, name, 7), nullptr) << "\"Nucleus\" needs 8 bytes";

  auto gamma = tableRows(3, 2.34867f);
  ASSERT_EQ(gamma.size(), 129u);
  EXPECT_EQ(labelOf(gamma.front()), "Th-229");
  EXPECT_EQ(labelOf(gamma.back()), "H-3");
  auto byLabel = tableRows(1, 2.34867f);
  EXPECT_EQ(labelOf(byLabel.front()), "Ac-227");
  EXPECT_EQ(labelOf(*(rowOf(byLabel, "Ru-101") + 1)), "Ru-99") << "labels compare as bytes";
}

// A new field changes the frequencies and keeps the order of the rows.
TEST(NucleiTableText, NewFieldKeepsTheSpinOrder) {
  auto before = tableRows(2, 2.34867f), after = tableRows(2, 14.0926f);
  ASSERT_EQ(before.size(), 129u);
  ASSERT_EQ(after.size(), 129u);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].substr(0, 54), after[i].substr(0, 54)) << "row " << i;
    const double ratio = frequencyOf(after[i]) / frequencyOf(before[i]);
    if (frequencyOf(before[i]) > 1) {
      EXPECT_NEAR(ratio, 14.0926 / 2.34867, 1e-3) << before[i];
    }
  }
  EXPECT_NEAR(frequencyOf(*rowOf(after, "H-1")), 600.0, 0.05);
}

// Whatever the field, the text stays within its 9030 bytes and every row
// within its 69 characters: a frequency too wide for its column is marked.
TEST(NucleiTableText, AnyFieldFitsTheBuffer) {
  const float fields[] = {1e30f,
                          -1e30f,
                          FLT_MAX,
                          1e6f,
                          2.2e6f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          0.0f,
                          -5.0f};
  for (float field : fields) {
    std::vector<char> buffer(ISO_TABLE_TEXT_SIZE + 64, '#');
    int n = NucleiTableText(4, field, buffer.data(), ISO_TABLE_TEXT_SIZE);
    ASSERT_LT(n, ISO_TABLE_TEXT_SIZE) << field;
    for (std::size_t i = ISO_TABLE_TEXT_SIZE; i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], '#') << "written past the buffer at field " << field;
    auto rows = rowsOf(buffer.data());
    EXPECT_EQ(rows.size(), 129u) << field;
    for (const std::string& r : rows) EXPECT_LE(r.size() + 2, size_t(ISO_TABLE_ROW_MAX)) << r;
  }
  auto huge = tableRows(0, 1e30f);
  EXPECT_EQ(huge[0].substr(huge[0].size() - 9), "*********");
  EXPECT_EQ(huge[0].substr(0, 54), tableRows(0, 2.34867f)[0].substr(0, 54));
  // 1e6 T puts H-1 at 42.6 GHz: still a number, its row wider than usual.
  auto wide = tableRows(0, 1e6f);
  EXPECT_NEAR(frequencyOf(wide[0]), 4.2577e7, 1e3);
}

// A buffer too small for the whole table receives whole rows only.
TEST(NucleiTableText, SmallBufferGetsWholeRows) {
  const struct {
    int size;
    std::size_t rows;
  } cases[] = {{1, 0}, {65, 0}, {66, 1}, {200, 3}, {1000, 15}};
  for (const auto& c : cases) {
    std::vector<char> buffer(static_cast<std::size_t>(c.size) + 16, '#');
    int n = NucleiTableText(0, 2.34867f, buffer.data(), c.size);
    EXPECT_EQ(n, static_cast<int>(65 * c.rows)) << c.size;
    EXPECT_EQ(rowsOf(buffer.data()).size(), c.rows) << c.size;
    for (std::size_t i = static_cast<std::size_t>(c.size); i < buffer.size(); ++i)
      ASSERT_EQ(buffer[i], '#') << "size " << c.size;
  }
}

TEST(NucleiTableText, RefusedArguments) {
  qtest::UiCapture ui;
  char buffer[ISO_TABLE_TEXT_SIZE];
  const struct {
    int sort;
    char* buffer;
    int size;
    const char* reason;
  } cases[] = {
      {6, buffer, sizeof buffer, "Not a valid sort order!"},
      {-1, buffer, sizeof buffer, "Not a valid sort order!"},
      {0, buffer, 0, "Invalid data pointer!"},
      {0, nullptr, 100, "Invalid data pointer!"},
  };
  for (const auto& c : cases) {
    ui.clear();
    EXPECT_EQ(NucleiTableText(c.sort, 2.34867f, c.buffer, c.size), 0);
    auto lines = ui.only().lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Call with invalid argument!");
    EXPECT_EQ(lines[2], c.reason);
  }
  char small[8];
  EXPECT_EQ(GetNucleiTableHeader(small, sizeof small), nullptr);
}

// ---- the dialogs' questions -----------------------------------------------------------

TEST(NucleiTableQuestions, SortAndFieldAnswers) {
  qtest::UiCapture ui;
  ui.values = {"Gamma", "11.7434", "x", ""};
  ui.again = {"9.4"};
  EXPECT_EQ(NucleiTable(0.0f, nullptr, nullptr), 1);
  ASSERT_EQ(ui.prompts.size(), 5u);
  auto shown = [&](std::size_t k) {
    std::string p = ui.prompts[k];
    EXPECT_EQ(p.rfind(std::string(kHeader) + "\r\n", 0), 0u) << "prompt " << k;
    return rowsOf(p.substr(0, p.rfind("\r\n") + 2).substr(std::strlen(kHeader) + 2));
  };
  auto first = shown(0);
  ASSERT_EQ(first.size(), 129u);
  EXPECT_EQ(first[0].substr(0, 8), "  1  H-1");
  EXPECT_NE(ui.prompts[0].find("[No., 2.348670]"), std::string::npos);
  auto gamma = shown(1);
  EXPECT_EQ(labelOf(gamma.front()), "Th-229");
  EXPECT_NE(ui.prompts[1].find("[Gamma, 2.348670]"), std::string::npos);
  auto strong = shown(2);
  EXPECT_EQ(labelOf(strong.front()), "Th-229") << "a new field keeps the sort order";
  EXPECT_NEAR(frequencyOf(*rowOf(strong, "H-1")), 500.0, 0.05);
  // "x" is no sort order and no field: asked again with the field's prompt.
  EXPECT_EQ(ui.prompts[3], kFieldPrompt);
  EXPECT_EQ(ui.refused, std::vector<std::string>{"x"});
  EXPECT_NE(ui.prompts[4].find("[Gamma, 9.400000]"), std::string::npos);
  EXPECT_EQ(ui.unexpected, 0);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST(NucleiTableQuestions, NoAnswerQuitsAndBadFieldsStartAtTheDefault) {
  for (float field :
       {-3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    qtest::UiCapture ui;
    EXPECT_EQ(NucleiTable(field, nullptr, nullptr), 1);
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_NE(ui.prompts[0].find("[No., 2.348670]"), std::string::npos) << field;
  }
  qtest::UiCapture ui;
  ui.values = {"-2"};  // a refused field whose re-entry gets no answer ends the dialog
  EXPECT_EQ(NucleiTable(7.0f, nullptr, nullptr), 1);
  EXPECT_EQ(ui.prompts.size(), 2u);
  EXPECT_EQ(ui.prompts.back(), kFieldPrompt);
}

TEST(PeriodicSystemQuestions, ElementsShownAsTheirButtons) {
  qtest::UiCapture ui;
  ui.values = {"Rn", "Sn", "Lr", "sn", "Xx", "Am", "7.04925", ""};
  EXPECT_EQ(PSE(0.0f, nullptr, nullptr), 1);
  ASSERT_EQ(ui.prompts.size(), 8u);
  const struct {
    std::size_t prompt;
    const char* lines;
  } cases[] = {
      {0,
       "Hydrogen  Z: 1\r\nIsotope:  H-1         H-2         H-3\r\n"
       "N.A.[%]:  99.988      0.012       0.000\r\nSpin:     1/2         1           1/2\r\n"
       "SF[MHz]:  100.000     15.351      106.664\r\n"},
      {1, "Radon  Z: 86\r\nIsotope:\r\nN.A.[%]:\r\nSpin:\r\nSF[MHz]:\r\n"},
      {2, "Tin  Z: 50\r\nIsotope:  Sn-115      Sn-117      Sn-119\r\n"},
      {3, "Lawrencium  Z: 103\r\nIsotope:\r\n"},
      {4, "Tin  Z: 50\r\n"},
      {5, "Not an element symbol: Xx\r\nTin  Z: 50\r\n"},
      {6, "Americium  Z: 95\r\nIsotope:\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui.prompts[c.prompt].rfind(c.lines, 0), 0u) << ui.prompts[c.prompt];
  EXPECT_NE(ui.prompts[7].find("SF[MHz]:\r\n"), std::string::npos) << "Am has no isotopes";
  EXPECT_NE(ui.prompts[7].find("[Am, 7.049250]"), std::string::npos);
  EXPECT_EQ(ui.unexpected, 0);
}

TEST(PeriodicSystemQuestions, FieldScalesTheFrequencies) {
  qtest::UiCapture ui;
  ui.values = {"Sn", "-1", ""};
  ui.again = {"11.7434"};
  EXPECT_EQ(PSE(2.34867f, nullptr, nullptr), 1);
  ASSERT_EQ(ui.prompts.size(), 4u);
  EXPECT_EQ(ui.prompts[2], kFieldPrompt);
  // The tin isotopes resonate at negative frequencies; their magnitudes are
  // shown, five times larger at five times the field.
  EXPECT_NE(ui.prompts[1].find("SF[MHz]:  32.899      35.843      37.499\r\n"), std::string::npos)
      << ui.prompts[1];
  EXPECT_NE(ui.prompts[3].find("SF[MHz]:  164.498     179.216     187.494\r\n"), std::string::npos)
      << ui.prompts[3];
  EXPECT_NE(ui.prompts[3].find("[Sn, 11.743400]"), std::string::npos);
}

double constantIn(const std::string& prompt) {
  const std::string key = "Dipolar Coupling Constant: ";
  std::size_t at = prompt.find(key);
  EXPECT_NE(at, std::string::npos) << prompt;
  return at == std::string::npos ? 0 : std::strtod(prompt.c_str() + at + key.size(), nullptr);
}

TEST(CouplingQuestions, ConstantOfTwoNuclei) {
  qtest::UiCapture ui;
  ui.values = {"H-1 H-1 1.5", "H-1 N-15", "Xx-1 C-13 2", "C-13", "H-1 H-1 0", ""};
  ui.again = {"2"};
  EXPECT_EQ(CalculateRDD(nullptr, nullptr), 0);
  ASSERT_EQ(ui.prompts.size(), 7u);
  EXPECT_EQ(ui.prompts[0].rfind("Dipolar Coupling Constant: 120123.453 Hz", 0), 0u)
      << ui.prompts[0];
  EXPECT_NE(ui.prompts[0].find("(H-1, H-1, 1.000 "), std::string::npos);
  EXPECT_NE(ui.prompts[0].find("[H-1 H-1 1.000]"), std::string::npos);
  EXPECT_NEAR(constantIn(ui.prompts[1]), 35592.1, 0.5);
  EXPECT_NEAR(constantIn(ui.prompts[2]), -3608.97, 0.05);
  // An unknown label changes nothing.
  EXPECT_EQ(ui.prompts[3].rfind("Not a known nucleus: Xx-1\r\n", 0), 0u);
  EXPECT_NEAR(constantIn(ui.prompts[3]), -3608.97, 0.05);
  EXPECT_NE(ui.prompts[4].find("(C-13, N-15, 1.500 "), std::string::npos);
  // The prompt names the angstrom in the platform's character set.
  EXPECT_EQ(ui.prompts[5].rfind("The distance between the nuclei in ", 0), 0u) << ui.prompts[5];
  EXPECT_NE(ui.prompts[5].find("m should be a positive, nonzero real number!"), std::string::npos);
  EXPECT_NE(ui.prompts[6].find("(H-1, H-1, 2.000 "), std::string::npos);
  EXPECT_NEAR(constantIn(ui.prompts[6]), 15015.4, 0.5);
  EXPECT_TRUE(ui.boxes().empty());
}

}  // namespace
