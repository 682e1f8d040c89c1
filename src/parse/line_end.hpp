#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {

// Where a line of received bytes ends: the bytes before its LF (all of them when there is none),
// and whether every one of those is ASCII, which lets the line be stored as it is.
struct LineEnd {
  std::size_t length;
  bool ascii;
};

inline LineEnd FindLineEndPortable(const unsigned char* bytes, std::size_t size,
                                   unsigned high = 0) noexcept {
  std::size_t i = 0;
  for (; i < size && bytes[i] != '\n'; ++i) high |= bytes[i];
  return {i, high < 0x80};
}

#if defined(__SSE2__)
// 32 bytes a round with one test for an LF; the round that has one is taken again a block of 16
// at a time. The last bytes of the input, fewer than a block, go the portable way.
inline LineEnd FindLineEndSse2(const unsigned char* bytes, std::size_t size) noexcept {
  const __m128i lf = _mm_set1_epi8('\n');
  const auto load = [bytes](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  __m128i highs = _mm_setzero_si128();
  std::size_t i = 0;
  for (; size - i >= 32; i += 32) {
    const __m128i first = load(i);
    const __m128i second = load(i + 16);
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(first, lf), _mm_cmpeq_epi8(second, lf));
    if (_mm_movemask_epi8(ends) != 0) break;
    highs = _mm_or_si128(highs, _mm_or_si128(first, second));
  }
  unsigned high = static_cast<unsigned>(_mm_movemask_epi8(highs));
  for (; size - i >= 16; i += 16) {
    const __m128i block = load(i);
    const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    const unsigned blockHigh = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (ends != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(ends));
      return {i + at, (high | (blockHigh & ((1u << at) - 1))) == 0};
    }
    high |= blockHigh;
  }
  const LineEnd tail = FindLineEndPortable(bytes + i, size - i, high != 0 ? 0x80 : 0);
  return {i + tail.length, tail.ascii};
}
#endif

inline LineEnd FindLineEnd(const unsigned char* bytes, std::size_t size) noexcept {
#if defined(__SSE2__)
  return FindLineEndSse2(bytes, size);
#else
  return FindLineEndPortable(bytes, size);
#endif
}

}  // namespace pelm::detail
