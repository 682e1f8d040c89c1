#pragma once

#include <string>
#include <string_view>

namespace pelmcli {

// Writes to standard output for "" or "-". Otherwise writes a temporary file beside the target
// and renames it into place, so that a failed run leaves the target as it was.
void WriteOutput(const std::string& target, std::string_view bytes);

}  // namespace pelmcli
