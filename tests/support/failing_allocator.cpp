/*
 * Replaces the program's operator new and delete with forms that share one allocation counter and
 * one countdown, kept in file-wide atomics. A FailingAllocation arms the countdown when it is
 * built and disarms it when it goes. In between, each allocation asks ThisOneFails first, and the
 * chosen one gets a null pointer, which the throwing forms turn into std::bad_alloc and the
 * nothrow forms hand back as it is.
 */
#include "support/failing_allocator.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// How many allocations still succeed before the one that fails. Reaching that one leaves -1
// behind, so one arming fails one allocation.
std::atomic<long> allocationsBeforeFailure{-1};  // -1: none is armed
std::atomic<bool> failed{false};
std::atomic<long> allocations{0};

// With a skip of 2 the countdown reads 2, 1, 0 on three calls: the first two return false, the
// third returns true.
bool ThisOneFails() noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  long left = allocationsBeforeFailure.load(std::memory_order_relaxed);
  if (left < 0) return false;
  allocationsBeforeFailure.store(left - 1, std::memory_order_relaxed);
  if (left != 0) return false;
  failed.store(true, std::memory_order_relaxed);
  return true;
}

void* Allocate(std::size_t size) noexcept {
  if (ThisOneFails()) return nullptr;
  // malloc(0) may return null, which would pass for a failure, so an empty request asks for one
  // byte.
  return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (ThisOneFails()) return nullptr;
  void* p = nullptr;
  std::size_t align = static_cast<std::size_t>(alignment);
  // posix_memalign refuses an alignment below the size of a pointer: 4 becomes 8 where pointers
  // have 8 bytes.
  if (align < sizeof(void*)) align = sizeof(void*);
  return posix_memalign(&p, align, size == 0 ? 1 : size) == 0 ? p : nullptr;
}

void* AllocateOrThrow(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

namespace pelm::testing {

FailingAllocation::FailingAllocation(long skip) noexcept {
  failed.store(false);
  allocationsBeforeFailure.store(skip);
}

// Disarms a countdown that was never reached, which would otherwise fail some later allocation.
FailingAllocation::~FailingAllocation() { allocationsBeforeFailure.store(-1); }

bool FailingAllocation::Failed() const noexcept { return failed.load(); }

long AllocationCount() noexcept { return allocations.load(); }

}  // namespace pelm::testing

// Every form of the program's allocation goes through here, so that array and aligned
// allocations fail in their turn too, also where a sanitizer supplies its own.
void* operator new(std::size_t size) { return AllocateOrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return AllocateOrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(AllocateAligned(size, a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateOrThrow(AllocateAligned(size, a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

// free takes memory from malloc and posix_memalign alike, so the deletes need neither size nor
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
