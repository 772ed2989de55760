/*
 * Decodes JCAMP-DX text for the tests. splitLines() cuts it into lines, each "##" line becomes a
 * Record with a normalised label and a value without its $$ comment, and the lines after the
 * XYDATA record form the table. decodeTable() splits each table line with tokens() (AFFN or PAC,
 * SQZ, DIF, DUP, missing) and turns the tokens into ordinates in Decoded::y, noting per line its
 * scaled abscissa, first point index and Y-value check. decode() then checks the required records
 * and their order, compares the ordinate count with NPOINTS and measures each line's abscissa
 * against the evenly spaced axis. Problems are collected as text in Decoded::errors.
 */
#include "datafiles/jcamp_decoder.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace jdx {
namespace {

// One value of a table line: what it is and what it carries.
struct Token {
  // Value is an ordinate or abscissa as it stands. Dif is added to the last stored ordinate. Dup
  // says the token before it stands for `number` values in all. Missing becomes NaN in
  // decodeTable.
  enum Kind { Value, Dif, Dup, Missing } kind;
  double number;  // the value, the difference, or the DUP count
};

// The three pseudo-digit classes: SQZ ('@', A-I, a-i) starts a value, DIF ('%', J-R, j-r) starts a
// difference and DUP (S-Z, s) starts a repeat count. Upper case is positive and lower case
// negative; DUP has only 's' in lower case.
bool isSqz(char c) { return c == '@' || (c >= 'A' && c <= 'I') || (c >= 'a' && c <= 'i'); }
bool isDif(char c) { return c == '%' || (c >= 'J' && c <= 'R') || (c >= 'j' && c <= 'r'); }
bool isDup(char c) { return (c >= 'S' && c <= 'Z') || c == 's'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digit and sign that a pseudo-digit stands for.
int pseudoDigit(char c, bool* negative) {
  *negative = false;
  // '@' and '%' stand for 0, and each letter range maps to 1 to 9 in order, e.g. 'C' gives 3 and
  // 'c' gives 3 with *negative set.
  if (c == '@' || c == '%') return 0;
  if (c >= 'A' && c <= 'I') return c - 'A' + 1;
  // The comma operator sets the sign flag and still returns the digit.
  if (c >= 'a' && c <= 'i') return *negative = true, c - 'a' + 1;
  if (c >= 'J' && c <= 'R') return c - 'J' + 1;
  if (c >= 'j' && c <= 'r') return *negative = true, c - 'j' + 1;
  if (c >= 'S' && c <= 'Z') return c - 'S' + 1;
  // Callers pass only characters that isSqz, isDif or isDup accepted, so only 's' (9) is left
  // here.
  return 9;  // 's'
}

// Digits and at most one decimal point from `i`, appended to `text`.
void takeNumber(const std::string& s, std::size_t& i, std::string& text) {
  // A second point ends the run, so "1.2.3" yields "1.2" here and the next call starts a new value
  // at ".3".
  bool point = false;
  while (i < s.size() && (isDigit(s[i]) || (s[i] == '.' && !point))) {
    point = point || s[i] == '.';
    text += s[i++];
  }
}

// Splits a table line into its values; false for a character that no ASDF
// form has.
bool tokens(const std::string& s, std::vector<Token>* out, std::string* bad) {
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    // Blanks, tabs and commas only separate. A sign also ends a number, because takeNumber stops
    // at it, which is how PAC splits "+1-2".
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
    } else if (c == '$' && i + 1 < s.size() && s[i + 1] == '$') {
      break;  // a comment to the end of the line
    } else if (isDigit(c) || c == '+' || c == '-' || c == '.') {
      // AFFN (PAC when a sign is the delimiter); E with a sign gives the power of ten.
      std::string text;
      // A sign is taken only as the first character of a value, so "-2+3-4" gives the three values
      // -2, 3 and -4.
      if (c == '+' || c == '-') text += s[i++];
      takeNumber(s, i, text);
      // The exponent is read only when E is followed by a sign. "1E5" therefore reads as 1 and
      // then the SQZ value 55 ('E' is 5, followed by the digit 5).
      if (i + 1 < s.size() && (s[i] == 'E' || s[i] == 'e') && (s[i + 1] == '+' || s[i + 1] == '-')) {
        text += 'E';
        text += s[i + 1];
        i += 2;
        while (i < s.size() && isDigit(s[i])) text += s[i++];
      }
      // A sign or point with no digits is reported as the bad text.
      if (text == "+" || text == "-" || text == ".") return *bad = text, false;
      out->push_back({Token::Value, std::strtod(text.c_str(), nullptr)});
    } else if (isSqz(c) || isDif(c) || isDup(c)) {
      bool negative = false;
      // The pseudo-digit becomes the leading digit and the digits after it follow. For example,
      // "A1234" reads as 11234, and "j7" reads as 17 made negative, so -17.
      std::string text(1, static_cast<char>('0' + pseudoDigit(c, &negative)));
      ++i;
      takeNumber(s, i, text);
      double v = std::strtod(text.c_str(), nullptr);
      // DUP counts stay positive; "T3" is 23.
      if (isDup(c)) {
        out->push_back({Token::Dup, v});
      } else {
        out->push_back({isDif(c) ? Token::Dif : Token::Value, negative ? -v : v});
      }
    } else if (c == '?') {
      // '?' stands alone and carries no digits.
      out->push_back({Token::Missing, 0});
      ++i;
    } else {
      return *bad = std::string(1, c), false;
    }
  }
  return true;
}

