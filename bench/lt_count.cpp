/*
 * Hands the text to the kernel that counts one 16-bit unit.
 */
#include "lt_count.hpp"

#include "genlib/simd/kernels.hpp"

namespace pelm::bench {

std::size_t CountLessThan(std::u16string_view text) noexcept {
  return detail::simd::CountUnit(text.data(), text.size(), u'<');
}

}  // namespace pelm::bench
