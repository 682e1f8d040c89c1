#pragma once

#include <string>
#include <string_view>

namespace pelmcli {

// A message as one readable line: control characters and bytes that are not UTF-8 (which come
// from file names and arguments) are written as escapes such as \n, \t and \xFF.
std::string OneLine(std::string_view text);

}  // namespace pelmcli
