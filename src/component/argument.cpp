#include "component/argument.hpp"

#include <pelmxml/error.hpp>

#include "genlib/checked.hpp"
#include "genlib/numeric_text.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace pelm::detail {
namespace {

[[noreturn]] void Mismatch(const char* what) { throw Error(ErrorKind::Conversion, what); }

const Variant& ValueOf(const Argument& argument, const char* what) {
  const auto* value = std::get_if<Variant>(&argument);
  if (value == nullptr) Mismatch(what);
  return *value;
}

// A whole number in the range of T: fractions round half to even, as automation conversions do.
template <class T>
T FromDouble(double number) {
  if (std::isnan(number)) ThrowOverflow("number out of range");
  const double rounded = std::nearbyint(number);
  if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<T>::max())) {
    ThrowOverflow("number out of range");
  }
  return static_cast<T>(rounded);
}

template <class T>
T BindWhole(const Argument& argument) {
  const Variant& value = ValueOf(argument, "an array where a number is expected");
  switch (value.type()) {
    case Variant::Type::Empty:
      return 0;
    case Variant::Type::Boolean:
      return value.AsBoolean() ? T{-1} : T{0};
    case Variant::Type::Int16:
      return Narrow<T>(value.AsInt16(), "number out of range");
    case Variant::Type::Int32:
      return Narrow<T>(value.AsInt32(), "number out of range");
    case Variant::Type::Double:
      return FromDouble<T>(value.AsDouble());
    case Variant::Type::String: {
      const std::optional<double> number = NumberFromText(value.AsString());
      if (!number) Mismatch("text is not a number");
      return FromDouble<T>(*number);
    }
    case Variant::Type::Null:
    case Variant::Type::Error:
    case Variant::Type::Date:
      break;
  }
  Mismatch("value is not a number");
}

}  // namespace

String BindText(const Argument& argument) {
  return ToText(ValueOf(argument, "an array where text is expected"));
}

std::int32_t Bind32(const Argument& argument) { return BindWhole<std::int32_t>(argument); }

std::int16_t Bind16(const Argument& argument) { return BindWhole<std::int16_t>(argument); }

StringArray BindStrings(Argument&& argument) {
  if (auto* array = std::get_if<StringArray>(&argument)) return std::move(*array);
  if (const auto* other = std::get_if<UnreadableArray>(&argument)) {
    // An empty array whose lower bound lies just above the upper bound, so that every read
    // fails; at the top of the range, one element at the upper bound, far beyond line 1.
    if (other->upperBound == std::numeric_limits<std::int32_t>::max()) {
      return StringArray(other->upperBound, {String()});
    }
    return StringArray(other->upperBound + 1, {});
  }
  if (const auto* element = std::get_if<ElementWithoutText>(&argument)) {
    throw Error(ErrorKind::Conversion,
                "element " + std::to_string(element->index) + " of the array has no text");
  }
  Mismatch("a value where an array of strings is expected");
}

Variant BindOptional(const Argument& argument) {
  if (const auto* value = std::get_if<Variant>(&argument)) return *value;
  // The operation fails where it converts the value, as for any other value without text or
  // truth value.
  return Variant::ErrorValue(kStatusTypeMismatch);
}

}  // namespace pelm::detail
