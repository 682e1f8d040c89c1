#pragma once

#include <string_view>

namespace pelm::detail {

// The lower-case form of a character by the simple one-to-one mappings; a character without one,
// and each half of a surrogate pair, is its own.
char16_t LowerCase(char16_t c) noexcept;

// Whether the texts are equal once both are in lower case.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept;

// Whether the text is the ASCII word when only the ASCII letters of both count their case alike:
// how names and words of the automation interface compare.
bool EqualsIgnoringAsciiCase(std::u16string_view text, std::string_view word) noexcept;

// Whether the text in upper case spells the upper-case ASCII word. Besides a to z, the dotless i
// and the long s have an ASCII capital.
bool UpperCaseSpells(std::u16string_view text, std::string_view word) noexcept;

}  // namespace pelm::detail
