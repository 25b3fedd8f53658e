/*
 * Defines a dialog that sets only its name and title.
 */
#include "ui/analysis/fm_amp.h"

TfmAmp* fmAmp = nullptr;

TfmAmp::TfmAmp(QWidget* parent) : QDialog(parent) {
  setObjectName("fmAmp");
  setWindowTitle("Amplitudes and Shapes");
}
