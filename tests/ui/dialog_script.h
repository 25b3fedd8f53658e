#pragma once
// The list commands' test bench: the main window of ui_fixtures.h with the add/edit and
// database dialogs, whose modal runs play scripts instead of waiting for a user. Each run of a
// dialog takes the next script queued under its object name (none queued: Cancel) and returns
// the result the script left in the dialog, as a modal run would.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/main/add_edit_window.h"
#include "ui/main/database_window.h"
#include "ui_fixtures.h"

class TDialogScriptTest : public TMainWindowTest {
 protected:
  using TScript = std::function<void()>;

  void SetUp() override {
    TMainWindowTest::SetUp();
    addEdit = std::make_unique<TFormAddEdit>(form.get());
    FormAddEdit = addEdit.get();
    dbPick = std::make_unique<TFormDBPick>(form.get());
    FormDBPick = dbPick.get();
    dialogs.onExecute = [this](QDialog& dialog) {
      std::deque<TScript>& queue = scripts[dialog.objectName().toStdString()];
      if (queue.empty()) {
        dialog.reject();
      } else {
        const TScript script = queue.front();
        queue.pop_front();
        script();
      }
      dialogs.executeResult = dialog.result();
    };
  }
  void TearDown() override {
    dbPick.reset();
    addEdit.reset();
    TMainWindowTest::TearDown();
  }

  // Queues a script for the next run of the add/edit or database dialog.
  void OnAddEdit(TScript script) { scripts["FormAddEdit"].push_back(std::move(script)); }
  void OnDBPick(TScript script) { scripts["FormDBPick"].push_back(std::move(script)); }
  bool ScriptsLeft() const {
    for (const auto& [name, queue] : scripts)
      if (!queue.empty()) return true;
    return false;
  }

  TAddEditGrid* Grid() const { return addEdit->ValueListEditorAddEdit; }
  std::vector<std::string> GridValues() const {
    std::vector<std::string> values;
    for (int row = 0; row < TAddEditGrid::rows; ++row)
      values.push_back(Grid()->Value(row).toStdString());
    return values;
  }
  // Writes texts into the grid's rows, as typing them would.
  void Fill(const std::map<int, QString>& rows) const {
    for (const auto& [row, text] : rows) {
      QLineEdit* field = Grid()->TextField(row);
      field->setText(text);
      emit field->textEdited(text);
    }
  }
  static int MobilityRow(int z) { return z < 0 ? z + 6 : z + 5; }
  static int PKaRow(int z) { return z < 0 ? z + 14 : z + 13; }

  // The row of the database dialog's list that shows `name`.
  int DBRow(const std::string& name) const {
    for (int i = 0; i < dbPick->ListViewC->topLevelItemCount(); ++i)
      if (dbPick->ListViewC->topLevelItem(i)->text(0).toStdString() == name) return i;
    return -1;
  }
  std::vector<std::string> DBNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < dbPick->ListViewC->topLevelItemCount(); ++i)
      names.push_back(dbPick->ListViewC->topLevelItem(i)->text(0).toStdString());
    return names;
  }
  // Picks the constituent `name` in the database dialog.
  void PickFromDatabase(const std::string& name) {
    OnDBPick([this, name] {
      dbPick->ListViewC->setCurrentItem(dbPick->ListViewC->topLevelItem(DBRow(name)));
      dbPick->ActionPick->trigger();
    });
  }

  std::unique_ptr<TFormAddEdit> addEdit;
  std::unique_ptr<TFormDBPick> dbPick;
  std::map<std::string, std::deque<TScript>> scripts;
};
