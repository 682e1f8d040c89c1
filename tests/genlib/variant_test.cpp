/*
 * Pins down what a Variant can be made from and how it reads back as text and as a truth value.
 * The compile-time checks settle which argument types are accepted; the tests then cover UTF-8
 * conversion on the way in and out, the Missing value, and the ToText and ToTruth tables. Input
 * that has no answer must raise a Conversion error and not give a default value.
 */
#include <pelmxml/variant.hpp>

#include "support/fails_with.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

namespace pelm {
namespace {

// Every kind of text becomes a String; no pointer may reach Variant(bool) instead.
static_assert(std::is_convertible_v<const char (&)[4], Variant>);
static_assert(std::is_convertible_v<std::string, Variant>);
static_assert(std::is_convertible_v<std::string_view, Variant>);
static_assert(std::is_convertible_v<const char16_t (&)[4], Variant>);
// Testing for constructible is stricter than testing for convertible: it rules out explicit
// constructors as well.
static_assert(!std::is_constructible_v<Variant, const char8_t (&)[4]>);
static_assert(!std::is_constructible_v<Variant, const wchar_t (&)[4]>);
static_assert(!std::is_constructible_v<Variant, const int*>);
// A null pointer literal is refused when compiling, so it cannot turn into false or into an empty
// text.
static_assert(!std::is_constructible_v<Variant, std::nullptr_t>);

TEST(Variant, NarrowTextIsUtf8) {
  // The text mixes lengths: 12 bytes in UTF-8 are 8 units in 16 bits, as ü and ß take two bytes
  // each and the emoji four bytes or two units.
  const std::string text = "Grüße 😀";
  const String wide = u"Grüße 😀";
  for (const Variant& value :
       {Variant(text.c_str()), Variant(text), Variant(std::string_view(text))}) {
    EXPECT_EQ(value.type(), Variant::Type::String);
    EXPECT_EQ(value.AsString(), wide);
    EXPECT_EQ(value.AsUtf8(), text);
  }
  EXPECT_EQ(Variant(""), Variant(u""));
  // The text is decoded while the Variant is being made, so the constructor itself throws. The
  // offset counts bytes: 'a' and 'b' are 0 and 1, the bad byte is 2.
  const auto error = testing::Caught([] { Variant("ab\xC0"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), ErrorKind::Conversion);
  EXPECT_EQ(error->context().byteOffset, 2);
  // AsUtf8 reads a stored String and does not convert a number; ToText is the call that does.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { Variant(7).AsUtf8(); }));
}

TEST(Variant, MissingIsTheParamNotFoundErrorValue) {
  EXPECT_TRUE(Variant::Missing().IsMissing());
  EXPECT_EQ(Variant::Missing().type(), Variant::Type::Error);
  EXPECT_EQ(Variant::Missing().AsErrorCode(), kStatusParamNotFound);
  // Missing is one particular error code, so another error value, or an empty Variant, is not
  // Missing.
  EXPECT_FALSE(Variant::ErrorValue(kStatusOverflow).IsMissing());
  EXPECT_FALSE(Variant().IsMissing());
  EXPECT_EQ(Variant().type(), Variant::Type::Empty);
}

TEST(Variant, ToTextFollowsTheStandardConversion) {
  struct Case {
    const char* label;
    Variant value;
    String text;
  };
  const Case cases[] = {
      {"empty", Variant(), u""},
      {"true", Variant(true), u"True"},
      {"false", Variant(false), u"False"},
      {"int16", Variant(std::int16_t{-7}), u"-7"},
      {"int32", Variant(std::int32_t{2147483647}), u"2147483647"},
      {"double whole", Variant(7.0), u"7"},
      {"double fraction", Variant(0.1), u"0.1"},
      {"double negative", Variant(-2.5), u"-2.5"},
      // The shortest digits that read back, in fixed notation from 1E-04 up to 15 digits before
      // the point, else with an exponent of at least two digits.
      {"double whole with zeros", Variant(100000.0), u"100000"},
      {"double negative whole", Variant(-2e5), u"-200000"},
      {"double 15 digits", Variant(123456789012345.0), u"123456789012345"},
      {"double 16 digits", Variant(1e15), u"1E+15"},
      {"double small fixed", Variant(0.0001), u"0.0001"},
      {"double small exponent", Variant(0.00001), u"1E-05"},
      {"double fraction exponent", Variant(-1.5e-7), u"-1.5E-07"},
      {"double exponent three digits", Variant(1.25e100), u"1.25E+100"},
      {"double largest", Variant(1.7976931348623157e308), u"1.7976931348623157E+308"},
      {"double smallest", Variant(5e-324), u"5E-324"},
      {"date", Variant(DateTime{2010, 3, 15, 14, 5, 9}), u"2010-03-15 14:05:09"},
      {"string", Variant(u"a<b"), u"a<b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToText(c.value), c.text);
  }
  // Null and Missing have no text, while an empty Variant gives the empty one.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { ToText(Variant::Null()); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { ToText(Variant::Missing()); }));
}

TEST(Variant, ToTruthReadsBooleansNumbersAndText) {
  struct Case {
    const char* label;
    Variant value;
    bool truth;
  };
  // Null counts as false here although ToText refuses it. Number texts may have spaces around them
  // and are judged by their value, so "-.0" is false.
  const Case cases[] = {
      {"empty", Variant(), false},
      {"null", Variant::Null(), false},
      {"true", Variant(true), true},
      {"false", Variant(false), false},
      {"int16 zero", Variant(std::int16_t{0}), false},
      {"int16 -1", Variant(std::int16_t{-1}), true},
      {"int32 5", Variant(std::int32_t{5}), true},
      {"double 0.5", Variant(0.5), true},
      {"double 0", Variant(0.0), false},
      {"text True", Variant(u"True"), true},
      {"text fALSE", Variant(u"fALSE"), false},
      {"text 0", Variant(u"0"), false},
      {"text -1", Variant(u"-1"), true},
      {"text with spaces", Variant(u" 2.5 "), true},
      {"text exponent", Variant(u"1e3"), true},
      {"text fraction only", Variant(u"-.0"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToTruth(c.value), c.truth);
  }
  // Only True and False, in any case, and plain decimal numbers are read. Spaces are not allowed
  // around the word as they are around a number, a lone point has no digit, and the inf, nan and
  // hexadecimal forms that strtod takes are refused.
  for (const char16_t* text :
       {u"", u"yes", u"1x", u"--1", u"True ", u"inf", u"-nan", u"Infinity", u"0x1", u"."}) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [&] { ToTruth(Variant(text)); }));
  }
  // Neither an error value nor a date is among the values that have a truth value.
  for (const Variant& other :
       {Variant::Missing(), Variant::ErrorValue(kStatusOverflow),
        Variant(DateTime{2010, 3, 15, 0, 0, 0}), Variant(DateTime{1899, 12, 30, 0, 0, 0})}) {
    SCOPED_TRACE(static_cast<int>(other.type()));
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [&] { ToTruth(other); }));
  }
}

}  // namespace
}  // namespace pelm
