#pragma once
// The complexation window.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

class TfmComplex : public QDialog {
  Q_OBJECT

 public:
  explicit TfmComplex(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TfmComplex* fmComplex;
