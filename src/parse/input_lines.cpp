#include "parse/input_lines.hpp"

#include "genlib/checked.hpp"
#include "genlib/simd/kernels.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace pelm::detail {
namespace {

constexpr std::size_t kSmallestBlockUnits = std::size_t{1} << 12;
constexpr std::size_t kLargestBlockUnits = std::size_t{1} << 20;
// The records of as many lines as a message of a few kilobytes has, kept by ClearInput.
constexpr std::size_t kKeptLines = 512;

}  // namespace

String LineText::ToString() const {
  if (wide) return String(Wide(), size);
  return String(Narrow(), Narrow() + size);
}

void InputLines::AddInput(std::u16string_view cData) {
  std::int32_t count = Count();
  Increment(count, "too many input lines");
  Store(cData);
  sizeBound_ += cData.size() + 1;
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
    if (!simd::NarrowCopy(cData.data(), size, narrow)) [[unlikely]] {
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

// The room a small message took is kept for the next, most often of about its size, so that a
// receive cycle allocates nothing; a larger store is released.
void InputLines::ClearInput() noexcept {
  lines_.Reuse(kKeptLines);
  if (blocks_.size() == 1 && stored_ <= kSmallestBlockUnits) {
    next_ = blocks_.front().get();
    room_ = stored_;
  } else {
    ReleaseBlocks();
    blocks_.shrink_to_fit();
  }
  hasSlots_ = true;
  encoding_.reset();
  sizeBound_ = 0;
  ++generation_;
}

// Each new block holds an eighth of what is stored so far, within fixed bounds, so that the room
// left unused in the last block stays small next to the text; a line longer than that gets a
// block of its own.
void InputLines::AddBlock(std::size_t units) {
  const std::size_t capacity = std::clamp(stored_ / 8, kSmallestBlockUnits, kLargestBlockUnits);
  AddBlockOf(std::max(capacity, units + kReadAheadUnits));
}

// A small message takes about what it holds: room for its lines when their characters fit 8
// bits, for a quarter of them held as 16-bit text (a name in another script makes its line
// so), their read-ahead and the rounding of a few runs. Should it need more, the next block is
// one of the usual ones; a message that the smallest of those would hold gets one.
void InputLines::AddFirstBlock(std::size_t bytes) {
  const std::size_t units = FirstBlockUnits(bytes);
  if (units < kSmallestBlockUnits) AddBlockOf(units);
}

void InputLines::ReleaseBlocks() noexcept {
  blocks_.clear();
  next_ = nullptr;
  room_ = 0;
  stored_ = 0;
}

void InputLines::AddBlockOf(std::size_t capacity) {
  blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(capacity));
  stored_ += capacity;
  next_ = blocks_.back().get();
  room_ = capacity;
}

}  // namespace pelm::detail
