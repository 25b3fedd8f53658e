#pragma once
// The second-order results of a verbose linear-theory calculation: the derivatives of the
// effective mobilities, of F kappa and of cH with respect to the constituent concentrations,
// the non-linear matrices Mc[k] (K0 times the second derivatives of c_r ueff_r / (F kappa) with
// respect to c_k and c_c) and their projections on the zones, with the rest of the report.

#include <cstdint>
#include <vector>

#include "engine/calc_results.h"
#include "engine/charge_values.h"

struct TSecondOrderInput {
  int32_t N = 0;
  const std::vector<double>* conc = nullptr;            // c_t, mM, from 1
  const std::vector<TChargeValues>* alpha = nullptr;    // fractions, z = 0 included
  const std::vector<TChargeValues>* mobility = nullptr;  // magnitudes, z = 0 included
  double cH = 0, cOH = 0, uH = 0, uOH = 0;
  double kappa = 0;  // Σ conductances times concentrations; F kappa 1e-9 is S/m
};

// Writes nonlinearMatrices, cH, cOH, conductivityIncrements, conductivitySlopes, pHSlopes and
// mobilitySlopes of `results` and appends the report; reads eigenvectors, eigenvectorsInv and
// zoneProjectors of `results`.
void CalculateSecondOrder(const TSecondOrderInput& in, TCalcResults& results);
