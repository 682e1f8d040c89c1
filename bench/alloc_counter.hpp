#pragma once

#include <cstddef>

namespace pelm::bench {

// Counts the heap bytes taken through operator new, and through the allocation functions
// handed to peers, while a measurement runs. Single-threaded, like the cases that use it.
class AllocationCounter {
 public:
  // Starts a measurement: the current and peak counts start at 0.
  static void Start() noexcept;
  static void Stop() noexcept;
  // The largest number of bytes held at once since Start.
  static std::ptrdiff_t Peak() noexcept;
  // The allocations since Start, and the bytes they took.
  static std::size_t Allocations() noexcept;
  static std::size_t AllocatedBytes() noexcept;

  static void* CountedMalloc(std::size_t size) noexcept;
  static void CountedFree(void* block) noexcept;
};

}  // namespace pelm::bench
