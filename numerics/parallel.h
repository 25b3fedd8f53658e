#pragma once
// The core's worker threads for the few calculations whose pieces are independent and large:
// the eigenvectors of a large system matrix and the grid points of the synthesis. Each piece
// writes only its own result, formed by exactly the operations of the serial loop, so results
// do not depend on the thread count or the order in which the pieces run.
//
// Thread count: the machine's hardware threads, capped by the environment variable
// ZW_THREADS (read once, at the first parallel loop) and by SetParallelThreadLimit; 1 makes
// every loop serial, as it is for comparisons.

#include <cstdint>
#include <functional>

// Caps the threads of later parallel loops at `limit` (at least 1); 0 lifts the cap, leaving
// the machine's count and ZW_THREADS.
void SetParallelThreadLimit(int limit);
// The threads a parallel loop started now would use, the calling one included (at least 1).
int ParallelThreadCount();

// body(i) for i = 0 .. count - 1, on the worker threads and the calling one. It runs serially,
// in ascending i, when one thread is allowed, when count < 2, when called from inside a body,
// and when another thread's loop holds the workers. Returns after every body has returned; an
// exception leaving a body is rethrown here, that of the lowest i when several did.
void ParallelFor(int64_t count, const std::function<void(int64_t)>& body);

// Caps the thread count for its lifetime, then lifts the cap (comparisons and benchmarks).
class TParallelThreadLimit {
 public:
  explicit TParallelThreadLimit(int limit) { SetParallelThreadLimit(limit); }
  ~TParallelThreadLimit() { SetParallelThreadLimit(0); }
  TParallelThreadLimit(const TParallelThreadLimit&) = delete;
  TParallelThreadLimit& operator=(const TParallelThreadLimit&) = delete;
};
