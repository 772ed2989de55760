// The Spinsight reader (a directory of "data", "acq" and "proc") and the
// reserved VNMR format. No public Spinsight data set exists: the
// directories are built by the generators from the format's layout.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "datafiles/generators.h"
#include "datafiles/specinfo.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/module_names.h"

namespace {

using gen::KeyValues;

// Returns line i of a captured box, or an empty string past its last line, so a box with too few
// lines fails the comparison instead of indexing out of range.
std::string line(const qtest::Box& box, std::size_t i) {
  std::vector<std::string> l = box.lines();
  return i < l.size() ? l[i] : std::string();
}

// Fixture for one Spinsight directory in a fresh temporary folder. The UI capture collects every
// box the reader shows, and info holds the record of the last parse.
class SpinsightReader : public ::testing::Test {
 protected:
  // The readers are handed the path of the "data" file; other tests show that naming "acq" or
  // "proc" reaches the same directory.
  std::string data() const { return dir.file("data"); }
  // Writes all three files together: "acq" and "proc" from key/value lists, and "data" from the
  // given raw bytes.
  void write(const KeyValues& acq, const KeyValues& proc, const std::string& words) const {
    gen::writeSpinsight(dir.path(), acq, proc, words);
  }
  // Pairs the parameter sets with eight big-endian integers, enough for four complex points (four
  // real words, then four imaginary words). It resets info first so that no field survives from an
  // earlier case, and it returns the reader's status.
  int parameters(const KeyValues& acq, const KeyValues& proc) {
    write(acq, proc, gen::intsBE({1, 2, 3, 4, 5, 6, 7, 8}));
    info = SPECINFO();
    return NMRGetParSpinsight(data().c_str(), &info);
  }
  qtest::TempDir dir;
  qtest::UiCapture ui;
  SPECINFO info;
};

TEST_F(SpinsightReader, RecognisesTheDirectoryByItsThreeFiles) {
  // Each case lists the files it writes and the name it hands to the test. The expected result is
  // 1 only when all three files are present.
  struct Case {
    const char* name;
    std::vector<std::string> files;
    const char* path;
    int expected;
  } cases[] = {
      {"all three", {"data", "acq", "proc"}, "data", 1},
      {"named by another file", {"data", "acq", "proc"}, "acq", 1},
      {"names in upper case on disk", {"DATA", "Acq", "PROC"}, "data", 1},
      {"no data", {"acq", "proc"}, "data", 0},
      {"no acq", {"data", "proc"}, "data", 0},
      {"no proc", {"data", "acq"}, "data", 0},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case, so one case's files cannot complete another's.
    qtest::TempDir d;
    // Every file gets the same one-line body: only which names exist decides the result.
    for (const auto& f : c.files) qtest::writeBytes(d.file(f), "x=1\n");
    EXPECT_EQ(NMRIsSpinsight(d.file(c.path).c_str()), c.expected) << c.name;
  }
  // Neither a match nor a miss shows a box. Only the null path below is reported, with context 256
  // and reason 257.
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_EQ(NMRIsSpinsight(nullptr), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(line(ui.boxes()[0], 0), "Error: 256 - Code: 257");
}

TEST_F(SpinsightReader, FidParameters) {
  // The proc set gives four points of integer FID data, with its marker at 0 ppm on the observe
  // frequency of 100.6 MHz. Status 0 means the parse succeeded.
  ASSERT_EQ(parameters(gen::spinsightAcq(100.6, 50.0), gen::spinsightProc(4, 0, 0, 100.6, 0.0, 1)), 0);
  EXPECT_EQ(info.GetDimension(), 1u);
  // Only the low 15 bits of the format are compared.
  EXPECT_EQ(info.GetDataFormat() & 0x7FFFu, 0x15u);  // FID, complex, 1D
  EXPECT_EQ(info.GetAQMode(1), 1u);
  EXPECT_EQ(info.GetSI(1), 4);
  EXPECT_EQ(info.GetTD(1), 4);
  // The marker at 0 ppm on the observe frequency: a symmetric axis.
  EXPECT_FLOAT_EQ(info.GetSF(1), 100.6f);
  // An acquisition width of 50 gives ±25000 Hz. In the same way, 20 gives ±10000 Hz in
  // ReferenceAndDomain: half of width × 1000 on each side of the observe frequency.
  EXPECT_FLOAT_EQ(info.GetF1(1), 25000.0f);
  EXPECT_FLOAT_EQ(info.GetF2(1), -25000.0f);
  // Nothing in these files names a nucleus, so the record keeps 0.
  EXPECT_EQ(info.GetNucleus(1), 0);
}

TEST_F(SpinsightReader, ReferenceAndDomain) {
  struct Case {
    const char* name;
    KeyValues acq, proc;
    unsigned format, mode;
    double sf, f1, f2;
  } cases[] = {
      {"spectrum of floats", gen::spinsightAcq(), gen::spinsightProc(4, 1, 1), 0x16, 0xC1, 100.6, 25000,
       -25000},
      {"spectrum of integers", gen::spinsightAcq(), gen::spinsightProc(4, 1, 0), 0x16, 0x81, 100.6, 25000,
       -25000},
      {"FID of floats", gen::spinsightAcq(), gen::spinsightProc(4, 0, 1), 0x15, 0x41, 100.6, 25000,
       -25000},
      // Marker 10 ppm at 400.004 MHz: SF = 400.004 / (1 + 1e-5), the axis
      // shifted by (sf - SF) x 1e6 Hz.
      {"marker in ppm", gen::spinsightAcq(400.0, 20.0), gen::spinsightProc(4, 1, 0, 400.004, 10.0, 1),
       0x16, 0x81, 400.004 / 1.00001, (400.0 - 400.004 / 1.00001) * 1e6 + 10000,
       (400.0 - 400.004 / 1.00001) * 1e6 - 10000},
      {"marker in other units", gen::spinsightAcq(400.0, 20.0),
       gen::spinsightProc(4, 1, 0, 400.004, 10.0, 0), 0x16, 0x81, 400.0, 10000, -10000},
  };
  // The mode column shows two bits. 0x80 appears with spectra and 0x40 with float data: a spectrum
  // of floats gives 0xC1, a spectrum of integers 0x81 and an FID of floats 0x41. An FID of
  // integers gives 1 in FidParameters.
  for (const auto& c : cases) {
    // parameters() rebuilds the whole directory and resets info, so each case starts from nothing.
    ASSERT_EQ(parameters(c.acq, c.proc), 0) << c.name;
    EXPECT_EQ(info.GetDataFormat() & 0x7FFFu, c.format) << c.name;
    EXPECT_EQ(info.GetAQMode(1), c.mode) << c.name;
    // For "marker in ppm", 400.004 / 1.00001 is exactly 400.0. The shift term (400.0 − SF) × 1e6
    // is therefore 0 and the limits are ±10000, the same as the case in other units. There the
    // marker is not used and SF is the acquisition's 400.0.
    EXPECT_NEAR(info.GetSF(1), c.sf, 1e-4) << c.name;
    EXPECT_NEAR(info.GetF1(1), c.f1, 0.05) << c.name;
    EXPECT_NEAR(info.GetF2(1), c.f2, 0.05) << c.name;
  }
}

TEST_F(SpinsightReader, ObserveChannelSelectsItsFrequency) {
  // ch1 set to 2 makes sf2 the observe frequency, so 75.5 must come out as SF rather than sf1's
  // value.
  KeyValues acq = gen::with(gen::with(gen::spinsightAcq(), "ch1", "2"), "sf2", "75.5");
  ASSERT_EQ(parameters(acq, gen::spinsightProc(4, 0, 0, 75.5, 0, 1)), 0);
  EXPECT_FLOAT_EQ(info.GetSF(1), 75.5f);
  // Without sf2 the status is 117, the same as a missing sf1: the selected channel's key is the
  // one that is required.
  EXPECT_EQ(parameters(gen::without(acq, "sf2"), gen::spinsightProc()), 117);
}

TEST_F(SpinsightReader, ParameterStatuses) {
  // Each case below starts from the complete sets and changes one thing.
  KeyValues acq = gen::spinsightAcq(), proc = gen::spinsightProc();
  struct Case {
    const char* name;
    KeyValues acq, proc;
    int status;
  } cases[] = {
      {"no ch1", gen::without(acq, "ch1"), proc, 120},
      {"no sf1", gen::without(acq, "sf1"), proc, 117},
      {"infinite sf1", gen::with(acq, "sf1", "1e999"), proc, 117},
      {"sf1 0", gen::with(acq, "sf1", "0"), proc, 117},
      {"no sw", gen::without(acq, "sw"), proc, 116},
      {"sw 0", gen::with(acq, "sw", "0"), proc, 116},
      {"key must start the line", gen::with(gen::without(acq, "sw"), "sweep", "50"), proc, 116},
      {"no datatype", acq, gen::without(proc, "datatype"), 122},
      {"no domain1", acq, gen::without(proc, "domain1"), 123},
      {"no current_size1", acq, gen::without(proc, "current_size1"), 124},
      {"no rmp1", acq, gen::without(proc, "rmp1"), 125},
      {"no rmv1", acq, gen::without(proc, "rmv1"), 125},
      {"no rmvunits1", acq, gen::without(proc, "rmvunits1"), 125},
      {"current_size1 0", acq, gen::with(proc, "current_size1", "0"), 115},
      {"marker giving no frequency", acq, gen::with(proc, "rmv1", "-1e6"), 117},
  };
  // Each missing key has its own status, except rmp1, rmv1 and rmvunits1, which share 125. A zero
  // or infinite sf1 and a marker of -1e6 ppm all give 117. A sw of 0 gives 116, like a missing sw.
  // A "sweep" entry does not stand in for the removed sw key.
  for (const auto& c : cases) EXPECT_EQ(parameters(c.acq, c.proc), c.status) << c.name;
  // None of these failures shows a box; the status is the only report.
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(SpinsightReader, EmptyParameterFilesHaveNoKeys) {
  write({}, gen::spinsightProc(), gen::intsBE({1}));
  // An empty "acq" gives 120, the same status as a missing ch1.
  EXPECT_EQ(NMRGetParSpinsight(data().c_str(), &info), 120);
  write(gen::spinsightAcq(), {}, gen::intsBE({1}));
  // An empty "proc" gives 122, the same status as a missing datatype.
  EXPECT_EQ(NMRGetParSpinsight(data().c_str(), &info), 122);
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(SpinsightReader, ReportsTheParameterFileItCannotHave) {
  struct Case {
    const char* name;
    const char* remove;
    unsigned faults;
    int status, context, reason;
    const char* contextText;
  } cases[] = {
      {"no acq", "acq", 0, 114, 5, 4098, "Cannot open AQS parameter file!"},
      {"no proc", "proc", 0, 114, 121, 4098, "Error opening PROC file!"},
      {"no memory for acq", nullptr, qtest::kFaultMemory, 258, 5, 258, "Cannot open AQS parameter file!"},
  };
  for (const auto& c : cases) {
    write(gen::spinsightAcq(), gen::spinsightProc(), gen::intsBE({1}));
    // Deletes the file after the whole directory has been written, so only the named file is
    // missing.
    if (c.remove) plat::ops().deleteFile(dir.file(c.remove).c_str());
    // Clears earlier boxes so that exactly this case's box is counted.
    ui.clear();
    {
      // Cases without a fault get a plan of 0, the same plan the sweeps below use as a recording
      // run. With kFaultMemory and 1, the plan targets the first memory request.
      qtest::FaultPlan plan(c.faults, c.faults ? 1 : 0);
      EXPECT_EQ(NMRGetParSpinsight(data().c_str(), &info), c.status) << c.name;
    }
    ASSERT_EQ(ui.boxes().size(), 1u) << c.name;
    const qtest::Box& box = ui.boxes()[0];
    EXPECT_EQ(box.caption, qtest::moduleName(ConveraModule())) << c.name;
    EXPECT_EQ(line(box, 0),
              "Error: " + std::to_string(c.context) + " - Code: " + std::to_string(c.reason))
        << c.name;
    EXPECT_EQ(line(box, 1), c.contextText) << c.name;
    // Only the memory case's box has a third line to compare.
    if (c.reason == 258) {
      EXPECT_EQ(line(box, 2), "Cannot allocate memory!") << c.name;
    }
  }
  // A refused call is not answered with success.
  ui.clear();
  // A null path and a null record are both refused with 257, not 0, and each shows one box.
  EXPECT_EQ(NMRGetParSpinsight(nullptr, &info), 257);
  EXPECT_EQ(NMRGetParSpinsight(data().c_str(), nullptr), 257);
  EXPECT_EQ(ui.boxes().size(), 2u);
}

TEST_F(SpinsightReader, ReadsBigEndianWordsRealThenImaginary) {
  struct Case {
    const char* name;
    int datatype;
    std::string words;
    std::vector<float> re, im;
  } cases[] = {
      {"integers", 0, gen::intsBE({1, -2, 300000, -4, 5, 6, -7, 2147483647}), {1, -2, 300000, -4},
       {5, 6, -7, 2147483647.0f}},
      {"floats", 1, gen::floatsBE({0.5f, -1.25f, 3e10f, 4, 5, 6, 7, -8}), {0.5f, -1.25f, 3e10f, 4},
       {5, 6, 7, -8}},
  };
  for (const auto& c : cases) {
    write(gen::spinsightAcq(), gen::spinsightProc(4, 1, c.datatype), c.words);
    ASSERT_EQ(NMRGetParSpinsight(data().c_str(), &info), 0) << c.name;
    // Buffers of four: the SI of spinsightProc(4, …).
    std::vector<float> r(4), i(4);
    ASSERT_EQ(NMRReadSpinsight(data().c_str(), &info, r.data(), i.data()), 0) << c.name;
    EXPECT_EQ(r, c.re) << c.name;
    EXPECT_EQ(i, c.im) << c.name;
    // Named by its parameter file, the directory still gives the data file.
    std::vector<float> r2(4), i2(4);
    // The proc path is given to the data reader, which must still read the "data" file of the same
    // directory.
    ASSERT_EQ(NMRReadSpinsight(dir.file("proc").c_str(), &info, r2.data(), i2.data()), 0) << c.name;
    EXPECT_EQ(r2, c.re) << c.name;
    std::vector<float> r3(4);
    // With no imaginary buffer, only the real part is read, and the result is the same.
    ASSERT_EQ(NMRReadSpinsight(data().c_str(), &info, r3.data(), nullptr), 0) << c.name;
    EXPECT_EQ(r3, c.re) << c.name;
    // The record carries the data file's modification time after the read.
    EXPECT_EQ(info.GetModTime(), GetTimeLastModified(data().c_str())) << c.name;
  }
}

TEST_F(SpinsightReader, DataStatuses) {
  // Datatype 1 (floats), four points: a full file holds eight words.
  write(gen::spinsightAcq(), gen::spinsightProc(4, 1, 1), gen::floatsBE({1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(NMRGetParSpinsight(data().c_str(), &info), 0);
  std::vector<float> r(4), i(4);
  struct Case {
    const char* name;
    std::string words;
    bool imag;
    int status;
  } cases[] = {
      {"real part short", gen::floatsBE({1, 2, 3}), false, 118},
      {"imaginary part short", gen::floatsBE({1, 2, 3, 4, 5, 6, 7}), true, 118},
      {"imaginary part not needed", gen::floatsBE({1, 2, 3, 4}), false, 0},
      {"NaN", gen::floatsBE({1, std::nanf(""), 3, 4, 5, 6, 7, 8}), true, 126},
  };
  // Each case rewrites only "data" and reuses the parsed record. Three words are short of the four
  // real ones, and seven are short of eight when both parts are read. Four words are enough when
  // no imaginary buffer is given. A NaN among the words gives 126.
  for (const auto& c : cases) {
    qtest::writeBytes(data(), c.words);
    EXPECT_EQ(NMRReadSpinsight(data().c_str(), &info, r.data(), c.imag ? i.data() : nullptr), c.status)
        << c.name;
  }
  // A null real buffer is refused with 132, even though the imaginary buffer is valid.
  EXPECT_EQ(NMRReadSpinsight(data().c_str(), &info, nullptr, i.data()), 132);
  plat::ops().deleteFile(data().c_str());
  // With "data" deleted, the read gives 114.
  EXPECT_EQ(NMRReadSpinsight(data().c_str(), &info, r.data(), i.data()), 114);
}

TEST_F(SpinsightReader, TwoDimensionalSetReadsItsFirstRow) {
  // Three rows of four points: all real parts, then all imaginary parts.
  std::vector<std::int32_t> words;
  // Word k is k for the twelve real words (0…11) and 100 + k − 12 for the twelve imaginary words
  // (100…111).
  for (int k = 0; k < 24; ++k) words.push_back(k < 12 ? k : 100 + k - 12);
  write(gen::spinsightAcq(), gen::with(gen::spinsightProc(4, 0, 0), "current_size2", "3"),
        gen::intsBE(words));
  ASSERT_EQ(NMRGetParSpinsight(data().c_str(), &info), 0);
  EXPECT_EQ(info.GetDimension(), 2u);
  EXPECT_EQ(info.GetDataFormat() & 0x7FFFu, 0x19u);  // FID, complex, 2D
  EXPECT_EQ(info.GetSI(1), 4);
  // current_size1 gives SI(1) = 4 and current_size2 gives SI(2) = 3.
  EXPECT_EQ(info.GetSI(2), 3);
  std::vector<float> r(4), i(4);
  ASSERT_EQ(NMRReadSpinsight(data().c_str(), &info, r.data(), i.data()), 0);
  EXPECT_EQ(r, (std::vector<float>{0, 1, 2, 3}));
  // The first row's imaginary part starts at word 12 = 4 × 3, after every real word of the set,
  // not after the row's own four words.
  EXPECT_EQ(i, (std::vector<float>{100, 101, 102, 103}));
  // current_size2 of 0 is a 1D set.
  write(gen::spinsightAcq(), gen::with(gen::spinsightProc(4, 0, 0), "current_size2", "0"),
        gen::intsBE(words));
  ASSERT_EQ(NMRGetParSpinsight(data().c_str(), &info), 0);
  // A current_size2 of 0 gives a 1D set rather than rows of zero points.
  EXPECT_EQ(info.GetDimension(), 1u);
}

// The sizes of "proc" describe the data file: a claim that it does not hold
// is refused before anyone sizes buffers for it.
TEST_F(SpinsightReader, SizesBoundedByTheDataFile) {
  struct Case {
    const char* name;
    const char* size1;
    const char* size2;  // null: a 1D set
    std::size_t words;
    int status;
  };
  // A 1D set of four points needs at least its four real words, so 3 words or an empty file are
  // refused with 115. A 2D set of 4 × 3 needs 12 real words, so 11 fail and 24 hold both parts.
  // 2^30 points, or 65536 × 65536 = 2^32, far exceed the 8 or 24 words written.
  const Case cases[] = {
      {"1D, both parts", "4", nullptr, 8, 0},
      {"1D, the real part only", "4", nullptr, 4, 0},
      {"1D, less than the real part", "4", nullptr, 3, 115},
      {"1D of 2^30 points", "1073741824", nullptr, 8, 115},
      {"2D, both parts", "4", "3", 24, 0},
      {"2D, less than the real part", "4", "3", 11, 115},
      {"2D of 65536 x 65536 points", "65536", "65536", 24, 115},
      {"empty data file", "4", nullptr, 0, 115},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gen::KeyValues proc = gen::with(gen::spinsightProc(), "current_size1", c.size1);
    // current_size2 is only written for the 2D cases; without it the set is 1D.
    if (c.size2) proc = gen::with(proc, "current_size2", c.size2);
    std::vector<std::int32_t> words(c.words, 1);
    write(gen::spinsightAcq(), proc, gen::intsBE(words));
    // A fresh record for each case, unrelated to the fixture's info.
    SPECINFO s;
    EXPECT_EQ(NMRGetParSpinsight(data().c_str(), &s), c.status);
  }
  plat::ops().deleteFile(data().c_str());
  SPECINFO s;
  // Named by "acq" with "data" deleted, the parse gives 114.
  EXPECT_EQ(NMRGetParSpinsight(dir.file("acq").c_str(), &s), 114);  // "data" is gone
}

TEST_F(SpinsightReader, EveryPrefixOfTheParameterFilesGivesAStatus) {
  std::string acq = gen::keyValues(gen::spinsightAcq()), proc = gen::keyValues(gen::spinsightProc());
  qtest::writeBytes(data(), gen::intsBE({1, 2, 3, 4, 5, 6, 7, 8}));
  // which = 0 cuts "acq" and which = 1 cuts "proc"; the other file is always written whole.
  for (int which = 0; which < 2; ++which) {
    const std::string& whole = which ? proc : acq;
    // n runs from the empty file up to the whole file, inclusive.
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      qtest::writeBytes(dir.file("acq"), which ? acq : acq.substr(0, n));
      qtest::writeBytes(dir.file("proc"), which ? proc.substr(0, n) : proc);
      int st = NMRGetParSpinsight(data().c_str(), &info);
      // Any cut must give 0 or a status in 115…125. A crash or any other value fails.
      EXPECT_TRUE(st == 0 || (st >= 115 && st <= 125)) << (which ? "proc" : "acq") << " prefix " << n
                                                       << ": " << st;
      if (n == whole.size()) {
        // The uncut pair must parse.
        EXPECT_EQ(st, 0);
      }
    }
  }
  // Truncated parameter files show no box, however they are cut.
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(SpinsightReader, EveryPrefixOfTheDataFileGivesAStatus) {
  std::string words = gen::intsBE({1, 2, 3, 4, 5, 6, 7, 8});
  write(gen::spinsightAcq(), gen::spinsightProc(4, 0, 0), words);
  ASSERT_EQ(NMRGetParSpinsight(data().c_str(), &info), 0);
  for (std::size_t n = 0; n <= words.size(); ++n) {
    qtest::writeBytes(data(), words.substr(0, n));
    std::vector<float> r(4), i(4);
    // With both buffers, all 32 bytes are needed, so any shorter prefix gives 118.
    EXPECT_EQ(NMRReadSpinsight(data().c_str(), &info, r.data(), i.data()), n < words.size() ? 118 : 0)
        << "prefix " << n;
    // The real part alone needs the first 16 bytes (four 4-byte words).
    EXPECT_EQ(NMRReadSpinsight(data().c_str(), &info, r.data(), nullptr), n < 16 ? 118 : 0)
        << "prefix " << n;
  }
}

// What one failing operation must give: the status, and the box the reader
// shows itself (context 0: none).
struct FaultResult {
  // The operation this row stands for: its kind, the file it touches and which occurrence.
  qtest::OperationMatch op;
  int status;
  // context and reason form the box's first line, "Error: context - Code: reason".
  int context, reason;
  const char* contextText;
  const char* reasonText;
};

constexpr const char* kAcqText = "Cannot open AQS parameter file!";
constexpr const char* kProcText = "Error opening PROC file!";

// The reader's own boxes for the row, or an empty list.
std::vector<std::vector<std::string>> expectedBoxes(const FaultResult& r) {
  // A context of 0 means the row expects no box at all.
  if (!r.context) return {};
  return {{"Error: " + std::to_string(r.context) + " - Code: " + std::to_string(r.reason), r.contextText,
           r.reasonText}};
}

TEST_F(SpinsightReader, EachFailingOperationGivesItsStatusAndMessage) {
  // Each parameter file is opened, its size asked for (an empty file has no
  // keys), then loaded: size, position, memory, read. The data file is
  // opened for its size. A failing operation of the system gives its error;
  // the parameter files' failures are shown by the reader itself.
  const FaultResult table[] = {
      {{"open", "acq", 1}, 114, 5, 4101, kAcqText, "Access denied!"},
      {{"size", "acq", 1}, 0, 0, 0, nullptr, nullptr},  // the load asks again
      {{"size", "acq", 2}, 4102, 5, 4102, kAcqText, "Invalid handle!"},
      {{"seek", "acq", 1}, 4183, 5, 4183, kAcqText, "Invalid parameter!"},
      {{"memory", "acq", 1}, 258, 5, 258, kAcqText, "Cannot allocate memory!"},
      {{"read", "acq", 1}, 4126, 5, 4126, kAcqText, "Read fault!"},
      {{"open", "proc", 1}, 114, 121, 4101, kProcText, "Access denied!"},
      {{"size", "proc", 1}, 0, 0, 0, nullptr, nullptr},
      {{"size", "proc", 2}, 4102, 121, 4102, kProcText, "Invalid handle!"},
      {{"seek", "proc", 1}, 4183, 121, 4183, kProcText, "Invalid parameter!"},
      {{"memory", "proc", 1}, 258, 121, 258, kProcText, "Cannot allocate memory!"},
      {{"read", "proc", 1}, 4126, 121, 4126, kProcText, "Read fault!"},
      {{"open", "data", 1}, 114, 0, 0, nullptr, nullptr},
      {{"size", "data", 1}, 4102, 0, 0, nullptr, nullptr},
  };
  // Complete files, so that the recording run succeeds.
  write(gen::spinsightAcq(), gen::spinsightProc(), gen::intsBE({1, 2, 3, 4, 5, 6, 7, 8}));
  SPECINFO good;
  std::vector<qtest::Operation> clean;
  {
    // A plan of 0 only records the operations of a good parse. Their list fixes how many runs the
    // loop makes.
    qtest::FaultPlan counter(qtest::kFaultAll, 0);
    ASSERT_EQ(NMRGetParSpinsight(data().c_str(), &good), 0);
    clean = counter.operations();
  }
  // Run n fails the n-th recorded operation, so every operation of the parse is failed once.
  for (std::size_t n = 1; n <= clean.size(); ++n) {
    const qtest::Operation& op = clean[n - 1];
    SCOPED_TRACE("failing " + op.describe());
    const FaultResult* expected = qtest::rowFor(table, op);
    // Each recorded operation must match a row; an operation not in the table stops the test.
    ASSERT_NE(expected, nullptr) << "an operation the table does not know";
    ui.clear();
    SPECINFO s;
    int st = -1;
    {
      qtest::FaultPlan plan(qtest::kFaultAll, static_cast<int>(n));
      st = NMRGetParSpinsight(data().c_str(), &s);
      // The plan must fire, so that the run really met its n-th operation.
      ASSERT_TRUE(plan.fired());
    }
    EXPECT_EQ(st, expected->status);
    EXPECT_EQ(ui.shown(), expectedBoxes(*expected));
    for (const qtest::Box& b : ui.boxes()) EXPECT_EQ(b.caption, qtest::moduleName(ConveraModule()));
    // A failure that still gives 0 (the first size request of a parameter file, which the load
    // repeats) must leave the same record as the good parse.
    if (st == 0) {
      EXPECT_EQ(s.GetDataFormat(), good.GetDataFormat());
      EXPECT_EQ(s.GetSI(1), good.GetSI(1));
      EXPECT_EQ(s.GetSF(1), good.GetSF(1));
      EXPECT_EQ(s.GetF1(1), good.GetF1(1));
      EXPECT_EQ(s.GetF2(1), good.GetF2(1));
      EXPECT_EQ(s.GetAQMode(1), good.GetAQMode(1));
    }
  }
}

TEST_F(SpinsightReader, EachFailingOperationFailsTheReadWithItsStatus) {
  // The real part, then the imaginary part (the seek only for 2D rows).
  const FaultResult table[] = {
      {{"open", "data", 1}, 114, 0, 0, nullptr, nullptr},
      {{"read", "data", 0}, 4126, 0, 0, nullptr, nullptr},
      {{"seek", "data", 0}, 4183, 0, 0, nullptr, nullptr},
  };
  struct Case {
    const char* name;
    KeyValues proc;
    std::string words;
  } cases[] = {
      {"1D", gen::spinsightProc(4, 1, 1), gen::floatsBE({1, 2, 3, 4, 5, 6, 7, 8})},
      {"2D", gen::with(gen::spinsightProc(2, 1, 1), "current_size2", "2"),
       gen::floatsBE({1, 2, 3, 4, 5, 6, 7, 8})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(gen::spinsightAcq(), c.proc, c.words);
    ASSERT_EQ(NMRGetParSpinsight(data().c_str(), &info), 0);
    // Buffers sized from the parsed SI(1): 4 for the 1D case and 2 for the 2D case.
    long n1 = info.GetSI(1);
    std::vector<float> r(static_cast<std::size_t>(n1)), i(r.size());
    std::vector<qtest::Operation> clean;
    {
      qtest::FaultPlan counter(qtest::kFaultAll, 0);
      ASSERT_EQ(NMRReadSpinsight(data().c_str(), &info, r.data(), i.data()), 0);
      clean = counter.operations();
    }
    for (std::size_t n = 1; n <= clean.size(); ++n) {
      const qtest::Operation& op = clean[n - 1];
      SCOPED_TRACE("failing " + op.describe());
      const FaultResult* expected = qtest::rowFor(table, op);
      ASSERT_NE(expected, nullptr) << "an operation the table does not know";
      ui.clear();
      int st = -1;
      {
        qtest::FaultPlan plan(qtest::kFaultAll, static_cast<int>(n));
        st = NMRReadSpinsight(data().c_str(), &info, r.data(), i.data());
        ASSERT_TRUE(plan.fired());
      }
      EXPECT_EQ(st, expected->status);
      // A failing data operation gives only its status, never a box.
      EXPECT_TRUE(ui.boxes().empty()) << "the data reader reports nothing itself";
    }
  }
}

// ---- VNMR, reserved ----------------------------------------------------------------

TEST(VnmrReader, IsNeverRecognisedNorRead) {
  qtest::TempDir dir;
  std::string fid = dir.file("fid");
  // A "fid" with four big-endian words and a one-parameter "procpar" beside it.
  qtest::writeBytes(fid, gen::intsBE({0, 1, 2, 3}));
  qtest::writeBytes(dir.file("procpar"), "sfrq 1 1 1000000 0 0 2 1 0 1 64\n1 400.0\n");
  // Even these files are not recognised.
  EXPECT_EQ(NMRIsVNMR(fid.c_str()), 0);
  SPECINFO info;
  // The parse returns 0 and leaves one dimension of SI 0.
  EXPECT_EQ(NMRGetParVNMR(fid.c_str(), &info), 0);
  EXPECT_EQ(info.GetDimension(), 1u);
  EXPECT_EQ(info.GetSI(1), 0);
  // A missing file still gives 114, and a null path gives 256.
  EXPECT_EQ(NMRGetParVNMR(dir.file("missing").c_str(), &info), 114);
  EXPECT_EQ(NMRGetParVNMR(nullptr, &info), 256);
  float r[4];
  // With SI 0 the read gives 118 rather than filling the buffer.
  EXPECT_EQ(NMRReadVNMR(fid.c_str(), &info, r, r), 118);

  // Through the dispatchers: never detected, and a read as format 9 fails.
  qtest::UiCapture ui;
  // The format check does not report VNMR either.
  EXPECT_EQ(NMRCheckFormat(fid.c_str()), FF_UNKNOWN);
  info.SetFormat(FF_VNMR);
  // The dispatcher answers 1 for the parse, the value the ASCII tests also treat as success.
  EXPECT_EQ(NMRGetParameters(nullptr, fid.c_str(), &info), 1);
  // The read through the dispatcher gives 0 and shows one box, context 140, which wraps the
  // reader's 118.
  EXPECT_EQ(NMRReadSpectrum(fid.c_str(), &info, r, r), 0);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(line(ui.boxes()[0], 0), "Error: 140 - Code: 118");
  EXPECT_EQ(line(ui.boxes()[0], 1), "Error reading VNMR spectrum!");
  EXPECT_EQ(line(ui.boxes()[0], 2), "Premature end of data file encoutered!");
}

}  // namespace
