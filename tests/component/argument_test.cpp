/*
 * Passes script values through the Bind functions, which turn an Argument into what a parameter
 * needs: a 32-bit or 16-bit number, text, a string array or an optional value. An Argument holds a
 * Variant or one of the array kinds, and that decides which of the functions accept it. Failures
 * are checked by handing FailsWith the expected ErrorKind and a lambda, so that the failing call
 * runs inside the check. The tests share no state and can run in any order.
 */
#include "component/argument.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/fails_with.hpp"

namespace pelm::detail {
namespace {

// What a script host may pass for a number: every row either binds to the value or fails.
TEST(Argument, WholeNumbersBindAsAutomationConversionsDo) {
  struct Case {
    const char* label;
    Variant value;
    std::optional<std::int32_t> as32;  // nullopt: fails with `error32`
    // Read only when as32 is nullopt. Rows that bind fill it with O, which then means nothing.
    ErrorKind error32;
    std::optional<std::int16_t> as16;
    ErrorKind error16;
  };
  constexpr auto O = ErrorKind::Overflow;
  constexpr auto C = ErrorKind::Conversion;
  // Rounding comes before the range check: 2147483647.6 becomes 2147483648, one past the 32-bit
  // maximum, so it overflows. Text is read as a number first and then rounded the same way, so
  // "1.5" gives 2. The lowest value is written as -2147483647 - 1 because 2147483648 alone does
  // not fit a 32-bit int.
  const Case cases[] = {
      {"empty", Variant(), 0, O, 0, O},
      {"int16", Variant(std::int16_t{-32768}), -32768, O, -32768, O},
      {"int32 in 16 bits", Variant(std::int32_t{32767}), 32767, O, 32767, O},
      {"int32 past 16 bits", Variant(std::int32_t{32768}), 32768, O, std::nullopt, O},
      {"int32 low", Variant(std::int32_t{-2147483647 - 1}), -2147483647 - 1, O, std::nullopt, O},
      {"true", Variant(true), -1, O, -1, O},
      {"false", Variant(false), 0, O, 0, O},
      {"half rounds to even, down", Variant(2.5), 2, O, 2, O},
      {"half rounds to even, up", Variant(3.5), 4, O, 4, O},
      {"negative half", Variant(-2.5), -2, O, -2, O},
      {"double past 32 bits", Variant(2147483647.6), std::nullopt, O, std::nullopt, O},
      {"numeric text", Variant(u" -12 "), -12, O, -12, O},
      {"fractional text", Variant(u"1.5"), 2, O, 2, O},
      {"text past 16 bits", Variant(u"40000"), 40000, O, std::nullopt, O},
      {"word", Variant(u"ten"), std::nullopt, C, std::nullopt, C},
      {"blank text", Variant(u"  "), std::nullopt, C, std::nullopt, C},
      {"infinity", Variant(u"inf"), std::nullopt, C, std::nullopt, C},
      {"not a number", Variant(u"-nan"), std::nullopt, C, std::nullopt, C},
      {"exponent", Variant(u"1e3"), 1000, O, 1000, O},
      {"null", Variant::Null(), std::nullopt, C, std::nullopt, C},
      {"error value", Variant::ErrorValue(kStatusOverflow), std::nullopt, C, std::nullopt, C},
      {"date", Variant(DateTime{2020, 1, 2, 3, 4, 5}), std::nullopt, C, std::nullopt, C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Argument argument = c.value;
    // Tests whether a value is expected, not whether it is non-zero, so rows that expect 0 still
    // compare.
    if (c.as32) {
      EXPECT_EQ(Bind32(argument), *c.as32);
    } else {
      EXPECT_TRUE(testing::FailsWith(c.error32, [&] { Bind32(argument); }));
    }
    // The widths are checked apart because one value can bind to 32 bits and overflow 16, as 32768
    // does.
    if (c.as16) {
      EXPECT_EQ(Bind16(argument), *c.as16);
    } else {
      EXPECT_TRUE(testing::FailsWith(c.error16, [&] { Bind16(argument); }));
    }
  }
}

TEST(Argument, TextBindsByTheStandardConversion) {
  EXPECT_EQ(BindText(Variant(u"a<b")), u"a<b");
  EXPECT_EQ(BindText(Variant()), u"");
  EXPECT_EQ(BindText(Variant(std::int16_t{5})), u"5");
  // Null differs from an empty Variant here: empty gives empty text, null fails.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { BindText(Variant::Null()); }));
  EXPECT_TRUE(
      testing::FailsWith(ErrorKind::Conversion, [] { BindText(StringArray::Lines({u"x"})); }));
}

TEST(Argument, ArraysBindOnlyToTheArrayParameter) {
  const StringArray bound = BindStrings(StringArray(0, {u"zero", u"one"}));
  // The lower bound given by the caller survives binding, so index 1 is the second element, "one".
  EXPECT_EQ(bound.LowerBound(), 0);
  EXPECT_EQ(bound.At(1), u"one");
  EXPECT_TRUE(BindStrings(StringArray()).IsNull());

  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { BindStrings(Variant(u"x")); }));
  // An empty Variant is not taken for a null array, although a null StringArray binds.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { BindStrings(Variant()); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { Bind32(UnreadableArray{1}); }));
  EXPECT_TRUE(BindOptional(Variant::Missing()).IsMissing());
}

// An optional parameter takes any value; an array is one that has neither text nor truth value,
// so the operation fails where it converts it, not before it runs.
TEST(Argument, ArraysBindToOptionalParametersAsValuesWithoutTextOrTruth) {
  for (const Argument& array : {Argument(StringArray::Lines({u"x"})), Argument(StringArray()),
                                Argument(UnreadableArray{1})}) {
    SCOPED_TRACE(array.index());
    const Variant bound = BindOptional(array);
    // Even the null array counts as a passed value, so it must not look like an omitted parameter.
    EXPECT_FALSE(bound.IsMissing());
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [&] { ToText(bound); }));
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [&] { ToTruth(bound); }));
  }
}

// Reading the upper bound works and reading line 1 fails, so that a template of this shape is
// taken as far as its first line, at the ends of the 32-bit range too.
TEST(Argument, UnreadableArrayKeepsItsUpperBoundButNoLine1) {
  for (std::int32_t upper : {-2147483647 - 1, -1, 0, 1, 5, 2147483647}) {
    SCOPED_TRACE(upper);
    const StringArray bound = BindStrings(UnreadableArray{upper});
    EXPECT_FALSE(bound.IsNull());
    EXPECT_EQ(bound.UpperBound(), upper);
    // With an upper bound of 5 these indexes lie at or below the bound and still fail, so the
    // failure does not depend on the bound.
    for (std::int32_t index : {0, 1, 2}) {
      EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { bound.At(index); }));
    }
  }
}

}  // namespace
}  // namespace pelm::detail
