/*
 * Runs each operation in the table through Invoke repeatedly, failing a later allocation each
 * time, until one run gets through without a failure. Each round starts from a new object filled
 * by Prepared and new arguments from ArgumentsOf, so one failure cannot influence the next round.
 * After a failure the outcome is checked field by field, the same call is repeated, and
 * ExpectUsable works the object once more. A second test covers the outcome that is made when even
 * its description cannot be allocated.
 */
#include "component/dispatch.hpp"

#include <gtest/gtest.h>

#include "support/failing_allocator.hpp"
#include "support/fixed_clock.hpp"

#include <memory>
#include <string>
#include <vector>

namespace pelm::detail {
namespace {

// Each allocation of each operation, called through the dispatcher, is made to fail in turn:
// the call reports it as its status with a description, throws nothing, and the object goes on
// working.

// Text long enough that no string of the call fits in place.
const String kLong = u"a value long enough to need storage of its own";

// Fills the keywords, the output and the input and parses, so that each operation has something to
// work on. The outcomes of these calls are not checked here.
std::unique_ptr<PELMXML> Prepared() {
  auto x = std::make_unique<PELMXML>(std::make_shared<testing::FixedClock>());
  std::vector<Argument> key = {Variant(u"Item.Name"), Variant(kLong + u"|second")};
  Invoke(*x, *FindOperation(u"SetKeywordValue"), key);
  std::vector<Argument> build = {
      Variant(u""),
      StringArray::Lines({u"<JMF>", u"  <Item [Name=]>[Name]</Item>", u"BODY", u"</JMF>"})};
  Invoke(*x, *FindOperation(u"Build"), build);
  for (const String& line :
       std::vector<String>{u"<JMF>", u"<Item Name=\"first\" Value=\"" + kLong + u"\"/>",
                           u"<Item Name=\"second\" Value=\"2\"/>", u"</JMF>"}) {
    std::vector<Argument> input = {Variant(line)};
    Invoke(*x, *FindOperation(u"AddInput"), input);
  }
  Invoke(*x, *FindOperation(u"Parse"), {});
  return x;
}

// Arguments with which each operation does its whole work on a prepared object.
std::vector<Argument> ArgumentsOf(OperationId id) {
  // The searches share their first five arguments: a node range, an occurrence, a path and an
  // attribute. The sixth is the value to match for GetNodePointer and the default for NodeValue.
  const auto search = [](const char16_t* attribute, Argument last) {
    return std::vector<Argument>{Variant(std::int32_t{0}), Variant(std::int32_t{0}),
                                 Variant(std::int16_t{1}), Variant(u"*Item"),
                                 Variant(attribute),       std::move(last)};
  };
  switch (id) {
    case OperationId::AddInput:
      return {Variant(u"<Item Name=\"" + kLong + u"\"/>")};
    case OperationId::AttributeNames: {
      std::vector<Argument> arguments = search(u"", Variant());
      // AttributeNames has no sixth parameter, and one argument too many would fail the call for
      // its count.
      arguments.pop_back();
      return arguments;
    }
    case OperationId::Build:
      return {Variant(u"BODY"),
              StringArray::Lines({u"  <Item [Name=]>" + kLong + u"</Item>", u"  <Item [Name=]/>"}),
              Variant(true)};
    case OperationId::GetNodeBegEnd:
      return {Variant(std::int32_t{1}), Variant(), Variant()};
    case OperationId::GetNodePointer:
      return search(u"Name", Variant(u"second"));
    case OperationId::MessageLine:
      return {Variant(std::int16_t{3})};
    case OperationId::NodeValue:
      return search(u"Value", Variant(kLong));
    case OperationId::SetKeywordValue:
      return {Variant(u"Item.Name"), Variant(kLong)};
    case OperationId::ClearInput:
    case OperationId::ClearKeywordTable:
    case OperationId::ClearOutput:
    case OperationId::MessageLineCount:
    case OperationId::Parse:
      return {};
  }
  return {};
}

// The result a failed call must have: empty text or a zero of the same type as the successful
// result, or an empty Variant where the operation has no result.
Variant EmptyValueLike(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::String:
      return String();
    case Variant::Type::Int32:
      return std::int32_t{0};
    case Variant::Type::Int16:
      return std::int16_t{0};
    default:
      return {};
  }
}

// A short exchange through every area of the object.
void ExpectUsable(PELMXML& x) {
  const auto call = [&x](std::u16string_view name, std::vector<Argument> arguments) {
    const Outcome outcome = Invoke(x, *FindOperation(name), arguments);
    EXPECT_TRUE(outcome.ok()) << ToUtf8(name) << ": " << ToUtf8(outcome.description);
    return outcome.result;
  };
  call(u"SetKeywordValue", {Variant(u"Query.ID"), Variant(kLong)});
  call(u"Build", {Variant(u""), StringArray::Lines({u"<Query [ID=]/>"})});
  EXPECT_EQ(call(u"MessageLine", {Variant(std::int16_t{2})}),
            Variant(u"<Query ID=\"" + kLong + u"\"/>\r\n"));
  // Prepared and the repeated call may have left input lines, which would be parsed ahead of this
  // one.
  call(u"ClearInput", {});
  call(u"AddInput", {Variant(u"<Query ID=\"" + kLong + u"\"/>")});
  call(u"Parse", {});
  EXPECT_EQ(call(u"NodeValue", {Variant(), Variant(), Variant(std::int16_t{1}), Variant(u"Query"),
                                Variant(u"ID")}),
            Variant(kLong));
}

bool TakesOrGivesText(const Operation& operation) {
  for (const Parameter& parameter : operation.parameters()) {
    if (parameter.type == ParamType::Text || parameter.type == ParamType::Strings) return true;
  }
  return operation.result == ResultType::Text;
}

TEST(DispatchAllocation, EveryOperationReportsRunningOutOfMemoryAndTheObjectGoesOn) {
  for (const Operation& operation : kOperations) {
    SCOPED_TRACE(std::string(operation.name));
    std::vector<Argument> unfailed = ArgumentsOf(operation.id);
    const Outcome expected = Invoke(*Prepared(), operation, unfailed);
    ASSERT_TRUE(expected.ok()) << ToUtf8(expected.description);

    long failures = 0;
    for (long skip = 0;; ++skip) {
      SCOPED_TRACE("allocation " + std::to_string(skip) + " fails");
      const auto x = Prepared();
      std::vector<Argument> arguments = ArgumentsOf(operation.id);
      Outcome outcome;
      bool failed = false;
      {
        // Only the call itself runs while the guard lives. Object and arguments are built before
        // it and the checks follow after it, so their own allocations are neither counted nor
        // failed.
        const testing::FailingAllocation failing(skip);
        outcome = Invoke(*x, operation, arguments);
        failed = failing.Failed();
      }
      // No failure means that skip has passed the last allocation of the call. A call with three
      // allocations fails for skip 0, 1 and 2 and completes at 3, leaving failures at 3.
      if (!failed) {
        EXPECT_TRUE(outcome.ok());
        EXPECT_EQ(outcome.result, expected.result);
        break;
      }
      ++failures;
      EXPECT_EQ(outcome.status, kStatusOutOfMemory);
      EXPECT_EQ(outcome.description, u"Out of memory");
      EXPECT_EQ(outcome.result, EmptyValueLike(expected.result));
      EXPECT_EQ(outcome.badArgument, -1);

      // Invoke can write to its arguments, so the repeated call gets a new set.
      std::vector<Argument> again = ArgumentsOf(operation.id);
      const Outcome repeated = Invoke(*x, operation, again);
      EXPECT_TRUE(repeated.ok()) << ToUtf8(repeated.description);
      ExpectUsable(*x);
    }
    // Every operation that takes or gives text allocates.
    if (TakesOrGivesText(operation)) {
      EXPECT_GT(failures, 0);
    }
  }
}

// The description itself needs memory; without it the status alone says what happened.
TEST(DispatchAllocation, TheStatusSaysItWhereTheDescriptionCannotBeMade) {
  const testing::FailingAllocation failing(0);
  const Outcome outcome = OutOfMemory(ResultType::Text);
  EXPECT_TRUE(failing.Failed());
  EXPECT_EQ(outcome.status, kStatusOutOfMemory);
  EXPECT_TRUE(outcome.description.empty());
  // The result still has the type of the operation, so a caller expecting text gets empty text.
  EXPECT_EQ(outcome.result, Variant(String()));
}

}  // namespace
}  // namespace pelm::detail
