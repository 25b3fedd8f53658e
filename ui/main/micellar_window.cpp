/*
 * Builds a fixed-size dialog and carries its texts into the main window's micellar record and
 * back. Key and focus events of the edits pass through eventFilter to Commit, which picks the exit
 * handler of that edit. The handler stores a changed, acceptable text in params, and ShowValues
 * then rewrites all edits from the record, so a refused text disappears. The radio buttons are not
 * stored in the record: CMCChoice reads them when asked.
 */
#include "ui/main/micellar_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <string>

#include "numerics/work.h"
#include "ui/main/edit_commit.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_window.h"
#include "ui/main/number_text.h"

TfmMic* fmMic = nullptr;

namespace {

// An edit with its label above it, at the form's position (x, y of the edit).
QLineEdit* NewLabelledEdit(QWidget* parent, const char* name, const QString& label, int x,
                           int y, int width) {
  // The caption's height is known only after adjustSize. For an edit at y = 32 and a caption 16
  // high, the caption starts at 32 - 16 - 1 = 15, one pixel clear of the edit.
  auto* caption = new QLabel(label, parent);
  caption->adjustSize();
  caption->move(x, y - caption->height() - 1);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, width, 21);
  caption->setBuddy(edit);
  return edit;
}

// x counts from the left edge of the parent. Radio buttons with the same parent exclude one
// another, so the three CMC choices must stay in one group box.
QRadioButton* NewRadio(QWidget* parent, const char* name, const QString& hint, int x) {
  auto* radio = new QRadioButton(parent);
  radio->setObjectName(name);
  radio->setToolTip(hint);
  radio->setGeometry(x, 6, 17, 17);
  return radio;
}

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

TfmMic::TfmMic(TFormMain* form) : QDialog(form), params(form->micellar) {
  setObjectName("fmMic");
  setWindowTitle("fmMic");
  // params is a reference, so this overwrites the main window's record itself: creating the window
  // resets any values set before.
  params = TMicellarParams();

  edUM = NewLabelledEdit(this, "edUM", "Mic. mobility u_M (1e-9)", 16, 32, 113);
  edCMC = NewLabelledEdit(this, "edCMC", "CMC", 16, 80, 113);
  // Bare circles side by side: their hints say what they mean.
  GroupBox1 = new QGroupBox(this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(137, 74, 60, 28);
  rbCMCNo = NewRadio(GroupBox1, "rbCMCNo", "Use CMC value", 3);
  rbCMC12 = NewRadio(GroupBox1, "rbCMC12", "CMC(IS) for SD12S", 21);
  rbCMC10 = NewRadio(GroupBox1, "rbCMC10", "CMC(IS) for SD10S", 39);
  rbCMCNo->setChecked(true);
  edOM = NewLabelledEdit(this, "edOM", "Number of detergent molecules in micelle (omega, integer)",
                         16, 128, 113);
  edCH = NewLabelledEdit(this, "edCH", "Abs. value of effective charge of micelle (float)", 16,
                         176, 113);
  cbMicIS = new QCheckBox("Assume Mic charge in OnsFuoss", this);
  cbMicIS->setObjectName("cbMicIS");
  cbMicIS->adjustSize();
  cbMicIS->move(16, 204);
  edMicIS = NewLabelledEdit(this, "edMicIS", "Mic Charge for OnsFuoss", 208, 232, 121);
  llIS = new QLabel("Last OnsFuoss IS:", this);
  llIS->setObjectName("llIS");
  llIS->setGeometry(32, 256, 330, 16);
  bnClose = new QPushButton("Close", this);
  bnClose->setObjectName("bnClose");
  // In a dialog an auto-default button is pressed by Enter; with this off, Enter in an edit
  // commits the text without closing the window.
  bnClose->setAutoDefault(false);
  bnClose->setGeometry(152, 279, 57, 25);
  setFixedSize(383, 319);
  move(192, 107);

  // The exit handlers are reached only through this filter. A new edit must be added here, in
  // Commit and in ShowValues.
  for (QLineEdit* edit : {edUM, edCMC, edOM, edCH, edMicIS}) edit->installEventFilter(this);
  connect(bnClose, &QPushButton::clicked, this, Guarded([this] { bnCloseClick(); }));
}

TfmMic::~TfmMic() {
  // Only the window that the global points to clears it, so destroying another instance leaves the
  // pointer intact.
  if (fmMic == this) fmMic = nullptr;
}

// setText also resets each edit's modified mark, on which the exit handlers rely. A stored CMC of
// 0.00123456 is shown rounded as 0.0012346, and leaving the edit untouched keeps the full value.
void TfmMic::ShowValues() {
  edUM->setText(FloatText(params.uM));
  edCMC->setText(QString::fromStdString(RoundDToStr(params.cmc, 5)));
  edOM->setText(QString::number(params.omega));
  edCH->setText(FloatText(params.micelleCharge));
  edMicIS->setText(FloatText(params.onsFuossCharge));
}

// Shown modally, so its activation is its showing.
void TfmMic::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormActivate(); });
}

