// The add/edit constituent dialog: opening by kind and mode, the staged accept checks with
// their messages, the amount check, Enter, and the pick from the database.

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <map>

#include "dialog_script.h"
#include "numerics/errors.h"
#include "ui/main/exception_display.h"

namespace {

// Selects the list that Run works on and the Execute method it calls. The database kind differs
// from the other two in having no value in row 1 and no pick button.
enum TKind { analyte = 0, bge = 1, database = 2 };

// Holds one list per kind. The dialog edits the list it is given in place, so the tests read their
// results from these members after Run returns.
class TAddEditTest : public TDialogScriptTest {
 protected:
  // The base class sets up first. DBC is filled once per test, while the three lists can be
  // refilled later through ResetLists.
  void SetUp() override {
    TDialogScriptTest::SetUp();
    DBC = TestDatabase();
    ResetLists();
  }

  // Tables of cases call this before each case, because an element appended for add mode stays in
  // its list even when the dialog is cancelled.
  void ResetLists() {
    bgeList.items = {BgeConstituent("Sodium", 0, 1, {51.9}, {16}, 10)};
    analyteList.items = {Make<TConstituentA>("Potassium", 0, 1, {76.2}, {16})};
    dbList = TestDatabase();
  }

  // Runs the dialog on the kind's list (add mode on a new last element), playing `script`.
  int Run(TKind kind, bool edit, int index, const TScript& script) {
    // The script is handed over before the dialog opens, since the Execute call returns only with
    // the dialog's result, when there is nothing left to type into.
    OnAddEdit(script);
    switch (kind) {
      case analyte:
        // The caller appends the empty element and the dialog fills the last one. In add mode
        // `index` does not choose the target: the tests pass 0 and find the new entry at position
        // 1.
        if (!edit) analyteList.Resize(analyteList.Count() + 1);
        return addEdit->ExecuteAnalyte(&analyteList, edit, index);
      case bge:
        if (!edit) bgeList.Resize(bgeList.Count() + 1);
        return addEdit->ExecuteBGE(&bgeList, edit, index);
      case database:
        if (!edit) dbList.Resize(dbList.Count() + 1);
        return addEdit->ExecuteDatabase(&dbList, edit, index);
    }
    // Reached only by a value outside the three enumerators, as every case returns.
    return -1;
  }

  TConstituentBVector bgeList;
  TConstituentAVector analyteList;
  TDBC dbList;
};

}  // namespace

TEST_F(TAddEditTest, OpeningSetsCaptionRowOneAndButtonsByKindAndMode) {
  struct TCase {
    TKind kind;
    bool edit;
    const char* caption;
    const char* key;
    bool pickList, readOnly;
  };
  // Row 1 changes with the kind: a pick list for an analyte's amount, a plain concentration field
  // for a BGE constituent, and a blank read-only row for a database entry.
  const TCase cases[] = {
      {analyte, false, "Add analyte...", "Amount", true, false},
      {analyte, true, "Edit analyte...", "Amount", true, false},
      {bge, false, "Add BGE constituent...", "c (mM)", false, false},
      {bge, true, "Edit BGE constituent...", "c (mM)", false, false},
      {database, false, "Add constituent to database...", " ", false, true},
      {database, true, "Edit constituent from database...", " ", false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.caption);
    // Set at the end of the script. Without it, a dialog that never played the script would pass
    // with no expectation evaluated.
    bool checked = false;
    Run(c.kind, c.edit, 0, [&] {
      EXPECT_EQ(addEdit->windowTitle().toStdString(), c.caption);
      EXPECT_EQ(Grid()->Key(1).toStdString(), c.key);
      EXPECT_EQ(qobject_cast<QComboBox*>(Grid()->Editor(1)) != nullptr, c.pickList);
      EXPECT_EQ(Grid()->TextField(1)->isReadOnly(), c.readOnly);
      // isVisibleTo tells whether the button would show if the dialog did, so the answer does not
      // depend on the window being on screen.
      EXPECT_EQ(addEdit->BitBtnAdd->isVisibleTo(addEdit.get()), !c.edit);
      EXPECT_EQ(addEdit->BitBtnEdit->isVisibleTo(addEdit.get()), c.edit);
      EXPECT_EQ(addEdit->BitBtnPickFromDB->isVisibleTo(addEdit.get()), c.kind != database);
      if (!c.edit) {
        for (const std::string& value : GridValues()) EXPECT_EQ(value, "");
      }
      checked = true;
    });
    EXPECT_TRUE(checked);
  }
  EXPECT_EQ(addEdit->target, nullptr);  // the caller's list is held only while open

  // Edit mode shows the element: an acid with charges -2 and -1, concentration 20.
  bgeList.items = {BgeConstituent("Oxalic acid", 2, 0, {74.1, 40.1}, {4.266, 1.252}, 20)};
  // The vectors start at the most negative charge: 74.1 and 4.266 belong to -2, 40.1 and 1.252 to
  // -1. With no positive charges, the +1 row stays empty.
  Run(bge, true, 0, [&] {
    const std::vector<std::string> v = GridValues();
    EXPECT_EQ(v[0], "Oxalic acid");
    EXPECT_EQ(v[1], "20");
    EXPECT_EQ(v[MobilityRow(-2)], "74.1");
    EXPECT_EQ(v[MobilityRow(-1)], "40.1");
    EXPECT_EQ(v[PKaRow(-2)], "4.266");
    EXPECT_EQ(v[PKaRow(-1)], "1.252");
    EXPECT_EQ(v[MobilityRow(1)], "");
  });
  analyteList[0].amount = "XL";
  Run(analyte, true, 0, [&] { EXPECT_EQ(Grid()->Value(1), "XL"); });
  // The list holds one element here, so index 5 must be refused by an exception. No script is
  // given because no dialog is expected.
  EXPECT_THROW(addEdit->ExecuteBGE(&bgeList, true, 5), TZWError);
}

