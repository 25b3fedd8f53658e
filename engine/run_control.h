#pragma once
// How a long loop of the core (scans, searches, the complexation plot, the stability scan)
// reports its progress and learns that it must stop. The loop calls AfterPoint once after each
// point; the windows' implementation shows the progress and lets the event loop run, tests and
// benchmarks count or stop at point k.

#include <cstdint>

class TRunControl {
 public:
  virtual ~TRunControl() = default;
  // fractionDone in [0, 1]. Returns true when the loop must stop now.
  virtual bool AfterPoint(double fractionDone) = 0;
};

// Never stops; counts the points. With stopAt > 0 it asks to stop after that many points.
class TCountingRunControl : public TRunControl {
 public:
  explicit TCountingRunControl(int64_t stopAtPoint = 0) : stopAt(stopAtPoint) {}
  bool AfterPoint(double fractionDone) override {
    ++points;
    lastFraction = fractionDone;
    return stopAt > 0 && points >= stopAt;
  }

  int64_t stopAt = 0;
  int64_t points = 0;
  double lastFraction = 0.0;
};

// Sets a running flag for its lifetime, so a loop that ends by an exception leaves it cleared.
class TRunningFlagGuard {
 public:
  explicit TRunningFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TRunningFlagGuard() { flag_ = false; }
  TRunningFlagGuard(const TRunningFlagGuard&) = delete;
  TRunningFlagGuard& operator=(const TRunningFlagGuard&) = delete;

 private:
  bool& flag_;
};
