/*
 * Searches a grid of two-ampholyte buffers for compositions whose system eigenvalues have an
 * imaginary part. Walk alone holds the loops and filters, and both the plain count and the scan
 * run through it, so they see the same points. For each point StabilityScan writes the grid values
 * into the copy, evaluates it and reads the imaginary parts from its own results block. The copy
 * is changed by this and ends with the values of the last point visited.
 */
#include "analysis/stability_scan.h"

#include <cmath>
#include <vector>

#include "analysis/species_tables.h"
#include "engine/own_results.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/work.h"

namespace {

// The indices of one grid point, each from 1.
struct TGridIndex {
  int32_t c[2] = {1, 1};
  int32_t uPlus[2] = {1, 1}, uMinus[2] = {1, 1};
  int32_t pKPlus[2] = {1, 1}, pKMinus[2] = {1, 1};
};

bool MobilitiesPass(const TStabilityScanGrid& grid, const TGridAxis& u, int32_t plus,
                    int32_t minus) {
  // The difference loses its fraction before the comparison: with duMax = 1 a difference of 1.9
  // passes and one of 2 fails.
  return std::fabs(TruncD(u.Value(plus) - u.Value(minus))) <= TruncD(grid.duMax);
}

bool PKsPass(const TStabilityScanGrid& grid, const TGridAxis& pK, int32_t plus, int32_t minus) {
  const double d = pK.Value(minus) - pK.Value(plus);
  // Both limits are inclusive. The default axis has steps of 0.5, so the limits 0.1 and 3.1 admit
  // differences from 0.5 to 3.0.
  return d >= grid.dpKMin && d <= grid.dpKMax;
}

// The one walk of the grid. atPKPlus1(fraction) runs at the start of every pK1(+1) value and
// returns true to end the walk; point(index) runs at every point that passes the filters.
template <class AtPass, class AtPoint>
bool Walk(const TStabilityScanGrid& grid, AtPass&& atPKPlus1, AtPoint&& point) {
  const TAmpholyteGrid& g1 = grid.ampholyte[0];
  const TAmpholyteGrid& g2 = grid.ampholyte[1];
  // Each u.count enters twice, for the +1 and the -1 form. The defaults give 14 * 14 * 14 * 14 *
  // 13 = 499408 passes.
  const double passes = static_cast<double>(g1.c.count) * g2.c.count * g1.u.count * g1.u.count *
                        g2.u.count * g2.u.count * g1.pK.count;
  double passesDone = 0;  // of the outer seven loops, filtered ones included
  const double perMobility1 = static_cast<double>(g2.u.count) * g2.u.count * g1.pK.count;
  const double perMobility2 = g1.pK.count;
  TGridIndex x;
  for (x.c[0] = 1; x.c[0] <= g1.c.count; ++x.c[0])
    for (x.c[1] = 1; x.c[1] <= g2.c.count; ++x.c[1])
      for (x.uPlus[0] = 1; x.uPlus[0] <= g1.u.count; ++x.uPlus[0])
        for (x.uMinus[0] = 1; x.uMinus[0] <= g1.u.count; ++x.uMinus[0]) {
          if (!MobilitiesPass(grid, g1.u, x.uPlus[0], x.uMinus[0])) {
            // A rejected pair is credited with all the passes its inner loops would have made (14
            // * 14 * 13 = 2548 by default), so the fraction still advances in proportion to the
            // grid.
            passesDone += perMobility1;
            continue;
          }
          for (x.uPlus[1] = 1; x.uPlus[1] <= g2.u.count; ++x.uPlus[1])
            for (x.uMinus[1] = 1; x.uMinus[1] <= g2.u.count; ++x.uMinus[1]) {
              if (!MobilitiesPass(grid, g2.u, x.uPlus[1], x.uMinus[1])) {
                passesDone += perMobility2;
                continue;
              }
              for (x.pKPlus[0] = 1; x.pKPlus[0] <= g1.pK.count; ++x.pKPlus[0]) {
                // Asked before the current pass is counted, so the fraction stays below 1.
                // Returning from here leaves all the loops at once.
                if (atPKPlus1(passesDone / passes)) return true;
                passesDone += 1;
                for (x.pKMinus[0] = x.pKPlus[0] + 1; x.pKMinus[0] <= g1.pK.count; ++x.pKMinus[0]) {
                  if (!PKsPass(grid, g1.pK, x.pKPlus[0], x.pKMinus[0])) continue;
                  // Starting above pK1(+1) keeps a pair of ampholytes and its swap from both being
                  // visited when the two have equal axes. The order is between indices, so with
                  // different pKa axes it need not hold between the values.
                  for (x.pKPlus[1] = x.pKPlus[0] + 1; x.pKPlus[1] <= g2.pK.count; ++x.pKPlus[1])
                    for (x.pKMinus[1] = x.pKPlus[1] + 1; x.pKMinus[1] <= g2.pK.count;
                         ++x.pKMinus[1]) {
                      if (!PKsPass(grid, g2.pK, x.pKPlus[1], x.pKMinus[1])) continue;
                      point(x);
                    }
                }
              }
            }
        }
  return false;
}

}  // namespace

