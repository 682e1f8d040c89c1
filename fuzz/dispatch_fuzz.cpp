// Input: a sequence of calls through the automation boundary, each an operation, a number of
// arguments and for each argument a variant of any type (text from the input). Every call must
// come back as a status of its own, with the empty value of its result type on failure, and
// the object must keep answering.
#include "fixed_clock.hpp"
#include "support.hpp"

#include "component/dispatch.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

namespace {

using namespace pelm;
using namespace pelm::detail;

String TextFrom(FuzzedDataProvider& in) { return fuzz::Text(in.ConsumeRandomLengthString(256)); }

// The first number drawn picks the kind of argument and further draws fill it in, so the same
// input bytes always rebuild the same argument.
Argument ArgumentFrom(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 12)) {
    case 0:
      return Variant();
    case 1:
      return Variant::Null();
    case 2:
      return Variant(in.ConsumeBool());
    case 3:
      return Variant(in.ConsumeIntegral<std::int16_t>());
    case 4:
      return Variant(in.ConsumeIntegralInRange<std::int32_t>(-3, 40));
    case 5: {
      const auto bits = in.ConsumeIntegral<std::uint64_t>();  // NaN, infinities and all
      double value;
      std::memcpy(&value, &bits, sizeof value);
      return Variant(value);
    }
    case 6:
      // The ranges reach just past a real calendar and clock: month 0 or 13, day 32, hour 24 and
      // minute 60 can all be drawn. Braces evaluate the draws from left to right, which keeps a
      // saved input reproducible.
      return Variant(DateTime{in.ConsumeIntegralInRange(-1, 10000),
                              in.ConsumeIntegralInRange(0, 13), in.ConsumeIntegralInRange(0, 32),
                              in.ConsumeIntegralInRange(0, 24), in.ConsumeIntegralInRange(0, 60),
                              in.ConsumeIntegralInRange(0, 60)});
    case 7:
      return Variant::ErrorValue(in.ConsumeIntegral<Status>());
    case 8:
      return Variant::Missing();
    case 9: {
      // The lower bound varies on its own, so an array may start at -1 or 2, and it may have no
      // elements at all.
      const auto lower = in.ConsumeIntegralInRange<std::int32_t>(-1, 2);
      std::vector<String> elements(in.ConsumeIntegralInRange<std::size_t>(0, 4));
      for (String& element : elements) element = TextFrom(in);
      return StringArray(lower, std::move(elements));
    }
    case 10:
      return UnreadableArray{in.ConsumeIntegralInRange<std::int32_t>(-1, 3)};
    case 11:
      return ElementWithoutText{in.ConsumeIntegralInRange<std::int32_t>(-1, 3)};
    default:
      return Variant(TextFrom(in));
  }
}

bool KnownStatus(Status status) {
  for (const Status known : {kStatusOk, kStatusOverflow, kStatusBadIndex, kStatusTypeMismatch,
                             kStatusInvalidArg, kStatusParamNotOptional, kStatusBadParamCount}) {
    if (status == known) return true;
  }
  return false;
}

// What a failed call has to return for its declared type: a text operation gives an empty string
// and a number gives a zero of its own width, while the default covers the remaining result types.
Variant EmptyValueOf(ResultType type) {
  switch (type) {
    case ResultType::Text:
      return String();
    case ResultType::Int32:
      return std::int32_t{0};
    case ResultType::Int16:
      return std::int16_t{0};
    default:
      return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  PELMXML xml(fuzz::MakeFixedClock());
  // One object serves all the calls of an input, so the state one call leaves behind is there for
  // the next.
  for (int call = 0; call < 32 && in.remaining_bytes() > 0; ++call) {
    const Operation& operation =
        kOperations[in.ConsumeIntegralInRange<std::size_t>(0, kOperations.size() - 1)];
    // The count may exceed the declared parameters by one: an operation with three gets 0 to 4
    // arguments, which tries calls with too many as well as too few.
    std::vector<Argument> arguments(
        in.ConsumeIntegralInRange<std::size_t>(0, operation.parameterCount + 1u));
    for (Argument& argument : arguments) argument = ArgumentFrom(in);
    const Outcome outcome = Invoke(xml, operation, arguments);
    fuzz::Require(KnownStatus(outcome.status), "a status that is none of the component's");
    fuzz::Require(outcome.ok() == outcome.description.empty(), "a description without failure");
    if (!outcome.ok()) {
      fuzz::Require(outcome.result == EmptyValueOf(operation.result),
                    "a failed call returned a value");
      fuzz::Require(
          outcome.badArgument >= -1 && outcome.badArgument < static_cast<int>(arguments.size()),
          "the failing argument is not one of the call's");
    }
  }
  // A last call without arguments goes to the same object after all the others. Overflow counts as
  // an answer here, since it is still a status the object reports itself.
  const Outcome count = Invoke(xml, *FindOperation(0x6003000C), {});
  fuzz::Require(count.ok() || count.status == kStatusOverflow, "the object stopped answering");
  return 0;
}
