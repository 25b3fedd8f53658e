#pragma once
// The add/edit constituent dialog: adds and edits BGE constituents, analytes and database entries.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

class TFormAddEdit : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAddEdit(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TFormAddEdit* FormAddEdit;
