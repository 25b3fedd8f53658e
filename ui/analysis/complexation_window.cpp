/*
 * Builds a fixed-size dialog and drives one TComplexation object from its controls. showEvent runs
 * FormActivate, which clears old output and checks the radio button of the detected mode;
 * Calculate and Plot read that button back through CheckedMode and both go through PrepareMode
 * before the core computes. Calculate writes its results into labels, while Plot receives points
 * through a callback and may process events between them, so handlers can be entered again during
 * a plot. plotRunning, plotStopRequested, runControl and closeAfterPlot carry stop and close
 * requests across that re-entry. Export takes its points back from the chart series, not from the
 * computation.
 */
#include "ui/analysis/complexation_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <cmath>
#include <string>
#include <vector>

#include "model/document.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "numerics/work.h"
#include "ui/analysis/window_run_control.h"
#include "ui/chart_widget.h"
#include "ui/main/exception_display.h"
#include "ui/main/number_text.h"

// The constructor does not set this pointer; the destructor resets it when it refers to the object
// being destroyed.
TfmComplex* fmComplex = nullptr;

namespace {

// An edit with its label above it (x, y of the edit); the label into *captionOut if given.
QLineEdit* NewLabelledEdit(QWidget* parent, const char* name, const QString& label,
                           const QString& text, int x, int y, int width,
                           QLabel** captionOut = nullptr) {
  // The parent given to each control owns it, so nothing in this file deletes them. There is no
  // layout either: positions are pixels in the parent.
  auto* caption = new QLabel(label, parent);
  if (captionOut != nullptr) *captionOut = caption;
  caption->adjustSize();
  // Needs the height that adjustSize has just set. The caption ends one pixel above the edit: for
  // y = 170 and a caption 15 pixels high it starts at 154.
  caption->move(x, y - caption->height() - 1);
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, width, 21);
  caption->setBuddy(edit);
  return edit;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& text, int x, int y,
                 int width = 0) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->adjustSize();
  label->move(x, y);
  // A width is given for labels whose text is replaced later. Without a layout a label does not
  // grow with its text, so a result longer than the initial caption would be cut off.
  if (width > 0) label->resize(width, label->height());
  return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& text, int x, int y,
                       int width) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return in an edit would
  // then click one of them.
  button->setAutoDefault(false);
  button->setGeometry(x, y, width, 25);
  return button;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& text, int x, int y) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->adjustSize();
  box->move(x, y);
  return box;
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// The edit's number, or `fallback` for a text that is none; written back either way.
double ReadNumber(QLineEdit* edit, double fallback) {
  double value = 0;
  if (!StrToFloatSafe(Text(edit), value)) value = fallback;
  // The user sees the number that is really used: "abc" in edKx turns into 1 before the
  // calculation runs.
  edit->setText(FloatText(value));
  return value;
}

// The values joined by ", " as FormatValue writes them.
QString JoinValues(const double* values, int count, double scale) {
  // Reads values[0] to values[count - 1] without a check, so the caller must know that many exist.
  // A count of 0 gives an empty text.
  QString text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += TfmComplex::FormatValue(values[i] * scale);
  }
  return text;
}

}  // namespace

