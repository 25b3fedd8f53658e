// The run-parameter editor's commit rules and the other run settings of the main window.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "ui/main/main_window.h"
#include "ui/main/number_text.h"
#include "ui/main/run_parameter_editor.h"

namespace {

// The order of both lists is part of the logic: index 0 here means a positive voltage, and the
// index in eofItems is stored as eofMode. The repaint and the row 5 checks use the same spellings.
const QStringList polarityItems{"Positive", "Negative"};
const QStringList eofItems{"No EOF", "Marker time", "Mobility"};

// The first item that begins with the trimmed text, compared without regard to case; an empty
// text matches the first item. -1 when none does.
int PickListMatch(const QString& text, const QStringList& items) {
  // "neg" gives 1 in polarityItems. In eofItems "m" gives 1, because "Marker time" comes before
  // "Mobility", and "mo" gives 2. A text longer than an item is compared with the whole item and
  // so fails.
  const QString t = text.trimmed();
  for (int i = 0; i < items.size(); ++i)
    if (QString::compare(t, items[i].left(t.size()), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

[[noreturn]] void RaiseNoMatch(const QString& key, const QStringList& items) {
  std::string text =
      "Invalid input value: " + key.toStdString() + " must be one of the following:\n";
  for (const QString& item : items) text += item.toStdString() + "\r\n";
  RaiseError(text);
}

// A flag that is true for the lifetime of the guard.
class TFlagGuard {
 public:
  // saved is read before the flag is set, so a guard nested in another one puts back true and the
  // flag stays set until the outer guard ends.
  explicit TFlagGuard(bool& flag) : flag(flag), saved(flag) { flag = true; }
  ~TFlagGuard() { flag = saved; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag;
  bool saved;
};

// The stored run parameters bit by bit, so that -0 typed over 0 counts as the change the file
// records.
using TRunParameterBits = std::array<uint64_t, 5>;
// As doubles 0 and -0 compare equal, but their sign bits differ, so the arrays differ. A new run
// parameter must be added here too, or its edits would be reported as no change.
TRunParameterBits RunParameterBits(const TZWData& d) {
  return {std::bit_cast<uint64_t>(d.totalLength), std::bit_cast<uint64_t>(d.detectorLength),
          std::bit_cast<uint64_t>(d.voltage), static_cast<uint64_t>(d.eofMode),
          std::bit_cast<uint64_t>(d.eofValue)};
}

}  // namespace

bool TFormMain::CommitRunParameter(bool calculate) {
  return CommitRunParameterRow(ValueListEditorRP->Row(), calculate);
}

bool TFormMain::CommitRunParameterRow(int row, bool calculate) {
  // Set for the whole commit, messages and repaint included. ShowDocument clears and restores the
  // focus, and an editor event raised by that finds the flag set in the handlers below and returns
  // instead of committing again.
  TFlagGuard committing(committingRunParameter);
  TRunParameterEditor* rp = ValueListEditorRP;
  const TRunParameterBits before = RunParameterBits(ZWData);
  try {
    if (row < 0 || row > 5) RaiseError("Internal error: invalid ValueListEditor row index");
    // Each case assigns to ZWData only after its text has been converted and checked. A refused
    // text therefore leaves the old value in place, and the repaint at the end puts it back into
    // the box.
    const QString text = rp->Value(row);
    const bool empty = text.trimmed().isEmpty();
    switch (row) {
      case 0:
        if (empty)
          ShowWarning(
              "'Total capillary length' box cannot be empty.\n\nLast value will be restored.", "");
        else
          ZWData.totalLength = StrToFloat(text);  // its range is checked when calculating
        break;
      case 1:
        if (empty)
          ShowWarning(
              "'Capillary length to detector' box cannot be empty. Last valid value will be "
              "restored.",
              "");
        else
          ZWData.detectorLength = StrToFloat(text);
        break;
      case 2: {
        // An emptied box is no error here: it matches the first item and commits as "Positive".
        const int match = PickListMatch(text, polarityItems);
        if (match < 0) RaiseNoMatch(rp->Key(2), polarityItems);
        // One number holds both rows: the magnitude is the driving voltage, the sign the polarity.
        // 15000 becomes -15000 on "Negative" and stays -15000 when "Negative" is committed again,
        // since fabs comes first.
        ZWData.voltage = match == 0 ? std::fabs(ZWData.voltage) : -std::fabs(ZWData.voltage);
        break;
      }
      case 3: {
        if (empty) {
          ShowWarning("'Driving voltage' box cannot be empty. Last valid value will be restored.",
                      "");
          break;
        }
        // The box takes a magnitude and the sign comes from row 2: 20000 is stored as -20000 under
        // "Negative", while a typed -20000 is refused.
        const double v = StrToFloat(text);
        if (v == 0)
          ShowWarning("Driving voltage cannot be zero. Last valid value will be restored.", "");
        else if (v < 0)
          ShowWarning(
              "Driving voltage value must be positive. Last valid value will be restored.\n\n"
              "Hint: To switch electric field orientation, switch 'Polarity (at injection site)'.",
              "");
        else
          ZWData.voltage = rp->Value(2) == "Positive" ? v : -v;
        break;
      }
      case 4: {
        const int match = PickListMatch(text, eofItems);
        if (match < 0) RaiseNoMatch(rp->Key(4), eofItems);
        ZWData.eofMode = static_cast<int8_t>(match);  // the EOF value stays
        break;
      }
      case 5: {
        // The mode is taken from the text shown in row 4. Under "No EOF" nothing is stored: the
        // repaint empties the box but eofValue survives, and it shows again once a mode with a
        // value is chosen.
        const QString eof = rp->Value(4);
        if (eof == "No EOF") {
          if (!empty)
            ShowWarning(
                "If EOF is set to 'No EOF', the EOF value box below must be empty. The current "
                "value will be cleared.",
                "");
        } else if (eof == "Marker time" || eof == "Mobility") {
          if (empty) {
            ShowWarning(
                "Unless EOF is set to 'No EOF', the EOF value box below cannot be empty. Last "
                "valid value will be restored.\n\nHint: To turn electroosmotic flow off, set 'No "
                "EOF' in the EOF box above.",
                "");
            break;
          }
          const double v = StrToFloat(text);
          if (eof == "Marker time" && v == 0)
            ShowWarning("EOF marker time cannot be zero. Last valid value will be restored.", "");
          else
            ZWData.eofValue = v;  // a mobility may be 0 or negative
        }
        break;
      }
    }
  } catch (const TConversionError& error) {
    std::string text = error.what();
    // The separator that the regional settings do not use: with a decimal comma, a point in the
    // message adds the hint.
    const char other = NumberLocale().decimalSeparator == ',' ? '.' : ',';
    if (text.find(other) != std::string::npos)
      text += " (make sure the decimal separator is recognized in your regional settings)";
    ShowError(text + ". " + "\nLast valid value will be restored.", "");
  } catch (const std::exception& error) {
    ShowError(std::string(error.what()) + "\nLast valid value will be restored.", "");
  }
  // Compared before ShowDocument, so that only the edit itself counts and nothing a recalculation
  // may do to the document.
  const bool changed = RunParameterBits(ZWData) != before;
  // Runs after refused input as well, since this repaint is what restores the last value. With
  // calculate false it also marks the results invalid and blanks them.
  ShowDocument(calculate);
  return changed;
}

void TFormMain::ValueListEditorRPValidate(int row) {
  // ShowDocument holds tag at 1 while it fills the editor, so its own writes are not taken for
  // input.
  if (ValueListEditorRP->tag == 1 || committingRunParameter) return;
  CommitRunParameterRow(row, !ZWGlobal.ManualCalculation);
  ZWGlobal.Modified = true;
}

void TFormMain::ValueListEditorRPKeyDown(int key) {
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
  if (ValueListEditorRP->tag == 1 || committingRunParameter) return;
  CommitRunParameter(!ZWGlobal.ManualCalculation);
  ZWGlobal.Modified = true;
}

// Typing makes the command available before anything is committed; the next ShowDocument sets it
// again according to whether the results are valid.
void TFormMain::ValueListEditorRPStringsChanging() { ActionCalculate->setEnabled(true); }

// Runs on changes of the text, so it must tell a finished choice from typing. The comparison is
// exact: "Neg" waits for Enter or for leaving the row, "Negative" is committed at once.
void TFormMain::ValueListEditorRPStringsChange() {
  TRunParameterEditor* rp = ValueListEditorRP;
  if (rp->tag == 1 || committingRunParameter) return;
  const int row = rp->Row();
  const QString text = rp->Value(row);
  // What a choice from a drop-down list produces: commit it at once.
  if ((row == 2 && polarityItems.contains(text)) || (row == 4 && eofItems.contains(text))) {
    CommitRunParameter(!ZWGlobal.ManualCalculation);
    ZWGlobal.Modified = true;
    rp->viewport()->update();
  }
}

bool TFormMain::ValueListEditorRPSelectCell(int row) const {
  return !(row == 5 && ValueListEditorRP->Value(4) == "No EOF");
}

// The same condition as in ValueListEditorRPSelectCell; change both together, so that the row
// drawn specially remains the one that cannot be entered.
bool TFormMain::ValueListEditorRPDrawCell(int row) const {
  return row == 5 && ValueListEditorRP->Value(4) == "No EOF";
}

void TFormMain::CheckBoxISCorrectionClick() {
  // The view sets the box to the document's state; that is no edit.
  if (CheckBoxISCorrection->isChecked() == ZWData.isCorrection) return;
  // Stored before the repaint, which sets the box from this field; in the reverse order the user's
  // click would be undone.
  ZWData.isCorrection = CheckBoxISCorrection->isChecked();
  ShowDocument(!ZWGlobal.ManualCalculation);
  ZWGlobal.Modified = true;
}

// Unlike the check box handler this one does not compare with the stored state: each call
// recalculates or repaints and marks the document modified. From index 2 on the entries are the
// BGE constituents in order, so index 3 is the second constituent.
void TFormMain::ComboBoxDisplayChange(int index) {
  ZWData.SetDisplaySignal(index);
  ShowDocument(!ZWGlobal.ManualCalculation);
  ZWGlobal.Modified = true;
}
