// The buffer-capacity window: its table with and without "Variate pK", activation, the checks
// of Process with their texts, a table that does not belong to the document, the grid order
// in the result lines, Stop by Escape and by a second Process, Use Range and the table kept
// at activation, the conversion error, and Apply Max BC through the main window.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "numerics/format.h"
#include "numerics/work.h"
#include "ui/analysis/buffer_capacity_window.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/main/number_text.h"
#include "ui_fixtures.h"

namespace {

const char* const kMismatch = "The table does not match the document; press Refresh Table.";

// Acetic acid and sodium as in the test database, a chloride-like strong acid last.
TZWData BCDocument(const std::string& lastName = "strong") {
  TZWData d;
  d.Reset();
  d.AddBGE(BgeConstituent("Acetic acid", 1, 0, {42.4}, {4.756}, 20));
  d.AddBGE(BgeConstituent("Sodium", 0, 1, {51.9}, {16}, 10));
  d.AddBGE(BgeConstituent(lastName, 1, 0, {79.1}, {-2}, 1));
  return d;
}

class BCWindowTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    bc = new TfmBC(form.get());
    fmBC = bc;
    StartBlank();
  }
  void TearDown() override {
    fmBC = nullptr;
    TMainWindowTest::TearDown();
  }

  void Open(const TZWData& d) {
    Load(d);
    bc->FormActivate();
  }
  QStringList Column(int column) const {
    QStringList cells;
    for (int row = 1; row <= bc->sgBC->rowCount(); ++row) cells << bc->Cell(column, row);
    return cells;
  }
  void SetRow(int row, const QString& c0, const QString& cMax, const QString& steps) {
    bc->SetCell(1, row, c0);
    bc->SetCell(2, row, cMax);
    bc->SetCell(3, row, steps);
  }
  QStringList ResultLines() const { return bc->reResults->toPlainText().split('\n'); }

  TfmBC* bc = nullptr;
};

}  // namespace

