// Documents with many analytes: CalculateDocument with its eigenvectors and its synthesis on
// the worker threads, against the calculation as it was before, kept below as the baseline:
// every eigenvector's decomposition and every peak formed one after the other, each zone's
// whole projector formed for every run and the conductivity row F lambda J once per analyte.
// Each benchmark first checks that both give the same bits at every thread count. Run with
//   --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// for medians; impl:0 is the baseline, impl:1 the product, threads:1 the product held to one
// thread (ZW_THREADS=1 does the same for a whole program), threads:0 the machine's count.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "../tests/engine/calculation_outputs.h"
#include "../tests/engine/speed_documents.h"
#include "engine/calculate_document.h"
#include "engine/constituent_matrix.h"
#include "engine/electropherogram.h"
#include "engine/equilibrium.h"
#include "engine/linear_theory.h"
#include "engine/second_order.h"
#include "engine/settings.h"
#include "model/checked_access.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/parallel.h"
#include "numerics/work.h"

namespace baseline {

// ---- The eigenvectors as they were: one decomposition after the other.

// Scratch of n + 1 doubles (1-based) that stays on the stack for the usual small orders.
class TScratch {
 public:
  explicit TScratch(int n) {
    const size_t size = static_cast<size_t>(n) + 1;
    if (size <= kLocal) {
      data = local;
    } else {
      heap.resize(size);
      data = heap.data();
    }
    for (size_t i = 0; i < size; ++i) data[i] = 0.0;
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  double& operator[](int i) { return data[i]; }

 private:
  static constexpr size_t kLocal = 64;
  double local[kLocal];
  std::vector<double> heap;
  double* data;
};

void Decompose(TMatrix& a, TMatrix& W, TMatrix& V, bool withU) {
  const int m = a.nrows;
  const int n = a.ncols;
  TMatrix& v = V;
  TScratch w(n), rv1(n);

  // Householder reduction to bidiagonal form: w holds the diagonal, rv1 the superdiagonal.
  double g = 0.0, scale = 0.0, anorm = 0.0;
  int l = 1;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    rv1[i] = scale * g;
    g = 0.0;
    scale = 0.0;
    double s = 0.0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += Abs(a[k][i]);
      if (scale != 0.0) {
        for (int k = i; k <= m; ++k) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        const double f = a[i][i];
        g = -Sign(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][i] = f - g;
        for (int j = l; j <= n; ++j) {
          double sum = 0.0;
          for (int k = i; k <= m; ++k) sum += a[k][i] * a[k][j];
          const double factor = sum / h;
          for (int k = i; k <= m; ++k) a[k][j] += factor * a[k][i];
        }
        for (int k = i; k <= m; ++k) a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = 0.0;
    scale = 0.0;
    s = 0.0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += Abs(a[i][k]);
      if (scale != 0.0) {
        for (int k = l; k <= n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        const double f = a[i][l];
        g = -Sign(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
        for (int j = l; j <= m; ++j) {
          double sum = 0.0;
          for (int k = l; k <= n; ++k) sum += a[j][k] * a[i][k];
          for (int k = l; k <= n; ++k) a[j][k] += sum * rv1[k];
        }
        for (int k = l; k <= n; ++k) a[i][k] *= scale;
      }
    }
    const double size = Abs(w[i]) + Abs(rv1[i]);
    if (size > anorm) anorm = size;
  }

  // Right-hand transformations into V.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (g != 0.0) {
        // Two divisions rather than one avoid a possible underflow.
        for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j <= n; ++j) {
          double sum = 0.0;
          for (int k = l; k <= n; ++k) sum += a[i][k] * v[k][j];
          for (int k = l; k <= n; ++k) v[k][j] += sum * v[k][i];
        }
      }
      for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0.0;
    }
    v[i][i] = 1.0;
    g = rv1[i];
    l = i;
  }

  // Left-hand transformations into A, which becomes U.
  for (int i = (m < n ? m : n); withU && i >= 1; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j <= n; ++j) a[i][j] = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j <= n; ++j) {
        double sum = 0.0;
        for (int k = l; k <= m; ++k) sum += a[k][i] * a[k][j];
        const double f = (sum / a[i][i]) * g;
        for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j <= m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j <= m; ++j) a[j][i] = 0.0;
    }
    a[i][i] += 1.0;
  }

  // Diagonalisation of the bidiagonal form by implicit shifted QR, one singular value at a
  // time from the bottom.
  for (int k = n; k >= 1; --k) {
    for (int its = 1; its <= 30; ++its) {
      bool cancel = true;
      int nm = 0;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // rv1[1] is always 0; stopping at l = 1 also keeps a NaN norm inside the arrays.
        if (l == 1 || Abs(rv1[l]) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (Abs(w[nm]) + anorm == anorm) break;
      }
      if (cancel) {
        // w[nm] is negligible: rotate rv1[l] away.
        double c = 0.0, s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (Abs(f) + anorm == anorm) break;
          g = w[i];
          double h = Pythag(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 1; withU && j <= m; ++j) {
            const double y = a[j][nm];
            const double z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k) {
        if (z < 0.0) {
          w[k] = -z;
          for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      if (its == 30) RaiseError("TMatrix>>SVD: No convergence.");
      // Shift from the trailing 2 x 2 minor.
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Pythag(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
      // QR sweep by Givens rotations.
      double c = 1.0, s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Pythag(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 1; jj <= n; ++jj) {
          const double vx = v[jj][j];
          const double vz = v[jj][i];
          v[jj][j] = vx * c + vz * s;
          v[jj][i] = vz * c - vx * s;
        }
        z = Pythag(f, h);
        w[j] = z;
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 1; withU && jj <= m; ++jj) {
          const double ay = a[jj][j];
          const double az = a[jj][i];
          a[jj][j] = ay * c + az * s;
          a[jj][i] = az * c - ay * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  for (int i = 1; i <= n; ++i) W[i][i] = w[i];
}

void SingularRange(const TMatrix& W, double& wmax, double& wmin, int& jmin) {
  wmax = W[1][1];
  wmin = W[1][1];
  jmin = 1;
  for (int j = 2; j <= W.nrows; ++j) {
    const double w = W[j][j];
    if (w > wmax) {
      wmax = w;
    } else if (w < wmin) {
      wmin = w;
      jmin = j;
    }
  }
}

int MatrixES(const TMatrix& A, TVector& wr, TVector& wi, TMatrix& E, int type, bool sort) {
  if (A.nrows != A.ncols) RaiseNumberedError(-6, "TMatrix>>MatrixES");
  const int n = A.nrows;
  if (wr.n != n || wi.n != n || E.nrows != n || E.ncols != n)
    RaiseNumberedError(-6, "TMatrix>>SVBS");
  double* re = wr.Data();
  double* im = wi.Data();
  if (n == 1) {
    re[1] = A[1][1];
    im[1] = 0.0;
    E[1][1] = 1.0;
    return 0;
  }

  TMatrix::QRAlgRM(A, wr, wi);
  bool complex = false;
  for (int i = 1; i <= n; ++i)
    if (im[i] != 0.0) complex = true;
  if (complex && (type == 1 || type == 2)) return 2;

  if (sort) TMatrix::SortEigenvalues(wr, wi);

  // Distinct real eigenvalues and their multiplicities: equal to 1e-14 relative, or both at
  // most 1e-14 in magnitude when the group's value is 0.
  std::vector<double> value;
  std::vector<int> multiplicity;
  value.reserve(n);
  multiplicity.reserve(n);
  bool repeated = false;
  for (int i = 1; i <= n; ++i) {
    if (im[i] != 0.0) continue;
    const double lambda = re[i];
    if (value.empty()) {
      value.push_back(Abs(lambda) <= 1e-14 ? 0.0 : lambda);
      multiplicity.push_back(1);
      continue;
    }
    size_t g = 0;
    for (; g < value.size(); ++g) {
      const double v = value[g];
      if ((v != 0.0 && Abs((lambda - v) / v) < 1e-14) || (v == 0.0 && Abs(lambda) <= 1e-14))
        break;
    }
    if (g < value.size()) {
      ++multiplicity[g];
      repeated = true;
      if (type == 1) return 1;
    } else {
      value.push_back(lambda);
      multiplicity.push_back(1);
    }
  }

  // Each eigenvector is a right singular vector of A - lambda I for a (near) zero singular
  // value; a repeated eigenvalue takes as many such vectors as its multiplicity.
  TMatrix M(A), W(n), V(n);
  std::vector<char> taken(static_cast<size_t>(n) + 1);
  std::vector<int> chosen;
  chosen.reserve(n);
  int c = 1;
  for (size_t g = 0; g < value.size(); ++g) {
    M = A;
    for (int i = 1; i <= n; ++i) M[i][i] -= value[g];
    Decompose(M, W, V, false);  // U is not needed
    double wmax, wmin;
    int jmin;
    SingularRange(W, wmax, wmin, jmin);
    if (wmax == 0.0) {
      E = V;  // A is a multiple of the identity
      return 1;
    }
    // Singular against the scale of A, not of A - lambda I: the eigenvalue carries an error
    // of order eps ||A||, and ||A|| <= wmax + |lambda|. Measured against wmax alone, a matrix
    // whose eigenvalues sit close together far from 0 (A = c I + B, |c| >> ||B||) is refused.
    const double reference = wmax > Abs(value[g]) ? wmax : Abs(value[g]);
    if (wmin / reference > 1e-14) return -5;
    const int mult = multiplicity[g];
    if (mult == 1) {
      for (int i = 1; i <= n; ++i) E[i][c] = V[i][jmin];
      ++c;
      continue;
    }
    // The mult smallest singular values, ascending, ties to the lower position.
    for (int j = 1; j <= n; ++j) taken[j] = 0;
    chosen.clear();
    for (int k = 0; k < mult; ++k) {
      int best = 0;
      for (int j = 1; j <= n; ++j)
        if (!taken[j] && (best == 0 || W[j][j] < W[best][best])) best = j;
      if (!(W[best][best] < 1e-9)) return -6;
      taken[best] = 1;
      chosen.push_back(best);
    }
    for (int col : chosen) {
      for (int i = 1; i <= n; ++i) E[i][c] = V[i][col];
      ++c;
    }
  }
  if (complex) return repeated ? 3 : 2;
  return repeated ? 1 : 0;
}

// ---- The linear theory's zone projectors and constituent results as they were.

constexpr double kGasConstant = 8.314;  // J/(mol K)
constexpr double kTemperature = 298.15;  // K

int Sign(int32_t z) { return z > 0 ? 1 : (z < 0 ? -1 : 0); }

// Round-off below 1e-11 on the negative side is written as 0.
double DropTinyNegative(double v) { return v > -1e-11 && v < 0 ? 0.0 : v; }

void Report(const std::string& line) { CalcSettings().Report().Append(line); }

// A result matrix of the calculation results takes the new dimensions silently.
void AssignResult(TMatrix& target, const TMatrix& value) {
  target.policy = 1;
  target = value;
}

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
      continue;
    }
    if (verbose) results.zoneIsSystem[own] = false;
    const TMatrix& Po = projectors[own];

    // Jp: the change of every species in the analyte's own zone per unit of the analyte.
    std::vector<double> Jp(static_cast<std::size_t>(S) + 3, 0.0);
    for (int32_t s = 1; s <= S + 2; ++s)
      for (int32_t j = 1; j <= N; ++j) Jp[s] += J[s][j] * Po[j][a];
    double cond = 0;
    for (int32_t j = 1; j <= N; ++j) {
      double lambdaJ = 0;
      for (int32_t s = 1; s <= S + 2; ++s) lambdaJ += kFaraday * species[s].lambda * J[s][j];
      cond += lambdaJ * Po[j][a];
    }

    // r: the relative slope of the analyte's effective mobility with cH.
    const TChargeValues& L = tables.cumulative[a];
    const double P = PolyEval(tables.polys[a].P, cH), Pder = PolyEvalDer(tables.polys[a].P, cH);
    double slope = 0;
    for (int32_t z = tables.chargeMin[a]; z <= tables.chargeMax[a]; ++z) {
      if (z == 0) continue;
      const double aDer =
          (P * z * L[z] * std::pow(cH, z - 1) - Pder * L[z] * std::pow(cH, z)) / (P * P);
      slope += Sign(z) * tables.mobility[a][z] * aDer;
    }
    const double r = slope / ueff;
    condSignal[n] = cond;
    emd[n] = Jp[S + 1] * model.kappa * kFaraday * r - cond;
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
  const double pH1 = shifted.pH;
  working.K = tables.K;
  working.mobility = tables.mobility;
  if (EquilibriumIS(working, correction, shifted, solveBaseAdded) != 0)
    RaiseError("BGE calculation error");
  results.reportEquilibrium = verbose;
  TEquilibriumState eq;
  if (EquilibriumIS(tables, correction, eq, solveUnchanged) != 0)
    RaiseError("BGE calculation error");
  const double cH = eq.cH, cOH = eq.cOH, Kw = eq.Kw, uH = eq.uH, uOH = eq.uOH;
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
  document.conductivity = kappaTiny ? 0.0 : kFaraday * kappa * 1e-9;
  document.resistivity = kappaTiny ? 0.0 : 1 / (kFaraday * kappa * 1e-9);
  const TMatrix& M = model.M;

  // Diffusion matrix.
  std::vector<double> Deff(static_cast<std::size_t>(N) + 1), zD(Deff), dD(Deff), e(Deff),
      hPrime(Deff);
  double Id = uH * kGasConstant * kTemperature / kFaraday +
              uOH * kGasConstant * kTemperature / kFaraday * Kw / (cH * cH);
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
  for (int32_t i = 1; i <= N; ++i) {
    e[i] = tables.conc[i] * (dD[i] - Id * forms[i].ueff / kappa);
    hPrime[i] = -forms[i].meanCharge / betaPrime;
  }
  TMatrix D(N, N);
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j)
      D[i][j] = (i == j ? Deff[i] : 0.0) - forms[i].ueff * tables.conc[i] * zD[j] / kappa +
                hPrime[j] * e[i];

  // Eigenvalues (descending real parts), eigenvectors and the Delta matrix.
  TVector wr(N), wi(N);
  TMatrix E(N);
  MatrixES(M, wr, wi, E, 0, true);
  const TMatrix Einv = E.Inverse();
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

// ---- The synthesis as it was: every peak added in turn.

// Amplitude limits of the conductivity and the indirect UV signal.
constexpr double kConductivityLimit = 5000;
constexpr double kIndirectUVLimit = 100;
// Plain HVL: the dispersion limit on EMD times amount, the dispersion factor, the initial zone
// width (m), one diffusion coefficient for every analyte (m2/s) and the weight of the
// dispersion in the zone width.
constexpr double kDispersionLimit = 200;
constexpr double kDispersionFactor = 5e-6;
constexpr double kInitialWidth = 0.002;
constexpr double kHvlDiffusion = 2e-9;
constexpr double kDispersionWeight = 40;
// HVL-R: the length of the injected plug, m.
constexpr double kPlugLength = 0.001;
// Points whose signal and both neighbours' signals lie below this are dropped.
constexpr double kFlatThreshold = 1e-5;

// Beyond 25 erfc(u) underflows soon; its logarithm comes from the asymptotic series.
constexpr double kAsymptoticErfc = 25;
// amount / (1 + e^V) is taken as 0 from here on (e^V stays finite).
constexpr double kNoSignalExponent = 693.72;

double Sgn(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

// ln erfc(u) for large u: -u² - ln u - ln(π)/2 - 1/(2u²) + 0.625/u⁴.
double LnErfcAsymptotic(double u) {
  const double u2 = u * u;
  return -u2 - std::log(u) - 0.5 * std::log(std::numbers::pi) - 1 / (2 * u2) + 0.625 / (u2 * u2);
}

double LnErfc(double z) { return z > kAsymptoticErfc ? LnErfcAsymptotic(z) : std::log(Erfc(z)); }

// Below this difference of exponents 1 ± e^d rounds to 1 (e^-40 < 2^-57), so ln(1 ± e^d) is
// exactly +0: hi + 0.0 gives the same bits without exp's slow path near underflow.
constexpr double kNegligibleExponent = -40;

// ln(e^p + e^q) without overflow.
double LnSumExp(double p, double q) {
  const double hi = std::max(p, q), lo = std::min(p, q);
  if (lo - hi < kNegligibleExponent) return hi + 0.0;
  return hi + std::log(1 + std::exp(lo - hi));
}

// "S" 1, "M" 5, "L" 25, "XL" 125; an unknown class counts as "S".
double AmountFactor(const std::string& amount) {
  if (amount == "M") return 5;
  if (amount == "L") return 25;
  if (amount == "XL") return 125;
  return 1;
}

// value · A, or sign(value) · limit once |value| · A reaches the limit.
double LimitedAmplitude(double value, double A, double limit) {
  return std::fabs(value) * A >= limit ? Sgn(value) * limit : value * A;
}

double GridTime(int64_t j) { return static_cast<double>(j) * kTraceStep; }

// The first grid index whose time is at or after t; -1 when t lies beyond the grid (or is NaN).
int32_t FirstGridPointAtOrAfter(double t) {
  if (!(t <= GridTime(kTracePoints - 1))) return -1;
  if (t <= 0) return 0;
  auto j = static_cast<int64_t>(std::ceil(t / kTraceStep));
  j = std::clamp<int64_t>(j, 0, kTracePoints - 1);
  while (j > 0 && GridTime(j - 1) >= t) --j;
  while (GridTime(j) < t) ++j;
  return static_cast<int32_t>(j);
}

// HVL-R at a fixed position for one zone: what the profile forms without the time is formed
// once per peak (the same operations on the same operands, so the values are those of forming
// it at every point).
class THvlRPeak {
 public:
  THvlRPeak(double x, double amount, double D, double v, double a, double plugLength)
      : x(x), amount(amount), D(D), v(v), a(a), L(plugLength),
        none(amount == 0 || D == 0 || plugLength == 0),
        P(none ? 0.0 : -a * L / (2 * D)), PL(none ? 0.0 : P / L) {}

  double At(double t) const {
    if (t == 0 || none) return 0;
    const double s = std::sqrt(2 * D * t);
    if (s == 0) return 0;
    const auto zeta = [s](double y) { return y / (std::numbers::sqrt2 * s); };

    // E = ln((erfc(u2) - erfc(u1)) / 2): the plug carried at v + a and spread by diffusion.
    // Both negative: erfc(u2) - erfc(u1) = erfc(-u1) - erfc(-u2), which keeps the difference of
    // small numbers.
    double u1 = zeta(x - (v + a) * t + L / 2), u2 = zeta(x - (v + a) * t - L / 2);
    if (u1 == u2) return 0;
    if (u1 < 0 && u2 < 0) {
      const double w = u1;
      u1 = -u2;
      u2 = -w;
    }
    double E;
    if (u1 > kAsymptoticErfc && u2 > kAsymptoticErfc) {
      const double l1 = LnErfcAsymptotic(u1), l2 = LnErfcAsymptotic(u2);
      const double hi = std::max(l1, l2), lo = std::min(l1, l2);
      const double ln1m = lo - hi < kNegligibleExponent ? 0.0 : std::log(1 - std::exp(lo - hi));
      E = hi + ln1m - std::log(2.0);
    } else {
      E = std::log(0.5 * (Erfc(u2) - Erfc(u1)));
    }

    // F = ln(e^B1 + e^B2), the two edges of the plug carried at v with the dispersion term.
    const double c = x - v * t - a * t / 2;
    const double z1 = zeta(x - v * t + L / 2), z2 = -zeta(x - v * t - L / 2);
    const double B1 = -P / 2 - PL * c + LnErfc(z1);
    const double B2 = P / 2 - PL * c + LnErfc(z2);
    const double F = LnSumExp(B1, B2);

    const double V = F - std::log(2.0) - E;
    if (V >= kNoSignalExponent) return 0;
    if (V < kNegligibleExponent) return amount;  // 1 + e^V rounds to 1
    return amount / (1 + std::exp(V));
  }

 private:
  double x, amount, D, v, a, L;
  bool none;     // amount, D or the plug length 0: no profile
  double P, PL;  // P = -a L / (2 D) and P / L
};

// Adds analyte a's peak to the signal and sets its tMax (s).
// On the HVL-R path `diffusion` is the analyte's coefficient (m2/s); without one
// (hasDiffusion false) the analyte gets no peak.
void AddAnalytePeak(const TZWData& d, TConstituentA& a, double vEOF, bool useHvlR,
                    bool hasDiffusion, double diffusion, std::vector<double>& signal) {
  const double Ltot = d.totalLength / 100, Ldet = d.detectorLength / 100;
  const double vEp = a.uEff * 1e-9 * d.voltage / Ltot;
  const double v = vEOF + vEp;
  const double tm = v == 0 ? DBL_MAX : Ldet / v;
  a.tMax = tm;
  // Written negated, so that a NaN time gives no peak either.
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

  // HVL-R: the dispersion velocity a = -e vEp with e = -2 EMD A 1e-3 / kappa. Plain HVL: the
  // dispersion d from EMD times A, limited, against the direction of migration.
  const double e = -2 * a.emd * A * 0.001 / d.conductivity;
  const double dispersionVelocity = -e * vEp;
  const double q =
      std::fabs(a.emd) * A >= kDispersionLimit ? Sgn(a.emd) * kDispersionLimit : a.emd * A;
  const double dHvl = -Sgn(v * vEp) * kDispersionFactor * q;

  const auto first = static_cast<int64_t>(tm / 1.5 / kTraceStep);
  const auto last = static_cast<int64_t>(1.5 * tm / kTraceStep);
  // The apex is the last step that moves further in the amplitude's direction; steps past the
  // end of the grid count for it too.
  const THvlRPeak peak(Ldet, A, diffusion, v, dispersionVelocity, kPlugLength);
  double prev = DBL_MIN;
  for (int64_t j = first; j < last; ++j) {
    const double t = GridTime(j);
    double y;
    if (useHvlR) {
      y = peak.At(t) * amplitude / A;
    } else {
      const double sigma = std::sqrt(kInitialWidth * kInitialWidth + 2 * kHvlDiffusion * t +
                                     kDispersionWeight * dHvl * dHvl);
      y = Hvl(Ldet, amplitude, v * t, sigma, dHvl);
    }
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

  // The grid, allocated once; the strokes are kept aside and merged when the trace is written.
  std::vector<double> signal(kTracePoints, 0.0);

  const bool useHvlR = settings.UseHvlR();
  const TMatrix& diffusion = settings.Results().diffusionMatrix;
  const int64_t needed = int64_t{nBGE} + nAnalytes;
  const bool haveDiffusion = diffusion.nrows >= needed && diffusion.ncols >= needed;
  for (int32_t i = 0; i < nAnalytes; ++i) {
    // Diagonal entry nBGE + i + 1, 1e-9 m2/s.
    const int32_t k = nBGE + i + 1;
    const double D = useHvlR && haveDiffusion ? diffusion[k][k] * 1e-9 : 0.0;
    AddAnalytePeak(d, d.analytes[i], vEOF, useHvlR, haveDiffusion, D, signal);
  }

  // System eigenpeaks: a stroke +1, -1 after the first grid point at or after the eigenpeak
  // time, and that grid time as the eigenpeak time.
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
    time = GridTime(m);
  }
  std::sort(strokes.begin(), strokes.end());

  // Compaction, with the strokes in place: grid point j reads, as its neighbours, the signal of
  // j - 1 (or the last point of a stroke there, which repeats it) and of j + 1, or +1 when a
  // stroke follows it, which keeps it. Stroke points are never flat, so they are all kept, and
  // the first and the last grid point are kept. Flatness and keeping are bytes, formed in
  // branch-free passes over the grid.
  std::vector<uint8_t> flat(kTracePoints), kept(kTracePoints);
  for (std::size_t j = 0; j < flat.size(); ++j) flat[j] = std::fabs(signal[j]) < kFlatThreshold;
  std::size_t count = 3 * strokes.size();
  kept.front() = kept.back() = 1;
  for (std::size_t j = 1; j + 1 < kept.size(); ++j)
    kept[j] = !(flat[j - 1] & flat[j] & flat[j + 1]);
  for (const int32_t m : strokes) kept[static_cast<std::size_t>(m)] = 1;
  for (const uint8_t k : kept) count += k;

  std::vector<TXY>& points = d.electropherogram.points;
  points.clear();
  points.reserve(count);
  for (int32_t j = 0, s = 0; j < kTracePoints; ++j) {
    if (!kept[static_cast<std::size_t>(j)]) continue;
    const double x = GridTime(j) / 60;
    const double y = signal[static_cast<std::size_t>(j)];
    points.push_back({x, y});
    for (; s < Length(strokes) && strokes[static_cast<std::size_t>(s)] == j; ++s) {
      points.push_back({x, 1.0});
      points.push_back({x, -1.0});
      points.push_back({x, y});
    }
  }

  for (TConstituentA& a : d.analytes.items) a.tMax /= 60;
  for (double& t : d.eigenpeakTimes) t /= 60;
  return 1;
}

// ---- The calculation entry, outside micellar mode.

// Ld Lt / (v U) in cm2/(V min), converted; carries the sign of the voltage.
double EOFConversion(const TZWData& d, double v) {
  return d.detectorLength * d.totalLength / (v * d.voltage) * kEOFMobilityFactor;
}

void SetElectroosmoticFlow(TZWData& d) {
  const double v = d.eofValue;
  switch (d.eofMode) {
    case TZWData::eofMarkerTimeGiven:
      d.eofMobility = EOFConversion(d, v);
      d.eofMarkerTime = v;
      break;
    case TZWData::eofMobilityGiven:
      d.eofMobility = v;
      d.eofMarkerTime = v != 0 ? EOFConversion(d, v) : 0.0;
      break;
    default:  // no EOF; the file reader and the editor admit no other mode
      d.eofMobility = 0;
      d.eofMarkerTime = 0;
      break;
  }
}

void SetPureWater(TZWData& d) {
  const double cH = std::sqrt(kWaterProduct);  // = cOH, mM
  d.pH = -0.5 * std::log10(kWaterProduct * 1e-6);
  d.ionicStrength = cH;
  d.conductivity = kFaraday * (kMobilityH * cH + kMobilityOH * cH) * 1e-9;  // S/m
  d.resistivity = 1 / d.conductivity;
  d.bufferCapacity = kPureWaterBufferCapacity;
}

int Calculate(TZWData& document, bool verbose) {
  const auto finish = [&] { return baseline::SimulateElectropherogram(document); };
  const int32_t rows = ConstituentMatrixRows(document);
  SetElectroosmoticFlow(document);
  if (rows == 0) {
    SetPureWater(document);
    return finish();
  }

  TMatrix matrix = BuildConstituentMatrix(document);
  TCalcSettings& settings = CalcSettings();
  settings.Results().ReallocateSystemEigen(document.bge.Count());

  if (!baseline::CalculateSystem(std::move(matrix), document, verbose)) return 0;
  return finish();
}

int CalculateDocument(TZWData& document, bool verbose) { return Calculate(document, verbose); }

}  // namespace baseline

namespace {

namespace sd = speed_documents;

using calculation_outputs::AddMatrix;
using TThreadLimit = TParallelThreadLimit;

std::vector<double> Outputs(const TZWData& doc) {
  return calculation_outputs::Outputs(doc, CalcSettings().Results(), "");
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return calculation_outputs::FirstDifference(a, b) < 0;
}

// The baseline's outputs against the product's at one thread and at the machine's count.
bool ProductMatchesBaseline(const TZWData& doc) {
  TZWData old = doc;
  baseline::CalculateDocument(old, false);
  const std::vector<double> expected = Outputs(old);
  for (const int threads : {1, 0}) {
    const TThreadLimit limit(threads);
    TZWData product = doc;
    CalculateDocument(product, false);
    if (!SameBits(expected, Outputs(product))) return false;
  }
  return true;
}

// Arguments: analytes (with the six-constituent BGE), impl (0 baseline, 1 product), threads
// (the product's cap, 0 the machine's count; the baseline always runs on one).
void DocumentArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"analytes", "impl", "threads"});
  for (int64_t analytes : {10, 100}) {
    b->Args({analytes, 0, 1});
    b->Args({analytes, 1, 1});
    b->Args({analytes, 1, 0});
  }
}

// The whole non-verbose calculation with the synthesis, with the correction, as the amplitudes
// window and the numerical derivatives run it on copies.
void BM_CalculateDocument(benchmark::State& state) {
  const TZWData doc = sd::SixConstituentBGEWith(static_cast<std::size_t>(state.range(0)), true);
  const bool product = state.range(1) != 0;
  if (!ProductMatchesBaseline(doc)) state.SkipWithError("the calculations differ in a bit");
  const TThreadLimit limit(state.range(2));
  for (auto _ : state) {
    TZWData copy = doc;
    benchmark::DoNotOptimize(product ? CalculateDocument(copy, false)
                                     : baseline::CalculateDocument(copy, false));
  }
  state.counters["threads"] = product ? ParallelThreadCount() : 1;
}
BENCHMARK(BM_CalculateDocument)->Apply(DocumentArguments)->Unit(benchmark::kMillisecond);

// The eigen decomposition alone, of the system matrix of the six-constituent BGE with
// order - 6 analytes: where the worker threads start to pay.
void BM_MatrixES(benchmark::State& state) {
  const auto order = static_cast<std::size_t>(state.range(0));
  const bool product = state.range(1) != 0;
  TZWData doc = sd::SixConstituentBGEWith(order - 6, true);
  CalculateDocumentResults(doc, true);
  const TMatrix M = CalcSettings().Results().systemMatrix;
  const auto n = static_cast<int>(order);
  TVector wr(n), wi(n), wrOld(n), wiOld(n);
  TMatrix E(n), old(n);
  const int code = baseline::MatrixES(M, wrOld, wiOld, old, 0, true);
  const TThreadLimit limit(state.range(2));
  if (M.MatrixES(wr, wi, E, 0, true) != code) state.SkipWithError("the codes differ");
  std::vector<double> a, b;
  AddMatrix(a, old);
  AddMatrix(b, E);
  if (!SameBits(a, b)) state.SkipWithError("the eigenvectors differ in a bit");
  for (auto _ : state)
    benchmark::DoNotOptimize(product ? M.MatrixES(wr, wi, E, 0, true)
                                     : baseline::MatrixES(M, wr, wi, E, 0, true));
}
void OrderArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"order", "impl", "threads"});
  for (int64_t order : {8, 12, 16, 20, 24, 32, 48, 106}) {
    b->Args({order, 0, 1});
    b->Args({order, 1, 0});
  }
}
BENCHMARK(BM_MatrixES)->Apply(OrderArguments)->Unit(benchmark::kMicrosecond);

// The synthesis alone, on a calculated document: where the worker threads start to pay.
void BM_Synthesis(benchmark::State& state) {
  const bool product = state.range(1) != 0;
  TZWData doc = sd::SixConstituentBGEWith(static_cast<std::size_t>(state.range(0)), true);
  CalculateDocumentResults(doc, false);
  TZWData old = doc;
  baseline::SimulateElectropherogram(old);
  const TThreadLimit limit(state.range(2));
  SimulateElectropherogram(doc);
  if (!SameBits(Outputs(old), Outputs(doc))) state.SkipWithError("the traces differ in a bit");
  for (auto _ : state)
    benchmark::DoNotOptimize(product ? SimulateElectropherogram(doc)
                                     : baseline::SimulateElectropherogram(doc));
}
void AnalyteArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"analytes", "impl", "threads"});
  for (int64_t analytes : {1, 2, 3, 10, 100}) {
    b->Args({analytes, 0, 1});
    b->Args({analytes, 1, 0});
  }
}
BENCHMARK(BM_Synthesis)->Apply(AnalyteArguments)->Unit(benchmark::kMillisecond);

}  // namespace
