#pragma once
// Small builders of controls that the analysis windows lay out alike.

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>

// An edit named `name` in cell (row + 1, column) of `grid`, its caption above it in (row, column).
inline QLineEdit* LabelledEdit(QGridLayout* grid, int row, int column, const char* name,
                               const QString& caption, const QString& text = QString()) {
  auto* edit = new QLineEdit(text);
  edit->setObjectName(name);
  auto* label = new QLabel(caption);
  label->setBuddy(edit);
  grid->addWidget(label, row, column);
  grid->addWidget(edit, row + 1, column);
  return edit;
}
