// The composition evaluator, the 100 x 100 scan and the document calculation against their
// earlier forms, kept below as the baseline: the same algorithms before the powers of x were
// shared and the idle constituents skipped in the charge balance, F kept at the bracket ends,
// ln Γ(1/2) taken once in erfc and ln(1 ± e^d) cut off below d = -40. Each benchmark first
// checks that both give the same bits. Run with
//   --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// for medians; arguments impl:0 are the baseline, impl:1 the product.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "../tests/analysis/evaluator_reference.h"
#include "../tests/engine/speed_documents.h"
#include "point_bits.h"
#include "analysis/species_tables.h"
#include "engine/calculate_document.h"
#include "engine/electropherogram.h"
#include "engine/equilibrium.h"
#include "engine/linear_theory.h"
#include "engine/settings.h"
#include "model/checked_access.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/work.h"

namespace baseline {

// ---- The equilibrium solve as it was (its report left out: evaluations never write one).

constexpr double kBracketWidth = 1e-13;
// Same unit as cH, which the pH formulas treat as mmol/L, so the search begins at about pH 0.7.
constexpr double kBracketStart = 200;
// Largest relative change of the activity coefficient of the highest charge between two passes
// that still counts as converged.
constexpr double kActivityLimit = 1e-5;
constexpr int kActivityPasses = 100;

// An added acid brings a negative ion and an added base a positive one, so the shift enters the
// charge sum with that sign; an unchanged solution gets 0.
double ChargeBalanceShift(int32_t type) {
  return type == solveAcidAdded ? -kShiftIon : (type == solveBaseAdded ? kShiftIon : 0.0);
}

// Net charge at hydrogen concentration x. Q/P is a constituent's concentration times its mean
// charge, which cannot fall as x grows when concentrations are not negative, so the sum rises with
// x and has a single root. x must be above 0 because of Kw / x.
double ChargeBalance(const TEquilibriumTables& t, double Kw, double s, double x) {
  double f = x - Kw / x + s;
  for (int32_t i = 1; i <= t.count; ++i)
    f += PolyEval(t.polys[i].Q, x) / PolyEval(t.polys[i].P, x);
  return f;
}

// Finds cH by bisection on the charge balance and then fills in the concentrations of the charged
// forms. It works from t.K, t.conc and state.Kw as they stand, so the activity loop can call it
// again after changing the constants.
void ElneutG(TEquilibriumTables& t, TEquilibriumState& state, int32_t type) {
  for (int32_t i = 1; i <= t.count; ++i) {
    const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
    const TChargeValues& K = t.K[i];
    TChargeValues& L = t.cumulative[i];
    L.Reset(zMin, zMax);
    L[0] = 1;
    for (int32_t z = -1; z >= zMin; --z) {
      // L[z] * x^z is the amount of form z relative to the neutral form. For anions it is the
      // product of the constants down to z: L[-3] = K[-3] * K[-2] * K[-1]. The multiplication
      // order fixes the rounding, which matters because results are compared bit by bit.
      double product = K[z];
      for (int32_t k = z + 1; k <= -1; ++k) product *= K[k];
      L[z] = product;
    }
    for (int32_t z = 1; z <= zMax; ++z) {
      // Cations use the reciprocal, since their constants describe the loss of a proton: L[2] = 1
      // / (K[1] * K[2]).
      double product = K[1];
      for (int32_t k = 2; k <= z; ++k) product *= K[k];
      // Raised before the division, so a zero or underflowed product does not become an infinite
      // coefficient.
      if (product == 0) RaiseNumberedError(-3, "Calculate>>ElneutG");
      L[z] = 1 / product;
    }

    const double c = t.conc[i];
    TPolyPair& pair = t.polys[i];
    pair.P.Reset(zMin, zMax);
    pair.Q.Reset(zMin, zMax);
    for (int32_t z = zMin; z <= zMax; ++z) {
      pair.P[z] = L[z];
      if (c != 0) pair.Q[z] = z * L[z];
    }
    // The concentration is applied after z * L[z] has been rounded; folding it into the line above
    // could change the last bit.
    if (c != 0)
      for (int32_t z = zMin; z <= zMax; ++z) pair.Q[z] = pair.Q[z] * c;
  }

  const double Kw = state.Kw;
  const double s = ChargeBalanceShift(type);
  const auto F = [&](double x) { return ChargeBalance(t, Kw, s, x); };

  double lo, hi;
  // Since F rises with x, its sign at 200 tells on which side the root lies. Halving or doubling
  // then leaves lo and hi a factor of 2 apart around it. A root at 0.3 halves 200 down to lo =
  // 0.1953125, with hi = 0.390625.
  if (F(kBracketStart) >= 0) {
    lo = kBracketStart;
    while (F(lo) > 0) lo = lo / 2;
    hi = 2 * lo;
  } else {
    hi = kBracketStart;
    while (F(hi) < 0) hi = 2 * hi;
    lo = hi / 2;
  }
  double fLo = F(lo);
  double mid = lo;
  // The width is relative to hi, so the accuracy is the same at low and high pH. Starting from a
  // relative width of 0.5, it takes about 43 halvings to get below the limit.
  while (std::fabs((hi - lo) / hi) > kBracketWidth) {
    mid = (lo + hi) / 2;
    const double fMid = F(mid);
    // Opposite signs at lo and mid put the root in the lower half. fLo has to move together with
    // lo, or the next sign test would use the wrong end.
    if (fLo * fMid < 0) {
      hi = mid;
    } else {
      lo = mid;
      fLo = fMid;
    }
  }
  const double cH = mid;
  state.cH = cH;
  state.cOH = Kw / cH;

  // Each charged form gets its share L[z] * cH^z / P of the total concentration. The neutral form
  // is not written here, and the sums over formConc skip it.
  for (int32_t i = 1; i <= t.count; ++i) {
    const double c = t.conc[i];
    const double P = PolyEval(t.polys[i].P, cH);
    const TChargeValues& L = t.cumulative[i];
    TChargeValues& form = t.formConc[i];
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) form[z] = L[z] * c * std::pow(cH, z) / P;
  }
}

