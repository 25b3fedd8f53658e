// The parameter-scan window on the offscreen platform, opened through the main window's Graph
// command: its lists, 1D and 2D scans with the plot and the complex-interval report, stops by
// Process and Escape, refusals that keep the results, the keyboard's cb2D, exceptions during a
// scan, the CSV export and screenshots.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/parameter_scan.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/chart_widget.h"
#include "ui/main/report_window.h"
#include "ui_fixtures.h"

namespace {

// Weak acid, weak base and counter-ion.
TZWData ThreeConstituents() {
  TZWData d;
  d.Reset();
  d.AddBGE(BgeConstituent("MES", 1, 0, {28.0}, {6.095}, 20));
  d.AddBGE(BgeConstituent("Tris", 0, 1, {29.5}, {8.076}, 10));
  d.AddBGE(BgeConstituent("Sodium", 0, 1, {51.9}, {14}, 5));
  d.SetCounts(3, 0);
  return d;
}

// Two ampholytes with a complex interval at about 63..71 mM of the first.
TZWData TwoAmpholytes() {
  TZWData d;
  d.Reset();
  d.AddBGE(BgeConstituent("AmphoA", 1, 1, {20.0, 25.0}, {6.0, 2.5}, 10));
  d.AddBGE(BgeConstituent("AmphoB", 1, 1, {28.0, 31.0}, {7.0, 5.0}, 20));
  d.SetCounts(2, 0);
  return d;
}

std::vector<std::string> FolderFiles(const std::filesystem::path& folder) {
  std::vector<std::string> texts;
  std::vector<std::filesystem::path> paths;
  for (const auto& e : std::filesystem::directory_iterator(folder)) paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    texts.push_back(p.filename().string() + ":" +
                    std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return texts;
}

class GraphWindowTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    gf = new TfmGraph(form.get());  // a child of the main window, destroyed with it
    fmGraph = gf;
    StartBlank();
    dialogs.onExecute = [](QDialog& dialog) { dialog.show(); };
  }
  void TearDown() override {
    fmGraph = nullptr;
    TMainWindowTest::TearDown();
  }
  // The document as the current one, the window opened by the Graph command.
  void Open(const TZWData& d) {
    ZWData = d;
    gf->hide();
    form->Graph1Click();
    QApplication::processEvents();
    messages.boxes.clear();
  }
  void Range(const char* from, const char* to, const char* steps) {
    gf->edFrom->setText(from);
    gf->edTo->setText(to);
    gf->edSteps->setText(steps);
  }
  void Range2(const char* from, const char* to, const char* steps) {
    gf->edFrom2->setText(from);
    gf->edTo2->setText(to);
    gf->edSteps2->setText(steps);
  }
  void Process() { gf->Process1->trigger(); }
  int Plotted() const { return gf->Graph->PointCount(gf->sr_plot); }
  int Dots() const { return gf->Graph->PointCount(gf->sr_dot); }
  // The XY export into `name` (a folder of the temporary folder); the files' names and texts.
  std::vector<std::string> ExportXY(const std::string& name) {
    dialogs.savePaths.push_back(QPath(name + ".csv"));
    gf->ExportToCSV1->trigger();
    return FolderFiles(Path(name));
  }
  std::string LastBox() const { return messages.boxes.empty() ? "" : messages.boxes.back().text; }

  TfmGraph* gf = nullptr;
};

