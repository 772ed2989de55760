// The Open Spectrum and Save Spectrum dialogs as their callers see them,
// answered by a scripted file-choice service: the list of file types each
// kind mask offers, the folder a dialog opens in and the folder it
// remembers, the output kind returned, refused buffers; and the folder
// helpers beneath them (PathExist, GetDefaultDrive, GetInitialPath,
// UpdateInitialPath, GetOutputDefault with its default record).

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/convera.h"
#include "support/capture.h"
#include "support/faults.h"
#include "support/files.h"
#include "support/module_names.h"
#include "winutil/platform/platform.h"

namespace {

using namespace std::string_literals;

// ---- the scripted dialog ---------------------------------------------------------

// What the last dialog was asked, and how it is to be answered.
struct Choice {
  int calls = 0;
  bool save = false;
  std::string title, filter, folder, defExt, fileIn;
  bool hasDefExt = false;
  DWORD flags = 0;
  DWORD index = 0;  // the entry of the list of types preset
  // The answer: the path chosen ("" cancels) and the entry of the list of
  // types the user leaves selected (0: the one preset).
  std::string chosen;
  DWORD leaveIndex = 0;
};
Choice gChoice;

// A double-NUL-terminated list as a string with its NULs, the closing one
// left out.
std::string listOf(const char* f) {
  std::string out;
  while (f && *f) {
    out += f;
    out += '\0';
    f += std::strlen(f) + 1;
  }
  return out;
}

BOOL scripted(HWND, plat::FileChoice* r, DWORD* error) {
  Choice& c = gChoice;
  ++c.calls;
  c.save = r->save;
  c.title = r->title ? r->title : "";
  c.filter = listOf(r->filter);
  c.folder = r->folder ? r->folder : "";
  c.hasDefExt = r->defExt != nullptr;
  c.defExt = r->defExt ? r->defExt : "";
  c.fileIn = r->file;
  c.flags = r->dialog ? r->dialog->Flags : 0;
  c.index = r->dialog ? r->dialog->nFilterIndex : 0;
  *error = 0;
  if (c.chosen.empty()) return FALSE;
  if (c.leaveIndex && r->dialog) r->dialog->nFilterIndex = c.leaveIndex;
  plat::copyText(r->file, r->fileSize, c.chosen.c_str());
  return TRUE;
}

// The list of a filter text as the dialog must get it: every "|" a NUL.
std::string filterList(std::string text) {
  for (char& ch : text)
    if (ch == '|') ch = '\0';
  return text;
}

const std::string kFilter1 =
    "Bruker (*.1R, *.FID, *.SER, *.RR, *.TXT)|*.1r;*.fid;*.ser;*.rr;1r;fid;ser;rr;*.txt|JCAMP-DX "
    "(*.dx)|*.dx|Spinsight (data)|data|Varian (fid)|fid|Quintar (*.dat)|*.dat|Simpson "
    "(*.spe)|*.spe|All Files (*.*)|*.*|";
const std::string kFilter306 =
    "Bruker (*.1R, *.FID, *.TXT)|*.1r;*.fid;1r;fid;*.txt|JCAMP-DX (*.dx)|*.dx|Spinsight "
    "(data)|data|Varian (fid)|fid|Quintar (*.dat)|*.dat|Simpson (*.spe)|*.spe|All Files (*.*)|*.*|";
const std::string kFilter307 =
    "Bruker (*.SER, *.RR)|*.ser;*.rr;ser;rr|JCAMP-DX (*.dx)|*.dx|Spinsight (data)|data|Varian "
    "(fid)|fid|All Files (*.*)|*.*|";
const std::string kFilter203 =
    "Bruker (*.1R, *.TXT)|*.1r;1r;*.txt|JCAMP-DX (*.dx)|*.dx|Spinsight (data)|data|Varian "
    "(fid)|fid|Quintar (*.dat)|*.dat|Simpson (*.spe)|*.spe|All Files (*.*)|*.*|";
const std::string kOutputFilter =
    "WinNMR (*.1R, *.FID, *.SER, *.RR)|*.1r;*.fid;*.ser;*.rr|TopSpin (fid, 1r)|fid;1r|Quintar "
    "(*.dat)|*.dat|ASCII (*.xy)|*.xy|JCAMP-DX (*.dx)|*.dx|All Files (*.*)|*.*|";

// The dialog flags: hide read-only, path and file must exist (Open);
// overwrite prompt, hide read-only, path must exist, share-aware (Save);
// Winkit adds the Explorer style.
constexpr DWORD kOpenFlags = 0x1804 | OFN_EXPLORER;
constexpr DWORD kSaveFlags = 0x4806 | OFN_EXPLORER;

// ---- settings files and folders ----------------------------------------------------

std::string sep(const std::string& folder) {
  return folder.find('/') != std::string::npos ? "/" : "\\";
}

std::string makeFolder(const qtest::TempDir& dir, const std::string& name) {
  std::string p = dir.file(name);
  qtest::realOps().createDirectory(p.c_str());
  return p;
}

QVHELPINFO settingsFor(const std::string& ini) {
  QVHELPINFO s{};
  plat::copyText(s.path, sizeof s.path, ini.c_str());
  return s;
}

// FILES/key of the settings file, or nullopt when it has none.
std::optional<std::string> setting(const std::string& ini, const char* key) {
  char buf[MAX_PATH] = "";
  plat::ops().getProfileString("FILES", key, "\x01", buf, sizeof buf, ini.c_str());
  if (std::string(buf) == "\x01") return std::nullopt;
  return std::string(buf);
}

void writeSettings(const std::string& ini, const std::string& exp, const std::string& def) {
  std::string text = "[FILES]\r\n";
  if (!exp.empty()) text += "ExpPath=" + exp + "\r\n";
  if (!def.empty()) text += "DefPath=" + def + "\r\n";
  qtest::writeBytes(ini, text);
}

std::string defaultDrive() {
  char d[MAX_PATH] = "";
  GetDefaultDrive(d);
  return d;
}

// While it lives, no new file can be created in `folder` (access denied), as
// in a folder the user may only read.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& folder) {
    refused = folder;
    saved = plat::ops();
    plat::ops().openFile = refuse;
  }
  ~ReadOnlyFolder() { plat::ops() = saved; }

 private:
  static HANDLE refuse(const char* path, plat::Access a, plat::Share s, plat::Disposition d) {
    if (d != plat::Disposition::OpenExisting && std::string(path).rfind(refused, 0) == 0) {
      plat::setLastError(plat::kErrAccessDenied);
      return INVALID_HANDLE_VALUE;
    }
    return saved.openFile(path, a, s, d);
  }
  static std::string refused;
  static plat::Ops saved;
};
std::string ReadOnlyFolder::refused;
plat::Ops ReadOnlyFolder::saved;

