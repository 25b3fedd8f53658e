/*
 * Builds the dialog, runs it and turns its radio selection into `mode`. The button group's ids 0
 * to 2 are the item indices, so ItemIndex, SetItemIndex and `mode` share one numbering. Execute
 * runs the dialog; BitBtnOKClick stores the choice before it closes with mrOk, so a cancelled run
 * leaves `mode` as it was.
 */
#include "ui/main/export_print_mode_window.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "numerics/errors.h"
#include "ui/main/dialog_buttons.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_dialogs.h"

TFormEPMode* FormEPMode = nullptr;

TFormEPMode::TFormEPMode(QWidget* parent) : QDialog(parent) {
  setObjectName("FormEPMode");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  RadioGroupEPMode = new QGroupBox;
  RadioGroupEPMode->setObjectName("RadioGroupEPMode");
  RadioGroupEPMode->setMinimumSize(149, 93);
  items = new QButtonGroup(this);
  auto* itemLayout = new QVBoxLayout(RadioGroupEPMode);
  auto addItem = [&](const char* name, const QString& caption, int index) {
    auto* button = new QRadioButton(caption);
    button->setObjectName(name);
    items->addButton(button, index);
    itemLayout->addWidget(button);
    return button;
  };
  RadioButtonData = addItem("RadioButtonData", "Data", 0);
  RadioButtonElectropherogram = addItem("RadioButtonElectropherogram", "Electropherogram", 1);
  RadioButtonAll = addItem("RadioButtonAll", "All", 2);
  // Gives the first OK a valid item, since a new group has none checked.
  RadioButtonAll->setChecked(true);

  QHBoxLayout* buttons = OkCancelRow(BitBtnOK, BitBtnCancel, 11);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 17, 11);
  layout->setSpacing(15);
  layout->addWidget(RadioGroupEPMode);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The dialog stays open when OK fails: the exception display shows why.
  connect(BitBtnOK, &QPushButton::clicked, this, Guarded([this] { BitBtnOKClick(); }));
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

TFormEPMode::~TFormEPMode() {
  // The constructor does not set the global, so another instance may own it; it is cleared just
  // when it points here.
  if (FormEPMode == this) FormEPMode = nullptr;
}

int TFormEPMode::Execute(bool print) {
  setWindowTitle("Zonewright");
  RadioGroupEPMode->setTitle(print ? "Print" : "Export");
  // Escape or the close box ends a QDialog with 0, which is neither result; everything but mrOk
  // becomes mrCancel.
  return MainDialogs().Execute(*this) == mrOk ? mrOk : mrCancel;
}

void TFormEPMode::BitBtnOKClick() {
  const int index = ItemIndex();
  // Checked before the cast: an index of -1 would otherwise be stored as 255.
  if (index < 0 || index > 2) RaiseError("Internal error: incorrect EPMode parameter");
  mode = static_cast<uint8_t>(index);
  done(mrOk);
}

int TFormEPMode::ItemIndex() const { return items->checkedId(); }

void TFormEPMode::SetItemIndex(int index) {
  // An index without a button, such as -1 or 3, falls through to clearing the selection.
  if (QAbstractButton* button = items->button(index)) {
    button->setChecked(true);
    return;
  }
  // An exclusive group never unchecks its last checked button by itself.
  items->setExclusive(false);
  for (QAbstractButton* button : items->buttons()) button->setChecked(false);
  // Restored so that clicking one item unchecks the others again.
  items->setExclusive(true);
}
