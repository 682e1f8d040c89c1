// Which encoding a received message is in, and its text in those other than UTF-8 as UTF-8.
#include "parse/input_encoding.hpp"

#include <pelmxml/error.hpp>

#include "genlib/simd/kernels.hpp"
#include "genlib/utf8.hpp"

#include <algorithm>
#include <optional>

namespace pelm::detail {
namespace {

using namespace std::string_view_literals;

struct Alias {
  std::string_view name;  // in lower case
  Encoding encoding;
};

// The names registered for each encoding, and a few that XML processors take beside them. A
// UTF-16 name stands for both byte orders: the bytes tell which.
constexpr Alias kAliases[] = {
    {"utf-8", Encoding::Utf8},
    {"utf8", Encoding::Utf8},
    {"csutf8", Encoding::Utf8},
    {"utf-16", Encoding::Utf16Le},
    {"utf16", Encoding::Utf16Le},
    {"csutf16", Encoding::Utf16Le},
    {"utf-16le", Encoding::Utf16Le},
    {"csutf16le", Encoding::Utf16Le},
    {"utf-16be", Encoding::Utf16Be},
    {"csutf16be", Encoding::Utf16Be},
    {"iso-8859-1", Encoding::Latin1},
    {"iso_8859-1", Encoding::Latin1},
    {"iso_8859-1:1987", Encoding::Latin1},
    {"iso8859-1", Encoding::Latin1},
    {"iso-ir-100", Encoding::Latin1},
    {"latin1", Encoding::Latin1},
    {"l1", Encoding::Latin1},
    {"ibm819", Encoding::Latin1},
    {"cp819", Encoding::Latin1},
    {"csisolatin1", Encoding::Latin1},
    {"us-ascii", Encoding::Ascii},
    {"ascii", Encoding::Ascii},
    {"us", Encoding::Ascii},
    {"iso-ir-6", Encoding::Ascii},
    {"ansi_x3.4-1968", Encoding::Ascii},
    {"ansi_x3.4-1986", Encoding::Ascii},
    {"iso_646.irv:1991", Encoding::Ascii},
    {"iso646-us", Encoding::Ascii},
    {"ibm367", Encoding::Ascii},
    {"cp367", Encoding::Ascii},
    {"csascii", Encoding::Ascii},
    {"windows-1252", Encoding::Windows1252},
    {"cp1252", Encoding::Windows1252},
    {"cswindows1252", Encoding::Windows1252},
};

// windows-1252 from 0x80 to 0x9F; 0 where it has no character. The rest is ISO-8859-1.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsUtf16(Encoding encoding) noexcept {
  return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
}

// The bytes that begin with the XML declaration, as one byte a character: those of 16-bit
// characters up to the first ">", which no well-formed declaration has before its end, their
// characters past 8 bits made 0xFF, which no name holds.
std::string_view DeclarationText(std::string_view bytes, std::size_t width, bool bigEndian,
                                 std::string& narrowed) {
  if (width == 1) return bytes;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t at = 0; bytes.size() - at >= 2; at += 2) {
    const unsigned unit = bigEndian ? b[at] << 8 | b[at + 1] : b[at] | b[at + 1] << 8;
    if (unit == '>') break;
    narrowed += static_cast<char>(unit < 0x100 ? unit : 0xFF);
  }
  return narrowed;
}

// Where the value of the encoding pseudo-attribute of a declaration stands in it: none where
// the declaration is not well formed up to its end.
struct ValuePlace {
  std::size_t begin;
  std::size_t size;
};
std::optional<ValuePlace> EncodingValue(std::string_view declaration) {
  const char* d = declaration.data();
  const std::size_t size = declaration.size();
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!declaration.starts_with("<?xml") || size < 6 || !isSpace(d[5])) return std::nullopt;
  std::size_t at = 6;
  const auto skipSpaces = [&] {
    while (at < size && isSpace(d[at])) ++at;
  };
  for (;;) {
    skipSpaces();
    const std::size_t name = at;
    while (at < size && isLetter(d[at])) ++at;
    const std::string_view attribute(d + name, at - name);
    skipSpaces();
    if (attribute.empty() || at == size || d[at] != '=') return std::nullopt;
    ++at;
    skipSpaces();
    if (at == size || (d[at] != '"' && d[at] != '\'')) return std::nullopt;
    const char quote = d[at];
    const std::size_t begin = ++at;
    while (at < size && d[at] != quote) ++at;
    if (at == size) return std::nullopt;
    if (attribute == "encoding") return ValuePlace{begin, at - begin};
    ++at;
  }
}

// The declared name as errors show it, read again from the bytes: other than printable ASCII
// escaped.
std::string ShownName(std::string_view bytes, std::size_t width, bool bigEndian, ValuePlace place) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string shown;
  for (std::size_t k = place.begin; k < place.begin + place.size; ++k) {
    const std::size_t at = k * width;
    const unsigned c = width == 1  ? b[at]
                       : bigEndian ? b[at] << 8 | b[at + 1]
                                   : b[at] | b[at + 1] << 8;
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
      continue;
    }
    shown += c < 0x100 ? "\\x" : "\\u";
    for (int shift = c < 0x100 ? 4 : 12; shift >= 0; shift -= 4) shown += kHex[(c >> shift) & 0xF];
  }
  return shown;
}

