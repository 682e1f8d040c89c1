/*
 * Builds templates against tables that the test owns and checks what a call leaves behind: the
 * output lines, the keyword values and their cursors, the clock readings and the details of an
 * error. A test fills a Tables with keywords, calls its Build and reads the same object back
 * through Lines, Find and Stamp, so later calls on that object continue from the output and
 * cursors of earlier ones. Failing calls are checked for what they had already changed, which
 * fixes the order inside a build: clock reading, template bounds, clearing, time stamp, then the
 * lines in turn. Line numbers and character positions count from 1.
 */
#include "compose/template_builder.hpp"

#include <gtest/gtest.h>

#include "support/fails_with.hpp"
#include "support/fixed_clock.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelm::detail {
namespace {

// The stamp that a build stores while the fixed clock keeps its default reading. Tests that expect
// "earlier" instead show that the stored value was left alone.
constexpr std::u16string_view kStamp = u"2010-03-15T14:05:09-00:00";
constexpr const char16_t* kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n";

// The tables one call of Build works on.
struct Tables {
  // A lookup advances the entry's nextValue, so a second build on the same object goes on with the
  // next part of a value such as "1|2|3".
  KeywordTable keywords;
  OutputStore output;
  testing::FixedClock clock;
  UnfilledLog unfilled;
  BuildMemory memory;

