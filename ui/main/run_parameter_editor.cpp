/*
 * Keeps six rows of key and value texts in table items and mirrors the value texts in editors that
 * stay open over their cells. Typing or choosing runs through UserEdited, which writes the item
 * between the two change signals; the item's change then reaches the editor through the delegate's
 * setEditorData. A row's modified flag collects what is still to be committed, and MoveTo or
 * FocusChanged turns it into one validate signal when the row is left. Owner slots run inside
 * these emits and may call back into the grid, so flags are updated before a signal goes out and
 * the current row is checked again afterwards.
 */
#include "ui/main/run_parameter_editor.h"
#include "ui/main/editor_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

// Creates the always-open editors and paints the key cells; keys and focus are handled by the
// grid, so the delegate's own filter (Enter commits, focus-out closes) stays out of the way.
class TRunParameterDelegate : public QStyledItemDelegate {
 public:
  explicit TRunParameterDelegate(TRunParameterEditor* grid)
      : QStyledItemDelegate(grid), grid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    // The lambdas below keep the row number, not the index, which is valid just for the moment;
    // rows are not moved here, so the number stays right for the editor's life.
    const int row = index.row();
    TRunParameterEditor* g = grid;
    const QStringList& items = grid->pickLists.at(static_cast<std::size_t>(row));
    if (!items.isEmpty()) {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setCompleter(nullptr);  // a completed text would commit at once
      combo->setFrame(false);
      combo->addItems(items);
      combo->setEditText(index.data().toString());
      // textEdited and textActivated report the user's actions, not setText or setEditText, so a
      // text set by the owner does not come back as an edit.
      QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, grid,
                       [g, row](const QString& text) { g->UserEdited(row, text); });
      QObject::connect(combo, &QComboBox::textActivated, grid,
                       [g, row](const QString& text) { g->UserEdited(row, text); });
      combo->installEventFilter(grid);
      combo->lineEdit()->installEventFilter(grid);
      return combo;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setText(index.data().toString());
    QObject::connect(edit, &QLineEdit::textEdited, grid,
                     [g, row](const QString& text) { g->UserEdited(row, text); });
    edit->installEventFilter(grid);
    return edit;
  }

  // Called when the grid's text changes; the editor already shows what the user typed.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    // UserEdited writes the item while the user types, which leads back here. Setting an equal
    // text again would throw the cursor to the end of the field, hence the comparisons.
    const QString text = index.data().toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      if (combo->currentText() != text) combo->setEditText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (edit->text() != text) edit->setText(text);
    }
  }
  // Empty because UserEdited has already written the item; a write by the view would bypass the
  // change signals and the modified flag.
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    editor->setGeometry(option.rect);
  }

  // Key cells in the face colour, text one pixel right of and below the cell's corner (plus
  // the usual text margin).
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool face = index.column() == 0 || (grid->faceCell && grid->faceCell(index.row()));
    const QPalette& palette = grid->palette();
    painter->fillRect(option.rect,
                      face ? palette.color(QPalette::Button) : palette.color(QPalette::Base));
    painter->setPen(palette.color(QPalette::Text));
    const QRect text = option.rect.adjusted(1 + 3, 1, -2, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
  }

 protected:
  bool eventFilter(QObject*, QEvent*) override { return false; }

 private:
  TRunParameterEditor* grid;
};

TRunParameterEditor::TRunParameterEditor(QWidget* parent) : QTableWidget(rows, 2, parent) {
  setItemDelegate(new TRunParameterDelegate(this));
  PrepareEditorGrid(*this);
  setShowGrid(true);

  // Never shown, the two probes only supply the style's size hints. With hints of 24 and 20 the
  // rows become 24 high, with 14 and 13 they stay at 16.
  QComboBox probe;
  probe.setEditable(true);
  probe.setFrame(false);
  probe.addItems({"Marker time"});
  QLineEdit field;
  field.setFrame(false);
  const int rowHeight = std::max({16, probe.sizeHint().height(), field.sizeHint().height()});
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setMinimumSectionSize(rowHeight);
  valueWidth = std::max(65, probe.sizeHint().width());
  setColumnWidth(0, 150);
  setColumnWidth(1, valueWidth);
  horizontalHeader()->setStretchLastSection(true);

  for (int row = 0; row < rows; ++row) {
    auto* key = new QTableWidgetItem;
    key->setFlags(Qt::ItemIsEnabled);
    setItem(row, 0, key);
    auto* value = new QTableWidgetItem;
    // Without the editable flag the view starts no editing of its own; openPersistentEditor opens
    // the editor regardless. The item must be in the table first, and since the pick lists are
    // still empty, these editors are plain text fields.
    value->setFlags(Qt::ItemIsEnabled);
    setItem(row, 1, value);
    openPersistentEditor(value);
  }
  setFixedHeight(rows * rowHeight + 2 * frameWidth());
  setMinimumWidth(columnWidth(0) + valueWidth + 2 * frameWidth());

  // Focus moves between the child editors and not to the grid itself, so the grid's own focus
  // events would miss them; the application's signal sees both ends of a move.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
}

