/*
 * Builds the main window's actions, menus and controls, connects them to their handlers and
 * carries out the file, calculation-mode and help commands. The constructor makes the actions
 * first, because menus, tool bars and connections refer to them; FormCreate then loads the
 * database and shows the first document. Commands that replace the document ask QuerySaveChanges
 * first, then exchange the global ZWData and bring the file name and Modified flag in ZWGlobal
 * into line with it. Reading and writing files may throw, so the name and the flag are updated
 * after the step that can fail.
 */
#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "files/database_file.h"
#include "files/document_file.h"
#include "files/file_access.h"
#include "model/constituent_lists.h"
#include "model/document.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "numerics/work.h"
#include "ui/main/about_window.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_chart.h"
#include "ui/main/main_dialogs.h"
#include "ui/main/micellar_window.h"
#include "ui/main/report_window.h"
#include "ui/main/run_parameter_editor.h"

#ifndef ZW_HELP_WEB_ADDRESS
#define ZW_HELP_WEB_ADDRESS ""
#endif

// The constructor does not set this pointer. The destructor resets it when it refers to the window
// being destroyed, so another window going away leaves it alone.
TFormMain* FormMain = nullptr;

namespace {

// These three requests hold what stays the same between uses. ChooseFile fills in the folder on a
// copy, and ActionSaveAsExecute adds the file name on a copy of its own.
const TFileDialogRequest openDialog{"Open file", "zwd", "Zonewright documents (*.zwd);;All files (*)"};
const TFileDialogRequest saveAsDialog{"Save As", "zwd", "Zonewright documents (*.zwd);;All files (*)"};
const TFileDialogRequest exportDialog{"Export", "csv", "CSV documents (*.csv);;All files (*)"};

// The charges of the mobility and pKa columns, in column order.
constexpr int listCharges[8] = {-4, -3, -2, -1, 1, 2, 3, 4};

QString ChargeText(int z) { return z > 0 ? QString("+%1").arg(z) : QString::number(z); }

// The last sixteen columns of both lists: mobilities, then pKa values, by charge.
QStringList MobilityAndPKaCaptions() {
  // Gives sixteen captions: u(-4) to u(+4), then pKa(-4) to pKa(+4). Charge 0 has none, so -1 is
  // followed by +1. Both lists append them after their own columns, so the order here fixes the
  // column numbers there.
  QStringList captions;
  for (int z : listCharges) captions << "u(" + ChargeText(z) + ")";
  for (int z : listCharges) captions << "pKa(" + ChargeText(z) + ")";
  return captions;
}

QTreeWidget* NewListView(const char* name, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(name);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Permits columns of width 0, which CreateControls uses to keep the charge columns out of sight.
  list->header()->setMinimumSectionSize(0);
  list->header()->setStretchLastSection(false);
  list->header()->setSectionsClickable(true);
  // With sections that cannot be moved, a column's number is also its place on the screen.
  list->header()->setSectionsMovable(false);
  return list;
}

QToolBar* NewToolBar(const char* name, QWidget* parent) {
  auto* bar = new QToolBar(parent);
  bar->setObjectName(name);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->setMovable(false);
  bar->setFloatable(false);
  return bar;
}

QLabel* NewLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // font() gives the label's font without a way to change it in place, so the bold copy has to be
  // set back.
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

// "short|long": the short part as tool tip, the long part for the status bar.
void SetHint(QWidget* widget, const QString& hint) {
  // "Save|Saves the active document" gives the tool tip "Save" and the status text "Saves the
  // active document". Without a bar the whole text becomes the tool tip and the status text stays
  // empty; further bars would remain in the status text.
  widget->setToolTip(hint.section('|', 0, 0));
  widget->setStatusTip(hint.section('|', 1));
}

}  // namespace

// The settings member stores a reference to a window still under construction, and SetCalcSettings
// installs it before any control exists. Nothing may therefore ask for a setting until
// CreateControls has made cbMic. The steps that follow depend on each other: menus and tool bars
// take the actions, the connections take what was made before them, and ShowCalculationCommands
// needs the Calculation menu and the tool button.
TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent), settings(*this) {
  setObjectName("FormMain");
  setWindowIcon(ZonewrightIcon());
  setWindowTitle(QString::fromStdString(ApplicationTitle()));
  SetCalcSettings(&settings);
  helpFolder = QCoreApplication::applicationDirPath();
  webAddress = ZW_HELP_WEB_ADDRESS;

  CreateActions();
  CreateMenus();
  CreateControls();
  ConnectControls();
  ConnectConstituentLists();

  // The window's own part of its creation; the database and the command line follow in
  // FormCreate. The chart creates its hint window itself.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    // Inactive, hidden and suspended all count as leaving the program, and the chart's hint must
    // not stay on the screen then.
    if (s != Qt::ApplicationActive) AppDeactivate();
  });
  ValueListEditorRP->SetPickList(2, {"Positive", "Negative"});
  ValueListEditorRP->SetPickList(4, {"No EOF", "Marker time", "Mobility"});
  // The mode is global, so the menu and the tool button of a new window are brought into line with
  // it here.
  ShowCalculationCommands(ZWGlobal.ManualCalculation);
}

TFormMain::~TFormMain() {
  FormDestroy();
  // The settings object is a member and dies with the window, so the global pointer to it must go
  // too. If other settings have been installed meanwhile, they stay in place.
  if (&CalcSettings() == &settings) SetCalcSettings(nullptr);
  if (FormMain == this) FormMain = nullptr;
}

