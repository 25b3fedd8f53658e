/*
 * Shows how a sample plug splits into zones: a concentration table, a table of zone responses and
 * a list of projector matrices, with a graph of the resulting trace laid over them. On each
 * showing the tables are sized for the current document and filled from the stored calculation
 * results. Process then reads the typed sample concentrations, computes the amplitudes, writes
 * them to the tables and the report, and builds the trace over the main chart's time range. Grid
 * rows, zone numbers and result arrays are one-based, while the document's lists are zero-based.
 * Digits, plug length and resolution are kept as members and applied when an edit is committed.
 */
#include "ui/analysis/amplitudes_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "analysis/amplitude_trace.h"
#include "analysis/zone_amplitudes.h"
#include "engine/run_control.h"
#include "engine/settings.h"
#include "model/document.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "numerics/work.h"
#include "ui/analysis/window_run_control.h"
#include "ui/chart_widget.h"
#include "ui/scope_exit.h"
#include "ui/main/edit_commit.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_chart.h"
#include "ui/main/main_window.h"
#include "ui/main/number_text.h"

// The destructor resets this pointer when it refers to the window being destroyed, so it does not
// dangle.
TfmAmp* fmAmp = nullptr;

namespace {

// The string grid's default cell size and grid line, pixels.
constexpr int kColumnWidth = 64;
constexpr int kRowHeight = 24;
constexpr int kGridLine = 1;
constexpr int kGridGap = 24;  // between the stacked grids
const QString kConductivityLabel = "Conductivity Response (S/m)";

// The caption takes y 2 to 18 and the edit y 19 to 40, which fits the 44-pixel panel they are
// placed in. Both widgets belong to the parent, which deletes them.
QLineEdit* NewLabelledEdit(QWidget* parent, const char* name, const QString& label, int x,
                           int width) {
  auto* caption = new QLabel(label, parent);
  caption->setGeometry(x, 2, width, 16);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, 19, width, 21);
  caption->setBuddy(edit);
  return edit;
}

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption,
                       const QRect& geometry) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit would
  // then click one of them. Here Enter has to commit the edit instead.
  button->setAutoDefault(false);
  button->setGeometry(geometry);
  return button;
}

