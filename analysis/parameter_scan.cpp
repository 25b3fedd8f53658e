#include "analysis/parameter_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

#include "analysis/scan_buffer_capacity.h"
#include "analysis/species_tables.h"
#include "engine/calc_results.h"
#include "engine/memory_limit.h"
#include "engine/own_results.h"
#include "engine/run_control.h"
#include "engine/settings.h"
#include "model/document.h"
#include "numerics/format.h"
#include "numerics/work.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool ArraysHold(const TScanArrays& a, int32_t quantities, int64_t points) {
  if (static_cast<int64_t>(a.size()) != quantities + 1) return false;
  for (int32_t k = 1; k <= quantities; ++k)
    if (static_cast<int64_t>(a[k].size()) < points + 1) return false;
  return true;
}

void Allocate(TScanArrays& a, int32_t quantities, int64_t points) {
  a.assign(static_cast<std::size_t>(quantities) + 1, {});
  for (int32_t k = 1; k <= quantities; ++k) a[k].assign(static_cast<std::size_t>(points) + 1, 0.0);
}

// The bytes of `blocks` result blocks of Q arrays of P + 1 doubles, with the vectors' own
// size and the allocator's overhead (about 32 bytes a block), which dominate for few points.
bool FitsMemory(const TScanRequest& request, int32_t quantities, double points, double blocks) {
  const double limit = MemoryLimit(request.memoryLimit);
  const double perBlock = (quantities + 1.0) * sizeof(std::vector<double>) +
                          quantities * ((points + 1) * sizeof(double) + 32.0);
  return blocks * perBlock <= limit;
}

int32_t BGECount(const TZWData& document) { return document.bge.Count(); }

// cH (mM) from the solved forms of a BGE constituent: form(z + 1) / form(z) = cH L(z+1) / L(z)
// for neighbouring charges, taken where both forms are largest. 0 when no pair serves.
double SolvedCH(const TSpeciesTables& tables, int32_t nBGE) {
  double best = 0, cH = 0;
  for (int32_t i = 1; i <= nBGE; ++i) {
    const double c = tables.conc[i];
    if (!(c > 0)) continue;
    const TChargeValues& f = tables.formConc[i];
    const TChargeValues& L = tables.cumulative[i];
    double charged = 0;
    for (int32_t z = tables.chargeMin[i]; z <= tables.chargeMax[i]; ++z)
      if (z != 0) charged += f[z];
    for (int32_t z = tables.chargeMin[i]; z < tables.chargeMax[i]; ++z) {
      const double lo = z == 0 ? c - charged : f[z];
      const double hi = z + 1 == 0 ? c - charged : f[z + 1];
      const double weight = std::fmin(lo, hi);
      if (weight > best && L[z] > 0 && L[z + 1] > 0) {
        best = weight;
        cH = hi * L[z] / (lo * L[z + 1]);
      }
    }
  }
  return cH;
}

// Effective mobilities of the analytes at zero concentration, Σz sign(z) u(z) φ(z).
std::vector<double> AnalyteMobilities(const TSpeciesTables& tables, int32_t nBGE) {
  std::vector<double> mobilities;
  const double cH = SolvedCH(tables, nBGE);
  if (!(cH > 0)) return mobilities;
  for (int32_t q = nBGE + 1; q <= tables.count; ++q) {
    const TChargeValues& L = tables.cumulative[q];
    double sum = 0, weighted = 0;
    for (int32_t z = tables.chargeMin[q]; z <= tables.chargeMax[q]; ++z) {
      const double term = L[z] * std::pow(cH, z);
      sum += term;
      if (z != 0) weighted += (z > 0 ? 1.0 : -1.0) * tables.mobility[q][z] * term;
    }
    mobilities.push_back(weighted / sum);
  }
  return mobilities;
}

// Writes one evaluated point into arrays 1..3 and the eigenvalue arrays at index i.
bool StorePoint(TScanArrays& a, int64_t i, int32_t N, const TScanPoint& p, double threshold) {
  bool imaginary = false;
  a[1][i] = p.pH;
  a[2][i] = p.ionicStrength;
  a[3][i] = p.conductivity;
  for (int32_t j = 1; j <= N; ++j) {
    a[4 + j][i] = p.re[j];
    a[N + 4 + j][i] = p.im[j];
    if (p.im[j] >= threshold) imaginary = true;
  }
  return imaginary;
}

