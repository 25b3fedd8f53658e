#include "engine/calculate_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/electropherogram.h"
#include "engine_fixtures.h"
#include "model/calculator.h"
#include "numerics/errors.h"
#include "numerics/global.h"
#include "support/recorders.h"
#include "support/raises.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

double RelativeError(double value, double truth) {
  return std::fabs(value - truth) / std::fabs(truth);
}

TZWData Blank() {
  TZWData doc;
  doc.Reset();
  return doc;
}

// Acetate buffer with an anion and a cation, and an EOF strong enough to bring the anion to
// the detector.
TZWData AcetateBuffer() {
  TZWData doc = MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      {Analyte("Benzoate", buffers::Benzoate()), Analyte("Imidazole", buffers::Imidazole())}, true);
  doc.eofMode = TZWData::eofMobilityGiven;
  doc.eofValue = 60;
  return doc;
}

// Valid inputs whose activity loop does not converge.
TZWData Unsolvable() {
  return MakeDocument({Bge("A", 10000, {{-3, -3.0, 60.0}, {-2, -4.0, 50.0}, {-1, -5.0, 40.0}}),
                       Bge("Na", 30000, buffers::Sodium())},
                      {}, true);
}

TEST(CalculateDocument, BlankDocumentIsPureWater) {
  TTestSettings settings;
  settings.results.systemEigenRe = {0, 5};
  TZWData doc = Blank();
  doc.eigenmobilities = {};
  ASSERT_EQ(CalculateDocument(doc, true), 1);
  // Kw = 1e-8 mM2: cH = cOH = 1e-4 mM; kappa = F (uH + uOH) 1e-4 mM 1e-9 by hand.
  EXPECT_EQ(doc.pH, 7);
  EXPECT_LT(RelativeError(doc.ionicStrength, 1e-4), 2 * kEps);
  EXPECT_LT(RelativeError(doc.conductivity, 5.480348e-6), 4 * kEps);
  EXPECT_EQ(doc.resistivity, 1 / doc.conductivity);
  EXPECT_EQ(doc.bufferCapacity, 0.0334);
  ASSERT_EQ(doc.electropherogram.Count(), 2);
  EXPECT_EQ(doc.electropherogram[0], (TXY{0, 0}));
  EXPECT_EQ(doc.electropherogram[1].y, 0);
  EXPECT_LT(std::fabs(doc.electropherogram[1].x - 180), 180 * 4 * kEps);
  // Nothing of the calculation results changes, and there is no report.
  EXPECT_EQ(settings.results.systemEigenRe, (std::vector<double>{0, 5}));
  EXPECT_FALSE(settings.report.HasLines());
}

TEST(CalculateDocument, ElectroosmoticFlowFromEitherMode) {
  // Ld Lt / (v U) cm2/(V min) = 1e5/60 times that in 1e-9 m2/(V s): 70 * 80 / (5 * 20000) cm2/(V
  // min) is 280/3.
  struct {
    int8_t mode;
    double value, voltage, mobility, markerTime;
  } cases[] = {
      {TZWData::eofNone, 30, 20000, 0, 0},
      {TZWData::eofMarkerTimeGiven, 5, 20000, 280.0 / 3, 5},
      {TZWData::eofMarkerTimeGiven, 5, -20000, -280.0 / 3, 5},
      {TZWData::eofMobilityGiven, 0, 20000, 0, 0},
      {TZWData::eofMobilityGiven, 280.0 / 3, 20000, 280.0 / 3, 5},
      {TZWData::eofMobilityGiven, 280.0 / 3, -20000, 280.0 / 3, -5},
      {TZWData::eofMobilityGiven, -40, 20000, -40, -35.0 / 3},
  };
  for (bool withConstituents : {false, true}) {
    for (const auto& c : cases) {
      TTestSettings settings;
      TZWData doc = withConstituents ? AcetateBuffer() : Blank();
      doc.eofMode = c.mode;
      doc.eofValue = c.value;
      doc.voltage = c.voltage;
      doc.eofMobility = 123;  // left by an earlier run
      doc.eofMarkerTime = 123;
      ASSERT_EQ(CalculateDocument(doc, false), 1);
      const auto close = [](double v, double truth) {
        return truth == 0 ? v == 0 : RelativeError(v, truth) < 4 * kEps;
      };
      EXPECT_TRUE(close(doc.eofMobility, c.mobility))
          << int{c.mode} << " " << c.value << " " << c.voltage << ": " << doc.eofMobility;
      EXPECT_TRUE(close(doc.eofMarkerTime, c.markerTime))
          << int{c.mode} << " " << c.value << " " << c.voltage << ": " << doc.eofMarkerTime;
    }
  }
}

