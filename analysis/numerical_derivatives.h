#pragma once
// The developer's check of the linear-theory calculation: forward finite differences of the
// system matrix M and of the eigenmobilities with respect to each BGE concentration, beside
// the first-order eigenvalue changes that perturbation theory predicts from each matrix
// derivative (the diagonal of E^-1 dM E). Both are scaled to the conductivity of the
// unperturbed BGE.

class TReportSink;
class TZWData;

// The step added to one concentration, mM.
inline constexpr double kNumDerStep = 1e-7;

// Runs the n + 2 calculations on copies of `document` and finally recalculates `document`
// itself (verbose), so that the calculation results are its own again; then writes the lines
// "Numerical Deriv. of EV of M", "[i] = " Di, "LR[i] = " diag(E^-1 Di E) for each constituent
// and "vm: " V into `report`. With analytes in the document nothing happens (false). Errors of
// the calculation and of the matrix operations pass through.
bool NumericalDerivatives(TZWData& document, TReportSink& report);
