#include "component/dispatch.hpp"

#include <new>
#include <string>
#include <utility>

namespace pelm::detail {
namespace {

using enum ParamType;
using R = ResultType;

constexpr Parameter kNodeSearch[] = {{"nBegNode", Int32},
                                     {"nEndNode", Int32},
                                     {"nCount", Int16},
                                     {"cElement", Text},
                                     {"cAttribute", Text}};

constexpr std::array<Parameter, kMaxParameters> NodeSearchWith(Parameter sixth) {
  return {kNodeSearch[0], kNodeSearch[1], kNodeSearch[2], kNodeSearch[3], kNodeSearch[4], sixth};
}

// A failure to turn an argument into its parameter's type; the operation has not run.
struct BindingFailure {
  int index;
  Status status;
  String description;
};

// A failure's description, or none where even that cannot be made.
String Describe(const char* what) noexcept {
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
      try {
        return BindStrings(std::move(arguments_[i]));
      } catch (Error& e) {
        e.ForArgument(Name(i));
        throw;
      }
    }
    return Bind<StringArray>(i, [](Argument& a) { return BindStrings(std::move(a)); });
  }
  Variant Optional(int i) {
    if (static_cast<std::size_t>(i) >= arguments_.size()) return Variant::Missing();
    return Bind<Variant>(i, [](Argument& a) { return BindOptional(a); });
  }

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
    if (value != nullptr && value->IsMissing() && parameter.type != ParamType::Optional) {
      throw BindingFailure{i, kStatusParamNotOptional,
                           u"Argument not optional: argument " +
                               String(parameter.name.begin(), parameter.name.end())};
    }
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
  bool& wroteOutputs_;
};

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

// The five arguments that the three searching operations share, bound in their order.
struct NodeSearch {
  explicit NodeSearch(Binder& in)
      : nBegNode(in.Whole32(0)),
        nEndNode(in.Whole32(1)),
        nCount(in.Whole16(2)),
        cElement(in.Text(3)),
        cAttribute(in.Text(4)) {}

  std::int32_t nBegNode;
  std::int32_t nEndNode;
  std::int16_t nCount;
  String cElement;
  String cAttribute;
};

Variant Call(PELMXML& object, OperationId id, Binder& in) {
  switch (id) {
    case OperationId::AddInput: {
      const String cData = in.Text(0);
      return object.AddInput(cData);
    }
    case OperationId::AttributeNames: {
      const NodeSearch search(in);
      return object.AttributeNames(search.nBegNode, search.nEndNode, search.nCount, search.cElement,
                                   search.cAttribute);
    }
    case OperationId::Build: {
      const String cAction = in.Text(0);
      const StringArray Template = in.Strings(1);
      const Variant bRetainFormat = in.Optional(2);
      object.Build(cAction, Template, bRetainFormat);
      return {};
    }
    case OperationId::ClearInput:
      object.ClearInput();
      return {};
    case OperationId::ClearKeywordTable:
      object.ClearKeywordTable();
      return {};
    case OperationId::ClearOutput:
      object.ClearOutput();
      return {};
    case OperationId::GetNodeBegEnd: {
      const auto nCurrPtr = in.Whole32(0);
      auto nNodeBeg = in.Whole32(1);
      auto nNodeEnd = in.Whole32(2);
      // The outputs set before a failure reach the caller as well.
      const auto writeBack = [&] {
        in.Write(1, nNodeBeg);
        in.Write(2, nNodeEnd);
      };
      try {
        object.GetNodeBegEnd(nCurrPtr, nNodeBeg, nNodeEnd);
      } catch (...) {
        writeBack();
        throw;
      }
      writeBack();
      return {};
    }
    case OperationId::GetNodePointer: {
      const NodeSearch search(in);
      const Variant cValue = in.Optional(5);
      return object.GetNodePointer(search.nBegNode, search.nEndNode, search.nCount, search.cElement,
                                   search.cAttribute, cValue);
    }
    case OperationId::MessageLineCount:
      return object.MessageLineCount();
    case OperationId::MessageLine: {
      const auto nLine = in.Whole16(0);
      return object.MessageLine(nLine);
    }
    case OperationId::NodeValue: {
      const NodeSearch search(in);
      const Variant vDefault = in.Optional(5);
      return object.NodeValue(search.nBegNode, search.nEndNode, search.nCount, search.cElement,
                              search.cAttribute, vDefault);
    }
    case OperationId::Parse:
      object.Parse();
      return {};
    case OperationId::SetKeywordValue: {
      const String cKeyWord = in.Text(0);
      const String cKeyValue = in.Text(1);
      object.SetKeywordValue(cKeyWord, cKeyValue);
      return {};
    }
  }
  throw Error(ErrorKind::InvalidArgument, "unknown operation");
}

