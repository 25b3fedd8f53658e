// The main window's developer tools through their buttons: NumDer, the stability scan (its
// lines, STOP, the re-entry guard, hits with their bubbles, a document changed during a
// pause) and the HVL-R test against the profile computed here from its defining equation.

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numerics/format.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/chart_widget.h"
#include "ui/main/number_text.h"
#include "ui/main/report_window.h"
#include "ui_fixtures.h"

namespace {

class DeveloperToolsTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    memo = new TfmMemo(form.get());
    fmMemo = memo;
    StartBlank();
  }
  void TearDown() override {
    fmMemo = nullptr;
    TMainWindowTest::TearDown();
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const QString& line : memo->meOut->toPlainText().split('\n'))
      lines.push_back(line.toStdString());
    return lines;
  }
  // Two univalent ampholytes.
  void LoadAmpholytes() {
    TZWData d;
    d.Reset();
    d.AddBGE(BgeConstituent("A1", 1, 1, {30, 30}, {4, 2}, 10));
    d.AddBGE(BgeConstituent("A2", 1, 1, {30, 30}, {5, 3}, 10));
    Load(d);
  }
  // Runs `f` at the scan's n-th pause (n from 1: the one after showing the report window).
  void AtPause(int n, std::function<void()> f) {
    QTimer::singleShot(0, form.get(), [this, n, f] {
      if (n <= 1)
        f();
      else
        AtPause(n - 1, f);
    });
  }

  TfmMemo* memo = nullptr;
};

// One mobility per ampholyte, the tool's pKa grid: 1471 points.
TStabilityScanGrid ShortGrid() {
  TStabilityScanGrid g;
  g.ampholyte[0].u = {23, 23, 1};
  g.ampholyte[1].u = {25, 25, 1};
  return g;
}

const std::vector<std::string> kParameterLines = {
    "Scan: assumes two univalent ampholytes as BGE",
    "Scan: BGE control ... passed",
    "Steps:\tc_inc\tu_inc\tpK_inc",
    "1\t0\t1\t0.5",
    "2\t0\t1\t0.5",
    "Maximum number of steps = 1097199376",
    "Ranges\tdu_max\tdpK_min\tdpK_max",
    "\t1\t0.1\t3.1",
    "\tc(ini)\tc(end)\tu(ini)\tu(end)\tpK(ini)\tpK(end)",
    "1\t10\t10\t23\t36\t0\t6",
    "2\t10\t10\t23\t36\t0\t6",
    "",
};

const std::string kTitle =
    "c[1]\tc[2]\tu[1]+\tu[1]-\tu[2]+\tu[2]-\tpK[1]+\tpK[1]-\tpK[2]+\tpK[2]-\tpH\tComplex";

// The HVL-R profile from its equation, c_t + (v + a c / A) c_x = D c_xx with a plug of height A
// and length L at 0: w = v + a c / A obeys Burgers' equation, so with xi = x - v t,
// a c / A = -2 D phi_xi / phi, phi = G_t * phi0, phi0(y) = exp(-a clamp(y, -L/2, L/2) / (2 D)).
// Both integrals by Simpson's rule over +-12 standard deviations, split at the plug's edges.
double BurgersProfile(double x, double t, double A, double D, double v, double a, double L) {
  const double xi = x - v * t, s = std::sqrt(2 * D * t);
  const auto phi0 = [&](double y) {
    return std::exp(-a * std::clamp(y, -L / 2, L / 2) / (2 * D));
  };
  double phi = 0, dphi = 0;
  std::vector<double> cuts = {xi - 12 * s, xi + 12 * s};
  for (const double edge : {-L / 2, L / 2})
    if (edge > cuts.front() && edge < cuts.back()) cuts.insert(cuts.end() - 1, edge);
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
    const int n = 20000;
    const double h = (cuts[p + 1] - cuts[p]) / n;
    for (int k = 0; k <= n; ++k) {
      const double y = cuts[p] + k * h;
      const double weight = (k == 0 || k == n) ? 1 : (k % 2 ? 4 : 2);
      const double g = std::exp(-(xi - y) * (xi - y) / (4 * D * t)) * phi0(y);
      phi += weight * h / 3 * g;
      dphi += weight * h / 3 * g * (-(xi - y) / (2 * D * t));
    }
  }
  return A / a * (-2 * D * dphi / phi);
}

}  // namespace

