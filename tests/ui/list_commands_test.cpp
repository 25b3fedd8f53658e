// The main window's constituent lists: add, edit, remove and move through the add/edit
// dialog on a copy of the document, keys and mouse, the column sort with its direction flags
// and recalculation rule, and the openers of the other windows with their conditions.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "dialog_script.h"
#include "model/names.h"
#include "ui/analysis/amplitudes_window.h"
#include "ui/analysis/buffer_capacity_window.h"
#include "ui/analysis/complexation_window.h"
#include "ui/analysis/parameter_scan_window.h"

namespace {

std::vector<std::string> ListNames(const QTreeWidget* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    names.push_back(list->topLevelItem(i)->text(0).toStdString());
  return names;
}

template <class L>
std::vector<std::string> Names(const L& list) {
  std::vector<std::string> names;
  for (const auto& c : list.items) names.push_back(c.name);
  return names;
}

int SelectedRow(const QTreeWidget* list) {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

class TListCommandsTest : public TDialogScriptTest {
 protected:
  void Select(QTreeWidget* list, int row) { list->setCurrentItem(list->topLevelItem(row)); }
  void ClickColumn(QTreeWidget* list, int column) { emit list->header()->sectionClicked(column); }
  void Calculate() {
    form->ActionCalculate->trigger();
    ASSERT_TRUE(ZWGlobal.ResultsValid) << (messages.boxes.empty() ? "" : messages.boxes[0].text);
  }
  // Queues an add/edit run that picks `name` from the database, fills row 1 and accepts.
  void PickAndAccept(const std::string& name, const QString& row1) {
    OnAddEdit([this, name, row1] {
      PickFromDatabase(name);
      addEdit->BitBtnPickFromDB->click();
      Fill({{1, row1}});
      addEdit->BitBtnAdd->click();
    });
  }
  void ExpectListActions(bool removeEdit, bool moves) const {
    EXPECT_EQ(form->ActionRemoveB->isEnabled(), removeEdit);
    EXPECT_EQ(form->ActionEditB->isEnabled(), removeEdit);
    EXPECT_EQ(form->ActionMoveUpB->isEnabled(), moves);
    EXPECT_EQ(form->ActionMoveDownB->isEnabled(), moves);
  }
};

}  // namespace

TEST_F(TListCommandsTest, ADocumentIsBuiltFromTheShippedDatabaseEditedMovedAndRemoved) {
  // A copy of the shipped database, so that nothing can write the program's own file.
  ASSERT_TRUE(QFile::copy(ZW_PROGRAM_DIR "/Zonewright.dbc", QPath("shipped.dbc")));
  SetDatabasePath(Path("shipped.dbc"));
  StartBlank();
  ASSERT_GT(DBC.Count(), 40);
  ExpectListActions(false, false);

  PickAndAccept("Acetic acid", "20");
  form->ActionAddB->trigger();
  PickAndAccept("Sodium", "10");
  form->ActionAddB->trigger();
  PickAndAccept("Potassium", "m");
  form->ActionAddA->trigger();
  EXPECT_FALSE(ScriptsLeft());
  ASSERT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
  EXPECT_TRUE(ZWGlobal.Modified);
  ASSERT_EQ(Names(ZWData.bge), (std::vector<std::string>{"Acetic acid", "Sodium"}));
  EXPECT_EQ(ListNames(form->ListViewB), Names(ZWData.bge));
  EXPECT_EQ(SelectedRow(form->ListViewB), -1);  // no row is selected after Add
  ExpectListActions(false, false);
  const TConstituent* sodium = nullptr;
  for (const TConstituent& c : DBC.items)
    if (c.name == "Sodium") sodium = &c;
  ASSERT_NE(sodium, nullptr);
  EXPECT_EQ(ZWData.bge[1].u, sodium->u);
  EXPECT_EQ(ZWData.bge[1].pKa, sodium->pKa);
  EXPECT_EQ(ZWData.bge[1].c, 10);
  ASSERT_EQ(ZWData.analytes.Count(), 1);
  EXPECT_EQ(ZWData.analytes[0].amount, "M");
  EXPECT_EQ(ZWData.analytes[0].uv.size(), 2u);
  Calculate();

  // Edit Sodium's concentration: the same row stays selected; MANUAL mode drops the results.
  Select(form->ListViewB, 1);
  ExpectListActions(true, true);
  OnAddEdit([this] {
    EXPECT_EQ(Grid()->Value(0), "Sodium");
    EXPECT_EQ(Grid()->Value(1), "10");
    Fill({{1, "12"}});
    addEdit->BitBtnEdit->click();
  });
  form->ActionEditB->trigger();
  EXPECT_EQ(ZWData.bge[1].c, 12);
  EXPECT_EQ(SelectedRow(form->ListViewB), 1);
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_EQ(form->ListViewB->topLevelItem(1)->text(1), "12.000");

  // Past both ends: the last row down to the front, the first up to the end.
  ZWGlobal.Modified = false;
  form->ActionMoveDownB->trigger();
  EXPECT_EQ(Names(ZWData.bge), (std::vector<std::string>{"Sodium", "Acetic acid"}));
  EXPECT_EQ(SelectedRow(form->ListViewB), 0);
  EXPECT_TRUE(ZWGlobal.Modified);
  form->ActionMoveUpB->trigger();
  EXPECT_EQ(Names(ZWData.bge), (std::vector<std::string>{"Acetic acid", "Sodium"}));
  EXPECT_EQ(SelectedRow(form->ListViewB), 1);
  EXPECT_EQ(ListNames(form->ListViewB), Names(ZWData.bge));

  // Remove the last row: nothing stays selected and Remove and Edit are disabled.
  form->ActionRemoveB->trigger();
  EXPECT_EQ(Names(ZWData.bge), (std::vector<std::string>{"Acetic acid"}));
  EXPECT_EQ(ZWData.analytes[0].uv.size(), 1u);
  EXPECT_EQ(SelectedRow(form->ListViewB), -1);
  ExpectListActions(false, false);
  EXPECT_EQ(form->ListViewA->columnCount(), 23);

  // Sodium back, then the document calculates.
  PickAndAccept("Sodium", "10");
  form->ActionAddB->trigger();
  Calculate();
  EXPECT_EQ(form->ValueListEditorSP->rowCount(), 9);
}

TEST_F(TListCommandsTest, RemoveSelectsTheRowNowAtTheSameIndexAndOneRowAllowsNoMoves) {
  Load(AcetateDocument());
  Select(form->ListViewA, 0);
  EXPECT_TRUE(form->ActionMoveUpA->isEnabled());
  form->ActionRemoveA->trigger();
  EXPECT_EQ(Names(ZWData.analytes), (std::vector<std::string>{"Lithium"}));
  EXPECT_EQ(SelectedRow(form->ListViewA), 0);
  EXPECT_TRUE(form->ActionRemoveA->isEnabled());
  EXPECT_FALSE(form->ActionMoveUpA->isEnabled());
  EXPECT_FALSE(form->ActionMoveDownA->isEnabled());
  form->ListViewA->clearSelection();
  EXPECT_FALSE(form->ActionEditA->isEnabled());
}

TEST_F(TListCommandsTest, CancelInTheDialogLeavesTheDocumentItsFlagAndItsResults) {
  Load(AcetateDocument());
  Calculate();
  const std::vector<std::string> shown = ListNames(form->ListViewB);
  form->ActionAddB->trigger();  // no script: the dialog is cancelled
  Select(form->ListViewB, 0);
  // An edit refused at the database check has written the copy's element; Cancel drops it.
  OnAddEdit([this] {
    Fill({{MobilityRow(-1), "40"}});
    addEdit->BitBtnEdit->click();
    addEdit->BitBtnCancel->click();
  });
  form->ActionEditB->trigger();
  EXPECT_FALSE(ScriptsLeft());
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.substr(0, 21), "Input values (u, pKa)");
  EXPECT_EQ(dialogs.executed, (std::vector<std::string>{"FormAddEdit", "FormAddEdit"}));
  EXPECT_FALSE(ZWGlobal.Modified);
  EXPECT_TRUE(ZWGlobal.ResultsValid);
  EXPECT_EQ(ZWData.bge.Count(), 2);
  EXPECT_EQ(ZWData.bge[0].u[0], 42.4);
  EXPECT_EQ(ListNames(form->ListViewB), shown);
  EXPECT_FALSE(form->ListViewB->topLevelItem(0)->text(2).isEmpty());  // u_eff still shown
}

