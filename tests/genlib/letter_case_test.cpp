#include "genlib/letter_case.hpp"

#include <gtest/gtest.h>

namespace pelm::detail {
namespace {

TEST(LetterCase, LowerCaseOfEachAlphabet) {
  struct Case {
    char16_t upper, lower;
  };
  const Case cases[] = {
      {u'A', u'a'},
      {u'Z', u'z'},
      {u'a', u'a'},
      {u'1', u'1'},
      {u'{', u'{'},
      {u'\u00c4', u'\u00e4'},
      {u'\u00de', u'\u00fe'},
      {u'\u00d7', u'\u00d7'},
      {u'\u00df', u'\u00df'},
      {u'\u0178', u'\u00ff'},
      {u'\u0130', u'i'},
      {u'\u0141', u'\u0142'},
      {u'\u0160', u'\u0161'},
      {u'\u017d', u'\u017e'},
      {u'\u0391', u'\u03b1'},
      {u'\u03a3', u'\u03c3'},
      {u'\u0386', u'\u03ac'},
      {u'\u038f', u'\u03ce'},
      {u'\u0401', u'\u0451'},
      {u'\u0416', u'\u0436'},
      {u'\u0462', u'\u0463'},
      {u'\u04c1', u'\u04c2'},
      {u'\u0531', u'\u0561'},
      {u'\uff21', u'\uff41'},
      // Beyond the main alphabets: Latin Extended-B and Additional, Greek Extended, Georgian,
      // Glagolitic, Cyrillic Extended-B, the letter-like symbols, numerals and circled letters.
      {u'\u0181', u'\u0253'},
      {u'\u01c4', u'\u01c6'},
      {u'\u01c5', u'\u01c6'},
      {u'\u01c6', u'\u01c6'},
      {u'\u0220', u'\u019e'},
      {u'\u1e00', u'\u1e01'},
      {u'\u1ea0', u'\u1ea1'},
      {u'\u1ea1', u'\u1ea1'},
      {u'\u1e9e', u'\u00df'},
      {u'\u1f08', u'\u1f00'},
      {u'\u1f59', u'\u1f51'},
      {u'\u1f5a', u'\u1f5a'},
      {u'\u10a0', u'\u2d00'},
      {u'\u2c00', u'\u2c30'},
      {u'\ua640', u'\ua641'},
      {u'\u2126', u'\u03c9'},
      {u'\u212a', u'k'},
      {u'\u2160', u'\u2170'},
      {u'\u24b6', u'\u24d0'},
      {u'\u03f4', u'\u03b8'},
      {u'\ua7c5', u'\u0282'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(LowerCase(c.upper)), static_cast<int>(c.lower))
        << static_cast<int>(c.upper);
  }
  EXPECT_TRUE(EqualsIgnoringCase(u"DeviceID", u"deviceid"));
  EXPECT_TRUE(EqualsIgnoringCase(u"\u0141\u00d3D\u0179", u"\u0142\u00f3d\u017a"));
  EXPECT_FALSE(EqualsIgnoringCase(u"id", u"idx"));
  EXPECT_FALSE(EqualsIgnoringCase(u"i", u"\u0131"));
  EXPECT_TRUE(EqualsIgnoringCase(u"\u212aey", u"KEY"));
}

// A lower-case letter is its own lower case: a mapping that lands on another capital, or moves a
// small letter, shows here.
TEST(LetterCase, LowerCaseIsItsOwnLowerCase) {
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    const char16_t lower = LowerCase(static_cast<char16_t>(c));
    ASSERT_EQ(static_cast<int>(LowerCase(lower)), static_cast<int>(lower)) << static_cast<int>(c);
  }
}

// The comparisons of interface words: only ASCII letters fold in the first; in the second the
// two other characters whose capital is ASCII count as that capital.
TEST(LetterCase, InterfaceWords) {
  struct Case {
    const char* label;
    std::u16string_view text;
    const char* word;
    bool ascii;  // EqualsIgnoringAsciiCase(text, word)
    bool upper;  // UpperCaseSpells(text, word)
  };
  const Case cases[] = {
      {"same case", u"BODY", "BODY", true, true},
      {"other case", u"body", "BODY", true, true},
      {"mixed case", u"tRuE", "true", true, false},
      {"longer", u"BODYx", "BODY", false, false},
      {"dotless i", u"\u0131n\u0131t", "INIT", false, true},
      {"long s", u"\u017fet", "SET", false, true},
      {"dotted capital I", u"\u0130NIT", "INIT", false, false},
      {"Kelvin sign", u"\u212aey", "key", false, false},
      {"empty", u"", "", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.text, c.word), c.ascii) << c.label;
    EXPECT_EQ(UpperCaseSpells(c.text, c.word), c.upper) << c.label;
  }
}

}  // namespace
}  // namespace pelm::detail
