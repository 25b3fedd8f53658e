#pragma once
// Counts the bytes that operator new hands out while a TAllocationCount is alive, so that the
// readers' tests can bound the memory a file makes them take without a clock or a process
// limit, and the evaluator's tests can show that an evaluation allocates nothing. Requests beyond the budget in total, or larger than refusedAbove alone, throw
// std::bad_alloc as an exhausted heap would.
// The replaced operators live in allocation_counter.cpp, linked only by the test programs that
// count; they are single-threaded while counting.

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
  // The number of requests, also those of no byte.
  std::size_t Requests() const;
};
