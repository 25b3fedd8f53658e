// The complexation window on the offscreen platform: detection at activation with its
// warnings and edits, Calculate's labels, the computing mode and cbISL reaching the engine,
// Plot/Stop with its progress, the refused step counts, Escape and closing during a plot,
// Export to the clipboard, and screenshots of two arrangements.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/complexation.h"
#include "engine/settings.h"
#include "ui/analysis/complexation_window.h"
#include "ui/chart_widget.h"
#include "ui/main/number_text.h"
#include "ui_fixtures.h"

namespace {

const char* const kCalculateFirst = "Please Calculate input in the main window.";

// Sodium acetate with a strong anionic ligand (z = -2, u = 30) and, for mode 3, sodium as its
// counterion; no analytes.
TZWData LigandDocument(bool counterion, bool correction = true) {
  TZWData d = AcetateDocument();
  d.isCorrection = correction;
  d.SetCounts(2, 0);
  d.AddBGE(BgeConstituent("Ligand", 2, 0, {30.0, 20.0}, {-12.0, -12.0}, 3));
  if (counterion) d.AddBGE(BgeConstituent("Sodium ion", 0, 1, {51.9}, {14.0}, 3));
  return d;
}

// Mode 1: sodium acetate with potassium only.
TZWData AnalyteDocument() {
  TZWData d = AcetateDocument();
  d.SetCounts(2, 1);
  return d;
}

class ComplexWindowTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    cx = new TfmComplex(form.get());  // a child of the main window, destroyed with it
    fmComplex = cx;
    StartBlank();
  }

  // The document calculated as Calculate! does, then the window activated.
  void Open(const TZWData& d, bool calculate = true) {
    ZWData = d;
    form->ShowDocument(calculate);
    if (calculate) {
      ASSERT_TRUE(ZWGlobal.ResultsValid) << (messages.boxes.empty() ? "" : BoxTexts().front());
    }
    messages.boxes.clear();
    cx->hide();
    cx->show();
    QApplication::processEvents();
  }
  void Set(QLineEdit* edit, const QString& text) { edit->setText(text); }
  std::string Label(const QLabel* label) const { return label->text().toStdString(); }
  int Points() const { return cx->Chart1->PointCount(cx->sr_duEMD); }

  TfmComplex* cx = nullptr;
};

TEST_F(ComplexWindowTest, ActivationDetectsTheArrangementOrWarns) {
  TZWData twoAnalytes = AcetateDocument();
  TZWData amphoteric = AnalyteDocument();
  amphoteric.analytes[0] = Make<TConstituentA>("Glycine", 1, 1, {34.4, 37.0}, {9.78, 2.35});
  amphoteric.analytes[0].SetBGECount(2);
  struct TCase {
    const char* name;
    TZWData doc;
    bool calculate;
    std::string warning;
    int mode;
    const char* lo;
    const char* zL;
  } cases[] = {
      {"not calculated", AnalyteDocument(), false, kCalculateFirst, 0, "", ""},
      {"two analytes", twoAnalytes, true, "Incorrect BGE or Analyte setup in the main window.", 0,
       "", ""},
      {"amphoteric analyte", amphoteric, true,
       "Analyte cannot have both maximum charge numbers nonzero (n < 0 and p > 0).", 0, "", ""},
      {"mode 1", AnalyteDocument(), true, "", 1, "0", "N/A"},
      {"mode 2", LigandDocument(false), true, "", 2, "1e-6", "-2"},
      {"mode 3", LigandDocument(true), true, "", 3, "1e-6", "-2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    cx->edLo->setText("7");
    Open(c.doc, c.calculate);
    const std::vector<std::string> expected =
        c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
    EXPECT_EQ(BoxTexts(), expected);
    EXPECT_EQ(cx->modeDetected, c.mode != 0);
    EXPECT_EQ(cx->CheckedMode(), c.mode);
    EXPECT_EQ(Label(cx->llueff), "ueffA = ");
    if (c.mode == 0) continue;
    EXPECT_EQ(cx->edLo->text().toStdString(), c.lo);
    EXPECT_EQ(cx->edzL->text().toStdString(), c.zL);
    EXPECT_EQ(cx->edzL->isVisible(), c.mode != 1);
    EXPECT_EQ(cx->llEI->isVisible(), c.mode != 1);
    EXPECT_TRUE(cx->cbISL->isVisible());  // the documents have the correction on
    EXPECT_EQ(cx->cbISL->text().toStdString(), c.mode == 1 ? "IS Correction for Analyte Mobility"
                                                           : "IS Correction for Ligand Mobility");
    if (c.mode != 1) {
      EXPECT_EQ(cx->edcL->text().toStdString(), "3");
    }
  }
  // Without the correction the box is hidden; Calculate without a mode only resets labels.
  Open(LigandDocument(false, false));
  EXPECT_FALSE(cx->cbISL->isVisible());
  Open(AnalyteDocument(), false);
  cx->llAmp->setText("old");
  cx->bnCalculate->click();
  EXPECT_EQ(Label(cx->llAmp), "Amplitude slopes in analyte zone = ");
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCalculateFirst});
}

