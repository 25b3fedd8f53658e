/*
 * Walks a grid of buffer compositions by writing the row values into a working copy of the
 * document, solving its equilibrium, and solving again with slightly more of the last constituent
 * to get the buffer capacity. Rows are validated first because the later writes index the document
 * unchecked. Both evaluations overwrite the results in the copy, so the point's own are put back
 * before the handler sees it. After a run the copy holds the last point visited, not its starting
 * values.
 */
#include "analysis/bc_search.h"

#include <algorithm>
#include <cmath>

#include "analysis/scan_buffer_capacity.h"
#include "analysis/species_tables.h"
#include "engine/own_results.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/work.h"

namespace {

// Row values, grid size, progress weights and the wrap of the counters all take the step count
// from here, so that the walk and its total agree.
int32_t StepsOf(const TBCRow& row) { return std::max<int32_t>(row.steps, 1); }

// The value a row stands for in `document`; the rows are checked before.
double& Target(TZWData& document, const TBCRow& row) {
  TConstituentB& b = document.bge.items[static_cast<std::size_t>(row.constituent) - 1];
  return row.pK ? b.pKa[static_cast<std::size_t>(row.pKPosition)] : b.c;
}

void CheckRows(const TZWData& document, const std::vector<TBCRow>& rows) {
  const int32_t nBGE = document.bge.Count();
  for (const TBCRow& row : rows) {
    // The last constituent is the probe and never a row's.
    bool valid = row.constituent >= 1 && row.constituent < nBGE;
    if (valid && row.pK)
      valid = row.pKPosition >= 0 &&
              row.pKPosition < document.bge[row.constituent - 1].FormCount();
    if (!valid)
      RaiseError("Internal error: buffer-capacity search: a row names a constituent or pKa "
                 "value that the document does not have");
  }
}

}  // namespace

std::vector<TBCRow> BCRowsOf(const TZWData& document, bool variatePK) {
  std::vector<TBCRow> rows;
  const int32_t nBGE = document.bge.Count();
  for (int32_t i = 1; i < nBGE; ++i) {
    const TConstituentB& b = document.bge[i - 1];
    rows.push_back({false, i, 0, b.c, b.c, 1});
    if (variatePK)
      for (int32_t p = 0; p < b.FormCount(); ++p) {
        const double pKa = b.pKa[static_cast<std::size_t>(p)];
        rows.push_back({true, i, p, pKa, pKa, 1});
      }
  }
  return rows;
}

std::string BCEstimateText(int64_t points, double total, double elapsedDays) {
  // The time left is the elapsed time times (total / points - 1), so points must be above 0. After
  // 100 of 400 points in half a day: 12 h * 3 = 36 h, split into 1 day, 12 hr, 0 min, 0 sec.
  double rem = elapsedDays * 24 * (total / static_cast<double>(points) - 1);  // hours
  const double d = TruncD(rem / 24);
  rem -= 24 * d;
  const double h = TruncD(rem);
  rem -= h;
  const double m = TruncD(60 * rem);
  rem -= m / 60;
  const double s = TruncD(3600 * rem);
  std::string text = std::to_string(points) + "/" + FloatToStr(total) + "; Estimate: ";
  if (d > 0) text += FloatToStr(d) + " days ";
  return text + FloatToStr(h) + " hr " + FloatToStr(m) + " min " + FloatToStr(s) + " sec";
}

double TBCSearch::RowValue(const TBCRow& row, int32_t idx) {
  const int32_t steps = StepsOf(row);
  if (steps <= 1) return row.c0;
  // c0 = 10, cMax = 20 and 5 steps give 10 + 2 * 10 / 4 = 15 at idx 3. The early return above
  // keeps the divisor from being 0.
  return row.c0 + (idx - 1) * (row.cMax - row.c0) / (steps - 1);
}

double TBCSearch::GridSize(const std::vector<TBCRow>& rows) {
  // A double, since ten rows of 100 steps already make 1e20 points, beyond int64_t. No rows give
  // 1, the single point that Run evaluates then.
  double size = 1;
  for (const TBCRow& row : rows) size *= StepsOf(row);
  return size;
}

