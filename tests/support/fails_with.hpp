#pragma once

#include <pelmxml/error.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace pelm::testing {

// Whether the call throws a pelm::Error of the kind: EXPECT_TRUE(FailsWith(kind, [&] { ... })).
template <class F>
::testing::AssertionResult FailsWith(ErrorKind kind, F&& call) {
  try {
    call();
  } catch (const Error& e) {
    if (e.kind() == kind) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "wrong error kind " << static_cast<int>(e.kind()) << ": " << e.what();
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "not a pelm::Error: " << e.what();
  }
  return ::testing::AssertionFailure() << "no error";
}

// The pelm::Error the call throws, to read its context; none when it throws none.
template <class F>
std::optional<Error> Caught(F&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace pelm::testing
