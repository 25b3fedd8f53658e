#pragma once
// The search for the BGE composition whose system eigenvalues have the largest imaginary part,
// started from the maximum a parameter scan found. Every trial writes the N BGE concentrations
// (mM) into a copy of the document and evaluates it with the composition evaluator; all steps
// are relative to the concentration they change, so a constituent at 0 mM stays there.
//
// Coordinate search: per pass, each constituent is tried one step down and one step up (the
// first improving move taken at once, or with testAll the best move of the pass taken after
// it); a pass without gain halves the multiplier, and the seventh halving ends the search.
// Pattern search: per pass, every non-zero pattern of -1/0/+1 steps over all constituents
// (3^N - 1 trials, the first constituent the fastest digit), the best taken after the pass; a
// pass without gain halves the multiplier, every hundredth improving pass doubles it again,
// and the search ends when the net count of halvings reaches 11. A gain counts only when it is
// at least the threshold.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TRunControl;
class TSpeciesTables;
class TZWData;

struct TImMaxSettings {
  bool patternSearch = true;  // else the coordinate search
  bool testAll = true;        // coordinate search: take the best move of a pass
  bool sphere = true;         // pattern search: every step of length multiplier (relative)
  double multiplier = 0.02;
  double imThreshold = 1e-9;
  // The constituent (1-based) and concentration that the coordinate search's report names
  // until its first move: the variable and position of the scan's maximum.
  int startIndex = 0;
  double startValue = 0;
};

// The state after a pass, as the window reports it.
struct TImMaxPass {
  int pass = 0;
  double best = 0;
  int modifications = 0;
  int level = 0;              // halvings of the coordinate search, net halvings of the pattern one
  double multiplier = 0;      // in force during the pass
  int lastIndex = 0;          // coordinate search: constituent (1-based) last modified
  double lastValue = 0;       // and its concentration
  std::vector<int> pattern;   // pattern search: the best pattern of the pass
};

struct TImMaxResult {
  std::vector<double> searchConc;  // the composition reached, N values, mM
  double best = 0;
  int passes = 0;
  int modifications = 0;
  int64_t evaluations = 0;
  bool stopped = false;            // ended by the run control
};

// The largest of 0 and the imaginary parts of the system eigenvalues left in the calculation
// results by the last evaluation.
double MaxImaginaryPart();

// Searches from `start` (N concentrations, mM, of the document's BGE constituents in list
// order), whose score is startBest (the scan's maximum, not evaluated again). The tables are
// built from the document. The run control is asked after every pass, with the fraction of the
// halvings done; afterPass, when given, is called just before it.
TImMaxResult MaximizeImaginaryPart(const TZWData& document, TSpeciesTables& tables,
                                   const std::vector<double>& start, double startBest,
                                   const TImMaxSettings& settings, TRunControl& control,
                                   const std::function<void(const TImMaxPass&)>& afterPass = {});

// Where the scan's maximum lies. variable2 follows variable 1 as the scan moved it: not at
// all, at the layer's concentration of a 2D scan, or in the main document's proportion of a
// proportional 1D scan.
enum class TSecondVariable { none, layer, proportional };
// The main document's concentrations with imMaxVariable (1-based) at imMaxPos and variable2
// as `second` says; layerValue is that of the layer shown.
std::vector<double> MaximumComposition(const std::vector<double>& documentConc,
                                       int imMaxVariable, double imMaxPos, int variable1,
                                       int variable2, TSecondVariable second, double layerValue);

// The pattern after p: base 3 over the digits -1, 0, 1, the first digit the fastest, the zero
// pattern skipped, so that 3^N - 1 steps from (-1, ..., -1) visit every other pattern once.
void NextPattern(std::vector<int>& p);

// The window's pass reports and the list of the composition reached.
std::string CoordinatePassText(const TImMaxPass& pass, const std::vector<std::string>& names);
std::string PatternPassText(const TImMaxPass& pass);
std::string CompositionListText(const std::vector<std::string>& names,
                                const std::vector<double>& conc);
