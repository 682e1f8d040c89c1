#pragma once

// The references of a message. Encoding writes four: "&amp;", "&lt;", "&gt;" and "&quot;".
// Decoding reads those, "&apos;" and the character references "&#N;" and "&#xH;".

#include <pelmxml/text.hpp>

#include <string_view>

namespace pelm::detail {

// The text with "&", "<", ">" and the double quote replaced by their references. Fails with an
// overflow error from 32767 characters on, as the 16-bit position counter steps past the end.
String EncodeEntities(std::u16string_view cText);
// The same, appended to out; out is unchanged when it fails.
void AppendEncodedEntities(String& out, std::u16string_view cText);

// The text with the five named references and each character reference of a code point from 1
// to 0x10FFFF other than a surrogate replaced by its character (above U+FFFF a surrogate pair),
// in one left-to-right pass: a candidate runs from an "&" to the first ";" after it and is copied
// whole unless it is one of those. Text of any length decodes.
String DecodeEntities(std::u16string_view cText);
// The same, appended to out.
void AppendDecodedEntities(String& out, std::u16string_view cText);

}  // namespace pelm::detail
