#pragma once
// The linearised theory of electromigration for a BGE with its analytes: three equilibrium
// solves (pH, ionic strength, forms, buffer capacity), fractions and their derivatives with
// respect to cH, conductivity, the system matrix M = A J and the diffusion matrix D, the eigen
// decomposition of M, the projector of every zone, and from them every analyte's effective
// mobility, conductivity signal, EMD and indirect UV values and the system eigenmobilities.
// Verbose runs also compute the second-order results and write the calculation report.
//
// Units: concentrations mM, mobilities 1e-9 m2/(V s) (signed where they carry a direction),
// diffusion coefficients 1e-9 m2/s, conductivity S/m.

#include <cstdint>

#include "numerics/matrix.h"
#include "numerics/vector.h"

class TZWData;

// Analyte zones are matched to eigenvalues within 1e-11; an eigenvalue is left out of the
// system eigenvalues only within 1e-13 of an analyte's effective mobility (which it equals
// bit for bit, since M's analyte diagonal is formed with the same operations).
inline constexpr double kOwnZoneTolerance = 1e-11;
inline constexpr double kAnalyteEigenTolerance = 1e-13;

// The own zone of an analyte of effective mobility ueff: the first k with |ueff - wr[k]| below
// kOwnZoneTolerance, or 0 when no eigenvalue is that close; such an analyte gets no signals.
int32_t OwnZone(double ueff, const TVector& wr);

// Calculates `document` from its constituent matrix (see engine/constituent_matrix.h) and writes
// the results into the document and into CalcSettings().Results(). Returns true; failures are
// exceptions: "BGE calculation error" when an equilibrium solve fails, the numbered errors of
// the equilibrium and the matrix library, and the index check of the document's eigenmobilities
// when more eigenvalues qualify as system eigenvalues than there are BGE constituents.
bool CalculateSystem(TMatrix constituentMatrix, TZWData& document, bool verbose);