QTableWidget* NewGrid(QWidget* parent, const char* name) {
  auto* grid = new QTableWidget(parent);
  grid->setObjectName(name);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  // The style's own minimum section size could be larger than the sizes SizeGrids asks for, so it
  // is lowered out of the way.
  grid->horizontalHeader()->setMinimumSectionSize(8);
  grid->verticalHeader()->setMinimumSectionSize(8);
  // SizeGrids makes each grid as large as its cells, and the surrounding scroll area does the
  // scrolling for all three together.
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return grid;
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// Builds the widgets at fixed positions. FormResize moves the OK button, the scroll area and the
// chart, so these three must exist before a resize event can arrive.
TfmAmp::TfmAmp(TFormMain* owner) : QDialog(owner), form(*owner) {
  setObjectName("fmAmp");
  setWindowTitle("Amplitudes and Shapes");

  bbnProcess = NewButton(this, "bbnProcess", "Process !", QRect(8, 8, 97, 33));
  bbnProcess->setStyleSheet("color: red;");
  plEdits = new QWidget(this);
  plEdits->setObjectName("plEdits");
  plEdits->setGeometry(112, 4, 232, 44);
  edDigits = NewLabelledEdit(plEdits, "edDigits", "Digits", 6, 56);
  edL = NewLabelledEdit(plEdits, "edL", "L (mm)", 70, 64);
  edGraphN = NewLabelledEdit(plEdits, "edGraphN", "Resolution", 142, 84);
  bnMatrix = NewButton(this, "bnMatrix", "Matrix M", QRect(352, 8, 80, 25));
  bnDelta = NewButton(this, "bnDelta", "DELTA Matrix", QRect(438, 8, 96, 25));
  bnShowGraph = NewButton(this, "bnShowGraph", "Show/Hide Graph", QRect(540, 8, 147, 25));
  cbRelative = new QCheckBox("Conductivity response in % of BGE", this);
  cbRelative->setObjectName("cbRelative");
  cbRelative->setGeometry(352, 38, 250, 21);
  cbUseR = new QCheckBox("Use HVL-R", this);
  cbUseR->setObjectName("cbUseR");
  cbUseR->setGeometry(352, 60, 120, 17);
  cbUseR->setChecked(true);
  bnCopyToClipboard = NewButton(this, "bnCopyToClipboard", "Copy Graph", QRect(607, 36, 80, 25));

  scbAmp = new QScrollArea(this);
  scbAmp->setObjectName("scbAmp");
  grids = new QWidget;
  sgConc = NewGrid(grids, "sgConc");
  sgAmp = NewGrid(grids, "sgAmp");
  sgAmpPrint = NewGrid(grids, "sgAmpPrint");
  scbAmp->setWidget(grids);
  sgConc->setColumnCount(3);
  sgConc->setRowCount(1);
  // The sample column is the only one typed into.
  sgConc->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
  SetCell(sgConc, 0, 0, "Name");
  SetCell(sgConc, 1, 0, "c(BGE) (mM)");
  SetCell(sgConc, 2, 0, "c(Sample) (mM)");
  sgAmp->setColumnCount(1);
  sgAmp->setRowCount(1);
  SetCell(sgAmp, 0, 0, "Name");

  // Created after the scroll area and given the same rectangle, so that when visible it lies on
  // top of the grids.
  AmpChart = new TChartWidget(this);
  AmpChart->setObjectName("AmpChart");
  AmpChart->SetLegendVisible(false);
  AmpChart->SetTitle("");
  AmpChart->SetAxisGrid(TChartWidget::TAxis::Bottom, false);
  AmpChart->SetAxisGrid(TChartWidget::TAxis::Left, false);
  AmpChart->SetAxisLabelFormat(TChartWidget::TAxis::Left, "#,##0.#########");
  sr_line = AmpChart->AddSeries(TChartWidget::TSeriesKind::FastLine);
  AmpChart->SetSeriesTitle(sr_line, "Line");
  AmpChart->SetSeriesPenWidth(sr_line, 2);
  AmpChart->hide();

  bbnOK = NewButton(this, "bbnOK", "OK", QRect(310, 540, 75, 25));

  resize(695, 573);
  // The concentrations are kept in the main window, not here. A count of 0 makes FillGrids copy
  // none of them, so a newly built window starts with an empty sample column.
  form.sampleCount = 0;
  // Hidden but still in use: its state, checked above, is passed to the trace as useHvlR.
  cbUseR->hide();

  // The filter sees the focus and key events of these three edits and commits them through
  // Commit().
  for (QLineEdit* edit : {edDigits, edL, edGraphN}) edit->installEventFilter(this);
  connect(bbnProcess, &QPushButton::clicked, this, Guarded(this, &TfmAmp::bbnProcessClick));
  connect(bnMatrix, &QPushButton::clicked, this, Guarded(this, &TfmAmp::bnMatrixClick));
  connect(bnDelta, &QPushButton::clicked, this, Guarded(this, &TfmAmp::bnDeltaClick));
  connect(bnShowGraph, &QPushButton::clicked, this, Guarded(this, &TfmAmp::bnShowGraphClick));
  connect(bnCopyToClipboard, &QPushButton::clicked, this,
          Guarded(this, &TfmAmp::bnCopyToClipboardClick));
  connect(bbnOK, &QPushButton::clicked, this, Guarded(this, &TfmAmp::bbnOKClick));
  connect(sgConc, &QTableWidget::cellClicked, this,
          [this](int row, int) { RunGuarded([&] { sgConcClick(row); }); });
  connect(AmpChart, &TChartWidget::undoZoomed, this, Guarded(this, &TfmAmp::AmpChartUndoZoom));
  // A double click with the right button rescales the graph just as undoing a zoom does; other
  // buttons are ignored.
  connect(AmpChart, &TChartWidget::doubleClicked, this, [this](Qt::MouseButton button) {
    if (button == Qt::RightButton) RunGuarded([this] { AmpChartUndoZoom(); });
  });
  connect(AmpChart, &TChartWidget::seriesPointClicked, this,
          [this](int series, int index) { RunGuarded([&] { sr_lineClick(series, index); }); });
}

TfmAmp::~TfmAmp() {
  // The test keeps the pointer intact if it already refers to another window.
  if (fmAmp == this) fmAmp = nullptr;
}

// ---- cells ----

void TfmAmp::SetCell(QTableWidget* grid, int column, int row, const QString& text) {
  // The parameters come as column, row, but QTableWidget takes row, column; the swap happens here
  // and in Cell(). Flags and background are set only when the item is created, so later calls
  // change the text alone.
  QTableWidgetItem* item = grid->item(row, column);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    // Row 0 and column 0 are the fixed cells; of the concentration grid only the sample
    // column is typed into, and the projector grid has no fixed cells.
    const bool fixed = grid != sgAmpPrint && (row == 0 || column == 0);
    // For example, in sgConc the cell at column 2, row 3 can be selected and edited, column 1, row
    // 3 only selected, and column 0, row 3 neither.
    const bool editable = grid == sgConc && column == 2 && row > 0;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!fixed) flags |= Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    if (fixed) item->setBackground(palette().button());
    // The grid takes ownership of the item.
    grid->setItem(row, column, item);
  }
  item->setText(text);
}

