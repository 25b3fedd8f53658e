#pragma once
// The micellar variant of the linear-theory calculation: the first BGE constituent is a
// univalent detergent that forms micelles above its critical micelle concentration (CMC); the
// micelles enter the conductivity and the system matrix.
//
// Detergent up to the CMC counts as ions of mobility ud (its charged form), the rest with the
// micellar share m = uM q / omega per molecule: its conductivity term is
// ud CMC + m (cd - CMC), and in the system matrix its flux and conductance entries become
// sign(zd) ((ud - m) CMC + m cd), sign(zd) m and m.

#include "engine/settings.h"
#include "numerics/matrix.h"

class TZWData;

// The CMC, mM, at ionic strength I (mM): the user's value, or the CMC(I) fits of sodium dodecyl
// sulphate (8.2 mM at 8.2 mM) and sodium decyl sulphate (33 mM at 33 mM).
double CriticalMicelleConcentration(TCMCChoice choice, double ionicStrength, double userValue);

// The refusal of a detergent with both a negative and a positive charge state, whose net
// charge zd = 0 leaves no micellar entries.
inline constexpr const char* kAmphotericDetergentMessage =
    "Error: FIRST COMPONENT (DETERGENT) HAS A NEGATIVE AND A POSITIVE CHARGE STATE!\nIn the Mic. "
    "Mode the detergent has to be an anion or a cation.";

// Calculates `document` from its constituent matrix (see engine/constituent_matrix.h), stores
// the CMC it determined in the micellar parameters (and refreshes the micellar window) and
// writes the results into the document and into CalcSettings().Results(). Not written:
// resistivity, buffer capacity, the Delta, diffusion and eigenvector matrices, the slopes, cH
// and cOH. Returns true; false, after a plain message box and with nothing written, for a
// detergent with a negative and a positive charge state. A failed equilibrium solve raises
// "BGE calculation error".
bool CalculateMicellar(TMatrix constituentMatrix, TZWData& document, bool verbose);
