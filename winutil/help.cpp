// The PDF manual: DisplayPDFHelp checks the request, finds the viewer that
// the system associates with the manual and hands it the file and the named
// destination in the way that viewer takes them. The viewers are reached
// through the replaceable services of viewer.h.
//
// Decisions of this implementation:
// - `file` and `destination` are read only up to their NUL: a text that
//   cannot be read that far, or that has no NUL within 260 bytes, gives 257.
//   A short text at the very end of readable memory is therefore accepted.
// - The viewer family is found in the lower-cased path of the associated
//   program, tested in the order "acro", "pdfxcview", "sumatra", "foxit".
// - A path that holds a blank or a tab is passed to a command-line viewer
//   (and on Windows to any other viewer) in double quotes. The manual lies beside the program,
//   so on Windows usually in a folder such as "C:\Program Files\...", and an
//   unquoted path would reach the viewer as several arguments. A path
//   without blanks is passed as it is: " \"-nameddest WH:PSE\" C:\x.pdf".
// - Without a destination a command-line viewer gets the file alone after
//   the leading blank (" C:\x.pdf").
// - Acrobat: when none of its windows is open, its program is started, then
//   the request waits 3000 ms and, if no window has appeared, 5000 ms more,
//   so that a slow start can finish setting up its DDE services. Each DDE
//   command is tried up to three times with a pause of 1000 ms after each
//   failed try; the second command (the destination) is sent even when the
//   first failed.

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/readable.h"
#include "winutil/viewer.h"
#include "winutil/winkit.h"
#include "winutil/winkit_ids.h"

namespace winkit {

const ViewerServices& platformViewerServices();

ViewerServices& viewerServices() {
  static ViewerServices table = platformViewerServices();
  return table;
}

const ViewerServices& defaultViewerServices() { return platformViewerServices(); }

}  // namespace winkit

namespace {

constexpr std::size_t kPath = MAX_PATH;

enum class Viewer { Acrobat, PdfXChange, Sumatra, Foxit, Other };

bool sameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The text after the last point of the name is one of the PDF extensions.
bool hasPdfExtension(const char* file) {
  const char* point = std::strrchr(file, '.');
  if (!point) return false;
  for (const char* ext : {".pdf", ".fdf", ".xfdf"})
    if (sameNoCase(point, ext)) return true;
  return false;
}

bool existsForReading(const char* file) {
  plat::File f(
      plat::openFile(file, plat::Access::Read, plat::Share::Read, plat::Disposition::OpenExisting));
  return f.ok();
}

Viewer familyOf(const char* program) {
  char lower[kPath];
  std::size_t n = 0;
  for (; program[n] && n + 1 < sizeof lower; ++n)
    lower[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(program[n])));
  lower[n] = 0;
  if (std::strstr(lower, "acro")) return Viewer::Acrobat;
  if (std::strstr(lower, "pdfxcview")) return Viewer::PdfXChange;
  if (std::strstr(lower, "sumatra")) return Viewer::Sumatra;
  if (std::strstr(lower, "foxit")) return Viewer::Foxit;
  return Viewer::Other;
}

// The path as one argument of a command line.
void argumentOf(const char* path, char* out, std::size_t size) {
  if (std::strpbrk(path, " \t"))
    std::snprintf(out, size, "\"%s\"", path);
  else
    plat::copyText(out, size, path);
}

// One DDE command, tried up to three times.
void sendToAcrobat(const char* command) {
  const winkit::ViewerServices& s = winkit::viewerServices();
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (s.ddeExecute(command)) return;
    s.sleep(1000);
  }
}

void showInAcrobat(const char* program, const char* file, const char* destination) {
  const winkit::ViewerServices& s = winkit::viewerServices();
  if (!s.acrobatRunning()) {
    s.startMinimised(program);
    s.sleep(3000);
    if (!s.acrobatRunning()) s.sleep(5000);
  }
  char command[3 * kPath];
  std::snprintf(command, sizeof command, "[DocOpen(\"%s\")]", file);
  sendToAcrobat(command);
  if (destination && *destination) {
    std::snprintf(command, sizeof command, "[DocGoToNameDest(\"%s\",\"%s\")]", file, destination);
    sendToAcrobat(command);
  }
}

void showWithCommandLine(Viewer viewer, const char* program, const char* file,
                         const char* destination) {
  char path[kPath + 2];
  argumentOf(file, path, sizeof path);
  char arguments[3 * kPath];
  if (!destination || !*destination)
    std::snprintf(arguments, sizeof arguments, " %s", path);
  else if (viewer == Viewer::PdfXChange)
    std::snprintf(arguments, sizeof arguments, " /A \"nameddest=%s\" %s", destination, path);
  else
    std::snprintf(arguments, sizeof arguments, " \"-nameddest %s\" %s", destination, path);
  winkit::viewerServices().startWithArguments(program, arguments);
}

// 0 when the request went to a viewer, else the Winkit text that says why not.
int handOver(const char* file, const char* destination) {
  if (!winkit::readableText(file, kPath)) return kTextInvalidPointer;
  if (destination && !winkit::readableText(destination, kPath)) return kTextInvalidPointer;
  if (!*file) return kTextBadFileName;
  if (!hasPdfExtension(file)) return kTextNotPdf;
  if (!existsForReading(file)) return kTextPdfMissing;
  char program[kPath] = "";
  if (!winkit::viewerServices().associatedProgram(file, program, sizeof program) || !*program)
    return kTextNoViewer;
  Viewer viewer = familyOf(program);
  switch (viewer) {
    case Viewer::Acrobat:
      showInAcrobat(program, file, destination);
      break;
    case Viewer::PdfXChange:
    case Viewer::Sumatra:
      showWithCommandLine(viewer, program, file, destination);
      break;
    default:
      winkit::viewerServices().openWith(program, file,
                                        destination && *destination ? destination : nullptr);
      break;
  }
  return 0;
}

}  // namespace

int DisplayPDFHelp(const char* file, const char* destination) {
  int result = handOver(file, destination);
  if (result != 0)
    CVErrMess(ThisModule(), CVTEXT(kTextCannotDisplayPdf), CVTEXT(result), CVE_WINKIT);
  return result;
}
