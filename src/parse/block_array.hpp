#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace pelm::detail {

// An array that grows in blocks: growing never moves or copies what is stored, and it never
// holds more than one block of spare room, so large tables cost no peak of twice their size.
// The first blocks are small and double up to the full size, so that a table of a small
// message allocates no more than it holds: they take the first kBlockSize elements as blocks of
// kFirstSize, kFirstSize, 2 kFirstSize, ... kBlockSize / 2 elements.
template <class T, std::size_t kBlockShift = 12, std::size_t kFirstShift = 6>
class BlockArray {
  // A block is raw storage in which each element is written before it is read, as the records
  // are: an element type must be such that assigning to it there is all it needs.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  static_assert(kFirstShift >= 1 && kFirstShift <= kBlockShift);

 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;
  static constexpr std::size_t kFirstSize = std::size_t{1} << kFirstShift;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  T& operator[](std::size_t index) noexcept {
    const Place place = Locate(index);
    return blocks_[place.block][place.offset];
  }
  const T& operator[](std::size_t index) const noexcept {
    const Place place = Locate(index);
    return blocks_[place.block][place.offset];
  }

  T& push_back(const T& value) {
    if (next_ == blockEnd_) [[unlikely]]
      NextBlock();
    T& slot = *next_++;
    slot = value;
    ++size_;
    return slot;
  }

  // Drops every element but keeps the blocks for the elements to come.
  void Reuse() noexcept {
    size_ = 0;
    next_ = blockEnd_ = nullptr;
  }

  // Drops every element, keeping the blocks of the first `kept` elements for the elements to
  // come and releasing the others.
  void Reuse(std::size_t kept) noexcept {
    const std::size_t blocks = kept == 0 ? 0 : Locate(kept - 1).block + 1;
    if (blocks_.size() > blocks) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(blocks), blocks_.end());
    }
    Reuse();
  }

  // Drops the elements from `size` on and keeps their blocks.
  void Truncate(std::size_t size) noexcept {
    size_ = size;
    const Place place = Locate(size);
    if (place.offset == 0) {
      next_ = blockEnd_ = nullptr;
      return;
    }
    T* block = blocks_[place.block].get();
    next_ = block + place.offset;
    blockEnd_ = block + Capacity(place.block);
  }

  // Releases the blocks that hold no element.
  void ReleaseSpare() {
    blocks_.resize(size_ == 0 ? 0 : Locate(size_ - 1).block + 1);
    blocks_.shrink_to_fit();
  }

  // Drops every element and releases the storage.
  void clear() noexcept {
    blocks_.clear();
    blocks_.shrink_to_fit();
    Reuse();
  }

  // The elements in [first, last) as runs of contiguous storage, in order.
  template <class F>
  void ForEachRun(std::size_t first, std::size_t last, F&& visit) const {
    while (first < last) {
      const Place place = Locate(first);
      const std::size_t end = std::min(last, first - place.offset + Capacity(place.block));
      visit(&blocks_[place.block][place.offset], first, end - first);
      first = end;
    }
  }

 private:
  // The blocks that hold the first kBlockSize elements.
  static constexpr std::size_t kGraded = kBlockShift - kFirstShift + 1;

  struct Place {
    std::size_t block;
    std::size_t offset;
  };
  static Place Locate(std::size_t index) noexcept {
    if (index >= kBlockSize) {
      return {(index >> kBlockShift) + kGraded - 1, index & (kBlockSize - 1)};
    }
    if (index < kFirstSize) return {0, index};
    // Block b > 0 of the graded ones holds [2^(b + kFirstShift - 1), 2^(b + kFirstShift)).
    const auto width = static_cast<std::size_t>(std::bit_width(index));
    return {width - kFirstShift, index - (std::size_t{1} << (width - 1))};
  }
  static std::size_t Capacity(std::size_t block) noexcept {
    if (block == 0) return kFirstSize;
    return block < kGraded ? kFirstSize << (block - 1) : kBlockSize;
  }

  // Called with the elements filling whole blocks: the next block takes the next element.
  [[gnu::noinline]] void NextBlock() {
    const std::size_t block = Locate(size_).block;
    const std::size_t capacity = Capacity(block);
    // Not initialised: a new object's first blocks would cost more to fill than a small
    // message's whole Parse.
    if (block == blocks_.size()) {
      std::unique_ptr<T[], Release> fresh(static_cast<T*>(::operator new(capacity * sizeof(T))));
      blocks_.push_back(std::move(fresh));
    }
    next_ = blocks_[block].get();
    blockEnd_ = next_ + capacity;
  }

  struct Release {
    void operator()(T* block) const noexcept { ::operator delete(block); }
  };
  std::vector<std::unique_ptr<T[], Release>> blocks_;
  std::size_t size_ = 0;
  // Where the next element goes, and the end of its block; both null when a block must be found.
  T* next_ = nullptr;
  T* blockEnd_ = nullptr;
};

}  // namespace pelm::detail
