#pragma once
// The core's services (numerics/services.h) bound to Qt: message boxes as QMessageBox, the
// application title as the main window's caption, the number locale from QLocale::system().

#include <QLocale>
#include <QPointer>
#include <QWidget>

#include "numerics/services.h"

class TQtMessageService : public TMessageService {
 public:
  // Boxes are owned by the main window once it is set (the active window before that).
  void SetOwner(QWidget* owner) { this->owner = owner; }

  // Information, warning and error boxes with their icon; a plain box has no icon and, without
  // a caption of its own, the application title.
  void ShowBox(TBoxKind kind, const std::string& caption, const std::string& text) override;
  bool Confirm(const std::string& caption, const std::string& text) override;

 private:
  QWidget* Parent() const;
  QPointer<QWidget> owner;
};

class TQtAppShell : public TAppShell {
 public:
  void SetMainWindow(QWidget* window);
  // The main window's caption; the application object keeps "Zonewright" as its name.
  void SetTitle(const std::string& title) override;

 private:
  QPointer<QWidget> mainWindow;
};

// The regional format of QLocale::system(), NumberLocaleOf(QLocale::system()).
TNumberLocale SystemNumberLocale();
// The decimal separator of a Qt locale with the core's list separator for it
// (NumberLocaleFor); '.' for a decimal sign outside ASCII, which the core's byte texts cannot
// hold.
TNumberLocale NumberLocaleOf(const QLocale& locale);
