/*
 * Computes the linear behaviour of an electrolyte system: its eigenmobilities, the diffusion of
 * its zones, and the signals each analyte gives. CalculateSystem drives the path: it turns the
 * constituent matrix into equilibrium tables, solves them, has FormSpecies flatten the charged
 * forms into one species list, and has FormSystemMatrix build the matrix M from that list. The
 * eigenvectors of M give one projector per zone, from which the analyte signals are taken.
 * TLinearModel carries the intermediate values between the steps, so FormSpecies must run before
 * FormSystemMatrix, and both need tables that have already been solved. Results go to the document
 * and to the shared results of CalcSettings.
 */
#include "engine/linear_theory.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/constituent_matrix.h"
#include "engine/equilibrium.h"
#include "engine/second_order.h"
#include "engine/settings.h"
#include "model/checked_access.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/format.h"

namespace {

constexpr double kGasConstant = 8.314;  // J/(mol K)
constexpr double kTemperature = 298.15;  // K

// Mobilities are stored as magnitudes, so the direction of migration comes from this factor; 0 for
// the neutral form removes it from mobility sums.
int Sign(int32_t z) { return z > 0 ? 1 : (z < 0 ? -1 : 0); }

// Round-off below 1e-11 on the negative side is written as 0.
double DropTinyNegative(double v) { return v > -1e-11 && v < 0 ? 0.0 : v; }

void Report(const std::string& line) { CalcSettings().Report().Append(line); }

// A result matrix of the calculation results takes the new dimensions silently.
void AssignResult(TMatrix& target, const TMatrix& value) {
  target.policy = 1;
  target = value;
}

// Σ a_z x^z and Σ (z a_z) x^(z-1) as PolyEval and PolyEvalDer form them, the powers taken from
// the table; at x = 0 (no powers there) PolyEval and PolyEvalDer themselves.
double PolyEvalWith(const TChargeValues& a, const TPowersOfCH& powers) {
  // The base is the cH for which the table was last set, so the caller must set the powers before
  // evaluating.
  const double x = powers.Base();
  if (x == 0) return PolyEval(a, x);
  double sum = 0;
  for (int32_t z = a.Min(); z <= a.Max(); ++z)
    if (!PolyTermAbsent(a[z])) sum += a[z] * powers(z);
  return sum;
}

// Differentiates term by term, so the table must reach one exponent below the lowest charge. With
// coefficients 1, 2, 3 at z = 0, 1, 2 and x = 2 the result is 2 * 1 + 6 * 2 = 14.
double PolyEvalDerWith(const TChargeValues& a, const TPowersOfCH& powers) {
  const double x = powers.Base();
  if (x == 0) return PolyEvalDer(a, x);
  double sum = 0;
  for (int32_t z = a.Min(); z <= a.Max(); ++z) {
    if (z == 0 || PolyTermAbsent(a[z])) continue;
    const double d = z * a[z];
    if (!PolyTermAbsent(d)) sum += d * powers(z - 1);
  }
  return sum;
}

// Fills q for constituent i from the cumulative constants and P left by the equilibrium solve. The
// charge range must include 0, since alpha[0] and alphaDer[0] are written unconditionally, and
// mobility[i][0] must already be filled because D[0] reads it.
void FormQuantities(const TEquilibriumTables& t, int32_t i, const TPowersOfCH& power,
                    TFormQuantities& q) {
  const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
  const TChargeValues& L = t.cumulative[i];
  const TChargeValues& u = t.mobility[i];
  const double P = PolyEvalWith(t.polys[i].P, power);
  const double Pder = PolyEvalDerWith(t.polys[i].P, power);
  q.alpha.Reset(zMin, zMax);
  q.alphaDer.Reset(zMin, zMax);
  q.D.Reset(zMin, zMax);

  double others = 0, othersDer = 0;
  for (int32_t z = zMin; z <= zMax; ++z) {
    if (z == 0) continue;
    // A form whose cumulative constant underflowed to 0 exists at no pH: its fraction and the
    // fraction's derivative are 0 (the derivative of 1/alpha would divide by L = 0).
    if (L[z] == 0) continue;
    // 1/alpha = P / (L x^z), whose derivative reduces to (x P' - z P) / (L x^(z+1)). For a
    // monovalent acid with K = cH = 1, P = 1 + K/x = 2 and P' = -1, so at z = -1 alpha = 0.5, w =
    // (-1 + 2) / 1 = 1 and alphaDer = -0.25.
    const double cH = power.Base();
    const double a = L[z] * power(z) / P;
    // w = d(1/alpha)/dcH, so that dalpha/dcH = -w alpha².
    const double w = (cH * Pder - z * P) / (L[z] * power(z + 1));
    q.alpha[z] = a;
    q.alphaDer[z] = -w * (a * a);
    others += a;
    othersDer += q.alphaDer[z];
  }
  // The neutral form is taken by difference, so the fractions add up to 1 and their derivatives to
  // 0 apart from round-off.
  q.alpha[0] = 1 - others;
  q.alphaDer[0] = -othersDer;

  // D = u R T / (F |z|); the neutral form takes the mobility of the adjacent charged form.
  for (int32_t z = zMin; z <= zMax; ++z)
    q.D[z] = z == 0 ? u[0] * kGasConstant * kTemperature / kFaraday
                    : u[z] * kGasConstant * kTemperature / (kFaraday * std::abs(z));

  // For an analyte the system matrix's diagonal is the same sum of the same products b alpha
  // (every other term is 0), so the eigen solver returns ueff bit for bit: keep both forms.
  q.ueff = 0;
  // The average charge per molecule: a monovalent acid that is half dissociated gives -0.5.
  // FormSystemMatrix uses it as the constituent's pull on cH.
  q.meanCharge = 0;
  for (int32_t z = zMin; z <= zMax; ++z) q.ueff += Sign(z) * u[z] * q.alpha[z];
  for (int32_t z = zMin; z <= zMax; ++z) q.meanCharge += z * q.alpha[z];
}

}  // namespace

