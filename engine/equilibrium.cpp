#include "engine/equilibrium.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/settings.h"
#include "numerics/errors.h"
#include "numerics/format.h"

namespace {

// Relative width of the cH bracket that ends the bisection, and its starting value (mM).
constexpr double kBracketWidth = 1e-13;
constexpr double kBracketStart = 200;
// Relative change of the highest-charge activity coefficient that ends the activity loop, and
// the number of passes allowed.
constexpr double kActivityLimit = 1e-5;
constexpr int kActivityPasses = 100;
// The largest charge magnitude for which the charge balance is decided by its sign first.
constexpr int32_t kSignFirstCharge = 4;

void Report(const std::string& line) { CalcSettings().Report().Append(line); }

std::string Num(double x) { return FloatToStr(x); }

std::string Key(int32_t i, int32_t z) {
  return "[" + std::to_string(i) + ", " + std::to_string(z) + "] = ";
}

// pK on the molar scale of every constant, then pKw.
void ReportConstants(const TEquilibriumTables& t, double Kw) {
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) Report(Key(i, z) + Num(3 - std::log10(t.K[i][z])));
  Report("[pKw] = " + Num(6 - std::log10(Kw)));
}

void ReportMobilities(const TEquilibriumTables& t, const TEquilibriumState& state) {
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) Report(Key(i, z) + Num(t.mobility[i][z]));
  Report("[uH] = " + Num(state.uH));
  Report("[uOH] = " + Num(state.uOH));
  Report("**********");
  Report("");
}

double ChargeBalanceShift(int32_t type) {
  return type == solveAcidAdded ? -kShiftIon : (type == solveBaseAdded ? kShiftIon : 0.0);
}

// F(x) = x - Kw/x + s + Σ Q_i(x)/P_i(x); it grows with x.
double ChargeBalance(const TEquilibriumTables& t, double Kw, double s, double x) {
  double f = x - Kw / x + s;
  for (int32_t i = 1; i <= t.count; ++i)
    f += PolyEval(t.polys[i].Q, x) / PolyEval(t.polys[i].P, x);
  return f;
}

// The exponent range of all constituents and room for the charge balance's terms, so that
// preparing the balance allocates nothing once sized.
void SizeBalanceWork(const TEquilibriumTables& t, TEquilibriumWork& w) {
  int32_t low = 0, high = 0;
  std::size_t terms = 0;
  for (int32_t i = 1; i <= t.count; ++i) {
    low = std::min(low, t.chargeMin[i]);
    high = std::max(high, t.chargeMax[i]);
    terms += 2 * static_cast<std::size_t>(t.chargeMax[i] - t.chargeMin[i] + 1);
  }
  w.powerLow = low;
  w.powers.resize(static_cast<std::size_t>(high - low) + 1);
  w.neededPowers.reserve(w.powers.size());
  w.terms.reserve(terms);
  w.contributors.reserve(static_cast<std::size_t>(t.count));
}

