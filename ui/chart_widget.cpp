/*
 * Draws a chart with QCustomPlot and turns mouse actions on it into zooming and signals. Each
 * series keeps its own sorted list of points as the master copy; an edit changes that list, push()
 * hands the whole of it to the library, refits the automatic axes and queues a redraw. An axis
 * likewise keeps the range that was asked for, and showAxis() derives the displayed one from it,
 * so range, direction and span changes all go through that step. A drag to the lower right
 * replaces the ranges after saving them once, and a drag in another direction restores them. Point
 * indexes are the same here and in the library, which is what lets a click be reported as series
 * and index.
 */
#include "ui/chart_widget.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "numerics/format.h"
#include "numerics/services.h"

// The zeros after the point, up to the first '#', are decimals that stay; the remaining places are
// written only when needed. With "0.0##" the value 2 is first written with three decimals and cut
// back to 2.0, while 2.25 keeps both digits. Text beside the digits is not copied from the
// pattern.
QString ChartNumberText(double x, const QString& pattern) {
  const char separator = NumberLocale().decimalSeparator;
  const int point = pattern.indexOf('.');
  // With an exponent the fraction ends at the 'e', so the zeros after it count as exponent digits
  // and not as decimals.
  const int exponentAt = pattern.indexOf('e', 0, Qt::CaseInsensitive);
  int required = 0, decimals = 0;
  if (point >= 0) {
    const int fractionEnd = exponentAt > point ? exponentAt : pattern.size();
    bool optionalSeen = false;
    for (int i = point + 1; i < fractionEnd; ++i) {
      if (pattern[i] == '0') {
        ++decimals;
        // A '0' after a '#' still adds a place but is not required: "0.0#0" gives three decimals,
        // one of them fixed.
        if (!optionalSeen) ++required;
      } else if (pattern[i] == '#') {
        ++decimals;
        optionalSeen = true;
      }
    }
  }
  if (exponentAt >= 0) {
    int exponentDigits = 0;
    for (int i = exponentAt + 1; i < pattern.size(); ++i)
      if (pattern[i] == '0') ++exponentDigits;
    // The scientific form returns here, before the trimming, so its '#' places are written as
    // digits even when they are zero.
    return QString::fromStdString(
        FormatScientific(x, decimals, std::max(exponentDigits, 1), separator));
  }
  std::string text = FormatFixed(x, decimals, separator);
  // Infinity and NaN skip the trimming, which relies on finding a separator and digits in the
  // text.
  if (decimals > required && std::isfinite(x)) {
    const std::size_t sepAt = text.find(separator);
    // Zeros are dropped from the end but never past the required places. For "0.###", 2.500
    // becomes 2.5, and 2.000 shrinks to "2." and then to 2.
    std::size_t keep = text.size();
    while (keep > sepAt + 1 + required && text[keep - 1] == '0') --keep;
    if (keep == sepAt + 1) keep = sepAt;  // no decimals left: no separator either
    text.resize(keep);
    // A value that rounds to zero in the written digits carries no sign.
    if (!text.empty() && text[0] == '-' &&
        text.find_first_not_of("-0" + std::string(1, separator)) == std::string::npos)
      text.erase(0, 1);
  }
  return QString::fromStdString(text);
}

namespace {

using TAxis = TChartWidget::TAxis;
using TSeriesKind = TChartWidget::TSeriesKind;

// One point of a series. The radius is in units of the value axis and stays 0 for points set
// through SetSeriesData; it also widens the range that fitAutomatic() finds.
struct TPoint {
  double x = 0, y = 0, radius = 0;
};

// Tick labels in the chart's own number format; ticks only inside the range
// that the caller set (the displayed range is wider when the axis is drawn over
// part of the plot only).
class TTicker : public QCPAxisTicker {
 public:
  QString pattern = "0.###";
  // Negative leaves the number of minor ticks to the library; 0 draws none.
  int minorTicks = -1;
  // Written by showAxis(): the range the labels may cover, and whether ticks beyond it are
  // dropped.
  double lo = 0, hi = 0;
  bool clip = false;

 protected:
  int getSubTickCount(double tickStep) override {
    return minorTicks >= 0 ? minorTicks : QCPAxisTicker::getSubTickCount(tickStep);
  }
  // The library's locale, format and precision are ignored, so the axis labels match other text
  // made by ChartNumberText.
  QString getTickLabel(double tick, const QLocale&, QChar, int) override {
    return ChartNumberText(tick, pattern);
  }
  QVector<double> createTickVector(double tickStep, const QCPRange& range) override {
    QVector<double> ticks = QCPAxisTicker::createTickVector(tickStep, range);
    if (!clip) return ticks;
    // Tick positions carry rounding errors, so the limits get a relative tolerance. For 0 to 0.3
    // in steps of 0.1 it is 3e-10, enough to keep a last tick that comes out as
    // 0.30000000000000004.
    const double slack = 1e-9 * std::max(hi - lo, std::abs(tickStep));
    QVector<double> kept;
    for (double t : ticks)
      if (t >= lo - slack && t <= hi + slack) kept.push_back(t);
    return kept;
  }
};

// Circles of per-point radius in units of the value axis, kept in ascending key
// order.
class TBubbles : public QCPAbstractPlottable {
 public:
  TBubbles(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis) {}
  std::vector<TPoint> points;

