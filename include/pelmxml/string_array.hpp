#pragma once

#include <pelmxml/export.hpp>
#include <pelmxml/text.hpp>

#include <cstdint>
#include <vector>

namespace pelm {

// A one-dimensional array of strings, or a null array. Build reads a template from index 1: an
// array with lower bound 0, such as a script's Array(...), has its element 0 left unread.
class PELMXML_API StringArray {
 public:
  StringArray() noexcept;  // a null array: no array at all
  StringArray(std::int32_t lowerBound, std::vector<String> elements);  // elements[0] is lowerBound
  static StringArray Lines(std::vector<String> lines);  // lower bound 1: lines[0] is element 1

  bool IsNull() const noexcept { return null_; }
  // These three throw Error(Index) on a null array; At also outside the bounds.
  std::int32_t LowerBound() const;
  std::int32_t UpperBound() const;
  const String& At(std::int32_t index) const;

 private:
  bool null_;
  std::int32_t lowerBound_;
  std::vector<String> elements_;
};

}  // namespace pelm
