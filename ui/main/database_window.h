#pragma once
// The database dialog: picks one constituent of the database (pick mode) or adds, edits,
// removes, moves and sorts its constituents (modify mode). It always works on its own copy of
// the global database DBC; only OK in modify mode writes the copy into the database file and,
// once written, makes it DBC. Created with the other windows at start and reused until exit.

#include <QDialog>
#include <array>
#include <cstdint>

#include "model/constituent_lists.h"
#include "ui/main/list_columns.h"

class QAction;
class QPushButton;
class QToolBar;
class QTreeWidget;

// The database dialog ("Pick from database", "Modify database").
class TFormDBPick : public QDialog {
  Q_OBJECT

 public:
  explicit TFormDBPick(QWidget* parent = nullptr);
  ~TFormDBPick() override;

  // Stores the mode, opens the dialog and returns QDialog::Accepted or Rejected. After OK in
  // pick mode the caller reads workingCopy[pickedIndex].
  int Execute(bool modify);

  // ---- events and commands ----
  // Fills the working copy from DBC and the list from the copy (run on opening).
  void FormActivate();
  void ListViewCDblClick();
  // Typed characters: '\r' (Enter) picks or runs OK; in modify mode '-' adds and '.' removes.
  // True when the character was a command.
  bool ListViewCKeyPress(char key);
  void ListViewCSelectItem();
  void ListViewCColumnClick(int column);
  void ActionPickExecute();
  // Writes the working copy into the database file; only then does it become DBC. A file that
  // cannot be written raises, and DBC, the file and the dialog stay as they were.
  void ActionAcceptExecute();
  void ActionAddExecute();
  void ActionRemoveExecute();
  void ActionEditExecute();
  void ActionMoveUpExecute();
  void ActionMoveDownExecute();

  // The index of the selected row, -1 without one.
  int SelectedIndex() const;

  // ---- dialog state ----
  bool modify = false;
  int32_t pickedIndex = 0;
  TDBC workingCopy;

  // ---- controls ----
  QTreeWidget* ListViewC = nullptr;
  QToolBar* ToolBarC = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnPick = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  // ActionListDBC
  QAction* ActionAdd = nullptr;
  QAction* ActionRemove = nullptr;
  QAction* ActionEdit = nullptr;
  QAction* ActionMoveUp = nullptr;
  QAction* ActionMoveDown = nullptr;
  QAction* ActionPick = nullptr;
  QAction* ActionAccept = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // TDBC::ShowInList on the working copy.
  void Refill();
  // Row i becomes selected and current; -1 clears the selection.
  void SelectRow(int row);

  // One per column, false at start, inverted by every click on the column.
  std::array<bool, 17> columnFlags{};
  // The list's widths: the texts' widths, at least 150 for the names and 62 for the numbers.
  TColumnFit columns;
};

// The window object of the program; null until created at start.
extern TFormDBPick* FormDBPick;