// Each refused case must raise exactly one box: the complaints of one stage are joined in it, and
// no later stage adds its own.
TEST_F(TAddEditTest, AcceptChecksStageByStageWithTheirMessages) {
  const int uM2 = MobilityRow(-2), uM1 = MobilityRow(-1), uP1 = MobilityRow(1);
  const int pM2 = PKaRow(-2), pM1 = PKaRow(-1), pP1 = PKaRow(1);
  const std::string mismatch = "Input values (u, pKa) do not match values in database.";
  struct TCase {
    const char* what;
    TKind kind;
    bool edit;
    std::map<int, QString> rows;
    std::string box;  // empty: accepted; a box's text ends with the detail line's "\n"
    // Set where the box goes on after the expected text, so that only its beginning is compared.
    bool prefixOnly = false;
  };
  // Some rows differ by one detail. With -2 and +1 filled, -1 is a gap, yet -2, -1, +1 passes. '
  // sODIUM ' collides with Sodium because case and outer blanks are ignored, though the message
  // quotes it as typed. Acetic acid has the database's mobility 42.4 but pKa 4.9 instead of 4.756,
  // which is enough for a mismatch.
  const TCase cases[] = {
      {"nothing typed",
       bge,
       false,
       {},
       "Name missing.\nConcentration (c) missing.\nu and pKa values missing.\n\n"},
      {"analyte with a name and one mobility",
       analyte,
       false,
       {{0, "X"}, {uM1, "30"}},
       "Amount missing.\nu(-1) and pKa(-1) fields must be either both filled or both empty.\n\n"},
      {"database entry needs no row 1",
       database,
       false,
       {{0, "X"}},
       "u and pKa values missing.\n\n"},
      {"blanks are empty",
       bge,
       false,
       {{0, "  "}, {1, " "}, {uP1, "30"}, {pP1, "9"}},
       "Name missing.\nConcentration (c) missing.\n\n"},
      {"a gap at -1",
       bge,
       false,
       {{0, "X"}, {1, "5"}, {uM2, "20"}, {pM2, "3"}, {uP1, "30"}, {pP1, "9"}},
       "u(-1) field must be filled.\npKa(-1) field must be filled.\n\n"},
      {"charges -2, -1, +1 without -3",
       bge,
       false,
       {{0, "X"},
        {1, "5"},
        {uM2, "40"},
        {pM2, "9"},
        {uM1, "20"},
        {pM1, "5"},
        {uP1, "30"},
        {pP1, "3"}},
       ""},
      {"own name kept in edit mode",
       bge,
       true,
       {{0, "Sodium"}, {1, "12"}, {uP1, "51.9"}, {pP1, "16"}},
       ""},
      {"BGE namesake in other case and blanks",
       bge,
       false,
       {{0, " sODIUM "}, {1, "5"}, {uP1, "51.9"}, {pP1, "16"}},
       "' sODIUM ' is already among BGE constituents. Choose a different name.\n"},
      {"analyte namesake",
       analyte,
       false,
       {{0, "potassium"}, {1, "L"}, {uP1, "76.2"}, {pP1, "16"}},
       "'potassium' is already among analytes. Choose a different name.\n"},
      {"database namesake, no database comparison",
       database,
       false,
       {{0, "Lithium"}, {uP1, "99"}, {pP1, "3"}},
       "'Lithium' is already among constituents. Choose a different name.\n"},
      {"database entry with a new name",
       database,
       false,
       {{0, "Rubidium"}, {uP1, "80.6"}, {pP1, "16"}},
       ""},
      {"database mismatch of a BGE constituent",
       bge,
       false,
       {{0, "Acetic acid"}, {1, "5"}, {uM1, "42.4"}, {pM1, "4.9"}},
       mismatch,
       true},
      {"the constituent's own check",
       bge,
       false,
       {{0, "none"}, {1, "-1"}, {uM1, "-5"}, {pM1, "4"}},
       "Name must be other than 'NONE'.\nu(-1) must be positive.\n  Concentration must be "
       "positive.\n\n"},
      {"a number that does not convert",
       bge,
       false,
       {{0, "X"}, {1, "5"}, {uM1, "4x"}, {pM1, "4"}},
       "'4x' is not a valid floating point value"},
      {"an amount that is no class",
       analyte,
       false,
       {{0, "X"}, {1, "Q"}, {uP1, "30"}, {pP1, "9"}},
       "  Amount must be 'S', 'M', 'L', or 'XL'.\n\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture, so boxes and list entries of an earlier case would otherwise
    // change the box count or cause a false namesake.
    messages.boxes.clear();
    ResetLists();
    const int result = Run(c.kind, c.edit, 0, [&] {
      Fill(c.rows);
      (c.edit ? addEdit->BitBtnEdit : addEdit->BitBtnAdd)->click();
    });
    if (c.box.empty()) {
      EXPECT_EQ(result, QDialog::Accepted);
      EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
      continue;
    }
    EXPECT_EQ(result, QDialog::Rejected);  // still open when the user cancels
    // An assertion rather than an expectation, because the element is indexed next.
    ASSERT_EQ(messages.boxes.size(), 1u);
    if (c.prefixOnly)
      EXPECT_EQ(messages.boxes[0].text.substr(0, c.box.size()), c.box);
    else
      EXPECT_EQ(messages.boxes[0].text, c.box);
  }
}

// A name that the files cannot hold is refused where it is typed, for every kind and by
// either way of accepting, in the words the save would use; nothing is written.
TEST_F(TAddEditTest, ANameTheFilesCannotHoldIsRefusedOnAccept) {
  // The trailing blank is deliberate: the message quotes the name without it, while the grid must
  // still hold it after the refusal.
  const QString name = QString::fromUtf8("\xCE\xB2-Alanine ");
  const std::string sentence =
      "The name '\xCE\xB2-Alanine' contains characters that cannot be stored in the file "
      "(Windows-1252).";
  // The save refuses the same name with the same sentence.
  TZWData d = AcetateDocument();
  d.bge[0].name = "\xCE\xB2-Alanine";
  try {
    SaveDocument(d, Path("refused.zwd"));
    ADD_FAILURE() << "saved";
  } catch (const TZWError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file\n" + sentence);
  }
  // A complete pair for charge +1 leaves the name as the only thing to object to.
  const std::map<int, QString> values = {{0, name}, {MobilityRow(1), "30"}, {PKaRow(1), "9"}};
  for (const TKind kind : {analyte, bge, database})
    for (const bool edit : {false, true})
      for (const bool enter : {false, true}) {
        SCOPED_TRACE(std::to_string(kind) + (edit ? " edit" : " add") + (enter ? " Enter" : ""));
        messages.boxes.clear();
        ResetLists();
        const int result = Run(kind, edit, 0, [&] {
          std::map<int, QString> rows = values;
          // Row 1 is required for analytes and BGE constituents, and read-only for database
          // entries, so it is filled only for the first two.
          if (kind != database) rows[1] = kind == bge ? "5" : "M";
          Fill(rows);
          if (enter)
            QTest::keyClick(Grid()->TextField(0), Qt::Key_Return);
          else
            (edit ? addEdit->BitBtnEdit : addEdit->BitBtnAdd)->click();
          EXPECT_TRUE(Grid()->Value(0) == name);  // the dialog stays with the typed name
        });
        EXPECT_EQ(result, QDialog::Rejected);
        ASSERT_EQ(messages.boxes.size(), 1u);
        EXPECT_EQ(messages.boxes[0].text, sentence + "\n");
        // After a cancelled add the appended element is still there, at position 1 behind the
        // single initial one. The database starts with more entries, so its last one is found by
        // count.
        const int last = edit ? 0 : 1;
        const std::string written = kind == analyte ? analyteList[last].name
                                    : kind == bge   ? bgeList[last].name
                                                    : dbList[edit ? 0 : dbList.Count() - 1].name;
        // Searching for the plain part of the name also catches a version written with its first
        // character replaced or dropped.
        EXPECT_EQ(written.find("Alanine"), std::string::npos) << written;
      }
}

TEST_F(TAddEditTest, AcceptedInputIsWrittenIntoTheElementInPlace) {
  // Under a decimal comma, "2,5" must arrive in the element as 2.5.
  TScopedLocale comma(',');
  ASSERT_EQ(Run(bge, false, 0,
                [&] {
                  Fill({{0, "  Citric acid "},
                        {1, "2,5"},
                        {MobilityRow(-3), "54,7"},
                        {PKaRow(-3), "6,396"},
                        {MobilityRow(-2), "40,6"},
                        {PKaRow(-2), "4,761"},
                        {MobilityRow(-1), "28,7"},
                        {PKaRow(-1), "3,128"}});
                  addEdit->BitBtnAdd->click();
                }),
            QDialog::Accepted);
  ASSERT_EQ(bgeList.Count(), 2);
  const TConstituentB& b = bgeList[1];
  EXPECT_EQ(b.name, "Citric acid");
  EXPECT_EQ(b.nNeg, 3);
  EXPECT_EQ(b.nPos, 0);
  EXPECT_EQ(b.c, 2.5);
  // Ordered from charge -3 up to -1, whatever the order of typing.
  EXPECT_EQ(b.u, (std::vector<double>{54.7, 40.6, 28.7}));
  EXPECT_EQ(b.pKa, (std::vector<double>{6.396, 4.761, 3.128}));
  // One form per charge plus the neutral one: 3 + 0 + 1 = 4.
  EXPECT_EQ(b.cForm.size(), 4u);  // the form concentrations follow the charges
  // Index 0 was passed, yet the first element must be untouched in add mode.
  EXPECT_EQ(bgeList[0].name, "Sodium");

  ASSERT_EQ(Run(analyte, false, 0,
                [&] {
                  Fill({{0, "Cesium"}, {1, "xl"}, {MobilityRow(1), "80"}, {PKaRow(1), "16"}});
                  QTest::keyClick(Grid()->TextField(0), Qt::Key_Return);
                }),
            QDialog::Accepted);
  // Enter ran the amount check of the current row only; the accept upper-cases the text.
  EXPECT_EQ(analyteList[1].amount, "XL");
}

TEST_F(TAddEditTest, AmountIsCompletedWhenTheRowIsLeftAndAWrongOneKeepsTheFocus) {
  Run(analyte, false, 0, [&] {
    addEdit->show();
    // Focus moves between widgets only in an active window, and the amount check hangs on those
    // moves.
    ASSERT_TRUE(QTest::qWaitForWindowActive(addEdit.get()));
    QLineEdit* amount = Grid()->TextField(1);
    // Selecting everything makes the typed text replace the old. An empty text needs Backspace,
    // since typing no keys would leave the old amount in place.
    auto type = [&](const QString& text) {
      amount->setFocus();
      amount->selectAll();
      if (text.isEmpty())
        QTest::keyClick(amount, Qt::Key_Backspace);
      else
        QTest::keyClicks(amount, text);
    };
    type("xl");
    Grid()->TextField(2)->setFocus();
    EXPECT_EQ(amount->text(), "XL");
    EXPECT_EQ(Grid()->Row(), 2);

    type("m");
    addEdit->BitBtnPickFromDB->setFocus();  // the grid loses the focus
    EXPECT_EQ(amount->text(), "M");

    type("q");
    Grid()->TextField(3)->setFocus();
    // Lets pending events run before the focus is examined, so that the final state is seen and
    // not one in between.
    QApplication::processEvents();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "Invalid input value: Amount must be one of the following:\nS\r\nM\r\nL\r\nXL\r\n");
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on the row's editor itself or on a widget inside it, such as the line edit
    // of a combo box.
    EXPECT_TRUE(focus == Grid()->Editor(1) || Grid()->Editor(1)->isAncestorOf(focus));
    EXPECT_EQ(Grid()->Row(), 1);
    EXPECT_EQ(amount->text(), "q");
    // Cancel stays possible: leaving for it checks nothing.
    addEdit->BitBtnCancel->setFocus();
    EXPECT_EQ(messages.boxes.size(), 1u);

    type("");
    Grid()->TextField(0)->setFocus();
    // An amount left empty becomes "S" without a message, unlike a wrong one.
    EXPECT_EQ(amount->text(), "S");
    EXPECT_EQ(messages.boxes.size(), 1u);

    // Enter runs the check first; a wrong amount stops the accept.
    type("y");
    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_EQ(messages.boxes.size(), 2u);
    // The first 20 characters are exactly "Invalid input value:".
    EXPECT_EQ(messages.boxes[1].text.substr(0, 20), "Invalid input value:");
    EXPECT_TRUE(addEdit->isVisible());
    addEdit->reject();
  });
  // Rejecting with "y" still in the field must add no third box. The count also exposes a script
  // cut short, because an ASSERT inside the lambda leaves only the lambda.
  EXPECT_EQ(messages.boxes.size(), 2u);
}