// Half the sum of z² times concentration, over H+, OH-, any added ion and the charged forms. With
// 10 mmol/L each of a singly charged cation and anion, S is 20 and IS is 10, apart from the water
// ions.
void IonicStrength(const TEquilibriumTables& t, TEquilibriumState& state, int32_t type) {
  double S = state.cH + state.cOH;
  // Acid and base add the same amount, because the charge of the ion enters squared.
  if (type != solveUnchanged) S += kShiftIon;
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) S += (z * z) * t.formConc[i][z];

  // Constituent 1 is taken as the micelle former. When its charged forms reach the cmc, their sum
  // d is replaced by cmc free ions plus micelles of omega units with charge q. With d = 50, cmc =
  // 8, omega = 60 and q = 20, S changes by -50 + 8 + 400 * 42 / 60 = 238.
  TCalcSettings& settings = CalcSettings();
  if (settings.MicellarChargeInOnsFuoss() && settings.MicellarMode() && t.count >= 1) {
    double d = 0;
    for (int32_t z = t.chargeMin[1]; z <= t.chargeMax[1]; ++z)
      if (z != 0) d += t.formConc[1][z];
    const TMicellarParams& mic = settings.Micellar();
    if (d >= mic.cmc) {
      const double q = mic.onsFuossCharge;
      S = S - d + mic.cmc + q * q * (d - mic.cmc) / mic.omega;
    }
  }
  state.IS = S / 2;
}

