// The run-parameter editor: its message table, pick-list matching, commit rules, and the two
// other run settings.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>
#include <functional>

#include "ui_fixtures.h"

namespace {

// A document with EOF given as a marker time, so that every row can be edited.
TZWData MarkerTimeDocument() {
  TZWData d = AcetateDocument();
  d.eofMode = TZWData::eofMarkerTimeGiven;
  // Differs from the acetate document's 30, so a test can tell which of the two values it sees.
  d.eofValue = 5;
  return d;
}

struct TRunParameters {
  double totalLength, detectorLength, voltage, eofValue;
  int eofMode;
  // Compares the doubles exactly, which is right here: a refused entry must leave the stored
  // numbers untouched, not merely close.
  friend bool operator==(const TRunParameters&, const TRunParameters&) = default;
};
// The values must follow the member order of TRunParameters; four of them are doubles, so a swap
// would still compile.
TRunParameters Stored() {
  return {ZWData.totalLength, ZWData.detectorLength, ZWData.voltage, ZWData.eofValue,
          ZWData.eofMode};
}

}  // namespace

TEST_F(TMainWindowTest, RefusedRunParametersShowTheirBoxAndKeepTheStoredValues) {
  const std::string restored = "\nLast valid value will be restored.";
  struct TCase {
    // Rows from 0 to 5: total length, length to detector, polarity, voltage, EOF kind, EOF value.
    int row;
    QString text;
    TBoxKind kind;
    std::string message;  // the box text is message + "\n" (empty detail)
  };
  // Text that cannot be read gives an Error box; an empty box or a number out of range gives a
  // Warning. Blanks alone count as empty, yet an unreadable text is quoted with its blanks, as in
  // ' 2x'. The separator hint appears for "1,5" because the comma is not the decimal sign in use.
  // "Mox" fails although "Mo" begins "Mobility": the whole text must be the beginning of an item.
  const std::vector<TCase> cases = {
      {0, "", TBoxKind::Warning,
       "'Total capillary length' box cannot be empty.\n\nLast value will be restored."},
      {0, "  ", TBoxKind::Warning,
       "'Total capillary length' box cannot be empty.\n\nLast value will be restored."},
      {1, "", TBoxKind::Warning,
       "'Capillary length to detector' box cannot be empty. Last valid value will be restored."},
      {3, "", TBoxKind::Warning,
       "'Driving voltage' box cannot be empty. Last valid value will be restored."},
      {3, "0", TBoxKind::Warning,
       "Driving voltage cannot be zero. Last valid value will be restored."},
      {3, "-1000", TBoxKind::Warning,
       "Driving voltage value must be positive. Last valid value will be restored.\n\nHint: To "
       "switch electric field orientation, switch 'Polarity (at injection site)'."},
      {5, "", TBoxKind::Warning,
       "Unless EOF is set to 'No EOF', the EOF value box below cannot be empty. Last valid "
       "value will be restored.\n\nHint: To turn electroosmotic flow off, set 'No EOF' in the "
       "EOF box above."},
      {5, "0", TBoxKind::Warning,
       "EOF marker time cannot be zero. Last valid value will be restored."},
      {0, "abc", TBoxKind::Error, "'abc' is not a valid floating point value. " + restored},
      {1, "1,5", TBoxKind::Error,
       "'1,5' is not a valid floating point value (make sure the decimal separator is "
       "recognized in your regional settings). " +
           restored},
      {5, " 2x", TBoxKind::Error, "' 2x' is not a valid floating point value. " + restored},
      {2, "x", TBoxKind::Error,
       "Invalid input value: Polarity (at injection site) must be one of the following:\n"
       "Positive\r\nNegative\r\n" +
           restored},
      {4, "Mox", TBoxKind::Error,
       "Invalid input value: EOF must be one of the following:\nNo EOF\r\nMarker time\r\n"
       "Mobility\r\n" +
           restored},
  };
  Load(MarkerTimeDocument());
  const TRunParameters before = Stored();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    messages.boxes.clear();
    // Reset for each case, so that the check below shows that this very commit set the flag.
    ZWGlobal.Modified = false;
    Type(c.row, c.text);
    PressEnter(c.row);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, c.kind);
    EXPECT_EQ(messages.boxes[0].text, c.message + "\n");
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(ZWGlobal.Modified);  // a refused commit is an edit too
    // The repaint shows the stored values again.
    EXPECT_EQ(RP()->Value(0), "80");
    EXPECT_EQ(RP()->Value(2), "Positive");
    EXPECT_EQ(RP()->Value(4), "Marker time");
    // The open editor must be restored as well as the cell, or the refused text would still be
    // there for the next commit.
    EXPECT_EQ(RP()->TextField(c.row)->text(), RP()->Value(c.row));
  }
}

