#pragma once
// The axis ranges of the main chart: the time axis and one signal axis per kind of signal.
// A start above the end means an inverted axis.

struct TChartScale {
  TChartScale() = default;
  TChartScale(double timeStart, double timeEnd, double condStart, double condEnd,
              double directStart, double directEnd, double uvStart, double uvEnd)
      : timeStart(timeStart),
        timeEnd(timeEnd),
        condStart(condStart),
        condEnd(condEnd),
        directStart(directStart),
        directEnd(directEnd),
        uvStart(uvStart),
        uvEnd(uvEnd) {}

  double timeStart = 0;  // min
  double timeEnd = 0;    // min
  double condStart = 0;  // signal axis while the conductivity signal (0) is shown
  double condEnd = 0;
  double directStart = 0;  // while the direct UV signal (1) is shown
  double directEnd = 0;
  double uvStart = 0;  // while an indirect UV signal (2 and above) is shown
  double uvEnd = 0;

  // Time 0 to 60 min, every signal axis -1 to 1.
  void SetDefault() { *this = TChartScale(0, 60, -1, 1, -1, 1, -1, 1); }

  friend bool operator==(const TChartScale&, const TChartScale&) = default;
};