// A cell that was never written has no item and reads as empty text.
QString TfmAmp::Cell(const QTableWidget* grid, int column, int row) const {
  const QTableWidgetItem* item = grid->item(row, column);
  return item != nullptr ? item->text() : QString();
}

QString TfmAmp::Rounded(double value) const {
  return FloatText(RoundDAbove(value, digits, zeroThreshold));
}

// Guards the indexing in FillGrids and bbnProcessClick. The results must be valid, the document
// must still have the number of constituents the grids were laid out for, and the result arrays
// must fit that number.
bool TfmAmp::ResultsCurrent() const {
  const int n = ZWData.bge.Count() + ZWData.analytes.Count();
  return ZWGlobal.ResultsValid && n == constituentCount &&
         AmplitudeResultsFit(CalcSettings().Results(), n);
}

// ---- settings and grids ----

void TfmAmp::ShowSettings() {
  // Rewrites all three edits from the members, so text that was refused or clamped is replaced by
  // the value in force. The plug length is held in metres and shown in millimetres: 0.005 appears
  // as 5.
  edDigits->setText(QString::number(digits));
  edL->setText(FloatText(plugLength * 1000));
  edGraphN->setText(QString::number(resolution));
}

void TfmAmp::FillGrids() {
  // Runs on activation and after a change of Digits. All of sgAmp's value cells are blanked, but
  // only zone type and eigenmobility are written back; the responses and uEMD stay empty until the
  // next Process.
  const int n = constituentCount;
  for (int row = 1; row < sgAmp->rowCount(); ++row)
    for (int column = 1; column < sgAmp->columnCount(); ++column) SetCell(sgAmp, column, row, "");
  for (int row = 0; row < sgAmpPrint->rowCount(); ++row)
    for (int column = 0; column < sgAmpPrint->columnCount(); ++column)
      SetCell(sgAmpPrint, column, row, "");

  const bool current = ResultsCurrent();
  const TCalcResults& results = CalcSettings().Results();
  if (current) {
    for (int q = 1; q <= n; ++q) {
      // Each zone takes a heading row and n matrix rows. With n = 3 the headings fall on rows 0, 4
      // and 8, and the last matrix ends on row 11 of the 12 that FormActivate reserves.
      const int top = (n + 1) * (q - 1);
      const double u = results.zoneMobilities[static_cast<std::size_t>(q)];
      SetCell(sgAmpPrint, 0, top, "P(" + QString::number(q) + ")");
      SetCell(sgAmpPrint, 1, top, "Eigenmobility =");
      SetCell(sgAmpPrint, 2, top, Rounded(u));
      // Matrix row j goes to grid row top + j and matrix column i to grid column i - 1, because
      // this grid has no name column.
      const TMatrix& P = results.zoneProjectors[static_cast<std::size_t>(q)];
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) SetCell(sgAmpPrint, i - 1, top + j, Rounded(P[j][i]));
    }
  }
  // Restores the concentrations of the last Process. The smaller count keeps both the grid rows
  // and the stored vector in range if the number of constituents has changed since then.
  const int kept = std::min(n, form.sampleCount);
  for (int a = 1; a <= kept; ++a)
    SetCell(sgConc, 2, a, FloatText(form.sampleConc[static_cast<std::size_t>(a)]));
  const int nBGE = std::min(ZWData.bge.Count(), n);
  // The background constituents come first and the analytes after them. With two of each, rows 1
  // and 2 show their concentrations and rows 3 and 4 show 0.
  for (int a = 1; a <= n; ++a)
    SetCell(sgConc, 1, a, a <= nBGE ? Rounded(ZWData.bge[a - 1].c) : "0");
  if (current) {
    for (int q = 1; q <= n; ++q) {
      const auto i = static_cast<std::size_t>(q);
      SetCell(sgAmp, q, n + 3, results.zoneIsSystem[i] ? "SYSTEM" : "ANALYTE");
      SetCell(sgAmp, q, n + 4, Rounded(results.zoneMobilities[i]));
    }
  }
  SizeGrids();
}

