#pragma once
// The calculation settings as the windows hold them (engine/settings.h): the main window's
// "Micellar Mode" box, its calculation results and micellar parameters; the report window's
// text and "Always Clear" (fmMemo); the micellar-parameters window's CMC choice, "Assume Mic
// charge in OnsFuoss" and its label llIS (fmMic); the amplitudes window's "Use HVL-R" and digits
// (fmAmp); the complexation window's computing mode and cbISL (fmComplex). A window that does
// not exist yet (before it is created at start, or in a test without it) answers with the
// windows' defaults kept here.

#include "engine/settings.h"

class TFormMain;

class TMainCalcSettings : public TCalcSettings {
 public:
  explicit TMainCalcSettings(TFormMain& form) : form(form) {}

  bool MicellarMode() const override;
  TCalcResults& Results() override;

  TReportSink& Report() override;
  bool AlwaysClear() const override;

  const TMicellarParams& Micellar() const override;
  TCMCChoice CMCChoice() const override;
  bool MicellarChargeInOnsFuoss() const override;
  void SetCMC(double cmc) override;
  void SetLastOnsFuossIS(const std::string& caption) override;
  void RefreshMicellar() override;

  // The amplitudes window's "Use HVL-R" box and digits (fmAmp).
  bool UseHvlR() const override;
  int Digits() const override;
  // The complexation window's computing mode and its box cbISL (fmComplex).
  int ComplexationMode() const override;
  bool ComplexationISCorrection() const override;

  // The stand-in values of the windows that do not provide theirs.
  TDefaultCalcSettings defaults;

 private:
  TFormMain& form;
};