// The mirror of the "1,5" case: under a comma locale the point draws the separator hint, and an
// accepted number is shown with a comma again.
TEST_F(TMainWindowTest, WithACommaLocaleThePointIsTheOtherSeparator) {
  TScopedLocale comma(',');
  Load(AcetateDocument());
  Type(0, "1.5");
  PressEnter(0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text,
            "'1.5' is not a valid floating point value (make sure the decimal separator is "
            "recognized in your regional settings). \nLast valid value will be restored.\n");
  messages.boxes.clear();
  Type(0, "75,5");
  PressEnter(0);
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(ZWData.totalLength, 75.5);
  EXPECT_EQ(RP()->Value(0), "75,5");
}

TEST_F(TMainWindowTest, AcceptedRunParametersAreStoredAndShownInTheGeneralFormat) {
  Load(MarkerTimeDocument());
  // Blanks around a number are dropped and an exponent is read: "6e1" is stored as 60 and shown as
  // "60", not as typed.
  Type(0, " 65.25 ");
  PressEnter(0);
  Type(1, "6e1");
  PressEnter(1);
  Type(3, "15000");
  PressEnter(3);
  Type(5, "-3");  // a negative marker time passes here; the calculation's checks judge it
  PressEnter(5);
  // The streamed text is evaluated only if the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
  EXPECT_EQ(ZWData.totalLength, 65.25);
  EXPECT_EQ(ZWData.detectorLength, 60);
  EXPECT_EQ(ZWData.voltage, 15000);
  EXPECT_EQ(ZWData.eofValue, -3);
  EXPECT_EQ(RP()->Value(0), "65.25");
  EXPECT_EQ(RP()->Value(1), "60");
}

