/*
 * Looks up texts in this module's string table and prints a numbered program message on standard
 * error.
 */
#include "cli/messages.h"

#include <cstdio>

#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace cli {

std::string programText(UINT id) {
  char text[256];
  // A zero or negative length from loadString means the id has no text, so the result is empty.
  if (plat::loadString(ThisModule(), id, text, sizeof text) <= 0) return {};
  return text;
}

int reportMessage(const std::string& subject, int message) {
  std::string text = programText(static_cast<UINT>(message));
  if (text.empty()) text = "failed";
  std::fprintf(stderr, "quintar: %s: %s (message %d)\n", subject.c_str(), text.c_str(), message);
  return 1;
}

}  // namespace cli
