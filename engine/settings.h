#pragma once
// What the calculation engine reads from and writes to the windows, behind one interface of the
// core: the main window's micellar mode and results, the report window's text and its
// "Always Clear" box, the micellar-parameters window, the amplitudes window's "Use HVL-R" and
// digits, and the complexation window's mode and its box cbISL. The GUI installs an
// implementation bound to its controls; until then, and in tests, TDefaultCalcSettings holds
// the windows' defaults.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/calc_results.h"

// The micellar model's parameters (held by the main window, edited in the micellar window).
struct TMicellarParams {
  double uM = 42.0;              // micelle mobility magnitude, 1e-9 m2/(V s)
  double cmc = 1.7;              // critical micelle concentration, mM
  int32_t omega = 64;            // detergent molecules per micelle
  double micelleCharge = 64.0;   // |effective charge| of a micelle
  double onsFuossCharge = 64.0;  // micelle charge in the ionic-strength and Onsager-Fuoss terms
};

// How the micellar calculation obtains the CMC: the user's value (rbCMCNo), or CMC(IS) of
// SD12S (rbCMC12) or SD10S (rbCMC10).
enum class TCMCChoice : uint8_t { userValue = 0, sd12s = 1, sd10s = 2 };

// The report window's text: lines appended at the end.
class TReportSink {
 public:
  virtual ~TReportSink() = default;
  virtual void Append(const std::string& line) = 0;
  virtual void Clear() = 0;
  virtual bool HasLines() const = 0;
};

// A report sink that keeps its lines in memory.
class TReportLines : public TReportSink {
 public:
  void Append(const std::string& line) override { lines.push_back(line); }
  void Clear() override { lines.clear(); }
  bool HasLines() const override { return !lines.empty(); }
  // The lines joined by "\n".
  std::string Text() const;

  std::vector<std::string> lines;
};

class TCalcSettings {
 public:
  virtual ~TCalcSettings() = default;

  // Main window: the "Micellar Mode" box, and the calculation results it owns.
  virtual bool MicellarMode() const = 0;
  virtual TCalcResults& Results() = 0;

  // Report window: its text, and "Always Clear" (every equilibrium solve clears the text).
  virtual TReportSink& Report() = 0;
  virtual bool AlwaysClear() const = 0;

  // Micellar-parameters window: the parameters, the CMC choice, "Assume Mic charge in
  // OnsFuoss"; the engine stores the CMC it determined, writes the caption of the label llIS
  // and asks the window to show the parameters again.
  virtual const TMicellarParams& Micellar() const = 0;
  virtual TCMCChoice CMCChoice() const = 0;
  virtual bool MicellarChargeInOnsFuoss() const = 0;
  virtual void SetCMC(double cmc) = 0;
  virtual void SetLastOnsFuossIS(const std::string& caption) = 0;
  virtual void RefreshMicellar() = 0;

  // Amplitudes window: "Use HVL-R" and the significant digits of the Delta text.
  virtual bool UseHvlR() const = 0;
  virtual int Digits() const = 0;

  // Complexation window: its mode while it computes (0 when it does not, else 1..3) and its
  // box "IS Correction for Analyte Mobility" (cbISL).
  virtual int ComplexationMode() const = 0;
  virtual bool ComplexationISCorrection() const = 0;
};

// The windows' defaults as plain members; tests set them directly.
class TDefaultCalcSettings : public TCalcSettings {
 public:
  bool MicellarMode() const override { return micellarMode; }
  TCalcResults& Results() override { return results; }
  TReportSink& Report() override { return report; }
  bool AlwaysClear() const override { return alwaysClear; }
  const TMicellarParams& Micellar() const override { return micellar; }
  TCMCChoice CMCChoice() const override { return cmcChoice; }
  bool MicellarChargeInOnsFuoss() const override { return micellarChargeInOnsFuoss; }
  void SetCMC(double cmc) override { micellar.cmc = cmc; }
  void SetLastOnsFuossIS(const std::string& caption) override { lastOnsFuossIS = caption; }
  void RefreshMicellar() override { ++micellarRefreshes; }
  bool UseHvlR() const override { return useHvlR; }
  int Digits() const override { return digits; }
  int ComplexationMode() const override { return complexationMode; }
  bool ComplexationISCorrection() const override { return complexationISCorrection; }

  bool micellarMode = false;
  TCalcResults results;
  TReportLines report;
  bool alwaysClear = true;
  TMicellarParams micellar;
  TCMCChoice cmcChoice = TCMCChoice::userValue;
  bool micellarChargeInOnsFuoss = false;
  std::string lastOnsFuossIS = "Last OnsFuoss IS:";
  int micellarRefreshes = 0;
  bool useHvlR = true;
  int digits = 5;
  int complexationMode = 0;
  bool complexationISCorrection = false;
};

// The installed settings; with none installed, a built-in TDefaultCalcSettings. The installer
// keeps the object alive while it is installed.
TCalcSettings& CalcSettings();
void SetCalcSettings(TCalcSettings* settings);  // nullptr: back to the built-in defaults
