/*
 * Checks that the narrowing conversions and the checked add, subtract and step helpers give the
 * exact result inside the 16-bit or 32-bit range and raise an Overflow error just outside it.
 */
#include "genlib/checked.hpp"

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <limits>

namespace pelm::detail {
namespace {

#define EXPECT_OVERFLOW(statement) \
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { statement; }))

TEST(Checked, NarrowingKeepsValuesInRangeAndRejectsTheRest) {
  EXPECT_EQ(To16(32767), 32767);
  EXPECT_EQ(To16(-32768), -32768);
  EXPECT_EQ(To32(std::size_t{2147483647}), 2147483647);
  EXPECT_OVERFLOW(To16(32768));
  EXPECT_OVERFLOW(To16(-32769));
  EXPECT_OVERFLOW(To32(std::size_t{2147483648u}));
  EXPECT_OVERFLOW(To32(std::int64_t{-2147483649LL}));
}

TEST(Checked, StepsStopAtTheLimitAndLeaveTheCounter) {
  Int16 counter = 32766;
  EXPECT_EQ(Increment(counter), 32767);
  // The failed step must store nothing: the counter still reads 32767 afterwards, not a wrapped
  // -32768.
  EXPECT_OVERFLOW(Increment(counter));
  EXPECT_EQ(counter, 32767);
  Int16 low = -32768;
  EXPECT_OVERFLOW(Decrement(low));
  EXPECT_EQ(low, -32768);
  Int32 big = std::numeric_limits<Int32>::max();
  EXPECT_OVERFLOW(Increment(big));
  EXPECT_EQ(Add<Int32>(2147483000, 647), 2147483647);
  // The exact difference is -2147483649, one below the lowest Int32.
  EXPECT_OVERFLOW(Sub<Int32>(-2147483647, 2));
}

}  // namespace
}  // namespace pelm::detail