// Computes gamma for charges 1 to n from the current ionic strength, then corrects the constants
// and Kw for the next solve. It returns the relative change of gamma[n], so n must be at least 1
// and gamma must still hold the previous pass on entry.
double ActivityCorrection(int n, std::vector<double>& gamma, TEquilibriumTables& t,
                          TEquilibriumState& state) {
  // The formula takes mol/L. IS = 10 gives I = 0.01 and log10 gamma[1] = -0.0443 + 0.001, so
  // gamma[1] is about 0.905.
  const double I = state.IS * 0.001;
  const double ln10 = std::log(10.0);
  const double before = gamma[static_cast<std::size_t>(n)];
  for (int k = 1; k <= n; ++k) {
    const double k2 = k * k;
    const double value = -0.50925 * k2 * std::sqrt(I) / (1 + 1.5 * std::sqrt(I)) + 0.1 * k2 * I;
    gamma[static_cast<std::size_t>(k)] = std::exp(ln10 * value);
  }
  const double after = gamma[static_cast<std::size_t>(n)];
  const double change = std::fabs((before - after) / after);

  // Corrections start from the saved K0, not from the last pass's K; otherwise they would pile up
  // with each pass.
  const std::vector<TChargeValues>& K0 = t.work.K0;
  const double g1 = gamma[1];
  for (int32_t i = 1; i <= t.count; ++i) {
    for (int32_t z = -1; z >= t.chargeMin[i]; --z) {
      const auto m = static_cast<std::size_t>(-z);
      // gamma[0] is 1, so the first acid constant becomes K0 / g1², about 1.22 * K0 at g1 = 0.905.
      // For a first base constant the factors below cancel and K stays at K0 up to rounding.
      t.K[i][z] = K0[i][z] * gamma[m - 1] / g1 / gamma[m];
    }
    for (int32_t z = 1; z <= t.chargeMax[i]; ++z) {
      const auto m = static_cast<std::size_t>(z);
      t.K[i][z] = K0[i][z] * gamma[m] / g1 / gamma[m - 1];
    }
  }
  state.Kw = kWaterProduct / g1 / g1;
  return change;
}

// The Onsager-Fuoss step was the same then as in the frozen evaluator of the equivalence test.
reference::TWork onsFuossWork;

// Returns 0 on success and 1 when the activity loop or the Onsager-Fuoss step fails. With the
// correction on, t.K is overwritten by corrected constants, so a caller must restore the constants
// and mobilities before solving the same tables again.
int EquilibriumIS(TEquilibriumTables& t, bool correction, TEquilibriumState& state,
                  int32_t type) {
  // Reset on each call, because a corrected solve leaves its own Kw in the state.
  state.Kw = kWaterProduct;
  state.uH = kMobilityH;
  state.uOH = kMobilityOH;
  TCalcSettings& settings = CalcSettings();
  if (settings.AlwaysClear()) settings.Report().Clear();

  if (!correction) {
    baseline::ElneutG(t, state, type);
    state.pH = 3 - std::log10(state.cH);
    baseline::IonicStrength(t, state, type);
    return 0;
  }

  TEquilibriumWork& w = t.work;
  // The uncorrected mobilities and constants are saved before the loop changes anything;
  // ActivityCorrection reads K0 in each pass.
  w.u0 = t.mobility;
  w.K0 = t.K;
  const int n = reference::LargestCharge(t);
  // Starting from 1 makes the first pass an ideal solution. Index 0 is never overwritten, so the
  // neutral form keeps a coefficient of 1.
  w.gamma.assign(static_cast<std::size_t>(n) + 1, 1.0);
  double change;
  int pass = 0;
  do {
    ++pass;
    baseline::ElneutG(t, state, type);
    baseline::IonicStrength(t, state, type);
    change = baseline::ActivityCorrection(n, w.gamma, t, state);
    // Tested before the convergence condition, so a 101st pass fails even if its change is small
    // enough; convergence has to come within 100 passes.
    if (pass > kActivityPasses) return 1;
  } while (change > kActivityLimit);

  // pH comes from the activity, not the concentration, and the 3 converts from mmol/L. With cH =
  // 0.1 and gamma[1] = 0.905 it is 4.04, against 4 without the correction.
  state.pH = -std::log(state.cH * w.gamma[1]) / std::log(10.0) + 3;
  if (reference::OnsFuoss(t, onsFuossWork, state) != 0) return 1;
  return 0;
}

// ---- The evaluator as it was, on the product's tables and linear model.

struct TEvaluator {
  // Sizes everything once from the document. Later documents passed to Evaluate must have the same
  // constituents and charges, as Refresh only rewrites values.
  explicit TEvaluator(const TZWData& doc) {
    tables.BuildSpeciesTables(doc);
    model.Reserve(tables);
    eigen.SetSize(tables.count, tables.count);
    wr = TVector(tables.count);
    wi = TVector(tables.count);
  }