// Sizes the model's storage ahead of FormSpecies and FormSystemMatrix, which set the same
// dimensions again for the same tables.
void TLinearModel::Reserve(const TEquilibriumTables& t) {
  N = t.count;
  S = 0;
  const auto size = static_cast<std::size_t>(N) + 1;
  forms.resize(size);
  for (int32_t i = 1; i <= N; ++i) {
    const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
    forms[i].alpha.Reset(zMin, zMax);
    forms[i].alphaDer.Reset(zMin, zMax);
    forms[i].D.Reset(zMin, zMax);
    // Counts the charged forms, as the range includes the neutral one: charges -2..1 add 3.
    S += zMax - zMin;
  }
  // Three more than S: the unused entry 0, then H+ and OH- after the charged forms.
  species.reserve(static_cast<std::size_t>(S) + 3);
  first.assign(size, 0);
  last.assign(size, 0);
  g.assign(size, 0.0);
  h.assign(size, 0.0);
  G.assign(static_cast<std::size_t>(S) + 3, 0.0);
  // Without constituents the matrices A, J and M are left as they are.
  if (N == 0) return;
  A.SetSize(N, S + 2);
  J.SetSize(S + 2, N);
  M.SetSize(N, N);
}

// Flattens the charged forms into one list indexed from 1: constituent by constituent, in
// ascending charge, with H+ at S + 1 and OH- at S + 2. first[i]..last[i] is the slice of
// constituent i, and later code relies on this layout. An analyte has concentration 0, so its
// species have c = 0 but keep their alpha, b and lambda.
void FormSpecies(TEquilibriumTables& tables, const TEquilibriumState& eq, TLinearModel& model) {
  const int32_t N = tables.count;
  const double cH = eq.cH;
  const auto size = static_cast<std::size_t>(N) + 1;
  model.N = N;
  model.forms.resize(size);
  model.first.resize(size);
  model.last.resize(size);
  model.g.resize(size);
  std::vector<TSpecies>& species = model.species;
  species.clear();
  species.emplace_back();
  // The powers of cH are formed once here and shared by all constituents; FormSystemMatrix reuses
  // them while cH is the same.
  model.powers.Set(cH);
  for (int32_t i = 1; i <= N; ++i) {
    TFormQuantities& q = model.forms[i];
    FormQuantities(tables, i, model.powers, q);
    model.first[i] = static_cast<int32_t>(species.size());
    for (int32_t z = tables.chargeMin[i]; z <= tables.chargeMax[i]; ++z) {
      if (z == 0) continue;
      const double u = tables.mobility[i][z];
      TSpecies s;
      s.owner = i;
      s.z = z;
      s.alpha = q.alpha[z];
      s.c = s.alpha * tables.conc[i];
      // Replaces the value left by the solver, so the tables and the species list hold identical
      // concentrations.
      tables.formConc[i][z] = s.c;
      s.b = Sign(z) * u;
      s.lambda = std::abs(z) * u;
      species.push_back(s);
    }
    model.last[i] = static_cast<int32_t>(species.size()) - 1;
    // g is the constituent's signed mobility times concentration, summed over its forms; it is 0
    // for an analyte.
    double g = 0;
    for (int32_t s = model.first[i]; s <= model.last[i]; ++s) g += species[s].b * species[s].c;
    model.g[i] = g;
  }
  model.S = static_cast<int32_t>(species.size()) - 1;
  TSpecies h, oh;
  h.c = cH;
  h.lambda = eq.uH;
  oh.c = eq.cOH;
  oh.lambda = eq.uOH;
  species.push_back(h);
  species.push_back(oh);

  // Conductivity without the Faraday constant and the 1e-9 of the mobility unit; CalculateSystem
  // applies both when it writes the document.
  double kappa = eq.uH * cH + eq.uOH * eq.cOH;
  for (int32_t s = 1; s <= model.S; ++s) kappa += species[s].lambda * species[s].c;
  model.kappa = kappa;
}

