// The PDF help with recording stand-ins for the viewers: the checks of the
// request and their messages, the viewer family found in the associated
// program's path, the command lines and the DDE conversation with its waits
// and repeated tries. The real viewers are the Windows tests' and the
// native opener's (help_win32.cpp, help_posix_test.cpp).

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/files.h"
#include "winutil/viewer.h"
#include "winutil/winkit.h"

namespace {

// What the viewers were asked to do, in order.
struct Script {
  // associated() reports no association (FALSE) when this is empty; otherwise it copies the path
  // into the caller's buffer.
  std::string program;          // the associated program; "" for none
  // Each running() call pops one answer, so {false, true} means "not running" and then "running";
  // once the queue is empty every later answer is FALSE.
  std::deque<bool> running;     // answers of acrobatRunning (then false)
  // An empty queue answers TRUE, so a case only lists answers up to the first accepted try.
  std::deque<bool> ddeAnswers;  // answers of ddeExecute (then true)
  std::vector<std::string> calls;
};
Script* script = nullptr;

BOOL associated(const char*, char* program, std::size_t size) {
  script->calls.push_back("associated");
  if (script->program.empty()) return FALSE;
  // strncpy leaves no terminator when the path is longer than size - 1, so the next line always
  // ends the buffer; with size 5, "viewer" becomes "view".
  std::strncpy(program, script->program.c_str(), size - 1);
  program[size - 1] = 0;
  return TRUE;
}
BOOL running() {
  script->calls.push_back("running?");
  if (script->running.empty()) return FALSE;
  bool r = script->running.front();
  script->running.pop_front();
  return r;
}
void startMinimised(const char* program) {
  script->calls.push_back(std::string("start minimised ") + program);
}
BOOL dde(const char* command) {
  script->calls.push_back(std::string("dde ") + command);
  if (script->ddeAnswers.empty()) return TRUE;
  bool r = script->ddeAnswers.front();
  script->ddeAnswers.pop_front();
  return r;
}
void startWith(const char* program, const char* arguments) {
  script->calls.push_back(std::string("start ") + program + "|" + arguments);
}
// The "(none)" marker lets the cases tell a null destination from a real one; the case with ""
// expecting "(none)" shows that an empty destination arrives here as null.
void openWith(const char* program, const char* file, const char* destination) {
  script->calls.push_back(std::string("open ") + program + "|" + file + "|" +
                          (destination ? destination : "(none)"));
}
// The wait is recorded instead of slept, so the 3000/5000/1000 ms waits are checked in order and
// cost no time.
void sleepFor(DWORD ms) { script->calls.push_back("sleep " + std::to_string(ms)); }

class PdfHelp : public ::testing::Test {
 protected:
  PdfHelp() : saved_(winkit::viewerServices()) {
    winkit::viewerServices() = {associated, running,  startMinimised, dde,
                                startWith,  openWith, sleepFor};
    manual_ = dir_.file("manual.pdf");
    qtest::writeBytes(manual_, "%PDF-1.4\n");
  }
  ~PdfHelp() override {
    winkit::viewerServices() = saved_;
    script = nullptr;
  }

  // Runs the request on `s` and returns its result.
  int run(Script& s, const char* file, const char* destination) {
    // The pointer must be set before the request, because every service call during it appends to
    // s.calls.
    script = &s;
    return DisplayPDFHelp(file, destination);
  }