// Creates an action owned by the window, with the hint split as in SetHint, and records it in
// ActionListMain. The handler is attached later, in ConnectControls.
QAction* TFormMain::NewAction(const char* name, const QString& caption, const QString& hint,
                              const QKeySequence& shortcut) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setToolTip(hint.section('|', 0, 0));
  action->setStatusTip(hint.section('|', 1));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  addAction(action);  // shortcuts work whether or not a menu or tool bar shows the action
  ActionListMain.push_back(action);
  return action;
}

void TFormMain::CreateActions() {
  ActionNew = NewAction("ActionNew", "&New", "New|Creates a new document", QKeySequence("Ctrl+N"));
  ActionNew->setIconText("New");
  ActionOpen = NewAction("ActionOpen", "&Open...", "Open|Opens an existing document",
                         QKeySequence("Ctrl+O"));
  // Tool buttons show the icon text. Left unset, Qt would derive it from the caption without the
  // dots, so "Open..." is given explicitly.
  ActionOpen->setIconText("Open...");
  ActionSave =
      NewAction("ActionSave", "&Save", "Save|Saves the active document", QKeySequence("Ctrl+S"));
  ActionSave->setIconText("Save");
  ActionSaveAs =
      NewAction("ActionSaveAs", "Save &As...", "Save As|Saves the active document with a new name");
  ActionSaveAs->setIconText("Save As...");
  ActionExport =
      NewAction("ActionExport", "&Export...", "Export|Exports the active document to a CSV file",
                QKeySequence("Ctrl+E"));
  ActionExport->setIconText("Export...");
  ActionPrint = NewAction("ActionPrint", "&Print...", "Print|Prints the active document",
                          QKeySequence("Ctrl+P"));
  ActionPrint->setIconText("Print...");
  ActionExit = NewAction("ActionExit", "E&xit", "Exit|Quits Zonewright");
  ActionCut = NewAction("ActionCut", "Cu&t", "Cut|Cuts the selection and puts it on the Clipboard",
                        QKeySequence("Ctrl+X"));
  ActionCopy =
      NewAction("ActionCopy", "&Copy", "Copy|Copies the selection and puts it on the Clipboard",
                QKeySequence("Ctrl+C"));
  ActionPaste = NewAction("ActionPaste", "&Paste", "Paste|Inserts Clipboard contents",
                          QKeySequence("Ctrl+V"));
  ActionDBModify = NewAction("ActionDBModify", "Modify &database...",
                             "Modify database|Modifies database", QKeySequence("Ctrl+D"));
  ActionCalculate = NewAction("ActionCalculate", "&Calculate!",
                              "Calculate!|Calculates the active configuration", QKeySequence("F5"));
  ActionCalculate->setIconText("Calculate!");
  ActionIntroduction =
      NewAction("ActionIntroduction", "&Introduction...",
                "Introduction|Shows supporting information to program", QKeySequence("F1"));
  ActionUsersHints = NewAction("ActionUsersHints", "User's &hints...",
                               "User's hints|Shows some useful hints on operating the program");
  ActionAbout = NewAction("ActionAbout", "&About...", "");
  // CreateMenus puts this action in no menu or tool bar. Its shortcut works because NewAction adds
  // the action to the window itself.
  ActionSwitchCalcMode =
      NewAction("ActionSwitchCalcMode", "ActionSwitchCalcMode",
                "Switch calculation mode|Switches calculation mode", QKeySequence("Ctrl+Alt+M"));

  ActionAddB = NewAction("ActionAddB", "Add...", "Add BGE constituent|Adds BGE constituent");
  ActionRemoveB = NewAction("ActionRemoveB", "Remove",
                            "Remove BGE constituent|Removes the selected BGE constituent");
  ActionEditB = NewAction("ActionEditB", "Edit...",
                          "Edit BGE constituent|Edits the selected BGE constituent");
  ActionMoveUpB = NewAction("ActionMoveUpB", "Move up",
                            "Move up BGE constituent|Moves the selected BGE constituent up");
  ActionMoveDownB = NewAction("ActionMoveDownB", "Move down",
                              "Move down BGE constituent|Moves the selected BGE constituent down");
  ActionAddA = NewAction("ActionAddA", "Add...", "Add analyte|Adds analyte");
  ActionRemoveA =
      NewAction("ActionRemoveA", "Remove", "Remove analyte|Removes the selected analyte");
  ActionEditA = NewAction("ActionEditA", "Edit...", "Edit analyte|Edits the selected analyte");
  ActionMoveUpA =
      NewAction("ActionMoveUpA", "Move up", "Move up analyte|Moves the selected analyte up");
  ActionMoveDownA = NewAction("ActionMoveDownA", "Move down",
                              "Move down analyte|Moves the selected analyte down");
  // As above, the icon text is set so that the tool buttons keep the dots of "Add..." and
  // "Edit...".
  for (QAction* a : {ActionAddB, ActionRemoveB, ActionEditB, ActionMoveUpB, ActionMoveDownB,
                     ActionAddA, ActionRemoveA, ActionEditA, ActionMoveUpA, ActionMoveDownA})
    a->setIconText(a->text());
  // These eight act on a selected row, and the lists of a new window have none. The two Add
  // actions need no selection and stay enabled.
  for (QAction* a : {ActionRemoveB, ActionEditB, ActionMoveUpB, ActionMoveDownB, ActionRemoveA,
                     ActionEditA, ActionMoveUpA, ActionMoveDownA})
    a->setEnabled(false);
  // Export and Print need valid results, which a new window does not have.
  ActionExport->setEnabled(false);
  ActionPrint->setEnabled(false);
}