// x of point i of `steps`, advancing as the scans do: the last point lies exactly at `to`.
double NextX(double x, double step, int64_t i, int64_t steps, double to) {
  return i == steps - 1 ? to : x + step;
}

void SetConcentration(TZWData& copy, int32_t variable, double c) {
  copy.bge.items[static_cast<std::size_t>(variable) - 1].c = c;
}

double ConcentrationOf(const TZWData& document, int32_t variable) {
  return document.bge.items[static_cast<std::size_t>(variable) - 1].c;
}

// Makes the arrays of the evaluator large enough for every eigenvalue of the copy, so that an
// analyte's eigenvalue that escapes the filter lands in them instead of aborting the scan.
void WidenEigenArrays(TZWData& copy, const TSpeciesTables& tables) {
  const auto all = static_cast<std::size_t>(std::max(tables.count, BGECount(copy)));
  TCalcResults& results = CalcSettings().Results();
  if (results.systemEigenRe.size() < all + 1 || results.systemEigenIm.size() < all + 1)
    results.ReallocateSystemEigen(static_cast<int>(all));
  if (copy.eigenmobilities.size() < all) copy.eigenmobilities.resize(all);
}

TScanStatus CheckVariables(const TScanRequest& r, int32_t N, bool twoD) {
  if (r.variable1 < 1 || r.variable1 > N) return TScanStatus::notConstituent;
  if (twoD) {
    if (r.variable2 < 1 || r.variable2 > N) return TScanStatus::notConstituent;
    if (r.variable1 == r.variable2) return TScanStatus::sameConstituents2D;
  } else if (r.secondInProportion) {
    if (r.variable2 < 1 || r.variable2 > N) return TScanStatus::notConstituent2;
    if (r.variable1 == r.variable2) return TScanStatus::sameConstituents1D;
  }
  return TScanStatus::completed;
}

bool FiniteSteps(double steps) { return std::isfinite(steps); }

}  // namespace

bool TScanResults::Has1D() const {
  return count >= 0 && steps >= 1 && ArraysHold(results1D, Quantities(), Points());
}

bool TScanResults::Has2D() const {
  const int64_t L = Layers();
  if (!Has1D() || L < 1) return false;
  if (static_cast<int64_t>(results2D.size()) != L + 1) return false;
  if (static_cast<int64_t>(layerValues.size()) < L + 1) return false;
  for (int64_t l = 1; l <= L; ++l)
    if (!ArraysHold(results2D[l], Quantities(), Points())) return false;
  return true;
}

bool TScanResults::ShowLayer(int64_t layer) {
  if (!Has2D() || layer < 1 || layer > Layers()) return false;
  const auto P = static_cast<std::size_t>(Points());
  for (int32_t k = 1; k <= Quantities(); ++k)
    std::copy(results2D[layer][k].begin() + 1, results2D[layer][k].begin() + 1 + P,
              results1D[k].begin() + 1);
  return true;
}

void TScanResults::FreeResults() {
  TScanArrays().swap(results1D);
  std::vector<TScanArrays>().swap(results2D);
  std::vector<double>().swap(layerValues);
  std::vector<double>().swap(searchConc);
  dataReady = false;
}

std::string ScanStatusMessage(TScanStatus status, double points) {
  switch (status) {
    case TScanStatus::notConstituent: return "Choose Constituent Only.";
    case TScanStatus::notConstituent2: return "Choose 2nd Constituent Only.";
    case TScanStatus::sameConstituents1D: return "2nd Constituents Cannot Be The Same.";
    case TScanStatus::sameConstituents2D: return "Constituents Cannot Be The Same.";
    case TScanStatus::tooManySteps: return "Too Many Steps (Max = 1 000 000)";
    case TScanStatus::tooManyTotalSteps: return "Too Many Total Steps (Max = 10 000 000)";
    case TScanStatus::negativeRange:
      return "Incorrect Range: Negative Concentration (Action Aborted)";
    case TScanStatus::outOfMemory:
      return "Not enough memory for a scan of " + FloatToStr(points) + " points.";
    default: return "";
  }
}

bool ScanRefusalClearsData(TScanStatus status) {
  return status == TScanStatus::notConstituent || status == TScanStatus::notConstituent2 ||
         status == TScanStatus::sameConstituents1D || status == TScanStatus::sameConstituents2D;
}

