#pragma once
// The constituent matrix: every constituent of a document packed into one R x 4 matrix, BGE
// constituents first in list order, then the analytes, R = Σ (nNeg + nPos + 1).
// - header row: 0, concentration c (mM), -nNeg, nPos; a BGE constituent of concentration 0 is
//   written with 1e-20 so that it is not taken for an analyte, an analyte with 0;
// - one row per charged form in the order of the charge index: z, 0, pKa, mobility
//   (1e-9 m2/(V s)).
// A row is a header exactly when its column 1 is 0, since forms never have charge 0.

#include <cstdint>
#include <vector>

#include "engine/equilibrium.h"
#include "numerics/matrix.h"

class TZWData;

// The concentration that marks a BGE constituent of concentration 0.
inline constexpr double kZeroBGEConcentration = 1e-20;

// The number of rows the document's matrix has; 0 for a document without constituents.
int32_t ConstituentMatrixRows(const TZWData& document);
// The document's matrix; a document without constituents raises the (-6) error of TMatrix.
TMatrix BuildConstituentMatrix(const TZWData& document);

// Reads the matrix into the equilibrium tables: charge ranges, concentrations (1e-20 becomes 0),
// K = 10^(3 - pKa) and mobilities of the charged forms. zeroList receives the constituent
// numbers (from 1) whose concentration is exactly 0, the analytes, in order. A malformed
// matrix (a form before the first header, a charge outside its header's range, a range beyond
// -4..4) raises an internal error.
void ReadConstituentMatrix(const TMatrix& matrix, TEquilibriumTables& tables,
                           std::vector<int32_t>& zeroList);
