/*
 * Finds the cH at which a mixture is electrically neutral, corrects the mobilities for ionic
 * strength and derives the eigenvalues of the system matrix. Control runs from
 * TEvaluator::Evaluate through EquilibriumIS, FormSpecies and FormSystemMatrix, each step reading
 * what the one before left in the shared tables, state and model. The solve overwrites
 * concentrations of forms and mobilities in those tables, so they are refreshed from the document
 * before each evaluation. Concentrations are in mM, which is why 3 appears beside each pH and pKa
 * and 0.001 in the Onsager-Fuoss step. TWork only carries scratch buffers between calls.
 */
#pragma once
// The composition evaluator as it stood before the charge balance was decided by its sign first,
// the powers of cH were shared in the form step and the system matrix, and the Onsager-Fuoss
// sums left out the ions without concentration: a frozen copy, kept so that a test and a
// benchmark can compare the product with it bit for bit. The ionic strength and the activity
// pass, which did not change, are the product's. Evaluations write no report, so none is kept.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "analysis/species_tables.h"
#include "engine/equilibrium.h"
#include "engine/linear_theory.h"
#include "engine/settings.h"
#include "model/document.h"
#include "numerics/errors.h"

namespace reference {

// Relative to the upper end of the bracket, so the precision of cH is the same at pH 2 and pH 12.
constexpr double kBracketWidth = 1e-13;
constexpr double kBracketStart = 200;
constexpr double kActivityLimit = 1e-5;
constexpr int kActivityPasses = 100;

// The scratch of one solve: the charge balance's prepared terms and the Onsager-Fuoss arrays.
struct TWork {
  // `power` is an index into TWork::powers, that is the charge minus powerLow, not the exponent
  // itself.
  struct TTerm {
    int32_t power;
    double coefficient;
  };
  // Half-open ranges in `terms`: Q occupies qBegin..pBegin and P occupies pBegin..end, so pBegin
  // also closes Q.
  struct TContributor {
    int32_t qBegin, pBegin, end;
  };
  // Exponent held by powers[0], never above 0. With charges -2..+1 it is -2, and x^0 sits at index
  // 2.
  int32_t powerLow = 0;
  std::vector<double> powers;
  std::vector<int32_t> neededPowers;
  std::vector<TTerm> terms;
  std::vector<TContributor> contributors;
  std::vector<int32_t> z;
  // The ion arrays count from 1 and leave entry 0 unused; H is a dense square matrix stored by
  // rows from 0.
  std::vector<double> lambda0, conc, L, omega, mu, r, rNext, s, H;
};

inline double ChargeBalanceShift(int32_t type) {
  return type == solveAcidAdded ? -kShiftIon : (type == solveBaseAdded ? kShiftIon : 0.0);
}

// Each Q/P is a constituent's concentration times its mean charge at cH = x, so the sum with H+,
// OH- and the shift is the net charge. This form takes any x, while the prepared one needs a
// positive finite x.
inline double ChargeBalance(const TEquilibriumTables& t, double Kw, double s, double x) {
  double f = x - Kw / x + s;
  for (int32_t i = 1; i <= t.count; ++i)
    f += PolyEval(t.polys[i].Q, x) / PolyEval(t.polys[i].P, x);
  return f;
}

// Flattens the polynomials into one list of present terms, so that a trial x costs few calls of
// pow. The coefficients are copied: run it again whenever the polynomials change.
inline void PrepareChargeBalance(const TEquilibriumTables& t, TWork& w) {
  int32_t low = 0, high = 0;
  // Starting both limits at 0 keeps x^0 inside the range even when there are no constituents.
  for (int32_t i = 1; i <= t.count; ++i) {
    low = std::min(low, t.chargeMin[i]);
    high = std::max(high, t.chargeMax[i]);
  }
  w.powerLow = low;
  // Until the end of this function a nonzero entry is only a mark that some term uses that power.
  w.powers.assign(static_cast<std::size_t>(high - low) + 1, 0.0);
  w.terms.clear();
  w.contributors.clear();
  w.neededPowers.clear();
  for (int32_t i = 1; i <= t.count; ++i) {
    const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
    const TPolyPair& pair = t.polys[i];
    // A constituent may be dropped if its Q has no terms and its P is certain to be positive: it
    // would add 0/P = 0 at any positive finite x. The test on p also rejects infinite and NaN
    // coefficients, which could turn that 0 into NaN.
    bool idle = pair.P.Has(0) && pair.P[0] == 1;
    for (int32_t z = zMin; idle && z <= zMax; ++z) {
      const double p = pair.P[z];
      idle = PolyTermAbsent(pair.Q[z]) && (PolyTermAbsent(p) || (p > 0 && p < HUGE_VAL));
    }
    if (idle) continue;
    TWork::TContributor k;
    const auto addTerms = [&](const TChargeValues& a) {
      for (int32_t z = zMin; z <= zMax; ++z) {
        if (PolyTermAbsent(a[z])) continue;
        const int32_t power = z - w.powerLow;
        w.terms.push_back({power, a[z]});
        w.powers[static_cast<std::size_t>(power)] = 1;
      }
    };
    k.qBegin = static_cast<int32_t>(w.terms.size());
    addTerms(pair.Q);
    k.pBegin = static_cast<int32_t>(w.terms.size());
    addTerms(pair.P);
    k.end = static_cast<int32_t>(w.terms.size());
    w.contributors.push_back(k);
  }
  // x^0 is constant and x^1 is x itself, so neither needs pow and both stay out of neededPowers.
  const int32_t zero = -w.powerLow, one = 1 - w.powerLow;
  for (int32_t p = 0; p < static_cast<int32_t>(w.powers.size()); ++p)
    if (w.powers[static_cast<std::size_t>(p)] != 0 && p != zero && p != one)
      w.neededPowers.push_back(p);
  // Set whether marked or not, because SetPowers never writes this entry.
  w.powers[static_cast<std::size_t>(zero)] = 1;
}

inline void SetPowers(TWork& w, double x) {
  double* powers = w.powers.data();
  for (const int32_t p : w.neededPowers) powers[p] = std::pow(x, p + w.powerLow);
  // With no positive charge the range ends at x^0 and there is no entry for x^1, hence the bound.
  if (1 - w.powerLow < static_cast<int32_t>(w.powers.size())) powers[1 - w.powerLow] = x;
}

inline double PreparedChargeBalance(const TEquilibriumTables& t, TWork& w, double Kw, double s,
                                    double x) {
  // Leaving out absent terms and idle constituents is justified only for positive finite x; zero,
  // negative, infinite and NaN arguments take the full sum.
  if (!(x > 0 && x < HUGE_VAL)) return ChargeBalance(t, Kw, s, x);
  SetPowers(w, x);
  const double* powers = w.powers.data();
  const TWork::TTerm* terms = w.terms.data();
  double f = x - Kw / x + s;
  // Constituents are added in table order, since another order could round differently in the last
  // bits.
  for (const TWork::TContributor& k : w.contributors) {
    double Q = 0, P = 0;
    for (int32_t j = k.qBegin; j < k.pBegin; ++j)
      Q += terms[j].coefficient * powers[terms[j].power];
    for (int32_t j = k.pBegin; j < k.end; ++j)
      P += terms[j].coefficient * powers[terms[j].power];
    f += Q / P;
  }
  return f;
}

// Solves the charge balance for cH at the current constants and concentrations, then fills the
// concentrations of the charged forms. It reads t.K, so it has to run again after each change of
// the constants.
inline void ElneutG(TEquilibriumTables& t, TWork& w, TEquilibriumState& state, int32_t type) {
  for (int32_t i = 1; i <= t.count; ++i) {
    const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
    const TChargeValues& K = t.K[i];
    TChargeValues& L = t.cumulative[i];
    L.Reset(zMin, zMax);
    L[0] = 1;
    // For negative charges the constants multiply outward to -1: L[-2] = K[-2] * K[-1].
    for (int32_t z = -1; z >= zMin; --z) {
      double product = K[z];
      for (int32_t k = z + 1; k <= -1; ++k) product *= K[k];
      L[z] = product;
    }
    // For positive charges the product is inverted: L[2] = 1 / (K[1] * K[2]). A product that is
    // zero, also by underflow, raises an error before the division.
    for (int32_t z = 1; z <= zMax; ++z) {
      double product = K[1];
      for (int32_t k = 2; k <= z; ++k) product *= K[k];
      if (product == 0) RaiseNumberedError(-3, "Calculate>>ElneutG");
      L[z] = 1 / product;
    }
    const double c = t.conc[i];
    TPolyPair& pair = t.polys[i];
    pair.P.Reset(zMin, zMax);
    pair.Q.Reset(zMin, zMax);
    for (int32_t z = zMin; z <= zMax; ++z) {
      pair.P[z] = L[z];
      // Q is built as (z * L) * c in two steps; regrouping the factors could change the rounding.
      // At c = 0 it stays as Reset left it, which lets PrepareChargeBalance drop the constituent.
      if (c != 0) pair.Q[z] = z * L[z];
    }
    if (c != 0)
      for (int32_t z = zMin; z <= zMax; ++z) pair.Q[z] = pair.Q[z] * c;
  }

  const double Kw = state.Kw;
  const double s = ChargeBalanceShift(type);
  // Has to follow the loop above, as it copies the coefficients just written, and precede the
  // first call of F.
  PrepareChargeBalance(t, w);
  const auto F = [&](double x) { return PreparedChargeBalance(t, w, Kw, s, x); };

  double lo, hi, fLo;
  const double fStart = F(kBracketStart);
  if (fStart >= 0) {
    lo = kBracketStart;
    fLo = fStart;
    // Halve until the balance is no longer positive. If F(100) > 0 and F(50) < 0, the bracket
    // becomes 50..100.
    while (fLo > 0) {
      lo = lo / 2;
      fLo = F(lo);
    }
    hi = 2 * lo;
  } else {
    hi = kBracketStart;
    double fHi = fStart, previous = 0, fPrevious = 0;
    while (fHi < 0) {
      previous = hi;
      fPrevious = fHi;
      hi = 2 * hi;
      fHi = F(hi);
    }
    lo = hi / 2;
    // After doubling, lo is normally the previous point and its value is reused. A NaN fStart also
    // lands in this branch, since it fails both comparisons: nothing is doubled, previous stays 0
    // and F is evaluated at lo = 100.
    fLo = lo == previous ? fPrevious : F(lo);
  }
  double mid = lo;
  // The bracket starts with hi = 2 * lo, a relative width of 0.5, so reaching the limit takes a
  // little over 40 halvings.
  while (std::fabs((hi - lo) / hi) > kBracketWidth) {
    mid = (lo + hi) / 2;
    const double fMid = F(mid);
    // A sign change between lo and mid puts the root in the lower half; otherwise lo moves up and
    // its value moves with it.
    if (fLo * fMid < 0) {
      hi = mid;
    } else {
      lo = mid;
      fLo = fMid;
    }
  }
  // The result is the last midpoint evaluated, not the middle of the final bracket.
  const double cH = mid;
  state.cH = cH;
  state.cOH = Kw / cH;

  const bool shared = cH > 0 && cH < HUGE_VAL;
  if (shared) {
    // The search computed only the powers its terms use. The form step reads the power of every
    // charge, those of dropped constituents included, so all but x^0 and x^1 are now requested.
    w.neededPowers.clear();
    for (int32_t p = 0; p < static_cast<int32_t>(w.powers.size()); ++p)
      if (p + w.powerLow != 0 && p + w.powerLow != 1) w.neededPowers.push_back(p);
    SetPowers(w, cH);
  }
  const auto power = [&](int32_t z) {
    return shared ? w.powers[static_cast<std::size_t>(z - w.powerLow)] : std::pow(cH, z);
  };
  for (int32_t i = 1; i <= t.count; ++i) {
    const double c = t.conc[i];
    const TChargeValues& Pi = t.polys[i].P;
    double P = 0;
    if (shared) {
      for (int32_t z = Pi.Min(); z <= Pi.Max(); ++z)
        if (!PolyTermAbsent(Pi[z])) P += Pi[z] * power(z);
    } else {
      P = PolyEval(Pi, cH);
    }
    const TChargeValues& L = t.cumulative[i];
    TChargeValues& form = t.formConc[i];
    // Each form gets its share L * x^z / P of the total c. The neutral form is not written here.
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) form[z] = L[z] * c * power(z) / P;
  }
}

