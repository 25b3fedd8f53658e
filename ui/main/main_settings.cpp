/*
 * Answers the calculation's questions about its settings by reading the windows' controls at the
 * moment of the call, so a box ticked just now counts at once. Values of the main window come
 * straight from the form; those of the other windows come through their pointers, with the
 * defaults answering while a pointer is null. Nothing is cached here.
 */
#include "ui/main/main_settings.h"

#include <QCheckBox>
#include <QLabel>

#include "ui/analysis/amplitudes_window.h"
#include "ui/analysis/complexation_window.h"
#include "ui/main/main_window.h"
#include "ui/main/micellar_window.h"
#include "ui/main/report_window.h"

bool TMainCalcSettings::MicellarMode() const { return form.cbMic->isChecked(); }
TCalcResults& TMainCalcSettings::Results() { return form.results; }

// Chosen anew on each call, so a caller must not keep the reference beyond the life of the report
// window.
TReportSink& TMainCalcSettings::Report() {
  return fmMemo != nullptr ? fmMemo->Report() : defaults.Report();
}
bool TMainCalcSettings::AlwaysClear() const {
  return fmMemo != nullptr ? fmMemo->cbAlwaysClear->isChecked() : defaults.AlwaysClear();
}

const TMicellarParams& TMainCalcSettings::Micellar() const { return form.micellar; }
void TMainCalcSettings::SetCMC(double cmc) { form.micellar.cmc = cmc; }

TCMCChoice TMainCalcSettings::CMCChoice() const {
  return fmMic != nullptr ? fmMic->CMCChoice() : defaults.CMCChoice();
}
bool TMainCalcSettings::MicellarChargeInOnsFuoss() const {
  return fmMic != nullptr ? fmMic->cbMicIS->isChecked() : defaults.MicellarChargeInOnsFuoss();
}
// The caption goes either to the label or to the defaults; this method does not carry it from one
// to the other.
void TMainCalcSettings::SetLastOnsFuossIS(const std::string& caption) {
  if (fmMic != nullptr)
    fmMic->llIS->setText(QString::fromStdString(caption));
  else
    defaults.SetLastOnsFuossIS(caption);
}
void TMainCalcSettings::RefreshMicellar() {
  if (fmMic != nullptr)
    fmMic->ShowValues();
  else
    defaults.RefreshMicellar();
}

bool TMainCalcSettings::UseHvlR() const {
  return fmAmp != nullptr ? fmAmp->cbUseR->isChecked() : defaults.UseHvlR();
}
int TMainCalcSettings::Digits() const {
  return fmAmp != nullptr ? fmAmp->digits : defaults.Digits();
}

int TMainCalcSettings::ComplexationMode() const {
  return fmComplex != nullptr ? fmComplex->computation.computingMode : defaults.ComplexationMode();
}
bool TMainCalcSettings::ComplexationISCorrection() const {
  return fmComplex != nullptr ? fmComplex->cbISL->isChecked()
                              : defaults.ComplexationISCorrection();
}