  // Gives the pixel distance from the mouse to the nearest circle's edge, 0 inside a circle and -1
  // when there is nothing to hit. Where circles overlap, the one with the lowest index wins,
  // because a later one must be strictly closer.
  double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const override {
    if ((onlySelectable && mSelectable == QCP::stNone) || !mKeyAxis || !mValueAxis) return -1;
    double best = -1;
    int bestIndex = -1;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
      const QPointF c = coordsToPixels(points[i].x, points[i].y);
      const double r = pixelRadius(points[i]);
      const double d = std::max(0.0, std::hypot(pos.x() - c.x(), pos.y() - c.y()) - r);
      if (bestIndex < 0 || d < best) {
        best = d;
        bestIndex = i;
      }
    }
    if (bestIndex < 0) return -1;
    // The library takes the index it passes to plottableClick from this range, so it must be the
    // position in `points`, which equals the position in the series.
    if (details) details->setValue(QCPDataSelection(QCPDataRange(bestIndex, bestIndex + 1)));
    return best;
  }
  QCPRange getKeyRange(bool& found, QCP::SignDomain) const override {
    found = !points.empty();
    QCPRange r(0, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
      // Starts from the first point, as the initial 0 to 0 would otherwise pull zero into the
      // range.
      if (i == 0) r = QCPRange(points[i].x, points[i].x);
      r.expand(points[i].x);
    }
    return r;
  }
  // Includes the radii: a circle at 10 with radius 3 needs 7 to 13. The key range above counts
  // centres only, since a radius has no length in key units.
  QCPRange getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const override {
    found = !points.empty();
    QCPRange r(0, 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i == 0) r = QCPRange(points[i].y, points[i].y);
      r.expand(points[i].y - points[i].radius);
      r.expand(points[i].y + points[i].radius);
    }
    return r;
  }

 protected:
  void draw(QCPPainter* painter) override {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(mBrush);
    for (const TPoint& p : points) {
      const double r = pixelRadius(p);
      painter->drawEllipse(coordsToPixels(p.x, p.y), r, r);
    }
  }
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override {
    painter->setPen(mPen);
    painter->setBrush(mBrush);
    const double r = std::min(rect.width(), rect.height()) / 2;
    painter->drawEllipse(rect.center(), r, r);
  }

 private:
  // Measures the radius as a pixel distance along the value axis and uses it in both directions,
  // so the shape stays a circle whatever the scale of the key axis. The absolute value covers
  // pixel coordinates that grow downwards and reversed axes.
  double pixelRadius(const TPoint& p) const {
    return std::abs(mValueAxis->coordToPixel(p.y + p.radius) - mValueAxis->coordToPixel(p.y));
  }
};

// The plot surface; the chart's percentage margins follow its size.
class TPlot : public QCustomPlot {
 public:
  using QCustomPlot::QCustomPlot;
  double marginLeft = 0, marginTop = 0, marginRight = 0,
         marginBottom = 0;  // percent

  // Takes the size as an argument because an export is laid out for the image and not for the
  // widget: a left margin of 10 percent is 64 pixels at width 640 and 192 at 1920. Fractions of a
  // pixel are cut off.
  void applyMargins(int width, int height) {
    plotLayout()->setMargins(QMargins(static_cast<int>(marginLeft * width / 100),
                                      static_cast<int>(marginTop * height / 100),
                                      static_cast<int>(marginRight * width / 100),
                                      static_cast<int>(marginBottom * height / 100)));
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // Comes before the base class, whose handling of the resize lays out the plot with these
    // margins.
    applyMargins(event->size().width(), event->size().height());
    QCustomPlot::resizeEvent(event);
  }
};

}  // namespace

struct TChartWidget::TImpl {
  // What is known of one series apart from its title and visibility, which the plottable holds.
  // `points` must stay in ascending x, because push() tells the library that the data is already
  // sorted.
  struct TSeries {
    TSeriesKind kind = TSeriesKind::Line;
    TAxis keyAxis = TAxis::Bottom, valueAxis = TAxis::Left;
    // Must stay in ascending x, because push() tells the library that the data is already sorted.
    std::vector<TPoint> points;
    // Owned by the plot, with which it registers itself when constructed; copying a TSeries copies
    // just the pointer.
    QCPAbstractPlottable* plottable = nullptr;
    QColor colour = Qt::red;
    double penWidth = 1;
    double pointSize = 0;
  };
  // The wanted state of an axis. `minimum` and `maximum` are what the getters report; widening and
  // stretching for display are never written back to them.
  struct TAxisState {
    double minimum = 0, maximum = 1;
    bool inverted = false;
    bool automatic = false;
    double automaticMargin = 0;  // percent of the data's width, each end
    // The part of the plot the axis covers, in percent from the left for a horizontal axis and
    // from the top for a vertical one.
    double spanStart = 0, spanEnd = 100;
    QSharedPointer<TTicker> ticker;
  };
  struct TSaved {
    double minimum, maximum;
    bool automatic;
  };