void TFormMain::CreateMenus() {
  MainMenuMain = new QMenuBar(this);
  MainMenuMain->setObjectName("MainMenuMain");
  setMenuBar(MainMenuMain);

  MenuFile = MainMenuMain->addMenu("&File");
  MenuFile->setObjectName("File1");
  MenuFile->addActions({ActionNew, ActionOpen, ActionSave, ActionSaveAs});
  MenuFile->addSeparator();
  MenuFile->addActions({ActionExport, ActionPrint});
  MenuFile->addSeparator();
  MenuFile->addAction(ActionExit);

  MenuEdit = MainMenuMain->addMenu("&Edit");
  MenuEdit->setObjectName("Edit1");
  MenuEdit->addActions({ActionCut, ActionCopy, ActionPaste});
  // Hides the menu's title in the menu bar, not the three actions. They stay visible and enabled,
  // and as actions of the window they keep Ctrl+X, Ctrl+C and Ctrl+V.
  MenuEdit->menuAction()->setVisible(false);

  MenuCalculation = MainMenuMain->addMenu("&Calculation");
  MenuCalculation->setObjectName("Calculation1");
  MenuCalculation->addAction(ActionCalculate);

  MenuTools = MainMenuMain->addMenu("&Tools");
  MenuTools->setObjectName("Tools1");
  MenuTools->addAction(ActionDBModify);

  // Graph1, BC1 and Complex1 are commands placed directly on the menu bar, without a menu below
  // them. FormActivate hides the first two.
  Graph1 = MainMenuMain->addAction("Graph");
  Graph1->setObjectName("Graph1");
  BC1 = MainMenuMain->addAction("BC");
  BC1->setObjectName("BC1");
  Complex1 = MainMenuMain->addAction("Complex");
  Complex1->setObjectName("Complex1");

  MenuHelp = MainMenuMain->addMenu("&Help");
  MenuHelp->setObjectName("Help1");
  // Two entries name their actions without the dots of the action captions: an entry of its
  // own that shows the action's shortcut and hints and runs it. Its shortcut acts only inside
  // the open menu, so the window's F1 stays the action's alone.
  auto entryFor = [this](QAction* action, const char* name, const QString& caption) {
    QAction* entry = MenuHelp->addAction(caption);
    entry->setObjectName(name);
    entry->setToolTip(action->toolTip());
    entry->setStatusTip(action->statusTip());
    entry->setShortcut(action->shortcut());
    entry->setShortcutContext(Qt::WidgetShortcut);
    // Triggering the action runs the handler that ConnectControls attaches to it. The two entries
    // made here therefore need no connection of their own there, unlike Manual1 and
    // ManualComplex1.
    connect(entry, &QAction::triggered, action, [action] { action->trigger(); });
    return entry;
  };
  Introduction1 = entryFor(ActionIntroduction, "Introduction1", "&Introduction");
  Manual1 = MenuHelp->addAction("&Manual");
  Manual1->setObjectName("Manual1");
  ManualComplex1 = MenuHelp->addAction("Manual (&Complex)");
  ManualComplex1->setObjectName("ManualComplex1");
  UsersHints1 = entryFor(ActionUsersHints, "UsersHints1", "User's &hints");
  MenuHelp->addSeparator();
  MenuHelp->addAction(ActionAbout);

  ToolBarMain = NewToolBar("ToolBarMain", this);
  ToolBarMain->setWindowTitle("Tool bar");  // what a screen reader calls it
  // Takes the bar out of the window's context menu, where Qt would otherwise offer to hide it.
  ToolBarMain->toggleViewAction()->setVisible(false);
  addToolBar(Qt::TopToolBarArea, ToolBarMain);
  ToolBarMain->addActions({ActionNew, ActionOpen, ActionSave, ActionSaveAs});
  ToolBarMain->addSeparator();
  ToolBarMain->addActions({ActionExport, ActionPrint});
  // Kept so that the separator can disappear together with the button; otherwise the bar would end
  // in a stray line.
  ToolButtonCalculateSeparator = ToolBarMain->addSeparator();
  // A button of its own rather than the action: hiding it in AUTOMATIC mode must leave F5
  // working, and a hidden action would take its shortcut with it.
  ToolButtonCalculate = new QToolButton(ToolBarMain);
  ToolButtonCalculate->setObjectName("ToolButtonCalculate");
  ToolButtonCalculate->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ToolButtonCalculate->setAutoRaise(true);
  ToolButtonCalculate->setDefaultAction(ActionCalculate);
  // A tool bar lays out a widget through the action that addWidget returns. Hiding has to go
  // through this action, because hiding the button itself is not lasting in a QToolBar.
  ToolButtonCalculateItem = ToolBarMain->addWidget(ToolButtonCalculate);

  StatusBarMain = new QStatusBar(this);
  StatusBarMain->setObjectName("StatusBarMain");
  setStatusBar(StatusBarMain);
}