void TfmMic::FormActivate() {
  ShowValues();
  bnClose->setFocus();
}

void TfmMic::edUMExit() {
  double value = 0;
  // The modified mark is tested first, so an untouched edit is not even converted. A typed -35 is
  // stored as 35.
  if (edUM->isModified() && StrToFloatSafe(Text(edUM), value)) params.uM = Abs(value);
  ShowValues();
}

void TfmMic::edCMCExit() {
  double value = 0;
  // A negative CMC is refused, not turned positive as the mobility is; 0 is accepted.
  if (edCMC->isModified() && StrToFloatSafe(Text(edCMC), value) && value >= 0)
    params.cmc = value;
  ShowValues();
}

void TfmMic::edOMExit() {
  int value = 0;
  // 0 and negative counts are refused, and the previous omega reappears in the edit.
  if (edOM->isModified() && StrToIntSafe(Text(edOM), value) && value > 0) params.omega = value;
  ShowValues();
}

void TfmMic::edCHExit() {
  double value = 0;
  if (edCH->isModified() && StrToFloatSafe(Text(edCH), value)) params.micelleCharge = Abs(value);
  ShowValues();
}

void TfmMic::edMicISExit() {
  double value = 0;
  if (edMicIS->isModified() && StrToFloatSafe(Text(edMicIS), value))
    params.onsFuossCharge = Abs(value);
  ShowValues();
}

// The pointers differ, so at most one handler runs; any other edit passes without effect.
void TfmMic::Commit(QLineEdit* edit) {
  if (edit == edUM) edUMExit();
  if (edit == edCMC) edCMCExit();
  if (edit == edOM) edOMExit();
  if (edit == edCH) edCHExit();
  if (edit == edMicIS) edMicISExit();
}

bool TfmMic::edKeyDown(QLineEdit* edit, int key) {
  // Committed again by the focus change that follows, which finds the text unchanged.
  return CommitEditKey(
      edit, key, [this](QLineEdit* e) { Commit(e); }, bnClose, [this] { ShowValues(); });
}

bool TfmMic::eventFilter(QObject* watched, QEvent* event) {
  const bool consumed = FilterCommittingEdit(
      watched, event, [this](QLineEdit* e) { Commit(e); },
      [this](QLineEdit* e, int key) { return edKeyDown(e, key); });
  // True ends the event here. Anything not consumed goes on to the dialog's own filter, so the
  // edits keep their normal behaviour.
  return consumed || QDialog::eventFilter(watched, event);
}

void TfmMic::bnCloseClick() { close(); }

TCMCChoice TfmMic::CMCChoice() const {
  if (rbCMC12->isChecked()) return TCMCChoice::sd12s;
  if (rbCMC10->isChecked()) return TCMCChoice::sd10s;
  // Covers rbCMCNo, which the constructor checks, and also the case that no button is checked.
  return TCMCChoice::userValue;
}
