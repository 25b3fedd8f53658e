#include "engine/calculate_document.h"

#include <cmath>
#include <string>

#include "engine/constituent_matrix.h"
#include "engine/electropherogram.h"
#include "engine/equilibrium.h"
#include "engine/linear_theory.h"
#include "engine/micellar.h"
#include "engine/settings.h"
#include "model/calculator.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/work.h"

namespace {

// Ld Lt / (v U) in cm2/(V min), converted; carries the sign of the voltage.
double EOFConversion(const TZWData& d, double v) {
  return d.detectorLength * d.totalLength / (v * d.voltage) * kEOFMobilityFactor;
}

void SetElectroosmoticFlow(TZWData& d) {
  const double v = d.eofValue;
  switch (d.eofMode) {
    case TZWData::eofMarkerTimeGiven:
      d.eofMobility = EOFConversion(d, v);
      d.eofMarkerTime = v;
      break;
    case TZWData::eofMobilityGiven:
      d.eofMobility = v;
      d.eofMarkerTime = v != 0 ? EOFConversion(d, v) : 0.0;
      break;
    default:  // no EOF; the file reader and the editor admit no other mode
      d.eofMobility = 0;
      d.eofMarkerTime = 0;
      break;
  }
}

void SetPureWater(TZWData& d) {
  const double cH = std::sqrt(kWaterProduct);  // = cOH, mM
  d.pH = -0.5 * std::log10(kWaterProduct * 1e-6);
  d.ionicStrength = cH;
  d.conductivity = kFaraday * (kMobilityH * cH + kMobilityOH * cH) * 1e-9;  // S/m
  d.resistivity = 1 / d.conductivity;
  d.bufferCapacity = kPureWaterBufferCapacity;
}

}  // namespace

void RequireFiniteState(const TZWData& d) {
  const struct {
    double value;
    const char* name;
  } quantities[] = {{d.pH, "pH"}, {d.ionicStrength, "ionic strength"},
                    {d.conductivity, "conductivity"}};
  for (const auto& q : quantities)
    if (!std::isfinite(q.value))
      RaiseError(std::string("BGE calculation error: the ") + q.name +
                 " is not a finite number (check the concentrations).");
}

namespace {

// The whole calculation; without `synthesize` it stops before the electropherogram, which it
// leaves empty, and returns 1 where the synthesis would have run.
int Calculate(TZWData& document, bool verbose, bool synthesize) {
  const auto finish = [&] {
    if (synthesize) return SimulateElectropherogram(document);
    document.electropherogram.points.clear();
    return 1;
  };
  const int32_t rows = ConstituentMatrixRows(document);
  SetElectroosmoticFlow(document);
  if (rows == 0) {
    SetPureWater(document);
    return finish();
  }

  TMatrix matrix = BuildConstituentMatrix(document);
  TCalcSettings& settings = CalcSettings();
  settings.Results().ReallocateSystemEigen(document.bge.Count());

  if (settings.MicellarMode()) {
    if (document.bge.Count() == 0) {
      PlainMessage(
          "Error: NO BGE COMPONENT!\nIn the Mic. Mode the first BGE component have to be a "
          "detergent.");
      return 0;
    }
    const TConstituentB& detergent = document.bge[0];
    if (detergent.nNeg >= 2 || detergent.nPos >= 2) {
      PlainMessage("Error: FIRST COMPONENT (DETERGENT) IS MULTIVALENT!");
      return 0;
    }
    if (!CalculateMicellar(matrix, document, verbose)) return 0;
    // Below the CMC that the micellar calculation has just stored there are no micelles: the
    // ordinary calculation replaces its results.
    if (!(document.bge[0].c >= settings.Micellar().cmc) &&
        !CalculateSystem(std::move(matrix), document, verbose))
      return 0;
  } else if (!CalculateSystem(std::move(matrix), document, verbose)) {
    return 0;
  }
  RequireFiniteState(document);
  return finish();
}

}  // namespace

int CalculateDocument(TZWData& document, bool verbose) { return Calculate(document, verbose, true); }

int CalculateDocumentResults(TZWData& document, bool verbose) {
  return Calculate(document, verbose, false);
}

void InstallDocumentCalculator() { SetDocumentCalculator(CalculateDocument); }
