#include "component/dispatch.hpp"

#include "genlib/letter_case.hpp"

#include <iterator>
#include <new>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace pelm::detail {
namespace {

using R = ResultType;

// A failure to turn an argument into its parameter's type; the operation has not run.
struct BindingFailure {
  // The position of the argument at fault, from 0, or -1 when the number of arguments is wrong.
  int index;
  Status status;
  String description;
};

// A failure's description, or none where even that cannot be made.
String Describe(const char* what) noexcept {
  // Invoke calls this inside its catch handlers, where a second exception would leave a noexcept
  // function and end the process. An empty description is the fallback.
  try {
    return FromUtf8(what);
  } catch (...) {
    return {};
  }
}

// Reads the arguments of one call in parameter order and writes back its outputs.
class Binder {
 public:
  // The number of arguments is checked before any of them is bound: only the optional
  // parameters, all of them at the end, may be left out.
  Binder(const Operation& operation, std::span<Argument> arguments, bool& wroteOutputs)
      : operation_(operation), arguments_(arguments), wroteOutputs_(wroteOutputs) {
    // With two required parameters and one optional, two or three arguments pass. The check also
    // lets the typed readers below index arguments_ without a bounds test, since required
    // parameters come first.
    std::size_t required = 0;
    for (const Parameter& parameter : operation.parameters()) {
      if (parameter.type != ParamType::Optional) ++required;
    }
    if (arguments.size() > operation.parameterCount || arguments.size() < required) {
      throw BindingFailure{-1, kStatusBadParamCount, u"Wrong number of arguments"};
    }
  }

  String Text(int i) {
    return Bind<String>(i, [](Argument& a) { return BindText(a); });
  }
  std::int32_t Whole32(int i) {
    return Bind<std::int32_t>(i, [](Argument& a) { return Bind32(a); });
  }
  std::int16_t Whole16(int i) {
    return Bind<std::int16_t>(i, [](Argument& a) { return Bind16(a); });
  }
  StringArray Strings(int i) {
    // The array is the right kind of argument; an element of it without text fails the
    // operation, with a description, as a value that cannot be converted does.
    if (std::holds_alternative<ElementWithoutText>(arguments_[i])) {
      // Rethrown as an Error, this reaches Invoke as a failure of the operation, with -1 as the
      // bad argument. Through Bind it would become a BindingFailure that carries the index.
      try {
        return BindStrings(std::move(arguments_[i]));
      } catch (Error& e) {
        e.ForArgument(Name(i));
        throw;
      }
    }
    // The array is moved out of the caller's argument, which must not be read for its contents
    // afterwards.
    return Bind<StringArray>(i, [](Argument& a) { return BindStrings(std::move(a)); });
  }
  Variant Optional(int i) {
    // An optional argument may lie past the end of the span, so the index is tested before
    // anything is read.
    if (static_cast<std::size_t>(i) >= arguments_.size()) return Variant::Missing();
    return Bind<Variant>(i, [](Argument& a) { return BindOptional(a); });
  }

  // The flag is set after the assignment, so it tells that an argument has really been replaced.
  // The new value is an Int32 variant whatever type the caller passed.
  void Write(int i, std::int32_t value) {
    if (!operation_.parameters()[i].output) return;
    arguments_[i] = Variant(value);
    wroteOutputs_ = true;
  }

 private:
  template <class T, class F>
  T Bind(int i, F convert) {
    Argument& argument = arguments_[i];
    const Parameter& parameter = operation_.parameters()[i];
    const auto* value = std::get_if<Variant>(&argument);
    // The conversions do not handle the missing marker, so it is rejected here for required
    // parameters. An array holds no Variant, leaves the pointer null and goes on to the
    // conversion.
    if (value != nullptr && value->IsMissing() && parameter.type != ParamType::Optional) {
      throw BindingFailure{i, kStatusParamNotOptional,
                           u"Argument not optional: argument " +
                               String(parameter.name.begin(), parameter.name.end())};
    }
    // Only an Error becomes a BindingFailure; a std::bad_alloc passes through to Invoke, which
    // reports it as out of memory.
    try {
      return convert(argument);
    } catch (Error& e) {
      e.ForArgument(std::string(parameter.name));
      throw BindingFailure{i, e.status(), Describe(e.what())};
    }
  }

  std::string Name(int i) const { return std::string(operation_.parameters()[i].name); }