// Mode 2 at cL = 0: ueffA = 0 and "Sx = Infinity"; at cL = 3 the labels are the
// computation's values rounded to 5 digits, and the eigenvalues are the copy's.
TEST_F(ComplexWindowTest, CalculateShowsTheComputationInTheLabels) {
  Open(LigandDocument(false));
  Set(cx->edcL, "0");
  cx->bnCalculate->click();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(Label(cx->llueff), "ueffA = 0");
  EXPECT_EQ(Label(cx->llSx), "Sx = Infinity");

  Set(cx->edKx, "abc");  // not a number: Kx = 1
  Set(cx->edcL, "2,5");
  cx->bnCalculate->click();
  EXPECT_EQ(cx->edKx->text().toStdString(), "1");
  EXPECT_EQ(cx->computation.kx, 1.0);
  EXPECT_EQ(cx->computation.cL, 2.5);
  const TComplexation& x = cx->computation;
  ASSERT_TRUE(x.resultValid);
  EXPECT_EQ(Label(cx->llueff), "ueffA = " + RoundDToStr(x.ueffA * 1e9, 5));
  EXPECT_EQ(Label(cx->lluEMD), "S(EMD,A) = uEMD/cA = " + RoundDToStr(x.sEmd * 1e9, 5));
  EXPECT_EQ(Label(cx->llSx), "Sx = " + RoundDToStr(x.sx, 5));
  const std::vector<double>& e = x.workDocument.eigenmobilities;
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(Label(cx->llEI), "Eigenvalues = " + RoundDToStr(e[0], 5) + ", " +
                                 RoundDToStr(e[1], 5) + ", " + RoundDToStr(e[2], 5));
  EXPECT_EQ(Label(cx->llAmp).rfind("Amplitude slopes in analyte zone (BGE1, BGE2, L) = ", 0), 0u);
}

// Mode 1 with ueffA = 0 (a complex of the opposite mobility, f = 1/2): a3 has no value; the
// result is shown with a3 = 0, the label says so, and Sx is infinite.
TEST_F(ComplexWindowTest, ZeroAnalyteMobilityShowsA3AsZeroAndSaysSo) {
  Open(AnalyteDocument());
  Set(cx->edKx, "1");
  Set(cx->edcL, "1");
  Set(cx->edux, "-76.2");  // potassium's mobility
  cx->bnCalculate->click();
  EXPECT_TRUE(messages.boxes.empty());
  ASSERT_TRUE(cx->computation.resultValid);
  EXPECT_EQ(Label(cx->llueff), "ueffA = 0");
  EXPECT_EQ(Label(cx->llSx), "Sx = Infinity");
  const std::string amp = Label(cx->llAmp);
  EXPECT_NE(amp.find(", 0 (a3 = s*ux*f/ueffA is undefined for ueffA = 0: shown as 0)"),
            std::string::npos)
      << amp;
}

// The main window's menu command opens the window modally.
TEST_F(ComplexWindowTest, TheMenuCommandOpensTheWindow) {
  form->Complex1->trigger();
  EXPECT_EQ(dialogs.executed, std::vector<std::string>{"fmComplex"});
}

// The engine reads the window's computing mode and cbISL: without the box the ligand of the
// copy keeps its tabulated mobility, with it the mobility is corrected; outside a
// computation the mode is 0.
TEST_F(ComplexWindowTest, TheEngineReadsTheModeAndTheBoxFromTheWindow) {
  Open(LigandDocument(true));
  for (bool box : {false, true}) {
    SCOPED_TRACE(box);
    cx->cbISL->setChecked(box);
    cx->bnCalculate->click();
    ASSERT_TRUE(cx->computation.resultValid);
    EXPECT_EQ(CalcSettings().ComplexationMode(), 0);
    EXPECT_EQ(CalcSettings().ComplexationISCorrection(), box);
    const double u = std::fabs(cx->computation.workDocument.bge[2].uEff);
    if (box)
      EXPECT_LT(u, 30 * (1 - 1e-3));
    else
      EXPECT_LT(std::fabs(u - 30), 1e-9);
  }
}