// createEditor chooses the editor's kind when it opens, so the editor is replaced. The text
// survives in the item, but pointers obtained from Editor or TextField before the call must not be
// used again, and the new editor needs its enabled state and colours applied.
void TRunParameterEditor::SetPickList(int row, const QStringList& items) {
  pickLists.at(static_cast<std::size_t>(row)) = items;
  QTableWidgetItem* value = item(row, 1);
  closePersistentEditor(value);
  openPersistentEditor(value);
  RefreshRowStates();
}

QStringList TRunParameterEditor::PickList(int row) const {
  return pickLists.at(static_cast<std::size_t>(row));
}

QString TRunParameterEditor::Key(int row) const { return item(row, 0)->text(); }

// Starts from the present width and adds 12 pixels to the text: at a width of 150, a key 160 wide
// gives 172, while one 130 wide needs 142 and changes nothing.
void TRunParameterEditor::FitKeyColumn(const QStringList& keys) {
  int needed = columnWidth(0);
  for (const QString& key : keys)
    needed = std::max(needed, fontMetrics().horizontalAdvance(key) + 12);
  setColumnWidth(0, needed);
  setMinimumWidth(needed + valueWidth + 2 * frameWidth());
}

void TRunParameterEditor::SetKey(int row, const QString& key) {
  if (item(row, 0)->text() == key) return;
  emit stringsChanging();
  item(row, 0)->setText(key);
  FitKeyColumn({key});
  emit stringsChange();
}

QString TRunParameterEditor::Value(int row) const { return item(row, 1)->text(); }

// The text becomes the new reference for "changed" even if it equals the old one, so a pending
// validate of the row is dropped. An equal text emits no signals.
void TRunParameterEditor::SetValue(int row, const QString& value) {
  modified.at(static_cast<std::size_t>(row)) = false;
  shown.at(static_cast<std::size_t>(row)) = value;
  if (item(row, 1)->text() == value) {
    // The editor may still show a text that was typed and refused.
    if (auto* delegate = itemDelegate())
      delegate->setEditorData(Editor(row), model()->index(row, 1));
    return;
  }
  emit stringsChanging();
  item(row, 1)->setText(value);
  RefreshRowStates();
  emit stringsChange();
}

// Unlike MoveTo, neither asks selectCell nor validates the row left, and leaves the focus where it
// is; a row out of range is ignored.
void TRunParameterEditor::SetRow(int row) {
  if (row >= 0 && row < rows) currentRow = row;
}

QWidget* TRunParameterEditor::Editor(int row) const { return indexWidget(model()->index(row, 1)); }

QLineEdit* TRunParameterEditor::TextField(int row) const {
  QWidget* editor = Editor(row);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(editor);
}

// May refuse the move, so callers compare currentRow afterwards. The flag is cleared before the
// emit, so that a slot that moves the row or the focus does not validate the same row twice;
// during the signal currentRow is still the row being left.
void TRunParameterEditor::MoveTo(int row) {
  if (row < 0 || row >= rows || row == currentRow || !CanSelect(row)) return;
  const auto left = static_cast<std::size_t>(currentRow);
  if (modified.at(left)) {
    modified.at(left) = false;
    emit validate(currentRow);
  }
  // The move goes on after the owner's repaint, unless that made the row unselectable.
  if (CanSelect(row)) currentRow = row;
}