// Builds M = A J. J says how each species changes per unit of each constituent, including the
// shift of cH, and A turns species changes into changes of constituent transport at constant
// current. For an analyte g and G are 0, so its row of M holds just the diagonal entry, its
// effective mobility.
void FormSystemMatrix(const TEquilibriumTables& tables, const TEquilibriumState& eq,
                      TLinearModel& model) {
  const int32_t N = model.N, S = model.S;
  const double cH = eq.cH, cOH = eq.cOH, Kw = eq.Kw;
  const std::vector<TSpecies>& species = model.species;
  const std::vector<int32_t>& first = model.first;
  const std::vector<int32_t>& last = model.last;
  TMatrix& A = model.A;
  A.SetSize(N, S + 2);
  for (int32_t i = 1; i <= N; ++i) {
    // The second term of A is the field effect: a species that raises the conductivity lowers the
    // local field and slows the whole constituent in proportion to g.
    const double g = model.g[i];
    for (int32_t s = 1; s <= S + 2; ++s)
      A[i][s] = (s >= first[i] && s <= last[i] ? species[s].b : 0.0) -
                g * species[s].lambda / model.kappa;
  }
  // beta is the derivative of the charge balance with respect to cH. Water contributes 1 + Kw/cH²:
  // with Kw = 1e-8 and cH = 1e-4 that is 2. The loop adds the quotient-rule derivative of Q/P for
  // each constituent.
  double beta = 1 + Kw / (cH * cH);
  // Rebuilds the table when it does not belong to this cH, so that the polynomials are not
  // evaluated at a stale base.
  if (!model.powers.Of(cH)) model.powers.Set(cH);
  const TPowersOfCH& power = model.powers;
  for (int32_t i = 1; i <= N; ++i) {
    const TPolyPair& pair = tables.polys[i];
    const double P = PolyEvalWith(pair.P, power), Pder = PolyEvalDerWith(pair.P, power);
    const double Q = PolyEvalWith(pair.Q, power), Qder = PolyEvalDerWith(pair.Q, power);
    beta += (Qder * P - Pder * Q) / (P * P);
  }
  model.beta = beta;
  // h[j] is the change of cH per unit of constituent j that keeps the solution electroneutral:
  // adding a net negative constituent raises cH, hence the minus sign.
  std::vector<double>& h = model.h;
  h.resize(static_cast<std::size_t>(N) + 1);
  for (int32_t j = 1; j <= N; ++j) h[j] = -model.forms[j].meanCharge / beta;
  // G[s] is the change of species s with cH at fixed total concentrations. H+ gives 1, and OH-
  // gives -cOH/cH because cOH = Kw/cH.
  std::vector<double>& G = model.G;
  G.resize(static_cast<std::size_t>(S) + 3);
  for (int32_t s = 1; s <= S; ++s)
    G[s] = tables.conc[species[s].owner] * model.forms[species[s].owner].alphaDer[species[s].z];
  G[S + 1] = 1;
  G[S + 2] = -cOH / cH;
  // Each entry is the direct share, alpha for the constituent's own forms, plus the indirect
  // change through cH, G[s] * h[j].
  TMatrix& J = model.J;
  J.SetSize(S + 2, N);
  for (int32_t s = 1; s <= S + 2; ++s)
    for (int32_t j = 1; j <= N; ++j)
      J[s][j] = (s >= first[j] && s <= last[j] ? species[s].alpha : 0.0) + G[s] * h[j];
  MultiplyInto(A, J, model.M);
}