  TChartWidget* owner = nullptr;
  TPlot* plot = nullptr;
  QRubberBand* band = nullptr;
  QLabel* hint = nullptr;
  // Set by CloseHint() and not reset, so a closed hint stays away for the life of the chart.
  bool hintClosed = false;
  QCPItemPixmap* colourMap = nullptr;
  QCPTextElement* title = nullptr;
  // The legend above the plot: a row of the plot layout between the title and the plot
  // area, there only while the legend is shown (a hidden element would keep its space).
  bool legendAbove = false;
  // Exists while the legend belongs above the plot, even when it is hidden. The plot layout owns
  // it while it is placed there; out of the layout it belongs to this object and has to be deleted
  // here.
  QCPLayoutGrid* legendRow = nullptr;
  std::vector<TSeries> series;
  // Indexed by the numeric value of TAxis, and the loops cast 0 to 3 back, so its four constants
  // must have exactly these values.
  TAxisState axes[4];
  bool zoomEnabled = true;
  bool zoomed = false;
  // The ranges from before the first zoom, meaningful only while `zoomed` is true.
  TSaved saved[4] = {};
  bool dragging = false;
  QPoint dragStart;

  QCPAxis* qcpAxis(TAxis a) const {
    switch (a) {
      case TAxis::Bottom:
        return plot->xAxis;
      case TAxis::Left:
        return plot->yAxis;
      case TAxis::Right:
        return plot->yAxis2;
      case TAxis::Top:
        return plot->xAxis2;
    }
    return plot->xAxis;
  }
  TAxisState& state(TAxis a) { return axes[static_cast<int>(a)]; }
  const TAxisState& state(TAxis a) const { return axes[static_cast<int>(a)]; }
  // An index out of range throws std::out_of_range; a negative one does too, since the cast makes
  // it huge.
  TSeries& at(int s) { return series.at(static_cast<std::size_t>(s)); }
  const TSeries& at(int s) const { return series.at(static_cast<std::size_t>(s)); }

  // The displayed range: the caller's range widened when it has no width, then
  // stretched so that it fills only the axis's span of the plot.
  void showAxis(TAxis a) {
    TAxisState& st = state(a);
    QCPAxis* ax = qcpAxis(a);
    double lo = st.minimum, hi = st.maximum;
    // A range without width is opened around its value: 200 to 200 is shown as 198 to 202, and 0
    // to 0 as -1 to 1. The negated test also catches NaN.
    if (!(hi - lo > 0)) {
      const double d = lo == 0 ? 1 : std::abs(lo) * 0.01;
      lo -= d;
      hi += d;
    }
    const bool vertical = a == TAxis::Left || a == TAxis::Right;
    const double s = st.spanStart / 100, e = st.spanEnd / 100;
    // Fractions of the minimum and the maximum from the axis's lower-range end
    // (left or bottom, top or right when reversed).
    double fa = s, fb = e;
    // Spans count from the left or the top, but a normal vertical axis has its minimum at the
    // bottom, and a reversed horizontal one has it at the right. In both cases the fractions are
    // mirrored; a reversed vertical axis needs no change.
    if (vertical != st.inverted) {
      fa = 1 - e;
      fb = 1 - s;
    }
    double low = lo, high = hi;
    // Example: a left axis of 0 to 10 with span 0 to 25 gives fa = 0.75 and fb = 1. The width
    // becomes 10 / 0.25 = 40 and the displayed range -30 to 10, which puts 0 to 10 in the top
    // quarter. An empty or backward span is not stretched, which avoids a division by zero.
    if (fb - fa > 0 && (fa != 0 || fb != 1)) {
      const double width = (hi - lo) / (fb - fa);
      low = lo - fa * width;
      high = low + width;
    }
    ax->setRangeReversed(st.inverted);
    ax->setRange(low, high);
    st.ticker->lo = lo;
    st.ticker->hi = hi;
    // The stretched range reaches beyond the wanted one, so without clipping, labels would run on
    // into the part of the plot left to other axes.
    st.ticker->clip = st.spanStart != 0 || st.spanEnd != 100;
  }

