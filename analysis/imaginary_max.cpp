/*
 * Searches for the buffer composition with the largest imaginary part of the system eigenvalues,
 * starting from a given composition and its score. One search varies a constituent at a time, the
 * other tries all combinations of steps down, none and up; both score compositions through one
 * trial object and keep their progress in a pass record. A pass that gains less than the threshold
 * halves the relative step and raises the level, and the level limit or a stop request ends the
 * search. The remaining functions build the composition of a scan's maximum and the progress
 * texts.
 */
#include "analysis/imaginary_max.h"

#include <algorithm>
#include <cmath>

#include "analysis/parameter_scan.h"
#include "analysis/species_tables.h"
#include "engine/calc_results.h"
#include "engine/own_results.h"
#include "engine/settings.h"
#include "model/document.h"
#include "numerics/format.h"

namespace {

// Halvings after which each search ends.
constexpr int coordinateLevels = 7;
// Counted from level 0, the last pass runs at level 10 with 1/1024 of the starting multiplier; the
// coordinate search ends after level 6, at 1/64.
constexpr int patternLevels = 11;

class TTrials {
 public:
  // The tables are built once, from the copy, because trials change nothing in it but
  // concentrations.
  TTrials(const TZWData& document, TSpeciesTables& tables) : copy(document), tables(tables) {
    tables.BuildSpeciesTables(copy);
  }
  // The score of a composition, evaluated as a scan point is, so that the scan's maximum and
  // the trials compare alike. A failed equilibrium solve leaves the previous trial's
  // eigenvalues behind; it scores 0 rather than as that trial.
  double Score(const std::vector<double>& conc) {
    for (std::size_t i = 0; i < conc.size(); ++i) copy.bge[static_cast<int32_t>(i)].c = conc[i];
    ++evaluations;
    if (EvaluateScanPoint(copy, tables, point) != 1) return 0.0;
    double best = 0;
    for (std::size_t j = 1; j < point.im.size(); ++j) best = std::max(best, point.im[j]);
    return best;
  }
  int64_t evaluations = 0;