TEST_F(TAddEditTest, EnterAcceptsInEditModeAlthoughTheAddButtonIsHidden) {
  const int result = Run(bge, true, 0, [&] {
    // Only the concentration changes. The name and values shown for Sodium stay, and its own name
    // does not count as a namesake.
    Fill({{1, "15"}});
    // Key_Enter is the keypad key; the other tests press Key_Return.
    QTest::keyClick(Grid()->TextField(1), Qt::Key_Enter);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(bgeList[0].c, 15);
}

TEST_F(TAddEditTest, PickFromDatabaseFillsNameAndValuesAndKeepsRowOne) {
  Run(bge, false, 0, [&] {
    // The mobility at -4 has no pKa and no counterpart in the picked constituent, so it shows
    // whether the pick clears old rows or only overwrites some.
    Fill({{1, "7"}, {MobilityRow(-4), "9"}, {0, "typed"}});
    const std::vector<std::string> before = GridValues();
    // Cancel in the database dialog: nothing changes, row 1 becomes current.
    addEdit->BitBtnPickFromDB->click();
    EXPECT_EQ(GridValues(), before);
    EXPECT_EQ(Grid()->Row(), 1);

    // Registered only now, so the first click above ran without a choice and counted as a cancel.
    PickFromDatabase("Acetic acid");
    addEdit->BitBtnPickFromDB->click();
    // The pick script must have been used up, which shows that the second click really opened the
    // database dialog.
    EXPECT_FALSE(ScriptsLeft());
    EXPECT_EQ(dialogs.executed.back(), "FormDBPick");
    const std::vector<std::string> v = GridValues();
    EXPECT_EQ(v[0], "Acetic acid");
    EXPECT_EQ(v[1], "7");
    // Had the 9 survived, the half-filled pair at -4 would stop the accept below.
    EXPECT_EQ(v[MobilityRow(-4)], "");
    EXPECT_EQ(v[MobilityRow(-1)], "42.4");
    EXPECT_EQ(v[PKaRow(-1)], "4.756");
    EXPECT_EQ(Grid()->Row(), 1);
    // The picked values equal the database's, so the comparison on accept finds no mismatch, and
    // the concentration 7 typed before the pick is stored with them.
    addEdit->BitBtnAdd->click();
  });
  EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
  EXPECT_EQ(bgeList[1].name, "Acetic acid");
  EXPECT_EQ(bgeList[1].c, 7);
}
