#include "analysis/numerical_derivatives.h"

#include <string>
#include <vector>

#include "engine/calculate_document.h"
#include "engine/own_results.h"
#include "model/document.h"
#include "numerics/matrix.h"

bool NumericalDerivatives(TZWData& document, TReportSink& report) {
  if (document.analytes.Count() > 0) return false;
  TCalcResults& results = CalcSettings().Results();
  const int n = document.bge.Count() + document.analytes.Count();

  // M0 is the main results' matrix, that of the last verbose calculation, normally the
  // document's own.
  const TMatrix M0 = results.systemMatrix;
  TZWData copy = document;
  double kappa0 = 0;
  TMatrix V(n, n);
  std::vector<TMatrix> M;
  {
    // The copies' results go into a block of their own: the main results stay the document's.
    TOwnResultsScope own;
    CalculateDocument(copy, false);
    kappa0 = copy.conductivity;
    for (int i = 1; i <= n; ++i) {
      copy = document;
      copy.bge[i - 1].c += kNumDerStep;
      CalculateDocument(copy, true);
      const double r = kappa0 / copy.conductivity;
      M.push_back(own.Results().systemMatrix * r);
      for (int j = 1; j <= n; ++j)
        V[i][j] = copy.eigenmobilities[static_cast<std::size_t>(j) - 1] * r;
    }
  }

  // E and E^-1 of the unperturbed document again.
  CalculateDocument(document, true);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      V[i][j] =
          (V[i][j] - document.eigenmobilities[static_cast<std::size_t>(j) - 1]) / kNumDerStep;

  report.Append("Numerical Deriv. of EV of M");
  for (int i = 1; i <= n; ++i) {
    const TMatrix D = (M[static_cast<std::size_t>(i) - 1] - M0) / kNumDerStep;
    const std::string number = std::to_string(i);
    report.Append("[" + number + "] = " + D.ToString(16, 0, true));
    report.Append("LR[" + number + "] = " +
                  (results.eigenvectorsInv * D * results.eigenvectors)
                      .DiagToString(16, kNumDerStep * 0.01));
  }
  report.Append("vm: " + V.ToString(16, 0, true));
  return true;
}