// The grids show every cell without scroll bars; a Qt section holds its grid line. Every
// column but the names has one width: that of the widest header or text in the grids and of
// the widest number of `digits` significant digits (the number text writes at most 15), so
// that the columns follow Digits and a number written later still fits.
void TfmAmp::SizeGrids() {
  const QFontMetrics metrics(sgAmp->font());
  // Without this cap a Digits setting of 18 would reserve room for digits that are never written.
  const int shown = std::min(digits, 15);
  const QChar separator = QChar::fromLatin1(NumberLocale().decimalSeparator);
  int textWidth = 0;
  auto widen = [&](const QString& text) {
    textWidth = std::max(textWidth, metrics.horizontalAdvance(text) + 10);
  };
  // The widest forms: 0.000 before the digits, and an exponent down to the zero threshold.
  widen(QString("-0") + separator + "000" + QString(shown, '8'));
  // With 5 digits the two sample texts are -0.00088888 and -8.8888E-12; the wider one counts.
  widen(QString("-8") + separator + QString(shown - 1, '8') + "E-12");
  widen("Eigenmobility =");
  // Column 0 of the first two grids holds names and has its own width, so it is left out; the
  // projector grid has numbers there and is measured in full.
  for (QTableWidget* grid : {sgConc, sgAmp, sgAmpPrint})
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = grid == sgAmpPrint ? 0 : 1; c < grid->columnCount(); ++c)
        widen(Cell(grid, c, r));
  const int first = nameColumn;
  const int cell = std::max(kColumnWidth, textWidth) + kGridLine, line = kRowHeight + kGridLine;
  for (QTableWidget* grid : {sgConc, sgAmp, sgAmpPrint}) {
    for (int c = 0; c < grid->columnCount(); ++c)
      grid->setColumnWidth(c, c == 0 && grid != sgAmpPrint ? first + kGridLine : cell);
    for (int r = 0; r < grid->rowCount(); ++r) grid->setRowHeight(r, line);
  }
  // Here first does not include the grid line of column 0, so the 4 is that line plus the same 3
  // pixels added to the heights and to the projector grid's width.
  sgConc->resize(first + (sgConc->columnCount() - 1) * cell + 4, sgConc->rowCount() * line + 3);
  sgAmp->resize(first + (sgAmp->columnCount() - 1) * cell + 4, sgAmp->rowCount() * line + 3);
  sgAmpPrint->resize(sgAmpPrint->columnCount() * cell + 3, sgAmpPrint->rowCount() * line + 3);
  sgConc->move(0, 0);
  // Each grid is placed below the previous one, so the heights must be set before the moves.
  sgAmp->move(0, sgConc->height() + kGridGap);
  sgAmpPrint->move(0, sgAmp->y() + sgAmp->height() + kGridGap);
  // The scroll area does not resize its widget, so the container must be given the full extent of
  // the three grids for all of them to be reachable.
  grids->resize(std::max({sgConc->width(), sgAmp->width(), sgAmpPrint->width()}),
                sgAmpPrint->y() + sgAmpPrint->height());
}

