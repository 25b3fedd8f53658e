/*
 * Runs scans over one or two variables, charts them and exports them. Scan turns lists and edits
 * into a TScanRequest, CheckScan vets it, and Scan1D or Scan2D fills `results`, from which
 * ShowGraph, the click handler and the export read. The range values live in `results`: ReadEdits
 * takes typed text in and UpdateControls writes the fields back, so a handler that changes a range
 * reads first and updates last. results.dataReady decides whether there is anything to show.
 * Events are processed during a scan, and the flags with runControl turn a second Process1 click
 * into a stop.
 */
#include "ui/analysis/parameter_scan_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "analysis/scan_csv.h"
#include "engine/run_control.h"
#include "model/document.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "numerics/work.h"
#include "ui/analysis/analysis_widgets.h"
#include "ui/analysis/window_run_control.h"
#include "ui/chart_widget.h"
#include "ui/scope_exit.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_dialogs.h"
#include "ui/main/main_window.h"
#include "ui/main/number_text.h"

// The constructor leaves this alone; the destructor clears it if it refers to the dying window.
TfmGraph* fmGraph = nullptr;

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string Number(double x) { return FloatToStr(x); }

QCheckBox* Box(const char* name, const QString& caption, bool checked) {
  // Created without a parent: the box passes to the window once the layout holding it is installed
  // there. A box left out of every layout would have no owner.
  auto* box = new QCheckBox(caption);
  box->setObjectName(name);
  box->setChecked(checked);
  return box;
}

QAction* Entry(QMenuBar* menu, const char* name, const QString& caption) {
  // The action sits directly in the menu bar without a submenu, so one click triggers it like a
  // button.
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

// A disabled entry serves as a visible divider between the commands of the bar.
void Separator(QMenuBar* menu) { menu->addAction("||")->setEnabled(false); }

double NowDays() {
  // Milliseconds since the epoch as a fraction of days: 43200000 ms, twelve hours, give 0.5.
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 86400000.0;
}

}  // namespace

