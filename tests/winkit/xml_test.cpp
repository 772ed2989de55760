// Winkit's XML element lines: the exact text of every writer, the limits of a
// line, the search rules of the readers (literal tags, line by line, inside a
// byte range), their conversions, what is written read back, and the failed
// file operation told apart from a missing element.

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "support/document.h"
#include "support/faults.h"
#include "support/files.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

using namespace std::string_literals;

using qtest::Document;

// ---- writers ----------------------------------------------------------------------

TEST(XmlWrite, ExactLineOfEachWriter) {
  struct Case {
    const char* name;
    std::function<int(HANDLE)> write;
    std::string line;
  };
  const Case cases[] = {
      {"open tag", [](HANDLE f) { return XMLWriteOpenTag(f, "spectrum", 2); }, "  <spectrum>\r\n"},
      {"close tag", [](HANDLE f) { return XMLWriteCloseTag(f, "spectrum", 2); },
       "  </spectrum>\r\n"},
      {"open tag, no indent", [](HANDLE f) { return XMLWriteOpenTag(f, "real", 0); },
       "<real>\r\n"},
      {"string", [](HANDLE f) { return XMLWriteString(f, "abc def", "title", 1); },
       " <title>abc def</title>\r\n"},
      {"string, not escaped", [](HANDLE f) { return XMLWriteString(f, "a&b<c>", "t", 0); },
       "<t>a&b<c></t>\r\n"},
      {"empty string", [](HANDLE f) { return XMLWriteString(f, "", "filename", 0); },
       "<filename></filename>\r\n"},
      {"long", [](HANDLE f) { return XMLWriteLong(f, -5, "dim", 2); }, "  <dim>-5</dim>\r\n"},
      {"bool non-zero", [](HANDLE f) { return XMLWriteBool(f, 7, "fid", 0); },
       "<fid>1</fid>\r\n"},
      {"bool zero", [](HANDLE f) { return XMLWriteBool(f, 0, "fid", 0); }, "<fid>0</fid>\r\n"},
      {"float", [](HANDLE f) { return XMLWriteFloat(f, 0.5f, "sf", 0); },
       "<sf>0.500000</sf>\r\n"},
      {"float, negative and rounded to six decimals",
       [](HANDLE f) { return XMLWriteFloat(f, -1.0f / 3.0f, "f2", 3); },
       "   <f2>-0.333333</f2>\r\n"},
      {"float, fixed point for a large value",
       [](HANDLE f) { return XMLWriteFloat(f, 1.5e10f, "f1", 0); },
       "<f1>15000000512.000000</f1>\r\n"},
      {"attribute float",
       [](HANDLE f) { return XMLWriteAttribFloat(f, 1.25f, "point", "no=\"3\"", 4); },
       "    <point no=\"3\">1.250000</point>\r\n"},
      {"text as it is", [](HANDLE f) { return WriteString(f, "<?xml version=\"1.0\"?>"); },
       "<?xml version=\"1.0\"?>"},
  };
  for (const Case& c : cases) {
    Document doc;
    EXPECT_EQ(c.write(doc.get()), 0) << c.name;
    EXPECT_EQ(doc.bytes(), c.line) << c.name;
  }
}

TEST(XmlWrite, WritersAppendAtThePosition) {
  Document doc("<doc>\r\n");
  plat::ops().seekFile(doc.get(), 0, plat::Seek::End, nullptr);
  EXPECT_EQ(XMLWriteLong(doc.get(), 3, "si", 1), 0);
  EXPECT_EQ(XMLWriteCloseTag(doc.get(), "doc", 0), 0);
  EXPECT_EQ(doc.bytes(), "<doc>\r\n <si>3</si>\r\n</doc>\r\n");
}

TEST(XmlWrite, PaddSpaces) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  PaddSpaces(out, 0);
  EXPECT_STREQ(out, "");
  PaddSpaces(out, 5);
  EXPECT_STREQ(out, "     ");
}

