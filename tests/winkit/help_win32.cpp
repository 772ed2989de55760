// The PDF help with real viewer programs: copies of the tests' stand-in
// viewer (tests/standin/viewer_standin.cpp), named as the viewers are, are
// associated with ".pdf" in the registry in turn. Each logs the command
// line and show state it was started with and the DDE commands it takes.
// The association the prefix had is put back after each test.

#include <gtest/gtest.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "support/capture.h"
#include "support/files.h"
#include "support/pdf_viewer_win32.h"
#include "winutil/winkit.h"

namespace {

HWND acrobatWindow() { return FindWindowA("AcrobatSDIWindow", nullptr); }

// Closes every running stand-in Acrobat and waits until it has gone.
void closeAcrobat() {
  for (int i = 0; i < 500; ++i) {
    HWND w = acrobatWindow();
    if (!w) return;
    PostMessageA(w, WM_CLOSE, 0, 0);
    Sleep(10);
  }
  ADD_FAILURE() << "the stand-in Acrobat does not end";
}

class PdfViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string folder = dir_.path();
    for (char& c : folder) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* family : {"acro", "pdfxcview", "sumatra", "foxit"})
      if (folder.find(family) != std::string::npos)
        GTEST_SKIP() << "the temporary folder's name holds \"" << family << "\"";
    ASSERT_EQ(acrobatWindow(), nullptr) << "a stand-in Acrobat is still running";
    const std::string standin = qtest::standinViewer();
    for (const char* name :
         {"AcroRd32.exe", "PDFXCview.exe", "SumatraPDF.exe", "FoxitReader.exe", "PlainViewer.exe"})
      ASSERT_TRUE(CopyFileA(standin.c_str(), dir_.file(name).c_str(), FALSE)) << standin;
    log_ = dir_.file("viewer.log");
    SetEnvironmentVariableA("QUINTAR_VIEWER_LOG", log_.c_str());
    manual_ = dir_.file("manual.pdf");
    qtest::writeBytes(manual_, "%PDF-1.4\n");
    CreateDirectoryA(dir_.file("with blank").c_str(), nullptr);
    blankManual_ = dir_.file("with blank") + "\\Manual.PDF";
    qtest::writeBytes(blankManual_, "%PDF-1.4\n");
  }
  void TearDown() override {
    closeAcrobat();
    SetEnvironmentVariableA("QUINTAR_VIEWER_LOG", nullptr);
    SetEnvironmentVariableA("QUINTAR_VIEWER_SERVICE", nullptr);
  }

  // The log's lines once it holds at least `count`; what it holds after 10 s
  // otherwise.
  std::vector<std::string> awaitLines(std::size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 500; ++i) {
      lines.clear();
      std::string text = qtest::readBytes(log_);
      for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
           start = end + 1)
        lines.push_back(text.substr(start, end - start));
      if (lines.size() >= count) break;
      Sleep(20);
    }
    return lines;
  }

  qtest::TempDir dir_;
  qtest::UiCapture ui_;
  qtest::PdfAssociation association_;
  std::string log_, manual_, blankManual_;
};

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The command-line viewers get the destination option and the file exactly
// as their command line; the others are opened with the file alone, shown
// normally. A path with a blank arrives as one argument.
TEST_F(PdfViewer, CommandLinesAndOpenedFiles) {
  struct Case {
    const char* viewer;
    bool blank;
    const char* destination;
    std::string line;  // the whole command line, or its end when `whole` is false
    bool whole;
  };
  const std::string m = manual_, b = "\"" + blankManual_ + "\"";
  const Case cases[] = {
      {"SumatraPDF.exe", false, "WH:PSE", " \"-nameddest WH:PSE\" " + m, true},
      {"SumatraPDF.exe", true, nullptr, " " + b, true},
      {"PDFXCview.exe", false, "CONTENTS", " /A \"nameddest=CONTENTS\" " + m, true},
      {"PDFXCview.exe", true, "WH:LAYOUTSINGLE", " /A \"nameddest=WH:LAYOUTSINGLE\" " + b, true},
      {"FoxitReader.exe", false, "CONTENTS", " " + m, false},
      {"PlainViewer.exe", true, "WH:PSE", " " + b, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.viewer) + (c.blank ? ", path with a blank" : ""));
    DeleteFileA(log_.c_str());
    ASSERT_TRUE(association_.use(dir_.file(c.viewer)));
    EXPECT_EQ(DisplayPDFHelp(c.blank ? blankManual_.c_str() : manual_.c_str(), c.destination), 0);
    std::vector<std::string> lines = awaitLines(1);
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = c.whole ? "start show=-1 line=" : "start show=1 line=";
    ASSERT_EQ(lines[0].compare(0, prefix.size(), prefix), 0) << lines[0];
    std::string line = lines[0].substr(prefix.size());
    if (c.whole)
      EXPECT_EQ(line, c.line);
    else
      EXPECT_TRUE(endsWith(line, c.line)) << line;
  }
  EXPECT_TRUE(ui_.boxes().empty());
}