// Counts H+ and OH- plus the charged forms. Each range includes 0, so its width is the number of
// charged forms: -2..+1 gives 3.
inline int32_t IonCount(const TEquilibriumTables& t) {
  int32_t ions = 2;
  for (int32_t i = 1; i <= t.count; ++i) ions += t.chargeMax[i] - t.chargeMin[i];
  return ions;
}

// Replaces the limiting mobilities in t.work.u0 by values at the present ionic strength, written
// to t.mobility and the state. Needs formConc, cH and cOH from the solve. Returns 1, with no
// mobility changed, if there are no ions to sum.
inline int OnsFuoss(TEquilibriumTables& t, TWork& w, TEquilibriumState& state) {
  TCalcSettings& settings = CalcSettings();
  const double F = kFaraday;
  const double e = 4.806567e-10, kB = 1.380662e-16, NA = 6.022142e23;
  const double eps = 78.3043, T = 298.15, eta = 0.00896331, pi = 3.14159265;

  const int32_t ions = IonCount(t);
  const auto size = static_cast<std::size_t>(ions) + 1;
  w.z.assign(size, 0);
  for (std::vector<double>* v : {&w.lambda0, &w.conc, &w.L, &w.omega, &w.mu, &w.r, &w.rNext, &w.s})
    v->assign(size, 0.0);
  w.H.assign(static_cast<std::size_t>(ions) * static_cast<std::size_t>(ions), 0.0);

  // Ions are numbered by constituent, then by rising charge without 0, with H+ and OH- last. The
  // loop that writes the mobilities back counts in the same order.
  int32_t j = 0;
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z) {
      if (z == 0) continue;
      ++j;
      w.z[j] = z;
      w.lambda0[j] = t.work.u0[i][z] * F * 1e-5;
      w.conc[j] = 0.001 * t.formConc[i][z];
    }
  const int32_t jH = ++j, jOH = ++j;
  w.z[jH] = 1;
  w.lambda0[jH] = kMobilityH * F * 1e-5;
  w.conc[jH] = 0.001 * state.cH;
  w.z[jOH] = -1;
  w.lambda0[jOH] = kMobilityOH * F * 1e-5;
  w.conc[jOH] = 0.001 * state.cOH;

  // P sums z^2 * c, which is twice the ionic strength; that is why P / 2 stands under the root
  // further down.
  double P = 0;
  for (j = 1; j <= ions; ++j) {
    const int32_t zj = w.z[j];
    w.L[j] = (zj * zj) * w.conc[j];
    P += w.L[j];
    w.omega[j] = 300 * w.lambda0[j] / (F * e * std::abs(zj));
  }
  // Above the cmc, ion 1 counts as free ions at the cmc plus micelles holding the rest. With 50 mM
  // and a cmc of 10 mM, Q = 0.01 and the excess is 0.04. P is adjusted by taking out the old L[1]
  // and adding the new one.
  if (settings.MicellarChargeInOnsFuoss() && settings.MicellarMode()) {
    const TMicellarParams& mic = settings.Micellar();
    if (w.conc[1] >= 0.001 * mic.cmc) {
      const double Q = 0.001 * mic.cmc, q = mic.onsFuossCharge;
      const int32_t z1 = w.z[1];
      P = P - w.L[1];
      w.L[1] = Q * (z1 * z1) + q * q * (w.conc[1] - Q) / mic.omega;
      P = P + w.L[1];
    }
  }
  // Must come before the division by P below.
  if (P == 0) return 1;

  double chargeSum = 0, weightSum = 0;
  for (j = 1; j <= ions; ++j) {
    w.mu[j] = w.L[j] / P;
    chargeSum += w.z[j] * w.mu[j];
    weightSum += std::fabs(w.z[j] / w.lambda0[j]) * w.mu[j];
  }
  const double R = chargeSum / weightSum;
  for (j = 1; j <= ions; ++j) w.r[j] = w.z[j] - std::fabs(w.z[j] / w.lambda0[j]) * R;

  const auto H = [&](int32_t k, int32_t l) -> double& {
    return w.H[static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(ions) +
               static_cast<std::size_t>(l - 1)];
  };
  for (int32_t k = 1; k <= ions; ++k) {
    double diagonal = 0;
    for (int32_t l = 1; l <= ions; ++l)
      diagonal += w.mu[l] * w.omega[l] / (w.omega[l] + w.omega[k]);
    for (j = 1; j <= ions; ++j)
      H(k, j) = (k == j ? diagonal : 0.0) + w.mu[j] * w.omega[j] / (w.omega[j] + w.omega[k]);
  }
  // The correction is a truncated series: s sums C[m] * r(m), where r(m) = (2H - I) r(m-1) and
  // r(0) is the vector above.
  static constexpr double C[6] = {0.2929, -0.3536, 0.0884, -0.0442, 0.0276, -0.0193};
  for (j = 1; j <= ions; ++j) w.s[j] = C[0] * w.r[j];
  for (int m = 1; m <= 5; ++m) {
    for (int32_t k = 1; k <= ions; ++k) {
      double sum = 0;
      for (j = 1; j <= ions; ++j) sum += (2 * H(k, j) - (k == j ? 1.0 : 0.0)) * w.r[j];
      w.rNext[k] = sum;
    }
    // Swapped only after all rows are done, because every row reads the whole previous vector.
    w.r.swap(w.rNext);
    for (j = 1; j <= ions; ++j) w.s[j] += C[m] * w.r[j];
  }

  const double epsT = eps * T;
  const double A = e * e * e / (3 * kB) * std::sqrt(0.004 * pi * NA / kB);
  const double B = e * e * F / 1800 * std::sqrt(0.004 * NA / (pi * kB));
  for (j = 1; j <= ions; ++j) {
    const int32_t zj = w.z[j];
    const double l0 = w.lambda0[j];
    // The term with A is the relaxation effect and the one with B the electrophoretic effect, both
    // growing with the root of P.
    double lambda = l0 - std::sqrt(P) *
                             (A * l0 * zj * w.s[j] / std::pow(epsT, 1.5) +
                              std::abs(zj) * B / (eta * std::sqrt(epsT))) /
                             (1 + 1.5 * std::sqrt(P / 2));
    // At high ionic strength the formula can go below zero; the limiting value is then kept.
    if (lambda < 0) lambda = l0;
    w.lambda0[j] = lambda;
  }

  j = 0;
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) t.mobility[i][z] = w.lambda0[++j] / F * 1e5;
  state.uH = w.lambda0[jH] / F * 1e5;
  state.uOH = w.lambda0[jOH] / F * 1e5;

  // In these modes constituent 3 gets its uncorrected mobilities back unless the correction is
  // asked for.
  const int mode = settings.ComplexationMode();
  if ((mode == 2 || mode == 3) && !settings.ComplexationISCorrection() && t.count >= 3)
    for (int32_t z = t.chargeMin[3]; z <= t.chargeMax[3]; ++z)
      if (z != 0) t.mobility[3][z] = t.work.u0[3][z];
  return 0;
}

