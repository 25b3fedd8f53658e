#include "ui/main/add_edit_window.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <utility>

#include "files/byte_stream.h"
#include "model/constituent_lists.h"
#include "model/names.h"
#include "numerics/errors.h"
#include "numerics/global.h"
#include "ui/main/database_window.h"
#include "ui/main/editor_grid.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_dialogs.h"
#include "ui/main/number_text.h"

TFormAddEdit* FormAddEdit = nullptr;

namespace {

constexpr int charges[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
const QStringList amountItems{"S", "M", "L", "XL"};

// Rows 2 to 9 hold the mobilities, rows 10 to 17 the pKa values, of the charges -4..-1, +1..+4.
int MobilityRow(int z) { return z < 0 ? z + 6 : z + 5; }
int PKaRow(int z) { return z < 0 ? z + 14 : z + 13; }

QString Signed(int z) { return QString::fromStdString(SignedCharge(z)); }

}  // namespace

// ---- the grid ----

TAddEditGrid::TAddEditGrid(QWidget* parent) : QTableWidget(rows, 2, parent) {
  PrepareEditorGrid(*this);

  QLineEdit probe;
  probe.setFrame(false);
  const int rowHeight = std::max(18, probe.sizeHint().height());
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(rowHeight);
  verticalHeader()->setMinimumSectionSize(rowHeight);

  for (int row = 0; row < rows; ++row) {
    auto* key = new QTableWidgetItem;
    key->setFlags(Qt::ItemIsEnabled);
    key->setBackground(palette().color(QPalette::Button));  // key cells in the face colour
    setItem(row, 0, key);
    SetPickList(row, {});
  }
  FitKeyColumn({});

  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { FocusChanged(old, now); });
}

void TAddEditGrid::FitKeyColumn(const QStringList& keys) {
  // The item's text margins on both sides, the grid line and the cell's one-pixel offset.
  const int textMargin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int margins = 2 * textMargin + 2;
  int keyWidth = 50;
  for (const QString& key : keys)
    keyWidth = std::max(keyWidth, fontMetrics().horizontalAdvance(key) + margins);
  setColumnWidth(0, keyWidth);
  setColumnWidth(1, 154);
  setFixedSize(keyWidth + 154 + 2 * frameWidth(),
               rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth());
}

QString TAddEditGrid::Key(int row) const { return item(row, 0)->text(); }
void TAddEditGrid::SetKey(int row, const QString& key) { item(row, 0)->setText(key); }

QWidget* TAddEditGrid::Editor(int row) const { return cellWidget(row, 1); }

QLineEdit* TAddEditGrid::TextField(int row) const {
  QWidget* editor = Editor(row);
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->lineEdit();
  return qobject_cast<QLineEdit*>(editor);
}

QString TAddEditGrid::Value(int row) const { return TextField(row)->text(); }

void TAddEditGrid::SetValue(int row, const QString& value) {
  TextField(row)->setText(value);
  modified[CheckIndex(row, rows)] = false;
  refused[row] = false;
}

void TAddEditGrid::Edited(int row) {
  modified[row] = true;
  refused[row] = false;
}

void TAddEditGrid::SetPickList(int row, const QStringList& items) {
  auto* combo = qobject_cast<QComboBox*>(Editor(row));
  const bool hasList = combo != nullptr;
  if (Editor(row) && hasList == !items.isEmpty()) {
    if (combo) {
      const QString text = combo->currentText();
      combo->clear();
      combo->addItems(items);
      combo->setEditText(text);
    }
    return;
  }
  const QString text = Editor(row) ? Value(row) : QString();
  if (items.isEmpty()) {
    auto* field = new QLineEdit;
    field->setFrame(false);
    InstallEditor(row, field, field);
  } else {
    combo = new QComboBox;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setFrame(false);
    combo->addItems(items);
    connect(combo, &QComboBox::textActivated, this, [this, row] { Edited(row); });
    combo->installEventFilter(this);
    InstallEditor(row, combo, combo->lineEdit());
  }
  TextField(row)->setText(text);
}

