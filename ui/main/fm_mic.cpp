/*
 * Constructs the dialog with its object name and title.
 */
#include "ui/main/fm_mic.h"

TfmMic* fmMic = nullptr;

TfmMic::TfmMic(QWidget* parent) : QDialog(parent) {
  setObjectName("fmMic");
  setWindowTitle("fmMic");
}
