#pragma once

#include <pelmxml/export.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace pelm {

using Status = std::int32_t;  // automation status (HRESULT values)
inline constexpr Status kStatusOk = 0;
inline constexpr Status kStatusOverflow = static_cast<Status>(0x8002000A);  // DISP_E_OVERFLOW
inline constexpr Status kStatusBadIndex = static_cast<Status>(0x8002000B);  // DISP_E_BADINDEX
inline constexpr Status kStatusTypeMismatch =
    static_cast<Status>(0x80020005);                                          // DISP_E_TYPEMISMATCH
inline constexpr Status kStatusInvalidArg = static_cast<Status>(0x80070057);  // E_INVALIDARG
inline constexpr Status kStatusParamNotFound =
    static_cast<Status>(0x80020004);  // DISP_E_PARAMNOTFOUND

enum class ErrorKind { Overflow, Index, Conversion, InvalidArgument };

// Where a failure happened. Each field is set by the code that knows it, as the error passes
// through; a field already set is kept, so the place nearest the failure wins.
struct ErrorContext {
  std::optional<std::int32_t> templateLine;      // Build: the template line being expanded
  std::optional<std::int32_t> templatePosition;  // and the 1-based position within it
  std::optional<std::string> key;                // keyword key, UTF-8
  std::optional<std::int32_t> inputLine;         // Parse and attribute reading: the input line
  std::optional<std::int32_t> inputPosition;     // and the 1-based position within it
  std::optional<std::int64_t> byteOffset;        // UTF-8 decoding: offset of the bad byte
  std::optional<std::string> argument;           // automation boundary: the argument's name
  std::optional<std::string> file;               // AddInputFile: the path, as given
  std::optional<int> systemError;                // a file or stream: the errno value
};

// What every failing operation throws. what() is one line: the kind's standard description,
// then the context, then the detail ("Overflow: template line 5, position 32768: ...").
class PELMXML_API Error : public std::runtime_error {
 public:
  explicit Error(ErrorKind kind);                    // the standard description of the kind
  Error(ErrorKind kind, const std::string& detail);  // a description of this failure

  ErrorKind kind() const noexcept { return kind_; }
  Status status() const noexcept;
  const char* what() const noexcept override { return what_.c_str(); }

  // The standard description of the kind ("Overflow") and this failure's own detail (may be
  // empty), without the context.
  const std::string& description() const noexcept { return description_; }
  const std::string& detail() const noexcept { return detail_; }
  const ErrorContext& context() const noexcept { return context_; }

  // Each sets its fields when they are not set yet and returns *this, so that a handler can
  // add what it knows and rethrow with `throw;`.
  Error& AtTemplate(std::int32_t line);
  Error& AtTemplate(std::int32_t line, std::int32_t position);
  Error& ForKey(std::string key);
  Error& AtInput(std::int32_t line, std::int32_t position);
  Error& AtByteOffset(std::int64_t offset);
  Error& ForArgument(std::string name);
  Error& ForFile(std::string path);
  Error& FromSystem(int errorNumber);

 private:
  void Compose();

  ErrorKind kind_;
  std::string description_;
  std::string detail_;
  ErrorContext context_;
  std::string what_;
};

// The status an automation client sees for an error of this kind.
PELMXML_API Status StatusOf(ErrorKind kind) noexcept;

}  // namespace pelm
