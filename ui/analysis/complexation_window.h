#pragma once
// The complexation window "Complex": the arrangement of the main document detected at every
// activation, Calculate for the cL of its edit, Plot/Stop of S(EMD,A) and Sx over a cL range,
// Show Sx, and Export of the plot to the clipboard. The arithmetic is the core's
// TComplexation (analysis/complexation.h); the window reads the edits into it and writes its
// results into labels and series. The engine reads the computing mode and cbISL through the
// settings interface (main_settings.h).
//
// While a plot runs, a second Plot/Stop asks it to stop; Calculate, Export and cbISL are
// disabled, Escape does nothing, and closing the window stops the plot and closes it after
// the current step. Every command is a public member named after its control and event.

#include <QDialog>

#include "analysis/complexation.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TChartWidget;
class TWindowRunControl;

// The complexation window ("Complex").
class TfmComplex : public QDialog {
  Q_OBJECT

 public:
  explicit TfmComplex(QWidget* parent = nullptr);
  ~TfmComplex() override;

  void FormActivate();
  void bnCalculateClick();
  void bnPlotClick();
  void cbSxClick();
  void bnExportClick();
  // Kx, ux and cL from their edits (not a number: 1, 20 and 10), written back.
  void ReadInputs();
  // The radio button checked at activation (1..3), 0 for none.
  int CheckedMode() const;
  // Plain number text of RoundD(value, 5).
  static QString FormatValue(double value);
  // Escape and closing the window; during a plot: stop, and close once it has ended.
  void reject() override;

  // ---- controls ----
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rbM1 = nullptr;
  QRadioButton* rbM2 = nullptr;
  QRadioButton* rbM3 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* llInfo = nullptr;
  QLabel* Label4 = nullptr;
  QPushButton* bnCalculate = nullptr;
  QLineEdit* edKx = nullptr;
  QLineEdit* edux = nullptr;
  QLineEdit* edcL = nullptr;
  QLineEdit* edzL = nullptr;
  QCheckBox* cbISL = nullptr;
  QLabel* llueff = nullptr;
  QLabel* llueffL = nullptr;
  QLabel* lluEMD = nullptr;
  QLabel* llSx = nullptr;
  QLabel* llEI = nullptr;
  QLabel* llAmp = nullptr;
  QLabel* llInfo2 = nullptr;
  QPushButton* bnPlot = nullptr;
  QLabel* llcL = nullptr;
  QLineEdit* edLo = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* edHi = nullptr;
  QLineEdit* edSteps = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QCheckBox* cbSx = nullptr;
  QCheckBox* cbRefresh = nullptr;
  QPushButton* bnExport = nullptr;
  TChartWidget* Chart1 = nullptr;
  int sr_duEMD = 0;  // series of Chart1
  int sr_Sx = 0;

  // The inputs and results of the window (kx, ux, cL, ..., workDocument, computingMode).
  TComplexation computation;
  bool modeDetected = false;
  bool plotRunning = false;
  bool plotStopRequested = false;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Prepare of the checked mode; false after its warning.
  bool PrepareMode(int mode);
  // The warning or error of a failed computation.
  void ShowFailure(TComplexationStatus status);
  void ResetResultLabels(bool withAmplitudes);
  void ShowResults(int mode);

  QLabel* zLCaption = nullptr;              // shown with edzL
  TWindowRunControl* runControl = nullptr;  // the running plot's, else null
  bool closeAfterPlot = false;
};

// The window object of the program; null until created at start.
extern TfmComplex* fmComplex;
