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

// Decodes UTF-8 whose characters all fit 8 bits with one byte a character, the way most lines
// that are not ASCII come: into out, which has room for one byte a byte, setting `written`.
// False at the first byte of another character or of malformed UTF-8, which DecodeUtf8 then
// takes; what was written is then of no use.
bool DecodeUtf8Narrow(const unsigned char* bytes, std::size_t size, unsigned char* out,
                      std::size_t& written);

// UTF-8 text passed to a call as the argument `name`, as 16-bit text: FromUtf8, whose error on
// malformed UTF-8 then names the argument too.
std::u16string FromUtf8Argument(std::string_view utf8, const char* name);

// Writes one code point as UTF-8 to out, which has room for its bytes, and returns the place
// after them.
inline char* PutUtf8(char* out, char32_t code) noexcept {
  const auto put = [&out](char32_t byte) { *out++ = static_cast<char>(byte); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | code >> 6);
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | code >> 12);
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | code >> 18);
    put(0x80 | (code >> 12 & 0x3F));
    put(0x80 | (code >> 6 & 0x3F));
    put(0x80 | (code & 0x3F));
  }
  return out;
}

// Appends the text as UTF-8; an unpaired surrogate becomes U+FFFD.
void AppendUtf8(std::u16string_view text, std::string& out);

}  // namespace pelm::detail
