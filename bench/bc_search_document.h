#pragma once
// The document and grid of the buffer-capacity benchmarks (bench_bc, bench_ui_bc).

#include <vector>

#include "../tests/engine/engine_fixtures.h"
#include "analysis/bc_search.h"

inline TZWData BCBenchDocument() {
  return MakeDocument({Bge("Acetic acid", 20, buffers::Acetate()), Bge("Tris", 15, buffers::Tris()),
                       Bge("strong", 5, buffers::Chloride())},
                      {}, true);
}

// Acetic acid 5..50 mM in 100 steps, Tris 5..50 mM in 80.
inline void SetBCBenchRows(std::vector<TBCRow>& rows) {
  rows[0].c0 = 5, rows[0].cMax = 50, rows[0].steps = 100;
  rows[1].c0 = 5, rows[1].cMax = 50, rows[1].steps = 80;
}