// A constituent whose Q has no term adds Q/P = +0 to F at every finite x > 0 when P's terms
// are L(0) x^0 = 1 and others >= 0, since then P >= 1 (or +inf). Adding +0 leaves F's bits as
// they are (F is never -0 there), so such constituents are left out; every other one keeps its
// present terms, in ascending exponent as PolyEval sums them, and marks the powers it needs.
void PrepareChargeBalance(const TEquilibriumTables& t, TEquilibriumWork& w) {
  SizeBalanceWork(t, w);
  w.terms.clear();
  w.contributors.clear();
  w.neededPowers.clear();
  std::fill(w.powers.begin(), w.powers.end(), 0.0);  // first used as marks
  for (int32_t i = 1; i <= t.count; ++i) {
    const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
    const TPolyPair& pair = t.polys[i];
    bool idle = pair.P.Has(0) && pair.P[0] == 1;
    for (int32_t z = zMin; idle && z <= zMax; ++z) {
      const double p = pair.P[z];
      idle = PolyTermAbsent(pair.Q[z]) && (PolyTermAbsent(p) || (p > 0 && p < HUGE_VAL));
    }
    if (idle) continue;
    TEquilibriumWork::TContributor k;
    k.constituent = i;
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
  // The sign-first test needs charges within ±4, every P with the term 1 at z = 0 and its other
  // terms positive and finite, finite Q terms and |c| max|z| <= 2^20 (see SignFirstBalance).
  bool signFirst = w.powerLow >= -kSignFirstCharge &&
                   static_cast<int32_t>(w.powers.size()) - 1 + w.powerLow <= kSignFirstCharge;
  double chargeScale = 0;
  const TEquilibriumWork::TTerm* terms = w.terms.data();
  for (std::size_t n = 0; signFirst && n < w.contributors.size(); ++n) {
    const TEquilibriumWork::TContributor& k = w.contributors[n];
    bool unit = false;
    for (int32_t j = k.pBegin; j < k.end; ++j) {
      const double p = terms[j].coefficient;
      signFirst = signFirst && p > 0 && p < HUGE_VAL;
      unit = unit || (terms[j].power == -w.powerLow && p == 1);
    }
    for (int32_t j = k.qBegin; j < k.pBegin; ++j)
      signFirst = signFirst && std::fabs(terms[j].coefficient) < HUGE_VAL;
    const int32_t i = k.constituent;
    const double scale = std::fabs(t.conc[i]) * std::max(-t.chargeMin[i], t.chargeMax[i]);
    signFirst = signFirst && unit && scale <= 0x1p20;
    chargeScale += scale;
  }
  w.signFirst = signFirst;
  w.chargeScale = chargeScale;
  w.boundFactor = (2 * static_cast<double>(w.contributors.size()) + 64) * 0x1p-53;

  // x^0 = 1 for every x, and x^1 = x (below): no call for either.
  const int32_t zero = -w.powerLow, one = 1 - w.powerLow;
  for (int32_t p = 0; p < static_cast<int32_t>(w.powers.size()); ++p)
    if (w.powers[static_cast<std::size_t>(p)] != 0 && p != zero && p != one)
      w.neededPowers.push_back(p);
  w.powers[static_cast<std::size_t>(zero)] = 1;
}

// pow(x, 1) is x itself: the exact result is a double and pow's error stays far below half an
// ulp before its rounding (a test checks the property on the platform).
void SetPowers(TEquilibriumWork& w, double x) {
  double* powers = w.powers.data();
  for (const int32_t p : w.neededPowers) powers[p] = std::pow(x, p + w.powerLow);
  if (1 - w.powerLow < static_cast<int32_t>(w.powers.size())) powers[1 - w.powerLow] = x;
}

// F(x) = x - Kw/x + s + Σ Q_i/P_i from the powers as they stand in w.powers; `largestP` gets
// the largest P_i, which the sign-first test reads.
double SummedChargeBalance(const TEquilibriumWork& w, double Kw, double s, double x,
                           double& largestP) {
  const double* powers = w.powers.data();
  const TEquilibriumWork::TTerm* terms = w.terms.data();
  double f = x - Kw / x + s;
  double largest = 0;
  for (const TEquilibriumWork::TContributor& k : w.contributors) {
    double Q = 0, P = 0;
    for (int32_t j = k.qBegin; j < k.pBegin; ++j)
      Q += terms[j].coefficient * powers[terms[j].power];
    for (int32_t j = k.pBegin; j < k.end; ++j)
      P += terms[j].coefficient * powers[terms[j].power];
    f += Q / P;
    if (P > largest) largest = P;
  }
  largestP = largest;
  return f;
}

// F(x) as ChargeBalance forms it, bit for bit, with each x^z formed once for all constituents.
// Away from finite x > 0 (where the constituents left out might not add +0) it is
// ChargeBalance itself.
double PreparedChargeBalance(const TEquilibriumTables& t, TEquilibriumWork& w, double Kw, double s,
                             double x) {
  if (!(x > 0 && x < HUGE_VAL)) return ChargeBalance(t, Kw, s, x);
  SetPowers(w, x);
  double largestP;
  return SummedChargeBalance(w, Kw, s, x, largestP);
}

// x^z for every exponent of the balance by multiplication: x, x², x³, x⁴ in a chain, and
// 1/x with its chain for z < 0; relative error at most (2|z| - 1) u for normal results.
void SetProductPowers(TEquilibriumWork& w, double x) {
  double* powers = w.powers.data() - w.powerLow;  // indexed by exponent
  const int32_t low = w.powerLow, high = static_cast<int32_t>(w.powers.size()) - 1 + low;
  double p = x;
  for (int32_t z = 1; z <= high; ++z) {
    powers[z] = p;
    p *= x;
  }
  if (low < 0) {
    const double inverse = 1 / x;
    p = inverse;
    for (int32_t z = -1; z >= low; --z) {
      powers[z] = p;
      p *= inverse;
    }
  }
}

struct TBalanceValue {
  double f;
  bool exact;  // formed with pow as PreparedChargeBalance forms it
};

// The bisection reads only the signs of F (and whether fLo fMid < 0). F_B, formed with the
// powers by multiplication, differs from F_A, formed with pow, by at most
//   E = (2n + 64) u (x + |Kw/x| + |s| + Σ |c_i| m_i),   u = 2^-53, m_i = max |z| of i,
// n the constituents that contribute, under these conditions (checked in PrepareChargeBalance
// and here; otherwise F_A is formed):
// - every P_i has the term 1 at z = 0 and positive finite others, so P_i >= 1 and, Q_i/P_i
//   being c_i times a mean of z weighted by P's terms, |Q_i/P_i| and Σ|Q terms|/P_i are at
//   most |c_i| m_i (times 1 + 2u for the rounded coefficients);
// - charges within ±4 and 2^-240 <= x <= 2^240, so every power is normal; pow errs by at most
//   1 ulp (2u), the chains by (2|z| - 1) u <= 7u; a product that underflows adds at most
//   2^-1074, far below E >= 2^-287;
// - every P_i < 2^900 and |c_i| m_i <= 2^20, so no term or sum overflows in either form.
// Then a power's relative error ε gives each Q_i/P_i an error below (2(ε + 9u) + u) |c_i| m_i
// (9 terms at most), and each of the n additions to F at most u (x + |Kw/x| + |s| + Σ|c_i| m_i)
// (1 + 40u); both forms together stay below (2n + 57) u (...). So when |F_B| > 2E, F_A has the
// sign of F_B and |F_A| > E >= 2^-287: every test of a sign, and a product of two such values,
// which cannot underflow, decides as with F_A. (The one product that could differ, with an
// exact F below 2^-700, is handled in ElneutG.)
TBalanceValue SignFirstBalance(const TEquilibriumTables& t, TEquilibriumWork& w, double Kw,
                               double s, double x) {
  if (w.signFirst && x >= 0x1p-240 && x <= 0x1p240) {
    SetProductPowers(w, x);
    double largestP;
    const double f = SummedChargeBalance(w, Kw, s, x, largestP);
    const double bound =
        w.boundFactor * (x + std::fabs(Kw / x) + std::fabs(s) + w.chargeScale);
    if (largestP < 0x1p900 && std::fabs(f) > 2 * bound) return {f, false};
  }
  return {PreparedChargeBalance(t, w, Kw, s, x), true};
}

// Every charged form and H+ and OH-.
int32_t IonCount(const TEquilibriumTables& t) {
  int32_t ions = 2;
  for (int32_t i = 1; i <= t.count; ++i) ions += t.chargeMax[i] - t.chargeMin[i];
  return ions;
}

void SizeOnsFuossWork(TEquilibriumWork& w, int32_t ions) {
  const auto size = static_cast<std::size_t>(ions) + 1;
  w.z.assign(size, 0);
  w.lambda0.assign(size, 0.0);
  w.conc.assign(size, 0.0);
  w.L.assign(size, 0.0);
  w.omega.assign(size, 0.0);
  w.mu.assign(size, 0.0);
  w.r.assign(size, 0.0);
  w.rNext.assign(size, 0.0);
  w.s.assign(size, 0.0);
  // H is sized per solve for the ions in its sums, every entry written before it is read.
  w.inSums.reserve(static_cast<std::size_t>(ions));
  w.H.reserve(static_cast<std::size_t>(ions) * static_cast<std::size_t>(ions));
  w.hDiagonal.assign(size, 0.0);
}

// The largest charge magnitude of all constituents, at least 1: the activity coefficients'
// range.
int LargestCharge(const TEquilibriumTables& t) {
  int n = 1;
  for (int32_t i = 1; i <= t.count; ++i) {
    if (-t.chargeMin[i] > n) n = -t.chargeMin[i];
    if (t.chargeMax[i] > n) n = t.chargeMax[i];
  }
  return n;
}

}  // namespace

