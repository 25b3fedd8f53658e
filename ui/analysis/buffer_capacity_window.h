#pragma once
// The buffer-capacity optimisation window "Optimize BC": a table of concentration (and, with
// "Variate pK", pKa) ranges for every BGE constituent but the last, acceptance limits, and the
// full-factorial search of the core (analysis/bc_search.h) with its list of accepted
// compositions, the best ones and the concentration range where compositions were accepted.
// The last BGE constituent must be named "strong": the buffer capacity is measured by adding
// 0.001 mM of it. Apply Max BC writes the best composition into the main document.
//
// Created with the other windows at start and destroyed at exit; the main window opens it
// modally. Every command is a public member named after its control and event. Variable row r
// (from 1) of the table is the grid's row r - 1 (the headers are the grid's column headers);
// the last row, "strong", is shown but not varied.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/bc_search.h"
#include "analysis/species_tables.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableWidget;
class TZWData;

// The buffer-capacity optimisation window ("Optimize BC").
class TfmBC : public QDialog {
  Q_OBJECT

 public:
  explicit TfmBC(QWidget* parent = nullptr);
  ~TfmBC() override;

  // ---- events ----
  // The headers, constituentCount, the warnings of too few or too many constituents, and the
  // table rebuilt unless its last row's c(0) reads exactly "0".
  void FormActivate();
  void bnRefreshClick();
  void cbPKClick();
  // The search; during a search a second click only asks it to stop. A table that does not
  // match the document's BGE constituents is refused.
  void bnProcessClick();
  // Escape: a running search stops after the current point.
  void Action1Execute();
  // "Use Range": the ranges of the last search into c(0) and c(Max).
  void bnApplyClick();
  // "Apply Max BC": the best composition into the document, marked modified and recalculated.
  void bnApplyMaxClick();
  // Closing (Escape included) never ends a running search's window: it asks the search to
  // stop instead.
  void reject() override;

  // The text of a cell; column 0..3, variable row from 1 (rowCount + 1 is the last row).
  QString Cell(int column, int row) const;
  void SetCell(int column, int row, const QString& text);

  // ---- controls ----
  QPushButton* bnProcess = nullptr;
  QLabel* llEstimate = nullptr;
  QScrollArea* scbBC = nullptr;
  QTableWidget* sgBC = nullptr;
  QPushButton* bnRefresh = nullptr;
  QPushButton* bnApplyMax = nullptr;
  QCheckBox* cbPK = nullptr;
  QLineEdit* edCondMin = nullptr;
  QLineEdit* edCondMax = nullptr;
  QLineEdit* edpHMin = nullptr;
  QLineEdit* edpHMax = nullptr;
  QLineEdit* edISMin = nullptr;
  QLineEdit* edISMax = nullptr;
  QLineEdit* edBCMin = nullptr;
  QPushButton* bnApply = nullptr;
  QPlainTextEdit* reResults = nullptr;
  QPlainTextEdit* reMax = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QAction* Action1 = nullptr;

  // ---- members ----
  int32_t constituentCount = 0;  // nBGE at the last activation
  int32_t rowCount = 0;          // variable rows: all but the last
  bool stopRequested = false;
  std::vector<int32_t> pKCount;  // from 1: pKa values of BGE constituent i < nBGE
  bool processRunning = false;
  // The search with its ranges and best composition (minValid, maxValid, maxBCComposition).
  TBCSearch search;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  class TProgress;
  class TRunningLook;
  // The Name column that Refresh Table builds from `document`.
  static QStringList NamesOf(const TZWData& document, bool variatePK);
  bool TableMatches(const TZWData& document) const;
  std::string AcceptedLine(const TBCAccepted& point, const TZWData& copy) const;
  std::string MaxText(const TZWData& copy) const;
  void SetCommandsEnabled(bool enabled);

  // Without the parameter-scan window (tests of this window alone) the search keeps its own.
  TSpeciesTables ownTables;
  std::string maxBCLine, maxBCPerCondLine;
  // The Name column and "Variate pK" of the search that found the best composition.
  QStringList searchNames;
  bool searchPK = false;
};

// The window object of the program; null until created at start.
extern TfmBC* fmBC;
