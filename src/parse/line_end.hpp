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
// Sixteen bytes a round: one test for an LF, one for a byte past ASCII. The last bytes of the
// input, fewer than a block, go the portable way.
inline LineEnd FindLineEndSse2(const unsigned char* bytes, std::size_t size) noexcept {
  const __m128i lf = _mm_set1_epi8('\n');
  unsigned highs = 0;
  std::size_t i = 0;
  for (; size - i >= 16; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (ends != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(ends));
      return {i + at, (highs | (high & ((1u << at) - 1))) == 0};
    }
    highs |= high;
  }
  const LineEnd tail = FindLineEndPortable(bytes + i, size - i, highs != 0 ? 0x80 : 0);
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
