#pragma once
// The report window: the calculation's text report, shown without being modal.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QWidget>

class TfmMemo : public QWidget {
  Q_OBJECT

 public:
  explicit TfmMemo(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TfmMemo* fmMemo;