void KeepSystemEigenvalues(std::vector<double>& re, std::vector<double>& im, std::size_t nBGE,
                           const std::vector<double>& analyteMobilities) {
  while (re.size() > nBGE) {
    std::size_t drop = re.size() - 1;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j < re.size(); ++j)
      for (double u : analyteMobilities) {
        const double d = std::fabs(re[j] - u);
        if (d < nearest) {
          nearest = d;
          drop = j;
        }
      }
    re.erase(re.begin() + static_cast<std::ptrdiff_t>(drop));
    im.erase(im.begin() + static_cast<std::ptrdiff_t>(drop));
  }
}

int EvaluateScanPoint(TZWData& copy, TSpeciesTables& tables, TScanPoint& point) {
  const int32_t nBGE = BGECount(copy);
  const auto n = static_cast<std::size_t>(nBGE);
  WidenEigenArrays(copy, tables);
  TCalcResults& results = CalcSettings().Results();
  // NaN marks what the evaluator leaves unwritten (no eigenvalue is NaN).
  std::fill(copy.eigenmobilities.begin(), copy.eigenmobilities.end(), kNaN);
  const int result = tables.EvaluateComposition(copy, false);
  point.pH = copy.pH;
  point.ionicStrength = copy.ionicStrength;
  point.conductivity = copy.conductivity;
  if (point.re.size() != n + 1) {
    point.re.assign(n + 1, 0.0);
    point.im.assign(n + 1, 0.0);
  }
  if (result == 0) return 0;  // the previous point's eigenvalues stay, as the copy's pH does
  std::vector<double>& re = point.passedRe;
  std::vector<double>& im = point.passedIm;
  re.clear();
  im.clear();
  for (std::size_t m = 0; m < copy.eigenmobilities.size() && !std::isnan(copy.eigenmobilities[m]);
       ++m) {
    re.push_back(copy.eigenmobilities[m]);
    im.push_back(m + 1 < results.systemEigenIm.size() ? results.systemEigenIm[m + 1] : 0.0);
  }
  if (re.size() > n) KeepSystemEigenvalues(re, im, n, AnalyteMobilities(tables, nBGE));
  for (std::size_t j = 1; j <= n; ++j) {
    point.re[j] = j <= re.size() ? re[j - 1] : 0.0;
    point.im[j] = j <= im.size() ? im[j - 1] : 0.0;
  }
  return result;
}

double ProportionalConcentration(double x, double mainConc1, double mainConc2) {
  return mainConc1 > 0 ? mainConc2 * x / mainConc1 : x;
}

TScanStatus CheckScan(const TScanRequest& r, int32_t N, bool twoD) {
  const TScanStatus status = CheckVariables(r, N, twoD);
  if (status != TScanStatus::completed) return status;
  const int32_t Q = 2 * N + 4;
  if (!twoD) {
    // Checked on the request: a refusal must not resize what the present arrays are read with.
    if (!FiniteSteps(r.steps) || r.steps > kMaxScanSteps) return TScanStatus::tooManySteps;
    if (r.from < 0 || r.to < 0) return TScanStatus::negativeRange;
    if (!FitsMemory(r, Q, std::max(2.0, std::floor(r.steps)), 1)) return TScanStatus::outOfMemory;
    return TScanStatus::completed;
  }
  if (!FiniteSteps(r.steps) || !FiniteSteps(r.steps2)) return TScanStatus::tooManyTotalSteps;
  const double steps = std::max(2.0, std::floor(r.steps));
  const double steps2 = std::max(1.0, std::floor(r.steps2));
  if (steps * steps2 > kMaxScanTotalSteps) return TScanStatus::tooManyTotalSteps;
  if (r.from < 0 || r.to < 0 || r.from2 < 0 || r.to2 < 0) return TScanStatus::negativeRange;
  if (!FitsMemory(r, Q, steps, steps2 + 1)) return TScanStatus::outOfMemory;
  return TScanStatus::completed;
}

