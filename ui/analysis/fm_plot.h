#pragma once
// The colour-map window of two-dimensional scans.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QWidget>

class TfmPlot : public QWidget {
  Q_OBJECT

 public:
  explicit TfmPlot(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TfmPlot* fmPlot;
