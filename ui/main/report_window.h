#pragma once
// The report window: its text box meOut collects the text reports of the calculation and of the
// analysis and developer tools (it is the engine's report sink), its bubble chart shows the
// imaginary parts that the stability scan finds, and its STOP button asks a running scan to
// stop through the main window's stop flag. Shown without being modal; closing only hides it,
// so its text and chart points stay until exit.
//
// Every command is a public member named after its control and event, so that tests and the
// tools that write here can call it directly; the window's own connections run them through
// the exception display.

#include <QWidget>
#include <memory>

#include "engine/settings.h"

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class TChartWidget;
class TFormMain;

// The report window ("Memo").
class TfmMemo : public QWidget {
  Q_OBJECT

 public:
  // `form` is the parent and holds the stop flag that STOP sets; it must outlive the window
  // (it does, as its parent).
  explicit TfmMemo(TFormMain* form);
  ~TfmMemo() override;

  void bnClearClick();  // empties meOut
  // "Copy": selects all of meOut and puts its plain text on the clipboard, also when empty.
  void BitBtn1Click();
  void bnStopClick();   // TFormMain::stopRequested := true
  void bnGraphClick();  // toggles the chart over the text
  void FormShow();      // the focus to meOut while the chart is hidden
  void bnCloseClick();  // hides the window
  // A click on bubble `index` (counted from 0 in ascending pH): a plain box with its values.
  void sr_graphClick(int index);
  // A test of erfc: one line "[[0.1,erfc(0.1)], ..., [10,erfc(10)]]".
  void Button1Click();

  // meOut as the report sink: Append adds a new last line (also an empty one), Clear empties
  // the text, HasLines tells whether it has a line, typed or appended.
  TReportSink& Report();
  // A point of the stability scan: a red bubble of radius 0.005 at (pH, imaginary part).
  void AddScanPoint(double pH, double imaginaryPart);

  // ---- controls ----
  QPlainTextEdit* meOut = nullptr;
  QPushButton* bnClear = nullptr;
  QCheckBox* cbAlwaysClear = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* bnStop = nullptr;  // hidden until a stability scan starts
  QPushButton* Button1 = nullptr;
  QPushButton* bnGraph = nullptr;
  QPushButton* bnClose = nullptr;
  TChartWidget* Chart = nullptr;  // hidden until "Memo/Graph"
  int sr_graph = -1;              // the bubble series of Chart

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  class TMemoReport;
  TFormMain* form;
  std::unique_ptr<TMemoReport> report;
};

// The window object of the program; null until created at start.
extern TfmMemo* fmMemo;