int64_t StabilityScanMaximumSteps(const TStabilityScanGrid& grid) {
  int64_t steps = 1;
  for (const TAmpholyteGrid& g : grid.ampholyte)
    steps *= int64_t{g.c.count} * g.u.count * g.u.count * g.pK.count * g.pK.count;
  return steps;
}

int64_t CountStabilityScanPoints(const TStabilityScanGrid& grid) {
  int64_t n = 0;
  // Never asks to stop, so the count equals the evaluations of a scan that runs to its end.
  Walk(grid, [](double) { return false; }, [&](const TGridIndex&) { ++n; });
  return n;
}

TStabilityScanTotals StabilityScan(TSpeciesTables& tables, TZWData& copy,
                                   const TStabilityScanGrid& grid, TRunControl& control,
                                   const std::function<void(const TStabilityHit&)>& onHit) {
  const int32_t nBGE = copy.bge.Count();
  // The size test comes first, so a shorter list is never indexed. The scan later writes positions
  // 0 and 1 of u and pKa, which must be the charges -1 and +1.
  for (int32_t i = 0; i < 2; ++i)
    if (nBGE < 2 || copy.bge[i].nNeg != 1 || copy.bge[i].nPos != 1)
      RaiseError("Internal error: StabilityScan: the first two BGE constituents must be "
                 "univalent ampholytes");

  // The evaluations write a results block of their own, so that whatever the user calculates
  // while the scan lets messages through (another document, fewer BGE constituents) cannot
  // resize the arrays that the next evaluation writes, and the main results stay the
  // document's.
  TOwnResultsScope own;
  TStabilityScanTotals totals;
  {
    // Has to follow the results scope, because the build reallocates the eigenvalue arrays of the
    // results in force.
    tables.BuildSpeciesTables(copy);

    // The pKa grid values, computed once.
    std::vector<double> pK[2];
    for (int32_t a = 0; a < 2; ++a) {
      const TGridAxis& axis = grid.ampholyte[a].pK;
      for (int32_t m = 1; m <= axis.count; ++m) pK[a].push_back(axis.Value(m));
    }
    // Bound by reference, so it shows the values of the latest evaluation.
    const std::vector<double>& im = own.Results().systemEigenIm;

    Walk(
        grid,
        [&](double fraction) {
          // The answer is both recorded in the totals and returned, which ends the walk.
          totals.stopped = own.WithBase([&] { return control.AfterPoint(fraction); });
          return totals.stopped;
        },
        [&](const TGridIndex& x) {
          TStabilityHit hit;
          for (int32_t a = 0; a < 2; ++a) {
            const TAmpholyteGrid& g = grid.ampholyte[a];
            hit.c[a] = g.c.Value(x.c[a]);
            hit.uPlus[a] = g.u.Value(x.uPlus[a]);
            hit.uMinus[a] = g.u.Value(x.uMinus[a]);
            // The grid index counts from 1 and the precomputed vector from 0.
            hit.pKPlus[a] = pK[a][static_cast<std::size_t>(x.pKPlus[a]) - 1];
            hit.pKMinus[a] = pK[a][static_cast<std::size_t>(x.pKMinus[a]) - 1];
            // Positions 0 and 1 hold the charges -1 and +1.
            TConstituentB& b = copy.bge.items[static_cast<std::size_t>(a)];
            b.c = hit.c[a];
            b.u[0] = hit.uMinus[a];
            b.u[1] = hit.uPlus[a];
            b.pKa[0] = hit.pKMinus[a];
            b.pKa[1] = hit.pKPlus[a];
          }
          ++totals.evaluations;
          // After a failed solve the imaginary parts are still those of an earlier point, so
          // judging them would report a false hit. The walk goes on with the next point.
          if (tables.EvaluateComposition(copy, false) != 1) {
            ++totals.skipped;
            return;
          }
          for (int32_t i = 1; i <= 2; ++i) {
            // Refresh renews conc, K and mobility but not pKmM, so the point's values are entered
            // here: a pKa of 4.5 becomes 1.5.
            tables.pKmM[i][-1] = hit.pKMinus[i - 1] - 3;
            tables.pKmM[i][1] = hit.pKPlus[i - 1] - 3;
          }
          bool isHit = false;
          for (int32_t q = 1; q <= nBGE; ++q) {
            const double part = im[static_cast<std::size_t>(q)];
            // The sign is kept: complex eigenvalues of a real matrix come in conjugate pairs, and
            // the positive member meets the threshold. If parts of 0.25 and then 0.12 pass, the
            // hit carries 0.12 while maxComplex takes 0.25.
            if (part >= grid.imaginaryThreshold) {
              isHit = true;
              hit.imaginaryPart = part;
              if (part > totals.maxComplex) totals.maxComplex = part;
            }
          }
          if (!isHit) return;
          hit.pH = copy.pH;
          ++totals.hits;
          // Hits are counted even when no callback is given.
          if (onHit) own.WithBase([&] { onHit(hit); });
        });
  }
  return totals;
}
