#pragma once

// The kernels with SSE2, which every x86-64 processor has. Each agrees with its portable form,
// which the shortest inputs fall back to.

#include "genlib/simd/common.hpp"
#include "genlib/simd/portable.hpp"

#include <algorithm>
#include <cstring>

#if !defined(__SSE2__)
#error "PELMXML_SIMD=sse2 needs a compiler that offers SSE2 (PELMXML_SIMD=none builds without it)"
#endif
#include <emmintrin.h>

namespace pelm::detail::simd::sse2 {
// Internal linkage, as each caller's own helpers had: the compiler sees all the callers of a
// kernel in a file, so that it inlines where that pays and keeps registers across the calls of
// one it does not inline. With external linkage Receive/normal/64KB took 0.13 % and
// EndToEnd/normal/1MB 0.3 % more instructions (callgrind, one iteration).
namespace {

inline __m128i Load(const void* at) noexcept {
  return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

inline unsigned Mask(__m128i v) noexcept { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

// 16 characters as 16 bytes: one past 8 bits packs to 0xFF, or to 0 from 0x8000 on.
inline __m128i PackedUnits(const char16_t* chars) noexcept {
  return _mm_packus_epi16(Load(chars), Load(chars + 8));
}
inline __m128i PackedUnits(const unsigned char* chars) noexcept { return Load(chars); }

inline const unsigned char* FindUnit(const unsigned char* text, std::size_t size,
                                     unsigned char ch) noexcept {
  // Most runs between tags are short: one look at 16 bytes saves the call.
  if (size >= 16) {
    const unsigned mask = Mask(_mm_cmpeq_epi8(Load(text), _mm_set1_epi8(static_cast<char>(ch))));
    if (mask != 0) return text + __builtin_ctz(mask);
    return static_cast<const unsigned char*>(std::memchr(text + 16, ch, size - 16));
  }
  return static_cast<const unsigned char*>(std::memchr(text, ch, size));
}

inline const char16_t* FindUnit(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  std::size_t i = 0;
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
  for (; i + 8 <= size; i += 8) {
    const unsigned mask = Mask(_mm_cmpeq_epi16(Load(text + i), wanted));
    if (mask != 0) return text + i + (__builtin_ctz(mask) >> 1);
  }
  return portable::FindUnit(text + i, size - i, ch);
}

inline const unsigned char* FindInLine(const unsigned char* text, std::size_t size,
                                       unsigned char ch) noexcept {
  // Most runs between tags are short: they are looked at in place, 32 bytes at a time, and only
  // a long one goes to the call.
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(ch));
  const auto at = [&](std::size_t i) { return Mask(_mm_cmpeq_epi8(Load(text + i), wanted)); };
  // Most often the character lies in the first 16 bytes.
  const unsigned near = at(0);
  if (near != 0) {
    const auto offset = static_cast<std::size_t>(__builtin_ctz(near));
    return offset < size ? text + offset : nullptr;
  }
  if (size <= 16) return nullptr;
  // Then four rounds of 32 bytes in place before the library's search: fewer lose, more gain
  // nothing (the runs are in bench/RESULTS.md, "Choices measured in the code").
  constexpr std::size_t kInPlace = 144;
  for (std::size_t i = 16; i < kInPlace; i += 32) {
    const unsigned found = at(i) | (at(i + 16) << 16);
    if (found != 0) {
      const std::size_t offset = i + static_cast<std::size_t>(__builtin_ctz(found));
      return offset < size ? text + offset : nullptr;
    }
    if (size <= i + 32) return nullptr;
  }
  return static_cast<const unsigned char*>(std::memchr(text + kInPlace, ch, size - kInPlace));
}

inline const char16_t* FindInLine(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
  const auto at = [&](std::size_t k) { return _mm_cmpeq_epi16(Load(text + k), wanted); };
  // As for bytes: the first 8 units alone, then 16 a round with one test.
  const unsigned near = Mask(at(0));
  if (near != 0) {
    const std::size_t found = static_cast<std::size_t>(__builtin_ctz(near)) >> 1;
    return found < size ? text + found : nullptr;
  }
  for (std::size_t i = 8; i < size; i += 16) {
    const unsigned found16 = Mask(_mm_packs_epi16(at(i), at(i + 8)));
    if (found16 != 0) {
      const std::size_t found = i + static_cast<std::size_t>(__builtin_ctz(found16));
      return found < size ? text + found : nullptr;
    }
  }
  return nullptr;
}

inline const unsigned char* FindEitherInLine(const unsigned char* text, std::size_t size,
                                             unsigned char a, unsigned char b) noexcept {
  // As FindInLine: the first 16 bytes alone, then 32 a round, which a start tag's body often
  // needs a few of.
  const __m128i wa = _mm_set1_epi8(static_cast<char>(a));
  const __m128i wb = _mm_set1_epi8(static_cast<char>(b));
  const auto at = [&](std::size_t i) {
    const __m128i chunk = Load(text + i);
    return Mask(_mm_or_si128(_mm_cmpeq_epi8(chunk, wa), _mm_cmpeq_epi8(chunk, wb)));
  };
  const unsigned near = at(0);
  if (near != 0) {
    const auto offset = static_cast<std::size_t>(__builtin_ctz(near));
    return offset < size ? text + offset : nullptr;
  }
  for (std::size_t i = 16; i < size; i += 32) {
    const unsigned found = at(i) | (at(i + 16) << 16);
    if (found != 0) {
      const std::size_t offset = i + static_cast<std::size_t>(__builtin_ctz(found));
      return offset < size ? text + offset : nullptr;
    }
  }
  return nullptr;
}

inline const char16_t* FindEitherInLine(const char16_t* text, std::size_t size, char16_t a,
                                        char16_t b) noexcept {
  const __m128i wa = _mm_set1_epi16(static_cast<short>(a));
  const __m128i wb = _mm_set1_epi16(static_cast<short>(b));
  for (std::size_t i = 0; i < size; i += 8) {
    const __m128i chunk = Load(text + i);
    const unsigned found =
        Mask(_mm_or_si128(_mm_cmpeq_epi16(chunk, wa), _mm_cmpeq_epi16(chunk, wb)));
    if (found != 0) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(found)) / 2;
      return at < size ? text + at : nullptr;
    }
  }
  return nullptr;
}

template <char16_t... Units>
std::size_t SkipToAnyInLine(const unsigned char* s, std::size_t i, std::size_t n) noexcept {
  // Names and values are short: one block of 16 most often holds the end.
  for (; i < n; i += 16) {
    const __m128i block = Load(s + i);
    const __m128i hits = (_mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(Units))) | ...);
    if (const unsigned mask = Mask(hits)) {
      return std::min(n, i + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
  }
  return n;
}

template <char16_t... Units>
std::size_t SkipToAnyInLine(const char16_t* s, std::size_t i, std::size_t n) noexcept {
  for (; i < n; i += 8) {
    const __m128i block = Load(s + i);
    const __m128i hits = (_mm_cmpeq_epi16(block, _mm_set1_epi16(static_cast<short>(Units))) | ...);
    if (const unsigned mask = Mask(hits)) {
      return std::min(n, i + (static_cast<std::size_t>(__builtin_ctz(mask)) >> 1));
    }
  }
  return n;
}

template <char16_t... Units>
std::size_t FindAnyOf(const char16_t* text, std::size_t from, std::size_t size) noexcept {
  // Values are mostly plain: eight units at a time.
  for (; from + 8 <= size; from += 8) {
    const __m128i units = Load(text + from);
    const __m128i hits = (_mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(Units))) | ...);
    if (const unsigned mask = Mask(hits)) return from + (__builtin_ctz(mask) >> 1);
  }
  return portable::FindAnyOf<Units...>(text, from, size);
}

