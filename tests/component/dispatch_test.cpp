/*
 * Drives the dispatcher as a caller would: look an operation up, pass loosely typed arguments, and
 * read back the outcome and the arguments. Send does this for one call and Ok also expects
 * success, while a few tests call Invoke directly to keep one argument vector across calls. The
 * tests separate two kinds of failure: arguments that cannot be bound, reported with the index of
 * the argument, and failures inside the operation, reported with index -1. Line counts taken after
 * a failure show how far the operation had got.
 */
#include "component/dispatch.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelm::detail {
namespace {

// Keeps the arguments together with the outcome, because an operation with outputs writes them
// into its arguments.
struct Call {
  Outcome outcome;
  std::vector<Argument> arguments;  // as the call left them
};

// Takes the arguments by value, so the caller's own copies stay as they were and changes are seen
// only in the returned Call. An unknown name fails the test and gives a default Call, since
// EXPECT_NE does not stop the function and the pointer must not be dereferenced.
Call Send(PELMXML& object, std::u16string_view name, std::vector<Argument> arguments) {
  const Operation* operation = FindOperation(name);
  EXPECT_NE(operation, nullptr);
  if (operation == nullptr) return {};
  Outcome outcome = Invoke(object, *operation, arguments);
  return {std::move(outcome), std::move(arguments)};
}

// Returns the result even when the call failed; the failure is recorded with the name and
// description, and the test goes on.
Variant Ok(PELMXML& object, std::u16string_view name, std::vector<Argument> arguments = {}) {
  Call call = Send(object, name, std::move(arguments));
  EXPECT_TRUE(call.outcome.ok()) << ToUtf8(name) << ": " << ToUtf8(call.outcome.description);
  return call.outcome.result;
}

// Holds only for an argument that is a Variant: std::get throws for an array, which would end the
// test. Values has the same precondition.
std::int32_t Int32Of(const Argument& argument) { return std::get<Variant>(argument).AsInt32(); }

std::vector<Variant> Values(const std::vector<Argument>& arguments) {
  std::vector<Variant> values;
  for (const Argument& argument : arguments) values.push_back(std::get<Variant>(argument));
  return values;
}

// Each operation is found by its dispatch identifier and by its name, and is numbered by its
// place in the table.
TEST(Dispatch, EachOperationIsFoundByItsIdentifierAndItsName) {
  std::set<std::int32_t> identifiers;
  for (std::size_t i = 0; i < kOperations.size(); ++i) {
    const Operation& operation = kOperations[i];
    SCOPED_TRACE(std::string(operation.name));
    // Other code here uses the identifier as an index into kOperations, so the order of the table
    // and of the enumeration must agree.
    EXPECT_EQ(static_cast<std::size_t>(operation.id), i);
    EXPECT_EQ(FindOperation(operation.dispid), &operation);
    EXPECT_EQ(FindOperation(String(operation.name.begin(), operation.name.end())), &operation);
    // insert gives false for a dispid already seen, so two operations sharing one would fail here.
    EXPECT_TRUE(identifiers.insert(operation.dispid).second);
  }
}

TEST(Dispatch, NamesAreFoundWithoutRegardToCase) {
  const auto at = [](OperationId id) { return &kOperations[static_cast<std::size_t>(id)]; };
  EXPECT_EQ(FindOperation(u"messagelinecount"), at(OperationId::MessageLineCount));
  EXPECT_EQ(FindOperation(u"GETNODEBEGEND"), at(OperationId::GetNodeBegEnd));
  // A known name with one letter added is not found, so the whole name has to match and not just
  // its beginning.
  EXPECT_EQ(FindOperation(u"MessageLines"), nullptr);
  EXPECT_EQ(FindOperation(u""), nullptr);
  EXPECT_EQ(FindOperation(0x60030006), nullptr);
}

TEST(Dispatch, ResultsCarryTheTypeOfTheOperation) {
  PELMXML object;
  EXPECT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{0}));
  EXPECT_EQ(Ok(object, u"MessageLine", {Variant(std::int32_t{1})}), Variant(u""));
  EXPECT_EQ(Ok(object, u"ClearOutput"), Variant());
  EXPECT_EQ(Ok(object, u"AddInput", {Variant(u"<JMF/>")}), Variant());
}