TEST_F(ComplexWindowTest, PlotGivesStepsPlusOnePointsAndExportCopiesThem) {
  Open(AnalyteDocument());
  cx->bnExport->click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Error: No data to export."});
  messages.boxes.clear();

  cx->cbSx->setChecked(true);
  cx->bnPlot->click();
  EXPECT_FALSE(cx->plotRunning);
  ASSERT_EQ(Points(), 201);
  EXPECT_EQ(cx->Chart1->PointCount(cx->sr_Sx), 201);
  EXPECT_EQ(cx->ProgressBar->value(), 100);
  EXPECT_EQ(cx->Chart1->PointX(cx->sr_duEMD, 0), 0.0);
  EXPECT_LT(std::fabs(cx->Chart1->PointX(cx->sr_duEMD, 200) - 10), 1e-13);
  EXPECT_TRUE(cx->Chart1->SeriesVisible(cx->sr_Sx));

  cx->bnExport->click();
  const std::string done = "Data were experted to clipboard. Use Ctrl+V to paste it to datasheet.";
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{done});
  const QStringList lines = QApplication::clipboard()->text().split('\n');
  ASSERT_EQ(lines.size(), 202);
  EXPECT_EQ(lines[0], "cL (mM)\tS(EMD,A)\tSx");
  const QStringList last = lines[201].split('\t');
  ASSERT_EQ(last.size(), 3);
  EXPECT_EQ(last[1], FloatText(cx->Chart1->PointY(cx->sr_duEMD, 200)));
  EXPECT_EQ(last[2], FloatText(cx->Chart1->PointY(cx->sr_Sx, 200)));
  // Show Sx off hides the series and the legend; the points stay.
  cx->cbSx->setChecked(false);
  EXPECT_FALSE(cx->Chart1->SeriesVisible(cx->sr_Sx));
  EXPECT_EQ(cx->Chart1->PointCount(cx->sr_Sx), 201);
}

// Below 1 step the width (hi - lo)/steps has no value: the plot is refused with a message and
// neither the series nor the edits change. A text that is no number plots 200 steps.
TEST_F(ComplexWindowTest, GraphStepsBelowOneAreRefused) {
  Open(AnalyteDocument());
  Set(cx->edSteps, "10");
  cx->bnPlot->click();
  ASSERT_EQ(Points(), 11);
  for (const char* steps : {"0", "-3"}) {
    SCOPED_TRACE(steps);
    messages.boxes.clear();
    Set(cx->edSteps, steps);
    Set(cx->edLo, "abc");
    Set(cx->edKx, "xyz");
    cx->bnPlot->click();
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Graph steps must be a whole number of at least 1."});
    EXPECT_EQ(Points(), 11);
    EXPECT_EQ(cx->edLo->text(), "abc");
    EXPECT_EQ(cx->edKx->text(), "xyz");
    EXPECT_FALSE(cx->plotRunning);
  }
  messages.boxes.clear();
  Set(cx->edSteps, "many");
  Set(cx->edLo, "0");
  cx->bnPlot->click();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(cx->edSteps->text(), "200");
  EXPECT_EQ(Points(), 201);
}

// A second click during a refreshed plot ends it after the current step and keeps the points
// so far; Plot works again afterwards. Without refresh no input reaches the window until the
// plot has ended, but the progress bar is still painted. The click is posted at the first
// progress push, which a plot of 2000 mode-2 steps (a few hundred ms) reaches mid-way.
TEST_F(ComplexWindowTest, StopDuringARefreshedPlotKeepsThePointsSoFar) {
  Open(LigandDocument(false));
  Set(cx->edSteps, "2000");
  bool posted = false;
  QObject::connect(cx->ProgressBar, &QProgressBar::valueChanged, cx, [&](int value) {
    if (value == 0 || posted) return;
    posted = true;
    QMetaObject::invokeMethod(cx->bnPlot, "click", Qt::QueuedConnection);
  });
  cx->bnPlot->click();
  ASSERT_TRUE(posted);
  EXPECT_FALSE(cx->plotRunning);
  const int kept = Points();
  EXPECT_GE(kept, 1);
  EXPECT_LT(kept, 2001);
  EXPECT_EQ(cx->Chart1->PointX(cx->sr_duEMD, 0), 1e-6);
  const double width = (10 - 1e-6) / 2000;
  EXPECT_LT(std::fabs(cx->Chart1->PointX(cx->sr_duEMD, kept - 1) - (1e-6 + width * (kept - 1))),
            1e-12);
  EXPECT_TRUE(cx->bnCalculate->isEnabled());
  EXPECT_TRUE(cx->bnExport->isEnabled());

  cx->cbRefresh->setChecked(false);
  posted = false;
  cx->bnPlot->click();
  ASSERT_TRUE(posted);
  EXPECT_EQ(Points(), 2001);
  EXPECT_EQ(cx->ProgressBar->value(), 100);
  QCoreApplication::removePostedEvents(cx->bnPlot);  // the click that came too late
  EXPECT_EQ(CalcSettings().ComplexationMode(), 0);
}

