/*
 * Throttles the progress display of a long loop and runs queued events so that a stop can be
 * requested.
 */
#include "ui/analysis/window_run_control.h"

#include <QCoreApplication>

TWindowRunControl::TWindowRunControl(std::function<void(double)> show, int intervalMs)
    : show_(std::move(show)), intervalMs_(intervalMs) {
  sincePush_.start();
}

bool TWindowRunControl::AfterPoint(double fractionDone) {
  lastFraction_ = fractionDone;
  pending_ = true;
  if (sincePush_.elapsed() >= intervalMs_) {
    if (show_) show_(fractionDone);
    pending_ = false;
    sincePush_.restart();
  }
  if (processEvents_) QCoreApplication::processEvents();
  // Read after the events ran, so a stop requested by one of them is returned at this same point.
  return stopRequested_;
}

void TWindowRunControl::Finish() {
  if (pending_ && show_) show_(lastFraction_);
  pending_ = false;
}
