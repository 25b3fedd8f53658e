// The parameter-scan window's graph files and backups, colour map and imaginary-part
// maximisation. The file format, the backup numbering and the search are core code
// (files/graph_file.h, analysis/imaginary_max.h); here the window moves its state in and out.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

#include "analysis/graph_file_state.h"
#include "analysis/imaginary_max.h"
#include "analysis/parameter_scan.h"
#include "engine/run_control.h"
#include "files/document_file.h"
#include "files/file_access.h"
#include "files/graph_file.h"
#include "model/document.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/work.h"
#include "ui/analysis/colour_map_window.h"
#include "ui/analysis/parameter_scan_window.h"
#include "ui/analysis/parameter_scan_window_graph_files.h"
#include "ui/analysis/window_run_control.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_dialogs.h"
#include "ui/main/main_window.h"

namespace {

// Each stays empty until SetGraphBackupFolders is called. Backup tests the two separately, so one
// folder can be replaced while the other keeps its default.
std::string backupProgramFolder, backupUserFolder;
// When set, it answers in place of the input dialog of AskInput, with the same contract: true for
// accepted, the answer in the text argument.
TInputQuery inputQuery;

const char* const graphFilter = "Graph File (*.zwg)";
const char* const noLayer = "No Concentration Layer Selected.";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The text argument is both the proposed value and the result. Cancelling the dialog returns false
// and leaves it unchanged.
bool AskInput(QWidget* parent, const QString& caption, const QString& prompt, QString& text) {
  if (inputQuery) return inputQuery(caption, prompt, text);
  bool ok = false;
  const QString typed = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
  if (ok) text = typed;
  return ok;
}

// The result is 0-based while variable numbers are 1-based: constituent v is element v - 1.
std::vector<double> DocumentConcentrations() {
  std::vector<double> c;
  for (const TConstituentB& b : ZWData.bge.items) c.push_back(b.c);
  return c;
}

std::vector<std::string> DocumentNames() {
  std::vector<std::string> names;
  for (const TConstituentB& b : ZWData.bge.items) names.push_back(b.name);
  return names;
}

// Rejects 0 and negative numbers as well as those past the end, so a variable that passes can
// index the document as v - 1. With three constituents, 1 to 3 pass.
bool InDocument(int32_t v) { return v >= 1 && v <= ZWData.bge.Count(); }

// The graph file and the document as its companion; false, after the message, on failure.
bool SaveGraphPair(const std::string& graphPath, const TGraphFileData& data) {
  std::string failure;
  const TGraphSaveStatus status =
      SaveGraphAndDocument(graphPath, data, CompanionPath(graphPath), ZWData, failure);
  if (status == TGraphSaveStatus::ok) return true;
  WarningMessage(GraphSaveMessage(status, failure));
  return false;
}

}  // namespace

void SetGraphBackupFolders(const std::string& programFolder, const std::string& userFolder) {
  backupProgramFolder = programFolder;
  backupUserFolder = userFolder;
}

void SetGraphInputQuery(TInputQuery query) { inputQuery = std::move(query); }