// Erfc is good to about 3e-7 relative, and the profile is formed from it in logarithms, so the
// shape agrees with the quadrature to about that; 1e-5 leaves room.
TEST_F(DeveloperToolsTest, HvlRTestShowsTheProfileOfItsEquation) {
  constexpr double kTolerance = 1e-5;
  form->Button3->click();
  form->Button3->click();
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Plain);
  EXPECT_EQ(messages.boxes[0].text, messages.boxes[1].text);
  double shown = 0;
  ASSERT_TRUE(TextToFloat(messages.boxes[0].text, NumberLocale().decimalSeparator, shown));
  const double truth = BurgersProfile(0, 5, 1, 1e-10, 1e-4, -1e-5, 1e-3);
  ASSERT_GT(truth, 0.01);
  EXPECT_LT(std::fabs(shown - truth) / truth, kTolerance) << shown << " " << truth;
}

TEST_F(DeveloperToolsTest, NumDerWritesItsLinesAndKeepsTheDocumentsResults) {
  TZWData d;
  d.Reset();
  d.AddBGE(BgeConstituent("Acetic acid", 1, 0, {42.4}, {4.756}, 20));
  d.AddBGE(BgeConstituent("Sodium", 0, 1, {51.9}, {16}, 10));
  Load(d);
  form->ActionCalculateExecute();
  ASSERT_TRUE(ZWGlobal.ResultsValid);
  const TZWData before = ZWData;
  form->Button1->click();
  EXPECT_TRUE(messages.boxes.empty());
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 9u);
  // "[i] = " and "vm: " hold two rows each: 1 + 2 (3 + 2) + 2 lines.
  EXPECT_EQ(lines[lines.size() - 9], "Numerical Deriv. of EV of M");
  EXPECT_EQ(lines[lines.size() - 2].rfind("vm: ", 0), 0u);
  EXPECT_EQ(ZWData.pH, before.pH);
  EXPECT_EQ(ZWData.eigenmobilities, before.eigenmobilities);
  EXPECT_TRUE(ZWGlobal.ResultsValid);

  // With an analyte nothing is written.
  Load(AcetateDocument());
  form->ActionCalculateExecute();
  memo->bnClearClick();
  form->Button1->click();
  EXPECT_TRUE(memo->meOut->toPlainText().isEmpty());
}

TEST_F(DeveloperToolsTest, ScanEndsEarlyWithoutTwoUnivalentAmpholytes) {
  TZWData one;
  one.Reset();
  one.AddBGE(BgeConstituent("A1", 1, 1, {30, 30}, {4, 2}, 10));
  TZWData phosphate = one;
  phosphate.AddBGE(BgeConstituent("Phosphate", 2, 0, {61.5, 35.1}, {7.21, 2.16}, 10));
  for (const TZWData& d : {one, phosphate}) {
    Load(d);
    memo->bnClearClick();
    form->Button2->click();
    EXPECT_EQ(Lines(), std::vector<std::string>{"Scan: assumes two univalent ampholytes as BGE"});
    EXPECT_FALSE(memo->bnStop->isHidden());
  }
}

// STOP at the first pause: the parameter lines, then "Calculation stopped."; a click on Scan
// during the pause does nothing; the next scan runs to its totals.
TEST_F(DeveloperToolsTest, ScanWritesItsParametersAndStopsOnStop) {
  LoadAmpholytes();
  memo->cbAlwaysClear->setChecked(false);
  memo->bnClearClick();
  AtPause(1, [this] {
    form->Button2->click();
    memo->bnStop->click();
  });
  form->Button2->click();
  std::vector<std::string> expected = kParameterLines;
  expected.push_back("Calculation stopped.");
  EXPECT_EQ(Lines(), expected);
  EXPECT_FALSE(form->stopRequested);
  EXPECT_TRUE(memo->isVisible());

  memo->bnClearClick();
  form->RunStabilityScan(ShortGrid());
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  // The short grid's maximum is 13^4 combinations of the pKa values.
  EXPECT_EQ(lines[lines.size() - 2], "Total calculations = 1471 (" +
                                         FloatToStr(1471 * 100.0 / 28561) + " %)");
  EXPECT_EQ(lines.back().rfind("Max complex = ", 0), 0u);
}

