#pragma once

// The vector kernels, one implementation of each chosen when the library is built (CMake's
// PELMXML_SIMD). A kernel only finds, marks or copies: it answers where the next character of a
// class is, and the rules of reading stay with their callers. The searches "in line" read up to
// 32 bytes past the end of their text, which the stored input lines keep readable (and which
// they may find nothing in); the others read only their text.

#include "genlib/simd/common.hpp"
#include "genlib/simd/portable.hpp"

#include <string_view>

#if defined(PELMXML_SIMD_SSE2)
#include "genlib/simd/sse2.hpp"
namespace pelm::detail::simd {
namespace chosen = sse2;
inline constexpr std::string_view kKernels = "sse2";
}  // namespace pelm::detail::simd
#elif defined(PELMXML_SIMD_NONE)
namespace pelm::detail::simd {
namespace chosen = portable;
inline constexpr std::string_view kKernels = "none";
}  // namespace pelm::detail::simd
#else
#error "Build with PELMXML_SIMD_SSE2 or PELMXML_SIMD_NONE defined: the target links pelmxml_simd"
#endif

namespace pelm::detail::simd {

// FindUnit(text, size, ch): the first ch in [text, text + size), or nullptr; for bytes and for
// 16-bit units.
using chosen::FindUnit;

// FindInLine(text, size, ch): as FindUnit, in a stored input line.
using chosen::FindInLine;

// FindEitherInLine(text, size, a, b): the first a or b in a stored input line, or nullptr.
using chosen::FindEitherInLine;

// SkipToAnyInLine<Units...>(s, i, n): the index of the first of the units in s from i on, or n;
// in a stored input line.
using chosen::SkipToAnyInLine;

// FindAnyOf<Units...>(text, from, size): the index of the first of the units in text from `from`
// on, or size.
using chosen::FindAnyOf;

// FindLastUnit<Unit>(first, last): the last Unit in [first, last), or nullptr; Unit is neither 0
// nor 0xFF.
using chosen::FindLastUnit;

// CountUnit(text, size, ch): how many ch the 16-bit text holds.
using chosen::CountUnit;

// MarkChunk(bytes): the LFs and the bytes that are not ASCII among ChunkMarks::kBytes bytes.
using chosen::MarkChunk;

// MarkTagBlock(chars): the characters of a start tag's body among TagMarks::kSize<Ch> of a
// stored input line.
using chosen::MarkTagBlock;

// ReadShortBytes(chars, name): the characters from chars up to the first one that is a space or
// a control character, "/", ">" or wider than 8 bits, as bytes; false when there are none before
// it or it is not among the first 16. It reads 16 characters, as a search in a line does.
using chosen::ReadShortBytes;

// WidenAscii(bytes, size, dst): widens the leading run of ASCII bytes to dst and returns how many
// it took; dst moves past the run. It may write units past the run, as many as there are bytes.
using chosen::WidenAscii;

// WidenInLine(bytes, size, dst): widens the bytes of a stored input line to dst, one unit a
// byte. It may write units past the end, up to kWidenOvershoot of them.
using chosen::WidenInLine;
inline constexpr std::size_t kWidenOvershoot = 15;

// CopyAscii(bytes, size, out): copies the leading run of ASCII bytes to out and returns its
// length. It may write past the run, as many bytes as there are.
using chosen::CopyAscii;

// NarrowAscii(text, size, out): writes the leading run of ASCII units to out as bytes and returns
// its length.
using chosen::NarrowAscii;

// CopyBytes(out, bytes, size): what memcpy does, without the library's slow start on long runs.
using chosen::CopyBytes;

// NarrowCopy(text, size, out): copies the 16-bit text with one byte a character; false when a
// character does not fit 8 bits, and then what was written is of no use.
using chosen::NarrowCopy;

}  // namespace pelm::detail::simd
