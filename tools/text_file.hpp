#pragma once

#include <pelmxml/text.hpp>

#include <string>
#include <vector>

namespace pelmcli {

// The name under which a file is reported: "-" is standard input.
std::string DisplayName(const std::string& path);

// Reads a UTF-8 text file ("-": standard input) as lines: line n of the file is element n - 1,
// its LF or CR LF ending removed. A byte order mark at the start is dropped. Throws CliError
// naming the file, and for malformed UTF-8 the line and the byte offset in the file.
std::vector<pelm::String> ReadTextLines(const std::string& path);

}  // namespace pelmcli
