/*
 * Shows the constituent database as a list of 17 columns and lets the user pick an entry or change
 * the list. Execute stores the mode, copies DBC into workingCopy and runs the dialog. Each editing
 * command changes workingCopy first, then rebuilds the rows with Refill and sets the selection,
 * which in turn enables or disables the actions. Row numbers therefore serve directly as indexes
 * into workingCopy, and the two must not get out of step. Buttons, double clicks and keys lead to
 * the same Action...Execute methods, and only ActionAcceptExecute changes DBC.
 */
#include "ui/main/database_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <vector>

#include "files/database_file.h"
#include "files/database_list.h"
#include "numerics/errors.h"
#include "numerics/work.h"
#include "ui/main/add_edit_window.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_dialogs.h"

TFormDBPick* FormDBPick = nullptr;

namespace {

// The charges of the number columns in display order, without 0. The list shows them twice, in
// columns 1 to 8 and again in 9 to 16.
constexpr int charges[8] = {-4, -3, -2, -1, 1, 2, 3, 4};

// The list view as TDBC::ShowInList fills it.
class TListViewItems : public TDatabaseListItems {
 public:
  explicit TListViewItems(QTreeWidget* list) : list(list) {}
  int Count() const override { return list->topLevelItemCount(); }
  void Reserve(int) override {}
  void Append() override {
    // Constructing the item with the list as parent also appends it as a top-level row. It starts
    // with 17 empty texts, which Set fills later.
    auto* item = new QTreeWidgetItem(list, QStringList(QVector<QString>(17)));
    for (int column = 1; column < 17; ++column)
      item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
  }
  // The row must exist already, since topLevelItem gives null for an index out of range. Sub-item
  // k goes to column k + 1, because column 0 holds the caption.
  void Set(int index, const TDatabaseListRow& row) override {
    QTreeWidgetItem* item = list->topLevelItem(index);
    item->setText(0, QString::fromStdString(row.caption));
    for (std::size_t k = 0; k < row.subItems.size(); ++k)
      item->setText(static_cast<int>(k) + 1, QString::fromStdString(row.subItems[k]));
  }
  // takeTopLevelItem hands ownership back to the caller, so the item has to be deleted here.
  void DeleteLast() override { delete list->takeTopLevelItem(Count() - 1); }

 private:
  QTreeWidget* list;
};

}  // namespace