// Creates the controls, then the layouts that take ownership of them, then the connections.
// UpdateControls comes last because it touches controls from all of these groups.
TfmGraph::TfmGraph(QWidget* parent) : QDialog(parent) {
  setObjectName("fmGraph");
  setWindowTitle("Graph");
  resize(791, 537);
  setMinimumSize(790, 535);

  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  Process1 = Entry(MainMenu1, "Process1", "CALCULATE!");
  Separator(MainMenu1);
  File1 = MainMenu1->addMenu("File");
  File1->setObjectName("File1");
  Open1 = File1->addAction("Open");
  Open1->setObjectName("Open1");
  Save1 = File1->addAction("Save");
  Save1->setObjectName("Save1");
  File1->addSeparator();
  ExportToCSV1 = File1->addAction("Export XY To CSV");
  ExportToCSV1->setObjectName("ExportToCSV1");
  ExportXYZToCSV1 = File1->addAction("Export XYZ To CSV");
  ExportXYZToCSV1->setObjectName("ExportXYZToCSV1");
  Separator(MainMenu1);
  Plot1 = Entry(MainMenu1, "Plot1", "Plot");
  Separator(MainMenu1);
  ActualRange1 = Entry(MainMenu1, "ActualRange1", "SetActualRange");
  Separator(MainMenu1);
  SetImRange = Entry(MainMenu1, "SetImRange", "SetImRange");
  Separator(MainMenu1);
  SetRangeAround1 = Entry(MainMenu1, "SetRangeAround1", "SetRangeAround");
  Separator(MainMenu1);
  ApplyImMax1 = Entry(MainMenu1, "ApplyImMax1", "ApplyImMax");
  Separator(MainMenu1);
  MaximizeImPart1 = Entry(MainMenu1, "MaximizeImPart1", "MaximizeImPart");
  Separator(MainMenu1);
  Close1 = Entry(MainMenu1, "Close1", "Close");

  Action1 = new QAction("Stop", this);
  Action1->setObjectName("Action1");
  Action1->setShortcut(QKeySequence(Qt::Key_Escape));
  Action1->setShortcutContext(Qt::WindowShortcut);
  // The action appears in no menu, so it must be added to the window for its shortcut to work.
  // Escape then goes to Action1Execute instead of closing the dialog.
  addAction(Action1);

  cbVar = new QComboBox;
  cbVar->setObjectName("cbVar");
  cbVar2 = new QComboBox;
  cbVar2->setObjectName("cbVar2");
  auto* ranges = new QGridLayout;
  ranges->addWidget(new QLabel("Select Variable"), 0, 0);
  ranges->addWidget(cbVar, 1, 0);
  edFrom = LabelledEdit(ranges, 0, 1, "edFrom", "From");
  edTo = LabelledEdit(ranges, 0, 2, "edTo", "To");
  edSteps = LabelledEdit(ranges, 0, 3, "edSteps", "Steps (# of data points)");
  ranges->addWidget(new QLabel("Select 2nd Variable"), 2, 0);
  ranges->addWidget(cbVar2, 3, 0);
  edFrom2 = LabelledEdit(ranges, 2, 1, "edFrom2", "From");
  edTo2 = LabelledEdit(ranges, 2, 2, "edTo2", "To");
  edSteps2 = LabelledEdit(ranges, 2, 3, "edSteps2", "Steps (# of data points)");
  edPtSize = LabelledEdit(ranges, 0, 4, "edPtSize", "Point Size");

  cb2D = Box("cb2D", "Enable 2nd Variable", false);
  cbAutosave = Box("cbAutosave", "Enable Autosave", false);
  cbMDMax = Box("cbMDMax", "Multi-D \"MaximizeImPart\"", true);
  cbSphere = Box("cbSphere", "Multi-D Sphere Optim", true);
  cbSphere->setVisible(false);
  cbKeepSteps = Box("cbKeepSteps", "Keep Steps (Plot Mouse Range)", true);
  cb2ndC = Box("cb2ndC", "2nd Var: c as 1st", false);
  cbBC = Box("cbBC", "BC (last comp HCl)", true);
  auto* boxes = new QGridLayout;
  boxes->addWidget(cb2D, 0, 0);
  boxes->addWidget(cbAutosave, 0, 1);
  boxes->addWidget(cbMDMax, 0, 2);
  boxes->addWidget(cbSphere, 0, 3);
  boxes->addWidget(cbKeepSteps, 1, 0);
  boxes->addWidget(cb2ndC, 1, 1);
  boxes->addWidget(cbBC, 1, 2);

  gbConstant = new QGroupBox("Set Constant");
  gbConstant->setObjectName("gbConstant");
  auto* constants = new QGridLayout(gbConstant);
  cbPH = Box("cbPH", "pH", false);
  cbIS = Box("cbIS", "Ionic Strength", false);
  cbCond = Box("cbCond", "Conductivity", false);
  edPH = new QLineEdit;
  edPH->setObjectName("edPH");
  edIS = new QLineEdit;
  edIS->setObjectName("edIS");
  edCond = new QLineEdit;
  edCond->setObjectName("edCond");
  int row = 0;
  for (auto [box, edit] : {std::pair{cbPH, edPH}, {cbIS, edIS}, {cbCond, edCond}}) {
    box->setEnabled(false);
    edit->setEnabled(false);
    constants->addWidget(box, row, 0);
    // The row advances in this second call, so a box and its edit share a row.
    constants->addWidget(edit, row++, 1);
  }
  gbConstant->setVisible(false);

  cbGraph = new QComboBox;
  cbGraph->setObjectName("cbGraph");
  cbGraph2 = new QComboBox;
  cbGraph2->setObjectName("cbGraph2");
  llIS = new QLabel;
  llIS->setObjectName("llIS");
  llIm = new QLabel("----");
  llIm->setObjectName("llIm");
  llIm->setTextInteractionFlags(Qt::TextSelectableByMouse);
  plProcessing = new QWidget;
  plProcessing->setObjectName("plProcessing");
  llProcessing = new QLabel("Processing");
  llProcessing->setObjectName("llProcessing");
  ProgressBar1 = new QProgressBar;
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  auto* processing = new QVBoxLayout(plProcessing);
  processing->addWidget(llProcessing);
  processing->addWidget(ProgressBar1);
  plProcessing->setVisible(false);

  Graph = new TChartWidget;
  Graph->setObjectName("Graph");
  // Single quantities go into both series, a line with clickable dots on it. The two "All" items
  // fill the dots alone, as a line would join values of different constituents.
  sr_plot = Graph->AddSeries(TChartWidget::TSeriesKind::FastLine);
  sr_dot = Graph->AddSeries(TChartWidget::TSeriesKind::Point);
  Graph->SetSeriesColor(sr_plot, Qt::blue);
  Graph->SetSeriesColor(sr_dot, Qt::red);
  Graph->SetLegendVisible(false);
  Graph->SetZoomEnabled(true);
  Graph->SetAxisLabelFormat(TChartWidget::TAxis::Bottom, "0.######");
  Graph->SetAxisLabelFormat(TChartWidget::TAxis::Left, "0.#########");
  Graph->SetAxisMinorTicks(TChartWidget::TAxis::Bottom, 4);

  auto* side = new QVBoxLayout;
  side->addWidget(llIS);
  side->addWidget(new QLabel("Quantity"));
  side->addWidget(cbGraph);
  side->addWidget(new QLabel("Concentration Layer"));
  side->addWidget(cbGraph2);
  side->addWidget(llIm);
  side->addWidget(plProcessing);
  side->addWidget(gbConstant);
  side->addStretch(1);
  auto* sidePanel = new QWidget;
  sidePanel->setLayout(side);
  sidePanel->setMaximumWidth(290);
  llIm->setWordWrap(true);
  auto* body = new QHBoxLayout;
  // The stretch gives spare width to the chart, while the side panel stays at 290 pixels or less.
  body->addWidget(Graph, 1);
  body->addWidget(sidePanel);
  auto* layout = new QVBoxLayout(this);
  // A QDialog has no menu bar area of its own; the layout reserves the space above the other rows.
  layout->setMenuBar(MainMenu1);
  layout->addLayout(ranges);
  layout->addLayout(boxes);
  layout->addLayout(body, 1);

  auto on = [this](QAction* action, void (TfmGraph::*handler)()) {
    connect(action, &QAction::triggered, this, Guarded(this, handler));
  };
  on(Process1, &TfmGraph::Process1Click);
  on(Action1, &TfmGraph::Action1Execute);
  on(Open1, &TfmGraph::Open1Click);
  on(Save1, &TfmGraph::Save1Click);
  on(ExportToCSV1, &TfmGraph::ExportToCSV1Click);
  on(ExportXYZToCSV1, &TfmGraph::ExportXYZToCSV1Click);
  on(Plot1, &TfmGraph::Plot1Click);
  on(ActualRange1, &TfmGraph::ActualRange1Click);
  on(SetImRange, &TfmGraph::SetImRangeClick);
  on(SetRangeAround1, &TfmGraph::SetRangeAround1Click);
  on(ApplyImMax1, &TfmGraph::ApplyImMax1Click);
  on(MaximizeImPart1, &TfmGraph::MaximizeImPart1Click);
  on(Close1, &TfmGraph::Close1Click);
  auto changed = [this](QComboBox* box, void (TfmGraph::*handler)()) {
    // This signal also fires when code changes the index or clears the list, so code that refills
    // a list has to block signals if the handler must not run.
    connect(box, &QComboBox::currentIndexChanged, this, Guarded(this, handler));
  };
  changed(cbGraph, &TfmGraph::cbGraphChange);
  changed(cbGraph2, &TfmGraph::cbGraphChange);
  changed(cbVar, &TfmGraph::cbVarChange);
  changed(cbVar2, &TfmGraph::cbVar2Change);
  // toggled, not clicked: Space changes the box as the mouse does.
  connect(cb2D, &QCheckBox::toggled, this, Guarded(this, &TfmGraph::cb2DClick));
  connect(cb2ndC, &QCheckBox::clicked, this, Guarded(this, &TfmGraph::cb2ndCClick));
  connect(cbBC, &QCheckBox::toggled, this, Guarded(this, &TfmGraph::cbBCClick));
  connect(Graph, &TChartWidget::seriesPointClicked, this, [this](int series, int index) {
    RunGuarded([=, this] { GraphClickSeries(series, index); });
  });
  // Keys typed in these seven edits pass through eventFilter before the edit sees them.
  for (QLineEdit* edit : {edFrom, edTo, edSteps, edFrom2, edTo2, edSteps2, edPtSize})
    edit->installEventFilter(this);

  UpdateControls();
}

