// The whole matrix of 2D processed TopSpin data: submatrices put back into
// rows, byte orders, word types and the scale factor, the input it refuses,
// and the real COSY of ../shared/testdata/bruker.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/generators.h"
#include "datafiles/specinfo.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "winutil/platform/platform.h"

namespace {

using Pars = gen::topspin::Pars;
using gen::topspin::par;
using gen::topspin::with;

std::string word32(std::uint32_t u, bool bigEndian) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[bigEndian ? 3 - i : i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return b;
}

std::string word64(double d, bool bigEndian) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  std::string b(8, '\0');
  for (int i = 0; i < 8; ++i) b[bigEndian ? 7 - i : i] = static_cast<char>((u >> (8 * i)) & 0xFF);
  return b;
}

// How the words of the test files are written.
enum class Words { Int32, Int32Big, Float32, Float64, Float64Big };

std::string encode(double v, Words w) {
  switch (w) {
    case Words::Int32: return word32(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)), false);
    case Words::Int32Big: return word32(static_cast<std::uint32_t>(static_cast<std::int32_t>(v)), true);
    case Words::Float32: {
      float f = static_cast<float>(v);
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      return word32(u, false);
    }
    case Words::Float64: return word64(v, false);
    case Words::Float64Big: return word64(v, true);
  }
  return {};
}

// The value of the matrix at (row, column): row * 1000 + column.
double cell(long row, long col) { return static_cast<double>(row * 1000 + col); }

// A 2rr file of rows x cols values in submatrices of xrows x xcols, the
// blocks of columns running fastest, each block row by row.
std::string blocked(long rows, long cols, long xrows, long xcols, Words w) {
  std::string out;
  for (long br = 0; br < rows / xrows; ++br)
    for (long bc = 0; bc < cols / xcols; ++bc)
      for (long r = 0; r < xrows; ++r)
        for (long c = 0; c < xcols; ++c) out += encode(cell(br * xrows + r, bc * xcols + c), w);
  return out;
}

struct Tree {
  Pars acqus = {{"SFO1", "400.13"}, {"SW_h", "8000"}, {"TD", "64"}, {"AQ_mod", "3"}, {"NUC1", "<1H>"}};
  Pars acqu2s = {{"SFO1", "400.13"}, {"SW_h", "6000"}, {"TD", "16"}};
  Pars procs = {{"OFFSET", "10"}, {"SI", "8"}, {"XDIM", "4"}, {"BYTORDP", "0"}, {"NC_proc", "0"}};
  Pars proc2s = {{"OFFSET", "9"}, {"SI", "6"}, {"XDIM", "2"}, {"BYTORDP", "0"}, {"NC_proc", "0"}};
  std::string data;         // the 2rr
  std::string name = "2rr";

  // Writes the tree below `root`; the path of the data file.
  std::string write(const std::string& root) const {
    const char s = root.find('/') != std::string::npos ? '/' : '\\';
    const std::string exp = root + s + "1", pdata = exp + s + "pdata", proc = pdata + s + "1";
    for (const std::string& d : {exp, pdata, proc}) qtest::realOps().createDirectory(d.c_str());
    qtest::writeBytes(exp + s + "acqus", par(acqus));
    qtest::writeBytes(exp + s + "acqu2s", par(acqu2s));
    qtest::writeBytes(proc + s + "procs", par(procs));
    qtest::writeBytes(proc + s + "proc2s", par(proc2s));
    qtest::writeBytes(proc + s + name, data);
    return proc + s + name;
  }
};

// Reads the parameters and the matrix: the status of the matrix reader.
int readMatrix(const std::string& path, SPECINFO* info, std::vector<float>* m, long extra = 0) {
  int status = NMRGetParXWinNMR(path.c_str(), info);
  if (status != 0) return -status;
  long n = info->GetSI(1) * info->GetSI(2) + extra;
  m->assign(static_cast<std::size_t>(n > 0 ? n : 1), -7.0f);
  return NMRReadXWinNMRMatrix(path.c_str(), info, m->data(), n);
}

