#pragma once
// The database dialog: picks a constituent from the database or modifies the database.
// Created with the other windows at start and destroyed at exit; its controls come with the
// window's own commands.

#include <QDialog>

class TFormDBPick : public QDialog {
  Q_OBJECT

 public:
  explicit TFormDBPick(QWidget* parent = nullptr);
};

// The window object of the program; null until created at start.
extern TFormDBPick* FormDBPick;