void TAddEditGrid::InstallEditor(int row, QWidget* editor, QLineEdit* field) {
  connect(field, &QLineEdit::textEdited, this, [this, row] { Edited(row); });
  field->installEventFilter(this);
  const bool focused = RowOf(QApplication::focusWidget()) == row;
  // The previous editor is deleted only when the event loop that is running now regains
  // control, which for an open dialog is after it closes: until then it would cover the new
  // one and take the typing.
  if (QWidget* previous = cellWidget(row, 1)) previous->hide();
  editors[row] = editor;
  setCellWidget(row, 1, editor);  // deletes the previous editor
  if (focused) field->setFocus(Qt::OtherFocusReason);
}

void TAddEditGrid::SetReadOnly(int row, bool readOnly) { TextField(row)->setReadOnly(readOnly); }

void TAddEditGrid::FocusRow(int row) {
  currentRow = CheckIndex(row, rows);
  TextField(row)->setFocus(Qt::OtherFocusReason);
}

bool TAddEditGrid::ValidateCurrent() {
  if (!modified[currentRow] || !validate) return true;
  const bool wasValidating = std::exchange(validating, true);
  const bool ok = validate(currentRow);
  validating = wasValidating;
  if (ok) modified[currentRow] = false;
  refused[currentRow] = !ok;
  return ok;
}

bool TAddEditGrid::ValidateBeforeAccept() { return !refused[currentRow] && ValidateCurrent(); }

void TAddEditGrid::MoveTo(int row) {
  CheckIndex(row, rows);
  if (row == currentRow || !ValidateCurrent()) return;
  currentRow = row;
}

int TAddEditGrid::RowOf(const QWidget* widget) const {
  // Walks past window boundaries: a drop-down list is a window of its own inside its editor.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const auto found = std::find(std::begin(editors), std::end(editors), w);
    if (found != std::end(editors)) return static_cast<int>(found - std::begin(editors));
  }
  return -1;
}

void TAddEditGrid::FocusChanged(QWidget* old, QWidget* now) {
  // The message box of a refused row takes the focus while the row is being validated.
  if (validating) return;
  if (const int row = RowOf(now); row >= 0) {
    if (row == currentRow) return;
    if (ValidateCurrent())
      currentRow = row;
    else
      RefocusCurrent();
    return;
  }
  if (RowOf(old) < 0) return;
  // Switching to another application keeps the row for the return; a closing dialog and its
  // Cancel button leave without a check, so that Cancel always works.
  if (!now && !window()->isActiveWindow()) return;
  if (!window()->isVisible() || (now && now == validationExempt)) return;
  if (!ValidateCurrent()) RefocusCurrent();
}

void TAddEditGrid::RefocusCurrent() {
  // Queued: the focus change being reported is not finished yet and would win.
  QMetaObject::invokeMethod(
      this, [this] { FocusRow(currentRow); }, Qt::QueuedConnection);
}

bool TAddEditGrid::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched))
    return true;  // the wheel over a closed pick list must not choose an item
  if (event->type() != QEvent::KeyPress) return QTableWidget::eventFilter(watched, event);
  const int row = RowOf(qobject_cast<QWidget*>(watched));
  auto* key = static_cast<QKeyEvent*>(event);
  if (row >= 0 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    if (row != currentRow) MoveTo(row);
    // Enter checks the row itself; the focus that its message box takes must not check the
    // row a second time and show the same box again.
    const bool wasValidating = std::exchange(validating, true);
    emit keyDown(key->key());
    validating = wasValidating;
    return true;
  }
  return QTableWidget::eventFilter(watched, event);
}

// ---- the dialog ----

