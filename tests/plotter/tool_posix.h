// The quintar tool run as a program beside the test program, as a user
// meets it: its output, error output and exit status.
#pragma once

#include <string>
#include <vector>

namespace tooltest {

// The quintar program beside the test program; empty when it is not there.
std::string toolPath();

struct Run {
  int status;       // the exit status, -1 when the program did not end by itself
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `tool` with `arguments` (no terminal on standard input); the
// outputs pass through files in `folder`.
Run runTool(const std::string& tool, const std::vector<std::string>& arguments, const std::string& folder);

}  // namespace tooltest