// Never below 1, so that gamma[1], which the pH needs, exists even without charged forms.
inline int LargestCharge(const TEquilibriumTables& t) {
  int n = 1;
  for (int32_t i = 1; i <= t.count; ++i) {
    if (-t.chargeMin[i] > n) n = -t.chargeMin[i];
    if (t.chargeMax[i] > n) n = t.chargeMax[i];
  }
  return n;
}

// EquilibriumIS without its report.
inline int EquilibriumIS(TEquilibriumTables& t, TWork& work, bool correction,
                         TEquilibriumState& state, int32_t type) {
  // Set on every call, because OnsFuoss leaves corrected uH and uOH in the state.
  state.Kw = kWaterProduct;
  state.uH = kMobilityH;
  state.uOH = kMobilityOH;
  TCalcSettings& settings = CalcSettings();
  if (settings.AlwaysClear()) settings.Report().Clear();
  if (!correction) {
    ElneutG(t, work, state, type);
    // cH is in mM, hence the 3: cH = 1e-4 gives pH 7.
    state.pH = 3 - std::log10(state.cH);
    ::IonicStrength(t, state, type);
    return 0;
  }
  TEquilibriumWork& w = t.work;
  // Taken before the first pass; OnsFuoss starts from u0 at the end.
  w.u0 = t.mobility;
  w.K0 = t.K;
  const int n = LargestCharge(t);
  w.gamma.assign(static_cast<std::size_t>(n) + 1, 1.0);
  double change;
  int pass = 0;
  do {
    ++pass;
    ElneutG(t, work, state, type);
    ::IonicStrength(t, state, type);
    change = ::ActivityCorrection(n, w.gamma, t, state);
    // Gives up in pass 101, even if that pass met the limit, and leaves pH and the mobilities
    // uncorrected.
    if (pass > kActivityPasses) return 1;
  } while (change > kActivityLimit);
  // The pH follows the activity of H+, so cH is multiplied by the coefficient of charge 1.
  state.pH = -std::log(state.cH * w.gamma[1]) / std::log(10.0) + 3;
  // Comes last, since it needs the concentrations of the converged solve.
  if (OnsFuoss(t, work, state) != 0) return 1;
  return 0;
}

