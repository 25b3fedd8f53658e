/*
 * Sums, at the detector position, one Haarhoff-van der Linde peak per zone for each time point and
 * lays the sum on the baseline of the displayed signal. Building goes in a fixed order: the sizes
 * of results and zones are checked against the document, the memory limit is tested before any
 * point is reserved, and each zone is reduced to the constants of its peak, from which the time
 * loop works. The displayed signal decides amplitudes and baseline, not the speed or spread of a
 * peak.
 */
#include "analysis/amplitude_trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/electropherogram.h"
#include "engine/linear_theory.h"
#include "engine/memory_limit.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/work.h"

namespace {

// Above this exp(a) overflows: the HVL denominator keeps only its erf part.
constexpr double kExponentLimit = 693.72;

// The fixed quantities of one zone's peak.
struct TZonePeak {
  double A = 0;  // amplitude in the displayed signal
  double D = 0;  // m2/s
  double w = 0;  // dispersion velocity, m/s
  double a = 0;  // -w / (2 D)
  double v = 0;  // zone velocity, m/s
};

// The Haarhoff-van der Linde shape with the exact error function at the detector position x.
double HvlExact(const TZonePeak& p, double x, double t, double L) {
  const double sigma = std::sqrt(2 * p.D * t);
  if (p.a == 0 || sigma == 0) return 0;
  const double offset = x - p.v * t;
  const double G = p.A * L / (p.a * std::sqrt(2 * std::numbers::pi) * sigma) *
                   std::exp(-(offset * offset) / (2 * sigma * sigma));
  const double e = Erf(offset / (std::numbers::sqrt2 * sigma));
  double denominator = 0;
  if (p.a > kExponentLimit) {
    denominator = 0.5 + 0.5 * e;
  } else {
    const double ea = std::exp(p.a);
    if (ea == 1) return 0;
    // For a < 0 both this sum and the factor 1 / a in G are negative, so the quotient keeps the
    // sign of A. At offset 0, a = 1 gives 0.582 + 0.5 = 1.082 and a = -1 gives -1.582 + 0.5 =
    // -1.082.
    denominator = 1 / (ea - 1) + 0.5 + 0.5 * e;
  }
  // With a above the limit, erf rounds to -1 far behind the zone's centre and the denominator is
  // exactly 0; the division would put an infinity or NaN into the trace.
  return denominator == 0 ? 0 : G / denominator;
}

}  // namespace

int ZoneAnalyte(const TZWData& document, double u) {
  const double tolerance = kOwnZoneTolerance * std::max(1.0, std::fabs(u));
  int best = 0;
  double bestDistance = 0;
  for (int j = 1; j <= document.analytes.Count(); ++j) {
    const double distance = std::fabs(document.analytes[j - 1].uEff - u);
    // The negated test also skips a NaN distance, which could otherwise become the first best and
    // never be displaced, as no comparison with NaN is true.
    if (!(distance <= tolerance)) continue;
    if (best == 0 || distance < bestDistance) {
      best = j;
      bestDistance = distance;
    }
  }
  return best;
}

double AmplitudeTraceBytes(double resolution) {
  return (resolution + 1) * 10 * static_cast<double>(sizeof(double));
}

std::string AmplitudeTraceMemoryFault(const TAmplitudeTraceSettings& settings) {
  const double points = static_cast<double>(settings.resolution) + 1;
  if (AmplitudeTraceBytes(settings.resolution) <= MemoryLimit(settings.memoryLimit)) return "";
  return "Not enough memory for a trace of " + FloatToStr(points) +
         " points: lower the Resolution.";
}

