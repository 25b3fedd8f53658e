// The report window: its text as the engine's report sink (a verbose calculation, "Always
// Clear"), Clear, Copy, STOP and the main window's stop flag, the chart and its bubbles, the
// erfc line, and the main window's "Info" button.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/calculate_document.h"
#include "numerics/format.h"
#include "ui/chart_widget.h"
#include "ui/main/report_window.h"
#include "ui_fixtures.h"

namespace {

class ReportWindowTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    // A child of the main window, destroyed with it.
    memo = new TfmMemo(form.get());
    fmMemo = memo;
  }

  std::string Text() const { return memo->meOut->toPlainText().toStdString(); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const QString& line : memo->meOut->toPlainText().split('\n'))
      lines.push_back(line.toStdString());
    return lines;
  }
  // Loads the acetate buffer and calculates it as Calculate! does.
  void CalculateAcetate() {
    Load(AcetateDocument());
    form->ActionCalculateExecute();
    ASSERT_TRUE(ZWGlobal.ResultsValid) << (messages.boxes.empty() ? "" : BoxTexts().front());
  }

  TfmMemo* memo = nullptr;
};

const std::string kSeparator(130, '*');

long Count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

}  // namespace

TEST_F(ReportWindowTest, StartsHiddenWithAlwaysClearCheckedAndStopAndChartHidden) {
  EXPECT_TRUE(memo->isHidden());
  EXPECT_EQ(memo->windowTitle(), "Memo");
  EXPECT_TRUE(memo->cbAlwaysClear->isChecked());
  EXPECT_EQ(memo->cbAlwaysClear->text(), "Always Clear");
  EXPECT_TRUE(memo->bnStop->isHidden());
  EXPECT_TRUE(memo->Chart->isHidden());
  EXPECT_FALSE(memo->Button1->isHidden());
  EXPECT_EQ(&CalcSettings().Report(), &memo->Report());
  memo->cbAlwaysClear->setChecked(false);
  EXPECT_FALSE(CalcSettings().AlwaysClear());
}

// The window's text holds exactly the lines that the engine reports, empty lines included.
TEST_F(ReportWindowTest, AVerboseCalculationWritesTheEnginesReport) {
  CalculateAcetate();
  TDefaultCalcSettings reference;
  TCalcSettings* windows = &CalcSettings();
  SetCalcSettings(&reference);
  TZWData copy = AcetateDocument();
  ASSERT_EQ(CalculateDocument(copy, true), 1);
  SetCalcSettings(windows);

  ASSERT_FALSE(reference.report.lines.empty());
  EXPECT_EQ(Lines(), reference.report.lines);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(lines.front(), "*****INPUT pK*****");
  EXPECT_EQ(Count(lines, "*****Eigenvalues*****"), 1);
  EXPECT_EQ(Count(lines, kSeparator), 0);  // the text was cleared before the report
}

TEST_F(ReportWindowTest, AlwaysClearDecidesWhetherReportsAccumulate) {
  CalculateAcetate();
  const std::vector<std::string> first = Lines();
  form->ActionCalculateExecute();
  EXPECT_EQ(Lines(), first);  // cleared at every solve: only the last report

  memo->cbAlwaysClear->setChecked(false);
  form->ActionCalculateExecute();
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(Count(lines, "*****INPUT pK*****"), 2);
  EXPECT_EQ(Count(lines, "*****Eigenvalues*****"), 2);
  // The second report follows the first after an empty line, the asterisks and an empty line.
  ASSERT_GT(lines.size(), first.size() + 3);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), lines.begin()));
  EXPECT_EQ(lines[first.size()], "");
  EXPECT_EQ(lines[first.size() + 1], kSeparator);
  EXPECT_EQ(lines[first.size() + 2], "");
  EXPECT_EQ(lines[first.size() + 3], "*****INPUT pK*****");
}

TEST_F(ReportWindowTest, AppendedLinesIncludingEmptyOnesAndClear) {
  TReportSink& sink = memo->Report();
  EXPECT_FALSE(sink.HasLines());
  sink.Append("");  // an empty first line is a line
  EXPECT_TRUE(sink.HasLines());
  sink.Append("a");
  sink.Append("");
  sink.Append("b");
  EXPECT_EQ(Text(), "\na\n\nb");

  memo->bnClear->click();
  EXPECT_EQ(Text(), "");
  EXPECT_FALSE(sink.HasLines());
  sink.Append("c");
  EXPECT_EQ(Text(), "c");

  // Text typed by the user counts, and emptying it by hand leaves no line.
  memo->meOut->setPlainText("typed");
  sink.Append("d");
  EXPECT_EQ(Text(), "typed\nd");
  sink.Clear();
  sink.Append("");
  memo->meOut->setPlainText("");
  EXPECT_FALSE(sink.HasLines());
}

TEST_F(ReportWindowTest, CopyPutsThePlainTextOnTheClipboardAlsoWhenEmpty) {
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText("old");
  memo->BitBtn1->click();
  EXPECT_EQ(clipboard->text().toStdString(), "");

  memo->Report().Append("first line");
  memo->Report().Append("");
  memo->Report().Append("third 1.5");
  memo->BitBtn1->click();
  EXPECT_EQ(clipboard->text().toStdString(), "first line\n\nthird 1.5");
  EXPECT_EQ(memo->meOut->textCursor().selectedText().size(), clipboard->text().size());
}