namespace {

// CheckScan for a scan about to run; a refusal of its variables also invalidates the results.
TScanStatus CheckScanFor(TScanResults& results, const TScanRequest& request, int32_t N,
                         bool twoD) {
  const TScanStatus status = CheckScan(request, N, twoD);
  if (ScanRefusalClearsData(status)) results.dataReady = false;
  return status;
}

// The previous results freed and what both scans record of the first variable in their place.
void BeginResults(TScanResults& results, const TScanRequest& request, int32_t N, double steps,
                  TScanArrays display) {
  results.FreeResults();
  results.count = N;
  results.from = request.from;
  results.to = request.to;
  results.steps = steps;
  results.results1D = std::move(display);
  results.variable1 = request.variable1;
  results.imaginaryFound = false;
}

// The buffer capacity of the composition just evaluated in `copy`: the change of pH by
// kScanBufferCapacityStep of the last BGE constituent, which is put back afterwards.
double PointBufferCapacity(TZWData& copy, TSpeciesTables& tables) {
  const int32_t N = BGECount(copy);
  const double pH0 = copy.pH;
  const double c = ConcentrationOf(copy, N);
  SetConcentration(copy, N, c + kScanBufferCapacityStep);
  tables.EvaluateComposition(copy, false);
  SetConcentration(copy, N, c);
  return ScanBufferCapacity(pH0, copy.pH);
}

// The point at x of `variable` evaluated on the copy and stored at index i; true when one of its
// imaginary parts reaches the threshold.
bool ScanPointAt(TZWData& copy, TSpeciesTables& tables, TScanPoint& point, TScanArrays& a,
                 int64_t i, int32_t variable, double x, double threshold) {
  SetConcentration(copy, variable, x);
  a[4][i] = x;
  EvaluateScanPoint(copy, tables, point);
  return StorePoint(a, i, BGECount(copy), point, threshold);
}

}  // namespace

TScanStatus Scan1D(TScanResults& results, const TScanRequest& request, const TZWData& document,
                   TSpeciesTables& tables, TRunControl& control) {
  const int32_t N = BGECount(document);
  const TScanStatus status = CheckScanFor(results, request, N, false);
  if (status != TScanStatus::completed) return status;
  const double steps = std::max(2.0, std::floor(request.steps));
  const int32_t Q = 2 * N + 4;
  TScanArrays arrays;
  try {
    Allocate(arrays, Q, static_cast<int64_t>(steps));
  } catch (const std::bad_alloc&) {
    return TScanStatus::outOfMemory;
  }

  BeginResults(results, request, N, steps, std::move(arrays));
  results.bufferCapacityInArray5 = request.bufferCapacity;
  if (request.secondInProportion) results.variable2 = request.variable2;

  // The copy's evaluations write a results block of their own: the main results stay the
  // document's, and a calculation while the window lets events through cannot resize them.
  TOwnResultsScope own;
  TBaseSettingsRunControl window(own, control);
  TZWData copy = document;
  const auto P = static_cast<int64_t>(steps);
  const double step = (results.to - results.from) / (steps - 1);
  double x = results.from;
  tables.BuildSpeciesTables(copy);
  const double main1 = ConcentrationOf(document, request.variable1);
  const double main2 = request.secondInProportion ? ConcentrationOf(document, request.variable2) : 0;
  TScanArrays& a = results.results1D;
  TScanPoint point;
  for (int64_t i = 1; i <= P; ++i) {
    // The two variables differ (CheckVariables), so the order of setting them does not matter.
    if (request.secondInProportion)
      SetConcentration(copy, request.variable2, ProportionalConcentration(x, main1, main2));
    if (ScanPointAt(copy, tables, point, a, i, request.variable1, x, results.imThreshold))
      results.imaginaryFound = true;
    x = NextX(x, step, i, P, results.to);
    if (request.bufferCapacity) a[5][i] = PointBufferCapacity(copy, tables);
    if (window.AfterPoint(static_cast<double>(i) / static_cast<double>(P)))
      return TScanStatus::stopped;
  }
  results.dataReady = true;
  AnalyzeComplexInterval(results);
  return TScanStatus::completed;
}

