// The tests' own JCAMP-DX decoder, checked before it judges the writer: on
// real files that hold one spectrum in several encodings, and on small
// tables that show each ASDF rule.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datafiles/jcamp_decoder.h"
#include "support/files.h"

namespace {

// A file around `table`: the records the decoder needs, then the lines.
std::string fileWith(long npoints, const std::vector<std::string>& table, double firstX,
                     double lastX) {
  // Writes the records that decode() requires, in the order it checks: TITLE first, JCAMP-DX
  // second and END last. Line ends are CRLF, and splitLines drops the CR.
  std::string s = "##TITLE= t\r\n##JCAMP-DX= 5.01\r\n##NPOINTS= " + std::to_string(npoints) +
                  "\r\n##FIRSTX= " + std::to_string(firstX) + "\r\n##LASTX= " + std::to_string(lastX) +
                  "\r\n##XFACTOR= 1\r\n##YFACTOR= 1\r\n##XYDATA= (X++(Y..Y))\r\n";
  for (const std::string& l : table) s += l + "\r\n";
  return s + "##END=\r\n";
}

// The same with the abscissas 0, 1, ... of the points.
std::string fileWith(long npoints, const std::vector<std::string>& table) {
  // FIRSTX 0 and LASTX npoints - 1 give a spacing of 1, so each line's abscissa must equal the
  // index of its first point.
  return fileWith(npoints, table, 0, static_cast<double>(npoints - 1));
}

TEST(JcampDecoder, OneSpectrumInEveryEncodingOfRealFiles) {
  std::string root;
  QTEST_REQUIRE_TESTDATA(root);
  struct Set {
    const char* folder;
    std::vector<const char*> files;
    long points;
    std::vector<double> first;  // the first values times YFACTOR, from SOURCE.txt
  };
  // Each set is one spectrum in several encodings; the first file's raw ordinates become the
  // reference for the rest.
  const Set sets[] = {
      {"jcamp/nzhagen-jcamp__Lancashire_testdata",
       {"o01.jdx", "o02.jdx", "o03.jdx", "o04.jdx", "o05.jdx"},
       8192,
       {46.894022, -2.534812, -2.534812}},
      {"jcamp/cheminfo-jcampconverter/compression",
       {"jcamp-fix.dx", "jcamp-packed.dx", "jcamp-squeezed.dx", "jcamp-difdup.dx"},
       16384,
       {-10247.0, 1201.0, -5196.0}},
  };
  for (const Set& set : sets) {
    std::vector<double> reference;
    for (const char* name : set.files) {
      SCOPED_TRACE(name);
      jdx::Decoded d = jdx::decode(qtest::readBytes(root + "/" + set.folder + "/" + name));
      // gtest streams the message only when the expectation fails, so front() is reached only when
      // errors is not empty.
      EXPECT_TRUE(d.errors.empty()) << d.errors.front();
      ASSERT_EQ(static_cast<long>(d.y.size()), set.points);
      EXPECT_EQ(d.yCheckFailures, 0);
      // worstXOffset is in points, so every line must start within half a point of its place.
      EXPECT_LE(d.worstXOffset, 0.5);
      std::vector<double> v = d.values();
      for (std::size_t k = 0; k < set.first.size(); ++k)
        EXPECT_NEAR(v[k], set.first[k], 1e-6 * std::fabs(set.first[k])) << "point " << k;
      // Raw ordinates are compared exactly, so every file of a set must store the same numbers
      // before YFACTOR is applied.
      if (reference.empty()) {
        reference = d.y;
      } else {
        EXPECT_TRUE(d.y == reference) << "ordinates differ from " << set.files[0];
      }
    }
  }
}

TEST(JcampDecoder, AsdfRules) {
  struct Case {
    const char* name;
    long npoints;
    std::vector<std::string> table;
    std::vector<double> y;  // expected ordinates
    int yChecks, yCheckFailures;
  };
  // In "DIF sums", A1234 is 11234, J56 adds 156, j7 subtracts 17 and % adds 0. In "DUP of a DIF
  // value", A0 is 10 and JU applies +1 three times. In "a Y check that fails", the second line's
  // A2 = 12 differs from the last point 11, and its J adds 1 to 11.
  const Case cases[] = {
      {"AFFN with exponent and PAC", 4, {"0 1.5E+01 -2+3-4"}, {15, -2, 3, -4}, 0, 0},
      {"SQZ digits and signs", 3, {"0 A234b5@"}, {1234, -25, 0}, 0, 0},
      {"DIF sums", 4, {"0 A1234J56j7%"}, {11234, 11390, 11373, 11373}, 0, 0},
      {"DUP of an SQZ value", 3, {"0 @U"}, {0, 0, 0}, 0, 0},
      {"DUP with following digits", 23, {"0 A2T3"}, std::vector<double>(23, 12), 0, 0},
      {"DUP of a DIF value", 4, {"0 A0JU"}, {10, 11, 12, 13}, 0, 0},
      {"Y check after a DIF line", 4, {"0 A0J", "1 A1J", "2 A2J", "3 A3"}, {10, 11, 12, 13}, 3, 0},
      {"a Y check that fails", 3, {"0 A0J", "1 A2J"}, {10, 11, 12}, 1, 1},
      {"no check after an SQZ line", 4, {"0 A0A1", "2 A2A3"}, {10, 11, 12, 13}, 0, 0},
      {"comments and blank lines", 2, {"$$ note", "", "0 A0 A1 $$ end"}, {10, 11}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each table is wrapped in a whole file, so the record checks pass and only the table decides
    // the result.
    jdx::Decoded d = jdx::decode(fileWith(c.npoints, c.table));
    EXPECT_TRUE(d.errors.empty()) << d.errors.front();
    EXPECT_EQ(d.y, c.y);
    EXPECT_EQ(d.yChecks, c.yChecks);
    EXPECT_EQ(d.yCheckFailures, c.yCheckFailures);
  }
}

TEST(JcampDecoder, FindsMalformedFiles) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The last 8 bytes are the END record and its CRLF. The NPOINTS case is written out in full
  // because fileWith always includes NPOINTS.
  const Case cases[] = {
      {"one ordinate too few", fileWith(3, {"0 A0J"})},
      {"one ordinate too many", fileWith(2, {"0 A0JJ"})},
      {"a character no form has", fileWith(2, {"0 A0#1"})},
      {"a DIF value first on a line", fileWith(2, {"0 J0J"})},
      {"no END record", fileWith(2, {"0 A0J"}).substr(0, fileWith(2, {"0 A0J"}).size() - 8)},
      {"no NPOINTS record", "##TITLE= t\r\n##JCAMP-DX= 5.01\r\n##FIRSTX= 0\r\n##LASTX= 1\r\n"
                            "##XFACTOR= 1\r\n##XYDATA= (X++(Y..Y))\r\n0 A0J\r\n##END=\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each file must give at least one error; which error is not checked.
    EXPECT_FALSE(jdx::decode(c.text).errors.empty());
  }
}

TEST(JcampDecoder, MeasuresTheAbscissaOfEachLine) {
  // FIRSTX 1000, LASTX 0, 11 points: DELTAX -100, so the line of point 5
  // begins at 1000 - 100 i: 600 for point 4; 470 is 0.3 of a point off 500.
  jdx::Decoded exact = jdx::decode(fileWith(11, {"1000 A0JJJJ", "600 A4JJJJJJ"}, 1000, 0));
  EXPECT_TRUE(exact.errors.empty()) << exact.errors.front();
  // The first line's points 10 to 14 end in a DIF, so the second line's A4 = 14 is a Y check and
  // that line starts at point 4.
  EXPECT_EQ(exact.lineIndex, (std::vector<long>{0, 4}));
  EXPECT_EQ(exact.yCheckFailures, 0);
  EXPECT_EQ(exact.worstXOffset, 0.0);
  jdx::Decoded off = jdx::decode(fileWith(11, {"1000 A0JJJJJ", "470 A5JJJJJ"}, 1000, 0));
  // Here six points 10 to 15 precede the second line, whose A5 = 15 checks point 5. Its abscissa
  // 470 against the expected 500 is the 0.3 offset.
  EXPECT_EQ(off.lineIndex, (std::vector<long>{0, 5}));
  EXPECT_NEAR(off.worstXOffset, 0.3, 1e-12);
}

}  // namespace
