#pragma once

#include <stdexcept>
#include <string>

namespace pelmcli {

// A usage or input error: the message names where (file and line, or the command line) and what.
// The tool prints it on one line and exits with status 2.
class CliError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An empty file name names no file, not standard output or input: a script's unset variable
// must not pass for one.
inline void RequireFileName(const std::string& path) {
  if (path.empty()) throw CliError("command line: a file name is empty");
}

inline constexpr int kExitFound = 0;
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitError = 2;

}  // namespace pelmcli
