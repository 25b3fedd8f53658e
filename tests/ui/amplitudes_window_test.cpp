// The amplitudes and shapes window: its grids, Process against the engine's zone amplitudes,
// the edits' clamps, the report lines, the trace and its commands, the settings the engine
// reads from it, and processing refused for results that do not belong to the document.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/amplitude_trace.h"
#include "analysis/zone_amplitudes.h"
#include "engine/calculate_document.h"
#include "numerics/format.h"
#include "numerics/work.h"
#include "ui/analysis/amplitudes_window.h"
#include "ui/chart_widget.h"
#include "ui/main/main_chart.h"
#include "ui/main/report_window.h"
#include "ui_fixtures.h"

namespace {

using TAxis = TChartWidget::TAxis;

class AmpWindowTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    amp = new TfmAmp(form.get());  // children of the main window, destroyed with it
    fmAmp = amp;
    memo = new TfmMemo(form.get());
    fmMemo = memo;
    StartBlank();
  }
  void TearDown() override {
    fmAmp = nullptr;
    fmMemo = nullptr;
    TMainWindowTest::TearDown();
  }

  // Loads and calculates `d` as Calculate! does, then activates the window.
  void Calculated(const TZWData& d) {
    Load(d);
    form->ActionCalculate->trigger();
    ASSERT_TRUE(ZWGlobal.ResultsValid) << (messages.boxes.empty() ? "" : BoxTexts().front());
    amp->FormActivate();
  }
  QString Cell(QTableWidget* grid, int column, int row) const {
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? item->text() : QString();
  }
  void TypeSample(const std::vector<QString>& texts) {
    for (std::size_t a = 0; a < texts.size(); ++a)
      amp->sgConc->item(static_cast<int>(a) + 1, 2)->setText(texts[a]);
  }
  std::vector<std::string> ReportLines() const {
    std::vector<std::string> lines;
    for (const QString& line : memo->meOut->toPlainText().split('\n'))
      lines.push_back(line.toStdString());
    return lines;
  }
  QString Rounded(double value) const {
    return QString::fromStdString(FloatToStr(RoundDAbove(value, amp->digits, 1e-12)));
  }
  // The sample of the acetate document: the BGE changed a little, both analytes added.
  void ProcessAcetate(int resolution = 200) {
    Calculated(AcetateDocument());
    amp->resolution = resolution;
    TypeSample({"20.5", "9,8", "0.3", "0.1"});
    amp->bbnProcessClick();
  }

  // A trivalent acid with sodium and one analyte; `sodium` mM of sodium for 10 mM of the acid
  // (30: solvable).
  static TZWData TrivalentAcid(double acid = 10, double sodium = 30) {
    TZWData d;
    d.Reset();
    d.AddBGE(BgeConstituent("A", 3, 0, {60.0, 50.0, 40.0}, {-3.0, -4.0, -5.0}, acid));
    d.AddBGE(BgeConstituent("Na", 0, 1, {51.9}, {14.0}, sodium));
    d.SetCounts(2, 1);
    d.analytes[0] = Make<TConstituentA>("Potassium", 0, 1, {76.2}, {16});
    d.analytes[0].SetBGECount(2);
    return d;
  }
  // Valid inputs without an equilibrium, with `analytes` analytes.
  static TZWData Unsolvable(int analytes) {
    TZWData d = TrivalentAcid(10000, 30000);
    d.SetCounts(2, analytes);
    for (int i = 0; i < analytes; ++i) {
      d.analytes[i] = Make<TConstituentA>("K" + std::to_string(i), 0, 1, {76.2}, {16});
      d.analytes[i].SetBGECount(2);
    }
    return d;
  }

  TfmAmp* amp = nullptr;
  TfmMemo* memo = nullptr;
};

}  // namespace

