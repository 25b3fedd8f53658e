#pragma once
// The matrices, arrays and flags that a calculation leaves behind besides the document; the
// analysis windows and the electropherogram synthesis read them. One block for the whole
// program, owned by the application (the main window) and reached through CalcSettings().
//
// N is the number of constituents of the document last calculated, BGE constituents first,
// then the analytes; zones k = 1..N are the eigenvalues of the system matrix in descending order
// of their real parts. Arrays and matrices are indexed from 1; entry 0 of the arrays is unused.
// Members keep the values of the last run that wrote them (see the writers in the engine); the
// analysis tools calculate their copies of the document into blocks of their own
// (engine/own_results.h), so this one describes the main document's last calculation.

#include <string>
#include <vector>

#include "numerics/matrix.h"

struct TCalcResults {
  // Every matrix 2 x 2 zero with policy 1 (assignments resize silently), arrays empty.
  TCalcResults() = default;

  std::vector<TMatrix> zoneProjectors;  // N + 1: P_k = (column k of E)(row k of E^-1)
  TMatrix systemMatrix;                 // M, 1e-9 m2/(V s)
  TMatrix deltaMatrix;                  // E^-1 D E; diagonal k: diffusion of zone k, 1e-9 m2/s
  std::string deltaText;                // "DELTA MATRIX\n(use diagonal elements)\n\n" + rows
  std::vector<double> zoneMobilities;   // N + 1: real part of eigenvalue k, 1e-9 m2/(V s)
  std::vector<bool> zoneIsSystem;       // N + 1: false for the own zone of an analyte
  bool reportEquilibrium = false;       // asks the equilibrium solver for its text report
  std::vector<double> systemEigenIm;    // nBGE + 1: imaginary parts of the system eigenvalues
  std::vector<double> systemEigenRe;    // nBGE + 1: their real parts (the eigenmobilities)
  std::vector<TMatrix> nonlinearMatrices;  // N + 1: the second-order matrices Mc[k]
  TMatrix eigenvectors;                 // E: column k is the eigenvector of zone k
  TMatrix eigenvectorsInv;              // E^-1: row k is the left eigenvector of zone k
  TMatrix mobilitySlopes;               // row k: eigenmobility slopes of zone k
  TMatrix conductivitySlopes;           // row k: conductivity slopes of zone k, S/m per mM
  TMatrix pHSlopes;                     // row k: slopes of cH in zone k, mM per mM
  TMatrix conductivityIncrements;       // diagonal: dkappa/dc_t with the change of cH, S/m per mM
  TMatrix diffusionMatrix;              // D, 1e-9 m2/s
  double cH = 0;                        // mM
  double cOH = 0;                       // mM

  // Frees the two system eigenvalue arrays and gives them nBGE + 1 entries (0.0).
  void ReallocateSystemEigen(int nBGE);
};
