/*
 * Routes the program's modal dialogs through one replaceable TMainDialogs object, by default the
 * Qt implementation defined here. Callers reach it through MainDialogs, and SetMainDialogs swaps
 * it. The open and save requests both go through RunFileDialog, which prepares a QFileDialog, runs
 * it and hands back one path or an empty string. The column fitting is queued during preparation
 * and runs once the dialog's event loop has started.
 */
#include "ui/main/main_dialogs.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

namespace {

TQtMainDialogs qtDialogs;
// Not owned: an object installed here must outlive its use or be replaced first. SetMainDialogs
// turns null into the default, so this pointer is never null.
TMainDialogs* installed = &qtDialogs;

// The detail view's columns (name, size, type, date modified) as wide as their titles and
// the widest of some typical entries; the dialog grows by what the view then lacks.
void FitFileDialogColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>("treeView");
  if (view == nullptr) return;  // a desktop's own dialog
  QHeaderView* header = view->header();
  const QFontMetrics cells(view->font());
  const QFontMetrics titles(header->font());
  // The space around a cell's text: the style's focus margin plus one pixel on both sides, and one
  // average character to spare.
  const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) +
                          1) +
                     cells.averageCharWidth();
  const auto widest = [&](const QStringList& texts) {
    int width = 0;
    for (const QString& text : texts) width = std::max(width, cells.horizontalAdvance(text));
    return width + margin;
  };
  const QMimeDatabase types;
  const QLocale locale = QLocale::system();
  // In the order of the view's first four columns; the loop below uses the section number as the
  // index. The name column also needs room for its icon.
  const int needed[4] = {
      view->iconSize().width() + widest({QString(28, QChar('n'))}),
      widest({locale.formattedDataSize(999'900'000), locale.formattedDataSize(1023)}),
      widest({types.mimeTypeForName("text/csv").comment(),
              types.mimeTypeForName("application/octet-stream").comment(),
              types.mimeTypeForName("inode/directory").comment()}),
      widest({locale.toString(QDateTime(QDate(2027, 12, 28), QTime(23, 59, 59)),
                              QLocale::ShortFormat)}),
  };
  int total = 0;
  for (int section = 0; section < header->count(); ++section) {
    const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
    // Columns grow but do not shrink. With a current width of 100, a title needing 80 and typical
    // entries needing 140, the column becomes 140; with entries needing 90 it stays at 100.
    int width = std::max(header->sectionSize(section),
                         titles.horizontalAdvance(title) + 2 * margin);
    if (section < 4) width = std::max(width, needed[section]);
    header->resizeSection(section, width);
    // A hidden column is resized too but takes no room in the dialog.
    if (!header->isSectionHidden(section)) total += width;
  }
  // Room for a vertical scroll bar, so that a long folder needs no horizontal one.
  const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  // Columns totalling 600, a scroll bar of 16 and a viewport of 500 make the dialog 116 wider. A
  // result of zero or less leaves its size alone.
  const int lacking = total + scrollBar - view->viewport()->width();
  if (lacking > 0) dialog.resize(dialog.width() + lacking, dialog.height());
}

QString RunFileDialog(QWidget* parent, const TFileDialogRequest& request, bool save) {
  QFileDialog dialog(parent);
  PrepareFileDialog(dialog, request, save);
  // An empty string means that no file was chosen; callers test for that instead of a separate
  // flag.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace

// The queued fitting captures `dialog` by reference. The dialog is also the timer's context
// object, so the call is dropped if the dialog is destroyed first.
void PrepareFileDialog(QFileDialog& dialog, const TFileDialogRequest& request, bool save) {
  dialog.setWindowTitle(request.title);
  if (!request.directory.isEmpty()) dialog.setDirectory(request.directory);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving accepts a name that does not exist yet; opening requires an existing file.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(request.defaultSuffix);
  dialog.setNameFilter(request.filter);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  // After the dialog is shown, when its view has its opening size.
  QTimer::singleShot(0, &dialog, [&dialog] { FitFileDialogColumns(dialog); });
}

TSaveAnswer TQtMainDialogs::AskSaveChanges(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Question, "Confirm", text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  // Escape and closing the box count as Cancel, so dismissing the question is not taken for a No.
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
  return RunFileDialog(parent, request, false);
}

QString TQtMainDialogs::SaveFileName(QWidget* parent, const TFileDialogRequest& request) {
  return RunFileDialog(parent, request, true);
}

int TQtMainDialogs::Execute(QDialog& dialog) { return dialog.exec(); }

bool TQtMainDialogs::OpenWithShell(const QString& path) {
  // False when no launcher (xdg-open and the like) was found; Qt only says so on stderr.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

TMainDialogs& MainDialogs() { return *installed; }
// Null brings the Qt dialogs back, for instance after a test has installed its own.
void SetMainDialogs(TMainDialogs* dialogs) { installed = dialogs ? dialogs : &qtDialogs; }
