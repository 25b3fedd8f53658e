#pragma once
// The export/print-mode dialog: which part of the document Export and Print write (Data,
// Electropherogram or All). Created with the other windows at start and destroyed at exit; its
// radio group keeps the selection, so every use offers the previous choice, whichever of the
// two commands made it.

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The export/print-mode dialog.
class TFormEPMode : public QDialog {
  Q_OBJECT

 public:
  // Modal results of Execute.
  enum : int { mrOk = 1, mrCancel = 2 };

  explicit TFormEPMode(QWidget* parent = nullptr);
  ~TFormEPMode() override;

  // Captions the form "Zonewright" and the radio group "Print" or "Export", runs the dialog
  // modally (through MainDialogs(), so tests script it) and returns mrOk or mrCancel; closing
  // the dialog any other way counts as Cancel.
  int Execute(bool print);

  // The selected item (0 Data, 1 Electropherogram, 2 All) into `mode`, then closes with mrOk.
  // With no item selected it raises "Internal error: incorrect EPMode parameter", leaving
  // `mode` and the dialog as they are.
  void BitBtnOKClick();

  // The radio group's selected index, -1 for none; setting -1 clears the selection.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // The part chosen at the last OK: 0 Data, 1 Electropherogram, 2 All. Read by the caller
  // after Execute returned mrOk.
  uint8_t mode = 0;

  QGroupBox* RadioGroupEPMode = nullptr;
  QRadioButton* RadioButtonData = nullptr;
  QRadioButton* RadioButtonElectropherogram = nullptr;
  QRadioButton* RadioButtonAll = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 private:
  QButtonGroup* items = nullptr;
};

// The dialog object of the program; null until created at start.
extern TFormEPMode* FormEPMode;