// Arguments that cannot be bound fail the call before the operation runs; the result is the
// empty value of the operation's type and the failing argument is named.
TEST(Dispatch, UnboundArgumentsFailTheCall) {
  struct Case {
    const char* label;
    std::u16string_view operation;
    std::vector<Argument> arguments;
    Status status;
    // Counted from zero; -1 when the failure belongs to no single argument, as with a wrong number
    // of them.
    int badArgument;
    Variant result;
  };
  const Variant missing = Variant::Missing();
  // The first case is one above the 16-bit maximum: 32767 would fit, 32768 overflows. In the
  // second GetNodePointer-style count case the text "one" could not be bound to a number either,
  // yet the status is the one for the count, which shows that counting comes first.
  const Case cases[] = {
      {"16-bit overflow",
       u"MessageLine",
       {Variant(std::int32_t{32768})},
       kStatusOverflow,
       0,
       Variant(u"")},
      {"text for a number",
       u"MessageLine",
       {Variant(u"one")},
       kStatusTypeMismatch,
       0,
       Variant(u"")},
      {"missing marker for a required argument",
       u"MessageLine",
       {missing},
       kStatusParamNotOptional,
       0,
       Variant(u"")},
      {"too few", u"MessageLine", {}, kStatusBadParamCount, -1, Variant(u"")},
      {"too few, counted before any is bound",
       u"GetNodePointer",
       {Variant(u"one"), Variant(), Variant()},
       kStatusBadParamCount,
       -1,
       Variant(std::int32_t{0})},
      {"too many",
       u"MessageLineCount",
       {Variant()},
       kStatusBadParamCount,
       -1,
       Variant(std::int16_t{0})},
      {"array for text",
       u"SetKeywordValue",
       {Variant(u"k"), StringArray::Lines({u"v"})},
       kStatusTypeMismatch,
       1,
       Variant()},
      {"text for the template",
       u"Build",
       {Variant(u""), Variant(u"<JMF/>")},
       kStatusTypeMismatch,
       1,
       Variant()},
      {"output of the wrong type",
       u"GetNodeBegEnd",
       {Variant(std::int32_t{1}), Variant(), Variant(u"end")},
       kStatusTypeMismatch,
       2,
       Variant()},
      {"null text",
       u"AttributeNames",
       {Variant(), Variant(), Variant(), Variant::Null(), Variant()},
       kStatusTypeMismatch,
       3,
       Variant(u"")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PELMXML object;
    const Call call = Send(object, c.operation, c.arguments);
    EXPECT_EQ(call.outcome.status, c.status);
    EXPECT_EQ(call.outcome.badArgument, c.badArgument);
    EXPECT_EQ(call.outcome.result, c.result);
    EXPECT_FALSE(call.outcome.description.empty());
    // Only a binding failure has an argument to name. The index must select the parameter whose
    // name the description gives: 2 for GetNodeBegEnd is its third parameter.
    if (c.badArgument >= 0) {
      const std::string_view name = FindOperation(c.operation)->parameters()[c.badArgument].name;
      EXPECT_NE(ToUtf8(call.outcome.description).find(": argument " + std::string(name)),
                std::string::npos)
          << ToUtf8(call.outcome.description);
    }
    // Binding finishes before anything is written back, so even the case with a wrong output
    // argument reports no outputs written.
    EXPECT_FALSE(call.outcome.wroteOutputs);
  }
}

TEST(Dispatch, FailureOfTheOperationIsAStatusAndTheObjectStaysUsable) {
  PELMXML object;
  // A default StringArray fails with a bad index, unlike StringArray::Lines({}), which Build
  // accepts as a template without lines.
  const Call call = Send(object, u"Build", {Variant(u""), StringArray(), Variant::Missing()});
  EXPECT_EQ(call.outcome.status, kStatusBadIndex);
  EXPECT_EQ(call.outcome.badArgument, -1);
  EXPECT_EQ(call.outcome.result, Variant());
  EXPECT_NE(ToUtf8(call.outcome.description).find("Subscript out of range"), std::string::npos);

  // Not even the declaration line was written, so this failure comes before Build touches the
  // output.
  EXPECT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{0}));
}

