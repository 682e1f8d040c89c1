#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelm::detail {

// The encodings a received message may come in.
enum class Encoding : std::uint8_t { Utf8, Utf16Le, Utf16Be, Latin1, Ascii, Windows1252 };

// The name errors give it ("UTF-8", "UTF-16LE", "ISO-8859-1", ...).
std::string_view EncodingName(Encoding encoding) noexcept;

struct MessageStart {
  Encoding encoding;
  std::size_t byteOrderMark;  // its length, 0 without one
};

// The encoding of the message whose first bytes these are. A byte order mark decides it.
// Without one the XML declaration at the start names it, read one byte a character, or two
// where the message begins with "<?" in 16-bit form, which is then UTF-16 of that byte order
// whatever it names; no declaration, or none that names an encoding, means UTF-8. A UTF-16
// named in a declaration of one byte a character is read as UTF-8, as that declaration was.
// A name that is none of those read here throws Error(Conversion) naming it, with the line
// (`firstLine` being the number of the message's first) and position of its first character
// and the byte offset of it. DetectOtherEncoding is the same for messages that begin otherwise
// than most.
MessageStart DetectOtherEncoding(std::string_view bytes, std::int32_t firstLine);
inline MessageStart DetectEncoding(std::string_view bytes, std::int32_t firstLine) {
  // The declaration most messages begin with, the builder's too, is told here: reading it as
  // any other, or a call for it, costs a small message a tenth more (bench in the commit).
  if (bytes.starts_with(R"(<?xml version="1.0" encoding="UTF-8")")) return {Encoding::Utf8, 0};
  return DetectOtherEncoding(bytes, firstLine);
}

// The length of the byte order mark of `encoding` at the start of bytes, 0 without one.
std::size_t ByteOrderMark(Encoding encoding, std::string_view bytes) noexcept;

// Appends bytes read in `encoding`, which is not UTF-8, to out as UTF-8, and returns how many it
// took. A malformed byte stops it and sets `malformed` to its offset in bytes, which is left
// alone otherwise. Without `last`, a character that the end of bytes cuts is left for the call
// with the bytes after it.
std::size_t AppendAsUtf8(std::string_view bytes, Encoding encoding, bool last, std::string& out,
                         std::size_t& malformed);

}  // namespace pelm::detail
