// The EMD of an analyte checked against a hand calculation. In a BGE of a fully dissociated
// co-ion B and counter-ion R, a trace of a fully dissociated univalent analyte A changes, in
// its own zone and per unit of A (concentration changes dB, dR, with dA = 1):
//   electroneutrality   dR = dA + dB
//   Kohlrausch function dA/uA + dB/uB + dR/uR = 0, conserved across every zone boundary
// so dB = -(1/uA + 1/uR) / (1/uB + 1/uR) and the conductivity changes by
//   dkappa = F (uA + uB dB + uR dR)   (mobilities 1e-9 m2/(V s), mM, F = 96485 C/mol).
// The analyte's mobility does not depend on cH here, so its EMD is -dkappa and its
// conductivity signal +dkappa, both in 1e-3 S m2/mol (1e-6 of the raw value).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/calculate_document.h"
#include "engine_fixtures.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kF = 96485;

TEST(EmdByHand, StrongAnalyteInAStrongBuffer) {
  // pKa values far outside every pH here: each ion is fully dissociated to 1e-13.
  const std::vector<TForm> sodium = {{1, 20.0, 51.9}}, potassium = {{1, 20.0, 76.2}},
                           lithium = {{1, 20.0, 40.1}}, chloride = {{-1, -6.0, 79.1}},
                           nitrate = {{-1, -6.0, 71.4}}, iodate = {{-1, -6.0, 42.0}};
  struct TCase {
    const char* what;
    std::vector<TForm> coIon, counterIon, analyte;
    double uB, uR, uA;
  };
  const TCase cases[] = {
      {"K+ in NaCl, faster than its co-ion", sodium, chloride, potassium, 51.9, 79.1, 76.2},
      {"Li+ in NaCl, slower than its co-ion", sodium, chloride, lithium, 51.9, 79.1, 40.1},
      {"nitrate in NaCl", chloride, sodium, nitrate, 79.1, 51.9, 71.4},
      {"iodate in KCl", chloride, potassium, iodate, 79.1, 76.2, 42.0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TTestSettings settings;
    TZWData doc = MakeDocument({Bge("B", 100, c.coIon), Bge("R", 100, c.counterIon)},
                               {Analyte("A", c.analyte)}, false);
    ASSERT_EQ(CalculateDocument(doc, false), 1);

    const double dB = -(1 / c.uA + 1 / c.uR) / (1 / c.uB + 1 / c.uR);
    const double dR = 1 + dB;
    const double dKappa = kF * (c.uA + c.uB * dB + c.uR * dR) * 1e-6;

    // The hand calculation leaves out H+ and OH- (mobilities below 400, Kw = 1e-8 mM^2). Its
    // error is first order in their share of the conductivity, which 100 mM keeps near 1e-5;
    // the factor grows as the analyte's mobility nears that of the water's system zone and
    // is 16 for K+ here.
    const double cH = std::pow(10.0, -doc.pH) * 1000;
    const double kappa = doc.conductivity / (kF * 1e-9);
    const double waterShare = 400 * (cH + 1e-8 / cH) / kappa;
    const double tol = 32 * waterShare + 100 * kEps;
    const TConstituentA& a = doc.analytes[0];
    EXPECT_LT(std::fabs(a.emd + dKappa), tol * std::fabs(dKappa)) << a.emd << " vs " << -dKappa;
    EXPECT_LT(std::fabs(a.condSignal - dKappa), tol * std::fabs(dKappa));
    EXPECT_LT(std::fabs(std::fabs(a.uEff) - c.uA), 1e-9 * c.uA);
  }
}

}  // namespace
