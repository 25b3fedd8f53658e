// The numerical derivatives tool: its lines, the agreement of the predicted eigenvalue changes
// with the finite-difference rows, the document's results untouched, nothing with analytes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/numerical_derivatives.h"
#include "engine/calculate_document.h"
#include "engine/engine_fixtures.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// "a; b; c; " (rows separated by "\n") after `prefix` as rows of numbers.
std::vector<std::vector<double>> Numbers(const std::string& line, const std::string& prefix) {
  EXPECT_TRUE(StartsWith(line, prefix)) << line;
  std::vector<std::vector<double>> rows;
  std::istringstream text(line.substr(prefix.size()));
  std::string row;
  while (std::getline(text, row)) {
    std::vector<double> values;
    std::size_t at = 0;
    for (std::size_t end; (end = row.find("; ", at)) != std::string::npos; at = end + 2)
      values.push_back(std::stod(row.substr(at, end - at)));
    rows.push_back(values);
  }
  return rows;
}

TZWData Calculated(TZWData doc) {
  EXPECT_EQ(CalculateDocument(doc, true), 1);
  return doc;
}

}  // namespace

TEST(NumericalDerivatives, OneConstituentGivesOneMatrixAndOneLRLine) {
  TTestSettings settings;
  TZWData doc = Calculated(MakeDocument({Bge("Tris", 10, buffers::Tris())}, {}, true));
  ASSERT_TRUE(NumericalDerivatives(doc, settings.report));
  const std::vector<std::string>& lines = settings.report.lines;
  ASSERT_GE(lines.size(), 4u);
  const std::vector<std::string> tool(lines.end() - 4, lines.end());
  EXPECT_EQ(tool[0], "Numerical Deriv. of EV of M");
  EXPECT_EQ(Numbers(tool[1], "[1] = ").size(), 1u);
  EXPECT_EQ(Numbers(tool[1], "[1] = ")[0].size(), 1u);
  EXPECT_EQ(Numbers(tool[2], "LR[1] = ")[0].size(), 1u);
  const auto vm = Numbers(tool[3], "vm: ");
  ASSERT_EQ(vm.size(), 1u);
  EXPECT_EQ(vm[0].size(), 1u);
  // One constituent: M is its eigenvalue, so the two derivatives are one number.
  EXPECT_EQ(Numbers(tool[1], "[1] = ")[0][0], Numbers(tool[2], "LR[1] = ")[0][0]);
}

// LR[i] predicts, to first order, how each eigenmobility moves when constituent i grows by h;
// row i of vm is that move measured. They differ by the second-order term, about
// h |dM/dc|^2 / (eigenvalue gap), and by the eigen solver's rounding divided by h, about
// n eps |M| / h; with |M| ~ 100, gaps ~ 1 and h = 1e-7 mM the second dominates at ~1e-6, so
// the bound is 100 n eps |M| / h relative to the largest derivative, ~1e-4.
TEST(NumericalDerivatives, PredictedEigenvalueChangesAgreeWithTheFiniteDifferences) {
  TTestSettings settings;
  using namespace buffers;
  TZWData doc = Calculated(MakeDocument(
      {Bge("Acetic acid", 20, Acetate()), Bge("Tris", 15, Tris()), Bge("Sodium", 5, Sodium())},
      {}, true));
  double normM = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      normM = std::max(normM, std::fabs(settings.results.systemMatrix.Get(i, j)));
  ASSERT_TRUE(NumericalDerivatives(doc, settings.report));
  const std::vector<std::string>& lines = settings.report.lines;
  ASSERT_GE(lines.size(), 8u);
  const std::vector<std::string> tool(lines.end() - 8, lines.end());
  EXPECT_EQ(tool[0], "Numerical Deriv. of EV of M");
  const auto vm = Numbers(tool[7], "vm: ");
  ASSERT_EQ(vm.size(), 3u);
  const double tolerance = 100 * 3 * kEps * normM / kNumDerStep;
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(Numbers(tool[2 * i - 1], "[" + n + "] = ").size(), 3u);
    const auto lr = Numbers(tool[2 * i], "LR[" + n + "] = ");
    ASSERT_EQ(lr.size(), 1u);
    ASSERT_EQ(lr[0].size(), 3u);
    ASSERT_EQ(vm[i - 1].size(), 3u);
    double largest = 0;
    for (int j = 0; j < 3; ++j) largest = std::max(largest, std::fabs(vm[i - 1][j]));
    ASSERT_GT(largest, 0.01) << i;
    for (int j = 0; j < 3; ++j)
      EXPECT_LT(std::fabs(lr[0][j] - vm[i - 1][j]), tolerance * std::max(largest, 1.0))
          << "constituent " << i << ", eigenvalue " << j + 1;
  }
}

// The final recalculation gives the document and the results of its own calculation back.
TEST(NumericalDerivatives, LeavesTheDocumentsResultsAsTheyWere) {
  TTestSettings settings;
  using namespace buffers;
  TZWData doc = Calculated(
      MakeDocument({Bge("Acetic acid", 20, Acetate()), Bge("Sodium", 10, Sodium())}, {}, true));
  const TZWData before = doc;
  const TCalcResults results = settings.results;
  ASSERT_TRUE(NumericalDerivatives(doc, settings.report));
  EXPECT_EQ(doc.pH, before.pH);
  EXPECT_EQ(doc.conductivity, before.conductivity);
  EXPECT_EQ(doc.bufferCapacity, before.bufferCapacity);
  EXPECT_EQ(doc.eigenmobilities, before.eigenmobilities);
  EXPECT_EQ(doc.bge[0].c, before.bge[0].c);
  EXPECT_EQ(doc.bge[1].cForm, before.bge[1].cForm);
  EXPECT_EQ(settings.results.systemMatrix.ToString(17, 0, true),
            results.systemMatrix.ToString(17, 0, true));
  EXPECT_EQ(settings.results.eigenvectors.ToString(17, 0, true),
            results.eigenvectors.ToString(17, 0, true));
  EXPECT_EQ(settings.results.systemEigenRe, results.systemEigenRe);
}

TEST(NumericalDerivatives, DoesNothingWithAnAnalyte) {
  TTestSettings settings;
  using namespace buffers;
  TZWData doc = Calculated(MakeDocument({Bge("Acetic acid", 20, Acetate()),
                                         Bge("Sodium", 10, Sodium())},
                                        {Analyte("Potassium", Potassium())}, true));
  settings.report.lines = {"kept"};
  const TZWData before = doc;
  EXPECT_FALSE(NumericalDerivatives(doc, settings.report));
  EXPECT_EQ(settings.report.lines, std::vector<std::string>{"kept"});
  EXPECT_EQ(doc.pH, before.pH);
}