  // The detail:: qualifier is needed below: inside this struct the plain name finds this member,
  // which hides the free function. Leaving out retain passes a missing argument, not False.
  void Build(std::u16string_view action, const StringArray& templ,
             const Variant& retain = Variant::Missing()) {
    detail::Build(action, templ, retain, keywords, output, clock, unfilled, memory);
  }
  std::vector<String> Lines() const {
    std::vector<String> lines;
    // Lines are numbered from 1 to the count inclusive and run through header, body and footer in
    // one sequence, so a test tells the section of an added line by its neighbours.
    for (std::int16_t n = 1; n <= output.MessageLineCount(); ++n) {
      lines.push_back(output.MessageLine(n));
    }
    return lines;
  }
  // Compares exact keys from slot 1, the first counted entry. The pointer leads into the table
  // itself, so read it before the table changes again; null means that the key was not stored.
  const KeywordEntry* Find(std::u16string_view key) const {
    for (std::int16_t i = 1; i <= keywords.Count(); ++i) {
      if (keywords.Entry(i).key == key) return &keywords.Entry(i);
    }
    return nullptr;
  }
  String Stamp() const {
    const KeywordEntry* entry = Find(u"JMF.TimeStamp");
    // "(none)" tells a key that was not stored from one stored with an empty value.
    return entry == nullptr ? u"(none)" : entry->values;
  }
};

// A line with `text` placed so that its first character stands at `position`.
String At(int position, std::u16string_view text, std::u16string_view tail = u"") {
  // The position counts from 1 and must not be less: At(3, u"[k]") gives "aa[k]", with "[" at 3
  // and "]" at 5, while 0 would turn into a huge unsigned length.
  return String(static_cast<std::size_t>(position - 1), u'a').append(text).append(tail);
}

// An envelope with a header, a body and a footer line, built before each action.
void Prepare(Tables& t) {
  // Serves the [k=] of a "<T ...>" line. Together with the time stamp it makes the two entries
  // that Actions expects when the table is not cleared.
  t.keywords.SetKeywordValue(u"T.k", u"v");
  // "BODY" alone on a template line is a marker and gives no output. It puts "old" before the body
  // and "end" after it, so the b1 of the next call lands between them.
  t.Build(u"", StringArray::Lines({u"old", u"BODY", u"end"}));
  t.Build(u"BODY", StringArray::Lines({u"b1"}));
  // Hides the stamp and, with the reset below, the clock readings of the two builds above, so that
  // what a test sees comes from its own call.
  t.keywords.SetKeywordValue(u"JMF.TimeStamp", u"earlier");
  t.clock.reads = 0;
}

TEST(TemplateBuilder, Actions) {
  const String old = u"old\r\n", b1 = u"b1\r\n", end = u"end\r\n", added = u"<T k=\"v\">\r\n";
  struct Case {
    const char* label;
    String action;
    std::vector<String> lines;
    bool tableCleared;
    bool stamped;
  };
  // INIT is matched without regard to case and clears the keywords but not the output. An empty
  // action and exact TYPE start a new envelope; exact BODY adds to the body. "type" and "body" in
  // other cases still add their line, but before the body. Other words, or known words with a
  // space, leave lines and stamp alone.
  const Case cases[] = {
      {"INIT", u"INIT", {kDeclaration, old, b1, end}, true, false},
      {"init", u"init", {kDeclaration, old, b1, end}, true, false},
      {"Init", u"Init", {kDeclaration, old, b1, end}, true, false},
      {"dotless i", u"\u0131n\u0131t", {kDeclaration, old, b1, end}, true, false},
      {"empty", u"", {kDeclaration, added}, false, true},
      {"TYPE", u"TYPE", {kDeclaration, added}, false, true},
      {"type", u"type", {kDeclaration, old, added, b1, end}, false, true},
      {"Type", u"Type", {kDeclaration, old, added, b1, end}, false, true},
      {"BODY", u"BODY", {kDeclaration, old, b1, added, end}, false, true},
      {"body", u"body", {kDeclaration, old, added, b1, end}, false, true},
      {"HELLO", u"HELLO", {kDeclaration, old, b1, end}, false, false},
      {"space before BODY", u" BODY", {kDeclaration, old, b1, end}, false, false},
      {"INIT with a space", u"INIT ", {kDeclaration, old, b1, end}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tables t;
    Prepare(t);
    t.Build(c.action, StringArray::Lines({u"<T [k=]>"}));
    EXPECT_EQ(t.Lines(), c.lines);
    // The two entries are T.k and the time stamp, which is replaced in its slot and not added a
    // second time.
    EXPECT_EQ(t.keywords.Count(), c.tableCleared ? 0 : 2);
    if (!c.tableCleared) {
      EXPECT_EQ(t.Stamp(), c.stamped ? kStamp : u"earlier");
    }
    // The clock is read once even where no stamp is stored, as for INIT and HELLO.
    EXPECT_EQ(t.clock.reads, 1);
  }
}

TEST(TemplateBuilder, UpperBoundDecidesWhichLinesAreRead) {
  Tables t;
  // A template without lines still starts the envelope and stores the stamp.
  t.Build(u"", StringArray::Lines({}));
  EXPECT_EQ(t.Lines(), std::vector<String>{kDeclaration});
  EXPECT_EQ(t.Stamp(), kStamp);

  // The elements stand at 0, 1 and 2, and expansion begins at 1, so the one at 0 is passed over.
  t.Build(u"BODY", StringArray(0, {u"never read", u"one", u"two"}));
  t.Build(u"BODY", StringArray(-3, {u"a", u"b", u"c"}));  // upper bound -1
  EXPECT_EQ(t.Lines(), (std::vector<String>{kDeclaration, u"one\r\n", u"two\r\n"}));
}

TEST(TemplateBuilder, NullTemplateFailsBeforeAnythingChanges) {
  for (const char16_t* action : {u"", u"INIT", u"BODY", u"HELLO"}) {
    SCOPED_TRACE(ToUtf8(action));
    Tables t;
    Prepare(t);
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { t.Build(action, StringArray()); }));
    // The four lines are the declaration, old, b1 and end. They survive even the envelope action,
    // so the template is checked before the output is cleared, though after the clock is read.
    EXPECT_EQ(t.Lines().size(), 4u);
    EXPECT_EQ(t.Stamp(), u"earlier");
    EXPECT_EQ(t.clock.reads, 1);
  }
}

TEST(TemplateBuilder, LowerBoundAboveOneFailsAtLineOneAfterTheStamp) {
  struct Case {
    const char* label;
    String action;
    StringArray templ;
    std::size_t lines;
  };
  const Case cases[] = {
      {"envelope", u"", StringArray(2, {u"a", u"b"}), 1},
      {"body", u"BODY", StringArray(2, {u"a"}), 4},
      {"no elements, upper bound 1", u"TYPE", StringArray(2, {}), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tables t;
    Prepare(t);
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { t.Build(c.action, c.templ); }));
    EXPECT_EQ(t.Lines().size(), c.lines);
    EXPECT_EQ(t.Stamp(), kStamp);
  }
}

