#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelm::detail {

inline constexpr std::size_t kWellFormed = static_cast<std::size_t>(-1);

// Decodes UTF-8 into out, which has room for one unit a byte (never fewer bytes than units), and
// returns the number of units written. Malformed bytes stop it with their offset in `malformed`,
// which is left alone otherwise.
std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t size, char16_t* out,
                       std::size_t& malformed);

// Appends the text as UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::u16string_view text, std::string& out);

}  // namespace pelm::detail