// ---- The form step and the system matrix.

constexpr double kGasConstant = 8.314;
constexpr double kTemperature = 298.15;

inline int Sign(int32_t z) { return z > 0 ? 1 : (z < 0 ? -1 : 0); }

// Gives the fraction of each form at cH, its derivative by cH, the diffusion coefficients, and the
// effective mobility and mean charge.
inline void FormQuantities(const TEquilibriumTables& t, int32_t i, double cH, TFormQuantities& q) {
  const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
  const TChargeValues& L = t.cumulative[i];
  const TChargeValues& u = t.mobility[i];
  const double P = PolyEval(t.polys[i].P, cH);
  const double Pder = PolyEvalDer(t.polys[i].P, cH);
  q.alpha.Reset(zMin, zMax);
  q.alphaDer.Reset(zMin, zMax);
  q.D.Reset(zMin, zMax);
  double others = 0, othersDer = 0;
  for (int32_t z = zMin; z <= zMax; ++z) {
    if (z == 0) continue;
    // Such a form would put a zero in the denominator of w.
    if (L[z] == 0) continue;
    const double a = L[z] * std::pow(cH, z) / P;
    // w is the derivative of 1/alpha = P / (L * cH^z), from which alpha' = -w * alpha^2.
    const double w = (cH * Pder - z * P) / (L[z] * std::pow(cH, z + 1));
    q.alpha[z] = a;
    q.alphaDer[z] = -w * (a * a);
    others += a;
    othersDer += q.alphaDer[z];
  }
  // The neutral form takes the remainder, so the fractions sum to 1 and their derivatives to 0.
  q.alpha[0] = 1 - others;
  q.alphaDer[0] = -othersDer;
  // The Nernst-Einstein relation, D = uRT / (F|z|); the neutral form has no charge to divide by.
  for (int32_t z = zMin; z <= zMax; ++z)
    q.D[z] = z == 0 ? u[0] * kGasConstant * kTemperature / kFaraday
                    : u[z] * kGasConstant * kTemperature / (kFaraday * std::abs(z));
  q.ueff = 0;
  q.meanCharge = 0;
  for (int32_t z = zMin; z <= zMax; ++z) q.ueff += Sign(z) * u[z] * q.alpha[z];
  for (int32_t z = zMin; z <= zMax; ++z) q.meanCharge += z * q.alpha[z];
}