void TBCSearch::Run(TZWData& copy, TSpeciesTables& tables, TRunControl& control,
                    const TAcceptedHandler& onAccepted) {
  CheckRows(copy, rows);
  const int32_t nBGE = copy.bge.Count();
  if (nBGE < 2) RaiseError("Internal error: buffer-capacity search: fewer than 2 BGE constituents");
  const auto R = static_cast<int32_t>(rows.size());

  // The range entries of the row numbers start again; they grow with the document, never
  // shrink, so that the last constituent keeps its entries from search to search.
  const auto nRange = static_cast<std::size_t>(nBGE) + 1;
  if (minValid.size() < nRange) minValid.resize(nRange, 0.0);
  if (maxValid.size() < nRange) maxValid.resize(nRange, 0.0);
  for (int32_t r = 1; r <= R && r <= nBGE; ++r) minValid[r] = maxValid[r] = 0;

  stopped = false;
  points = 0;
  failedEvaluations = 0;
  total = GridSize(rows);
  // maxBCComposition and maxBCRows are not cleared: until this search finds a capacity above 0,
  // ApplyMaxBC still writes the best of an earlier one.
  maxBC = maxBCPerCond = 0;
  // The evaluations write a results block of their own: the main results stay the document's.
  TOwnResultsScope own;
  TBaseSettingsRunControl window(own, control);
  const TAcceptedHandler report = WithBaseSettings(own, onAccepted);
  tables.BuildSpeciesTables(copy);

  // Counters idx[r] (from 1) and, for the progress, the weight of each row: 1 / (steps(r) ...
  // steps(R)).
  std::vector<int32_t> idx(static_cast<std::size_t>(R) + 1, 1);
  std::vector<double> weight(static_cast<std::size_t>(R) + 2, 1.0);
  for (int32_t r = R; r >= 1; --r) weight[r] = weight[r + 1] / StepsOf(rows[r - 1]);
  std::vector<double> value(static_cast<std::size_t>(R) + 1, 0.0);
  TBCRow* const rowData = rows.data();
  double& probe = copy.bge.items.back().c;
  bool first = true;
  bool covered = false;

  while (!covered) {
    for (int32_t r = 1; r <= R; ++r) {
      value[r] = RowValue(rowData[r - 1], idx[r]);
      // Each row is written anew at each point; if two rows name the same value, the later one
      // wins.
      Target(copy, rowData[r - 1]) = value[r];
    }

    TBCAccepted point;
    bool accepted = false;
    if (tables.EvaluateComposition(copy, false) == 1) {
      point.pH = copy.pH;
      point.conductivity = copy.conductivity;
      point.ionicStrength = copy.ionicStrength;
      const TBCLimits& l = limits;
      accepted = l.condMin <= point.conductivity && point.conductivity <= l.condMax &&
                 l.pHMin <= point.pH && point.pH <= l.pHMax && l.ISMin <= point.ionicStrength &&
                 point.ionicStrength <= l.ISMax;
      if (accepted) {
        // Only points within the limits cost a second evaluation. The old concentration is saved
        // and put back, because subtracting the step could leave a rounding error that builds up
        // from point to point.
        const double cs = probe;
        probe = cs + kScanBufferCapacityStep;
        const bool solved = tables.EvaluateComposition(copy, false) == 1;
        const double pH1 = copy.pH;
        probe = cs;
        // The first evaluation's results are those of the point.
        copy.pH = point.pH;
        copy.conductivity = point.conductivity;
        copy.ionicStrength = point.ionicStrength;
        if (!solved) {
          accepted = false;
          ++failedEvaluations;
        } else {
          point.bc = ScanBufferCapacity(point.pH, pH1);
          accepted = point.bc >= l.BCMin;
        }
      }
    } else {
      ++failedEvaluations;
    }

    if (accepted) {
      point.bcPerConductivity = point.bc / point.conductivity;
      if (point.bc > maxBC) {
        maxBC = point.bc;
        maxBCComposition.assign(value.begin() + 1, value.end());
        // The values mean nothing without the rows they belong to, and the public `rows` can
        // change before ApplyMaxBC is called.
        maxBCRows = rows;
        point.newMaxBC = point.changed = true;
      }
      if (point.bcPerConductivity > maxBCPerCond) {
        maxBCPerCond = point.bcPerConductivity;
        point.newMaxBCPerCond = point.changed = true;
      }
      // The first accepted point seeds the ranges; otherwise a minimum reset to 0 would stay
      // there.
      if (first)
        for (int32_t k = 1; k < nBGE; ++k) minValid[k] = maxValid[k] = copy.bge[k - 1].c;
      for (int32_t k = 1; k <= nBGE; ++k) {
        const double c = copy.bge[k - 1].c;
        if (c < minValid[k]) {
          minValid[k] = c;
          point.changed = true;
        }
        if (c > maxValid[k]) {
          maxValid[k] = c;
          point.changed = true;
        }
      }
      first = false;
      if (report) report(point, copy);
    }

    double fraction = 0;
    // The share of the grid that lies before this point, taken before the counters move. With
    // steps 2 and 3 the weights are 1/6 and 1/3, and counters (2, 3) give 1/6 + 2/3 = 5/6.
    for (int32_t r = R; r >= 1; --r) fraction += (idx[r] - 1) * weight[r];

    // Row 1 runs fastest; the grid is covered when the last row passes its end.
    if (R == 0) {
      covered = true;
    } else {
      // Counts like an odometer: steps 2 and 3 run (1,1), (2,1), (1,2), (2,2), (1,3), (2,3), then
      // the last row wraps and ends the walk.
      ++idx[1];
      for (int32_t r = 1; r <= R; ++r) {
        if (idx[r] <= StepsOf(rowData[r - 1])) break;
        idx[r] = 1;
        if (r == R)
          covered = true;
        else
          ++idx[r + 1];
      }
    }
    ++points;
    if (window.AfterPoint(fraction)) {
      stopped = true;
      break;
    }
  }
}

bool TBCSearch::ApplyMaxBC(TZWData& document) const {
  if (maxBCRows.empty() || maxBCComposition.size() != maxBCRows.size()) return false;
  // All rows are checked before the first write, so a document that lacks one of them raises an
  // error and stays as it was.
  CheckRows(document, maxBCRows);
  for (std::size_t r = 0; r < maxBCRows.size(); ++r)
    Target(document, maxBCRows[r]) = maxBCComposition[r];
  return true;
}