TEST_F(TListCommandsTest, AddingABGEConstituentAddsAUVColumnAndDropsTheShownResults) {
  Load(AcetateDocument());
  Calculate();
  OnAddEdit([this] {
    Fill({{0, "Chloride"}, {1, "1"}, {MobilityRow(-1), "79.1"}, {PKaRow(-1), "-2"}});
    addEdit->BitBtnAdd->click();
  });
  form->ActionAddB->trigger();
  ASSERT_EQ(ZWData.bge.Count(), 3);
  EXPECT_EQ(form->ListViewA->columnCount(), 25);
  EXPECT_EQ(form->ListViewA->headerItem()->text(8), "UV [Chloride]");
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(form->ListViewA->topLevelItem(0)->text(2).isEmpty());
  EXPECT_TRUE(ZWGlobal.Modified);
}

TEST_F(TListCommandsTest, InsertDeleteAndDoubleClickRunTheCommands) {
  Load(AcetateDocument());
  Select(form->ListViewB, 1);
  QTest::keyClick(form->ListViewB, Qt::Key_Insert);  // Add, although a row is selected
  ASSERT_EQ(dialogs.executed.size(), 1u);
  EXPECT_EQ(addEdit->windowTitle(), "Add BGE constituent...");

  OnAddEdit([this] {
    EXPECT_EQ(addEdit->windowTitle(), "Edit analyte...");
    EXPECT_EQ(Grid()->Value(0), "Lithium");
    addEdit->reject();
  });
  Select(form->ListViewA, 1);
  emit form->ListViewA->itemDoubleClicked(form->ListViewA->topLevelItem(1), 0);
  EXPECT_FALSE(ScriptsLeft());

  QTest::keyClick(form->ListViewA, Qt::Key_Delete);
  EXPECT_EQ(Names(ZWData.analytes), (std::vector<std::string>{"Potassium"}));
  form->ListViewA->clearSelection();
  QTest::keyClick(form->ListViewA, Qt::Key_Delete);  // nothing selected: nothing removed
  EXPECT_EQ(ZWData.analytes.Count(), 1);
  emit form->ListViewA->itemDoubleClicked(form->ListViewA->topLevelItem(0), 0);
  EXPECT_EQ(dialogs.executed.size(), 2u);
}