// Shown modally, so its activation is its showing.
void TfmAmp::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormActivate(); });
}

// Lays the grids out again for the document as it is at this showing. Both constituentCount and
// nameColumn must be set before FillGrids, which uses the first in ResultsCurrent and the second
// in SizeGrids.
void TfmAmp::FormActivate() {
  ShowSettings();
  const int n = ZWData.bge.Count() + ZWData.analytes.Count();
  constituentCount = n;
  sgConc->setRowCount(n + 1);
  sgConc->setColumnCount(3);
  // One header row, n constituents and five summary rows: with n = 4 that is 10 rows, the
  // summaries being rows 5 to 9.
  sgAmp->setRowCount(n + 6);
  sgAmp->setColumnCount(n + 1);
  QFontMetrics metrics(sgAmp->font());
  int w = metrics.horizontalAdvance(kConductivityLabel);
  for (int q = 1; q <= n; ++q) {
    const std::string& name = q <= ZWData.bge.Count()
                                  ? ZWData.bge[q - 1].name
                                  : ZWData.analytes[q - 1 - ZWData.bge.Count()].name;
    const QString text = QString::fromStdString(name);
    SetCell(sgAmp, q, 0, "Response " + QString::number(q) + " (mM)");
    SetCell(sgAmp, 0, q, text);
    SetCell(sgConc, 0, q, text);
    if (sgConc->item(q, 2) == nullptr) SetCell(sgConc, 2, q, "");  // typed into; text kept
    w = std::max(w, metrics.horizontalAdvance(text));
  }
  const QString labels[] = {kConductivityLabel, "pH Response", "Zone Type",
                            "Eigenmobility (1e-9 m2/V/s)", "uEMD (1e-9 m2/V/s)"};
  for (int r = 0; r < 5; ++r) SetCell(sgAmp, 0, n + 1 + r, labels[r]);

  // At least three columns are needed for a zone's heading, even when there are only one or two
  // constituents.
  sgAmpPrint->setRowCount(n * (n + 1));
  sgAmpPrint->setColumnCount(std::max(n, 3));
  // The name column gets 16 pixels beyond the widest text, up to 216: a width of 150 gives 166,
  // and one of 260 gives 216, where the text is cut off.
  nameColumn = w > 200 ? 216 : w + 16;

  FillGrids();
  bbnOK->setFocus();
  AmpChart->hide();
  AmpChart->setGeometry(scbAmp->geometry());
}

// ---- processing ----