void TEquilibriumTables::ReserveWork() {
  work.u0 = mobility;
  work.K0 = K;
  work.gamma.assign(static_cast<std::size_t>(LargestCharge(*this)) + 1, 1.0);
  SizeOnsFuossWork(work, IonCount(*this));
  SizeBalanceWork(*this, work);
}

void TEquilibriumTables::Resize(int32_t n, const std::vector<int32_t>& zMin,
                                const std::vector<int32_t>& zMax) {
  count = n;
  const auto size = static_cast<std::size_t>(n) + 1;
  conc.assign(size, 0.0);
  chargeMin = zMin;
  chargeMax = zMax;
  chargeMin.resize(size, 0);
  chargeMax.resize(size, 0);
  K.resize(size);
  mobility.resize(size);
  cumulative.resize(size);
  formConc.resize(size);
  polys.resize(size);
  for (std::size_t i = 1; i < size; ++i) {
    K[i].Reset(chargeMin[i], chargeMax[i]);
    mobility[i].Reset(chargeMin[i], chargeMax[i]);
    cumulative[i].Reset(chargeMin[i], chargeMax[i]);
    formConc[i].Reset(chargeMin[i], chargeMax[i]);
    polys[i].Q.Reset(chargeMin[i], chargeMax[i]);
    polys[i].P.Reset(chargeMin[i], chargeMax[i]);
  }
}

