#pragma once

#include <pelmxml/export.hpp>

#include <string>
#include <string_view>

namespace pelm {

// 16-bit Unicode text; the empty string stands for a null string.
using String = std::u16string;

// Throws Error(ErrorKind::Conversion) on malformed UTF-8.
PELMXML_API String FromUtf8(std::string_view utf8);

// An unpaired surrogate becomes U+FFFD.
PELMXML_API std::string ToUtf8(std::u16string_view text);

}  // namespace pelm