TScanStatus Scan2D(TScanResults& results, const TScanRequest& request, const TZWData& document,
                   TSpeciesTables& tables, TRunControl& control) {
  const int32_t N = BGECount(document);
  const TScanStatus status = CheckScanFor(results, request, N, true);
  if (status != TScanStatus::completed) return status;
  const double steps = std::max(2.0, std::floor(request.steps));
  const double steps2 = std::max(1.0, std::floor(request.steps2));
  const int32_t Q = 2 * N + 4;
  const auto P = static_cast<int64_t>(steps);
  const auto L = static_cast<int64_t>(steps2);
  TScanArrays display;
  std::vector<TScanArrays> layers;
  std::vector<double> layerValues;
  try {
    Allocate(display, Q, P);
    layers.resize(static_cast<std::size_t>(L) + 1);
    for (int64_t l = 1; l <= L; ++l) Allocate(layers[l], Q, P);
    layerValues.assign(static_cast<std::size_t>(L) + 1, 0.0);
  } catch (const std::bad_alloc&) {
    return TScanStatus::outOfMemory;
  }

  BeginResults(results, request, N, steps, std::move(display));
  results.from2 = request.from2;
  results.to2 = request.to2;
  results.steps2 = steps2;
  results.results2D = std::move(layers);
  results.layerValues = std::move(layerValues);
  results.steps2Alloc = steps2;
  results.bufferCapacityInArray5 = false;  // a 2D scan computes no buffer capacity
  results.variable2 = request.variable2;

  // The copy's evaluations write a results block of their own: the main results stay the
  // document's, and a calculation while the window lets events through cannot resize them.
  TOwnResultsScope own;
  TBaseSettingsRunControl window(own, control);
  TZWData copy = document;
  const double b = L == 1 ? 0 : (results.to2 - results.from2) / (steps2 - 1);
  const double step = (results.to - results.from) / (steps - 1);
  double c2 = results.from2;
  tables.BuildSpeciesTables(copy);
  TScanPoint point;
  const double total = steps * steps2;
  for (int64_t l = 1; l <= L; ++l) {
    results.layerValues[l] = c2;
    SetConcentration(copy, request.variable2, c2);
    TScanArrays& a = results.results2D[l];
    double x = results.from;
    for (int64_t j = 1; j <= P; ++j) {
      if (ScanPointAt(copy, tables, point, a, j, request.variable1, x, results.imThreshold))
        results.imaginaryFound = true;
      x = NextX(x, step, j, P, results.to);
      const double done = static_cast<double>(j) + static_cast<double>(l - 1) * steps;
      if (window.AfterPoint(done / total)) return TScanStatus::stopped;
    }
    c2 = NextX(c2, b, l, L, results.to2);
  }
  results.dataReady = true;
  results.ShowLayer(1);
  AnalyzeComplexInterval(results);
  return TScanStatus::completed;
}

namespace {

// Relative agreement of a value evaluated again with the stored one. This build reproduces
// its own scans to the bit; the margin lets a file of another build be recognised, while a
// buffer capacity and an eigenmobility that agree to it by chance are left undecided.
constexpr double kReproducedTolerance = 1e6 * std::numeric_limits<double>::epsilon();

bool Agrees(double stored, double evaluated) {
  return std::fabs(stored - evaluated) <=
         kReproducedTolerance * std::max({std::fabs(stored), std::fabs(evaluated),
                                          std::numeric_limits<double>::min()});
}

}  // namespace

TArray5Content DecideArray5(const TScanResults& r, const TZWData& document,
                            TSpeciesTables& tables) {
  const int32_t N = r.count;
  if (!r.Has1D() || N < 1 || BGECount(document) != N || r.variable1 < 1 || r.variable1 > N)
    return TArray5Content::undecided;
  // Variable 2 may have followed variable 1 in proportion; the file does not say so.
  std::vector<bool> modes{false};
  if (r.variable2 >= 1 && r.variable2 <= N && r.variable2 != r.variable1) modes.push_back(true);
  // The evaluations write a results block of their own, so the document's stay as they were.
  const TOwnResultsScope own;
  const TScanArrays& a = r.results1D;
  const int64_t P = r.Points();
  bool bufferCapacity = false, realPart = false;
  // Built once, as a scan builds them: the points differ only in concentrations.
  tables.BuildSpeciesTables(document);
  for (const int64_t i : {int64_t{1}, (P + 1) / 2, P}) {
    for (const bool proportional : modes) {
      TZWData copy = document;
      const double x = a[4][static_cast<std::size_t>(i)];
      if (proportional)
        SetConcentration(copy, r.variable2,
                         ProportionalConcentration(x, ConcentrationOf(document, r.variable1),
                                                   ConcentrationOf(document, r.variable2)));
      SetConcentration(copy, r.variable1, x);
      TScanPoint point;
      if (EvaluateScanPoint(copy, tables, point) == 0) continue;
      const auto at = [&](int k) { return a[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)]; };
      if (!Agrees(at(1), point.pH) || !Agrees(at(2), point.ionicStrength) ||
          !Agrees(at(3), point.conductivity))
        continue;
      const bool asRealPart = Agrees(at(5), point.re[1]);
      const bool asCapacity = Agrees(at(5), PointBufferCapacity(copy, tables));
      if (asRealPart != asCapacity) (asCapacity ? bufferCapacity : realPart) = true;
    }
  }
  tables.Free();
  if (bufferCapacity == realPart) return TArray5Content::undecided;
  return bufferCapacity ? TArray5Content::bufferCapacity : TArray5Content::realPart;
}

