// What a new user meets first: the examples open with a chart that shows all their peaks after
// Calculate!, the file dialogs start where the document is, and Help says why it cannot open
// a document.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "model/electropherogram.h"
#include "ui/main/main_chart.h"
#include "ui_fixtures.h"

namespace {

// The trace's value at time t: the first point at or after t.
double TraceAt(const TZWData& d, double t) {
  const std::vector<TXY>& points = d.electropherogram.points;
  const auto at = std::lower_bound(points.begin(), points.end(), t,
                                   [](const TXY& p, double time) { return p.x < time; });
  return at == points.end() ? std::nan("") : at->y;
}

}  // namespace

TEST_F(TMainWindowTest, ExamplesShowEveryAnalytePeakInTheirStoredChartScale) {
  SetDatabasePath(ZW_PROGRAM_DIR "/Zonewright.dbc");  // the examples' constituents come from it
  for (const char* name : {"acetate-buffer", "phosphate-anions", "imidazole-indirect-uv"}) {
    SCOPED_TRACE(name);
    ZWGlobal = TZWGlobal();
    form = std::make_unique<TFormMain>();
    FormMain = form.get();
    form->FormCreate({QString::fromStdString(std::string(ZW_SOURCE_DIR "/examples/") + name +
                                             ".zwd")});
    ASSERT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
    form->ActionCalculate->trigger();  // F5
    ASSERT_TRUE(ZWGlobal.ResultsValid);

    // The chart shows the stored ranges: time, and the pair of the shown signal.
    const TMainChart* chart = form->ChartMain;
    const TChartScale& scale = ZWData.chartScale;
    double low = scale.condStart, high = scale.condEnd;
    if (TMainChart::SignalPair(ZWData.GetDisplaySignal()) == 1) {
      low = scale.directStart;
      high = scale.directEnd;
    } else if (TMainChart::SignalPair(ZWData.GetDisplaySignal()) == 2) {
      low = scale.uvStart;
      high = scale.uvEnd;
    }
    EXPECT_EQ(chart->AxisMinimum(TChartWidget::TAxis::Bottom), scale.timeStart);
    EXPECT_EQ(chart->AxisMaximum(TChartWidget::TAxis::Bottom), scale.timeEnd);
    EXPECT_EQ(chart->AxisMinimum(TChartWidget::TAxis::Left), low);
    EXPECT_EQ(chart->AxisMaximum(TChartWidget::TAxis::Left), high);
    ASSERT_LT(low, high);

    // Each apex lies inside, away from the edges by 2 % of the range, so no peak is cut.
    const double timeMargin = 0.02 * (scale.timeEnd - scale.timeStart);
    const double signalMargin = 0.02 * (high - low);
    for (const TConstituentA& a : ZWData.analytes.items) {
      const double apex = TraceAt(ZWData, a.tMax);
      EXPECT_GT(a.tMax, scale.timeStart + timeMargin) << a.name;
      EXPECT_LT(a.tMax, scale.timeEnd - timeMargin) << a.name;
      EXPECT_GT(apex, low + signalMargin) << a.name;
      EXPECT_LT(apex, high - signalMargin) << a.name;
    }
    // And the ranges are no wider than needed: the peaks span at least a third of each.
    double first = scale.timeEnd, last = scale.timeStart, lowest = high, highest = low;
    for (const TConstituentA& a : ZWData.analytes.items) {
      first = std::min(first, a.tMax);
      last = std::max(last, a.tMax);
      lowest = std::min(lowest, TraceAt(ZWData, a.tMax));
      highest = std::max(highest, TraceAt(ZWData, a.tMax));
    }
    EXPECT_GT(last - first, (scale.timeEnd - scale.timeStart) / 5);
    EXPECT_GT(std::max(highest, 0.0) - std::min(lowest, 0.0), (high - low) / 3);
  }
}

TEST_F(TMainWindowTest, FileDialogsStartInTheDocumentsFolderOrTheLastUsedOne) {
  StartBlank();
  ASSERT_TRUE(QDir(folder.path()).mkpath("documents"));
  ASSERT_TRUE(QDir(folder.path()).mkpath("exports"));
  const QString documents = QDir(QPath("documents")).absolutePath();
  const QString exports = QDir(QPath("exports")).absolutePath();
  SaveAs(AcetateDocument(), "documents/a.zwd");

  // Each step: the command, the path the dialog answers, the folder it must start in.
  struct TStep {
    const char* command;
    QString answer;
    QString start;
  };
  const std::vector<TStep> steps = {
      {"open", documents + "/a.zwd", ""},  // a new document before any dialog
      {"open", "", documents},             // the document's folder
      {"export", exports + "/a.csv", documents},
      {"saveAs", "", documents},           // an export elsewhere does not move the document
      {"new", "", ""},
      {"open", "", exports},               // untitled: the folder of the last chosen file
      {"saveAs", documents + "/b.zwd", exports},
      {"open", "", documents},
  };
  for (const TStep& step : steps) {
    SCOPED_TRACE(std::string(step.command) + " " + step.answer.toStdString());
    const std::string command = step.command;
    if (command == "new") {
      form->ActionNewExecute();
      continue;
    }
    if (command == "export") form->ActionCalculateExecute();
    dialogs.fileDialogs.clear();
    (command == "open" ? dialogs.openPaths : dialogs.savePaths).push_back(step.answer);
    if (command == "open") form->ActionOpenExecute();
    if (command == "saveAs") form->ActionSaveAsExecute();
    if (command == "export") {
      dialogs.executeResult = QDialog::Rejected;  // the export mode: Cancel
      form->ActionExportExecute();
    }
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].directory.toStdString(), step.start.toStdString());
  }
  EXPECT_EQ(QFileInfo(QString::fromStdString(ZWGlobal.FileName)).fileName(), "b.zwd");
}

TEST_F(TMainWindowTest, HelpSaysSoWhenNoProgramCanOpenTheDocument) {
  StartBlank();
  form->helpFolder = folder.path();
  ASSERT_TRUE(QDir(QPath("")).mkpath("Help"));
  const std::vector<std::pair<QAction*, std::string>> entries = {
      {form->ActionIntroduction, "Help/Zonewright_5_3_Intro.pdf"},
      {form->Manual1, "Help/ZoneWright_5_3_Manual.pdf"},
      {form->ManualComplex1, "Help/ZoneWright_5_3_Manual_Complex.pdf"},
      {form->ActionUsersHints, "Help/ZoneWright_5_3_User_Hints.pdf"}};
  dialogs.shellOpens = false;
  for (const auto& [entry, name] : entries) {
    QFile file(QPath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    messages.boxes.clear();
    entry->trigger();
    ASSERT_EQ(messages.boxes.size(), 1u) << name;
    EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(messages.boxes[0].text,
              "Cannot open '" + Path(name) + "'.\nNo program to open PDF files was found.");
  }
  EXPECT_EQ(dialogs.opened.size(), entries.size());

  dialogs.shellOpens = true;
  messages.boxes.clear();
  form->Manual1->trigger();
  EXPECT_TRUE(messages.boxes.empty());
}