// Serves both the Save command and Backup. With autosaving set there is no file dialog and no
// folder question, and graphFileName must already hold the path.
void TfmGraph::Save1Click() {
  if (!results.dataReady || !results.Has1D()) {
    WarningMessage("No Data Calculated.");
    return;
  }
  if (!autosaving) {
    const QString chosen = MainDialogs().SaveFileName(this, {"Save", "zwg", graphFilter});
    if (chosen.isEmpty()) return;
    graphFileName = chosen.toStdString();
  }
  if (graphFileName.empty()) return;
  const QString folder = QFileInfo(Q(graphFileName)).absolutePath();
  if (!QDir(folder).exists()) {
    // autosaving is tested first, so a backup creates its folder without stopping for an answer.
    if (!autosaving &&
        !ConfirmMessage("Create New Dir?\n" + QDir::toNativeSeparators(folder).toStdString()))
      return;
    QDir().mkpath(folder);
  }
  TGraphWindowState window;
  window.setConductivity = cbCond->isChecked();
  window.setIonicStrength = cbIS->isChecked();
  window.setPH = cbPH->isChecked();
  window.enable2D = cb2D->isChecked();
  window.graphItem = cbGraph->currentIndex();
  window.layerItem = cbGraph2->currentIndex();
  const TGraphFileData data = GraphFileOf(results, window);
  if (autosaving) {
    // A backup is a pair of its own, so that it reopens with the document of this scan; a
    // named document is also saved under its name, an untitled one is not written anywhere
    // else (and stays marked modified).
    if (!ZWGlobal.Untitled()) {
      SaveDocument(ZWData, ZWGlobal.FileName);
      ZWGlobal.Modified = false;
    }
    SaveGraphPair(graphFileName, data);
    return;
  }
  // The document takes the companion's name only once both files are written.
  const std::string companion = CompanionPath(graphFileName);
  if (!SaveGraphPair(graphFileName, data)) return;
  ZWGlobal.SetFileName(companion);
  ZWGlobal.Modified = false;
}

void TfmGraph::Backup() {
  // Must stay set through the call of Save1Click below, which reads it to tell a backup from the
  // command. Busy() is also true for that time, which keeps Open and Apply out.
  const TRunningFlagGuard saving(autosaving);
  if (!results.dataReady) {
    WarningMessage("No Data Calculated.");
    return;
  }
  const std::string program = backupProgramFolder.empty() ? ExecutableFolder() : backupProgramFolder;
  const std::string user =
      backupUserFolder.empty()
          ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()
          : backupUserFolder;
  const std::string folder = ChooseBackupFolder(program, user);
  if (folder.empty()) {
    WarningMessage("Error: Can't create new file");
    return;
  }
  const int n = NextBackupNumber(folder);
  // Usable numbers are nonzero; 0 says that the folder has none left.
  if (n == 0) {
    WarningMessage(NoFreeBackupMessage(folder));
    return;
  }
  // Save1Click takes its path from this member, so it has to be assigned before the call.
  graphFileName = BackupFileName(folder, n);
  Save1Click();
}