// Stores M and resets the zone arrays to one entry per eigenvalue, with every zone marked as a
// system zone. It must run before the verbose parts of ZoneProjectors and WriteConstituentResults,
// which index these arrays and would otherwise have their values reset.
void StoreSystemMatrix(const TMatrix& M, TCalcResults& results) {
  AssignResult(results.systemMatrix, M);
  const auto size = static_cast<std::size_t>(M.nrows) + 1;
  results.zoneProjectors.assign(size, TMatrix());
  results.zoneMobilities.assign(size, 0.0);
  results.zoneIsSystem.assign(size, true);
}

// The projector of zone k is column k of E times row k of Einv. Since E Einv is the identity, the
// projectors add up to the identity, so they split any disturbance into its zones without loss.
void ZoneProjectors(const TMatrix& E, const TMatrix& Einv, const TVector& wr, bool verbose,
                    std::vector<TMatrix>& projectors, TCalcResults& results) {
  const int32_t N = E.nrows;
  projectors.assign(static_cast<std::size_t>(N) + 1, TMatrix());
  for (int32_t k = 1; k <= N; ++k) {
    TMatrix P(N, N);
    for (int32_t i = 1; i <= N; ++i)
      for (int32_t j = 1; j <= N; ++j) P[i][j] = E[i][k] * Einv[k][j];
    projectors[k] = P;
    if (verbose) {
      results.zoneProjectors[k] = P;
      results.zoneMobilities[k] = wr[k];
    }
  }
}

