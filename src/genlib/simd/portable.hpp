/*
 * Finds, marks and copies characters one at a time with plain loops, or with memchr and memcpy for
 * bytes. The functions share no state. The SSE2 kernels hand some of them their short inputs and
 * the tails left after whole blocks, so a change in a result here must be matched there. The
 * searches in a line stop at their size here and do not use the read-ahead.
 */
#pragma once

// The kernels in plain C++, for any processor: the reference the vector ones must agree with.

#include "genlib/simd/common.hpp"

#include <cstring>

namespace pelm::detail::simd::portable {
// Internal linkage, as for the vector kernels.
namespace {

inline const unsigned char* FindUnit(const unsigned char* text, std::size_t size,
                                     unsigned char ch) noexcept {
  return static_cast<const unsigned char*>(std::memchr(text, ch, size));
}

inline const char16_t* FindUnit(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == ch) return text + i;
  }
  return nullptr;
}

inline const unsigned char* FindInLine(const unsigned char* text, std::size_t size,
                                       unsigned char ch) noexcept {
  return FindUnit(text, size, ch);
}

inline const char16_t* FindInLine(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  return FindUnit(text, size, ch);
}

template <class Ch>
const Ch* FindEither(const Ch* text, std::size_t size, Ch a, Ch b) noexcept {
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == a || text[i] == b) return text + i;
  }
  return nullptr;
}

inline const unsigned char* FindEitherInLine(const unsigned char* text, std::size_t size,
                                             unsigned char a, unsigned char b) noexcept {
  return FindEither(text, size, a, b);
}

inline const char16_t* FindEitherInLine(const char16_t* text, std::size_t size, char16_t a,
                                        char16_t b) noexcept {
  return FindEither(text, size, a, b);
}

template <char16_t... Units, class Ch>
std::size_t SkipToAnyInLine(const Ch* s, std::size_t i, std::size_t n) noexcept {
  while (i < n && !IsAnyOf<Units...>(s[i])) ++i;
  return i;
}

template <char16_t... Units>
std::size_t FindAnyOf(const char16_t* text, std::size_t from, std::size_t size) noexcept {
  while (from < size && !IsAnyOf<Units...>(text[from])) ++from;
  return from;
}

template <char16_t Unit, class Ch>
const Ch* FindLastUnit(const Ch* first, const Ch* last) noexcept {
  // The step back comes before the read, so the element at last is never read and an empty range
  // gives nullptr.
  while (last != first) {
    if (*--last == Unit) return last;
  }
  return nullptr;
}

inline std::size_t CountUnit(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  std::size_t count = 0;
  for (std::size_t i = 0; i < size; ++i) count += text[i] == ch;
  return count;
}

inline ChunkMarks MarkChunk(const unsigned char* bytes) noexcept {
  ChunkMarks marks{0, 0};
  for (std::size_t k = 0; k < ChunkMarks::kBytes; ++k) {
    // The widening to 64 bits must come before the shift, as an int cannot be shifted by up to 63.
    // An LF at byte 40 sets bit 40.
    marks.lineEnds |= std::uint64_t{bytes[k] == '\n'} << k;
    marks.nonAscii |= std::uint64_t{bytes[k] >= 0x80} << k;
  }
  return marks;
}

template <class Ch>
TagMarks MarkTagBlock(const Ch* chars) noexcept {
  TagMarks marks;
  // The whole block is read whatever the line's length, so marks can also stem from characters
  // past its end.
  for (std::size_t k = 0; k < TagMarks::kSize<Ch>; ++k) {
    const char16_t c = chars[k];
    marks.quotes |= std::uint64_t{c == u'"'} << k;
    marks.equals |= std::uint64_t{c == u'='} << k;
    marks.stops |= std::uint64_t{c == u'\'' || c == u'>'} << k;
  }
  return marks;
}

// The name is written only on success. For "ab>" low is 0x6261, high is 0 and size is 2. A stop at
// index 15 still gives 15 characters.
template <class Ch>
bool ReadShortBytes(const Ch* chars, ShortBytes& name) noexcept {
  std::uint64_t words[2] = {0, 0};
  for (std::size_t k = 0; k < 16; ++k) {
    const char16_t c = chars[k];
    if (c <= u' ' || c == u'/' || c == u'>' || c > 0xFF) {
      if (k == 0) return false;
      name = {words[0], words[1], k};
      return true;
    }
    // Character 9 goes to the second word, shifted by 8 bits.
    words[k / 8] |= std::uint64_t{c} << (k % 8 * 8);
  }
  return false;
}

inline std::size_t WidenAscii(const unsigned char* bytes, std::size_t size,
                              char16_t*& dst) noexcept {
  std::size_t i = 0;
  while (i < size && bytes[i] < 0x80) {
    dst[i] = bytes[i];
    ++i;
  }
  // A result below size is the index of the first byte that is not ASCII, and dst then points at
  // the unit for that byte.
  dst += i;
  return i;
}

inline void WidenInLine(const unsigned char* bytes, std::size_t size, char16_t* dst) noexcept {
  for (std::size_t i = 0; i < size; ++i) dst[i] = bytes[i];
}

inline std::size_t CopyAscii(const unsigned char* bytes, std::size_t size,
                             unsigned char* out) noexcept {
  std::size_t i = 0;
  for (; i < size && bytes[i] < 0x80; ++i) out[i] = bytes[i];
  return i;
}

inline std::size_t NarrowAscii(const char16_t* text, std::size_t size, char* out) noexcept {
  std::size_t i = 0;
  for (; i < size && text[i] < 0x80; ++i) out[i] = static_cast<char>(text[i]);
  return i;
}

inline void CopyBytes(unsigned char* out, const unsigned char* bytes, std::size_t size) noexcept {
  std::memcpy(out, bytes, size);
}

inline bool NarrowCopy(const char16_t* text, std::size_t size, unsigned char* out) noexcept {
  // One OR over all units replaces a test for each: 0x41 and 0x20AC give 0x20ED, which is not
  // below 0x100, so the result is false. An empty text gives true.
  char16_t high = 0;
  for (std::size_t i = 0; i < size; ++i) {
    high |= text[i];
    out[i] = static_cast<unsigned char>(text[i]);
  }
  return high < 0x100;
}

}  // namespace
}  // namespace pelm::detail::simd::portable