// Lists the charged forms as species 1..S, followed by H+ at S + 1 and OH- at S + 2.
// FormSystemMatrix relies on these positions.
inline void FormSpecies(TEquilibriumTables& tables, const TEquilibriumState& eq,
                        TLinearModel& model) {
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
  // A placeholder, so that species are counted from 1.
  species.emplace_back();
  for (int32_t i = 1; i <= N; ++i) {
    TFormQuantities& q = model.forms[i];
    FormQuantities(tables, i, cH, q);
    model.first[i] = static_cast<int32_t>(species.size());
    for (int32_t z = tables.chargeMin[i]; z <= tables.chargeMax[i]; ++z) {
      if (z == 0) continue;
      const double u = tables.mobility[i][z];
      TSpecies s;
      s.owner = i;
      s.z = z;
      s.alpha = q.alpha[z];
      s.c = s.alpha * tables.conc[i];
      tables.formConc[i][z] = s.c;
      s.b = Sign(z) * u;
      s.lambda = std::abs(z) * u;
      species.push_back(s);
    }
    // Inclusive; a constituent without charged forms gets last = first - 1, an empty range.
    model.last[i] = static_cast<int32_t>(species.size()) - 1;
    double g = 0;
    for (int32_t s = model.first[i]; s <= model.last[i]; ++s) g += species[s].b * species[s].c;
    model.g[i] = g;
  }
  // Taken before H+ and OH- are appended, so S leaves them out.
  model.S = static_cast<int32_t>(species.size()) - 1;
  TSpecies h, oh;
  h.c = cH;
  h.lambda = eq.uH;
  oh.c = eq.cOH;
  oh.lambda = eq.uOH;
  species.push_back(h);
  species.push_back(oh);
  double kappa = eq.uH * cH + eq.uOH * eq.cOH;
  for (int32_t s = 1; s <= model.S; ++s) kappa += species[s].lambda * species[s].c;
  model.kappa = kappa;
}

