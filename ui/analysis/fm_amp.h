#pragma once
// The amplitudes and shapes window of the zones.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

class TfmAmp : public QDialog {
  Q_OBJECT

 public:
  explicit TfmAmp(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TfmAmp* fmAmp;