TFormAddEdit::TFormAddEdit(QWidget* parent) : QDialog(parent) {
  setObjectName("FormAddEdit");
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  setSizeGripEnabled(false);

  ValueListEditorAddEdit = new TAddEditGrid(this);
  ValueListEditorAddEdit->setObjectName("ValueListEditorAddEdit");
  static const char* keys[TAddEditGrid::rows] = {
      "Name",    "Amount",  "u(-4)",   "u(-3)",   "u(-2)",   "u(-1)",
      "u(+1)",   "u(+2)",   "u(+3)",   "u(+4)",   "pKa(-4)", "pKa(-3)",
      "pKa(-2)", "pKa(-1)", "pKa(+1)", "pKa(+2)", "pKa(+3)", "pKa(+4)"};
  QStringList allKeys{"c (mM)"};
  for (int row = 0; row < TAddEditGrid::rows; ++row) {
    ValueListEditorAddEdit->SetKey(row, keys[row]);
    allKeys << keys[row];
  }
  ValueListEditorAddEdit->FitKeyColumn(allKeys);

  auto newButton = [this](const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
  };
  BitBtnAdd = newButton("BitBtnAdd", "Add");
  BitBtnAdd->setDefault(true);
  BitBtnEdit = newButton("BitBtnEdit", "OK");
  BitBtnCancel = newButton("BitBtnCancel", "Cancel");
  BitBtnPickFromDB = newButton("BitBtnPickFromDB", "Pick from database...");
  ValueListEditorAddEdit->validationExempt = BitBtnCancel;

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(BitBtnAdd);
  buttons->addWidget(BitBtnEdit);
  buttons->addWidget(BitBtnCancel);
  buttons->addSpacing(12);
  buttons->addWidget(BitBtnPickFromDB);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(ValueListEditorAddEdit);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a fixed border

  connect(BitBtnAdd, &QPushButton::clicked, this, Guarded([this] { AddEditAccept(); }));
  connect(BitBtnEdit, &QPushButton::clicked, this, Guarded([this] { AddEditAccept(); }));
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BitBtnPickFromDB, &QPushButton::clicked, this,
          Guarded([this] { BitBtnPickFromDBClick(); }));
  connect(ValueListEditorAddEdit, &TAddEditGrid::keyDown, this,
          [this](int key) { RunGuarded([&] { ValueListEditorAddEditKeyDown(key); }); });
  ValueListEditorAddEdit->validate = [this](int) {
    return RunGuarded([this] { ValueListEditorAddEditValidate(); });
  };
  FormCreate();
}

TFormAddEdit::~TFormAddEdit() {
  if (FormAddEdit == this) FormAddEdit = nullptr;
}

void TFormAddEdit::FormCreate() { ValueListEditorAddEdit->SetPickList(1, amountItems); }

int TFormAddEdit::ExecuteAnalyte(TConstituentAVector* list, bool edit, int i) {
  ForgetList();
  analyteList = list;
  return Open(0, edit, i);
}

int TFormAddEdit::ExecuteBGE(TConstituentBVector* list, bool edit, int i) {
  ForgetList();
  bgeList = list;
  return Open(1, edit, i);
}

int TFormAddEdit::ExecuteDatabase(TDBC* list, bool edit, int i) {
  ForgetList();
  database = list;
  return Open(2, edit, i);
}

int TFormAddEdit::Open(int8_t kind, bool edit, int i) {
  // The caller's list and element are held only while the dialog is open.
  struct TForget {
    TFormAddEdit* dialog;
    ~TForget() { dialog->ForgetList(); }
  } forget{this};
  isEdit = edit;
  ABC = kind;
  index = edit ? i : ListCount() - 1;
  target = &Element(index);
  FormActivate();
  setResult(QDialog::Rejected);
  return MainDialogs().Execute(*this);
}

void TFormAddEdit::ForgetList() {
  target = nullptr;
  analyteList = nullptr;
  bgeList = nullptr;
  database = nullptr;
}