TEST_F(BCWindowTest, ActivationBuildsTheTableWithAndWithoutVariatePK) {
  TZWData d = BCDocument();
  d.bge.items.insert(d.bge.items.begin() + 1,
                     BgeConstituent("Histidine", 1, 2, {28.0, 28.8, 47.0}, {9.33, 6.04, 1.82}, 5));
  Open(d);
  EXPECT_EQ(bc->windowTitle(), "Optimize BC");
  EXPECT_EQ(bc->sgBC->columnCount(), 4);
  EXPECT_EQ(bc->sgBC->horizontalHeaderItem(1)->text(), "c(0)");
  EXPECT_EQ(bc->constituentCount, 4);
  EXPECT_EQ(bc->rowCount, 3);
  EXPECT_EQ(Column(0), (QStringList{"Acetic acid", "Histidine", "Sodium", "strong"}));
  EXPECT_EQ(Column(1), (QStringList{"20", "5", "10", "1"}));
  EXPECT_EQ(Column(2), Column(1));
  EXPECT_EQ(Column(3), (QStringList{"1", "1", "1", "1"}));

  bc->cbPK->click();
  EXPECT_EQ(Column(0), (QStringList{"Acetic acid", " pK[-1]", "Histidine", " pK[-1]", " pK[1]",
                                    " pK[2]", "Sodium", " pK[1]", "strong"}));
  EXPECT_EQ(Column(1), (QStringList{"20", "4.756", "5", "9.33", "6.04", "1.82", "10", "16", "1"}));
  EXPECT_EQ(bc->rowCount, 8);
  EXPECT_EQ(bc->pKCount[2], 3);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(BCWindowTest, ProcessChecksWithTheirTexts) {
  struct TCase {
    const char* name;
    std::string lastName;
    std::vector<std::string> boxes;  // activation's and Process's
  };
  const std::string refusal =
      "Last constituent in the list has to be stong electrolyte and named 'strong'";
  const TCase cases[] = {
      {"strong", "strong", {}},
      {"Strong", "Strong", {}},
      {"STRONG", "STRONG", {}},
      {"other name", "Chloride", {refusal}},
      {"strong with a suffix", "strong acid", {refusal}},
  };
  for (const TCase& c : cases) {
    Open(BCDocument(c.lastName));
    bc->reResults->clear();
    bc->bnProcessClick();
    EXPECT_EQ(BoxTexts(), c.boxes) << c.name;
    EXPECT_EQ(bc->reResults->toPlainText().isEmpty(), !c.boxes.empty()) << c.name;
    messages.boxes.clear();
  }

  TZWData one;
  one.Reset();
  one.AddBGE(BgeConstituent("strong", 1, 0, {79.1}, {-2}, 1));
  Open(one);
  bc->bnProcessClick();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Add constituent(s)", "Add constituent(s)!"}));
}

// More than 100 constituents: activation only warns and the table stays as it was, which does
// not belong to the document: Process refuses it and evaluates nothing. A table of 101
// variable rows is refused before that.
TEST_F(BCWindowTest, RefusesATableThatDoesNotMatchTheDocument) {
  TZWData many;
  many.Reset();
  for (int i = 1; i <= 100; ++i)
    many.AddBGE(BgeConstituent("C" + std::to_string(i), 0, 1, {30}, {10}, 1));
  many.AddBGE(BgeConstituent("strong", 1, 0, {79.1}, {-2}, 1));
  Open(many);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Too many constituents."});
  EXPECT_EQ(bc->rowCount, 0);
  messages.boxes.clear();
  bc->bnProcessClick();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{kMismatch});
  EXPECT_EQ(bc->search.points, 0);
  EXPECT_FALSE(bc->processRunning);

  messages.boxes.clear();
  bc->bnRefreshClick();
  EXPECT_EQ(bc->rowCount, 100);
  many.AddBGE(BgeConstituent("strong", 1, 0, {79.1}, {-2}, 1));
  many.bge.items[100].SetName("C101");
  ZWData = many;
  bc->bnRefreshClick();
  EXPECT_EQ(bc->rowCount, 101);
  bc->bnProcessClick();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{"Too many constituent (ask programmer to increase limit)!"});

  // A document changed since Refresh Table.
  messages.boxes.clear();
  Open(BCDocument());
  ZWData.RemoveBGE(0);
  ZWData.AddBGE(BgeConstituent("strong", 1, 0, {79.1}, {-2}, 1));
  ZWData.bge.items[1].SetName("Acetic acid");
  bc->bnProcessClick();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{kMismatch});
}

// Steps 3, 2 and 4 give 24 result lines, the first row running fastest; with all steps 1 the
// one line is the current composition and the bar ends at 100.
TEST_F(BCWindowTest, ResultLinesFollowTheGridOrder) {
  TZWData d = BCDocument();
  d.bge.items.insert(d.bge.items.begin() + 2,
                     BgeConstituent("Histidine", 1, 2, {28.0, 28.8, 47.0}, {9.33, 6.04, 1.82}, 5));
  Open(d);
  bc->bnProcessClick();
  QStringList lines = ResultLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "BC\tpH\tCond\tBC/cond\tIS\tconc[]");
  EXPECT_TRUE(lines[1].endsWith("\t20\t10\t5")) << lines[1].toStdString();
  EXPECT_EQ(bc->ProgressBar1->value(), 100);

  SetRow(1, "10", "30", "3");
  SetRow(2, "5", "15", "2");
  SetRow(3, "2", "8", "4");
  bc->edISMin->setText("0");
  bc->edpHMin->setText("0");
  bc->edpHMax->setText("14");
  bc->edCondMin->setText("0");
  bc->bnProcessClick();
  lines = ResultLines();
  ASSERT_EQ(lines.size(), 25);
  int k = 1;
  for (int i3 = 0; i3 < 4; ++i3)
    for (int i2 = 0; i2 < 2; ++i2)
      for (int i1 = 0; i1 < 3; ++i1, ++k) {
        const QStringList cells = lines[k].split('\t');
        ASSERT_EQ(cells.size(), 8);
        EXPECT_EQ(cells[5], QString::number(10 + 10 * i1));
        EXPECT_EQ(cells[6], QString::number(5 + 10 * i2));
        EXPECT_EQ(cells[7], QString::number(2 + 2 * i3));
      }
  EXPECT_EQ(bc->ProgressBar1->value(), 100);
  EXPECT_EQ(bc->bnProcess->text(), "Process");
  EXPECT_TRUE(bc->reResults->isEnabled());
  // The estimate comes every 100 points.
  EXPECT_TRUE(bc->llEstimate->text().isEmpty());

  // With "Variate pK" each concentration carries its pKa values.
  bc->cbPK->click();
  bc->bnProcessClick();
  lines = ResultLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "BC\tpH\tCond\tBC/cond\tIS\tconc[]<pK[]>");
  EXPECT_TRUE(lines[1].endsWith("\t20 <4.756>\t10 <16>\t5 <9.33; 6.04; 1.82>"))
      << lines[1].toStdString();
  bc->show();
  EXPECT_TRUE(bc->grab().save(ZW_UI_SCREENSHOT_DIR "/bc_window_variate_pk.png"));
}