// The steps go from harmless to final: choose the file, offer to save the present document, load
// and validate the companion, and only then replace the document and release the old results. A
// return before the replacement leaves the document in place; a later one leaves the new document
// with no scan.
void TfmGraph::Open1Click() {
  if (Busy()) return;
  const QString chosen = MainDialogs().OpenFileName(this, {"Open", "zwg", graphFilter});
  if (chosen.isEmpty()) return;
  graphFileName = chosen.toStdString();
  if (!QFileInfo::exists(chosen)) {
    WarningMessage("File \"" + graphFileName + "\" Not Found.");
    return;
  }
  // Asked before anything is loaded, since ZWData is overwritten further down. A refusal ends the
  // command.
  if (FormMain && !FormMain->QuerySaveChanges()) return;
  // The companion is read into a document of its own: one that the loader refuses or that
  // fails validation leaves the main document and its view as they were.
  const std::string companion = CompanionPath(graphFileName);
  TZWData document;
  if (LoadDocument(document, companion) != 0) return;
  const std::string invalid = document.Validate(false, false);
  if (!invalid.empty()) {
    ShowError(invalid, "Cannot Open ZWD File.");
    return;
  }
  ZWData = std::move(document);
  if (FormMain) FormMain->ShowDocument(true);
  ZWGlobal.SetFileName(companion);
  ZWGlobal.Modified = false;
  // The scan shown was made with the previous document: whatever the graph file turns out to
  // be, it goes now, so that nothing of it is plotted, exported, saved or applied to this one.
  const int32_t n = ZWData.bge.Count();
  ReleaseResultsFor(n);
  if (n == 0) {
    WarningMessage("No ZWD Data");
    return;
  }

  TGraphFileData file;
  const TGraphReadStatus status = ReadGraphFile(graphFileName, n, file);
  // Three outcomes: an incorrect file is shown as an exception, other failures as a warning, and
  // both end here. An incorrect end is tolerated: its data are taken over, and the warning follows
  // once the controls are set.
  if (status == TGraphReadStatus::incorrectFile) {
    ShowExceptionMessage(GraphReadMessage(status));
    return;
  }
  if (status != TGraphReadStatus::ok && status != TGraphReadStatus::incorrectEnd) {
    WarningMessage(GraphReadMessage(status));
    return;
  }

  TGraphWindowState window;
  // Fills both results and window, moving the data out of file, which must not be read afterwards.
  // The state of cbBC goes in as the provisional answer for array 5.
  TakeGraphFile(std::move(file), results, window, cbBC->isChecked());
  // The file does not say whether array 5 holds the buffer capacity; the companion's points
  // evaluated again do, and only when they cannot does the box decide.
  if (!window.enable2D && results.Has1D()) {
    const TArray5Content content = DecideArray5(results, ZWData, tables);
    if (content != TArray5Content::undecided)
      results.bufferCapacityInArray5 = content == TArray5Content::bufferCapacity;
  }
  {
    // Without the blockers, each combo box set below would signal a change while the others still
    // hold the old state. cb2D is not blocked; loadingGraph marks its change as coming from a file
    // instead of the user.
    const QSignalBlocker b1(cbVar), b2(cbVar2), b3(cbGraph), b4(cbGraph2);
    cbCond->setChecked(window.setConductivity);
    cbIS->setChecked(window.setIonicStrength);
    cbPH->setChecked(window.setPH);
    loadingGraph = true;
    cb2D->setChecked(window.enable2D);
    loadingGraph = false;
    // Variable numbers sit two items down in both combo boxes, so variable 3 selects item 5.
    // Plot1Click subtracts the same 2. As signals are blocked, variableIndex and variable2Index
    // have to be updated by hand.
    cbVar->setCurrentIndex(results.variable1 + 2);
    variableIndex = cbVar->currentIndex();
    cbVar2->setCurrentIndex(results.variable2 + 2);
    variable2Index = cbVar2->currentIndex();
    if (cbGraph->count() > 3) cbGraph->setItemText(3, BCItemText());
    // A negative item in the file keeps the present selection.
    if (window.graphItem >= 0) cbGraph->setCurrentIndex(window.graphItem);
    cbGraph2->clear();
    // Element 0 of layerValues is not a layer, so the loop starts at 1. Four elements give three
    // items, numbered 1 to 3, and item 0 of the box stands for layer 1.
    for (int64_t l = 1; l < static_cast<int64_t>(results.layerValues.size()); ++l)
      cbGraph2->addItem(QString::number(l) + ", c = " +
                        Q(FloatToStr(RoundD(results.layerValues[static_cast<std::size_t>(l)], 6))));
    cbGraph2->setCurrentIndex(window.layerItem);
  }
  stopRequested = searchRunning = scanRunning = false;
  if (status == TGraphReadStatus::incorrectEnd) WarningMessage(GraphReadMessage(status));
  UpdateControls();
  ShowGraph();
  // In 2D, ShowGraph has already analysed the selected layer; a 1D scan needs its own call.
  if (!cb2D->isChecked() && results.Has1D()) AnalyzeComplexInterval();
}

// The new count is stored before the lists are rebuilt and the empty plot is drawn, so that these
// steps work with the document now loaded.
void TfmGraph::ReleaseResultsFor(int32_t count) {
  FreeResults();
  results.count = count;
  FillLists();
  cbGraph2->clear();
  UpdateControls();
  ShowGraph();
}