// A line is written only when it fits its 260-byte buffer whole (259
// characters with CR LF); otherwise 47 and nothing is written.
TEST(XmlWrite, LineLimits) {
  const std::string tag250(250, 't');
  const std::string tag100(100, 't');
  struct Case {
    const char* name;
    std::function<int(HANDLE)> write;
    int result;
    std::size_t length;  // of the line written, when written
  };
  const Case cases[] = {
      {"open tag 250 at indent 4", [&](HANDLE f) { return XMLWriteOpenTag(f, tag250.c_str(), 4); },
       0, 258},
      {"open tag 250 at indent 5", [&](HANDLE f) { return XMLWriteOpenTag(f, tag250.c_str(), 5); },
       47, 0},
      {"close tag 250 at indent 4",
       [&](HANDLE f) { return XMLWriteCloseTag(f, tag250.c_str(), 4); }, 0, 259},
      {"close tag 250 at indent 5",
       [&](HANDLE f) { return XMLWriteCloseTag(f, tag250.c_str(), 5); }, 47, 0},
      {"indent beyond any line", [](HANDLE f) { return XMLWriteOpenTag(f, "a", UINT_MAX); }, 47,
       0},
      // indent + 2 x tag + value + 7 = 259
      {"string line of 259",
       [](HANDLE f) { return XMLWriteString(f, std::string(232, 'v').c_str(), "tag", 14); }, 0,
       259},
      {"string line of 260",
       [](HANDLE f) { return XMLWriteString(f, std::string(233, 'v').c_str(), "tag", 14); }, 47,
       0},
      // The tag is in the line twice: 100 + 100 + 7 + 60 = 267 characters,
      // although indent + tag + value is only 160.
      {"string whose tag fills the line twice",
       [&](HANDLE f) { return XMLWriteString(f, std::string(60, 'v').c_str(), tag100.c_str(), 0); },
       47, 0},
      {"long with a long tag",
       [&](HANDLE f) { return XMLWriteLong(f, 12345, tag250.c_str(), 0); }, 47, 0},
      {"attribute float beyond the line",
       [](HANDLE f) {
         return XMLWriteAttribFloat(f, 1.0f, "point", std::string(240, 'a').c_str(), 0);
       },
       47, 0},
      {"attribute float with the largest float",
       [](HANDLE f) { return XMLWriteAttribFloat(f, -FLT_MAX, "point", "no=\"9\"", 0); }, 0,
       14 + 47 + 8 + 2},
      {"unreadable tag", [](HANDLE f) { return XMLWriteOpenTag(f, nullptr, 0); }, 257, 0},
      {"unreadable value", [](HANDLE f) { return XMLWriteString(f, nullptr, "t", 0); }, 257, 0},
      {"unreadable attributes",
       [](HANDLE f) { return XMLWriteAttribFloat(f, 1.0f, "point", nullptr, 0); }, 257, 0},
  };
  for (const Case& c : cases) {
    Document doc;
    EXPECT_EQ(c.write(doc.get()), c.result) << c.name;
    EXPECT_EQ(doc.bytes().size(), c.length) << c.name;
  }
}

TEST(XmlWrite, FailedWriteIsDiskFull) {
  const std::function<int(HANDLE)> writers[] = {
      [](HANDLE f) { return WriteString(f, "abc"); },
      [](HANDLE f) { return XMLWriteOpenTag(f, "a", 0); },
      [](HANDLE f) { return XMLWriteCloseTag(f, "a", 0); },
      [](HANDLE f) { return XMLWriteString(f, "v", "a", 0); },
      [](HANDLE f) { return XMLWriteLong(f, 1, "a", 0); },
      [](HANDLE f) { return XMLWriteBool(f, 1, "a", 0); },
      [](HANDLE f) { return XMLWriteFloat(f, 1.0f, "a", 0); },
      [](HANDLE f) { return XMLWriteAttribFloat(f, 1.0f, "a", "no=\"0\"", 0); },
  };
  int i = 0;
  for (const auto& write : writers) {
    Document doc;
    qtest::FaultPlan plan(qtest::kFaultWrite, 1);
    EXPECT_EQ(write(doc.get()), 48) << "writer " << i;
    EXPECT_TRUE(plan.fired()) << "writer " << i;
    ++i;
  }
  // A handle that was not opened for writing.
  EXPECT_EQ(XMLWriteOpenTag(INVALID_HANDLE_VALUE, "a", 0), 48);
}

// ---- search rules ----------------------------------------------------------------------

