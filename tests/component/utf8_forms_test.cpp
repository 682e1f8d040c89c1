// The UTF-8 forms of the operations: which calls resolve to which form, the round trip in plain
// UTF-8, and malformed UTF-8 in an argument.
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"
#include "support/fixed_clock.hpp"

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelm {
namespace {

using Narrow = const char (&)[2];    // "a"
using Wide = const char16_t (&)[2];  // u"a"
using Utf8 = const char8_t (&)[2];   // u8"a"

// Whether each operation takes its texts as T, and what the queries then give.
template <class T>
concept TakesText = requires(PELMXML& x, T t) {
  // All the calls must compile for the concept to hold, so a negated assertion says that at least
  // one of them refuses the type.
  x.SetKeywordValue(std::forward<T>(t), std::forward<T>(t));
  x.AddInput(std::forward<T>(t));
  x.GetNodePointer(0, 0, 1, std::forward<T>(t), std::forward<T>(t));
};
// TakesText comes first in the conjunction, so a type that the operations refuse makes this false
// before the result types are looked at.
template <class T, class Result>
concept Answers = TakesText<T> && requires(PELMXML& x, T t) {
  { x.NodeValue(0, 0, 1, std::forward<T>(t), std::forward<T>(t)) } -> std::same_as<Result>;
  { x.AttributeNames(0, 0, 1, std::forward<T>(t), std::forward<T>(t)) } -> std::same_as<Result>;
};
// The form of the arguments picks the form of the answer: narrow text gives std::string here,
// 16-bit text gives String below.
static_assert(Answers<Narrow, std::string> && Answers<std::string, std::string> &&
              Answers<std::string_view, std::string> && Answers<const std::string&, std::string>);
static_assert(Answers<Wide, String> && Answers<String, String> && Answers<const String&, String>);
static_assert(!TakesText<int> && !TakesText<std::nullptr_t> && !TakesText<Utf8> &&
              !TakesText<std::u16string_view> && !TakesText<bool>);

// The two forms do not mix within a call.
template <class A, class B>
concept TakesPair = requires(PELMXML& x, A a, B b) {
  // One argument of each type goes into the same call, so the assertions can show that two narrow
  // types combine while narrow and 16-bit text do not.
  x.SetKeywordValue(std::forward<A>(a), std::forward<B>(b));
};
static_assert(TakesPair<Narrow, std::string> && TakesPair<Wide, String>);
static_assert(!TakesPair<Narrow, Wide> && !TakesPair<String, std::string>);

// The optional arguments are Variants: any text, a number or a Boolean; never a null pointer
// or a u8"..." literal, which would arrive as a Boolean.
template <class D>
concept TakesDefault = requires(PELMXML& x, D d) {
  // The default is tried with both narrow and 16-bit names, so a type passes only if it is
  // independent of the form of the other texts.
  x.NodeValue(0, 0, 1, "a", "b", std::forward<D>(d));
  x.NodeValue(0, 0, 1, u"a", u"b", std::forward<D>(d));
  x.GetNodePointer(0, 0, 1, "a", "b", std::forward<D>(d));
  x.Build("", {"a"}, std::forward<D>(d));
};
static_assert(TakesDefault<Narrow> && TakesDefault<std::string> && TakesDefault<Wide> &&
              TakesDefault<int> && TakesDefault<bool>);
static_assert(!TakesDefault<std::nullptr_t> && !TakesDefault<Utf8>);

// Build takes UTF-8 lines, or a StringArray of 16-bit ones.
template <class Action, class Lines>
concept Builds = requires(PELMXML& x, Action a, Lines l) {
  x.Build(std::forward<Action>(a), std::forward<Lines>(l));
};
static_assert(Builds<Narrow, std::vector<std::string>> && Builds<Wide, StringArray>);
static_assert(!Builds<Narrow, StringArray> && !Builds<Wide, std::vector<std::string>> &&
              !Builds<int, StringArray>);

// GoogleTest makes a new fixture for each test, so every test starts with an empty object and a
// clock of its own.
class Utf8FormsTest : public ::testing::Test {
 protected:
  PELMXML xml{std::make_shared<testing::FixedClock>()};
};

TEST_F(Utf8FormsTest, RoundTripInPlainUtf8) {
  const std::string id = "Grüße 😀 & <";
  xml.SetKeywordValue("Query.ID", id);
  xml.Build("", {"<JMF [TimeStamp=]>", "  <Query [ID=]/>", "</JMF>"});
  EXPECT_EQ(xml.MessageLineUtf8(3), "<Query ID=\"Grüße 😀 &amp; &lt;\"/>\r\n");
  EXPECT_EQ(FromUtf8(xml.MessageLineUtf8(3)), xml.MessageLine(3));

  xml.ClearInput();
  // The bytes bring the declaration, JMF and Query as nodes 1 to 3, and the line added after them
  // becomes node 4.
  xml.AddInputBytes(xml.MessageBytes());
  xml.AddInput(std::string_view("<Note>zwölf</Note>"));
  xml.Parse();
  EXPECT_EQ(xml.NodeValue(0, 0, 1, "*Query", "ID"), id);
  EXPECT_EQ(xml.NodeValue(0, 0, 1, "*Query", "Type", "unknown"), "unknown");
  // The pattern {id} finds ID although the case differs, so the value comes back and not the
  // default "x".
  EXPECT_EQ(xml.NodeValue(0, 0, 1, "*Query", "{id}", std::string("x")), id);
  EXPECT_EQ(xml.AttributeNames(0, 0, 1, "*JMF", ""), "TimeStamp");
  EXPECT_EQ(xml.GetNodePointer(0, 0, 1, "JMF.Query", "ID", id), 3);
  EXPECT_EQ(xml.GetNodePointer(0, 0, 1, "JMF.Query", "ID", "other"), 0);
  EXPECT_EQ(xml.NodeTextUtf8(4), "zwölf");
  EXPECT_EQ(xml.NodeValue(0, 0, 1, u"*Query", u"ID"), FromUtf8(id));
}

TEST_F(Utf8FormsTest, BuildTakesItsActionsAndOptionsInUtf8) {
  // The two values are handed out in turn across calls: the first Build writes "a", and the
  // second, which fills the BODY section, writes "b".
  xml.SetKeywordValue("Note.Text", "a|b");
  xml.Build("", {"<Note [Text=]/>", "BODY", "  <End/>"}, true);
  xml.Build("BODY", {"<Note [Text=]/>"});
  // Declaration, first Note, body Note and End make four lines; the BODY marker itself is not one
  // of them, and the later body line lands before End.
  EXPECT_EQ(xml.MessageLineCount(), 4);
  EXPECT_EQ(xml.MessageLineUtf8(3), "<Note Text=\"b\"/>\r\n");
  EXPECT_EQ(xml.MessageLineUtf8(4), "  <End/>\r\n");
  // Narrow text reaches bRetainFormat as text, not as the pointer's truth.
  xml.Build("", {"  <A/>"}, "True");
  EXPECT_EQ(xml.MessageLineUtf8(2), "  <A/>\r\n");
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [&] { xml.Build("", {"<A/>"}, "maybe"); }));
  // After INIT the placeholder finds no value, so the attribute is left out together with the
  // space before it.
  xml.Build("INIT", {});
  xml.Build("", {"<Note [Text=]/>"});
  EXPECT_EQ(xml.MessageLineUtf8(2), "<Note/>\r\n");
}

