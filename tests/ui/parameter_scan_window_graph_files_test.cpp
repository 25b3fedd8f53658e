/*
 * Runs the parameter scan window and its colour map through the main window and checks saving,
 * reopening, backups, maximisation and region selection. Each test scripts its dialogs beforehand:
 * file paths, yes/no answers and typed inputs wait in queues that the windows' commands consume in
 * order, so a step must be queued before the click that needs it. The windows' steps run inside
 * callbacks that the fixture hooks into the dialog service, and the shown messages are collected
 * in one list for comparison. A graph file (.zwg) travels with a companion document (.zwd), and
 * most checks compare the two with the engine's global document, bit for bit where exactness
 * matters.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/graph_file_state.h"
#include "analysis/imaginary_max.h"
#include "analysis/parameter_scan.h"
#include "analysis/species_tables.h"
#include "engine/complex_bge_fixture.h"
#include "files/graph_file.h"
#include "ui/analysis/colour_map_window.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/analysis/parameter_scan_window_graph_files.h"
#include "ui/chart_widget.h"
#include "ui/main/number_text.h"
#include "ui_fixtures.h"

namespace {

// A file that cannot be opened gives an empty string, so comparing it with non-empty expected
// bytes fails. Binary mode keeps line ends from being translated.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed and
// the file closed before the function returns. Existing content is truncated.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                static_cast<std::streamsize>(bytes.size()));
}

// Boxes recorded, questions answered from a queue (empty: No); a hook sees each question.
class TQuestionScript : public TMessageService {
 public:
  // Kind and title are dropped; boxes and questions share one list, so a test can check their
  // relative order.
  void ShowBox(TBoxKind, const std::string&, const std::string& text) override {
    texts.push_back(text);
  }
  // The order matters: the text is recorded first, then the hook runs, and the answer is taken
  // last. A hook can therefore still queue the answer to the very question it sees.
  bool Confirm(const std::string&, const std::string& text) override {
    texts.push_back(text);
    if (onConfirm) onConfirm(text);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> texts;
  std::deque<bool> answers;
  // Hooks capture a test's locals by reference, so a test that sets one has to clear it before
  // those locals go out of scope.
  std::function<void(const std::string&)> onConfirm;
};

// The complex BGE with a counter-ion the test database does not hold, so that the main
// window's calculation does not refuse it for differing from the database.
TZWData WindowBge(int n = 3) {
  // The rename needs a third constituent; with n = 2 there is no index 2 and the document is left
  // as built.
  TZWData d = ComplexBge(n);
  if (n >= 3) d.bge[2].SetName("Counter ion");
  return d;
}

// Comparing memory instead of values makes a NaN equal to the same NaN and tells 0.0 from -0.0.
// The empty test comes first because data() of an empty vector may be null, which memcmp must not
// receive.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), 8 * a.size()) == 0);
}

bool SameArrays(const TScanArrays& a, const TScanArrays& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!SameBits(a[k], b[k])) return false;
  return true;
}

// Every array bit-identical, and the members the file stores.
void ExpectSameResults(const TScanResults& a, const TScanResults& b) {
  // Call this where the saved copy was taken before the window was reused; a reference to the live
  // results would compare them with themselves.
  EXPECT_TRUE(SameArrays(a.results1D, b.results1D));
  // A fatal check, because the loop below indexes both sides by the first one's layer count. It
  // leaves this helper alone: the calling test goes on.
  ASSERT_EQ(a.results2D.size(), b.results2D.size());
  for (std::size_t l = 0; l < a.results2D.size(); ++l)
    EXPECT_TRUE(SameArrays(a.results2D[l], b.results2D[l])) << "layer " << l;
  EXPECT_TRUE(SameBits(a.layerValues, b.layerValues));
  EXPECT_TRUE(SameBits(a.searchConc, b.searchConc));
  // The scalars are packed into two temporary vectors so that they too are compared by bits; the
  // order of members must be the same in both lists.
  EXPECT_TRUE(SameBits({a.from, a.to, a.steps, a.from2, a.to2, a.steps2, a.imMax, a.imMaxPos,
                        a.intervalStart, a.intervalEnd, a.intervalWidth},
                       {b.from, b.to, b.steps, b.from2, b.to2, b.steps2, b.imMax, b.imMaxPos,
                        b.intervalStart, b.intervalEnd, b.intervalWidth}));
  EXPECT_EQ(a.dataReady, b.dataReady);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.variable1, b.variable1);
  EXPECT_EQ(a.imMaxVariable, b.imMaxVariable);
}

class TGraphFilesTest : public TMainWindowTest {
 protected:
  // The base fixture comes first because both windows need its form. The script then takes over
  // the message service, so later boxes and questions land in script.texts instead of the base's
  // recorder.
  void SetUp() override {
    TMainWindowTest::SetUp();
    SetMessageService(&script);
    graph = std::make_unique<TfmGraph>(form.get());
    fmGraph = graph.get();
    plot = std::make_unique<TfmPlot>(form.get());
    fmPlot = plot.get();
    SetGraphBackupFolders(Path("program"), Path("user"));
    // An empty input queue acts as a cancelled prompt: the callback returns false and leaves the
    // text untouched. The prompt is recorded either way.
    SetGraphInputQuery([this](const QString&, const QString& prompt, QString& text) {
      prompts.push_back(prompt.toStdString());
      if (inputs.empty()) return false;
      text = inputs.front();
      inputs.pop_front();
      return true;
    });
    // The main window's Graph command runs the scan window "modally": the test's steps run
    // there, the colour map's steps when the scan window opens it.
    dialogs.onExecute = [this](QDialog& dialog) {
      // Activation is called by hand before the test's steps, so they find the window prepared as
      // on opening. With no steps set, the dialog is activated and returns at once.
      if (&dialog == graph.get()) {
        graph->FormActivate();
        if (inGraph) inGraph();
      } else if (&dialog == plot.get()) {
        plot->FormActivate();
        if (inPlot) inPlot();
      }
    };
    Load(WindowBge(), "bge.zwd");
    messages.boxes.clear();
  }
  // Undoes SetUp in reverse. The input callback captures this fixture and must go before it does;
  // each global window pointer is cleared before its window is destroyed, and both windows are
  // gone before the base tears down the form.
  void TearDown() override {
    SetGraphInputQuery(nullptr);
    SetGraphBackupFolders("", "");
    fmPlot = nullptr;
    plot.reset();
    fmGraph = nullptr;
    graph.reset();
    SetMessageService(&messages);
    TMainWindowTest::TearDown();
  }

  // Opens the scan window through the main window's Graph command and runs `steps` in it.
  void InGraph(std::function<void()> steps) {
    // Without this flag a Graph command that never opened the window would skip the steps, and the
    // checks inside them, unnoticed.
    bool ran = false;
    inGraph = [&] {
      ran = true;
      steps();
    };
    form->Graph1Click();
    // The stored callback refers to ran and steps, which end with this call, so it must not
    // outlive it. A fatal check inside the steps leaves just the steps; the test continues after
    // InGraph.
    inGraph = nullptr;
    ASSERT_TRUE(ran);
  }
  // A scan of AmphA (and, in 2D, layers of Sodium) as typed into the window.
  void Scan(double from, double to, int steps, bool twoD, double from2 = 0, double to2 = 0,
            int steps2 = 1, bool bufferCapacity = false) {
    // Constituent names start at item 3 of the list, so item 3 is the first constituent and item 5
    // the third.
    graph->cbVar->setCurrentIndex(3);
    graph->cbVar2->setCurrentIndex(5);
    graph->cbBC->setChecked(bufferCapacity);
    graph->cb2D->setChecked(twoD);
    graph->edFrom->setText(QString::number(from));
    graph->edTo->setText(QString::number(to));
    graph->edSteps->setText(QString::number(steps));
    graph->edFrom2->setText(QString::number(from2));
    graph->edTo2->setText(QString::number(to2));
    graph->edSteps2->setText(QString::number(steps2));
    // The choices and edits are read by this command, so everything above must be set before it.
    // The second range is filled in even for a 1D scan, with defaults 0, 0 and 1.
    graph->Process1Click();
    ASSERT_TRUE(graph->results.dataReady);
  }
  void Save(const std::string& name) {
    // The answer below is appended to the queue, so answers left over from an earlier step would
    // be consumed first. Leave the queue drained before calling Save.
    dialogs.savePaths.push_back(QPath(name));
    // "Create New Dir?" when the folder is missing.
    if (!QDir(QFileInfo(QPath(name)).absolutePath()).exists()) script.answers.push_back(true);
    graph->Save1Click();
  }
  void Open(const std::string& name) {
    dialogs.openPaths.push_back(QPath(name));
    graph->Open1Click();
  }
  void Screenshot(QWidget* w, const char* name) {
    // Resizing to the present size looks idle, but it marks the size as set explicitly; otherwise
    // the first show() would adjust the widget to its size hint.
    w->resize(w->size());
    w->show();
    // Lets pending layout and paint events run before the widget is grabbed.
    QApplication::processEvents();
    w->grab().save(QString(ZW_UI_SCREENSHOT_DIR "/") + name);
    w->hide();
  }

  TQuestionScript script;
  std::unique_ptr<TfmGraph> graph;
  std::unique_ptr<TfmPlot> plot;
  std::function<void()> inGraph, inPlot;
  std::deque<QString> inputs;
  // Accumulates over a whole test and is not cleared between cases, so an empty list means that no
  // prompt has appeared since SetUp.
  std::vector<std::string> prompts;
};

}  // namespace

TEST_F(TGraphFilesTest, SaveAndOpenRoundTrip) {
  struct TCase {
    const char* name;
    bool twoD, search;
  };
  const std::vector<TCase> cases = {
      {"1D", false, false}, {"1D with a search", false, true}, {"2D", true, false},
      {"2D with a search", true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The four cases get the names one, one-search, two and two-search. The first save finds no
    // folder "out" and creates it; the later ones find it there.
    const std::string name = std::string("out/") + (c.twoD ? "two" : "one") +
                             (c.search ? "-search" : "") + ".zwg";
    TScanResults saved;
    script.texts.clear();
    InGraph([&] {
      if (c.twoD)
        Scan(55, 70, 16, true, 1, 3, 3);
      else
        Scan(0, 100, 50, false);
      if (c.search) {
        inputs.push_back("0.02");
        script.answers.push_back(false);  // not applied
        graph->MaximizeImPart1Click();
        // Three constituents give four entries: the concentrations sit at indices 1 to 3, and
        // index 0 is not a constituent.
        ASSERT_EQ(graph->results.searchConc.size(), 4u);
      }
      Save(name);
      // A copy, because the next step frees the window's results and Open then refills them.
      saved = graph->results;
      // Something else is shown before the file comes back.
      graph->FreeResults();
      Open(name);
    });
    // Drops the four characters ".zwg", so "out/one.zwg" has the companion "out/one.zwd".
    const std::string companion = Path(name.substr(0, name.size() - 4) + ".zwd");
    EXPECT_EQ(ZWGlobal.FileName, companion);
    EXPECT_FALSE(ZWGlobal.Modified);
    EXPECT_TRUE(ZWGlobal.ResultsValid);  // the companion was calculated and shown
    EXPECT_EQ(ZWData.bge.Count(), 3);
    ExpectSameResults(saved, graph->results);
    EXPECT_EQ(graph->cb2D->isChecked(), c.twoD);
    // The reopened state writes the same file again.
    TGraphWindowState w;
    // The window state is written into the file as well, so it is rebuilt from the reopened
    // window's controls. If Open had restored another list item, the byte comparison below would
    // fail.
    w.enable2D = c.twoD;
    w.graphItem = graph->cbGraph->currentIndex();
    w.layerItem = graph->cbGraph2->currentIndex();
    EXPECT_EQ(GraphFileBytes(GraphFileOf(graph->results, w)), ReadBytes(Path(name)));
    if (c.twoD && !c.search) Screenshot(graph.get(), "graph_file_reopened.png");
  }
}

// Open replaces the main document by the companion before it reads the graph file; a refused
// graph file then leaves no results of the previous document: the lists name the companion's
// constituents, and the plot, the exports, Save, the colour map's click and both
// maximisation commands refuse as they do without data.
TEST_F(TGraphFilesTest, RefusedFilesLeaveNoResultsOfThePreviousDocument) {
  TScanResults oneD;
  InGraph([&] { Scan(0, 100, 20, false); oneD = graph->results; });
  // A valid file serves as the base for the damaged ones, so each case differs from it in one
  // respect.
  const std::string goodBytes = GraphFileBytes(GraphFileOf(oneD, {}));
  struct TCase {
    const char* name;
    std::string bytes;
    int companionCount;
    std::string message;
  };
  // Both patches overwrite bytes in place at fixed offsets of the file layout. The length stays
  // right, so the refusal comes from the value and not from a short file; a change of layout has
  // to move these offsets.
  std::string nanSteps = goodBytes;
  const double nan = std::nan("");
  std::memcpy(nanSteps.data() + 63, &nan, 8);
  std::string badVariable = goodBytes;
  const int32_t nine = 9;
  std::memcpy(badVariable.data() + 158, &nine, 4);
  const std::vector<TCase> cases = {
      {"truncated", goodBytes.substr(0, 400), 3, "Incorrect file."},
      {"steps NaN", nanSteps, 3, "Incorrect file."},
      {"variable1 outside 1..N", badVariable, 3, "Incorrect file."},
      {"other letter case", "ZONEWRIGHT" + goodBytes.substr(10), 3, "Incorrect ZWG Identifier"},
      {"other constituent count", goodBytes, 2,
       "Number of Constituents in ZWD and ZWG Files Are Different!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZWGlobal.Modified = false;
    Load(WindowBge(), "bge.zwd");
    TZWData companion = WindowBge(c.companionCount);
    // The new name tells the companion apart from the scanned document, whose first constituent is
    // AmphA.
    companion.bge[0].SetName("Other acid");
    SaveDocument(companion, Path("bad.zwd"));
    WriteBytes(Path("bad.zwg"), c.bytes);
    InGraph([&] {
      Scan(55, 70, 16, true, 1, 3, 3);
      // A maximum above the threshold exists before the file is opened, so the later refusal of
      // the apply command cannot be put down to a scan without a usable maximum.
      ASSERT_GT(graph->results.imMax, graph->results.imThreshold);
      // Draws a map of the old scan first. It is wider than 5 pixels, so the click at column 3
      // further down would hit a point if the old data were still in use.
      inPlot = [&] {
        plot->PLOTClick();
        ASSERT_GT(plot->MapImage().width(), 5);
      };
      graph->Plot1Click();
      inPlot = nullptr;
      script.texts.clear();
      Open("bad.zwg");
      ASSERT_FALSE(script.texts.empty());
      EXPECT_EQ(script.texts.back(), c.message);
      // The document has changed even though the graph file was refused, because the companion is
      // loaded first.
      EXPECT_EQ(ZWData.bge[0].name, "Other acid");
      EXPECT_FALSE(graph->results.dataReady);
      EXPECT_FALSE(graph->results.Has1D());
      EXPECT_FALSE(graph->results.Has2D());
      EXPECT_EQ(graph->cbVar->itemText(3), "Other acid");
      // Two entries per constituent and five others: 11 items for three constituents, 9 for two.
      EXPECT_EQ(graph->cbGraph->count(), 2 * c.companionCount + 5);
      EXPECT_EQ(graph->cbGraph2->count(), 0);
      EXPECT_EQ(graph->Graph->PointCount(graph->sr_dot), 0);
      EXPECT_EQ(graph->llIm->text(), "");

      // Taken after Open, so the concentrations are compared with the companion's and not with
      // those of the scanned document.
      const TZWData document = ZWData;
      script.texts.clear();
      graph->Plot1Click();
      graph->ExportToCSV1Click();
      graph->Save1Click();
      EXPECT_EQ(script.texts, (std::vector<std::string>{"No Calculated 2D Data!",
                                                        "No Data Calculated.",
                                                        "No Data Calculated."}));
      script.texts.clear();
      // Yes is queued on purpose: a command that did ask would go through and change the document,
      // and its question would show up in the texts.
      script.answers = {true, true};
      graph->ApplyImMax1Click();
      graph->MaximizeImPart1Click();
      plot->ShowClickComposition(3, 2);
      // The message after << is evaluated only on failure, when the list is not empty, so front()
      // is valid there.
      EXPECT_TRUE(script.texts.empty()) << script.texts.front();
      EXPECT_TRUE(prompts.empty());
      // The unused answers must go, or the next case would consume them.
      script.answers.clear();
      for (int i = 0; i < c.companionCount; ++i) EXPECT_EQ(ZWData.bge[i].c, document.bge[i].c);
    });
  }

  script.texts.clear();
  InGraph([&] { Open("missing.zwg"); });
  EXPECT_EQ(script.texts, std::vector<std::string>{"File \"" + Path("missing.zwg") + "\" Not Found."});
}

// A reopened 1D file labels array 5 by what it holds, not by the "BC" box as it stands; the
// box decides only when the companion no longer gives the scan's values.
TEST_F(TGraphFilesTest, ReopenedFileLabelsArray5ByItsContent) {
  struct TCase {
    const char* name;
    bool scannedWithBC, boxWhenOpened, companionChanged;
    const char* item3;
  };
  const std::vector<TCase> cases = {
      {"scan without BC, box checked", false, true, false, "Re EV 1"},
      {"scan with BC, box unchecked", true, false, false, "BC"},
      {"companion changed: the box decides", false, true, true, "BC"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZWGlobal.Modified = false;
    Load(WindowBge(), "bge.zwd");
    const std::string name = std::string("bc-") + (c.scannedWithBC ? "on" : "off") +
                             (c.companionChanged ? "-changed" : "") + ".zwg";
    InGraph([&] {
      Scan(0, 100, 10, false, 0, 0, 1, c.scannedWithBC);
      Save(name);
    });
    if (c.companionChanged) {
      // Scales one concentration in the saved companion, so recalculating it no longer reproduces
      // the values stored in the graph file.
      TZWData changed = ZWData;
      changed.bge[1].c *= 1.5;
      SaveDocument(changed, CompanionPath(Path(name)));
    }
    script.texts.clear();
    InGraph([&] {
      // Drops the results of the scan just saved, so that dataReady after Open shows that the file
      // was read.
      graph->FreeResults();
      graph->cbBC->setChecked(c.boxWhenOpened);
      Open(name);
      ASSERT_TRUE(graph->results.dataReady);
      EXPECT_EQ(graph->cbGraph->itemText(3), c.item3);
      graph->cbGraph->setCurrentIndex(3);
      graph->GraphClickSeries(graph->sr_plot, 2);
      ASSERT_FALSE(script.texts.empty());
      const bool bcLines = script.texts.back().find("BC = ") != std::string::npos;
      // The composition text needs both: the array must hold BC and the box must be checked. Of
      // the three cases only the last meets both; the first has no BC array and the second has the
      // box off.
      EXPECT_EQ(bcLines, std::string(c.item3) == "BC" && c.boxWhenOpened);
      dialogs.savePaths.push_back(QPath(std::string("csv-") + name + ".csv"));
      graph->ExportToCSV1Click();
      // The export writes one file per series into a folder named like the chosen path without its
      // ".csv", here "csv-bc-on.zwg" for the second case.
      const std::string folder = Path(std::string("csv-") + name);
      EXPECT_EQ(QFileInfo::exists(QString::fromStdString(folder + "/BC.csv")),
                std::string(c.item3) == "BC");
      EXPECT_EQ(QFileInfo::exists(QString::fromStdString(folder + "/Re EV 1.csv")),
                std::string(c.item3) != "BC");
    });
  }
}

// A backup is a pair of its own: reopened in a new window it gives the document and the
// arrays of its scan bit for bit. A named document is also saved under its name; an untitled
// one is written nowhere else; a refused scan writes no backup.
TEST_F(TGraphFilesTest, BackupAfterAScan) {
  namespace fs = std::filesystem;
  const std::string backup = Path("program/BackUp");
  fs::create_directories(backup);
  // Occupies the numbers 1 to 41 so that the scan's backup has to take 42.
  for (int n = 1; n <= 41; ++n) WriteBytes(BackupFileName(backup, n), "x");
  const std::string name = ZWGlobal.FileName;
  TScanResults saved;
  InGraph([&] {
    graph->cbAutosave->setChecked(true);
    Scan(0, 100, 10, false);
    saved = graph->results;
  });
  const std::string backup42 = BackupFileName(backup, 42);
  ASSERT_TRUE(fs::exists(backup42));
  EXPECT_EQ(ZWGlobal.FileName, name);  // the document keeps its name
  EXPECT_FALSE(ZWGlobal.Modified);
  const std::string documentBytes = DocumentBytes(ZWData);
  EXPECT_EQ(ReadBytes(name), documentBytes);
  EXPECT_EQ(ReadBytes(CompanionPath(backup42)), documentBytes);

  // Reopened in a new window after another document took the main window's place.
  Load(WindowBge(2), "other.zwd");
  // A separate window with no scan of its own, so what it shows comes from the file. The global
  // pointer follows it during Open and is set back before the window is destroyed at the end of
  // the test.
  TfmGraph again(form.get());
  fmGraph = &again;
  dialogs.openPaths.push_back(QString::fromStdString(backup42));
  again.Open1Click();
  fmGraph = graph.get();
  EXPECT_EQ(DocumentBytes(ZWData), documentBytes);
  EXPECT_EQ(ZWGlobal.FileName, CompanionPath(backup42));
  ExpectSameResults(saved, again.results);

  // An untitled document: the backup pair only, nothing named "Untitled" in the working
  // folder, and the document stays marked modified.
  Load(WindowBge(), "bge.zwd");
  ZWGlobal.SetFileName("Untitled");
  ZWGlobal.Modified = true;
  // A stray save under the bare name "Untitled" would land in the working folder, so an empty one
  // is made current. The old folder is restored before the checks, so that a failure cannot affect
  // later tests.
  const fs::path cwd = fs::current_path();
  fs::create_directories(Path("cwd"));
  fs::current_path(Path("cwd"));
  InGraph([&] {
    graph->cbAutosave->setChecked(true);
    Scan(0, 100, 10, false);
  });
  fs::current_path(cwd);
  EXPECT_TRUE(fs::is_empty(Path("cwd")));
  EXPECT_EQ(ReadBytes(CompanionPath(BackupFileName(backup, 43))), DocumentBytes(ZWData));
  EXPECT_EQ(ZWGlobal.FileName, "Untitled");
  EXPECT_TRUE(ZWGlobal.Modified);

  // A refused scan keeps the previous results but backs up nothing.
  script.texts.clear();
  InGraph([&] {
    graph->cbAutosave->setChecked(true);
    // This scan succeeds and takes backup 44. The negative start below is then refused, so number
    // 45 must stay free while the earlier results remain.
    Scan(0, 100, 10, false);
    script.texts.clear();
    graph->edFrom->setText("-1");
    graph->Process1Click();
    EXPECT_TRUE(graph->results.dataReady);
  });
  EXPECT_EQ(script.texts,
            (std::vector<std::string>{"Incorrect Range: Negative Concentration (Action Aborted)",
                                      "No Data Calculated."}));
  EXPECT_TRUE(fs::exists(BackupFileName(backup, 44)));  // the completed scan's
  EXPECT_FALSE(fs::exists(BackupFileName(backup, 45)));
  EXPECT_FALSE(fs::exists(CompanionPath(BackupFileName(backup, 45))));
}

// Runs both search methods from the scan's maximum, declines to apply the result, then recomputes
// the composition reached outside the window to confirm that it is no worse than the starting
// point.
TEST_F(TGraphFilesTest, MaximisationFromTheScanMaximum) {
  for (bool pattern : {true, false}) {
    SCOPED_TRACE(pattern ? "pattern search" : "coordinate search");
    double imMax = 0;
    std::vector<double> reached;
    const TZWData document = ZWData;
    InGraph([&] {
      Scan(0, 100, 101, false);
      imMax = graph->results.imMax;
      ASSERT_GT(imMax, 1e-3);
      graph->cbMDMax->setChecked(pattern);
      inputs.push_back(pattern ? "0.02" : "0");  // the coordinate climb is tested in the core
      // The answers follow the order of the questions: the coordinate search asks whether to test
      // all before it asks whether to apply, so its yes goes in first.
      if (!pattern) script.answers.push_back(true);  // test all
      script.answers.push_back(false);                // not applied
      script.onConfirm = [&](const std::string& text) {
        if (pattern && text == "Apply Concentrations to ZoneWright Main Window?")
          Screenshot(graph.get(), "maximisation_result.png");
      };
      script.texts.clear();
      const QString caption = graph->llIm->text();
      graph->MaximizeImPart1Click();
      script.onConfirm = nullptr;
      EXPECT_EQ(graph->llIm->text(), caption);
      EXPECT_EQ(graph->results.multiplier, pattern ? 0.02 : 0.0);
      // Skips index 0, so that reached[i] belongs to bge[i].
      reached.assign(graph->results.searchConc.begin() + 1, graph->results.searchConc.end());
    });
    EXPECT_EQ(prompts.back(), "Enter Increment Multiplier");
    ASSERT_EQ(reached.size(), 3u);
    // The list of the composition reached, then the apply question.
    ASSERT_GE(script.texts.size(), 2u);
    EXPECT_EQ(script.texts[script.texts.size() - 2], CompositionListText(
                                                         {"AmphA", "AmphB", "Counter ion"}, reached));
    // No means no change to the document.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ZWData.bge[i].c, document.bge[i].c);
    // The tables are built from a copy, so the global document stays as the test left it.
    // EvaluateComposition has to run right before MaxImaginaryPart, which takes no arguments and
    // reads the state of the latest evaluation.
    TZWData copy = ZWData;
    TSpeciesTables tables;
    tables.BuildSpeciesTables(copy);
    for (int i = 0; i < 3; ++i) copy.bge[i].c = reached[static_cast<std::size_t>(i)];
    ASSERT_EQ(tables.EvaluateComposition(copy, false), 1);
    EXPECT_GE(MaxImaginaryPart(), imMax);
  }
}

TEST_F(TGraphFilesTest, SecondUseAndEscapeStopTheSearch) {
  for (bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Escape" : "second MaximizeImPart");
    InGraph([&] {
      Scan(0, 100, 101, false);
      inputs.push_back("0.02");
      script.answers.push_back(false);
      // MaximizeImPart1Click does not return until the search ends, so the interruption is
      // scheduled beforehand. The zero timer fires as soon as the running search processes events.
      QTimer::singleShot(0, graph.get(), [&] {
        EXPECT_TRUE(graph->searchRunning);
        if (escape)
          QTest::keyClick(graph.get(), Qt::Key_Escape);  // must not close the window, only stop
        else
          graph->MaximizeImPart1Click();
      });
      graph->MaximizeImPart1Click();
      EXPECT_FALSE(graph->searchRunning);
      EXPECT_TRUE(graph->results.dataReady);  // the window was not closed
      // Stopped after its first pass: far from where the whole search ends (below 0.01 mM).
      ASSERT_EQ(graph->results.searchConc.size(), 4u);
      EXPECT_GT(graph->results.searchConc[1], 50.0);
    });
  }
}

// Covers applying the scan's maximum to the main document, alone and with the second concentration
// following it, and checks that the engine then gives the scan's value again.
TEST_F(TGraphFilesTest, ApplyImMaxThroughTheRunParameterCommit) {
  ZWGlobal.ManualCalculation = false;  // AUTOMATIC: the commit recalculates
  struct TCase {
    const char* name;
    bool proportional;
  };
  for (const TCase& c : {TCase{"1D", false}, TCase{"proportional 1D", true}}) {
    SCOPED_TRACE(c.name);
    ZWGlobal.Modified = false;  // the last case's apply needs no saving
    Load(WindowBge(), "bge.zwd");
    ZWGlobal.ManualCalculation = false;
    double imMax = 0, imMaxPos = 0;
    InGraph([&] {
      graph->cb2ndC->setChecked(c.proportional);
      Scan(0, 100, 101, false);
      imMax = graph->results.imMax;
      imMaxPos = graph->results.imMaxPos;
      ASSERT_GT(imMax, 1e-3);
      script.answers = {true, true};  // apply, then close the window
      graph->ApplyImMax1Click();
    });
    EXPECT_EQ(ZWData.bge[0].c, imMaxPos);
    // In the proportional case the third constituent keeps its ratio of 2 to 49.6 to the first: a
    // maximum at 24.8 would give 1.0. Otherwise it stays at 2.0.
    EXPECT_EQ(ZWData.bge[2].c, c.proportional ? 2 * imMaxPos / 49.6 : 2.0);
    EXPECT_TRUE(ZWGlobal.Modified);
    EXPECT_TRUE(ZWGlobal.ResultsValid);
    // The applied composition is the scan point's: its imaginary part again.
    TZWData copy = ZWData;
    TSpeciesTables tables;
    tables.BuildSpeciesTables(copy);
    ASSERT_EQ(tables.EvaluateComposition(copy, false), 1);
    // Exact equality, unlike the search test: the scan evaluated this very composition, so any
    // rounding of the committed concentrations would show here.
    EXPECT_EQ(MaxImaginaryPart(), imMax);
  }
}

TEST_F(TGraphFilesTest, NoLayerSelectedIsRefused) {
  const TZWData document = ZWData;
  InGraph([&] {
    Scan(55, 70, 16, true, 1, 3, 3);
    // Index -1 clears the combo box's selection while the 2D results stay, so both commands lack a
    // layer and not data.
    graph->cbGraph2->setCurrentIndex(-1);
    script.texts.clear();
    graph->ApplyImMax1Click();
    graph->MaximizeImPart1Click();
  });
  EXPECT_EQ(script.texts,
            (std::vector<std::string>{"No Concentration Layer Selected.",
                                      "No Concentration Layer Selected."}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ZWData.bge[i].c, document.bge[i].c);
}

TEST_F(TGraphFilesTest, ColourMapOfA2DScanAndItsRegion) {
  InGraph([&] {
    Scan(0, 100, 10, false);
    script.texts.clear();
    graph->Plot1Click();
    EXPECT_EQ(script.texts, std::vector<std::string>{"No Calculated 2D Data!"});

    Scan(40, 80, 41, true, 0.5, 4, 8);
    // With the box off the region gets its own step counts from the pixels it spans: columns 11 to
    // 21 give 11 steps, rows 2 to 5 give 4.
    graph->cbKeepSteps->setChecked(false);
    inPlot = [&] {
      plot->show();  // its activation hides the map until PLOT
      plot->cbDouble->setChecked(true);
      plot->PLOTClick();
      QApplication::processEvents();
      plot->grab().save(ZW_UI_SCREENSHOT_DIR "/colour_map_2d_scan.png");
      plot->hide();
      // Back to single size before the clicks, as the coordinates below count one pixel per point.
      // The image is then two pixels larger each way than the scan: 41 by 8 points give 43 by 10.
      plot->cbDouble->setChecked(false);
      plot->PLOTClick();
      ASSERT_EQ(plot->MapImage().width(), 43);
      ASSERT_EQ(plot->MapImage().height(), 10);
      // Queued before the mouse release, which completes the region and brings up the question.
      script.answers.push_back(true);
      plot->ImageMouseDown(11, 2);
      plot->ImageMouseUp(21, 5);
    };
    graph->Plot1Click();
    inPlot = nullptr;
    const TScanResults& r = graph->results;
    // The pixel coordinates serve directly as indices: the press at (11, 2) reads column 11 of
    // layer 2, the release at (21, 5) column 21 of layer 5. Array 4 holds the scanned
    // concentration.
    EXPECT_EQ(r.editFrom, r.results2D[2][4][11]);
    EXPECT_EQ(r.editTo, r.results2D[5][4][21]);
    EXPECT_EQ(r.editFrom2, r.layerValues[2]);
    EXPECT_EQ(r.editTo2, r.layerValues[5]);
    EXPECT_EQ(r.editSteps, 11);
    EXPECT_EQ(r.editSteps2, 4);
    EXPECT_EQ(graph->edFrom->text(), FloatText(r.editFrom));
  });
}

TEST_F(TGraphFilesTest, SaveAndOpenFailures) {
  InGraph([&] { Scan(0, 100, 10, false); });
  const std::string name = ZWGlobal.FileName;
  // The graph path is a folder: nothing is written, the document keeps its name.
  std::filesystem::create_directories(Path("taken.zwg"));
  script.texts.clear();
  InGraph([&] { Save("taken.zwg"); });
  EXPECT_EQ(script.texts, std::vector<std::string>{"Error: Can't create new file\n" +
                                                    Path("taken.zwg") + ": Is a directory"});
  EXPECT_EQ(ZWGlobal.FileName, name);
  EXPECT_FALSE(std::filesystem::exists(Path("taken.zwd")));
  // An existing companion too large to be read back: refused before anything is written.
  WriteBytes(Path("huge.zwd"), "old");
  // Growing the file keeps its first bytes and pads the rest with zeros up to 13 MiB, which is why
  // the check below compares just the first three bytes.
  std::filesystem::resize_file(Path("huge.zwd"), std::size_t{13} << 20);
  script.texts.clear();
  InGraph([&] { Save("huge.zwg"); });
  EXPECT_EQ(script.texts, std::vector<std::string>{"Error: Can't read from file\n" +
                                                    Path("huge.zwd") + ": larger than any document"});
  EXPECT_EQ(ZWGlobal.FileName, name);
  EXPECT_FALSE(std::filesystem::exists(Path("huge.zwg")));
  EXPECT_EQ(ReadBytes(Path("huge.zwd")).substr(0, 3), "old");

  // Save refuses without results.
  script.texts.clear();
  InGraph([&] {
    // The arrays of the first scan are still there; clearing the flag alone must make Save refuse.
    graph->results.dataReady = false;
    graph->Save1Click();
  });
  EXPECT_EQ(script.texts, std::vector<std::string>{"No Data Calculated."});

  struct TCase {
    const char* name;
    TZWData companion;
    std::string message;
  };
  TZWData empty;
  empty.Reset();
  TZWData invalid = WindowBge();
  invalid.bge[0].c = -1;
  // The expected text is built from Validate itself, so it follows changes in wording. The check
  // below makes sure that the document really is invalid; otherwise the expectation would shrink
  // to its last line.
  const std::string expectedInvalid = invalid.Validate(false, false) + "\nCannot Open ZWD File.";
  ASSERT_FALSE(invalid.Validate(false, false).empty());
  const std::vector<TCase> cases = {
      {"companion without BGE constituents", empty, "No ZWD Data"},
      {"companion failing validation", invalid, expectedInvalid},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZWGlobal.Modified = false;
    Load(WindowBge(), "bge.zwd");
    SaveDocument(c.companion, Path("case.zwd"));
    // The graph file holds nothing but the identifier. The companion must be refused before it is
    // read, or another message would appear in the list.
    WriteBytes(Path("case.zwg"), "ZoneWright");
    const TZWData before = ZWData;
    script.texts.clear();
    InGraph([&] { Open("case.zwg"); });
    EXPECT_EQ(script.texts, std::vector<std::string>{c.message});
    if (c.companion.bge.Count() > 0) {
      // The refused companion has -1 here, so an unchanged concentration shows that it did not
      // replace the open document.
      EXPECT_EQ(ZWData.bge[0].c, before.bge[0].c);  // the main document stays
    }
  }
}