std::optional<Encoding> Named(std::string_view name) noexcept {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (const Alias& alias : kAliases) {
    if (alias.name.size() != name.size()) continue;
    std::size_t k = 0;
    while (k < name.size() && lower(name[k]) == alias.name[k]) ++k;
    if (k == name.size()) return alias.encoding;
  }
  return std::nullopt;
}

}  // namespace

std::string_view EncodingName(Encoding encoding) noexcept {
  switch (encoding) {
    case Encoding::Utf8:
      return "UTF-8";
    case Encoding::Utf16Le:
      return "UTF-16LE";
    case Encoding::Utf16Be:
      return "UTF-16BE";
    case Encoding::Latin1:
      return "ISO-8859-1";
    case Encoding::Ascii:
      return "US-ASCII";
    case Encoding::Windows1252:
      return "windows-1252";
  }
  return "";
}

std::size_t ByteOrderMark(Encoding encoding, std::string_view bytes) noexcept {
  std::string_view mark;
  if (encoding == Encoding::Utf8) mark = "\xEF\xBB\xBF";
  if (encoding == Encoding::Utf16Le) mark = "\xFF\xFE";
  if (encoding == Encoding::Utf16Be) mark = "\xFE\xFF";
  return !mark.empty() && bytes.starts_with(mark) ? mark.size() : 0;
}

MessageStart DetectOtherEncoding(std::string_view bytes, std::int32_t firstLine) {
  for (const Encoding marked : {Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf16Be}) {
    if (const std::size_t mark = ByteOrderMark(marked, bytes)) return {marked, mark};
  }
  Encoding encoding = Encoding::Utf8;
  if (bytes.starts_with("<\0?\0"sv)) encoding = Encoding::Utf16Le;
  if (bytes.starts_with("\0<\0?"sv)) encoding = Encoding::Utf16Be;
  if (!bytes.starts_with("<?xml") && encoding == Encoding::Utf8) return {encoding, 0};
  const std::size_t width = IsUtf16(encoding) ? 2 : 1;
  const bool bigEndian = encoding == Encoding::Utf16Be;
  std::string narrowed;
  const std::string_view declaration = DeclarationText(bytes, width, bigEndian, narrowed);
  const std::optional<ValuePlace> value = EncodingValue(declaration);
  if (!value) return {encoding, 0};
  const std::optional<Encoding> named = Named(declaration.substr(value->begin, value->size));
  if (!named) {
    const std::string_view before = declaration.substr(0, value->begin);
    const std::size_t lineStart = before.rfind('\n') + 1;
    throw Error(ErrorKind::Conversion,
                "unsupported encoding \"" + ShownName(bytes, width, bigEndian, *value) + "\"")
        .AtInput(firstLine + static_cast<std::int32_t>(std::ranges::count(before, '\n')),
                 static_cast<std::int32_t>(value->begin - lineStart + 1))
        .AtByteOffset(static_cast<std::int64_t>(value->begin * width));
  }
  if (!IsUtf16(encoding) && !IsUtf16(*named)) encoding = *named;
  return {encoding, 0};
}

std::size_t AppendAsUtf8(std::string_view text, Encoding encoding, bool last, std::string& out,
                         std::size_t& malformed) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t before = out.size();
  // Three bytes a byte at most: a character of windows-1252 past ISO-8859-1 takes three; one of
  // one byte otherwise two, one of two bytes three, and a surrogate pair four.
  out.resize(before + size * 3);
  char* put = out.data() + before;
  std::size_t bad = kWellFormed;
  std::size_t i = 0;
  if (IsUtf16(encoding)) {
    const bool big = encoding == Encoding::Utf16Be;
    const auto unit = [&](std::size_t at) -> char32_t {
      return big ? bytes[at] << 8 | bytes[at + 1] : bytes[at] | bytes[at + 1] << 8;
    };
    for (; size - i >= 2; i += 2) {
      char32_t c = unit(i);
      if (c >= 0xD800 && c < 0xE000) {
        if (c < 0xDC00 && size - i < 4 && !last) break;
        const char32_t low = c < 0xDC00 && size - i >= 4 ? unit(i + 2) : 0;
        if (low < 0xDC00 || low >= 0xE000) {
          bad = i;
          break;
        }
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
      put = PutUtf8(put, c);
    }
    if (bad == kWellFormed && last && i + 1 == size) bad = i;
  } else {
    for (; i < size; ++i) {
      // ASCII is the same in UTF-8; the room left holds what the copy may write past the run.
      const std::size_t run =
          simd::CopyAscii(bytes + i, size - i, reinterpret_cast<unsigned char*>(put));
      i += run;
      put += run;
      if (i == size) break;
      char32_t c = bytes[i];
      if (c >= 0x80 && encoding == Encoding::Ascii) break;
      if (c >= 0x80 && c < 0xA0 && encoding == Encoding::Windows1252) {
        c = kWindows1252[c - 0x80];
        if (c == 0) break;
      }
      put = PutUtf8(put, c);
    }
    if (i < size) bad = i;
  }
  out.resize(static_cast<std::size_t>(put - out.data()));
  if (bad != kWellFormed) malformed = bad;
  return i;
}

}  // namespace pelm::detail