TfmGraph::~TfmGraph() {
  if (fmGraph == this) fmGraph = nullptr;
}

// Takes Return, Enter and Insert from the watched edits and hands them to edKeyDown. All other
// events, and these keys on an object that is no QLineEdit, go on to the base class.
bool TfmGraph::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Insert) {
      auto* edit = qobject_cast<QLineEdit*>(watched);
      if (edit) {
        // The keypad's Enter is passed on as Return, so edKeyDown has one code to compare.
        RunGuarded([=, this] { edKeyDown(edit, key == Qt::Key_Enter ? Qt::Key_Return : key); });
        return true;  // Enter must not reach the dialog's default button
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfmGraph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormActivate(); });
}

// During a run this just asks for a stop and the window stays open; closing it takes another
// request afterwards. Otherwise it asks once, frees the results and closes.
void TfmGraph::reject() {
  if (Busy()) {
    Action1Execute();
    return;
  }
  // closeConfirmed may already be set by FormActivate, which skips the question. It is lowered
  // again below, so the next closing asks anew.
  if (!closeConfirmed) closeConfirmed = ConfirmMessage("Close Graph Window (Delete Actual Data)?");
  if (!closeConfirmed) return;
  FreeResults();
  llIm->setText("");
  scanRunning = searchRunning = false;
  closeConfirmed = false;
  // Drawn after the release, so the chart does not keep curves of freed results when the window is
  // shown again.
  ShowGraph();
  QDialog::reject();
}

