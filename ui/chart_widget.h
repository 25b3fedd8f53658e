#pragma once
// The one chart of the program: a QWidget that keeps the plotting library in
// its implementation. Series of five kinds on a pair of axes, four axes with
// titles and fixed or automatic ranges (an inverted axis shows its maximum at
// the start), a drawing span for an axis, rectangle zoom and undo zoom by mouse
// gestures, clicks on axes and series points, a hover hint window, one
// colour-map image layer, and output to a painter, PNG and PDF.
//
// Ranges are kept here as the caller set them (minimum <= maximum, equal values
// allowed); the display widens a range of zero width only when drawing, so
// AxisMinimum/AxisMaximum always return what was set. An automatic range is the
// data's, widened by the axis's automatic margin.
//
// Mouse gestures (left button, inside the plot area): dragging right and down
// by more than 16 pixels both ways zooms every axis to the rectangle and emits
// zoomed(); dragging left or up by as much restores the ranges that were shown
// before the first zoom and emits undoZoomed(); a double click emits
// doubleClicked(button) only. A click on a visible axis emits axisClicked, a
// click on a series point seriesPointClicked.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QImage;
class QPainter;

// Number text of the patterns "0.###", "0.000", "#,##0.#####" ...: at least one
// integer digit, the '0's after the point always written, the '#'s only when
// not zero; rounded half away from zero; the decimal separator of
// NumberLocale(); a result that rounds to zero has no sign. The grouping mark
// of "#,##" is ignored (the number locale has no thousands separator).
QString ChartNumberText(double x, const QString& pattern);

class TChartWidget : public QWidget {
  Q_OBJECT

 public:
  enum class TAxis { Bottom = 0, Left = 1, Right = 2, Top = 3 };
  // Line: a line with optional point marks; FastLine: a plain line; Point:
  // marks only; Bar: vertical bars from 0; Bubble: circles whose radius is in
  // units of the value axis.
  enum class TSeriesKind { Line, FastLine, Point, Bar, Bubble };
  // A drag shorter than this (pixels, in either direction) is no zoom gesture.
  static constexpr int minimumZoomPixels = 16;

  explicit TChartWidget(QWidget* parent = nullptr);
  ~TChartWidget() override;

  // ---- series: points kept in ascending x (a new point goes after those of
  // equal x) ---- Returns the new series' index. keyAxis is Bottom or Top,
  // valueAxis Left or Right.
  int AddSeries(TSeriesKind kind, TAxis valueAxis = TAxis::Left, TAxis keyAxis = TAxis::Bottom);
  int SeriesCount() const;
  TSeriesKind SeriesKind(int series) const;
  void ClearSeries(int series);
  void SetSeriesData(int series, const std::vector<double>& x, const std::vector<double>& y);
  // Adds one point; `radius` is used by bubble series only.
  void AddPoint(int series, double x, double y, double radius = 0);
  // Moves point i (the series stays sorted).
  void SetPoint(int series, int i, double x, double y);
  int PointCount(int series) const;
  double PointX(int series, int i) const;
  double PointY(int series, int i) const;
  double PointRadius(int series, int i) const;
  void SetSeriesColor(int series, const QColor& colour);
  QColor SeriesColor(int series) const;
  void SetSeriesPenWidth(int series, double width);
  void SetSeriesTitle(int series, const QString& title);  // the legend text
  void SetSeriesVisible(int series, bool visible);
  bool SeriesVisible(int series) const;
  // Line series: marks at the points (circles of `size` pixels), 0 for none.
  void SetSeriesPointSize(int series, double size);
  // Bar series: bar width in percent of the plot width.
  void SetBarWidthPercent(int series, double percent);