// Derives each analyte's signals from the projector of its own zone and writes them with the
// effective mobilities. The background constituents must occupy rows 1..nBGE, while zeroList gives
// the rows of the analytes in the order of document.analytes.
void WriteConstituentResults(const TEquilibriumTables& tables, const TLinearModel& model,
                             std::span<const int32_t> zeroList, const TVector& wr,
                             const std::vector<TMatrix>& projectors, bool verbose,
                             TZWData& document, TCalcResults& results) {
  const int32_t N = model.N, S = model.S;
  const auto Z = static_cast<int32_t>(zeroList.size());
  const int32_t nBGE = N - Z;
  const double cH = model.species[S + 1].c;
  const std::vector<TSpecies>& species = model.species;
  const TMatrix& J = model.J;
  std::vector<double> condSignal(static_cast<std::size_t>(Z) + 1, 0.0), emd(condSignal);
  std::vector<std::vector<double>> uv(static_cast<std::size_t>(Z) + 1,
                                      std::vector<double>(static_cast<std::size_t>(nBGE) + 1, 0.0));
  for (int32_t n = 1; n <= Z; ++n) {
    const int32_t a = zeroList[n - 1];
    const double ueff = model.forms[a].ueff;
    const int32_t own = OwnZone(ueff, wr);
    if (own == 0) {
      // No zone of its own (not expected for a real eigenvalue): no signals.
      if (verbose)
        Report("Analyte " + std::to_string(n) + ": no eigenvalue within 1e-11 of u_eff = " +
               FloatToStr(ueff) + "; signals set to 0");
      // The zeros set at the start stay in place and are still written to the document below; the
      // effective mobility is written as usual.
      continue;
    }
    // Limited to verbose runs, because StoreSystemMatrix sizes this array only then.
    if (verbose) results.zoneIsSystem[own] = false;
    const TMatrix& Po = projectors[own];

    // Jp: the change of every species in the analyte's own zone per unit of the analyte.
    std::vector<double> Jp(static_cast<std::size_t>(S) + 3, 0.0);
    for (int32_t s = 1; s <= S + 2; ++s)
      for (int32_t j = 1; j <= N; ++j) Jp[s] += J[s][j] * Po[j][a];
    // The conductivity change in the analyte's zone per unit of analyte: each constituent's effect
    // through J, weighted by how much of it the projector places in the zone.
    double cond = 0;
    for (int32_t j = 1; j <= N; ++j) {
      double lambdaJ = 0;
      for (int32_t s = 1; s <= S + 2; ++s) lambdaJ += kFaraday * species[s].lambda * J[s][j];
      cond += lambdaJ * Po[j][a];
    }

    // r: the relative slope of the analyte's effective mobility with cH.
    const TChargeValues& L = tables.cumulative[a];
    const double P = PolyEval(tables.polys[a].P, cH), Pder = PolyEvalDer(tables.polys[a].P, cH);
    // Differentiates alpha = L x^z / P by the quotient rule. With K = cH = 1, z = -1 and u = 40,
    // aDer = (-2 + 1) / 4 = -0.25 and slope = 10; ueff is -20, so r = -0.5.
    double slope = 0;
    for (int32_t z = tables.chargeMin[a]; z <= tables.chargeMax[a]; ++z) {
      if (z == 0) continue;
      const double aDer =
          (P * z * L[z] * std::pow(cH, z - 1) - Pder * L[z] * std::pow(cH, z)) / (P * P);
      slope += Sign(z) * tables.mobility[a][z] * aDer;
    }
    const double r = slope / ueff;
    condSignal[n] = cond;
    // Jp[S + 1] is the change of H+ in the zone. The first term is the mobility change this
    // causes, expressed as a conductivity, and the conductivity change itself is subtracted from
    // it.
    emd[n] = Jp[S + 1] * model.kappa * kFaraday * r - cond;
    // The change of background constituent k in this zone per unit of analyte.
    for (int32_t k = 1; k <= nBGE; ++k) uv[n][k] = Po[k][a];
  }

  for (int32_t t = 1; t <= nBGE; ++t) document.bge[t - 1].uEff = model.forms[t].ueff;
  for (int32_t n = 1; n <= Z; ++n) {
    TConstituentA& analyte = document.analytes[n - 1];
    analyte.uEff = model.forms[zeroList[n - 1]].ueff;
    analyte.condSignal = condSignal[n] * 1e-6;
    analyte.emd = emd[n] * 1e-6;
    for (int32_t k = 1; k <= nBGE; ++k) At(analyte.uv, k - 1) = uv[n][k];
  }
}

// Writes the eigenvalues that do not match an analyte's effective mobility, keeping the order of
// wr. With effective mobility -20 and eigenvalues 15, 0, -20, the values 15 and 0 are kept. The
// document counts from 0 and the result arrays from 1, hence the offset of m.
void WriteSystemEigenvalues(const TVector& wr, const TVector& wi, const TLinearModel& model,
                            std::span<const int32_t> zeroList, TZWData& document,
                            TCalcResults& results) {
  const int32_t N = model.N;
  const auto Z = static_cast<int32_t>(zeroList.size());
  const int32_t nBGE = N - Z;
  const auto needed = static_cast<std::size_t>(nBGE) + 1;
  if (results.systemEigenRe.size() < needed || results.systemEigenIm.size() < needed)
    results.ReallocateSystemEigen(nBGE);
  int32_t m = 0;
  for (int32_t k = 1; k <= N; ++k) {
    bool analyteZone = false;
    for (int32_t n = 1; n <= Z && !analyteZone; ++n)
      analyteZone = std::fabs(model.forms[zeroList[n - 1]].ueff - wr[k]) < kAnalyteEigenTolerance;
    if (analyteZone) continue;
    At(document.eigenmobilities, m) = wr[k];
    results.systemEigenRe[static_cast<std::size_t>(m) + 1] = wr[k];
    results.systemEigenIm[static_cast<std::size_t>(m) + 1] = wi[k];
    ++m;
  }
}

// Returns the first zone whose eigenvalue lies strictly within the tolerance of ueff, or 0 when
// there is none; zones count from 1, so 0 is free as the marker.
int32_t OwnZone(double ueff, const TVector& wr) {
  for (int32_t k = 1; k <= wr.Count(); ++k)
    if (std::fabs(ueff - wr[k]) < kOwnZoneTolerance) return k;
  return 0;
}

