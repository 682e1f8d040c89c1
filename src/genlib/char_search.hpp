#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {

// The first `ch` in [text, text + size), or nullptr. The scanners skip whole runs with these.
inline const unsigned char* FindUnit(const unsigned char* text, std::size_t size,
                                     unsigned char ch) noexcept {
#if defined(__SSE2__)
  // Most runs between tags are short: one look at 16 bytes saves the call.
  if (size >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(ch))));
    if (mask != 0) return text + __builtin_ctz(static_cast<unsigned>(mask));
    return static_cast<const unsigned char*>(std::memchr(text + 16, ch, size - 16));
  }
#endif
  return static_cast<const unsigned char*>(std::memchr(text, ch, size));
}

// Whether the two texts hold the same units, compared four at a time.
inline bool SameUnits(std::u16string_view a, std::u16string_view b) noexcept {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  for (; i + 4 <= a.size(); i += 4) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) return false;
  }
  for (; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

inline const char16_t* FindUnit(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
  for (; i + 8 <= size; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted));
    if (mask != 0) return text + i + (__builtin_ctz(static_cast<unsigned>(mask)) >> 1);
  }
#endif
  for (; i < size; ++i) {
    if (text[i] == ch) return text + i;
  }
  return nullptr;
}

}  // namespace pelm::detail
