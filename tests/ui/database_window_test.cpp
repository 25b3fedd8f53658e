// The database dialog: pick and modify modes on a working copy, the list commands and their
// enabled states, sorting by a column, and OK writing the file before the copy becomes DBC.

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "dialog_script.h"

namespace {

// The database file's bytes; empty when it cannot be read.
QByteArray FileBytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

std::vector<std::string> Names(const TDBC& db) {
  std::vector<std::string> names;
  for (const TConstituent& c : db.items) names.push_back(c.name);
  return names;
}

class TDBPickTest : public TDialogScriptTest {
 protected:
  void SetUp() override {
    TDialogScriptTest::SetUp();
    TDBC db = TestDatabase();  // Acetic acid, Sodium, Potassium, Lithium
    db.items.push_back(
        Make<TConstituent>("Phosphoric acid", 3, 0, {71.5, 61.4, 33.9}, {12.35, 7.2, 2.16}));
    db.items.push_back(Make<TConstituent>("lactic acid", 1, 0, {36.5}, {3.86}));
    SaveDatabase(db, Path("Zonewright.dbc"));
    ASSERT_TRUE(LoadDatabase(DBC));
    fileBefore = FileBytes(DatabasePath());
  }

  // Opens the dialog playing `script`; returns its result.
  int Open(bool modify, const TScript& script) {
    OnDBPick(script);
    return dbPick->Execute(modify);
  }
  void Select(int row) { dbPick->ListViewC->setCurrentItem(dbPick->ListViewC->topLevelItem(row)); }
  void ClickColumn(int column) { emit dbPick->ListViewC->header()->sectionClicked(column); }

  QByteArray fileBefore;
};

}  // namespace

TEST_F(TDBPickTest, PickModeHidesTheToolsAndEnterPicksTheSelectedRow) {
  const int result = Open(false, [&] {
    EXPECT_EQ(dbPick->windowTitle(), "Pick from database");
    EXPECT_FALSE(dbPick->ToolBarC->isVisibleTo(dbPick.get()));
    EXPECT_FALSE(dbPick->BitBtnOK->isVisibleTo(dbPick.get()));
    EXPECT_TRUE(dbPick->BitBtnPick->isVisibleTo(dbPick.get()));
    // Opening selects row 0; the list shows names and values in the list format.
    EXPECT_EQ(dbPick->SelectedIndex(), 0);
    EXPECT_TRUE(dbPick->ActionPick->isEnabled());
    ASSERT_EQ(DBNames(), Names(DBC));
    QTreeWidgetItem* acetic = dbPick->ListViewC->topLevelItem(0);
    EXPECT_EQ(acetic->text(4), "42.400");  // u(-1)
    EXPECT_EQ(acetic->text(12), "4.756");  // pKa(-1)
    EXPECT_EQ(acetic->text(5), "");        // no u(+1)
    Select(2);
    QTest::keyClick(dbPick->ListViewC, Qt::Key_Return);
  });
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(dbPick->pickedIndex, 2);
  EXPECT_EQ(dbPick->workingCopy[dbPick->pickedIndex].name, "Potassium");
  // Keys of modify mode do nothing here.
  Open(false, [&] {
    EXPECT_FALSE(dbPick->ListViewCKeyPress('.'));
    EXPECT_EQ(dbPick->workingCopy.Count(), DBC.Count());
  });
}