// Runs the whole calculation for one constituent matrix and fills the document. A failed
// equilibrium raises an error before anything is written to the document; verbose adds the report,
// the zone arrays and the second-order results.
bool CalculateSystem(TMatrix constituentMatrix, TZWData& document, bool verbose) {
  TCalcSettings& settings = CalcSettings();
  TCalcResults& results = settings.Results();
  const bool correction = document.isCorrection;

  // Tables from the constituent matrix.
  TEquilibriumTables tables;
  std::vector<int32_t> zeroList;
  ReadConstituentMatrix(constituentMatrix, tables, zeroList);
  const int32_t N = tables.count;
  const auto Z = static_cast<int32_t>(zeroList.size());
  const int32_t nBGE = N - Z;
  // Gives the neutral form the mobility of charge -1 when the constituent has anionic forms,
  // otherwise that of +1; a range of -1..1 takes -1. The solver leaves entry 0 alone, so this
  // stays the uncorrected value even with the ionic-strength correction.
  for (int32_t i = 1; i <= N; ++i)
    tables.mobility[i][0] = tables.chargeMin[i] != 0 ? tables.mobility[i][-1]
                                                     : tables.mobility[i][1];

  // Equilibrium: shifted by -0.001 mM (type 1) and +0.001 mM (type 2) on copies of the
  // constants and mobilities, then unshifted on the tables themselves, which keep the
  // concentration constants and corrected mobilities.
  results.reportEquilibrium = false;
  TEquilibriumTables working = tables;
  TEquilibriumState shifted;
  if (EquilibriumIS(working, correction, shifted, solveAcidAdded) != 0)
    RaiseError("BGE calculation error");
  // Taken now because the next solve overwrites shifted.
  const double pH1 = shifted.pH;
  // The correction overwrites constants and mobilities, so the second solve has to start from the
  // input values again.
  working.K = tables.K;
  working.mobility = tables.mobility;
  if (EquilibriumIS(working, correction, shifted, solveBaseAdded) != 0)
    RaiseError("BGE calculation error");
  // Switched on just for the unshifted solve, so the report describes the actual electrolyte.
  results.reportEquilibrium = verbose;
  TEquilibriumState eq;
  if (EquilibriumIS(tables, correction, eq, solveUnchanged) != 0)
    RaiseError("BGE calculation error");
  const double cH = eq.cH, cOH = eq.cOH, Kw = eq.Kw, uH = eq.uH, uOH = eq.uOH;
  // Buffer capacity in mM per pH unit: a shift of 0.01 pH gives 0.001 / 0.01 = 0.1. Equal pH
  // values would divide by zero, so a huge number stands for an unmeasurable shift.
  document.bufferCapacity = eq.pH == pH1 ? 1e100 : 0.001 / std::fabs(eq.pH - pH1);

  // BGE form concentrations, ionic strength and pH.
  for (int32_t t = 1; t <= nBGE; ++t) {
    TConstituentB& b = document.bge[t - 1];
    double charged = 0;
    for (int32_t z = tables.chargeMin[t]; z <= tables.chargeMax[t]; ++z) {
      if (z == 0) continue;
      const double c = tables.formConc[t][z];
      b.CFormOf(z) = DropTinyNegative(c);
      charged += c;
    }
    // The neutral form is the remainder of the analytical concentration. Round-off in the sum can
    // leave something like -2e-15, which is stored as 0.
    b.CFormOf(0) = DropTinyNegative(tables.conc[t] - charged);
  }
  document.ionicStrength = eq.IS;
  document.pH = eq.pH;

  // Form quantities, species, conductivity and the system matrix.
  TLinearModel model;
  FormSpecies(tables, eq, model);
  FormSystemMatrix(tables, eq, model);
  const std::vector<TFormQuantities>& forms = model.forms;
  const double kappa = model.kappa;
  const bool kappaTiny = kappa > -1e-11 && kappa < 0;
  // mM times 1e-9 m2/(V s) times C/mol gives S/m: kappa = 1000 becomes about 0.0965 S/m, and the
  // resistivity is its reciprocal in ohm m.
  document.conductivity = kappaTiny ? 0.0 : kFaraday * kappa * 1e-9;
  document.resistivity = kappaTiny ? 0.0 : 1 / (kFaraday * kappa * 1e-9);
  const TMatrix& M = model.M;

  // Diffusion matrix.
  std::vector<double> Deff(static_cast<std::size_t>(N) + 1), zD(Deff), dD(Deff), e(Deff),
      hPrime(Deff);
  // Id is the change of the diffusion current with cH. The OH- term is added because its charge
  // and its decrease with rising cH are both negative.
  double Id = uH * kGasConstant * kTemperature / kFaraday +
              uOH * kGasConstant * kTemperature / kFaraday * Kw / (cH * cH);
  // The same derivative of the charge balance as beta, formed here from the derivatives of the
  // fractions.
  double betaPrime = Kw / (cH * cH) + 1;
  for (int32_t i = 1; i <= N; ++i) {
    const TFormQuantities& q = forms[i];
    double zDder = 0, zAlphaDer = 0;
    for (int32_t z = tables.chargeMin[i]; z <= tables.chargeMax[i]; ++z) {
      Deff[i] += q.D[z] * q.alpha[z];
      zD[i] += z * q.D[z] * q.alpha[z];
      dD[i] += q.D[z] * q.alphaDer[z];
      zDder += z * q.D[z] * q.alphaDer[z];
      zAlphaDer += z * q.alphaDer[z];
    }
    Id += tables.conc[i] * zDder;
    betaPrime += tables.conc[i] * zAlphaDer;
  }
  // e[i] is the effect of a cH gradient on the flux of constituent i, less the part offset by the
  // field it creates; hPrime[j] converts a gradient of constituent j into one of cH.
  for (int32_t i = 1; i <= N; ++i) {
    e[i] = tables.conc[i] * (dD[i] - Id * forms[i].ueff / kappa);
    hPrime[i] = -forms[i].meanCharge / betaPrime;
  }
  // Own diffusion on the diagonal, then the field that keeps the diffusion current balanced, then
  // the coupling through cH. In an analyte's row the last two vanish with its concentration,
  // leaving Deff.
  TMatrix D(N, N);
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j)
      D[i][j] = (i == j ? Deff[i] : 0.0) - forms[i].ueff * tables.conc[i] * zD[j] / kappa +
                hPrime[j] * e[i];

  // Eigenvalues (descending real parts), eigenvectors and the Delta matrix.
  TVector wr(N), wi(N);
  TMatrix E(N);
  M.MatrixES(wr, wi, E, 0, true);
  const TMatrix Einv = E.Inverse();
  // Expresses D in the basis of the eigenvectors, so diagonal element k is the effective diffusion
  // coefficient of zone k.
  const TMatrix delta = Einv * D * E;
  AssignResult(results.eigenvectors, E);
  AssignResult(results.eigenvectorsInv, Einv);
  AssignResult(results.deltaMatrix, delta);
  AssignResult(results.diffusionMatrix, D);
  results.deltaText = "DELTA MATRIX\n(use diagonal elements)\n\n" +
                      delta.ToString(settings.Digits(), 0, true);

  // Eigenvalue report and the zone arrays.
  if (verbose) {
    Report("*****Eigenvalues*****");
    for (int32_t k = 1; k <= N; ++k)
      Report("[" + std::to_string(k) + "] = " + FloatToStr(wr[k]) + ", " + FloatToStr(wi[k]) +
             "*i");
    Report("**********");
    Report("");
    StoreSystemMatrix(M, results);
  }

  std::vector<TMatrix> projectors;
  ZoneProjectors(E, Einv, wr, verbose, projectors, results);
  WriteConstituentResults(tables, model, zeroList, wr, projectors, verbose, document, results);
  WriteSystemEigenvalues(wr, wi, model, zeroList, document, results);

  // Second-order results and the rest of the report.
  if (verbose) {
    std::vector<TChargeValues> alpha(static_cast<std::size_t>(N) + 1);
    for (int32_t i = 1; i <= N; ++i) alpha[i] = forms[i].alpha;
    // The input holds pointers to the tables and to the local alpha, which must therefore stay
    // alive until CalculateSecondOrder returns.
    TSecondOrderInput in;
    in.N = N;
    in.conc = &tables.conc;
    in.alpha = &alpha;
    in.mobility = &tables.mobility;
    in.cH = cH;
    in.cOH = cOH;
    in.uH = uH;
    in.uOH = uOH;
    in.kappa = kappa;
    CalculateSecondOrder(in, results);
  }
  return true;
}
