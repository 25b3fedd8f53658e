#include "ui/main/main_settings.h"

#include <QCheckBox>

#include "ui/main/form_main.h"

bool TMainCalcSettings::MicellarMode() const { return form.cbMic->isChecked(); }
TCalcResults& TMainCalcSettings::Results() { return form.results; }
const TMicellarParams& TMainCalcSettings::Micellar() const { return form.micellar; }
void TMainCalcSettings::SetCMC(double cmc) { form.micellar.cmc = cmc; }