  // Restores what the previous solve overwrote. The numbering q runs from 1 through the background
  // constituents and then the analytes, and has to match the order in which the tables were built.
  // Analytes get concentration 0, so they do not affect the charge balance.
  void Refresh(const TZWData& doc) {
    int32_t q = 0;
    const auto refresh = [&](const TConstituent& k, double c) {
      ++q;
      tables.conc[static_cast<std::size_t>(q)] = c;
      for (int32_t p = 0; p < k.FormCount(); ++p) {
        const int32_t z = k.ChargeAt(p);
        // The constant in mmol/L: pKa 4.75 gives 10^-1.75, about 0.0178.
        tables.K[q][z] = std::pow(10.0, 3 - k.pKa[static_cast<std::size_t>(p)]);
        tables.mobility[q][z] = k.u[static_cast<std::size_t>(p)];
      }
    };
    for (const TConstituentB& b : doc.bge.items) refresh(b, b.c);
    for (const TConstituentA& a : doc.analytes.items) refresh(a, 0.0);
  }

  int Evaluate(TZWData& doc) {
    Refresh(doc);
    TCalcResults& results = CalcSettings().Results();
    results.reportEquilibrium = false;
    // A failed solve returns before the document is written, so its pH, ionic strength and
    // conductivity keep their earlier values.
    if (baseline::EquilibriumIS(tables, doc.isCorrection, state, solveUnchanged) != 0) return 0;
    doc.pH = state.pH;
    doc.ionicStrength = state.IS;
    FormSpecies(tables, state, model);
    doc.conductivity = kFaraday * model.kappa * 1e-9;
    if (tables.count == 0) return 1;
    FormSystemMatrix(tables, state, model);
    // The eigenvalue routine works in place, so it gets a copy and model.M stays intact for the
    // next step.
    eigen = model.M;
    eigen.EigenvaluesInPlace(wr, wi, true);
    // Element 0 is skipped because the index table counts from 1. The table needs at least that
    // element, or size() - 1 would wrap around.
    const std::span<const int32_t> analytes(tables.zeroIndex.data() + 1,
                                            tables.zeroIndex.size() - 1);
    WriteSystemEigenvalues(wr, wi, model, analytes, doc, results);
    return 1;
  }

  TSpeciesTables tables;
  TEquilibriumState state;
  TLinearModel model;
  TMatrix eigen;
  TVector wr, wi;
};

// ---- The synthesis as it was.

double Erfc(double x) {
  // A NaN would fail the x < 0 test and go into GammaQ, so it is returned first.
  if (std::isnan(x)) return x;
  return x < 0 ? 1 + GammaP(0.5, x * x) : GammaQ(0.5, x * x);
}

constexpr double kConductivityLimit = 5000;
constexpr double kIndirectUVLimit = 100;
constexpr double kDispersionLimit = 200;
constexpr double kDispersionFactor = 5e-6;
constexpr double kInitialWidth = 0.002;
constexpr double kHvlDiffusion = 2e-9;
constexpr double kDispersionWeight = 40;
constexpr double kPlugLength = 0.001;
constexpr double kFlatThreshold = 1e-5;
// erfc drops below the normal double range a little above 26, where its logarithm can no longer be
// taken; switching at 25 stays ahead of that.
constexpr double kAsymptoticErfc = 25;
constexpr double kNoSignalExponent = 693.72;

