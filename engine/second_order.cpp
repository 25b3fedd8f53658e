/*
 * Computes second-order quantities from closed formulas, not finite differences. Moments of each
 * constituent's charge distribution give derivatives with respect to cH, the chain rule turns
 * these into derivatives with respect to the concentrations, and the matrices Mc are assembled
 * from those. The eigenvectors, their inverse and the zone projectors already held in the results
 * then map everything onto the zones, so they must be filled beforehand. Report lines go to the
 * installed settings' sink as the calculation proceeds.
 */
#include "engine/second_order.h"

#include <cmath>
#include <string>

#include "engine/equilibrium.h"
#include "engine/settings.h"
#include "numerics/format.h"

namespace {

// Mobilities are stored as magnitudes, so this factor restores the direction of migration; 0 for
// the neutral form removes it from the mobility sums.
int Sign(int32_t z) { return z > 0 ? 1 : (z < 0 ? -1 : 0); }

void Report(const std::string& line) { CalcSettings().Report().Append(line); }

std::string Indexed(const char* name, int32_t k) {
  return std::string(name) + "[" + std::to_string(k) + "] = ";
}

// Moments of one constituent over its forms, the neutral form included.
struct TMoments {
  // Powers up to 3 are needed because each derivative by cH raises the power of z by one:
  // dalpha_z/dcH = alpha_z (z - m1) / cH.
  double m1 = 0, m2 = 0, m3 = 0;  // Σ z^n alpha
  double ueff = 0;                // Σ sign(z) u alpha
  double s1 = 0, s2 = 0, s3 = 0;  // Σ sign(z) z^n u alpha
};

}  // namespace