void TfmGraph::FormActivate() {
  if (openOnActivate) {
    // Lowered before the file is opened, so the next showing does not open one again.
    openOnActivate = false;
    Open1Click();
    if (ZWData.bge.Count() >= 1) return;
    closeConfirmed = true;
    // Queued, because the window is still inside its show event; the closing runs once that event
    // has been handled.
    QMetaObject::invokeMethod(this, &TfmGraph::reject, Qt::QueuedConnection);
    return;
  }
  // With results present, count describes the arrays and must not follow a document that has
  // changed since.
  if (!results.dataReady) results.count = ZWData.bge.Count();
  FillLists();
  ReadEdits();
  UpdateControls();
}

// The lists stay untouched while results exist, because their item numbers address the arrays of
// those results. Items 0 to 2 are pH, ionic strength and conductivity, and the constituents follow
// from 3 to N + 2: for N = 3 they are items 3, 4 and 5.
void TfmGraph::FillLists() {
  if (results.dataReady) return;
  const int32_t N = results.count;
  QStringList variables{"pH", "Ionic Strength", "Conductivity"};
  for (int32_t i = 0; i < N && i < ZWData.bge.Count(); ++i) variables << Q(ZWData.bge[i].name);
  {
    // clear() changes the index to -1. Without the blockers cbVarChange would store that in
    // variableIndex before it is used below, and the quantity list would redraw the chart.
    const QSignalBlocker block1(cbVar), block2(cbVar2), block3(cbGraph);
    cbVar->clear();
    cbVar->addItems(variables);
    // The earlier choice is kept if it still names a constituent; otherwise variable 1 falls back
    // to the first one and variable 2 to the last.
    cbVar->setCurrentIndex(variableIndex >= 3 && variableIndex <= N + 2 ? variableIndex : 3);
    cbVar2->clear();
    cbVar2->addItems(variables);
    cbVar2->setCurrentIndex(variable2Index >= 3 && variable2Index <= N + 2 ? variable2Index
                                                                            : N + 2);
    cbGraph->clear();
    for (const std::string& item : ScanQuantityItems(N, false)) cbGraph->addItem(Q(item));
    if (N >= 1) cbGraph->setItemText(3, BCItemText());
    // Starts on item 3 when the BC box is checked, otherwise on item 2N + 3, which shows N values
    // per point: item 9 for N = 3.
    cbGraph->setCurrentIndex(N >= 1 && cbBC->isChecked() ? 3 : 2 * N + 3);
  }
}

QString TfmGraph::BCItemText() const {
  // With results present the label follows what array 5 holds, not the box.
  const bool bc = results.Has1D() ? results.bufferCapacityInArray5 : cbBC->isChecked();
  return bc ? "BC" : "Re EV 1";
}

// Overwrites the edits from the stored fields, so text not yet taken in by ReadEdits is lost.
// Called after ReadEdits it also replaces an unreadable text with the last good value.
void TfmGraph::UpdateControls() {
  edPH->setText(FloatText(results.constPH));
  edCond->setText(FloatText(results.constConductivity));
  edIS->setText(FloatText(results.constIonicStrength));
  edFrom->setText(FloatText(results.editFrom));
  edTo->setText(FloatText(results.editTo));
  edSteps->setText(FloatText(results.editSteps));
  edFrom2->setText(FloatText(results.editFrom2));
  edTo2->setText(FloatText(results.editTo2));
  edSteps2->setText(FloatText(results.editSteps2));
  edPtSize->setText(FloatText(pointSize));
  Graph->SetSeriesPointSize(sr_dot, pointSize);
  // The main window or its box may not exist, in which case the correction counts as off.
  const bool correction = FormMain && FormMain->CheckBoxISCorrection &&
                          FormMain->CheckBoxISCorrection->isChecked();
  llIS->setText(correction ? "IS Correction: ON" : "IS Correction: OFF");
  llIS->setStyleSheet(correction ? "color: red" : "color: black");
  cbGraph->setEnabled(results.dataReady);
  // The second variable is needed for a 2D scan and also for a 1D scan with the second
  // concentration in proportion; the second range is needed in 2D alone.
  cbVar2->setEnabled(cb2D->isChecked() || cb2ndC->isChecked());
  edFrom2->setEnabled(cb2D->isChecked());
  edTo2->setEnabled(cb2D->isChecked());
  edSteps2->setEnabled(cb2D->isChecked());
  cbGraph2->setEnabled(!searchRunning && !scanRunning && cb2D->isChecked());
  if (!results.dataReady) llIm->setText("");
}

