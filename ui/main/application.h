#pragma once
// The application object. Its notify() is the last line of the exception display: an
// exception thrown by an event handler that was not run through RunGuarded is shown there and
// the event counts as handled, so the program goes on.

#include <QApplication>

class TZWApplication : public QApplication {
  Q_OBJECT

 public:
  TZWApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
