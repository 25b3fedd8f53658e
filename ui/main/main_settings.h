#pragma once
// The calculation settings as the windows hold them (engine/settings.h): the main window's
// "Micellar Mode" box, its calculation results and micellar parameters. Settings of windows
// that have no controls yet (report, micellar-parameters, amplitudes and complexation windows)
// keep the windows' defaults here until those windows provide them.

#include "engine/settings.h"

class TFormMain;

class TMainCalcSettings : public TCalcSettings {
 public:
  explicit TMainCalcSettings(TFormMain& form) : form(form) {}

  bool MicellarMode() const override;
  TCalcResults& Results() override;
  const TMicellarParams& Micellar() const override;
  void SetCMC(double cmc) override;

  TReportSink& Report() override { return defaults.Report(); }
  bool AlwaysClear() const override { return defaults.AlwaysClear(); }
  TCMCChoice CMCChoice() const override { return defaults.CMCChoice(); }
  bool MicellarChargeInOnsFuoss() const override { return defaults.MicellarChargeInOnsFuoss(); }
  void SetLastOnsFuossIS(const std::string& caption) override {
    defaults.SetLastOnsFuossIS(caption);
  }
  void RefreshMicellar() override { defaults.RefreshMicellar(); }
  bool UseHvlR() const override { return defaults.UseHvlR(); }
  int Digits() const override { return defaults.Digits(); }
  int ComplexationMode() const override { return defaults.ComplexationMode(); }
  bool ComplexationISCorrection() const override { return defaults.ComplexationISCorrection(); }

  // The stand-in values of the windows that do not provide theirs yet.
  TDefaultCalcSettings defaults;

 private:
  TFormMain& form;
};