  // Finds the range of the visible series on this axis and adds the margin at both ends. Data from
  // 0 to 50 with a margin of 4 percent gives -2 to 52. When no usable point exists the last range
  // stays.
  void fitAutomatic(TAxis a) {
    TAxisState& st = state(a);
    if (!st.automatic) return;
    bool any = false;
    double lo = 0, hi = 0;
    for (const TSeries& sr : series) {
      if (!sr.plottable->visible()) continue;
      const bool onKey = sr.keyAxis == a, onValue = sr.valueAxis == a;
      if (!onKey && !onValue) continue;
      for (const TPoint& p : sr.points) {
        const double v1 = onKey ? p.x : p.y - p.radius;
        const double v2 = onKey ? p.x : p.y + p.radius;
        // One NaN or infinite value would spoil the whole range, so such points are left out. Only
        // the coordinate on this axis is tested: a point with a NaN y still counts for the key
        // axis.
        if (!std::isfinite(v1) || !std::isfinite(v2)) continue;
        if (!any) {
          lo = v1;
          hi = v2;
          any = true;
        }
        lo = std::min(lo, v1);
        hi = std::max(hi, v2);
      }
      // Bars stand on 0, so 0 belongs to their value range.
      if (onValue && sr.kind == TSeriesKind::Bar && !sr.points.empty() && any) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
      }
    }
    if (!any) return;
    const double pad = (hi - lo) * st.automaticMargin / 100;
    st.minimum = lo - pad;
    st.maximum = hi + pad;
    showAxis(a);
  }
  void fitAll() {
    for (int a = 0; a < 4; ++a) fitAutomatic(static_cast<TAxis>(a));
  }

  // The caller's points into the plotting library, in the same order.
  void push(TSeries& sr) {
    // The hand-over has to follow every change of the points, or the library would draw old data.
    // It copies the whole series, so many points are better set at once with SetSeriesData than
    // added singly.
    if (sr.kind == TSeriesKind::Bubble) {
      static_cast<TBubbles*>(sr.plottable)->points = sr.points;
    } else {
      QVector<double> x, y;
      x.reserve(static_cast<int>(sr.points.size()));
      y.reserve(static_cast<int>(sr.points.size()));
      for (const TPoint& p : sr.points) {
        x.push_back(p.x);
        y.push_back(p.y);
      }
      if (sr.kind == TSeriesKind::Bar)
        static_cast<QCPBars*>(sr.plottable)->setData(x, y, true);
      else
        static_cast<QCPGraph*>(sr.plottable)->setData(x, y, true);
    }
    // The redraw is queued, so several edits before the next turn of the event loop lead to a
    // single drawing.
    fitAll();
    // Queued, so several edits before the next turn of the event loop lead to a single drawing.
    plot->replot(QCustomPlot::rpQueuedReplot);
  }

  // Applies the stored look to the plottable, so a setter changes the field and then calls this.
  // Pen width and point size have no effect on bars and bubbles, whose outline is a darker shade
  // of the fill.
  void style(TSeries& sr) {
    QPen pen(sr.colour, sr.penWidth);
    QCPAbstractPlottable* p = sr.plottable;
    switch (sr.kind) {
      case TSeriesKind::Line:
      case TSeriesKind::FastLine: {
        auto* g = static_cast<QCPGraph*>(p);
        g->setPen(pen);
        g->setLineStyle(QCPGraph::lsLine);
        g->setScatterStyle(sr.pointSize > 0 ? QCPScatterStyle(QCPScatterStyle::ssCircle, sr.colour,
                                                              sr.colour, sr.pointSize)
                                            : QCPScatterStyle(QCPScatterStyle::ssNone));
        break;
      }
      case TSeriesKind::Point: {
        auto* g = static_cast<QCPGraph*>(p);
        g->setPen(pen);
        g->setLineStyle(QCPGraph::lsNone);
        // A series of this kind has no line, so a point size of 0 falls back to 6 to keep it
        // visible.
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, sr.colour, sr.colour,
                                           sr.pointSize > 0 ? sr.pointSize : 6));
        break;
      }
      case TSeriesKind::Bar:
        p->setPen(QPen(sr.colour.darker(130)));
        p->setBrush(sr.colour);
        break;
      case TSeriesKind::Bubble:
        p->setPen(QPen(sr.colour.darker(130)));
        p->setBrush(sr.colour);
        break;
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
  }

  // Brings the layout in line with the two flags and does nothing when it already is, so it may be
  // called after any change to either.
  void placeLegendRow() {
    if (!legendRow) return;
    QCPLayoutGrid* layout = plot->plotLayout();
    const bool wanted = legendAbove && plot->legend->visible();
    if (wanted == (legendRow->layout() == layout)) return;
    if (wanted) {
      // The row goes directly before the plot area, and thus below a title, whose row is always
      // inserted at 0.
      int row = 0;
      while (row < layout->rowCount() && layout->element(row, 0) != plot->axisRect()) ++row;
      layout->insertRow(row);
      layout->addElement(row, 0, legendRow);
      // With almost no stretch the row gets just the height the legend needs, and the plot area
      // takes the rest.
      layout->setRowStretchFactor(row, 0.001);
    } else {
      layout->take(legendRow);
      // Taking the element out leaves an empty row behind; this removes it.
      layout->simplify();
    }
  }

  // The rectangle is in pixels of the plot widget. All four axes are zoomed, hidden ones included,
  // so series on any of them stay aligned.
  void applyRect(const QRect& r) {
    // Saved at the first zoom only: after zooming in three times, one undo returns to the range
    // from before the first.
    if (!zoomed) {
      for (int a = 0; a < 4; ++a) saved[a] = {axes[a].minimum, axes[a].maximum, axes[a].automatic};
      zoomed = true;
    }
    for (int a = 0; a < 4; ++a) {
      const TAxis axis = static_cast<TAxis>(a);
      QCPAxis* ax = qcpAxis(axis);
      const bool vertical = axis == TAxis::Left || axis == TAxis::Right;
      const double v1 = ax->pixelToCoord(vertical ? r.top() : r.left());
      const double v2 = ax->pixelToCoord(vertical ? r.bottom() : r.right());
      // Without this the next change of data would refit the axis and lose the zoom.
      axes[a].automatic = false;
      // On a reversed axis, and on a normal vertical one, the pixel order runs against the values,
      // hence the sorting.
      axes[a].minimum = std::min(v1, v2);
      axes[a].maximum = std::max(v1, v2);
      showAxis(axis);
    }
    plot->replot(QCustomPlot::rpQueuedReplot);
  }

  // Ranges set while zoomed are replaced by the saved ones.
  void undo() {
    if (!zoomed) return;
    zoomed = false;
    for (int a = 0; a < 4; ++a) {
      axes[a].minimum = saved[a].minimum;
      axes[a].maximum = saved[a].maximum;
      axes[a].automatic = saved[a].automatic;
      showAxis(static_cast<TAxis>(a));
    }
    // Data may have changed during the zoom, so automatic axes are fitted anew instead of keeping
    // the saved range.
    fitAll();
    plot->replot(QCustomPlot::rpQueuedReplot);
  }
};