std::string AnalyzeComplexInterval(TScanResults& r, bool* found) {
  if (found) *found = false;
  if (!r.Has1D()) return "";
  const int32_t N = r.count;
  const int64_t P = r.Points();
  const TScanArrays& a = r.results1D;
  const double t = r.imThreshold;
  auto complexAt = [&](int64_t i) {
    for (int32_t j = 1; j <= N; ++j)
      if (a[N + 4 + j][i] >= t) return true;
    return false;
  };
  int64_t first = 0;
  for (int64_t i = 1; i <= P && first == 0; ++i)
    if (complexAt(i)) first = i;
  if (first == 0) {
    // An imaginary part at or above the threshold only in magnitude has no positive partner
    // here; it is reported as none as well, so the interval always has a start.
    r.intervalStart = r.intervalEnd = r.intervalWidth = r.imMax = r.imMaxPos = 0;
    r.imMaxVariable = 1;
    return "No Imaginary Part Found.";
  }
  const double s = a[4][first];
  r.intervalStart = first == 1 ? a[4][1] : a[4][first - 1];
  double m = 0, xm = 0;
  for (int64_t i = 1; i <= P; ++i)
    for (int32_t j = 1; j <= N; ++j)
      if (a[N + 4 + j][i] > m) {
        m = a[N + 4 + j][i];
        xm = a[4][i];
      }
  int64_t last = first;
  for (int64_t i = P; i >= 1; --i)
    if (complexAt(i)) {
      last = i;
      break;
    }
  const double e = a[4][last];
  r.intervalEnd = last == P ? a[4][P] : a[4][last + 1];
  r.intervalWidth = e - s;
  r.imMax = m;
  r.imMaxPos = xm;
  r.imMaxVariable = r.variable1;
  if (found) *found = true;
  return "Complex Interval = [" + FloatToStr(s) + ", " + FloatToStr(e) +
         "]\nInterval Width = " + FloatToStr(e - s) + "\nImaginary Maximum = [" + FloatToStr(xm) +
         ", " + FloatToStr(m) + "]" + "\nWidth /  Position of Maximum = " +
         FloatToStr((e - s) / xm);
}

double EstimateRemainingTime(double elapsedSeconds, double fractionDone) {
  if (!(fractionDone > 0)) return 10000;
  // The elapsed time counts hours, minutes, seconds and milliseconds, not whole days.
  const double ms = std::floor(std::fmod(elapsedSeconds, 86400.0) * 1000.0);
  return 0.001 * ms * (1 - fractionDone) / fractionDone;
}

std::string FormatDuration(double r) {
  if (!(r > 0) || !std::isfinite(r)) return "";
  const auto whole = [](double v) { return static_cast<int64_t>(TruncD(v)); };
  const int64_t d = whole(r) / 86400;
  r -= 86400.0 * static_cast<double>(d);
  const int64_t h = whole(r) / 3600;
  r -= 3600.0 * static_cast<double>(h);
  const int64_t m = whole(r) / 60;
  const int64_t s = whole(r - 60.0 * static_cast<double>(m));
  const std::string tail = std::to_string(m) + " m, " + std::to_string(s) + " s";
  if (d != 0) return std::to_string(d) + " d, " + std::to_string(h) + " h, " + tail;
  if (h != 0) return std::to_string(h) + " h, " + tail;
  if (m != 0) return tail;
  return std::to_string(s) + " s";
}

std::vector<std::string> ScanQuantityItems(int32_t N, bool bcItem) {
  std::vector<std::string> items{"pH", "Ionic Strength", "Conductivity"};
  for (int32_t j = 1; j <= N; ++j) items.push_back("Re EV " + std::to_string(j));
  for (int32_t j = 1; j <= N; ++j) items.push_back("Im EV " + std::to_string(j));
  items.push_back("All Real EigenValues");
  items.push_back("All Imaginary EigenValues");
  if (bcItem && N >= 1) items[3] = "BC";
  return items;
}

int32_t ScanItemArray(int32_t item, int32_t N) {
  if (item < 0 || item > 2 * N + 2) return 0;
  return item <= 2 ? item + 1 : item + 2;
}

std::string ScanProgressText(double f, double remaining, bool twoD, char separator) {
  const std::string percent = FormatFixed(RoundD(100 * f, 3), 1, separator);
  if (twoD) return "Processing (" + percent + " %, " + FormatDuration(remaining) + ")";
  return "Processing (" + percent + " %, " + FloatToStr(TruncD(remaining), separator) + " s)";
}
