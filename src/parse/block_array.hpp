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
    if ((size_ & (kBlockSize - 1)) == 0) [[unlikely]] {
      if ((size_ >> kBlockShift) == blocks_.size()) AddBlock();
    }
    T& slot = (*this)[size_];
    slot = value;
    ++size_;
    return slot;
  }

  // Drops every element but keeps the blocks for the elements to come.
  void Reuse() noexcept { size_ = 0; }

  // Releases the blocks that hold no element.
  void ReleaseSpare() {
    blocks_.resize((size_ + kBlockSize - 1) >> kBlockShift);
    blocks_.shrink_to_fit();
  }

  // Drops every element and releases the storage.
  void clear() noexcept {
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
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
  [[gnu::noinline]] void AddBlock() {
    blocks_.push_back(std::make_unique_for_overwrite<T[]>(kBlockSize));
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace pelm::detail
