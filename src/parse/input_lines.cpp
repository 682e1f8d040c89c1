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

// Copies the text with one byte a character; false when a character does not fit 8 bits, and
// then what was written is of no use.
bool NarrowCopy(const char16_t* text, std::size_t size, unsigned char* out) noexcept {
  std::size_t i = 0;
  char16_t high = 0;
#if defined(__SSE2__)
  __m128i highs = _mm_setzero_si128();
  const __m128i mask = _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 16 <= size; i += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
    highs = _mm_or_si128(highs, _mm_and_si128(_mm_or_si128(low, next), mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, next));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(highs, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
  for (; i < size; ++i) {
    high |= text[i];
    out[i] = static_cast<unsigned char>(text[i]);
  }
  return high < 0x100;
}

}  // namespace

String LineText::ToString() const {
  if (wide) return String(Wide(), size);
  return String(Narrow(), Narrow() + size);
}

void InputLines::AddInput(std::u16string_view cData) {
  std::int32_t count = Count();
  Increment(count, "too many input lines");
  StoredLine line{nullptr, cData.size()};
  if (!cData.empty()) {
    // The usual line fits 8 bits and is copied in the same pass that finds out; another one
    // gives its room back and is stored as it is.
    line.data = Allocate(cData.size());
    if (!NarrowCopy(cData.data(), cData.size(), static_cast<unsigned char*>(Storage(line)))) {
      used_ -= (cData.size() + 1) / 2;
      line.data = Allocate(cData.size() * 2);
      std::memcpy(Storage(line), cData.data(), cData.size() * 2);
      line.sizeAndWidth |= kWideBit;
    }
  }
  lines_.push_back(line);
  hasSlots_ = true;
  ++generation_;
}

void InputLines::ClearInput() noexcept {
  lines_.clear();
  blocks_.clear();
  blocks_.shrink_to_fit();
  used_ = 0;
  stored_ = 0;
  hasSlots_ = true;
  ++generation_;
}

// Each new block holds an eighth of what is stored so far, within fixed bounds, so that the room
// left unused in the last block stays small next to the text; a line longer than that gets a
// block of its own.
void* InputLines::Allocate(std::size_t bytes) {
  const std::size_t units = (bytes + 1) / 2;
  if (blocks_.empty() || blocks_.back().capacity - used_ < units) {
    std::size_t capacity = std::clamp(stored_ / 8, kSmallestBlockUnits, kLargestBlockUnits);
    capacity = std::max(capacity, units);
    stored_ += capacity;
    blocks_.push_back({std::make_unique_for_overwrite<char16_t[]>(capacity), capacity});
    used_ = 0;
  }
  void* storage = blocks_.back().units.get() + used_;
  used_ += units;
  return storage;
}

}  // namespace pelm::detail