TChartWidget::TChartWidget(QWidget* parent) : QWidget(parent), impl(std::make_unique<TImpl>()) {
  impl->owner = this;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  impl->plot = new TPlot(this);
  impl->plot->setObjectName("Plot");
  // Makes move events arrive without a pressed button, which mouseMoved() needs.
  impl->plot->setMouseTracking(true);
  // Stops the layout from computing its own margins, so those from applyMargins() stand.
  impl->plot->plotLayout()->setAutoMargins(QCP::msNone);
  layout->addWidget(impl->plot);
  impl->band = new QRubberBand(QRubberBand::Rectangle, impl->plot);
  impl->plot->legend->setVisible(false);
  for (int a = 0; a < 4; ++a) {
    // Each axis needs its own ticker for its format and clipping, and it must exist before
    // showAxis(), which writes to it.
    impl->axes[a].ticker = QSharedPointer<TTicker>::create();
    QCPAxis* ax = impl->qcpAxis(static_cast<TAxis>(a));
    ax->setTicker(impl->axes[a].ticker);
    ax->grid()->setVisible(a < 2);
    impl->showAxis(static_cast<TAxis>(a));
  }
  impl->plot->xAxis2->setVisible(false);
  impl->plot->yAxis2->setVisible(false);

  QCustomPlot* plot = impl->plot;
  // The zoom drag must start inside the plot area but may end outside it. Whether zooming is
  // enabled is tested here only, so a drag under way is completed.
  connect(plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* e) {
    if (!impl->zoomEnabled || e->button() != Qt::LeftButton) return;
    if (!PlotArea().contains(e->pos())) return;
    impl->dragging = true;
    impl->dragStart = e->pos();
    impl->band->setGeometry(QRect(e->pos(), QSize()));
    impl->band->show();
  });
  connect(plot, &QCustomPlot::mouseMove, this, [this](QMouseEvent* e) {
    if (impl->dragging) impl->band->setGeometry(QRect(impl->dragStart, e->pos()).normalized());
    emit mouseMoved(e->pos());
  });
  connect(plot, &QCustomPlot::mouseRelease, this, [this](QMouseEvent* e) {
    if (!impl->dragging || e->button() != Qt::LeftButton) return;
    impl->dragging = false;
    impl->band->hide();
    const QPoint end = e->pos();
    const int dx = end.x() - impl->dragStart.x(), dy = end.y() - impl->dragStart.y();
    // A drag too short in either direction counts as a click and neither zooms nor undoes.
    if (std::abs(dx) <= minimumZoomPixels || std::abs(dy) <= minimumZoomPixels) return;
    // Only a drag to the right and down zooms; one to the right and up undoes just as one to the
    // left does. undoZoomed() is emitted even when there was no zoom to undo.
    if (dx > 0 && dy > 0) {
      impl->applyRect(QRect(impl->dragStart, end));
      emit zoomed();
    } else {
      impl->undo();
      emit undoZoomed();
    }
  });
  connect(plot, &QCustomPlot::mouseDoubleClick, this,
          [this](QMouseEvent* e) { emit doubleClicked(e->button()); });
  connect(plot, &QCustomPlot::axisClick, this,
          [this](QCPAxis* ax, QCPAxis::SelectablePart, QMouseEvent*) {
            for (int a = 0; a < 4; ++a)
              if (impl->qcpAxis(static_cast<TAxis>(a)) == ax && ax->visible())
                emit axisClicked(static_cast<TAxis>(a));
          });
  connect(plot, &QCustomPlot::plottableClick, this,
          [this](QCPAbstractPlottable* p, int index, QMouseEvent*) {
            for (int s = 0; s < SeriesCount(); ++s)
              if (impl->at(s).plottable == p && index >= 0 && index < PointCount(s))
                emit seriesPointClicked(s, index);
          });
  // The hint is a window of its own and would otherwise stay on top of another application.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s != Qt::ApplicationActive) HideHint();
  });
}

TChartWidget::~TChartWidget() {
  // The surface goes first, while the state its signal handlers use still
  // exists.
  disconnect(qApp, nullptr, this, nullptr);
  // A legend row out of the layout goes while the plot it draws on exists.
  if (impl->legendRow && !impl->legendRow->layout()) delete impl->legendRow;
  // Left to the QWidget destructor, the plot would be deleted after `impl`, which its handlers
  // read. The rubber band is its child and goes with it.
  delete impl->plot;
  delete impl->hint;
}

// Returns the index by which the series is addressed from then on; it stays valid because series
// are emptied but never removed. An axis that does not suit its role is replaced by Bottom or
// Left.
int TChartWidget::AddSeries(TSeriesKind kind, TAxis valueAxis, TAxis keyAxis) {
  if (keyAxis != TAxis::Top) keyAxis = TAxis::Bottom;
  if (valueAxis != TAxis::Right) valueAxis = TAxis::Left;
  TImpl::TSeries sr;
  sr.kind = kind;
  sr.keyAxis = keyAxis;
  sr.valueAxis = valueAxis;
  QCPAxis* k = impl->qcpAxis(keyAxis);
  QCPAxis* v = impl->qcpAxis(valueAxis);
  switch (kind) {
    case TSeriesKind::Bar: {
      auto* bars = new QCPBars(k, v);
      // The width is a share of the plot area, here 5 percent, and so does not change with the key
      // range.
      bars->setWidthType(QCPBars::wtAxisRectRatio);
      bars->setWidth(0.05);
      sr.plottable = bars;
      break;
    }
    case TSeriesKind::Bubble:
      sr.plottable = new TBubbles(k, v);
      break;
    default: {
      auto* g = new QCPGraph(k, v);
      if (kind == TSeriesKind::FastLine) g->setAdaptiveSampling(true);
      sr.plottable = g;
    }
  }
  sr.plottable->setAntialiased(kind != TSeriesKind::FastLine);
  impl->series.push_back(sr);
  impl->style(impl->series.back());
  return SeriesCount() - 1;
}