void ElneutG(TEquilibriumTables& t, TEquilibriumState& state, int32_t type) {
  for (int32_t i = 1; i <= t.count; ++i) {
    const int32_t zMin = t.chargeMin[i], zMax = t.chargeMax[i];
    const TChargeValues& K = t.K[i];
    TChargeValues& L = t.cumulative[i];
    L.Reset(zMin, zMax);
    L[0] = 1;
    // Products in the written order K(z) K(z+1) ... K(-1) and K(1) K(2) ... K(z).
    for (int32_t z = -1; z >= zMin; --z) {
      double product = K[z];
      for (int32_t k = z + 1; k <= -1; ++k) product *= K[k];
      L[z] = product;  // 0 is allowed: the form and the deeper ones vanish
    }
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
      if (c != 0) pair.Q[z] = z * L[z];
    }
    if (c != 0)
      for (int32_t z = zMin; z <= zMax; ++z) pair.Q[z] = pair.Q[z] * c;
  }

  const double Kw = state.Kw;
  const double s = ChargeBalanceShift(type);
  TEquilibriumWork& w = t.work;
  PrepareChargeBalance(t, w);
  const auto F = [&](double x) { return SignFirstBalance(t, w, Kw, s, x); };
  const auto exactF = [&](double x) {
    return TBalanceValue{PreparedChargeBalance(t, w, Kw, s, x), true};
  };

  // F is a pure function of x: each value is formed once and carried along, F(lo) included.
  double lo, hi;
  TBalanceValue fLo;
  const TBalanceValue fStart = F(kBracketStart);
  if (fStart.f >= 0) {
    lo = kBracketStart;
    fLo = fStart;
    while (fLo.f > 0) {
      lo = lo / 2;
      fLo = F(lo);
    }
    hi = 2 * lo;
  } else {
    hi = kBracketStart;
    TBalanceValue fHi = fStart, fPrevious{0, true};
    double previous = 0;
    while (fHi.f < 0) {
      previous = hi;
      fPrevious = fHi;
      hi = 2 * hi;
      fHi = F(hi);
    }
    lo = hi / 2;
    // hi / 2 is the previous hi unless the doubling overflowed (or never ran: lo > 0 = previous).
    fLo = lo == previous ? fPrevious : F(lo);
  }
  double mid = lo;
  while (std::fabs((hi - lo) / hi) > kBracketWidth) {
    mid = (lo + hi) / 2;
    TBalanceValue fMid = F(mid);
    // A value decided by its sign (|F| > 2^-287) times an exact F of at least 2^-700 cannot
    // underflow, so its product decides as the exact one; a smaller exact F may underflow, so
    // both factors are then formed exactly.
    if (fLo.exact != fMid.exact) {
      const double exact = fLo.exact ? fLo.f : fMid.f;
      if (exact != 0 && std::fabs(exact) < 0x1p-700) {
        if (!fLo.exact) fLo = exactF(lo);
        if (!fMid.exact) fMid = exactF(mid);
      }
    }
    if (fLo.f * fMid.f < 0) {
      hi = mid;
    } else {
      lo = mid;
      fLo = fMid;
    }
  }
  const double cH = mid;
  state.cH = cH;
  state.cOH = Kw / cH;

  // The forms with the powers of cH formed once; at cH = 0 (or beyond the finite range)
  // PolyEval and pow as written.
  const bool shared = cH > 0 && cH < HUGE_VAL;
  if (shared) {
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
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) form[z] = L[z] * c * power(z) / P;
  }
}

