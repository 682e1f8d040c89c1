#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace pelm::detail {

// An array that grows in fixed blocks: growing never moves or copies what is stored, and it
// never holds more than one block of spare room, so large tables cost no peak of twice their size.
template <class T, std::size_t kBlockShift = 12>
class BlockArray {
 public:
  static constexpr std::size_t kBlockSize = std::size_t{1} << kBlockShift;

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  T& operator[](std::size_t index) noexcept {
    return blocks_[index >> kBlockShift][index & (kBlockSize - 1)];
  }
  const T& operator[](std::size_t index) const noexcept {
    return blocks_[index >> kBlockShift][index & (kBlockSize - 1)];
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

  // Drops the elements from `size` on and keeps their blocks.
  void Truncate(std::size_t size) noexcept {
    size_ = size;
    if ((size & (kBlockSize - 1)) == 0) {
      next_ = blockEnd_ = nullptr;
      return;
    }
    T* block = blocks_[size >> kBlockShift].get();
    next_ = block + (size & (kBlockSize - 1));
    blockEnd_ = block + kBlockSize;
  }

  // Releases the blocks that hold no element.
  void ReleaseSpare() {
    blocks_.resize((size_ + kBlockSize - 1) >> kBlockShift);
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
      const std::size_t end = std::min(last, (first | (kBlockSize - 1)) + 1);
      visit(&(*this)[first], first, end - first);
      first = end;
    }
  }

 private:
  // Called with the elements filling whole blocks: the next block takes the next element.
  [[gnu::noinline]] void NextBlock() {
    const std::size_t block = size_ >> kBlockShift;
    if (block == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlockSize));
    next_ = blocks_[block].get();
    blockEnd_ = next_ + kBlockSize;
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
  // Where the next element goes, and the end of its block; both null when a block must be found.
  T* next_ = nullptr;
  T* blockEnd_ = nullptr;
};

}  // namespace pelm::detail