TEST_F(TDBPickTest, PickModeWithAnEmptyDatabasePicksNothing) {
  DBC = TDBC();
  const int result = Open(false, [&] {
    EXPECT_EQ(dbPick->ListViewC->topLevelItemCount(), 0);
    EXPECT_FALSE(dbPick->ActionPick->isEnabled());
    dbPick->ActionPickExecute();
    EXPECT_EQ(dbPick->result(), QDialog::Rejected);
    dbPick->BitBtnCancel->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
}

TEST_F(TDBPickTest, OkWritesTheFileAndReplacesTheDatabaseAndCancelDoesNeither) {
  const TDBC before = DBC;
  // Remove Sodium, then Cancel: nothing changed, and the next opening shows it again.
  EXPECT_EQ(Open(true,
                 [&] {
                   Select(1);
                   QTest::keyClick(dbPick->ListViewC, Qt::Key_Period);  // '.' removes
                   EXPECT_EQ(DBNames()[1], "Potassium");
                   EXPECT_EQ(dbPick->SelectedIndex(), 1);
                   dbPick->BitBtnCancel->click();
                 }),
            QDialog::Rejected);
  EXPECT_EQ(Names(DBC), Names(before));
  EXPECT_EQ(FileBytes(DatabasePath()), fileBefore);
  Open(true, [&] {
    EXPECT_EQ(DBNames(), Names(before));
    dbPick->reject();
  });

  // Remove Sodium, then OK: DBC and the file hold the copy.
  EXPECT_EQ(Open(true,
                 [&] {
                   EXPECT_EQ(dbPick->windowTitle(), "Modify database");
                   Select(1);
                   dbPick->ActionRemove->trigger();
                   dbPick->BitBtnOK->click();
                 }),
            QDialog::Accepted);
  EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
  const std::vector<std::string> expected = {"Acetic acid", "Potassium", "Lithium",
                                             "Phosphoric acid", "lactic acid"};
  EXPECT_EQ(Names(DBC), expected);
  TDBC reread;
  ASSERT_TRUE(LoadDatabase(reread));
  EXPECT_EQ(Names(reread), expected);

  // Enter in modify mode saves at once, like OK.
  EXPECT_EQ(Open(true,
                 [&] {
                   Select(0);
                   dbPick->ActionMoveUp->trigger();
                   QTest::keyClick(dbPick->ListViewC, Qt::Key_Enter);
                 }),
            QDialog::Accepted);
  ASSERT_TRUE(LoadDatabase(reread));
  EXPECT_EQ(reread.items.back().name, "Acetic acid");
  EXPECT_EQ(Names(DBC), Names(reread));
}

TEST_F(TDBPickTest, AFailedSaveLeavesTheDatabaseAndTheDialogAsTheyWere) {
  const TDBC before = DBC;
  SetDatabasePath(Path("missing-folder/Zonewright.dbc"));
  const int result = Open(true, [&] {
    Select(0);
    dbPick->ActionRemove->trigger();
    dbPick->BitBtnOK->click();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(messages.boxes[0].text, "Cannot create database file\n" +
                                          Path("missing-folder/Zonewright.dbc") +
                                          ": No such file or directory");
    // Memory and disk still agree; the edit stays in the dialog for another try or Cancel.
    EXPECT_EQ(Names(DBC), Names(before));
    EXPECT_EQ(dbPick->workingCopy.Count(), before.Count() - 1);
    dbPick->BitBtnCancel->click();
  });
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(Names(DBC), Names(before));
}

TEST_F(TDBPickTest, SelectionEnablesTheCommandsAndMovesWrapAround) {
  Open(true, [&] {
    const int last = DBC.Count() - 1;
    EXPECT_TRUE(dbPick->ToolBarC->isVisibleTo(dbPick.get()));
    for (QAction* a :
         {dbPick->ActionRemove, dbPick->ActionEdit, dbPick->ActionMoveUp, dbPick->ActionMoveDown})
      EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

    Select(0);
    dbPick->ActionMoveUp->trigger();  // the first swaps with the last
    EXPECT_EQ(dbPick->SelectedIndex(), last);
    EXPECT_EQ(DBNames()[static_cast<std::size_t>(last)], "Acetic acid");
    EXPECT_EQ(DBNames()[0], "lactic acid");
    dbPick->ActionMoveDown->trigger();  // and back
    EXPECT_EQ(dbPick->SelectedIndex(), 0);
    EXPECT_EQ(DBNames()[0], "Acetic acid");

    // Removing the last row leaves no selection and the four commands disabled.
    Select(last);
    dbPick->ActionRemove->trigger();
    EXPECT_EQ(dbPick->SelectedIndex(), -1);
    for (QAction* a :
         {dbPick->ActionRemove, dbPick->ActionEdit, dbPick->ActionMoveUp, dbPick->ActionMoveDown})
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    // One row left: no moves.
    while (dbPick->workingCopy.Count() > 1) {
      Select(0);
      dbPick->ActionRemove->trigger();
    }
    Select(0);
    EXPECT_TRUE(dbPick->ActionRemove->isEnabled());
    EXPECT_FALSE(dbPick->ActionMoveUp->isEnabled());
    EXPECT_FALSE(dbPick->ActionMoveDown->isEnabled());
    dbPick->reject();
  });
}

TEST_F(TDBPickTest, ColumnClicksSortTheCopyEachColumnKeepingItsDirection) {
  Open(true, [&] {
    ClickColumn(0);  // names Z to A, without regard to case
    EXPECT_EQ(DBNames(), (std::vector<std::string>{"Sodium", "Potassium", "Phosphoric acid",
                                                   "Lithium", "lactic acid", "Acetic acid"}));
    ClickColumn(2);  // u(-3): those without the charge first, in their order
    EXPECT_EQ(DBNames(), (std::vector<std::string>{"Sodium", "Potassium", "Lithium", "lactic acid",
                                                   "Acetic acid", "Phosphoric acid"}));
    ClickColumn(2);
    EXPECT_EQ(DBNames().front(), "Phosphoric acid");
    ClickColumn(0);  // the name column's flag is its own: now A to Z
    EXPECT_EQ(DBNames(), (std::vector<std::string>{"Acetic acid", "lactic acid", "Lithium",
                                                   "Phosphoric acid", "Potassium", "Sodium"}));
    ClickColumn(13);  // pKa(+1): ascending after those without it
    EXPECT_EQ(DBNames(), (std::vector<std::string>{"Acetic acid", "lactic acid", "Phosphoric acid",
                                                   "Lithium", "Potassium", "Sodium"}));
    EXPECT_FALSE(dbPick->ListViewCKeyPress('x'));
    EXPECT_THROW(dbPick->ListViewCColumnClick(17), TZWError);
    dbPick->reject();
  });
  EXPECT_EQ(Names(DBC)[0], "Acetic acid");  // sorting happened on the copy only
  EXPECT_EQ(Names(DBC)[1], "Sodium");
}

TEST_F(TDBPickTest, AddAsksWhetherToSortByNameAndEditKeepsTheRow) {
  auto addRubidium = [&](const std::string& name) {
    OnAddEdit([&, name] {
      Fill({{0, QString::fromStdString(name)}, {MobilityRow(1), "80.6"}, {PKaRow(1), "16"}});
      addEdit->BitBtnAdd->click();
    });
  };
  Open(true, [&] {
    // '-' adds; No keeps the new constituent last.
    messages.confirmAnswer = false;
    addRubidium("Rubidium");
    QTest::keyClick(dbPick->ListViewC, Qt::Key_Minus);
    EXPECT_FALSE(ScriptsLeft());
    ASSERT_FALSE(messages.boxes.empty());
    EXPECT_EQ(messages.boxes.back().text,
              "Sort database by name?\n\n('No' means the new constituent will be added at the "
              "end of the list.)");
    EXPECT_EQ(DBNames().back(), "Rubidium");
    EXPECT_EQ(dbPick->SelectedIndex(), -1);

    // Yes sorts A to Z, and the next click on "Name" sorts Z to A.
    messages.confirmAnswer = true;
    addRubidium("Cesium");
    dbPick->ActionAdd->trigger();
    EXPECT_EQ(DBNames(),
              (std::vector<std::string>{"Acetic acid", "Cesium", "lactic acid", "Lithium",
                                        "Phosphoric acid", "Potassium", "Rubidium", "Sodium"}));
    ClickColumn(0);
    EXPECT_EQ(DBNames().front(), "Sodium");

    // A namesake is refused in the add/edit dialog, which the user then cancels.
    messages.boxes.clear();
    OnAddEdit([&] {
      Fill({{0, "cesium"}, {MobilityRow(1), "80"}, {PKaRow(1), "16"}});
      addEdit->BitBtnAdd->click();
      addEdit->BitBtnCancel->click();
    });
    dbPick->ActionAdd->trigger();
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text,
              "'cesium' is already among constituents. Choose a different name.\n");
    EXPECT_EQ(dbPick->workingCopy.Count(), 8);

    // Edit on a double click: the copy takes the change, the row stays selected.
    const int row = DBRow("Lithium");
    OnAddEdit([&] {
      EXPECT_EQ(Grid()->Value(0), "Lithium");
      Fill({{MobilityRow(1), "40.2"}});
      addEdit->BitBtnEdit->click();
    });
    Select(row);
    emit dbPick->ListViewC->itemDoubleClicked(dbPick->ListViewC->topLevelItem(row), 0);
    EXPECT_EQ(dbPick->SelectedIndex(), row);
    EXPECT_EQ(dbPick->workingCopy[row].u[0], 40.2);
    EXPECT_EQ(dbPick->ListViewC->topLevelItem(row)->text(5), "40.200");
    dbPick->reject();
  });
  EXPECT_EQ(DBC.Count(), 6);  // all of it on the copy
}
