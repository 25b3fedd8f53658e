/*
 * Replaces the unaligned global operator new and delete with versions over malloc and free,
 * tallying and limiting requests while a TAllocationCount is alive. The tallies are shared by the
 * whole program, so keep one counter alive at a time: constructing another resets them.
 */
#include "support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

bool counting = false;
std::size_t requested = 0, largest = 0, requests = 0, budget = 0, refusedAbove = 0;

void* Allocate(std::size_t size) {
  if (counting) {
    requested += size;
    ++requests;
    if (size > largest) largest = size;
    // The tallies already include this request, so refused bytes use up the budget: with 100,
    // requests of 80 and 30 reach 110, and even 1 byte more then fails.
    if (requested > budget || size > refusedAbove) throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like exhaustion here.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

TAllocationCount::TAllocationCount(std::size_t total, std::size_t single) {
  requested = 0;
  largest = 0;
  requests = 0;
  budget = total;
  refusedAbove = single;
  counting = true;
}
TAllocationCount::~TAllocationCount() { counting = false; }
std::size_t TAllocationCount::Requested() const { return requested; }
std::size_t TAllocationCount::Largest() const { return largest; }
std::size_t TAllocationCount::Requests() const { return requests; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    // An exception leaving this noexcept function would end the program.
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