double Sgn(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// Logarithm of the large-argument series of erfc. The series 1 - 1/(2u²) + 3/(4u⁴) gives, once its
// logarithm is expanded, the terms -1/(2u²) and (3/4 - 1/8)/u⁴ = 0.625/u⁴. Only for large positive
// u.
double LnErfcAsymptotic(double u) {
  const double u2 = u * u;
  return -u2 - std::log(u) - 0.5 * std::log(std::numbers::pi) - 1 / (2 * u2) + 0.625 / (u2 * u2);
}

double LnErfc(double z) { return z > kAsymptoticErfc ? LnErfcAsymptotic(z) : std::log(Erfc(z)); }

// ln(e^p + e^q) with the larger exponent taken out, so that neither exponential overflows: for
// 1000 and 998 it is 1000 + ln(1 + e^-2) = 1000.127.
double LnSumExp(double p, double q) {
  const double hi = std::max(p, q), lo = std::min(p, q);
  return hi + std::log(1 + std::exp(lo - hi));
}

// Names not listed here, the empty one included, count as 1. AddAnalytePeak multiplies by 0.1,
// giving amounts 0.1, 0.5, 2.5 and 12.5.
double AmountFactor(const std::string& amount) {
  if (amount == "M") return 5;
  if (amount == "L") return 25;
  if (amount == "XL") return 125;
  return 1;
}

// Caps the magnitude and keeps the sign: with A = 2.5 and limit 5000, -3000 gives -5000 and 1000
// gives 2500.
double LimitedAmplitude(double value, double A, double limit) {
  return std::fabs(value) * A >= limit ? Sgn(value) * limit : value * A;
}

double GridTime(int64_t j) { return static_cast<double>(j) * kTraceStep; }

int32_t FirstGridPointAtOrAfter(double t) {
  // Written as a negation so that NaN also yields -1, as do times beyond the trace, such as the
  // DBL_MAX used for a zone that does not move.
  if (!(t <= GridTime(kTracePoints - 1))) return -1;
  if (t <= 0) return 0;
  auto j = static_cast<int64_t>(std::ceil(t / kTraceStep));
  // The division by the step can round to a neighbouring index, so the loops below settle j
  // against GridTime itself. The upward loop ends because t is at most the last grid time.
  j = std::clamp<int64_t>(j, 0, kTracePoints - 1);
  while (j > 0 && GridTime(j - 1) >= t) --j;
  while (GridTime(j) < t) ++j;
  return static_cast<int32_t>(j);
}

// Three-term rational approximation of erf, accurate to a few 1e-5. It is computed for |x| and
// mirrored, since erf is odd.
double ErfApprox(double x) {
  constexpr double p = 0.47047, a1 = 0.3480242, a2 = -0.0958798, a3 = 0.7478556;
  const double tau = 1 / (1 + p * std::fabs(x));
  const double value = 1 - (a1 * tau + a2 * tau * tau + a3 * tau * tau * tau) * std::exp(-x * x);
  return x < 0 ? -value : value;
}

double Hvl(double x, double area, double centre, double sigma, double d) {
  // These three values appear in divisors below.
  if (centre == 0 || sigma == 0 || d == 0) return 0;
  const double gauss = area * sigma / (centre * d * std::sqrt(2 * std::numbers::pi)) *
                       std::exp(-(x - centre) * (x - centre) / (2 * sigma * sigma));
  return gauss / (1 / (std::exp(centre * d / (sigma * sigma)) - 1) +
                  0.5 * (1 + ErfApprox((x - centre) / (std::numbers::sqrt2 * sigma))));
}

// Signal at position x and time t of a plug of length L that started centred on 0. The erfc terms
// are combined as logarithms, since each can underflow or overflow although the final ratio is
// moderate.
double HvlR(double x, double t, double amount, double D, double v, double a, double plugLength) {
  const double L = plugLength;
  if (t == 0 || amount == 0 || D == 0 || L == 0) return 0;
  const double s = std::sqrt(2 * D * t);
  if (s == 0) return 0;
  const auto zeta = [s](double y) { return y / (std::numbers::sqrt2 * s); };
  double u1 = zeta(x - (v + a) * t + L / 2), u2 = zeta(x - (v + a) * t - L / 2);
  if (u1 == u2) return 0;
  // For two negative arguments both erfc values are close to 2 and their difference loses its
  // digits. Since erfc(-u) = 2 - erfc(u), negating and swapping gives the same difference from
  // small values: -5 and -6 become 6 and 5, so u1 remains the larger.
  if (u1 < 0 && u2 < 0) {
    const double w = u1;
    u1 = -u2;
    u2 = -w;
  }
  double E;
  // Here erfc itself is close to underflow, so the logarithm of the difference is formed from the
  // two logarithms, with the larger one factored out.
  if (u1 > kAsymptoticErfc && u2 > kAsymptoticErfc) {
    const double l1 = LnErfcAsymptotic(u1), l2 = LnErfcAsymptotic(u2);
    const double hi = std::max(l1, l2), lo = std::min(l1, l2);
    E = hi + std::log(1 - std::exp(lo - hi)) - std::log(2.0);
  } else {
    E = std::log(0.5 * (Erfc(u2) - Erfc(u1)));
  }
  const double P = -a * L / (2 * D);
  const double c = x - v * t - a * t / 2;
  const double z1 = zeta(x - v * t + L / 2), z2 = -zeta(x - v * t - L / 2);
  const double B1 = -P / 2 - (P / L) * c + LnErfc(z1);
  const double B2 = P / 2 - (P / L) * c + LnErfc(z2);
  const double F = LnSumExp(B1, B2);
  const double V = F - std::log(2.0) - E;
  // Cuts off while exp(V) is still finite; the result would be negligible anyway.
  if (V >= kNoSignalExponent) return 0;
  return amount / (1 + std::exp(V));
}

// Adds one analyte's peak to the shared signal and sets its tMax in seconds. tMax is first the
// plain migration time, and stays so if the analyte does not reach the detector within the trace.
void AddAnalytePeak(const TZWData& d, TConstituentA& a, double vEOF, bool useHvlR,
                    bool hasDiffusion, double diffusion, std::vector<double>& signal) {
  const double Ltot = d.totalLength / 100, Ldet = d.detectorLength / 100;
  // Mobility times field, in m/s. uEff = 30, 20000 V and 0.5 m give 0.0012 m/s, so a detector at
  // 0.4 m is reached after 333 s.
  const double vEp = a.uEff * 1e-9 * d.voltage / Ltot;
  const double v = vEOF + vEp;
  const double tm = v == 0 ? DBL_MAX : Ldet / v;
  a.tMax = tm;
  if (!(tm > 0 && tm < kTraceSpan)) return;
  if (useHvlR && !hasDiffusion) return;

  const double A = 0.1 * AmountFactor(a.amount);
  double amplitude;
  if (d.displaySignal == TZWData::signalConductivity)
    amplitude = LimitedAmplitude(a.condSignal, A, kConductivityLimit);
  else if (d.displaySignal == TZWData::signalDirectUV)
    amplitude = A;
  else
    amplitude = LimitedAmplitude(At(a.uv, d.displaySignal - TZWData::signalIndirectUV), A,
                                 kIndirectUVLimit);

  const double e = -2 * a.emd * A * 0.001 / d.conductivity;
  const double dispersionVelocity = -e * vEp;
  const double q =
      std::fabs(a.emd) * A >= kDispersionLimit ? Sgn(a.emd) * kDispersionLimit : a.emd * A;
  const double dHvl = -Sgn(v * vEp) * kDispersionFactor * q;

  // The peak is evaluated only from tm / 1.5 to 1.5 * tm, e.g. 200 to 450 s for tm = 300. The end
  // may lie past the trace; those points still take part in the search for the maximum but are not
  // stored.
  const auto first = static_cast<int64_t>(tm / 1.5 / kTraceStep);
  const auto last = static_cast<int64_t>(1.5 * tm / kTraceStep);
  double prev = DBL_MIN;
  for (int64_t j = first; j < last; ++j) {
    const double t = GridTime(j);
    double y;
    if (useHvlR) {
      // The amount A shapes the peak; the factor amplitude / A then rescales its height to the
      // chosen detector signal.
      y = HvlR(Ldet, t, A, diffusion, v, dispersionVelocity, kPlugLength) * amplitude / A;
    } else {
      const double sigma = std::sqrt(kInitialWidth * kInitialWidth + 2 * kHvlDiffusion * t +
                                     kDispersionWeight * dHvl * dHvl);
      y = Hvl(Ldet, amplitude, v * t, sigma, dHvl);
    }
    // tMax follows the curve while it moves away from the baseline, so for a single peak it ends
    // on the grid point of the extremum. For negative amplitudes the comparison is reversed.
    if ((amplitude > 0 && y > prev) || (amplitude < 0 && y < prev)) a.tMax = t;
    if (j < kTracePoints) signal[static_cast<std::size_t>(j)] += y;
    prev = y;
  }
}

int SimulateElectropherogram(TZWData& document) {
  TZWData& d = document;
  TCalcSettings& settings = CalcSettings();
  const double Ltot = d.totalLength / 100, Ldet = d.detectorLength / 100;
  const double vEOF = d.eofMode != TZWData::eofNone ? d.eofMobility * 1e-9 * d.voltage / Ltot : 0.0;
  const int32_t nBGE = d.bge.Count(), nAnalytes = d.analytes.Count();
  std::vector<double> signal(kTracePoints, 0.0);

  const bool useHvlR = settings.UseHvlR();
  const TMatrix& diffusion = settings.Results().diffusionMatrix;
  const int64_t needed = int64_t{nBGE} + nAnalytes;
  // The matrix comes from the results in the settings, so it may be too small for this document;
  // the size check prevents reading outside it.
  const bool haveDiffusion = diffusion.nrows >= needed && diffusion.ncols >= needed;
  for (int32_t i = 0; i < nAnalytes; ++i) {
    // The matrix counts from 1 with the background first: with 3 background constituents, the
    // first analyte is row 4.
    const int32_t k = nBGE + i + 1;
    const double D = useHvlR && haveDiffusion ? diffusion[k][k] * 1e-9 : 0.0;
    AddAnalytePeak(d, d.analytes[i], vEOF, useHvlR, haveDiffusion, D, signal);
  }

  std::vector<int32_t> strokes;
  strokes.reserve(static_cast<std::size_t>(nBGE));
  for (int32_t k = 0; k < nBGE; ++k) {
    const double vk = At(d.eigenmobilities, k) * 1e-9 * d.voltage / Ltot + vEOF;
    const double tk = vk == 0 ? DBL_MAX : Ldet / vk;
    double& time = At(d.eigenpeakTimes, k);
    time = tk;
    const int32_t m = FirstGridPointAtOrAfter(tk);
    if (m < 0) continue;
    strokes.push_back(m);
    // A stroke inside the trace takes the time of its grid point; the others keep the computed
    // time.
    time = GridTime(m);
  }
  // The two passes below walk the strokes with one advancing index, which works only in ascending
  // order.
  std::sort(strokes.begin(), strokes.end());

  const auto flat = [&signal](int32_t j) {
    return std::fabs(signal[static_cast<std::size_t>(j)]) < kFlatThreshold;
  };
  const auto kept = [&](int32_t j, bool stroked) {
    // A point is dropped only if it and both neighbours are flat, so the foot of each peak stays.
    // The end points are tested first, which keeps j - 1 and j + 1 within the signal.
    return j == 0 || j == kTracePoints - 1 || stroked || !(flat(j - 1) && flat(j) && flat(j + 1));
  };
  // Counts exactly what the second pass appends, three points per stroke plus the kept grid
  // points, so both passes must use the same rule.
  std::size_t count = 3 * strokes.size();
  for (int32_t j = 0, s = 0; j < kTracePoints; ++j) {
    const bool stroked = s < Length(strokes) && strokes[static_cast<std::size_t>(s)] == j;
    while (s < Length(strokes) && strokes[static_cast<std::size_t>(s)] == j) ++s;
    if (kept(j, stroked)) ++count;
  }

  std::vector<TXY>& points = d.electropherogram.points;
  points.clear();
  points.reserve(count);
  for (int32_t j = 0, s = 0; j < kTracePoints; ++j) {
    const double x = GridTime(j) / 60;
    const double y = signal[static_cast<std::size_t>(j)];
    const bool stroked = s < Length(strokes) && strokes[static_cast<std::size_t>(s)] == j;
    if (kept(j, stroked)) points.push_back({x, y});
    // Draws a vertical line from 1 to -1 and returns to the signal. Eigenpeaks that share a grid
    // point each add their own three points.
    for (; s < Length(strokes) && strokes[static_cast<std::size_t>(s)] == j; ++s) {
      points.push_back({x, 1.0});
      points.push_back({x, -1.0});
      points.push_back({x, y});
    }
  }
  // Converted last, because the grid search and the peak code work in seconds.
  for (TConstituentA& a : d.analytes.items) a.tMax /= 60;
  for (double& t : d.eigenpeakTimes) t /= 60;
  return 1;
}

// The whole calculation as it was in all that the synthesis takes: the linear theory is the
// product's, so this baseline is, if anything, faster than the old calculation.
int CalculateDocument(TZWData& document) {
  // Runs first because the synthesis needs the mobilities and signals it computes; without them
  // there is no trace.
  if (CalculateDocumentResults(document, false) != 1) return 0;
  return baseline::SimulateElectropherogram(document);
}

}  // namespace baseline

