/*
 * Keeps the chart's axes and the scale records of the global ZWData in step. A gesture changes the
 * axes or the record, StoreChartScale and ApplyChartScale carry the values across, and
 * chartScaleEdited is emitted last, when both sides agree. chartScaleRef is the scale that undoing
 * a zoom returns to: an accepted dialog and the best fit replace it, a zoom does not. SignalPair
 * picks the left-axis pair, so the display signal must not change between a store and the apply
 * that follows it.
 */
#include "ui/main/main_chart.h"

#include <QAction>
#include <algorithm>
#include <string>

#include "model/document.h"
#include "numerics/global.h"
#include "ui/main/chart_scale_window.h"

namespace {

const QColor silver(192, 192, 192);

// The (start, end) of an axis: an inverted axis starts at its maximum.
void AxisPair(const TChartWidget& chart, TChartWidget::TAxis axis, double& start, double& end) {
  const bool inverted = chart.AxisInverted(axis);
  start = inverted ? chart.AxisMaximum(axis) : chart.AxisMinimum(axis);
  end = inverted ? chart.AxisMinimum(axis) : chart.AxisMaximum(axis);
}

// The inverse of AxisPair: the order of the pair carries the direction, while the range itself is
// passed ascending. For example, (10, 2) gives an inverted axis over 2 to 10, which AxisPair reads
// back as (10, 2). Equal values count as not inverted.
void ApplyPair(TChartWidget& chart, TChartWidget::TAxis axis, double start, double end) {
  chart.SetAxisInverted(axis, start > end);
  chart.SetAxisRange(axis, std::min(start, end), std::max(start, end));
}

QAction* MakeAction(QObject* parent, const char* name, const QString& caption,
                    const QString& buttonText, const QString& shortHint, const QString& longHint) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(name);
  action->setIconText(buttonText);
  action->setToolTip(shortHint);
  action->setStatusTip(longHint);
  return action;
}

}  // namespace

TMainChart::TMainChart(QWidget* parent) : TChartWidget(parent) {
  setObjectName("ChartMain");
  SetAxisTitle(TAxis::Bottom, "Separation time (min)");
  SetAxisTitle(TAxis::Left, "Signal");
  SetAxisGrid(TAxis::Bottom, false);
  SetAxisGrid(TAxis::Left, false);
  SetAxisMinorTicks(TAxis::Bottom, 1);
  SetAxisSpan(TAxis::Left, 10, 90);
  SetAxisVisible(TAxis::Right, false);
  SetAxisVisible(TAxis::Top, false);
  SetAxisRange(TAxis::Right, 0, 1);
  SetMarginsPercent(2, 10, 2, 2);
  SetLegendVisible(false);
  SetZoomEnabled(true);

  // The marker has its own axis, so its height does not depend on the scale of the signal.
  seriesMarker = AddSeries(TSeriesKind::Bar, TAxis::Right);
  SetBarWidthPercent(seriesMarker, 1);
  SetSeriesColor(seriesMarker, silver);
  seriesSignal = AddSeries(TSeriesKind::FastLine, TAxis::Left);
  SetSeriesPenWidth(seriesSignal, 2);
  SetSeriesColor(seriesSignal, Qt::blue);

  actionChartScale = MakeAction(this, "ActionChartScale", "Chart &scale...", "   Chart scale...  ",
                                "Change chart scale", "Changes chart scale");
  actionSignalBestFit =
      MakeAction(this, "ActionSignalBestFit", "Signal best &fit", "Signal best fit",
                 "Signal best fit", "Fits vertical chart scale to signal");
  connect(actionChartScale, &QAction::triggered, this, [this] { ActionChartScaleExecute(); });
  connect(actionSignalBestFit, &QAction::triggered, this, [this] { ActionSignalBestFitExecute(); });

  connect(this, &TChartWidget::zoomed, this, [this] { ChartMainZoom(); });
  connect(this, &TChartWidget::undoZoomed, this, [this] { ChartMainUndoZoom(); });
  connect(this, &TChartWidget::doubleClicked, this,
          [this](Qt::MouseButton) { ChartMainUndoZoom(); });
  // Any axis but the bottom one opens the dialog on the signal page.
  connect(this, &TChartWidget::axisClicked, this,
          [this](TAxis axis) { ChartMainClickAxis(axis == TAxis::Bottom); });
  connect(this, &TChartWidget::mouseMoved, this,
          [this](const QPoint& pos) { ChartMainMouseMove(pos); });

  // Reads ZWData, so the axes start out with the document's scale.
  ApplyChartScale();
}

