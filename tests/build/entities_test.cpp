/*
 * Pins down how the four markup characters are encoded and decoded, by tables of input and
 * expected text, and where both functions overflow. Encoding is limited by the length of its
 * input, decoding only by the positions of the "&" and ";" it has to handle. A round trip ties the
 * two together.
 */
#include "build/entities.hpp"

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

namespace pelm::detail {
namespace {

struct Row {
  const char16_t* text;
  const char16_t* result;
};

TEST(EncodeEntities, ReplacesExactlyTheFourCharacters) {
  // References already in the text get no special treatment: the "&" of "&amp;" is encoded again.
  const Row rows[] = {
      {u"", u""},
      {u"a&b", u"a&amp;b"},
      {u"a<5", u"a&lt;5"},
      {u"b>3", u"b&gt;3"},
      {u"a\"b", u"a&quot;b"},
      {u"it's", u"it's"},
      {u"&amp;", u"&amp;amp;"},
      {u"<>&\"", u"&lt;&gt;&amp;&quot;"},
      {u"\t\r\n\u00e9\u20ac;#", u"\t\r\n\u00e9\u20ac;#"},
      {u"0123456789<abcdef>ghij&\"k<", u"0123456789&lt;abcdef&gt;ghij&amp;&quot;k&lt;"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.text));
    EXPECT_EQ(EncodeEntities(row.text), row.result);
  }
}

TEST(EncodeEntities, LongestTextIs32766Characters) {
  // The input has 1 + 32765 = 32766 characters and the result 32770, so the limit applies to the
  // input and not to the result.
  const String longest = u"&" + String(32765, u'x');
  EXPECT_EQ(EncodeEntities(longest), u"&amp;" + String(32765, u'x'));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [] { EncodeEntities(String(32767, u'x')); }));
  // 70000 would wrap to 4464 in 16 bits, so this also catches a length cut down before it is
  // tested.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [] { EncodeEntities(String(70000, u'x')); }));
}

TEST(DecodeEntities, ReplacesTheFourReferencesInOnePass) {
  // A candidate runs from an "&" to the next ";". If it is no reference it is copied whole and the
  // scan goes on behind it, so "&&amp;" stays. Decoded text is not scanned again: "&amp;lt;" gives
  // "&lt;".
  const Row rows[] = {
      {u"", u""},
      {u"plain text", u"plain text"},
      {u"a&amp;b", u"a&b"},
      {u"a&lt;5", u"a<5"},
      {u"b&gt;3", u"b>3"},
      {u"&quot;hi&quot;", u"\"hi\""},
      {u"&lt;&gt;&amp;&quot;", u"<>&\""},
      {u"&apos;", u"&apos;"},
      {u"&#65;", u"&#65;"},
      {u"&AMP;", u"&AMP;"},
      {u"&amp", u"&amp"},
      {u"a & b", u"a & b"},
      {u"a & b; c", u"a & b; c"},
      {u"&&amp;", u"&&amp;"},
      {u"x;&amp;", u"x;&"},
      {u"&amp;lt;", u"&lt;"},
      {u"&;", u"&;"},
      {u"&& &lt;", u"&& &lt;"},  // the first candidate swallows the reference
      {u"a&b&lt;", u"a&b&lt;"},
      {u"& &amp; x", u"& &amp; x"},
      {u"&x; &gt; &", u"&x; > &"},  // a lone "&" at the end stays
      {u"&lt;&lt", u"<&lt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.text));
    EXPECT_EQ(DecodeEntities(row.text), row.result);
  }
}

TEST(DecodeEntities, UndoesEncoding) {
  for (const char16_t* text : {u"", u"a<b>&\"c\"", u"&amp;&lt;", u"&&;;&", u"it's ; &"}) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(DecodeEntities(EncodeEntities(text)), text);
  }
}

// Positions are 16-bit and 1-based; "&" and ";" at index 32766 stand at position 32767.
TEST(DecodeEntities, FailsOnlyForReferencePositionsPast32766) {
  const String longText(100000, u'x');
  EXPECT_EQ(DecodeEntities(longText), longText);
  // The late ";" has no open "&" before it, so its position does not matter.
  EXPECT_EQ(DecodeEntities(u"&lt;" + longText + u";"), u"<" + longText + u";");

  const String before32766(32765, u'x');  // the next character is at position 32766
  EXPECT_EQ(DecodeEntities(before32766 + u"&"), before32766 + u"&");
  // The "&" stands at 32762 and the ";" at 32766, the last position allowed.
  EXPECT_EQ(DecodeEntities(String(32761, u'x') + u"&amp;" + longText),
            String(32761, u'x') + u"&" + longText);

  // Positions count in the input, not in the decoded text: in the last row "&lt;" takes 4
  // characters and 32762 follow, which puts the "&" at 32767, although only 32763 characters
  // precede it in the result.
  const struct {
    const char* label;
    String text;
  } failing[] = {
      {"only & at 32767", String(32766, u'x') + u"&"},
      {"& at 32767 closing a reference", String(32766, u'x') + u"&amp;"},
      {"second & past 32767", u"&" + longText + u"&"},
      {"; at 32767 closing a candidate", before32766 + u"&;"},
      {"; at 32767 closing a reference", String(32762, u'x') + u"&amp;"},
      {"; far behind an early &", u"&" + longText + u";"},
      {"& at 32767 after a decoded one", u"&lt;" + String(32762, u'x') + u"&"},
  };
  for (const auto& row : failing) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { DecodeEntities(row.text); }));
  }
}

}  // namespace
}  // namespace pelm::detail
