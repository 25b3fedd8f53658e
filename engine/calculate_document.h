#pragma once
// The engine's entry for a whole document: the electroosmotic flow from the run parameters,
// the fixed results of pure water for a document without constituents, otherwise the
// constituent matrix handed to the linear-theory calculation (or, in micellar mode, to the
// micellar calculation), and finally the simulated electropherogram.

class TZWData;

// cm2/(V min) to 1e-9 m2/(V s): 1e5 / 60.
inline constexpr double kEOFMobilityFactor = 1666.6666666666667;

// Pure water: Kw = 1e-8 mM2 gives pH 7 and cH = cOH = 1e-4 mM.
inline constexpr double kPureWaterBufferCapacity = 0.0334;  // mM per pH unit

// Calculates `document` in place. Verbose runs write the full calculation results and the
// report. Returns 0 when micellar mode refused the document (after a plain message box) or a
// calculation variant reported failure, otherwise the result of SimulateElectropherogram (1).
// Exceptions of the variants and of the numerical library pass through unchanged; the state is
// checked by RequireFiniteState before the synthesis.
int CalculateDocument(TZWData& document, bool verbose);

// CalculateDocument without the electropherogram synthesis (97-99 % of its time), for the
// analysis windows' recalculated copies, whose trace nobody reads: every other result is the
// same; the copy's electropherogram is left empty, and the apex and eigenpeak times that the
// synthesis reads off it keep their values.
int CalculateDocumentResults(TZWData& document, bool verbose);

// A composition far outside the solver's range (a BGE of 1e30 mM) can end in a pH, ionic
// strength or conductivity that is infinite or undefined; that is a failed calculation, not a
// result to show or export. Raises "BGE calculation error: the <quantity> is not a finite
// number (check the concentrations)." for the first of the three that is not finite.
void RequireFiniteState(const TZWData& document);

// Installs CalculateDocument as the model's document calculator (model/calculator.h), which
// TZWData::Calculate runs.
void InstallDocumentCalculator();