// Takes over each text that parses and keeps the old value for the rest, without a message. It
// leaves the edits as they are, so the caller follows with UpdateControls if they should show the
// stored values.
void TfmGraph::ReadEdits() {
  double x = 0;
  int n = 0;
  auto real = [&](QLineEdit* edit, double& value) {
    if (StrToFloatSafe(edit->text().toStdString(), x)) value = x;
  };
  auto whole = [&](QLineEdit* edit, double& value) {
    if (StrToIntSafe(edit->text().toStdString(), n)) value = n;
  };
  real(edFrom, results.editFrom);
  real(edTo, results.editTo);
  whole(edSteps, results.editSteps);
  real(edFrom2, results.editFrom2);
  real(edTo2, results.editTo2);
  whole(edSteps2, results.editSteps2);
  // A point size of 0 or below is ignored like an unreadable text.
  if (StrToIntSafe(edPtSize->text().toStdString(), n) && n > 0) pointSize = n;
}

// Layers are counted from 1, list items from 0: the first item gives layer 1. The result 0 means
// that there are no 2D results or no valid selection, and callers must test for it before indexing
// layerValues.
int64_t TfmGraph::SelectedLayer() const {
  if (!results.Has2D()) return 0;
  const int item = cbGraph2->currentIndex();
  if (item < 0 || item >= results.Layers()) return 0;
  return item + 1;
}

bool TfmGraph::Showing2D() const {
  return results.dataReady && cb2D->isChecked() && results.Has2D();
}

int TfmGraph::ItemArray(int item) const { return ScanItemArray(item, results.count); }

void TfmGraph::AnalyzeComplexInterval() {
  bool found = false;
  // The leading :: selects the free function; the plain name would find this member instead.
  const std::string caption = ::AnalyzeComplexInterval(results, &found);
  llIm->setText(Q(caption));
  llIm->setStyleSheet("color: black");
}

// Redraws the chart from `results` for the selected quantity and, in 2D, the selected layer. The
// series are emptied first, so each early return leaves an empty chart and not the previous curve.
void TfmGraph::ShowGraph() {
  Graph->ClearSeries(sr_plot);
  Graph->ClearSeries(sr_dot);
  if (!results.dataReady) {
    Graph->Replot();
    return;
  }
  if (cb2D->isChecked()) {
    const int64_t layer = SelectedLayer();
    // ShowLayer must succeed before drawing, since the code below reads results1D in both modes.
    if (layer == 0 || !results.ShowLayer(layer)) {
      Graph->Replot();
      return;
    }
    AnalyzeComplexInterval();
  }
  if (!results.Has1D()) return;
  const int32_t N = results.count;
  const int64_t P = results.Points();
  const TScanArrays& a = results.results1D;
  const int item = cbGraph->currentIndex();
  std::vector<double> x, y;
  // These two items show the values of all N constituents together. For N = 3, item 9 has base 4
  // and draws arrays 5 to 7, and item 10 has base 7 and draws arrays 8 to 10, each against array
  // 4.
  if (item == 2 * N + 3 || item == 2 * N + 4) {
    const int32_t base = item == 2 * N + 3 ? 4 : N + 4;
    x.reserve(static_cast<std::size_t>(P * N));
    y.reserve(static_cast<std::size_t>(P * N));
    // The N dots of one scan point are stored next to each other; GraphClickSeries divides by N to
    // get back to the point, so the loop order must stay.
    for (int64_t i = 1; i <= P; ++i)
      for (int32_t j = 1; j <= N; ++j) {
        x.push_back(a[4][i]);
        y.push_back(a[base + j][i]);
      }
    Graph->SetSeriesData(sr_dot, x, y);
  } else if (const int k = ItemArray(item); k > 0) {
    // The arrays are filled from index 1, so element 0 is skipped and the P values after it are
    // copied.
    x.assign(a[4].begin() + 1, a[4].begin() + 1 + P);
    y.assign(a[k].begin() + 1, a[k].begin() + 1 + P);
    Graph->SetSeriesData(sr_plot, x, y);
    Graph->SetSeriesData(sr_dot, x, y);
  }
  Graph->SetAxisTitle(TChartWidget::TAxis::Left, cbGraph->currentText());
  // x is the concentration of variable 1; the lists keep the items of the results.
  const int v1 = results.variable1;
  const QString name = v1 >= 1 && v1 + 2 < cbVar->count() ? cbVar->itemText(v1 + 2) : QString();
  Graph->SetAxisTitle(TChartWidget::TAxis::Bottom,
                      name.isEmpty() ? QString("c (mM)") : "c(" + name + ") (mM)");
  Graph->SetSeriesVisible(sr_plot, true);
  Graph->SetSeriesVisible(sr_dot, true);
  // The bottom axis is left alone, so a zoomed x range survives a change of quantity. Scan resets
  // that axis itself when new data arrive.
  Graph->SetAxisAutomatic(TChartWidget::TAxis::Left, true);
  Graph->Replot();
}

void TfmGraph::FreeResults() {
  results.FreeResults();
  tables.Free();
}