Outcome Failure(const Operation& operation, Status status, String description, int badArgument,
                bool wroteOutputs) {
  return {status, std::move(description), EmptyResult(operation.result), badArgument, wroteOutputs};
}

bool SameName(std::u16string_view name, std::string_view ascii) {
  if (name.size() != ascii.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t a = name[i];
    char16_t b = static_cast<char16_t>(ascii[i]);
    if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
    if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

const std::array<Operation, 13> kOperations = {{
    {OperationId::AddInput, 0x60030000, "AddInput", {{{"cData", Text}}}, 1, R::Variant},
    {OperationId::AttributeNames, 0x60030001, "AttributeNames", NodeSearchWith({}), 5, R::Text},
    {OperationId::Build,
     0x60030002,
     "Build",
     {{{"cAction", Text}, {"Template", Strings}, {"bRetainFormat", Optional}}},
     3,
     R::None},
    {OperationId::ClearInput, 0x60030003, "ClearInput", {}, 0, R::None},
    {OperationId::ClearKeywordTable, 0x60030004, "ClearKeywordTable", {}, 0, R::None},
    {OperationId::ClearOutput, 0x60030005, "ClearOutput", {}, 0, R::None},
    {OperationId::GetNodeBegEnd,
     0x6003000A,
     "GetNodeBegEnd",
     {{{"nCurrPtr", Int32}, {"nNodeBeg", Int32, true}, {"nNodeEnd", Int32, true}}},
     3,
     R::None},
    {OperationId::GetNodePointer, 0x6003000B, "GetNodePointer",
     NodeSearchWith({"cValue", Optional}), 6, R::Int32},
    {OperationId::MessageLineCount, 0x6003000C, "MessageLineCount", {}, 0, R::Int16},
    {OperationId::MessageLine, 0x6003000D, "MessageLine", {{{"nLine", Int16}}}, 1, R::Text},
    {OperationId::NodeValue, 0x6003000E, "NodeValue", NodeSearchWith({"vDefault", Optional}), 6,
     R::Text},
    {OperationId::Parse, 0x6003000F, "Parse", {}, 0, R::None},
    {OperationId::SetKeywordValue,
     0x60030013,
     "SetKeywordValue",
     {{{"cKeyWord", Text}, {"cKeyValue", Text}}},
     2,
     R::None},
}};

const Operation* FindOperation(std::int32_t dispid) noexcept {
  for (const Operation& operation : kOperations) {
    if (operation.dispid == dispid) return &operation;
  }
  return nullptr;
}

const Operation* FindOperation(std::u16string_view name) noexcept {
  for (const Operation& operation : kOperations) {
    if (SameName(name, operation.name)) return &operation;
  }
  return nullptr;
}

Outcome OutOfMemory(ResultType result, bool wroteOutputs) noexcept {
  Outcome outcome{kStatusOutOfMemory, {}, EmptyResult(result), -1, wroteOutputs};
  try {
    outcome.description = u"Out of memory";
  } catch (const std::bad_alloc&) {
  }
  return outcome;
}

Outcome Invoke(PELMXML& object, const Operation& operation,
               std::span<Argument> arguments) noexcept {
  bool wroteOutputs = false;
  try {
    Binder binder(operation, arguments, wroteOutputs);
    Variant result = Call(object, operation.id, binder);
    return {kStatusOk, {}, std::move(result), -1, wroteOutputs};
  } catch (BindingFailure& failure) {
    return Failure(operation, failure.status, std::move(failure.description), failure.index,
                   wroteOutputs);
  } catch (const Error& e) {
    return Failure(operation, e.status(), Describe(e.what()), -1, wroteOutputs);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(operation.result, wroteOutputs);
  } catch (...) {
    return Failure(operation, kStatusUnexpected, u"Unexpected failure", -1, wroteOutputs);
  }
}

}  // namespace pelm::detail