// Signals are connected at the very end, so the initial states set here, such as the checked
// cbRefresh, do not run any handler while controls are still being made.
TfmComplex::TfmComplex(QWidget* parent) : QDialog(parent) {
  setObjectName("fmComplex");
  setWindowTitle("Complex");

  GroupBox1 = new QGroupBox("Mode (AutoDetect)", this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, 8, 340, 92);
  rbM1 = new QRadioButton("2 BGE + Neutral L + Strong A", GroupBox1);
  rbM2 = new QRadioButton("2 BGE + Strong L (BGE) + Neutral A", GroupBox1);
  rbM3 = new QRadioButton("2 BGE + Strong L (BGE) + Counterion + Neutral A", GroupBox1);
  int y = 20;
  // Rows at y = 20, 42 and 64. The buttons are disabled because they display the detected mode;
  // the user does not choose it.
  for (auto [radio, name] : {std::pair{rbM1, "rbM1"}, {rbM2, "rbM2"}, {rbM3, "rbM3"}}) {
    radio->setObjectName(name);
    radio->setEnabled(false);
    radio->setGeometry(10, y, 325, 20);
    y += 22;
  }
  Label3 = NewLabel(this, "Label3", "2 x BGE + Strong Analyte in Analytes List", 356, 30);
  Label2 = NewLabel(this, "Label2",
                    "2 x BGE + Strong Ligand as 3rd  BGE constituent and no analyte", 356, 52);
  Label5 = NewLabel(this, "Label5",
                    "2 x BGE + Strong Ligand as 3rd  BGE constituent, 4th couterion in BGE "
                    "(c=cL) and no analyte",
                    356, 74);
  // The longest caption needs two lines beside the group.
  Label5->setWordWrap(true);
  // The height read here is still that of one line, set by NewLabel before word wrap was switched
  // on. The width is 881 - 356 - 8 = 517, which ends eight pixels before the window's right edge.
  Label5->setGeometry(356, 74, 881 - 356 - 8, 2 * Label5->height());
  llInfo = NewLabel(
      this, "llInfo",
      "Info: Constituents are defined in the main window and Calculate! have to be clicked.", 8,
      108);
  Label4 = NewLabel(this, "Label4",
                    "Info: pKa values of the strong constituent (A or L)  have to be such that "
                    "it is COMPLETELY dissociated to its maximum charge number.",
                    8, 126);

  edKx = NewLabelledEdit(this, "edKx", "Kx (mM-1)", "4.037", 8, 170, 100);
  edux = NewLabelledEdit(this, "edux", "ux (1e-9 m2/V/s)", "8.82", 120, 170, 100);
  edcL = NewLabelledEdit(this, "edcL", "cL (mM)", "0", 232, 170, 100);
  // The caption pointer is kept because FormActivate hides and shows the caption together with its
  // edit.
  edzL = NewLabelledEdit(this, "edzL", "zL", "-", 344, 170, 50, &zLCaption);
  // Display only: the charge number comes from the mode detection or from Prepare, and ReadInputs
  // does not read this edit.
  edzL->setEnabled(false);
  bnCalculate = NewButton(this, "bnCalculate", "Calculate", 410, 168, 100);
  cbISL = NewCheckBox(this, "cbISL",
                      "IS Correction for Analyte Mobility  (IS value of main window BGE!)", 8, 198);
  // Stays hidden until FormActivate finds ZWData.isCorrection set; its caption there depends on
  // the mode.
  cbISL->hide();

  llueff = NewLabel(this, "llueff", "ueffA = ", 8, 224, 860);
  llueffL = NewLabel(this, "llueffL", "ueffL = ", 8, 242, 860);
  lluEMD = NewLabel(this, "lluEMD", "S(EMD,A) = uEMD/cA = ", 8, 260, 860);
  llSx = NewLabel(this, "llSx", "Sx = ", 8, 278, 860);
  llEI = NewLabel(this, "llEI", "Eigenvalues = ", 8, 296, 860);
  llAmp = NewLabel(this, "llAmp", "Amplitude slopes in analyte zone = ", 8, 314, 860);
  llInfo2 = NewLabel(this, "llInfo2",
                     "Info: Sx = 0.5*(uEMD/cA)*1000*kappa0/ueff; (uEMD/cA) is a slope of zone "
                     "mobility on concentration of analyte",
                     8, 338);

  bnPlot = NewButton(this, "bnPlot", "Plot/Stop", 8, 378, 90);
  llcL = NewLabel(this, "llcL", "cL Range (mM):", 108, 382);
  edLo = new QLineEdit("0", this);
  edLo->setObjectName("edLo");
  edLo->setGeometry(200, 380, 70, 21);
  Label1 = NewLabel(this, "Label1", "-", 276, 382);
  edHi = new QLineEdit("10", this);
  edHi->setObjectName("edHi");
  edHi->setGeometry(288, 380, 70, 21);
  edSteps = NewLabelledEdit(this, "edSteps", "Graph steps", "200", 370, 380, 60);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  ProgressBar->setGeometry(440, 380, 130, 21);
  cbSx = NewCheckBox(this, "cbSx", "Show Sx", 580, 370);
  cbRefresh = NewCheckBox(this, "cbRefresh", "Refresh graph during Plot", 580, 390);
  cbRefresh->setChecked(true);
  bnExport = NewButton(this, "bnExport", "Export to Clipboard", 756, 378, 119);

  Chart1 = new TChartWidget(this);
  Chart1->setObjectName("Chart1");
  Chart1->setGeometry(0, 414, 881, 718 - 414);
  Chart1->SetTitle("EMD");
  Chart1->SetAxisTitle(TChartWidget::TAxis::Left, "S(EMD,A) = uEMD/cA (x 1e-9)");
  Chart1->SetAxisTitle(TChartWidget::TAxis::Right, "Sx");
  Chart1->SetAxisTitle(TChartWidget::TAxis::Bottom, "cL (mM)");
  Chart1->SetAxisLabelFormat(TChartWidget::TAxis::Bottom, "#,##0.#####");
  // The curves keep off the frame, and the legend above the plot keeps off the curves (the
  // spike at a pole reaches any corner).
  for (TChartWidget::TAxis axis : {TChartWidget::TAxis::Bottom, TChartWidget::TAxis::Left,
                                   TChartWidget::TAxis::Right}) {
    Chart1->SetAxisGrid(axis, false);
    Chart1->SetAxisAutomatic(axis, true);
    Chart1->SetAxisAutomaticMargin(axis, 5);
  }
  Chart1->SetLegendAbovePlot(true);
  sr_duEMD = Chart1->AddSeries(TChartWidget::TSeriesKind::Line);
  Chart1->SetSeriesColor(sr_duEMD, Qt::red);
  Chart1->SetSeriesTitle(sr_duEMD, "S(EMD)=uEMD/cA");
  Chart1->SetSeriesPointSize(sr_duEMD, 0);
  // Sx is drawn against the right axis, so its range does not stretch or flatten the S(EMD,A)
  // curve on the left one.
  sr_Sx = Chart1->AddSeries(TChartWidget::TSeriesKind::FastLine, TChartWidget::TAxis::Right);
  Chart1->SetSeriesColor(sr_Sx, Qt::green);
  Chart1->SetSeriesTitle(sr_Sx, "Sx");
  cbSxClick();  // Sx, its axis and the legend hidden with the box unchecked

  setFixedSize(881, 718);

  connect(bnCalculate, &QPushButton::clicked, this, Guarded(this, &TfmComplex::bnCalculateClick));
  connect(bnPlot, &QPushButton::clicked, this, Guarded(this, &TfmComplex::bnPlotClick));
  connect(bnExport, &QPushButton::clicked, this, Guarded(this, &TfmComplex::bnExportClick));
  connect(cbSx, &QCheckBox::toggled, this, Guarded(this, &TfmComplex::cbSxClick));
  // Toggling this box just reapplies the Sx visibility. Its own state takes effect in the plot
  // callback, which reads it at each point.
  connect(cbRefresh, &QCheckBox::toggled, this, Guarded(this, &TfmComplex::cbSxClick));
}

