#pragma once

#include <pelmxml/error.hpp>
#include <pelmxml/export.hpp>
#include <pelmxml/text.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace pelm {

// A civil date and time to the second.
struct DateTime {
  int year, month, day, hour, minute, second;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

class PELMXML_API Variant {
 public:
  enum class Type { Empty, Null, Error, Boolean, Int16, Int32, Double, Date, String };

  Variant() noexcept;  // Empty
  Variant(bool value);
  Variant(std::int16_t value);
  Variant(std::int32_t value);
  Variant(double value);
  Variant(const DateTime& value);
  Variant(String value);
  Variant(const char16_t* value);
  // UTF-8 text, held as the String that FromUtf8 makes of it; malformed UTF-8 throws as
  // FromUtf8 does. Without these a narrow literal would become a Boolean through the pointer's
  // conversion to bool.
  Variant(const char* utf8) : Variant(std::string_view(utf8)) {}
  Variant(const std::string& utf8) : Variant(std::string_view(utf8)) {}
  Variant(std::string_view utf8);
  // Any other pointer, such as a u8"..." or L"..." literal, would become a Boolean as well.
  template <class T>
  Variant(const T*) = delete;
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept = default;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept = default;

  static Variant Null();
  static Variant ErrorValue(Status code);
  static Variant Missing();  // ErrorValue(kStatusParamNotFound): an optional argument left out

  Type type() const noexcept;
  bool IsMissing() const noexcept;

  // Each accessor throws Error(ErrorKind::Conversion) when the variant holds another type.
  bool AsBoolean() const;
  std::int16_t AsInt16() const;
  std::int32_t AsInt32() const;
  double AsDouble() const;
  const DateTime& AsDate() const;
  const String& AsString() const;
  std::string AsUtf8() const;  // AsString as UTF-8
  Status AsErrorCode() const;

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) = default;
  };
  struct ErrorTag {
    Status code;
    friend bool operator==(ErrorTag, ErrorTag) = default;
  };
  using Storage = std::variant<std::monostate, NullTag, ErrorTag, bool, std::int16_t, std::int32_t,
                               double, DateTime, String>;
  explicit Variant(Storage storage) : value_(std::move(storage)) {}
  static Storage Copy(const Storage& storage);
  template <class T>
  const T& Get() const;

  Storage value_;
};

// Standard conversion to text; throws Error(Conversion) for Null and Error values.
PELMXML_API String ToText(const Variant& value);

// Empty and Null are false; Boolean as is; a number is true when non-zero; text "True"/"False"
// in any case, or numeric text; anything else throws Error(Conversion).
PELMXML_API bool ToTruth(const Variant& value);

}  // namespace pelm