// Hits: the column titles once before the first result line, twelve cells per line, one red
// bubble at (pH, imaginary part) per hit; bubbles of earlier scans stay.
TEST_F(DeveloperToolsTest, ScanHitsAreLinesAndBubbles) {
  LoadAmpholytes();
  memo->cbAlwaysClear->setChecked(false);
  memo->bnClearClick();
  form->RunStabilityScan(ShortGrid());
  const std::vector<std::string> lines = Lines();
  std::size_t title = 0, results = 0;
  std::vector<std::string> hitLines;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] == kTitle) {
      ++title;
      EXPECT_EQ(results, 0u);
    } else if (std::count(lines[k].begin(), lines[k].end(), '\t') == 11 && title == 1) {
      hitLines.push_back(lines[k]);
      ++results;
    }
  }
  EXPECT_EQ(title, 1u);
  ASSERT_GT(results, 0u);
  const int bubbles = memo->Chart->PointCount(memo->sr_graph);
  EXPECT_EQ(bubbles, static_cast<int>(results));

  // The first hit: the grid's values (c 10, u 23 and 25), its pH and imaginary part as its
  // bubble shows them.
  QStringList cells = QString::fromStdString(hitLines[0]).split('\t');
  ASSERT_EQ(cells.size(), 12);
  EXPECT_EQ(cells[0], "10");
  EXPECT_EQ(cells[2], "23");
  EXPECT_EQ(cells[3], "23");
  EXPECT_EQ(cells[4], "25");
  bool found = false;
  for (int i = 0; i < bubbles && !found; ++i)
    found = RoundDToStr(memo->Chart->PointX(memo->sr_graph, i), 5) == cells[10].toStdString() &&
            RoundDToStr(memo->Chart->PointY(memo->sr_graph, i), 5) == cells[11].toStdString();
  EXPECT_TRUE(found);
  const std::string maxLine = lines.back();
  EXPECT_EQ(maxLine.rfind("Max complex = ", 0), 0u);

  form->RunStabilityScan(ShortGrid());
  EXPECT_EQ(memo->Chart->PointCount(memo->sr_graph), 2 * bubbles);
}

// During a pause the user removes a BGE constituent and calculates: the scan goes on with its
// copy and its own results and ends with the same totals.
TEST_F(DeveloperToolsTest, ScanSurvivesADocumentChangedDuringAPause) {
  LoadAmpholytes();
  memo->cbAlwaysClear->setChecked(false);
  memo->bnClearClick();
  form->RunStabilityScan(ShortGrid());
  const std::vector<std::string> undisturbed = Lines();

  memo->bnClearClick();
  AtPause(3, [this] {
    ZWData.RemoveBGE(0);
    form->ShowDocument(false);
    form->ActionCalculateExecute();
  });
  form->RunStabilityScan(ShortGrid());
  EXPECT_EQ(ZWData.bge.Count(), 1);
  const std::vector<std::string> disturbed = Lines();
  ASSERT_GE(disturbed.size(), 2u);
  EXPECT_EQ(disturbed[disturbed.size() - 2], undisturbed[undisturbed.size() - 2]);
  EXPECT_EQ(disturbed.back(), undisturbed.back());
}

// An exception inside the scan (the evaluator's tables rebuilt for another document during a
// pause) reaches the exception display; the guard and the scan's own results are released, so
// the next scan runs and the engine writes the main window's results again.
TEST_F(DeveloperToolsTest, AnExceptionInTheScanLeavesTheToolReady) {
  auto* graph = new TfmGraph(form.get());
  fmGraph = graph;
  LoadAmpholytes();
  TCalcSettings* installed = &CalcSettings();
  AtPause(2, [] {
    TZWData other = ZWData;
    other.RemoveBGE(0);
    fmGraph->tables.BuildSpeciesTables(other);
  });
  form->Button2->click();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_NE(messages.boxes[0].text.find("EvaluateComposition"), std::string::npos);
  EXPECT_EQ(&CalcSettings(), installed);
  memo->bnClearClick();
  form->RunStabilityScan(ShortGrid());
  fmGraph = nullptr;
  EXPECT_EQ(Lines().back().rfind("Max complex = ", 0), 0u);
}
