/*
 * Runs one verbose calculation on a fixed buffer and checks the text it reports. One test compares
 * the whole report with a stored file; the other looks only at the eigenvalue block, with a comma
 * as decimal separator. Both take their lines from one helper, which installs its own settings and
 * returns the report collected there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/constituent_matrix.h"
#include "engine/linear_theory.h"
#include "engine_fixtures.h"
#include "numerics/format.h"
#include "support/recorders.h"

namespace {

// The report of a verbose calculation of acetic acid 20 mM, sodium 10 mM and benzoate, with
// the ionic-strength correction.
std::vector<std::string> SmallBGEReport() {
  TTestSettings settings;
  TZWData doc = MakeDocument({Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())},
                             {Analyte("Benzoate", buffers::Benzoate())}, true);
  EXPECT_TRUE(CalculateSystem(BuildConstituentMatrix(doc), doc, true));
  return settings.report.lines;
}

const std::string kFixture = std::string(ZW_TEST_DATA) + "/engine/report_acetate_sodium_benzoate.txt";

}  // namespace

// The fixture is rewritten from the current output when ZW_UPDATE_FIXTURES is set; review the
// difference before keeping it.
TEST(CalculationReport, SmallBGELineForLine) {
  const std::vector<std::string> lines = SmallBGEReport();
  if (std::getenv("ZW_UPDATE_FIXTURES")) {
    std::ofstream out(kFixture, std::ios::binary);
    for (const std::string& l : lines) out << l << '\n';
  }
  std::ifstream in(kFixture, std::ios::binary);
  ASSERT_TRUE(in.good()) << kFixture;
  std::vector<std::string> expected;
  for (std::string l; std::getline(in, l);) expected.push_back(l);
  // A differing count ends the test here, so the loop below cannot index past the end of either
  // vector.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(CalculationReport, EigenvalueBlockAndRegionalSeparator) {
  TScopedLocale comma(',');
  const std::vector<std::string> lines = SmallBGEReport();
  std::size_t at = 0;
  while (at < lines.size() && lines[at] != "*****Eigenvalues*****") ++at;
  // If the heading is missing, at equals lines.size() and the test stops before indexing. Five
  // lines must follow it: one eigenvalue for each of the three constituents, the closing stars and
  // an empty line.
  ASSERT_LT(at + 5, lines.size());
  for (int k = 1; k <= 3; ++k) {
    const std::string& l = lines[at + k];
    EXPECT_EQ(l.rfind("[" + std::to_string(k) + "] = ", 0), 0u) << l;
    EXPECT_EQ(l.substr(l.size() - 2), "*i") << l;
    EXPECT_NE(l.find(','), std::string::npos) << l;
    EXPECT_EQ(l.find('.'), std::string::npos) << l;
  }
  EXPECT_EQ(lines[at + 4], "**********");
  EXPECT_EQ(lines[at + 5], "");
}
