#pragma once

// The four entity references of a message: "&amp;", "&lt;", "&gt;" and "&quot;". Nothing else
// is translated either way.

#include <pelmxml/text.hpp>

#include <string_view>

namespace pelm::detail {

// The text with "&", "<", ">" and the double quote replaced by their references. Fails with an
// overflow error from 32767 characters on, as the 16-bit position counter steps past the end.
String EncodeEntities(std::u16string_view cText);
// The same, appended to out; out is unchanged when it fails.
void AppendEncodedEntities(String& out, std::u16string_view cText);

// The text with the four references replaced by their characters, in one left-to-right pass: a
// candidate runs from an "&" to the first ";" after it and is copied whole unless it is one of
// the four. Positions are 16-bit: an "&" found at position 32767 or later, or the ";" closing
// its candidate there, fails with an overflow error; text without "&" decodes at any length.
String DecodeEntities(std::u16string_view cText);

}  // namespace pelm::detail
