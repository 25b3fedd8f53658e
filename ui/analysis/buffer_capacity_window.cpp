/*
 * Runs a search over the concentrations, and optionally the pK values, of the global document's
 * constituents, and shows the compositions accepted within the typed limits. The table is filled
 * from ZWData, edited by the user, and read back in bnProcessClick, which hands a copy of the
 * document to the search. While that call is on the stack, the progress object collects result
 * lines and the stop commands just set stopRequested, which is looked at after each point. The
 * results stay in `search`, from where they can go back into the table as ranges or into ZWData as
 * the best composition; both need an earlier search that accepted something.
 */
#include "ui/analysis/buffer_capacity_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <utility>

#include "model/document.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/work.h"
#include "ui/analysis/analysis_widgets.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/analysis/window_run_control.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_window.h"
#include "ui/main/number_text.h"

TfmBC* fmBC = nullptr;

namespace {

const char* const kMismatch = "The table does not match the document; press Refresh Table.";

// Columns count from 0 as in Qt, while the rows given to Cell and SetCell count from 1.
enum : int { colName = 0, colC0 = 1, colCMax = 2, colSteps = 3 };

// Relies on the leading space that NamesOf puts before every pK row name.
bool IsPKRow(const QString& name) { return name.startsWith(" pK["); }

// The whole text as a whole number, or the conversion error quoting it.
int StrToInt(const QString& text) {
  int value = 0;
  if (!TextToInt(text.toStdString(), value))
    throw TConversionError("'" + text.toStdString() + "' is not a valid integer value");
  return value;
}

std::string Number(double x) { return FloatToStr(x); }

QPlainTextEdit* NewText(const char* name) {
  auto* text = new QPlainTextEdit;
  text->setObjectName(name);
  text->setReadOnly(true);
  // Result lines are tab-separated columns, and wrapping would break a row apart.
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Thousands of lines are appended per search; nobody undoes them.
  text->setUndoRedoEnabled(false);
  return text;
}

}  // namespace

// The look of a running search for its lifetime, also when it ends by an exception: " (ESC)"
// after the Process caption, the commands that change the table or the document disabled.
class TfmBC::TRunningLook {
 public:
  // The caption is copied in the initializer list, before the suffix is added, so the destructor
  // puts back the exact text.
  explicit TRunningLook(TfmBC& window) : window(window), caption(window.bnProcess->text()) {
    window.bnProcess->setText(caption + " (ESC)");
    window.SetCommandsEnabled(false);
  }
  ~TRunningLook() {
    window.bnProcess->setText(caption);
    window.SetCommandsEnabled(true);
  }
  // A copy would restore the caption and enable the commands a second time, while the search might
  // still run.
  TRunningLook(const TRunningLook&) = delete;
  TRunningLook& operator=(const TRunningLook&) = delete;

 private:
  TfmBC& window;
  const QString caption;
};

// The progress of a running search: the texts are computed at every point (the estimate every
// 100 points, the max text only when shown) and pushed to the widgets by the throttled window
// run control.
class TfmBC::TProgress : public TRunControl {
 public:
  explicit TProgress(TfmBC& window)
      : window(window), control([this](double fraction) { Show(fraction); }) {
    sinceStart.start();
    sinceLines.start();
  }
  // Lines accepted before an exception are shown too.
  ~TProgress() {
    // After a normal Finish the lines are empty and maxCopy is null, so nothing is shown twice.
    if (!lines.isEmpty()) AppendLines();
    if (maxCopy != nullptr) ShowMax();
  }
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  bool AfterPoint(double fractionDone) override {
    const TBCSearch& search = window.search;
    if (search.points % 100 == 0) {
      // elapsed() is in milliseconds and a day has 24 * 60 * 60 * 1000 = 86400000 of them, so the
      // estimate receives the time in days.
      estimate = BCEstimateText(search.points, search.total,
                                static_cast<double>(sinceStart.elapsed()) / 86400000.0);
      estimateChanged = true;
    }
    // The control is called first and stopRequested read afterwards, so a stop set during the call
    // already counts at this point.
    const bool stop = control.AfterPoint(fractionDone);
    return stop || window.stopRequested;
  }