// Undoes the display changes made by Scan, which runs this through a scope exit on every way out.
// The quantity list is not restored here; UpdateControls enables it according to dataReady.
void TfmGraph::EndProcessing() {
  Process1->setText("CALCULATE!");
  plProcessing->setVisible(false);
  llIm->setVisible(true);
  scanRunning = false;
  llProcessing->setText("Processing");
}

void TfmGraph::SetResultCommandsEnabled(bool enabled) {
  for (QAction* action : {Close1, Open1, Save1, ExportToCSV1, ExportXYZToCSV1, Plot1,
                          ActualRange1, SetImRange, SetRangeAround1, ApplyImMax1})
    action->setEnabled(enabled);
  // Locked as well, because toggling it marks the results as absent. Process1 stays enabled, as it
  // is the stop command during a scan.
  cb2D->setEnabled(enabled);
}

// ---- events ----

void TfmGraph::Action1Execute() {
  // The flag keeps a request that arrives before a run control exists; Scan reads it once its
  // control is in place.
  stopRequested = true;
  if (runControl) runControl->RequestStop();
}

void TfmGraph::Process1Click() {
  startTime = NowDays();
  cbGraph2->setEnabled(false);
  // A second click can arrive while the running scan processes events, and is then a request to
  // stop.
  if (processRunning) {
    Action1Execute();
    return;
  }
  // Declared outside the block because it is needed after the guards have ended: the flag is
  // lowered and the commands are enabled again before the backup or its warning.
  bool completed = false;
  {
    const TRunningFlagGuard running(processRunning);
    SetResultCommandsEnabled(false);
    const TScopeExit enable([this] { SetResultCommandsEnabled(true); });
    completed = Scan(cb2D->isChecked());
  }
  // Only a completed scan is backed up: a refused one keeps the previous results, which the
  // last backup already holds.
  if (cbAutosave->isChecked()) {
    if (completed)
      Backup();
    else
      WarningMessage("No Data Calculated.");
  }
  // Also gives cbGraph2 its proper state back. It was disabled at the top, and the update inside
  // Scan still sees scanRunning set.
  UpdateControls();
}

// Returns true for a completed scan alone. A refusal or failure shows its message here, a stop by
// the user shows none, so the caller needs no message about the scan itself.
bool TfmGraph::Scan(bool twoD) {
  if (searchRunning) return false;
  TScanRequest request;
  // List item 3, the first constituent, becomes variable 1. The three items before it give -2, -1
  // and 0, which are left for CheckScan to judge.
  request.variable1 = cbVar->currentIndex() - 2;
  request.variable2 = cbVar2->currentIndex() - 2;
  // Proportional second concentration and buffer capacity belong to 1D scans; their boxes are
  // ignored in 2D.
  request.secondInProportion = !twoD && cb2ndC->isChecked();
  request.bufferCapacity = !twoD && cbBC->isChecked();
  // Must come before the request is filled, or the scan would use the range from before the last
  // typing.
  ReadEdits();
  request.from = results.editFrom;
  request.to = results.editTo;
  request.steps = results.editSteps;
  request.from2 = results.editFrom2;
  request.to2 = results.editTo2;
  request.steps2 = results.editSteps2;
  const int32_t N = ZWData.bge.Count();
  // Used for refusals before the scan and for failures after it. Some statuses also make the
  // present results count as absent, and the chart is then emptied before the message appears.
  const auto refuse = [&](TScanStatus status) {
    if (ScanRefusalClearsData(status)) {
      results.dataReady = false;
      ShowGraph();
    }
    // The number of points for the message. 100 by 20 steps give 2000; in 2D the factors count as
    // at least 2 and 1, so 1 by 0 steps give 2.
    const double points =
        twoD ? std::max(2.0, request.steps) * std::max(1.0, request.steps2) : request.steps;
    WarningMessage(ScanStatusMessage(status, points));
  };
  const TScanStatus check = CheckScan(request, N, twoD);
  if (check != TScanStatus::completed) {
    refuse(check);
    return false;
  }

  bool& ownFlag = twoD ? scan2DRunning : scan1DRunning;
  const TRunningFlagGuard own(ownFlag);
  const TRunningFlagGuard scanning(scanRunning);
  // Cleared before any event is processed, so an old request cannot stop this scan while a new one
  // is kept.
  stopRequested = false;
  plProcessing->setVisible(true);
  llIm->setVisible(false);
  ProgressBar1->setValue(0);
  Process1->setText("STOP<ESC>");
  llProcessing->setText(twoD ? "Processing" : "Processing (0 %)");
  cbGraph->setEnabled(false);  // the results are released when the scan starts
  QElapsedTimer elapsed;
  elapsed.start();
  const char separator = NumberLocale().decimalSeparator;
  // The callback refers to elapsed, separator and twoD, so these must outlive the control; they
  // do, being declared before it. A fraction of 0.25 sets the bar to 25.
  TWindowRunControl control([&](double f) {
    ProgressBar1->setValue(static_cast<int>(TruncD(100 * f)));
    const double remaining =
        EstimateRemainingTime(static_cast<double>(elapsed.elapsed()) / 1000.0, f);
    llProcessing->setText(Q(ScanProgressText(f, remaining, twoD, separator)));
  });
  runControl = &control;
  // Declared after control and so run before control is destroyed: runControl does not point to a
  // dead object, whichever return is taken.
  const TScopeExit end([this] {
    runControl = nullptr;
    EndProcessing();
  });
  // Shows the progress panel before the work begins. A stop clicked meanwhile has raised the flag,
  // which the next line passes on to the control.
  QCoreApplication::processEvents();
  if (stopRequested) control.RequestStop();

  const TScanStatus status = twoD ? Scan2D(results, request, ZWData, tables, control)
                                  : Scan1D(results, request, ZWData, tables, control);
  control.Finish();
  // Only a scan that ran replaced the layers; one refused for memory left them.
  if (twoD && status != TScanStatus::outOfMemory) cbGraph2->clear();
  if (status != TScanStatus::completed) {
    // Refreshes the controls and the chart first, so the message for a failure does not appear
    // over outdated ones.
    UpdateControls();
    ShowGraph();
    if (status != TScanStatus::stopped) refuse(status);
    return false;
  }
  UpdateControls();
  ProgressBar1->setValue(100);
  QCoreApplication::processEvents();
  // The quantity list keeps its items; item 3 tells what array 5 now holds.
  if (results.count >= 1 && cbGraph->count() > 3) cbGraph->setItemText(3, BCItemText());
  if (twoD) {
    // Filling the list would redraw the chart through cbGraphChange when the first item becomes
    // current. Blocked, it is drawn once by ShowGraph below.
    const QSignalBlocker block(cbGraph2);
    cbGraph2->clear();
    // Item l - 1 stands for layer l, which SelectedLayer relies on. The concentration is rounded
    // for the caption; layerValues keeps the full number.
    for (int64_t l = 1; l <= results.Layers(); ++l)
      cbGraph2->addItem(QString::number(l) + ", c = " +
                        Q(Number(RoundD(results.layerValues[static_cast<std::size_t>(l)], 6))));
    cbGraph2->setCurrentIndex(0);
  }
  ShowGraph();
  Graph->SetAxisAutomatic(TChartWidget::TAxis::Bottom, true);
  // In 2D ShowGraph has already analysed the selected layer, so just the 1D case is left.
  if (!twoD) AnalyzeComplexInterval();
  Graph->Replot();
  return true;
}