void IonicStrength(const TEquilibriumTables& t, TEquilibriumState& state, int32_t type) {
  double S = state.cH + state.cOH;
  if (type != solveUnchanged) S += kShiftIon;
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) S += (z * z) * t.formConc[i][z];

  // Micelles above the CMC count as ions of charge q, omega detergent molecules each.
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

double ActivityCorrection(int n, std::vector<double>& gamma, TEquilibriumTables& t,
                          TEquilibriumState& state) {
  // Davies-type coefficients, I in mol/L: log10 g(k) = -0.50925 k² √I / (1 + 1.5 √I) + 0.1 k² I.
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

  const std::vector<TChargeValues>& K0 = t.work.K0;
  const double g1 = gamma[1];
  for (int32_t i = 1; i <= t.count; ++i) {
    for (int32_t z = -1; z >= t.chargeMin[i]; --z) {
      const auto m = static_cast<std::size_t>(-z);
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

int OnsFuoss(TEquilibriumTables& t, TEquilibriumState& state) {
  TCalcSettings& settings = CalcSettings();
  const bool report = settings.Results().reportEquilibrium;
  if (report) {
    Report("*****INPUT u*****");
    ReportMobilities(t, state);
  }

  // Classical units: mol/L, equivalent conductances in S cm2/mol, CGS constants.
  const double F = kFaraday;
  const double e = 4.806567e-10, kB = 1.380662e-16, NA = 6.022142e23;
  const double eps = 78.3043, T = 298.15, eta = 0.00896331, pi = 3.14159265;

  TEquilibriumWork& w = t.work;
  const int32_t ions = IonCount(t);
  SizeOnsFuossWork(w, ions);

  int32_t j = 0;
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z) {
      if (z == 0) continue;
      ++j;
      w.z[j] = z;
      w.lambda0[j] = w.u0[i][z] * F * 1e-5;
      w.conc[j] = 0.001 * t.formConc[i][z];
    }
  const int32_t jH = ++j, jOH = ++j;
  w.z[jH] = 1;
  w.lambda0[jH] = kMobilityH * F * 1e-5;
  w.conc[jH] = 0.001 * state.cH;
  w.z[jOH] = -1;
  w.lambda0[jOH] = kMobilityOH * F * 1e-5;
  w.conc[jOH] = 0.001 * state.cOH;

  double P = 0;  // twice the ionic strength, mol/L
  for (j = 1; j <= ions; ++j) {
    const int32_t zj = w.z[j];
    w.L[j] = (zj * zj) * w.conc[j];
    P += w.L[j];
    w.omega[j] = 300 * w.lambda0[j] / (F * e * std::abs(zj));
  }

  if (settings.MicellarChargeInOnsFuoss() && settings.MicellarMode()) {
    const TMicellarParams& mic = settings.Micellar();
    if (w.conc[1] >= 0.001 * mic.cmc) {
      const double Q = 0.001 * mic.cmc, q = mic.onsFuossCharge;
      const int32_t z1 = w.z[1];
      P = P - w.L[1];
      w.L[1] = Q * (z1 * z1) + q * q * (w.conc[1] - Q) / mic.omega;
      P = P + w.L[1];
      settings.SetLastOnsFuossIS("Last OnsFuoss IS: " + Num(P / 2 * 1000));
    }
  }

  if (P == 0) return 1;

  double chargeSum = 0, weightSum = 0;
  for (j = 1; j <= ions; ++j) {
    w.mu[j] = w.L[j] / P;
    chargeSum += w.z[j] * w.mu[j];
    weightSum += std::fabs(w.z[j] / w.lambda0[j]) * w.mu[j];
  }
  const double R = chargeSum / weightSum;
  for (j = 1; j <= ions; ++j) w.r[j] = w.z[j] - std::fabs(w.z[j] / w.lambda0[j]) * R;

  // An ion without concentration (mu = ±0) adds exactly ±0 to every O(J²) sum below while
  // the ratios ω_l/(ω_l + ω_k) and every r_m stay finite: ±0 times a finite number is ±0, and
  // a sum that starts at +0 is never -0, so adding ±0 leaves its bits. Such ions are left out
  // of the sums (their own rows are still formed). Every ω positive and finite keeps the
  // ratios in (0, 1]; with Σ|mu| <= 2 a row of 2H - I sums to at most 11 in magnitude, so
  // |r_0| <= 2^900 keeps r_1..r_5 below 2^918. Otherwise all ions take part, as written.
  bool leaveOut = true;
  double muSum = 0;
  for (j = 1; j <= ions; ++j) {
    leaveOut = leaveOut && w.omega[j] > 0 && w.omega[j] < HUGE_VAL &&
               std::fabs(w.r[j]) <= 0x1p900;
    muSum += std::fabs(w.mu[j]);
  }
  leaveOut = leaveOut && muSum <= 2;
  const auto outOfSums = [&](int32_t k) { return leaveOut && w.mu[k] == 0; };
  std::vector<int32_t>& in = w.inSums;
  in.clear();
  for (j = 1; j <= ions; ++j)
    if (!outOfSums(j)) in.push_back(j);
  const auto columns = static_cast<int32_t>(in.size());
  w.H.resize(static_cast<std::size_t>(ions) * in.size());

  // H[k][j] = (k = j ? Σ_l mu_l ω_l/(ω_l + ω_k) : 0) + mu_j ω_j/(ω_j + ω_k), for the
  // columns in the sums and every ion's own diagonal.
  const auto H = [&](int32_t k, int32_t c) -> double& {
    return w.H[static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(c)];
  };
  for (int32_t k = 1; k <= ions; ++k) {
    double diagonal = 0;
    for (const int32_t l : in) diagonal += w.mu[l] * w.omega[l] / (w.omega[l] + w.omega[k]);
    for (int32_t c = 0; c < columns; ++c) {
      j = in[static_cast<std::size_t>(c)];
      H(k, c) = (k == j ? diagonal : 0.0) + w.mu[j] * w.omega[j] / (w.omega[j] + w.omega[k]);
    }
    w.hDiagonal[k] = diagonal + w.mu[k] * w.omega[k] / (w.omega[k] + w.omega[k]);
  }

  // s = Σ C_m r_m with r_m = (2H - I) r_(m-1), the series of the Onsager-Fuoss theory; the
  // row of an ion out of the sums takes its own term in its place among the columns.
  static constexpr double C[6] = {0.2929, -0.3536, 0.0884, -0.0442, 0.0276, -0.0193};
  for (j = 1; j <= ions; ++j) w.s[j] = C[0] * w.r[j];
  for (int m = 1; m <= 5; ++m) {
    for (int32_t k = 1; k <= ions; ++k) {
      bool own = outOfSums(k);
      double sum = 0;
      for (int32_t c = 0; c < columns; ++c) {
        j = in[static_cast<std::size_t>(c)];
        if (own && j > k) {
          sum += (2 * w.hDiagonal[k] - 1.0) * w.r[k];
          own = false;
        }
        sum += (2 * H(k, c) - (k == j ? 1.0 : 0.0)) * w.r[j];
      }
      if (own) sum += (2 * w.hDiagonal[k] - 1.0) * w.r[k];
      w.rNext[k] = sum;
    }
    w.r.swap(w.rNext);
    for (j = 1; j <= ions; ++j) w.s[j] += C[m] * w.r[j];
  }

  const double epsT = eps * T;
  const double A = e * e * e / (3 * kB) * std::sqrt(0.004 * pi * NA / kB);
  const double B = e * e * F / 1800 * std::sqrt(0.004 * NA / (pi * kB));
  const double b1 = A / (std::sqrt(500.0) * std::pow(epsT, 1.5));
  const double b2 = B / (std::sqrt(500.0) * eta * std::sqrt(epsT) * F) * 1e5;
  if (report) {
    Report("*****IS report*****");
    Report("u[j] = u0[j] - (u0[j]*b1*z[j]*s[j]+|z[j]|*b2)*(sqrt(IS)/(1+0.0474*sqrt(IS))");
    Report("u[j] = u0[j]*(1 - k*(sqrt(IS)/(1+0.0474*sqrt(IS)))");
    Report("IS = " + Num(P / 2 * 1000) + " mM; b1 = " + Num(b1) + "; b2 = " + Num(b2));
  }

  // The corrected conductances overwrite lambda0 ion by ion; lambda0 is not read again.
  for (j = 1; j <= ions; ++j) {
    const int32_t zj = w.z[j];
    const double l0 = w.lambda0[j];
    double lambda = l0 - std::sqrt(P) *
                             (A * l0 * zj * w.s[j] / std::pow(epsT, 1.5) +
                              std::abs(zj) * B / (eta * std::sqrt(epsT))) /
                             (1 + 1.5 * std::sqrt(P / 2));
    if (lambda < 0) lambda = l0;
    if (report) {
      const double u0 = l0 / F * 1e5;
      Report("j = " + std::to_string(j) + "; z = " + std::to_string(zj) + "; u0 = " + Num(u0) +
             "; s = " + Num(w.s[j]) + "; k = " + Num(std::abs(zj) * b2 / u0 + zj * b1 * w.s[j]));
    }
    w.lambda0[j] = lambda;
  }
  if (report) {
    Report("**********");
    Report("");
  }

  j = 0;
  for (int32_t i = 1; i <= t.count; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) t.mobility[i][z] = w.lambda0[++j] / F * 1e5;
  state.uH = w.lambda0[jH] / F * 1e5;
  state.uOH = w.lambda0[jOH] / F * 1e5;

  // While the complexation window computes a ligand mode without its IS box, the ligand
  // (BGE constituent 3) keeps its uncorrected mobilities.
  const int mode = settings.ComplexationMode();
  if ((mode == 2 || mode == 3) && !settings.ComplexationISCorrection() && t.count >= 3)
    for (int32_t z = t.chargeMin[3]; z <= t.chargeMax[3]; ++z)
      if (z != 0) t.mobility[3][z] = w.u0[3][z];

  if (report) {
    Report("*****OUTPUT u*****");
    ReportMobilities(t, state);
  }
  return 0;
}

int EquilibriumIS(TEquilibriumTables& t, bool correction, TEquilibriumState& state,
                  int32_t type) {
  state.Kw = kWaterProduct;
  state.uH = kMobilityH;
  state.uOH = kMobilityOH;

  TCalcSettings& settings = CalcSettings();
  TReportSink& sink = settings.Report();
  if (settings.AlwaysClear()) sink.Clear();
  const bool report = settings.Results().reportEquilibrium;
  if (report) {
    if (sink.HasLines()) {
      Report("");
      Report(std::string(130, '*'));
      Report("");
    }
    Report("*****INPUT pK*****");
    ReportConstants(t, state.Kw);
  }

  if (!correction) {
    ElneutG(t, state, type);
    state.pH = 3 - std::log10(state.cH);
    IonicStrength(t, state, type);
    if (report) {
      Report("pH = " + Num(state.pH));
      Report("CH = " + Num(state.cH));
    }
    return 0;
  }

  TEquilibriumWork& w = t.work;
  w.u0 = t.mobility;
  w.K0 = t.K;
  const int n = LargestCharge(t);
  w.gamma.assign(static_cast<std::size_t>(n) + 1, 1.0);

  // The 101st pass is computed and then fails.
  double change;
  int pass = 0;
  do {
    ++pass;
    ElneutG(t, state, type);
    IonicStrength(t, state, type);
    change = ActivityCorrection(n, w.gamma, t, state);
    if (pass > kActivityPasses) return 1;
  } while (change > kActivityLimit);

  const double g1 = w.gamma[1];
  state.pH = -std::log(state.cH * g1) / std::log(10.0) + 3;

  if (OnsFuoss(t, state) != 0) return 1;

  if (report) {
    Report("pH = " + Num(state.pH));
    Report("CH = " + Num(state.cH));
    Report("gH = " + Num(g1));
    for (int k = 1; k <= n; ++k)
      Report("g[" + std::to_string(k) + "] = " + Num(w.gamma[static_cast<std::size_t>(k)]));
    Report("*****OUTPUT pK*****");
    ReportConstants(t, state.Kw);
    Report("**********");
    Report("");
  }
  return 0;
}