// Builds M = A * J, where J holds the change of each species' concentration with each
// constituent's total and A weights those changes by mobility, less the share g * lambda / kappa.
// Needs FormSpecies first.
inline void FormSystemMatrix(const TEquilibriumTables& tables, const TEquilibriumState& eq,
                             TLinearModel& model) {
  const int32_t N = model.N, S = model.S;
  const double cH = eq.cH, cOH = eq.cOH, Kw = eq.Kw;
  const std::vector<TSpecies>& species = model.species;
  const std::vector<int32_t>& first = model.first;
  const std::vector<int32_t>& last = model.last;
  TMatrix& A = model.A;
  A.SetSize(N, S + 2);
  for (int32_t i = 1; i <= N; ++i) {
    const double g = model.g[i];
    for (int32_t s = 1; s <= S + 2; ++s)
      A[i][s] = (s >= first[i] && s <= last[i] ? species[s].b : 0.0) -
                g * species[s].lambda / model.kappa;
  }
  // beta is the derivative of the charge balance by cH: 1 + Kw / cH^2 from water plus (Q/P)' of
  // each constituent.
  double beta = 1 + Kw / (cH * cH);
  for (int32_t i = 1; i <= N; ++i) {
    const TPolyPair& pair = tables.polys[i];
    const double P = PolyEval(pair.P, cH), Pder = PolyEvalDer(pair.P, cH);
    const double Q = PolyEval(pair.Q, cH), Qder = PolyEvalDer(pair.Q, cH);
    beta += (Qder * P - Pder * Q) / (P * P);
  }
  model.beta = beta;
  std::vector<double>& h = model.h;
  h.resize(static_cast<std::size_t>(N) + 1);
  // Neutrality must hold when a total changes, so cH moves by minus the mean charge over beta.
  for (int32_t j = 1; j <= N; ++j) h[j] = -model.forms[j].meanCharge / beta;
  std::vector<double>& G = model.G;
  G.resize(static_cast<std::size_t>(S) + 3);
  // How each species responds to cH at fixed totals. For the last two, cH itself gives 1 and Kw /
  // cH gives -cOH / cH.
  for (int32_t s = 1; s <= S; ++s)
    G[s] = tables.conc[species[s].owner] * model.forms[species[s].owner].alphaDer[species[s].z];
  G[S + 1] = 1;
  G[S + 2] = -cOH / cH;
  TMatrix& J = model.J;
  J.SetSize(S + 2, N);
  for (int32_t s = 1; s <= S + 2; ++s)
    for (int32_t j = 1; j <= N; ++j)
      J[s][j] = (s >= first[j] && s <= last[j] ? species[s].alpha : 0.0) + G[s] * h[j];
  // The inner dimension S + 2 cancels, leaving an N by N matrix.
  MultiplyInto(A, J, model.M);
}