TEST(TemplateBuilder, MissingAttributeNeedsACharacterToRemove) {
  Tables t;
  // Before any element has been seen the element name is empty, so [v] is looked up as ".v".
  t.keywords.SetKeywordValue(u".v", u"1|2|3");
  const StringArray templ = StringArray::Lines({u"[v]", u"[ID=]", u"never"});
  // Removing an attribute also takes the character before it. "[v]" becomes "1" and is stored, but
  // "[ID=]" opens its line and has nothing to take, so the call stops there.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument, [&] { t.Build(u"", templ); }));
  EXPECT_EQ(t.Lines(), (std::vector<String>{kDeclaration, u"1\r\n"}));

  // Everything before it removed already: the value's lookup still took its turn.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument,
                                 [&] { t.Build(u"BODY", StringArray::Lines({u"[v][a=][b=]"})); }));
  // [v] gave "2", [a=] took that character and [b=] found none left. The cursor still moved from 2
  // to 3, although the line was not stored.
  EXPECT_EQ(t.Find(u".v")->nextValue, 3);
  EXPECT_EQ(t.Lines().size(), 2u);
}

// The leading spaces that a line drops are still there for a removed attribute to take the last
// character of: "  x" less two characters is " ", which drops to nothing.
TEST(TemplateBuilder, RemovedAttributesTakeTheSpacesThatAreDropped) {
  struct Case {
    String line;
    const char16_t* dropped;  // the line without its terminator; null: nothing left to remove
    const char16_t* retained;
  };
  // The third row has two spaces for three removals, so it fails with either setting. In the
  // fourth, "  y" less two characters is " ", and the x behind it shows whether that space is
  // kept. In the last row both attributes take the space in front of them.
  const Case cases[] = {
      {u"  x[a=][b=]", u"", u" "},
      {u"   [a=][b=]", u"", u" "},
      {u"  [a=][b=][c=]", nullptr, nullptr},
      {u"  [v][a=][b=]x", u"x", u" x"},
      {u"  <T [a=] [b=]>", u"<T>", u"  <T>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    for (const bool retain : {false, true}) {
      Tables t;
      t.keywords.SetKeywordValue(u".v", u"y");
      const StringArray templ = StringArray::Lines({c.line});
      const char16_t* expected = retain ? c.retained : c.dropped;
      if (expected == nullptr) {
        EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument,
                                       [&] { t.Build(u"", templ, Variant(retain)); }));
      } else {
        t.Build(u"", templ, Variant(retain));
        // The terminator is added even to a line that shrank to nothing, which leaves a line of
        // just CR LF.
        EXPECT_EQ(t.Lines(), (std::vector<String>{kDeclaration, expected + String(u"\r\n")}));
      }
    }
  }
}