TEST_F(GraphWindowTest, OpensThroughTheGraphCommandWithItsLists) {
  Open(ThreeConstituents());
  EXPECT_EQ(dialogs.executed, std::vector<std::string>{"fmGraph"});
  EXPECT_TRUE(gf->isVisible());
  EXPECT_FALSE(gf->openOnActivate);
  const QStringList variables{"pH", "Ionic Strength", "Conductivity", "MES", "Tris", "Sodium"};
  for (QComboBox* box : {gf->cbVar, gf->cbVar2}) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    EXPECT_EQ(items, variables);
  }
  EXPECT_EQ(gf->cbVar->currentIndex(), 3);
  EXPECT_EQ(gf->cbVar2->currentIndex(), 5);
  ASSERT_EQ(gf->cbGraph->count(), 11);
  EXPECT_EQ(gf->cbGraph->itemText(3), "BC");
  EXPECT_EQ(gf->cbGraph->currentIndex(), 3);
  EXPECT_EQ(gf->cbGraph->itemText(9), "All Real EigenValues");
  gf->cbBC->click();
  EXPECT_EQ(gf->cbGraph->itemText(3), "Re EV 1");
  EXPECT_FALSE(gf->cbGraph->isEnabled());
  // Edits: both separators, a text that is no number keeps the value.
  struct TEdit {
    const char* text;
    const char* shown;
  };
  for (const TEdit& e : {TEdit{"12,5", "12.5"}, TEdit{"12.5", "12.5"}, TEdit{"abc", "12.5"}}) {
    gf->edFrom->setText(e.text);
    QTest::keyClick(gf->edFrom, Qt::Key_Return);
    EXPECT_EQ(gf->edFrom->text(), e.shown) << e.text;
  }
  ZWData.bge[1].c = 20;
  gf->cbVar->setCurrentIndex(4);
  gf->SetRangeAround1->trigger();
  EXPECT_EQ(gf->edFrom->text(), "17");
  EXPECT_EQ(gf->edTo->text(), "23");
}

// Without a BGE constituent the window starts with the graph-file Open; when that leaves none,
// it closes at once without its closing question.
TEST_F(GraphWindowTest, WithoutBGEConstituentsTheWindowOpensAGraphFileOrCloses) {
  ZWData = TZWData();
  ZWData.Reset();
  form->Graph1Click();
  QApplication::processEvents();
  EXPECT_FALSE(gf->isVisible());
  EXPECT_FALSE(gf->openOnActivate);
  EXPECT_FALSE(gf->closeConfirmed);
  for (const std::string& text : BoxTexts())
    EXPECT_NE(text, "Close Graph Window (Delete Actual Data)?");
}

TEST_F(GraphWindowTest, OneDimensionalScanPlotsAndReportsTheComplexInterval) {
  Open(TwoAmpholytes());
  gf->cbBC->setChecked(false);
  Range("0.1", "100", "80");
  Process();
  EXPECT_TRUE(messages.boxes.empty()) << LastBox();
  ASSERT_TRUE(gf->results.dataReady);
  EXPECT_TRUE(gf->cbGraph->isEnabled());
  EXPECT_FALSE(gf->plProcessing->isVisible());
  EXPECT_EQ(gf->Process1->text(), "CALCULATE!");
  EXPECT_EQ(gf->llIm->text().left(20), "Complex Interval = [");
  EXPECT_GT(gf->results.intervalEnd, gf->results.intervalStart);
  // Every single quantity: 80 points on the line and as dots; all real parts: N dots a point.
  for (int item : {0, 1, 2, 3, 4, 5, 6}) {
    gf->cbGraph->setCurrentIndex(item);
    EXPECT_EQ(Plotted(), 80) << item;
    EXPECT_EQ(gf->Graph->AxisTitle(TChartWidget::TAxis::Left), gf->cbGraph->itemText(item));
    EXPECT_EQ(gf->Graph->AxisTitle(TChartWidget::TAxis::Bottom), "c(AmphoA) (mM)");
  }
  gf->cbGraph->setCurrentIndex(7);
  EXPECT_EQ(Plotted(), 0);
  EXPECT_EQ(Dots(), 160);
  gf->cbGraph->setCurrentIndex(5);  // Im EV 1
  EXPECT_EQ(gf->Graph->PointX(gf->sr_plot, 79), 100);
  EXPECT_TRUE(gf->grab().save(ZW_UI_SCREENSHOT_DIR "/graph_window_1d.png"));
  // The range commands read what the scan found.
  gf->SetImRange->trigger();
  EXPECT_EQ(gf->results.editFrom, gf->results.intervalStart);
  EXPECT_EQ(gf->results.editTo, gf->results.intervalEnd);
  // A click on a point, then Insert in To.
  gf->GraphClickSeries(gf->sr_plot, 10);
  EXPECT_EQ(LastBox().rfind("Value = ", 0), 0u);
  QTest::keyClick(gf->edTo, Qt::Key_Insert);
  EXPECT_EQ(gf->results.editTo, gf->results.results1D[4][11]);
}