// The repaint after a list command leaves the keyboard with the list: Delete and the arrow
// keys go on working on the row that the command left current, in both lists.
TEST_F(TListCommandsTest, AListKeepsTheFocusAndItsCurrentRowThroughDeleteAndMoves) {
  TZWData d = AcetateDocument();
  d.AddBGE(BgeConstituent("Magnesium", 0, 2, {28, 55}, {16, 12}, 1));
  d.AddBGE(BgeConstituent("Lithium", 0, 1, {40.1}, {16}, 1));
  d.SetCounts(4, 3);
  d.analytes[2] = Make<TConstituentA>("Cesium", 0, 1, {80}, {16});
  d.analytes[2].SetBGECount(4);
  Load(d);
  ShowActive();
  for (QTreeWidget* list : {form->ListViewB, form->ListViewA}) {
    SCOPED_TRACE(list->objectName().toStdString());
    const std::size_t count = ListNames(list).size();
    list->setFocus();
    Select(list, 0);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 0);
    EXPECT_EQ(SelectedRow(list), 0);
    // The arrow keys move from the current row, and Delete removes the row they reach.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(SelectedRow(list), 1);
    const std::string second = list->topLevelItem(1)->text(0).toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(QApplication::focusWidget(), list);
    const std::vector<std::string> left = ListNames(list);
    EXPECT_EQ(left.size(), count - 2);
    EXPECT_EQ(std::count(left.begin(), left.end(), second), 0);
    // Move up keeps the focus in the list too.
    Select(list, 0);
    (list == form->ListViewB ? form->ActionMoveUpB : form->ActionMoveUpA)->trigger();
    EXPECT_EQ(QApplication::focusWidget(), list);
  }
}