// Without "Variate pK" the last constituent's range starts at the window's 0: Use Range writes
// "0" into its c(0), and the next activation keeps the table as the user left it.
TEST_F(BCWindowTest, UseRangeAndTheTableKeptAtActivation) {
  Open(BCDocument());
  SetRow(1, "10", "30", "3");
  bc->bnProcessClick();
  ASSERT_EQ(ResultLines().size(), 4);
  const std::string text = bc->reMax->toPlainText().toStdString();
  EXPECT_NE(text.find("Acetic acid: 10 .. 30; Sodium: 10 .. 10; strong: 0 .. 1; "),
            std::string::npos)
      << text;
  bc->bnApplyClick();
  EXPECT_EQ(Column(1), (QStringList{"10", "10", "0"}));
  EXPECT_EQ(Column(2), (QStringList{"30", "10", "1"}));
  bc->SetCell(3, 2, "7");
  bc->FormActivate();
  EXPECT_EQ(Column(3), (QStringList{"3", "7", "1"}));
  // A last c(0) of anything but exactly "0" rebuilds the table.
  bc->SetCell(1, 3, "0.0");
  bc->FormActivate();
  EXPECT_EQ(Column(3), (QStringList{"1", "1", "1"}));
}

TEST_F(BCWindowTest, ATextThatIsNoNumberEndsProcessAndTheWindowStaysReady) {
  Open(BCDocument());
  struct TCase {
    int column;
    QString text;
    std::string error;
  };
  const TCase cases[] = {
      {3, "2.5", "'2.5' is not a valid integer value"},
      {3, "", "'' is not a valid integer value"},
      {1, "ten", "'ten' is not a valid floating point value"},
  };
  for (const TCase& c : cases) {
    bc->bnRefreshClick();
    bc->SetCell(c.column, 1, c.text);
    std::string error = "(nothing raised)";
    try {
      bc->bnProcessClick();
    } catch (const TConversionError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(bc->processRunning);
    EXPECT_EQ(bc->bnProcess->text(), "Process");
  }
  // Steps below 1 are one step.
  bc->bnRefreshClick();
  SetRow(1, "10", "30", "0");
  bc->bnProcessClick();
  EXPECT_EQ(ResultLines().size(), 2);
  EXPECT_EQ(bc->ProgressBar1->value(), 100);
}

// Escape (the window's Action1), closing the window (reject) and a second Process during a
// search stop it after the current point; the window stays open and the bar keeps its
// position.
TEST_F(BCWindowTest, EscapeClosingAndASecondProcessStopTheSearch) {
  Open(BCDocument());
  bc->show();
  bc->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(bc));
  SetRow(1, "10", "30", "50");
  SetRow(2, "5", "15", "50");
  const std::vector<std::pair<const char*, std::function<void()>>> stops = {
      {"Escape", [this] { QTest::keyClick(bc->sgBC, Qt::Key_Escape); }},
      {"close", [this] { bc->reject(); }},
      {"second Process", [this] { bc->bnProcess->click(); }},
  };
  for (const auto& [name, stop] : stops) {
    QTimer::singleShot(0, bc, stop);
    bc->bnProcessClick();
    EXPECT_TRUE(bc->search.stopped) << name;
    EXPECT_LT(bc->search.points, 2500) << name;
    EXPECT_TRUE(bc->isVisible()) << name;
    EXPECT_LT(bc->ProgressBar1->value(), 100) << name;
    EXPECT_EQ(bc->bnProcess->text(), "Process") << name;
    EXPECT_FALSE(bc->processRunning) << name;
  }
  // Idle, Escape only sets the stop flag, which the next search clears; closing closes.
  QTest::keyClick(bc->sgBC, Qt::Key_Escape);
  EXPECT_TRUE(bc->isVisible());
  EXPECT_TRUE(bc->stopRequested);
  bc->reject();
  EXPECT_FALSE(bc->isVisible());
}

