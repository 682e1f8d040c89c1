#pragma once

#include <cstddef>
#include <string_view>

namespace pelm::bench {

// The number of "<" units in the text, by the vector kernels: what a scan that only looks for
// tags could not beat, the bound set by memory bandwidth.
std::size_t CountLessThan(std::u16string_view text) noexcept;

}  // namespace pelm::bench