TEST(XmlRead, OpenCloseTagRanges) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* tag;
    long start, limit;
    int found;
    long rangeStart, rangeEnd;  // when found
  };
  const std::string opts = "<options>\r\n</options>\r\n";
  const Case cases[] = {
      {"two lines", opts, "options", 0, 0, 1, 9, 21},
      {"one line", "  <a>text</a>\r\n", "a", 0, 0, 1, 5, 13},
      {"indented, later in the file", "<doc>\r\n  <b>\r\n  </b>\r\n</doc>\r\n", "b", 0, 0, 1, 12,
       20},
      {"from an offset after the first", "<b>\r\n</b>\r\n<b>\r\n</b>\r\n", "b", 1, 0, 1, 14, 20},
      {"the first of two", "<b>1</b>\r\n<b>2</b>\r\n", "b", 0, 0, 1, 3, 8},
      {"closing tag before the opening one on its line", "</x><x>\r\n</x>\r\n", "x", 0, 0, 1, 7,
       13},
      {"attribute in the opening tag", "<spectrum type=\"x\">\r\n</spectrum>\r\n", "spectrum",
       0, 0, 0, 0, 0},
      {"other case", "<Options>\r\n</Options>\r\n", "options", 0, 0, 0, 0, 0},
      {"missing", "<a>\r\n</a>\r\n", "b", 0, 0, 0, 0, 0},
      {"no closing tag", "<a>\r\n<b>1</b>\r\n", "a", 0, 0, 0, 0, 0},
      {"limit at the opening line's start", "<a>\r\n</a>\r\n<b>\r\n</b>\r\n", "b", 0, 11, 0, 0,
       0},
      {"limit inside the opening line", "<a>\r\n</a>\r\n<b>\r\n</b>\r\n", "b", 0, 12, 0, 0, 0},
      {"limit inside the closing line", "<a>\r\n</a>\r\n<b>\r\n</b>\r\n", "b", 0, 17, 1, 14,
       20},
      {"limit cuts the element", "<x>\r\n</x>\r\n", "x", 0, 5, 0, 0, 0},
      {"limit 0 searches to the end", "<a>\r\n</a>\r\n<b>\r\n</b>\r\n", "b", 0, 0, 1, 14, 20},
      {"negative limit searches to the end", "<a>\r\n</a>\r\n<b>\r\n</b>\r\n", "b", 0, -1, 1,
       14, 20},
      {"start beyond the end", opts, "options", 100, 0, 0, 0, 0},
      {"tag straddling two parts of a long line", std::string(257, ' ') + "<x></x>\r\n", "x",
       0, 0, 0, 0, 0},
      {"tag in the second part of a long line", std::string(300, ' ') + "<x></x>\r\n", "x", 0,
       0, 1, 303, 307},
  };
  for (const Case& c : cases) {
    Document doc(c.bytes);
    XmlTagRange range{};
    range.start = range.end = -7;
    std::strcpy(range.tag, c.tag);
    EXPECT_EQ(XMLGetOpenCloseTag(doc.get(), c.start, c.limit, &range), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(range.start, c.rangeStart) << c.name;
      EXPECT_EQ(range.end, c.rangeEnd) << c.name;
    } else {
      EXPECT_EQ(plat::lastError(), 0u) << c.name;
    }
  }
}

TEST(XmlRead, OpenCloseTagContinuesFromThePosition) {
  Document doc("<b>\r\n</b>\r\n<b>\r\n</b>\r\n");
  XmlTagRange range{};
  std::strcpy(range.tag, "b");
  ASSERT_EQ(XMLGetOpenCloseTag(doc.get(), 0, 0, &range), 1);
  EXPECT_EQ(range.end, 9);
  ASSERT_EQ(XMLGetOpenCloseTag(doc.get(), -1, 0, &range), 1);
  EXPECT_EQ(range.start, 14);
  EXPECT_EQ(range.end, 20);
  EXPECT_EQ(XMLGetOpenCloseTag(doc.get(), -1, 0, &range), 0);
  EXPECT_EQ(range.reserved, 0) << "the leading member is not touched";
}

