#pragma once
// The micellar-parameters window: edits the main window's TMicellarParams, chooses how the
// micellar calculation obtains the CMC (the user's value or CMC(IS) of SD12S or SD10S) and
// whether the micelle charge enters the ionic strength ("Assume Mic charge in OnsFuoss"), and
// shows the last ionic strength of the Onsager-Fuoss correction. The engine reads these
// controls through the settings interface (main_settings.h); the main window shows the window
// modally.
//
// Leaving an edit commits a text the user changed (the edit's exit handler), then every edit
// shows the stored values again. Every command is a public member named after its control and
// event.

#include <QDialog>

#include "engine/settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TFormMain;

// The micellar-parameters window.
class TfmMic : public QDialog {
  Q_OBJECT

 public:
  // `form` is the parent and holds the record; the constructor writes the defaults into it.
  explicit TfmMic(TFormMain* form);
  ~TfmMic() override;

  // The record into the edits: the CMC rounded to 5 significant digits, omega as an integer,
  // the other values in the general format with the regional separator.
  void ShowValues();
  void FormActivate();  // ShowValues, then the focus to Close
  // The exit handlers: a changed text that converts (and, for the CMC, is >= 0; for omega,
  // > 0) is stored, mobility and charges as magnitudes; then ShowValues. An unchanged text
  // stores nothing, so that the CMC shown rounded does not replace the stored one.
  void edUMExit();
  void edCMCExit();
  void edOMExit();
  void edCHExit();
  void edMicISExit();
  // Escape: the edit is left (committed), the focus goes to Close, ShowValues; Enter: the edit
  // is left, the focus goes to Close. True when the key was one of them.
  bool edKeyDown(QLineEdit* edit, int key);
  void bnCloseClick();

  // The radio choice as the engine reads it.
  TCMCChoice CMCChoice() const;

  // ---- controls ----
  QLineEdit* edUM = nullptr;
  QLineEdit* edCMC = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rbCMCNo = nullptr;
  QRadioButton* rbCMC12 = nullptr;
  QRadioButton* rbCMC10 = nullptr;
  QLineEdit* edOM = nullptr;
  QLineEdit* edCH = nullptr;
  QCheckBox* cbMicIS = nullptr;
  QLineEdit* edMicIS = nullptr;
  QLabel* llIS = nullptr;
  QPushButton* bnClose = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The exit handler of an edit.
  void Commit(QLineEdit* edit);

  TMicellarParams& params;
};

// The window object of the program; null until created at start.
extern TfmMic* fmMic;