TEST_F(TMainWindowTest, PickListTextMatchesTheFirstItemItBegins) {
  struct TCase {
    int row;
    QString text;
    double voltage;  // for the polarity row
    int eofMode;     // for the EOF row
  };
  // Matching ignores case and outer blanks and takes the first item in list order. "m" begins both
  // "Marker time" and "Mobility" and gives the former, mode 1; "mo" leaves only "Mobility", mode
  // 2. Empty text begins every item, so it selects the first one, "Positive" or "No EOF".
  const std::vector<TCase> cases = {
      {2, "neg", -20000, 1}, {2, "", 20000, 1},   {2, "N", -20000, 1}, {2, " p ", 20000, 1},
      {4, "m", 20000, 1},    {4, "mo", 20000, 2}, {4, "", 20000, 0},   {4, "MARKER", 20000, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // Loaded afresh for each case: the polarity is kept as the sign of the voltage, so a
    // "Negative" would otherwise carry over to the next row's expectation.
    Load(MarkerTimeDocument());
    Type(c.row, c.text);
    PressEnter(c.row);
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(ZWData.voltage, c.voltage);
    EXPECT_EQ(ZWData.eofMode, c.eofMode);
    EXPECT_EQ(ZWData.eofValue, 5);  // the EOF value stays with every EOF kind
  }
}

// The voltage row refuses a negative number, so the sign can come only from the polarity row. It
// is taken from the text shown there, here the unfinished "Neg", and 1000 is stored as -1000.
TEST_F(TMainWindowTest, TheVoltageTakesThePolarityRowsText) {
  Load(AcetateDocument());
  Type(2, "Neg");  // typed but not committed
  Type(3, "1000");
  PressEnter(3);
  EXPECT_EQ(ZWData.voltage, -1000);
}

TEST_F(TMainWindowTest, AChoiceFromAPickListCommitsAtOnce) {
  Load(AcetateDocument());
  auto* combo = qobject_cast<QComboBox*>(RP()->Editor(4));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(RP()->PickList(4), QStringList({"No EOF", "Marker time", "Mobility"}));
  combo->setCurrentIndex(2);
  // setCurrentIndex does not emit textActivated, which Qt sends only for a user's choice, so the
  // test emits it.
  emit combo->textActivated(combo->currentText());
  EXPECT_EQ(ZWData.eofMode, TZWData::eofMobilityGiven);
  EXPECT_TRUE(ZWGlobal.Modified);
  // The key of row 5 depends on the EOF kind chosen in row 4, and so does whether the row can be
  // entered.
  EXPECT_EQ(RP()->Key(5), "EOF mobility (1e-9 m2/V/s)");
  EXPECT_EQ(RP()->Value(5), "30");  // the new document's EOF value
  EXPECT_TRUE(form->ValueListEditorRPSelectCell(5));

  // A mobility of 0 is accepted.
  Type(5, "0");
  // Zero is refused only for a marker time; as a mobility it is a valid value.
  PressEnter(5);
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(ZWData.eofValue, 0);

  // Typing an item in full is the same as choosing it.
  auto* polarity = qobject_cast<QComboBox*>(RP()->Editor(2));
  ASSERT_NE(polarity, nullptr);
  // No Enter follows: the complete item text commits by itself, unlike the "Neg" of the voltage
  // test.
  Type(2, "Negative");
  EXPECT_EQ(ZWData.voltage, -20000);
  EXPECT_EQ(RP()->Value(2), "Negative");
}

TEST_F(TMainWindowTest, WithNoEOFTheValueRowCannotBeEnteredAndRefusesAValue) {
  Load(AcetateDocument());
  EXPECT_FALSE(form->ValueListEditorRPSelectCell(5));
  EXPECT_TRUE(form->ValueListEditorRPDrawCell(5));
  EXPECT_FALSE(RP()->Editor(5)->isEnabled());
  // Starts from a known row: the move to row 5 is refused, so the current row must still be 4.
  RP()->MoveTo(4);
  RP()->MoveTo(5);
  EXPECT_EQ(RP()->Row(), 4);

  // A value put there before (as a paste would) is refused and cleared.
  RP()->SetRow(0);
  // SetValue writes the cell without entering the row, which gets past the refusal tested above.
  RP()->SetValue(5, "12");
  form->CommitRunParameterRow(5, false);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text,
            "If EOF is set to 'No EOF', the EOF value box below must be empty. The current value "
            "will be cleared.\n");
  EXPECT_EQ(RP()->Value(5), "");
  // Only the cell is emptied. The stored value stays, so it can be shown again once an EOF kind is
  // chosen.
  EXPECT_EQ(ZWData.eofValue, 30);

  // A row index outside the grid is an internal error.
  messages.boxes.clear();
  // The grid's rows end at 5, so 6 is the first index outside it. The commit must answer with a
  // box and not touch any row.
  form->CommitRunParameterRow(6, false);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text,
            "Internal error: invalid ValueListEditor row index\nLast valid value will be "
            "restored.\n");
}

// Enter commits without asking whether the text changed, so the document counts as modified
// although the stored 70 is the same. Leaving a row is different: it commits only after a change.
TEST_F(TMainWindowTest, EnterOnAnUnchangedRowMarksTheDocumentModified) {
  Load(AcetateDocument());
  ASSERT_FALSE(ZWGlobal.Modified);
  PressEnter(1);
  EXPECT_TRUE(ZWGlobal.Modified);
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(Stored().detectorLength, 70);
}

TEST_F(TMainWindowTest, LeavingAChangedRowCommitsIt) {
  Load(AcetateDocument());
  Type(0, "90");
  EXPECT_EQ(ZWData.totalLength, 80);  // typing alone stores nothing
  QTest::keyClick(RP()->TextField(0), Qt::Key_Down);
  EXPECT_EQ(ZWData.totalLength, 90);
  EXPECT_TRUE(ZWGlobal.Modified);
  EXPECT_EQ(RP()->Row(), 1);

  // Moving on from an unchanged row commits nothing.
  ZWGlobal.Modified = false;
  QTest::keyClick(RP()->TextField(1), Qt::Key_Down);
  EXPECT_FALSE(ZWGlobal.Modified);
  EXPECT_EQ(RP()->Row(), 2);
}

