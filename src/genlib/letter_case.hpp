#pragma once

#include <string_view>

namespace pelm::detail {

// The lower-case form of a character by the simple one-to-one mappings; a character without one,
// and each half of a surrogate pair, is its own.
char16_t LowerCase(char16_t c) noexcept;

// Whether the texts are equal once both are in lower case.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) noexcept;

}  // namespace pelm::detail