// Counts the writes into settings files while it lives.
class SettingsWrites {
 public:
  SettingsWrites() {
    count = 0;
    saved = plat::ops();
    plat::ops().writeProfileString = counted;
  }
  ~SettingsWrites() { plat::ops() = saved; }
  static int count;

 private:
  static BOOL counted(const char* section, const char* key, const char* value, const char* file) {
    ++count;
    return saved.writeProfileString(section, key, value, file);
  }
  static plat::Ops saved;
};
int SettingsWrites::count = 0;
plat::Ops SettingsWrites::saved;

class NameDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    gChoice = Choice{};
    plat::ui().chooseFile = scripted;  // restored with the rest by `ui`
    exp1 = makeFolder(dir, "exp1");
    data = makeFolder(dir, "data");
    ini = dir.file("settings.ini");
    settings = settingsFor(ini);
  }
  std::string convera = qtest::moduleName(ConveraModule());
  qtest::UiCapture ui;
  qtest::TempDir dir;
  std::string exp1, data, ini;
  QVHELPINFO settings{};
};

// ---- Open Spectrum ----------------------------------------------------------------------

// Each kind mask offers its list of types: all four kinds, or none that a
// list is made for, give the full list; 1D spectra with FIDs, 2D FIDs with
// 2D spectra, and 1D spectra alone have lists of their own. Bits above the
// four kinds do not count.
TEST_F(NameDialogs, KindMaskSelectsTheListOfTypes) {
  struct Case {
    unsigned mask;
    const std::string& filter;
  };
  const Case cases[] = {
      {15, kFilter1}, {3, kFilter306},  {7, kFilter306},  {11, kFilter306},  {12, kFilter307},
      {13, kFilter307}, {14, kFilter307}, {1, kFilter203}, {5, kFilter203},   {9, kFilter203},
      {0, kFilter1},  {2, kFilter1},    {4, kFilter1},    {8, kFilter1},     {6, kFilter1},
      {0x1F, kFilter1}, {0x10, kFilter1}, {0x13, kFilter306},
  };
  for (const Case& c : cases) {
    gChoice.chosen.clear();
    char name[MAX_PATH] = "";
    EXPECT_EQ(NMRGetInputName(nullptr, name, &settings, c.mask, 0), 0);
    EXPECT_EQ(gChoice.filter, filterList(c.filter)) << "mask " << c.mask;
  }
  EXPECT_TRUE(ui.boxes().empty());
}

