#pragma once
// An independent model of the migration of a solved BGE: with the cumulative constants,
// mobilities, uH, uOH and the water product of the solve held fixed, the electroneutral cH of
// any composition c, the conductivity sum kappa(c) and the flux of every constituent per unit
// current density, phi_i(c) = c_i ueff_i / kappa (times kappa of the solved BGE, so that its
// Jacobian is the system matrix in mobility units). Written from the physics, not from the
// engine's algorithm: log-space bisection for cH, fractions from the mass-action products.

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/equilibrium.h"

class TFluxModel {
 public:
  TFluxModel(const TEquilibriumTables& tables, const TEquilibriumState& state)
      : t(tables), Kw(state.cH * state.cOH), uH(state.uH), uOH(state.uOH) {
    c0 = t.conc;
    kappa0 = Kappa(c0, CH(c0));
  }

  int32_t Count() const { return t.count; }
  const std::vector<double>& Composition() const { return c0; }

  // alpha_z of constituent i at cH = x, z from chargeMin (index 0) to chargeMax.
  std::vector<double> Fractions(int32_t i, double x) const {
    std::vector<double> a;
    double sum = 0;
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z) {
      a.push_back(t.cumulative[i][z] * std::pow(x, z));
      sum += a.back();
    }
    for (double& v : a) v /= sum;
    return a;
  }

  // x - Kw/x + Σ c_i Σ z alpha_z = 0, bisected on log10 x over 40 decades to full precision.
  double CH(const std::vector<double>& c) const {
    double lo = -30, hi = 10;
    for (int k = 0; k < 200; ++k) {
      const double mid = (lo + hi) / 2;
      (Balance(c, std::pow(10.0, mid)) < 0 ? lo : hi) = mid;
    }
    return std::pow(10.0, (lo + hi) / 2);
  }

  double Kappa(const std::vector<double>& c, double x) const {
    double k = uH * x + uOH * Kw / x;
    for (int32_t i = 1; i <= t.count; ++i) {
      const std::vector<double> a = Fractions(i, x);
      for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
        if (z != 0) k += c[i] * std::abs(z) * t.mobility[i][z] * a[z - t.chargeMin[i]];
    }
    return k;
  }

  double EffectiveMobility(int32_t i, double x) const {
    const std::vector<double> a = Fractions(i, x);
    double u = 0;
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) u += (z > 0 ? 1 : -1) * t.mobility[i][z] * a[z - t.chargeMin[i]];
    return u;
  }

  // kappa0 c_i ueff_i / kappa, i = 1..count (entry 0 unused).
  std::vector<double> Flux(const std::vector<double>& c) const {
    const double x = CH(c);
    const double k = Kappa(c, x);
    std::vector<double> phi(c.size(), 0.0);
    for (int32_t i = 1; i <= t.count; ++i) phi[i] = kappa0 * c[i] * EffectiveMobility(i, x) / k;
    return phi;
  }

  // Finite-difference step for constituent j: small against its concentration, and absolute
  // for analytes and blank constituents (the flux is smooth through c = 0).
  double Step(int32_t j, double relative) const { return relative * std::fmax(c0[j], 1.0); }

  // J[i][j] = dphi_i/dc_j by central differences (1-based, entry 0 unused).
  std::vector<std::vector<double>> Jacobian(double relative = 1e-5) const {
    const auto n = static_cast<std::size_t>(t.count) + 1;
    std::vector<std::vector<double>> J(n, std::vector<double>(n, 0.0));
    for (int32_t j = 1; j <= t.count; ++j) {
      const double h = Step(j, relative);
      std::vector<double> up = c0, down = c0;
      up[j] += h;
      down[j] -= h;
      const std::vector<double> fu = Flux(up), fd = Flux(down);
      for (int32_t i = 1; i <= t.count; ++i) J[i][j] = (fu[i] - fd[i]) / (2 * h);
    }
    return J;
  }

 private:
  double Balance(const std::vector<double>& c, double x) const {
    double f = x - Kw / x;
    for (int32_t i = 1; i <= t.count; ++i) {
      const std::vector<double> a = Fractions(i, x);
      for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
        f += c[i] * z * a[z - t.chargeMin[i]];
    }
    return f;
  }

  const TEquilibriumTables& t;
  double Kw, uH, uOH;
  std::vector<double> c0;
  double kappa0 = 0;
};