int32_t TFormAddEdit::ListCount() const {
  switch (ABC) {
    case 0:
      return analyteList->Count();
    case 1:
      return bgeList->Count();
    case 2:
      return database->Count();
    default:
      RaiseError("Internal error: AddEdit: invalid ABC");
  }
}

TConstituent& TFormAddEdit::Element(int32_t i) const {
  switch (ABC) {
    case 0:
      return (*analyteList)[i];
    case 1:
      return (*bgeList)[i];
    case 2:
      return (*database)[i];
    default:
      RaiseError("Internal error: AddEdit: invalid ABC");
  }
}

void TFormAddEdit::ShowConstituent(const TConstituent& c) {
  TAddEditGrid* grid = ValueListEditorAddEdit;
  grid->SetValue(0, QString::fromStdString(c.name));
  for (int32_t p = 0; p < c.FormCount(); ++p) {
    const int32_t z = c.ChargeAt(p);
    grid->SetValue(MobilityRow(z), FloatText(c.u.at(static_cast<std::size_t>(p))));
    grid->SetValue(PKaRow(z), FloatText(c.pKa.at(static_cast<std::size_t>(p))));
  }
}

void TFormAddEdit::FormActivate() {
  TAddEditGrid* grid = ValueListEditorAddEdit;
  for (int row = 0; row < TAddEditGrid::rows; ++row) grid->SetValue(row, QString());
  BitBtnAdd->setVisible(!isEdit);
  BitBtnEdit->setVisible(isEdit);
  BitBtnPickFromDB->setVisible(ABC != 2);
  if (isEdit) ShowConstituent(*target);
  switch (ABC) {
    case 0:
      grid->SetKey(1, "Amount");
      grid->SetPickList(1, amountItems);
      grid->SetReadOnly(1, false);
      setWindowTitle(isEdit ? "Edit analyte..." : "Add analyte...");
      if (isEdit) grid->SetValue(1, QString::fromStdString((*analyteList)[index].amount));
      break;
    case 1:
      grid->SetKey(1, "c (mM)");
      grid->SetPickList(1, {});
      grid->SetReadOnly(1, false);
      setWindowTitle(isEdit ? "Edit BGE constituent..." : "Add BGE constituent...");
      if (isEdit) grid->SetValue(1, FloatText((*bgeList)[index].c));
      break;
    case 2:
      grid->SetKey(1, " ");
      grid->SetPickList(1, {});
      grid->SetReadOnly(1, true);
      setWindowTitle(isEdit ? "Edit constituent from database..."
                            : "Add constituent to database...");
      break;
    default:
      RaiseError("Internal error: AddEdit: invalid ABC");
  }
  grid->FocusRow(0);
}

void TFormAddEdit::ValueListEditorAddEditValidate() {
  TAddEditGrid* grid = ValueListEditorAddEdit;
  if (grid->Row() != 1 || ABC != 0) return;
  const QString text = grid->Value(1);  // not trimmed: "S " matches nothing
  for (const QString& item : amountItems)
    if (QString::compare(text, item.left(text.size()), Qt::CaseInsensitive) == 0) {
      grid->SetValue(1, item);
      return;
    }
  std::string message =
      "Invalid input value: " + grid->Key(1).toStdString() + " must be one of the following:\n";
  for (const QString& item : amountItems) message += item.toStdString() + "\r\n";
  RaiseError(message);
}

void TFormAddEdit::ValueListEditorAddEditKeyDown(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  ValueListEditorAddEditValidate();
  AddEditAccept();
}

void TFormAddEdit::BitBtnPickFromDBClick() {
  TAddEditGrid* grid = ValueListEditorAddEdit;
  if (FormDBPick->Execute(false) == QDialog::Accepted) {
    const TConstituent& picked = FormDBPick->workingCopy[FormDBPick->pickedIndex];
    for (int row = 2; row < TAddEditGrid::rows; ++row) grid->SetValue(row, QString());
    ShowConstituent(picked);  // row 1 keeps what it held
  }
  grid->FocusRow(1);
}