template <char16_t Unit, class Ch>
[[gnu::always_inline]] inline const Ch* FindLastUnit(const Ch* first, const Ch* last) noexcept {
  // 16-bit characters are packed, where those past 8 bits become 0xFF or 0.
  static_assert(Unit != 0 && Unit < 0xFF);
  // Most often it stands among the 16 characters before `last`.
  if (last - first >= 16) {
    const unsigned found =
        Mask(_mm_cmpeq_epi8(PackedUnits(last - 16), _mm_set1_epi8(static_cast<char>(Unit))));
    if (found != 0) return last - 16 + (31 - __builtin_clz(found));
  }
  return portable::FindLastUnit<Unit>(first, last);
}

inline std::size_t CountUnit(const char16_t* text, std::size_t size, char16_t ch) noexcept {
  std::size_t count = 0;
  std::size_t i = 0;
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(ch));
  while (size - i >= 8) {
    // Each 16-bit lane counts up to 65535 matches before it is added up.
    const std::size_t blocks = std::min<std::size_t>((size - i) / 8, 65535);
    __m128i lanes = _mm_setzero_si128();
    for (std::size_t b = 0; b < blocks; ++b, i += 8) {
      lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(Load(text + i), wanted));
    }
    alignas(16) std::uint16_t sums[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
    for (std::uint16_t sum : sums) count += sum;
  }
  return count + portable::CountUnit(text + i, size - i, ch);
}