// The dialog itself: its title, options, no preset type and no default
// extension; the chosen path comes back and its folder is remembered.
TEST_F(NameDialogs, OpenReturnsTheChoiceAndRemembersItsFolder) {
  writeSettings(ini, exp1, "");
  const std::string chosen = exp1 + sep(exp1) + "fid";
  gChoice.chosen = chosen;
  char name[MAX_PATH] = "";
  EXPECT_EQ(NMRGetInputName(nullptr, name, &settings, 7, 0), 1);
  EXPECT_EQ(name, chosen);
  ASSERT_EQ(gChoice.calls, 1);
  EXPECT_FALSE(gChoice.save);
  EXPECT_EQ(gChoice.title, "Open Spectrum");
  EXPECT_EQ(gChoice.flags, kOpenFlags);
  EXPECT_EQ(gChoice.index, 0u);
  EXPECT_FALSE(gChoice.hasDefExt);
  EXPECT_EQ(gChoice.fileIn, "");
  EXPECT_EQ(gChoice.folder, exp1);
  EXPECT_TRUE(ui.boxes().empty());

  // Another folder chosen: "ExpPath" follows, without a trailing separator.
  const std::string other = data + sep(data) + "1r";
  gChoice.chosen = other;
  name[0] = 0;
  EXPECT_EQ(NMRGetInputName(nullptr, name, &settings, 15, 0), 1);
  EXPECT_EQ(gChoice.folder, exp1);
  EXPECT_EQ(setting(ini, "ExpPath"), data);
}

