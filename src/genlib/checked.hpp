#pragma once

// The one place where the system's 16-bit and 32-bit limits are enforced: every counter step,
// sum and narrowing conversion of a count, index or position goes through these helpers.

#include <pelmxml/error.hpp>

#include <concepts>
#include <cstdint>
#include <utility>

namespace pelm::detail {

[[noreturn]] void ThrowOverflow(const char* what);
[[noreturn]] void ThrowIndex(const char* what);

using Int16 = std::int16_t;
using Int32 = std::int32_t;

// The value as T, or an overflow error when it does not fit.
template <std::integral T, std::integral V>
constexpr T Narrow(V value, const char* what = "value out of range") {
  if (!std::in_range<T>(value)) ThrowOverflow(what);
  return static_cast<T>(value);
}

template <std::integral V>
constexpr Int16 To16(V value, const char* what = "value does not fit 16 bits") {
  return Narrow<Int16>(value, what);
}

template <std::integral V>
constexpr Int32 To32(V value, const char* what = "value does not fit 32 bits") {
  return Narrow<Int32>(value, what);
}

template <std::integral T>
constexpr T Add(T a, T b, const char* what = "counter overflow") {
  T sum;
  if (__builtin_add_overflow(a, b, &sum)) ThrowOverflow(what);
  return sum;
}

template <std::integral T>
constexpr T Sub(T a, T b, const char* what = "counter overflow") {
  T difference;
  if (__builtin_sub_overflow(a, b, &difference)) ThrowOverflow(what);
  return difference;
}

// Steps a counter by one in place; the counter is unchanged when the step fails.
template <std::integral T>
constexpr T Increment(T& counter, const char* what = "counter overflow") {
  counter = Add<T>(counter, T{1}, what);
  return counter;
}

template <std::integral T>
constexpr T Decrement(T& counter, const char* what = "counter overflow") {
  counter = Sub<T>(counter, T{1}, what);
  return counter;
}

}  // namespace pelm::detail