  // ---- axes ----
  void SetAxisVisible(TAxis axis, bool visible);
  bool AxisVisible(TAxis axis) const;
  void SetAxisTitle(TAxis axis, const QString& title);
  QString AxisTitle(TAxis axis) const;
  // minimum <= maximum is expected; larger first is swapped. Turns automatic
  // off.
  void SetAxisRange(TAxis axis, double minimum, double maximum);
  double AxisMinimum(TAxis axis) const;
  double AxisMaximum(TAxis axis) const;
  // Inverted: the maximum lies at the axis start (left of a horizontal, top of
  // a vertical axis).
  void SetAxisInverted(TAxis axis, bool inverted);
  bool AxisInverted(TAxis axis) const;
  // Automatic: the range follows the data of the visible series on the axis
  // (their smallest and largest values, bubbles with their radius) whenever the
  // data change.
  void SetAxisAutomatic(TAxis axis, bool automatic);
  bool AxisAutomatic(TAxis axis) const;
  // The automatic range reaches `percent` of the data's width beyond the data
  // at each end (so that a curve keeps off the frame); default 0.
  void SetAxisAutomaticMargin(TAxis axis, double percent);
  // The tick-label pattern for ChartNumberText; default "0.###".
  void SetAxisLabelFormat(TAxis axis, const QString& pattern);
  void SetAxisMinorTicks(TAxis axis,
                         int count);  // between two labelled ticks; -1 automatic
  void SetAxisGrid(TAxis axis, bool visible);
  // The axis is drawn from `startPercent` to `endPercent` of the plot's height
  // (from the top) or width (from the left); default 0 to 100.
  void SetAxisSpan(TAxis axis, double startPercent, double endPercent);
  // Pixel (chart coordinates) <-> value on an axis, as currently drawn.
  double AxisValueAt(TAxis axis, double pixel) const;
  double AxisPixelOf(TAxis axis, double value) const;

  // ---- layout ----
  // Space between the chart's edges and the axes' outer edges, in percent of
  // the chart's size.
  void SetMarginsPercent(double left, double top, double right, double bottom);
  double MarginPercent(TAxis side) const;  // Left, Top, Right or Bottom
  // The plot area inside the axes, in chart pixels.
  QRect PlotArea() const;
  void SetTitle(const QString& title);  // empty: no title
  void SetLegendVisible(bool visible);
  // Above the plot area, the entries side by side, instead of inside its top
  // right corner: the legend then never covers a series.
  void SetLegendAbovePlot(bool above);
  // The legend's rectangle in chart pixels; empty while it is hidden.
  QRect LegendArea() const;
  void SetZoomEnabled(bool enabled);
  bool ZoomEnabled() const;

  // ---- zoom by the program ----
  // Applies the rectangle (chart pixels) to every axis as the zoom gesture
  // does, without signals; saves the ranges for UndoZoom when not zoomed yet.
  void ZoomRect(const QRect& rect);
  // Restores the ranges saved at the first zoom (nothing when not zoomed),
  // without signals.
  void UndoZoom();
  bool Zoomed() const;

  // ---- colour map: one image stretched over the value rectangle of the
  // bottom/left axes ----
  void SetColorMap(const QImage& image, double xMinimum, double xMaximum, double yMinimum,
                   double yMaximum);
  void ClearColorMap();

  // ---- hover hint: a tool-tip window owned by the chart ----
  // Shows `text` with its top-left corner at `globalPos`, sized for the text
  // and no wider than the screen. Does nothing after CloseHint.
  void ShowHint(const QString& text, const QPoint& globalPos);
  void HideHint();
  void CloseHint();
  bool HintVisible() const;
  QString HintText() const;
  QPoint HintPosition() const;  // global top-left of the hint window

  // ---- output ----
  // Draws the chart as shown on screen (its current size) stretched onto
  // `target`.
  void Render(QPainter& painter, const QRectF& target);
  QImage ToImage(int width, int height);
  bool SavePng(const QString& fileName, int width, int height);
  bool SavePdf(const QString& fileName, int width, int height);
  // Redraws now (Replot) or on the next event-loop pass (QueueReplot).
  void Replot();
  void QueueReplot();

  // The surface that receives the mouse (for event filters and tests).
  QWidget* PlotWidget() const;

 signals:
  void zoomed();
  void undoZoomed();
  void doubleClicked(Qt::MouseButton button);
  void axisClicked(TChartWidget::TAxis axis);
  void seriesPointClicked(int series, int index);
  // Mouse movement over the chart (chart pixels), and the mouse leaving it.
  void mouseMoved(const QPoint& pos);
  void mouseLeft();

 protected:
  void leaveEvent(QEvent* event) override;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl;
};
