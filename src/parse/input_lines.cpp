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

bool FitsEightBits(const char16_t* text, std::size_t size) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  __m128i high = _mm_setzero_si128();
  const __m128i mask = _mm_set1_epi16(static_cast<short>(0xFF00));
  for (; i + 8 <= size; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    high = _mm_or_si128(high, _mm_and_si128(chunk, mask));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(high, _mm_setzero_si128())) != 0xFFFF) return false;
#endif
  char16_t rest = 0;
  for (; i < size; ++i) rest |= text[i];
  return rest < 0x100;
}

void NarrowCopy(const char16_t* text, std::size_t size, unsigned char* out) noexcept {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= size; i += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
#endif
  for (; i < size; ++i) out[i] = static_cast<unsigned char>(text[i]);
}

}  // namespace

String LineText::ToString() const {
  if (wide) return String(Wide(), size);
  return String(Narrow(), Narrow() + size);
}

void InputLines::AddInput(std::u16string_view cData) {
  std::int32_t count = Count();
  Increment(count, "too many input lines");
  const bool wide = !FitsEightBits(cData.data(), cData.size());
  StoredLine line{nullptr, cData.size() | (wide ? kWideBit : 0)};
  if (!cData.empty()) {
    void* storage = Allocate(wide ? cData.size() * 2 : cData.size());
    if (wide) {
      std::memcpy(storage, cData.data(), cData.size() * 2);
    } else {
      NarrowCopy(cData.data(), cData.size(), static_cast<unsigned char*>(storage));
    }
    line.data = storage;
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