  const Operation& operation_;
  std::span<Argument> arguments_;
  // A reference to Invoke's variable, because the handlers there still need the flag after an
  // exception has destroyed the binder.
  bool& wroteOutputs_;
};

// A failed call still gives a value of the declared type: an empty text or a zero of the right
// width. None and Variant give a default Variant.
Variant EmptyResult(ResultType type) {
  switch (type) {
    case R::Text:
      return String();
    case R::Int32:
      return std::int32_t{0};
    case R::Int16:
      return std::int16_t{0};
    case R::None:
    case R::Variant:
      break;
  }
  return {};
}

// How an argument is bound to a parameter of an operation's C++ signature.
template <class T>
struct Binding;
template <>
struct Binding<const String&> {
  static String Bind(Binder& in, int i) { return in.Text(i); }
};
template <>
struct Binding<std::int32_t> {
  static std::int32_t Bind(Binder& in, int i) { return in.Whole32(i); }
};
template <>
struct Binding<std::int16_t> {
  static std::int16_t Bind(Binder& in, int i) { return in.Whole16(i); }
};
template <>
struct Binding<const StringArray&> {
  static StringArray Bind(Binder& in, int i) { return in.Strings(i); }
};
template <>
struct Binding<const Variant&> {
  static Variant Bind(Binder& in, int i) { return in.Optional(i); }
};
// An output: bound from the value passed in, and written back after the call.
template <>
struct Binding<std::int32_t&> {
  static std::int32_t Bind(Binder& in, int i) { return in.Whole32(i); }
};

// A non-const reference to a 32-bit integer is the one parameter form treated as an output.
template <class T>
constexpr bool kIsOutput = std::is_same_v<T, std::int32_t&>;

// The C++ types of the table's parameter and result types.
template <ParamType type, bool output>
struct ParameterOf;
template <>
struct ParameterOf<ParamType::Text, false> {
  using type = const String&;
};
template <>
struct ParameterOf<ParamType::Int32, false> {
  using type = std::int32_t;
};
template <>
struct ParameterOf<ParamType::Int32, true> {
  using type = std::int32_t&;
};
template <>
struct ParameterOf<ParamType::Int16, false> {
  using type = std::int16_t;
};
template <>
struct ParameterOf<ParamType::Strings, false> {
  using type = const StringArray&;
};
template <>
struct ParameterOf<ParamType::Optional, false> {
  using type = const Variant&;
};
template <ResultType type>
struct ResultOf;
template <>
struct ResultOf<R::None> {
  using type = void;
};
template <>
struct ResultOf<R::Text> {
  using type = String;
};
template <>
struct ResultOf<R::Int32> {
  using type = std::int32_t;
};
template <>
struct ResultOf<R::Int16> {
  using type = std::int16_t;
};
template <>
struct ResultOf<R::Variant> {
  using type = Variant;
};

// The C++ signature that row `row` of the table describes, Result(Parameters...).
template <std::size_t row, std::size_t... I>
auto SignatureOf(std::index_sequence<I...>) -> typename ResultOf<kOperations[row].result>::type (*)(
    typename ParameterOf<kOperations[row].parameterSlots[I].type,
                         kOperations[row].parameterSlots[I].output>::type...);
template <std::size_t row>
using Signature = std::remove_pointer_t<decltype(SignatureOf<row>(
    std::make_index_sequence<kOperations[row].parameterCount>{}))>;

// The member function of that signature among the overloads of the operation's name, which
// also has UTF-8 forms. Where the name has none of that signature, the table and the C++
// signature disagree, and the dispatcher does not compile.
template <class Signature>
struct MemberOf;
template <class Result, class... Parameters>
struct MemberOf<Result(Parameters...)> {
  static constexpr auto Pick(Result (PELMXML::*method)(Parameters...)) { return method; }
  static constexpr auto Pick(Result (PELMXML::*method)(Parameters...) const) { return method; }
};

// The test is made at compile time, so Write, which takes an integer, is not instantiated with a
// text or an array.
template <class Parameter, class Value>
void WriteIfOutput(Binder& in, int i, const Value& value) {
  if constexpr (kIsOutput<Parameter>) in.Write(i, value);
}

// Binds the arguments in parameter order, calls the operation and writes its outputs back, also
// those it set before it failed.
template <class Result, class... Parameters, class Method, std::size_t... I>
Variant CallWith(PELMXML& object, Method method, Binder& in, std::index_sequence<I...>) {
  // The braces guarantee evaluation from left to right, so the first bad argument is the one
  // reported; parentheses would leave the order open. The tuple also owns the variables that
  // output references bind to.
  std::tuple<std::remove_cvref_t<Parameters>...> values{
      Binding<Parameters>::Bind(in, static_cast<int>(I))...};
  // Defined after the binding, so a failed conversion leaves the caller's arguments without any
  // written output.
  const auto writeOutputs = [&] {
    (WriteIfOutput<Parameters>(in, static_cast<int>(I), std::get<I>(values)), ...);
  };
  try {
    if constexpr (std::is_void_v<Result>) {
      (object.*method)(std::get<I>(values)...);
      writeOutputs();
      return {};
    } else {
      Variant result = (object.*method)(std::get<I>(values)...);
      writeOutputs();
      return result;
    }
  } catch (...) {
    // An output the operation did not touch is written back too, with its bound value: text "5"
    // passed for an output returns as the number 5, even when the call fails.
    writeOutputs();
    throw;
  }
}

template <class Result, class... Parameters>
Variant Call(PELMXML& object, Result (PELMXML::*method)(Parameters...), Binder& in) {
  return CallWith<Result, Parameters...>(object, method, in,
                                         std::index_sequence_for<Parameters...>{});
}
template <class Result, class... Parameters>
Variant Call(PELMXML& object, Result (PELMXML::*method)(Parameters...) const, Binder& in) {
  return CallWith<Result, Parameters...>(object, method, in,
                                         std::index_sequence_for<Parameters...>{});
}

// Each operation's call, in the order of the table.
using Caller = Variant (*)(PELMXML&, Binder&);
#define PELMXML_OPERATION(name, dispid, result, count, parameters)      \
  [](PELMXML& object, Binder& in) {                                     \
    using Row = Signature<static_cast<std::size_t>(OperationId::name)>; \
    return Call(object, MemberOf<Row>::Pick(&PELMXML::name), in);       \
  },
constexpr Caller kCallers[] = {
#include "component/operation_rows.inc"
};
#undef PELMXML_OPERATION
static_assert(std::size(kCallers) == kOperations.size());

Outcome Failure(const Operation& operation, Status status, String description, int badArgument,
                bool wroteOutputs) {
  return {status, std::move(description), EmptyResult(operation.result), badArgument, wroteOutputs};
}

}  // namespace

