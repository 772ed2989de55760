// Starting a program from a test: a copy of the test program, started by
// another name, shows how the platform finds "the program itself".
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qtest {

struct Run {
  int status = -1;     // exit status; -1 when the program could not be started
  std::string output;  // standard output and standard error
};

// Starts `program` (a path as the shell would take it, relative to `folder`
// or absolute) with `arguments`, in the folder `folder`, with `environment`
// added to this process's, and waits for it.
Run runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder,
               const std::vector<std::pair<std::string, std::string>>& environment);

// The environment a copy of this test program needs in another folder to
// find the package's libraries in `libraries`.
std::pair<std::string, std::string> librarySearch(const std::string& libraries);

// Copies a program file, keeping it executable.
bool copyProgram(const std::string& from, const std::string& to);

// A symbolic link to a program; false with the reason when there can be none.
bool linkProgram(const std::string& target, const std::string& link, std::string& why);

}  // namespace qtest