TEST_F(TListCommandsTest, EachColumnSortsInTurnBothWaysAndRecalculatesOnlyShownResults) {
  TZWData d = AcetateDocument();
  d.AddBGE(BgeConstituent("Magnesium", 0, 2, {28, 55}, {16, 12}, 1));
  // Each pass clicks every column twice, so the second starts from the same flags.
  for (const bool calculated : {false, true}) {
    SCOPED_TRACE(calculated ? "with valid results" : "without results");
    Load(d);
    if (calculated) Calculate();
    struct TClick {
      int column;
      std::vector<std::string> order;
    };
    const TClick clicks[] = {
        {0, {"Sodium", "Magnesium", "Acetic acid"}},  // names Z to A
        {1, {"Magnesium", "Sodium", "Acetic acid"}},  // c ascending, its own first click
        {0, {"Acetic acid", "Magnesium", "Sodium"}},  // names A to Z
        {9, {"Acetic acid", "Sodium", "Magnesium"}},  // c(+2): those without it first
        {9, {"Magnesium", "Sodium", "Acetic acid"}},  // and last
        {1, {"Acetic acid", "Sodium", "Magnesium"}},  // c descending
    };
    for (const TClick& click : clicks) {
      ZWGlobal.Modified = false;
      ClickColumn(form->ListViewB, click.column);
      EXPECT_EQ(Names(ZWData.bge), click.order) << "column " << click.column;
      EXPECT_EQ(ListNames(form->ListViewB), click.order);
      EXPECT_TRUE(ZWGlobal.Modified);
      EXPECT_EQ(ZWGlobal.ResultsValid, calculated);
      EXPECT_EQ(form->ListViewB->topLevelItem(0)->text(2).isEmpty(), !calculated);
    }
    EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
  }
}

TEST_F(TListCommandsTest, AnalytesSortByTheUVColumnOfABGEConstituentAndFlagsFollowTheirColumn) {
  Load(AcetateDocument());
  Calculate();
  auto uv = [](int analyte) { return ZWData.analytes[analyte].uv.at(1); };
  ClickColumn(form->ListViewA, 7);  // "UV [Sodium]"
  EXPECT_TRUE(ZWGlobal.ResultsValid);
  EXPECT_LE(uv(0), uv(1));
  const std::vector<std::string> ascending = Names(ZWData.analytes);
  ClickColumn(form->ListViewA, 7);
  EXPECT_GE(uv(0), uv(1));
  EXPECT_NE(Names(ZWData.analytes), ascending);  // the two values differ
  ClickColumn(form->ListViewA, 1);               // "Amount": both "L", the order stays
  EXPECT_NE(Names(ZWData.analytes), ascending);

  // u(+1) ascending; a new BGE constituent moves the column one to the right, and its flag
  // with it, so the next click there sorts descending.
  const int uPlus1 = 22 + 2 - 16 + 4;
  ClickColumn(form->ListViewA, uPlus1);
  EXPECT_EQ(Names(ZWData.analytes), (std::vector<std::string>{"Lithium", "Potassium"}));
  OnAddEdit([this] {
    Fill({{0, "Chloride"}, {1, "1"}, {MobilityRow(-1), "79.1"}, {PKaRow(-1), "-2"}});
    addEdit->BitBtnAdd->click();
  });
  form->ActionAddB->trigger();
  ASSERT_EQ(form->ListViewA->headerItem()->text(uPlus1 + 1), "u(+1)");
  ClickColumn(form->ListViewA, uPlus1 + 1);
  EXPECT_EQ(Names(ZWData.analytes), (std::vector<std::string>{"Potassium", "Lithium"}));

  EXPECT_THROW(form->ListViewAColumnClick(form->ListViewA->columnCount()), TZWError);
  EXPECT_THROW(form->ListViewBColumnClick(28), TZWError);
}