TEST_F(GraphWindowTest, TwoDimensionalScanShowsItsLayers) {
  Open(TwoAmpholytes());
  gf->cb2D->setChecked(true);
  Range("40", "90", "30");
  Range2("10", "30", "3");
  Process();
  EXPECT_TRUE(messages.boxes.empty()) << LastBox();
  ASSERT_TRUE(gf->results.dataReady);
  ASSERT_EQ(gf->cbGraph2->count(), 3);
  EXPECT_EQ(gf->cbGraph2->itemText(0), "1, c = 10");
  EXPECT_EQ(gf->cbGraph2->itemText(2), "3, c = 30");
  EXPECT_TRUE(gf->cbGraph2->isEnabled());
  // "BC (last comp HCl)" is checked, but a 2D scan holds the first real part.
  EXPECT_TRUE(gf->cbBC->isChecked());
  EXPECT_EQ(gf->cbGraph->itemText(3), "Re EV 1");
  gf->cbGraph2->setCurrentIndex(2);
  EXPECT_EQ(gf->results.results1D, gf->results.results2D[3]);
  gf->cbGraph->setCurrentIndex(5);
  EXPECT_EQ(Plotted(), 30);
  EXPECT_EQ(gf->llIm->text(), "No Imaginary Part Found.");
  // The layer at 20 mM of AmphoB has the complex interval.
  gf->cbGraph2->setCurrentIndex(1);
  EXPECT_EQ(gf->results.results1D, gf->results.results2D[2]);
  EXPECT_EQ(gf->llIm->text().left(20), "Complex Interval = [");
  EXPECT_EQ(gf->Graph->AxisTitle(TChartWidget::TAxis::Bottom), "c(AmphoA) (mM)");
  EXPECT_TRUE(gf->grab().save(ZW_UI_SCREENSHOT_DIR "/graph_window_2d.png"));
  gf->cbGraph2->setCurrentIndex(2);
  gf->GraphClickSeries(gf->sr_plot, 3);
  EXPECT_EQ(LastBox().find("BC = "), std::string::npos);
  gf->ActualRange1->trigger();
  EXPECT_EQ(gf->results.editFrom2, 30);
  EXPECT_EQ(gf->results.editSteps2, 1);
}

// The x axis names the scanned constituent and the unit, also after the choice in "Select
// Variable" has changed since the scan.
TEST_F(GraphWindowTest, TheXAxisNamesTheScannedConcentration) {
  Open(TwoAmpholytes());
  Range("1", "40", "5");
  for (const auto& [item, title] : {std::pair{3, "c(AmphoA) (mM)"}, {4, "c(AmphoB) (mM)"}}) {
    gf->cbVar->setCurrentIndex(item);
    Process();
    ASSERT_TRUE(gf->results.dataReady) << LastBox();
    EXPECT_EQ(gf->Graph->AxisTitle(TChartWidget::TAxis::Bottom), title);
    gf->cbVar->setCurrentIndex(7 - item);
    gf->cbGraph->setCurrentIndex(0);
    EXPECT_EQ(gf->Graph->AxisTitle(TChartWidget::TAxis::Bottom), title);
  }
}

// A second Process and Escape both stop a running scan after the current point; the window
// stays open and usable.
TEST_F(GraphWindowTest, ProcessAndEscapeStopAScan) {
  Open(ThreeConstituents());
  gf->cb2D->setChecked(true);
  Range("1", "50", "400");
  Range2("1", "20", "50");
  struct TCase {
    const char* name;
    bool escape;
  };
  for (const TCase& c : {TCase{"second Process", false}, TCase{"Escape", true}}) {
    SCOPED_TRACE(c.name);
    bool posted = false;
    const QMetaObject::Connection connection =
        QObject::connect(gf->ProgressBar1, &QProgressBar::valueChanged, gf, [&](int value) {
          if (value == 0 || posted) return;
          posted = true;
          if (c.escape)
            QApplication::postEvent(gf, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape,
                                                      Qt::NoModifier));
          else
            QMetaObject::invokeMethod(gf->Process1, "trigger", Qt::QueuedConnection);
        });
    Process();
    QObject::disconnect(connection);
    ASSERT_TRUE(posted);
    EXPECT_FALSE(gf->results.dataReady);
    EXPECT_FALSE(gf->processRunning);
    EXPECT_FALSE(gf->scanRunning);
    EXPECT_FALSE(gf->scan2DRunning);
    EXPECT_TRUE(gf->isVisible());
    EXPECT_TRUE(gf->Close1->isEnabled());
    EXPECT_TRUE(gf->cb2D->isEnabled());
    EXPECT_EQ(gf->Process1->text(), "CALCULATE!");
    EXPECT_EQ(Plotted(), 0);
    QApplication::processEvents();
    EXPECT_TRUE(gf->isVisible());
  }
  // At rest the window asks before it closes.
  messages.confirmAnswer = false;
  gf->Close1->trigger();
  EXPECT_TRUE(gf->isVisible());
  EXPECT_EQ(LastBox(), "Close Graph Window (Delete Actual Data)?");
  messages.confirmAnswer = true;
  gf->Close1->trigger();
  EXPECT_FALSE(gf->isVisible());
}

