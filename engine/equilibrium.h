#pragma once
// Acid-base equilibrium of a background electrolyte: the hydrogen-ion concentration that makes
// the solution electroneutral, the concentration of every ionic form, pH and ionic strength;
// with the ionic-strength correction also the activity coefficients, the concentration
// constants and the Onsager-Fuoss correction of every mobility.
//
// Units: concentrations and ionic strength mM, mobilities 1e-9 m2/(V s) (magnitudes),
// constants on the mM scale, K = 10^(3 - pKa). For z < 0, K(z) links form z + 1 with form z
// (c(z) = c(z+1) K(z) / cH); for z > 0, form z - 1 with form z (c(z) = c(z-1) cH / K(z)).

#include <cstdint>
#include <vector>

#include "engine/charge_values.h"

// Fixed values of the equilibrium.
inline constexpr double kWaterProduct = 1e-8;   // Kw, mM2 (pKw 14)
inline constexpr double kMobilityH = 362.5;     // H+ before correction
inline constexpr double kMobilityOH = 205.5;    // OH- before correction
inline constexpr double kShiftIon = 0.001;      // mM, charge-balance shift of solve types 1 and 2
inline constexpr double kFaraday = 96485;       // C/mol

// Solve types: the BGE unchanged; -0.001 mM in the charge balance (a univalent anion, as after
// adding a strong acid); +0.001 mM (a univalent cation, as after adding a strong base).
enum : int32_t { solveUnchanged = 0, solveAcidAdded = 1, solveBaseAdded = 2 };

// Scratch of one solve, kept with the tables so that repeated solves allocate nothing.
struct TEquilibriumWork {
  std::vector<TChargeValues> K0, u0;  // constants and mobilities as the solve began
  std::vector<double> gamma;          // activity coefficients by charge magnitude
  // Onsager-Fuoss, one entry per ion (index from 1); H is J x J, row-major from (1, 1).
  std::vector<int32_t> z;
  std::vector<double> lambda0, conc, L, omega, mu, r, rNext, s;
  // The ions that take part in the O(J²) sums, ascending; H holds their columns only
  // (row-major, one row per ion from 1), hDiagonal every ion's own H(k, k).
  std::vector<int32_t> inSums;
  std::vector<double> H, hDiagonal;

  // The charge balance of the bisection. powers[z - powerLow] holds x^z of the present x for
  // the exponents listed in neededPowers; each contributing constituent has its present terms
  // of Q, then of P, in ascending exponent, in `terms`.
  struct TTerm {
    int32_t power;  // index into powers
    double coefficient;
  };
  struct TContributor {
    int32_t constituent;
    int32_t qBegin, pBegin, end;  // ranges of terms
  };
  int32_t powerLow = 0;
  std::vector<double> powers;
  // The sign-first test of the balance (see ElneutG): whether it may be used for the present
  // terms, Σ |c_i| max|z_i| over the contributing constituents, and the bound's factor.
  bool signFirst = false;
  double chargeScale = 0, boundFactor = 0;
  std::vector<int32_t> neededPowers;
  std::vector<TTerm> terms;
  std::vector<TContributor> contributors;
};

// The caller's tables, constituents i = 1..count (entry 0 of every array unused). Each set is
// keyed by the charges chargeMin[i]..chargeMax[i]:
// - K: the constants, z != 0 (overwritten by the concentration constants with the correction);
// - mobility: z != 0 (overwritten by the corrected mobilities); the entry z = 0 is the caller's
//   and never read or written here;
// - cumulative: L(z), written here: L(0) = 1, L(z) = K(z) K(z+1) ... K(-1) for z < 0 and
//   1 / (K(1) ... K(z)) for z > 0, so that c(z) = c L(z) cH^z / P(cH);
// - formConc: c(z) for z != 0, written here;
// - polys: the pair Q, P, written here.
struct TEquilibriumTables {
  // count constituents with the given charge ranges: every set zero, concentrations zero.
  void Resize(int32_t count, const std::vector<int32_t>& chargeMin,
              const std::vector<int32_t>& chargeMax);
  // Sizes the scratch of a solve for the present charge ranges, so that even the first solve
  // allocates nothing.
  void ReserveWork();

  int32_t count = 0;
  std::vector<double> conc;  // analytical concentration, 0 for an analyte
  std::vector<int32_t> chargeMin, chargeMax;
  std::vector<TChargeValues> K, mobility, cumulative, formConc;
  std::vector<TPolyPair> polys;
  TEquilibriumWork work;
};

// What a solve returns besides the tables.
struct TEquilibriumState {
  double cH = 0, cOH = 0;        // mM
  double Kw = kWaterProduct;     // mM2; the concentration product with the correction
  double pH = 0;
  double uH = kMobilityH, uOH = kMobilityOH;  // corrected with the correction
  double IS = 0;                 // mM
};

// Solves the equilibrium of `type`. Returns 0 on success, 1 when the activity loop does not
// converge within 100 passes or the Onsager-Fuoss sum is 0 (the tables then hold the last
// pass). A zero product of positive-side constants raises (-3, "Calculate>>ElneutG"). Clears
// the report when "Always Clear" is set and writes the report when
// TCalcResults::reportEquilibrium is true.
int EquilibriumIS(TEquilibriumTables& tables, bool correction, TEquilibriumState& state,
                  int32_t type);

// The internal steps, exposed for the evaluator and the tests.
// Cumulative constants, polynomials, the bracket and bisection of the charge balance
// F(x) = x - Kw/x + s + Σ Q_i(x)/P_i(x), then the form concentrations. Reads Kw from state,
// writes cH and cOH.
void ElneutG(TEquilibriumTables& tables, TEquilibriumState& state, int32_t type);
// IS = (cH + cOH [+ 0.001] + Σ z² c(i,z)) / 2, with the micellar variant.
void IonicStrength(const TEquilibriumTables& tables, TEquilibriumState& state, int32_t type);
// One activity pass: gamma[1..n] from IS, the concentration constants from K0 into tables.K and
// Kw; returns |Δgamma[n] / gamma[n]|.
double ActivityCorrection(int n, std::vector<double>& gamma, TEquilibriumTables& tables,
                          TEquilibriumState& state);
// The Onsager-Fuoss correction of every mobility (from work.u0 into tables.mobility) and of uH,
// uOH. Returns 1 when the ionic-strength sum is 0 (nothing is changed then), else 0.
int OnsFuoss(TEquilibriumTables& tables, TEquilibriumState& state);