// Escape during a plot does nothing; closing the window stops the plot and closes it.
TEST_F(ComplexWindowTest, EscapeDuringAPlotDoesNotCloseTheWindowAndCloseStopsIt) {
  Open(LigandDocument(true));
  Set(cx->edSteps, "30");
  QApplication::postEvent(cx, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  cx->bnPlot->click();
  EXPECT_EQ(Points(), 31);
  EXPECT_TRUE(cx->isVisible());

  QMetaObject::invokeMethod(cx, "close", Qt::QueuedConnection);
  cx->bnPlot->click();
  EXPECT_LT(Points(), 31);
  EXPECT_FALSE(cx->plotRunning);
  QApplication::processEvents();
  EXPECT_FALSE(cx->isVisible());
  // Not running, Escape closes as in any dialog.
  Open(LigandDocument(true));
  QTest::keyClick(cx, Qt::Key_Escape);
  EXPECT_FALSE(cx->isVisible());
}

// The chart as a user reads it, in mode 1 and at mode 3's pole: the bottom axis titled, the
// Sx axis shown only with its series, the curves inside the frame with room to spare, and the
// legend (with Sx) clear of the plot area, where the spike at the pole may reach any corner.
TEST_F(ComplexWindowTest, TheChartShowsWhatIsPlottedAndKeepsTheLegendOffIt) {
  using TAxis = TChartWidget::TAxis;
  TChartWidget* chart = cx->Chart1;
  EXPECT_EQ(chart->AxisTitle(TAxis::Bottom), "cL (mM)");
  EXPECT_EQ(chart->AxisTitle(TAxis::Left), "S(EMD,A) = uEMD/cA (x 1e-9)");
  EXPECT_EQ(chart->AxisTitle(TAxis::Right), "Sx");
  struct TCase {
    const char* name;
    TZWData doc;
  } cases[] = {{"mode 1", AnalyteDocument()}, {"mode 3", LigandDocument(true)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    cx->cbSx->setChecked(false);
    Open(c.doc);
    EXPECT_FALSE(chart->AxisVisible(TAxis::Right));
    EXPECT_TRUE(chart->LegendArea().isEmpty());
    cx->bnPlot->click();
    ASSERT_EQ(Points(), 201);
    for (bool sx : {false, true}) {
      SCOPED_TRACE(sx);
      cx->cbSx->setChecked(sx);
      chart->Replot();
      EXPECT_EQ(chart->AxisVisible(TAxis::Right), sx);
      // Every point strictly inside the ranges of its axes.
      for (auto [series, axis] :
           {std::pair{cx->sr_duEMD, TAxis::Left}, {cx->sr_Sx, TAxis::Right}}) {
        if (!chart->SeriesVisible(series)) continue;
        for (int i = 0; i < chart->PointCount(series); ++i) {
          EXPECT_LT(chart->AxisMinimum(TAxis::Bottom), chart->PointX(series, i));
          EXPECT_LT(chart->PointX(series, i), chart->AxisMaximum(TAxis::Bottom));
          EXPECT_LT(chart->AxisMinimum(axis), chart->PointY(series, i));
          EXPECT_LT(chart->PointY(series, i), chart->AxisMaximum(axis));
        }
      }
      const QRect legend = chart->LegendArea();
      EXPECT_EQ(legend.isEmpty(), !sx);
      if (sx) {
        EXPECT_FALSE(legend.intersects(chart->PlotArea()));
        EXPECT_TRUE(chart->rect().contains(legend));
      }
    }
  }
}

// The acetate example with its first analyte only (mode 1), and the acetate buffer with a
// ligand and its counterion (mode 3); no database to compare with.
TEST_F(ComplexWindowTest, ScreenshotsAfterPlot) {
  DBC = TDBC();
  TZWData example;
  ASSERT_EQ(LoadDocument(example, ZW_SOURCE_DIR "/examples/acetate-buffer.zwd"), 0);
  ASSERT_EQ(example.bge.Count(), 2);
  example.SetCounts(2, 1);
  TZWData ligand = example;
  ligand.SetCounts(2, 0);
  ligand.AddBGE(BgeConstituent("Ligand", 2, 0, {30.0, 20.0}, {-12.0, -12.0}, 3));
  ligand.AddBGE(BgeConstituent("Counterion", 0, 1, {51.9}, {14.0}, 3));
  struct TCase {
    const char* file;
    TZWData doc;
    bool sx;
  } cases[] = {{"complex_window_mode1.png", example, true},
               {"complex_window_mode1_without_sx.png", example, false},
               {"complex_window_mode3.png", ligand, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    Open(c.doc);
    cx->cbSx->setChecked(c.sx);
    cx->bnCalculate->click();
    cx->bnPlot->click();
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(Points(), 201);
    QApplication::processEvents();
    EXPECT_TRUE(cx->grab().save(QString(ZW_UI_SCREENSHOT_DIR "/") + c.file));
  }
}

}  // namespace

// A negative Kx, and inputs whose result is not finite, are refused with a message naming the
// field; the labels and the plot keep what they showed.
TEST_F(ComplexWindowTest, RefusedInputsChangeNothing) {
  for (const bool ligand : {false, true}) {
    SCOPED_TRACE(ligand ? "mode 2" : "mode 1");
    Open(ligand ? LigandDocument(false) : AnalyteDocument());
    Set(cx->edKx, "4.037");
    Set(cx->edcL, "2");
    Set(cx->edSteps, "10");
    cx->bnCalculate->click();
    cx->bnPlot->click();
    ASSERT_TRUE(messages.boxes.empty()) << BoxTexts().front();
    ASSERT_EQ(Points(), 11);
    const std::string shown = Label(cx->lluEMD), sx = Label(cx->llSx);
    struct TCase {
      const char* kx;
      const char* cL;
      std::string start;
    } cases[] = {
        {"-1", "2", "Kx (mM-1)"},
        {"1e308", "10", "ueffA"},  // Kx cL overflows: no finite result
    };
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.kx);
      Set(cx->edKx, c.kx);
      Set(cx->edcL, c.cL);
      messages.boxes.clear();
      cx->bnCalculate->click();
      ASSERT_EQ(messages.boxes.size(), 1u);
      EXPECT_EQ(messages.boxes[0].text.rfind(c.start, 0), 0u) << messages.boxes[0].text;
      EXPECT_NE(messages.boxes[0].text.find("Kx (mM-1)"), std::string::npos);
      EXPECT_FALSE(cx->computation.resultValid);
      EXPECT_EQ(Label(cx->lluEMD), shown);
      EXPECT_EQ(Label(cx->llSx), sx);
    }
    Set(cx->edKx, "-1");
    messages.boxes.clear();
    cx->bnPlot->click();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text.rfind("Kx (mM-1)", 0), 0u) << messages.boxes[0].text;
    EXPECT_EQ(Points(), 11);
    EXPECT_FALSE(cx->plotRunning);
  }
}

// The copies that Calculate and Plot recalculate in modes 2 and 3 have results of their own:
// "Matrix M", "DELTA Matrix" and the amplitudes window still read the document's afterwards.
TEST_F(ComplexWindowTest, CalculateAndPlotLeaveTheMainResultsTheDocuments) {
  for (const bool counterion : {false, true}) {
    SCOPED_TRACE(counterion ? "mode 3" : "mode 2");
    Open(LigandDocument(counterion));
    const TCalcResults& results = CalcSettings().Results();
    const std::string matrix = results.systemMatrix.ToString(16, 0, true);
    const std::string delta = results.deltaText;
    const std::vector<double> zones = results.zoneMobilities;
    Set(cx->edcL, "7");
    Set(cx->edSteps, "5");
    cx->bnCalculate->click();
    cx->bnPlot->click();
    ASSERT_TRUE(messages.boxes.empty()) << BoxTexts().front();
    ASSERT_EQ(Points(), 6);
    EXPECT_EQ(results.systemMatrix.ToString(16, 0, true), matrix);
    EXPECT_EQ(results.deltaText, delta);
    EXPECT_EQ(results.zoneMobilities, zones);
  }
}