void TFormAddEdit::AddEditAccept() {
  TAddEditGrid* grid = ValueListEditorAddEdit;
  // A click on "Add" or "OK" checks the row being left first, as Enter does; a refused row
  // (its box shown) stops the accept before anything is written.
  if (!grid->ValidateBeforeAccept()) return;
  auto empty = [grid](int row) { return grid->Value(row).trimmed().isEmpty(); };

  // 1. Completeness.
  QString text;
  if (empty(0)) text += "Name missing.\n";
  if (empty(1)) {
    if (ABC == 1) text += "Concentration (c) missing.\n";
    if (ABC == 0) text += "Amount missing.\n";
  }
  bool allEmpty = true;
  for (int row = 2; row < TAddEditGrid::rows; ++row) allEmpty = allEmpty && empty(row);
  if (allEmpty) text += "u and pKa values missing.\n";
  for (int z : charges)
    if (empty(MobilityRow(z)) != empty(PKaRow(z)))
      text += "u(" + Signed(z) + ") and pKa(" + Signed(z) +
              ") fields must be either both filled or both empty.\n";
  if (ShowError(text.toStdString(), "")) return;

  // 2. The charged forms must form one range around the neutral form, without gaps.
  int nNeg = 0, nPos = 0;
  for (int k = 4; k >= 1 && nNeg == 0; --k)
    if (!empty(MobilityRow(-k))) nNeg = k;
  for (int k = 4; k >= 1 && nPos == 0; --k)
    if (!empty(MobilityRow(k))) nPos = k;
  for (int z = -nNeg; z <= nPos; ++z)
    if (z != 0 && empty(MobilityRow(z))) text += "u(" + Signed(z) + ") field must be filled.\n";
  for (int z = -nNeg; z <= nPos; ++z)
    if (z != 0 && empty(PKaRow(z))) text += "pKa(" + Signed(z) + ") field must be filled.\n";
  if (ShowError(text.toStdString(), "")) return;

  // A name that the files cannot hold is refused where it is typed, with the save's words.
  const std::string typed = grid->Value(0).toStdString();
  if (ShowError(UnstorableTextMessage(TrimText(typed), "The name"), "")) return;

  // 3. Write the target; its own overrides keep a BGE constituent's form concentrations in
  // step. A refusal below leaves it written in the caller's copy, which Cancel drops.
  target->SetName(typed);
  target->SetNNeg(nNeg);
  target->SetNPos(nPos);
  for (int32_t p = 0; p < target->FormCount(); ++p) {
    const int32_t z = target->ChargeAt(p);
    target->u.at(static_cast<std::size_t>(p)) = StrToFloat(grid->Value(MobilityRow(z)));
    target->pKa.at(static_cast<std::size_t>(p)) = StrToFloat(grid->Value(PKaRow(z)));
  }

  // 4. The kind's own row, and no namesake elsewhere in the list.
  std::string among;
  switch (ABC) {
    case 1:
      (*bgeList)[index].c = StrToFloat(grid->Value(1));
      among = "BGE constituents";
      break;
    case 0:
      (*analyteList)[index].SetAmount(grid->Value(1).toStdString());
      among = "analytes";
      break;
    case 2:
      among = "constituents";
      break;
    default:
      RaiseError("Internal error: AddEdit: invalid ABC");
  }
  std::string duplicates;
  const std::string key = NameKey(typed);
  for (int32_t i = 0; i < ListCount(); ++i)
    if (i != index && UpperCaseText(Element(i).name) == key)
      duplicates += "'" + typed + "' is already among " + among + ". Choose a different name.";
  if (ShowError(duplicates, "")) return;

  // 5. The constituent's own checks; the document's kinds also against the database.
  if (ShowError(target->Validate(false, ABC != 2), "")) return;
  accept();
}
