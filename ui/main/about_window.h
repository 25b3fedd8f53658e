#pragma once
// The About box: the program icon, "Zonewright 5.4" and an OK button. Created each time it is
// shown and destroyed after it closes.

#include <QDialog>
#include <QIcon>

class QLabel;
class QPushButton;

// The About box ("About Zonewright").
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* ProgramIcon = nullptr;
  QLabel* LabelZonewright = nullptr;
  QPushButton* OKButton = nullptr;
};

// The program icon: a small electropherogram, drawn rather than loaded so that the program
// needs no image files.
QIcon ZonewrightIcon();