TEST_F(AmpWindowTest, ConstructorAndDefaults) {
  EXPECT_EQ(amp->windowTitle(), "Amplitudes and Shapes");
  EXPECT_EQ(form->sampleCount, 0);
  EXPECT_EQ(amp->digits, 5);
  EXPECT_EQ(amp->plugLength, 0.001);
  EXPECT_EQ(amp->resolution, 50000);
  EXPECT_EQ(amp->zeroThreshold, 1e-12);
  EXPECT_TRUE(amp->cbUseR->isChecked());
  EXPECT_TRUE(amp->cbUseR->isHidden());
  EXPECT_FALSE(amp->cbRelative->isChecked());
  EXPECT_EQ(amp->bbnProcess->text(), "Process !");
  EXPECT_EQ(Cell(amp->sgConc, 0, 0), "Name");
  EXPECT_EQ(Cell(amp->sgConc, 1, 0), "c(BGE) (mM)");
  EXPECT_EQ(Cell(amp->sgConc, 2, 0), "c(Sample) (mM)");
  EXPECT_EQ(Cell(amp->sgAmp, 0, 0), "Name");
}

TEST_F(AmpWindowTest, OneBgeConstituentAndOneAnalyteGiveTheGridSizes) {
  TZWData d = AcetateDocument();
  d.RemoveBGE(1);
  d.RemoveAnalyte(1);
  Calculated(d);
  EXPECT_EQ(amp->constituentCount, 2);
  EXPECT_EQ(amp->sgConc->rowCount(), 3);
  EXPECT_EQ(amp->sgConc->columnCount(), 3);
  EXPECT_EQ(amp->sgAmp->columnCount(), 3);
  EXPECT_EQ(amp->sgAmp->rowCount(), 8);
  EXPECT_EQ(amp->sgAmpPrint->rowCount(), 6);
  EXPECT_EQ(amp->sgAmpPrint->columnCount(), 3);
  const QString labels[] = {"Acetic acid",       "Potassium", "Conductivity Response (S/m)",
                            "pH Response",       "Zone Type", "Eigenmobility (1e-9 m2/V/s)",
                            "uEMD (1e-9 m2/V/s)"};
  for (int row = 1; row <= 7; ++row) EXPECT_EQ(Cell(amp->sgAmp, 0, row), labels[row - 1]);
  EXPECT_EQ(Cell(amp->sgAmp, 1, 0), "Response 1 (mM)");
  EXPECT_EQ(Cell(amp->sgAmp, 2, 0), "Response 2 (mM)");
  EXPECT_EQ(Cell(amp->sgConc, 0, 2), "Potassium");
  EXPECT_EQ(Cell(amp->sgConc, 1, 1), "20");
  EXPECT_EQ(Cell(amp->sgConc, 1, 2), "0");
  // The grids show every cell: nothing to scroll inside them; stacked 24 pixels apart.
  EXPECT_EQ(amp->sgAmp->y(), amp->sgConc->y() + amp->sgConc->height() + 24);
  EXPECT_EQ(amp->sgAmpPrint->y(), amp->sgAmp->y() + amp->sgAmp->height() + 24);
  // Activation writes the zone types, eigenmobilities and projectors of the results.
  const TCalcResults& r = form->results;
  for (int q = 1; q <= 2; ++q) {
    EXPECT_EQ(Cell(amp->sgAmp, q, 5), r.zoneIsSystem[q] ? "SYSTEM" : "ANALYTE");
    EXPECT_EQ(Cell(amp->sgAmp, q, 6), Rounded(r.zoneMobilities[q]));
    EXPECT_EQ(Cell(amp->sgAmpPrint, 0, 3 * (q - 1)), "P(" + QString::number(q) + ")");
    EXPECT_EQ(Cell(amp->sgAmpPrint, 1, 3 * (q - 1)), "Eigenmobility =");
    for (int j = 1; j <= 2; ++j)
      for (int i = 1; i <= 2; ++i)
        EXPECT_EQ(Cell(amp->sgAmpPrint, i - 1, 3 * (q - 1) + j),
                  Rounded(r.zoneProjectors[q][j][i]));
  }
  EXPECT_TRUE(amp->AmpChart->isHidden());
}

