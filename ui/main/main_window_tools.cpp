// The main window's developer tools: NumDer (Button1), the stability scan (Button2) and the
// HVL-R test (Button3). Their buttons are hidden at the first activation.

#include <QCoreApplication>
#include <QPushButton>
#include <string>

#include "analysis/numerical_derivatives.h"
#include "analysis/species_tables.h"
#include "analysis/stability_scan.h"
#include "engine/electropherogram.h"
#include "engine/run_control.h"
#include "engine/settings.h"
#include "model/document.h"
#include "numerics/format.h"
#include "numerics/work.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/main/main_window.h"
#include "ui/main/number_text.h"
#include "ui/main/report_window.h"

namespace {

// The scan lets messages through once per pK1(+1) value; the report window's STOP ends it.
class TStopButtonRunControl : public TRunControl {
 public:
  // Keeps a reference to the caller's flag, not a copy, so that a stop requested while messages
  // are processed is seen here. The flag must outlive this object.
  explicit TStopButtonRunControl(bool& stopRequested) : stopRequested(stopRequested) {}
  bool AfterPoint(double) override {
    // Messages come first, so a click on STOP that is already waiting takes effect at this point
    // and not one point later.
    QCoreApplication::processEvents();
    if (!stopRequested) return false;
    // The request is used up here, which is why the stopped branch of RunStabilityScan need not
    // clear it.
    stopRequested = false;
    return true;
  }

 private:
  bool& stopRequested;
};

std::string AxisSteps(const TAmpholyteGrid& g) {
  return RoundDToStr(g.c.Step(), 5) + "\t" + RoundDToStr(g.u.Step(), 5) + "\t" +
         RoundDToStr(g.pK.Step(), 5);
}

// Each number brings its own leading tab, so the caller puts only the row number in front;
// AxisSteps has no leading tab and its caller adds one.
std::string AxisRanges(const TAmpholyteGrid& g) {
  std::string line;
  for (const TGridAxis* axis : {&g.c, &g.u, &g.pK})
    line += "\t" + FloatToStr(axis->first) + "\t" + FloatToStr(axis->last);
  return line;
}

// The order of the twelve cells must match the title line in RunStabilityScan: within each
// ampholyte's pair the plus value precedes the minus value.
std::string HitLine(const TStabilityHit& hit) {
  const double cells[] = {hit.c[0],       hit.c[1],        hit.uPlus[0],   hit.uMinus[0],
                          hit.uPlus[1],   hit.uMinus[1],   hit.pKPlus[0],  hit.pKMinus[0],
                          hit.pKPlus[1],  hit.pKMinus[1],  hit.pH,         hit.imaginaryPart};
  std::string line;
  for (const double x : cells) {
    if (!line.empty()) line += "\t";
    line += RoundDToStr(x, 5);
  }
  return line;
}

}  // namespace

void TFormMain::Button1Click() { NumericalDerivatives(ZWData, CalcSettings().Report()); }

void TFormMain::Button2Click() { RunStabilityScan(TStabilityScanGrid()); }

void TFormMain::Button3Click() {
  PlainMessage(FloatToStr(HvlR(0, 5, 1, 1e-10, 1e-4, -1e-5, 1e-3)));
}

void TFormMain::RunStabilityScan(const TStabilityScanGrid& grid) {
  // Static, so the lock holds across calls: processEvents can deliver another click on the button
  // while the first call is still on the stack.
  static bool running = false;
  // A click that came in while the scan let messages through.
  if (running) return;
  const TRunningFlagGuard guard(running);

  // Drops a request left from earlier, which would otherwise end this scan at its first point.
  stopRequested = false;
  if (fmMemo) fmMemo->bnStop->show();
  TReportSink& report = CalcSettings().Report();
  report.Append("Scan: assumes two univalent ampholytes as BGE");
  // Checked before the loop below reads constituents 0 and 1. On this return the report holds only
  // the line above.
  if (ZWData.bge.Count() < 2) return;
  // The scan is handed this copy, so the user's document is not the one it works on.
  TZWData copy = ZWData;
  for (int32_t i = 0; i < 2; ++i)
    if (copy.bge[i].nNeg != 1 || copy.bge[i].nPos != 1) return;
  report.Append("Scan: BGE control ... passed");
  if (fmMemo) fmMemo->showMaximized();
  // Lets the report window appear before the long calculation starts.
  QCoreApplication::processEvents();

  const TAmpholyteGrid& g1 = grid.ampholyte[0];
  const TAmpholyteGrid& g2 = grid.ampholyte[1];
  report.Append("Steps:\tc_inc\tu_inc\tpK_inc");
  report.Append("1\t" + AxisSteps(g1));
  report.Append("2\t" + AxisSteps(g2));
  // An upper bound, announced before the scan and used after it as the divisor of the percentage:
  // 250 evaluations out of 1000 are reported as 25 %.
  const int64_t maximum = StabilityScanMaximumSteps(grid);
  report.Append("Maximum number of steps = " + std::to_string(maximum));
  report.Append("Ranges\tdu_max\tdpK_min\tdpK_max");
  report.Append("\t" + FloatToStr(grid.duMax) + "\t" + FloatToStr(grid.dpKMin) + "\t" +
                FloatToStr(grid.dpKMax));
  report.Append("\tc(ini)\tc(end)\tu(ini)\tu(end)\tpK(ini)\tpK(end)");
  report.Append("1" + AxisRanges(g1));
  report.Append("2" + AxisRanges(g2));
  report.Append("");

  // Without the parameter-scan window (tests of the main window alone) the scan keeps tables
  // of its own.
  static TSpeciesTables ownTables;
  // A reference, so with the parameter-scan window present the scan works directly in that
  // window's tables. The static ones are kept between calls, and the lock above keeps two scans
  // from sharing them.
  TSpeciesTables& tables = fmGraph ? fmGraph->tables : ownTables;
  TStopButtonRunControl control(stopRequested);
  bool titled = false;
  const TStabilityScanTotals totals =
      StabilityScan(tables, copy, grid, control, [&](const TStabilityHit& hit) {
        // The titles wait for the first hit, so a scan that finds nothing leaves no empty table in
        // the report.
        if (!titled)
          report.Append(
              "c[1]\tc[2]\tu[1]+\tu[1]-\tu[2]+\tu[2]-\tpK[1]+\tpK[1]-\tpK[2]+\tpK[2]-\tpH\t"
              "Complex");
        titled = true;
        report.Append(HitLine(hit));
        if (fmMemo) fmMemo->AddScanPoint(hit.pH, hit.imaginaryPart);
      });
  // A stopped scan reports no totals, since its count and maximum would cover only part of the
  // grid.
  if (totals.stopped) {
    report.Append("Calculation stopped.");
    return;
  }
  report.Append("");
  report.Append("Total calculations = " + std::to_string(totals.evaluations) + " (" +
                FloatToStr(static_cast<double>(totals.evaluations) * 100 /
                           static_cast<double>(maximum)) +
                " %)");
  report.Append("Max complex = " + FloatToStr(totals.maxComplex));
  // Clears a STOP pressed after the last check, when no further point was left to use it up.
  stopRequested = false;
}
