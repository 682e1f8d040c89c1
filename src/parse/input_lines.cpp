#include "parse/input_lines.hpp"

#include "genlib/checked.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pelm::detail {
namespace {

constexpr std::size_t kSmallestBlockUnits = std::size_t{1} << 12;
constexpr std::size_t kLargestBlockUnits = std::size_t{1} << 20;

bool NarrowCopyEach(const char16_t* text, std::size_t size, unsigned char* out) noexcept {
  char16_t high = 0;
  for (std::size_t i = 0; i < size; ++i) {
    high |= text[i];
    out[i] = static_cast<unsigned char>(text[i]);
  }
  return high < 0x100;
}

// Copies the text with one byte a character; false when a character does not fit 8 bits, and
// then what was written is of no use. The last block of a text is taken where it overlaps the one
// before, so that only the shortest texts go character by character.
bool NarrowCopy(const char16_t* text, std::size_t size, unsigned char* out) noexcept {
#if defined(__SSE2__)
  if (size < 8) return NarrowCopyEach(text, size, out);
  const auto load = [text](std::size_t i) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
  };
  __m128i highs;
  if (size >= 16) {
    // Packs 16 characters and hands back their OR, whose high bytes tell whether all fit.
    const auto copy = [&](std::size_t i) {
      const __m128i low = load(i);
      const __m128i next = load(i + 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, next));
      return _mm_or_si128(low, next);
    };
    highs = _mm_setzero_si128();
    std::size_t i = 0;
    for (; size - i > 32; i += 32) highs = _mm_or_si128(highs, _mm_or_si128(copy(i), copy(i + 16)));
    if (size - i > 16) highs = _mm_or_si128(highs, copy(i));
    highs = _mm_or_si128(highs, copy(size - 16));
  } else {
    const __m128i first = load(0);
    const __m128i last = load(size - 8);
    highs = _mm_or_si128(first, last);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(first, first));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + size - 8), _mm_packus_epi16(last, last));
  }
  highs = _mm_and_si128(highs, _mm_set1_epi16(static_cast<short>(0xFF00)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(highs, _mm_setzero_si128())) == 0xFFFF;
#else
  return NarrowCopyEach(text, size, out);
#endif
}

}  // namespace

String LineText::ToString() const {
  if (wide) return String(Wide(), size);
  return String(Narrow(), Narrow() + size);
}

void InputLines::AddInput(std::u16string_view cData) {
  std::int32_t count = Count();
  Increment(count, "too many input lines");
  Store(cData);
  hasSlots_ = true;
  ++generation_;
}

void InputLines::Store(std::u16string_view cData) {
  const std::size_t size = cData.size();
  StoredLine line{nullptr, size};
  if (size != 0) {
    // The usual line fits 8 bits and is copied in the same pass that finds out; another one
    // gives its room back and is stored as it is.
    auto* narrow = static_cast<unsigned char*>(Allocate(size));
    unsigned char* end = narrow + size;
    line.data = narrow;
    if (!NarrowCopy(cData.data(), size, narrow)) [[unlikely]] {
      GiveBack(size);
      auto* wide = static_cast<unsigned char*>(Allocate(size * 2));
      std::memcpy(wide, cData.data(), size * 2);
      end = wide + size * 2;
      line.data = wide;
      line.sizeAndWidth |= kWideBit;
    }
    std::memset(end, 0, LineText::kReadAhead);
  }
  lines_.push_back(line);
}

void InputLines::ClearInput() noexcept {
  lines_.clear();
  blocks_.clear();
  blocks_.shrink_to_fit();
  next_ = nullptr;
  room_ = 0;
  stored_ = 0;
  hasSlots_ = true;
  encoding_.reset();
  ++generation_;
}

// Each new block holds an eighth of what is stored so far, within fixed bounds, so that the room
// left unused in the last block stays small next to the text; a line longer than that gets a
// block of its own.
void InputLines::AddBlock(std::size_t units) {
  std::size_t capacity = std::clamp(stored_ / 8, kSmallestBlockUnits, kLargestBlockUnits);
  capacity = std::max(capacity, units + kReadAheadUnits);
  blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(capacity));
  stored_ += capacity;
  next_ = blocks_.back().get();
  room_ = capacity;
}

}  // namespace pelm::detail