// The grid shows the engine's amplitudes and responses of the typed sample, rounded.
TEST_F(AmpWindowTest, ProcessShowsTheZoneAmplitudesAndResponses) {
  ProcessAcetate();
  const int n = 4;
  EXPECT_EQ(amp->bbnProcess->text(), "Process !");
  ASSERT_EQ(form->sampleCount, n);
  EXPECT_EQ(form->sampleConc, (std::vector<double>{0, 20.5, 9.8, 0.3, 0.1}));
  EXPECT_EQ(Cell(amp->sgConc, 2, 2), "9.8");
  const std::vector<std::string> lines = ReportLines();  // before the test's own calculations

  // The same computation without the window, on the results as the window found them: the
  // document's own verbose calculation, repeated here.
  TZWData d = ZWData;
  ASSERT_EQ(CalculateDocument(d, true), 1);
  TZoneAmplitudes z = ComputeZoneAmplitudes(d, form->results, {0, 20.5, 9.8, 0.3, 0.1});
  ComputePHResponses(AmplitudeWorkingCopy(d), z);
  for (int q = 1; q <= n; ++q) {
    for (int a = 1; a <= n; ++a) EXPECT_EQ(Cell(amp->sgAmp, q, a), Rounded(z.amplitudes[a][q]));
    EXPECT_EQ(Cell(amp->sgAmp, q, n + 1), Rounded(z.Kap[q][1]));
    EXPECT_EQ(Cell(amp->sgAmp, q, n + 2), Rounded(z.pHResponses[q]));
    EXPECT_EQ(Cell(amp->sgAmp, q, n + 5), Rounded(z.Uc[q][1]));
  }
  // The zone columns add up to dc (the projectors sum to the identity), to the digits shown.
  for (int a = 1; a <= n; ++a) {
    double sum = 0;
    for (int q = 1; q <= n; ++q) sum += Cell(amp->sgAmp, q, a).toDouble();
    EXPECT_LT(std::fabs(sum - z.dc[a][1]), 4 * 1e-5 * 20.5) << a;
  }
  ASSERT_GE(lines.size(), 4u);
  const std::vector<std::string> tail(lines.end() - 4, lines.end());
  EXPECT_EQ(tail, AmplitudeReportLines(z));
}

TEST_F(AmpWindowTest, RelativeConductivityResponse) {
  Calculated(AcetateDocument());
  amp->resolution = 20;
  amp->cbRelative->setChecked(true);
  TypeSample({"20.5", "10", "0", "0"});
  amp->bbnProcessClick();
  EXPECT_EQ(Cell(amp->sgAmp, 0, 5), "Conductivity Response (%)");
  const std::vector<std::string> lines = ReportLines();
  TZWData d = ZWData;
  ASSERT_EQ(CalculateDocument(d, true), 1);
  const TZoneAmplitudes z = ComputeZoneAmplitudes(d, form->results, {0, 20.5, 10, 0, 0});
  for (int q = 1; q <= 4; ++q)
    EXPECT_EQ(Cell(amp->sgAmp, q, 5), Rounded(z.Kap[q][1] * (100 / ZWData.conductivity)));
  EXPECT_EQ(lines[lines.size() - 2], "Kap = " + z.Kap.ToString(6, 0, false));  // still S/m
  amp->cbRelative->setChecked(false);
  amp->bbnProcessClick();
  EXPECT_EQ(Cell(amp->sgAmp, 0, 5), "Conductivity Response (S/m)");
}

TEST_F(AmpWindowTest, SampleEqualToTheBgeGivesZerosAndAFlatTraceAtTheConductivity) {
  Calculated(AcetateDocument());
  amp->resolution = 100;
  TypeSample({"20", "10", "0", "abc"});
  amp->bbnProcessClick();
  EXPECT_EQ(Cell(amp->sgConc, 2, 4), "0");
  for (int q = 1; q <= 4; ++q) {
    for (int a = 1; a <= 4; ++a) EXPECT_EQ(Cell(amp->sgAmp, q, a), "0");
    EXPECT_EQ(Cell(amp->sgAmp, q, 5), "0");
    EXPECT_EQ(Cell(amp->sgAmp, q, 9), "0");
  }
  ASSERT_EQ(amp->AmpChart->PointCount(amp->sr_line), 101);
  for (int i = 0; i < 101; ++i)
    ASSERT_EQ(amp->AmpChart->PointY(amp->sr_line, i), ZWData.conductivity);
  EXPECT_EQ(amp->baseline, ZWData.conductivity);
}