// STOP leaves the flag set until the scan that polls it clears it.
TEST_F(ReportWindowTest, StopSetsTheMainWindowsStopFlag) {
  ASSERT_FALSE(form->stopRequested);
  memo->bnStopClick();
  EXPECT_TRUE(form->stopRequested);
  memo->bnStopClick();
  EXPECT_TRUE(form->stopRequested);
  form->stopRequested = false;
  memo->bnStop->show();
  memo->bnStop->click();
  EXPECT_TRUE(form->stopRequested);
}

TEST_F(ReportWindowTest, InfoShowsTheWindowWithoutBeingModalAndCloseKeepsItsText) {
  form->bnMemo->click();
  EXPECT_TRUE(memo->isVisible());
  EXPECT_TRUE(dialogs.executed.empty());
  memo->Report().Append("kept");
  memo->bnClose->click();
  EXPECT_TRUE(memo->isHidden());
  form->bnMemoClick();
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(Text(), "kept");
}

TEST_F(ReportWindowTest, MemoGraphTogglesTheChartOverTheText) {
  memo->show();
  ASSERT_TRUE(memo->Chart->isHidden());
  memo->bnGraph->click();
  EXPECT_TRUE(memo->Chart->isVisible());
  EXPECT_EQ(memo->Chart->geometry(), memo->meOut->geometry());
  memo->bnGraph->click();
  EXPECT_TRUE(memo->Chart->isHidden());
  EXPECT_TRUE(memo->meOut->isVisible());
}

// Bubbles are kept in ascending pH; a click names the point by that order.
TEST_F(ReportWindowTest, ClickOnABubbleShowsItsValuesAndItsIndexInPHOrder) {
  memo->AddScanPoint(7.25, 0.5);
  memo->AddScanPoint(5.5, 1.25e-7);
  memo->AddScanPoint(6.0, 3.0);
  ASSERT_EQ(memo->Chart->PointCount(memo->sr_graph), 3);
  EXPECT_EQ(memo->Chart->PointRadius(memo->sr_graph, 0), 0.005);
  EXPECT_EQ(memo->Chart->SeriesColor(memo->sr_graph), QColor(Qt::red));

  emit memo->Chart->seriesPointClicked(memo->sr_graph, 0);
  memo->sr_graphClick(2);
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Plain);
  EXPECT_EQ(messages.boxes[0].text, "Imaginary part: 1.25E-7\npH: 5.5\nDatapoint: 0");
  EXPECT_EQ(messages.boxes[1].text, "Imaginary part: 0.5\npH: 7.25\nDatapoint: 2");
}

// erfc is accurate to about seven digits (numerics/work.h).
TEST_F(ReportWindowTest, Button1AppendsTheErfcPairsOnOneLine) {
  memo->Report().Append("before");
  memo->Button1->click();
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  const std::string& line = lines[1];
  ASSERT_GE(line.size(), 4u);
  EXPECT_EQ(line.substr(0, 2), "[[");
  EXPECT_EQ(line.substr(line.size() - 2), "]]");
  // The pairs, split at "], [".
  std::vector<std::string> pairs;
  const std::string body = line.substr(2, line.size() - 4);
  for (std::size_t start = 0;;) {
    const std::size_t end = body.find("], [", start);
    pairs.push_back(body.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 4;
  }
  ASSERT_EQ(pairs.size(), 100u);
  constexpr double kErfcTolerance = 1e-6;
  for (int i = 1; i <= 100; ++i) {
    const std::string& pair = pairs[static_cast<std::size_t>(i - 1)];
    const std::size_t comma = pair.find(',');
    ASSERT_NE(comma, std::string::npos) << pair;
    double x = 0, erfc = 0;
    ASSERT_TRUE(TextToFloat(pair.substr(0, comma), '.', x)) << pair;
    ASSERT_TRUE(TextToFloat(pair.substr(comma + 1), '.', erfc)) << pair;
    // The 15-digit text drops the rounding digits of i × 0.1: it reads back as i / 10.
    EXPECT_EQ(x, i / 10.0);
    EXPECT_LT(std::fabs(erfc - std::erfc(i * 0.1)), kErfcTolerance) << pair;
  }
  // 3 × 0.1 carries a rounding digit that the text drops.
  EXPECT_EQ(pairs[2].substr(0, 4), "0.3,");
}

TEST_F(ReportWindowTest, Button1WritesTheRegionalSeparator) {
  TScopedLocale comma(',');
  memo->Button1Click();
  EXPECT_EQ(Text().substr(0, 7), "[[0,1,0");
}

TEST_F(ReportWindowTest, WithoutTheWindowTheEngineWritesToTheDefaults) {
  delete memo;
  memo = nullptr;
  EXPECT_EQ(fmMemo, nullptr);
  EXPECT_TRUE(CalcSettings().AlwaysClear());
  CalcSettings().Report().Append("x");
  EXPECT_TRUE(CalcSettings().Report().HasLines());
}
