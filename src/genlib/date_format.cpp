/*
 * Writes a date and time as text in one of two fixed layouts. FormatDate compares the whole
 * pattern with the two known constants instead of parsing it, so each layout is a fixed chain of
 * AppendNumber calls, with hours and minutes shared through AppendTime.
 */
#include "genlib/date_format.hpp"

#include <pelmxml/error.hpp>

#include <charconv>

namespace pelm::detail {
namespace {

// The number in decimal, padded with zeros to at least `width` digits.
void AppendNumber(String& out, int value, int width) {
  char digits[16];
  const bool negative = value < 0;
  // Widened before negating, because the smallest int has no positive counterpart of its own type.
  const auto end = std::to_chars(digits, digits + sizeof digits,
                                 negative ? -static_cast<long long>(value) : value)
                       .ptr;
  if (negative) out.push_back(u'-');
  // The width counts digits without the sign and never cuts: -5 at width 2 gives "-05", and 123
  // stays "123".
  for (auto length = end - digits; length < width; ++length) out.push_back(u'0');
  for (const char* d = digits; d != end; ++d) out.push_back(static_cast<char16_t>(*d));
}

void AppendTime(String& out, const DateTime& date) {
  AppendNumber(out, date.hour, 2);
  out.push_back(u':');
  AppendNumber(out, date.minute, 2);
}

}  // namespace

String FormatDate(const DateTime& date, std::u16string_view pattern) {
  String out;
  if (pattern == kDateTimePattern) {
    out.reserve(pattern.size());
    AppendNumber(out, date.year, 4);
    out.push_back(u'-');
    AppendNumber(out, date.month, 2);
    out.push_back(u'-');
    AppendNumber(out, date.day, 2);
    out.push_back(u'T');
    AppendTime(out, date);
    out.push_back(u':');
    AppendNumber(out, date.second, 2);
  } else if (pattern == kTimePattern) {
    AppendTime(out, date);
  } else {
    throw Error(ErrorKind::Conversion, "unsupported date pattern \"" + ToUtf8(pattern) + "\"");
  }
  return out;
}

}  // namespace pelm::detail
