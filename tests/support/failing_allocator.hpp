#pragma once

// Linked into a test program (target pelmxml_failing_allocator), this replaces the program's
// operator new and delete, so that one chosen allocation can be made to fail with std::bad_alloc.

namespace pelm::testing {

// While it lives, the allocation `skip` allocations from now fails (0: the very next one); the
// allocations after it succeed again. Not nestable.
class FailingAllocation {
 public:
  explicit FailingAllocation(long skip) noexcept;
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the chosen allocation was reached and failed.
  bool Failed() const noexcept;
};

// Allocations made since the program started, counted whether one fails or not.
long AllocationCount() noexcept;

}  // namespace pelm::testing