// ---- The evaluator, on the product's tables (refreshed from the document on every call).

struct TEvaluator {
  // Fixes the layout for the document given here. Without constituents the eigenvalue buffers stay
  // unsized, and Evaluate returns before using them.
  explicit TEvaluator(const TZWData& doc) {
    tables.BuildSpeciesTables(doc);
    model.Reserve(tables);
    if (tables.count > 0) {
      eigen.SetSize(tables.count, tables.count);
      wr = TVector(tables.count);
      wi = TVector(tables.count);
    }
  }

  // Renews values only: the document must keep the constituents and charges the tables were built
  // for. q follows the order background constituents, then analytes.
  void Refresh(const TZWData& doc) {
    int32_t q = 0;
    const auto refresh = [&](const TConstituent& k, double c) {
      ++q;
      tables.conc[static_cast<std::size_t>(q)] = c;
      for (int32_t p = 0; p < k.FormCount(); ++p) {
        const int32_t z = k.ChargeAt(p);
        // pKa is on the molar scale and the tables are in mM: pKa 7 becomes 1e-4.
        tables.K[q][z] = std::pow(10.0, 3 - k.pKa[static_cast<std::size_t>(p)]);
        tables.mobility[q][z] = k.u[static_cast<std::size_t>(p)];
      }
    };
    for (const TConstituentB& b : doc.bge.items) refresh(b, b.c);
    // Analytes enter at zero concentration, so they do not shift the pH but still get a row in the
    // system matrix.
    for (const TConstituentA& a : doc.analytes.items) refresh(a, 0.0);
  }

