#pragma once
// The questions and modal windows that the main window's commands open themselves: the
// Yes/No/Cancel save question, the file dialogs, modal dialogs and the shell's opening of a
// document. The program uses Qt's (TQtMainDialogs); GUI tests install a scripted stand-in so
// that nothing modal ever waits for a user.

#include <QString>

class QDialog;
class QFileDialog;
class QWidget;

enum class TSaveAnswer { Yes, No, Cancel };

struct TFileDialogRequest {
  QString title;
  QString defaultSuffix;  // appended when the chosen name has none
  QString filter;         // Qt filter list, entries separated by ";;"
  QString directory = {};  // the folder the dialog starts in; empty: the working folder
  QString fileName = {};   // the name the dialog starts with; empty: none
};

class TMainDialogs {
 public:
  virtual ~TMainDialogs() = default;
  // A confirmation box with Yes, No and Cancel; closing the box answers Cancel.
  virtual TSaveAnswer AskSaveChanges(QWidget* parent, const QString& text) = 0;
  // The chosen path, empty when the dialog was cancelled. The save dialog asks before
  // overwriting a file.
  virtual QString OpenFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
  virtual QString SaveFileName(QWidget* parent, const TFileDialogRequest& request) = 0;
  // Runs the dialog modally; its result (QDialog::Accepted, Rejected or a done() code).
  virtual int Execute(QDialog& dialog) = 0;
  // Opens an existing file with the desktop's application for it; false when the desktop has
  // no program to hand it to.
  virtual bool OpenWithShell(const QString& path) = 0;
};

class TQtMainDialogs : public TMainDialogs {
 public:
  TSaveAnswer AskSaveChanges(QWidget* parent, const QString& text) override;
  QString OpenFileName(QWidget* parent, const TFileDialogRequest& request) override;
  QString SaveFileName(QWidget* parent, const TFileDialogRequest& request) override;
  int Execute(QDialog& dialog) override;
  bool OpenWithShell(const QString& path) override;
};

// The installed dialogs; with none installed, Qt's. The installer keeps the object alive.
TMainDialogs& MainDialogs();
void SetMainDialogs(TMainDialogs* dialogs);  // nullptr: back to Qt's

// Sets Qt's own file dialog up for the request (the save dialog asks before overwriting).
// Once the dialog is shown, its detail columns are widened to what their titles and typical
// entries (a name, a size, a type, a date in the user's format) need, and the dialog with
// them, never narrowed below what it restored from the user's last use.
void PrepareFileDialog(QFileDialog& dialog, const TFileDialogRequest& request, bool save);
