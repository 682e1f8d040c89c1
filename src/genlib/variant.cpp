/*
 * Builds the tagged value type from its alternatives, hands the value back through strict
 * accessors, and converts it to text or to a truth value. The accessors convert nothing between
 * alternatives, while ToText and ToTruth switch on type() and then call the accessor of that case,
 * so the two always agree. Null, error and missing values are tags in the same storage. Failures
 * here end in a conversion error.
 */
#include <pelmxml/variant.hpp>

#include "genlib/letter_case.hpp"
#include "genlib/numeric_text.hpp"

#include <charconv>
#include <cstdio>
#include <string>

namespace pelm {
namespace {

// Being noreturn, this lets a case in ToText and ToTruth end with a call to it without falling
// into the next case.
[[noreturn]] void Mismatch(const char* what) { throw Error(ErrorKind::Conversion, what); }

// Widens byte by byte without decoding, so the text has to be ASCII, as formatted numbers and
// dates are.
String Ascii(std::string_view text) { return String(text.begin(), text.end()); }

// The shortest digits that read back as the number, laid out as general formatting does: in
// fixed notation for decimal exponents from -4 to 14, else as one digit, the rest after a point,
// and an exponent of at least two digits.
String DoubleText(double number) {
  char buffer[64];
  // Without a precision, to_chars gives the fewest digits that round-trip. 1234.5 becomes
  // "1.2345e+03", which is taken apart below into the digits "12345" and the exponent 3.
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific).ptr;
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = scientific.find('e');
  if (e == std::string_view::npos) return Ascii(scientific);  // infinity or NaN

