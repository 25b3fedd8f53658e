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

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/calc_results.h"
#include "engine/equilibrium.h"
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

// Fractions, their derivatives with respect to cH, diffusion coefficients, effective mobility
// and mean charge of one constituent, from the polynomial pair of the type-0 solve.
struct TFormQuantities {
  TChargeValues alpha, alphaDer, D;
  double ueff = 0;  // signed
  double meanCharge = 0;
};

// The charged forms of all constituents in constituent order, ascending charge within one;
// species S + 1 is H+ and S + 2 is OH-.
struct TSpecies {
  int32_t owner = 0;  // constituent, 0 for H+ and OH-
  int32_t z = 0;
  double c = 0;       // concentration, mM
  double alpha = 0;   // fraction
  double b = 0;       // signed mobility
  double lambda = 0;  // conductance mobility |z| u
};

// cH^z for the exponents of the form step and the system matrix (the charges ±1 beyond the
// constituents' ±4, for the derivatives), each formed once by std::pow as the terms would form
// it, so that every sum over them keeps its bits; other exponents are formed on demand.
class TPowersOfCH {
 public:
  static constexpr int32_t kReach = 5;
  void Set(double x) {
    base = x;
    formed = true;
    for (int32_t z = -kReach; z <= kReach; ++z)
      table[static_cast<std::size_t>(z + kReach)] = std::pow(x, z);
  }
  // Whether the table holds the powers of x (compared bit for bit: pow(-0, -1) is -inf).
  bool Of(double x) const {
    return formed && std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(base);
  }
  double Base() const { return base; }
  double operator()(int32_t z) const {
    return z >= -kReach && z <= kReach ? table[static_cast<std::size_t>(z + kReach)]
                                       : std::pow(base, z);
  }

 private:
  double base = 0;
  bool formed = false;
  std::array<double, 2 * kReach + 1> table{};
};

// The linearised model of a solved BGE: the form quantities of every constituent, the species,
// the conductivity sum and the system matrix M = A J. A is the derivative of the constituent
// fluxes per unit field at fixed current with respect to the species, J the change of the
// species per unit of each constituent, the change of cH included. Once sized for a set of
// charge ranges (Reserve), forming it again allocates nothing.
struct TLinearModel {
  void Reserve(const TEquilibriumTables& tables);

  int32_t N = 0, S = 0;
  std::vector<TFormQuantities> forms;  // per constituent, from 1
  std::vector<TSpecies> species;       // from 1; S + 1 is H+, S + 2 is OH-
  std::vector<int32_t> first, last;    // species of constituent i (last < first: none)
  std::vector<double> g;               // Σ b c over the forms of constituent i (= c_i ueff_i)
  double kappa = 0;                    // uH cH + uOH cOH + Σ lambda c; F kappa 1e-9 is S/m
  double beta = 0;                     // dF/dcH of the charge balance
  std::vector<double> h;               // dcH/dc_j
  std::vector<double> G;               // dc_s/dcH per species
  TPowersOfCH powers;                  // of the cH the species were formed at
  TMatrix A, J, M;
};

// Form quantities of every constituent at the solve's cH, the species (their concentrations
// alpha c also written into tables.formConc), g and kappa.
void FormSpecies(TEquilibriumTables& tables, const TEquilibriumState& eq, TLinearModel& model);
// A, beta, h, G, J and M = A J from the species, g and kappa as they stand (the micellar model
// adjusts the detergent's entries first).
void FormSystemMatrix(const TEquilibriumTables& tables, const TEquilibriumState& eq,
                      TLinearModel& model);

// Verbose runs: the results' system matrix := M, and the zone projectors, mobilities and types
// reallocated for N + 1 entries with every zone a system zone.
void StoreSystemMatrix(const TMatrix& M, TCalcResults& results);

// The zone projectors P_k = (column k of E)(row k of Einv), k = 1..N, into `projectors`; with
// `verbose` also into the results' zone projectors with wr[k] as the zone mobility (the zone
// arrays must hold N + 1 entries).
void ZoneProjectors(const TMatrix& E, const TMatrix& Einv, const TVector& wr, bool verbose,
                    std::vector<TMatrix>& projectors, TCalcResults& results);

// Effective mobilities of the BGE constituents; of every analyte (constituents zeroList, in
// order) its own zone, conductivity signal, EMD and indirect UV values from that zone's
// projector. With `verbose` the own zones are marked in the results' zone types.
void WriteConstituentResults(const TEquilibriumTables& tables, const TLinearModel& model,
                             std::span<const int32_t> zeroList, const TVector& wr,
                             const std::vector<TMatrix>& projectors, bool verbose,
                             TZWData& document, TCalcResults& results);

// The system eigenvalues, all wr[k] not within kAnalyteEigenTolerance of an analyte's effective
// mobility (analytes zeroList), in order: the n-th into the document's eigenmobilities[n - 1]
// (index-checked) and into the results' system eigenvalue arrays [n], which are reallocated to
// nBGE + 1 entries only when they are too short.
void WriteSystemEigenvalues(const TVector& wr, const TVector& wi, const TLinearModel& model,
                            std::span<const int32_t> zeroList, TZWData& document,
                            TCalcResults& results);

// Calculates `document` from its constituent matrix (see engine/constituent_matrix.h) and writes
// the results into the document and into CalcSettings().Results(). Returns true; failures are
// exceptions: "BGE calculation error" when an equilibrium solve fails, the numbered errors of
// the equilibrium and the matrix library, and the index check of the document's eigenmobilities
// when more eigenvalues qualify as system eigenvalues than there are BGE constituents.
bool CalculateSystem(TMatrix constituentMatrix, TZWData& document, bool verbose);
