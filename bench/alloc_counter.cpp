/*
 * Replaces the global operator new and delete so that heap use between Start and Stop is added up
 * in plain file-level counters. The forms defined here end in Take and Give, as do CountedMalloc
 * and CountedFree, so both routes share one set of figures. Read them after Stop; they keep their
 * values until the next Start.
 */
#include "alloc_counter.hpp"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace pelm::bench {
namespace {

bool counting = false;
// Signed because a block taken before Start may be freed during the measurement: freeing 64 usable
// bytes right after Start gives -64, while peak stays 0.
std::ptrdiff_t current = 0;
std::ptrdiff_t peak = 0;
std::size_t allocations = 0;
std::size_t allocated = 0;

void* Take(std::size_t size) {
  // Zero becomes 1 because operator new has to return a non-null pointer even for an empty
  // request.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block != nullptr && counting) {
    // The usable size, so that what the allocator rounds up to counts as well.
    const std::size_t usable = malloc_usable_size(block);
    current += static_cast<std::ptrdiff_t>(usable);
    if (current > peak) peak = current;
    ++allocations;
    allocated += usable;
  }
  return block;
}

void Give(void* block) {
  if (block != nullptr && counting) {
    // Read before the free, and the same figure Take added, so a block taken and freed while
    // counting nets to 0.
    current -= static_cast<std::ptrdiff_t>(malloc_usable_size(block));
  }
  std::free(block);
}

}  // namespace

void AllocationCounter::Start() noexcept {
  current = 0;
  peak = 0;
  allocations = 0;
  allocated = 0;
  counting = true;
}

void AllocationCounter::Stop() noexcept { counting = false; }

std::ptrdiff_t AllocationCounter::Peak() noexcept { return peak; }

std::size_t AllocationCounter::Allocations() noexcept { return allocations; }

std::size_t AllocationCounter::AllocatedBytes() noexcept { return allocated; }

void* AllocationCounter::CountedMalloc(std::size_t size) noexcept { return Take(size); }

void AllocationCounter::CountedFree(void* block) noexcept { Give(block); }

}  // namespace pelm::bench

using pelm::bench::AllocationCounter;

void* operator new(std::size_t size) {
  void* block = AllocationCounter::CountedMalloc(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocationCounter::CountedMalloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocationCounter::CountedMalloc(size);
}
void operator delete(void* block) noexcept { AllocationCounter::CountedFree(block); }
void operator delete[](void* block) noexcept { AllocationCounter::CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { AllocationCounter::CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { AllocationCounter::CountedFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept {
  AllocationCounter::CountedFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  AllocationCounter::CountedFree(block);
}
