#pragma once
// The buffer-capacity search: a full-factorial grid of BGE compositions (concentrations and,
// optionally, pKa values), each evaluated with the composition evaluator; a composition is
// accepted when its conductivity, pH and ionic strength lie within limits and its buffer
// capacity against the last BGE constituent (a strong electrolyte, 0.001 mM of it added)
// reaches a minimum. The search keeps the best compositions and the concentration range of the
// accepted ones; the window lists and formats them.
//
// Rows and constituents are numbered from 1; the last BGE constituent is never varied.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRunControl;
class TSpeciesTables;
class TZWData;

// One variable row of the grid.
struct TBCRow {
  bool pK = false;            // a pKa value, else the concentration of `constituent`
  int32_t constituent = 1;    // BGE constituent, from 1
  int32_t pKPosition = 0;     // pK rows: charge-index position (from 0) of the pKa value
  double c0 = 0, cMax = 0;    // mM, or pKa
  int32_t steps = 1;          // below 1 is taken as 1
};

// The acceptance limits: S/m, pH, mM, mM per pH unit.
struct TBCLimits {
  double condMin = 0.001, condMax = 0.5;
  double pHMin = 2, pHMax = 12;
  double ISMin = 5, ISMax = 200;
  double BCMin = 0;
};

// An accepted composition, as the window lists it; the concentrations and pKa values are those
// of the document copy handed over with it.
struct TBCAccepted {
  double bc = 0, pH = 0, conductivity = 0, ionicStrength = 0;
  double bcPerConductivity = 0;
  bool newMaxBC = false, newMaxBCPerCond = false;
  bool changed = false;  // a best composition or a range entry changed
};

// The variable rows a document gives: every BGE constituent but the last, each followed with
// variatePK by one row per pKa value; c0 = cMax = the present value, one step.
std::vector<TBCRow> BCRowsOf(const TZWData& document, bool variatePK);

// "points/total; Estimate: [d days ]h hr m min s sec", the time left at the rate so far.
std::string BCEstimateText(int64_t points, double total, double elapsedDays);

class TBCSearch {
 public:
  using TAcceptedHandler = std::function<void(const TBCAccepted&, const TZWData& copy)>;

  // Walks the grid of `rows` on `copy` (a copy of the document, changed point by point), with
  // `tables` built from it here. The run control is called after every point with the fraction
  // done and may stop the search; `onAccepted` sees every accepted composition. Rows that name
  // a constituent or pKa value the copy does not have raise an error before anything is done.
  void Run(TZWData& copy, TSpeciesTables& tables, TRunControl& control,
           const TAcceptedHandler& onAccepted);

  // Writes the best composition found into `document` (same row mapping as the search).
  // False, with nothing written, when no search has accepted a composition yet.
  bool ApplyMaxBC(TZWData& document) const;

  // The value of row r at counter idx (both from 1).
  static double RowValue(const TBCRow& row, int32_t idx);
  // The number of grid points of `rows` (steps below 1 counted as 1).
  static double GridSize(const std::vector<TBCRow>& rows);

  // Inputs.
  std::vector<TBCRow> rows;  // from 0: row r is rows[r - 1]
  TBCLimits limits;

  // Kept between searches. Ranges per BGE constituent, from 1; the entries of the rows reset
  // at every start (those of the last constituent are not, when it has no row index among
  // them), so they grow from the zeros the window starts with.
  std::vector<double> minValid{0.0}, maxValid{0.0};
  std::vector<double> maxBCComposition;  // per row of maxBCRows
  std::vector<TBCRow> maxBCRows;         // the rows of the search that found it

  // Of the last search.
  double maxBC = 0, maxBCPerCond = 0;
  int64_t points = 0;
  double total = 0;
  bool stopped = false;
  int64_t failedEvaluations = 0;  // points skipped because the equilibrium was not solved
};