// Most chunks hold no byte that is not ASCII, and those of long lines no LF either: each mask is
// put together only when the chunk has one of its bytes.
inline ChunkMarks MarkChunk(const unsigned char* bytes) noexcept {
  const auto mask = [](__m128i v) { return std::uint64_t{Mask(v)}; };
  const auto join = [&](__m128i v0, __m128i v1, __m128i v2, __m128i v3) {
    if (mask(_mm_or_si128(_mm_or_si128(v0, v1), _mm_or_si128(v2, v3))) == 0)
      return std::uint64_t{0};
    return mask(v0) | mask(v1) << 16 | mask(v2) << 32 | mask(v3) << 48;
  };
  const __m128i b0 = Load(bytes);
  const __m128i b1 = Load(bytes + 16);
  const __m128i b2 = Load(bytes + 32);
  const __m128i b3 = Load(bytes + 48);
  const __m128i lf = _mm_set1_epi8('\n');
  return {join(_mm_cmpeq_epi8(b0, lf), _mm_cmpeq_epi8(b1, lf), _mm_cmpeq_epi8(b2, lf),
               _mm_cmpeq_epi8(b3, lf)),
          join(b0, b1, b2, b3)};
}

template <class Ch>
TagMarks MarkTagBlock(const Ch* chars) noexcept {
  TagMarks marks;
  const auto add = [&marks](__m128i bytes, unsigned shift) {
    const auto mask = [](__m128i v) { return std::uint64_t{Mask(v)}; };
    marks.quotes |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))) << shift;
    marks.equals |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('='))) << shift;
    marks.stops |= mask(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'))))
                   << shift;
  };
  add(PackedUnits(chars), 0);
  if constexpr (TagMarks::kSize<Ch> == 32) add(PackedUnits(chars + 16), 16);
  return marks;
}

// `wide` marks the characters that did not fit 8 bits, which stop the name too.
inline bool ReadShortBytes(__m128i bytes, unsigned wide, ShortBytes& name) noexcept {
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i controlOrSpace = _mm_cmpeq_epi8(_mm_min_epu8(bytes, space), bytes);
  const __m128i slash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'));
  const __m128i gt = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>'));
  const unsigned stops = Mask(_mm_or_si128(_mm_or_si128(controlOrSpace, slash), gt)) | wide;
  if (stops == 0) return false;
  const auto size = static_cast<unsigned>(__builtin_ctz(stops));
  if (size == 0) return false;
  // Sixteen bytes kept, then sixteen cleared: the mask for a size starts 16 - size bytes in.
  alignas(16) static constexpr unsigned char kKeep[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                          0xFF, 0xFF, 0xFF, 0xFF};
  const __m128i kept = _mm_and_si128(bytes, Load(kKeep + 16 - size));
  name.low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(kept));
  name.high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(kept, kept)));
  name.size = size;
  return true;
}

inline bool ReadShortBytes(const unsigned char* chars, ShortBytes& name) noexcept {
  return ReadShortBytes(Load(chars), 0, name);
}

inline bool ReadShortBytes(const char16_t* chars, ShortBytes& name) noexcept {
  const __m128i low = Load(chars);
  const __m128i high = Load(chars + 8);
  const __m128i tops = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
  const unsigned wide = ~Mask(_mm_cmpeq_epi8(tops, _mm_setzero_si128())) & 0xFFFF;
  return ReadShortBytes(_mm_packus_epi16(low, high), wide, name);
}