void TfmGraph::cbGraphChange() { ShowGraph(); }

// Shows the clicked dot's value and, when array 5 holds BC and its box is checked, the pH, ionic
// strength and conductivity of the same scan point.
void TfmGraph::GraphClickSeries(int series, int index) {
  if (index < 0 || index >= Graph->PointCount(series)) return;
  const double x = Graph->PointX(series, index);
  const double y = Graph->PointY(series, index);
  const int32_t N = results.count;
  const int item = cbGraph->currentIndex();
  int64_t p = index;
  // The "All" items draw N dots per scan point.
  if (series == sr_dot && N > 0 && (item == 2 * N + 3 || item == 2 * N + 4)) p = index / N;
  if (results.Has1D() && results.bufferCapacityInArray5 && cbBC->isChecked() &&
      p < results.Points()) {
    const TScanArrays& a = results.results1D;
    PlainMessage("Value = " + Number(y) + "\n\n" + "pH = " + Number(a[1][p + 1]) + "\n" +
                 "IS = " + Number(a[2][p + 1]) + "\n" + "conductivity = " + Number(a[3][p + 1]) +
                 "\n" + "BC = " + Number(a[5][p + 1]) + "\n\n" + "Position = " + Number(x));
  } else {
    PlainMessage("Value = " + Number(y) + "\n\nPosition = " + Number(x));
  }
  // Kept for the Insert key, which puts this position into the From or To edit.
  clickedX = x;
}

// Return takes the typed texts over. Insert does so too, and then replaces From or To by the last
// clicked position; in the other edits it works like Return. Reading first keeps text typed in
// other edits from being overwritten by UpdateControls.
void TfmGraph::edKeyDown(QLineEdit* edit, int key) {
  if (key == Qt::Key_Return) {
    ReadEdits();
    UpdateControls();
  } else if (key == Qt::Key_Insert) {
    ReadEdits();
    if (edit == edFrom) results.editFrom = clickedX;
    if (edit == edTo) results.editTo = clickedX;
    UpdateControls();
  }
}

