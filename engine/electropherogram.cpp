#include "engine/electropherogram.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "model/checked_access.h"
#include "model/document.h"
#include "numerics/parallel.h"
#include "numerics/work.h"

namespace {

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

// One analyte's peak at the detector: its window of grid indices [first, last) and its signal
// at grid index j.
struct TAnalytePeak {
  double At(int64_t j) const {
    const double t = GridTime(j);
    if (useHvlR) return hvlR.At(t) * amplitude / A;
    const double sigma = std::sqrt(kInitialWidth * kInitialWidth + 2 * kHvlDiffusion * t +
                                   kDispersionWeight * dHvl * dHvl);
    return Hvl(Ldet, amplitude, v * t, sigma, dHvl);
  }
  // y moves further in the amplitude's direction than prev.
  bool Rises(double y, double prev) const {
    return (amplitude > 0 && y > prev) || (amplitude < 0 && y < prev);
  }

  TConstituentA* analyte;
  int64_t first, last;
  bool useHvlR;
  THvlRPeak hvlR;
  double amplitude, A, Ldet, v, dHvl;
};

// Sets analyte a's tMax (s) to its migration time and, when it has a peak, appends that peak.
// On the HVL-R path `diffusion` is the analyte's coefficient (m2/s); without one
// (hasDiffusion false) the analyte gets no peak.
void AddAnalytePeak(const TZWData& d, TConstituentA& a, double vEOF, bool useHvlR,
                    bool hasDiffusion, double diffusion, std::vector<TAnalytePeak>& peaks) {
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
  if (first >= last) return;
  peaks.push_back({&a, first, last, useHvlR,
                   THvlRPeak(Ldet, A, diffusion, v, dispersionVelocity, kPlugLength), amplitude,
                   A, Ldet, v, dHvl});
}

// The apex is the last step that moves further in the amplitude's direction, the first step
// measured against the smallest positive normal double; steps past the end of the grid count
// for it too. The signal of a grid point is the sum of the peaks' values in list order.
void AddPeaksSerially(const std::vector<TAnalytePeak>& peaks, std::vector<double>& signal) {
  for (const TAnalytePeak& peak : peaks) {
    double prev = DBL_MIN;
    for (int64_t j = peak.first; j < peak.last; ++j) {
      const double y = peak.At(j);
      if (peak.Rises(y, prev)) peak.analyte->tMax = GridTime(j);
      if (j < kTracePoints) signal[static_cast<std::size_t>(j)] += y;
      prev = y;
    }
  }
}

// Grid points per piece of the parallel synthesis, and the peak evaluations from which it pays.
constexpr int64_t kSynthesisPiece = 4096;
constexpr int64_t kParallelSynthesisSteps = 20000;

// AddPeaksSerially cut into pieces of the grid. Within a piece each grid point still sums the
// peaks in list order, and a peak's step at the start of a piece compares with its value one
// step before, formed as the serial loop forms it: trace and apexes are the serial ones.
void AddPeaksInPieces(const std::vector<TAnalytePeak>& peaks, std::vector<double>& signal) {
  int64_t begin = peaks.front().first, end = peaks.front().last;
  for (const TAnalytePeak& peak : peaks) {
    begin = std::min(begin, peak.first);
    end = std::max(end, peak.last);
  }
  const int64_t pieces = (end - begin + kSynthesisPiece - 1) / kSynthesisPiece;
  const auto count = static_cast<int64_t>(peaks.size());
  // The last rising step of peak p within piece k, or -1.
  std::vector<int64_t> apex(static_cast<std::size_t>(pieces * count), -1);
  ParallelFor(pieces, [&](int64_t k) {
    const int64_t from = begin + k * kSynthesisPiece;
    const int64_t to = std::min(end, from + kSynthesisPiece);
    for (int64_t p = 0; p < count; ++p) {
      const TAnalytePeak& peak = peaks[static_cast<std::size_t>(p)];
      const int64_t lo = std::max(from, peak.first), hi = std::min(to, peak.last);
      if (lo >= hi) continue;
      double prev = lo == peak.first ? DBL_MIN : peak.At(lo - 1);
      int64_t rising = -1;
      for (int64_t j = lo; j < hi; ++j) {
        const double y = peak.At(j);
        if (peak.Rises(y, prev)) rising = j;
        if (j < kTracePoints) signal[static_cast<std::size_t>(j)] += y;
        prev = y;
      }
      apex[static_cast<std::size_t>(k * count + p)] = rising;
    }
  });
  for (int64_t p = 0; p < count; ++p)
    for (int64_t k = pieces - 1; k >= 0; --k) {
      const int64_t rising = apex[static_cast<std::size_t>(k * count + p)];
      if (rising < 0) continue;
      peaks[static_cast<std::size_t>(p)].analyte->tMax = GridTime(rising);
      break;
    }
}

}  // namespace

double ErfApprox(double x) {
  constexpr double p = 0.47047, a1 = 0.3480242, a2 = -0.0958798, a3 = 0.7478556;
  const double tau = 1 / (1 + p * std::fabs(x));
  const double value = 1 - (a1 * tau + a2 * tau * tau + a3 * tau * tau * tau) * std::exp(-x * x);
  return x < 0 ? -value : value;
}

double Hvl(double x, double area, double centre, double sigma, double d) {
  if (centre == 0 || sigma == 0 || d == 0) return 0;
  const double gauss = area * sigma / (centre * d * std::sqrt(2 * std::numbers::pi)) *
                       std::exp(-(x - centre) * (x - centre) / (2 * sigma * sigma));
  return gauss / (1 / (std::exp(centre * d / (sigma * sigma)) - 1) +
                  0.5 * (1 + ErfApprox((x - centre) / (std::numbers::sqrt2 * sigma))));
}

double HvlR(double x, double t, double amount, double D, double v, double a, double plugLength) {
  return THvlRPeak(x, amount, D, v, a, plugLength).At(t);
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
  std::vector<TAnalytePeak> peaks;
  peaks.reserve(static_cast<std::size_t>(nAnalytes));
  int64_t steps = 0;
  for (int32_t i = 0; i < nAnalytes; ++i) {
    // Diagonal entry nBGE + i + 1, 1e-9 m2/s.
    const int32_t k = nBGE + i + 1;
    const double D = useHvlR && haveDiffusion ? diffusion[k][k] * 1e-9 : 0.0;
    const std::size_t before = peaks.size();
    AddAnalytePeak(d, d.analytes[i], vEOF, useHvlR, haveDiffusion, D, peaks);
    if (peaks.size() > before) steps += peaks.back().last - peaks.back().first;
  }
  if (steps >= kParallelSynthesisSteps && ParallelThreadCount() > 1)
    AddPeaksInPieces(peaks, signal);
  else
    AddPeaksSerially(peaks, signal);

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
