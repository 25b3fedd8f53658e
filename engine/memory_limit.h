#pragma once
// The memory that one result of a long computation (a scan's arrays, the amplitudes trace) may
// take, so that a request beyond it is refused with a message before anything is allocated
// instead of ending in std::bad_alloc or in swapping.

// `limit` bytes when positive, otherwise half the machine's physical memory.
double MemoryLimit(double limit);