TAmplitudeTrace BuildAmplitudeTrace(const TZWData& document, const TCalcResults& results,
                                    const TZoneAmplitudes& zones,
                                    const TAmplitudeTraceSettings& settings,
                                    TRunControl& control) {
  const int n = zones.n;
  const int nBGE = zones.nBGE;
  if (n != nBGE + document.analytes.Count() || nBGE != document.bge.Count() ||
      !AmplitudeResultsFit(results, n))
    RaiseError("The calculation results do not belong to this document.");
  if (results.deltaMatrix.nrows < n || results.deltaMatrix.ncols < n)
    RaiseError("The Delta matrix does not belong to this document.");
  const int signalIndex = settings.displaySignal;
  if (signalIndex < 0 || signalIndex > nBGE + 1)
    RaiseError("The displayed signal names no BGE constituent.");
  const std::string memoryFault = AmplitudeTraceMemoryFault(settings);
  if (!memoryFault.empty()) RaiseError(memoryFault);

  TAmplitudeTrace trace;
  const double xd = document.detectorLength / 100;                 // m
  const double E = document.voltage / document.totalLength * 100;  // V/m
  const double uEOF = document.eofMobility;
  if (signalIndex == 0) {
    trace.leftAxisTitle = "Conductivity (S/m)";
    trace.baseline = zones.kappa0;
  } else if (signalIndex == 1) {
    trace.leftAxisTitle = "Analytes - Direct (mM)";
    trace.baseline = 0;
  } else {
    trace.leftAxisTitle = "Indirect (mM)";
    trace.baseline = zones.cB[static_cast<std::size_t>(signalIndex - 1)];
  }

  std::vector<TZonePeak> peaks(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    TZonePeak& p = peaks[static_cast<std::size_t>(i - 1)];
    const double u = results.zoneMobilities[static_cast<std::size_t>(i)];
    p.D = results.deltaMatrix[i][i] * 1e-9;
    // Catches NaN as well. D must be positive from here on: it divides in p.a and stands under the
    // root in HvlExact.
    if (!(p.D > 0)) p.D = kFallbackZoneDiffusion;
    p.w = zones.Uc[i][1] * E * 1e-9;
    p.a = -p.w / (2 * p.D);
    p.v = (u + uEOF) * E * 1e-9;
    if (signalIndex == 0) {
      p.A = zones.Kap[i][1];
    } else if (signalIndex == 1) {
      // The zone number is not taken as an analyte number; the link goes through the mobility. A
      // system zone, or one without a match, gets amplitude 0 in the direct signal.
      const int j =
          results.zoneIsSystem[static_cast<std::size_t>(i)] ? 0 : ZoneAnalyte(document, u);
      p.A = j == 0 ? 0.0 : zones.dc[nBGE + j][1];
    } else {
      p.A = zones.amplitudes[signalIndex - 1][i];  // BGE constituent k + 1 in zone i
    }
  }

  const int N = settings.resolution;
  const double L = settings.plugLength;
  trace.time.reserve(static_cast<std::size_t>(N) + 1);
  trace.signal.reserve(static_cast<std::size_t>(N) + 1);
  for (int k = 0; k <= N; ++k) {
    // With 0 to 10 min and N = 50000 a step is 0.0002 min; k = 25000 gives 5 min, so t = 300 s.
    const double t = (settings.tmin + (settings.tmax - settings.tmin) / N * k) * 60;  // s
    double S = 0;
    for (const TZonePeak& p : peaks)
      S += settings.useHvlR ? HvlR(xd, t, p.A, p.D, p.v, p.w, L) : HvlExact(p, xd, t, L);
    trace.time.push_back(t / 60);
    trace.signal.push_back(S + trace.baseline);
    // The k == N term reports the end even when the last block is not full: 50001 points make 51
    // calls, the last with fraction 1.
    if (((k + 1) % kAmplitudeTraceBlock == 0 || k == N) &&
        control.AfterPoint(static_cast<double>(k + 1) / (static_cast<double>(N) + 1))) {
      // A stop requested at the last point leaves a complete trace, which is not marked as
      // stopped.
      trace.stopped = k < N;
      break;
    }
  }
  if (trace.time.size() >= 2 && trace.time[0] == 0) trace.signal[0] = trace.signal[1];
  return trace;
}

std::string AmplitudeTraceText(const std::vector<double>& time, const std::vector<double>& signal) {
  std::string text;
  // The shorter vector sets the number of lines; no line end follows the last one.
  const std::size_t count = std::min(time.size(), signal.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += '\n';
    text += FloatToStr(time[i]) + '\t' + FloatToStr(signal[i]);
  }
  return text;
}
