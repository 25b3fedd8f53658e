#pragma once
// BGEs whose system eigenvalues turn complex: two ampholytes, complex for AmphA near
// 55..70 mM (found with a coarse scan), with a counter-ion for N = 3 and two constituents more
// for N = 5. The ionic-strength correction is on.

#include <vector>

#include "engine_fixtures.h"

inline TZWData ComplexBge(int n) {
  std::vector<TConstituentB> bge = {Bge("AmphA", 49.6, {{-1, 4.70, 31.7}, {1, 2.03, 39.4}}),
                                    Bge("AmphB", 37.4, {{-1, 6.36, 53.7}, {1, 5.62, 34.3}})};
  if (n >= 3) bge.push_back(Bge("Sodium", 2, buffers::Sodium()));
  if (n >= 5) {
    bge.push_back(Bge("Chloride", 2, buffers::Chloride()));
    bge.push_back(Bge("Tris", 1, buffers::Tris()));
  }
  return MakeDocument(bge, {}, true);
}
