// The nuclear-properties dialogs as questions of the platform's value-entry
// service: the terminal of the native build, or a program's or test's own
// answerer on either build. Each question's prompt carries what the dialog
// would show, so that the answer can be chosen from it.
//
// Decisions of this implementation:
// - The table: the prompt holds the column header, the rows and the current
//   sort order and field. An answer that names a sort order ("Gamma") sorts
//   by it, any other answer is a new field; an empty answer, or none, quits.
// - The periodic system: the prompt holds the element's name, Z and its
//   isotopes' rows as the dialog's columns. An element symbol (exact, else
//   without regard to case) selects the element as its button does; an
//   answer that begins like a number is a new field; any other answer is
//   named as no element symbol in the next prompt.
// - The calculator: the prompt holds the constant with the two nuclei and
//   the distance; an answer gives up to three items, nucleus 1, nucleus 2
//   and the distance, and items left out keep their values. An unknown label
//   (or "NONE") leaves all three as they were and is named in the next
//   prompt.
// - A field or distance that is not above 0 is asked for again through
//   Winkit's re-entry request with the dialog's prompt (Isotopia's text 6 or
//   8); when that request gets no answer, the question ends as Quit does.

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "isotopes/nuclear.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace iso {
namespace {

constexpr int kAnswerSize = 80;

std::string trimmed(const char* answer) {
  std::string s = answer;
  const char* blanks = " \t\r\n";
  std::size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

std::string fixed(double v, int decimals) {
  char text[96];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// One of Isotopia's texts with "%s"/"%d" items filled in.
template <typename... Args>
std::string formatted(unsigned id, Args... args) {
  const std::string format = text(id);
  char line[512];
  std::snprintf(line, sizeof line, format.c_str(), args...);
  return line;
}

// The value of `answer`, asked again with prompt `promptId` until it is
// above 0; false when the re-entry request gets no answer.
bool positive(HWND owner, const std::string& answer, unsigned promptId, float* value) {
  const std::string prompt = text(promptId);
  char buffer[kAnswerSize];
  plat::copyText(buffer, sizeof buffer, answer.c_str());
  double v = CVParseDouble(buffer);
  while (!CVInRange(v, 0, 0, CV_ABOVE_LO)) {
    StringPack pack{prompt.c_str(), static_cast<int>(prompt.size()) + 1, buffer, kAnswerSize};
    MSG request = {};
    request.hwnd = owner;
    request.lParam = reinterpret_cast<LPARAM>(&pack);
    if (CVParamError(&request) != 0) return false;
    v = CVParseDouble(buffer);
  }
  *value = v > FLT_MAX ? HUGE_VALF : static_cast<float>(v);
  return true;
}

bool ask(HWND owner, unsigned captionId, const std::string& prompt, std::string* answer) {
  char buffer[kAnswerSize] = "";
  const std::string caption = text(captionId);
  if (!plat::ui().askValue(owner, caption.c_str(), prompt.c_str(), buffer, sizeof buffer))
    return false;
  *answer = trimmed(buffer);
  return !answer->empty();
}

int sortNamed(const std::string& answer) {
  for (int k = 0; k < ISO_SORTS; ++k)
    if (text(kTextSortNames + static_cast<unsigned>(k)) == answer) return k;
  return -1;
}

int elementNamed(const std::string& answer) {
  for (int z = 1; z <= kLastElement; ++z)
    if (symbol(z) == answer) return z;
  for (int z = 1; z <= kLastElement; ++z) {
    const std::string s = symbol(z);
    if (s.size() == answer.size() &&
        std::equal(s.begin(), s.end(), answer.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return z;
  }
  return 0;
}

bool numberLike(const std::string& answer) {
  const char c = answer[0];
  return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
}

std::string column(const std::string& s, std::size_t width) {
  return s.size() >= width ? s + " " : s + std::string(width - s.size(), ' ');
}

// The element's lines: name and Z, then the four rows of its columns.
std::string elementLines(const ElementView& v) {
  std::string lines = formatted(kTextElementLines, v.name.c_str(), v.z) + "\r\n";
  for (unsigned row = 0; row < 4; ++row) {
    std::string line = column(text(kTextIsotopeRow + row), 10);
    for (int i = 0; i < v.isotopes; ++i) {
      const ElementColumn& c = v.column[i];
      const std::string* items[4] = {&c.label, &c.abundance, &c.spin, &c.frequency};
      line += column(*items[row], 12);
    }
    lines += trimmed(line.c_str()) + "\r\n";
  }
  return lines;
}

// The identifier of a label of the calculator's lists (all but "NONE"), or 0.
unsigned listedNucleus(const std::string& label) {
  int id = GetNucleusIdFromString(label.c_str());
  return id > 0 ? static_cast<unsigned>(id) : 0;
}

std::string labelOf(unsigned id) {
  char label[8] = "";
  GetNucleusLabel(id, label);
  return label;
}

}  // namespace

int nucleiTableByService(HWND owner, float f) {
  f = usableField(f);
  int sort = 0;
  const std::string header = text(kTextTableHeader);
  std::vector<char> table(ISO_TABLE_TEXT_SIZE);
  for (;;) {
    NucleiTableText(sort, f, table.data(), ISO_TABLE_TEXT_SIZE);
    const std::string shown =
        text(kTextSortNames + static_cast<unsigned>(sort)) + ", " + fixed(f, 6);
    const std::string prompt =
        header + "\r\n" + table.data() + text(kTextAskTable) + " [" + shown + "]";
    std::string answer;
    if (!ask(owner, kTextTableCaption, prompt, &answer)) return 1;
    int k = sortNamed(answer);
    if (k >= 0) {
      sort = k;
    } else if (!positive(owner, answer, kTextFieldPrompt, &f)) {
      return 1;
    }
  }
}

int pseByService(HWND owner, float f) {
  f = usableField(f);
  int z = 1;
  std::string note;
  for (;;) {
    const std::string prompt = note + elementLines(elementView(z, f)) + text(kTextAskElement) +
                               " [" + symbol(z) + ", " + fixed(f, 6) + "]";
    note.clear();
    std::string answer;
    if (!ask(owner, kTextPSECaption, prompt, &answer)) return 1;
    if (int named = elementNamed(answer)) {
      z = named;
    } else if (numberLike(answer)) {
      if (!positive(owner, answer, kTextFieldPrompt, &f)) return 1;
    } else {
      note = formatted(kTextUnknownElement, answer.c_str()) + "\r\n";
    }
  }
}

int rddByService(HWND owner) {
  unsigned id1 = 1, id2 = 1;
  float r = 1;
  std::string note;
  for (;;) {
    const std::string l1 = labelOf(id1), l2 = labelOf(id2), distance = fixed(r, 3);
    const std::string prompt = note +
                               formatted(kTextConstantLine, constantText(id1, id2, r).c_str(),
                                         l1.c_str(), l2.c_str(), distance.c_str()) +
                               "\r\n" + text(kTextAskRDD) + " [" + l1 + " " + l2 + " " + distance +
                               "]";
    note.clear();
    std::string answer;
    if (!ask(owner, kTextRDDCaption, prompt, &answer)) return 0;
    std::istringstream items(answer);
    std::string item[3];
    items >> item[0] >> item[1] >> item[2];
    unsigned n1 = item[0].empty() ? id1 : listedNucleus(item[0]);
    unsigned n2 = item[1].empty() ? id2 : listedNucleus(item[1]);
    if (!n1 || !n2) {
      note = formatted(kTextUnknownNucleus, (!n1 ? item[0] : item[1]).c_str()) + "\r\n";
      continue;
    }
    if (!item[2].empty() && !positive(owner, item[2], kTextDistancePrompt, &r)) return 0;
    id1 = n1;
    id2 = n2;
  }
}

}  // namespace iso