TEST_F(AmpWindowTest, NegativeAndNonNumericSampleTexts) {
  Calculated(AcetateDocument());
  amp->resolution = 10;
  TypeSample({"-2", "abc", "", "0,25"});
  amp->bbnProcessClick();
  EXPECT_EQ(Cell(amp->sgConc, 2, 1), "2");
  EXPECT_EQ(Cell(amp->sgConc, 2, 2), "0");
  EXPECT_EQ(Cell(amp->sgConc, 2, 3), "0");
  EXPECT_EQ(Cell(amp->sgConc, 2, 4), "0.25");
  EXPECT_EQ(form->sampleConc, (std::vector<double>{0, 2, 0, 0, 0.25}));
}

// Closing and reopening shows the last sample again; a new document keeps the rows it shares.
TEST_F(AmpWindowTest, SampleConcentrationsSurviveReopening) {
  ProcessAcetate(10);
  amp->close();
  TypeSample({"1", "1", "1", "1"});
  amp->FormActivate();
  EXPECT_EQ(Cell(amp->sgConc, 2, 1), "20.5");
  EXPECT_EQ(Cell(amp->sgConc, 2, 4), "0.1");
  // The computed cells are cleared, the zone types written again.
  EXPECT_EQ(Cell(amp->sgAmp, 1, 1), "");
  EXPECT_EQ(Cell(amp->sgAmp, 1, 5), "");
  EXPECT_FALSE(Cell(amp->sgAmp, 1, 7).isEmpty());
}

TEST_F(AmpWindowTest, EditsClampAndKeepTheirSettings) {
  Calculated(AcetateDocument());
  struct TCase {
    QLineEdit* edit;
    QString typed;
    QString shown;
  };
  const TCase cases[] = {
      {amp->edDigits, "0", "1"},       {amp->edDigits, "25", "18"}, {amp->edDigits, "abc", "18"},
      {amp->edDigits, "7", "7"},       {amp->edGraphN, "3", "10"},  {amp->edGraphN, "x", "10"},
      {amp->edGraphN, "1234", "1234"}, {amp->edL, "-1", "0"},       {amp->edL, "2,5", "2.5"},
      {amp->edL, "abc", "2.5"},        {amp->edL, "2.5", "2.5"},
  };
  for (const TCase& c : cases) {
    c.edit->setText(c.typed);
    amp->editsKeyDown(c.edit, Qt::Key_Return);
    EXPECT_EQ(c.edit->text(), c.shown) << c.typed.toStdString();
  }
  EXPECT_EQ(amp->digits, 7);
  EXPECT_EQ(amp->resolution, 1234);
  EXPECT_EQ(amp->plugLength, 2.5 * 0.001);
  // Escape applies as well and shows every setting again.
  amp->edGraphN->setText("40");
  amp->edDigits->setText("typed");
  amp->editsKeyDown(amp->edGraphN, Qt::Key_Escape);
  EXPECT_EQ(amp->resolution, 40);
  EXPECT_EQ(amp->edDigits->text(), "7");
  EXPECT_FALSE(amp->editsKeyDown(amp->edL, Qt::Key_A));
}

// The engine reads the digits of the Delta text and "Use HVL-R" from this window.
TEST_F(AmpWindowTest, TheEngineReadsDigitsAndUseHvlRFromTheWindow) {
  EXPECT_EQ(CalcSettings().Digits(), 5);
  EXPECT_TRUE(CalcSettings().UseHvlR());
  Calculated(AcetateDocument());
  const std::vector<TXY> hvlR = ZWData.electropherogram.points;
  EXPECT_EQ(form->results.deltaText, "DELTA MATRIX\n(use diagonal elements)\n\n" +
                                         form->results.deltaMatrix.ToString(5, 0, true));
  amp->edDigits->setText("3");
  amp->editsKeyDown(amp->edDigits, Qt::Key_Return);
  amp->cbUseR->setChecked(false);
  EXPECT_EQ(CalcSettings().Digits(), 3);
  EXPECT_FALSE(CalcSettings().UseHvlR());
  ZWData.eofMode = TZWData::eofMobilityGiven;  // a new calculation
  form->ShowDocument(true);
  EXPECT_EQ(form->results.deltaText, "DELTA MATRIX\n(use diagonal elements)\n\n" +
                                         form->results.deltaMatrix.ToString(3, 0, true));
  EXPECT_NE(ZWData.electropherogram.points.size(), 0u);
  amp->bnDeltaClick();
  ASSERT_FALSE(messages.boxes.empty());
  EXPECT_EQ(messages.boxes.back().text, form->results.deltaText);
}