  // Returns 0 if the solve fails, before any result is written to the document, and 1 otherwise.
  int Evaluate(TZWData& doc) {
    Refresh(doc);
    TCalcResults& results = CalcSettings().Results();
    results.reportEquilibrium = false;
    if (EquilibriumIS(tables, work, doc.isCorrection, state, solveUnchanged) != 0) return 0;
    doc.pH = state.pH;
    doc.ionicStrength = state.IS;
    reference::FormSpecies(tables, state, model);
    doc.conductivity = kFaraday * model.kappa * 1e-9;
    if (tables.count == 0) return 1;
    reference::FormSystemMatrix(tables, state, model);
    // The eigenvalue routine works in place, so it gets a copy and model.M is kept.
    eigen = model.M;
    eigen.EigenvaluesInPlace(wr, wi, true);
    // Entry 0 of zeroIndex is skipped, as the indices count from 1.
    const std::span<const int32_t> analytes(tables.zeroIndex.data() + 1,
                                            tables.zeroIndex.size() - 1);
    WriteSystemEigenvalues(wr, wi, model, analytes, doc, results);
    return 1;
  }

  TSpeciesTables tables;
  TWork work;
  TEquilibriumState state;
  TLinearModel model;
  TMatrix eigen;
  TVector wr, wi;
};

}  // namespace reference
