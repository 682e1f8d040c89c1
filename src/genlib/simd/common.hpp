#pragma once

#include <cstddef>
#include <cstdint>

namespace pelm::detail::simd {

// Where a chunk of received bytes holds LFs and bytes that are not ASCII, one bit a byte, the
// first byte in the lowest bit.
struct ChunkMarks {
  static constexpr std::size_t kBytes = 64;
  std::uint64_t lineEnds;
  std::uint64_t nonAscii;
};

// Where a block of a start tag holds '"', "=", and "'" or ">", one bit a character, the first in
// the lowest bit: 32 characters of an 8-bit line, 16 of a 16-bit one (what the read-ahead allows).
struct TagMarks {
  template <class Ch>
  static constexpr std::size_t kSize = sizeof(Ch) == 1 ? 32 : 16;
  std::uint64_t quotes = 0;
  std::uint64_t equals = 0;
  std::uint64_t stops = 0;
};

// Up to 15 characters of 8 bits, the first in the lowest byte of `low`.
struct ShortBytes {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::size_t size = 0;
};

// Whether c is one of the units; a test of one word when all lie below 64, as most sets do.
template <char16_t... Units>
constexpr bool IsAnyOf(char16_t c) noexcept {
  if constexpr (((Units < 64) && ...)) {
    constexpr std::uint64_t kSet = ((std::uint64_t{1} << Units) | ...);
    return c < 64 && ((kSet >> c) & 1) != 0;
  } else {
    return ((c == Units) || ...);
  }
}

}  // namespace pelm::detail::simd