void TfmGraph::Plot1Click() {
  if (!Showing2D()) {
    WarningMessage("No Calculated 2D Data!");
    return;
  }
  // Created once, with this window as its Qt parent, and reused. The link is set again at each
  // opening.
  if (!fmPlot) fmPlot = new TfmPlot(this);
  TPlotLink link;
  link.results = &results;
  // The functions read the controls when they are called, so the plot window follows later
  // changes. They and the results pointer refer to this window, which must outlive their use.
  link.variable1 = [this] { return cbVar->currentIndex() - 2; };
  link.variable2 = [this] { return cbVar2->currentIndex() - 2; };
  link.keepSteps = [this] { return cbKeepSteps->isChecked(); };
  link.readEdits = [this] { ReadEdits(); };
  link.updateControls = [this] { UpdateControls(); };
  fmPlot->SetLink(link);
  MainDialogs().Execute(*fmPlot);
}

namespace {

// How variable 2 moved with variable 1 in the scan shown, and the layer's concentration.
struct TSecondOfScan {
  // none: only variable 1 moved. layer: variable 2 is fixed at the selected layer's concentration.
  // proportional: variable 2 moved along with variable 1.
  TSecondVariable kind = TSecondVariable::none;
  // Set only for the layer kind, otherwise 0.
  double layerValue = 0;
};

}  // namespace

// The composition of the scan's maximum, or false (with a message where one helps) when the
// present results do not give one.
static bool MaximumOfScan(TfmGraph& w, std::vector<double>& conc, TSecondOfScan& second) {
  const TScanResults& r = w.results;
  // The scan's variable numbers mean something only while the document has as many constituents as
  // when it was scanned. A mismatch returns false without a message.
  if (r.count != ZWData.bge.Count() || !InDocument(r.imMaxVariable) || !InDocument(r.variable1))
    return false;
  // Tests the box and not just Showing2D(), so that a checked box without 2D results gives the
  // message instead of being treated as a 1D scan.
  if (w.cb2D->isChecked()) {
    const int64_t layer = w.SelectedLayer();
    if (!w.Showing2D() || layer == 0 || !InDocument(r.variable2)) {
      WarningMessage(noLayer);
      return false;
    }
    second = {TSecondVariable::layer, r.layerValues[static_cast<std::size_t>(layer)]};
  } else if (w.cb2ndC->isChecked() && InDocument(r.variable2) && r.variable2 != r.variable1) {
    // When both variables are the same constituent there is no second one to move, and the kind
    // stays none.
    second.kind = TSecondVariable::proportional;
  }
  conc = MaximumComposition(DocumentConcentrations(), r.imMaxVariable, r.imMaxPos, r.variable1,
                            r.variable2, second.kind, second.layerValue);
  return true;
}

