/*
 * Takes a positive limit as given, otherwise half the physical memory, or 1e12 bytes when sysconf
 * reports no positive values.
 */
#include "engine/memory_limit.h"

#include <unistd.h>

double MemoryLimit(double limit) {
  if (limit > 0) return limit;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 1e12;
  return 0.5 * static_cast<double>(pages) * static_cast<double>(size);
}
