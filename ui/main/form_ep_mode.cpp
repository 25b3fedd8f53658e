/*
 * Constructs the dialog and gives it its object name.
 */
#include "ui/main/form_ep_mode.h"

TFormEPMode* FormEPMode = nullptr;

TFormEPMode::TFormEPMode(QWidget* parent) : QDialog(parent) { setObjectName("FormEPMode"); }