// Lays out the scrolled area in two columns: parameters and settings at a fixed width on the left,
// the lists and the chart taking the remaining width on the right. It needs the actions from
// CreateActions for the tool bars, and it emits signals that nobody hears yet, because
// ConnectControls runs afterwards.
void TFormMain::CreateControls() {
  ScrollBoxMain = new QScrollArea(this);
  ScrollBoxMain->setObjectName("ScrollBoxMain");
  ScrollBoxMain->setWidgetResizable(true);
  ScrollBoxMain->setFrameShape(QFrame::NoFrame);
  setCentralWidget(ScrollBoxMain);
  auto* area = new QWidget(ScrollBoxMain);
  area->setObjectName("ScrollBoxMainArea");
  // Below this size the area stops shrinking and the scroll box shows scroll bars instead.
  area->setMinimumSize(792, 480);
  // Without tracking, Qt reports mouse moves only while a button is held, and eventFilter could
  // not notice the pointer passing over the free area.
  area->setMouseTracking(true);
  area->installEventFilter(this);
  ScrollBoxMain->setWidget(area);

  // Left column: run parameters, run settings, signal, system parameters.
  auto* left = new QVBoxLayout;
  left->addWidget(NewLabel("Run parameters", area));
  ValueListEditorRP = new TRunParameterEditor(area);
  ValueListEditorRP->setObjectName("ValueListEditorRP");
  ValueListEditorRP->FitKeyColumn({"Total capillary length (cm)",
                                   "Capillary length to detector (cm)",
                                   "Polarity (at injection site)", "Driving voltage (V)",
                                   "EOF marker time (min)", "EOF mobility (1e-9 m2/V/s)"});
  left->addWidget(ValueListEditorRP);

  GroupBoxRunSettings = new QGroupBox("Run settings", area);
  GroupBoxRunSettings->setObjectName("GroupBoxRunSettings");
  auto* runSettings = new QVBoxLayout(GroupBoxRunSettings);
  CheckBoxISCorrection = new QCheckBox("Ionic strength correction", GroupBoxRunSettings);
  CheckBoxISCorrection->setObjectName("CheckBoxISCorrection");
  // Set before the toggled signal is connected, so this first tick does not run
  // CheckBoxISCorrectionClick.
  CheckBoxISCorrection->setChecked(true);
  SetHint(CheckBoxISCorrection,
          "Ionic strength correction (recommended)|Calculates with respect to the ionic strength "
          "of the system (keeping this option checked is recommended)");
  runSettings->addWidget(CheckBoxISCorrection);
  auto newButton = [&](const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, GroupBoxRunSettings);
    button->setObjectName(name);
    runSettings->addWidget(button);
    return button;
  };
  bnAmp = newButton("bnAmp", "Amplitudes and Shapes");
  bnMemo = newButton("bnMemo", "Info");
  cbMic = new QCheckBox("Micellar Mode", GroupBoxRunSettings);
  cbMic->setObjectName("cbMic");
  runSettings->addWidget(cbMic);
  bnMic = newButton("bnMic", "Mic");
  auto* developer = new QHBoxLayout;
  runSettings->addLayout(developer);
  Button1 = new QPushButton("NumDer", GroupBoxRunSettings);
  Button1->setObjectName("Button1");
  Button2 = new QPushButton("Scan", GroupBoxRunSettings);
  Button2->setObjectName("Button2");
  Button3 = new QPushButton("Button3", GroupBoxRunSettings);
  Button3->setObjectName("Button3");
  Button3->setFixedSize(25, 25);
  developer->addWidget(Button1);
  developer->addWidget(Button2);
  developer->addWidget(Button3);
  // Hidden from the start; the first activation hides the rest (FormActivate).
  for (QWidget* w : std::initializer_list<QWidget*>{bnMic, cbMic, Button3}) w->hide();
  left->addWidget(GroupBoxRunSettings);

  left->addWidget(NewLabel("Signal", area));
  ComboBoxDisplay = new QComboBox(area);
  ComboBoxDisplay->setObjectName("ComboBoxDisplay");
  ComboBoxDisplay->addItems({"Conductivity", "Direct"});
  SetHint(ComboBoxDisplay,
          "Select signal to electropherogram|Selects signal to be shown in electropherogram");
  left->addWidget(ComboBoxDisplay);
  llOUT = new QLabel("OUT", area);
  llOUT->setObjectName("llOUT");
  llOUT->hide();
  left->addWidget(llOUT);

  left->addWidget(NewLabel("System parameters", area));
  ValueListEditorSP = new QTableWidget(7, 2, area);
  ValueListEditorSP->setObjectName("ValueListEditorSP");
  ValueListEditorSP->horizontalHeader()->hide();
  ValueListEditorSP->verticalHeader()->hide();
  ValueListEditorSP->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ValueListEditorSP->setSelectionMode(QAbstractItemView::NoSelection);
  ValueListEditorSP->setFocusPolicy(Qt::NoFocus);
  ValueListEditorSP->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ValueListEditorSP->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows follow the font but are at least 16 pixels high: a font height of 15 gives 19, a height
  // of 10 gives 14 and is raised to 16.
  ValueListEditorSP->verticalHeader()->setDefaultSectionSize(
      std::max(16, ValueListEditorSP->fontMetrics().height() + 4));
  ValueListEditorSP->horizontalHeader()->setStretchLastSection(true);
  // The first column is at least as wide as that of the run parameters above, so it is measured
  // after FitKeyColumn has been called there. The 12 pixels leave room around the text.
  ValueListEditorSP->setColumnWidth(
      0,
      std::max(ValueListEditorRP->columnWidth(0),
               ValueListEditorSP->fontMetrics().horizontalAdvance("8. system eigenmobility") + 12));
  {
    // The position in this array is the row number, so code that writes a value by row relies on
    // this order.
    const char* keys[7] = {"pH",
                           "Ionic strength (mM)",
                           "Conductivity (S/m)",
                           "Resistivity (Ohmm)",
                           "Buffer capacity (mM)",
                           "EOF marker time (min)",
                           "EOF mobility (1e-9 m2/V/s)"};
    for (int row = 0; row < 7; ++row) {
      ValueListEditorSP->setItem(row, 0, new QTableWidgetItem(keys[row]));
      // An empty item is created for the value as well, since QTableWidget returns null for a cell
      // that has none.
      ValueListEditorSP->setItem(row, 1, new QTableWidgetItem);
    }
  }
  // The stretch of 1 gives this table the height that the other controls of the column leave over.
  left->addWidget(ValueListEditorSP, 1);
  auto* leftColumn = new QWidget(area);
  // The controls were created as children of the area. Setting the layout makes leftColumn their
  // parent, so that its fixed width holds for them.
  leftColumn->setLayout(left);
  left->setContentsMargins(0, 0, 0, 0);
  leftColumn->setFixedWidth(ValueListEditorRP->minimumWidth() + 40);

  // Right column: the two lists with their tool bars, the chart with its tool bar.
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->addWidget(NewLabel("BGE constituents", area));
  ToolBarB = NewToolBar("ToolBarB", area);
  ToolBarB->addActions({ActionAddB, ActionRemoveB, ActionEditB, ActionMoveUpB, ActionMoveDownB});
  right->addWidget(ToolBarB);
  ListViewB = NewListView("ListViewB", area);
  {
    QStringList captions{"Name", "c (mM)", "u_eff"};
    // Charge z lands in column z + 7: -4 in column 3, 0 in column 7 and +4 in column 11. Unlike
    // the mobilities and pKa values, concentrations do have a column for charge 0.
    for (int z = -4; z <= 4; ++z)
      captions << "c(" + (z == 0 ? QString("0") : ChargeText(z)) + ") (mM)";
    captions << MobilityAndPKaCaptions();
    ListViewB->setHeaderLabels(captions);
    ListViewB->setColumnWidth(0, 150);
    ListViewB->setColumnWidth(1, 62);
    ListViewB->setColumnWidth(2, 62);
    // Columns 3 to 11 hold the nine concentrations by charge and 12 to 27 the mobilities and pKa
    // values. They exist from the start with width 0, so the numbering does not depend on what is
    // in sight.
    for (int column = 3; column < 12; ++column) {
      ListViewB->setColumnWidth(column, 0);
      ListViewB->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (int column = 12; column < 28; ++column) ListViewB->setColumnWidth(column, 0);
  }
  right->addWidget(ListViewB, 2);

  right->addWidget(NewLabel("Analytes", area));
  ToolBarA = NewToolBar("ToolBarA", area);
  ToolBarA->addActions({ActionAddA, ActionRemoveA, ActionEditA, ActionMoveUpA, ActionMoveDownA});
  right->addWidget(ToolBarA);
  ListViewA = NewListView("ListViewA", area);
  {
    // Six columns of its own put the mobilities in 6 to 13 and the pKa values in 14 to 21. In the
    // BGE list the same captions start at 12, so column numbers cannot be shared between the
    // lists.
    QStringList captions{"Name", "Amount", "u_eff", "t_max", "EMD", "Cond. signal"};
    captions << MobilityAndPKaCaptions();
    ListViewA->setHeaderLabels(captions);
    ListViewA->setColumnWidth(0, 150);
    for (int column = 1; column < 5; ++column) ListViewA->setColumnWidth(column, 62);
    ListViewA->setColumnWidth(5, 70);
    for (int column = 6; column < 22; ++column) ListViewA->setColumnWidth(column, 0);
  }
  columnsB = TColumnFit(ListViewB, ListViewB->header());
  columnsA = TColumnFit(ListViewA, ListViewA->header());
  columnsSP = TColumnFit(ValueListEditorSP, ValueListEditorSP->horizontalHeader());
  right->addWidget(ListViewA, 2);

  right->addWidget(NewLabel("Electropherogram", area));
  ChartMain = new TMainChart(area);
  // The chart brings these two actions with it, so it has to exist before its tool bar is filled.
  // They join ActionListMain by hand because they did not pass through NewAction, and
  // ConnectControls attaches no handler to them.
  ActionChartScale = ChartMain->ActionChartScale();
  ActionSignalBestFit = ChartMain->ActionSignalBestFit();
  ActionListMain.push_back(ActionChartScale);
  ActionListMain.push_back(ActionSignalBestFit);
  ToolBarE = NewToolBar("ToolBarE", area);
  ToolBarE->addActions({ActionChartScale, ActionSignalBestFit});
  right->addWidget(ToolBarE);
  ChartMain->setMinimumHeight(200);
  // The two lists and the chart share spare height as 2 : 2 : 5. Of 900 pixels they would get
  // about 200, 200 and 500, as far as their minimum sizes allow.
  right->addWidget(ChartMain, 5);

  // Constructed on the area, this layout becomes the area's own and takes over both columns.
  auto* columns = new QHBoxLayout(area);
  columns->addWidget(leftColumn);
  columns->addLayout(right, 1);
}

