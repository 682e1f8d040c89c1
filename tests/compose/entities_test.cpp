/*
 * Runs tables of input and expected text through the entity encoder and decoder. The encoder
 * escapes four characters and refuses text longer than 32766 characters, while the decoder takes
 * text of any length and undoes five named references and the numeric ones in a single pass.
 * Anything the decoder cannot read as a reference must come back unchanged. One test joins the two
 * by decoding what was encoded.
 */
#include "compose/entities.hpp"

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

namespace pelm::detail {
namespace {

struct Row {
  const char16_t* text;
  const char16_t* result;
};

TEST(EncodeEntities, ReplacesExactlyTheFourCharacters) {
  // Existing references get no special treatment: the "&" of "&amp;" is escaped again, giving
  // "&amp;amp;". The apostrophe stays as it is here, although the decoder does accept "&apos;".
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
  // The limit counts the characters that go in: these 32766 become 32770, since "&" grows to five
  // characters, and the call still succeeds.
  const String longest = u"&" + String(32765, u'x');
  EXPECT_EQ(EncodeEntities(longest), u"&amp;" + String(32765, u'x'));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [] { EncodeEntities(String(32767, u'x')); }));
  // A length of 70000 would wrap to 4464 in 16 bits, so this row shows that the full length is
  // checked.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [] { EncodeEntities(String(70000, u'x')); }));
}

TEST(DecodeEntities, ReplacesTheReferencesInOnePass) {
  // A candidate runs from a "&" to the next ";". If it is no known reference, the whole stretch is
  // copied and reading goes on behind the ";". Decoded text is not read again, so "&amp;lt;" ends
  // as "&lt;" and not as "<".
  const Row rows[] = {
      {u"", u""},
      {u"plain text", u"plain text"},
      {u"a&amp;b", u"a&b"},
      {u"a&lt;5", u"a<5"},
      {u"b&gt;3", u"b>3"},
      {u"&quot;hi&quot;", u"\"hi\""},
      {u"&lt;&gt;&amp;&quot;&apos;", u"<>&\"'"},
      {u"&AMP;", u"&AMP;"},
      {u"&amp", u"&amp"},
      {u"a & b", u"a & b"},
      {u"a & b; c", u"a & b; c"},
      {u"&&amp;", u"&&amp;"},
      {u"x;&amp;", u"x;&"},
      {u"&amp;lt;", u"&lt;"},
      {u"&amp;#65;", u"&#65;"},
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

TEST(DecodeEntities, CharacterReferences) {
  // Values above U+FFFF turn into a surrogate pair, and leading zeros do no harm. The twenty-digit
  // number must be rejected rather than wrap round to some valid character.
  const Row rows[] = {
      {u"&#65;&#x42;&#x4a;&#x4A;", u"ABJJ"},
      {u"&#0065;&#x000041;", u"AA"},
      {u"&#1;&#10;&#x9;&#13;", u"\u0001\n\t\r"},
      {u"&#xe9;&#8364;", u"\u00e9\u20ac"},
      {u"&#xFFFF;&#xD7FF;&#xE000;", u"\uffff\ud7ff\ue000"},
      {u"&#x10000;&#x1F600;&#1114111;", u"\U00010000\U0001F600\U0010FFFF"},
      // Not a character: stays as written.
      {u"&#0;&#x0;", u"&#0;&#x0;"},
      {u"&#xD800;&#xDFFF;&#55296;", u"&#xD800;&#xDFFF;&#55296;"},
      {u"&#x110000;&#1114112;", u"&#x110000;&#1114112;"},
      {u"&#99999999999999999999;", u"&#99999999999999999999;"},
      // Not a reference: stays as written.
      {u"&#;&#x;&#X41;&#65x;&#x4G;&# 65;&#-1;&#+1;", u"&#;&#x;&#X41;&#65x;&#x4G;&# 65;&#-1;&#+1;"},
      {u"&#65 &amp;", u"&#65 &amp;"},
      {u"&#65", u"&#65"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.text));
    EXPECT_EQ(DecodeEntities(row.text), row.result);
  }
}

TEST(DecodeEntities, UndoesEncoding) {
  // The round trip holds even for text that already looks encoded, because the encoder escapes
  // each "&" it meets.
  for (const char16_t* text : {u"", u"a<b>&\"c\"", u"&amp;&lt;", u"&&;;&", u"it's ; &", u"&#65;"}) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(DecodeEntities(EncodeEntities(text)), text);
  }
}

TEST(DecodeEntities, TextOfAnyLength) {
  const String longText(100000, u'x');
  EXPECT_EQ(DecodeEntities(longText), longText);
  // The last ";" has no "&" before it, so it is plain text and must survive.
  EXPECT_EQ(DecodeEntities(u"&lt;" + longText + u";"), u"<" + longText + u";");
  EXPECT_EQ(DecodeEntities(longText + u"&amp;" + longText + u"&#65;&"),
            longText + u"&" + longText + u"A&");
}

}  // namespace
}  // namespace pelm::detail