// An array with an element without text is the right kind of argument: the call fails as the
// operation does, with a description that names the element, before anything has changed.
TEST(Dispatch, ElementWithoutTextFailsTheOperationNamingTheElement) {
  PELMXML object;
  Ok(object, u"Build", {Variant(u""), StringArray::Lines({u"<JMF/>"})});
  const Call call = Send(object, u"Build", {Variant(u""), ElementWithoutText{-3}});
  EXPECT_EQ(call.outcome.status, kStatusTypeMismatch);
  EXPECT_EQ(call.outcome.badArgument, -1);
  EXPECT_EQ(ToUtf8(call.outcome.description),
            "Type mismatch: argument Template: element -3 of the array has no text");
  // Still the declaration and <JMF/> from the first Build: the second one failed before clearing
  // them.
  EXPECT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{2}));
}

// An array for an optional argument reaches the operation, which fails where it converts the
// value: Build after clearing the output and writing the declaration line, and only when a line
// is expanded.
TEST(Dispatch, ArrayForAnOptionalFailsWhereTheOperationConvertsIt) {
  PELMXML object;
  Ok(object, u"SetKeywordValue", {Variant(u"Query.ID"), Variant(u"Q1")});
  Ok(object, u"Build", {Variant(u""), StringArray::Lines({u"<Query [ID=]>"})});
  ASSERT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{2}));

  const Call empty =
      Send(object, u"Build", {Variant(u""), StringArray::Lines({}), StringArray::Lines({u"x"})});
  EXPECT_TRUE(empty.outcome.ok());
  // Only the declaration is left of the earlier two lines. The array given for the third argument
  // did no harm, as no template line was there to need it.
  EXPECT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{1}));

  Ok(object, u"Build", {Variant(u""), StringArray::Lines({u"<Query [ID=]>"})});
  const Call expanded =
      Send(object, u"Build",
           {Variant(u""), StringArray::Lines({u"BODY", u"<Query [ID=]>"}), UnreadableArray{1}});
  EXPECT_EQ(expanded.outcome.status, kStatusTypeMismatch);
  EXPECT_EQ(expanded.outcome.badArgument, -1);
  EXPECT_TRUE(ToUtf8(expanded.outcome.description)
                  .starts_with("Type mismatch: argument bRetainFormat, template line 2: "))
      << ToUtf8(expanded.outcome.description);
  // The two lines of the previous Build are gone and the new declaration is in place, so a failure
  // at this point does not restore the old output.
  EXPECT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{1}));

  Ok(object, u"AddInput", {Variant(u"<JMF ID=\"J\"/>")});
  Ok(object, u"Parse");
  // Both searches take the array as their sixth argument, but under different parameter names.
  // NodeValue fails although the attribute ID is present, so its default is converted even when it
  // is not needed.
  for (const auto& [operation, argument] :
       {std::pair{u"GetNodePointer", "cValue"}, std::pair{u"NodeValue", "vDefault"}}) {
    SCOPED_TRACE(ToUtf8(operation));
    const Call search = Send(object, operation,
                             {Variant(), Variant(), Variant(), Variant(u"JMF"), Variant(u"ID"),
                              StringArray::Lines({u"J"})});
    EXPECT_EQ(search.outcome.status, kStatusTypeMismatch);
    EXPECT_EQ(search.outcome.badArgument, -1);
    EXPECT_NE(ToUtf8(search.outcome.description).find(std::string(": argument ") + argument),
              std::string::npos);
  }
}

// A template of more than one dimension is taken as far as reading line 1: the declaration line
// is written, then the call fails.
TEST(Dispatch, TemplateOfMoreDimensionsFailsWhenLine1IsRead) {
  PELMXML object;
  const Call call = Send(object, u"Build", {Variant(u""), UnreadableArray{2}});
  EXPECT_EQ(call.outcome.status, kStatusBadIndex);
  EXPECT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{1}));

  // The same kind of argument with 0 in place of 2 lets the call succeed.
  EXPECT_EQ(Ok(object, u"Build", {Variant(u""), UnreadableArray{0}}), Variant());
}