void TFormMain::ConnectControls() {
  // Handlers are wrapped because Qt does not support exceptions that leave a slot and travel
  // through its event loop.
  auto on = [this](QAction* action, void (TFormMain::*handler)()) {
    connect(action, &QAction::triggered, this, Guarded(this, handler));
  };
  on(ActionNew, &TFormMain::ActionNewExecute);
  on(ActionOpen, &TFormMain::ActionOpenExecute);
  on(ActionSave, &TFormMain::ActionSaveExecute);
  on(ActionSaveAs, &TFormMain::ActionSaveAsExecute);
  on(ActionExport, &TFormMain::ActionExportExecute);
  on(ActionPrint, &TFormMain::ActionPrintExecute);
  on(ActionExit, &TFormMain::ActionExitExecute);
  on(ActionCut, &TFormMain::ActionCutExecute);
  on(ActionCopy, &TFormMain::ActionCopyExecute);
  on(ActionPaste, &TFormMain::ActionPasteExecute);
  on(ActionDBModify, &TFormMain::ActionDBModifyExecute);
  on(ActionCalculate, &TFormMain::ActionCalculateExecute);
  on(ActionIntroduction, &TFormMain::ActionIntroductionExecute);
  on(ActionUsersHints, &TFormMain::ActionUsersHintsExecute);
  on(ActionAbout, &TFormMain::ActionAboutExecute);
  on(ActionSwitchCalcMode, &TFormMain::ActionSwitchCalcModeExecute);
  on(Manual1, &TFormMain::Manual1Click);
  on(ManualComplex1, &TFormMain::ManualComplex1Click);
  on(Graph1, &TFormMain::Graph1Click);
  on(BC1, &TFormMain::BC1Click);
  on(Complex1, &TFormMain::Complex1Click);
  on(ActionAddB, &TFormMain::ActionAddBExecute);
  on(ActionRemoveB, &TFormMain::ActionRemoveBExecute);
  on(ActionEditB, &TFormMain::ActionEditBExecute);
  on(ActionMoveUpB, &TFormMain::ActionMoveUpBExecute);
  on(ActionMoveDownB, &TFormMain::ActionMoveDownBExecute);
  on(ActionAddA, &TFormMain::ActionAddAExecute);
  on(ActionRemoveA, &TFormMain::ActionRemoveAExecute);
  on(ActionEditA, &TFormMain::ActionEditAExecute);
  on(ActionMoveUpA, &TFormMain::ActionMoveUpAExecute);
  on(ActionMoveDownA, &TFormMain::ActionMoveDownAExecute);

  auto click = [this](QPushButton* button, void (TFormMain::*handler)()) {
    connect(button, &QPushButton::clicked, this, Guarded(this, handler));
  };
  click(bnAmp, &TFormMain::bnAmpClick);
  click(bnMic, &TFormMain::bnMicClick);
  click(bnMemo, &TFormMain::bnMemoClick);
  click(Button1, &TFormMain::Button1Click);
  click(Button2, &TFormMain::Button2Click);
  click(Button3, &TFormMain::Button3Click);

  TRunParameterEditor* rp = ValueListEditorRP;
  // These two are callbacks and not signals, because the editor takes back the result for the row
  // it asks about.
  rp->selectCell = [this](int row) { return ValueListEditorRPSelectCell(row); };
  rp->faceCell = [this](int row) { return ValueListEditorRPDrawCell(row); };
  connect(rp, &TRunParameterEditor::validate, this,
          [this](int row) { RunGuarded([&] { ValueListEditorRPValidate(row); }); });
  connect(rp, &TRunParameterEditor::keyDown, this,
          [this](int key) { RunGuarded([&] { ValueListEditorRPKeyDown(key); }); });
  connect(rp, &TRunParameterEditor::stringsChanging, this,
          Guarded([this] { ValueListEditorRPStringsChanging(); }));
  connect(rp, &TRunParameterEditor::stringsChange, this,
          Guarded([this] { ValueListEditorRPStringsChange(); }));
  // toggled is emitted whenever the state changes, also when code calls setChecked, so filling the
  // window from a document can reach this handler too.
  connect(CheckBoxISCorrection, &QCheckBox::toggled, this,
          Guarded([this] { CheckBoxISCorrectionClick(); }));
  // activated is emitted for a choice by the user, even of the entry already shown, but not when
  // code sets the index.
  connect(ComboBoxDisplay, &QComboBox::activated, this,
          [this](int index) { RunGuarded([&] { ComboBoxDisplayChange(index); }); });
  // The chart's scale counts as part of the document: editing it makes QuerySaveChanges ask before
  // the document is replaced.
  connect(ChartMain, &TMainChart::chartScaleEdited, this, [] { ZWGlobal.Modified = true; });
}

