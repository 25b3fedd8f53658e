#pragma once
// The main window's electropherogram chart (object name "ChartMain"): the
// signal of the shown kind as a fast line, the EOF marker as a bar on a hidden
// 0..1 axis, and the link between the chart's axes and the document's
// chart-scale records (ZWData.chartScale, chartScaleRef).
//
// The chart changes ZWData's chart-scale records itself but never touches
// ZWGlobal.Modified: after every user gesture that edits the scale (zoom, undo
// zoom or double click, the chart-scale dialog whether accepted or cancelled,
// best fit) it emits chartScaleEdited(), and the main window marks the document
// modified. Repainting the series is the main window's decision: it calls
// ShowSeries from its document view.

#include <QString>

#include "ui/chart_widget.h"

class QAction;
class TFormChartScale;
class TZWData;

class TMainChart : public TChartWidget {
  Q_OBJECT

 public:
  // Axis titles "Separation time (min)" and "Signal", no grids, one minor time
  // tick, the signal axis drawn from 10 % to 90 % of the plot height, the right
  // axis hidden with 0..1, margins top 10 % and 2 % elsewhere, rectangle zoom
  // on, and the two chart actions (owned here).
  explicit TMainChart(QWidget* parent = nullptr);
  ~TMainChart() override;

  // Chart axes -> ZWData.chartScale: the time pair and the pair of the shown
  // signal; an inverted axis stores (maximum, minimum). The other two signal
  // pairs stay.
  void StoreChartScale();
  // ZWData.chartScale -> chart axes: the time pair, then the shown signal's
  // pair (start > end inverts the axis), then the right axis 0..1. Does not
  // repaint by itself beyond a queued refresh.
  void ApplyChartScale();

  // The view's chart painting for `data` (normally ZWData). With `calculated`:
  // the marker bar (silver) at x = eofMarkerTime, y = 1 unless the EOF mode is
  // none, and the signal series coloured by data.GetDisplaySignal() (blue
  // conductivity, green direct, red indirect UV) holding the electropherogram's
  // points in order; otherwise both series emptied. Then ApplyChartScale and a
  // repaint.
  void ShowSeries(const TZWData& data, bool calculated);

  // Gesture handlers; public so the main window's commands and the tests can
  // run them. Zoom: the chart already applied the rectangle; store, re-apply,
  // emit chartScaleEdited.
  void ChartMainZoom();
  // chartScale := chartScaleRef, apply, emit chartScaleEdited. Also on a double
  // click.
  void ChartMainUndoZoom();
  // Opens the chart-scale dialog on a copy of chartScale, the left-axis page
  // first unless `bottomAxis`; on OK the copy becomes chartScale and
  // chartScaleRef and is applied; emits chartScaleEdited after OK and Cancel
  // alike. Exceptions of the dialog's own OK (a text that is no number) are
  // shown through the exception display installed with
  // TFormChartScale::SetExceptionDisplay, the dialog staying open.
  void ChartMainClickAxis(bool bottomAxis);
  // Hint naming the analyte, system eigenpeak or EOF marker nearest to the time
  // under the mouse (within 1 % of the time range), 22 pixels below the cursor;
  // hidden when the results are not valid (ZWGlobal.ResultsValid) or the mouse
  // is outside the plot area. `pos` is in chart pixels.
  void ChartMainMouseMove(const QPoint& pos);
  // Hides the hint: the main window calls this when the mouse moves over the
  // window outside the chart and when the application loses the focus (the
  // chart also hides it on leaving).
  void HideChartHint() { HideHint(); }
  // After the main window's close: the hint is hidden and never shown again.
  void CloseChartHint() { CloseHint(); }

  // "Chart scale..." acts as a click on the bottom axis.
  void ActionChartScaleExecute() { ChartMainClickAxis(true); }
  // The signal axis to [lo, hi]: lo the smallest y below 0 of a point (not the
  // first or last) whose time differs from its left neighbour's, hi likewise
  // the largest above 0 with the right neighbour; inversion kept; then store,
  // apply, chartScaleRef := chartScale, emit chartScaleEdited.
  void ActionSignalBestFitExecute();

  // The chart tool bar's actions, children of this chart, connected to the two
  // commands above. Object names "ActionChartScale" and "ActionSignalBestFit";
  // text = caption ("Chart &scale...", "Signal best &fit"), iconText = button
  // text ("   Chart scale...  ", "Signal best fit"), toolTip = short hint,
  // statusTip = long hint. Put them on ToolBarE and ActionListMain.
  QAction* ActionChartScale() const { return actionChartScale; }
  QAction* ActionSignalBestFit() const { return actionSignalBestFit; }

  // The dialog that axis clicks open; by default the global FormChartScale.
  // Tests set their own.
  void SetChartScaleDialog(TFormChartScale* dialog) { chartScaleDialog = dialog; }

  // The two series: indices for the TChartWidget series API.
  int SeriesMarker() const { return seriesMarker; }
  int SeriesSignal() const { return seriesSignal; }

  // The left-axis pair of a shown signal: 0 conductivity, 1 direct, 2 indirect
  // UV (2 and above).
  static int SignalPair(int displaySignal);

 signals:
  // The user changed the chart scale (or opened and cancelled the dialog): mark
  // the document modified.
  void chartScaleEdited();

 private:
  TFormChartScale* dialog() const;

  int seriesMarker = -1;
  int seriesSignal = -1;
  QAction* actionChartScale = nullptr;
  QAction* actionSignalBestFit = nullptr;
  TFormChartScale* chartScaleDialog = nullptr;
};