TEST_F(TMainWindowTest, TheGridLosingTheFocusCommitsTheCurrentRow) {
  Load(AcetateDocument());
  // Focus changes are delivered only in an active window, so it has to be shown and activated
  // before the editors take the focus.
  ShowActive();
  RP()->TextField(3)->setFocus();
  ASSERT_EQ(RP()->Row(), 3);
  Type(3, "12000");
  // No Enter and no row change here: giving the focus to another control is what commits the
  // 12000.
  form->ComboBoxDisplay->setFocus();
  EXPECT_EQ(ZWData.voltage, 12000);
  EXPECT_TRUE(ZWGlobal.Modified);
}

// The steps build on each other: each one needs the results and the state of the Calculate! action
// left by the one before.
TEST_F(TMainWindowTest, CommitsRecalculateOnlyInAutomaticMode) {
  Load(AcetateDocument());
  form->ActionCalculate->trigger();
  ASSERT_TRUE(ZWGlobal.ResultsValid);
  ASSERT_FALSE(form->ActionCalculate->isEnabled());

  // Typing enables Calculate! at once; a MANUAL commit drops the results.
  Type(3, "25000");
  EXPECT_TRUE(form->ActionCalculate->isEnabled());
  PressEnter(3);
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(form->ActionCalculate->isEnabled());
  // Dropping the results must also empty the calculated column of the list, or old values would
  // stand beside the new voltage.
  EXPECT_EQ(form->ListViewB->topLevelItem(0)->text(2), "");

  // Calculate! commits the row being edited before it calculates.
  Type(3, "30000");
  form->ActionCalculate->trigger();
  EXPECT_EQ(ZWData.voltage, 30000);
  EXPECT_TRUE(ZWGlobal.ResultsValid);

  // In automatic mode each commit ends in a calculation. The refused -5 leaves 30000 stored, and
  // the results are valid for that value.
  ZWGlobal.ManualCalculation = false;
  Type(3, "-5");  // refused, and recalculated all the same
  PressEnter(3);
  EXPECT_EQ(messages.boxes.size(), 1u);
  EXPECT_TRUE(ZWGlobal.ResultsValid);
  EXPECT_FALSE(form->ActionCalculate->isEnabled());
}

TEST_F(TMainWindowTest, IonicStrengthBoxAndSignalChoice) {
  Load(AcetateDocument());
  // The view setting the box to the document's state is no edit.
  form->CheckBoxISCorrection->setChecked(true);
  EXPECT_FALSE(ZWGlobal.Modified);
  // This time the box differs from the document, so it counts as an edit and is stored at once.
  form->CheckBoxISCorrection->setChecked(false);
  EXPECT_FALSE(ZWData.isCorrection);
  EXPECT_TRUE(ZWGlobal.Modified);

  ZWGlobal.Modified = false;
  // Makes the reference ranges differ from the current ones first; without this the later check
  // for 3 could pass with nothing copied.
  ZWData.chartScaleRef.SetDefault();
  ZWData.chartScale.uvStart = 3;
  form->ComboBoxDisplay->setCurrentIndex(3);
  // Emitted by hand, since setCurrentIndex alone does not send activated.
  emit form->ComboBoxDisplay->activated(3);
  EXPECT_EQ(ZWData.GetDisplaySignal(), 3);
  EXPECT_EQ(ZWData.chartScaleRef.uvStart, 3);  // the reference takes the current ranges
  EXPECT_TRUE(ZWGlobal.Modified);
  EXPECT_EQ(form->ComboBoxDisplay->currentText(), "Indirect UV - Sodium");
}

