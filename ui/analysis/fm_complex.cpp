/*
 * Defines a bare dialog: its constructor sets name and title.
 */
#include "ui/analysis/fm_complex.h"

TfmComplex* fmComplex = nullptr;

TfmComplex::TfmComplex(QWidget* parent) : QDialog(parent) {
  setObjectName("fmComplex");
  setWindowTitle("Complex");
}