namespace {

namespace sd = speed_documents;

// bge: 2 (two constituents, 3 analytes), 6 (six, 10 analytes) or 3 (the scan BGE, 3 analytes).
TZWData Document(int64_t bge, bool correction) {
  if (bge == 2) return sd::TwoConstituentBGE(correction);
  if (bge == 6) return sd::SixConstituentBGE(correction);
  return sd::ScanBGE(correction);
}

void EvaluateArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bge", "correction", "impl"});
  // impl varies fastest, so the baseline and product of each case are registered next to each
  // other, 12 runs in all.
  for (int64_t bge : {2, 6, 3})
    for (int64_t correction : {0, 1})
      for (int64_t impl : {0, 1}) b->Args({bge, correction, impl});
}

// One scan point: the tables built once, then one evaluation per iteration.
void BM_Evaluate(benchmark::State& state) {
  TZWData doc = Document(state.range(0), state.range(1) != 0);
  const bool product = state.range(2) != 0;
  // The baseline writes into its own copy, so the comparison cannot see one document holding the
  // results of both.
  TZWData other = doc;
  baseline::TEvaluator old(doc);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  old.Evaluate(other);
  const TPointBits before = BitsOf(other);
  tables.EvaluateComposition(doc, false);
  if (!SameBits(before, BitsOf(doc))) state.SkipWithError("the evaluations differ in a bit");
  for (auto _ : state)
    benchmark::DoNotOptimize(product ? tables.EvaluateComposition(doc, false) : old.Evaluate(doc));
}
BENCHMARK(BM_Evaluate)->Apply(EvaluateArguments)->Unit(benchmark::kMicrosecond);

