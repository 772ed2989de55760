// The program's messages as the tool prints them.
#pragma once

#include <string>

#include "winutil/platform/wintypes.h"

namespace cli {

// A text of the program's string table (the plot engine's messages, layout
// keys, ...); empty when it is missing.
std::string programText(UINT id);

// Prints "quintar: SUBJECT: MESSAGE (message N)" on standard error for the
// program's message N, as the program's error box would show it; returns 1,
// the exit status of a failed command.
int reportMessage(const std::string& subject, int message);

}  // namespace cli
