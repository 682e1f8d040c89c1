#pragma once

#include <pelmxml/export.hpp>

#include <string>
#include <string_view>

namespace pelm {

// 16-bit Unicode text; the empty string stands for a null string.
using String = std::u16string;

// UTF-8 as 16-bit text. Malformed UTF-8 (an overlong form, an encoded surrogate, a value past
// U+10FFFF, a cut sequence) throws Error(ErrorKind::Conversion) with the offset of the first bad
// byte in context().byteOffset.
PELMXML_API String FromUtf8(std::string_view utf8);

// 16-bit text as UTF-8; an unpaired surrogate becomes U+FFFD. Never fails.
PELMXML_API std::string ToUtf8(std::u16string_view text);

}  // namespace pelm