TEST_F(AmpWindowTest, MatrixMShowsTheSystemMatrixAndReportsItWithDelta) {
  Calculated(AcetateDocument());
  messages.boxes.clear();
  amp->bnMatrixClick();
  const std::string t = form->results.systemMatrix.ToString(5, 0, true);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, t);
  const QString expected = QString::fromStdString("matrix M\n\n" + t + "\n\nmatrices D, delta\n\n" +
                                                  form->results.deltaText + "\n");
  EXPECT_TRUE(memo->meOut->toPlainText().endsWith(expected));
}

// A failed calculation leaves results of another constituent count (or none): Process shows
// one warning and changes nothing; activation writes no zone cells from them.
TEST_F(AmpWindowTest, ProcessRefusesResultsThatDoNotBelongToTheDocument) {
  ProcessAcetate(10);
  const std::vector<double> kept = form->sampleConc;
  form->ActionSwitchCalcModeExecute();  // AUTOMATIC: the window opens after a failure too
  ZWData = Unsolvable(3);               // five constituents, no equilibrium
  ZWData.SetCounts(2, 3);
  form->ShowDocument(true);
  ASSERT_FALSE(ZWGlobal.ResultsValid);
  messages.boxes.clear();
  amp->FormActivate();
  EXPECT_EQ(Cell(amp->sgAmp, 1, 8), "");  // no zone types from the other results
  EXPECT_EQ(Cell(amp->sgAmpPrint, 0, 0), "");
  const std::size_t reportLines = ReportLines().size();
  for (int a = 1; a <= 5; ++a) amp->sgConc->item(a, 2)->setText("3");
  const auto grid = [&] {
    std::vector<std::string> cells;
    for (QTableWidget* g : {amp->sgConc, amp->sgAmp, amp->sgAmpPrint})
      for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) cells.push_back(Cell(g, c, r).toStdString());
    return cells;
  };
  std::vector<std::string> before = grid();
  amp->bbnProcessClick();
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"Please calculate the document first."});
  EXPECT_EQ(form->sampleConc, kept);
  EXPECT_EQ(form->sampleCount, 4);
  EXPECT_EQ(ReportLines().size(), reportLines);
  EXPECT_EQ(grid(), before);
  EXPECT_EQ(amp->AmpChart->PointCount(amp->sr_line), 11);  // the trace of the last processing
  // Results of the right count but not valid for this document are refused as well.
  ZWData = Unsolvable(2);
  form->ShowDocument(true);
  ASSERT_FALSE(ZWGlobal.ResultsValid);
  amp->FormActivate();
  before = grid();
  messages.boxes.clear();
  amp->bbnProcessClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please calculate the document first."});
  EXPECT_EQ(grid(), before);
}

TEST_F(AmpWindowTest, TraceFollowsTheMainChart) {
  Calculated(AcetateDocument());
  form->ChartMain->SetAxisRange(TAxis::Bottom, 2, 12);
  form->ComboBoxDisplay->setCurrentIndex(2);  // indirect UV against acetic acid
  amp->resolution = 10;
  TypeSample({"20.5", "9,8", "0.3", "0.1"});
  amp->bbnProcessClick();
  TChartWidget* chart = amp->AmpChart;
  ASSERT_EQ(chart->PointCount(amp->sr_line), 11);
  for (int k = 0; k <= 10; ++k)
    EXPECT_LT(std::fabs(chart->PointX(amp->sr_line, k) - (2 + k)), 1e-13);
  EXPECT_EQ(amp->baseline, 20);
  EXPECT_EQ(chart->AxisTitle(TAxis::Left), "Indirect (mM)");
  EXPECT_EQ(chart->AxisTitle(TAxis::Bottom), "Time (min)");
  EXPECT_EQ(chart->SeriesColor(amp->sr_line),
            form->ChartMain->SeriesColor(form->ChartMain->SeriesSignal()));
  // The undo zoom at the end of Process: the signal range with 5 % on each side.
  double ymin = chart->PointY(amp->sr_line, 0), ymax = ymin;
  for (int k = 1; k <= 10; ++k) {
    ymin = std::min(ymin, chart->PointY(amp->sr_line, k));
    ymax = std::max(ymax, chart->PointY(amp->sr_line, k));
  }
  EXPECT_EQ(chart->AxisMinimum(TAxis::Left), ymin - 0.05 * (ymax - ymin));
  EXPECT_EQ(chart->AxisMaximum(TAxis::Left), ymax + 0.05 * (ymax - ymin));
  EXPECT_TRUE(chart->AxisAutomatic(TAxis::Bottom));
  // A double click with the right button undoes a zoom, one with the left does not.
  const double low = chart->AxisMinimum(TAxis::Left), high = chart->AxisMaximum(TAxis::Left);
  chart->SetAxisRange(TAxis::Left, 0, 1);
  emit chart->doubleClicked(Qt::LeftButton);
  EXPECT_EQ(chart->AxisMaximum(TAxis::Left), 1);
  emit chart->doubleClicked(Qt::RightButton);
  EXPECT_EQ(chart->AxisMinimum(TAxis::Left), low);
  EXPECT_EQ(chart->AxisMaximum(TAxis::Left), high);
}

