#pragma once
// The parameter-scan window "Graph": 1D and 2D scans of BGE concentrations (the core's
// analysis/parameter_scan.h) on a copy of the document, the plot of any quantity against the
// scanned concentration, the complex-interval report, and the commands built on a scan: the
// imaginary-part maximisation, graph files and backups, the CSV export and the colour map.
// Created with the other windows at start and destroyed at exit; the main window's Graph
// command opens it modally. Every command is a public member named after its control and event.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string>

#include "analysis/parameter_scan.h"
#include "analysis/species_tables.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QWidget;
class TChartWidget;
class TWindowRunControl;

// The parameter-scan window ("Graph").
class TfmGraph : public QDialog {
  Q_OBJECT

 public:
  explicit TfmGraph(QWidget* parent = nullptr);
  ~TfmGraph() override;

  // ---- events ----
  void FormActivate();
  // The Process command: a 1D or 2D scan; while one runs, a second use only asks it to stop.
  void Process1Click();
  void Action1Execute();  // Escape: stop request
  void cbGraphChange();   // quantity or layer chosen
  // A click on point `index` of series `series` (0: sr_plot, 1: sr_dot).
  void GraphClickSeries(int series, int index);
  // Enter or Insert in one of the seven edits (Qt::Key_Return, Qt::Key_Insert).
  void edKeyDown(QLineEdit* edit, int key);
  void ActualRange1Click();
  void SetImRangeClick();
  void SetRangeAround1Click();
  // Every change of "Enable 2nd Variable", by mouse or keyboard.
  void cb2DClick();
  void cbVarChange();
  void cbVar2Change();
  void cb2ndCClick();
  void cbBCClick();
  void Close1Click();
  void ExportToCSV1Click();
  void ExportXYZToCSV1Click();
  // Graph files, backups, the colour map and the maximisation (parameter_scan_window_graph_files.cpp).
  void Open1Click();
  void Save1Click();
  void Backup();  // the Process command's autosave
  void Plot1Click();
  void MaximizeImPart1Click();
  void ApplyImMax1Click();

  // ---- operations ----
  void UpdateControls();
  void FillLists();
  void ReadEdits();
  // Plots the selected quantity; in 2D first copies the selected layer into the display
  // buffer and analyses its complex interval.
  void ShowGraph();
  void FreeResults();
  // Releases the results and rebuilds the lists for `count` BGE constituents of the document.
  void ReleaseResultsFor(int32_t count);
  void EndProcessing();
  // The complex-interval report of the display buffer into llIm.
  void AnalyzeComplexInterval();
  // 1-based layer selected in cbGraph2, 0 for none (also without 2D results).
  int64_t SelectedLayer() const;
  // 2D results are present and "Enable 2nd Variable" is checked.
  bool Showing2D() const;
  // The text of cbGraph item 3: "BC" when array 5 holds (or, without results, will hold) the
  // buffer capacity, else "Re EV 1".
  QString BCItemText() const;
  // The composition evaluator on the window's tables.
  void BuildSpeciesTables(const TZWData& document) { tables.BuildSpeciesTables(document); }
  int EvaluateComposition(TZWData& document, bool keepTables) {
    return tables.EvaluateComposition(document, keepTables);
  }
  // A scan, a maximisation or a backup is writing the results.
  bool Busy() const { return processRunning || scanRunning || searchRunning || autosaving; }

  // ---- controls ----
  QMenuBar* MainMenu1 = nullptr;
  QAction* Process1 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Open1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* ExportToCSV1 = nullptr;
  QAction* ExportXYZToCSV1 = nullptr;
  QAction* Plot1 = nullptr;
  QAction* ActualRange1 = nullptr;
  QAction* SetImRange = nullptr;
  QAction* SetRangeAround1 = nullptr;
  QAction* ApplyImMax1 = nullptr;
  QAction* MaximizeImPart1 = nullptr;
  QAction* Close1 = nullptr;
  QAction* Action1 = nullptr;
  QComboBox* cbVar = nullptr;
  QComboBox* cbVar2 = nullptr;
  QLineEdit* edFrom = nullptr;
  QLineEdit* edTo = nullptr;
  QLineEdit* edSteps = nullptr;
  QLineEdit* edFrom2 = nullptr;
  QLineEdit* edTo2 = nullptr;
  QLineEdit* edSteps2 = nullptr;
  QCheckBox* cb2D = nullptr;
  QCheckBox* cbAutosave = nullptr;
  QLineEdit* edPtSize = nullptr;
  QCheckBox* cbMDMax = nullptr;
  QCheckBox* cbSphere = nullptr;
  QCheckBox* cbKeepSteps = nullptr;
  QCheckBox* cb2ndC = nullptr;
  QCheckBox* cbBC = nullptr;
  QGroupBox* gbConstant = nullptr;
  QCheckBox* cbPH = nullptr;
  QCheckBox* cbIS = nullptr;
  QCheckBox* cbCond = nullptr;
  QLineEdit* edPH = nullptr;
  QLineEdit* edIS = nullptr;
  QLineEdit* edCond = nullptr;
  QComboBox* cbGraph = nullptr;
  QComboBox* cbGraph2 = nullptr;
  QLabel* llIS = nullptr;
  QLabel* llIm = nullptr;
  QWidget* plProcessing = nullptr;
  QLabel* llProcessing = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  TChartWidget* Graph = nullptr;
  int sr_plot = 0;  // series of Graph
  int sr_dot = 1;

  // ---- members ----
  TScanResults results;
  bool stopRequested = false;
  double clickedX = 0;
  bool searchRunning = false;
  bool scanRunning = false;
  std::string graphFileName;
  bool openOnActivate = false;
  bool closeConfirmed = false;
  bool loadingGraph = false;
  double startTime = 0;  // days, when Process was started
  bool autosaving = false;
  int32_t pointSize = 3;
  // The composition evaluator's tables; the buffer-capacity window and the stability scan use
  // them through this window.
  TSpeciesTables tables;
  int variableIndex = -1;
  int variable2Index = -1;
  // Running flags of the Process command and of the two scans.
  bool processRunning = false;
  bool scan1DRunning = false;
  bool scan2DRunning = false;
  // The running loop's control, for the stop requests; null at rest.
  TWindowRunControl* runControl = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and closing never end a running loop's window: they ask the loop to stop
  // (QDialog's closeEvent goes through reject() and ignores a close that left it shown).
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True when the scan completed.
  bool Scan(bool twoD);
  // Close, Open, the exports, cb2D, the range commands locked while a loop writes the results.
  void SetResultCommandsEnabled(bool enabled);
  void ExportCsv(bool xyz);
  // In 2D the range commands fix the second range to the layer shown (none: unchanged).
  void FixLayerRange();
  // The item of cbGraph as quantity array k (0 for the two "All" items).
  int ItemArray(int item) const;
  bool closing = false;
};

// The window object of the program; null until created at start.
extern TfmGraph* fmGraph;
