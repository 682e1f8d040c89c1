#pragma once

#include <pelmxml/text.hpp>

#include <optional>
#include <string>
#include <vector>

namespace pelmcli {

struct Keyword {
  pelm::String key;
  pelm::String value;  // several values joined by "|"
  std::string place;   // where it was given, for messages: "file:line" or the -k argument
};

// Splits "Key=Value" at the first "="; nothing without one.
std::optional<Keyword> SplitKeyword(const pelm::String& text, std::string place);

// One Key=Value per line; blank lines and lines starting with "#" are skipped.
std::vector<Keyword> ReadKeywordFile(const std::string& path);

}  // namespace pelmcli