// The best composition, applied, is the main document's: recalculated there, its buffer
// capacity is the listed one. The main window adds a strong acid's anion (a -0.001 mM shift of
// the charge balance) where the window adds 0.001 mM of the chloride-like "strong", whose
// neutral fraction at pH 3 to 6 is below 1e-5: they agree to the 4 digits of the list.
TEST_F(BCWindowTest, ApplyMaxBCReproducesTheListedBufferCapacity) {
  Open(BCDocument());
  bc->bnApplyMaxClick();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No composition has been accepted yet."});
  messages.boxes.clear();

  SetRow(1, "10", "50", "5");
  SetRow(2, "2", "30", "8");
  bc->bnProcessClick();
  const QStringList maxLines = bc->reMax->toPlainText().split('\n');
  ASSERT_GE(maxLines.size(), 3);
  EXPECT_EQ(maxLines[0], "\t\tBC\tpH\tCond\tBC/cond\tIS\tconc[]");
  const QStringList best = maxLines[1].split('\t');
  ASSERT_EQ(best.size(), 9);
  EXPECT_EQ(best[0], "Max BC");
  const double listedBC = StrToFloat(best[2]);
  const double listedPH = StrToFloat(best[3]);

  ZWGlobal.Modified = false;
  bc->bnApplyMaxClick();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_TRUE(ZWGlobal.Modified);
  EXPECT_TRUE(ZWGlobal.ResultsValid);
  EXPECT_EQ(QString::fromStdString(FloatToStr(RoundD(ZWData.bge[0].c, 6))), best[7]);
  EXPECT_EQ(QString::fromStdString(FloatToStr(RoundD(ZWData.bge[1].c, 6))), best[8]);
  EXPECT_LT(std::fabs(ZWData.bufferCapacity - listedBC) / listedBC, 1e-3);
  EXPECT_LT(std::fabs(ZWData.pH - listedPH), 1e-3);
  double largest = 0;
  for (const QString& line : ResultLines().mid(1))
    largest = std::max(largest, StrToFloat(line.split('\t')[0]));
  EXPECT_EQ(largest, listedBC);

  // A document of other constituents gets nothing.
  messages.boxes.clear();
  ZWData.RemoveBGE(0);
  const TZWData before = ZWData;
  bc->bnApplyMaxClick();
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{kMismatch});
  EXPECT_EQ(ZWData.bge[0].c, before.bge[0].c);
}

// An exception inside the search (here: the evaluator's tables rebuilt for another document
// while the search lets messages through) reaches the exception display and leaves the window
// ready: the flag is clear, the caption restored, the commands enabled.
TEST_F(BCWindowTest, AnExceptionInTheSearchLeavesTheWindowReady) {
  auto* graph = new TfmGraph(form.get());
  fmGraph = graph;
  Open(BCDocument());
  SetRow(1, "10", "30", "50");
  // The second pause is the first point's.
  QTimer::singleShot(0, bc, [this] {
    QTimer::singleShot(0, bc, [] {
      TZWData other = BCDocument();
      other.RemoveBGE(0);
      fmGraph->tables.BuildSpeciesTables(other);
    });
  });
  bc->bnProcess->click();
  fmGraph = nullptr;
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_NE(messages.boxes[0].text.find("EvaluateComposition"), std::string::npos);
  EXPECT_FALSE(bc->processRunning);
  EXPECT_EQ(bc->bnProcess->text(), "Process");
  EXPECT_TRUE(bc->bnRefresh->isEnabled());
  EXPECT_TRUE(bc->reResults->isEnabled());
  bc->bnProcessClick();
  EXPECT_FALSE(bc->search.stopped);
  EXPECT_EQ(bc->search.points, 50);
}