TEST(CalculateDocument, CalculatesTheBGETheAnalytesAndTheTrace) {
  for (bool verbose : {true, false}) {
    TTestSettings settings;
    settings.results.ReallocateSystemEigen(9);  // left by a larger document
    settings.report.Append("earlier");
    settings.alwaysClear = false;
    TZWData doc = AcetateBuffer();
    ASSERT_EQ(CalculateDocument(doc, verbose), 1);

    EXPECT_EQ(doc.Validate(true, false), "");
    EXPECT_GT(doc.pH, 4.5);
    EXPECT_LT(doc.pH, 5);
    EXPECT_EQ(settings.results.systemEigenRe.size(), 3u);
    EXPECT_EQ(settings.results.systemEigenIm.size(), 3u);
    EXPECT_EQ(settings.results.reportEquilibrium, verbose);
    EXPECT_EQ(settings.report.lines.size() > 1, verbose);
    EXPECT_LT(doc.analytes[0].uEff, 0);  // the anion, carried by the EOF
    EXPECT_GT(doc.analytes[1].uEff, 0);

    // Each apex near Ld Lt / ((uEff + uEOF) U), within the few seconds that dispersion moves it.
    for (const TConstituentA& a : doc.analytes.items) {
      const double tm = 0.7 * 0.8 / ((a.uEff + 60) * 1e-9 * 20000) / 60;
      EXPECT_LT(std::fabs(a.tMax - tm), 0.02 * tm) << a.name;
      // The trace has its peak there.
      double peak = 0;
      for (const TXY& p : doc.electropherogram.points)
        if (std::fabs(p.x - a.tMax) < 1e-9) peak = p.y;
      EXPECT_GT(std::fabs(peak), 1e-3) << a.name;
    }
    // Each system eigenpeak within 180 min is a stroke at its time.
    for (std::size_t k = 0; k < doc.eigenmobilities.size(); ++k) {
      const double t = doc.eigenpeakTimes[k];
      if (t <= 0 || t >= 180) continue;
      EXPECT_NE(std::find(doc.electropherogram.points.begin(), doc.electropherogram.points.end(),
                          TXY{t, 1.0}),
                doc.electropherogram.points.end())
          << k;
    }
  }
}

TEST(CalculateDocument, BGEConstituentOfConcentrationZeroStaysInTheBGE) {
  TTestSettings settings;
  TZWData doc = AcetateBuffer();
  doc.AddBGE(Bge("Tris", 0, buffers::Tris()));
  ASSERT_EQ(CalculateDocument(doc, true), 1);
  // Three system eigenvalues, one of them the blank constituent's own; the analytes keep theirs.
  EXPECT_EQ(settings.results.systemEigenRe.size(), 4u);
  for (double c : doc.bge[2].cForm) EXPECT_EQ(c, 0.0);
  EXPECT_NE(std::find(doc.eigenmobilities.begin(), doc.eigenmobilities.end(), doc.bge[2].uEff),
            doc.eigenmobilities.end());
  for (const TConstituentA& a : doc.analytes.items)
    EXPECT_EQ(std::find(doc.eigenmobilities.begin(), doc.eigenmobilities.end(), a.uEff),
              doc.eigenmobilities.end())
        << a.name;
}

TEST(CalculateDocument, MicellarModeRefusesWithoutADetergentOrAMultivalentOne) {
  struct {
    std::vector<TConstituentB> bge;
    std::string message;
  } cases[] = {
      {{},
       "Error: NO BGE COMPONENT!\nIn the Mic. Mode the first BGE component have to be a "
       "detergent."},
      {{Bge("SDS", 10, {{-2, 3.0, 40.0}, {-1, 4.0, 30.0}})},
       "Error: FIRST COMPONENT (DETERGENT) IS MULTIVALENT!"},
      {{Bge("SDS", 10, {{1, 5.0, 30.0}, {2, 3.0, 40.0}}), Bge("Na", 10, buffers::Sodium())},
       "Error: FIRST COMPONENT (DETERGENT) IS MULTIVALENT!"},
  };
  for (const auto& c : cases) {
    TTestSettings settings;
    settings.micellarMode = true;
    TRecordingMessages messages;
    TZWData doc = MakeDocument(c.bge, {Analyte("Benzoate", buffers::Benzoate())}, true);
    doc.eofMode = TZWData::eofMarkerTimeGiven;
    doc.eofValue = 5;
    doc.pH = 3;  // an earlier result stays
    EXPECT_EQ(CalculateDocument(doc, true), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Plain);
    EXPECT_EQ(messages.boxes[0].text, c.message);
    EXPECT_LT(RelativeError(doc.eofMobility, 280.0 / 3), 4 * kEps);
    EXPECT_EQ(doc.pH, 3);
    EXPECT_TRUE(doc.electropherogram.points.empty());
    EXPECT_EQ(settings.results.systemEigenRe.size(), c.bge.size() + 1);
  }

  // Pure water is pure water in micellar mode too.
  TTestSettings settings;
  settings.micellarMode = true;
  TRecordingMessages messages;
  TZWData blank = Blank();
  EXPECT_EQ(CalculateDocument(blank, true), 1);
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(blank.pH, 7);
}