void TRunParameterEditor::RefreshRowStates() {
  for (int row = 0; row < rows; ++row) {
    QWidget* editor = Editor(row);
    if (!editor) continue;
    editor->setEnabled(CanSelect(row));
    const bool face = faceCell && faceCell(row);
    QPalette palette = editor->palette();
    const QColor background =
        face ? this->palette().color(QPalette::Button) : this->palette().color(QPalette::Base);
    // Set for all colour groups, since a disabled editor would otherwise keep the style's own
    // background. A combo box's inner text field gets the palette as well.
    palette.setColor(QPalette::All, QPalette::Base, background);
    editor->setPalette(palette);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->lineEdit()->setPalette(palette);
  }
  viewport()->update();
}

void TRunParameterEditor::UserEdited(int row, const QString& text) {
  if (row != currentRow) {
    // Entering the row may validate the one left, whose repaint replaces what was typed here.
    MoveTo(row);
    if (row != currentRow || TextField(row)->text() != text) return;
  }
  // Choosing the item already shown ends here, without signals.
  if (item(row, 1)->text() == text) return;
  // Typed back to what the owner set, the row is unchanged again: leaving it commits nothing.
  modified.at(static_cast<std::size_t>(row)) = text != shown.at(static_cast<std::size_t>(row));
  emit stringsChanging();
  item(row, 1)->setText(text);
  RefreshRowStates();
  emit stringsChange();
}

void TRunParameterEditor::FocusRow(int row) {
  if (QLineEdit* field = TextField(row)) field->setFocus(Qt::OtherFocusReason);
}

bool TRunParameterEditor::Inside(const QWidget* widget) const {
  // Walks past window boundaries: a drop-down list is a window of its own inside its editor.
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w == this) return true;
  return false;
}

// Gives -1 for null, for the grid itself and for widgets outside the editors; a combo box's text
// field or list leads up to the combo box and so to its row.
int TRunParameterEditor::RowOf(const QWidget* widget) const {
  for (const QWidget* w = widget; w && w != this; w = w->parentWidget())
    for (int row = 0; row < rows; ++row)
      if (Editor(row) == w) return row;
  return -1;
}

void TRunParameterEditor::FocusChanged(QWidget* old, QWidget* now) {
  if (Inside(now)) {
    const int row = RowOf(now);
    if (row >= 0 && row != currentRow) MoveTo(row);
    return;
  }
  if (!Inside(old)) return;
  // Switching to another application keeps the grid's focus for the return.
  if (!now && !window()->isActiveWindow()) return;
  // A row entered and left without a change has nothing to commit.
  const auto left = static_cast<std::size_t>(currentRow);
  if (!modified.at(left)) return;
  // Cleared first: a slot that opens a message box changes the focus again, and that must not
  // commit the row a second time. currentRow stays, ready for the return.
  modified.at(left) = false;
  emit validate(currentRow);
}

bool TRunParameterEditor::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) {
    return true;  // the wheel over a closed pick list must not choose (and commit) an item
  }
  if (event->type() != QEvent::KeyPress || !widget)
    return QTableWidget::eventFilter(watched, event);
  const int row = RowOf(widget);
  if (row < 0) return QTableWidget::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  const bool textField = qobject_cast<QLineEdit*>(watched) != nullptr;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Makes the editor's row current first, so that the owner's keyDown slot finds it in Row()
      // unless the move was refused.
      if (row != currentRow) MoveTo(row);
      emit keyDown(key->key());
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (key->modifiers() & Qt::AltModifier) break;  // opens a pick list
      const int step = key->key() == Qt::Key_Up ? -1 : 1;
      // Skips rows that selectCell refuses: Down from row 1 with 2 and 3 refused lands on 4. If
      // none is left in that direction, the key is still consumed, so a combo box does not change
      // its item.
      int target = row + step;
      while (target >= 0 && target < rows && !CanSelect(target)) target += step;
      if (target < 0 || target >= rows) return true;
      if (row != currentRow) MoveTo(row);
      MoveTo(target);
      // The focus follows only if the move was accepted and the focus is still in the grid; a
      // validate slot may have sent it elsewhere.
      if (currentRow == target && Inside(QApplication::focusWidget())) FocusRow(target);
      return true;
    }
    default:
      break;
  }
  // Reported before the field handles the key, so Value still gives the text from before it.
  if (textField) emit keyDown(key->key());
  return QTableWidget::eventFilter(watched, event);
}

// A press on a key cell also leads to the row's editor. The base class is not called, so the
// table's own selection handling stays out.
void TRunParameterEditor::mousePressEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint().y());
  if (row >= 0 && CanSelect(row)) {
    MoveTo(row);
    if (currentRow == row) FocusRow(row);
  }
  event->accept();
}
