#pragma once
// The amplitudes and shapes window: how a typed sample splits into the zones of the last
// calculation of the global document (analysis/zone_amplitudes.h): the amplitudes of every
// constituent in every zone, each zone's conductivity and pH response, type, eigenmobility and
// uEMD slope, the zone projectors, and a trace with one peak per zone
// (analysis/amplitude_trace.h) drawn over the main chart's time range. It also holds two
// settings that the engine reads through the settings interface: the digits of the Delta
// text and the hidden "Use HVL-R" box.
//
// Created with the other windows at start and destroyed at exit; the main window opens it
// modally. Every command is a public member named after its control and event.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;
class QWidget;
class TChartWidget;
class TFormMain;
class TWindowRunControl;

// The amplitudes and shapes window ("Amplitudes and Shapes").
class TfmAmp : public QDialog {
  Q_OBJECT

 public:
  // `form` is the parent and keeps the sample concentrations; the constructor sets its
  // sampleCount to 0.
  explicit TfmAmp(TFormMain* form);
  ~TfmAmp() override;

  // The settings into the edits as plain number text (the plug length in mm).
  void ShowSettings();
  // Clears the computed cells, then writes the projector grid, the kept sample
  // concentrations, the BGE concentrations and the zone types and eigenmobilities; the
  // results' cells only while the results belong to the document.
  void FillGrids();

  // ---- events ----
  // The settings, the grids sized for the global document's constituents, FillGrids, the
  // focus to OK and the chart hidden over the grids.
  void FormActivate();
  // Amplitudes, zone responses, pH responses from recalculated copies, the report lines and
  // the trace. Without results that belong to the document: one warning, nothing changed.
  void bbnProcessClick();
  void bnMatrixClick();
  void bnDeltaClick();
  void bnShowGraphClick();
  // Each applies a text that converts (clamped) and shows the settings again.
  void edDigitsExit();
  void edLExit();
  void edGraphNExit();
  // Enter or Escape: the edit is left (applied) and the focus goes to OK; Escape also shows
  // the settings again. True when the key was one of them.
  bool editsKeyDown(QLineEdit* edit, int key);
  void sgConcClick(int row);
  void FormResize();
  void bbnOKClick();

  // ---- the chart's commands ----
  // The left axis over the points' signal range with 5 % margins, the bottom axis automatic;
  // nothing without points.
  void AmpChartUndoZoom();
  void sr_lineClick(int series, int index);
  void bnCopyToClipboardClick();
  void CopytoClipboard1Click();

  bool Processing() const { return processing; }

  // ---- members ----
  int32_t constituentCount = 0;
  double zeroThreshold = 1e-12;
  int32_t digits = 5;
  double plugLength = 0.001;  // m
  int32_t resolution = 50000;
  double baseline = 0;
  // The memory a trace may take, bytes; 0: half the machine's (AmplitudeTraceMemoryFault).
  double traceMemoryLimit = 0;

  // ---- controls ----
  QPushButton* bbnProcess = nullptr;
  QWidget* plEdits = nullptr;
  QLineEdit* edDigits = nullptr;
  QLineEdit* edL = nullptr;
  QLineEdit* edGraphN = nullptr;
  QPushButton* bnMatrix = nullptr;
  QPushButton* bnDelta = nullptr;
  QCheckBox* cbRelative = nullptr;
  QCheckBox* cbUseR = nullptr;
  QPushButton* bnShowGraph = nullptr;
  QPushButton* bnCopyToClipboard = nullptr;
  QScrollArea* scbAmp = nullptr;
  QTableWidget* sgConc = nullptr;
  QTableWidget* sgAmp = nullptr;
  QTableWidget* sgAmpPrint = nullptr;
  TChartWidget* AmpChart = nullptr;
  int sr_line = -1;
  QPushButton* bbnOK = nullptr;

 public slots:
  // Escape closes the window only while Process is not running; during the trace it stops it.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Commit(QLineEdit* edit);
  // RoundDAbove(value, digits, zeroThreshold) as the locale's number text.
  QString Rounded(double value) const;
  void SetCell(QTableWidget* grid, int column, int row, const QString& text);
  QString Cell(const QTableWidget* grid, int column, int row) const;
  // The results belong to the global document of constituentCount constituents.
  bool ResultsCurrent() const;
  // Column widths for the names, the digits and the texts shown; the grids stacked.
  void SizeGrids();

  TFormMain& form;
  QWidget* grids = nullptr;  // the scroll box's contents
  int nameColumn = 64;       // width of column 0 of sgConc and sgAmp, pixels
  bool processing = false;
  TWindowRunControl* traceControl = nullptr;  // while the trace runs
};

// The window object of the program; null until created at start.
extern TfmAmp* fmAmp;