TEST(CalculateDocument, EngineExceptionsPassThrough) {
  TTestSettings settings;
  TZWData doc = Unsolvable();
  doc.eofMode = TZWData::eofMobilityGiven;
  doc.eofValue = 20;
  EXPECT_EQ(Raised([&] { CalculateDocument(doc, true); }), "BGE calculation error");
  EXPECT_EQ(doc.eofMobility, 20);  // written before the engine ran
  EXPECT_TRUE(doc.electropherogram.points.empty());
}

// A composition beyond the solver's range ends in a pH, ionic strength or conductivity that is
// not finite: that is a failed calculation naming the quantity, with no electropherogram.
TEST(CalculateDocument, NonFiniteStateIsAFailedCalculation) {
  TTestSettings settings;
  struct TCase {
    double c;  // mM of acetic acid, with sodium at half of it
    std::string message;
  } cases[] = {
      {20, ""},
      {1e30, "BGE calculation error: the pH is not a finite number (check the concentrations)."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.c);
    TZWData doc = MakeDocument({Bge("Acetic acid", c.c, buffers::Acetate()),
                                Bge("Sodium", c.c / 2, buffers::Sodium())},
                               {}, true);
    const std::string raised = Raised([&] { CalculateDocument(doc, true); });
    if (c.message.empty()) {
      EXPECT_EQ(raised, "(nothing raised)");
      EXPECT_TRUE(std::isfinite(doc.pH) && std::isfinite(doc.ionicStrength) &&
                  std::isfinite(doc.conductivity));
    } else {
      EXPECT_EQ(raised, c.message);
      EXPECT_TRUE(doc.electropherogram.points.empty());
    }
  }
}

// Each of the three quantities is checked, in the order pH, ionic strength, conductivity.
TEST(CalculateDocument, RequireFiniteStateNamesTheQuantity) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string tail = " is not a finite number (check the concentrations).";
  struct TCase {
    double pH, ionicStrength, conductivity;
    std::string message;
  } cases[] = {
      {7, 10, 0.1, "(nothing raised)"},
      {-inf, 10, 0.1, "BGE calculation error: the pH" + tail},
      {nan, inf, nan, "BGE calculation error: the pH" + tail},
      {7, inf, 0.1, "BGE calculation error: the ionic strength" + tail},
      {7, 10, nan, "BGE calculation error: the conductivity" + tail},
      {7, 10, -inf, "BGE calculation error: the conductivity" + tail},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    TZWData d;
    d.pH = c.pH;
    d.ionicStrength = c.ionicStrength;
    d.conductivity = c.conductivity;
    EXPECT_EQ(Raised([&] { RequireFiniteState(d); }), c.message);
  }
}

// The document's own calculation with the engine installed.
class DocumentCalculation : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDocumentCalculator();
    savedValid = ZWGlobal.ResultsValid;
  }
  void TearDown() override {
    SetDocumentCalculator(nullptr);
    ZWGlobal.ResultsValid = savedValid;
  }
  TTestSettings settings;
  TRecordingMessages messages;
  bool savedValid = false;
};

TEST_F(DocumentCalculation, ValidDocumentCalculatesEndToEnd) {
  TZWData doc = AcetateBuffer();
  ASSERT_TRUE(doc.Calculate());
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_TRUE(settings.results.reportEquilibrium);  // the document's calculation is verbose
  EXPECT_GT(doc.conductivity, 0);
  EXPECT_GT(doc.electropherogram.Count(), 2);

  TZWData blank = Blank();
  ASSERT_TRUE(blank.Calculate());
  EXPECT_EQ(blank.pH, 7);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DocumentCalculation, EngineExceptionLeavesTheResultsInvalid) {
  ZWGlobal.ResultsValid = true;  // the previous document calculated
  TZWData doc = Unsolvable();
  EXPECT_EQ(Raised([&] { doc.Calculate(); }), "BGE calculation error");
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(messages.boxes.empty());  // the application's exception display shows it

  ZWGlobal.ResultsValid = true;
  TZWData huge = MakeDocument({Bge("Acetic acid", 1e30, buffers::Acetate())}, {}, true);
  EXPECT_NE(Raised([&] { huge.Calculate(); }).find("is not a finite number"), std::string::npos);
  EXPECT_FALSE(ZWGlobal.ResultsValid);
}

}  // namespace