// Narrows the second range to the layer on display: for a layer at 5 it becomes 5 to 5 with 1
// step, so the next 2D scan refines that layer alone. Does nothing unless 2D results are shown.
void TfmGraph::FixLayerRange() {
  if (!Showing2D()) return;
  if (const int64_t layer = SelectedLayer(); layer > 0) {
    results.editFrom2 = results.editTo2 = results.layerValues[static_cast<std::size_t>(layer)];
    results.editSteps2 = 1;
  }
}

void TfmGraph::ActualRange1Click() {
  ReadEdits();
  // What the bottom axis shows, zoomed or not; the widget's edges lie outside the plot area.
  results.editFrom = Graph->AxisMinimum(TChartWidget::TAxis::Bottom);
  results.editTo = Graph->AxisMaximum(TChartWidget::TAxis::Bottom);
  FixLayerRange();
  UpdateControls();
}

void TfmGraph::SetImRangeClick() {
  // Equal ends mean that no interval is stored, and the range edits are then left unchanged.
  if (results.intervalEnd == results.intervalStart) {
    WarningMessage("Imaginary Region not Found.");
    return;
  }
  ReadEdits();
  results.editFrom = results.intervalStart;
  results.editTo = results.intervalEnd;
  FixLayerRange();
  UpdateControls();
}

void TfmGraph::SetRangeAround1Click() {
  ReadEdits();
  const int32_t v = cbVar->currentIndex() - 2;
  // v counts constituents from 1, bge from 0: list item 3 gives v = 1 and bge[0]. For the three
  // items before it v - 1 is negative, and the index goes through CheckIndex.
  const double c = ZWData.bge[CheckIndex(v - 1, ZWData.bge.Count())].c;
  // The range is 15 % to either side of the concentration: c = 20 gives 17 to 23.
  results.editFrom = 0.85 * c;
  results.editTo = 1.15 * c;
  UpdateControls();
}

void TfmGraph::cb2DClick() {
  // The toggled signal also fires when code sets the box; with loadingGraph raised the results
  // keep counting as present.
  if (loadingGraph) return;
  // The results shown no longer match the mode: as with the mouse, they count as absent until
  // the next scan (the arrays stay until then).
  results.dataReady = false;
  ReadEdits();
  UpdateControls();
  ShowGraph();
}

// Remembered so that FillLists can restore the choice after it has rebuilt the list.
void TfmGraph::cbVarChange() { variableIndex = cbVar->currentIndex(); }

void TfmGraph::cbVar2Change() { variable2Index = cbVar2->currentIndex(); }

void TfmGraph::cb2ndCClick() { UpdateControls(); }

void TfmGraph::cbBCClick() {
  // Without constituents the list may lack item 3, and there is nothing to rename or select.
  if (cbGraph->count() <= 3) return;
  cbGraph->setItemText(3, BCItemText());
  // The redraw follows from the index change, so none happens here if item 3 was already selected.
  cbGraph->setCurrentIndex(3);
}

// Goes through the close event to reject, so the question about deleting the data applies here
// too.
void TfmGraph::Close1Click() { close(); }

void TfmGraph::ExportToCSV1Click() { ExportCsv(false); }

void TfmGraph::ExportXYZToCSV1Click() { ExportCsv(true); }

// Needs drawn 1D arrays in either case; the XYZ form also needs 2D results with the 2D box still
// checked. Both are tested before the file dialog opens.
void TfmGraph::ExportCsv(bool xyz) {
  if (!results.dataReady || !results.Has1D()) {
    WarningMessage("No Data Calculated.");
    return;
  }
  if (xyz && !Showing2D()) {
    WarningMessage("No 2D Data Calculated.");
    return;
  }
  TFileDialogRequest dialog;
  dialog.title = xyz ? "Export XYZ To CSV" : "Export XY To CSV";
  dialog.defaultSuffix = "csv";
  dialog.filter = "CSV (*.csv)";
  const QString chosen = MainDialogs().SaveFileName(this, dialog);
  // An empty name means that the dialog was cancelled; the previous graphFileName is then kept.
  if (chosen.isEmpty()) return;
  graphFileName = chosen.toStdString();
  std::vector<std::string> items;
  // The captions are passed as the list shows them, so item 3 reads "BC" or "Re EV 1" according to
  // what array 5 holds.
  for (int q = 0; q < cbGraph->count(); ++q) items.push_back(cbGraph->itemText(q).toStdString());
  std::string lastPath, detail;
  const TScanCsvStatus status =
      ExportScanCsv(results, items, graphFileName, xyz, Showing2D(), lastPath, detail);
  // An empty lastPath leaves the chosen name in graphFileName.
  if (!lastPath.empty()) graphFileName = lastPath;
  if (status == TScanCsvStatus::ok)
    PlainMessage(ScanCsvMessage(status, ""));
  else
    WarningMessage(ScanCsvMessage(status, detail));
}