TFormDBPick::TFormDBPick(QWidget* parent) : QDialog(parent) {
  setObjectName("FormDBPick");
  setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  setMinimumSize(200, 200);
  resize(640, 400);

  ListViewC = new QTreeWidget(this);
  ListViewC->setObjectName("ListViewC");
  ListViewC->setRootIsDecorated(false);
  ListViewC->setItemsExpandable(false);
  ListViewC->setUniformRowHeights(true);
  ListViewC->setAllColumnsShowFocus(true);
  ListViewC->setSelectionMode(QAbstractItemView::SingleSelection);
  ListViewC->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListViewC->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListViewC->header()->setSectionsClickable(true);
  ListViewC->header()->setSectionsMovable(false);
  ListViewC->header()->setStretchLastSection(false);
  {
    QStringList captions;
    for (const std::string& caption : DatabaseListColumns())
      captions << QString::fromStdString(caption);
    ListViewC->setHeaderLabels(captions);
    ListViewC->setColumnWidth(0, 150);
    for (int column = 1; column < 17; ++column) {
      ListViewC->setColumnWidth(column, 62);
      ListViewC->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  // The filter sees the list's keys before the list does, so Enter, '-' and '.' can act as
  // commands.
  ListViewC->installEventFilter(this);
  columns = TColumnFit(ListViewC, ListViewC->header());

  auto newAction = [this](const char* name, const QString& caption, const QString& hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // The hint holds two texts divided by '|': "Add|Adds constituent" gives the tool tip "Add" and
    // the status tip "Adds constituent".
    action->setToolTip(hint.section('|', 0, 0));
    action->setStatusTip(hint.section('|', 1));
    action->setIconText(caption);  // the tool buttons keep the dots of "Add..." and "Edit..."
    addAction(action);
    return action;
  };
  ActionAdd = newAction("ActionAdd", "Add...", "Add|Adds constituent");
  ActionRemove = newAction("ActionRemove", "Remove", "Remove|Removes the selected constituent");
  ActionEdit = newAction("ActionEdit", "Edit...", "Edit|Edits the selected constituent");
  ActionMoveUp = newAction("ActionMoveUp", "Move up", "Move up|Moves the selected constituent up");
  ActionMoveDown =
      newAction("ActionMoveDown", "Move down", "Move down|Moves the selected constituent down");
  ActionPick = newAction("ActionPick", "Pick", "Pick|Pick");
  ActionAccept = newAction("ActionAccept", "OK", "Accept|Accept");
  // Nothing is selected yet. From here on ListViewCSelectItem decides which actions are enabled.
  for (QAction* a : {ActionRemove, ActionEdit, ActionMoveUp, ActionMoveDown}) a->setEnabled(false);

  ToolBarC = new QToolBar(this);
  ToolBarC->setObjectName("ToolBarC");
  ToolBarC->setOrientation(Qt::Vertical);
  ToolBarC->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolBarC->addActions({ActionAdd, ActionRemove, ActionEdit});
  ToolBarC->addSeparator();
  ToolBarC->addActions({ActionMoveUp, ActionMoveDown});

  // The two default buttons stand for their actions and follow their enabled state.
  auto actionButton = [this](const char* name, QAction* action) {
    auto* button = new QPushButton(action->text(), this);
    button->setObjectName(name);
    // enabledChanged reports only later changes, so the starting state is copied by hand.
    button->setEnabled(action->isEnabled());
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
  };
  BitBtnOK = actionButton("BitBtnOK", ActionAccept);
  BitBtnPick = actionButton("BitBtnPick", ActionPick);
  BitBtnCancel = new QPushButton("Cancel", this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  // Push buttons in a dialog are auto-default, and Enter would press Cancel while it has the
  // focus. With this off, Enter goes to the default button.
  BitBtnCancel->setAutoDefault(false);

  auto* top = new QHBoxLayout;
  top->addWidget(ListViewC, 1);
  top->addWidget(ToolBarC);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOK);
  buttons->addWidget(BitBtnPick);
  buttons->addWidget(BitBtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  auto on = [this](QAction* action, void (TFormDBPick::*handler)()) {
    connect(action, &QAction::triggered, this, Guarded(this, handler));
  };
  on(ActionAdd, &TFormDBPick::ActionAddExecute);
  on(ActionRemove, &TFormDBPick::ActionRemoveExecute);
  on(ActionEdit, &TFormDBPick::ActionEditExecute);
  on(ActionMoveUp, &TFormDBPick::ActionMoveUpExecute);
  on(ActionMoveDown, &TFormDBPick::ActionMoveDownExecute);
  on(ActionPick, &TFormDBPick::ActionPickExecute);
  on(ActionAccept, &TFormDBPick::ActionAcceptExecute);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ListViewC, &QTreeWidget::itemSelectionChanged, this,
          Guarded([this] { ListViewCSelectItem(); }));
  connect(ListViewC, &QTreeWidget::itemDoubleClicked, this,
          Guarded([this] { ListViewCDblClick(); }));
  // Needs its own lambda because the handler takes the clicked column.
  connect(ListViewC->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { RunGuarded([&] { ListViewCColumnClick(column); }); });
}

TFormDBPick::~TFormDBPick() {
  if (FormDBPick == this) FormDBPick = nullptr;
}

// The mode must be stored before FormActivate, which chooses buttons, title and default button by
// it. The result is reset because the dialog object is reused and may still hold the previous
// run's Accepted.
int TFormDBPick::Execute(bool modifyMode) {
  modify = modifyMode;
  FormActivate();
  setResult(QDialog::Rejected);
  return MainDialogs().Execute(*this);
}

// Must follow every change of workingCopy, or the rows no longer match its indexes. The widths
// passed to Fit are lower limits, the same 150 and 62 that the constructor sets.
void TFormDBPick::Refill() {
  TListViewItems items(ListViewC);
  ShowInList(workingCopy, items);
  std::vector<int> widths(17, 62);
  widths[0] = 150;
  columns.Fit(widths);
}

// Asks for the selection and not the current item, because an item can be current without being
// selected. Single selection mode means the first entry is the only one.
int TFormDBPick::SelectedIndex() const {
  const QList<QTreeWidgetItem*> selected = ListViewC->selectedItems();
  return selected.isEmpty() ? -1 : ListViewC->indexOfTopLevelItem(selected.first());
}

void TFormDBPick::SelectRow(int row) {
  if (row < 0) {
    ListViewC->clearSelection();
    ListViewC->setCurrentItem(nullptr);
  } else {
    // Making an item current also selects it in single selection mode. CheckIndex raises for a row
    // past the end, before a null item could be used.
    ListViewC->setCurrentItem(
        ListViewC->topLevelItem(CheckIndex(row, ListViewC->topLevelItemCount())));
  }
  // A row deleted or reused under the selection does not always say so.
  ListViewCSelectItem();
}

void TFormDBPick::FormActivate() {
  BitBtnPick->setVisible(!modify);
  BitBtnOK->setVisible(modify);
  ToolBarC->setVisible(modify);
  (modify ? BitBtnOK : BitBtnPick)->setDefault(true);
  setWindowTitle(modify ? "Modify database" : "Pick from database");
  // Starts from DBC each time, so changes left in the copy by a cancelled run are dropped.
  workingCopy = DBC;
  Refill();
  // A selection that survived the refill is kept; otherwise the first row is selected, so that
  // Enter has something to act on. An empty list stays without a selection.
  if (SelectedIndex() < 0 && ListViewC->topLevelItemCount() > 0) SelectRow(0);
  ListViewCSelectItem();
  ListViewC->setFocus(Qt::OtherFocusReason);
}

void TFormDBPick::ListViewCSelectItem() {
  const bool selected = SelectedIndex() >= 0;
  if (!modify) {
    ActionPick->setEnabled(selected);
    return;
  }
  // Moving needs a second row to change places with.
  const bool two = ListViewC->topLevelItemCount() >= 2;
  ActionRemove->setEnabled(selected);
  ActionEdit->setEnabled(selected);
  ActionMoveUp->setEnabled(selected && two);
  ActionMoveDown->setEnabled(selected && two);
}

void TFormDBPick::ListViewCDblClick() {
  if (SelectedIndex() < 0) return;
  if (modify)
    ActionEditExecute();
  else
    ActionPickExecute();
}

// Enter counts as handled even when nothing is selected and the pick does nothing. In pick mode
// '-' and '.' return false and stay ordinary keys for the list.
bool TFormDBPick::ListViewCKeyPress(char key) {
  if (key == '\r') {
    if (modify)
      ActionAcceptExecute();
    else
      ActionPickExecute();
    return true;
  }
  if (!modify) return false;
  if (key == '-') {
    ActionAddExecute();
    return true;
  }
  if (key == '.') {
    if (SelectedIndex() >= 0) ActionRemoveExecute();
    return true;
  }
  return false;
}

bool TFormDBPick::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListViewC && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    char typed = 0;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
      typed = '\r';
    else if (key->text() == "-" || key->text() == ".")
      typed = key->text().at(0).toLatin1();
    // Stays false if the command raises, since RunGuarded deals with the exception and the
    // assignment never happens.
    bool handled = false;
    if (typed) RunGuarded([&] { handled = ListViewCKeyPress(typed); });
    // Enter never reaches the dialog's default button: it ran the command already.
    if (handled || typed == '\r') return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TFormDBPick::ListViewCColumnClick(int column) {
  if (column < 0 || column >= static_cast<int>(columnFlags.size()))
    RaiseError("Internal error: invalid ListView column index");
  bool& flag = columnFlags[static_cast<std::size_t>(column)];
  // Inverted before use, so the first click on a column sorts with true and the second with false.
  flag = !flag;
  // Column 0 sorts by name and the others by the value for one charge: column 3 uses charges[2] =
  // -2 with key 1, column 12 uses charges[3] = -1 with key 2.
  if (column == 0)
    workingCopy.Sort(flag, 0, 0);
  else if (column <= 8)
    workingCopy.Sort(flag, 1, charges[column - 1]);
  else
    workingCopy.Sort(flag, 2, charges[column - 9]);
  Refill();
}

void TFormDBPick::ActionPickExecute() {
  const int row = SelectedIndex();
  if (row < 0) return;
  // Stored before accept(), as the caller reads workingCopy[pickedIndex] once the dialog has
  // closed.
  pickedIndex = row;
  accept();
}

void TFormDBPick::ActionAcceptExecute() {
  // The file first: a database that could not be written never becomes DBC, so that memory
  // and disk agree.
  SaveDatabase(workingCopy);
  DBC = workingCopy;
  accept();
}

void TFormDBPick::ActionAddExecute() {
  // The new element is appended to a second copy, so cancelling the add dialog leaves workingCopy
  // without a blank entry. In add mode that dialog works on the last element, whatever index is
  // passed.
  TDBC temp = workingCopy;
  temp.Resize(temp.Count() + 1);
  if (FormAddEdit->ExecuteDatabase(&temp, false, 0) != QDialog::Accepted) return;
  if (ConfirmMessage("Sort database by name?\n\n('No' means the new constituent will be added at "
                     "the end of the list.)")) {
    // Records the order just used, so the next click on the name column inverts it to true.
    columnFlags[0] = false;
    temp.Sort(false, 0, 0);
  }
  workingCopy = temp;
  Refill();
  // After sorting, the new entry can be in any row, so no row is selected.
  SelectRow(-1);
}

void TFormDBPick::ActionEditExecute() {
  const int row = SelectedIndex();
  if (row < 0) return;
  // Edited in a second copy as well; workingCopy changes only after the edit dialog was accepted.
  TDBC temp = workingCopy;
  if (FormAddEdit->ExecuteDatabase(&temp, true, row) != QDialog::Accepted) return;
  workingCopy = temp;
  Refill();
  SelectRow(row);
}

void TFormDBPick::ActionRemoveExecute() {
  const int row = SelectedIndex();
  if (row < 0) return;
  workingCopy.items.erase(workingCopy.items.begin() + CheckIndex(row, workingCopy.Count()));
  Refill();
  // The entry after the removed one moves into its row and is selected. With 5 entries, removing
  // row 2 selects row 2 again, while removing row 4 leaves 4 entries and clears the selection.
  SelectRow(row < workingCopy.Count() ? row : -1);
}

void TFormDBPick::ActionMoveUpExecute() {
  const int row = SelectedIndex();
  if (row < 0) return;
  workingCopy.MoveUp(row);
  Refill();
  // The selection follows the moved entry, with the first row wrapping round to the end: of 5
  // rows, row 3 goes to 2 and row 0 to 4.
  SelectRow(row == 0 ? workingCopy.Count() - 1 : row - 1);
}

void TFormDBPick::ActionMoveDownExecute() {
  const int row = SelectedIndex();
  if (row < 0) return;
  workingCopy.MoveDown(row);
  Refill();
  // The reverse of moving up: of 5 rows, row 3 goes to 4 and row 4 wraps to 0.
  SelectRow(row == workingCopy.Count() - 1 ? 0 : row + 1);
}
