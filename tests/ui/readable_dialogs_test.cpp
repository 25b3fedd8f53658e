// What a new user reads first: every key, header and cell of the add/edit dialog, the main
// window's lists and the database dialog shows its text whole in the font in use; one box per
// refused Enter in the add/edit dialog.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <map>

#include "dialog_script.h"
#include "files/database_file.h"

namespace {

// Like a modal box, takes the keyboard focus while it is open: its button has the focus as
// soon as it becomes the active window.
class TFocusTakingMessages : public TRecordingMessages {
 public:
  void ShowBox(TBoxKind kind, const std::string& caption, const std::string& text) override {
    TRecordingMessages::ShowBox(kind, caption, text);
    QWidget box;
    QPushButton ok("OK", &box);
    ok.setFocus();
    box.show();
    box.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(QApplication::focusWidget(), &ok);
  }
};

// Every shown column of a list: its header and each of its cells within the column's width.
void ExpectTextsFit(const QTreeWidget* list) {
  const QFontMetrics header(list->header()->font());
  const QFontMetrics cells(list->font());
  for (int column = 0; column < list->columnCount(); ++column) {
    const int width = list->columnWidth(column);
    if (width == 0) continue;  // a hidden column
    const QString caption = list->headerItem()->text(column);
    EXPECT_LE(header.horizontalAdvance(caption), width) << caption.toStdString();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
      const QString text = list->topLevelItem(row)->text(column);
      EXPECT_LE(cells.horizontalAdvance(text), width)
          << caption.toStdString() << ": " << text.toStdString();
    }
  }
}

// Every cell of a table without headers within its column's width; the last column stretches
// over the rest of the table.
void ExpectTextsFit(const QTableWidget* table) {
  const QFontMetrics cells(table->font());
  for (int column = 0; column < table->columnCount(); ++column)
    for (int row = 0; row < table->rowCount(); ++row) {
      const QTableWidgetItem* item = table->item(row, column);
      if (!item) continue;
      EXPECT_LE(cells.horizontalAdvance(item->text()), table->columnWidth(column))
          << item->text().toStdString();
    }
}

class TReadableTest : public TDialogScriptTest {};
class TReadableListsTest : public TMainWindowTest {};

}  // namespace

TEST_F(TReadableTest, AddEditKeysFitTheirColumnForEveryKind) {
  const TAddEditGrid* grid = Grid();
  const QFontMetrics metrics(grid->font());
  TConstituentAVector analytes;
  TConstituentBVector bges;
  TDBC database;
  analytes.Resize(1);
  bges.Resize(1);
  database.Resize(1);
  int keyWidth = -1;
  for (int kind = 0; kind < 3; ++kind) {
    OnAddEdit([&] {
      if (keyWidth < 0) keyWidth = grid->columnWidth(0);
      EXPECT_EQ(grid->columnWidth(0), keyWidth);  // the dialog keeps its size for every kind
      EXPECT_GE(grid->columnWidth(1), 154);
      for (int row = 0; row < TAddEditGrid::rows; ++row)
        EXPECT_LE(metrics.horizontalAdvance(grid->Key(row)), grid->columnWidth(0))
            << grid->Key(row).toStdString();
      EXPECT_LE(grid->columnWidth(0) + grid->columnWidth(1), grid->width());
      addEdit->reject();
    });
    if (kind == 0) addEdit->ExecuteAnalyte(&analytes, false, 0);
    if (kind == 1) addEdit->ExecuteBGE(&bges, false, 0);
    if (kind == 2) addEdit->ExecuteDatabase(&database, false, 0);
  }
  EXPECT_FALSE(ScriptsLeft());

  // A triprotic acid typed by hand, as a user sees it.
  OnAddEdit([&] {
    Fill({{0, "Citric acid"},
          {1, "2.5"},
          {MobilityRow(-3), "72.8"},
          {PKaRow(-3), "6.4"},
          {MobilityRow(-2), "54.7"},
          {PKaRow(-2), "4.76"},
          {MobilityRow(-1), "28.7"},
          {PKaRow(-1), "3.13"}});
    addEdit->show();
    QApplication::processEvents();
    // Only the 18 editors show: the editors replaced when the kind changed are gone.
    int shown = 0;
    for (QWidget* w : Grid()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      shown += w->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, TAddEditGrid::rows);
    EXPECT_TRUE(Grid()->TextField(1)->isVisible());
    addEdit->grab().save(ZW_UI_SCREENSHOT_DIR "/add_edit_triprotic_acid.png");
    addEdit->reject();
  });
  addEdit->ExecuteBGE(&bges, false, 0);
}

