/*
 * Counts one character with SSE2 where available and otherwise unit by unit.
 */
#include "lt_count.hpp"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::bench {

std::size_t CountLessThan(std::u16string_view text) noexcept {
  const char16_t* at = text.data();
  const char16_t* const end = at + text.size();
  std::size_t count = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(u'<');
  while (end - at >= 8) {
    // Each 16-bit lane counts up to 65535 matches before it is added up.
    const std::size_t blocks = std::min<std::size_t>(static_cast<std::size_t>(end - at) / 8, 65535);
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t b = 0; b < blocks; ++b, at += 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      // A match compares as all ones, which is -1 in a 16-bit lane, so subtracting it adds one.
      lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(units, wanted));
    }
    alignas(16) std::uint16_t sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
    for (std::uint16_t sum : sums) count += sum;
  }
#endif
  // Takes the at most seven units left over by the blocks, or the whole text without SSE2.
  for (; at != end; ++at) count += *at == u'<';
  return count;
}

}  // namespace pelm::bench
