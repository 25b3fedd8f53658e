#pragma once
// The main window: the shell of the program (menus, tool bars, file commands with the save
// question, Calculate! and the MANUAL/AUTOMATIC switch, help documents, About, the close
// question), the view that paints the global document ZWData into the window, and the
// run-parameter editor with the other run settings. It owns the calculation results and the
// micellar parameters that the engine and the analysis windows share.
//
// Every command is a public member named after its control and event; the window's own
// connections run them through the exception display (exception_display.h), so a test or
// another window that calls one directly sees its exceptions.

#include <QKeySequence>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analysis/stability_scan.h"
#include "engine/calc_results.h"
#include "engine/settings.h"
#include "ui/main/list_columns.h"
#include "ui/main/main_settings.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class TMainChart;
class TRunParameterEditor;
class TZWData;
struct TFileDialogRequest;

// The main window.
class TFormMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // ---- events of the window ----
  // The database load and the command line (the program path not counted): no argument, a
  // new document; more than one, or a missing file, an error box and a new document; an
  // existing file is loaded and shown uncalculated in MANUAL mode.
  void FormCreate(const QStringList& arguments);
  // The first activation hides the controls and menus of the features the program does not
  // offer; later ones change nothing.
  void FormActivate();
  // The close question; true when the window may close.
  bool FormCloseQuery();
  // Frees the result arrays (the destructor runs it).
  void FormDestroy();
  // The application lost the focus: the chart hint goes.
  void AppDeactivate();
  void ScrollBoxMainMouseMove();

  // ---- the file commands, the save question, Calculate!, the mode switch ----
  // The save question "Save changes in <file name>?" with Yes, No and Cancel for a modified
  // document; true means go on. Yes saves (Save As for "Untitled") and goes on only when the
  // document is no longer modified.
  bool QuerySaveChanges();
  void ActionNewExecute();
  void ActionOpenExecute();  // the Open dialog, then ActionOpenAccept
  void ActionOpenAccept(const QString& path);
  void ActionSaveExecute();
  void ActionSaveAsExecute();  // the Save As dialog, then ActionSaveAsAccept
  void ActionSaveAsAccept(const QString& path);
  void ActionExportExecute();  // the Export dialog, then ActionExportAccept
  void ActionExportAccept(const QString& path);
  void ActionPrintExecute();
  void ActionExitExecute();
  void ActionCutExecute();
  void ActionCopyExecute();
  void ActionPasteExecute();
  void ActionDBModifyExecute();
  void ActionCalculateExecute();
  void ActionSwitchCalcModeExecute();
  void ActionIntroductionExecute();
  void Manual1Click();
  void ManualComplex1Click();
  void ActionUsersHintsExecute();
  void ActionAboutExecute();

  // The constituent-list commands and the windows they open.
  void ActionAddBExecute();
  void ActionRemoveBExecute();
  void ActionEditBExecute();
  void ActionMoveUpBExecute();
  void ActionMoveDownBExecute();
  void ActionAddAExecute();
  void ActionRemoveAExecute();
  void ActionEditAExecute();
  void ActionMoveUpAExecute();
  void ActionMoveDownAExecute();
  void bnAmpClick();
  void Complex1Click();
  void Graph1Click();
  void BC1Click();
  void bnMicClick();
  void bnMemoClick();
  // The developer tools (main_window_tools.cpp): NumDer, the stability scan with the tool's
  // grid, the HVL-R test. RunStabilityScan is the scan on any grid.
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void RunStabilityScan(const TStabilityScanGrid& grid);
  // The list events: a selection enables Remove and Edit (and the moves with two rows or
  // more); Insert adds, Delete removes and a double click edits the selected row; a click on
  // a column header sorts by it, in the direction that the column's flag gives.
  void ListViewBSelectItem();
  void ListViewASelectItem();
  void ListViewBKeyDown(int key);  // Qt::Key_Insert, Qt::Key_Delete
  void ListViewAKeyDown(int key);
  void ListViewBDblClick();
  void ListViewADblClick();
  void ListViewBColumnClick(int column);
  void ListViewAColumnClick(int column);

  // ---- the document view ----
  // Calculates ZWData when asked (an exception of the engine is shown by the exception display
  // and counts as a failed calculation), repaints, and sets ZWGlobal.ResultsValid, Calculate!
  // (enabled while the results are not valid) and Export and Print (enabled while they are).
  // The keyboard focus, taken away to end an edit in progress, goes back afterwards to the
  // control of this window that had it, when that is still there to take it.
  void ShowDocument(bool calculate);
  // Paints `data` into the window; the results only when `calculated`.
  void ShowInMainForm(const TZWData& data, bool calculated);
  void StoreChartScale();
  void ApplyChartScale();

  // ---- the run-parameter editor and the run settings ----
  // Commits the editor's current row (or `row`): stores the value or explains in a box why
  // the stored one stays, then ShowDocument(calculate). True when a stored value changed.
  bool CommitRunParameter(bool calculate);
  bool CommitRunParameterRow(int row, bool calculate);
  void ValueListEditorRPValidate(int row);
  void ValueListEditorRPKeyDown(int key);
  void ValueListEditorRPStringsChanging();
  void ValueListEditorRPStringsChange();
  bool ValueListEditorRPSelectCell(int row) const;
  bool ValueListEditorRPDrawCell(int row) const;  // true: the value cell in the face colour
  void CheckBoxISCorrectionClick();
  void ComboBoxDisplayChange(int index);

  // Whether the "&Calculation" menu and the Calculate! tool button are shown (MANUAL mode).
  bool CalculationCommandsShown() const;

  // The folder of the help documents' "Help" folder: the executable's folder unless set.
  QString helpFolder;
  // The program's web pages named when a help document is missing; empty: not named.
  QString webAddress;

  // ---- controls ----
  QMenuBar* MainMenuMain = nullptr;
  QMenu* MenuFile = nullptr;
  QMenu* MenuEdit = nullptr;
  QMenu* MenuCalculation = nullptr;
  QMenu* MenuTools = nullptr;
  QAction* Graph1 = nullptr;  // menus without entries: the menu bar's own commands
  QAction* BC1 = nullptr;
  QAction* Complex1 = nullptr;
  QMenu* MenuHelp = nullptr;
  QAction* Introduction1 = nullptr;  // runs ActionIntroduction
  QAction* Manual1 = nullptr;
  QAction* ManualComplex1 = nullptr;
  QAction* UsersHints1 = nullptr;  // runs ActionUsersHints
  QToolBar* ToolBarMain = nullptr;
  QToolButton* ToolButtonCalculate = nullptr;
  QAction* ToolButtonCalculateItem = nullptr;  // its place on ToolBarMain
  QAction* ToolButtonCalculateSeparator = nullptr;
  QStatusBar* StatusBarMain = nullptr;
  QScrollArea* ScrollBoxMain = nullptr;

  TRunParameterEditor* ValueListEditorRP = nullptr;
  QGroupBox* GroupBoxRunSettings = nullptr;
  QCheckBox* CheckBoxISCorrection = nullptr;
  QPushButton* bnAmp = nullptr;
  QPushButton* bnMemo = nullptr;
  QCheckBox* cbMic = nullptr;
  QPushButton* bnMic = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QComboBox* ComboBoxDisplay = nullptr;
  QLabel* llOUT = nullptr;
  QTableWidget* ValueListEditorSP = nullptr;

  QToolBar* ToolBarB = nullptr;
  QTreeWidget* ListViewB = nullptr;
  QToolBar* ToolBarA = nullptr;
  QTreeWidget* ListViewA = nullptr;
  QToolBar* ToolBarE = nullptr;
  TMainChart* ChartMain = nullptr;

  // ActionListMain
  QAction* ActionNew = nullptr;
  QAction* ActionOpen = nullptr;
  QAction* ActionSave = nullptr;
  QAction* ActionSaveAs = nullptr;
  QAction* ActionExport = nullptr;
  QAction* ActionPrint = nullptr;
  QAction* ActionExit = nullptr;
  QAction* ActionCut = nullptr;
  QAction* ActionCopy = nullptr;
  QAction* ActionPaste = nullptr;
  QAction* ActionDBModify = nullptr;
  QAction* ActionCalculate = nullptr;
  QAction* ActionIntroduction = nullptr;
  QAction* ActionUsersHints = nullptr;
  QAction* ActionAbout = nullptr;
  QAction* ActionSwitchCalcMode = nullptr;
  QAction* ActionAddB = nullptr;
  QAction* ActionRemoveB = nullptr;
  QAction* ActionEditB = nullptr;
  QAction* ActionMoveUpB = nullptr;
  QAction* ActionMoveDownB = nullptr;
  QAction* ActionAddA = nullptr;
  QAction* ActionRemoveA = nullptr;
  QAction* ActionEditA = nullptr;
  QAction* ActionMoveUpA = nullptr;
  QAction* ActionMoveDownA = nullptr;
  QAction* ActionChartScale = nullptr;  // owned by ChartMain
  QAction* ActionSignalBestFit = nullptr;
  std::vector<QAction*> ActionListMain;

  // ---- what the window holds for the engine and the analysis windows ----
  TCalcResults results;
  std::vector<double> sampleConc;  // the amplitudes window's sample concentrations
  int sampleCount = 0;
  TMicellarParams micellar;
  bool stopRequested = false;  // the report window's STOP; polled by the stability scan

 public:
  // No context menu of tool bars: the one tool bar, Calculate! on it, cannot be hidden by a
  // stray right-click on it or on the menu bar.
  QMenu* createPopupMenu() override { return nullptr; }

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateActions();
  void CreateMenus();
  void CreateControls();
  void ConnectControls();
  QAction* NewAction(const char* name, const QString& caption, const QString& hint,
                     const QKeySequence& shortcut = {});
  // A new blank document without the save question: reset, show, "Untitled", not modified.
  void NewDocument();
  // Reads `path` into a new document; on success it becomes ZWData, is shown and named.
  // `atStart`: a file that cannot be opened is shown and followed by a blank document (else
  // the exception leaves the current document as it was).
  void OpenDocument(const QString& path, bool atStart);
  void OpenHelpDocument(const QString& relativePath);
  // The Open, Save As or Export dialog, started in the document's folder (for an untitled
  // document the folder of the last chosen file); the chosen path, empty when cancelled.
  QString ChooseFile(bool save, const TFileDialogRequest& request);
  QString lastFolder;
  void ShowCalculationCommands(bool shown);
  QLineEdit* EditedTextField() const;

  TMainCalcSettings settings;
  // True until the end of the first activation.
  bool firstActivation = true;
  // A commit is running: its message boxes take the focus, which must not commit again.
  bool committingRunParameter = false;

  // The constituent lists (main_window_lists.cpp): their events, and names compared by locale.
  void ConnectConstituentLists();
  // After a list command: repaint, mark modified, select `row` (-1: none).
  void ListChanged(QTreeWidget* list, int row);
  void ListSorted();
  // One direction flag per column, false at first; the analytes' UV columns, and their
  // flags, come and go at column 6 as BGE constituents do.
  void FitAnalyteSortFlags();
  std::array<bool, 28> sortFlagsB{};
  // The widths of the two lists' and the system parameters' columns, fitted to their texts.
  TColumnFit columnsB, columnsA, columnsSP;
  std::vector<bool> sortFlagsA = std::vector<bool>(22, false);
};

// The main window of the program; null until created at start.
extern TFormMain* FormMain;