TEST_F(TReadableTest, AnInvalidAmountWithEnterShowsOneBox) {
  TFocusTakingMessages boxes;
  TConstituentAVector analytes;
  analytes.Resize(1);
  OnAddEdit([&] {
    addEdit->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(addEdit.get()));
    Fill({{0, "Cesium"}, {MobilityRow(1), "80"}, {PKaRow(1), "16"}});
    QLineEdit* amount = Grid()->TextField(1);
    // Each row: the amount typed, then Enter; the boxes seen so far.
    const std::vector<std::pair<QString, std::size_t>> steps = {
        {"q", 1}, {"q", 2}, {"zz", 3}};
    for (const auto& [text, count] : steps) {
      addEdit->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(addEdit.get()));
      amount->setFocus();
      amount->selectAll();
      QTest::keyClicks(amount, text);
      QTest::keyClick(amount, Qt::Key_Return);
      QApplication::processEvents();
      ASSERT_EQ(boxes.boxes.size(), count) << text.toStdString();
      EXPECT_EQ(boxes.boxes.back().text.substr(0, 20), "Invalid input value:");
      EXPECT_TRUE(addEdit->isVisible());
    }
    addEdit->reject();
  });
  EXPECT_EQ(addEdit->ExecuteAnalyte(&analytes, false, 0), QDialog::Rejected);
  EXPECT_EQ(boxes.boxes.size(), 3u);
}

// A click on "Add" checks the amount being left as Enter does: one box per click, and the
// caller's element stays as it was until the amount is valid.
TEST_F(TReadableTest, AnInvalidAmountWithAClickOnAddShowsOneBoxAndWritesNothing) {
  TFocusTakingMessages boxes;
  TConstituentAVector analytes;
  analytes.Resize(1);
  const TConstituentA untouched = analytes[0];
  OnAddEdit([&] {
    addEdit->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(addEdit.get()));
    Fill({{0, "Cesium"}, {MobilityRow(1), "80"}, {PKaRow(1), "16"}});
    QLineEdit* amount = Grid()->TextField(1);
    // Each step: the amount typed (none: left as it is), then a click on "Add".
    const std::vector<std::pair<QString, std::size_t>> steps = {{"q", 1}, {"", 2}, {"zz", 3}};
    for (const auto& [text, count] : steps) {
      addEdit->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(addEdit.get()));
      QApplication::processEvents();  // the refused row takes the focus back
      amount->setFocus();
      if (!text.isEmpty()) {
        amount->selectAll();
        QTest::keyClicks(amount, text);
      }
      QTest::mouseClick(addEdit->BitBtnAdd, Qt::LeftButton);
      QApplication::processEvents();
      ASSERT_EQ(boxes.boxes.size(), count) << text.toStdString();
      EXPECT_EQ(boxes.boxes.back().text.substr(0, 20), "Invalid input value:");
      EXPECT_TRUE(addEdit->isVisible());
      EXPECT_EQ(analytes[0].name, untouched.name);
      EXPECT_EQ(analytes[0].amount, untouched.amount);
      EXPECT_EQ(analytes[0].u, untouched.u);
    }
    addEdit->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(addEdit.get()));
    QApplication::processEvents();
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, "m");
    QTest::mouseClick(addEdit->BitBtnAdd, Qt::LeftButton);
  });
  EXPECT_EQ(addEdit->ExecuteAnalyte(&analytes, false, 0), QDialog::Accepted);
  EXPECT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(analytes[0].amount, "M");
  EXPECT_EQ(analytes[0].name, "Cesium");
}

TEST_F(TReadableListsTest, ListsShowHeadersAndValuesWholeAfterEveryFill) {
  SetDatabasePath(ZW_PROGRAM_DIR "/Zonewright.dbc");  // the examples' constituents come from it
  for (const char* name : {"acetate-buffer", "phosphate-anions", "imidazole-indirect-uv"}) {
    SCOPED_TRACE(name);
    ZWGlobal = TZWGlobal();
    form = std::make_unique<TFormMain>();
    FormMain = form.get();
    form->resize(1100, 760);
    form->FormCreate({QString::fromStdString(std::string(ZW_SOURCE_DIR "/examples/") + name +
                                             ".zwd")});
    ASSERT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
    ExpectTextsFit(form->ListViewB);
    ExpectTextsFit(form->ListViewA);
    form->ActionCalculate->trigger();
    ASSERT_TRUE(ZWGlobal.ResultsValid);
    ExpectTextsFit(form->ListViewB);
    ExpectTextsFit(form->ListViewA);
    ExpectTextsFit(form->ValueListEditorSP);
    // The Part's widths stay the least ones.
    EXPECT_GE(form->ListViewA->columnWidth(0), 150);
    EXPECT_GE(form->ListViewB->columnWidth(1), 62);
    if (std::string(name) == "phosphate-anions") {
      form->show();
      QApplication::processEvents();
      form->ListViewA->grab().save(ZW_UI_SCREENSHOT_DIR "/analyte_list_after_calculate.png");
    }
  }

  // A width the user dragged survives the next fills, also a new UV column before it; the
  // others are fitted again.
  QHeaderView* header = form->ListViewA->header();
  header->resizeSection(0, 90);
  header->resizeSection(6, 40);
  const int emd = form->ListViewA->columnWidth(4);
  form->ShowDocument(true);
  EXPECT_EQ(form->ListViewA->columnWidth(0), 90);
  EXPECT_EQ(form->ListViewA->columnWidth(6), 40);
  EXPECT_EQ(form->ListViewA->columnWidth(4), emd);
  ZWData.AddBGE(ZWData.bge[0]);
  ZWData.bge[2].SetName("Imidazole acetate with a long name");
  form->ShowDocument(false);
  EXPECT_EQ(form->ListViewA->columnWidth(0), 90);
  EXPECT_EQ(form->ListViewA->columnWidth(6), 40);
  const int uv3 = form->ListViewA->columnWidth(8);
  EXPECT_LE(QFontMetrics(header->font()).horizontalAdvance(
                form->ListViewA->headerItem()->text(8)),
            uv3);
  form->ShowDocument(false);
  EXPECT_EQ(form->ListViewA->columnWidth(8), uv3);
}

