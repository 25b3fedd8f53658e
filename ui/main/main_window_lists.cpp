// The constituent lists of the main window: add, edit, remove, move and sort, their keys and
// enabled states, and the buttons and menu entries that open the other windows.

#include <QAction>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QTreeWidget>
#include <functional>

#include "model/document.h"
#include "model/names.h"
#include "numerics/errors.h"
#include "numerics/global.h"
#include "ui/analysis/amplitudes_window.h"
#include "ui/analysis/buffer_capacity_window.h"
#include "ui/analysis/complexation_window.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/main/add_edit_window.h"
#include "ui/main/database_window.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_dialogs.h"
#include "ui/main/main_window.h"

namespace {

constexpr int listCharges[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
// The analytes' UV columns are inserted and deleted here, one per BGE constituent.
constexpr int firstUVColumn = 6;

// Names compared as the user's locale orders text, without regard to case; upper-cased by
// Unicode's own mapping, which (unlike a locale's) keeps "I" and "i" namesakes everywhere.
class TLocaleNameCollation : public TTextCollation {
 public:
  TLocaleNameCollation() : collator(QLocale::system()) {
    collator.setCaseSensitivity(Qt::CaseInsensitive);
  }
  std::string UpperCase(const std::string& text) const override {
    return QString::fromStdString(text).toUpper().toStdString();
  }
  int CompareIgnoringCase(const std::string& a, const std::string& b) const override {
    return collator.compare(QString::fromStdString(a), QString::fromStdString(b));
  }

 private:
  QCollator collator;
};

// Insert and Delete pressed in a list.
class TListKeyFilter : public QObject {
 public:
  TListKeyFilter(QObject* parent, std::function<void(int)> keyDown)
      : QObject(parent), keyDown(std::move(keyDown)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Insert || key == Qt::Key_Delete) {
        RunGuarded([&] { keyDown(key); });
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int)> keyDown;
};

int SelectedRow(const QTreeWidget* list) {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

// Row `row` becomes selected and current; -1 clears the selection.
void SelectRow(QTreeWidget* list, int row) {
  if (row < 0) {
    list->clearSelection();
    list->setCurrentItem(nullptr);
  } else {
    list->setCurrentItem(list->topLevelItem(CheckIndex(row, list->topLevelItemCount())));
  }
}

// Swaps element `row` with its upper (lower) neighbour, the first and the last with each
// other; the element's new row.
template <class L>
int MoveRow(L& items, int row, bool up) {
  const int last = items.Count() - 1;
  if (up) {
    items.MoveUp(row);
    return row == 0 ? last : row - 1;
  }
  items.MoveDown(row);
  return row == last ? 0 : row + 1;
}

// Runs the add/edit dialog on a complete copy of the document, so that Cancel leaves the
// document untouched; OK makes the copy the document.
bool EditCopy(const std::function<int(TZWData&)>& runDialog) {
  TZWData copy = ZWData;
  if (runDialog(copy) != QDialog::Accepted) return false;
  ZWData = copy;
  return true;
}

void EnableListActions(const QTreeWidget* list, QAction* remove, QAction* edit, QAction* up,
                       QAction* down) {
  const bool selected = SelectedRow(list) >= 0;
  const bool two = list->topLevelItemCount() >= 2;
  remove->setEnabled(selected);
  edit->setEnabled(selected);
  up->setEnabled(selected && two);
  down->setEnabled(selected && two);
}

}  // namespace

void TFormMain::ConnectConstituentLists() {
  static const TLocaleNameCollation collation;
  SetTextCollation(&collation);

  struct TListEvents {
    QTreeWidget* list;
    void (TFormMain::*selectItem)();
    void (TFormMain::*keyDown)(int);
    void (TFormMain::*dblClick)();
    void (TFormMain::*columnClick)(int);
  };
  for (const TListEvents& e :
       {TListEvents{ListViewB, &TFormMain::ListViewBSelectItem, &TFormMain::ListViewBKeyDown,
                    &TFormMain::ListViewBDblClick, &TFormMain::ListViewBColumnClick},
        TListEvents{ListViewA, &TFormMain::ListViewASelectItem, &TFormMain::ListViewAKeyDown,
                    &TFormMain::ListViewADblClick, &TFormMain::ListViewAColumnClick}}) {
    connect(e.list, &QTreeWidget::itemSelectionChanged, this,
            Guarded([this, f = e.selectItem] { (this->*f)(); }));
    connect(e.list, &QTreeWidget::itemDoubleClicked, this,
            Guarded([this, f = e.dblClick] { (this->*f)(); }));
    connect(e.list->header(), &QHeaderView::sectionClicked, this,
            [this, f = e.columnClick](int column) { RunGuarded([&] { (this->*f)(column); }); });
    e.list->installEventFilter(
        new TListKeyFilter(e.list, [this, f = e.keyDown](int key) { (this->*f)(key); }));
  }
  // The repaint changes the analytes' column count with the BGE list.
  for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
    connect(ListViewA->model(), signal, this, [this] { FitAnalyteSortFlags(); });
}

void TFormMain::FitAnalyteSortFlags() {
  // Both counts are 22 + the number of UV columns. A BGE constituent is added at the end of its
  // list, so its UV column (and flag) comes last among the UV columns; Remove takes out the
  // removed one's flag itself, other changes (a loaded document) drop the last ones.
  const auto count = static_cast<std::ptrdiff_t>(ListViewA->columnCount());
  const auto size = static_cast<std::ptrdiff_t>(sortFlagsA.size());
  if (count < 22 || size < 22) return;
  const auto uvEnd = sortFlagsA.begin() + (size - 16);
  if (size < count)
    sortFlagsA.insert(uvEnd, static_cast<std::size_t>(count - size), false);
  else if (size > count)
    sortFlagsA.erase(uvEnd - (size - count), uvEnd);
}

// ---- selection, keys and mouse ----

void TFormMain::ListViewBSelectItem() {
  EnableListActions(ListViewB, ActionRemoveB, ActionEditB, ActionMoveUpB, ActionMoveDownB);
}

void TFormMain::ListViewASelectItem() {
  EnableListActions(ListViewA, ActionRemoveA, ActionEditA, ActionMoveUpA, ActionMoveDownA);
}

void TFormMain::ListViewBKeyDown(int key) {
  if (key == Qt::Key_Insert) ActionAddBExecute();
  if (key == Qt::Key_Delete && SelectedRow(ListViewB) >= 0) ActionRemoveBExecute();
}

void TFormMain::ListViewAKeyDown(int key) {
  if (key == Qt::Key_Insert) ActionAddAExecute();
  if (key == Qt::Key_Delete && SelectedRow(ListViewA) >= 0) ActionRemoveAExecute();
}

void TFormMain::ListViewBDblClick() {
  if (SelectedRow(ListViewB) >= 0) ActionEditBExecute();
}

void TFormMain::ListViewADblClick() {
  if (SelectedRow(ListViewA) >= 0) ActionEditAExecute();
}

// ---- the commands ----

void TFormMain::ListChanged(QTreeWidget* list, int row) {
  ShowDocument(!ZWGlobal.ManualCalculation);
  ZWGlobal.Modified = true;
  SelectRow(list, row);
  // Rows that the repaint reused or deleted do not always report the selection's change.
  if (list == ListViewB)
    ListViewBSelectItem();
  else
    ListViewASelectItem();
}

void TFormMain::ActionAddBExecute() {
  const bool accepted = EditCopy([](TZWData& copy) {
    copy.SetCounts(copy.bge.Count() + 1, copy.analytes.Count());
    return FormAddEdit->ExecuteBGE(&copy.bge, false, 0);
  });
  if (accepted) ListChanged(ListViewB, -1);
}

void TFormMain::ActionAddAExecute() {
  const bool accepted = EditCopy([](TZWData& copy) {
    copy.SetCounts(copy.bge.Count(), copy.analytes.Count() + 1);
    return FormAddEdit->ExecuteAnalyte(&copy.analytes, false, 0);
  });
  if (accepted) ListChanged(ListViewA, -1);
}

void TFormMain::ActionEditBExecute() {
  const int row = SelectedRow(ListViewB);
  if (row < 0) return;
  if (EditCopy([row](TZWData& copy) { return FormAddEdit->ExecuteBGE(&copy.bge, true, row); }))
    ListChanged(ListViewB, row);
}

void TFormMain::ActionEditAExecute() {
  const int row = SelectedRow(ListViewA);
  if (row < 0) return;
  if (EditCopy(
          [row](TZWData& copy) { return FormAddEdit->ExecuteAnalyte(&copy.analytes, true, row); }))
    ListChanged(ListViewA, row);
}

void TFormMain::ActionRemoveBExecute() {
  const int row = SelectedRow(ListViewB);
  if (row < 0) return;
  ZWData.RemoveBGE(row);
  // The removed constituent's UV column goes, and its sort flag with it.
  const auto uvFlag = static_cast<std::size_t>(firstUVColumn + row);
  if (uvFlag + 16 < sortFlagsA.size())
    sortFlagsA.erase(sortFlagsA.begin() + static_cast<std::ptrdiff_t>(uvFlag));
  ListChanged(ListViewB, row < ZWData.bge.Count() ? row : -1);
}

void TFormMain::ActionRemoveAExecute() {
  const int row = SelectedRow(ListViewA);
  if (row < 0) return;
  ZWData.RemoveAnalyte(row);
  ListChanged(ListViewA, row < ZWData.analytes.Count() ? row : -1);
}

void TFormMain::ActionMoveUpBExecute() {
  if (const int row = SelectedRow(ListViewB); row >= 0)
    ListChanged(ListViewB, MoveRow(ZWData.bge, row, true));
}

void TFormMain::ActionMoveDownBExecute() {
  if (const int row = SelectedRow(ListViewB); row >= 0)
    ListChanged(ListViewB, MoveRow(ZWData.bge, row, false));
}

void TFormMain::ActionMoveUpAExecute() {
  if (const int row = SelectedRow(ListViewA); row >= 0)
    ListChanged(ListViewA, MoveRow(ZWData.analytes, row, true));
}

void TFormMain::ActionMoveDownAExecute() {
  if (const int row = SelectedRow(ListViewA); row >= 0)
    ListChanged(ListViewA, MoveRow(ZWData.analytes, row, false));
}

// ---- sorting by a column ----

void TFormMain::ListSorted() {
  // Shown results are recalculated for the new order rather than dropped.
  ShowDocument(!ZWGlobal.ManualCalculation || ZWGlobal.ResultsValid);
  ZWGlobal.Modified = true;
}

void TFormMain::ListViewBColumnClick(int column) {
  if (column < 0 || column >= static_cast<int>(sortFlagsB.size()))
    RaiseError("Internal error: invalid ListView column index");
  bool& flag = sortFlagsB[static_cast<std::size_t>(column)];
  flag = !flag;
  int key = 0;
  int charge = 0;
  if (column == 0) {
    key = 0;
  } else if (column == 1) {
    key = 3;
  } else if (column == 2) {
    key = 5;
  } else if (column <= 11) {  // c(-4) .. c(+4)
    key = 7;
    charge = column - 7;
  } else {  // u(-4) .. u(+4), then pKa(-4) .. pKa(+4)
    key = column < 20 ? 1 : 2;
    charge = listCharges[(column - 12) % 8];
  }
  ZWData.bge.Sort(flag, key, charge);
  ListSorted();
}

void TFormMain::ListViewAColumnClick(int column) {
  FitAnalyteSortFlags();
  const int count = ListViewA->columnCount();
  if (column < 0 || column >= count) RaiseError("Internal error: invalid ListView column index");
  const auto at = static_cast<std::size_t>(column);
  sortFlagsA[at] = !sortFlagsA[at];
  const bool flag = sortFlagsA[at];
  static constexpr int fixedKeys[firstUVColumn] = {0, 4, 5, 6, 9, 8};
  int key = 0;
  int index = 0;
  if (column < firstUVColumn) {
    key = fixedKeys[column];
  } else if (column < count - 16) {  // the UV column of BGE constituent column - 5
    key = 10;
    index = column - (firstUVColumn - 1);
  } else {
    const int k = column - (count - 16);
    key = k < 8 ? 1 : 2;
    index = listCharges[k % 8];
  }
  ZWData.analytes.Sort(flag, key, index);
  ListSorted();
}

// ---- the other windows ----

void TFormMain::bnAmpClick() {
  // The window analyses the shown results, so they must be current: in MANUAL mode only after
  // a successful Calculate! and before a run parameter is typed again.
  if (ZWData.bge.Count() + ZWData.analytes.Count() == 0) return;
  if (ZWGlobal.ManualCalculation && ActionCalculate->isEnabled()) return;
  if (fmAmp) MainDialogs().Execute(*fmAmp);
}

void TFormMain::Complex1Click() {
  if (fmComplex) MainDialogs().Execute(*fmComplex);
}

void TFormMain::Graph1Click() {
  if (!fmGraph) return;
  fmGraph->openOnActivate = ZWData.bge.Count() == 0;
  MainDialogs().Execute(*fmGraph);
}

void TFormMain::BC1Click() {
  if (fmBC) MainDialogs().Execute(*fmBC);
}

void TFormMain::ActionDBModifyExecute() { FormDBPick->Execute(true); }
