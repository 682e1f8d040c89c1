#pragma once

#include <pelmxml/error.hpp>
#include <pelmxml/text.hpp>

#include "support/number.hpp"

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace pelm::testing {

// What a call gave back, or the kind of error it failed with: the part of a call that two
// implementations must agree on.
struct Outcome {
  std::optional<ErrorKind> error;
  String result;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

inline Outcome Attempt(const std::function<String()>& call) {
  try {
    return {std::nullopt, call()};
  } catch (const Error& e) {
    return {e.kind(), {}};
  }
}

// The text as a C++ literal, for failure messages; a long one is cut after its start.
inline std::string Quote(std::u16string_view text) {
  std::ostringstream out;
  if (text.size() > 200) {
    out << "(" << text.size() << " characters) ";
    text = text.substr(0, 60);
  }
  out << "u\"";
  for (char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out << '\\' << static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out << static_cast<char>(c);
    } else {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec << "\"u\"";
    }
  }
  out << '"';
  return out.str();
}

inline std::string Describe(const Outcome& o) {
  if (o.error) return "error " + std::to_string(static_cast<int>(*o.error));
  return Quote(o.result);
}

}  // namespace pelm::testing
