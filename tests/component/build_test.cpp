/*
 * Checks how Build turns template lines into message lines. A test stores values under keys such
 * as Query.ID, calls Build, and compares the lines the object then holds. The part of the key
 * before the dot comes from the element around the placeholder. A call with an empty type starts a
 * new message with a declaration line, while a BODY call adds to the message already there.
 * Keywords outlast a Build call and their values are used up one by one, so the order of calls
 * decides which value a placeholder gets.
 */
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"
#include "support/fixed_clock.hpp"

#include <memory>
#include <vector>

namespace pelm {
namespace {

using testing::FixedClock;

constexpr const char16_t* kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

// Message lines count from 1, and the index has the 16-bit type that MessageLine takes.
std::vector<String> MessageLines(const PELMXML& object) {
  std::vector<String> lines;
  for (std::int16_t n = 1; n <= object.MessageLineCount(); ++n)
    lines.push_back(object.MessageLine(n));
  return lines;
}

// The expected message lines: each given line with its terminator.
std::vector<String> Terminated(std::initializer_list<String> lines) {
  std::vector<String> terminated;
  for (const String& line : lines) terminated.push_back(line + u"\r\n");
  return terminated;
}

// The object reads the same clock the fixture holds, so a test can move the time between two Build
// calls. The clock must stay declared before the object, because members are initialised in
// declaration order and the object is built from it.
class BuildTest : public ::testing::Test {
 protected:
  std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
  PELMXML object{clock};
};

TEST_F(BuildTest, EnvelopeThenBody) {
  object.SetKeywordValue(u"Query.ID", u"Q1");
  object.SetKeywordValue(u"Query.Type", u"Status");
  object.SetKeywordValue(u"Query.Note", u"a<b & c");
  object.SetKeywordValue(u"Item.Name", u"left|right");

  // [ID=] writes the name, the equals sign and the quoted value; [Type] writes the bare value.
  // Version has no keyword, so its placeholder goes together with the space before it. The tag
  // <Note> contains no space and so sets no element name: its content is looked up as Query.Note.
  object.Build(u"", StringArray::Lines({
                        u"<JMF [TimeStamp=] [Version=]>",
                        u"  <Query [ID=] Type=\"[Type]\">",
                        u"    <Note>[Note]</Note>",
                        u"BODY",
                        u"  </Query>",
                        u"</JMF>",
                    }));
  const std::vector<String> envelope = Terminated({
      u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
      u"<JMF TimeStamp=\"2010-03-15T14:05:09-00:00\">",
      u"<Query ID=\"Q1\" Type=\"Status\">",
      u"<Note>a&lt;b &amp; c</Note>",
      u"</Query>",
      u"</JMF>",
  });
  EXPECT_EQ(MessageLines(object), envelope);

  // Item.Name holds two values, so the third Item gets an empty string: a key whose values are
  // used up still counts as present. Item.Size was never set, so that attribute disappears, and
  // the missing content placeholder in Misc becomes *REMOVE*.
  object.Build(u"BODY", StringArray::Lines({
                            u"  <Item Name=\"[Name]\" [Size=]/>",
                            u"  <Item Name=\"[Name]\" [Size=]/>",
                            u"  <Item Name=\"[Name]\"/>",
                            u"  <Misc>[Extra]</Misc>",
                        }));
  // The first four envelope lines are the declaration, JMF, Query and Note. The marker stood right
  // after them, so the body belongs between index 3 and index 4, before the closing Query tag.
  std::vector<String> message(envelope.begin(), envelope.begin() + 4);
  for (const String& line : Terminated({u"<Item Name=\"left\"/>", u"<Item Name=\"right\"/>",
                                        u"<Item Name=\"\"/>", u"<Misc>*REMOVE*</Misc>"})) {
    message.push_back(line);
  }
  message.insert(message.end(), envelope.begin() + 4, envelope.end());
  EXPECT_EQ(MessageLines(object), message);
}

TEST_F(BuildTest, SingleTemplateLines) {
  struct Case {
    const char* label;
    String line;
    String expected;  // without its terminator
  };
  // A missing [x=] also deletes the one character before it, whatever that is: normally the space,
  // but the tab in the tab case and the closing quote after [ID=]. A missing [x] becomes *REMOVE*
  // instead. A placeholder runs from the first [ to the next ], so [[ID] asks for the name "[ID",
  // which has no value.
  const Case cases[] = {
      {"attribute", u"<Query [ID=]>", u"<Query ID=\"Q1\">"},
      {"missing attribute takes its space", u"<Query [Size=]>", u"<Query>"},
      {"empty attribute value", u"<Query [Empty=]>", u"<Query Empty=\"\">"},
      {"content inside literal quotes", u"<Query ID=\"[ID]\">", u"<Query ID=\"Q1\">"},
      {"missing content", u"<Query Size=\"[Size]\">", u"<Query Size=\"*REMOVE*\">"},
      {"value escaped", u"<Query [ID=] Note=\"[Note]\">", u"<Query ID=\"Q1\" Note=\"a&lt;b\">"},
      {"missing before />", u"<Query [ID=] [Size=]/>", u"<Query ID=\"Q1\"/>"},
      {"no space: no element name", u"<Note>[Note]</Note>", u"<Note>*REMOVE*</Note>"},
      {"no space: key .ID", u"<Query>[ID]</Query>", u"<Query>*REMOVE*</Query>"},
      {"tab is no space", u"<Query\t[ID=]>", u"<Query>"},
      {"leading spaces removed", u"   text", u"text"},
      {"trailing spaces and tabs stay", u" \t text  ", u"\t text  "},
      {"Body is no marker", u"Body", u"Body"},
      {"tab before BODY: no marker", u"\tBODY", u"\tBODY"},
      {"empty line", u"", u""},
      {"lone ]", u"a]b", u"a]b"},
      {"[ inside a placeholder", u"<Query [[ID]>", u"<Query *REMOVE*>"},
      {"removal after a value takes its quote", u"<Query [ID=][Size=]>", u"<Query ID=\"Q1>"},
      {"empty placeholder", u"<Query []>", u"<Query *REMOVE*>"},
      {"unclosed [ stays literal", u"<Query [ID=] [Note>", u"<Query ID=\"Q1\" [Note>"},
      {"unclosed [ after a ]", u"a]b[c", u"a]b[c"},
      {"unclosed [ with another [ after it", u"<Query [ID [x", u"<Query [ID [x"},
      {"only the first [ counts", u"[[", u"[["},
      {"pair, then unclosed", u"[Note][", u"*REMOVE*["},
  };
  // Each case gets its own object, since an element name or a used-up value left by one case would
  // change the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PELMXML fresh{clock};
    fresh.SetKeywordValue(u"Query.ID", u"Q1");
    fresh.SetKeywordValue(u"Query.Note", u"a<b");
    fresh.SetKeywordValue(u"Query.Empty", u"");
    fresh.Build(u"", StringArray::Lines({c.line}));
    EXPECT_EQ(MessageLines(fresh), (std::vector<String>{kDeclaration, c.expected + u"\r\n"}));
  }
}

TEST_F(BuildTest, LeadingSpacesKeptOnlyWhenRetainFormatReadsTrue) {
  object.SetKeywordValue(u".Pad", u"  padded");
  const StringArray line = StringArray::Lines({u"   [Pad]"});
  struct Case {
    const char* label;
    Variant retain;
    String expected;
  };
  // With formatting kept, the three spaces of the template and the two of the value add up to
  // five. Otherwise all five go, which shows that leading spaces are stripped after the value is
  // put in.
  const Case cases[] = {
      {"missing", Variant::Missing(), u"padded\r\n"},
      {"true", Variant(true), u"     padded\r\n"},
      {"text True", Variant(u"tRUE"), u"     padded\r\n"},
      {"non-zero number", Variant(std::int16_t{-1}), u"     padded\r\n"},
      {"false", Variant(false), u"padded\r\n"},
      {"null", Variant::Null(), u"padded\r\n"},
      {"empty", Variant(), u"padded\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The Build of the previous round used up the only value, so it is set again; otherwise the
    // placeholder would yield an empty string.
    object.SetKeywordValue(u".Pad", u"  padded");
    object.Build(u"", line, c.retain);
    EXPECT_EQ(object.MessageLine(2), c.expected);
  }
}

TEST_F(BuildTest, ElementNameCarriesOverFromTheLastStartTagWithASpace) {
  // Five values for A.k number the lookups made under A: a1 to a5 must appear in order, which
  // proves that the name stayed A on each of those lines.
  object.SetKeywordValue(u"A.k", u"a1|a2|a3|a4|a5");
  object.SetKeywordValue(u".k", u"none");
  object.SetKeywordValue(u"B.k", u"b1");
  object.Build(u"", StringArray::Lines({
                        u"[k]",         // no element name yet
                        u"<A x>[k]",    // A
                        u"</A>[k]",     // still A
                        u"<Note>[k]",   // still A
                        u"BODY",        // a marker keeps it too
                        u"<B\t>[k]",    // a tab is no space: still A
                        u"<C>x y>[k]",  // the space comes after the ">": still A
                        u"<B [k=]>",    // B, used by its own line
                        u"<D a[k]",     // a tag continued on the next line: still B
                        u"< x>[k]",     // empty name
                    }));
  // The last two lines end in an empty value, not in *REMOVE*. Their keys B.k and .k therefore
  // exist and were used up earlier, whereas D.k would have been missing.
  EXPECT_EQ(
      MessageLines(object),
      Terminated({u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", u"none", u"<A x>a1", u"</A>a2",
                  u"<Note>a3", u"<B\t>a4", u"<C>x y>a5", u"<B k=\"b1\">", u"<D a", u"< x>"}));
}

TEST_F(BuildTest, RepeatedPlaceholdersTakeSuccessiveValues) {
  object.SetKeywordValue(u"Item.ID", u"x|y");
  object.Build(u"BODY", StringArray::Lines(
                            {u"<Item ID=\"[ID]\"/>", u"<Item ID=\"[ID]\"/>", u"<Item [ID=]/>"}));
  // No declaration line is expected, because a BODY call does not write one even when the message
  // is empty.
  EXPECT_EQ(MessageLines(object),
            Terminated({u"<Item ID=\"x\"/>", u"<Item ID=\"y\"/>", u"<Item ID=\"\"/>"}));
}

TEST_F(BuildTest, EachExpandingCallStoresItsOwnTimeStamp) {
  // Build stores one JMF.TimeStamp value per call, so the second placeholder of the same call
  // finds it used up and comes out empty.
  const StringArray stamps = StringArray::Lines({u"<JMF [TimeStamp=]>", u"<JMF [TimeStamp=]>"});
  object.Build(u"", stamps);
  clock->now = {1999, 12, 31, 23, 59, 58};
  object.Build(u"BODY", stamps);
  EXPECT_EQ(
      MessageLines(object),
      Terminated({u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
                  u"<JMF TimeStamp=\"2010-03-15T14:05:09-00:00\">", u"<JMF TimeStamp=\"\">",
                  u"<JMF TimeStamp=\"1999-12-31T23:59:58-00:00\">", u"<JMF TimeStamp=\"\">"}));
}

TEST_F(BuildTest, TimeStampCarriesTheClocksZone) {
  // The sign turns round: -60 minutes prints as +01:00. Just one of the two -60 fields enters the
  // offset; both together would give +02:00.
  clock->zone = {1, -60, 0, -60};
  object.Build(u"", StringArray::Lines({u"<JMF [TimeStamp=]>"}));
  const String line = object.MessageLine(2);
  // 16 characters up to the opening quote, 19 for date and time, 6 for the zone, 2 for the closing
  // quote and bracket, 2 for the terminator. The zone thus starts at 35, and substr would throw on
  // a line shorter than that.
  ASSERT_EQ(line.size(), 45u) << ToUtf8(line);
  EXPECT_EQ(line.substr(35), u"+01:00\">\r\n");
}

TEST_F(BuildTest, BodyCallsAppendAndEnvelopeCallsClear) {
  object.Build(u"", StringArray::Lines({u"<JMF>", u"  BODY  ", u"</JMF>"}));
  // b1 goes in at the envelope's marker. A marker inside a BODY call sends the lines after it to
  // the end of the message, hence f1 and f2 behind the closing tag, while the next call still
  // inserts b2 after b1.
  object.Build(u"BODY", StringArray::Lines({u"b1", u"BODY", u"f1", u"BODY", u"f2"}));
  object.Build(u"BODY", StringArray::Lines({u"b2"}));
  EXPECT_EQ(MessageLines(object), Terminated({u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>",
                                              u"<JMF>", u"b1", u"b2", u"</JMF>", u"f1", u"f2"}));
  object.Build(u"TYPE", StringArray::Lines({}));
  EXPECT_EQ(MessageLines(object), std::vector<String>{kDeclaration});
}

TEST_F(BuildTest, FailedCallKeepsWhatItDidAndTheObjectStaysUsable) {
  object.SetKeywordValue(u"A.v", u"1|2");
  // The second line first becomes "2". The first missing attribute removes that character, and the
  // second finds nothing left in front of it to remove, which is the failure.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument, [&] {
    object.Build(u"", StringArray::Lines({u"<A [v=]>", u"[v][gone=][gone=]"}));
  }));
  EXPECT_EQ(MessageLines(object),
            Terminated({u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", u"<A v=\"1\">"}));
  object.Build(u"BODY", StringArray::Lines({u"<A [v=]>"}));  // the failed line took value 2
  EXPECT_EQ(object.MessageLine(3), u"<A v=\"\">\r\n");
}