TEST(XmlRead, ParameterSearch) {
  struct Case {
    const char* name;
    std::string bytes;
    long start;
    unsigned long limit;
    int found;
    long value;  // when found
  };
  const std::string two = "<a>1</a>\r\n<n>2</n>\r\n";  // the second line begins at 10
  const Case cases[] = {
      {"on the first line", "<n>42</n>\r\n", 0, 1000, 1, 42},
      {"indented, leading blanks skipped", "   <n>  -42</n>\r\n", 0, 1000, 1, -42},
      {"the first of two", "<n>1</n>\r\n<n>2</n>\r\n", 0, 1000, 1, 1},
      {"from a start after the first", "<n>1</n>\r\n<n>2</n>\r\n", 9, 1000, 1, 2},
      {"inside another element's text", "<title><n>3</n></title>\r\n<n>4</n>\r\n", 0, 1000, 1,
       3},
      {"limit 0: only the first line", two, 0, 0, 0, 0},
      {"limit at the second line's start", two, 0, 10, 0, 0},
      {"limit inside the second line", two, 0, 11, 1, 2},
      {"the first line is searched beyond the limit", two, 10, 5, 1, 2},
      {"no limit", two, 0, static_cast<unsigned long>(-1), 1, 2},
      {"missing", "<a>1</a>\r\n<b>2</b>\r\n", 0, 1000, 0, 0},
      {"other case", "<N>1</N>\r\n", 0, 1000, 0, 0},
      {"split over lines", "<n>\r\n5</n>\r\n", 0, 1000, 0, 0},
      {"start beyond the end", two, 500, 1000, 0, 0},
      {"text after the number", "<n>12abc</n>\r\n", 0, 1000, 1, 12},
      {"a real number", "<n>12.9</n>\r\n", 0, 1000, 1, 12},
      {"not a number", "<n>x</n>\r\n", 0, 1000, 0, 0},
      {"a sign alone", "<n>-</n>\r\n", 0, 1000, 0, 0},
      {"empty", "<n></n>\r\n", 0, 1000, 0, 0},
      {"beyond any long", "<n>99999999999999999999</n>\r\n", 0, 1000, 0, 0},
  };
  for (const Case& c : cases) {
    Document doc(c.bytes);
    long value = -777;
    EXPECT_EQ(XMLGetParameterLong(doc.get(), c.start, c.limit, &value, "n"), c.found) << c.name;
    EXPECT_EQ(value, c.found ? c.value : -777) << c.name;
    if (!c.found) {
      EXPECT_EQ(plat::lastError(), 0u) << c.name << ": missing, no failure";
    }
  }
}

TEST(XmlRead, IntAndBool) {
  struct Case {
    std::string text;
    int intFound, intValue;
    int boolFound;  // -1: as a long it depends on the width of long
    BOOL boolValue;
  };
  const Case cases[] = {
      {"5", 1, 5, 1, 1},
      {"0", 1, 0, 1, 0},
      {"-3", 1, -3, 1, 1},
      {"x", 0, 0, 0, 0},
      {"2147483647", 1, INT_MAX, 1, 1},
      {"2147483648", 0, 0, -1, 0},
      {"-2147483649", 0, 0, -1, 0},
      {"99999999999999999999", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Document doc("<mode>" + c.text + "</mode>\r\n");
    int i = -777;
    EXPECT_EQ(XMLGetParameterInt(doc.get(), 0, 100, &i, "mode"), c.intFound) << c.text;
    EXPECT_EQ(i, c.intFound ? c.intValue : -777) << c.text;
    if (c.boolFound < 0) continue;
    BOOL b = 77;
    EXPECT_EQ(XMLGetParameterBool(doc.get(), 0, 100, &b, "mode"), c.boolFound) << c.text;
    EXPECT_EQ(b, c.boolFound ? c.boolValue : 77) << c.text;
  }
}

TEST(XmlRead, FloatConversion) {
  struct Case {
    std::string text;
    int found;
    float value;
  };
  const Case cases[] = {
      {"0.500000", 1, 0.5f},
      {" -1.250000", 1, -1.25f},
      {"+2", 1, 2.0f},
      {".5", 1, 0.5f},
      {"1e3", 1, 1000.0f},
      {"1.5E-2x", 1, 0.015f},
      {"7e", 1, 7.0f},
      {"340282346638528859811704183484516925440.000000", 1, FLT_MAX},
      {"1e39", 0, 0},
      {"-1e39", 0, 0},
      {"nan", 0, 0},
      {"inf", 0, 0},
      {"-infinity", 0, 0},
      {".", 0, 0},
      {"", 0, 0},
      {"abc", 0, 0},
  };
  for (const Case& c : cases) {
    Document doc("<sf>" + c.text + "</sf>\r\n<point no=\"0\">" + c.text + "</point>\r\n");
    float v = -777.0f;
    EXPECT_EQ(XMLGetParameterFloat(doc.get(), 0, 100, &v, "sf"), c.found) << c.text;
    EXPECT_EQ(v, c.found ? c.value : -777.0f) << c.text;
    v = -777.0f;
    EXPECT_EQ(XMLGetParameterAttribFloat(doc.get(), 0, 1000, &v, "point", "no=\"0\"", TRUE),
              c.found)
        << c.text;
    EXPECT_EQ(v, c.found ? c.value : -777.0f) << c.text;
  }
}

TEST(XmlRead, Strings) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t size;
    int found;
    std::string value;  // when found
  };
  const Case cases[] = {
      {"on one line", "<title>abc</title>\r\n", 260, 1, "abc"},
      {"empty", "<title></title>\r\n", 260, 1, ""},
      {"blanks kept", "<title> a b </title>\r\n", 260, 1, " a b "},
      {"closing tag on the next line", "<title>abc\r\n</title>\r\n", 260, 0, ""},
      {"no closing tag", "<title>abc\r\n", 260, 0, ""},
      {"closing tag before the opening one", "</title><title>abc\r\n", 260, 0, ""},
      {"exactly fits", "<title>abc</title>\r\n", 4, 1, "abc"},
      {"one byte too long", "<title>abcd</title>\r\n", 4, 0, ""},
  };
  for (const Case& c : cases) {
    Document doc(c.bytes);
    char value[260];
    std::strcpy(value, "unchanged");
    EXPECT_EQ(XMLGetParameterString(doc.get(), 0, 1000, value, c.size, "title"), c.found)
        << c.name;
    EXPECT_EQ(std::string(value), c.found ? c.value : "unchanged") << c.name;
  }
}

