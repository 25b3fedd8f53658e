// The charge balance decided by its sign first, the shared powers of cH and the Onsager-Fuoss
// sums without the ions of zero concentration must leave every bit of every result as the
// evaluator gave it before (kept in evaluator_reference.h). Random compositions of random
// constituents, drawn afresh on every run (the seed is printed; ZW_TEST_SEED repeats one).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "analysis/evaluator_reference.h"
#include "analysis/species_tables.h"
#include "engine/engine_fixtures.h"
#include "engine/equilibrium.h"
#include "support/same_bits.h"

namespace {

uint64_t Seed() {
  if (const char* text = std::getenv("ZW_TEST_SEED")) return std::strtoull(text, nullptr, 10);
  return (static_cast<uint64_t>(std::random_device{}()) << 32) | std::random_device{}();
}

// Compares two results and names the first difference.
class TComparison {
 public:
  void Real(const std::string& what, double a, double b) {
    if (first.empty() && !SameBits(a, b))
      first = what + ": " + std::to_string(a) + " vs " + std::to_string(b);
  }
  void Reals(const std::string& what, const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) {
      if (first.empty()) first = what + ": sizes differ";
      return;
    }
    for (std::size_t k = 0; k < a.size(); ++k)
      Real(what + "[" + std::to_string(k) + "]", a[k], b[k]);
  }
  void Charges(const std::string& what, const TChargeValues& a, const TChargeValues& b) {
    if (a.Min() != b.Min() || a.Max() != b.Max()) {
      if (first.empty()) first = what + ": keys differ";
      return;
    }
    for (int32_t z = a.Min(); z <= a.Max(); ++z)
      Real(what + "(" + std::to_string(z) + ")", a[z], b[z]);
  }
  void Tables(const TEquilibriumTables& a, const TEquilibriumTables& b) {
    for (int32_t i = 1; i <= a.count && i <= b.count; ++i) {
      const std::string n = " of " + std::to_string(i);
      Charges("K" + n, a.K[i], b.K[i]);
      Charges("mobility" + n, a.mobility[i], b.mobility[i]);
      Charges("cumulative" + n, a.cumulative[i], b.cumulative[i]);
      Charges("formConc" + n, a.formConc[i], b.formConc[i]);
      Charges("Q" + n, a.polys[i].Q, b.polys[i].Q);
      Charges("P" + n, a.polys[i].P, b.polys[i].P);
    }
  }
  void Text(const std::string& what, const std::string& a, const std::string& b) {
    if (first.empty() && a != b) first = what + ": '" + a + "' vs '" + b + "'";
  }

  std::string first;
};

// A constituent of random charges -4..+4 (at least one charged form), pKa -2..16 and mobility
// 5..100 per form.
template <class T>
T RandomConstituent(std::mt19937_64& random, const std::string& name) {
  std::uniform_int_distribution<int> count(0, 4);
  std::uniform_real_distribution<double> pKa(-2, 16), u(5, 100);
  int nNeg = 0, nPos = 0;
  while (nNeg + nPos == 0) {
    nNeg = count(random);
    nPos = count(random);
  }
  std::vector<TForm> forms;
  for (int z = -nNeg; z <= nPos; ++z)
    if (z != 0) forms.push_back({z, pKa(random), u(random)});
  return MakeConstituent<T>(name, forms);
}

// 0 mM (one in ten), else uniform in 0..1000 mM or log-uniform in 1e-6..1000 mM.
double RandomConcentration(std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double kind = unit(random);
  if (kind < 0.1) return 0;
  if (kind < 0.55) return 1000 * unit(random);
  return std::pow(10.0, -6 + 9 * unit(random));
}

TZWData RandomDocument(std::mt19937_64& random) {
  std::uniform_int_distribution<int> bgeCount(0, 4), analyteCount(0, 3), coin(0, 1);
  std::vector<TConstituentB> bge;
  std::vector<TConstituentA> analytes;
  const int nAnalytes = analyteCount(random);
  const int nBGE = std::max(bgeCount(random), nAnalytes == 0 ? 1 : 0);  // one constituent at least
  for (int k = 0; k < nBGE; ++k) {
    bge.push_back(RandomConstituent<TConstituentB>(random, "B" + std::to_string(k)));
    bge.back().c = RandomConcentration(random);
  }
  for (int k = 0; k < nAnalytes; ++k)
    analytes.push_back(RandomConstituent<TConstituentA>(random, "A" + std::to_string(k)));
  return MakeDocument(bge, analytes, coin(random) != 0);
}

// Runs `f`, giving its result or the exception's text.
template <class F>
std::string Outcome(F&& f) {
  try {
    return std::to_string(f());
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  }
}

// Documents per run; each is solved once directly (a random solve type) and evaluated at three
// compositions. Small enough for the sanitizer build.
constexpr int kDocuments = 6000;
constexpr int kCompositions = 3;

TEST(EvaluatorEquivalence, RandomCompositionsKeepEveryBitOfTheEarlierEvaluator) {
  TTestSettings settings;
  const uint64_t seed = Seed();
  std::cout << "seed " << seed << " (ZW_TEST_SEED repeats it)\n";
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<int> type(solveUnchanged, solveBaseAdded);
  TCalcResults& results = settings.Results();

  for (int d = 0; d < kDocuments; ++d) {
    TZWData doc = RandomDocument(random);
    TComparison check;

    // The solve itself, every output.
    {
      const int solveType = type(random);
      TEquilibriumTables product = TablesOf(doc), earlier = product;
      reference::TWork work;
      TEquilibriumState a, b;
      check.Text("solve",
                 Outcome([&] { return EquilibriumIS(product, doc.isCorrection, a, solveType); }),
                 Outcome([&] {
                   return reference::EquilibriumIS(earlier, work, doc.isCorrection, b, solveType);
                 }));
      check.Real("cH", a.cH, b.cH);
      check.Real("cOH", a.cOH, b.cOH);
      check.Real("Kw", a.Kw, b.Kw);
      check.Real("pH", a.pH, b.pH);
      check.Real("uH", a.uH, b.uH);
      check.Real("uOH", a.uOH, b.uOH);
      check.Real("IS", a.IS, b.IS);
      check.Tables(product, earlier);
    }

    // The evaluator at a few compositions of the document.
    TSpeciesTables tables;
    tables.BuildSpeciesTables(doc);
    reference::TEvaluator earlier(doc);
    for (int k = 0; k < kCompositions && check.first.empty(); ++k) {
      if (k > 0)
        for (TConstituentB& b : doc.bge.items) b.c = RandomConcentration(random);
      TZWData other = doc;
      const std::string outcome = Outcome([&] { return tables.EvaluateComposition(doc, false); });
      const std::vector<double> re = results.systemEigenRe, im = results.systemEigenIm;
      check.Text("evaluation", outcome, Outcome([&] { return earlier.Evaluate(other); }));
      check.Real("pH", doc.pH, other.pH);
      check.Real("ionic strength", doc.ionicStrength, other.ionicStrength);
      check.Real("conductivity", doc.conductivity, other.conductivity);
      check.Reals("eigenmobilities", doc.eigenmobilities, other.eigenmobilities);
      check.Reals("systemEigenRe", re, results.systemEigenRe);
      check.Reals("systemEigenIm", im, results.systemEigenIm);
      check.Tables(tables, earlier.tables);
    }
    ASSERT_TRUE(check.first.empty())
        << "document " << d << ", seed " << seed << ": " << check.first;
  }
}

}  // namespace
