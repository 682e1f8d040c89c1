/*
 * Checks the kernels against plain loops written in the test, for 8-bit and 16-bit text alike. The
 * searches are run over each length up to 200 with each hit position; the other kernels are run
 * over texts drawn from a generator with a fixed seed. Such a text is longer than the size asked
 * for, so a test passes the size along and does not rely on the vector's own length. A search that
 * finds nothing counts as an index equal to the size, which lets pointer results, index results
 * and the plain loops be compared directly.
 */
#include "genlib/simd/kernels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace pelm::detail::simd {
namespace {

// What the stored input lines keep readable past their text.
constexpr std::size_t kReadAhead = 32;

// The portable build runs this whole suite on the portable kernels; this says it does.
TEST(SimdKernels, TheBuiltOnesAreTheConfiguredOnes) {
  // Wrapping the macro in a string_view makes this a comparison of characters, not of pointers.
  EXPECT_EQ(kKernels, std::string_view(PELMXML_SIMD_CONFIGURED));
}

// Every length and place around the sizes the search steps by, against a plain search; the bytes
// after the text hold the character too, so a hit past the end is caught.
// FindEitherInLine looks for ">" and "'" and finds the "'" that stands first.
TEST(SimdKernels, FindInLineAgreesWithAPlainSearchAtEveryStep) {
  for (std::size_t size = 0; size <= 200; ++size) {
    for (std::size_t at = 0; at <= size; ++at) {
      // Both buffers run 32 bytes past the text: 32 units of one byte here, 16 units of two bytes
      // in the wide one.
      std::vector<unsigned char> narrow(size + kReadAhead, 'a');
      std::vector<char16_t> wide(size + kReadAhead / 2, u'a');
      for (std::size_t k = size; k < narrow.size(); ++k) narrow[k] = '>';
      for (std::size_t k = size; k < wide.size(); ++k) wide[k] = u'>';
      // With at equal to size the text itself holds no hit and the expected index is size. For
      // size 0 that is the one case run.
      if (at < size) {
        narrow[at] = '>';
        wide[at] = u'>';
      }
      // Inside the text the hit becomes an apostrophe while the padding keeps '>', so a search
      // that ignored its second character would miss the hit.
      std::vector<unsigned char> narrowEither = narrow;
      std::vector<char16_t> wideEither = wide;
      if (at < size) {
        narrowEither[at] = '\'';
        wideEither[at] = u'\'';
      }
      const std::size_t expected = at < size ? at : size;
      const unsigned char* n = FindInLine(narrow.data(), size, '>');
      const char16_t* w = FindInLine(wide.data(), size, u'>');
      // Null stands for no hit and is turned into size here, to be comparable with expected.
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

// Texts of few kinds of character, so that the ones the kernels look for stand at many places
// together, among characters past 7 and past 8 bits; each is followed by the read-ahead.
class RandomTexts {
 public:
  // The vector holds size + 32 random bytes, so the ones past the size can be hits too. Callers
  // must bound their search by size, not by the vector's end.
  std::vector<unsigned char> Narrow(std::size_t size) {
    static constexpr unsigned char kChars[] = {'a', 'b',  '"',  '=', '\'', '>',  '<',  '&', '/',
                                               ' ', '\n', '\t', 0,   0x7F, 0x80, 0xC3, 0xFF};
    std::vector<unsigned char> text(size + kReadAhead);
    for (unsigned char& c : text) c = Pick(kChars);
    return text;
  }
  std::vector<char16_t> Wide(std::size_t size) {
    // 0x3C3C has the code of '<' in both of its bytes, so a comparison by bytes instead of units
    // would find a '<' that is not there. 0x8000 and 0xFFFF are negative when taken as signed
    // 16-bit numbers, which shows up a signed comparison.
    static constexpr char16_t kChars[] = {u'a',  u'"',   u'=',   u'\'',  u'>',   u'<',
                                          u'&',  u'/',   u' ',   u'\n',  0x80,   0xFF,
                                          0x100, 0x20AC, 0x7FFF, 0x8000, 0xFFFF, 0x3C3C};
    std::vector<char16_t> text(size + kReadAhead / 2);
    for (char16_t& c : text) c = Pick(kChars);
    return text;
  }
  // Gives 0 to 79, so empty texts come up as well.
  std::size_t Size() { return random_() % 80; }

 private:
  // One draw decides between the first character and a second draw over the whole array, so the
  // plain letter must stand first in the array. With the 17 narrow characters, 'a' comes up 18
  // times in 34 and each other character once in 34.
  template <class T, std::size_t N>
  T Pick(const T (&chars)[N]) {
    // Mostly plain letters, as in messages.
    return random_() % 2 == 0 ? chars[0] : chars[random_() % N];
  }
  // The fixed seed gives each RandomTexts the same sequence, so a failing round fails again on the
  // next run. Adding, dropping or reordering draws changes the texts of all later rounds.
  std::mt19937 random_{11};
};

// The plain search the kernels are held against. The bound is tested before the character, so
// text[size] is not looked at, and size comes back when nothing matches.
template <class Ch, class Pred>
std::size_t FirstWhere(const Ch* text, std::size_t from, std::size_t size, Pred pred) {
  while (from < size && !pred(text[from])) ++from;
  return from;
}

// Each round runs the searches over one narrow and one wide text of the same size, from the same
// starting place.
TEST(SimdKernels, SearchesAgreeWithPlainOnes) {
  RandomTexts texts;
  for (int round = 0; round < 20000; ++round) {
    SCOPED_TRACE(round);
    const std::size_t size = texts.Size();
    // Runs through all starts from 0 to size over the rounds: size 10 in round 25 gives 25 % 11 =
    // 3. A start equal to size leaves an empty range, for which the answer is size.
    const std::size_t from = size == 0 ? 0 : round % (size + 1);
    const auto narrow = texts.Narrow(size);
    const auto wide = texts.Wide(size);
    // Turns a pointer result into an index from the start of the text, with none in place of null.
    const auto index = [](const auto* found, const auto* text, std::size_t none) {
      return found == nullptr ? none : static_cast<std::size_t>(found - text);
    };
    // The predicate takes char16_t and serves both widths: an unsigned byte such as 0xFF widens to
    // 0x00FF and keeps its value.
    const auto isGt = [](char16_t c) { return c == u'>'; };
    ASSERT_EQ(index(FindUnit(narrow.data(), size, '>'), narrow.data(), size),
              FirstWhere(narrow.data(), 0, size, isGt));
    ASSERT_EQ(index(FindUnit(wide.data(), size, u'>'), wide.data(), size),
              FirstWhere(wide.data(), 0, size, isGt));
    const auto isWhiteOrGt = [](char16_t c) {
      return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'>';
    };
    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro's own arguments.
    ASSERT_EQ((SkipToAnyInLine<u' ', u'\t', u'\n', u'\r', u'>'>(narrow.data(), from, size)),
              FirstWhere(narrow.data(), from, size, isWhiteOrGt));
    ASSERT_EQ((SkipToAnyInLine<u' ', u'\t', u'\n', u'\r', u'>'>(wide.data(), from, size)),
              FirstWhere(wide.data(), from, size, isWhiteOrGt));
    const auto isReferenced = [](char16_t c) {
      return c == u'&' || c == u'<' || c == u'>' || c == u'"';
    };
    ASSERT_EQ((FindAnyOf<u'&', u'<', u'>', u'"'>(wide.data(), from, size)),
              FirstWhere(wide.data(), from, size, isReferenced));
    // A set with a unit past 64, which the one-word test cannot hold.
    ASSERT_EQ((FindAnyOf<u'a', u'\u20AC'>(wide.data(), from, size)),
              FirstWhere(wide.data(), from, size,
                         [](char16_t c) { return c == u'a' || c == u'\u20AC'; }));
    // Counts k down and looks at k - 1, so the unsigned index does not wrap below zero when from
    // is 0. The quote nearest the end wins, and size means there is none at or after from.
    const auto lastQuote = [&](const auto& text) {
      for (std::size_t k = size; k > from; --k) {
        if (text[k - 1] == u'"') return k - 1;
      }
      return size;
    };
    // The search starts at from, but the index is taken from the start of the text, as lastQuote
    // counts it.
    ASSERT_EQ(
        index(FindLastUnit<u'"'>(narrow.data() + from, narrow.data() + size), narrow.data(), size),
        lastQuote(narrow));
    ASSERT_EQ(index(FindLastUnit<u'"'>(wide.data() + from, wide.data() + size), wide.data(), size),
              lastQuote(wide));
    // Counting stops at size in the plain count too, since the read-ahead may hold more '<'.
    ASSERT_EQ(CountUnit(wide.data(), size, u'<'),
              static_cast<std::size_t>(std::count(wide.begin(), wide.begin() + size, u'<')));
  }
}

// Builds the expected masks one unit at a time, with bit k standing for unit k, and compares whole
// masks, so a bit set too many fails as well as one missing.
TEST(SimdKernels, MarksAgreeWithPlainOnes) {
  RandomTexts texts;
  for (int round = 0; round < 5000; ++round) {
    SCOPED_TRACE(round);
    const auto chunk = texts.Narrow(ChunkMarks::kBytes);
    std::uint64_t ends = 0;
    std::uint64_t high = 0;
    for (std::size_t k = 0; k < ChunkMarks::kBytes; ++k) {
      // The condition is made a 64-bit number before the shift; shifting an int by 32 or more
      // would be undefined.
      ends |= std::uint64_t{chunk[k] == '\n'} << k;
      high |= std::uint64_t{chunk[k] >= 0x80} << k;
    }
    const ChunkMarks marks = MarkChunk(chunk.data());
    ASSERT_EQ(marks.lineEnds, ends);
    ASSERT_EQ(marks.nonAscii, high);

    // Works for both widths: the unit type is taken from the vector, and it sets how many units a
    // block has.
    const auto checkTag = [](const auto& chars) {
      using Ch = std::decay_t<decltype(chars[0])>;
      // The masks are gathered with |=, which needs a new TagMarks to start with all bits clear.
      TagMarks expected;
      for (std::size_t k = 0; k < TagMarks::kSize<Ch>; ++k) {
        expected.quotes |= std::uint64_t{chars[k] == u'"'} << k;
        expected.equals |= std::uint64_t{chars[k] == u'='} << k;
        // Apostrophe and '>' share one mask, so a set bit does not tell which of the two stands
        // there.
        expected.stops |= std::uint64_t{chars[k] == u'\'' || chars[k] == u'>'} << k;
      }
      const TagMarks got = MarkTagBlock(chars.data());
      EXPECT_EQ(got.quotes, expected.quotes);
      EXPECT_EQ(got.equals, expected.equals);
      EXPECT_EQ(got.stops, expected.stops);
    };
    checkTag(texts.Narrow(TagMarks::kSize<unsigned char>));
    checkTag(texts.Wide(TagMarks::kSize<char16_t>));
  }
}

// Finds the end of the name by a plain loop, then checks the outcome, the size and the bytes that
// ReadShortBytes gives. A failed ASSERT leaves this helper only; the calling test goes on with its
// next check.
template <class Ch>
void CheckShortBytes(const std::vector<Ch>& chars) {
  std::size_t stop = 0;
  // A unit up to the space, '/', '>' or one above 0xFF ends the name; '=' and quotes do not. If
  // none of the 16 units ends it, stop stays 16.
  while (stop < 16 &&
         !(chars[stop] <= u' ' || chars[stop] == u'/' || chars[stop] == u'>' || chars[stop] > 0xFF))
    ++stop;
  ShortBytes name;
  const bool read = ReadShortBytes(chars.data(), name);
  // Names of 1 to 15 units are read. An empty name and one that fills all 16 units are refused.
  ASSERT_EQ(read, stop > 0 && stop < 16);
  if (!read) return;
  ASSERT_EQ(name.size, stop);
  // low holds the first eight bytes of the name and high the next eight, in memory order. For
  // "nnn>" the size is 3 and bytes 3 to 15 must be zero, not left over from the text.
  unsigned char bytes[16] = {};
  std::memcpy(bytes, &name.low, 8);
  std::memcpy(bytes + 8, &name.high, 8);
  for (std::size_t k = 0; k < 16; ++k) {
    ASSERT_EQ(bytes[k], k < stop ? chars[k] : 0) << "byte " << k;
  }
}

TEST(SimdKernels, ShortNamesAgreeWithAPlainRead) {
  RandomTexts texts;
  for (int round = 0; round < 5000; ++round) {
    SCOPED_TRACE(round);
    // Mostly names, so that many end within 16.
    auto narrow = texts.Narrow(16);
    auto wide = texts.Wide(16);
    // Runs from 0 to 16. At 16 the whole block is letters without an end, which must be refused;
    // at 0 the random text stands alone.
    const std::size_t plain = round % 17;
    std::fill(narrow.begin(), narrow.begin() + static_cast<std::ptrdiff_t>(plain), 'n');
    std::fill(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(plain), u'n');
    CheckShortBytes(narrow);
    CheckShortBytes(wide);
  }
}

// Each round draws new texts for the copying kernels. The ones that stop at the first non-ASCII
// unit must return its index, and what they wrote is compared up to there.
TEST(SimdKernels, CopiesAgreeWithPlainOnes) {
  RandomTexts texts;
  for (int round = 0; round < 20000; ++round) {
    SCOPED_TRACE(round);
    const std::size_t size = texts.Size();
    auto bytes = texts.Narrow(size);
    // Long ASCII runs too, as most messages hold.
    if (round % 3 == 0)
      std::fill(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size * 2 / 3), 'a');
    const auto ascii =
        static_cast<std::size_t>(std::find_if(bytes.begin(), bytes.begin() + size,
                                              [](unsigned char c) { return c >= 0x80; }) -
                                 bytes.begin());

    std::vector<char16_t> widened(size + 16, u'?');
    char16_t* dst = widened.data();
    // dst is moved on by the units written, so the start of the buffer is asked for again when
    // checking. The units after the ASCII run are not checked.
    ASSERT_EQ(WidenAscii(bytes.data(), size, dst), ascii);
    ASSERT_EQ(dst, widened.data() + ascii);
    for (std::size_t k = 0; k < ascii; ++k) ASSERT_EQ(widened[k], bytes[k]) << "unit " << k;

    // Every byte of a line, past 7 bits too; the units past the overshoot stay untouched.
    std::vector<char16_t> wholeLine(size + kWidenOvershoot + 1, u'?');
    WidenInLine(bytes.data(), size, wholeLine.data());
    for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(wholeLine[k], bytes[k]) << "unit " << k;
    ASSERT_EQ(wholeLine.back(), u'?');

    // This target has exactly size bytes, with no spare room as the widening targets have, so a
    // write past the size would leave the buffer.
    std::vector<unsigned char> copied(size, '?');
    const std::size_t run = CopyAscii(bytes.data(), size, copied.data());
    ASSERT_EQ(run, ascii);
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.begin() + run, copied.begin()));

    auto units = texts.Wide(size);
    if (round % 3 == 0)
      std::fill(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(size * 2 / 3), u'a');
    const auto asciiUnits = static_cast<std::size_t>(
        std::find_if(units.begin(), units.begin() + size, [](char16_t c) { return c >= 0x80; }) -
        units.begin());
    // Also exactly size bytes long, so narrowing may not write beyond it either.
    std::vector<char> bytesOut(size, '?');
    const std::size_t units8 = NarrowAscii(units.data(), size, bytesOut.data());
    ASSERT_EQ(units8, asciiUnits);
    for (std::size_t k = 0; k < units8; ++k) ASSERT_EQ(bytesOut[k], static_cast<char>(units[k]));

    // One byte more than the copy, so that no buffer is null, as memcpy requires.
    std::vector<unsigned char> source(size * 5 + 1);
    // Repeats the first size + 1 bytes, up to 396 in all. The divisor is size + 1 so that it is
    // not zero for an empty text, and the read-ahead makes that extra byte readable.
    for (std::size_t k = 0; k < source.size(); ++k) source[k] = bytes[k % (size + 1)];
    std::vector<unsigned char> longCopy(source.size(), '?');
    CopyBytes(longCopy.data(), source.data(), size * 5);
    // The last source byte is not part of the copy, so it is left out here, and its place in the
    // target must still hold '?'.
    ASSERT_TRUE(std::equal(source.begin(), source.end() - 1, longCopy.begin()));
    ASSERT_EQ(longCopy.back(), '?');

    auto wide = texts.Wide(size);
    // Even rounds cut the units to 8 bits, 0x20AC to 0xAC for one, so that the copy must succeed.
    // Odd rounds keep the wide units and mostly test the refusal.
    if (round % 2 == 0) {
      for (std::size_t k = 0; k < size; ++k) wide[k] = static_cast<char16_t>(wide[k] & 0xFF);
    }
    const bool fits =
        std::all_of(wide.begin(), wide.begin() + size, [](char16_t c) { return c < 0x100; });
    std::vector<unsigned char> narrowed(size, '?');
    ASSERT_EQ(NarrowCopy(wide.data(), size, narrowed.data()), fits);
    // After a refusal the content of the target is left open.
    if (fits) {
      for (std::size_t k = 0; k < size; ++k) ASSERT_EQ(narrowed[k], wide[k]) << "unit " << k;
    }
  }
}

}  // namespace
}  // namespace pelm::detail::simd