// Requires the three input pointers to be set, and cH, kappa and b1 to be nonzero because they
// serve as divisors.
void CalculateSecondOrder(const TSecondOrderInput& in, TCalcResults& results) {
  const int32_t N = in.N;
  const std::vector<double>& c = *in.conc;
  const double F = kFaraday, cH = in.cH, cOH = in.cOH;
  const auto size = static_cast<std::size_t>(N) + 1;

  // Fresh non-linear matrices.
  results.nonlinearMatrices.assign(size, TMatrix());
  for (int32_t k = 1; k <= N; ++k) {
    results.nonlinearMatrices[k].policy = 1;
    results.nonlinearMatrices[k] = TMatrix(N, N);
  }
  results.cH = cH;
  results.cOH = cOH;

  // Moments, system sums and per-constituent derivatives.
  std::vector<TMoments> mo(size);
  for (int32_t t = 1; t <= N; ++t) {
    const TChargeValues& alpha = (*in.alpha)[t];
    const TChargeValues& u = (*in.mobility)[t];
    TMoments& q = mo[t];
    for (int32_t z = alpha.Min(); z <= alpha.Max(); ++z) {
      const double a = alpha[z];
      q.m1 += z * a;
      q.m2 += (z * z) * a;
      q.m3 += (z * z * z) * a;
      q.ueff += Sign(z) * u[z] * a;
      q.s1 += (Sign(z) * z) * u[z] * a;
      q.s2 += (Sign(z) * z * z) * u[z] * a;
      q.s3 += (Sign(z) * z * z * z) * u[z] * a;
    }
  }
  const double K0 = F * in.kappa;
  // The factors 1/cH and 1/cH^2 are left out of these four sums and applied below. cOH enters the
  // first derivative with a minus sign because cH cOH is constant, so dcOH/dcH = -cOH/cH.
  double k1Sum = in.uH * cH - in.uOH * cOH;
  double k2Sum = 2 * in.uOH * cOH;
  double b1Sum = cH + cOH;
  double b2Sum = -2 * cOH;
  for (int32_t t = 1; t <= N; ++t) {
    const TMoments& q = mo[t];
    k1Sum += c[t] * (q.s2 - q.s1 * q.m1);
    k2Sum += c[t] * ((q.m1 + 2 * (q.m1 * q.m1) - q.m2) * q.s1 + q.s3 - (2 * q.m1 + 1) * q.s2);
    // m2 - m1^2 is the variance of the charge: a monovalent acid half dissociated has m1 = -0.5
    // and m2 = 0.5, giving 0.25, while a fully dissociated one gives 0 and does not buffer.
    b1Sum += c[t] * (q.m2 - q.m1 * q.m1);
    b2Sum += c[t] * ((2 * q.m1 + 1) * (q.m1 * q.m1) + q.m3 - (3 * q.m1 + 1) * q.m2);
  }
  const double K1 = F / cH * k1Sum;           // d(F kappa)/dcH
  const double K2 = F / (cH * cH) * k2Sum;    // its second derivative
  const double b1 = b1Sum / cH;               // d(charge balance)/dcH
  const double b2 = b2Sum / (cH * cH);        // its second derivative

  std::vector<double> h(size), kk(size), v(size), w(size);
  for (int32_t t = 1; t <= N; ++t) {
    const TMoments& q = mo[t];
    // Electroneutrality must survive a change of c_t, so cH shifts to cancel the added charge m1;
    // a strong acid with m1 = -1 gives +1/b1, a rise of cH.
    h[t] = -q.m1 / b1;                       // dcH/dc_t
    // Two contributions: the shift of cH acting on all the ions, and the conductance the added
    // constituent brings itself.
    kk[t] = h[t] * K1 + F * q.s1;            // d(F kappa)/dc_t
    v[t] = (q.s1 - q.ueff * q.m1) / cH;      // dueff_t/dcH
    w[t] = (q.s2 - (2 * q.m1 + 1) * q.s1 - (q.m2 - 2 * (q.m1 * q.m1) - q.m1) * q.ueff) /
           (cH * cH);                        // d2ueff_t/dcH2
  }

  // Mc[k][r][c] = K0 d2(c_r ueff_r / (F kappa)) / (dc_k dc_c), term by term.
  for (int32_t k = 1; k <= N; ++k) {
    TMatrix& Mc = results.nonlinearMatrices[k];
    const TMoments& qk = mo[k];
    for (int32_t cc = 1; cc <= N; ++cc) {
      const TMoments& qc = mo[cc];
      // H is d2cH/(dc_k dc_cc), obtained by differentiating h[cc] = -m1/b1 once more; both m1 and
      // b1 depend on c_k.
      const double H = (h[k] * b2 + (qk.m2 - qk.m1 * qk.m1) / cH) * qc.m1 / (b1 * b1) -
                       (qc.m2 - qc.m1 * qc.m1) * h[k] / (b1 * cH);
      // Y is the second derivative of F kappa for the same pair, from differentiating kk[cc] by
      // c_k.
      const double Y = h[cc] * (h[k] * K2 + (qk.s2 - qk.s1 * qk.m1) * F / cH) +
                       (qc.s2 - qc.s1 * qc.m1) * (F / cH) * h[k] + K1 * H;
      for (int32_t r = 1; r <= N; ++r) {
        const double ueff = mo[r].ueff;
        // X is the second derivative of ueff_r, which depends on the concentrations through cH
        // alone.
        const double X = v[r] * H + h[cc] * h[k] * w[r];
        double value = 0;
        // c_r itself is differentiated only when r equals cc or k, hence these two product-rule
        // terms; both apply when r = k = cc. The remaining terms carry the factor c_r and vanish
        // at zero concentration.
        if (r == cc) value += h[k] * v[r] - kk[k] * ueff / K0;
        if (r == k) value += v[r] * h[cc] - kk[cc] * ueff / K0;
        value += c[r] * (X - kk[k] * v[r] * h[cc] / K0 +
                         (2 * kk[k] * kk[cc] / (K0 * K0) - Y / K0) * ueff -
                         h[k] * v[r] * kk[cc] / K0);
        Mc[r][cc] = value;
      }
    }
  }

  // Non-linear matrices and their diagonals in the eigenbasis.
  const TMatrix& E = results.eigenvectors;
  const TMatrix& Einv = results.eigenvectorsInv;
  std::vector<TMatrix> projected(size, TMatrix());
  // The similarity transform expresses each matrix in the basis of the zones; below, only the
  // diagonal elements are used.
  for (int32_t k = 1; k <= N; ++k) projected[k] = Einv * results.nonlinearMatrices[k] * E;
  Report("*****Non-linear Matrices*****");
  for (int32_t k = 1; k <= N; ++k)
    Report(Indexed("Mc", k) + results.nonlinearMatrices[k].ToString(6, 0, false));
  for (int32_t k = 1; k <= N; ++k) Report(Indexed("vc", k) + projected[k].DiagToString(6, 0));
  Report("");

  // Projectors.
  Report("**System Peaks Information**");
  for (int32_t k = 1; k <= N; ++k)
    Report(Indexed("Am", k) + results.zoneProjectors[k].ToString(6, 0, false));
  Report("");

  // Conductivity increments and the conductivity and cH slopes of every zone.
  Report("Conductivity Slopes");
  TMatrix increments(N, N);
  // The factor 1e-9 converts mobility units, so an increment is in S/m per mM.
  for (int32_t t = 1; t <= N; ++t) increments[t][t] = kk[t] * 1e-9;
  results.conductivityIncrements.policy = 1;
  results.conductivityIncrements = increments;
  results.conductivitySlopes.SetSize(N, N);
  results.pHSlopes.SetSize(N, N);
  for (int32_t k = 1; k <= N; ++k) {
    const TMatrix& P = results.zoneProjectors[k];
    TMatrix row(1, N);
    for (int32_t j = 1; j <= N; ++j) {
      double cond = 0, pH = 0;
      for (int32_t t = 1; t <= N; ++t) {
        cond += kk[t] * 1e-9 * P[t][j];
        // What is summed here, and stored in pHSlopes, is the change of cH, not of pH.
        pH += h[t] * P[t][j];
      }
      results.conductivitySlopes[k][j] = cond;
      results.pHSlopes[k][j] = pH;
      row[1][j] = cond;
    }
    Report(Indexed("Cond.(inj)", k) + row.ToString(6, 0, false));
  }
  Report("");

  // Eigenmobility slopes.
  Report("Eigenmobility Slopes");
  results.mobilitySlopes.SetSize(N, N);
  for (int32_t k = 1; k <= N; ++k) {
    const TMatrix& P = results.zoneProjectors[k];
    TMatrix row(1, N);
    for (int32_t j = 1; j <= N; ++j) {
      double slope = 0;
      // Index k selects both the diagonal element and the projector, so eigenvectors and
      // zoneProjectors must number the zones alike.
      for (int32_t cc = 1; cc <= N; ++cc) slope += projected[cc][k][k] * P[cc][j];
      results.mobilitySlopes[k][j] = slope;
      row[1][j] = slope;
    }
    Report(Indexed("uc(inj)", k) + row.ToString(6, 0, false));
  }

  // The buffer capacity by the analytical formula, reported only.
  Report("BC = " + FloatToStr(std::log(10.0) * cH * b1));
}
