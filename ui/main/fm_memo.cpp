/*
 * Qt::Window keeps the memo a separate window even under a parent.
 */
#include "ui/main/fm_memo.h"

TfmMemo* fmMemo = nullptr;

TfmMemo::TfmMemo(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("fmMemo");
  setWindowTitle("Memo");
}