// A 100 x 100 scan of the 3-constituent BGE with correction and 3 analytes, the whole grid per
// iteration.
void BM_Scan100x100(benchmark::State& state) {
  constexpr int n = 100;
  const bool product = state.range(0) != 0;
  TZWData doc = sd::ScanBGE(true);
  baseline::TEvaluator old(doc);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  // Steps of 33 visit 0, 33, 66 and 99, so the check covers 16 points including the corners of the
  // grid.
  for (int i = 0; i < n; i += 33)
    for (int j = 0; j < n; j += 33) {
      TZWData other = doc;
      sd::SetScanPoint(doc, i, j, n);
      sd::SetScanPoint(other, i, j, n);
      old.Evaluate(other);
      const TPointBits before = BitsOf(other);
      tables.EvaluateComposition(doc, false);
      if (!SameBits(before, BitsOf(doc))) state.SkipWithError("the scans differ in a bit");
    }
  for (auto _ : state) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        sd::SetScanPoint(doc, i, j, n);
        benchmark::DoNotOptimize(product ? tables.EvaluateComposition(doc, false)
                                         : old.Evaluate(doc));
      }
  }
}
BENCHMARK(BM_Scan100x100)->ArgName("impl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

bool SameTrace(const TZWData& a, const TZWData& b) {
  const auto& p = a.electropherogram.points;
  const auto& q = b.electropherogram.points;
  if (p.size() != q.size()) return false;
  for (std::size_t k = 0; k < p.size(); ++k)
    if (!SameBits(p[k].x, q[k].x) || !SameBits(p[k].y, q[k].y)) return false;
  // Indexes b by the analyte count of a, so both must stem from the same document.
  for (std::size_t k = 0; k < a.analytes.items.size(); ++k)
    if (!SameBits(a.analytes.items[k].tMax, b.analytes.items[k].tMax)) return false;
  return SameBits(a.eigenpeakTimes, b.eigenpeakTimes);
}

// The whole calculation of the 6 + 10 document with the synthesis, with the correction.
void BM_CalculateDocumentSixTen(benchmark::State& state) {
  const bool product = state.range(0) != 0;
  const TZWData doc = sd::SixConstituentBGE(true);
  TZWData a = doc, b = doc;
  baseline::CalculateDocument(a);
  CalculateDocument(b, false);
  if (!SameTrace(a, b)) state.SkipWithError("the traces differ in a bit");
  for (auto _ : state) {
    // The calculation writes into its document, so each iteration starts from a fresh copy. The
    // copying is timed, equally for both variants.
    TZWData copy = doc;
    benchmark::DoNotOptimize(product ? CalculateDocument(copy, false)
                                     : baseline::CalculateDocument(copy));
  }
}
BENCHMARK(BM_CalculateDocumentSixTen)
    ->ArgName("impl")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
