/*
 * Evaluates many compositions of one document on tables that are sized once. BuildSpeciesTables
 * lays out the BGE constituents and then the analytes from index 1; each EvaluateComposition
 * checks that the document still fits, refreshes the values, solves the equilibrium, forms the
 * species and takes the eigenvalues of the system matrix. Results go to the document and to the
 * results block that CalcSettings gives at the time of the call, so the same block must be in
 * force for the build and for the evaluations.
 */
#include "analysis/species_tables.h"

#include <cmath>
#include <span>

#include "engine/calculate_document.h"
#include "engine/settings.h"
#include "model/document.h"
#include "numerics/errors.h"

namespace {

// Charged forms of a constituent, in the order of the charge index: (charge, pKa, mobility).
template <class F>
void ForEachForm(const TConstituent& k, F&& f) {
  for (int32_t p = 0; p < k.FormCount(); ++p)
    f(k.ChargeAt(p), k.pKa[static_cast<std::size_t>(p)], k.u[static_cast<std::size_t>(p)]);
}

// K on the mM scale, as the constituent matrix gives it to the full calculation.
double ConstantOf(double pKa) { return std::pow(10.0, 3 - pKa); }

}  // namespace

void TSpeciesTables::BuildSpeciesTables(const TZWData& document) {
  // Names and analyte numbers are appended below, so a rebuild has to start from empty lists.
  Free();
  nBGE = document.bge.Count();
  CalcSettings().Results().ReallocateSystemEigen(nBGE);

  std::vector<const TConstituent*> constituents;
  for (const TConstituentB& b : document.bge.items) constituents.push_back(&b);
  for (const TConstituentA& a : document.analytes.items) constituents.push_back(&a);
  const auto N = static_cast<int32_t>(constituents.size());
  // The leading 0 fills the unused entry, so constituent i finds its charges at index i.
  std::vector<int32_t> zMin{0}, zMax{0};
  for (const TConstituent* k : constituents) {
    zMin.push_back(-k->nNeg);
    zMax.push_back(k->nPos);
  }
  Resize(N, zMin, zMax);  // cumulative constants, form concentrations and polynomials zero

  pKmM.resize(static_cast<std::size_t>(N) + 1);
  refreshedPKa.resize(static_cast<std::size_t>(N) + 1);
  for (int32_t i = 1; i <= N; ++i) {
    const TConstituent& k = *constituents[static_cast<std::size_t>(i) - 1];
    names.push_back(k.name);
    if (i <= nBGE)
      conc[i] = document.bge[i - 1].c;
    else
      zeroIndex.push_back(i);
    pKmM[i].Reset(chargeMin[i], chargeMax[i]);
    refreshedPKa[i].Reset(chargeMin[i], chargeMax[i]);
    ForEachForm(k, [&](int32_t z, double pKa, double u) {
      // Both forms express the constant in mM: pKa 4.75 gives 1.75 here and K = 10^-1.75, about
      // 0.0178 mM.
      pKmM[i][z] = pKa - 3;
      refreshedPKa[i][z] = pKa;
      K[i][z] = ConstantOf(pKa);
      mobility[i][z] = u;
    });
    // The uncharged form takes the mobility of charge -1 when the constituent has negative forms,
    // otherwise that of charge +1.
    mobility[i][0] = chargeMin[i] != 0 ? mobility[i][-1] : mobility[i][1];
  }
  polyCount = N;
  // Pairs with refreshedPKa, so the first Refresh recomputes K only for a pKa that has changed
  // since the build.
  refreshedK = K;

  ReserveWork();
  model.Reserve(*this);
  if (N > 0) {
    eigenWork.SetSize(N, N);
    wr = TVector(N);
    wi = TVector(N);
  }
}

// The fresh object has polyCount -1, which makes CheckConstituents refuse any evaluation until the
// next build.
void TSpeciesTables::Free() { *this = TSpeciesTables(); }

void TSpeciesTables::CheckConstituents(const TZWData& document) const {
  if (polyCount < 0)
    RaiseError("Internal error: EvaluateComposition: the species tables have not been built");
  // The counts come first because the loops below index the document by the tables' sizes. Values
  // such as pKa, mobility and concentration are not compared, since they may change between
  // evaluations.
  bool same = document.bge.Count() == nBGE &&
              document.bge.Count() + document.analytes.Count() == count;
  const auto compare = [&](const TConstituent& k, int32_t i) {
    same = same && k.name == names[static_cast<std::size_t>(i) - 1] &&
           -k.nNeg == chargeMin[i] && k.nPos == chargeMax[i];
  };
  for (int32_t i = 1; same && i <= nBGE; ++i) compare(document.bge[i - 1], i);
  for (int32_t i = nBGE + 1; same && i <= count; ++i) compare(document.analytes[i - nBGE - 1], i);
  if (!same)
    RaiseError(
        "Internal error: EvaluateComposition: the document's constituents (number, order or "
        "charge states) differ from those the species tables were built for");
}

void TSpeciesTables::Refresh(const TZWData& document) {
  int32_t q = 0;
  const auto refresh = [&](const TConstituent& k, double c) {
    ++q;
    conc[q] = c;
    ForEachForm(k, [&](int32_t z, double pKa, double u) {
      double& lastPKa = refreshedPKa[q][z];
      double& lastK = refreshedK[q][z];
      if (!(pKa == lastPKa)) {
        lastPKa = pKa;
        lastK = ConstantOf(pKa);
      }
      // Written even when the pKa is unchanged, because the ionic-strength correction leaves K
      // corrected and the next solve would correct it a second time.
      K[q][z] = lastK;
      mobility[q][z] = u;
    });
  };
  // The counter q runs on from one list into the next, so this order must match that of the build.
  // Analytes enter at zero concentration.
  for (const TConstituentB& b : document.bge.items) refresh(b, b.c);
  for (const TConstituentA& a : document.analytes.items) refresh(a, 0.0);
}

int TSpeciesTables::EvaluateComposition(TZWData& document, bool keepTables) {
  CheckConstituents(document);
  TCalcSettings& settings = CalcSettings();
  if (settings.MicellarMode()) return CalculateDocument(document, false);

  if (!keepTables) Refresh(document);
  TCalcResults& results = settings.Results();
  results.reportEquilibrium = false;
  // Leaves before anything is written to the document, which therefore keeps its earlier pH and
  // ionic strength.
  if (EquilibriumIS(*this, document.isCorrection, state, solveUnchanged) != 0) return 0;
  document.pH = state.pH;
  document.ionicStrength = state.IS;

  // The species and M are formed by the same code as in the full calculation, so that both
  // give the same conductivity and eigenvalues to the last bit.
  FormSpecies(*this, state, model);
  document.conductivity = kFaraday * model.kappa * 1e-9;  // S/m
  // Without constituents the work matrix was never sized, so there are no eigenvalues to take.
  if (count == 0) return 1;
  FormSystemMatrix(*this, state, model);
  // A copy, so that the iteration does not destroy the M of the model passed on below.
  eigenWork = model.M;
  eigenWork.EigenvaluesInPlace(wr, wi, true);
  // Skips the unused entry 0; without analytes the span is empty.
  const std::span<const int32_t> analytes(zeroIndex.data() + 1, zeroIndex.size() - 1);
  WriteSystemEigenvalues(wr, wi, model, analytes, document, results);
  return 1;
}