// It may write units past the run, as many as there are bytes. A run that
// reaches the end is finished with the block that ends there, overlapping what was written, so that
// no text but the shortest goes byte by byte.
inline std::size_t WidenAscii(const unsigned char* bytes, std::size_t size,
                              char16_t*& dst) noexcept {
  std::size_t i = 0;
  const __m128i zero = _mm_setzero_si128();
  const auto store = [&](std::size_t at, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at + 8), _mm_unpackhi_epi8(block, zero));
  };
  if (size >= 16) {
    // Two blocks a round with one test for both; the round that meets a non-ASCII byte is
    // taken again a block at a time.
    for (; size - i >= 32; i += 32) {
      const __m128i first = Load(bytes + i);
      const __m128i second = Load(bytes + i + 16);
      if (Mask(_mm_or_si128(first, second)) != 0) break;
      store(i, first);
      store(i + 16, second);
    }
    // A block is widened whole: the units past the run are written again by what decodes them.
    for (; size - i >= 16; i += 16) {
      const __m128i block = Load(bytes + i);
      store(i, block);
      const unsigned high = Mask(block);
      if (high != 0) {
        i += static_cast<std::size_t>(__builtin_ctz(high));
        dst += i;
        return i;
      }
    }
    if (i < size) {
      // The block that ends at the end, over units this run has written already.
      const __m128i last = Load(bytes + size - 16);
      store(size - 16, last);
      const unsigned high = Mask(last) >> (16 - (size - i));
      i = high == 0 ? size : i + static_cast<std::size_t>(__builtin_ctz(high));
    }
    dst += i;
    return i;
  } else if (size >= 8) {
    const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
    const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + size - 8));
    if (Mask(_mm_or_si128(first, last)) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(first, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size - 8), _mm_unpacklo_epi8(last, zero));
      dst += size;
      return size;
    }
  }
  return portable::WidenAscii(bytes, size, dst);
}

// Sixteen bytes a round, the last round whole: a name or value most often takes one.
inline void WidenInLine(const unsigned char* bytes, std::size_t size, char16_t* dst) noexcept {
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t i = 0; i < size; i += 16) {
    const __m128i block = Load(bytes + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(block, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(block, zero));
  }
}

// A block at a time: the block is stored whole, and what follows its first byte that is not
// ASCII is written again by the caller.
inline std::size_t CopyAscii(const unsigned char* bytes, std::size_t size,
                             unsigned char* out) noexcept {
  std::size_t i = 0;
  for (; size - i >= 16; i += 16) {
    const __m128i block = Load(bytes + i);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), block);
    const unsigned high = Mask(block);
    if (high != 0) return i + static_cast<std::size_t>(__builtin_ctz(high));
  }
  return i + portable::CopyAscii(bytes + i, size - i, out + i);
}

// Eight units at a time, and the block that holds the end of the run unit by unit.
inline std::size_t NarrowAscii(const char16_t* text, std::size_t size, char* out) noexcept {
  std::size_t i = 0;
  for (; size - i >= 8; i += 8) {
    const __m128i units = Load(text + i);
    const __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (Mask(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(units, units));
  }
  return i + portable::NarrowAscii(text + i, size - i, out + i);
}

// Blocks of 64 bytes: glibc copies runs of a few kilobytes with "rep movsb", after which the
// lines that are decoded wait.
inline void CopyBytes(unsigned char* out, const unsigned char* bytes, std::size_t size) noexcept {
  std::size_t k = 0;
  for (; size - k >= 64; k += 64) {
    const __m128i a = Load(bytes + k);
    const __m128i b = Load(bytes + k + 16);
    const __m128i c = Load(bytes + k + 32);
    const __m128i d = Load(bytes + k + 48);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 48), d);
  }
  std::memcpy(out + k, bytes + k, size - k);
}

// The last block of a text is taken where it overlaps the one before, so that only the shortest
// texts go character by character.
inline bool NarrowCopy(const char16_t* text, std::size_t size, unsigned char* out) noexcept {
  if (size < 8) return portable::NarrowCopy(text, size, out);
  __m128i highs;
  if (size >= 16) {
    // Packs 16 characters and hands back their OR, whose high bytes tell whether all fit.
    const auto copy = [&](std::size_t i) {
      const __m128i low = Load(text + i);
      const __m128i next = Load(text + i + 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, next));
      return _mm_or_si128(low, next);
    };
    highs = _mm_setzero_si128();
    std::size_t i = 0;
    for (; size - i > 32; i += 32) highs = _mm_or_si128(highs, _mm_or_si128(copy(i), copy(i + 16)));
    if (size - i > 16) highs = _mm_or_si128(highs, copy(i));
    highs = _mm_or_si128(highs, copy(size - 16));
  } else {
    const __m128i first = Load(text);
    const __m128i last = Load(text + size - 8);
    highs = _mm_or_si128(first, last);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size - 8), _mm_packus_epi16(last, last));
  }
  highs = _mm_and_si128(highs, _mm_set1_epi16(static_cast<short>(0xFF00)));
  return Mask(_mm_cmpeq_epi8(highs, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace
}  // namespace pelm::detail::simd::sse2
