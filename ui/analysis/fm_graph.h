#pragma once
// The parameter-scan window: scans of one or two BGE concentrations.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

class TfmGraph : public QDialog {
  Q_OBJECT

 public:
  explicit TfmGraph(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TfmGraph* fmGraph;