 private:
  TZWData copy;
  TSpeciesTables& tables;
  TScanPoint point;
};

// Steps are relative: c = 10 with m = 0.5 gives 5, m above 1 gives 0, and a constituent at 0 stays
// there.
double StepDown(double c, double m) { return std::max(0.0, c - m * c); }

int NonZero(const std::vector<int>& p) {
  return static_cast<int>(std::count_if(p.begin(), p.end(), [](int d) { return d != 0; }));
}

// With sphere set, the length of the pattern vector, so that diagonal steps are no longer than
// single ones: (1, -1, 0, 1) gives sqrt(3), and each step shrinks to about 0.58 m. The pattern
// must have a nonzero entry, as the result is a divisor.
double Norm(const std::vector<int>& p, bool sphere) {
  return sphere ? std::sqrt(static_cast<double>(NonZero(p))) : 1.0;
}

// c + p m / s c, in the order of the pattern search's formula, raised to 0 when negative.
double PatternStep(double c, int p, double m, double s) {
  return std::max(0.0, c + p * m / s * c);
}

// The clamp is needed because the pattern search can lower its level below 0 when it doubles the
// step.
double Fraction(int level, int levels) {
  return std::clamp(static_cast<double>(level) / levels, 0.0, 1.0);
}

bool AfterPass(const TImMaxPass& pass, int levels, TRunControl& control,
               const std::function<void(const TImMaxPass&)>& afterPass) {
  if (afterPass) afterPass(pass);
  return control.AfterPoint(Fraction(pass.level, levels));
}

void Coordinate(TTrials& trials, std::vector<double>& c, TImMaxPass& pass, bool testAll,
                double threshold, TRunControl& control,
                const std::function<void(const TImMaxPass&)>& afterPass, bool& stopped) {
  const int n = static_cast<int>(c.size());
  std::vector<double> trial;
  do {
    bool improved = false;
    const double m = pass.multiplier;
    for (int i = 1; i <= n; ++i) {
      double& ci = c[static_cast<std::size_t>(i) - 1];
      trial = c;
      const double down = StepDown(ci, m);
      trial[static_cast<std::size_t>(i) - 1] = down;
      const double fd = trials.Score(trial);
      // Without testAll a sufficient gain is taken at once: the upward trial is skipped and the
      // next constituent starts from the changed composition.
      if (!testAll && fd - pass.best >= threshold) {
        ci = down;
        pass.best = fd;
        pass.lastIndex = i;
        pass.lastValue = down;
        improved = true;
        ++pass.modifications;
        continue;
      }
      const double up = ci + m * ci;
      trial[static_cast<std::size_t>(i) - 1] = up;
      const double fu = trials.Score(trial);
      if (fd > fu) {
        // Reached with a sufficient gain only under testAll. The composition stays as it is, and
        // later constituents must beat this new best by the threshold.
        if (fd - pass.best >= threshold) {
          pass.best = fd;
          pass.lastIndex = i;
          pass.lastValue = down;
          improved = true;
        }
      } else if (fu - pass.best >= threshold) {
        pass.best = fu;
        pass.lastIndex = i;
        pass.lastValue = up;
        improved = true;
        if (!testAll) {
          ci = up;
          ++pass.modifications;
        }
      }
    }
    // Under testAll only the last recorded change, which is the best of the pass, is applied.
    if (testAll && improved) {
      c[static_cast<std::size_t>(pass.lastIndex) - 1] = pass.lastValue;
      ++pass.modifications;
    }
    ++pass.pass;
    // Reported before the halving, so that the text shows the level and multiplier this pass used.
    stopped = AfterPass(pass, coordinateLevels, control, afterPass);
    if (!improved) {
      pass.multiplier *= 0.5;
      ++pass.level;
    }
  } while (pass.level < coordinateLevels && !stopped);
}

void Pattern(TTrials& trials, std::vector<double>& c, TImMaxPass& pass, bool sphere,
             double threshold, TRunControl& control,
             const std::function<void(const TImMaxPass&)>& afterPass, bool& stopped) {
  const std::size_t n = c.size();
  int64_t patterns = 1;
  for (std::size_t i = 0; i < n; ++i) patterns *= 3;
  std::vector<double> trial(n);
  do {
    bool improved = false;
    const double m = pass.multiplier;
    std::vector<int> p(n, -1), bestPattern(n, 0);
    double s = Norm(p, sphere);
    // Runs over the 3^n - 1 patterns that are not all zero, for example 26 for three constituents;
    // c stays fixed until the pass has found its best one.
    for (int64_t k = 1; k < patterns; ++k) {
      for (std::size_t i = 0; i < n; ++i) trial[i] = PatternStep(c[i], p[i], m, s);
      const double f = trials.Score(trial);
      if (f - pass.best >= threshold) {
        pass.best = f;
        bestPattern = p;
        improved = true;
      }
      NextPattern(p);
      s = Norm(p, sphere);
    }
    if (improved) {
      const double sBest = Norm(bestPattern, sphere);
      // The same PatternStep as in the trial, so the composition kept is exactly the one that was
      // scored.
      for (std::size_t i = 0; i < n; ++i) c[i] = PatternStep(c[i], bestPattern[i], m, sBest);
      ++pass.modifications;
    }
    pass.pattern = bestPattern;
    ++pass.pass;
    stopped = AfterPass(pass, patternLevels, control, afterPass);
    if (!improved) {
      pass.multiplier *= 0.5;
      // A long run of gains suggests too small a step: at every 100th pass, if it improved, the
      // step doubles. Level and multiplier move together, so the multiplier remains the starting
      // one halved once per level.
      ++pass.level;
    } else if (pass.pass % 100 == 0) {
      pass.multiplier *= 2;
      --pass.level;
    }
  } while (pass.level < patternLevels && !stopped);
}

}  // namespace

// Counts in base 3 with the digits -1, 0, 1, p[0] running fastest: (1, -1) becomes (2, -1) and
// carries to (-1, 0). The next count, (0, 0), would be no step and is replaced by (1, 0). The last
// entry has no carry, so the caller must stop after (1, ..., 1).
void NextPattern(std::vector<int>& p) {
  if (p.empty()) return;
  ++p[0];
  for (std::size_t i = 1; i < p.size(); ++i)
    if (p[i - 1] == 2) {
      p[i - 1] = -1;
      ++p[i];
    }
  if (NonZero(p) == 0) p[0] = 1;
}

double MaxImaginaryPart() {
  const std::vector<double>& im = CalcSettings().Results().systemEigenIm;
  double best = 0;
  for (std::size_t j = 1; j < im.size(); ++j) best = std::max(best, im[j]);
  return best;
}