// Column 0 fits the widest name or label, but never more than 216 pixels.
TEST_F(AmpWindowTest, NameColumnWidthIsLimited) {
  TZWData d = AcetateDocument();
  d.analytes[1].SetName("A constituent with a very long name indeed");
  Calculated(d);
  ASSERT_GT(
      amp->sgAmp->fontMetrics().horizontalAdvance("A constituent with a very long name indeed"),
      200);
  EXPECT_EQ(amp->sgAmp->columnWidth(0), 216 + 1);  // a Qt column holds its grid line
  EXPECT_EQ(amp->sgConc->columnWidth(0), 216 + 1);
}

// The number columns follow Digits: at 18 (15 written) every header and number of the three
// grids is shown whole, typed into Digits before or after Process; at fewer digits they
// narrow again. A cell's text has a few pixels of margin on each side.
TEST_F(AmpWindowTest, NumberColumnsFitTheChosenDigits) {
  constexpr int kTextMargins = 6;
  auto expectCellsFit = [&](const char* when) {
    for (QTableWidget* grid : {amp->sgConc, amp->sgAmp, amp->sgAmpPrint}) {
      const QFontMetrics metrics(grid->font());
      for (int column = grid == amp->sgAmpPrint ? 0 : 1; column < grid->columnCount(); ++column)
        for (int row = 0; row < grid->rowCount(); ++row) {
          const QString text = Cell(grid, column, row);
          EXPECT_LE(metrics.horizontalAdvance(text) + kTextMargins, grid->columnWidth(column))
              << when << ", " << grid->objectName().toStdString() << ": " << text.toStdString();
        }
      int shown = 0;
      for (int column = 0; column < grid->columnCount(); ++column)
        shown += grid->columnWidth(column);
      EXPECT_LE(shown, grid->width()) << when;  // no column beyond the grid's edge
    }
  };
  ProcessAcetate();
  const int atFive = amp->sgAmp->columnWidth(1);
  amp->edDigits->setText("18");
  amp->editsKeyDown(amp->edDigits, Qt::Key_Return);
  ASSERT_EQ(amp->digits, 18);
  expectCellsFit("Digits 18 typed");
  amp->bbnProcessClick();
  ASSERT_TRUE(messages.boxes.empty()) << BoxTexts().front();
  int longest = 0;
  for (int row = 1; row < amp->sgAmp->rowCount(); ++row)
    longest = std::max<int>(longest, Cell(amp->sgAmp, 1, row).size());
  ASSERT_GE(longest, 16);  // 15 digits written
  expectCellsFit("processed at 18");
  EXPECT_GT(amp->sgAmp->columnWidth(1), atFive);
  amp->edDigits->setText("5");
  amp->editsKeyDown(amp->edDigits, Qt::Key_Return);
  EXPECT_EQ(amp->sgAmp->columnWidth(1), atFive);
  if (::testing::Test::HasFailure()) return;
  amp->resize(900, 573);
  amp->show();
  amp->edDigits->setText("18");
  amp->editsKeyDown(amp->edDigits, Qt::Key_Return);
  amp->bbnProcessClick();
  QApplication::processEvents();
  amp->grab().save(ZW_UI_SCREENSHOT_DIR "/amp_window_digits_18.png");
}

