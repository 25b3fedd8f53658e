#pragma once
// The buffer-capacity optimisation window.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

class TfmBC : public QDialog {
  Q_OBJECT

 public:
  explicit TfmBC(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TfmBC* fmBC;
