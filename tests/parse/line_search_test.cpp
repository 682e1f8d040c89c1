#include "parse/line_search.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "parse/input_lines.hpp"

namespace pelm::detail {
namespace {

// Every length and place around the sizes the search steps by, against a plain search; the bytes
// after the text hold the character too, so a hit past the end is caught.
// FindEitherInLine looks for ">" and "'" and finds the "'" that stands first.
TEST(FindInLine, AgreesWithAPlainSearchAtEveryStep) {
  for (std::size_t size = 0; size <= 200; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      std::vector<unsigned char> narrow(size + LineText::kReadAhead, 'a');
      std::vector<char16_t> wide(size + LineText::kReadAhead / 2, u'a');
      for (std::size_t k = size; k < narrow.size(); ++k) narrow[k] = '>';
      for (std::size_t k = size; k < wide.size(); ++k) wide[k] = u'>';
      if (at < size) {
        narrow[at] = '>';
        wide[at] = u'>';
      }
      std::vector<unsigned char> narrowEither = narrow;
      std::vector<char16_t> wideEither = wide;
      if (at < size) {
        narrowEither[at] = '\'';
        wideEither[at] = u'\'';
      }
      const std::size_t expected = at < size ? at : size;
      const unsigned char* n = FindInLine(narrow.data(), size, '>');
      const char16_t* w = FindInLine(wide.data(), size, u'>');
      ASSERT_EQ(n == nullptr ? size : static_cast<std::size_t>(n - narrow.data()), expected)
          << "size " << size << ", at " << at;
      ASSERT_EQ(w == nullptr ? size : static_cast<std::size_t>(w - wide.data()), expected)
          << "size " << size << ", at " << at;
      const unsigned char* ne = FindEitherInLine(narrowEither.data(), size, '>', '\'');
      const char16_t* we = FindEitherInLine(wideEither.data(), size, u'>', u'\'');
      ASSERT_EQ(ne == nullptr ? size : static_cast<std::size_t>(ne - narrowEither.data()), expected)
          << "either, size " << size << ", at " << at;
      ASSERT_EQ(we == nullptr ? size : static_cast<std::size_t>(we - wideEither.data()), expected)
          << "either, size " << size << ", at " << at;
    }
  }
}

}  // namespace
}  // namespace pelm::detail
