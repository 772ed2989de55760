// An independent JCAMP-DX decoder for the tests, written from the
// standard's description of labelled data records and of the ASDF forms of
// the (X++(Y..Y)) table (AFFN, PAC, SQZ, DIF, DUP, the Y-value check and
// the abscissa check). It shares nothing with Convera's reader: it is the
// oracle that the writer's files and that reader are checked against.
#pragma once

#include <string>
#include <vector>

namespace jdx {

// One labelled data record, label normalised (upper case, without blanks,
// minus signs, slashes and underscores) and value without its "$$" comment.
struct Record {
  std::string label;
  std::string value;
};

struct Decoded {
  std::vector<Record> records;
  // The ordinates of the XYDATA table as written (not times YFACTOR).
  std::vector<double> y;
  // Per line of the table: its abscissa (X x XFACTOR) and the index of the
  // point it belongs to.
  std::vector<double> lineX;
  std::vector<long> lineIndex;
  int lines = 0;
  int yChecks = 0;           // Y-value checks made
  int yCheckFailures = 0;    // checks whose value differed
  double worstXOffset = 0;   // largest |X - (FIRSTX + index DELTAX)| in points
  std::vector<std::string> errors;  // malformed text, missing records
  std::vector<std::string> lineTexts;  // the table's lines as written

  // The value of the first record of `label` (normalised), or "" when none.
  std::string value(const std::string& label) const;
  bool has(const std::string& label) const;
  double number(const std::string& label) const;  // NaN when missing
  // The ordinates times YFACTOR (1 when there is no YFACTOR).
  std::vector<double> values() const;
};

std::string normalise(const std::string& label);

// Decodes a whole file's text.
Decoded decode(const std::string& text);

}  // namespace jdx
