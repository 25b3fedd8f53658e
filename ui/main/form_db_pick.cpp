/*
 * Constructs the dialog under its parent and names it.
 */
#include "ui/main/form_db_pick.h"

TFormDBPick* FormDBPick = nullptr;

TFormDBPick::TFormDBPick(QWidget* parent) : QDialog(parent) { setObjectName("FormDBPick"); }
