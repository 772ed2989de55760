// The writers with each of their file operations failing in turn, over an
// empty folder and over a data set written before: every failure gives its
// messages once and leaves the folder exactly as it was, and an operation
// whose failure does not stop the save (a lookup, the removal of a file set
// aside) leaves the new data set.

#include <gtest/gtest.h>

#include <map>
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

using Boxes = std::vector<std::vector<std::string>>;

std::vector<std::string> box(int context, int code, const char* contextText, const char* reason) {
  return {"Error: " + std::to_string(context) + " - Code: " + std::to_string(code), contextText,
          reason};
}

const char* const kWrite = "Cannot write spectrum!";
const std::vector<std::string> kParameterFiles = box(20, 19, kWrite, "Error creating parameter files!");
const std::vector<std::string> kDiskFull = box(20, 17, kWrite, "Disk full?");

// What the failure of an operation on one file of the save shows: its
// creation (or its rename into place), and a write to it.
struct FileRule {
  const char* target;
  Boxes create, write;
};

const FileRule kAqs{"{aqs}",
                    {box(15, 4101, "Cannot create AQS parameter file!", "Access denied!"), kParameterFiles},
                    {box(15, 17, "Cannot create AQS parameter file!", "Disk full?"), kParameterFiles}};
const FileRule kFqs{"{fqs}",
                    {box(18, 4101, "Cannot create FQS parameter file!", "Access denied!"), kParameterFiles},
                    {box(18, 17, "Cannot create FQS parameter file!", "Disk full?"), kParameterFiles}};

FileRule as(const FileRule& rule, const char* target) { return {target, rule.create, rule.write}; }
FileRule own(const char* target) { return {target, {kParameterFiles}, {kDiskFull}}; }
FileRule realPart(const char* target) {
  return {target, {box(20, 23, kWrite, "Error creating real part!")}, {kDiskFull}};
}
FileRule imagPart(const char* target) {
  return {target, {box(20, 24, kWrite, "Error creating imaginary part!")}, {kDiskFull}};
}

struct Config {
  const char* name;
  unsigned kind;
  bool fid, imag;
  const char* output;
  std::vector<FileRule> files;
};

// A folder tree: each file by its path below the root with its bytes,
// each folder with "/" appended.
using Tree = std::map<std::string, std::string>;