std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// '\n' ends a line and '\r' is dropped anywhere, so CRLF and LF both split, but a lone CR does
// not. Empty lines in the middle are kept. A last line without '\n' is kept only when it is not
// empty.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Decodes the lines of an (X++(Y..Y)) table into `d`.
void decodeTable(const std::vector<std::string>& lines, double xFactor, Decoded& d) {
  // This flag carries across lines. When it is set, the next line's first ordinate repeats the
  // last point as a Y check instead of adding a point.
  bool endedInDif = false;  // the line before ended with a DIF value (or its DUP)
  for (const std::string& line : lines) {
    std::vector<Token> t;
    std::string bad;
    if (!tokens(line, &t, &bad)) {
      d.errors.push_back("invalid character '" + bad + "' in: " + line);
      return;
    }
    // Skipped lines are not counted and leave endedInDif as it was.
    if (t.empty()) continue;  // a blank or comment line
    d.lineTexts.push_back(line);
    ++d.lines;
    // The abscissa must be a plain or SQZ value; a DIF, DUP or '?' first is an error.
    if (t[0].kind != Token::Value) {
      d.errors.push_back("a line does not begin with its abscissa: " + line);
      return;
    }
    if (t.size() < 2) {
      d.errors.push_back("a line without ordinates: " + line);
      return;
    }
    const bool check = endedInDif;
    // With a Y check, the line's first ordinate is the last stored point, so the line starts one
    // index earlier. For example, after "0 A0J" y holds 2 points, so "1 A1J" starts at index 1.
    long first = static_cast<long>(d.y.size()) - (check ? 1 : 0);
    d.lineX.push_back(t[0].number * xFactor);
    d.lineIndex.push_back(first);
    bool lastDif = false;
    Token previous{Token::Value, 0};
    for (std::size_t k = 1; k < t.size(); ++k) {
      const Token& tok = t[k];
      if (k == 1) {
        if (tok.kind != Token::Value) {
          d.errors.push_back("the first ordinate of a line is not a value: " + line);
          return;
        }
        if (check) {
          ++d.yChecks;
          // The check compares doubles exactly; with no point stored it counts as failed.
          if (d.y.empty() || d.y.back() != tok.number) ++d.yCheckFailures;
        } else {
          d.y.push_back(tok.number);
        }
        // The first ordinate is kept as `previous` even when it is only a check value, so a DUP
        // right after it can repeat it.
        previous = tok;
        lastDif = false;
        continue;
      }
      switch (tok.kind) {
        case Token::Value:
          d.y.push_back(tok.number);
          lastDif = false;
          break;
        case Token::Dif:
          if (d.y.empty()) {
            d.errors.push_back("a DIF value without an ordinate before it");
            return;
          }
          // After a Y check line, the difference builds on the last stored point, not on the check
          // value.
          d.y.push_back(d.y.back() + tok.number);
          lastDif = true;
          break;
        case Token::Missing:
          d.y.push_back(std::numeric_limits<double>::quiet_NaN());
          lastDif = false;
          break;
        case Token::Dup: {
          // A count below 2 repeats nothing, and a DUP may not repeat a DUP.
          if (tok.number < 2 || previous.kind == Token::Dup) {
            d.errors.push_back("a DUP count that repeats nothing: " + line);
            return;
          }
          // The value before it stands for count values in all.
          for (long r = 1; r < static_cast<long>(tok.number); ++r) {
            // A repeated DIF keeps adding its difference. For example, "A0JU" gives 10 and 11, and
            // U (3 in all) adds 12 and 13.
            if (previous.kind == Token::Dif) {
              d.y.push_back(d.y.back() + previous.number);
            } else if (k == 2 && check) {
              // The check value was not stored, so its repeats are pushed as its own value, count
              // - 1 times.
              d.y.push_back(previous.number);  // the check value's repeats are new points
            } else {
              // After a Missing token, the repeated value is NaN.
              d.y.push_back(d.y.back());
            }
          }
          break;
        }
      }
      previous = tok;
    }
    // A DUP leaves lastDif alone, so a line ending in a DIF and its DUP still makes the next
    // line's first ordinate a check.
    endedInDif = lastDif;
  }
}

}  // namespace