void TfmAmp::bbnProcessClick() {
  if (processing) {
    // A second click while processing stops the trace.
    if (traceControl != nullptr) traceControl->RequestStop();
    return;
  }
  // Everything below indexes the results by constituent number, so outdated results must stop the
  // run here.
  if (!ResultsCurrent()) {
    WarningMessage("Please calculate the document first.");
    return;
  }
  // A trace beyond the memory is refused before anything changes.
  TAmplitudeTraceSettings traceSettings;
  traceSettings.resolution = resolution;
  traceSettings.memoryLimit = traceMemoryLimit;
  const std::string memoryFault = AmplitudeTraceMemoryFault(traceSettings);
  if (!memoryFault.empty()) {
    WarningMessage(memoryFault);
    return;
  }
  TRunningFlagGuard running(processing);
  // A long trace (millions of points) lets the window run: its progress in the caption, a
  // second click on Process or Escape stops it with the points so far (asked before the trace
  // starts, at its first block). Nothing that the trace reads can change meanwhile: the window
  // is modal and its close waits.
  TWindowRunControl control([this](double fraction) {
    bbnProcess->setText("Processing ... " + QString::number(static_cast<int>(fraction * 100)) +
                        " %");
  });
  // The pointer refers to a local object. The scope exit below is declared after that object and
  // so runs before its destruction, on an exception too; a later click or Escape then finds null.
  traceControl = &control;
  const TScopeExit controlGone([this] { traceControl = nullptr; });
  const TScopeExit captionBack(
      [this, caption = bbnProcess->text()] { bbnProcess->setText(caption); });
  // The numbers written below may be wider than the columns; also after an error.
  const TScopeExit sizeAfter([this] { SizeGrids(); });
  // Must follow the capture of the old caption above, or "Processing ..." would be what is
  // restored at the end.
  bbnProcess->setText("Processing ...");
  // Repaints only: a click or a key must not act on the half-written grids.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  const int n = constituentCount;
  const double kappa0 = ZWData.conductivity;
  double factor = 1;
  // Written on every run, because an earlier run with the box checked may have left the percent
  // label.
  SetCell(sgAmp, 0, n + 1, kConductivityLabel);
  if (cbRelative->isChecked()) {
    // For a background conductivity of 0.08 S/m the factor is 1250, so a response of 0.0004 S/m is
    // shown as 0.5 %.
    factor = 100 / kappa0;
    SetCell(sgAmp, 0, n + 1, "Conductivity Response (%)");
  }

  // One element more than n, so that index a matches grid row a and element 0 stays unused. The
  // values are kept in the main window for FillGrids to show again.
  form.sampleConc.assign(static_cast<std::size_t>(n) + 1, 0.0);
  form.sampleCount = n;
  std::vector<double> sample(static_cast<std::size_t>(n) + 1, 0.0);
  for (int a = 1; a <= n; ++a) {
    double value = 0;
    StrToFloatSafe(Cell(sgConc, 2, a).toStdString(), value);
    // The sign is dropped: -5 is calculated with, stored and written back to the grid as 5.
    sample[static_cast<std::size_t>(a)] = Abs(value);
    form.sampleConc[static_cast<std::size_t>(a)] = Abs(value);
    SetCell(sgConc, 2, a, FloatText(Abs(value)));
  }

  TCalcResults& results = CalcSettings().Results();
  TZoneAmplitudes zones = ComputeZoneAmplitudes(ZWData, results, sample);
  // Zones run across and constituents down, so amplitudes[a][q] lands in column q, row a.
  for (int q = 1; q <= n; ++q)
    for (int a = 1; a <= n; ++a) SetCell(sgAmp, q, a, Rounded(zones.amplitudes[a][q]));

  // Has to come before the loop below, which reads zones.pHResponses.
  ComputePHResponses(AmplitudeWorkingCopy(ZWData), zones);
  for (const std::string& line : AmplitudeReportLines(zones)) CalcSettings().Report().Append(line);
  for (int q = 1; q <= n; ++q) {
    SetCell(sgAmp, q, n + 5, Rounded(zones.Uc[q][1]));
    SetCell(sgAmp, q, n + 1, Rounded(zones.Kap[q][1] * factor));
    SetCell(sgAmp, q, n + 2, Rounded(zones.pHResponses[static_cast<std::size_t>(q)]));
  }

  // The trace over the main chart's displayed time range, in its signal and colour.
  traceSettings.tmin = form.ChartMain->AxisMinimum(TChartWidget::TAxis::Bottom);
  traceSettings.tmax = form.ChartMain->AxisMaximum(TChartWidget::TAxis::Bottom);
  traceSettings.displaySignal = form.ComboBoxDisplay->currentIndex();
  traceSettings.plugLength = plugLength;
  traceSettings.useHvlR = cbUseR->isChecked();
  // Emptied before the new trace is built, so that a failure there leaves no curve beside numbers
  // it does not belong to.
  AmpChart->ClearSeries(sr_line);
  AmpChart->SetSeriesColor(sr_line, form.ChartMain->SeriesColor(form.ChartMain->SeriesSignal()));
  AmpChart->SetAxisTitle(TChartWidget::TAxis::Bottom, "Time (min)");
  const TAmplitudeTrace trace =
      BuildAmplitudeTrace(ZWData, results, zones, traceSettings, control);
  control.Finish();
  // Kept for sr_lineClick, which reports a point's distance from it.
  baseline = trace.baseline;
  AmpChart->SetAxisTitle(TChartWidget::TAxis::Left, QString::fromStdString(trace.leftAxisTitle));
  AmpChart->SetSeriesData(sr_line, trace.time, trace.signal);

  // Fits the axes to the new points. Visibility is not touched: a hidden graph stays hidden until
  // Show/Hide Graph is clicked.
  AmpChartUndoZoom();
}

