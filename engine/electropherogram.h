#pragma once
// The simulated detector trace of a calculated document: every analyte's peak as a
// Haarhoff-van der Linde shape (HVL-R, with diffusion, electromigration dispersion and the
// injected plug, or the plain HVL shape), the apex time of every peak, and a vertical stroke
// at every system eigenpeak.
//
// Units: the document's (cm, V, 1e-9 m2/(V s), min); inside, SI (m, m/s, m2/s, s).

#include <cstdint>

class TZWData;

// The fixed grid: 500000 points from 0 to 10800 s, point 499999 at 10800 s.
inline constexpr int32_t kTracePoints = 500000;
inline constexpr double kTraceSpan = 10800;                            // s
inline constexpr double kTraceStep = kTraceSpan / (kTracePoints - 1);  // s

// Replaces the document's electropherogram, every analyte's tMax and every eigenpeak time;
// returns 1. The HVL-R path (the "Use HVL-R" setting) takes each analyte's diffusion
// coefficient from the diagonal of CalcSettings().Results().diffusionMatrix, which the
// linear-theory calculation of the same document left there; a matrix smaller than the
// document's constituents belongs to another document, and then no analyte gets a peak.
int SimulateElectropherogram(TZWData& document);

// The HVL peak at x: a Gaussian of the given area, centre and sigma distorted by the
// dispersion d; 0 when centre, sigma or d is 0.
double Hvl(double x, double area, double centre, double sigma, double d);

// The HVL-R profile at position x (m) and time t (s) of a rectangular plug of length
// plugLength (m) and height `amount` centred at 0 at t = 0, with diffusion coefficient D (m2/s),
// zone velocity v and dispersion velocity a (m/s): the solution of
//   dc/dt + (v + a c / amount) dc/dx = D d2c/dx2,
// formed in logarithms so that it stays finite far from the zone. Its integral over x is
// amount * L at every t (L = plugLength); for a = 0 it is the diffusing plug,
// amount/2 (erf((x - v t + L/2) / sqrt(4 D t)) - erf((x - v t - L/2) / sqrt(4 D t))).
// 0 when t, amount, D or plugLength is 0.
double HvlR(double x, double t, double amount, double D, double v, double a, double plugLength);

// erf(x) by the three-term rational approximation 7.1.25 of Abramowitz and Stegun
// (absolute error below 2.5e-5).
double ErfApprox(double x);
