/*
 * Checks how the output store numbers, limits and joins the lines of a message. Lines go into a
 * header, a body and a footer section in whatever order they are added, and are read back under
 * one running number from 1: header, then body, then footer. The total has to fit a 16-bit signed
 * number, so many cases fill the sections to just below and just above 32767. The whole message,
 * as text or as UTF-8 bytes, is held against the same lines read singly.
 */
#include "compose/output_store.hpp"

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <string>
#include <vector>

namespace pelm::detail {
namespace {

// Only the last digit of n is used, so Line(1) and Line(11) are the same text.
String Line(int n) { return u"line " + String(1, static_cast<char16_t>(u'0' + n % 10)) + u"\r\n"; }

// The lines are all the same "x", which suits tests that care about counts and not about which
// line came back.
void Fill(OutputStore& store, Section section, std::int32_t count) {
  for (std::int32_t i = 0; i < count; ++i) store.AddOutputLine(section, u"x");
}

TEST(OutputStore, EmptyStoreHasNoLines) {
  OutputStore store;
  EXPECT_EQ(store.MessageLineCount(), 0);
  // Numbers outside the message, negative ones included, give an empty line and no error.
  for (std::int16_t n : {std::int16_t{-32768}, std::int16_t{-1}, std::int16_t{0}, std::int16_t{1},
                         std::int16_t{32767}}) {
    EXPECT_EQ(store.MessageLine(n), u"") << n;
  }
}

TEST(OutputStore, NumbersRunHeaderThenBodyThenFooter) {
  OutputStore store;
  // Header and footer lines alternate here, so the expected order can only come from the sections
  // and not from the order of adding.
  store.AddOutputLine(u"HEADER", u"h1");
  store.AddOutputLine(u"FOOTER", u"f1");
  store.AddOutputLine(u"HEADER", u"h2");
  store.AddOutputLine(u"FOOTER", u"f2");
  store.AddOutputLine(u"FOOTER", u"f3");
  EXPECT_EQ(store.MessageLineCount(), 5);
  const String expected[] = {u"", u"h1", u"h2", u"f1", u"f2", u"f3", u""};
  for (std::int16_t n = 0; n <= 6; ++n) EXPECT_EQ(store.MessageLine(n), expected[n]) << n;

  // A body line slots in between; a later header line moves everything after it up by one.
  store.AddOutputLine(u"BODY", u"b1");
  // With two header lines, the first body line is number 3. A third header line then takes number
  // 3 and pushes b1 to 4 and f1 to 5.
  EXPECT_EQ(store.MessageLine(3), u"b1");
  store.AddOutputLine(u"HEADER", u"h3");
  EXPECT_EQ(store.MessageLine(3), u"h3");
  EXPECT_EQ(store.MessageLine(4), u"b1");
  EXPECT_EQ(store.MessageLine(5), u"f1");
  EXPECT_EQ(store.MessageLineCount(), 7);
}

TEST(OutputStore, LinesAreStoredExactly) {
  OutputStore store;
  store.AddOutputLine(u"BODY", Line(1));
  // An empty line is stored and counted like any other, so an empty result from MessageLine does
  // not by itself mean the end of the message.
  store.AddOutputLine(u"BODY", u"");
  EXPECT_EQ(store.MessageLine(1), u"line 1\r\n");
  EXPECT_EQ(store.MessageLine(2), u"");
  EXPECT_EQ(store.MessageLineCount(), 2);
}

TEST(OutputStore, UnknownSectionNamesStoreNothing) {
  OutputStore store;
  // Section names match exactly: another case or a trailing space makes the name unknown, and the
  // line is dropped without an error.
  for (const char16_t* name : {u"header", u"Body", u"FOOTER ", u"", u"MIDDLE"}) {
    store.AddOutputLine(name, u"x");
  }
  EXPECT_EQ(store.MessageLineCount(), 0);
}

TEST(OutputStore, ClearOutputEmptiesAllSections) {
  OutputStore store;
  store.AddOutputLine(Section::Header, u"h");
  store.AddOutputLine(Section::Body, u"b");
  store.AddOutputLine(Section::Footer, u"f");
  store.ClearOutput();
  EXPECT_EQ(store.MessageLineCount(), 0);
  EXPECT_EQ(store.MessageLine(1), u"");
  store.AddOutputLine(Section::Footer, u"f");
  EXPECT_EQ(store.MessageLine(1), u"f");
}

TEST(OutputStore, CountLimitIs32767Lines) {
  OutputStore store;
  Fill(store, Section::Header, 10);
  // 10 + 32757 is 32767, the largest 16-bit count; the footer line added next makes it 32768.
  Fill(store, Section::Body, 32757);
  EXPECT_EQ(store.MessageLineCount(), 32767);
  store.AddOutputLine(Section::Footer, u"last");
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { store.MessageLineCount(); }));
  // Lines in sections whose running total still fits are read; the footer line is not.
  EXPECT_EQ(store.MessageLine(1), u"x");
  // This is the last body line. The footer line would be number 32768, which the 16-bit parameter
  // cannot express.
  EXPECT_EQ(store.MessageLine(32767), u"x");
  EXPECT_EQ(store.MessageLine(0), u"");
  EXPECT_EQ(store.MessageLine(-5), u"");
}