void walk(const std::string& root, const std::string& rel, Tree* out) {
  const char sep = root.find('/') != std::string::npos ? '/' : '\\';
  plat::FindData found;
  const std::string folder = rel.empty() ? root : root + sep + rel;
  HANDLE h = qtest::realOps().findFirst((folder + sep + "*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> dirs;
  do {
    std::string name = found.name;
    if (name == "." || name == "..") continue;
    std::string r = rel.empty() ? name : rel + "/" + name;
    if (found.attributes & plat::kAttrDirectory) {
      (*out)[r + "/"] = "";
      dirs.push_back(r);
    } else {
      (*out)[r] = qtest::readBytes(folder + sep + name);
    }
  } while (qtest::realOps().findNext(h, &found));
  qtest::realOps().findClose(h);
  for (const std::string& d : dirs) walk(root, d, out);
}

Tree treeOf(const qtest::TempDir& dir, bool withSetAside = true) {
  Tree t;
  walk(dir.path(), "", &t);
  if (!withSetAside)
    for (auto it = t.begin(); it != t.end();)
      it = it->first.size() > 5 && it->first.compare(it->first.size() - 5, 5, ".~old") == 0 ? t.erase(it)
                                                                                            : std::next(it);
  return t;
}

std::string stripSuffix(const std::string& name) {
  for (const char* s : {".~new", ".~old"}) {
    std::size_t n = std::string(s).size();
    if (name.size() > n && name.compare(name.size() - n, n, s) == 0) return name.substr(0, name.size() - n);
  }
  return name;
}

// Saves data set `seed` (its size differs by seed) into `dir`: the result.
int saveInto(const qtest::TempDir& dir, const Config& c, int seed) {
  const long n = 8 + 4 * seed;
  SPECINFO info;
  info.SetDimension(1);
  info.SetSI(n, 1);
  info.SetTD(n, 1);
  info.SetSF(400.13f, 1);
  info.SetF1F2(4000.0f + static_cast<float>(seed), -4000.0f, 1);
  info.SetAQMode(193, 1);
  info.SetDataFormat(c.fid ? DF_FID : DF_SPECTRUM);
  std::vector<float> re = gen::ramp(n, static_cast<float>(seed)),
                     im = gen::ramp(n, static_cast<float>(seed) + 0.5f);
  for (float& v : im) v *= 0.001f;  // fractions for the integer words
  return NMRSaveSpectrum(dir.file(c.output).c_str(), c.kind, &info, re.data(),
                         c.imag ? im.data() : nullptr);
}

void sweep(const Config& c, bool overwrite) {
  SCOPED_TRACE(std::string(c.name) + (overwrite ? ", over a data set" : ", into an empty folder"));
  const unsigned kinds = qtest::kFaultAll | qtest::kFaultNames;
  Tree before, after;
  std::vector<qtest::Operation> clean;
  {
    qtest::TempDir dir;
    if (overwrite) {
      ASSERT_EQ(saveInto(dir, c, 1), 1);
    }
    before = treeOf(dir);
    qtest::UiCapture ui;
    qtest::FaultPlan counter(kinds, 0);
    ASSERT_EQ(saveInto(dir, c, 2), 1);
    ASSERT_TRUE(ui.boxes().empty());
    clean = counter.operations();
    after = treeOf(dir);
  }
  ASSERT_NE(before, after);
  int failures = 0;
  for (std::size_t n = 1; n <= clean.size(); ++n) {
    const qtest::Operation& op = clean[n - 1];
    SCOPED_TRACE("failing " + op.describe());
    qtest::TempDir dir;
    if (overwrite) {
      ASSERT_EQ(saveInto(dir, c, 1), 1);
    }
    qtest::UiCapture ui;
    int result = -1;
    {
      qtest::FaultPlan plan(kinds, static_cast<int>(n));
      result = saveInto(dir, c, 2);
      ASSERT_TRUE(plan.fired());
      ASSERT_EQ(plan.operations()[n - 1].describe(), op.describe());
    }
    const std::string target = stripSuffix(op.name);
    const FileRule* rule = nullptr;
    for (const FileRule& r : c.files)
      if (target == r.target) rule = &r;
    Boxes expected;
    if (op.kind == "open" || op.kind == "rename" || op.kind == "write") {
      ASSERT_NE(rule, nullptr) << "a file the table does not know";
      expected = op.kind == "write" ? rule->write : rule->create;
    } else if (op.kind == "directory") {
      expected = {box(20, 310, kWrite, "Cannot create subdirectory!")};
    } else {
      // A lookup without regard to case, or the removal of a file set
      // aside: the save goes on.
      ASSERT_TRUE(op.kind == "find" || op.kind == "delete") << op.kind;
    }
    EXPECT_EQ(ui.shown(), expected);
    for (const qtest::Box& b : ui.boxes()) EXPECT_EQ(b.caption, qtest::moduleName(ConveraModule()));
    EXPECT_EQ(ui.unexpected, 0);
    if (expected.empty()) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(treeOf(dir, false), after);
      // A file set aside that could not be removed goes with the next save.
      ASSERT_EQ(saveInto(dir, c, 2), 1);
      EXPECT_EQ(treeOf(dir), after);
    } else {
      ++failures;
      EXPECT_EQ(result, 0);
      Tree now = treeOf(dir);
      if (!overwrite) {
        // Directories made on the way stay; no file does.
        for (auto it = now.begin(); it != now.end();)
          it = it->first.back() == '/' ? now.erase(it) : std::next(it);
      }
      EXPECT_EQ(now, before);
    }
  }
  EXPECT_GT(failures, 0);
}

const Config kConfigs[] = {
    {"WinNMR spectrum",
     OF_WINNMR,
     false,
     true,
     "sample.1r",
     {as(kAqs, "sample.aqs"), as(kFqs, "sample.fqs"), own("sample.dis"), realPart("sample.1r"),
      imagPart("sample.1i")}},
    {"WinNMR real spectrum",
     OF_WINNMR,
     false,
     false,
     "sample.1r",
     {as(kAqs, "sample.aqs"), as(kFqs, "sample.fqs"), own("sample.dis"), realPart("sample.1r"),
      imagPart("sample.1i")}},
    {"WinNMR FID",
     OF_WINNMR,
     true,
     true,
     "sample.fid",
     {as(kAqs, "sample.aqs"), as(kFqs, "sample.fqs"), own("sample.dis"), realPart("sample.fid")}},
    {"TopSpin spectrum",
     OF_TOPSPIN,
     false,
     true,
     "010002",
     {realPart("1r"), imagPart("1i"), as(kAqs, "acqus"), own("acqu"), as(kFqs, "procs"), own("proc"),
      own("outd")}},
    {"TopSpin FID",
     OF_TOPSPIN,
     true,
     true,
     "010002",
     {realPart("fid"), as(kAqs, "acqus"), own("acqu"), as(kFqs, "procs"), own("proc"), own("outd")}},
    {"Quintar", OF_QUINTAR, false, false, "sample.dat", {own("sample.dat")}},
};

TEST(WriterFaults, EveryFailingOperationIntoAnEmptyFolder) {
  for (const Config& c : kConfigs) sweep(c, false);
}

TEST(WriterFaults, EveryFailingOperationOverADataSet) {
  for (const Config& c : kConfigs) sweep(c, true);
}

// Files left by an interrupted save (a side file, a file set aside) do not
// stand in the way of the next one, which removes the file set aside.
TEST(WriterFaults, LeftoversOfAnInterruptedSave) {
  const Config& c = kConfigs[0];
  qtest::TempDir dir;
  ASSERT_EQ(saveInto(dir, c, 1), 1);
  qtest::writeBytes(dir.file("sample.1r.~new"), "half");
  qtest::writeBytes(dir.file("sample.1r.~old"), "old");
  qtest::UiCapture ui;
  ASSERT_EQ(saveInto(dir, c, 2), 1);
  EXPECT_TRUE(ui.boxes().empty());
  EXPECT_FALSE(qtest::fileExists(dir.file("sample.1r.~new")));
  EXPECT_FALSE(qtest::fileExists(dir.file("sample.1r.~old")));
  EXPECT_EQ(qtest::readBytes(dir.file("sample.1r")).size(), 16u * 4);
}

}  // namespace
