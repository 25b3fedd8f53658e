#pragma once
// Shared helpers of the engine tests: installed settings, constituents from a list of forms, a
// table of real buffers and documents built from them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/constituent_matrix.h"
#include "engine/equilibrium.h"
#include "engine/settings.h"
#include "model/document.h"

// The windows' defaults, installed for the lifetime of the object.
class TTestSettings : public TDefaultCalcSettings {
 public:
  TTestSettings() { SetCalcSettings(this); }
  ~TTestSettings() override { SetCalcSettings(nullptr); }
  TTestSettings(const TTestSettings&) = delete;
  TTestSettings& operator=(const TTestSettings&) = delete;
};

struct TForm {
  int32_t z;
  double pKa;
  double u;  // 1e-9 m2/(V s)
};

// A constituent with the given charged forms (any order).
template <class T>
T MakeConstituent(const std::string& name, std::vector<TForm> forms) {
  std::sort(forms.begin(), forms.end(), [](const TForm& a, const TForm& b) { return a.z < b.z; });
  T k;
  k.SetName(name);
  int32_t nNeg = 0, nPos = 0;
  for (const TForm& f : forms) (f.z < 0 ? nNeg : nPos)++;
  k.SetNNeg(nNeg);
  k.SetNPos(nPos);
  for (const TForm& f : forms) {
    k.UOf(f.z) = f.u;
    k.PKaOf(f.z) = f.pKa;
  }
  return k;
}

inline TConstituentB Bge(const std::string& name, double c, std::vector<TForm> forms) {
  TConstituentB b = MakeConstituent<TConstituentB>(name, std::move(forms));
  b.c = c;
  return b;
}

inline TConstituentA Analyte(const std::string& name, std::vector<TForm> forms) {
  return MakeConstituent<TConstituentA>(name, std::move(forms));
}

// A document with the default run parameters and the given constituents.
inline TZWData MakeDocument(const std::vector<TConstituentB>& bge,
                            const std::vector<TConstituentA>& analytes, bool correction) {
  TZWData doc;
  doc.Reset();
  doc.isCorrection = correction;
  for (const TConstituentB& b : bge) doc.AddBGE(b);
  const auto nBGE = static_cast<int32_t>(bge.size());
  doc.SetCounts(nBGE, static_cast<int32_t>(analytes.size()));
  for (std::size_t i = 0; i < analytes.size(); ++i) {
    doc.analytes.items[i] = analytes[i];
    doc.analytes.items[i].SetBGECount(nBGE);
  }
  return doc;
}

// Constituents with literature pKa values and mobilities (1e-9 m2/(V s)).
namespace buffers {
inline std::vector<TForm> Acetate() { return {{-1, 4.756, 42.4}}; }
inline std::vector<TForm> Sodium() { return {{1, 14.0, 51.9}}; }
inline std::vector<TForm> Potassium() { return {{1, 14.0, 76.2}}; }
inline std::vector<TForm> Tris() { return {{1, 8.076, 29.5}}; }
inline std::vector<TForm> Chloride() { return {{-1, -2.0, 79.1}}; }
inline std::vector<TForm> Mes() { return {{-1, 6.095, 28.0}}; }
inline std::vector<TForm> Histidine() { return {{-1, 9.33, 28.0}, {1, 6.04, 28.8}, {2, 1.82, 47.0}}; }
inline std::vector<TForm> Borate() { return {{-1, 9.24, 36.0}}; }
inline std::vector<TForm> Phosphate() { return {{-3, 12.67, 71.5}, {-2, 7.21, 61.5}, {-1, 2.16, 35.1}}; }
inline std::vector<TForm> Citrate() { return {{-3, 6.40, 74.4}, {-2, 4.76, 54.7}, {-1, 3.13, 28.7}}; }
inline std::vector<TForm> Benzoate() { return {{-1, 4.204, 33.6}}; }
inline std::vector<TForm> Imidazole() { return {{1, 7.15, 52.0}}; }
inline std::vector<TForm> Glycine() { return {{-1, 9.78, 34.4}, {1, 2.35, 37.0}}; }
}  // namespace buffers

// Equilibrium tables of a document, read from its constituent matrix.
inline TEquilibriumTables TablesOf(const TZWData& doc, std::vector<int32_t>* zeroList = nullptr) {
  TEquilibriumTables tables;
  std::vector<int32_t> zeros;
  ReadConstituentMatrix(BuildConstituentMatrix(doc), tables, zeros);
  if (zeroList) *zeroList = zeros;
  return tables;
}