  // Queues the line of an accepted point without touching a widget. The address of `copy` may be
  // kept until the next ShowMax, so the referenced document has to outlive this object.
  void Accepted(const TBCAccepted& point, const TZWData& copy) {
    const std::string line = window.AcceptedLine(point, copy);
    if (!lines.isEmpty()) lines += '\n';
    lines += QString::fromStdString(line);
    if (point.newMaxBC) window.maxBCLine = line;
    if (point.newMaxBCPerCond) window.maxBCPerCondLine = line;
    // Formatted when shown: between changed points neither the ranges nor the max lines move.
    if (point.changed) maxCopy = &copy;
  }

  void Finish() {
    control.Finish();
    if (!lines.isEmpty()) AppendLines();
    if (maxCopy != nullptr) ShowMax();
  }

 private:
  void Show(double fraction) {
    // Truncated, not rounded: a fraction of 0.996 shows 99, and 100 appears when the work is
    // complete.
    window.ProgressBar1->setValue(static_cast<int>(TruncD(100 * fraction)));
    if (estimateChanged) window.llEstimate->setText(QString::fromStdString(estimate));
    // The result texts relayout and repaint two text boxes, so they go in less often.
    if (sinceLines.elapsed() >= kLinesIntervalMs) {
      if (!lines.isEmpty()) AppendLines();
      if (maxCopy != nullptr) ShowMax();
    }
    estimateChanged = false;
  }

  void ShowMax() {
    window.reMax->setPlainText(QString::fromStdString(window.MaxText(*maxCopy)));
    // Null marks the text as shown; the next changed point sets the pointer again.
    maxCopy = nullptr;
  }

  // One insertion at the end for all pending lines, which is cheaper than appendPlainText.
  // Each insertion into the shown list costs a relayout that grows with the list, so the
  // lines go in less often than the progress.
  void AppendLines() {
    // A cursor of its own on the document leaves the user's cursor and selection in the box alone.
    QTextCursor cursor(window.reResults->document());
    cursor.movePosition(QTextCursor::End);
    // The text box ends without a line break, so the batch brings its own in front. With the
    // header shown and "a\nb" pending, "\na\nb" is inserted and gives three lines.
    cursor.insertText('\n' + lines);
    QScrollBar* bar = window.reResults->verticalScrollBar();
    bar->setValue(bar->maximum());
    lines.clear();
    // The interval counts from the end of the insertion, so a slow relayout does not make the next
    // one due at once.
    sinceLines.restart();
  }

  static constexpr int kLinesIntervalMs = 250;

  TfmBC& window;
  TWindowRunControl control;
  QElapsedTimer sinceStart, sinceLines;
  QString lines;  // accepted lines not yet shown
  const TZWData* maxCopy = nullptr;  // set while a changed max text waits to be shown
  std::string estimate;
  bool estimateChanged = false;
};

