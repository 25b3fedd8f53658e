/*
 * Constructs the dialog, setting its object name and parent.
 */
#include "ui/main/form_add_edit.h"

TFormAddEdit* FormAddEdit = nullptr;

TFormAddEdit::TFormAddEdit(QWidget* parent) : QDialog(parent) { setObjectName("FormAddEdit"); }