TEST_F(TReadableTest, DatabaseDialogShowsNamesWholeAndItsButtonsWithTheirDots) {
  DBC = TDBC();
  ASSERT_TRUE(LoadDatabase(DBC, ZW_PROGRAM_DIR "/Zonewright.dbc"));
  ASSERT_GT(DBC.Count(), 100);
  OnDBPick([&] {
    ExpectTextsFit(dbPick->ListViewC);
    EXPECT_GE(dbPick->ListViewC->columnWidth(0), 150);
    std::map<std::string, std::string> buttons;
    for (QAction* action : dbPick->ToolBarC->actions())
      if (auto* button = qobject_cast<QToolButton*>(dbPick->ToolBarC->widgetForAction(action)))
        buttons[action->objectName().toStdString()] = button->text().toStdString();
    EXPECT_EQ(buttons, (std::map<std::string, std::string>{{"ActionAdd", "Add..."},
                                                           {"ActionRemove", "Remove"},
                                                           {"ActionEdit", "Edit..."},
                                                           {"ActionMoveUp", "Move up"},
                                                           {"ActionMoveDown", "Move down"}}));
    dbPick->reject();
  });
  EXPECT_EQ(FormDBPick->Execute(true), QDialog::Rejected);
}

// Save As in Qt's own dialog: it starts with the document's name, and at its opening size
// every column title and every entry of the folder is shown whole. The dialog is looked at
// while it runs and then cancelled; its own settings go to the test's folder.
TEST_F(TReadableListsTest, SaveAsStartsWithTheDocumentsNameAndShowsItsColumnsWhole) {
  struct TSettingsFolder {
    explicit TSettingsFolder(const QString& path) {
      for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, path);
    }
    ~TSettingsFolder() {
      const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
      for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, user);
    }
  } settings(QPath("settings"));
  ASSERT_TRUE(QDir(QPath("")).mkdir("folder"));
  const std::string folderName = "folder/";
  SaveAs(AcetateDocument(), folderName + "acetate buffer of the second series.zwd");
  SaveAs(AcetateDocument(), folderName + "b.zwd");
  ASSERT_TRUE(QDir(QPath(folderName)).mkdir("older documents"));
  StartBlank();
  ShowActive();

  const auto inspect = [&](const std::string& expectedName) {
    bool seen = false;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      auto* view = dialog->findChild<QTreeView*>("treeView");
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      // The folder is read in the background: wait for its three entries.
      const bool listed = view && view->model()->rowCount(view->rootIndex()) == 3;
      if (!listed && waited.elapsed() < 5000) return;
      poll.stop();
      seen = true;
      ASSERT_TRUE(listed) << dialog->directory().absolutePath().toStdString();
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text().toStdString(), expectedName);
      const QHeaderView* header = view->header();
      const QFontMetrics cells(view->font());
      const QFontMetrics titles(header->font());
      int total = 0;
      for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column)) continue;
        const int width = header->sectionSize(column);
        total += width;
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_LE(titles.horizontalAdvance(title), width) << title.toStdString();
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
          const QString text =
              view->model()->index(row, column, view->rootIndex()).data().toString();
          const int icon = column == 0 ? view->iconSize().width() : 0;
          EXPECT_LE(icon + cells.horizontalAdvance(text), width)
              << title.toStdString() << ": " << text.toStdString();
        }
      }
      EXPECT_LE(total, view->viewport()->width());  // no column behind the view's edge
      dialog->reject();
    });
    poll.start(20);
    form->ActionSaveAs->trigger();
    EXPECT_TRUE(seen);
  };
  SetMainDialogs(nullptr);  // Qt's own dialogs
  // An opened document starts with its own name, in its folder.
  form->ActionOpenAccept(QPath(folderName + "acetate buffer of the second series.zwd"));
  inspect("acetate buffer of the second series.zwd");
  // A new one as "Untitled.zwd", in the folder last used.
  form->ActionNewExecute();
  inspect("Untitled.zwd");
  SetMainDialogs(&dialogs);
}