TfmComplex::~TfmComplex() {
  // Compared first, so destroying another instance leaves the global pointer valid.
  if (fmComplex == this) fmComplex = nullptr;
}

// Shown modally, so its activation is its showing.
void TfmComplex::showEvent(QShowEvent* event) {
  // Integer halves of 881 x 718 put the corner 440 pixels left of and 359 above the owner's
  // centre. Without a parent the position is left to the window system.
  if (QWidget* owner = parentWidget())
    move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
  QDialog::showEvent(event);
  RunGuarded([this] { FormActivate(); });
}

void TfmComplex::keyPressEvent(QKeyEvent* event) {
  // Escape would reject the dialog in the middle of a plot; the plot stops by Plot/Stop only.
  if (plotRunning && event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// QDialog sends both Escape and the closing of a visible window here, so this one override covers
// them. It cannot close at once during a plot: bnPlotClick is still on the stack and its callback
// uses the chart.
void TfmComplex::reject() {
  // Closing the window while it plots: stop after the current step, then close.
  if (plotRunning) {
    plotStopRequested = true;
    // runControl is null between the start of bnPlotClick and the creation of its control. A
    // request made in that gap survives in plotStopRequested, which the callback reads at the
    // first point.
    if (runControl != nullptr) runControl->RequestStop();
    closeAfterPlot = true;
    return;
  }
  QDialog::reject();
}

// With no button checked the answer is 0, on which Calculate and Plot clear their old output and
// compute nothing.
int TfmComplex::CheckedMode() const {
  if (rbM1->isChecked()) return 1;
  if (rbM2->isChecked()) return 2;
  if (rbM3->isChecked()) return 3;
  return 0;
}

QString TfmComplex::FormatValue(double value) {
  // RoundD raises for an infinite value; such a value is shown as it is.
  if (!std::isfinite(value)) return FloatText(value);
  return QString::fromStdString(RoundDToStr(value, 5));
}

// Activation passes false and leaves the amplitude label as it is; Calculate passes true and
// resets it with the rest.
void TfmComplex::ResetResultLabels(bool withAmplitudes) {
  llueff->setText("ueffA = ");
  llueffL->setText("ueffL = ");
  lluEMD->setText("S(EMD,A) = uEMD/cA = ");
  llSx->setText("Sx = ");
  llEI->setText("Eigenvalues = ");
  if (withAmplitudes) llAmp->setText("Amplitude slopes in analyte zone = ");
}

// Clears the old mode, results and curves before detecting, so an arrangement that is not
// recognised cannot leave the previous one looking current.
void TfmComplex::FormActivate() {
  modeDetected = false;
  computation.mode = 0;
  // Radio buttons of one group uncheck each other; all three off needs the group released.
  for (QRadioButton* radio : {rbM1, rbM2, rbM3}) radio->setAutoExclusive(false);
  for (QRadioButton* radio : {rbM1, rbM2, rbM3}) radio->setChecked(false);
  // Exclusive again before a mode is checked below, so that at most one button can be on.
  for (QRadioButton* radio : {rbM1, rbM2, rbM3}) radio->setAutoExclusive(true);
  ResetResultLabels(false);
  Chart1->ClearSeries(sr_duEMD);
  Chart1->ClearSeries(sr_Sx);
  cbSxClick();
  edzL->hide();
  zLCaption->hide();
  edzL->setText("N/A");

  const TComplexationSetup setup = DetectComplexationMode(ZWData, ZWGlobal.ResultsValid);
  if (setup.mode == 0) {
    WarningMessage(setup.warning);
    // All three buttons are still off here and computation.mode is 0, so CheckedMode reports no
    // mode until a later activation succeeds.
    return;
  }
  if (setup.mode == 1) {
    // The lower plot limit is overwritten at each successful activation: 0 in mode 1, 1e-6 in
    // modes 2 and 3. A limit typed earlier is lost.
    edLo->setText("0");
    llEI->hide();
    rbM1->setChecked(true);
    cbISL->setText("IS Correction for Analyte Mobility");
  } else {
    // In modes 2 and 3 the ligand is the third BGE constituent, index 2, and its concentration
    // replaces the content of edcL.
    edcL->setText(FloatText(ZWData.bge[2].c));
    edLo->setText("1e-6");
    llEI->show();
    (setup.mode == 2 ? rbM2 : rbM3)->setChecked(true);
    edzL->setText(QString::number(setup.z));
    edzL->show();
    zLCaption->show();
    cbISL->setText("IS Correction for Ligand Mobility");
  }
  // The caption has changed length, and without a layout the box keeps its old size until told.
  cbISL->adjustSize();
  cbISL->setVisible(ZWData.isCorrection);
  modeDetected = true;
  computation.mode = setup.mode;
}

void TfmComplex::ReadInputs() {
  computation.kx = ReadNumber(edKx, 1.0);
  // The edit holds units of 1e-9 m2/V/s: 8.82 is stored as 8.82e-9, and the fallback 20 as 2e-8.
  // Kx and cL are stored as typed.
  computation.ux = ReadNumber(edux, 20) * 1e-9;
  computation.cL = ReadNumber(edcL, 10);
}

// Shared by Calculate and Plot. It fills the computation from the edits and lets it prepare from
// the main document; on false the message has already been handled, and the caller just leaves.
bool TfmComplex::PrepareMode(int mode) {
  computation.mode = mode;
  ReadInputs();
  computation.isCorrectionL = cbISL->isChecked();
  const TComplexationStatus status = computation.Prepare(ZWData);
  if (status != TComplexationStatus::ok) {
    ShowFailure(status);
    return false;
  }
  // Written after a successful Prepare, so the edit shows the zL the computation holds and not the
  // one found at activation.
  if (mode == 3) edzL->setText(QString::number(computation.zL));
  return true;
}

// Takes its details from the computation: fault must be filled before a call with badInput or
// notFinite, as bnPlotClick does, and cL must still be the value that failed for singular.
void TfmComplex::ShowFailure(TComplexationStatus status) {
  switch (status) {
    case TComplexationStatus::resultsMissing:
      WarningMessage("Please Calculate input in the main window.");
      break;
    case TComplexationStatus::singular:
      Messages().ShowBox(TBoxKind::Error, ApplicationTitle(), SingularMessage(computation.cL));
      break;
    case TComplexationStatus::badSteps:
      WarningMessage("Graph steps must be a whole number of at least 1.");
      break;
    case TComplexationStatus::badInput:
      WarningMessage(computation.fault);
      break;
    case TComplexationStatus::notFinite:
      Messages().ShowBox(TBoxKind::Error, ApplicationTitle(), computation.fault);
      break;
    default:  // no mode: nothing to say; a failed recalculation has shown its own message
      break;
  }
}

void TfmComplex::ShowResults(int mode) {
  const TComplexation& x = computation;
  // The factor 1e9 undoes the scale of ReadInputs: a mobility of 8.82e-9 is shown as 8.82.
  llueff->setText("ueffA = " + FormatValue(x.ueffA * 1e9));
  llueffL->setText("ueffL = " + FormatValue(x.ueffL * 1e9));
  lluEMD->setText("S(EMD,A) = uEMD/cA = " + FormatValue(x.sEmd * 1e9));
  // The flag is tested first, so sx is not formatted when the slope is infinite.
  llSx->setText(x.sxInfinite ? QString("Sx = Infinity") : "Sx = " + FormatValue(x.sx));
  const std::vector<double>& eigen = x.workDocument.eigenmobilities;
  // Modes 1 and 2 have three constituents and three slopes, mode 3 has a counterion as the fourth.
  // The size tests keep JoinValues from reading past the eigenvalues; mode 1 skips them because
  // its label is hidden.
  if (mode < 3) {
    QString amp = "Amplitude slopes in analyte zone (BGE1, BGE2, L) = " +
                  JoinValues(x.slopes.data(), 3, 1);
    if (x.a3Undefined) amp += " (a3 = s*ux*f/ueffA is undefined for ueffA = 0: shown as 0)";
    llAmp->setText(amp);
    if (mode == 2 && eigen.size() >= 3)
      llEI->setText("Eigenvalues = " + JoinValues(eigen.data(), 3, 1));
  } else {
    if (eigen.size() >= 4) llEI->setText("Eigenvalues = " + JoinValues(eigen.data(), 4, 1));
    llAmp->setText("Amplitude slopes in analyte zone (BGE1, BGE2, L, Counterion) = " +
                   JoinValues(x.slopes.data(), 4, 1));
  }
}

void TfmComplex::bnCalculateClick() {
  // Dropped before the first early return, so a refused run cannot leave an older result marked as
  // valid.
  computation.resultValid = false;
  const int mode = CheckedMode();
  if (mode == 0 || !PrepareMode(mode)) {
    ResetResultLabels(true);
    return;
  }
  const TComplexationStatus status = computation.Calculate();
  // Refused inputs and results that are not finite leave the labels as they were.
  if (status == TComplexationStatus::badInput || status == TComplexationStatus::notFinite) {
    ShowFailure(status);
    return;
  }
  // Reset before a failure is shown, so a singular case does not leave the numbers of an earlier
  // cL on display.
  ResetResultLabels(true);
  if (status != TComplexationStatus::ok) {
    ShowFailure(status);
    return;
  }
  ShowResults(mode);
}

namespace {

// Disables what the plot must not have replaced under it and restores it however the plot
// ends; a close asked for during the plot comes once the handler has returned.
class TPlotScope {
 public:
  // Holds references to the form's members and a pointer to the control, so it must be destroyed
  // before either of them.
  TPlotScope(TfmComplex& form, TWindowRunControl*& slot, TWindowRunControl& control,
             bool& closeAfter)
      : form_(form), slot_(slot), closeAfter_(closeAfter) {
    slot_ = &control;
    for (QWidget* w : Locked()) w->setEnabled(false);
  }
  ~TPlotScope() {
    slot_ = nullptr;
    for (QWidget* w : Locked()) w->setEnabled(true);
    // Queued, so reject runs from the event loop after bnPlotClick has returned and plotRunning is
    // false. Called directly it would find the plot still running and just ask for another stop.
    if (closeAfter_) QMetaObject::invokeMethod(&form_, "reject", Qt::QueuedConnection);
  }
  TPlotScope(const TPlotScope&) = delete;
  TPlotScope& operator=(const TPlotScope&) = delete;

 private:
  std::vector<QWidget*> Locked() const {
    // bnPlot is not in the list because it serves as the stop button during the run.
    return {form_.bnCalculate, form_.bnExport, form_.cbISL};
  }
  TfmComplex& form_;
  TWindowRunControl*& slot_;
  bool& closeAfter_;
};

}  // namespace

void TfmComplex::bnPlotClick() {
  // Reached while a plot runs when that plot processes events: the same button then asks it to
  // stop.
  if (plotRunning) {
    plotStopRequested = true;
    if (runControl != nullptr) runControl->RequestStop();
    return;
  }
  const int mode = CheckedMode();
  // (hi - lo)/steps has no value below 1 step: refused before the series or edits change.
  int steps = 0;
  // A whole number such as 0 or -5 is refused here. A text that is no whole number passes, and is
  // replaced by 200 further down.
  if (mode != 0 && StrToIntSafe(Text(edSteps), steps) && steps < 1) {
    ShowFailure(TComplexationStatus::badSteps);
    return;
  }
  // Kx, ux and the range are refused before the series change.
  if (mode != 0) {
    ReadInputs();
    const double lo = ReadNumber(edLo, 0), hi = ReadNumber(edHi, 10);
    // An empty fault means that the inputs and the range are accepted.
    computation.fault = ComplexationPlotFault(computation, lo, hi);
    if (!computation.fault.empty()) {
      ShowFailure(TComplexationStatus::badInput);
      return;
    }
  }
  // A stop or close request left from the previous plot would otherwise end this one at its first
  // point or close the window after it.
  plotStopRequested = false;
  closeAfterPlot = false;
  // Bound to this scope, so each return below lowers the flag, also the early one when PrepareMode
  // fails.
  const TRunningFlagGuard running(plotRunning);
  Chart1->ClearSeries(sr_duEMD);
  Chart1->ClearSeries(sr_Sx);
  Chart1->SetAxisAutomatic(TChartWidget::TAxis::Left, true);
  Chart1->SetAxisAutomatic(TChartWidget::TAxis::Bottom, true);
  if (mode == 0 || !PrepareMode(mode)) return;

  const double lo = ReadNumber(edLo, 0);
  const double hi = ReadNumber(edHi, 10);
  if (!StrToIntSafe(Text(edSteps), steps)) {
    steps = 200;
    edSteps->setText("200");
  }
  ProgressBar->setValue(0);
  // Shows the emptied bar and chart before the work starts. A second click on Plot/Stop can
  // already arrive here.
  QCoreApplication::processEvents();

  // Pushed at most every ~30 ms; painted at once, since without "Refresh graph during Plot"
  // no event is processed until the plot ends.
  TWindowRunControl control([this](double fraction) {
    // Truncated, not rounded: a fraction of 0.999 gives 99, so 100 is not shown before the work is
    // done.
    ProgressBar->setValue(static_cast<int>(std::trunc(fraction * 100)));
    ProgressBar->repaint();
    Chart1->Replot();
  });
  // Declared after control and therefore destroyed before it: runControl is null again by the time
  // the control is gone.
  const TPlotScope scope(*this, runControl, control, closeAfterPlot);
  const TComplexationStatus status = PlotComplexation(
      computation, lo, hi, steps, control, [&](const TComplexationPoint& point) {
        // Both series get one point per call, so equal indices belong to the same cL.
        // bnExportClick relies on this.
        Chart1->AddPoint(sr_duEMD, point.cL, point.s);
        Chart1->AddPoint(sr_Sx, point.cL, point.sx);
        // Read at each point, so clearing the box takes effect in the middle of a plot. From then
        // on no event is processed, and it cannot be checked again until the end.
        control.SetProcessEvents(cbRefresh->isChecked());
        if (plotStopRequested) control.RequestStop();
      });
  control.Finish();
  // Draws the points added since the last timed push.
  Chart1->Replot();
  if (status != TComplexationStatus::ok) ShowFailure(status);
}

// Applies the state of the box instead of toggling, so it can be called at any time after the
// series exist; the constructor and FormActivate use it that way.
void TfmComplex::cbSxClick() {
  const bool show = cbSx->isChecked();
  Chart1->SetSeriesVisible(sr_Sx, show);
  // The Sx axis has a scale only while its series is shown.
  Chart1->SetAxisVisible(TChartWidget::TAxis::Right, show);
  Chart1->SetLegendVisible(show);
}

void TfmComplex::bnExportClick() {
  const int count = Chart1->PointCount(sr_duEMD);
  if (count == 0) {
    WarningMessage("Error: No data to export.");
    return;
  }
  std::vector<TComplexationPoint> points;
  points.reserve(static_cast<std::size_t>(count));
  // The count comes from the S(EMD,A) series; a point with no Sx partner gets 0. Visibility is not
  // asked, so Sx is exported even while its curve is hidden.
  for (int i = 0; i < count; ++i)
    points.push_back({Chart1->PointX(sr_duEMD, i), Chart1->PointY(sr_duEMD, i),
                      i < Chart1->PointCount(sr_Sx) ? Chart1->PointY(sr_Sx, i) : 0.0});
  QApplication::clipboard()->setText(QString::fromStdString(ComplexationExportText(points)));
  PlainMessage("Data were experted to clipboard. Use Ctrl+V to paste it to datasheet.");
}
