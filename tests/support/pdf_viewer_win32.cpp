/*
 * Points the ".pdf" file association at a chosen program under HKEY_CLASSES_ROOT for the length of
 * a test. PdfAssociation saves the default value of ".pdf" on construction. On destruction it
 * deletes its own ProgID tree and writes the saved value back, or deletes ".pdf" when there was
 * none. StandinManual builds on it: it places a manual file and a viewer executable in a folder
 * and associates them. It also names, through an environment variable, the log file the viewer
 * writes to.
 */
#include "support/pdf_viewer_win32.h"

#include <windows.h>

#include <algorithm>

#include "support/files.h"
#include "winutil/platform/platform.h"

namespace qtest {
namespace {

const char kProgId[] = "QuintarTests.PdfViewer";

std::string readDefault(HKEY root, const char* key, bool& present) {
  char value[512] = "";
  DWORD size = sizeof value;
  // Reads the key's default value as a string. present reports whether the read succeeded, so a
  // value longer than 512 bytes counts as absent.
  present = RegGetValueA(root, key, nullptr, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS;
  return present ? value : "";
}

bool writeDefault(HKEY root, const char* key, const std::string& value) {
  HKEY k;
  if (RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

}  // namespace

std::string standinViewer() {
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder = self;
  // The viewer program is looked for in the folder of the running executable.
  return folder.substr(0, folder.find_last_of("\\/")) + "\\viewer_standin.exe";
}

PdfAssociation::PdfAssociation() { saved_ = readDefault(HKEY_CLASSES_ROOT, ".pdf", hadKey_); }

PdfAssociation::~PdfAssociation() {
  RegDeleteTreeA(HKEY_CLASSES_ROOT, kProgId);
  if (hadKey_) {
    writeDefault(HKEY_CLASSES_ROOT, ".pdf", saved_);
  } else {
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".pdf");
  }
}

bool PdfAssociation::use(const std::string& program) {
  return writeDefault(HKEY_CLASSES_ROOT, (std::string(kProgId) + "\\shell\\open\\command").c_str(),
                      "\"" + program + "\" \"%1\"") &&
         writeDefault(HKEY_CLASSES_ROOT, ".pdf", kProgId);
}

bool PdfAssociation::none() {
  RegDeleteTreeA(HKEY_CLASSES_ROOT, kProgId);
  return writeDefault(HKEY_CLASSES_ROOT, ".pdf", kProgId);
}

StandinManual::StandinManual(const std::string& folder, const std::string& manualName)
    : manual_(folder + "\\" + manualName), log_(folder + "\\viewer.log") {
  // An existing manual is kept; otherwise a minimal PDF header is written.
  if (!fileExists(manual_)) writeBytes(manual_, "%PDF-1.4\n");
  const std::string viewer = folder + "\\SumatraPDF.exe";
  if (!CopyFileA(standinViewer().c_str(), viewer.c_str(), FALSE))
    why_ = "the stand-in viewer " + standinViewer() + " was not copied to " + viewer;
  else if (!association_.use(viewer))
    why_ = "\".pdf\" was not associated with " + viewer;
  SetEnvironmentVariableA("QUINTAR_VIEWER_LOG", log_.c_str());
  plat::copyText(help.path, sizeof help.path, manual_.c_str());
}

StandinManual::~StandinManual() { SetEnvironmentVariableA("QUINTAR_VIEWER_LOG", nullptr); }

std::string StandinManual::awaitLog(std::size_t lines) const {
  std::string text;
  for (int i = 0; i < 750; ++i) {
    text = readBytes(log_);
    // Polls every 20 ms for up to 750 tries, about 15 seconds, until the log holds at least
    // `lines` newlines. On timeout the last text read is returned.
    if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
    Sleep(20);
  }
  return text;
}

}  // namespace qtest
