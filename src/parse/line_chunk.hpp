#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {

// Where a chunk of received bytes holds LFs and bytes that are not ASCII, one bit a byte, the
// first byte in the lowest bit.
struct ChunkMarks {
  static constexpr std::size_t kBytes = 64;
  std::uint64_t lineEnds;
  std::uint64_t nonAscii;
};

inline ChunkMarks MarkChunkPortable(const unsigned char* bytes) noexcept {
  ChunkMarks marks{0, 0};
  for (std::size_t k = 0; k < ChunkMarks::kBytes; ++k) {
    marks.lineEnds |= std::uint64_t{bytes[k] == '\n'} << k;
    marks.nonAscii |= std::uint64_t{bytes[k] >= 0x80} << k;
  }
  return marks;
}

#if defined(__SSE2__)
// Most chunks hold no byte that is not ASCII, and those of long lines no LF either: each mask is
// put together only when the chunk has one of its bytes.
inline ChunkMarks MarkChunkSse2(const unsigned char* bytes) noexcept {
  const auto load = [bytes](std::size_t k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
  };
  const auto mask = [](__m128i v) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(v))};
  };
  const auto join = [&](__m128i v0, __m128i v1, __m128i v2, __m128i v3) {
    if (mask(_mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3))) == 0)
      return std::uint64_t{0};
    return mask(v0) | mask(v1) << 16 | mask(v2) << 32 | mask(v3) << 48;
  };
  const __m128i b0 = load(0);
  const __m128i b1 = load(16);
  const __m128i b2 = load(32);
  const __m128i b3 = load(48);
  const __m128i lf = _mm_set1_epi8('\n');
  return {join(_mm_cmpeq_epi8(b0, lf), _mm_cmpeq_epi8(b1, lf), _mm_cmpeq_epi8(b2, lf),
               _mm_cmpeq_epi8(b3, lf)),
          join(b0, b1, b2, b3)};
}
#endif

inline ChunkMarks MarkChunk(const unsigned char* bytes) noexcept {
#if defined(__SSE2__)
  return MarkChunkSse2(bytes);
#else
  return MarkChunkPortable(bytes);
#endif
}

}  // namespace pelm::detail
