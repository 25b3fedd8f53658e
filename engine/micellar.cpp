/*
 * Solves the equilibrium of a system whose first constituent is a micelle-forming detergent and
 * derives its conductivity, eigenmobilities and analyte results. The solve gives the ionic
 * strength, which gives the CMC, which splits the detergent into free ions and micellar share.
 * These replace the detergent's entries in the linear model before the system matrix is formed,
 * and its eigenvectors then feed the result writers.
 */
#include "engine/micellar.h"

#include <cmath>
#include <vector>

#include "engine/constituent_matrix.h"
#include "engine/equilibrium.h"
#include "engine/linear_theory.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/work.h"

double CriticalMicelleConcentration(TCMCChoice choice, double I, double userValue) {
  switch (choice) {
    case TCMCChoice::sd10s:
      // The factor is 1 at I = 33, so the fit returns 33 there; a lower ionic strength raises the
      // CMC. The other fit gives 8.2 at I = 8.2 and about 25 at I = 0.
      return 33.0 * std::pow((0.03923 * 33.0 + 1) / (0.03923 * I + 1), 0.88077);
    case TCMCChoice::sd12s:
      return 8.2 * std::pow((0.40312 * 8.2 + 1) / (0.40312 * I + 1), 0.76477);
    default:
      return userValue;
  }
}

bool CalculateMicellar(TMatrix constituentMatrix, TZWData& document, bool verbose) {
  TCalcSettings& settings = CalcSettings();
  TCalcResults& results = settings.Results();

  TEquilibriumTables tables;
  std::vector<int32_t> zeroList;
  ReadConstituentMatrix(constituentMatrix, tables, zeroList);
  const int32_t N = tables.count;
  if (N - static_cast<int32_t>(zeroList.size()) < 1)
    RaiseError("Internal error: CalculateMicellar: no detergent");
  const int32_t nNeg = -tables.chargeMin[1], nPos = tables.chargeMax[1];
  // Tested before the sum below, which would be 2 here and raise an internal error instead of the
  // message.
  if (nNeg == 1 && nPos == 1) {
    PlainMessage(kAmphotericDetergentMessage);
    return false;
  }
  if (nNeg + nPos != 1) RaiseError("Internal error: CalculateMicellar: multivalent detergent");
  // A detergent with charges -1 to 0 has nNeg = 1 and nPos = 0, so zd = -1.
  const int32_t zd = nPos - nNeg;  // +1 or -1, also the sign of the detergent's charge

  const TMicellarParams mic = settings.Micellar();
  const double m = mic.uM * mic.micelleCharge / mic.omega;  // micellar share per molecule

  // The equilibrium; its micellar ionic strength uses the CMC of the previous calculation.
  results.reportEquilibrium = verbose;
  TEquilibriumState eq;
  if (EquilibriumIS(tables, document.isCorrection, eq, solveUnchanged) != 0)
    RaiseError("BGE calculation error");

  const int32_t nBGE = document.bge.Count();
  for (int32_t t = 1; t <= nBGE; ++t) {
    TConstituentB& b = document.bge[t - 1];
    double charged = 0;
    for (int32_t z = tables.chargeMin[t]; z <= tables.chargeMax[t]; ++z) {
      if (z == 0) continue;
      b.CFormOf(z) = tables.formConc[t][z];
      charged += tables.formConc[t][z];
    }
    // The neutral form is what the charged forms leave of the total; rounding can push the
    // difference just below zero, hence the clamp.
    const double neutral = tables.conc[t] - charged;
    b.CFormOf(0) = neutral > 0 ? neutral : 0.0;
  }
  document.ionicStrength = eq.IS;
  document.pH = eq.pH;

  TLinearModel model;
  FormSpecies(tables, eq, model);

  const double cmc = CriticalMicelleConcentration(settings.CMCChoice(), eq.IS, mic.cmc);
  // Stored for the next equilibrium solve; mic is a copy and keeps the earlier value.
  settings.SetCMC(cmc);
  settings.RefreshMicellar();

  // The detergent's one charged form is species 1.
  const double cd = tables.conc[1];
  const double ud = tables.mobility[1][zd];
  TSpecies& detergent = model.species[1];
  // Equals ud cmc + m (cd - cmc) plus the H+ and OH- terms. The loop therefore starts after the
  // detergent's species and stops at S, before H+ and OH-.
  double S = (ud - m) * cmc + eq.uH * eq.cH + eq.uOH * eq.cOH + m * cd;
  for (int32_t s = model.last[1] + 1; s <= model.S; ++s)
    S += model.species[s].lambda * model.species[s].c;
  document.conductivity = kFaraday * S * 1e-9;  // S/m

  // These four entries must be replaced after FormSpecies, which fills them, and before
  // FormSystemMatrix, which reads them.
  model.kappa = S;
  detergent.lambda = m;
  detergent.b = zd * m;
  model.g[1] = zd * ((ud - m) * cmc + m * cd);
  FormSystemMatrix(tables, eq, model);

  TVector wr(N), wi(N);
  TMatrix E(N);
  model.M.MatrixES(wr, wi, E, 0, true);
  const TMatrix Einv = E.Inverse();
  if (verbose) StoreSystemMatrix(model.M, results);
  if (verbose) StoreZoneProjectors(E, Einv, wr, results);
  WriteConstituentResults(tables, model, zeroList, wr, E, Einv, verbose, document, results);
  WriteSystemEigenvalues(wr, wi, model, zeroList, document, results);
  return true;
}
