#include <pelmxml/error.hpp>
#include <pelmxml/text.hpp>

#include "genlib/simd/kernels.hpp"
#include "genlib/utf8.hpp"

#include <string>

namespace pelm {
namespace detail {

std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t size, char16_t* out,
                       std::size_t& malformed) {
  char16_t* dst = out;
  std::size_t i = 0;
  const auto stop = [&] {
    malformed = i;
    return std::size_t{0};
  };
  while (i < size) {
    i += simd::WidenAscii(bytes + i, size - i, dst);
    if (i == size) break;
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      *dst++ = lead;
      ++i;
      continue;
    }
    std::size_t length;
    char32_t code;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
      return stop();
    }
    if (size - i < length) return stop();
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return stop();
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, encoded surrogates and values past the last code point are not UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return stop();
    if (code >= 0x10000) {
      code -= 0x10000;
      *dst++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      *dst++ = static_cast<char16_t>(code);
    }
    i += length;
  }
  return static_cast<std::size_t>(dst - out);
}

bool DecodeUtf8Narrow(const unsigned char* bytes, std::size_t size, unsigned char* out,
                      std::size_t& written) {
  std::size_t i = 0;
  std::size_t o = 0;
  while (i < size) {
    // Messages are mostly ASCII; the run ends before a byte that is not.
    const std::size_t run = simd::CopyAscii(bytes + i, size - i, out + o);
    i += run;
    o += run;
    if (i == size) break;
    const unsigned char lead = bytes[i];
    // C2 and C3 lead the two-byte forms of U+0080 to U+00FF, none of them overlong.
    if ((lead != 0xC2 && lead != 0xC3) || size - i < 2 || (bytes[i + 1] & 0xC0) != 0x80)
      return false;
    out[o++] = static_cast<unsigned char>((lead & 0x03) << 6 | (bytes[i + 1] & 0x3F));
    i += 2;
  }
  written = o;
  return true;
}

namespace {

// Writes the text as UTF-8 to out, which has room for three bytes a unit, and returns the
// bytes written.
std::size_t EncodeUtf8(std::u16string_view text, char* out) noexcept {
  const std::size_t size = text.size();
  std::size_t o = 0;
  std::size_t i = 0;
  while (i < size) {
    // Most of a message is ASCII; the run ends before a unit that is not.
    const std::size_t run = simd::NarrowAscii(text.data() + i, size - i, out + o);
    i += run;
    o += run;
    if (i == size) break;
    char32_t code = text[i++];
    if (code >= 0xD800 && code <= 0xDBFF && i < size && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    o = static_cast<std::size_t>(PutUtf8(out + o, code) - out);
  }
  return o;
}

}  // namespace

// Written into room made for the longest form, where a string's push_back of each byte cost
// half of a small message's send.
void AppendUtf8(std::u16string_view text, std::string& out) {
  const std::size_t at = out.size();
  // A unit takes at most three bytes; two units of a surrogate pair take four.
  const std::size_t most = at + 3 * text.size();
#if defined(__cpp_lib_string_resize_and_overwrite)
  out.resize_and_overwrite(
      most, [&](char* bytes, std::size_t) { return at + EncodeUtf8(text, bytes + at); });
#else
  out.resize(most);
  out.resize(at + EncodeUtf8(text, out.data() + at));
#endif
}

}  // namespace detail

String FromUtf8(std::string_view utf8) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t size = utf8.size();
  std::size_t malformed = detail::kWellFormed;
  String out;
#if defined(__cpp_lib_string_resize_and_overwrite)
  // Each unit is written once, with no fill before the decoding.
  out.resize_and_overwrite(size, [&](char16_t* units, std::size_t) {
    return detail::DecodeUtf8(bytes, size, units, malformed);
  });
#else
  out.resize(size);
  out.resize(detail::DecodeUtf8(bytes, size, out.data(), malformed));
#endif
  if (malformed != detail::kWellFormed) {
    throw Error(ErrorKind::Conversion, "malformed UTF-8")
        .AtByteOffset(static_cast<std::int64_t>(malformed));
  }
  return out;
}

String detail::FromUtf8Argument(std::string_view utf8, const char* name) {
  try {
    return FromUtf8(utf8);
  } catch (Error& error) {
    error.ForArgument(name);
    throw;
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  detail::AppendUtf8(text, out);
  return out;
}

}  // namespace pelm