// Blanks, tabs, '-', '/' and '_' are dropped and the rest is upper-cased. "JCAMP-DX" becomes
// "JCAMPDX", and "( X++(Y..Y) )" becomes "(X++(Y..Y))".
std::string normalise(const std::string& label) {
  std::string out;
  for (char c : label) {
    if (c == ' ' || c == '-' || c == '/' || c == '_' || c == '\t') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// With duplicate labels the first record wins.
std::string Decoded::value(const std::string& label) const {
  for (const Record& r : records)
    if (r.label == normalise(label)) return r.value;
  return "";
}

bool Decoded::has(const std::string& label) const {
  for (const Record& r : records)
    if (r.label == normalise(label)) return true;
  return false;
}

// strtod reads the leading number and ignores the rest, so a present value without digits gives 0,
// not NaN.
double Decoded::number(const std::string& label) const {
  if (!has(label)) return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(value(label).c_str(), nullptr);
}

std::vector<double> Decoded::values() const {
  double factor = has("YFACTOR") ? number("YFACTOR") : 1.0;
  std::vector<double> out;
  for (double v : y) out.push_back(v * factor);
  return out;
}

Decoded decode(const std::string& text) {
  Decoded d;
  std::vector<std::string> lines = splitLines(text);
  std::vector<std::string> table;
  bool inTable = false;
  for (const std::string& line : lines) {
    // Only lines with "##" in the first two columns are records; a record also ends any table
    // before it.
    if (line.compare(0, 2, "##") == 0) {
      inTable = false;
      std::size_t eq = line.find('=');
      if (eq == std::string::npos) {
        d.errors.push_back("a labelled record without '=': " + line);
        continue;
      }
      Record r;
      // The label is everything between "##" and the first '='.
      r.label = normalise(line.substr(2, eq - 2));
      std::string value = line.substr(eq + 1);
      std::size_t comment = value.find("$$");
      if (comment != std::string::npos) value.erase(comment);
      r.value = trim(value);
      d.records.push_back(r);
      if (r.label == "XYDATA") {
        // An unexpected table form is reported, but its lines are still collected.
        if (normalise(r.value) != "(X++(Y..Y))") d.errors.push_back("not an (X++(Y..Y)) table");
        inTable = true;
      }
    } else if (inTable) {
      // Lines outside a table that are not records are dropped.
      table.push_back(line);
    }
  }
  if (!d.has("XYDATA")) {
    d.errors.push_back("no XYDATA record");
    return d;
  }
  for (const char* label : {"TITLE", "JCAMP-DX", "NPOINTS", "FIRSTX", "LASTX", "XFACTOR", "END"})
    if (!d.has(label)) d.errors.push_back(std::string("no ") + label + " record");
  // Missing records stop decode here, before the order checks and the table.
  if (!d.errors.empty()) return d;
  // Order errors are recorded, but the table is still decoded.
  if (d.records.front().label != "TITLE") d.errors.push_back("the first record is not TITLE");
  if (d.records.size() < 2 || d.records[1].label != "JCAMPDX")
    d.errors.push_back("the second record is not JCAMP-DX");
  if (d.records.back().label != "END") d.errors.push_back("the last record is not END");

  decodeTable(table, d.number("XFACTOR"), d);
  const double n = d.number("NPOINTS");
  // strtod makes "11.000" count as 11; the comparison is exact.
  if (static_cast<double>(d.y.size()) != n)
    d.errors.push_back("NPOINTS " + d.value("NPOINTS") + " but " + std::to_string(d.y.size()) + " ordinates");
  // The abscissa check: each line's X against FIRSTX + index x DELTAX, with
  // DELTAX = (LASTX - FIRSTX) / (NPOINTS - 1).
  if (n >= 2) {
    const double firstX = d.number("FIRSTX"), lastX = d.number("LASTX");
    // The spacing, e.g. FIRSTX 1000, LASTX 0 and 11 points, gives -100; n >= 2 keeps the divisor
    // from being zero.
    const double delta = (lastX - firstX) / (n - 1);
    for (std::size_t k = 0; k < d.lineX.size(); ++k) {
      // The offset is measured in points. For a line at 470 starting at point 5, (470 - (1000 -
      // 500)) / -100 gives 0.3.
      double offset = std::fabs((d.lineX[k] - (firstX + static_cast<double>(d.lineIndex[k]) * delta)) / delta);
      if (offset > d.worstXOffset) d.worstXOffset = offset;
    }
  }
  return d;
}

}  // namespace jdx