int TChartWidget::SeriesCount() const { return static_cast<int>(impl->series.size()); }
TChartWidget::TSeriesKind TChartWidget::SeriesKind(int s) const { return impl->at(s).kind; }

// Drops the points but keeps the series with its colour, title and index.
void TChartWidget::ClearSeries(int s) {
  impl->at(s).points.clear();
  impl->push(impl->at(s));
}

void TChartWidget::SetSeriesData(int s, const std::vector<double>& x,
                                 const std::vector<double>& y) {
  auto& pts = impl->at(s).points;
  pts.clear();
  // Surplus values of the longer vector are ignored: five x and three y make three points.
  const std::size_t n = std::min(x.size(), y.size());
  pts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) pts.push_back({x[i], y[i], 0});
  // Points with equal x keep the order they were given in, so vertical steps are drawn as
  // intended. After sorting, an index may differ from the position in the caller's vectors.
  std::stable_sort(pts.begin(), pts.end(),
                   [](const TPoint& a, const TPoint& b) { return a.x < b.x; });
  impl->push(impl->at(s));
}

void TChartWidget::AddPoint(int s, double x, double y, double radius) {
  auto& pts = impl->at(s).points;
  // The new point goes behind those with the same x: adding 2 to 1, 2, 2, 3 puts it at index 3.
  auto where = std::upper_bound(pts.begin(), pts.end(), x,
                                [](double v, const TPoint& p) { return v < p.x; });
  pts.insert(where, {x, y, radius});
  impl->push(impl->at(s));
}

// Moving a point in x can change its index: with x values 1, 2, 3, setting point 0 to 2.5 makes it
// point 1. The radius is kept.
void TChartWidget::SetPoint(int s, int i, double x, double y) {
  auto& pts = impl->at(s).points;
  // The checked access comes first, so a bad index throws before the unchecked erase below.
  TPoint p = pts.at(static_cast<std::size_t>(i));
  pts.erase(pts.begin() + i);
  p.x = x;
  p.y = y;
  auto where = std::upper_bound(pts.begin(), pts.end(), x,
                                [](double v, const TPoint& q) { return v < q.x; });
  pts.insert(where, p);
  impl->push(impl->at(s));
}

int TChartWidget::PointCount(int s) const { return static_cast<int>(impl->at(s).points.size()); }
double TChartWidget::PointX(int s, int i) const {
  return impl->at(s).points.at(static_cast<std::size_t>(i)).x;
}
double TChartWidget::PointY(int s, int i) const {
  return impl->at(s).points.at(static_cast<std::size_t>(i)).y;
}
double TChartWidget::PointRadius(int s, int i) const {
  return impl->at(s).points.at(static_cast<std::size_t>(i)).radius;
}

void TChartWidget::SetSeriesColor(int s, const QColor& colour) {
  impl->at(s).colour = colour;
  impl->style(impl->at(s));
}
QColor TChartWidget::SeriesColor(int s) const { return impl->at(s).colour; }
void TChartWidget::SetSeriesPenWidth(int s, double width) {
  impl->at(s).penWidth = width;
  impl->style(impl->at(s));
}
void TChartWidget::SetSeriesTitle(int s, const QString& title) {
  impl->at(s).plottable->setName(title);
}
void TChartWidget::SetSeriesVisible(int s, bool visible) {
  impl->at(s).plottable->setVisible(visible);
  // Hidden series do not count for automatic ranges, so these change with the visibility.
  impl->fitAll();
  QueueReplot();
}
bool TChartWidget::SeriesVisible(int s) const { return impl->at(s).plottable->visible(); }
void TChartWidget::SetSeriesPointSize(int s, double size) {
  impl->at(s).pointSize = size;
  impl->style(impl->at(s));
}
void TChartWidget::SetBarWidthPercent(int s, double percent) {
  // The cast yields null for other kinds of series, which are left as they are.
  if (auto* bars = qobject_cast<QCPBars*>(impl->at(s).plottable)) bars->setWidth(percent / 100);
  QueueReplot();
}

void TChartWidget::SetAxisVisible(TAxis a, bool visible) {
  impl->qcpAxis(a)->setVisible(visible);
  QueueReplot();
}
bool TChartWidget::AxisVisible(TAxis a) const { return impl->qcpAxis(a)->visible(); }
void TChartWidget::SetAxisTitle(TAxis a, const QString& title) {
  impl->qcpAxis(a)->setLabel(title);
  QueueReplot();
}
QString TChartWidget::AxisTitle(TAxis a) const { return impl->qcpAxis(a)->label(); }