// Used again during a search, this command asks the running search to stop instead of starting
// another.
void TfmGraph::MaximizeImPart1Click() {
  if (scanRunning || !results.dataReady || !results.Has1D()) return;
  if (searchRunning) {
    Action1Execute();
    return;
  }
  // Written as a negated comparison so that a NaN maximum also ends the command.
  if (!(results.imMax >= results.imThreshold)) return;
  std::vector<double> start;
  TSecondOfScan second;
  if (!MaximumOfScan(*this, start, second)) return;
  QString text = Q(FloatToStr(results.multiplier));
  if (!AskInput(this, "Maximize Imaginary Part", "Enter Increment Multiplier", text)) return;
  if (text.isEmpty() || text == " ") return;
  double value = 0;
  if (!StrToFloatSafe(text.toStdString(), value)) return;
  // A negative entry is ignored and the search goes on with the stored multiplier: with 2 stored,
  // entering -1 searches with 2. Zero is accepted.
  if (value >= 0) results.multiplier = value;
  const double m0 = results.multiplier;
  const bool pattern = cbMDMax->isChecked();
  // The pattern search always tests all, so the question is skipped for it.
  results.testAll =
      pattern || ConfirmMessage("Test All for Maximum Increase of Imaginary Part (YES) or Use First (NO)?");

  TImMaxResult found;
  const QString caption = llIm->text();
  {
    // The flag belongs to this inner block and is cleared last when the block ends, after the
    // control is gone. The UpdateControls and reject calls that follow the block therefore find no
    // search running.
    const TRunningFlagGuard searching(searchRunning);
    stopRequested = false;
    SetResultCommandsEnabled(false);
    // Declared before the control, whose callback refers to it. Each pass only stores its text
    // here; the control's callback puts it into the label.
    QString pending;
    TWindowRunControl control([&](double) {
      llIm->setText(pending);
      llIm->setStyleSheet("color: black");
    });
    // The TEnd object below is declared after the control and so destroyed before it. Its
    // destructor resets this pointer, restores the multiplier and unlocks the commands on every
    // way out, including an exception, so runControl never points to a destroyed control.
    runControl = &control;
    struct TEnd {
      TfmGraph& w;
      ~TEnd() {
        w.runControl = nullptr;
        w.results.multiplier = m0;
        w.SetResultCommandsEnabled(true);
      }
      double m0;
    } end{*this, m0};
    UpdateControls();
    QCoreApplication::processEvents();
    // Handling the waiting events can already bring a stop request; it is passed on here so that
    // the search starts with it.
    if (stopRequested) control.RequestStop();
    TImMaxSettings settings;
    settings.patternSearch = pattern;
    settings.testAll = results.testAll;
    settings.sphere = cbSphere->isChecked();
    settings.multiplier = m0;
    settings.imThreshold = results.imThreshold;
    settings.startIndex = results.imMaxVariable;
    settings.startValue = results.imMaxPos;
    const std::vector<std::string> names = DocumentNames();
    found = MaximizeImaginaryPart(ZWData, tables, start, results.imMax, settings, control,
                                  [&](const TImMaxPass& pass) {
                                    pending = Q(pattern ? PatternPassText(pass)
                                                        : CoordinatePassText(pass, names));
                                  });
    control.Finish();
    // Stored 1-based with an unused leading zero: found values 0.01 and 0.02 become 0, 0.01, 0.02,
    // so element v belongs to constituent v.
    results.searchConc.assign(1, 0.0);
    results.searchConc.insert(results.searchConc.end(), found.searchConc.begin(),
                              found.searchConc.end());
    PlainMessage(CompositionListText(names, found.searchConc));
  }
  UpdateControls();
  // Also reached after a stopped search, with the composition returned up to then.
  if (ConfirmMessage("Apply Concentrations to ZoneWright Main Window?")) {
    for (int32_t i = 0; i < ZWData.bge.Count() && i < static_cast<int32_t>(found.searchConc.size()); ++i)
      ZWData.bge[i].c = found.searchConc[static_cast<std::size_t>(i)];
    // Has to come after the block above: while a loop runs, reject only asks it to stop and does
    // not close the window.
    reject();
    ZWGlobal.Modified = true;
    if (FormMain) FormMain->CommitRunParameter(true);
  }
  // The passes have overwritten the interval report in this label, so the text saved before the
  // search is put back.
  llIm->setText(caption);
}

// Unlike the maximisation, this writes only the scanned variables into the document; the other
// concentrations stay as they are.
void TfmGraph::ApplyImMax1Click() {
  if (Busy() || !results.dataReady || !results.Has1D()) return;
  if (!(results.imMax >= results.imThreshold)) return;
  std::vector<double> conc;
  TSecondOfScan second;
  if (!MaximumOfScan(*this, conc, second)) return;
  if (!ConfirmMessage("Apply Composition of Maximum of Imaginary Part to ZoneWright Main Window?"))
    return;
  ZWData.bge[results.variable1 - 1].c = results.imMaxPos;
  // MaximumOfScan has checked variable 1, and variable 2 whenever the kind is not none, so both
  // indexes are within the document.
  if (second.kind != TSecondVariable::none)
    ZWData.bge[results.variable2 - 1].c = conc[static_cast<std::size_t>(results.variable2) - 1];
  reject();
  ZWGlobal.Modified = true;
  if (FormMain) FormMain->CommitRunParameter(true);
}