// Refused scans keep the results they would otherwise have resized: the plot and the export
// stay as they were, and every layer reader has a layer.
TEST_F(GraphWindowTest, RefusedScansKeepThePresentResults) {
  Open(ThreeConstituents());
  Range("1", "40", "25");
  Process();
  ASSERT_TRUE(gf->results.dataReady);
  const std::vector<std::string> before = ExportXY("before");
  ASSERT_EQ(before.size(), 9u);
  struct TCase {
    const char *from, *steps, *message;
  };
  for (const TCase& c : {TCase{"1", "2000000", "Too Many Steps (Max = 1 000 000)"},
                         TCase{"-1", "5", "Incorrect Range: Negative Concentration (Action Aborted)"}}) {
    SCOPED_TRACE(c.message);
    messages.boxes.clear();
    Range(c.from, "40", c.steps);
    Process();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    EXPECT_TRUE(gf->results.dataReady);
    EXPECT_EQ(Plotted(), 25);
    EXPECT_EQ(ExportXY(std::string("after") + c.steps), before);
  }
  // 2D: a refused scan keeps the layer list and its selection.
  gf->cb2D->setChecked(true);
  Range("1", "40", "6");
  Range2("2", "8", "3");
  Process();
  ASSERT_TRUE(gf->results.dataReady);
  gf->cbGraph2->setCurrentIndex(1);
  Range2("-2", "8", "3");
  messages.boxes.clear();
  Process();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Incorrect Range: Negative Concentration (Action Aborted)"});
  EXPECT_EQ(gf->cbGraph2->count(), 3);
  EXPECT_EQ(gf->SelectedLayer(), 2);
  // No layer selected: the layer readers leave the second range alone.
  gf->cbGraph2->setCurrentIndex(-1);
  gf->edSteps2->setText("7");
  gf->ActualRange1->trigger();
  gf->SetImRange->trigger();
  EXPECT_EQ(gf->results.editSteps2, 7);
}

// SetActualRange takes the range the bottom axis shows: the scan's own range unzoomed, the
// zoomed range after a zoom, so that the next scan runs on it.
TEST_F(GraphWindowTest, SetActualRangeTakesTheVisibleRange) {
  Open(ThreeConstituents());
  Range("0", "100", "100");
  Process();
  ASSERT_TRUE(gf->results.dataReady);
  gf->Graph->Replot();
  QApplication::processEvents();
  gf->ActualRange1->trigger();
  EXPECT_EQ(gf->results.editFrom, 0);
  EXPECT_EQ(gf->results.editTo, 100);
  EXPECT_EQ(gf->edFrom->text(), "0");
  EXPECT_EQ(gf->edTo->text(), "100");

  // A zoom from the pixel of x = 20 to that of x = 40: one pixel of the plot area's width is
  // the tolerance.
  using TAxis = TChartWidget::TAxis;
  const QRect area = gf->Graph->PlotArea();
  ASSERT_GT(area.width(), 100);
  const int left = static_cast<int>(std::lround(gf->Graph->AxisPixelOf(TAxis::Bottom, 20)));
  const int right = static_cast<int>(std::lround(gf->Graph->AxisPixelOf(TAxis::Bottom, 40)));
  gf->Graph->ZoomRect(QRect(QPoint(left, area.top() + 5), QPoint(right, area.bottom() - 5)));
  ASSERT_TRUE(gf->Graph->Zoomed());
  gf->ActualRange1->trigger();
  const double pixel = 100.0 / area.width();
  EXPECT_LT(std::fabs(gf->results.editFrom - 20), 2 * pixel);
  EXPECT_LT(std::fabs(gf->results.editTo - 40), 2 * pixel);
  messages.boxes.clear();
  Process();
  EXPECT_TRUE(messages.boxes.empty()) << LastBox();
  ASSERT_TRUE(gf->results.dataReady);
  EXPECT_EQ(gf->results.from, gf->results.editFrom);
  EXPECT_EQ(gf->results.results1D[4][100], gf->results.editTo);
}