// An unknown number gives a null pointer, which the caller must test before using the row.
const Operation* FindOperation(std::int32_t dispid) noexcept {
  for (const Operation& operation : kOperations) {
    if (operation.dispid == dispid) return &operation;
  }
  return nullptr;
}

// Only ASCII letters are matched without regard to case; the first matching row wins.
const Operation* FindOperation(std::u16string_view name) noexcept {
  for (const Operation& operation : kOperations) {
    if (EqualsIgnoringAsciiCase(name, operation.name)) return &operation;
  }
  return nullptr;
}

Outcome OutOfMemory(ResultType result, bool wroteOutputs) noexcept {
  Outcome outcome{kStatusOutOfMemory, {}, EmptyResult(result), -1, wroteOutputs};
  // Making the description may itself need memory. If that fails it stays empty, and the status
  // still tells what happened.
  try {
    outcome.description = u"Out of memory";
  } catch (const std::bad_alloc&) {
  }
  return outcome;
}

Outcome Invoke(PELMXML& object, const Operation& operation,
               std::span<Argument> arguments) noexcept {
  // Declared outside the try block so that every handler can report whether the caller's arguments
  // were changed.
  bool wroteOutputs = false;
  try {
    Binder binder(operation, arguments, wroteOutputs);
    Variant result = kCallers[static_cast<std::size_t>(operation.id)](object, binder);
    return {kStatusOk, {}, std::move(result), -1, wroteOutputs};
  } catch (BindingFailure& failure) {
    // This is the one handler that passes on an argument index; the others give -1, as the failure
    // did not come from binding one argument.
    return Failure(operation, failure.status, std::move(failure.description), failure.index,
                   wroteOutputs);
  } catch (const Error& e) {
    return Failure(operation, e.status(), Describe(e.what()), -1, wroteOutputs);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(operation.result, wroteOutputs);
  } catch (...) {
    // Any other exception ends here as a status, since one that escaped a noexcept function would
    // terminate the process.
    return Failure(operation, kStatusUnexpected, u"Unexpected failure", -1, wroteOutputs);
  }
}

}  // namespace pelm::detail