TEST_F(Utf8FormsTest, BuildChecksInUtf8) {
  // The element matches but the name does not, so the placeholder stays unfilled and the keyword
  // stays unused. Position 8 counts characters from 1 up to the bracket; counted in bytes it would
  // be 10, since ö and ß take two each.
  xml.SetKeywordValue("Größe.wert", "1");
  xml.Build("", {"<Größe [Maß=]/>"});
  EXPECT_EQ(xml.UnfilledPlaceholdersUtf8(),
            (std::vector<UnfilledPlaceholderUtf8>{{1, 8, "Größe.Maß", true}}));
  EXPECT_EQ(xml.UnusedKeywordsUtf8(), std::vector<std::string>{"Größe.wert"});
}

TEST(SectionMarker, ReadsUtf8LinesAs16BitOnes) {
  // The last entry is a full-width letter outside ASCII. The loop checks that both forms agree,
  // not which answer they give.
  for (const char* line : {"BODY", "  BODY ", "BODY.", "body", "", "Ｂ"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(IsSectionMarker(line), IsSectionMarker(FromUtf8(line)));
  }
  EXPECT_TRUE(IsSectionMarker(std::string(" BODY")));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { IsSectionMarker("BODY\xFF"); }));
}

// Each call with malformed UTF-8 in one argument: the argument it names, the offset of the bad
// byte, and that nothing changed.
TEST_F(Utf8FormsTest, MalformedUtf8NamesTheArgumentAndChangesNothing) {
  // This leaves one keyword, one message and one parsed input line, which the checks at the end
  // look for again.
  xml.SetKeywordValue("Query.ID", "Q1");
  xml.Build("", {"<Query [ID=]/>"});
  xml.AddInput("<A b='1'/>");
  xml.Parse();
  // Offsets count bytes from 0 within the one text. The bad sequences include a cut-off one (C3),
  // an encoded surrogate (ED A0 80), an overlong zero (C0 80) and a code point above U+10FFFF (F4
  // 90 80 80). The wanted value is an optional argument, for which the error carries no name.
  const struct {
    const char* label;
    std::function<void()> call;
    std::optional<std::string> argument;
    std::int64_t offset;
  } cases[] = {
      {"keyword", [&] { xml.SetKeywordValue("Query.\xFF", "x"); }, "cKeyWord", 6},
      {"value", [&] { xml.SetKeywordValue("Query.ID", "ok\xC3"); }, "cKeyValue", 2},
      {"input line", [&] { xml.AddInput("\xED\xA0\x80"); }, "cData", 0},
      {"action", [&] { xml.Build("\xC0\x80", {"<x/>"}); }, "cAction", 0},
      {"template line",
       [&] {
         xml.Build("", {"<a/>", "<b \xF4\x90\x80\x80/>"});
       },
       "Template", 3},
      {"element", [&] { xml.NodeValue(0, 0, 1, "*\x80", "b"); }, "cElement", 1},
      {"attribute", [&] { xml.AttributeNames(0, 0, 1, "A", "\xFE"); }, "cAttribute", 0},
      {"search", [&] { xml.GetNodePointer(0, 0, 1, "A", "b\xE2\x82"); }, "cAttribute", 1},
      {"wanted value", [&] { xml.GetNodePointer(0, 0, 1, "A", "b", "\xFF"); }, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto error = testing::Caught(c.call);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::Conversion);
    EXPECT_EQ(error->context().byteOffset, c.offset);
    EXPECT_EQ(error->context().argument, c.argument);
  }
  // The template line is counted from 1, while the byte offset starts again at 0 in each line.
  const auto error = testing::Caught([&] { xml.Build("", {"<a/>", "<b \xFF/>"}); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->context().templateLine, 2);

  EXPECT_EQ(xml.MessageLineUtf8(2), "<Query ID=\"Q1\"/>\r\n");
  // Parsing again is what would show a line left behind by the failed AddInput; the count stays at
  // one node.
  xml.Parse();
  EXPECT_EQ(xml.NodeCount(), 1);
  EXPECT_EQ(xml.NodeValue(0, 0, 1, "A", "b"), "1");
}

}  // namespace
}  // namespace pelm
