#pragma once
// The export/print-mode dialog: which part of the document Export and Print write.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

class TFormEPMode : public QDialog {
  Q_OBJECT

 public:
  explicit TFormEPMode(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TFormEPMode* FormEPMode;