// Shows the matrix with the current number of digits and also appends it to the report together
// with the delta text, so each click adds another block there.
void TfmAmp::bnMatrixClick() {
  const TCalcResults& results = CalcSettings().Results();
  const std::string t = results.systemMatrix.ToString(digits, 0, true);
  PlainMessage(t);
  TReportSink& report = CalcSettings().Report();
  for (const std::string& line :
       {std::string("matrix M"), std::string(), t, std::string(), std::string("matrices D, delta"),
        std::string(), results.deltaText, std::string()})
    report.Append(line);
}

void TfmAmp::bnDeltaClick() { PlainMessage(CalcSettings().Results().deltaText); }

void TfmAmp::bnShowGraphClick() { AmpChart->setVisible(!AmpChart->isVisible()); }

// ---- edits ----

void TfmAmp::edDigitsExit() {
  // Text that is not a whole number leaves the setting alone, and ShowSettings puts the old value
  // back.
  int value = 0;
  if (StrToIntSafe(Text(edDigits), value)) {
    // The range is 1 to 18: 0 becomes 1 and 25 becomes 18. The grids are refilled because their
    // texts were rounded to the old number of digits.
    digits = std::clamp(value, 1, 18);
    FillGrids();
  }
  ShowSettings();
}

void TfmAmp::edLExit() {
  double value = 0;
  // Typed in millimetres, stored in metres: 2.5 gives 0.0025. A negative length becomes 0.
  if (StrToFloatSafe(Text(edL), value)) plugLength = std::max(value, 0.0) * 0.001;
  ShowSettings();
}

void TfmAmp::edGraphNExit() {
  int value = 0;
  // Only the lower bound, 10, is enforced here; a resolution too large for the memory limit is
  // refused when Process is clicked.
  if (StrToIntSafe(Text(edGraphN), value)) resolution = std::max(value, 10);
  ShowSettings();
}

void TfmAmp::Commit(QLineEdit* edit) {
  if (edit == edDigits) edDigitsExit();
  if (edit == edL) edLExit();
  if (edit == edGraphN) edGraphNExit();
}

bool TfmAmp::editsKeyDown(QLineEdit* edit, int key) {
  // Applied again by the focus change that follows, which gives the same settings.
  return CommitEditKey(
      edit, key, [this](QLineEdit* e) { Commit(e); }, bbnOK, [this] { ShowSettings(); });
}

// The base class gets the event only if the edit handling did not consume it.
bool TfmAmp::eventFilter(QObject* watched, QEvent* event) {
  const bool consumed = FilterCommittingEdit(
      watched, event, [this](QLineEdit* e) { Commit(e); },
      [this](QLineEdit* e, int key) { return editsKeyDown(e, key); });
  return consumed || QDialog::eventFilter(watched, event);
}

