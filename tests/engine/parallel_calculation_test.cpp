// Documents large enough for the worker threads (the eigenvectors from order 20, the synthesis
// from a few peaks on): every result of a calculation at the machine's thread count is, bit
// for bit, the one of a single thread, verbose or not, on both peak shapes, with peaks that
// run past the end of the grid.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calculate_document.h"
#include "engine/linear_theory.h"
#include "numerics/parallel.h"
#include "calculation_outputs.h"
#include "speed_documents.h"

namespace {

namespace sd = speed_documents;

using calculation_outputs::FirstDifference;

std::vector<double> Calculated(const TZWData& input, bool verbose, bool hvlR, int threads) {
  const TParallelThreadLimit limit(threads);
  TTestSettings settings;
  settings.useHvlR = hvlR;
  TZWData doc = input;
  std::vector<double> out = {static_cast<double>(CalculateDocument(doc, verbose))};
  const std::vector<double> written =
      calculation_outputs::Outputs(doc, settings.results, settings.report.Text());
  out.insert(out.end(), written.begin(), written.end());
  return out;
}

TEST(ParallelCalculation, EveryResultIsThatOfOneThread) {
  // The second-order results of a verbose run grow as N^4: the largest document runs quietly.
  struct TCase {
    std::string name;
    TZWData doc;
    bool verboseToo = true;
  };
  std::vector<TCase> cases;
  for (const std::size_t analytes : {0, 1, 3, 10, 14, 30, 100})
    cases.push_back({std::to_string(analytes) + " analytes",
                     sd::SixConstituentBGEWith(analytes, true), analytes < 100});
  // At 1000 V the slow zones' windows reach past 180 min; the indirect UV signal of Tris.
  TZWData slow = sd::SixConstituentBGEWith(30, false);
  slow.voltage = 1000;
  slow.displaySignal = TZWData::signalIndirectUV + 3;
  cases.push_back({"slow zones, indirect UV", slow});

  bool pastTheEnd = false;
  for (const TCase& c : cases)
    for (const bool verbose : {false, true})
      for (const bool hvlR : {true, false}) {
        if (verbose && !c.verboseToo) continue;
        const std::vector<double> one = Calculated(c.doc, verbose, hvlR, 1);
        const std::vector<double> many = Calculated(c.doc, verbose, hvlR, 0);
        EXPECT_EQ(FirstDifference(one, many), -1)
            << c.name << (verbose ? ", verbose" : "") << (hvlR ? ", HVL-R" : ", HVL") << ", "
            << ParallelThreadCount() << " threads";
      }
  {
    TTestSettings settings;
    TZWData doc = slow;
    CalculateDocument(doc, false);
    for (const TConstituentA& a : doc.analytes.items)
      pastTheEnd = pastTheEnd || (a.tMax < 180 && 1.5 * a.tMax * 60 > 10800);
  }
  EXPECT_TRUE(pastTheEnd) << "no peak window of the slow document reaches past the grid";
}

// The analytes' results come from column a of their own zone's projector, formed alone; a
// verbose run stores the whole projectors: the indirect UV values are their entries, bit for
// bit, and a non-verbose run gives the same analyte results.
TEST(ParallelCalculation, AnalyteResultsAreTheStoredProjectorEntries) {
  const TZWData input = sd::SixConstituentBGEWith(40, true);
  TTestSettings settings;
  TZWData verbose = input, quiet = input;
  ASSERT_EQ(CalculateDocumentResults(verbose, true), 1);
  const TCalcResults& r = settings.results;
  const int32_t nBGE = input.bge.Count();
  TVector wr(r.zoneMobilities.size() > 1 ? static_cast<int>(r.zoneMobilities.size()) - 1 : 1);
  for (int32_t k = 1; k <= wr.Count(); ++k) wr[k] = r.zoneMobilities[static_cast<std::size_t>(k)];
  for (int32_t n = 0; n < input.analytes.Count(); ++n) {
    const TConstituentA& a = verbose.analytes.items[static_cast<std::size_t>(n)];
    const int32_t own = OwnZone(a.uEff, wr);
    ASSERT_GT(own, 0) << a.name;
    const TMatrix& P = r.zoneProjectors[static_cast<std::size_t>(own)];
    for (int32_t k = 1; k <= nBGE; ++k) {
      const double stored = P[k][nBGE + n + 1];
      EXPECT_EQ(std::memcmp(&stored, &a.uv[static_cast<std::size_t>(k) - 1], sizeof stored), 0)
          << a.name << ", BGE constituent " << k;
    }
  }
  ASSERT_EQ(CalculateDocumentResults(quiet, false), 1);
  for (std::size_t n = 0; n < input.analytes.items.size(); ++n) {
    const TConstituentA &a = verbose.analytes.items[n], &b = quiet.analytes.items[n];
    std::vector<double> x = {a.uEff, a.condSignal, a.emd}, y = {b.uEff, b.condSignal, b.emd};
    x.insert(x.end(), a.uv.begin(), a.uv.end());
    y.insert(y.end(), b.uv.begin(), b.uv.end());
    EXPECT_EQ(FirstDifference(x, y), -1) << a.name;
  }
}

}  // namespace