TEST(XmlRead, AttributeRunFromThePosition) {
  Document doc(
      "<real>\r\n <point no=\"0\">1.000000</point>\r\n <point no=\"1\">2.000000</point>\r\n"
      " <point no=\"10\">3.000000</point>\r\n</real>\r\n<point no=\"2\">9.0</point>\r\n");
  XmlTagRange real{};
  std::strcpy(real.tag, "real");
  ASSERT_EQ(XMLGetOpenCloseTag(doc.get(), 0, 0, &real), 1);
  float v[3] = {-1, -1, -1};
  EXPECT_EQ(XMLGetParameterAttribFloat(doc.get(), real.start, static_cast<unsigned long>(real.end),
                                       &v[0], "point", "no=\"0\"", TRUE),
            1);
  EXPECT_EQ(XMLGetParameterAttribFloat(doc.get(), 0, static_cast<unsigned long>(real.end), &v[1],
                                       "point", "no=\"1\"", FALSE),
            1);
  // no="10" is another attribute text; the search ends with the element.
  EXPECT_EQ(XMLGetParameterAttribFloat(doc.get(), 0, static_cast<unsigned long>(real.end), &v[2],
                                       "point", "no=\"2\"", FALSE),
            0);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 2.0f);
  EXPECT_EQ(v[2], -1.0f);
}

TEST(XmlRead, UnusableArguments) {
  Document doc("<n>1</n>\r\n");
  long v = 5;
  EXPECT_EQ(XMLGetParameterLong(doc.get(), 0, 100, nullptr, "n"), 0);
  EXPECT_EQ(XMLGetParameterLong(doc.get(), 0, 100, &v, nullptr), 0);
  EXPECT_EQ(XMLGetParameterLong(doc.get(), 0, 100, &v, std::string(300, 'n').c_str()), 0);
  EXPECT_EQ(XMLGetParameterLong(doc.get(), -1, 100, &v, "n"), 0) << "a start before the file";
  EXPECT_EQ(XMLGetParameterLong(INVALID_HANDLE_VALUE, 0, 100, &v, "n"), 0);
  char s[8] = "x";
  EXPECT_EQ(XMLGetParameterString(doc.get(), 0, 100, s, 0, "n"), 0);
  EXPECT_EQ(XMLGetOpenCloseTag(doc.get(), 0, 0, nullptr), 0);
  XmlTagRange unterminated;
  std::memset(&unterminated, 'n', sizeof unterminated);
  EXPECT_EQ(XMLGetOpenCloseTag(doc.get(), 0, 0, &unterminated), 0);
  EXPECT_EQ(v, 5);
  EXPECT_STREQ(s, "x");
}

