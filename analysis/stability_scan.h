#pragma once
// The developer's stability scan: a grid of hypothetical BGEs made of two univalent ampholytes
// (the first two BGE constituents, charges -1 and +1), written straight into the composition
// evaluator's tables, searched for system eigenvalues with an imaginary part (unstable
// migration).
//
// Loop order, outermost first: c1, c2, u1(+1), u1(-1), u2(+1), u2(-1), pK1(+1), pK1(-1),
// pK2(+1), pK2(-1); the pK indices run pK1(-1) > pK1(+1), pK2(+1) > pK1(+1) and
// pK2(-1) > pK2(+1). A mobility pair passes when |trunc(u(+1) - u(-1))| <= trunc(duMax), a pKa
// pair when dpKMin <= pK(-1) - pK(+1) <= dpKMax.

#include <cstdint>
#include <functional>

class TRunControl;
class TSpeciesTables;
class TZWData;

// Values first + (m - 1) step, m = 1..count, step = (last - first) / (count - 1) (0 for one).
struct TGridAxis {
  double first = 0, last = 0;
  int32_t count = 1;
  double Step() const { return count > 1 ? (last - first) / (count - 1) : 0.0; }
  double Value(int32_t m) const { return first + (m - 1) * Step(); }
};

struct TAmpholyteGrid {
  TGridAxis c{10, 10, 1};   // mM
  TGridAxis u{23, 36, 14};  // 1e-9 m2/(V s), both charged forms
  TGridAxis pK{0, 6, 13};   // both charged forms
};

// The defaults are the tool's constants.
struct TStabilityScanGrid {
  TAmpholyteGrid ampholyte[2];
  double duMax = 1;
  double dpKMin = 0.1, dpKMax = 3.1;
  double imaginaryThreshold = 0.1;
};

// nc1 nc2 nu1² nu2² npK1² npK2², the combinations before the filters.
int64_t StabilityScanMaximumSteps(const TStabilityScanGrid& grid);

// A point with an imaginary part at least the threshold, at its grid values.
struct TStabilityHit {
  double c[2] = {0, 0};
  double uPlus[2] = {0, 0}, uMinus[2] = {0, 0};
  double pKPlus[2] = {0, 0}, pKMinus[2] = {0, 0};
  double pH = 0;
  double imaginaryPart = 0;  // of the last such system eigenvalue in order
};

struct TStabilityScanTotals {
  int64_t evaluations = 0;       // points evaluated, the skipped ones included
  int64_t skipped = 0;           // points whose equilibrium was not solved: not judged
  int64_t hits = 0;
  double maxComplex = 0;         // the largest imaginary part found
  bool stopped = false;
};

// The points the filters let through, counted without evaluating.
int64_t CountStabilityScanPoints(const TStabilityScanGrid& grid);

// Walks the grid on `tables`, built here from `copy`, whose first two BGE constituents must be
// univalent ampholytes. Each point's values go into the copy, from which the evaluation takes
// every table entry afresh: every point is evaluated at its grid values (with the
// ionic-strength correction the evaluation leaves corrected constants in the tables, which
// must not be corrected again), and tables rebuilt for another document while the scan lets
// messages through raise the evaluator's error instead of being written out of bounds. The
// run control is called at the start of every pK1(+1) value, with the fraction of the outer
// loops done; true ends the scan (stopped). Evaluations run on results of their own: the
// installed ones are left as they were.
TStabilityScanTotals StabilityScan(TSpeciesTables& tables, TZWData& copy,
                                   const TStabilityScanGrid& grid, TRunControl& control,
                                   const std::function<void(const TStabilityHit&)>& onHit);