// A line equal to the one before it reuses what its first expansion found; each repetition must
// still come out as if it were expanded on its own.
TEST(TemplateBuilder, RepeatedLinesExpandLikeAnyOther) {
  struct Case {
    const char* label;
    std::vector<std::pair<String, String>> keywords;
    std::vector<String> lines;
    std::vector<String> expected;  // after the declaration, without terminators
  };
  const String far(40000, u'x');
  // In the second case A stays the current element for the lines after it, and the BODY marker
  // does not reset it. The second [n=] reads *REMOVE*, which drops the attribute and the space
  // before it, so "2 " becomes "2". In the long case "[k]" covers 32764 to 32766, just inside the
  // position limit.
  const Case cases[] = {
      {"same length, another element",
       {{u"A.x", u"a"}, {u"B.x", u"b1|b2"}},
       {u"<A [x=]>", u"<B [x=]>", u"<B [x=]>"},
       {u"<A x=\"a\">", u"<B x=\"b1\">", u"<B x=\"b2\">"}},
      {"kept element name, across a marker",
       {{u"A.k", u"<1>|2|3"}, {u"A.n", u"p|*REMOVE*|q"}},
       {u"<A x>", u"  [k] [n=]", u"  [k] [n=]", u"BODY", u"  [k] [n=]"},
       {u"<A x>", u"&lt;1&gt; n=\"p\"", u"2", u"3 n=\"q\""}},
      {"unclosed [", {{u".k", u"1|2"}}, {u"[k] [x", u"[k] [x"}, {u"1 [x", u"2 [x"}},
      {"long line",
       {{u".k", u"1|2"}},
       {At(32764, u"[k]", far), At(32764, u"[k]", far)},
       {At(32764, u"1", far), At(32764, u"2", far)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tables t;
    for (const auto& [key, value] : c.keywords) t.keywords.SetKeywordValue(key, value);
    t.Build(u"", StringArray::Lines(c.lines));
    std::vector<String> expected{kDeclaration};
    for (const String& line : c.expected) expected.push_back(line + u"\r\n");
    EXPECT_EQ(t.Lines(), expected);
  }

  // The second repetition has no value to stand before the removed attribute.
  Tables t;
  t.keywords.SetKeywordValue(u".v", u"x||y");
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument, [&] {
    t.Build(u"", StringArray::Lines({u"[v][a=]", u"[v][a=]", u"[v][a=]"}));
  }));
  EXPECT_EQ(t.Lines(), (std::vector<String>{kDeclaration, u"\r\n"}));
  EXPECT_EQ(t.Find(u".v")->nextValue, 3);
}

TEST(TemplateBuilder, RetainFormatIsReadAtTheFirstExpandedLine) {
  // A text that is no truth value and a variant holding an error status must both end as
  // Conversion, even though the status held is kStatusOverflow.
  const Variant unreadable[] = {Variant(u"maybe"), Variant::ErrorValue(kStatusOverflow)};
  for (const Variant& retain : unreadable) {
    Tables t;
    t.keywords.SetKeywordValue(u".v", u"1|2");
    // Only marker lines, or no lines: nothing reads it.
    t.Build(u"", StringArray::Lines({u"BODY", u" BODY "}), retain);
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [&] {
      t.Build(u"BODY", StringArray::Lines({u"BODY", u"[v]", u"[v]"}), retain);
    }));
    EXPECT_EQ(t.Find(u".v")->nextValue, 2);  // line 1's lookup came first
    EXPECT_EQ(t.Lines(), std::vector<String>{kDeclaration});
  }
}

TEST(TemplateBuilder, AReadingPushedOutGivesBackItsRoomWhenLarge) {
  std::vector<String> lines(20000, u"<Signal Type=\"Status\" Value=\"[v]\"/>");
  Tables t;
  for (const std::u16string_view first : {u"<Small>", u"<Large>"}) {
    SCOPED_TRACE(std::string(first.begin(), first.end()));
    lines.front() = String(first);
    // Three lines keep the first reading small; the full 20000 make the second large enough to
    // give its room back.
    const std::size_t count = first == u"<Small>" ? 3 : lines.size();
    t.Build(u"", StringArray::Lines({lines.begin(), lines.begin() + count}));
    // The reference is bound to a place in the memory, not to a template: after the four builds
    // below it shows the reading of <D>.
    const TemplateReading& reading = t.memory.ReadingFor(first);
    EXPECT_EQ(reading.Count(), count);
    const std::size_t held = reading.Footprint();
    // Four other templates push it out; the last of them takes its place.
    for (const char16_t* other : {u"<A>", u"<B>", u"<C>", u"<D>"}) {
      t.Build(u"", StringArray::Lines({other}));
    }
    EXPECT_TRUE(reading.StartsWith(u"<D>"));
    if (first == u"<Small>") {
      EXPECT_EQ(reading.Footprint(), held);  // its room serves the next
    } else {
      EXPECT_LT(reading.Footprint(), held / 100);
    }
  }
}

