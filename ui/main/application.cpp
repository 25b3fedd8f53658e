/*
 * Passes each event to Qt inside RunGuarded; a throw skips the assignment, so notify() returns the
 * initial true.
 */
#include "ui/main/application.h"

#include "ui/main/exception_display.h"

TZWApplication::TZWApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TZWApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = true;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}
