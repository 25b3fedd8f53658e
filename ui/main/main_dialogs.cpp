/*
 * Runs the main window's modal questions through Qt and keeps the one pointer by which callers
 * reach them. MainDialogs hands out whatever SetMainDialogs installed last, and a null argument
 * selects the static Qt object again, so the pointer is not null. The installed object is not
 * owned and must stay alive while it is installed.
 */
#include "ui/main/main_dialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

TQtMainDialogs qtDialogs;
TMainDialogs* installed = &qtDialogs;

QString RunFileDialog(QWidget* parent, const TFileDialogRequest& request,
                      QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, request.title, request.directory);
  dialog.setAcceptMode(mode);
  // Saving has to accept a name that does not exist yet; opening requires an existing file.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.setNameFilter(request.filter);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

TSaveAnswer TQtMainDialogs::AskSaveChanges(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, "Confirm", text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  // Makes Escape and closing the box count as Cancel, which the default branch then returns.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return TSaveAnswer::Yes;
    case QMessageBox::No:
      return TSaveAnswer::No;
    default:
      return TSaveAnswer::Cancel;
  }
}

QString TQtMainDialogs::OpenFileName(QWidget* parent, const TFileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString TQtMainDialogs::SaveFileName(QWidget* parent, const TFileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
}

int TQtMainDialogs::Execute(QDialog& dialog) { return dialog.exec(); }

bool TQtMainDialogs::OpenWithShell(const QString& path) {
  // False when no launcher (xdg-open and the like) was found; Qt only says so on stderr.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

TMainDialogs& MainDialogs() { return *installed; }
void SetMainDialogs(TMainDialogs* dialogs) { installed = dialogs ? dialogs : &qtDialogs; }
