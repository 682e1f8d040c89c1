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
  // Then four rounds of 32 bytes in place before the library's search: fewer lose, more gain
  // nothing (the runs are in bench/RESULTS.md, "Choices measured in the code").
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

#if !defined(__SSE2__)
template <class Ch>
const Ch* FindEitherPlainly(const Ch* text, std::size_t size, Ch a, Ch b) noexcept {
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == a || text[i] == b) return text + i;
  }
  return nullptr;
}
#endif

// The first `a` or `b` in [text, text + size) of a stored input line, or nullptr; it reads past
// the end as FindInLine does.
inline const unsigned char* FindEitherInLine(const unsigned char* text, std::size_t size,
                                             unsigned char a, unsigned char b) noexcept {
#if defined(__SSE2__)
  // As FindInLine: the first 16 bytes alone, then 32 a round, which a start tag's body often
  // needs a few of.
  const __m128i wa = _mm_set1_epi8(static_cast<char>(a));
  const __m128i wb = _mm_set1_epi8(static_cast<char>(b));
  const auto at = [&](std::size_t i) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, wa), _mm_cmpeq_epi8(chunk, wb))));
  };
  const unsigned near = at(0);
  if (near != 0) {
    const auto offset = static_cast<std::size_t>(__builtin_ctz(near));
    return offset < size ? text + offset : nullptr;
  }
  for (std::size_t i = 16; i < size; i += 32) {
    const unsigned found = at(i) | (at(i + 16) << 16);
    if (found != 0) {
      const std::size_t offset = i + static_cast<std::size_t>(__builtin_ctz(found));
      return offset < size ? text + offset : nullptr;
    }
  }
  return nullptr;
#else
  return FindEitherPlainly(text, size, a, b);
#endif
}

inline const char16_t* FindEitherInLine(const char16_t* text, std::size_t size, char16_t a,
                                        char16_t b) noexcept {
#if defined(__SSE2__)
  const __m128i wa = _mm_set1_epi16(static_cast<short>(a));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(b));
  for (std::size_t i = 0; i < size; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const auto found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, wa), _mm_cmpeq_epi16(chunk, wb))));
    if (found != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(found)) / 2;
      return at < size ? text + at : nullptr;
    }
  }
  return nullptr;
#else
  return FindEitherPlainly(text, size, a, b);
#endif
}

}  // namespace pelm::detail
