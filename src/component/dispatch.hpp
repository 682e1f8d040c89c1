#pragma once

#include <pelmxml/component.hpp>
#include <pelmxml/error.hpp>

#include "component/argument.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pelm::detail {

// Statuses of the dispatch itself, beside those of the operations' own failures.
inline constexpr Status kStatusBadParamCount =
    static_cast<Status>(0x8002000E);  // DISP_E_BADPARAMCOUNT
inline constexpr Status kStatusParamNotOptional =
    static_cast<Status>(0x8002000F);  // DISP_E_PARAMNOTOPTIONAL
inline constexpr Status kStatusOutOfMemory = static_cast<Status>(0x8007000E);  // E_OUTOFMEMORY
inline constexpr Status kStatusUnexpected = static_cast<Status>(0x8000FFFF);   // E_UNEXPECTED

enum class ParamType : std::uint8_t { Text, Int32, Int16, Strings, Optional };
enum class ResultType : std::uint8_t { None, Text, Int32, Int16, Variant };

struct Parameter {
  std::string_view name;
  ParamType type;
  bool output = false;  // the operation writes the argument back
};

inline constexpr std::size_t kMaxParameters = 6;

// The rows of the operation table, src/component/operations.txt, each
// PELMXML_OPERATION(name, dispatch id, result, parameter count, (parameters)).
#define PELMXML_OPERATION(name, dispid, result, count, parameters) name,
// The operations of the interface, numbered by their place in the method table.
enum class OperationId : std::uint8_t {
#include "component/operation_rows.inc"
};
#undef PELMXML_OPERATION

struct Operation {
  OperationId id;
  std::int32_t dispid;
  std::string_view name;
  std::array<Parameter, kMaxParameters> parameterSlots;
  std::uint8_t parameterCount;
  ResultType result;

  constexpr std::span<const Parameter> parameters() const {
    return {parameterSlots.data(), parameterCount};
  }
};

// The interface, in method-table order. The dispatcher checks each row against the C++ signature
// of its operation when it is compiled.
#define PELMXML_OPERATION(name, dispid, result, count, parameters) \
  Operation{OperationId::name, dispid, #name, parameters, count, ResultType::result},
inline constexpr std::array kOperations = {
#include "component/operation_rows.inc"
};
#undef PELMXML_OPERATION

// The operation of a dispatch identifier, or nullptr.
const Operation* FindOperation(std::int32_t dispid) noexcept;
// The operation of a name compared without regard to ASCII case, as automation names are, or
// nullptr.
const Operation* FindOperation(std::u16string_view name) noexcept;

struct Outcome {
  Status status = kStatusOk;
  String description;  // empty on success
  Variant result;      // on failure the empty value of the result type
  // The argument that could not be bound, counted from 0 in parameter order; -1 when the
  // failure, if any, came from the operation itself.
  int badArgument = -1;
  bool wroteOutputs = false;  // the operation ran far enough to set its outputs

  bool ok() const noexcept { return status == kStatusOk; }
};

// The outcome of a call that ran out of memory; its description is left out where that cannot
// be made either.
Outcome OutOfMemory(ResultType result = ResultType::None, bool wroteOutputs = false) noexcept;

// Calls one operation. The arguments come in parameter order; trailing optional ones may be left
// out. Every failure becomes the outcome's status, running out of memory too: nothing is
// thrown. Only the parameters marked as outputs are written back into the arguments, also when
// the operation fails after setting them.
Outcome Invoke(PELMXML& object, const Operation& operation, std::span<Argument> arguments) noexcept;

}  // namespace pelm::detail