TEST_F(AmpWindowTest, PointClickAndCopyGraph) {
  Calculated(AcetateDocument());
  messages.boxes.clear();
  amp->CopytoClipboard1Click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error: No data to export."});
  QApplication::clipboard()->setText("before");
  amp->bnCopyToClipboardClick();
  EXPECT_EQ(QApplication::clipboard()->text(), "before");

  amp->resolution = 12;
  TypeSample({"20.5", "9,8", "0.3", "0.1"});
  amp->bbnProcessClick();
  amp->edGraphN->setText("500");  // a new resolution without processing again
  amp->editsKeyDown(amp->edGraphN, Qt::Key_Return);
  messages.boxes.clear();
  amp->bnCopyToClipboardClick();
  EXPECT_TRUE(messages.boxes.empty());
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  ASSERT_EQ(lines.size(), 13);
  for (int i = 0; i < 13; ++i) {
    const double x = amp->AmpChart->PointX(amp->sr_line, i),
                 y = amp->AmpChart->PointY(amp->sr_line, i);
    EXPECT_EQ(lines[i].toStdString(), FloatToStr(x) + "\t" + FloatToStr(y));
  }

  const double y = amp->AmpChart->PointY(amp->sr_line, 3);
  amp->sr_lineClick(amp->sr_line, 3);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Value: " + FloatToStr(y) + "\nFrom baseline: " +
                                        FloatToStr(y - ZWData.conductivity) + "\nDatapoint: 3");
}

TEST_F(AmpWindowTest, ShowHideGraphAndSampleClick) {
  Calculated(AcetateDocument());
  amp->show();
  EXPECT_FALSE(amp->AmpChart->isVisible());
  amp->bnShowGraph->click();
  EXPECT_TRUE(amp->AmpChart->isVisible());
  EXPECT_EQ(amp->AmpChart->geometry(), amp->scbAmp->geometry());
  amp->bnShowGraph->click();
  EXPECT_FALSE(amp->AmpChart->isVisible());
  amp->sgConcClick(3);
  EXPECT_EQ(amp->sgConc->currentColumn(), 2);
  EXPECT_EQ(amp->sgConc->currentRow(), 3);
  amp->sgConcClick(9);
  EXPECT_EQ(amp->sgConc->currentRow(), 4);
  amp->resize(800, 600);
  EXPECT_EQ(amp->bbnOK->x(), (800 - amp->bbnOK->width()) / 2);
  amp->close();
}

// Escape (reject) arriving while Process runs does not close the window.
TEST_F(AmpWindowTest, EscapeDuringProcessDoesNotClose) {
  Calculated(AcetateDocument());
  amp->resolution = 10;
  amp->show();
  bool sawProcessing = false;
  QTimer::singleShot(0, amp, [&] {
    sawProcessing = amp->Processing();
    amp->reject();
    amp->close();
  });
  amp->bbnProcessClick();
  EXPECT_TRUE(sawProcessing);
  EXPECT_TRUE(amp->isVisible());
  EXPECT_FALSE(amp->Processing());
  amp->reject();
  EXPECT_FALSE(amp->isVisible());
}

// A Resolution whose trace exceeds the memory is refused with a message before anything
// changes; otherwise a long trace lets the window run, and Escape stops it with the points so
// far, the window open and usable.
TEST_F(AmpWindowTest, AHugeResolutionIsRefusedAndALongTraceStopsOnEscape) {
  ProcessAcetate(200);
  ASSERT_TRUE(messages.boxes.empty());
  const QString amplitude = Cell(amp->sgAmp, 1, 1);
  ASSERT_EQ(amp->AmpChart->PointCount(amp->sr_line), 201);
  amp->traceMemoryLimit = 1e9;
  amp->edGraphN->setText("1000000000");
  amp->edGraphNExit();
  ASSERT_EQ(amp->resolution, 1000000000);
  TypeSample({"30", "15", "1", "1"});
  amp->bbnProcess->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            "Not enough memory for a trace of 1000000001 points: lower the "
                            "Resolution."});
  EXPECT_EQ(Cell(amp->sgAmp, 1, 1), amplitude);
  EXPECT_EQ(amp->AmpChart->PointCount(amp->sr_line), 201);
  EXPECT_FALSE(amp->Processing());

  messages.boxes.clear();
  amp->show();
  amp->resolution = 5000000;
  // Delivered while the grids are written: the trace stops at its first block.
  QApplication::postEvent(amp, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  amp->bbnProcess->click();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_TRUE(amp->isVisible());
  EXPECT_FALSE(amp->Processing());
  EXPECT_EQ(amp->bbnProcess->text(), "Process !");
  EXPECT_EQ(amp->AmpChart->PointCount(amp->sr_line), kAmplitudeTraceBlock);

  amp->resolution = 200;
  amp->bbnProcess->click();
  EXPECT_EQ(amp->AmpChart->PointCount(amp->sr_line), 201);
  amp->reject();
  EXPECT_FALSE(amp->isVisible());
}