TEST(Dispatch, GetNodeBegEndWritesItsOutputsAlsoWhenItFails) {
  PELMXML object;
  const Call failed = Send(object, u"GetNodeBegEnd",
                           {Variant(std::int16_t{3}), Variant(std::int32_t{-1}), Variant(u"9")});
  EXPECT_EQ(failed.outcome.status, kStatusBadIndex);
  EXPECT_TRUE(failed.outcome.wroteOutputs);
  // There is no node 3, yet the first output already holds the requested number in place of -1.
  // The second keeps its incoming value, with the text "9" turned into the 32-bit 9.
  EXPECT_EQ(Int32Of(failed.arguments[1]), 3);
  EXPECT_EQ(Int32Of(failed.arguments[2]), 9);

  for (const char16_t* line : {u"<JMF>", u"<Query><Param/></Query>", u"</JMF>"}) {
    Ok(object, u"AddInput", {Variant(line)});
  }
  Ok(object, u"Parse");
  // Node 1 is JMF, 2 is Query and 3 is Param, so the range of node 2 runs from itself to its last
  // descendant, 3.
  std::vector<Argument> range = {Variant(std::int32_t{2}), Variant(), Variant()};
  const Operation& getNodeBegEnd = *FindOperation(u"GetNodeBegEnd");
  EXPECT_TRUE(Invoke(object, getNodeBegEnd, range).ok());
  EXPECT_EQ(Int32Of(range[0]), 2);
  EXPECT_EQ(Int32Of(range[1]), 2);
  EXPECT_EQ(Int32Of(range[2]), 3);
}

// The typical exchange through the dispatcher, with optional arguments left out at the end and
// passed as the missing marker; no argument of a query comes back changed.
TEST(Dispatch, TypicalExchange) {
  PELMXML object;
  Ok(object, u"ClearKeywordTable");
  Ok(object, u"SetKeywordValue", {Variant(u"Query.ID"), Variant(u"Q1")});
  Ok(object, u"Build",
     {Variant(u""), StringArray::Lines({u"<JMF>", u"  <Query [ID=]>", u"BODY", u"</JMF>"})});
  Ok(object, u"Build",
     {Variant(u"BODY"), StringArray(0, {u"unread", u"  <Item/>"}), Variant(true)});
  // Declaration, <JMF>, Query, Item and </JMF> make five. BODY yields no line of its own, and the
  // array from index 0 adds just one, because reading starts at index 1 and skips "unread".
  EXPECT_EQ(Ok(object, u"MessageLineCount"), Variant(std::int16_t{5}));
  EXPECT_EQ(Ok(object, u"MessageLine", {Variant(std::int16_t{3})}),
            Variant(u"<Query ID=\"Q1\">\r\n"));
  // The double 4.0 is converted to line number 4. This line keeps its two leading spaces because
  // its Build passed true as third argument; the Query line above lost them.
  EXPECT_EQ(Ok(object, u"MessageLine", {Variant(4.0)}), Variant(u"  <Item/>\r\n"));

  Ok(object, u"ClearInput");
  for (const char16_t* line :
       {u"<JMF>", u"<Response Type=\"Status\" ID=\"R&amp;1\">", u"</Response>", u"</JMF>"}) {
    EXPECT_EQ(Ok(object, u"AddInput", {Variant(line)}), Variant());
  }
  Ok(object, u"Parse");

  std::vector<Argument> search = {Variant(std::int32_t{0}), Variant(std::int32_t{0}),
                                  Variant(std::int16_t{1}), Variant(u"*Response"),
                                  Variant(u"Type"),         Variant::Missing()};
  // A copy of the values, as Invoke gets the vector itself and could change it.
  const std::vector<Variant> before = Values(search);
  EXPECT_EQ(Invoke(object, *FindOperation(u"GetNodePointer"), search).result,
            Variant(std::int32_t{2}));
  EXPECT_EQ(Values(search), before);

  // From here the sixth argument is a default. Type is present, so "none" is not returned.
  search[5] = Variant(u"none");
  EXPECT_EQ(Invoke(object, *FindOperation(u"NodeValue"), search).result, Variant(u"Status"));
  search[4] = Variant(u"Size");
  // Size is absent, so the default is returned, and the number 7 comes back as text.
  search[5] = Variant(std::int32_t{7});
  EXPECT_EQ(Invoke(object, *FindOperation(u"NodeValue"), search).result, Variant(u"7"));
  // With the default left out, an absent attribute gives empty text.
  search.resize(5);
  EXPECT_EQ(Invoke(object, *FindOperation(u"NodeValue"), search).result, Variant(u""));
  // An empty attribute pattern matches both attributes; their names come in document order, joined
  // by a bar.
  search[4] = Variant(u"");
  EXPECT_EQ(Invoke(object, *FindOperation(u"AttributeNames"), search).result, Variant(u"Type|ID"));
  search[4] = Variant(u"ID");
  // The reference &amp; in the input is decoded when the value is read.
  EXPECT_EQ(Invoke(object, *FindOperation(u"NodeValue"), search).result, Variant(u"R&1"));
}

}  // namespace
}  // namespace pelm::detail