TfmBC::TfmBC(QWidget* parent) : QDialog(parent) {
  setObjectName("fmBC");
  setWindowTitle("Optimize BC");
  resize(823, 610);

  bnProcess = new QPushButton("Process");
  bnProcess->setObjectName("bnProcess");
  // Push buttons in a QDialog are auto-default, and Enter in an edit would press one of them. It
  // is turned off for all four buttons here.
  bnProcess->setAutoDefault(false);
  llEstimate = new QLabel;
  llEstimate->setObjectName("llEstimate");
  sgBC = new QTableWidget(0, 4);
  sgBC->setObjectName("sgBC");
  sgBC->setHorizontalHeaderLabels({"Name", "c(0)", "c(Max)", "Steps"});
  sgBC->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  sgBC->verticalHeader()->hide();
  sgBC->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  scbBC = new QScrollArea;
  scbBC->setObjectName("scbBC");
  scbBC->setWidgetResizable(true);
  scbBC->setWidget(sgBC);
  bnRefresh = new QPushButton("Refresh Table");
  bnRefresh->setObjectName("bnRefresh");
  bnRefresh->setAutoDefault(false);
  bnApplyMax = new QPushButton("Apply Max BC");
  bnApplyMax->setObjectName("bnApplyMax");
  bnApplyMax->setAutoDefault(false);
  cbPK = new QCheckBox("Variate pK");
  cbPK->setObjectName("cbPK");
  bnApply = new QPushButton("Use Range");
  bnApply->setObjectName("bnApply");
  bnApply->setAutoDefault(false);
  reResults = NewText("reResults");
  reMax = NewText("reMax");
  ProgressBar1 = new QProgressBar;
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  auto* limits = new QGridLayout;
  // Each edit takes two grid rows, the caption and the edit below it, so the row numbers go in
  // steps of two.
  edCondMin = LabelledEdit(limits, 0, 0, "edCondMin", "Min. Conductivity", "0.001");
  edCondMax = LabelledEdit(limits, 0, 1, "edCondMax", "Max. Conductivity", "0.5");
  edpHMin = LabelledEdit(limits, 2, 0, "edpHMin", "Min. pH", "2");
  edpHMax = LabelledEdit(limits, 2, 1, "edpHMax", "Max. pH", "12");
  edISMin = LabelledEdit(limits, 4, 0, "edISMin", "Min. IS", "5");
  edISMax = LabelledEdit(limits, 4, 1, "edISMax", "Max. IS", "200");
  edBCMin = LabelledEdit(limits, 6, 0, "edBCMin", "Min. BC", "0");

  Action1 = new QAction("Stop", this);
  Action1->setObjectName("Action1");
  // As a window shortcut, Escape reaches the stop action whichever control of the window has the
  // focus.
  Action1->setShortcut(QKeySequence(Qt::Key_Escape));
  Action1->setShortcutContext(Qt::WindowShortcut);
  addAction(Action1);

  auto* tableButtons = new QHBoxLayout;
  tableButtons->addWidget(bnRefresh);
  tableButtons->addWidget(cbPK);
  tableButtons->addWidget(bnApply);
  tableButtons->addStretch(1);
  auto* left = new QVBoxLayout;
  left->addWidget(scbBC, 1);
  left->addLayout(tableButtons);
  left->addLayout(limits);
  auto* processRow = new QHBoxLayout;
  processRow->addWidget(bnProcess);
  processRow->addWidget(llEstimate, 1);
  processRow->addWidget(bnApplyMax);
  auto* right = new QVBoxLayout;
  right->addLayout(processRow);
  right->addWidget(ProgressBar1);
  right->addWidget(reMax, 1);
  right->addWidget(reResults, 3);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 2);
  layout->addLayout(right, 3);

  auto click = [this](QPushButton* button, void (TfmBC::*handler)()) {
    connect(button, &QPushButton::clicked, this, Guarded(this, handler));
  };
  click(bnProcess, &TfmBC::bnProcessClick);
  click(bnRefresh, &TfmBC::bnRefreshClick);
  click(bnApply, &TfmBC::bnApplyClick);
  click(bnApplyMax, &TfmBC::bnApplyMaxClick);
  // clicked, unlike toggled, is not sent when code changes the box, so the table is rebuilt on a
  // user's click alone.
  connect(cbPK, &QCheckBox::clicked, this, Guarded(this, &TfmBC::cbPKClick));
  connect(Action1, &QAction::triggered, this, Guarded(this, &TfmBC::Action1Execute));
}

TfmBC::~TfmBC() {
  // Another instance may be the registered one, so the pointer is cleared only when it is this
  // window.
  if (fmBC == this) fmBC = nullptr;
}

QString TfmBC::Cell(int column, int row) const {
  // Rows count from 1, so row 1 is Qt's row 0. A cell without an item reads as empty text.
  const QTableWidgetItem* item = sgBC->item(row - 1, column);
  return item ? item->text() : QString();
}

void TfmBC::SetCell(int column, int row, const QString& text) {
  QTableWidgetItem* item = sgBC->item(row - 1, column);
  if (!item) {
    item = new QTableWidgetItem;
    // The grid takes ownership of the item.
    sgBC->setItem(row - 1, column, item);
  }
  item->setText(text);
}

void TfmBC::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  RunGuarded([this] { FormActivate(); });
}

void TfmBC::reject() {
  if (processRunning)
    Action1Execute();
  else
    QDialog::reject();
}