// An error of a recalculated copy ends processing through the exception display; the
// amplitudes written before stay and the window is usable again.
TEST_F(AmpWindowTest, AnErrorOfARecalculationLeavesTheWindowUsable) {
  Calculated(TrivalentAcid());
  amp->resolution = 10;
  TypeSample({"10000", "30000", "0"});  // a zone's copy has no equilibrium
  amp->bbnProcess->click();  // through the window's own connection and its exception display
  ASSERT_FALSE(messages.boxes.empty());
  EXPECT_FALSE(amp->Processing());
  EXPECT_EQ(amp->bbnProcess->text(), "Process !");
  EXPECT_FALSE(Cell(amp->sgAmp, 1, 1).isEmpty());
  EXPECT_EQ(Cell(amp->sgAmp, 1, 8), "");  // uEMD: written after the pH responses
  messages.boxes.clear();
  TypeSample({"10.5", "30", "0"});
  amp->bbnProcess->click();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_FALSE(Cell(amp->sgAmp, 1, 8).isEmpty());
}

// Every example, calculated as Calculate! does, then processed with its BGE raised by 5 % and
// each analyte at 0.5 mM over the main chart's range; screenshots of the first.
TEST_F(AmpWindowTest, ProcessesTheExamplesWithScreenshots) {
  SetDatabasePath(ZW_PROGRAM_DIR "/Zonewright.dbc");
  for (const char* name : {"acetate-buffer", "phosphate-anions", "imidazole-indirect-uv"}) {
    SCOPED_TRACE(name);
    messages.boxes.clear();
    form->ActionOpenAccept(QString(ZW_SOURCE_DIR "/examples/") + name + ".zwd");
    form->ActionCalculate->trigger();
    ASSERT_TRUE(ZWGlobal.ResultsValid) << (messages.boxes.empty() ? "" : BoxTexts().front());
    const bool screenshots = std::string(name) == "acetate-buffer";
    if (screenshots) form->ChartMain->SetAxisRange(TAxis::Bottom, 0, 15);
    amp->show();
    const int n = amp->constituentCount;
    ASSERT_EQ(n, ZWData.bge.Count() + ZWData.analytes.Count());
    for (int a = 1; a <= n; ++a) {
      const double c = a <= ZWData.bge.Count() ? ZWData.bge[a - 1].c * 1.05 : 0.5;
      amp->sgConc->item(a, 2)->setText(QString::number(c));
    }
    amp->edGraphN->setText("20000");
    amp->editsKeyDown(amp->edGraphN, Qt::Key_Return);
    amp->bbnProcessClick();
    EXPECT_TRUE(messages.boxes.empty()) << BoxTexts().front();
    ASSERT_EQ(amp->AmpChart->PointCount(amp->sr_line), 20001);
    EXPECT_EQ(amp->baseline, ZWData.displaySignal == 0   ? ZWData.conductivity
                             : ZWData.displaySignal == 1 ? 0.0
                                                         : ZWData.bge[ZWData.displaySignal - 2].c);
    for (int q = 1; q <= n; ++q) EXPECT_FALSE(Cell(amp->sgAmp, q, n + 2).isEmpty()) << q;
    if (screenshots) {
      QApplication::processEvents();
      amp->grab().save(ZW_UI_SCREENSHOT_DIR "/amp_window_grids.png");
      amp->bnShowGraphClick();
      QApplication::processEvents();
      amp->grab().save(ZW_UI_SCREENSHOT_DIR "/amp_window_trace.png");
    }
    amp->close();
  }
}