TMainChart::~TMainChart() = default;

int TMainChart::SignalPair(int displaySignal) {
  if (displaySignal >= TZWData::signalIndirectUV) return 2;
  // Any remaining value falls back to pair 0.
  return displaySignal == TZWData::signalDirectUV ? 1 : 0;
}

void TMainChart::StoreChartScale() {
  TChartScale& scale = ZWData.chartScale;
  AxisPair(*this, TAxis::Bottom, scale.timeStart, scale.timeEnd);
  switch (SignalPair(ZWData.GetDisplaySignal())) {
    case 0:
      AxisPair(*this, TAxis::Left, scale.condStart, scale.condEnd);
      break;
    case 1:
      AxisPair(*this, TAxis::Left, scale.directStart, scale.directEnd);
      break;
    default:
      AxisPair(*this, TAxis::Left, scale.uvStart, scale.uvEnd);
      break;
  }
}

void TMainChart::ApplyChartScale() {
  const TChartScale& scale = ZWData.chartScale;
  ApplyPair(*this, TAxis::Bottom, scale.timeStart, scale.timeEnd);
  switch (SignalPair(ZWData.GetDisplaySignal())) {
    case 0:
      ApplyPair(*this, TAxis::Left, scale.condStart, scale.condEnd);
      break;
    case 1:
      ApplyPair(*this, TAxis::Left, scale.directStart, scale.directEnd);
      break;
    default:
      ApplyPair(*this, TAxis::Left, scale.uvStart, scale.uvEnd);
      break;
  }
  // Puts the marker's axis back to its fixed range, so that a bar of height 1 again reaches the
  // axis maximum.
  SetAxisRange(TAxis::Right, 0, 1);
}

void TMainChart::ShowSeries(const TZWData& data, bool calculated) {
  if (calculated) {
    SetSeriesColor(seriesMarker, silver);
    if (data.eofMode != TZWData::eofNone)
      SetSeriesData(seriesMarker, {data.eofMarkerTime}, {1.0});
    else
      ClearSeries(seriesMarker);
    // Indexed by SignalPair, so the order must follow its return values.
    static const QColor colours[3] = {Qt::blue, QColor(0, 128, 0), Qt::red};
    SetSeriesColor(seriesSignal, colours[SignalPair(data.GetDisplaySignal())]);
    std::vector<double> x, y;
    x.reserve(data.electropherogram.points.size());
    y.reserve(data.electropherogram.points.size());
    for (const TXY& p : data.electropherogram.points) {
      x.push_back(p.x);
      y.push_back(p.y);
    }
    SetSeriesData(seriesSignal, x, y);
  } else {
    ClearSeries(seriesMarker);
    ClearSeries(seriesSignal);
  }
  // The scale and its signal pair come from ZWData, not from `data`; colour and axis match when
  // both show the same signal.
  ApplyChartScale();
  Replot();
}

void TMainChart::ChartMainZoom() {
  StoreChartScale();
  ApplyChartScale();
  emit chartScaleEdited();
}

void TMainChart::ChartMainUndoZoom() {
  // The zoomed scale is overwritten, not kept; undoing twice gives the same result as undoing
  // once.
  ZWData.chartScale = ZWData.chartScaleRef;
  ApplyChartScale();
  emit chartScaleEdited();
}

TFormChartScale* TMainChart::dialog() const {
  // A dialog set on this chart takes precedence over the program's.
  if (chartScaleDialog) return chartScaleDialog;
  return FormChartScale;
}

