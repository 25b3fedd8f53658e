#pragma once
// A two-column key/value grid whose value cells are always-open editors (a text field, or an
// editable drop-down list for a row with a pick list), made after the value-list editor that
// the main window's run parameters use. The grid keeps the texts and says when they change
// and when a row is committed; what a row means is the owner's business.
//
// Events, with the owner deciding what they do:
//   stringsChanging / stringsChange: before and after any change of a text (typing, a choice
//     from a pick list, or SetKey/SetValue), so also while the owner repaints;
//   validate(row): the row, or the grid with the focus, was left after its text was changed
//     (typing a text back to what the owner set is no change);
//   keyDown(key): a key pressed in an editor (Enter is consumed and reported only here).
// The owner's rules say which rows may become current and which value cells are drawn in the
// face colour; they are asked again after every change of a text.

#include <QStringList>
#include <QTableWidget>
#include <array>
#include <functional>

class QLineEdit;

class TRunParameterEditor : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int rows = 6;

  explicit TRunParameterEditor(QWidget* parent = nullptr);

  // The owner's flag (1 while it repaints); the grid only keeps it.
  int tag = 0;

  // A drop-down pick list for the row (typed text stays allowed); set before the first use.
  void SetPickList(int row, const QStringList& items);
  QStringList PickList(int row) const;

  // Widens the key column (never narrows it) so that every one of `keys` fits.
  void FitKeyColumn(const QStringList& keys);

  QString Key(int row) const;
  void SetKey(int row, const QString& key);
  QString Value(int row) const;
  void SetValue(int row, const QString& value);

  // The current row: the row of the editor with the focus, or the last one set.
  int Row() const { return currentRow; }
  void SetRow(int row);

  // The editor of a row (QLineEdit or QComboBox) and its text field.
  QWidget* Editor(int row) const;
  QLineEdit* TextField(int row) const;
  // The text of the row was changed in its editor since it was last set or validated, and
  // differs from what was set.
  bool RowModified(int row) const { return modified.at(static_cast<std::size_t>(row)); }

  // Whether a row may become current (true when unset).
  std::function<bool(int row)> selectCell;
  // Whether a value cell is drawn in the face colour instead of the window colour.
  std::function<bool(int row)> faceCell;

  // Makes `row` current as a user's move does: a changed row being left is validated first.
  void MoveTo(int row);
  // Applies the owner's rules to every editor (enabled state, colours).
  void RefreshRowStates();

 signals:
  void stringsChanging();
  void stringsChange();
  void validate(int row);
  void keyDown(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class TRunParameterDelegate;
  void UserEdited(int row, const QString& text);
  void FocusChanged(QWidget* old, QWidget* now);
  int RowOf(const QWidget* widget) const;
  bool Inside(const QWidget* widget) const;
  bool CanSelect(int row) const { return !selectCell || selectCell(row); }
  void FocusRow(int row);

  std::array<QStringList, rows> pickLists;
  std::array<bool, rows> modified{};
  std::array<QString, rows> shown;  // the texts as the owner last set them
  int currentRow = 0;
  int valueWidth = 65;
};