// A read that fails is not a missing element: the last error says which.
TEST(XmlRead, FailedReadIsToldFromAMissingElement) {
  Document doc("<a>1</a>\r\n<n>2</n>\r\n");
  for (unsigned kind : {qtest::kFaultRead, qtest::kFaultSeek, qtest::kFaultSize}) {
    for (int n = 1;; ++n) {
      long v = -777;
      int found = 0;
      DWORD error = 0;
      bool fired = false;
      {
        qtest::FaultPlan plan(kind, n);
        found = XMLGetParameterLong(doc.get(), 0, 1000, &v, "n");
        error = plat::lastError();
        fired = plan.fired();
      }
      if (!fired) {
        EXPECT_EQ(found, 1);
        break;
      }
      EXPECT_EQ(found, 0) << "kind " << kind << ", failure " << n;
      EXPECT_NE(error, 0u) << "kind " << kind << ", failure " << n;
      EXPECT_EQ(v, -777);
    }
  }
  long v = 0;
  EXPECT_EQ(XMLGetParameterLong(doc.get(), 0, 1000, &v, "m"), 0);
  EXPECT_EQ(plat::lastError(), 0u);
}

// ---- what is written is read back ----------------------------------------------------

TEST(XmlRoundTrip, NumbersAtTheirFormatsPrecisionAndStrings) {
  const float floats[] = {0.0f,     0.5f,  -1.25f,  1.0f / 3.0f, -2.0f / 3.0f, 1e-7f,
                          -4e-7f,   6e-7f, 12345.678f, 400.13f, 1.5e10f, FLT_MAX,
                          -FLT_MAX, 1e-30f};
  const long longs[] = {0, 1, -5, 2147483647, LONG_MIN, LONG_MAX};
  const std::string strings[] = {"", "abc", " blanks around ", "C:\\data\\1r", "a&b<c>\"'",
                                 std::string(230, 'x')};
  Document doc;
  HANDLE f = doc.get();
  ASSERT_EQ(XMLWriteOpenTag(f, "doc", 0), 0);
  for (float x : floats) ASSERT_EQ(XMLWriteFloat(f, x, "x", 2), 0) << x;
  for (long x : longs) ASSERT_EQ(XMLWriteLong(f, x, "l", 2), 0) << x;
  for (const std::string& s : strings) ASSERT_EQ(XMLWriteString(f, s.c_str(), "s", 2), 0) << s;
  int i = 0;
  for (float x : floats) {
    std::string attributes = "no=\"" + std::to_string(i++) + "\"";
    ASSERT_EQ(XMLWriteAttribFloat(f, x, "point", attributes.c_str(), 3), 0);
  }
  ASSERT_EQ(XMLWriteCloseTag(f, "doc", 0), 0);

  XmlTagRange range{};
  std::strcpy(range.tag, "doc");
  ASSERT_EQ(XMLGetOpenCloseTag(f, 0, 0, &range), 1);
  EXPECT_EQ(range.start, 5);
  EXPECT_EQ(static_cast<std::size_t>(range.end), doc.bytes().size() - 2);
  auto limit = static_cast<unsigned long>(range.end);

  // Each value is read as the first of its tag after the previous one's line.
  std::int64_t from = range.start;
  auto next = [&] {
    std::int64_t p = doc.position();
    from = p;
  };
  for (float x : floats) {
    float v = 0;
    ASSERT_EQ(XMLGetParameterFloat(f, static_cast<long>(from), limit, &v, "x"), 1) << x;
    // "%f" keeps six decimals: the value within half of the last one (and
    // the float's own rounding).
    EXPECT_LE(std::fabs(v - x), 0.5e-6 + std::fabs(x) * FLT_EPSILON) << x;
    next();
  }
  for (long x : longs) {
    long v = 0;
    ASSERT_EQ(XMLGetParameterLong(f, static_cast<long>(from), limit, &v, "l"), 1) << x;
    EXPECT_EQ(v, x);
    next();
  }
  for (const std::string& s : strings) {
    char v[260] = "";
    ASSERT_EQ(XMLGetParameterString(f, static_cast<long>(from), limit, v, sizeof v, "s"), 1) << s;
    EXPECT_EQ(std::string(v), s);
    next();
  }
  i = 0;
  for (float x : floats) {
    std::string attributes = "no=\"" + std::to_string(i) + "\"";
    float v = 0;
    ASSERT_EQ(XMLGetParameterAttribFloat(f, static_cast<long>(from), limit, &v, "point",
                                         attributes.c_str(), i == 0),
              1)
        << x;
    EXPECT_LE(std::fabs(v - x), 0.5e-6 + std::fabs(x) * FLT_EPSILON) << x;
    ++i;
  }
}

}  // namespace