TEST_F(BuildTest, EncoderLimitThroughBuild) {
  object.SetKeywordValue(u"Q.v", String(32766, u'&'));
  object.Build(u"", StringArray::Lines({u"<Q [v]>"}));
  // Each ampersand grows to the five characters of its entity; the other 6 are "<Q ", ">" and the
  // terminator. The limit therefore applies to the length of the value, not to that of the escaped
  // text.
  EXPECT_EQ(object.MessageLine(2).size(), 32766u * 5 + 6);

  object.SetKeywordValue(u"Q.v", String(32767, u'x'));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow,
                                 [&] { object.Build(u"", StringArray::Lines({u"<Q [v]>"})); }));
  // The failing call had already started a new message, so the long line from before is gone.
  EXPECT_EQ(MessageLines(object), std::vector<String>{kDeclaration});
}

TEST_F(BuildTest, KeywordTableLimitThroughBuild) {
  // The keys differ in one character, from 0x4E00 up to 0xCDFD, which stays below the surrogate
  // range.
  for (int i = 0; i < 32766; ++i)
    object.SetKeywordValue(u"K." + String(1, char16_t(0x4E00 + i)), u"v");
  // The time stamp becomes entry 32767; from then on every lookup fails.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] {
    object.Build(u"", StringArray::Lines({u"first", u"<K [x=]>"}));
  }));
  // The line "first" has no placeholder, needs no lookup and is stored before the second line
  // fails.
  EXPECT_EQ(MessageLines(object),
            Terminated({u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", u"first"}));
  // Storing a value fails as well, also the next time stamp, after the declaration line.
  EXPECT_TRUE(
      testing::FailsWith(ErrorKind::Overflow, [&] { object.SetKeywordValue(u"K.new", u"v"); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow,
                                 [&] { object.Build(u"", StringArray::Lines({u"never"})); }));
  EXPECT_EQ(MessageLines(object), std::vector<String>{kDeclaration});
  object.ClearKeywordTable();
  object.Build(u"", StringArray::Lines({u"<K [x=]>"}));
  EXPECT_EQ(object.MessageLine(2), u"<K>\r\n");
}

TEST_F(BuildTest, ObjectsKeepSeparateKeywordTables) {
  PELMXML other{clock};
  object.SetKeywordValue(u"A.v", u"mine");
  other.Build(u"", StringArray::Lines({u"<A [v]>"}));
  object.Build(u"", StringArray::Lines({u"<A [v]>"}));
  EXPECT_EQ(other.MessageLine(2), u"<A *REMOVE*>\r\n");
  EXPECT_EQ(object.MessageLine(2), u"<A mine>\r\n");
}

// A key typed with a space before its "=" in a keyword file is another key: the checks name the
// placeholders that went without and the key that nothing read, and the message stays as it was.
TEST_F(BuildTest, ChecksNameUnfilledPlaceholdersAndUnreadKeys) {
  object.SetKeywordValue(u"Query.ID ", u"Q1");
  object.SetKeywordValue(u"Query.Type", u"Status");
  // Flag is found and read, so it appears neither among the unfilled placeholders nor among the
  // unused keys.
  object.SetKeywordValue(u"Query.Flag", u"*REMOVE*");  // a value that drops its attribute
  object.SetKeywordValue(u"Query.Spare", u"s");
  object.Build(u"",
               StringArray::Lines({u"<JMF [Version=]>", u"  <Query [ID=] Type=\"[Type]\" [Flag=]>",
                                   u"    <Note>[Text]</Note>", u"BODY", u"</JMF>"}));
  EXPECT_EQ(MessageLines(object),
            Terminated({u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", u"<JMF>",
                        u"<Query Type=\"Status\">", u"<Note>*REMOVE*</Note>", u"</JMF>"}));
  const std::vector<UnfilledPlaceholder> expected = {
      {1, 6, u"JMF.Version", true}, {2, 10, u"Query.ID", true}, {3, 11, u"Query.Text", false}};
  EXPECT_EQ(object.UnfilledPlaceholders(), expected);
  // Not the time stamp, which Build stores at every call.
  EXPECT_EQ(object.UnusedKeywords(), (std::vector<String>{u"Query.ID ", u"Query.Spare"}));

  // Each Build reports its own placeholders; a failed one those before its failure.
  object.Build(u"BODY", StringArray::Lines({u"<Item/>"}));
  EXPECT_TRUE(object.UnfilledPlaceholders().empty());
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument, [&] {
    object.Build(u"BODY", StringArray::Lines({u"<Item [Size=]/>", u"[Size=]"}));
  }));
  // The placeholder that made the call fail is not listed, just the one from the line before it.
  EXPECT_EQ(object.UnfilledPlaceholders(),
            (std::vector<UnfilledPlaceholder>{{1, 7, u"Item.Size", true}}));
  // This call drops the earlier entries and reports none of its own, although Item.Size still has
  // no value.
  object.Build(u"INIT", StringArray::Lines({u"<Item [Size=]/>"}));
  EXPECT_TRUE(object.UnfilledPlaceholders().empty());
}

// A key counts as read once a lookup took a value of it, and as unread again when it is set again.
TEST_F(BuildTest, UnusedKeywordsFollowTheLookupsSinceEachKeyWasSet) {
  object.SetKeywordValue(u"A.x", u"1");
  object.SetKeywordValue(u"B.y", u"2|3");
  object.SetKeywordValue(u"C.z", u"");
  object.Build(u"", StringArray::Lines({u"<A [x=]>", u"<B [y=]>", u"<C [z=]>", u"<C [z=]>"}));
  EXPECT_TRUE(object.UnusedKeywords().empty());  // B.y has a value left, but was read
  // Setting the same text again is enough to make the key unread. A.x and C.z keep their read
  // state, and JMF.TimeStamp is left out of the list even when the caller set it.
  object.SetKeywordValue(u"B.y", u"2|3");
  object.SetKeywordValue(u"JMF.TimeStamp", u"mine");
  EXPECT_EQ(object.UnusedKeywords(), std::vector<String>{u"B.y"});
}

}  // namespace
}  // namespace pelm