// A click in any column selects the sample cell of that row, ready for typing. The header row
// leads to row 1, and without constituents there is nothing to select.
void TfmAmp::sgConcClick(int row) {
  const int last = sgConc->rowCount() - 1;
  if (last < 1) return;
  sgConc->setCurrentCell(std::clamp(row, 1, last), 2);
}

// ---- layout and closing ----

void TfmAmp::FormResize() {
  // At 695 by 573 the OK button lands at (310, 540) and the area is 679 by 448, ending 8 pixels
  // above the button. The minimum of 40 keeps the sizes positive in a very small window.
  const int w = width(), h = height();
  bbnOK->move((w - bbnOK->width()) / 2, h - bbnOK->height() - 8);
  const QRect area(8, 84, std::max(w - 16, 40), std::max(h - 84 - bbnOK->height() - 16, 40));
  scbAmp->setGeometry(area);
  AmpChart->setGeometry(area);
}

void TfmAmp::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TfmAmp::bbnOKClick() { close(); }

// Escape arrives here. During processing it asks the trace to stop and leaves the window open; a
// second Escape, once processing has ended, closes it.
void TfmAmp::reject() {
  if (processing) {
    if (traceControl != nullptr) traceControl->RequestStop();
    return;
  }
  QDialog::reject();
}

// Ignored during processing, because the running handler still uses the window's members. Unlike
// Escape, a close request does not stop the trace.
void TfmAmp::closeEvent(QCloseEvent* event) {
  if (processing)
    event->ignore();
  else
    QDialog::closeEvent(event);
}

// ---- chart ----

void TfmAmp::AmpChartUndoZoom() {
  // With no points there is no first value to start the search from, so the axes are left as they
  // are.
  const int count = AmpChart->PointCount(sr_line);
  if (count == 0) return;
  double ymin = AmpChart->PointY(sr_line, 0), ymax = ymin;
  for (int i = 1; i < count; ++i) {
    const double y = AmpChart->PointY(sr_line, i);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  AmpChart->UndoZoom();
  // The left axis gets 5 % of the span on both sides: values from 2 to 4 give a margin of 0.1 and
  // an axis from 1.9 to 4.1.
  const double margin = 0.05 * (ymax - ymin);
  AmpChart->SetAxisRange(TChartWidget::TAxis::Left, ymin - margin, ymax + margin);
  AmpChart->SetAxisAutomatic(TChartWidget::TAxis::Bottom, true);
  AmpChart->QueueReplot();
}

void TfmAmp::sr_lineClick(int series, int index) {
  // Rejects other series and indices outside the current points before the point is read.
  if (series != sr_line || index < 0 || index >= AmpChart->PointCount(sr_line)) return;
  const double y = AmpChart->PointY(sr_line, index);
  PlainMessage("Value: " + FloatToStr(y) + "\nFrom baseline: " + FloatToStr(y - baseline) +
               "\nDatapoint: " + std::to_string(index));
}

void TfmAmp::bnCopyToClipboardClick() { CopytoClipboard1Click(); }

void TfmAmp::CopytoClipboard1Click() {
  // Counts the points of the whole series, so the copied text covers the full trace even when the
  // graph is zoomed in.
  const int count = AmpChart->PointCount(sr_line);
  if (count == 0) {
    WarningMessage("Error: No data to export.");
    return;
  }
  std::vector<double> x(static_cast<std::size_t>(count)), y(x);
  for (int i = 0; i < count; ++i) {
    x[static_cast<std::size_t>(i)] = AmpChart->PointX(sr_line, i);
    y[static_cast<std::size_t>(i)] = AmpChart->PointY(sr_line, i);
  }
  QApplication::clipboard()->setText(QString::fromStdString(AmplitudeTraceText(x, y)));
}
