#pragma once

#include <pelmxml/text.hpp>

#include <gtest/gtest.h>

#include "parse/input_lines.hpp"

#include <string>
#include <vector>

namespace pelm::testing {

// Whether two stores hold the same lines, each stored the same way, the first with a size bound
// that no range of its lines exceeds.
inline ::testing::AssertionResult SameLines(const detail::InputLines& got,
                                            const detail::InputLines& expected) {
  if (got.HasSlots() != expected.HasSlots()) return ::testing::AssertionFailure() << "slots differ";
  if (got.Count() != expected.Count()) {
    return ::testing::AssertionFailure() << got.Count() << " lines, not " << expected.Count();
  }
  std::size_t size = 0;
  for (std::int32_t j = 1; j <= got.Count(); ++j) {
    const detail::LineText a = got.Line(j);
    size += a.size + 1;
    const detail::LineText b = expected.Line(j);
    if (a.wide != b.wide || a.ToString() != b.ToString()) {
      return ::testing::AssertionFailure() << "line " << j << " differs";
    }
  }
  if (got.SizeBound() < size) {
    return ::testing::AssertionFailure() << "size bound " << got.SizeBound() << " below " << size;
  }
  return ::testing::AssertionSuccess();
}

// The store that AddInput of each line, given as UTF-8, makes.
inline detail::InputLines PerLine(const std::vector<std::string>& lines) {
  detail::InputLines store;
  for (const std::string& line : lines) store.AddInput(FromUtf8(line));
  return store;
}

}  // namespace pelm::testing