// Ends automatic fitting and accepts the limits in either order.
void TChartWidget::SetAxisRange(TAxis a, double minimum, double maximum) {
  auto& st = impl->state(a);
  st.automatic = false;
  st.minimum = std::min(minimum, maximum);
  st.maximum = std::max(minimum, maximum);
  // With a NaN, std::min and std::max depend on the argument order: (5, NaN) would give 5 for both
  // limits. The values are therefore stored as given.
  if (std::isnan(minimum) || std::isnan(maximum)) {
    st.minimum = minimum;
    st.maximum = maximum;
  }
  impl->showAxis(a);
  QueueReplot();
}
double TChartWidget::AxisMinimum(TAxis a) const { return impl->state(a).minimum; }
double TChartWidget::AxisMaximum(TAxis a) const { return impl->state(a).maximum; }
void TChartWidget::SetAxisInverted(TAxis a, bool inverted) {
  impl->state(a).inverted = inverted;
  impl->showAxis(a);
  QueueReplot();
}
bool TChartWidget::AxisInverted(TAxis a) const { return impl->state(a).inverted; }
// Switching it off keeps the last fitted range.
void TChartWidget::SetAxisAutomatic(TAxis a, bool automatic) {
  impl->state(a).automatic = automatic;
  impl->fitAutomatic(a);
  QueueReplot();
}
bool TChartWidget::AxisAutomatic(TAxis a) const { return impl->state(a).automatic; }
void TChartWidget::SetAxisAutomaticMargin(TAxis a, double percent) {
  impl->state(a).automaticMargin = percent;
  impl->fitAutomatic(a);
  QueueReplot();
}
void TChartWidget::SetAxisLabelFormat(TAxis a, const QString& pattern) {
  impl->state(a).ticker->pattern = pattern;
  QueueReplot();
}
void TChartWidget::SetAxisMinorTicks(TAxis a, int count) {
  impl->state(a).ticker->minorTicks = count;
  QueueReplot();
}
void TChartWidget::SetAxisGrid(TAxis a, bool visible) {
  impl->qcpAxis(a)->grid()->setVisible(visible);
  QueueReplot();
}
void TChartWidget::SetAxisSpan(TAxis a, double startPercent, double endPercent) {
  impl->state(a).spanStart = startPercent;
  impl->state(a).spanEnd = endPercent;
  impl->showAxis(a);
  QueueReplot();
}
// Works with the displayed range, so outside the axis's span it gives values beyond the minimum
// and maximum.
double TChartWidget::AxisValueAt(TAxis a, double pixel) const {
  return impl->qcpAxis(a)->pixelToCoord(pixel);
}
double TChartWidget::AxisPixelOf(TAxis a, double value) const {
  return impl->qcpAxis(a)->coordToPixel(value);
}

void TChartWidget::SetMarginsPercent(double left, double top, double right, double bottom) {
  impl->plot->marginLeft = left;
  impl->plot->marginTop = top;
  impl->plot->marginRight = right;
  impl->plot->marginBottom = bottom;
  impl->plot->applyMargins(impl->plot->width(), impl->plot->height());
  QueueReplot();
}
double TChartWidget::MarginPercent(TAxis side) const {
  switch (side) {
    case TAxis::Left:
      return impl->plot->marginLeft;
    case TAxis::Top:
      return impl->plot->marginTop;
    case TAxis::Right:
      return impl->plot->marginRight;
    case TAxis::Bottom:
      return impl->plot->marginBottom;
  }
  return 0;
}

// Like the pixel conversions, this reflects the last layout; after a change of margins, title or
// legend it is up to date once a redraw has run.
QRect TChartWidget::PlotArea() const { return impl->plot->axisRect()->rect(); }

void TChartWidget::SetTitle(const QString& title) {
  if (title.isEmpty()) {
    if (impl->title) {
      // Deletes the element as well, so the pointer must be cleared; simplify() then closes the
      // empty row.
      impl->plot->plotLayout()->remove(impl->title);
      impl->plot->plotLayout()->simplify();
      impl->title = nullptr;
    }
  } else if (impl->title) {
    impl->title->setText(title);
  } else {
    impl->plot->plotLayout()->insertRow(0);
    impl->title = new QCPTextElement(impl->plot, title);
    impl->plot->plotLayout()->addElement(0, 0, impl->title);
  }
  QueueReplot();
}
void TChartWidget::SetLegendVisible(bool visible) {
  impl->plot->legend->setVisible(visible);
  impl->placeLegendRow();
  QueueReplot();
}
void TChartWidget::SetLegendAbovePlot(bool above) {
  QCustomPlot* plot = impl->plot;
  QCPLegend* legend = plot->legend;
  if (above == (impl->legendRow != nullptr)) return;
  if (above) {
    // The legend at its own size in the middle of the row, empty elements taking the rest.
    plot->axisRect()->insetLayout()->take(legend);
    impl->legendRow = new QCPLayoutGrid;
    impl->legendRow->addElement(0, 0, new QCPLayoutElement(plot));
    impl->legendRow->addElement(0, 1, legend);
    impl->legendRow->addElement(0, 2, new QCPLayoutElement(plot));
    impl->legendRow->setColumnStretchFactors({1, 0.001, 1});
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  } else {
    impl->legendAbove = false;
    impl->placeLegendRow();
    // The legend is taken out before the row is deleted, because a layout deletes the elements it
    // still holds.
    impl->legendRow->take(legend);
    delete impl->legendRow;
    impl->legendRow = nullptr;
    legend->setFillOrder(QCPLayoutGrid::foRowsFirst);
    plot->axisRect()->insetLayout()->addElement(legend, Qt::AlignRight | Qt::AlignTop);
  }
  impl->legendAbove = above;
  // Needed as the row may have to enter the layout at once; with a hidden legend it stays outside
  // until SetLegendVisible(true).
  impl->placeLegendRow();
  QueueReplot();
}
QRect TChartWidget::LegendArea() const {
  return impl->plot->legend->visible() ? impl->plot->legend->rect() : QRect();
}
void TChartWidget::SetZoomEnabled(bool enabled) { impl->zoomEnabled = enabled; }
bool TChartWidget::ZoomEnabled() const { return impl->zoomEnabled; }

