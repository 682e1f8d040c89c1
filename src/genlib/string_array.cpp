/*
 * Keeps strings under 32-bit indexes that start at a chosen lower bound, and tells a null array,
 * which has no bounds, from an empty one. The constructor checks the range of the upper bound.
 */
#include <pelmxml/string_array.hpp>

#include "genlib/checked.hpp"

namespace pelm {

StringArray::StringArray() noexcept : null_(true), lowerBound_(0) {}

StringArray::StringArray(std::int32_t lowerBound, std::vector<String> elements)
    : null_(false), lowerBound_(lowerBound), elements_(std::move(elements)) {
  // The upper bound must be a 32-bit index as well.
  detail::To32(static_cast<std::int64_t>(lowerBound) + static_cast<std::int64_t>(elements_.size()) -
               1);
}

StringArray StringArray::Lines(std::vector<String> lines) { return {1, std::move(lines)}; }

std::int32_t StringArray::LowerBound() const {
  if (null_) detail::ThrowIndex("null array");
  return lowerBound_;
}

std::int32_t StringArray::UpperBound() const {
  if (null_) detail::ThrowIndex("null array");
  // Three elements from lower bound 1 give 3; an empty array gives one less than its lower bound.
  return static_cast<std::int32_t>(lowerBound_ + static_cast<std::int64_t>(elements_.size()) - 1);
}

const String& StringArray::At(std::int32_t index) const {
  if (null_) detail::ThrowIndex("null array");
  // Taken in 64 bits, since index -2147483648 less a lower bound of 1 overflows 32.
  const std::int64_t offset = static_cast<std::int64_t>(index) - lowerBound_;
  if (offset < 0 || offset >= static_cast<std::int64_t>(elements_.size())) {
    detail::ThrowIndex("array index outside its bounds");
  }
  return elements_[static_cast<std::size_t>(offset)];
}

}  // namespace pelm
