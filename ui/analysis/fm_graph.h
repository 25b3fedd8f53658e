#pragma once
// The parameter-scan window: scans of one or two BGE concentrations.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

#include "engine/species_tables.h"

class TfmGraph : public QDialog {
  Q_OBJECT

 public:
  explicit TfmGraph(QWidget* parent = nullptr);

  // The composition evaluator's tables; the buffer-capacity window and the stability scan use
  // them through this window.
  TSpeciesTables tables;
};

// The window object of the program; null until created at start.
extern TfmGraph* fmGraph;
