#pragma once

#include <pelmxml/text.hpp>

#include <cstdint>
#include <string>

namespace pelm::testing {

// The decimal digits of n, with a "-" before a negative one.
inline String Number(std::int64_t n) {
  const std::string digits = std::to_string(n);
  return String(digits.begin(), digits.end());
}

}  // namespace pelm::testing