// ---- events of the window ----

void TFormMain::FormCreate(const QStringList& arguments) {
  // Runs before any document is opened or created. The command line may then name one document;
  // with no argument, several arguments, a missing file or a folder, the window starts with a
  // blank one.
  LoadDatabase(DBC);
  if (arguments.isEmpty()) {
    ActionNewExecute();
  } else if (arguments.size() > 1) {
    ShowError("Too many command line parameters. Blank document will be opened.", "");
    ActionNewExecute();
  } else if (const QFileInfo file(arguments.first()); !file.exists() || file.isDir()) {
    // A folder gets the same message as a missing file, since exists() alone would be true for it.
    ShowError(
        "The file specified in command line parameter doesn't exist. Check if the full path is "
        "correct. Blank document will be opened.",
        "");
    ActionNewExecute();
  } else {
    // The second argument asks for a fallback: if reading throws, a blank document is shown,
    // because at this point there is no earlier one to keep.
    OpenDocument(arguments.first(), true);
  }
}

// Hides the developer controls the first time the window becomes active. Later activations change
// nothing, so a control shown again in between stays visible.
void TFormMain::FormActivate() {
  if (firstActivation) {
    BC1->setVisible(false);
    Graph1->setVisible(false);
    // The element type is spelled out because the list mixes push buttons and a check box, from
    // which no common type can be deduced.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button1, Button2, Button3, bnMemo, bnMic, cbMic})
      w->hide();
  }
  firstActivation = false;
}

bool TFormMain::FormCloseQuery() {
  // Asked first: if the user cancels, the window stays open and the chart's hint is left as it is.
  if (!QuerySaveChanges()) return false;
  ChartMain->CloseChartHint();
  return true;
}

// Empties the calculated results and the sample concentrations. The destructor calls it, and
// calling it again on empty containers does no harm.
void TFormMain::FormDestroy() {
  results.zoneProjectors.clear();
  results.zoneMobilities.clear();
  results.zoneIsSystem.clear();
  sampleConc.clear();
  results.systemEigenIm.clear();
  results.systemEigenRe.clear();
  results.nonlinearMatrices.clear();
}

void TFormMain::AppDeactivate() { ChartMain->HideChartHint(); }

// The pointer over the free area has left the chart, so the chart's hint no longer belongs to it.
void TFormMain::ScrollBoxMainMouseMove() { ChartMain->HideChartHint(); }

void TFormMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Qt sends ActivationChange both when the window gains and when it loses activation; the test
  // picks out the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    RunGuarded([this] { FormActivate(); });
}