  std::string_view mantissa = scientific.substr(0, e);
  std::string out;
  if (mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  const std::string_view exponentText = scientific.substr(e + 1);
  int exponent = 0;
  // from_chars accepts no leading plus, so the sign, which scientific format always writes, is
  // skipped here and applied on the next line.
  std::from_chars(exponentText.data() + 1, exponentText.data() + exponentText.size(), exponent);
  if (exponentText.front() == '-') exponent = -exponent;

  const int count = static_cast<int>(digits.size());
  if (exponent >= 15 || exponent < -4) {
    out.push_back(digits.front());
    // A single digit takes no point: 1e15 gives "1E+15", 1.5e15 gives "1.5E+15".
    if (count > 1) out.append(".").append(digits, 1);
    out.append(exponent < 0 ? "E-" : "E+");
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out.push_back('0');
    out.append(std::to_string(magnitude));
  } else if (exponent < 0) {
    // For 0.00012 the exponent is -4, so three zeros go between "0." and "12".
    out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  } else if (count <= exponent + 1) {
    // A whole number is padded up to its units place: 1500 has digits "15" and exponent 3, so two
    // zeros follow. Zero has one digit and exponent 0 and stays "0".
    out.append(digits).append(static_cast<std::size_t>(exponent + 1 - count), '0');
  } else {
    // The point goes after exponent + 1 digits: "12345" with exponent 3 splits into "1234.5".
    const auto point = static_cast<std::size_t>(exponent + 1);
    out.append(digits, 0, point).append(".").append(digits, point);
  }
  return Ascii(out);
}

}  // namespace

Variant::Variant() noexcept = default;
Variant::Variant(bool value) : value_(value) {}
Variant::Variant(std::int16_t value) : value_(value) {}
Variant::Variant(std::int32_t value) : value_(value) {}
Variant::Variant(double value) : value_(value) {}
Variant::Variant(const DateTime& value) : value_(value) {}
Variant::Variant(String value) : value_(std::move(value)) {}

// Malformed UTF-8 makes FromUtf8 throw, so no variant is constructed from it.
Variant::Variant(std::string_view utf8) : value_(FromUtf8(utf8)) {}
Variant::Variant(const char16_t* value) : value_(String(value)) {}
Variant::Variant(const Variant& other) : value_(Copy(other.value_)) {}

// The copy is complete before value_ changes, so a failed allocation leaves the old value in
// place, and self-assignment works.
Variant& Variant::operator=(const Variant& other) {
  value_ = Copy(other.value_);
  return *this;
}

// The text is copied before the storage takes it over: when the storage copies it itself and
// the allocation fails, the standard library's variant reaches a point it marks as
// unreachable. Every other alternative copies without allocating.
Variant::Storage Variant::Copy(const Storage& storage) {
  if (const String* text = std::get_if<String>(&storage)) {
    String copy = *text;
    return Storage(std::in_place_type<String>, std::move(copy));
  }
  return storage;
}

Variant Variant::Null() { return Variant(Storage(NullTag{})); }
Variant Variant::ErrorValue(Status code) { return Variant(Storage(ErrorTag{code})); }
Variant Variant::Missing() { return ErrorValue(kStatusParamNotFound); }

// The enumerators of Type have to stand in the order of the storage's alternatives, as the index
// is cast straight to one.
Variant::Type Variant::type() const noexcept { return static_cast<Type>(value_.index()); }

// A missing value is an error value with one particular code, so type() reports Error and ToText
// throws for it. Callers that allow an omitted argument test this first, as ZonedTimeStamp does.
bool Variant::IsMissing() const noexcept {
  const auto* error = std::get_if<ErrorTag>(&value_);
  return error != nullptr && error->code == kStatusParamNotFound;
}

// The alternative has to match exactly: AsInt32 on a variant holding an Int16 throws instead of
// widening.
template <class T>
const T& Variant::Get() const {
  const T* value = std::get_if<T>(&value_);
  if (value == nullptr) Mismatch("variant holds another type");
  return *value;
}

bool Variant::AsBoolean() const { return Get<bool>(); }
std::int16_t Variant::AsInt16() const { return Get<std::int16_t>(); }
std::int32_t Variant::AsInt32() const { return Get<std::int32_t>(); }
double Variant::AsDouble() const { return Get<double>(); }
const DateTime& Variant::AsDate() const { return Get<DateTime>(); }
const String& Variant::AsString() const { return Get<String>(); }

std::string Variant::AsUtf8() const { return ToUtf8(AsString()); }
Status Variant::AsErrorCode() const { return Get<ErrorTag>().code; }

String ToText(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Empty:
      return {};
    case Variant::Type::Null:
      Mismatch("a null value has no text");
    case Variant::Type::Error:
      Mismatch("an error value has no text");
    case Variant::Type::Boolean:
      return value.AsBoolean() ? u"True" : u"False";
    case Variant::Type::Int16:
      return Ascii(std::to_string(value.AsInt16()));
    case Variant::Type::Int32:
      return Ascii(std::to_string(value.AsInt32()));
    case Variant::Type::Double:
      return DoubleText(value.AsDouble());
    case Variant::Type::Date: {
      const DateTime& d = value.AsDate();
      char buffer[64];
      // Fields are padded with zeros to a fixed width, so 5 March 2024, 7:08:09 reads "2024-03-05
      // 07:08:09".
      const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d",
                                       d.year, d.month, d.day, d.hour, d.minute, d.second);
      return Ascii(std::string_view(buffer, static_cast<std::size_t>(length)));
    }
    case Variant::Type::String:
      return value.AsString();
  }
  Mismatch("unknown variant type");
}

bool ToTruth(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
      return false;
    case Variant::Type::Error:
      Mismatch("an error value has no truth value");
    case Variant::Type::Boolean:
      return value.AsBoolean();
    case Variant::Type::Int16:
      return value.AsInt16() != 0;
    case Variant::Type::Int32:
      return value.AsInt32() != 0;
    case Variant::Type::Double:
      // Negative zero compares equal to 0.0 and is false; NaN compares unequal and is true.
      return value.AsDouble() != 0.0;
    case Variant::Type::Date:
      Mismatch("a date has no truth value");
    case Variant::Type::String: {
      const String& text = value.AsString();
      // The words are tried before the number, in any ASCII case: "TRUE" is true, "0" is false and
      // "2.5" is true. Text that is none of these throws instead of counting as false.
      if (detail::EqualsIgnoringAsciiCase(text, "true")) return true;
      if (detail::EqualsIgnoringAsciiCase(text, "false")) return false;
      if (const auto number = detail::NumberFromText(text)) return *number != 0.0;
      Mismatch("text is neither True, False nor a number");
    }
  }
  Mismatch("unknown variant type");
}

}  // namespace pelm
