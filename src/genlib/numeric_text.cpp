/*
 * Turns text into a number with std::from_chars, which ignores the locale, after dropping the
 * outer spaces and one leading sign.
 */
#include "genlib/numeric_text.hpp"

#include <cctype>
#include <charconv>
#include <string>
#include <system_error>

namespace pelm::detail {

std::optional<double> NumberFromText(std::u16string_view text) {
  const std::size_t begin = text.find_first_not_of(u' ');
  if (begin == std::u16string_view::npos) return std::nullopt;
  const std::size_t end = text.find_last_not_of(u' ') + 1;
  std::string ascii;
  ascii.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (text[i] > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(text[i]));
  }
  std::string_view digits = ascii;
  const bool negative = digits.front() == '-';
  if (negative || digits.front() == '+') digits.remove_prefix(1);
  // from_chars takes a minus of its own, so without this test "--5" would read as 5.
  if (digits.empty() ||
      !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
    return std::nullopt;
  }
  double number = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // The number must use up the text: "12 3" stops at the inner space and "1e999" is out of range.
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return negative ? -number : number;
}

}  // namespace pelm::detail