// startBest must be the score of start, which is not evaluated again here. Stops are honoured only
// between passes, so a stopped search still returns a composition that matches its best score.
TImMaxResult MaximizeImaginaryPart(const TZWData& document, TSpeciesTables& tables,
                                   const std::vector<double>& start, double startBest,
                                   const TImMaxSettings& settings, TRunControl& control,
                                   const std::function<void(const TImMaxPass&)>& afterPass) {
  // The trials write a results block of their own: the main results stay the document's.
  TOwnResultsScope own;
  // This wrapper and the next are built on own, which must therefore be declared before them; the
  // searches get the wrappers instead of the caller's control and callback.
  TBaseSettingsRunControl window(own, control);
  const std::function<void(const TImMaxPass&)> report = WithBaseSettings(own, afterPass);
  TImMaxResult result;
  result.searchConc = start;
  TTrials trials(document, tables);
  TImMaxPass pass;
  pass.best = startBest;
  pass.multiplier = settings.multiplier;
  pass.lastIndex = settings.startIndex;
  pass.lastValue = settings.startValue;
  bool stopped = false;
  if (settings.patternSearch)
    Pattern(trials, result.searchConc, pass, settings.sphere, settings.imThreshold, window,
            report, stopped);
  else
    Coordinate(trials, result.searchConc, pass, settings.testAll, settings.imThreshold, window,
               report, stopped);
  result.best = pass.best;
  result.passes = pass.pass;
  result.modifications = pass.modifications;
  result.evaluations = trials.evaluations;
  result.stopped = stopped;
  return result;
}

// Variables are 1-based. The proportional case reads both reference concentrations from
// documentConc, because c already holds the position of the maximum.
std::vector<double> MaximumComposition(const std::vector<double>& documentConc,
                                       int imMaxVariable, double imMaxPos, int variable1,
                                       int variable2, TSecondVariable second, double layerValue) {
  std::vector<double> c = documentConc;
  const auto at = [&](int v) -> double& { return c[static_cast<std::size_t>(v) - 1]; };
  at(imMaxVariable) = imMaxPos;
  if (second == TSecondVariable::layer)
    at(variable2) = layerValue;
  else if (second == TSecondVariable::proportional)
    at(variable2) = ProportionalConcentration(imMaxPos, documentConc[static_cast<std::size_t>(variable1) - 1],
                                              documentConc[static_cast<std::size_t>(variable2) - 1]);
  return c;
}

std::string CoordinatePassText(const TImMaxPass& pass, const std::vector<std::string>& names) {
  // An index outside 1..names.size(), such as 0, gives an empty name.
  const std::string name = pass.lastIndex >= 1 && pass.lastIndex <= static_cast<int>(names.size())
                               ? names[static_cast<std::size_t>(pass.lastIndex) - 1]
                               : std::string();
  // The 6 in the text is coordinateLevels - 1, and the 10 in PatternPassText is patternLevels - 1;
  // they have to change together.
  return "Pass = " + std::to_string(pass.pass) +
         "\nLast Imaginary Magnitude = " + FloatToStr(pass.best) +
         "\nLast Modified Constituent = " + name +
         "\nLast Modified Concentration = " + FloatToStr(pass.lastValue) +
         "\n# of Modifications = " + std::to_string(pass.modifications) +
         "\nActual Increment Multiplier (" + std::to_string(pass.level) +
         "/6) = " + FloatToStr(pass.multiplier) + "\n<ESC> to STOP Calculation";
}

std::string PatternPassText(const TImMaxPass& pass) {
  std::string digits;
  for (std::size_t i = 0; i < pass.pattern.size(); ++i)
    digits += (i > 0 ? ", " : "") + std::to_string(pass.pattern[i]);
  return "Pass = " + std::to_string(pass.pass) +
         "\nLast Imaginary Magnitude = " + FloatToStr(pass.best) + "\nPattern = [" + digits +
         "]" + "\n# of Modifications = " + std::to_string(pass.modifications) +
         "\nActual Increment Multiplier (" + std::to_string(pass.level) +
         "/10) = " + FloatToStr(pass.multiplier) + "\n<ESC> to STOP Calculation";
}

// Stops at the shorter of the two lists; each line, the last included, ends with a line break.
std::string CompositionListText(const std::vector<std::string>& names,
                                const std::vector<double>& conc) {
  std::string text;
  for (std::size_t i = 0; i < names.size() && i < conc.size(); ++i)
    text += names[i] + " " + FloatToStr(conc[i]) + "\n";
  return text;
}
