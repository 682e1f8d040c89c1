#pragma once

#include <pelmxml/error.hpp>

#include <cstdint>
#include <limits>

namespace pelm::testing {

// The plain models count in the widths the rules name and fail where a count leaves its range.
template <class T>
T Plus(T a, std::int64_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum < std::numeric_limits<T>::min() || sum > std::numeric_limits<T>::max())
    throw Error(ErrorKind::Overflow);
  return static_cast<T>(sum);
}

inline std::int16_t Narrow16(std::int64_t value) {
  if (value < -32768 || value > 32767) throw Error(ErrorKind::Overflow);
  return static_cast<std::int16_t>(value);
}

}  // namespace pelm::testing