// Unlike the mouse drag, this has no minimum size, ignores ZoomEnabled() and emits no signal.
void TChartWidget::ZoomRect(const QRect& rect) { impl->applyRect(rect.normalized()); }
void TChartWidget::UndoZoom() { impl->undo(); }
bool TChartWidget::Zoomed() const { return impl->zoomed; }

void TChartWidget::SetColorMap(const QImage& image, double xMinimum, double xMaximum,
                               double yMinimum, double yMaximum) {
  if (!impl->colourMap) {
    impl->colourMap = new QCPItemPixmap(impl->plot);
    // The image is stretched to the given coordinates without smoothing, so its cells keep sharp
    // edges.
    impl->colourMap->setScaled(true, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The lowest layer, so that the grid and the series are drawn over the image.
    impl->colourMap->setLayer("background");
  }
  impl->colourMap->setPixmap(QPixmap::fromImage(image));
  // The first image row is the top one and therefore belongs to the largest y. The corners are in
  // axis coordinates, so the image follows zooming.
  impl->colourMap->topLeft->setCoords(xMinimum, yMaximum);
  impl->colourMap->bottomRight->setCoords(xMaximum, yMinimum);
  impl->colourMap->setVisible(true);
  QueueReplot();
}
void TChartWidget::ClearColorMap() {
  // The item is only hidden and serves again at the next SetColorMap().
  if (impl->colourMap) impl->colourMap->setVisible(false);
  QueueReplot();
}

void TChartWidget::ShowHint(const QString& text, const QPoint& globalPos) {
  if (impl->hintClosed) return;
  if (!impl->hint) {
    // Created at first use and without a parent, so the destructor has to delete it.
    impl->hint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    impl->hint->setObjectName("hintWindow");
    impl->hint->setMargin(2);
    impl->hint->setFrameStyle(QFrame::Box | QFrame::Plain);
    impl->hint->setAutoFillBackground(true);
    impl->hint->setPalette(QToolTip::palette());
  }
  impl->hint->setText(text);
  QSize size = impl->hint->sizeHint();
  QScreen* screen = QGuiApplication::screenAt(globalPos);
  // screenAt() finds nothing for a position outside the screens.
  if (!screen) screen = QGuiApplication::primaryScreen();
  // A long text is cut to the screen's width; the position is not moved.
  if (screen) size.setWidth(std::min(size.width(), screen->geometry().width()));
  impl->hint->setGeometry(QRect(globalPos, size));
  impl->hint->show();
}
void TChartWidget::HideHint() {
  if (impl->hint) impl->hint->hide();
}
void TChartWidget::CloseHint() {
  HideHint();
  // Nothing resets this, so a closed hint stays away for the life of the chart.
  impl->hintClosed = true;
}
bool TChartWidget::HintVisible() const { return impl->hint && impl->hint->isVisible(); }
QString TChartWidget::HintText() const { return impl->hint ? impl->hint->text() : QString(); }
QPoint TChartWidget::HintPosition() const { return impl->hint ? impl->hint->pos() : QPoint(); }

// Draws a picture in the widget's current size and scales it to the target, so a target of other
// proportions distorts it. The margins already fit that size.
void TChartWidget::Render(QPainter& painter, const QRectF& target) {
  const QPixmap image = impl->plot->toPixmap(width(), height());
  painter.drawPixmap(target, image, QRectF(image.rect()));
}

QImage TChartWidget::ToImage(int width, int height) {
  // The percentages are worked out for the image size before drawing and for the widget again
  // afterwards; the queued redraw then restores the layout on the screen. SavePng and SavePdf
  // follow the same order.
  impl->plot->applyMargins(width, height);
  QImage image = impl->plot->toPixmap(width, height).toImage();
  impl->plot->applyMargins(impl->plot->width(), impl->plot->height());
  impl->plot->replot(QCustomPlot::rpQueuedReplot);
  return image;
}
bool TChartWidget::SavePng(const QString& fileName, int width, int height) {
  impl->plot->applyMargins(width, height);
  const bool ok = impl->plot->savePng(fileName, width, height);
  impl->plot->applyMargins(impl->plot->width(), impl->plot->height());
  impl->plot->replot(QCustomPlot::rpQueuedReplot);
  return ok;
}
bool TChartWidget::SavePdf(const QString& fileName, int width, int height) {
  impl->plot->applyMargins(width, height);
  const bool ok = impl->plot->savePdf(fileName, width, height);
  impl->plot->applyMargins(impl->plot->width(), impl->plot->height());
  impl->plot->replot(QCustomPlot::rpQueuedReplot);
  return ok;
}

// Draws and repaints before returning, so the result shows even while the event loop is not
// running; QueueReplot() waits for it.
void TChartWidget::Replot() { impl->plot->replot(QCustomPlot::rpImmediateRefresh); }
void TChartWidget::QueueReplot() { impl->plot->replot(QCustomPlot::rpQueuedReplot); }
QWidget* TChartWidget::PlotWidget() const { return impl->plot; }

void TChartWidget::leaveEvent(QEvent* event) {
  HideHint();
  emit mouseLeft();
  QWidget::leaveEvent(event);
}