// The whole message is what reading every message line in turn gives.
TEST(OutputStore, WholeMessageIsTheLinesInTurn) {
  OutputStore store;
  EXPECT_EQ(store.MessageBytes(), "");
  EXPECT_EQ(store.MessageText(), u"");
  // The footer goes in first, so joining the lines in order of arrival would fail. The escapes in
  // the Item line take two, three and four bytes in UTF-8.
  store.AddOutputLine(Section::Footer, u"</JMF>\r\n");
  store.AddOutputLine(Section::Body, u"<Item Name=\"caf\u00e9 \u20ac \U0001D11E\"/>\r\n");
  store.AddOutputLine(Section::Header, u"<JMF>\r\n");
  store.AddOutputLine(Section::Body, u"");
  String lines;
  std::string bytes;
  for (std::int16_t n = 1; n <= store.MessageLineCount(); ++n) {
    lines += store.MessageLine(n);
    bytes += ToUtf8(store.MessageLine(n));
  }
  EXPECT_EQ(store.MessageText(), lines);
  EXPECT_EQ(store.MessageBytes(), bytes);
  EXPECT_EQ(bytes,
            "<JMF>\r\n<Item Name=\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E\"/>\r\n</JMF>\r\n");
}

// Lines are converted together, yet each as if alone: half of a surrogate pair at the end of a
// line is no pair with the half that starts the next, and lines of thousands of units, of text
// that is not all ASCII, come out whole.
TEST(OutputStore, WholeMessageConvertsEachLineAsItself) {
  // Together the two halves form U+1D11E, so joining the lines before converting would wrongly
  // give one character.
  const String high(1, static_cast<char16_t>(0xD834));
  const String low(1, static_cast<char16_t>(0xDD1E));
  const std::vector<String> lines = {u"a" + high,
                                     low + u"b",
                                     u"𝄞",
                                     String(5000, u'x') + u"é",
                                     String(3000, u'€') + high,
                                     low,
                                     u"",
                                     String(4095, u'y') + u" "};
  OutputStore store;
  std::string bytes;
  for (const String& line : lines) {
    store.AddOutputLine(Section::Body, line);
    bytes += ToUtf8(line);
  }
  // Each lone half becomes U+FFFD, three bytes, so "a", two of these and "b" fill exactly the
  // first 8 bytes.
  EXPECT_EQ(bytes.substr(0, 8),
            "a\xEF\xBF\xBD\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(store.MessageBytes(), bytes);
}

TEST(OutputStore, WholeMessageFailsAsTheLineCountDoes) {
  OutputStore store;
  Fill(store, Section::Header, 100);
  // 100 + 32667 is 32767, the last total that can be read whole. The line added below goes into
  // the body, between two filled sections.
  Fill(store, Section::Footer, 32667);
  EXPECT_EQ(store.MessageBytes(), std::string(32767, 'x'));
  EXPECT_EQ(store.MessageText(), String(32767, u'x'));
  store.AddOutputLine(Section::Body, u"one too many");
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { store.MessageBytes(); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { store.MessageText(); }));
}

TEST(OutputStore, MessageLineFailsWhereTheRunningTotalIsTooLarge) {
  struct Case {
    const char* label;
    std::int32_t header, body, footer;
    std::int16_t line;
    bool fails;
  };
  const Case cases[] = {
      {"header too large, line in header", 32768, 0, 0, 1, true},
      {"header too large, line 0", 32768, 0, 0, 0, false},
      {"header+body too large, line in header", 100, 32700, 0, 100, false},
      {"header+body too large, line in body", 100, 32700, 0, 101, true},
      {"all too large, line in body", 100, 32600, 100, 32700, false},
      {"all too large, line in footer", 100, 32600, 100, 32701, true},
      {"all fit, line past the end", 100, 100, 100, 301, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    OutputStore store;
    Fill(store, Section::Header, c.header);
    Fill(store, Section::Body, c.body);
    Fill(store, Section::Footer, c.footer);
    if (c.fails) {
      EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { store.MessageLine(c.line); }));
    } else {
      EXPECT_NO_THROW(store.MessageLine(c.line));
    }
  }
}

}  // namespace
}  // namespace pelm::detail