TEST(XWinNMRMatrix, SubmatricesBackIntoRows) {
  struct Case {
    const char* name;
    long rows, cols, xrows, xcols;  // SI and XDIM of proc2s and procs
    Words words;
    const char* bytord;
    const char* dtypp;
    const char* ncproc;
    float scale;
  };
  const Case cases[] = {
      {"2 x 2 blocks of 3 x 4, little-endian", 6, 8, 3, 4, Words::Int32, "0", "0", "0", 1},
      {"3 x 2 blocks of 2 x 4, big-endian", 6, 8, 2, 4, Words::Int32Big, "1", "0", "0", 1},
      {"one block per row (XDIM 1 of the rows)", 4, 8, 1, 8, Words::Int32, "0", "0", "0", 1},
      {"a single block", 6, 8, 6, 8, Words::Int32, "0", "0", "0", 1},
      {"columns in blocks of 1", 2, 4, 2, 1, Words::Int32, "0", "0", "0", 1},
      {"NC_proc 3 scales by 8", 6, 8, 3, 4, Words::Int32, "0", "0", "3", 8},
      {"NC_proc -2 scales by 1/4", 6, 8, 2, 2, Words::Int32Big, "1", "0", "-2", 0.25f},
      {"64-bit floats, little-endian", 6, 8, 3, 4, Words::Float64, "0", "2", "0", 1},
      {"64-bit floats, big-endian, NC_proc 1", 6, 8, 3, 2, Words::Float64Big, "1", "2", "1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    Tree t;
    t.procs = with(t.procs, {{"SI", std::to_string(c.cols)}, {"XDIM", std::to_string(c.xcols)},
                             {"BYTORDP", c.bytord}, {"DTYPP", c.dtypp}, {"NC_proc", c.ncproc}});
    t.proc2s = with(t.proc2s, {{"SI", std::to_string(c.rows)}, {"XDIM", std::to_string(c.xrows)},
                               {"BYTORDP", c.bytord}, {"NC_proc", c.ncproc}});
    t.data = blocked(c.rows, c.cols, c.xrows, c.xcols, c.words);
    SPECINFO info;
    std::vector<float> m;
    ASSERT_EQ(readMatrix(t.write(tmp.path()), &info, &m, 3), 0);
    ASSERT_EQ(m.size(), static_cast<std::size_t>(c.rows * c.cols + 3));
    for (long r = 0; r < c.rows; ++r)
      for (long col = 0; col < c.cols; ++col)
        ASSERT_EQ(m[static_cast<std::size_t>(r * c.cols + col)], static_cast<float>(cell(r, col)) * c.scale)
            << "row " << r << " column " << col;
    // Nothing beyond the matrix is written.
    EXPECT_EQ(m[m.size() - 1], -7.0f);
    // The limits of both axes travel in the record: the first column at
    // OFFSET of procs, the first row at OFFSET of proc2s.
    EXPECT_NEAR(info.GetF1(1) / info.GetSF(1), 10.0, 1e-4);
    EXPECT_NEAR(info.GetF1(2) / info.GetSF(2), 9.0, 1e-4);
  }
}

// The one-row reader keeps reading the first SI(1) values of the file as
// they lie, submatrices or not.
TEST(XWinNMRMatrix, OneRowReaderUnchanged) {
  qtest::TempDir tmp;
  Tree t;
  t.data = blocked(6, 8, 2, 4, Words::Int32);
  std::string path = t.write(tmp.path());
  SPECINFO info;
  ASSERT_EQ(NMRGetParXWinNMR(path.c_str(), &info), 0);
  std::vector<float> row(8);
  ASSERT_EQ(NMRReadXWinNMR(path.c_str(), &info, row.data(), nullptr), 0);
  // First block: rows 0 and 1, columns 0 to 3.
  EXPECT_EQ(row, (std::vector<float>{0, 1, 2, 3, 1000, 1001, 1002, 1003}));
}

TEST(XWinNMRMatrix, RefusesWhatItCannotRead) {
  struct Case {
    const char* name;
    Pars procs, proc2s;  // changes
    long cut;            // bytes taken off the file
    long short_;         // floats fewer than the matrix in the buffer
    int status;
  };
  const Case cases[] = {
      {"XDIM that does not divide SI", {{"XDIM", "3"}}, {}, 0, 0, 1152},
      {"XDIM of the rows that does not divide SI", {}, {{"XDIM", "4"}}, 0, 0, 1152},
      {"XDIM 0", {{"XDIM", "0"}}, {}, 0, 0, 1152},
      {"XDIM 0 of the rows", {}, {{"XDIM", "0"}}, 0, 0, 1152},
      {"XDIM larger than SI", {{"XDIM", "16"}}, {}, 0, 0, 1152},
      {"file one word short", {}, {}, 4, 0, 118},
      {"file one byte short", {}, {}, 1, 0, 118},
      {"buffer one float short", {}, {}, 0, 1, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qtest::TempDir tmp;
    Tree t;
    t.procs = with(t.procs, c.procs);
    t.proc2s = with(t.proc2s, c.proc2s);
    t.data = blocked(6, 8, 2, 4, Words::Int32);
    t.data.resize(t.data.size() - static_cast<std::size_t>(c.cut));
    std::string path = t.write(tmp.path());
    SPECINFO info;
    ASSERT_EQ(NMRGetParXWinNMR(path.c_str(), &info), 0);
    std::vector<float> m(48, -7.0f);
    EXPECT_EQ(NMRReadXWinNMRMatrix(path.c_str(), &info, m.data(), 48 - c.short_), c.status);
  }
}

TEST(XWinNMRMatrix, RefusesSizesBeyondTheLimit) {
  // SI values whose product overflows 32 bits, or lies just above 2^28.
  const std::pair<const char*, const char*> sizes[] = {
      {"65536", "65536"}, {"2147483647", "2147483647"}, {"16384", "16385"}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::string(s.first) + " x " + s.second);
    qtest::TempDir tmp;
    Tree t;
    t.procs = with(t.procs, {{"SI", s.first}, {"XDIM", "1"}});
    t.proc2s = with(t.proc2s, {{"SI", s.second}, {"XDIM", "1"}});
    t.data = blocked(6, 8, 2, 4, Words::Int32);
    std::string path = t.write(tmp.path());
    SPECINFO info;
    int par = NMRGetParXWinNMR(path.c_str(), &info);
    if (par != 0) continue;  // the parameter reader already refused the claim
    std::vector<float> m(48);
    EXPECT_EQ(NMRReadXWinNMRMatrix(path.c_str(), &info, m.data(), 48), 115);
  }
  // The same record handed over directly, as a caller might fill it.
  SPECINFO info;
  info.SetDimension(2);
  info.SetDataFormat(DF_2D | DF_SPECTRUM | DF_RR);
  info.SetSI(65536, 1);
  info.SetSI(65536, 2);
  info.GetDimensionAddress(1)->SetXDIM(1024);
  info.GetDimensionAddress(2)->SetXDIM(1024);
  float one = 0;
  EXPECT_EQ(NMRReadXWinNMRMatrix("2rr", &info, &one, 1), 115);
}

TEST(XWinNMRMatrix, RefusesOneDimensionalAndTimeDomainData) {
  qtest::TempDir tmp;
  const char s = tmp.path().find('/') != std::string::npos ? '/' : '\\';
  const std::string exp = tmp.path() + s, proc = exp + "pdata" + s + "1" + s;
  qtest::realOps().createDirectory((exp + "pdata").c_str());
  qtest::realOps().createDirectory((exp + "pdata" + s + "1").c_str());
  Tree t;
  qtest::writeBytes(exp + "acqus", par(t.acqus));
  qtest::writeBytes(exp + "acqu2s", par(t.acqu2s));
  qtest::writeBytes(proc + "procs", par(t.procs));
  qtest::writeBytes(proc + "proc2s", par(t.proc2s));
  std::string words;
  for (int i = 0; i < 64; ++i) words += word32(static_cast<std::uint32_t>(i), false);
  qtest::writeBytes(proc + "1r", words);
  qtest::writeBytes(exp + "fid", words);
  qtest::writeBytes(exp + "ser", words + words);
  for (const std::string& path : {proc + "1r", exp + "fid", exp + "ser"}) {
    SCOPED_TRACE(path);
    SPECINFO info;
    ASSERT_EQ(NMRGetParXWinNMR(path.c_str(), &info), 0);
    std::vector<float> m(4096);
    EXPECT_EQ(NMRReadXWinNMRMatrix(path.c_str(), &info, m.data(), 4096), 1151);
  }
  // Through the dispatcher the failure is shown once, and it gives 0.
  SPECINFO info;
  info.SetFormat(FF_XWINNMR);
  std::string path = proc + "1r";
  ASSERT_EQ(NMRGetParXWinNMR(path.c_str(), &info), 0);
  std::vector<float> m(64);
  qtest::UiCapture ui;
  EXPECT_EQ(NMRReadMatrix(path.c_str(), &info, m.data(), 64), 0);
  EXPECT_NE(ui.only().text.find("Not a two-dimensional spectrum"), std::string::npos) << ui.only().text;
}

// The COSY of caryophyllene: 1024 x 1024 points in submatrices of 128 rows
// of 1024. Put back together, it is symmetric about its diagonal (a COSY
// shows each coupling on both sides), and its largest value lies on the
// diagonal. Submatrices taken the wrong way round (1024 rows of 128) would
// scramble it.
TEST(XWinNMRMatrix, RealCosyIsSymmetricAboutItsDiagonal) {
  std::string data;
  QTEST_REQUIRE_TESTDATA(data);
  std::string path = data + "/bruker/npm-nmredata-data-test-caryophyllene/13/pdata/1/2rr";
  SPECINFO info;
  std::vector<float> m;
  ASSERT_EQ(readMatrix(path, &info, &m), 0);
  const long n = 1024;
  ASSERT_EQ(info.GetSI(1), n);
  ASSERT_EQ(info.GetSI(2), n);
  ASSERT_EQ(info.GetXDIM(2), 128);
  auto at = [&](long r, long c) { return m[static_cast<std::size_t>(r * n + c)]; };

  // Both axes cover the same ppm range, so point (r, c) mirrors (c, r).
  float top = 0;
  long topRow = 0, topCol = 0;
  for (long r = 0; r < n; ++r)
    for (long c = 0; c < n; ++c)
      if (at(r, c) > top) top = at(r, c), topRow = r, topCol = c;
  EXPECT_LE(std::abs(topRow - topCol), 2) << "largest value at " << topRow << ", " << topCol;
  // Symmetric within a tenth of the largest value wherever there is signal,
  // and much closer on the whole.
  double diff = 0, sum = 0;
  long strong = 0, matched = 0;
  for (long r = 0; r < n; ++r)
    for (long c = 0; c < r; ++c) {
      diff += std::fabs(at(r, c) - at(c, r));
      sum += std::fabs(at(r, c)) + std::fabs(at(c, r));
      if (at(r, c) > 0.2f * top) {
        ++strong;
        float mirrored = std::max({at(c, r), c > 0 ? at(c - 1, r) : 0.0f, c + 1 < n ? at(c + 1, r) : 0.0f,
                                   r > 0 ? at(c, r - 1) : 0.0f, r + 1 < n ? at(c, r + 1) : 0.0f});
        if (mirrored > 0.1f * top) ++matched;
      }
    }
  EXPECT_LT(diff, 0.5 * sum);
  ASSERT_GT(strong, 0);
  EXPECT_GE(matched, strong * 9 / 10) << matched << " of " << strong;
}

}  // namespace
