#pragma once

#include <pelmxml/export.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pelm {

using Status = std::int32_t;  // automation status (HRESULT values)
inline constexpr Status kStatusOk = 0;
inline constexpr Status kStatusOverflow = static_cast<Status>(0x8002000A);       // DISP_E_OVERFLOW
inline constexpr Status kStatusBadIndex = static_cast<Status>(0x8002000B);       // DISP_E_BADINDEX
inline constexpr Status kStatusTypeMismatch = static_cast<Status>(0x80020005);   // DISP_E_TYPEMISMATCH
inline constexpr Status kStatusInvalidArg = static_cast<Status>(0x80070057);     // E_INVALIDARG
inline constexpr Status kStatusParamNotFound = static_cast<Status>(0x80020004);  // DISP_E_PARAMNOTFOUND

enum class ErrorKind { Overflow, Index, Conversion, InvalidArgument };

// What every failing operation throws.
class PELMXML_API Error : public std::runtime_error {
 public:
  explicit Error(ErrorKind kind);                   // the standard description of the kind
  Error(ErrorKind kind, const std::string& what);  // a description of this failure
  ErrorKind kind() const noexcept { return kind_; }
  Status status() const noexcept;

 private:
  ErrorKind kind_;
};

// The status an automation client sees for an error of this kind.
PELMXML_API Status StatusOf(ErrorKind kind) noexcept;

}  // namespace pelm
