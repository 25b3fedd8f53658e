// The main chart and the chart-scale dialog: the document's chart-scale records
// against the axes, the mouse gestures, best fit, the peak hint, and the chart
// widget's own services.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cmath>
#include <functional>
#include <limits>

#include "model/document.h"
#include "numerics/global.h"
#include "support/recorders.h"
#include "ui/chart_widget.h"
#include "ui/main/chart_scale_window.h"
#include "ui/main/main_chart.h"

namespace {

using TAxis = TChartWidget::TAxis;

// Values that pass through pixels are compared to a pixel's worth of the range.
double PixelTolerance(const TChartWidget& chart, TAxis axis) {
  // The factor 2 allows two pixels. The range is read at the time of the call, so after a zoom it
  // is the zoomed range: a 60 min axis on a 600 pixel plot gives 0.2 min, a 20 min axis a third of
  // that.
  return 2 * (chart.AxisMaximum(axis) - chart.AxisMinimum(axis)) / chart.PlotArea().width();
}

// sendEvent delivers synchronously, so the gesture's effects can be checked as soon as this
// returns. `button` is the one that changed and `buttons` are those held after the event: a move
// passes NoButton with the left one held, a release passes the left one with none held.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

// Positions are in the coordinates of PlotWidget, which receives the events. The direction
// matters: `to` right of and below `from` zooms, while left and above undoes a zoom.
void Drag(TChartWidget& chart, QPoint from, QPoint to) {
  QWidget* surface = chart.PlotWidget();
  SendMouse(surface, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  SendMouse(surface, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
  SendMouse(surface, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
  SendMouse(surface, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// No move comes between press and release, so this is a click and not a drag. If it opens the
// modal dialog, it returns after that has closed, so WhenShown has to be armed beforehand.
void Click(TChartWidget& chart, QPoint at) {
  QWidget* surface = chart.PlotWidget();
  SendMouse(surface, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(surface, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Runs `action` on the dialog once it is shown (Execute is modal); closes it
// with Cancel if the action left it open.
void WhenShown(TFormChartScale& dialog, std::function<void(TFormChartScale&)> action) {
  // The zero timer fires in the event loop that Execute runs, so this must be called before the
  // dialog opens. The action is copied because the parameter is gone by then. The dialog, as the
  // timer's context, cancels the call if it is destroyed first.
  QTimer::singleShot(0, &dialog, [&dialog, action] {
    if (!dialog.isVisible()) return;
    action(dialog);
    // Without this click an action that only reads the fields would leave the modal loop running
    // and the test would hang.
    if (dialog.isVisible()) dialog.BitBtnCancel->click();
  });
}

// The chart works on the global document ZWData and the global state ZWGlobal, so the fixture
// replaces both around each test. Tests put values in ZWData, call ApplyChartScale or ShowSeries
// to bring them to the chart, and read the result from the axes or from ZWData.chartScale.
class MainChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZWData = TZWData();
    ZWData.Reset();
    ZWGlobal = TZWGlobal();
    chart = std::make_unique<TMainChart>();
    chart->SetChartScaleDialog(&dialog);
    // Modified is raised by this handler, so a test that finds it set knows that the signal was
    // emitted. The lambda holds `this`, which stays valid because TearDown destroys the chart, and
    // the connection with it.
    QObject::connect(chart.get(), &TMainChart::chartScaleEdited, [this] {
      ++edits;
      ZWGlobal.Modified = true;
    });
    // Size, scale and layout must be settled before a test asks for pixels: the gestures use
    // offsets of up to 300 by 200 from the plot's corner, and these have to lie inside it.
    chart->resize(800, 500);
    chart->show();
    chart->ApplyChartScale();
    chart->Replot();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The chart goes first, while the dialog it was given and the document it shows still exist.
    chart.reset();
    ZWData = TZWData();
    ZWGlobal = TZWGlobal();
  }

  // A calculated document: a smooth signal with a peak at 5 min.
  void ShowCalculated(int points = 201) {
    ZWData.electropherogram.points.clear();
    for (int i = 0; i < points; ++i) {
      // Needs at least two points, as one would divide zero by zero. With 11 points t runs 0, 1,
      // ... 10, and point 5 carries the maximum of 3.
      const double t = 10.0 * i / (points - 1);
      ZWData.electropherogram.points.push_back({t, 3 * std::exp(-(t - 5) * (t - 5))});
    }
    chart->ShowSeries(ZWData, true);
  }

  // Rounding to whole pixels moves the time by up to half a pixel, so callers keep their times
  // further than that from any limit they test.
  QPoint PixelAt(double time, double signal) const {
    return QPoint(static_cast<int>(std::lround(chart->AxisPixelOf(TAxis::Bottom, time))),
                  static_cast<int>(std::lround(chart->AxisPixelOf(TAxis::Left, signal))));
  }

  TRecordingMessages messages;
  // Declared before the chart, which keeps a pointer to it, and so outlives it.
  TFormChartScale dialog;
  std::unique_ptr<TMainChart> chart;
  // Counts chartScaleEdited signals, so a test can tell one edit from none or from several.
  int edits = 0;
};

TEST_F(MainChartTest, ApplyAndStoreUseTheShownSignalsPairAndInvertStartAboveEnd) {
  struct TCase {
    int signal;
    TChartScale scale;
    double leftStart, leftEnd;
  };
  // The eight numbers are the time pair followed by three signal pairs; signals 2 and 3 share the
  // last one. For signal 1 the time pair 60, 0 gives an inverted axis from 0 to 60, and the left
  // pair 4, -3 an inverted axis from -3 to 4.
  const TCase cases[] = {
      {0, TChartScale(0, 60, -1, 2, -3, 4, -5, 6), -1, 2},
      {1, TChartScale(60, 0, -1, 2, 4, -3, -5, 6), 4, -3},
      {2, TChartScale(5, 7, -1, 2, -3, 4, 6, -5), 6, -5},
      {3, TChartScale(7, 5, -1, 2, -3, 4, -5, 6), -5, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.signal);
    ZWData.displaySignal = c.signal;
    ZWData.chartScale = c.scale;
    chart->ApplyChartScale();
    EXPECT_EQ(chart->AxisInverted(TAxis::Bottom), c.scale.timeStart > c.scale.timeEnd);
    EXPECT_EQ(chart->AxisMinimum(TAxis::Bottom), std::min(c.scale.timeStart, c.scale.timeEnd));
    EXPECT_EQ(chart->AxisMaximum(TAxis::Bottom), std::max(c.scale.timeStart, c.scale.timeEnd));
    EXPECT_EQ(chart->AxisInverted(TAxis::Left), c.leftStart > c.leftEnd);
    EXPECT_EQ(chart->AxisMinimum(TAxis::Left), std::min(c.leftStart, c.leftEnd));
    EXPECT_EQ(chart->AxisMaximum(TAxis::Left), std::max(c.leftStart, c.leftEnd));
    EXPECT_EQ(chart->AxisMinimum(TAxis::Right), 0);
    EXPECT_EQ(chart->AxisMaximum(TAxis::Right), 1);

    // Storing writes back exactly the pairs shown, the others untouched.
    ZWData.chartScale = TChartScale(9, 9, 9, 9, 9, 9, 9, 9);
    // The record was just filled with 9, a value that no case contains, so a pair written by
    // mistake or left out shows up in the comparison.
    chart->StoreChartScale();
    const TChartScale& s = ZWData.chartScale;
    EXPECT_EQ(s.timeStart, c.scale.timeStart);
    EXPECT_EQ(s.timeEnd, c.scale.timeEnd);
    // The time pair was checked above and is taken from the result, so this comparison is about
    // the six signal values: the shown pair has its start and end back in order, and the other
    // four are still 9.
    const int pair = TMainChart::SignalPair(c.signal);
    EXPECT_EQ(pair == 0   ? TChartScale(s.timeStart, s.timeEnd, c.leftStart, c.leftEnd, 9, 9, 9, 9)
              : pair == 1 ? TChartScale(s.timeStart, s.timeEnd, 9, 9, c.leftStart, c.leftEnd, 9, 9)
                          : TChartScale(s.timeStart, s.timeEnd, 9, 9, 9, 9, c.leftStart, c.leftEnd),
              s);
  }
  EXPECT_EQ(edits, 0);  // the program's own changes are no user edits
}

TEST_F(MainChartTest, SwitchingTheSignalAppliesItsOwnPairAndBackAgain) {
  ZWData.chartScale = TChartScale(0, 60, -1, 1, -2, 2, 8, -4);
  chart->ApplyChartScale();
  ZWData.SetDisplaySignal(2);
  chart->ApplyChartScale();
  EXPECT_EQ(chart->AxisMinimum(TAxis::Left), -4);
  EXPECT_EQ(chart->AxisMaximum(TAxis::Left), 8);
  EXPECT_TRUE(chart->AxisInverted(TAxis::Left));
  ZWData.SetDisplaySignal(0);
  // The third pair, 8 to -4, left the axis inverted. Applying -1 to 1 has to clear the inversion
  // as well as set the limits.
  chart->ApplyChartScale();
  EXPECT_EQ(chart->AxisMinimum(TAxis::Left), -1);
  EXPECT_EQ(chart->AxisMaximum(TAxis::Left), 1);
  EXPECT_FALSE(chart->AxisInverted(TAxis::Left));
}

TEST_F(MainChartTest, ZoomStoresTheRectangleAndDoubleClickReturnsToTheReference) {
  const TChartScale reference = ZWData.chartScaleRef;
  const QRect plot = chart->PlotArea();
  const QPoint from = plot.topLeft() + QPoint(100, 60), to = plot.topLeft() + QPoint(300, 200);
  // These values must be read before the drag, because the zoom changes the axes they are read
  // from. Pixel y grows downwards, so the lower corner `to` gives the start of the signal range
  // and the upper corner `from` its end.
  const double t1 = chart->AxisValueAt(TAxis::Bottom, from.x());
  const double t2 = chart->AxisValueAt(TAxis::Bottom, to.x());
  const double s1 = chart->AxisValueAt(TAxis::Left, to.y());
  const double s2 = chart->AxisValueAt(TAxis::Left, from.y());

  Drag(*chart, from, to);
  // The drag consists of a press, two moves and a release, yet counts as one edit.
  EXPECT_EQ(edits, 1);
  EXPECT_TRUE(ZWGlobal.Modified);
  const TChartScale& s = ZWData.chartScale;
  EXPECT_NEAR(s.timeStart, t1, PixelTolerance(*chart, TAxis::Bottom));
  EXPECT_NEAR(s.timeEnd, t2, PixelTolerance(*chart, TAxis::Bottom));
  EXPECT_NEAR(s.condStart, s1, 1e-2);
  EXPECT_NEAR(s.condEnd, s2, 1e-2);
  EXPECT_LT(s.condStart, s.condEnd);
  EXPECT_EQ(ZWData.chartScaleRef, reference);
  EXPECT_EQ(chart->AxisMinimum(TAxis::Bottom), s.timeStart);

  // Cleared so that the check below depends on the double click and not on the zoom before it.
  ZWGlobal.Modified = false;
  SendMouse(chart->PlotWidget(), QEvent::MouseButtonDblClick, plot.center(), Qt::LeftButton,
            Qt::LeftButton);
  EXPECT_EQ(edits, 2);
  EXPECT_TRUE(ZWGlobal.Modified);
  EXPECT_EQ(ZWData.chartScale, reference);
  EXPECT_EQ(chart->AxisMaximum(TAxis::Bottom), 60);
}

TEST_F(MainChartTest, DragGesturesByDirectionAndSize) {
  const QRect plot = chart->PlotArea();
  const QPoint centre = plot.center();
  // A reference unlike the current scale, so that a return to it can be told from no change at
  // all.
  ZWData.chartScaleRef = TChartScale(1, 2, 3, 4, 5, 6, 7, 8);

  // One side of 10 pixels is enough to ignore the gesture, even when the other is 100. No signal
  // is emitted and the scale keeps its end at 60.
  Drag(*chart, centre, centre + QPoint(10, 100));  // too narrow: nothing
  Drag(*chart, centre, centre + QPoint(100, 10));  // too flat: nothing
  EXPECT_EQ(edits, 0);
  EXPECT_EQ(ZWData.chartScale.timeEnd, 60);

  Drag(*chart, centre, centre - QPoint(50, 50));  // backwards: undo zoom
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(ZWData.chartScale, ZWData.chartScaleRef);
}

TEST_F(MainChartTest, ZoomOnAnInvertedTimeAxisKeepsItInverted) {
  ZWData.chartScale.timeStart = 60;
  ZWData.chartScale.timeEnd = 0;
  chart->ApplyChartScale();
  chart->Replot();
  const QRect plot = chart->PlotArea();
  const QPoint from = plot.topLeft() + QPoint(100, 60), to = plot.topLeft() + QPoint(300, 200);
  const double left = chart->AxisValueAt(TAxis::Bottom, from.x());
  const double right = chart->AxisValueAt(TAxis::Bottom, to.x());
  // Guards the premise: on the inverted axis the left pixel has the later time. The zoom must then
  // store the left edge as start and the right edge as end, so start stays above end.
  ASSERT_GT(left, right);
  Drag(*chart, from, to);
  EXPECT_TRUE(chart->AxisInverted(TAxis::Bottom));
  EXPECT_NEAR(ZWData.chartScale.timeStart, left, PixelTolerance(*chart, TAxis::Bottom));
  EXPECT_NEAR(ZWData.chartScale.timeEnd, right, PixelTolerance(*chart, TAxis::Bottom));
}

TEST_F(MainChartTest, BestFit) {
  struct TCase {
    const char* what;
    std::vector<TXY> points;
    bool inverted;
    double lo, hi;
  };
  // The first and last points do not count, and both limits begin at 0. In the first case the
  // inner values 2, 7, 5 give 0 to 7, not 2 to 7, and the final 9 is ignored. In the second, -3,
  // 4, -1 give -3 to 4. With two points or none there is no inner point, so the range is 0 to 0.
  const TCase cases[] = {
      {"positive everywhere", {{0, 1}, {1, 2}, {2, 7}, {3, 5}, {4, 9}}, false, 0, 7},
      {"both signs, inverted axis", {{0, -9}, {1, -3}, {2, 4}, {3, -1}, {4, 9}}, true, -3, 4},
      {"two points", {{0, -5}, {1, 5}}, false, 0, 0},
      {"no points", {}, false, 0, 0},
      // x equal to the left neighbour cannot set the minimum, to the right one
      // the maximum.
      {"shared times", {{0, 0}, {1, -2}, {1, -8}, {2, 3}, {2, 6}, {3, 0}}, false, -2, 6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The old range lies between -5 and -2, unlike any expected result, and its order sets whether
    // the axis is inverted before the fit.
    ZWData.chartScale = TChartScale(0, 60, c.inverted ? -2 : -5, c.inverted ? -5 : -2, 1, 2, 3, 4);
    // Emptied so that the last check proves that the fit writes the reference too.
    ZWData.chartScaleRef = TChartScale();
    ZWData.electropherogram.points = c.points;
    chart->ShowSeries(ZWData, true);
    const int before = edits;
    chart->ActionSignalBestFit()->trigger();
    // One edit is counted even when the signal has no points.
    EXPECT_EQ(edits, before + 1);
    EXPECT_EQ(chart->AxisMinimum(TAxis::Left), c.lo);
    EXPECT_EQ(chart->AxisMaximum(TAxis::Left), c.hi);
    EXPECT_EQ(chart->AxisInverted(TAxis::Left), c.inverted);
    // The fit keeps the axis direction: for the inverted case the start is 4 and the end -3. The
    // time pair and the other two signal pairs stay as they were.
    const TChartScale expected(0, 60, c.inverted ? c.hi : c.lo, c.inverted ? c.lo : c.hi, 1, 2, 3,
                               4);
    EXPECT_EQ(ZWData.chartScale, expected);
    EXPECT_EQ(ZWData.chartScaleRef, expected);
  }
}

TEST_F(MainChartTest, SeriesFollowTheDocument) {
  ZWData.eofMode = TZWData::eofMarkerTimeGiven;
  ZWData.eofMarkerTime = 4.5;
  ZWData.displaySignal = 1;
  ShowCalculated(11);
  // With a given marker time the marker is a single point at that time with height 1.
  EXPECT_EQ(chart->PointCount(chart->SeriesMarker()), 1);
  EXPECT_EQ(chart->PointX(chart->SeriesMarker(), 0), 4.5);
  EXPECT_EQ(chart->PointY(chart->SeriesMarker(), 0), 1);
  EXPECT_EQ(chart->PointCount(chart->SeriesSignal()), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(chart->PointX(chart->SeriesSignal(), i), ZWData.electropherogram[i].x);
    EXPECT_EQ(chart->PointY(chart->SeriesSignal(), i), ZWData.electropherogram[i].y);
  }
  EXPECT_EQ(chart->SeriesColor(chart->SeriesSignal()), QColor(0, 128, 0));

  const QColor colours[] = {Qt::blue, QColor(0, 128, 0), Qt::red, Qt::red};
  for (int signal = 0; signal < 4; ++signal) {
    ZWData.displaySignal = signal;
    // Without a marker mode the point from the call above must disappear, although eofMarkerTime
    // still holds 4.5.
    ZWData.eofMode = TZWData::eofNone;
    chart->ShowSeries(ZWData, true);
    EXPECT_EQ(chart->SeriesColor(chart->SeriesSignal()), colours[signal]);
    EXPECT_EQ(chart->PointCount(chart->SeriesMarker()), 0);
  }
  // Passing false empties the signal series although the document still holds its 11 points.
  chart->ShowSeries(ZWData, false);
  EXPECT_EQ(chart->PointCount(chart->SeriesMarker()), 0);
  EXPECT_EQ(chart->PointCount(chart->SeriesSignal()), 0);
}

TEST_F(MainChartTest, HintNamesTheNearestPeakWithinOnePercent) {
  ZWData.SetCounts(2, 2);
  ZWData.analytes[0].name = "Alpha";
  ZWData.analytes[0].tMax = 20;
  ZWData.analytes[1].name = "Beta";
  ZWData.analytes[1].tMax = 20.4;  // closer than the tolerance (0.6 min) to Alpha
  ZWData.eigenpeakTimes = {40, 50};
  ZWData.eofMode = TZWData::eofMobilityGiven;
  ZWData.eofMarkerTime = 50;  // the same time as system peak 2
  ZWGlobal.ResultsValid = true;
  chart->ApplyChartScale();
  chart->Replot();

  struct TCase {
    double time;
    const char* name;  // nullptr: no hint
  };
  // The tolerance is 1 % of the 60 min range, 0.6 min. 20.1 is within it for both analytes but
  // nearer to Alpha (0.1 against 0.3), and 20.3 is nearer to Beta. 41 is 1 min from the peak at
  // 40, so it gets no hint. At 50 the system peak is named and not the marker at the same time.
  const TCase cases[] = {
      {19.6, "Alpha"},
      {20.1, "Alpha"},
      {20.3, "Beta"},
      {40.3, "1. system eigenpeak"},
      {50, "2. system eigenpeak"},
      {30, nullptr},
      {41, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.time);
    const QPoint pos = PixelAt(c.time, 0);
    // Calls the handler directly, so the result does not depend on mouse tracking or on where the
    // real pointer is.
    chart->ChartMainMouseMove(pos);
    if (!c.name) {
      EXPECT_FALSE(chart->HintVisible());
      continue;
    }
    ASSERT_TRUE(chart->HintVisible());
    EXPECT_EQ(chart->HintText(), c.name);
    // The hint is placed in screen coordinates, 22 pixels below the pointer.
    EXPECT_EQ(chart->HintPosition(), chart->mapToGlobal(pos) + QPoint(0, 22));
  }

  // Outside the plot area, or without valid results, no hint.
  chart->ChartMainMouseMove(PixelAt(20, 0));
  ASSERT_TRUE(chart->HintVisible());
  // The same x as Alpha but 5 pixels below the plot, so the height alone hides the hint.
  chart->ChartMainMouseMove(QPoint(PixelAt(20, 0).x(), chart->PlotArea().bottom() + 5));
  EXPECT_FALSE(chart->HintVisible());
  ZWGlobal.ResultsValid = false;
  chart->ChartMainMouseMove(PixelAt(20, 0));
  EXPECT_FALSE(chart->HintVisible());

  // After the window's close the hint stays hidden.
  ZWGlobal.ResultsValid = true;
  // The position and the results are again those that showed a hint before, so it is the close
  // that suppresses it.
  chart->CloseChartHint();
  chart->ChartMainMouseMove(PixelAt(20, 0));
  EXPECT_FALSE(chart->HintVisible());
}

TEST_F(MainChartTest, AxisClickOpensTheDialogOnTheAxisPage) {
  const QRect plot = chart->PlotArea();
  struct TCase {
    QPoint at;
    QWidget* page;
  };
  const TCase cases[] = {
      {QPoint(plot.center().x(), plot.bottom() + 10), dialog.TabSheetBottomAxis},
      {QPoint(plot.left() - 10, plot.center().y()), dialog.TabSheetLeftAxis},
  };
  for (const TCase& c : cases) {
    QWidget* shown = nullptr;
    // The action only notes the current page and leaves the dialog open, so WhenShown cancels it.
    // Capturing by reference is sound because the click below does not return before the action
    // has run.
    WhenShown(dialog,
              [&](TFormChartScale& d) { shown = d.PageControlChartScale->currentWidget(); });
    const int before = edits;
    Click(*chart, c.at);
    EXPECT_EQ(shown, c.page);
    // Opening the dialog from an axis counts as an edit even when it is cancelled.
    EXPECT_EQ(edits, before + 1);
  }
  EXPECT_EQ(ZWData.chartScale, ZWData.chartScaleRef);  // cancelled both times
  EXPECT_EQ(chart->ActionChartScale()->text(), "Chart &scale...");
  EXPECT_EQ(chart->ActionChartScale()->iconText(), "   Chart scale...  ");
  EXPECT_EQ(chart->ActionSignalBestFit()->statusTip(), "Fits vertical chart scale to signal");
}

TEST_F(MainChartTest, DialogOkTakesTheTypedRangesAsScaleAndReference) {
  ZWData.chartScale = TChartScale(60, 0, -1, 1, -2, 2, -3, 3);  // inverted time axis
  // Signal 3 uses the last pair, so the typed values must replace -3 and 3 and leave the other two
  // pairs alone.
  ZWData.SetDisplaySignal(3);
  chart->ApplyChartScale();
  QString minimum, maximum;
  // The time texts are read before OK. They are not changed, so the time pair comes back as 60, 0
  // and the axis remains inverted.
  WhenShown(dialog, [&](TFormChartScale& d) {
    minimum = d.EditBottomMin->text();
    maximum = d.EditBottomMax->text();
    d.EditLeftMin->setText("0.5");
    d.EditLeftMax->setText("-7.25");
    d.BitBtnOK->click();
  });
  chart->ActionChartScale()->trigger();
  EXPECT_EQ(minimum, "60");  // the start value of the inverted axis
  EXPECT_EQ(maximum, "0");
  const TChartScale expected(60, 0, -1, 1, -2, 2, 0.5, -7.25);
  EXPECT_EQ(ZWData.chartScale, expected);
  EXPECT_EQ(ZWData.chartScaleRef, expected);
  EXPECT_TRUE(chart->AxisInverted(TAxis::Bottom));
  EXPECT_TRUE(chart->AxisInverted(TAxis::Left));
  // The typed start 0.5 lies above the end -7.25, so the axis is inverted and its minimum is the
  // field called maximum.
  EXPECT_EQ(chart->AxisMinimum(TAxis::Left), -7.25);
  EXPECT_EQ(edits, 1);

  // Cancel after typing: nothing changes, but the document counts as edited.
  WhenShown(dialog, [](TFormChartScale& d) {
    d.EditBottomMin->setText("5");
    d.BitBtnCancel->click();
  });
  chart->ChartMainClickAxis(false);
  EXPECT_EQ(ZWData.chartScale, expected);
  EXPECT_EQ(edits, 2);
}

TEST_F(MainChartTest, DialogRoundsToThreeDecimalsAndKeepsOtherPairs) {
  // Both left limits round to 0 at three decimals and 12.3456 rounds to 12.346. OK reads the texts
  // back, so it changes the record although nothing was typed.
  ZWData.chartScale = TChartScale(0, 12.3456, 0.0001, 0.0004, -2, 2, -3, 3);
  chart->ApplyChartScale();
  QString leftMin, leftMax;
  WhenShown(dialog, [&](TFormChartScale& d) {
    leftMin = d.EditLeftMin->text();
    leftMax = d.EditLeftMax->text();
    d.BitBtnOK->click();
  });
  chart->ChartMainClickAxis(false);
  EXPECT_EQ(leftMin, "0");
  EXPECT_EQ(leftMax, "0");
  EXPECT_EQ(ZWData.chartScale, TChartScale(0, 12.346, 0, 0, -2, 2, -3, 3));
  EXPECT_EQ(chart->AxisMinimum(TAxis::Left),
            0);  // a range of no width is kept as set
  EXPECT_EQ(chart->AxisMaximum(TAxis::Left), 0);
}

TEST_F(MainChartTest, DialogShowsATextThatIsNoNumberAndStaysOpen) {
  // From here the comma is the decimal separator: "2,5" is a number and "1.5" is not.
  TScopedLocale comma(',');
  const TChartScale before = ZWData.chartScale;
  bool openAfterError = false;
  QString shownEnd;
  WhenShown(dialog, [&](TFormChartScale& d) {
    shownEnd = d.EditBottomMax->text();
    // A valid entry beside the invalid one. It must not reach the document either, as the
    // comparison after Cancel shows.
    d.EditBottomMin->setText("2,5");
    d.EditLeftMin->setText("1.5");  // '.' is no separator under this locale
    d.BitBtnOK->click();
    // Read straight after the click, before WhenShown cancels the dialog that the error left open.
    openAfterError = d.isVisible();
  });
  chart->ChartMainClickAxis(true);
  EXPECT_EQ(shownEnd, "60");
  EXPECT_TRUE(openAfterError);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_NE(messages.boxes[0].text.find("'1.5' is not a valid floating point value"),
            std::string::npos);
  EXPECT_EQ(ZWData.chartScale, before);  // the copy is dropped on Cancel
  EXPECT_EQ(edits, 1);
}

// Uses a plain chart widget and a record of its own, so Execute is tested without the document.
// The same dialog is run again for each pair and must take its texts and page afresh.
TEST(ChartDialogTest, ExecuteFillsFromTheChartAndWritesOnlyTheChosenPair) {
  TChartWidget chart;
  chart.SetAxisRange(TAxis::Bottom, 1.5, 9.25);
  chart.SetAxisRange(TAxis::Left, -3, 4);
  chart.SetAxisInverted(TAxis::Left, true);
  TFormChartScale dialog;
  for (int pair = 0; pair < 3; ++pair) {
    SCOPED_TRACE(pair);
    // The record differs from the chart's ranges throughout, so the texts prove that the fields
    // are filled from the chart and not from the record.
    TChartScale record(0, 0, 10, 11, 20, 21, 30, 31);
    QString texts[4];
    QWidget* page = nullptr;
    WhenShown(dialog, [&](TFormChartScale& d) {
      texts[0] = d.EditBottomMin->text();
      texts[1] = d.EditBottomMax->text();
      texts[2] = d.EditLeftMin->text();
      texts[3] = d.EditLeftMax->text();
      page = d.PageControlChartScale->currentWidget();
      d.BitBtnOK->click();
    });
    // The second argument selects the left axis page and the third the signal pair to write: 0 for
    // cond, 1 for direct, 2 for uv.
    EXPECT_EQ(dialog.Execute(record, pair == 1, pair, chart), TFormChartScale::mrOk);
    EXPECT_EQ(texts[0], "1.5");
    EXPECT_EQ(texts[1], "9.25");
    EXPECT_EQ(texts[2], "4");  // inverted: the start is the maximum
    EXPECT_EQ(texts[3], "-3");
    EXPECT_EQ(page, pair == 1 ? dialog.TabSheetLeftAxis : dialog.TabSheetBottomAxis);
    // The time pair is replaced whichever pair is chosen; of the signal pairs, the chosen one
    // becomes 4, -3.
    TChartScale expected(1.5, 9.25, 10, 11, 20, 21, 30, 31);
    (pair == 0 ? expected.condStart : pair == 1 ? expected.directStart : expected.uvStart) = 4;
    (pair == 0 ? expected.condEnd : pair == 1 ? expected.directEnd : expected.uvEnd) = -3;
    EXPECT_EQ(record, expected);
  }
  TChartScale record(1, 2, 3, 4, 5, 6, 7, 8);
  WhenShown(dialog, [](TFormChartScale& d) { d.EditLeftMin->setText("99"); });  // then Cancel
  EXPECT_EQ(dialog.Execute(record, true, 0, chart), TFormChartScale::mrCancel);
  EXPECT_EQ(record, TChartScale(1, 2, 3, 4, 5, 6, 7, 8));
}

TEST(ChartNumberTextTest, Patterns) {
  struct TCase {
    double x;
    const char* pattern;
    const char* text;
  };
  // A 0 in the pattern keeps its digit and a # drops a trailing zero: 1 gives "1.000" with
  // "0.000", while 2 gives "2" with "0.###". -0.0004 rounds to "0" without a minus sign, and
  // 0.0005 rounds up to "0.001". The comma in "#,##0.#####" puts no separators into the result.
  const TCase cases[] = {
      {12.3456, "0.###", "12.346"},
      {0.0001, "0.###", "0"},
      {-0.0004, "0.###", "0"},
      {2, "0.###", "2"},
      {-1.25, "0.###", "-1.25"},
      {0.0005, "0.###", "0.001"},
      {1, "0.000", "1.000"},
      {1.5, "0.0##", "1.5"},
      {1234567.5, "#,##0.#####", "1234567.5"},
      {12345, "0.00e+00", "1.23e+04"},
      {-60, "0.###", "-60"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ChartNumberText(c.x, c.pattern), c.text) << c.x;
  TScopedLocale comma(',');
  EXPECT_EQ(ChartNumberText(0.5, "0.###"), "0,5");
}

// An automatic range reaches its margin beyond the data at both ends; a fixed range is
// left as set.
TEST(ChartWidgetTest, AutomaticMarginWidensTheDataRange) {
  TChartWidget chart;
  const int line = chart.AddSeries(TChartWidget::TSeriesKind::Line);
  chart.SetSeriesData(line, {0, 10}, {-2, 6});
  chart.SetAxisAutomaticMargin(TAxis::Bottom, 10);
  chart.SetAxisAutomaticMargin(TAxis::Left, 5);
  chart.SetAxisAutomatic(TAxis::Bottom, true);
  chart.SetAxisAutomatic(TAxis::Left, true);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), -1);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 11);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), -2.4);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 6.4);
  chart.SetAxisRange(TAxis::Left, 0, 1);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 0);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 1);
}

// Above the plot the legend lies between the title and the plot area, clear of it; hidden it
// takes no room, and back inside it lies within the plot area.
TEST(ChartWidgetTest, LegendAboveThePlotKeepsOffIt) {
  auto plotTop = [](TChartWidget& chart) {
    chart.Replot();
    return chart.PlotArea().top();
  };
  TChartWidget chart;
  chart.resize(400, 300);
  chart.SetTitle("Title");
  const int line = chart.AddSeries(TChartWidget::TSeriesKind::Line);
  chart.SetSeriesTitle(line, "a series");
  chart.SetSeriesData(line, {0, 1}, {0, 1});
  chart.show();
  const int withoutLegend = plotTop(chart);
  EXPECT_TRUE(chart.LegendArea().isEmpty());
  chart.SetLegendAbovePlot(true);
  EXPECT_EQ(plotTop(chart), withoutLegend);
  chart.SetLegendVisible(true);
  const int belowLegend = plotTop(chart);
  const QRect legend = chart.LegendArea();
  EXPECT_FALSE(legend.isEmpty());
  EXPECT_FALSE(legend.intersects(chart.PlotArea()));
  EXPECT_LE(legend.bottom(), belowLegend);
  EXPECT_GT(belowLegend, withoutLegend);
  EXPECT_LT(legend.width(), chart.width() / 2);  // its own size, not the row's
  chart.SetLegendVisible(false);
  EXPECT_EQ(plotTop(chart), withoutLegend);
  chart.SetLegendVisible(true);
  chart.SetLegendAbovePlot(false);
  EXPECT_EQ(plotTop(chart), withoutLegend);
  EXPECT_TRUE(chart.PlotArea().contains(chart.LegendArea()));
  chart.SetLegendAbovePlot(true);
  chart.SetLegendVisible(false);  // destroyed with the row out of the layout
}

TEST(ChartWidgetTest, SeriesKindsAutomaticAxesAndOutput) {
  TChartWidget chart;
  chart.resize(400, 300);
  chart.show();
  // Points are kept sorted by x whatever the order of the calls. Adding x = 7, 3, 7 gives 3, 7, 7
  // with y = 2, 1, 3, so equal x values keep the order in which they were added.
  const int bubbles = chart.AddSeries(TChartWidget::TSeriesKind::Bubble);
  chart.AddPoint(bubbles, 7, 1, 0.5);
  chart.AddPoint(bubbles, 3, 2, 0.25);
  chart.AddPoint(bubbles, 7, 3, 0.5);  // after the point of equal x
  ASSERT_EQ(chart.PointCount(bubbles), 3);
  EXPECT_EQ(chart.PointX(bubbles, 0), 3);
  EXPECT_EQ(chart.PointY(bubbles, 1), 1);
  EXPECT_EQ(chart.PointY(bubbles, 2), 3);

  const int dots = chart.AddSeries(TChartWidget::TSeriesKind::Point, TAxis::Right);
  // Data set as a whole is sorted too: the point with x = 1 comes first.
  chart.SetSeriesData(dots, {2, 1}, {-10, 20});
  EXPECT_EQ(chart.PointX(dots, 0), 1);
  // The bottom axis spans both series, from the dots' 1 to the bubbles' 7, without the radius. The
  // left axis takes the bubbles alone, 1 - 0.5 to 3 + 0.5, and the right axis the dots alone.
  chart.SetAxisAutomatic(TAxis::Bottom, true);
  chart.SetAxisAutomatic(TAxis::Left, true);
  chart.SetAxisAutomatic(TAxis::Right, true);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Bottom), 1);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 7);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Left), 0.5);  // bubbles with their radius
  EXPECT_EQ(chart.AxisMaximum(TAxis::Left), 3.5);
  EXPECT_EQ(chart.AxisMinimum(TAxis::Right), -10);
  EXPECT_EQ(chart.AxisMaximum(TAxis::Right), 20);

  // A program zoom is undone to the automatic ranges.
  chart.Replot();
  // Zooming fixes the ranges, which turns the automatic mode off. UndoZoom must therefore restore
  // the mode as well as the limits.
  chart.ZoomRect(QRect(chart.PlotArea().topLeft() + QPoint(10, 10), QSize(50, 50)));
  EXPECT_TRUE(chart.Zoomed());
  EXPECT_FALSE(chart.AxisAutomatic(TAxis::Bottom));
  chart.UndoZoom();
  EXPECT_TRUE(chart.AxisAutomatic(TAxis::Bottom));
  EXPECT_EQ(chart.AxisMaximum(TAxis::Bottom), 7);

  QImage map(4, 3, QImage::Format_RGB32);
  map.fill(Qt::yellow);
  chart.SetColorMap(map, 1, 7, 0, 4);

  // The image has the requested size, not the widget's 400 by 300.
  const QImage image = chart.ToImage(320, 200);
  EXPECT_EQ(image.size(), QSize(320, 200));
  QImage page(800, 600, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    // The inner block ends the painter before the page's pixels are read.
    QPainter painter(&page);
    chart.Render(painter, QRectF(100, 100, 600, 400));
  }
  // Samples the target rectangle in steps of 4 pixels and stops at the first one that is not
  // white, so it shows that something was drawn there, not what.
  bool drawn = false;
  for (int y = 100; y < 500 && !drawn; y += 4)
    for (int x = 100; x < 700 && !drawn; x += 4)
      drawn = page.pixel(x, y) != QColor(Qt::white).rgb();
  EXPECT_TRUE(drawn);

  const QString folder = QDir::tempPath();
  const QString png = folder + "/zw_chart_test.png", pdf = folder + "/zw_chart_test.pdf";
  EXPECT_TRUE(chart.SavePng(png, 300, 200));
  EXPECT_TRUE(chart.SavePdf(pdf, 300, 200));
  EXPECT_GT(QFileInfo(png).size(), 0);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  QFile::remove(png);
  QFile::remove(pdf);
}

}  // namespace