TEST_F(TListCommandsTest, UVColumnFlagsStayWithTheirConstituentWhenBGEConstituentsComeAndGo) {
  Load(AcetateDocument());
  Calculate();
  // Analyte 0 before analyte 1 in the UV value relative to BGE constituent k.
  auto ascending = [](int k) {
    return ZWData.analytes[0].uv.at(k) < ZWData.analytes[1].uv.at(k);
  };
  auto descending = [](int k) {
    return ZWData.analytes[0].uv.at(k) > ZWData.analytes[1].uv.at(k);
  };
  ClickColumn(form->ListViewA, 6);  // "UV [Acetic acid]": its flag back to false
  ClickColumn(form->ListViewA, 6);
  ClickColumn(form->ListViewA, 7);  // "UV [Sodium]", first click
  EXPECT_TRUE(ascending(1));

  // Chloride's UV column comes after Sodium's: Sodium's flag stays with it.
  OnAddEdit([this] {
    Fill({{0, "Chloride"}, {1, "1"}, {MobilityRow(-1), "79.1"}, {PKaRow(-1), "-2"}});
    addEdit->BitBtnAdd->click();
  });
  form->ActionAddB->trigger();
  Calculate();
  ASSERT_EQ(form->ListViewA->headerItem()->text(7), "UV [Sodium]");
  ClickColumn(form->ListViewA, 7);  // its second click
  EXPECT_TRUE(descending(1));
  ClickColumn(form->ListViewA, 7);  // and third: Sodium's flag true, the others false

  // Removing Sodium takes its flag with it; the other two keep theirs.
  Select(form->ListViewB, 1);
  form->ActionRemoveB->trigger();
  Calculate();
  ASSERT_EQ(form->ListViewA->headerItem()->text(6), "UV [Acetic acid]");
  ASSERT_EQ(form->ListViewA->headerItem()->text(7), "UV [Chloride]");
  ClickColumn(form->ListViewA, 6);
  EXPECT_TRUE(ascending(0));
  ClickColumn(form->ListViewA, 7);
  EXPECT_TRUE(ascending(1));
}

TEST_F(TListCommandsTest, NamesAreFoldedAndComparedByTheWindowsCollation) {
  // The window installs a collation that upper-cases beyond ASCII and ignores case.
  EXPECT_EQ(UpperCaseText("éthanol"), "ÉTHANOL");
  EXPECT_EQ(CompareNamesIgnoringCase("Acetic acid", "aCETIC ACID"), 0);
  TZWData d = AcetateDocument();
  d.bge[0].SetName("acetic acid");
  d.bge[1].SetName("Barbital");
  Load(d);
  ClickColumn(form->ListViewB, 0);
  EXPECT_EQ(Names(ZWData.bge), (std::vector<std::string>{"Barbital", "acetic acid"}));
}

TEST_F(TListCommandsTest, WindowsOpenUnderTheirConditions) {
  auto* amp = new TfmAmp(form.get());
  auto* complex = new TfmComplex(form.get());
  auto* graph = new TfmGraph(form.get());
  auto* bc = new TfmBC(form.get());
  fmAmp = amp;
  fmComplex = complex;
  fmGraph = graph;
  fmBC = bc;
  auto opened = [&](const std::function<void()>& command) {
    dialogs.executed.clear();
    command();
    return dialogs.executed;
  };
  using TNames = std::vector<std::string>;
  const TNames none;
  const auto amplitudes = [&] { form->bnAmp->click(); };

  StartBlank();
  EXPECT_EQ(opened(amplitudes), none);  // no constituent
  Load(AcetateDocument());
  EXPECT_EQ(opened(amplitudes), none);  // MANUAL mode, not calculated
  Calculate();
  EXPECT_EQ(opened(amplitudes), TNames{"fmAmp"});
  Type(3, "25000");  // a run parameter typed since: Calculate! is enabled again
  EXPECT_TRUE(form->ActionCalculate->isEnabled());
  EXPECT_EQ(opened(amplitudes), none);
  form->ActionSwitchCalcModeExecute();  // AUTOMATIC: the results are always current
  Type(3, "30000");
  EXPECT_EQ(opened(amplitudes), TNames{"fmAmp"});
  form->ActionSwitchCalcModeExecute();

  EXPECT_EQ(opened([&] { form->Complex1->trigger(); }), TNames{"fmComplex"});
  EXPECT_EQ(opened([&] { form->Graph1->trigger(); }), TNames{"fmGraph"});
  EXPECT_EQ(opened([&] { form->BC1->trigger(); }), TNames{"fmBC"});
  EXPECT_EQ(opened([&] { form->ActionDBModify->trigger(); }), TNames{"FormDBPick"});
  EXPECT_TRUE(dbPick->modify);

  fmAmp = nullptr;
  fmComplex = nullptr;
  fmGraph = nullptr;
  fmBC = nullptr;
}
