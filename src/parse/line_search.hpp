#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {

// The first `ch` in [text, text + size) of a stored input line, or nullptr. Unlike FindUnit these
// read up to 32 bytes past the end of the text, which the input lines keep readable, so that no
// search ends character by character.
inline const unsigned char* FindInLine(const unsigned char* text, std::size_t size,
                                       unsigned char ch) noexcept {
#if defined(__SSE2__)
  // Most runs between tags are short: they are looked at in place, 32 bytes at a time, and only
  // a long one goes to the call.
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(ch));
  const auto at = [&](std::size_t i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)));
  };
  // Most often the character lies in the first 16 bytes.
  const unsigned near = at(0);
  if (near != 0) {
    const auto offset = static_cast<std::size_t>(__builtin_ctz(near));
    return offset < size ? text + offset : nullptr;
  }
  if (size <= 16) return nullptr;
  // Then four rounds of 32 bytes in place before the library's search: Parse/16MB/pelmxml, the
  // builds in turn, four rounds, pinned to one CPU, normal 3,927-4,304 MB/s with four rounds
  // (144), 3,827-3,934 with two (80), 4,002-4,171 with eight (272), and 3,318-3,505 with the
  // library's search right after the first 16 bytes. Fewer rounds lose, more gain nothing.
  constexpr std::size_t kInPlace = 144;
  for (std::size_t i = 16; i < kInPlace; i += 32) {
    const unsigned found = at(i) | (at(i + 16) << 16);
    if (found != 0) {
      const std::size_t offset = i + static_cast<std::size_t>(__builtin_ctz(found));
      return offset < size ? text + offset : nullptr;
    }
    if (size <= i + 32) return nullptr;
  }
  return static_cast<const unsigned char*>(std::memchr(text + kInPlace, ch, size - kInPlace));
#else
  return static_cast<const unsigned char*>(std::memchr(text, ch, size));
#endif
}

inline const char16_t* FindInLine(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
  const auto at = [&](std::size_t k) {
    return _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k)), wanted);
  };
  // As for bytes: the first 8 units alone, then 16 a round with one test.
  const auto near = static_cast<unsigned>(_mm_movemask_epi8(at(0)));
  if (near != 0) {
    const std::size_t found = static_cast<std::size_t>(__builtin_ctz(near)) >> 1;
    return found < size ? text + found : nullptr;
  }
  for (i = 8; i < size; i += 16) {
    const auto found16 =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(at(i), at(i + 8))));
    if (found16 != 0) {
      const std::size_t found = i + static_cast<std::size_t>(__builtin_ctz(found16));
      return found < size ? text + found : nullptr;
    }
  }
  return nullptr;
#else
  for (; i < size; ++i) {
    if (text[i] == ch) return text + i;
  }
  return nullptr;
#endif
}

// The first `a` or `b` in [text, text + size) of a stored input line, or nullptr; it reads past
// the end as FindInLine does.
template <class Ch>
inline const Ch* FindEitherInLine(const Ch* text, std::size_t size, Ch a, Ch b) noexcept {
#if defined(__SSE2__)
  constexpr std::size_t kStep = 16 / sizeof(Ch);
  const auto wanted = [](Ch ch) {
    return sizeof(Ch) == 1 ? _mm_set1_epi8(static_cast<char>(ch))
                           : _mm_set1_epi16(static_cast<short>(ch));
  };
  const __m128i wa = wanted(a);
  const __m128i wb = wanted(b);
  for (std::size_t i = 0; i < size; i += kStep) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i either =
        sizeof(Ch) == 1 ? _mm_or_si128(_mm_cmpeq_epi8(chunk, wa), _mm_cmpeq_epi8(chunk, wb))
                        : _mm_or_si128(_mm_cmpeq_epi16(chunk, wa), _mm_cmpeq_epi16(chunk, wb));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(either));
    if (found != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(found)) / sizeof(Ch);
      return at < size ? text + at : nullptr;
    }
  }
  return nullptr;
#else
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == a || text[i] == b) return text + i;
  }
  return nullptr;
#endif
}

}  // namespace pelm::detail
