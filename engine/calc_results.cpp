/*
 * Gives both system eigenvalue arrays zeros and one extra entry for 1-based indexing.
 */
#include "engine/calc_results.h"

#include "model/checked_access.h"

void TCalcResults::ReallocateSystemEigen(int nBGE) {
  const auto size = static_cast<std::size_t>(CheckCount(nBGE)) + 1;
  systemEigenIm.assign(size, 0.0);
  systemEigenRe.assign(size, 0.0);
}
