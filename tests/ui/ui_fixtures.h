#pragma once
// The main window's test bench: a fresh TFormMain per test on the offscreen platform, message
// boxes recorded (support/recorders.h), the window's own dialogs scripted, a small constituent
// database in a temporary folder, and documents built in code.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/database_file.h"
#include "files/document_file.h"
#include "model/constituent_lists.h"
#include "model/document.h"
#include "model/model_fixtures.h"
#include "numerics/global.h"
#include "support/recorders.h"
#include "ui/main/main_dialogs.h"
#include "ui/main/main_window.h"
#include "ui/main/run_parameter_editor.h"

// Answers the window's questions from queues and records what was asked; an empty queue
// answers Cancel (and an empty path).
class TScriptedDialogs : public TMainDialogs {
 public:
  TScriptedDialogs() { SetMainDialogs(this); }
  ~TScriptedDialogs() override { SetMainDialogs(nullptr); }
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

  TSaveAnswer AskSaveChanges(QWidget*, const QString& text) override {
    questions.push_back(text.toStdString());
    if (saveAnswers.empty()) return TSaveAnswer::Cancel;
    const TSaveAnswer answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
  }
  QString OpenFileName(QWidget*, const TFileDialogRequest& request) override {
    return Next(request, openPaths);
  }
  QString SaveFileName(QWidget*, const TFileDialogRequest& request) override {
    return Next(request, savePaths);
  }
  int Execute(QDialog& dialog) override {
    executed.push_back(dialog.objectName().toStdString());
    if (onExecute) onExecute(dialog);
    return executeResult;
  }
  bool OpenWithShell(const QString& path) override {
    opened.push_back(path.toStdString());
    return shellOpens;
  }

  std::deque<TSaveAnswer> saveAnswers;
  std::deque<QString> openPaths;
  std::deque<QString> savePaths;
  std::vector<std::string> questions;
  std::vector<TFileDialogRequest> fileDialogs;
  std::vector<std::string> executed;
  std::vector<std::string> opened;
  std::function<void(QDialog&)> onExecute;
  int executeResult = QDialog::Accepted;
  bool shellOpens = true;  // false: the desktop has no program for the file

 private:
  QString Next(const TFileDialogRequest& request, std::deque<QString>& paths) {
    fileDialogs.push_back(request);
    if (paths.empty()) return {};
    const QString path = paths.front();
    paths.pop_front();
    return path;
  }
};

inline TConstituentB BgeConstituent(const std::string& name, int nNeg, int nPos,
                                    std::vector<double> u, std::vector<double> pKa, double c) {
  TConstituentB b = Make<TConstituentB>(name, nNeg, nPos, std::move(u), std::move(pKa));
  b.c = c;
  return b;
}

// A sodium acetate buffer (20 mM acetic acid, 10 mM sodium, pH about 4.8) with potassium and
// lithium as analytes; the default run parameters (80 cm, 70 cm, +20000 V, no EOF).
inline TZWData AcetateDocument() {
  TZWData d;
  d.Reset();
  d.AddBGE(BgeConstituent("Acetic acid", 1, 0, {42.4}, {4.756}, 20));
  d.AddBGE(BgeConstituent("Sodium", 0, 1, {51.9}, {16}, 10));
  d.SetCounts(2, 2);
  d.analytes[0] = Make<TConstituentA>("Potassium", 0, 1, {76.2}, {16});
  d.analytes[1] = Make<TConstituentA>("Lithium", 0, 1, {40.1}, {16});
  for (TConstituentA& a : d.analytes.items) a.SetBGECount(2);
  return d;
}

// The database of the tests: the constituents of AcetateDocument with the same values.
inline TDBC TestDatabase() {
  TDBC db;
  for (const TConstituentB& b : AcetateDocument().bge.items) db.items.push_back(b);
  for (const TConstituentA& a : AcetateDocument().analytes.items) db.items.push_back(a);
  return db;
}

class TMainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZWGlobal = TZWGlobal();
    ZWData = TZWData();
    DBC = TDBC();
    ASSERT_TRUE(folder.isValid());
    SaveDatabase(TestDatabase(), Path("Zonewright.dbc"));
    SetDatabasePath(Path("Zonewright.dbc"));
    form = std::make_unique<TFormMain>();
    FormMain = form.get();
    form->resize(1100, 760);
  }
  void TearDown() override {
    form.reset();
    SetDatabasePath("");
    ZWGlobal = TZWGlobal();
  }

  std::string Path(const std::string& name) const {
    return folder.filePath(QString::fromStdString(name)).toStdString();
  }
  QString QPath(const std::string& name) const { return QString::fromStdString(Path(name)); }
  // Writes the document as a file of the temporary folder.
  QString SaveAs(const TZWData& d, const std::string& name) const {
    SaveDocument(d, Path(name));
    return QPath(name);
  }
  // Starts the window as the program does, then forgets the boxes of the start.
  void StartBlank() {
    form->FormCreate({});
    messages.boxes.clear();
  }
  // Shows `d` as the current document, uncalculated, named `name` and not modified.
  void Load(const TZWData& d, const std::string& name = "doc.zwd") {
    StartBlank();
    form->ActionOpenAccept(SaveAs(d, name));
    messages.boxes.clear();
  }

  // Shows the window as the active one, as shortcuts and focus changes need.
  void ShowActive() {
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }

  TRunParameterEditor* RP() const { return form->ValueListEditorRP; }
  // Enters a run-parameter row as a click does and replaces its text by typing (no commit
  // yet).
  void Type(int row, const QString& text) {
    RP()->MoveTo(row);
    QLineEdit* field = RP()->TextField(row);
    field->selectAll();
    if (text.isEmpty())
      QTest::keyClick(field, Qt::Key_Backspace);
    else
      QTest::keyClicks(field, text);
  }
  void PressEnter(int row) { QTest::keyClick(RP()->TextField(row), Qt::Key_Return); }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const TRecordedBox& box : messages.boxes) texts.push_back(box.text);
    return texts;
  }

  TRecordingMessages messages;
  TRecordingShell shell;
  TScriptedDialogs dialogs;
  QTemporaryDir folder;
  std::unique_ptr<TFormMain> form;
};