// Acrobat is started minimised without a document when none of its windows
// is open, and then told through DDE to open the file and go to the
// destination; once it runs, it is not started again, and without a
// destination only the file is opened.
TEST_F(PdfViewer, AcrobatStartedAndDrivenThroughDde) {
  ASSERT_TRUE(association_.use(dir_.file("AcroRd32.exe")));
  EXPECT_EQ(DisplayPDFHelp(manual_.c_str(), "WH:PSE"), 0);
  std::vector<std::string> lines = awaitLines(3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].compare(0, 18, "start show=7 line="), 0) << lines[0];
  EXPECT_EQ(lines[0].find(".pdf"), std::string::npos) << "started with a document: " << lines[0];
  EXPECT_EQ(lines[1], "execute [DocOpen(\"" + manual_ + "\")]");
  EXPECT_EQ(lines[2], "execute [DocGoToNameDest(\"" + manual_ + "\",\"WH:PSE\")]");
  EXPECT_EQ(DisplayPDFHelp(blankManual_.c_str(), nullptr), 0);
  EXPECT_EQ(DisplayPDFHelp(manual_.c_str(), ""), 0);
  lines = awaitLines(5);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3], "execute [DocOpen(\"" + blankManual_ + "\")]");
  EXPECT_EQ(lines[4], "execute [DocOpen(\"" + manual_ + "\")]");
  EXPECT_TRUE(ui_.boxes().empty());
}

// An Acrobat that offers only one of the other two DDE services is found
// through it.
TEST_F(PdfViewer, AcrobatThroughItsOtherDdeServices) {
  ASSERT_TRUE(association_.use(dir_.file("AcroRd32.exe")));
  for (const char* service : {"acroviewR10", "acroviewA10"}) {
    SCOPED_TRACE(service);
    DeleteFileA(log_.c_str());
    SetEnvironmentVariableA("QUINTAR_VIEWER_SERVICE", service);
    std::string line = "\"" + dir_.file("AcroRd32.exe") + "\"";
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &start, &process));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 500 && !acrobatWindow(); ++i) Sleep(10);
    ASSERT_NE(acrobatWindow(), nullptr);
    EXPECT_EQ(DisplayPDFHelp(manual_.c_str(), "CONTENTS"), 0);
    std::vector<std::string> lines = awaitLines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "execute [DocOpen(\"" + manual_ + "\")]");
    EXPECT_EQ(lines[2], "execute [DocGoToNameDest(\"" + manual_ + "\",\"CONTENTS\")]");
    closeAcrobat();
  }
}

// Texts are read only up to their end: a destination that ends just before
// memory that cannot be read is taken.
TEST_F(PdfViewer, TextsAtTheEndOfReadableMemory) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const DWORD page = system.dwPageSize;
  auto* memory =
      static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  ASSERT_NE(memory, nullptr);
  DWORD before = 0;
  ASSERT_TRUE(VirtualProtect(memory + page, page, PAGE_NOACCESS, &before));
  char* destination = memory + page - sizeof "WH:PSE";
  std::strcpy(destination, "WH:PSE");
  char* file = destination - manual_.size() - 1;
  std::strcpy(file, manual_.c_str());
  ASSERT_TRUE(association_.use(dir_.file("SumatraPDF.exe")));
  EXPECT_EQ(DisplayPDFHelp(file, destination), 0);
  std::vector<std::string> lines = awaitLines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "start show=-1 line= \"-nameddest WH:PSE\" " + manual_);
  // Without its end, the last text runs into the memory that cannot be read.
  destination[6] = 'x';
  EXPECT_EQ(DisplayPDFHelp(file, destination), 257);
  EXPECT_EQ(ui_.only().lines()[2], "Invalid data pointer!");
  VirtualFree(memory, 0, MEM_RELEASE);
}

TEST_F(PdfViewer, NoViewerAssociated) {
  ASSERT_TRUE(association_.none());
  EXPECT_EQ(DisplayPDFHelp(manual_.c_str(), "CONTENTS"), 44);
  EXPECT_EQ(ui_.only().lines(),
            (std::vector<std::string>{"Error: 45 - Code: 44", "Cannot display desired PDF file!",
                                      "A PDF viewer cannot be found or is not installed!"}));
  EXPECT_FALSE(qtest::fileExists(log_));
}

}  // namespace
