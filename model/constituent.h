#pragma once
// Constituents of an electrolyte: the common data (name, charge states, mobilities, pKa), the
// BGE constituent with its concentration and form concentrations, and the analyte with its
// sample amount class and the results of the calculation.
//
// Charge index. The neutral form has no entry in u and pKa. Position p (from 0) holds charge
// p - nNeg for p < nNeg and p - nNeg + 1 otherwise: -nNeg .. -1, then +1 .. +nPos. The form
// concentrations of a BGE constituent include the neutral form: position p holds charge
// p - nNeg, so the neutral form sits at position nNeg.
//
// Units: mobilities 1e-9 m2/(V s) (magnitudes, positive for every charge), concentrations mM,
// times min, conductivity signal and EMD 1e-3 S m2/mol.

#include <cstdint>
#include <string>
#include <vector>

class TConstituent {
 public:
  TConstituent() = default;
  virtual ~TConstituent() = default;
  TConstituent(const TConstituent&) = default;
  TConstituent& operator=(const TConstituent&) = default;
  TConstituent(TConstituent&&) = default;
  TConstituent& operator=(TConstituent&&) = default;

  std::string name = "NONE";  // stored trimmed by SetName
  int32_t nNeg = 0;           // number of negative charge states, valid 0..4
  int32_t nPos = 0;           // number of positive charge states, valid 0..4, not both 0
  std::vector<double> u;      // nNeg + nPos ionic mobilities
  std::vector<double> pKa;    // nNeg + nPos pKa values, same positions as u

  // name := text without leading and trailing blanks and control characters.
  void SetName(const std::string& text);

  // Change the number of negative (positive) charge states in one step; every entry that stays
  // keeps its charge, new entries are 0.0. A negative n raises the CheckIndex error and
  // changes nothing; counts above 4 are accepted here and reported by Validate.
  virtual void SetNNeg(int32_t n);
  virtual void SetNPos(int32_t n);

  // Every problem found, each message ending in "\n"; empty means valid. The base class has no
  // results and ignores checkResults; checkDatabase compares with the namesake in DBC.
  virtual std::string Validate(bool checkResults, bool checkDatabase) const;

  // nNeg + nPos, the length of u and pKa.
  int32_t FormCount() const { return nNeg + nPos; }
  // The charge held at position p of u and pKa.
  int32_t ChargeAt(int32_t p) const { return p < nNeg ? p - nNeg : p - nNeg + 1; }
  // -z <= nNeg and z <= nPos; true for z = 0 (the neutral form every constituent has).
  bool HasCharge(int32_t z) const;
  // The position of charge z in u and pKa: nNeg + z for z < 0, nNeg + z - 1 for z > 0;
  // -1 for z = 0 or a charge the constituent lacks.
  int32_t PositionOf(int32_t z) const;
  // Checked access to the mobility and pKa of charge z (z != 0).
  double& UOf(int32_t z);
  double UOf(int32_t z) const;
  double& PKaOf(int32_t z);
  double PKaOf(int32_t z) const;
};

class TConstituentB : public TConstituent {
 public:
  double c = 0;                    // analytical concentration, mM; input
  double uEff = 0;                 // effective mobility; result
  std::vector<double> cForm{0.0};  // nNeg + nPos + 1 form concentrations, mM; result

  // Keep cForm aligned (entries keep their charge), then as TConstituent.
  void SetNNeg(int32_t n) override;
  void SetNPos(int32_t n) override;
  // The base text, then the concentration; with checkResults the form concentrations, each
  // not negative and summing to c within 1e-10 mM.
  std::string Validate(bool checkResults, bool checkDatabase) const override;

  // Checked access to the concentration of the form of charge z (z = 0: the neutral form).
  double& CFormOf(int32_t z);
  double CFormOf(int32_t z) const;
};

class TConstituentA : public TConstituent {
 public:
  TConstituentA() = default;
  // An analyte with nBGE UV entries 0.0; a negative nBGE raises the CheckIndex error.
  explicit TConstituentA(int32_t nBGE);

  std::string amount = "L";  // sample amount class "S", "M", "L" or "XL"; input
  double uEff = 0;           // effective mobility; result
  double tMax = 0;           // migration time of the peak apex, min; result
  double condSignal = 0;     // conductivity signal; result
  double emd = 0;            // electromigration dispersion; result
  std::vector<double> uv;    // indirect UV signal relative to BGE constituent k; result

  // uv := n entries, cut at the end or extended with 0.0; a negative n raises.
  void SetBGECount(int32_t n);
  // amount := text trimmed and upper-cased.
  void SetAmount(const std::string& text);
  // The base text, then the amount class (compared exactly, case-sensitive).
  std::string Validate(bool checkResults, bool checkDatabase) const override;
};

// A charge as validation messages write it, always signed: "-2", "+0", "+1".
std::string SignedCharge(int32_t z);
