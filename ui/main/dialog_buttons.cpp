/*
 * Builds the button row without parents: the caller must install the row in a dialog's layout,
 * which then adopts both buttons. The trailing stretch takes the spare width.
 */
#include "ui/main/dialog_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* OkCancelRow(QPushButton*& ok, QPushButton*& cancel, int spacing) {
  ok = new QPushButton("OK");
  ok->setObjectName("BitBtnOK");
  ok->setDefault(true);
  ok->setMinimumSize(69, 25);
  cancel = new QPushButton("Cancel");
  cancel->setObjectName("BitBtnCancel");
  cancel->setMinimumSize(69, 25);
  auto* row = new QHBoxLayout;
  if (spacing >= 0) row->setSpacing(spacing);
  row->addWidget(ok);
  row->addWidget(cancel);
  row->addStretch(1);
  return row;
}
