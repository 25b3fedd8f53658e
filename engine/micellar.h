#pragma once
// The micellar variant of the linear-theory calculation: the first BGE constituent is a
// univalent detergent that forms micelles above its critical micelle concentration (CMC); the
// micelles enter the conductivity and the system matrix.

#include "numerics/matrix.h"

class TZWData;

// Calculates `document` from its constituent matrix (see engine/constituent_matrix.h), stores
// the CMC it determined in the micellar parameters and writes the results into the document
// and into CalcSettings().Results(). Returns true; a failed equilibrium solve raises
// "BGE calculation error".
bool CalculateMicellar(TMatrix constituentMatrix, TZWData& document, bool verbose);
