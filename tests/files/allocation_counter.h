#pragma once
// Counts the bytes that operator new hands out while a TAllocationCount is alive, so that the
// readers' tests can bound the memory a file makes them take without a clock or a process
// limit. Requests beyond the budget in total, or larger than refusedAbove alone, throw
// std::bad_alloc as an exhausted heap would.
// The replaced operators live in allocation_counter.cpp; the test program is single-threaded.

#include <cstddef>
#include <limits>

class TAllocationCount {
 public:
  explicit TAllocationCount(std::size_t budget = std::numeric_limits<std::size_t>::max(),
                            std::size_t refusedAbove = std::numeric_limits<std::size_t>::max());
  ~TAllocationCount();
  TAllocationCount(const TAllocationCount&) = delete;
  TAllocationCount& operator=(const TAllocationCount&) = delete;

  // Every byte requested since construction, also those freed again and those refused.
  std::size_t Requested() const;
  // The largest single request.
  std::size_t Largest() const;
};
