#pragma once
// The add/edit constituent dialog: adds and edits BGE constituents and analytes of a copy of
// the document and constituents of a copy of the database. The caller passes a list and an
// index; the dialog writes that element in place and closes with OK only after the input has
// passed every check. Created with the other windows at start and reused until exit.

#include <QDialog>
#include <QStringList>
#include <QTableWidget>
#include <cstdint>
#include <functional>
#include <string>

class QLineEdit;
class QPushButton;
class TConstituent;
class TConstituentAVector;
class TConstituentBVector;
class TDBC;

// A key/value grid of 18 rows whose value cells are always-open editors: a text field, or an
// editable drop-down list for a row with a pick list. The texts live in the editors.
class TAddEditGrid : public QTableWidget {
  Q_OBJECT

 public:
  static constexpr int rows = 18;

  explicit TAddEditGrid(QWidget* parent = nullptr);

  QString Key(int row) const;
  void SetKey(int row, const QString& key);
  QString Value(int row) const;
  void SetValue(int row, const QString& value);  // also forgets that the row was changed

  // Replaces the row's editor: a drop-down list of `items`, or a text field for none.
  void SetPickList(int row, const QStringList& items);
  void SetReadOnly(int row, bool readOnly);

  // The key column as wide as the widest of `keys` (every key the rows can show) in the
  // grid's font, at least 50 pixels; the value column keeps its 154 pixels.
  void FitKeyColumn(const QStringList& keys);

  QWidget* Editor(int row) const;
  QLineEdit* TextField(int row) const;
  bool RowModified(int row) const { return modified[row]; }

  // The current row: the row of the editor that has or last had the focus.
  int Row() const { return currentRow; }
  // Makes `row` current and gives its editor the focus, without validating the row left.
  void FocusRow(int row);
  // Makes `row` current as a user's move does: a changed row being left is validated first,
  // and a refused one stays current.
  void MoveTo(int row);

  // Before an accept: validates the current row as leaving it would, and false while its
  // change stands refused. A refusal already shown since the row was last typed (by the focus
  // change of the click that accepts) is not shown a second time.
  bool ValidateBeforeAccept();

  // Asked when a changed row is left or the focus leaves the grid; false keeps the focus (and
  // the change) in the row, which gets the focus back once the event loop runs. Not asked when
  // the focus goes to `validationExempt`.
  std::function<bool(int row)> validate;
  QWidget* validationExempt = nullptr;

 signals:
  // Enter in an editor; the key is consumed.
  void keyDown(int key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void InstallEditor(int row, QWidget* editor, QLineEdit* field);
  void FocusChanged(QWidget* old, QWidget* now);
  // The row whose editor holds the widget; -1 outside the editors.
  int RowOf(const QWidget* widget) const;
  // Validates the current row when it was changed; true when the focus may go on.
  bool ValidateCurrent();
  // Gives the focus back to the current row after a refused validation.
  void RefocusCurrent();

  QWidget* editors[rows] = {};
  // The row was typed in since it was set, and left; refused: its last validation failed.
  void Edited(int row);
  bool modified[rows] = {};
  bool refused[rows] = {};
  int currentRow = 0;
  // A row is being checked (also by Enter): the focus that its message boxes take is not the
  // user's and checks nothing.
  bool validating = false;
};

// The add/edit constituent dialog.
class TFormAddEdit : public QDialog {
  Q_OBJECT

 public:
  explicit TFormAddEdit(QWidget* parent = nullptr);
  ~TFormAddEdit() override;

  // Run the dialog on the element `index` of `list` (in add mode on the last element, which
  // the caller has just appended) and return QDialog::Accepted or Rejected. A bad index
  // raises the CheckIndex error before the dialog opens.
  int ExecuteAnalyte(TConstituentAVector* list, bool edit, int index);
  int ExecuteBGE(TConstituentBVector* list, bool edit, int index);
  int ExecuteDatabase(TDBC* list, bool edit, int index);

  // ---- events ----
  void FormCreate();
  // Prepares the grid, the buttons and the caption for the kind and mode (run on opening).
  void FormActivate();
  // The amount check of an analyte's row 1: the first of "S", "M", "L", "XL" that begins with
  // the text (without regard to case) replaces it; no match raises "Invalid input value: ...".
  void ValueListEditorAddEditValidate();
  // Enter: the amount check, then the accept.
  void ValueListEditorAddEditKeyDown(int key);
  void BitBtnPickFromDBClick();
  // The staged checks; shows the first stage's messages and stays open, or writes the target
  // and closes with OK.
  void AddEditAccept();

  // ---- dialog state ----
  int32_t index = 0;
  bool isEdit = false;
  int8_t ABC = 0;  // 0 analyte, 1 BGE constituent, 2 database constituent
  TConstituent* target = nullptr;
  TConstituentAVector* analyteList = nullptr;
  TConstituentBVector* bgeList = nullptr;
  TDBC* database = nullptr;

  // ---- controls ----
  TAddEditGrid* ValueListEditorAddEdit = nullptr;
  QPushButton* BitBtnAdd = nullptr;
  QPushButton* BitBtnEdit = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QPushButton* BitBtnPickFromDB = nullptr;

 private:
  // Shows the dialog for the list already stored in its member; forgets the list afterwards.
  int Open(int8_t kind, bool edit, int i);
  void ForgetList();
  // The edited list's length and its element i (through CheckIndex).
  int32_t ListCount() const;
  TConstituent& Element(int32_t i) const;
  // Writes the constituent's name, mobilities and pKa values into rows 0 and 2 to 17.
  void ShowConstituent(const TConstituent& c);
};

// The window object of the program; null until created at start.
extern TFormAddEdit* FormAddEdit;
