#include "genlib/letter_case.hpp"

#include <gtest/gtest.h>

namespace pelm::detail {
namespace {

TEST(LetterCase, LowerCaseOfEachAlphabet) {
  struct Case {
    char16_t upper, lower;
  };
  const Case cases[] = {
      {u'A', u'a'},           {u'Z', u'z'},           {u'a', u'a'},
      {u'1', u'1'},           {u'{', u'{'},           {u'\u00c4', u'\u00e4'},
      {u'\u00de', u'\u00fe'}, {u'\u00d7', u'\u00d7'}, {u'\u00df', u'\u00df'},
      {u'\u0178', u'\u00ff'}, {u'\u0130', u'i'},      {u'\u0141', u'\u0142'},
      {u'\u0160', u'\u0161'}, {u'\u017d', u'\u017e'}, {u'\u0391', u'\u03b1'},
      {u'\u03a3', u'\u03c3'}, {u'\u0386', u'\u03ac'}, {u'\u038f', u'\u03ce'},
      {u'\u0401', u'\u0451'}, {u'\u0416', u'\u0436'}, {u'\u0462', u'\u0463'},
      {u'\u04c1', u'\u04c2'}, {u'\u0531', u'\u0561'}, {u'\uff21', u'\uff41'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(LowerCase(c.upper)), static_cast<int>(c.lower))
        << static_cast<int>(c.upper);
  }
  EXPECT_TRUE(EqualsIgnoringCase(u"DeviceID", u"deviceid"));
  EXPECT_TRUE(EqualsIgnoringCase(u"\u0141\u00d3D\u0179", u"\u0142\u00f3d\u017a"));
  EXPECT_FALSE(EqualsIgnoringCase(u"id", u"idx"));
  EXPECT_FALSE(EqualsIgnoringCase(u"i", u"\u0131"));
}

}  // namespace
}  // namespace pelm::detail
