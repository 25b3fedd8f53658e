/*
 * Shows modal message boxes, sets the main window's caption and finds the decimal separator. Both
 * box methods take their parent from Parent() and block in exec() until answered. SetTitle does
 * nothing while no window is set; SetMainWindow makes up for that by reading ApplicationTitle().
 */
#include "ui/main/qt_services.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>

// The QPointer turns null when its widget is destroyed, and the active window then steps in. With
// neither, the box has no parent.
QWidget* TQtMessageService::Parent() const {
  if (owner) return owner;
  return QApplication::activeWindow();
}

void TQtMessageService::ShowBox(TBoxKind kind, const std::string& caption,
                                const std::string& text) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (kind) {
    case TBoxKind::Information:
      icon = QMessageBox::Information;
      break;
    case TBoxKind::Warning:
      icon = QMessageBox::Warning;
      break;
    case TBoxKind::Error:
      icon = QMessageBox::Critical;
      break;
    case TBoxKind::Plain:
      icon = QMessageBox::NoIcon;
      break;
  }
  // The fallback applies to each kind of box, not just the plain one.
  const std::string title =
      caption.empty() ? (ApplicationTitle().empty() ? "Zonewright" : ApplicationTitle()) : caption;
  QMessageBox box(icon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, Parent());
  box.exec();
}

bool TQtMessageService::Confirm(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, Parent());
  // Closing the box without a choice counts as No.
  return box.exec() == QMessageBox::Yes;
}

void TQtAppShell::SetMainWindow(QWidget* window) {
  mainWindow = window;
  if (mainWindow) mainWindow->setWindowTitle(QString::fromStdString(ApplicationTitle()));
}

void TQtAppShell::SetTitle(const std::string& title) {
  if (mainWindow) mainWindow->setWindowTitle(QString::fromStdString(title));
}

TNumberLocale SystemNumberLocale() { return NumberLocaleOf(QLocale::system()); }

TNumberLocale NumberLocaleOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  // One printable ASCII code unit passes, such as ','; U+066B, the Arabic decimal separator,
  // becomes '.'.
  const bool ascii = point.size() == 1 && point[0].unicode() > ' ' && point[0].unicode() < 127;
  return NumberLocaleFor(ascii ? point[0].toLatin1() : '.');
}
