#pragma once

#include <cstddef>
#include <string_view>

namespace pelm::bench {

// The number of "<" units in the text, eight units at a time: what a scan that only looks for
// tags could not beat, the bound set by memory bandwidth.
std::size_t CountLessThan(std::u16string_view text) noexcept;

}  // namespace pelm::bench