void TFormMain::closeEvent(QCloseEvent* event) {
  // Starts as false so that an exception during the query, for instance from a failed save, keeps
  // the window and its unsaved document open.
  bool mayClose = false;
  RunGuarded([&] { mayClose = FormCloseQuery(); });
  if (mayClose)
    event->accept();
  else
    event->ignore();
}

bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && watched == ScrollBoxMain->widget())
    ScrollBoxMainMouseMove();
  // The move is only observed. Passing it on leaves its normal handling unchanged.
  return QMainWindow::eventFilter(watched, event);
}

// ---- file commands ----

bool TFormMain::QuerySaveChanges() {
  // The result tells the caller whether it may discard the current document. With nothing modified
  // there is no question to ask.
  if (!ZWGlobal.Modified) return true;
  const QString text =
      "Save changes in " + QString::fromStdString(FileNameOf(ZWGlobal.FileName)) + "?";
  switch (MainDialogs().AskSaveChanges(this, text)) {
    case TSaveAnswer::Cancel:
      return false;
    case TSaveAnswer::No:
      // The flag stays set after No. The caller clears it once it has replaced the document, so
      // cancelling a later step loses nothing.
      return true;
    case TSaveAnswer::Yes:
      break;
  }
  ActionSaveExecute();
  // Yes does not guarantee a saved file: validation may fail, or the Save As dialog of an untitled
  // document may be cancelled. Modified is then still true, and the result false stops the caller.
  return !ZWGlobal.Modified;
}

void TFormMain::NewDocument() {
  // Discards the current document without asking, so callers must have settled the save question
  // before.
  ZWData.Reset();
  ShowDocument(!ZWGlobal.ManualCalculation);
  ZWGlobal.SetFileName(TZWGlobal::untitledName);
  // Cleared last, so that nothing set while the controls were being filled makes a new document
  // look edited.
  ZWGlobal.Modified = false;
}

void TFormMain::ActionNewExecute() {
  if (!QuerySaveChanges()) return;
  NewDocument();
}

void TFormMain::OpenDocument(const QString& path, bool atStart) {
  const std::string fileName = path.toStdString();
  // The file is read into a document of its own, so that a file that fails half-way, or that
  // cannot be opened at all, never shows in the window.
  TZWData loaded;
  int notRead = 0;
  if (atStart) {
    // At start an exception is caught here and a blank document follows. From the Open command it
    // passes on to the guard around the action, which leaves the current document, its name and
    // its flag untouched.
    if (!RunGuarded([&] { notRead = LoadDocument(loaded, fileName); })) {
      NewDocument();
      return;
    }
  } else {
    notRead = LoadDocument(loaded, fileName);
  }
  // A nonzero result from LoadDocument skips the validation. A file that was read but is not valid
  // gets a message, and in both cases a blank document replaces the current one, also when called
  // from Open.
  if (notRead != 0 || ShowError(loaded.Validate(false, false), "Blank document will be opened.")) {
    NewDocument();
    return;
  }
  // The first change to the global document, made after reading and validation have succeeded. The
  // name follows, and the flag is cleared after the controls have been filled.
  ZWData = loaded;
  ShowDocument(!ZWGlobal.ManualCalculation);
  ZWGlobal.SetFileName(fileName);
  ZWGlobal.Modified = false;
}

void TFormMain::ActionOpenExecute() {
  // The file is chosen before the save question is asked, so cancelling this dialog raises no
  // question at all.
  const QString path = ChooseFile(false, openDialog);
  if (!path.isEmpty()) ActionOpenAccept(path);
}

void TFormMain::ActionOpenAccept(const QString& path) {
  if (!QuerySaveChanges()) return;
  OpenDocument(path, false);
}

void TFormMain::ActionSaveExecute() {
  // Validated before anything is written, so an invalid document never replaces the contents of
  // its file.
  if (ShowError(ZWData.Validate(false, false), "Document NOT saved.")) return;
  if (ZWGlobal.Untitled()) {
    ActionSaveAsExecute();
    // Save As sets the name and clears the flag itself, and it may be cancelled, so nothing more
    // may be done here.
    return;
  }
  // If this throws, the next line is not reached and the document stays marked as modified.
  SaveDocument(ZWData, ZWGlobal.FileName);
  ZWGlobal.Modified = false;
}

void TFormMain::ActionSaveAsExecute() {
  // The dialog starts with the document's name as a current document ("Untitled.zwd" for a
  // new one, "old.zwd" for an imported "old.ini"), so that a new folder or one changed letter
  // is all it takes.
  TFileDialogRequest request = saveAsDialog;
  // completeBaseName removes the last extension alone: "run.2.ini" becomes "run.2" and is offered
  // as "run.2.zwd".
  request.fileName =
      QFileInfo(QString::fromStdString(ZWGlobal.FileName)).completeBaseName() + ".zwd";
  const QString path = ChooseFile(true, request);
  if (!path.isEmpty()) ActionSaveAsAccept(path);
}

void TFormMain::ActionSaveAsAccept(const QString& path) {
  // Validated here as well, because Save As can be chosen directly without passing through
  // ActionSaveExecute.
  if (ShowError(ZWData.Validate(false, false), "Document NOT saved.")) return;
  const std::string fileName = path.toStdString();
  SaveDocument(ZWData, fileName);
  // The new name is taken over once the file has been written, so a failed save leaves the
  // document tied to its former file.
  ZWGlobal.SetFileName(fileName);
  ZWGlobal.Modified = false;
}

void TFormMain::ActionExportExecute() {
  const QString path = ChooseFile(true, exportDialog);
  if (!path.isEmpty()) ActionExportAccept(path);
}

// close() leads to closeEvent, so Exit asks the same save question as the window's close button.
void TFormMain::ActionExitExecute() { close(); }