  winkit::ViewerServices saved_;
  qtest::TempDir dir_;
  qtest::UiCapture ui_;
  std::string manual_;
};

// Requests refused before any viewer is looked for, and the one refused
// because none is associated: each shows one box with its reason.
TEST_F(PdfHelp, RefusedRequestsShowTheirReason) {
  const std::string upper = dir_.file("MANUAL.PDF");
  qtest::writeBytes(upper, "%PDF-1.4\n");
  const std::string folderWithPoint = dir_.file("manual.pdf.d");
  const std::string txt = dir_.file("manual.txt");
  qtest::writeBytes(txt, "text\n");
  const std::string noPoint = dir_.file("manual");
  qtest::writeBytes(noPoint, "%PDF-1.4\n");
  // Because the name is not terminated within the readable limit, the request is refused with 257
  // before its ".pdf" ending is ever looked at.
  std::string unterminated(300, 'a');  // no NUL within 260 bytes
  unterminated += ".pdf";
  // Address 8 cannot be read, so the destination check refuses it with 257 and no service is
  // called.
  const char* small = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(8));
  struct Case {
    const char* name;
    std::string file;
    bool nullFile;
    const char* destination;
    std::string program;
    int result;
    const char* reason;
    // 0 means refused before the association was asked; 1 is "associated" alone; 2 is "associated"
    // plus the one open call for a program in no known family.
    std::size_t serviceCalls;
  };
  // The codes show the order of the checks: 257 for an unreadable pointer, 18 for an empty name,
  // 43 for a missing .pdf extension in the last path part, 49 when no regular file exists, and 44
  // when no program is associated.
  const Case cases[] = {
      {"null file", "", true, "CONTENTS", "viewer", 257, "Invalid data pointer!", 0},
      {"unreadable destination", manual_, false, small, "viewer", 257, "Invalid data pointer!", 0},
      {"file without an end", unterminated, false, nullptr, "viewer", 257, "Invalid data pointer!",
       0},
      {"empty name", "", false, "CONTENTS", "viewer", 18, "Invalid or zero length file name!", 0},
      {"text file", txt, false, nullptr, "viewer", 43, "Not a PDF file!", 0},
      {"no extension", noPoint, false, nullptr, "viewer", 43, "Not a PDF file!", 0},
      {"point only in a folder", folderWithPoint + "/x", false, nullptr, "viewer", 43,
       "Not a PDF file!", 0},
      {"missing manual", dir_.file("gone.pdf"), false, nullptr, "viewer", 49,
       "The requested PDF file does not exist!", 0},
      {"a folder named .pdf", dir_.path() + "/sub.pdf", false, nullptr, "viewer", 49,
       "The requested PDF file does not exist!", 0},
      {"no viewer", manual_, false, "CONTENTS", "", 44,
       "A PDF viewer cannot be found or is not installed!", 1},
      {"upper-case extension", upper, false, nullptr, "viewer", 0, nullptr, 2},
  };
  // The folder must exist before the loop so that a directory named sub.pdf fails the existence
  // check with 49 rather than the extension check.
  ASSERT_TRUE(plat::ops().createDirectory((dir_.path() + "/sub.pdf").c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Boxes from the previous case are dropped, so the size check sees only this case's box.
    ui_.clear();
    Script s;
    s.program = c.program;
    EXPECT_EQ(run(s, c.nullFile ? nullptr : c.file.c_str(), c.destination), c.result);
    EXPECT_EQ(s.calls.size(), c.serviceCalls);
    if (c.reason) {
      ASSERT_EQ(ui_.boxes().size(), 1u);
      std::vector<std::string> lines = ui_.only().lines();
      ASSERT_EQ(lines.size(), 3u);
      // The first line carries the fixed 45 and the request's own result, e.g. "Error: 45 - Code:
      // 43" for the text file.
      EXPECT_EQ(lines[0], "Error: 45 - Code: " + std::to_string(c.result));
      EXPECT_EQ(lines[1], "Cannot display desired PDF file!");
      EXPECT_EQ(lines[2], c.reason);
    } else {
      EXPECT_TRUE(ui_.boxes().empty());
    }
  }
}

// The family comes from the lower-cased path of the associated program,
// "acro" first; each family gets the manual in its own way.
TEST_F(PdfHelp, EachViewerFamilyGetsTheRequestItsWay) {
  const std::string blankFolder = dir_.file("with blank");
  ASSERT_TRUE(plat::ops().createDirectory(blankFolder.c_str()));
  const std::string blank = blankFolder + "/manual.Pdf";
  qtest::writeBytes(blank, "%PDF-1.4\n");
  const std::string m = manual_;
  struct Case {
    const char* program;
    std::string file;
    const char* destination;
    std::vector<std::string> calls;  // after "associated"
  };
  const std::string sumatra = "C:\\Program Files\\SumatraPDF\\SumatraPDF.exe";
  const std::string xchange = "C:\\Program Files\\Tracker\\PDFXCview.exe";
  const std::string foxit = "C:\\Foxit Software\\FoxitReader.exe";
  const std::string other = "C:\\Tools\\okular.exe";
  // Sumatra and XChange get their command line directly: the destination as a quoted option only
  // when it is non-empty, and the file quoted only when its path holds a blank. Acrobat is
  // recognised from "ACRORD32" once lower-cased, and "acro" wins over "sumatra" in
  // C:\acro\SumatraPDF.exe. In C:\Sumatra\FoxitReader.exe, "sumatra" is matched before "foxit".
  const Case cases[] = {
      {sumatra.c_str(), m, "WH:PSE", {"start " + sumatra + "| \"-nameddest WH:PSE\" " + m}},
      {sumatra.c_str(), m, nullptr, {"start " + sumatra + "| " + m}},
      {sumatra.c_str(), m, "", {"start " + sumatra + "| " + m}},
      {sumatra.c_str(),
       blank,
       "WH:PSE",
       {"start " + sumatra + "| \"-nameddest WH:PSE\" \"" + blank + "\""}},
      {xchange.c_str(), m, "CONTENTS", {"start " + xchange + "| /A \"nameddest=CONTENTS\" " + m}},
      {xchange.c_str(), blank, nullptr, {"start " + xchange + "| \"" + blank + "\""}},
      {foxit.c_str(), m, "CONTENTS", {"open " + foxit + "|" + m + "|CONTENTS"}},
      {other.c_str(), blank, "", {"open " + other + "|" + blank + "|(none)"}},
      {"C:\\ADOBE\\READER\\ACRORD32.EXE",
       m,
       nullptr,
       {"running?", "start minimised C:\\ADOBE\\READER\\ACRORD32.EXE", "sleep 3000", "running?",
        "sleep 5000", "dde [DocOpen(\"" + m + "\")]"}},
      {"C:\\acro\\SumatraPDF.exe",
       m,
       nullptr,
       {"running?", "start minimised C:\\acro\\SumatraPDF.exe", "sleep 3000", "running?",
        "sleep 5000", "dde [DocOpen(\"" + m + "\")]"}},
      {"C:\\Sumatra\\FoxitReader.exe", m, nullptr, {"start C:\\Sumatra\\FoxitReader.exe| " + m}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.file + " " +
                 (c.destination ? c.destination : "(null)"));
    Script s;
    s.program = c.program;
    EXPECT_EQ(run(s, c.file.c_str(), c.destination), 0);
    // Every expected list starts with the association lookup, which comes before any viewer call.
    std::vector<std::string> want = {"associated"};
    want.insert(want.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(s.calls, want);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

// Acrobat: started only when none of its windows is open, with the waits
// for a slow start; each DDE command tried up to three times, a pause after
// each failed try; the destination sent even when the file was refused.
TEST_F(PdfHelp, AcrobatStartsWaitsAndRetries) {
  const std::string open = "dde [DocOpen(\"" + manual_ + "\")]";
  const std::string go = "dde [DocGoToNameDest(\"" + manual_ + "\",\"WH:LAYOUTSINGLE\")]";
  const std::string start = "start minimised C:\\Acrobat\\Acrobat.exe";
  struct Case {
    const char* name;
    std::deque<bool> running;
    std::deque<bool> dde;
    const char* destination;
    std::vector<std::string> calls;  // after "associated"
  };
  // running? is asked at most twice. After a start, 3000 ms pass and, if there is still no window,
  // 5000 ms more before DDE follows without another check. Each command gets up to three tries
  // with 1000 ms after each failure, so six refusals give 3 DocOpen and 3 DocGoToNameDest calls.
  const Case cases[] = {
      {"running, both commands taken", {true}, {}, "WH:LAYOUTSINGLE", {"running?", open, go}},
      {"running, no destination", {true}, {}, nullptr, {"running?", open}},
      {"running, empty destination", {true}, {}, "", {"running?", open}},
      {"started, window within 3 s",
       {false, true},
       {},
       "WH:LAYOUTSINGLE",
       {"running?", start, "sleep 3000", "running?", open, go}},
      {"started, window later",
       {false, false},
       {},
       "WH:LAYOUTSINGLE",
       {"running?", start, "sleep 3000", "running?", "sleep 5000", open, go}},
      {"second try taken",
       {true},
       {false, true, true},
       "WH:LAYOUTSINGLE",
       {"running?", open, "sleep 1000", open, go}},
      {"nothing answers",
       {true},
       {false, false, false, false, false, false},
       "WH:LAYOUTSINGLE",
       {"running?", open, "sleep 1000", open, "sleep 1000", open, "sleep 1000", go, "sleep 1000",
        go, "sleep 1000", go, "sleep 1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script s;
    s.program = "C:\\Acrobat\\Acrobat.exe";
    s.running = c.running;
    s.ddeAnswers = c.dde;
    // The result is 0 even in "nothing answers": DDE refusals raise no error and show no box.
    EXPECT_EQ(run(s, manual_.c_str(), c.destination), 0);
    std::vector<std::string> want = {"associated"};
    want.insert(want.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(s.calls, want);
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

}  // namespace
