#pragma once
// The windows' run control for long loops: the stop test at every point, the event loop run
// after every point, and the progress texts pushed to the widgets at most every ~30 ms (a
// repaint per point would cost more than the evaluation) and once more at Finish().

#include <QElapsedTimer>
#include <functional>

#include "engine/run_control.h"

class TWindowRunControl : public TRunControl {
 public:
  // show(fractionDone) writes the progress texts and bar.
  explicit TWindowRunControl(std::function<void(double)> show, int intervalMs = 30);

  bool AfterPoint(double fractionDone) override;
  // Escape or a second use of the start command.
  void RequestStop() { stopRequested_ = true; }
  bool StopRequested() const { return stopRequested_; }
  // Without events (a loop that the user chose not to interrupt) nothing but the progress
  // pushes reaches the screen, so `show` must repaint at once (QWidget::repaint).
  void SetProcessEvents(bool process) { processEvents_ = process; }
  // Shows the last progress whatever the time since the previous push.
  void Finish();

 private:
  std::function<void(double)> show_;
  int intervalMs_;
  QElapsedTimer sincePush_;
  double lastFraction_ = 0.0;
  bool pending_ = false;
  bool stopRequested_ = false;
  bool processEvents_ = true;
};
