// The outside programs that DisplayPDFHelp hands the manual to, reached
// through a replaceable table: the platform fills it (the shell's file
// association, process start, DDE on Windows; the desktop's opener natively)
// and a test may put stand-ins in its place and restore the default after.
#pragma once

#include <cstddef>

#include "winutil/platform/wintypes.h"
#include "winkit_export.h"

namespace winkit {

struct ViewerServices {
  // The program the system associates with `file`: TRUE with its path in
  // `program` (of `size` bytes), FALSE when there is none.
  BOOL (*associatedProgram)(const char* file, char* program, std::size_t size);
  // Whether a window of Adobe Acrobat or Reader is open.
  BOOL (*acrobatRunning)();
  // Starts `program` without a document, minimised and not activated.
  void (*startMinimised)(const char* program);
  // One try of a DDE command to Acrobat's "control" topic: TRUE when one of
  // its services answered and took the command.
  BOOL (*ddeExecute)(const char* command);
  // Starts `program` with the command line `arguments` (which begins with a
  // blank: it holds no program name) and waits until the new process waits
  // for input, at most 1000 ms.
  void (*startWithArguments)(const char* program, const char* arguments);
  // Opens `file` with `program`, shown normally; `destination` is the named
  // destination that could not be passed, or null.
  void (*openWith)(const char* program, const char* file, const char* destination);
  void (*sleep)(DWORD milliseconds);
};

WINKIT_API ViewerServices& viewerServices();
WINKIT_API const ViewerServices& defaultViewerServices();

}  // namespace winkit
