/*
 * Defines a dialog with a name, a title and nothing else.
 */
#include "ui/analysis/fm_bc.h"

TfmBC* fmBC = nullptr;

TfmBC::TfmBC(QWidget* parent) : QDialog(parent) {
  setObjectName("fmBC");
  setWindowTitle("Optimize BC");
}