void TMainChart::ChartMainClickAxis(bool bottomAxis) {
  HideHint();
  // The dialog edits a copy, so Cancel leaves both scale records untouched.
  TChartScale copy = ZWData.chartScale;
  TFormChartScale* form = dialog();
  if (!form) {
    // Only before the program has created its windows; the chart then owns a
    // dialog of its own.
    chartScaleDialog = new TFormChartScale(window());
    form = chartScaleDialog;
  }
  const int result = form->Execute(copy, !bottomAxis, SignalPair(ZWData.GetDisplaySignal()), *this);
  if (result == TFormChartScale::mrOk) {
    ZWData.chartScale = copy;
    // The accepted scale also becomes the one that undoing a later zoom returns to.
    ZWData.chartScaleRef = ZWData.chartScale;
    ApplyChartScale();
  }
  emit chartScaleEdited();
}

void TMainChart::ActionSignalBestFitExecute() {
  // Starting at 0 keeps the zero line in the range: a signal between 5 and 80 gives 0 to 80.
  double lo = 0, hi = 0;
  const int n = PointCount(seriesSignal);
  // The end points are skipped because each point is compared with both neighbours.
  for (int i = 1; i + 1 < n; ++i) {
    const double y = PointY(seriesSignal, i), x = PointX(seriesSignal, i);
    // Equal times mark a vertical step, and the two tests look at opposite sides of it. With
    // points (1, 0), (2, 50), (2, 0), (3, 0) the 50 is not taken as the maximum, because its right
    // neighbour has the same time.
    if (y < lo && x != PointX(seriesSignal, i - 1)) lo = y;
    if (y > hi && x != PointX(seriesSignal, i + 1)) hi = y;
  }
  SetAxisRange(TAxis::Left, lo, hi);
  // Reading the range back from the axis, instead of storing lo and hi directly, keeps the
  // direction: an inverted axis over -2 to 80 is stored as (80, -2).
  StoreChartScale();
  ApplyChartScale();
  ZWData.chartScaleRef = ZWData.chartScale;
  emit chartScaleEdited();
}

void TMainChart::ChartMainMouseMove(const QPoint& pos) {
  const QRect plot = PlotArea();
  // The left and bottom limits come from the plot rectangle, the right and top ones from the
  // margins. At a width of 800 and a right margin of 2 percent, x must be below 784. A position
  // exactly on a limit counts as outside.
  const bool inside =
      pos.x() > plot.left() && pos.x() < width() - MarginPercent(TAxis::Right) * width() / 100 &&
      pos.y() > MarginPercent(TAxis::Top) * height() / 100 && pos.y() < plot.bottom();
  if (!ZWGlobal.ResultsValid || !inside) {
    HideHint();
    return;
  }
  const double range = AxisMaximum(TAxis::Bottom) - AxisMinimum(TAxis::Bottom);
  const double tolerance = 0.01 * range;
  double nearest = range;
  const double t = AxisValueAt(TAxis::Bottom, pos.x());
  std::string winner;
  bool found = false;
  // On an axis from 0 to 20 the tolerance is 0.2. With the mouse at 5.1, an analyte at 5.0 is
  // accepted at distance 0.1, then an eigenpeak at 5.15 replaces it at 0.05. The comparison is
  // strict, so on a tie the candidate considered first stays: analytes, then eigenpeaks, then the
  // EOF marker.
  auto consider = [&](double time, const std::string& name) {
    const double d = std::abs(t - time);
    if (d < nearest && time - tolerance < t && t < time + tolerance) {
      nearest = d;
      winner = name;
      found = true;
    }
  };
  for (int i = 0; i < ZWData.analytes.Count(); ++i)
    consider(ZWData.analytes[i].tMax, ZWData.analytes[i].name);
  for (std::size_t k = 0; k < ZWData.eigenpeakTimes.size(); ++k)
    consider(ZWData.eigenpeakTimes[k], std::to_string(k + 1) + ". system eigenpeak");
  if (ZWData.eofMode != TZWData::eofNone) consider(ZWData.eofMarkerTime, "EOF marker");
  if (found)
    ShowHint(QString::fromStdString(winner), mapToGlobal(pos) + QPoint(0, 22));
  else
    HideHint();
}