TEST(TemplateBuilder, CalledOperationsFailTheCall) {
  {
    SCOPED_TRACE("time stamp");
    Tables t;
    // With these zone values making the stamp overflows. The output already has its new
    // declaration by then, but the key is not stored yet.
    t.clock.zone = {1, 32767, 1, 0};
    EXPECT_TRUE(
        testing::FailsWith(ErrorKind::Overflow, [&] { t.Build(u"", StringArray::Lines({u"x"})); }));
    EXPECT_EQ(t.Lines(), std::vector<String>{kDeclaration});
    EXPECT_EQ(t.Stamp(), u"(none)");
  }
  {
    SCOPED_TRACE("storing the time stamp in a full table");
    Tables t;
    t.keywords.SetKeywordValue(u"JMF.TimeStamp", u"earlier");
    // The stamp's entry and 32766 more fill the table to 32767, the largest 16-bit count. The
    // second character runs from 0x4002 to 0xBFFF, so the keys differ and stay below the
    // surrogates at 0xD800.
    for (int i = 2; i <= 32767; ++i) {
      t.keywords.SetKeywordValue(u"k" + String(1, static_cast<char16_t>(0x4000 + i)), u"v");
    }
    EXPECT_TRUE(
        testing::FailsWith(ErrorKind::Overflow, [&] { t.Build(u"", StringArray::Lines({u"x"})); }));
    EXPECT_EQ(t.Lines(), std::vector<String>{kDeclaration});
    EXPECT_EQ(t.Stamp(), kStamp);  // replaced before the failure
  }
}

TEST(TemplateBuilder, PositionLimitsWithinALine) {
  struct Case {
    const char* label;
    String line;
    bool fails;
    std::int16_t cursor;  // .k's cursor afterwards: 2 when its lookup ran
  };
  const String far(40000, u'a');
  // A "<" put before At(32766, ...) shifts the target to 32767. "<" and "[" fail from 32767 on, a
  // space or ">" from 32768. A "]" at 32768 fails before the lookup, at 32767 after it, which the
  // cursor shows. Plain text after the last placeholder may run past the limit.
  const Case cases[] = {
      {"< at 32766", At(32766, u"<"), false, 1},
      {"< at 32767", At(32767, u"<"), true, 1},
      {"< at 40000", At(40000, u"<"), true, 1},
      {"space at 32767", u"<" + At(32766, u" "), false, 1},
      {"> at 32767", u"<" + At(32766, u">"), false, 1},
      {"space at 32768", u"<" + At(32767, u" "), true, 1},
      {"> at 32768 after an early space", u"< " + At(32766, u">"), true, 1},
      {"> at 32768, no space", u"<" + At(32767, u">"), true, 1},
      {"[ at 32766, ] at 32768", At(32766, u"[k]"), true, 1},
      {"[ at 32765, ] at 32767: fails after the lookup", At(32765, u"[k]"), true, 2},
      {"[ at 32764, ] at 32766", At(32764, u"[k]", far), false, 2},
      {"[ at 32767", At(32767, u"[k]"), true, 1},
      {"unclosed [ at 32766", At(32766, u"["), false, 1},
      {"unclosed [ at 32767", At(32767, u"["), true, 1},
      {"[ beyond 32767 that the scan reaches", u"[k]" + At(40000, u"["), true, 2},
      {"long literal text after the last placeholder", u"<a>[k]" + far, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tables t;
    t.keywords.SetKeywordValue(u".k", u"v");
    // "first" is stored before the line under test, so a failure leaves two output lines and a
    // success three.
    const StringArray templ = StringArray::Lines({u"first", c.line});
    if (c.fails) {
      EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { t.Build(u"", templ); }));
      EXPECT_EQ(t.Lines().size(), 2u);
    } else {
      t.Build(u"", templ);
      EXPECT_EQ(t.Lines().size(), 3u);
    }
    EXPECT_EQ(t.Find(u".k")->nextValue, c.cursor);
  }

  // Failing placements before the position that is too far fail first.
  Tables t;
  // "[gone=]" takes 7 characters, so the far "[" stands at 40007. The removal at position 1 fails
  // before the scan gets there, hence InvalidArgument and not Overflow.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::InvalidArgument, [&] {
    t.Build(u"", StringArray::Lines({u"[gone=]" + At(40000, u"[")}));
  }));
}