QString TFormMain::ChooseFile(bool save, const TFileDialogRequest& request) {
  // A named document offers its own folder, an untitled one the folder used last. The request is
  // copied because the callers pass constants shared between uses.
  TFileDialogRequest dialog = request;
  dialog.directory = lastFolder;
  if (!ZWGlobal.Untitled()) {
    dialog.directory = QFileInfo(QString::fromStdString(ZWGlobal.FileName)).absolutePath();
    // Without this, an untitled document created afterwards would not know the folder: with a
    // document from folder A given at start, a first dialog records A, and after New the next
    // dialog still starts there.
    if (lastFolder.isEmpty()) lastFolder = dialog.directory;  // a document from the command line
  }
  const QString path =
      save ? MainDialogs().SaveFileName(this, dialog) : MainDialogs().OpenFileName(this, dialog);
  // A cancelled dialog returns an empty path and leaves the remembered folder unchanged.
  if (!path.isEmpty()) lastFolder = QFileInfo(path).absolutePath();
  return path;
}

QLineEdit* TFormMain::EditedTextField() const {
  // The cast gives null when nothing has the focus or when the focused widget is not a line edit.
  // Cut, Copy and Paste then do nothing.
  return qobject_cast<QLineEdit*>(QApplication::focusWidget());
}

void TFormMain::ActionCutExecute() {
  if (QLineEdit* field = EditedTextField()) field->cut();
}
void TFormMain::ActionCopyExecute() {
  if (QLineEdit* field = EditedTextField()) field->copy();
}
void TFormMain::ActionPasteExecute() {
  if (QLineEdit* field = EditedTextField()) field->paste();
}

// ---- the report and micellar-parameters windows; the other openers: main_window_lists.cpp ----

void TFormMain::bnMicClick() {
  // Modal, so the main window waits until the parameters are closed. The report window below stays
  // open beside it instead.
  if (fmMic != nullptr) MainDialogs().Execute(*fmMic);
}

void TFormMain::bnMemoClick() {
  if (fmMemo == nullptr) return;
  // show() alone would leave a report that is already open behind other windows; raising and
  // activating brings it to the front.
  fmMemo->show();
  fmMemo->raise();
  fmMemo->activateWindow();
}

// ---- Calculate! and the calculation mode ----

void TFormMain::ActionCalculateExecute() {
  // Calculating is no edit, but a changed value that it commits on the way is one.
  if (CommitRunParameter(true)) ZWGlobal.Modified = true;
}

void TFormMain::ShowCalculationCommands(bool shown) {
  // Changes the menu title, the tool button and its separator, but not ActionCalculate, so F5
  // answers in both modes.
  MenuCalculation->menuAction()->setVisible(shown);
  ToolButtonCalculateItem->setVisible(shown);
  ToolButtonCalculateSeparator->setVisible(shown);
}

bool TFormMain::CalculationCommandsShown() const {
  // Reads the visibility set on the two actions, which does not depend on the window being on the
  // screen already.
  return MenuCalculation->menuAction()->isVisible() && ToolButtonCalculateItem->isVisible();
}

void TFormMain::ActionSwitchCalcModeExecute() {
  // Switched before the texts are built, so they describe the new mode: coming from AUTOMATIC,
  // mode is "MANUAL" and other is "AUTOMATIC".
  ZWGlobal.ManualCalculation = !ZWGlobal.ManualCalculation;
  const bool manual = ZWGlobal.ManualCalculation;
  ShowCalculationCommands(manual);
  const std::string mode = manual ? "MANUAL" : "AUTOMATIC";
  const std::string other = manual ? "AUTOMATIC" : "MANUAL";
  // Taken from the action, so the message names the right keys if the shortcut is changed.
  const std::string key =
      ActionSwitchCalcMode->shortcut().toString(QKeySequence::PortableText).toStdString();
  ShowInformation("Calculation mode is switched to: " + mode + "\n\nTo switch back to " + other +
                      ", press " + key + " again.",
                  "");
  // Shows the document again after the message has been closed, passing true when the new mode is
  // AUTOMATIC, as NewDocument and OpenDocument do.
  ShowDocument(!manual);
}

// ---- help and About ----

void TFormMain::OpenHelpDocument(const QString& relativePath) {
  // The path is relative to helpFolder, which the constructor sets to the folder of the program
  // file and not to the working folder.
  const QString path = helpFolder + "/" + relativePath;
  if (QFileInfo(path).isFile()) {
    // Without a viewer the desktop would only complain on stderr and Help would look dead.
    if (!MainDialogs().OpenWithShell(path))
      ShowError("Cannot open '" + path.toStdString() + "'.",
                "No program to open PDF files was found.");
    return;
  }
  // Reached when there is no such file, or when the path names a folder. The second line appears
  // if a web address is set.
  QString text = "File '" + path + "' not found!";
  if (!webAddress.isEmpty()) text += "\nCheck pages: " + webAddress;
  PlainMessage(text.toStdString());
}

// The file names must match those on disk letter for letter where the file system distinguishes
// case; this one differs from the three below in one capital.
void TFormMain::ActionIntroductionExecute() { OpenHelpDocument("Help/Zonewright_5_3_Intro.pdf"); }
void TFormMain::Manual1Click() { OpenHelpDocument("Help/ZoneWright_5_3_Manual.pdf"); }
void TFormMain::ManualComplex1Click() {
  OpenHelpDocument("Help/ZoneWright_5_3_Manual_Complex.pdf");
}
void TFormMain::ActionUsersHintsExecute() {
  OpenHelpDocument("Help/ZoneWright_5_3_User_Hints.pdf");
}

void TFormMain::ActionAboutExecute() {
  // Lives on the stack although it has a parent. Execute returns after the box is closed, and its
  // destructor then removes it from the window's children, so it is not deleted twice.
  TAboutBox box(this);
  MainDialogs().Execute(box);
}