// A changed value is an edit whichever way it is committed, also on the way to a calculation;
// a calculation that commits nothing new is no edit.
TEST_F(TMainWindowTest, ACommitThatChangesAValueMarksTheDocumentWhicheverWayItComes) {
  using TCommit = std::function<void(QLineEdit*)>;
  const struct {
    const char* way;
    TCommit commit;
    bool calculated;
  } ways[] = {
      {"Enter", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Return); }, false},
      {"leaving the cell", [this](QLineEdit*) { form->ComboBoxDisplay->setFocus(); }, false},
      {"moving to the next row", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_Down); }, false},
      {"Calculate!", [this](QLineEdit*) { form->ActionCalculate->trigger(); }, true},
      {"F5", [](QLineEdit* f) { QTest::keyClick(f, Qt::Key_F5); }, true},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    Load(AcetateDocument());
    ShowActive();
    QLineEdit* field = RP()->TextField(0);
    field->setFocus();
    Type(0, "90");
    ASSERT_FALSE(ZWGlobal.Modified);
    w.commit(field);
    EXPECT_EQ(ZWData.totalLength, 90);
    EXPECT_TRUE(ZWGlobal.Modified);
    EXPECT_EQ(ZWGlobal.ResultsValid, w.calculated);
    EXPECT_TRUE(messages.boxes.empty());

    // With nothing new, neither way of calculating marks the document.
    for (const bool f5 : {false, true}) {
      ZWGlobal.Modified = false;
      RP()->TextField(0)->setFocus();
      Type(0, "90");  // the stored value typed again
      if (f5)
        QTest::keyClick(RP()->TextField(0), Qt::Key_F5);
      else
        form->ActionCalculate->trigger();
      EXPECT_TRUE(ZWGlobal.ResultsValid) << f5;
      EXPECT_FALSE(ZWGlobal.Modified) << f5;
    }
  }
}

// A row entered and left without a change changes nothing: shown results stay, and the
// document is not marked; a text typed back to the stored one is no change either.
TEST_F(TMainWindowTest, ARowEnteredAndLeftUnchangedChangesNothing) {
  Load(MarkerTimeDocument());
  ShowActive();
  form->ActionCalculate->trigger();
  ASSERT_TRUE(ZWGlobal.ResultsValid);
  const auto expectUntouched = [&](const char* what) {
    EXPECT_TRUE(ZWGlobal.ResultsValid) << what;
    EXPECT_TRUE(form->ActionExport->isEnabled()) << what;
    EXPECT_TRUE(form->ActionPrint->isEnabled()) << what;
    EXPECT_FALSE(form->ActionCalculate->isEnabled()) << what;
    EXPECT_FALSE(ZWGlobal.Modified) << what;
    EXPECT_FALSE(form->ListViewB->topLevelItem(0)->text(2).isEmpty()) << what;
  };
  for (int row : {0, 3, 5}) {
    QTest::mouseClick(RP()->TextField(row), Qt::LeftButton);
    ASSERT_EQ(RP()->Row(), row);
    form->ListViewB->setFocus();
    expectUntouched("left for the list");
  }
  QTest::mouseClick(RP()->TextField(1), Qt::LeftButton);
  QTest::mouseClick(RP()->TextField(3), Qt::LeftButton);
  form->ComboBoxDisplay->setFocus();
  expectUntouched("from row to row, then out");

  RP()->TextField(1)->setFocus();
  Type(1, "7");
  Type(1, "70");
  QTest::keyClick(RP()->TextField(1), Qt::Key_Down);
  form->ListViewB->setFocus();
  EXPECT_TRUE(ZWGlobal.ResultsValid);
  EXPECT_FALSE(ZWGlobal.Modified);
  EXPECT_TRUE(messages.boxes.empty());
}

// After the repaint of a commit the focus is where the user put it: the clicked row's field
// takes the typing at once, and after Enter the field keeps it.
TEST_F(TMainWindowTest, TheClickedRowKeepsTheFocusThroughTheCommitsRepaint) {
  Load(AcetateDocument());
  ShowActive();
  QTest::mouseClick(RP()->TextField(0), Qt::LeftButton);
  Type(0, "90");
  QTest::mouseClick(RP()->TextField(3), Qt::LeftButton);
  EXPECT_EQ(ZWData.totalLength, 90);
  EXPECT_EQ(RP()->Row(), 3);
  ASSERT_EQ(QApplication::focusWidget(), RP()->TextField(3));
  QLineEdit* field = RP()->TextField(3);
  field->selectAll();
  QTest::keyClicks(QApplication::focusWidget(), "15000");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(ZWData.voltage, 15000);
  EXPECT_EQ(QApplication::focusWidget(), RP()->TextField(3));
  EXPECT_EQ(RP()->Row(), 3);

  // The same for a row with a pick list, entered by a click after a change elsewhere.
  Type(3, "16000");
  QTest::mouseClick(RP()->TextField(4), Qt::LeftButton);
  EXPECT_EQ(ZWData.voltage, 16000);
  EXPECT_EQ(RP()->Row(), 4);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == RP()->Editor(4) || RP()->Editor(4)->isAncestorOf(focus));
}