// A failure names the template line being expanded and, where it lies in the line, the
// position: the character past the 16-bit limit, or the "[" of the placeholder that failed,
// whose key it names as well.
TEST(TemplateBuilder, FailuresNameTheirLinePositionAndKey) {
  struct Case {
    const char* label;
    StringArray templ;
    Variant retain;
    ErrorKind kind;
    std::optional<std::int32_t> line, position;
    std::optional<std::string> key, argument;
  };
  // A value of this length can be stored, but expanding it overflows.
  const String tooLong(32767, u'x');
  const Variant missing = Variant::Missing();
  const Case cases[] = {
      {"removed attribute at the start",
       StringArray::Lines({u"a", u"BODY", u"[ID=]"}),
       missing,
       ErrorKind::InvalidArgument,
       3,
       1,
       ".ID",
       {}},
      {"value too long to encode",
       StringArray::Lines({u"<Query a>x[Note]"}),
       missing,
       ErrorKind::Overflow,
       1,
       11,
       "Query.Note",
       {}},
      {"< at 32767",
       StringArray::Lines({u"a", At(32767, u"<")}),
       missing,
       ErrorKind::Overflow,
       2,
       32767,
       {},
       {}},
      {"space at 32768",
       StringArray::Lines({u"<" + At(32767, u" ")}),
       missing,
       ErrorKind::Overflow,
       1,
       32768,
       {},
       {}},
      {"] at 32768",
       StringArray::Lines({At(32766, u"[k]")}),
       missing,
       ErrorKind::Overflow,
       1,
       32768,
       {},
       {}},
      {"[ at 32767 after a placeholder",
       StringArray::Lines({u"[k]" + At(32764, u"[k]")}),
       missing,
       ErrorKind::Overflow,
       1,
       32767,
       {},
       {}},
      {"unreadable bRetainFormat",
       StringArray::Lines({u"BODY", u"a"}),
       Variant(u"maybe"),
       ErrorKind::Conversion,
       2,
       {},
       {},
       "bRetainFormat"},
      {"lower bound above 1", StringArray(2, {u"a"}), missing, ErrorKind::Index, 1, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Tables t;
    t.keywords.SetKeywordValue(u".k", u"v|w");
    t.keywords.SetKeywordValue(u"Query.Note", tooLong);
    const std::optional<Error> error = testing::Caught([&] { t.Build(u"", c.templ, c.retain); });
    // Stops the test here, because the checks below dereference the optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind(), c.kind) << error->what();
    // Empty optionals are compared too, so a detail that does not apply must be absent, not zero
    // or an empty text.
    EXPECT_EQ(error->context().templateLine, c.line);
    EXPECT_EQ(error->context().templatePosition, c.position);
    EXPECT_EQ(error->context().key, c.key);
    EXPECT_EQ(error->context().argument, c.argument);
  }

  // The time stamp fails before any line: the key, and no line.
  Tables t;
  t.clock.zone = {1, 32767, 1, 0};
  const std::optional<Error> stamp =
      testing::Caught([&] { t.Build(u"", StringArray::Lines({u"x"})); });
  ASSERT_TRUE(stamp.has_value());
  EXPECT_FALSE(stamp->context().templateLine.has_value());

  Tables one;
  const std::optional<Error> removed = testing::Caught([&] {
    one.Build(u"", StringArray::Lines({u"x", u"[ID=]"}));
  });
  ASSERT_TRUE(removed.has_value());
  EXPECT_STREQ(removed->what(),
               "Invalid procedure call or argument: template line 2, position 1, key \".ID\": no "
               "character before a removed attribute");
}

TEST(TemplateBuilder, LongLinesExpandExactly) {
  Tables t;
  t.keywords.SetKeywordValue(u".k", u"<v>");
  const String far(40000, u'x');
  // The x's start at 32767, behind the "]" at 32766, and come out unchanged. The "[" at 32766 has
  // no "]" and stays as text.
  t.Build(u"", StringArray::Lines({At(32764, u"[k]", far), At(32766, u"[")}));
  EXPECT_EQ(t.output.MessageLine(2), At(32764, u"&lt;v&gt;", far) + u"\r\n");
  EXPECT_EQ(t.output.MessageLine(3), At(32766, u"[\r\n"));
}

}  // namespace
}  // namespace pelm::detail