// The folder the dialog opens in: that of the name given; else "ExpPath"
// when a file can be created there; else "DefPath" likewise; else the
// default drive. A settings record that names no file gives the default
// drive at once.
TEST_F(NameDialogs, OpenStartsInTheGivenOrRememberedFolder) {
  const std::string missing = dir.file("gone");
  const std::string given = exp1 + sep(exp1) + "x.1r";
  struct Case {
    const char* what;
    std::string exp, def;  // "" leaves the key out
    std::string name;      // given to the dialog
    bool readOnlyExp;
    std::string folder;    // the dialog's initial folder
  };
  const std::vector<Case> cases = {
      {"remembered folder", exp1, data, "", false, exp1},
      {"remembered folder missing", missing, data, "", false, data},
      {"remembered folder read-only", exp1, data, "", true, data},
      {"no remembered folder", "", data, "", false, data},
      {"neither usable", missing, dir.file("gone2"), "", false, defaultDrive()},
      {"no settings at all", "", "", "", false, defaultDrive()},
      {"a name gives its own folder", data, "", given, false, exp1 + sep(exp1)},
      {"a bare name has no folder", data, "", "x.1r", false, data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeSettings(ini, c.exp, c.def);
    gChoice = Choice{};
    char name[MAX_PATH];
    plat::copyText(name, sizeof name, c.name.c_str());
    {
      std::optional<ReadOnlyFolder> readOnly;
      if (c.readOnlyExp) readOnly.emplace(exp1);
      EXPECT_EQ(NMRGetInputName(nullptr, name, &settings, 15, 0), 0);
    }
    EXPECT_EQ(gChoice.folder, c.folder);
    EXPECT_EQ(gChoice.fileIn, "") << "the name only gives the folder";
    EXPECT_EQ(name, c.name) << "a cancelled dialog leaves the name as it was";
  }
  EXPECT_TRUE(ui.boxes().empty());
}

// The plotter's record names no settings file: the dialog opens on the
// default drive, and a confirmed choice writes no settings anywhere.
TEST_F(NameDialogs, RecordWithoutSettingsFileIsNeitherReadNorWritten) {
  QVHELPINFO plotter{};
  gChoice.chosen = exp1 + sep(exp1) + "fid";
  char name[MAX_PATH] = "";
  SettingsWrites writes;
  EXPECT_EQ(NMRGetInputName(nullptr, name, &plotter, 7, 0), 1);
  EXPECT_EQ(gChoice.folder, defaultDrive());
  gChoice.chosen = data + sep(data) + "out.dat";
  EXPECT_EQ(NMRGetOutputName(nullptr, name, 3, &plotter), 3);
  EXPECT_EQ(NMRGetInputName(nullptr, name, nullptr, 7, 0), 1);
  EXPECT_EQ(SettingsWrites::count, 0);
  EXPECT_TRUE(ui.boxes().empty());
}

// A cancelled dialog returns 0, shows nothing and remembers nothing.
TEST_F(NameDialogs, CancelRemembersNothing) {
  writeSettings(ini, exp1, "");
  char name[MAX_PATH] = "";
  EXPECT_EQ(NMRGetInputName(nullptr, name, &settings, 15, 0), 0);
  EXPECT_EQ(NMRGetOutputName(nullptr, name, 2, &settings), 0);
  EXPECT_EQ(gChoice.calls, 2);
  EXPECT_EQ(setting(ini, "ExpPath"), exp1);
  EXPECT_STREQ(name, "");
  EXPECT_TRUE(ui.boxes().empty());
}

// ---- Save Spectrum ------------------------------------------------------------------------

// The list of types is preset to the caller's kind; the kind the user
// leaves selected comes back, and "All Files" counts as the first kind.
TEST_F(NameDialogs, SaveReturnsTheKindLeftSelected) {
  writeSettings(ini, exp1, "");
  struct Case {
    unsigned kind;       // given
    DWORD preset;        // the entry the dialog starts with
    DWORD leave;         // the entry the user leaves selected (0: the preset)
    int result;
  };
  const Case cases[] = {
      {2, 2, 0, 2}, {1, 1, 3, 3}, {3, 3, 5, 5}, {4, 4, 0, 4}, {5, 5, 1, 1},
      {2, 2, 6, 1},  // All Files
      {6, 6, 0, 1}, {0, 1, 0, 1}, {9, 1, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + ", left at " + std::to_string(c.leave));
    gChoice = Choice{};
    gChoice.chosen = data + sep(data) + "out";
    gChoice.leaveIndex = c.leave;
    char name[MAX_PATH] = "stale";
    EXPECT_EQ(NMRGetOutputName(nullptr, name, c.kind, &settings), c.result);
    EXPECT_EQ(gChoice.index, c.preset);
    EXPECT_EQ(name, gChoice.chosen);
  }
  EXPECT_TRUE(ui.boxes().empty());
}

// The dialog starts with an empty name in the remembered folder, with its
// title, options, list of output types and default extension; the folder
// of the name chosen is remembered.
TEST_F(NameDialogs, SaveDialogAndRememberedFolder) {
  writeSettings(ini, dir.file("gone"), exp1);
  gChoice.chosen = data + sep(data) + "result.1r";
  char name[MAX_PATH] = "stale";
  EXPECT_EQ(NMRGetOutputName(nullptr, name, 1, &settings), 1);
  EXPECT_TRUE(gChoice.save);
  EXPECT_EQ(gChoice.title, "Save Spectrum");
  EXPECT_EQ(gChoice.filter, filterList(kOutputFilter));
  EXPECT_EQ(gChoice.defExt, "1R");
  EXPECT_EQ(gChoice.flags, kSaveFlags);
  EXPECT_EQ(gChoice.fileIn, "");
  EXPECT_EQ(gChoice.folder, exp1);
  EXPECT_EQ(setting(ini, "ExpPath"), data);
  EXPECT_EQ(setting(ini, "DefPath"), exp1) << "only ExpPath is written";
}

// ---- refused calls ------------------------------------------------------------------------

TEST_F(NameDialogs, RefusedBuffersAreShown) {
  struct Case {
    const char* what;
    std::function<int()> call;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"open, no name", [&] { return NMRGetInputName(nullptr, nullptr, &settings, 15, 0); },
       {"Error: 93 - Code: 257", "Error in function GetInputName!", "Invalid data pointer!"}},
      {"save, no name", [&] { return NMRGetOutputName(nullptr, nullptr, 2, &settings); },
       {"Error: 256 - Code: 257", "Call with invalid argument!", "Invalid data pointer!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.clear();
    EXPECT_EQ(c.call(), 0);
    qtest::Box box = ui.only();
    EXPECT_EQ(box.caption, convera);
    EXPECT_EQ(box.lines(), c.lines);
  }
  EXPECT_EQ(gChoice.calls, 0) << "no dialog after a refusal";
  char dir260[MAX_PATH];
  EXPECT_EQ(GetInitialPath(&settings, nullptr), 0);
  EXPECT_EQ(GetInitialPath(&settings, dir260), 1);
}

// No memory for the dialog's texts: one box, no dialog, the name kept.
TEST_F(NameDialogs, NoMemoryForTheDialog) {
  struct Case {
    const char* what;
    std::function<int(char*)> call;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"open", [&](char* n) { return NMRGetInputName(nullptr, n, &settings, 15, 0); },
       {"Error: 93 - Code: 258", "Error in function GetInputName!", "Cannot allocate memory!"}},
      {"save", [&](char* n) { return NMRGetOutputName(nullptr, n, 2, &settings); },
       {"Error: 36 - Code: 258", "Cannot retrieve file name!", "Cannot allocate memory!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.clear();
    char name[MAX_PATH] = "keep";
    {
      qtest::FaultPlan plan(qtest::kFaultHeap, 1);
      EXPECT_EQ(c.call(name), 0);
      EXPECT_TRUE(plan.fired());
    }
    EXPECT_EQ(ui.shown(), std::vector<std::vector<std::string>>{c.lines});
    EXPECT_STREQ(name, "keep");
  }
  EXPECT_EQ(gChoice.calls, 0);
}

// ---- the folder helpers ---------------------------------------------------------------------

// A folder counts when a new file can be created in it. The probe never
// replaces a file of the user's, and leaves nothing behind.
TEST(DataFolders, PathExistProbesWithANewFile) {
  qtest::TempDir dir;
  const std::string folder = dir.path();
  const std::string file = dir.file("x.dat");
  qtest::writeBytes(file, "data");
  EXPECT_EQ(PathExist(folder.c_str()), 1);
  EXPECT_EQ(PathExist((folder + sep(folder)).c_str()), 1) << "with its trailing separator";
  EXPECT_EQ(PathExist(dir.file("gone").c_str()), 0);
  EXPECT_EQ(PathExist(file.c_str()), 0) << "a file is no folder";
  EXPECT_EQ(PathExist(""), 0);
  EXPECT_EQ(PathExist(nullptr), 0);

  // The user's own test.tmp (and test1.tmp) survive.
  qtest::writeBytes(dir.file("test.tmp"), "mine");
  qtest::writeBytes(dir.file("test1.tmp"), "mine too");
  EXPECT_EQ(PathExist(folder.c_str()), 1);
  EXPECT_EQ(qtest::readBytes(dir.file("test.tmp")), "mine");
  EXPECT_EQ(qtest::readBytes(dir.file("test1.tmp")), "mine too");
  EXPECT_FALSE(qtest::fileExists(dir.file("test2.tmp")));
  {
    ReadOnlyFolder readOnly(folder);
    EXPECT_EQ(PathExist(folder.c_str()), 0);
  }
}

// The drive of the temporary folder; a temporary folder without a drive
// gives its root.
TEST(DataFolders, DefaultDriveOfTheTemporaryFolder) {
  static std::string temp;
  struct Case {
    const char* temp;
    const char* drive;
  };
  const Case cases[] = {{"D:\\Temp\\", "D:"}, {"c:\\x\\", "c:"}, {"/var/tmp/", "/"}};
  plat::Ops saved = plat::ops();
  for (const Case& c : cases) {
    temp = c.temp;
    plat::ops().tempFolder = [](char* b, DWORD n) -> DWORD {
      plat::copyText(b, n, temp.c_str());
      return static_cast<DWORD>(temp.size());
    };
    char out[MAX_PATH] = "stale";
    EXPECT_EQ(GetDefaultDrive(out), 1);
    EXPECT_STREQ(out, c.drive) << c.temp;
  }
  plat::ops() = saved;
  EXPECT_EQ(GetDefaultDrive(nullptr), 0);
}

// "ExpPath" is the folder of the file without its trailing separator; a
// root keeps its separator, a name without a folder changes nothing.
TEST(DataFolders, UpdateInitialPathWritesTheFolder) {
  qtest::TempDir dir;
  const std::string ini = dir.file("settings.ini");
  QVHELPINFO settings = settingsFor(ini);
  struct Case {
    const char* file;
    const char* expPath;
  };
  const Case cases[] = {
      {"C:\\data\\exp1\\fid", "C:\\data\\exp1"},
      {"/data/exp1/fid", "/data/exp1"},
      {"C:\\x.1r", "C:\\"},
      {"/x.1r", "/"},
      {"\\\\server\\share\\x.1r", "\\\\server\\share"},
      {"C:x.1r", "C:"},
      {"x.1r", "before"},
      {"", "before"},
  };
  for (const Case& c : cases) {
    writeSettings(ini, "before", "");
    EXPECT_EQ(UpdateInitialPath(&settings, c.file), 1);
    EXPECT_EQ(setting(ini, "ExpPath"), std::string(c.expPath)) << c.file;
  }
  EXPECT_EQ(UpdateInitialPath(&settings, nullptr), 1);
  EXPECT_EQ(setting(ini, "ExpPath"), "before"s);
}

// The default output kind: the stored value truncated, else the record's 2;
// nothing is written.
TEST(DataFolders, OutputDefault) {
  qtest::TempDir dir;
  const std::string ini = dir.file("settings.ini");
  QVHELPINFO settings = settingsFor(ini);
  struct Case {
    const char* text;  // the settings file, null for none
    int kind;
  };
  const Case cases[] = {
      {nullptr, 2},
      {"[FILES]\r\nOutFile=3\r\n", 3},
      {"[FILES]\r\nOutFile=4.9\r\n", 4},
      {"[FILES]\r\nOutFile=\r\n", 2},
      {"[FILES]\r\nExpPath=x\r\n", 2},
      {"[files]\r\noutfile=1\r\n", 1},
      {"[FILES]\r\nOutFile=1e30\r\n", 2},
      {"[FILES]\r\nOutFile=nan\r\n", 2},
  };
  for (const Case& c : cases) {
    std::string before = c.text ? c.text : "";
    if (c.text) qtest::writeBytes(ini, before);
    EXPECT_EQ(GetOutputDefault(&settings), c.kind) << before;
    EXPECT_EQ(qtest::readBytes(ini), before) << "nothing is written";
  }
  EXPECT_EQ(GetOutputDefault(nullptr), 2);
  QVHELPINFO none{};
  EXPECT_EQ(GetOutputDefault(&none), 2);
}

// The default record behind "OutFile": 12 bytes, the name NUL-padded to 10,
// then 2 as a little-endian 16-bit integer.
TEST(DataFolders, OutFileRecord) {
  DWORD size = 0;
  const auto* p = static_cast<const unsigned char*>(plat::ops().findData(ConveraModule(), 64, &size));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(size, 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 12), "OutFile\0\0\0\x02\0"s);
}

}  // namespace
