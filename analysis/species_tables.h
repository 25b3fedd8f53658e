#pragma once
// The composition evaluator of the scans: per-constituent tables built once from a document,
// then one evaluation per composition of that document giving only what a scan plots: pH,
// ionic strength, conductivity and the system eigenvalues with their imaginary parts. No buffer
// capacity, projectors, analyte results, report or electropherogram.
//
// Constituents i = 1..count are the BGE constituents in list order, then the analytes; every
// array is indexed from 1 (entry 0 unused). The tables are those of the equilibrium solve
// (engine/equilibrium.h); callers may write conc, K, mobility and pKmM between evaluations
// (with keepTables, every entry they rely on before each call).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/equilibrium.h"
#include "engine/linear_theory.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

class TZWData;

class TSpeciesTables : public TEquilibriumTables {
 public:
  // Rebuilds the tables from the document's constituent lists and reallocates the system
  // eigenvalue arrays of the calculation results to nBGE + 1 entries. Everything an
  // evaluation needs is sized here, so that evaluations allocate nothing.
  void BuildSpeciesTables(const TZWData& document);

  // Evaluates the composition of `document`, which must have the constituents (names, order,
  // charge states) of the document the tables were built from; any other document raises an
  // internal error. Unless keepTables, conc, K and the mobilities of the charged forms are
  // first taken from the document. Writes the document's pH, ionic strength, conductivity and
  // eigenmobilities, the results' system eigenvalue arrays and the form concentrations of the
  // tables; with the correction on, K and the mobilities are left corrected. Returns 1, or 0
  // when the equilibrium solve fails (the document and the arrays keep their values then). In
  // micellar mode the evaluation is CalculateDocument(document, false), its result returned.
  int EvaluateComposition(TZWData& document, bool keepTables);

  // Releases every table (polyCount -1 again).
  void Free();

  std::vector<int32_t> zeroIndex{0};  // from 1: the constituent number of the k-th analyte
  std::vector<TChargeValues> pKmM;    // z != 0: pKa - 3
  int32_t polyCount = -1;             // polynomial pairs built; -1 before the first build

 private:
  void CheckConstituents(const TZWData& document) const;
  void Refresh(const TZWData& document);

  int32_t nBGE = 0;
  std::vector<std::string> names;  // of the constituents the tables were built for
  // The last pKa that Refresh met per form and its K = 10^(3 - pKa): a scan changes a few
  // pKa values at most, and the same pKa gives the same K.
  std::vector<TChargeValues> refreshedPKa, refreshedK;
  TEquilibriumState state;
  TLinearModel model;
  TMatrix eigenWork;  // M, overwritten by the QR iteration
  TVector wr, wi;
};