void TfmBC::closeEvent(QCloseEvent* event) {
  if (processRunning) {
    // The search is still on the stack and uses this window, so closing becomes a stop request;
    // the window stays open and has to be closed again after the search ends.
    Action1Execute();
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfmBC::FormActivate() {
  sgBC->setColumnCount(4);
  sgBC->setHorizontalHeaderLabels({"Name", "c(0)", "c(Max)", "Steps"});
  // bnProcessClick tests this count, which is taken when the window is shown and not when Process
  // is pressed.
  constituentCount = ZWData.bge.Count();
  if (constituentCount <= 1) {
    WarningMessage("Add constituent(s)");
  } else if (constituentCount > 100) {
    WarningMessage("Too many constituents.");
  } else if (sgBC->rowCount() == 0 || Cell(colC0, sgBC->rowCount()) != "0") {
    // A filled table whose last row reads exactly "0" in c(0) is kept with the ranges typed into
    // it. It may then be out of step with the document, which TableMatches finds out before a
    // search.
    bnRefreshClick();
  }
}

// Gives the row names in table order: each constituent, followed by its pK rows when these vary.
// The last constituent never gets pK rows. Filling, checking and applying all compare against this
// one list.
QStringList TfmBC::NamesOf(const TZWData& document, bool variatePK) {
  QStringList names;
  const int32_t nBGE = document.bge.Count();
  for (int32_t i = 1; i <= nBGE; ++i) {
    const TConstituentB& b = document.bge[i - 1];
    names << QString::fromStdString(b.name);
    if (variatePK && i < nBGE)
      for (int32_t j = 1; j <= b.FormCount(); ++j) {
        // Charges run from the most negative up and skip 0. With nNeg = 2 and three forms, j = 1,
        // 2, 3 gives -2, -1, 1.
        const int32_t z = j <= b.nNeg ? j - 1 - b.nNeg : j - b.nNeg;
        names << " pK[" + QString::number(z) + "]";
      }
  }
  return names;
}

// Rebuilds the table from the document and overwrites whatever was typed. Both range ends get the
// present value, so a new table spans no range until one is entered.
void TfmBC::bnRefreshClick() {
  const TZWData& document = ZWData;
  const int32_t nBGE = document.bge.Count();
  const bool variatePK = cbPK->isChecked();
  const QStringList names = NamesOf(document, variatePK);
  // Indexed by constituent number from 1, so element 0 is unused; the size is at least 1 even for
  // an empty document.
  pKCount.assign(static_cast<std::size_t>(std::max(nBGE, 1)), 0);
  // The last constituent's row is shown but not counted: three constituents without pK rows give
  // three table rows and a rowCount of 2.
  rowCount = std::max<int32_t>(static_cast<int32_t>(names.size()) - 1, 0);
  for (int32_t i = 1; variatePK && i < nBGE; ++i) pKCount[i] = document.bge[i - 1].FormCount();

  sgBC->setRowCount(static_cast<int>(names.size()));
  int row = 0;
  for (int32_t i = 1; i <= nBGE; ++i) {
    const TConstituentB& b = document.bge[i - 1];
    // Must be called in the order of NamesOf, since the name is picked by the running row number
    // alone.
    const auto put = [&](double value) {
      ++row;
      SetCell(colName, row, names[row - 1]);
      SetCell(colC0, row, QString::fromStdString(Number(value)));
      SetCell(colCMax, row, QString::fromStdString(Number(value)));
      SetCell(colSteps, row, "1");
    };
    put(b.c);
    if (variatePK && i < nBGE)
      for (int32_t p = 0; p < b.FormCount(); ++p) put(b.pKa[static_cast<std::size_t>(p)]);
  }
}

void TfmBC::cbPKClick() { bnRefreshClick(); }

bool TfmBC::TableMatches(const TZWData& document) const {
  const QStringList names = NamesOf(document, cbPK->isChecked());
  // For an empty document this is false too, because rowCount is 0 and not -1.
  if (sgBC->rowCount() != names.size() || rowCount != names.size() - 1) return false;
  for (int row = 1; row <= names.size(); ++row)
    if (Cell(colName, row) != names[row - 1]) return false;
  return true;
}

// Also runs when no search is active; the flag then has no effect, as bnProcessClick clears it
// before a search.
void TfmBC::Action1Execute() { stopRequested = true; }

void TfmBC::SetCommandsEnabled(bool enabled) {
  // bnProcess is left out on purpose of stopping: it must stay enabled for a second press. The
  // limit edits stay enabled as well, because their texts are read before the search starts.
  for (QWidget* w : std::initializer_list<QWidget*>{bnRefresh, cbPK, bnApply, bnApplyMax})
    w->setEnabled(enabled);
  sgBC->setEditTriggers(enabled ? QAbstractItemView::AllEditTriggers
                                : QAbstractItemView::NoEditTriggers);
  reResults->setEnabled(enabled);
}

void TfmBC::bnProcessClick() {
  if (constituentCount <= 1) {
    WarningMessage("Add constituent(s)!");
    return;
  }
  // pK rows count as well, so 100 varied rows still pass.
  if (rowCount >= 101) {
    WarningMessage("Too many constituent (ask programmer to increase limit)!");
    return;
  }
  std::string last = ZWData.bge.Count() > 0 ? ZWData.bge.items.back().name : std::string();
  // The name is compared without regard to case, so "Strong" passes. The parameter is unsigned
  // char because tolower is undefined for negative values.
  std::transform(last.begin(), last.end(), last.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (last != "strong") {
    WarningMessage("Last constituent in the list has to be stong electrolyte and named 'strong'");
    return;
  }
  if (processRunning) {
    // A second press arrives here while the first call is still running; it sets the flag and
    // returns, and the outer call ends the search.
    stopRequested = true;
    return;
  }
  if (!TableMatches(ZWData)) {
    WarningMessage(kMismatch);
    return;
  }

  // Everything is read before the search starts, so that a text that is no number leaves
  // the window as it was. The names match the document, so its rows give the row kinds.
  const bool variatePK = cbPK->isChecked();
  std::vector<TBCRow> rows = BCRowsOf(ZWData, variatePK);
  for (int32_t r = 1; r <= rowCount; ++r) {
    // Row r of the table is element r - 1. The last constituent's row is not read, so edits there
    // do not reach the search.
    TBCRow& row = rows[static_cast<std::size_t>(r) - 1];
    row.c0 = StrToFloat(Cell(colC0, r));
    row.cMax = StrToFloat(Cell(colCMax, r));
    row.steps = StrToInt(Cell(colSteps, r));
  }
  TBCLimits limits;
  limits.condMin = StrToFloat(edCondMin->text());
  limits.condMax = StrToFloat(edCondMax->text());
  limits.pHMin = StrToFloat(edpHMin->text());
  limits.pHMax = StrToFloat(edpHMax->text());
  limits.ISMin = StrToFloat(edISMin->text());
  limits.ISMax = StrToFloat(edISMax->text());
  limits.BCMin = StrToFloat(edBCMin->text());

  // Declared before the look and the progress, so it is destroyed after them: pending lines are
  // shown and the caption restored first, also on an exception.
  const TRunningFlagGuard running(processRunning);
  // Drops a request left from an Escape pressed while idle. It has to come before processEvents,
  // or a stop pressed during that call would be lost.
  stopRequested = false;
  ProgressBar1->setValue(0);
  // The search works on this copy rather than on ZWData. It is declared before the progress
  // object, which may hold a pointer to it until destroyed.
  TZWData copy = ZWData;
  search.rows = std::move(rows);
  search.limits = limits;
  reMax->clear();
  reResults->clear();
  reResults->appendPlainText(variatePK ? "BC\tpH\tCond\tBC/cond\tIS\tconc[]<pK[]>"
                                       : "BC\tpH\tCond\tBC/cond\tIS\tconc[]");
  maxBCLine.clear();
  maxBCPerCondLine.clear();
  const TRunningLook look(*this);
  // Lets the cleared texts and the new caption be painted before the search takes over the thread.
  QCoreApplication::processEvents();
  llEstimate->setText("");

  TProgress progress(*this);
  // A reference, so the tables of the graph window are used in place when that window exists.
  TSpeciesTables& tables = fmGraph ? fmGraph->tables : ownTables;
  search.Run(copy, tables, progress, [&](const TBCAccepted& point, const TZWData& c) {
    progress.Accepted(point, c);
  });
  progress.Finish();
  // A composition accepted: the best one now belongs to this table.
  if (search.maxBC > 0) {
    // Kept for bnApplyMaxClick, which compares them with the document of that later moment. A
    // search that accepted nothing leaves the earlier names.
    searchNames = NamesOf(ZWData, variatePK);
    searchPK = variatePK;
  }
  // A stopped search leaves the bar where it was.
  if (!search.stopped) ProgressBar1->setValue(100);
  QCoreApplication::processEvents();
}

std::string TfmBC::AcceptedLine(const TBCAccepted& point, const TZWData& copy) const {
  std::string line = Number(RoundD(point.bc, 4)) + "\t" + Number(RoundD(point.pH, 4)) + "\t" +
                     Number(RoundD(point.conductivity, point.conductivity < 0.001 ? 3 : 4)) +
                     "\t" + Number(RoundD(point.bcPerConductivity, 4)) + "\t" +
                     Number(RoundD(point.ionicStrength, 4));
  // The box is disabled during a search, so it still has the state the search started with.
  const bool variatePK = cbPK->isChecked();
  const int32_t nBGE = copy.bge.Count();
  for (int32_t k = 1; k < nBGE; ++k) {
    const TConstituentB& b = copy.bge[k - 1];
    // The last constituent is left out. One with concentration 10 and pK values 4.5 and 9 adds a
    // tab and "10 <4.5; 9>".
    line += "\t" + Number(RoundD(b.c, 6));
    if (variatePK) {
      line += " <";
      for (int32_t p = 0; p < b.FormCount(); ++p) {
        if (p > 0) line += "; ";
        line += Number(RoundD(b.pKa[static_cast<std::size_t>(p)], 6));
      }
      line += ">";
    }
  }
  return line;
}

std::string TfmBC::MaxText(const TZWData& copy) const {
  // Unlike the result lines, the ranges include the last constituent. minValid and maxValid are
  // indexed from 1.
  std::string ranges;
  for (int32_t k = 1; k <= copy.bge.Count(); ++k)
    ranges += copy.bge[k - 1].name + ": " + Number(search.minValid[k]) + " .. " +
              Number(search.maxValid[k]) + "; ";
  return "\t\tBC\tpH\tCond\tBC/cond\tIS\tconc[]\nMax BC\t\t" + maxBCLine + "\nMax BC/Cond\t" +
         maxBCPerCondLine + "\n" + ranges;
}

// Replaces the concentration ranges by those found valid in the search; the steps and the pK rows
// keep their texts.
void TfmBC::bnApplyClick() {
  // The concentration rows stand for the constituents 1, 2, ... in order; pK rows are skipped.
  int32_t k = 0;
  for (int row = 1; row <= sgBC->rowCount(); ++row) {
    if (IsPKRow(Cell(colName, row))) continue;
    ++k;
    // Element 0 is not used, so a size of 4 serves constituents 1 to 3. Before a first search the
    // vectors may be empty, and the loop then ends without changing a cell.
    if (static_cast<std::size_t>(k) >= search.minValid.size() ||
        static_cast<std::size_t>(k) >= search.maxValid.size())
      break;
    SetCell(colC0, row, QString::fromStdString(Number(search.minValid[k])));
    SetCell(colCMax, row, QString::fromStdString(Number(search.maxValid[k])));
  }
}

void TfmBC::bnApplyMaxClick() {
  if (search.maxBCRows.empty()) {
    WarningMessage("No composition has been accepted yet.");
    return;
  }
  // Uses the pK setting of the search, not the box, which may have been clicked since. Added,
  // removed, renamed or reordered constituents make the lists differ, and the values would land on
  // the wrong ones.
  if (NamesOf(ZWData, searchPK) != searchNames) {
    WarningMessage(kMismatch);
    return;
  }
  // The global document itself is changed here, so it is marked as modified before the main window
  // is told.
  search.ApplyMaxBC(ZWData);
  ZWGlobal.Modified = true;
  if (FormMain) FormMain->CommitRunParameter(true);
}
