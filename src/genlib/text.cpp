#include <pelmxml/error.hpp>
#include <pelmxml/text.hpp>

#include "genlib/utf8.hpp"

#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm {
namespace detail {
namespace {

// Messages are mostly ASCII: widens the leading run of ASCII bytes a block at a time and
// returns how many bytes it took; dst moves past the run. It may write units past the run, as
// many as there are bytes. A run that reaches the end is finished with the block that ends
// there, overlapping what was written, so that no text but the shortest goes byte by byte.
std::size_t WidenAscii(const unsigned char* bytes, std::size_t size, char16_t*& dst) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const auto load = [bytes](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  const auto store = [&](std::size_t at, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at + 8), _mm_unpackhi_epi8(block, zero));
  };
  if (size >= 16) {
    // Two blocks a round with one test for both; the round that meets a non-ASCII byte is
    // taken again a block at a time.
    for (; size - i >= 32; i += 32) {
      const __m128i first = load(i);
      const __m128i second = load(i + 16);
      if (_mm_movemask_epi8(_mm_or_si128(first, second)) != 0) break;
      store(i, first);
      store(i + 16, second);
    }
    // A block is widened whole: the units past the run are written again by what decodes them.
    for (; size - i >= 16; i += 16) {
      const __m128i block = load(i);
      store(i, block);
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
      if (high != 0) {
        i += static_cast<std::size_t>(__builtin_ctz(high));
        dst += i;
        return i;
      }
    }
    if (i < size) {
      // The block that ends at the end, over units this run has written already.
      const __m128i last = load(size - 16);
      store(size - 16, last);
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(last)) >> (16 - (size - i));
      i = high == 0 ? size : i + static_cast<std::size_t>(__builtin_ctz(high));
    }
    dst += i;
    return i;
  } else if (size >= 8) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + size - 8));
    if (_mm_movemask_epi8(_mm_or_si128(first, last)) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(first, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size - 8), _mm_unpacklo_epi8(last, zero));
      dst += size;
      return size;
    }
  }
#endif
  while (i < size && bytes[i] < 0x80) {
    dst[i] = bytes[i];
    ++i;
  }
  dst += i;
  return i;
}

}  // namespace

std::size_t DecodeUtf8(const unsigned char* bytes, std::size_t size, char16_t* out,
                       std::size_t& malformed) {
  char16_t* dst = out;
  std::size_t i = 0;
  const auto stop = [&] {
    malformed = i;
    return std::size_t{0};
  };
  while (i < size) {
    i += WidenAscii(bytes + i, size - i, dst);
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
#if defined(__SSE2__)
    // ASCII a block at a time; the block is stored whole, and what follows its first byte that
    // is not ASCII is written again.
    while (size - i >= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), block);
      const auto high = static_cast<unsigned>(_mm_movemask_epi8(block));
      if (high != 0) {
        const auto run = static_cast<std::size_t>(__builtin_ctz(high));
        i += run;
        o += run;
        break;
      }
      i += 16;
      o += 16;
    }
    if (i == size) break;
#endif
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out[o++] = lead;
      ++i;
      continue;
    }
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
#if defined(__SSE2__)
    // Eight ASCII units at a time, as most of a message is.
    if (size - i >= 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) == 0xFFFF) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + o), _mm_packus_epi16(units, units));
        i += 8;
        o += 8;
        continue;
      }
    }
#endif
    char32_t code = text[i++];
    if (code < 0x80) {
      out[o++] = static_cast<char>(code);
      continue;
    }
    if (code >= 0xD800 && code <= 0xDBFF && i < size && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x800) {
      out[o++] = static_cast<char>(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
      out[o++] = static_cast<char>(0xE0 | (code >> 12));
      out[o++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
      out[o++] = static_cast<char>(0xF0 | (code >> 18));
      out[o++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out[o++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out[o++] = static_cast<char>(0x80 | (code & 0x3F));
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