// Space toggles "Enable 2nd Variable" as the mouse does: after a 1D scan the window does not
// take its results for 2D ones.
TEST_F(GraphWindowTest, KeyboardToggleOfTheSecondVariable) {
  Open(ThreeConstituents());
  Range("1", "40", "10");
  Process();
  ASSERT_TRUE(gf->results.dataReady);
  EXPECT_EQ(Plotted(), 10);
  gf->cb2D->setFocus();
  QTest::keyClick(gf->cb2D, Qt::Key_Space);
  ASSERT_TRUE(gf->cb2D->isChecked());
  EXPECT_FALSE(gf->results.dataReady);
  EXPECT_FALSE(gf->Showing2D());
  EXPECT_EQ(Plotted(), 0);
  EXPECT_FALSE(gf->cbGraph->isEnabled());
  messages.boxes.clear();
  gf->ExportXYZToCSV1->trigger();
  gf->ActualRange1->trigger();
  gf->cbGraph2->setCurrentIndex(0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No Data Calculated."});
}

// An exception raised during a scan is shown, and every running flag is cleared.
TEST_F(GraphWindowTest, ExceptionDuringAScanLeavesTheWindowUsable) {
  Open(ThreeConstituents());
  Range("1", "40", "3000");
  bool thrown = false;
  const QMetaObject::Connection connection =
      QObject::connect(gf->ProgressBar1, &QProgressBar::valueChanged, gf, [&](int value) {
        if (value == 0 || thrown) return;
        thrown = true;
        throw std::runtime_error("scan interrupted");
      });
  Process();
  QObject::disconnect(connection);
  ASSERT_TRUE(thrown);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"scan interrupted"});
  EXPECT_FALSE(gf->processRunning);
  EXPECT_FALSE(gf->scanRunning);
  EXPECT_FALSE(gf->scan1DRunning);
  EXPECT_FALSE(gf->results.dataReady);
  EXPECT_EQ(gf->Process1->text(), "CALCULATE!");
  EXPECT_TRUE(gf->Close1->isEnabled());
  messages.boxes.clear();
  Range("1", "40", "5");
  Process();
  EXPECT_TRUE(gf->results.dataReady);
}

// "Always Clear" clears the report before every equilibrium solve: an empty report is left
// untouched (no change, no repaint), a report with lines is emptied by the first solve.
TEST_F(GraphWindowTest, AlwaysClearLeavesAnEmptyReportAlone) {
  auto* memo = new TfmMemo(form.get());
  fmMemo = memo;
  ASSERT_TRUE(memo->cbAlwaysClear->isChecked());
  Open(ThreeConstituents());
  Range("1", "40", "20");
  int changes = 0;
  QObject::connect(memo->meOut, &QPlainTextEdit::textChanged, [&] { ++changes; });
  Process();
  ASSERT_TRUE(gf->results.dataReady);
  EXPECT_EQ(changes, 0);
  memo->meOut->setPlainText("an earlier report");
  changes = 0;
  Process();
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(memo->meOut->toPlainText().isEmpty());
  fmMemo = nullptr;
}

TEST_F(GraphWindowTest, ExportsOneFilePerQuantity) {
  Open(ThreeConstituents());
  Range("1", "40", "4");
  Process();
  const std::vector<std::string> files = ExportXY("run");
  EXPECT_EQ(LastBox(), "CSV Files Were Successfully Saved!");
  std::vector<std::string> names;
  for (const std::string& f : files) names.push_back(f.substr(0, f.find(':')));
  EXPECT_EQ(names, (std::vector<std::string>{"BC.csv", "Conductivity.csv", "Im EV 1.csv",
                                             "Im EV 2.csv", "Im EV 3.csv", "Ionic Strength.csv",
                                             "Re EV 2.csv", "Re EV 3.csv", "pH.csv"}));
  EXPECT_EQ(gf->graphFileName, Path("run") + "/Im EV 3.csv");
  // XYZ needs a 2D scan.
  messages.boxes.clear();
  gf->ExportXYZToCSV1->trigger();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No 2D Data Calculated."});
}

}  // namespace
