/*
 * Checks an array of strings whose lower bound can be chosen: which indexes reach an element,
 * which raise an Index error, and how a null array differs from one that merely has no elements.
 * Bounds near the largest 32-bit index get special care, in the array and in the test's own
 * arithmetic.
 */
#include <pelmxml/string_array.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <cstdint>
#include <limits>

namespace pelm {
namespace {

using testing::FailsWith;

TEST(StringArray, NullArrayHasNoBoundsAndNoElements) {
  const StringArray null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { null.LowerBound(); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { null.UpperBound(); }));
  for (std::int32_t index : {0, 1}) {
    EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { null.At(index); })) << index;
  }
  // An array without elements is no null array.
  EXPECT_FALSE(StringArray::Lines({}).IsNull());
}

TEST(StringArray, ElementsLieBetweenTheBounds) {
  const struct {
    const char* label;
    StringArray array;
    std::int32_t lower, upper;
  } rows[] = {
      {"lines start at 1", StringArray::Lines({u"a", u"b", u"c"}), 1, 3},
      {"no lines", StringArray::Lines({}), 1, 0},
      {"lower bound 0", StringArray(0, {u"a", u"b", u"c"}), 0, 2},
      {"negative lower bound", StringArray(-5, {u"a", u"b", u"c"}), -5, -3},
      {"lower bound above 1", StringArray(2, {u"a", u"b", u"c"}), 2, 4},
      {"top of the range",
       StringArray(std::numeric_limits<std::int32_t>::max() - 2, {u"a", u"b", u"c"}),
       std::numeric_limits<std::int32_t>::max() - 2, std::numeric_limits<std::int32_t>::max()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const StringArray& array = row.array;
    EXPECT_EQ(array.LowerBound(), row.lower);
    EXPECT_EQ(array.UpperBound(), row.upper);
    const char16_t* names[] = {u"a", u"b", u"c"};
    // For the array without lines the bounds are 1 and 0, so the loop does not run and only the
    // failing accesses on both sides are checked.
    for (std::int32_t i = row.lower; i <= row.upper; ++i) {
      EXPECT_EQ(array.At(i), names[i - row.lower]) << i;
      // Leaves before ++i would overflow: at the largest index the loop condition could never
      // become false.
      if (i == std::numeric_limits<std::int32_t>::max()) break;
    }
    EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { array.At(row.lower - 1); }));
    // The top row has no index above its upper bound, and computing one would overflow.
    if (row.upper < std::numeric_limits<std::int32_t>::max()) {
      EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { array.At(row.upper + 1); }));
    }
  }
}

TEST(StringArray, UpperBoundMustBeA32BitIndex) {
  EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [] {
    // The second element would need index 2147483648, so construction itself must fail.
    StringArray(std::numeric_limits<std::int32_t>::max(), {u"a", u"b"});
  }));
}

}  // namespace
}  // namespace pelm
