// The main window's shell: start, file commands and the save question, Calculate! and the
// calculation mode, first activation, help, About and the exception display.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cstring>

#include "engine/calculate_document.h"
#include "model/calculator.h"
#include "numerics/errors.h"
#include "ui/main/about_window.h"
#include "ui/main/exception_display.h"
#include "ui/main/main_chart.h"
#include "ui_fixtures.h"

namespace {

// Reads raw bytes, with no newline translation, so two results can be compared byte for byte. A
// file that cannot be opened gives an empty result, the same as an empty file, so a comparison
// says something only where the file is known to exist.
std::string ReadAll(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// A socket bound to `path`: the path exists, is no folder, and no file can be opened there.
bool MakeSocketFile(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  // Copies the terminating NUL as well. The length check above leaves room for it: an array of 108
  // bytes takes a path of at most 107 characters.
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // It is bind that creates the entry in the folder, and the entry stays after the descriptor is
  // closed. A second bind to the same path would fail, so a name serves once per folder.
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return bound;
}

// Checks with EXPECT, so the first mismatch does not hide the others and the caller goes on. In a
// loop, the caller's SCOPED_TRACE tells which case failed.
void ExpectBlankUntitled() {
  EXPECT_EQ(ZWGlobal.FileName, "Untitled");
  EXPECT_FALSE(ZWGlobal.Modified);
  EXPECT_EQ(ZWData.bge.Count(), 0);
  EXPECT_EQ(ZWData.analytes.Count(), 0);
  EXPECT_EQ(ZWData.totalLength, 80);
  EXPECT_EQ(ApplicationTitle(), "Untitled - Zonewright 5.4");
}

}  // namespace

TEST_F(TMainWindowTest, StartWithoutArgumentsShowsTheBlankUntitledDocument) {
  // The list holds the command line arguments without the program's own name, so an empty list is
  // a plain start.
  form->FormCreate({});
  EXPECT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
  ExpectBlankUntitled();
  EXPECT_EQ(DBC.Count(), 4);  // the database beside the program
  EXPECT_TRUE(ZWGlobal.ManualCalculation);
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(form->ActionCalculate->isEnabled());
  EXPECT_FALSE(form->ActionExport->isEnabled());
  EXPECT_FALSE(form->ActionPrint->isEnabled());
  EXPECT_TRUE(form->CalculationCommandsShown());
  // The run parameters are read by row index: a row inserted above shifts the expectations below
  // it. Row 0 shows the totalLength of 80 that ExpectBlankUntitled has checked in the document
  // itself.
  EXPECT_EQ(RP()->Value(0), "80");
  EXPECT_EQ(RP()->Value(1), "70");
  EXPECT_EQ(RP()->Value(2), "Positive");
  EXPECT_EQ(RP()->Value(3), "20000");
  EXPECT_EQ(RP()->Value(4), "No EOF");
  EXPECT_EQ(RP()->Value(5), "");
  // back() on an empty vector is undefined, hence ASSERT here. The last title counts, since the
  // start may set more than one.
  ASSERT_FALSE(shell.titles.empty());
  EXPECT_EQ(shell.titles.back(), "Untitled - Zonewright 5.4");
}

TEST_F(TMainWindowTest, StartWithOneValidDocumentShowsItUncalculated) {
  const QString path = SaveAs(AcetateDocument(), "acetate.zwd");
  form->FormCreate({path});
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(ZWData.bge.Count(), 2);
  // The global keeps the full path, while the title drops both the folder and the extension:
  // ".../acetate.zwd" is shown as "acetate".
  EXPECT_EQ(ZWGlobal.FileName, path.toStdString());
  EXPECT_EQ(ApplicationTitle(), "acetate - Zonewright 5.4");
  EXPECT_FALSE(ZWGlobal.Modified);
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_EQ(form->ListViewB->topLevelItemCount(), 2);
  EXPECT_EQ(form->ListViewB->topLevelItem(0)->text(2), "");  // no u_eff before a calculation
}

TEST_F(TMainWindowTest, StartFailuresShowOneErrorBoxThenTheBlankDocument) {
  // The first case passes this readable document twice, so it is the number of arguments that
  // causes the error and not their content.
  const QString valid = SaveAs(AcetateDocument(), "acetate.zwd");
  QFile garbage(QPath("garbage.zwd"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("this is no document");
  garbage.close();
  // A path that exists but cannot be opened as a file.
  ASSERT_TRUE(MakeSocketFile(Path("socket.zwd")));

  struct TCase {
    const char* what;
    QStringList arguments;
    std::string text;  // the box text, or its beginning
  };
  const std::vector<TCase> cases = {
      {"two arguments",
       {valid, valid},
       "Too many command line parameters. Blank document will be opened.\n"},
      {"missing file",
       {QPath("missing.zwd")},
       "The file specified in command line parameter doesn't exist. Check if the full path is "
       "correct. Blank document will be opened.\n"},
      {"a folder", {QPath("")}, "The file specified in command line parameter doesn't exist."},
      {"cannot be opened", {QPath("socket.zwd")}, "Cannot find file"},
      {"not a document", {QPath("garbage.zwd")}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh globals and a filled document. Without this the blank document
    // left by the case before would satisfy ExpectBlankUntitled even if FormCreate blanked
    // nothing.
    ZWGlobal = TZWGlobal();
    ZWData = AcetateDocument();
    messages.boxes.clear();
    form->FormCreate(c.arguments);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
    // Compares as many characters as the expected text has. A box text shorter than that is
    // returned whole by substr and fails the comparison without an exception.
    EXPECT_EQ(messages.boxes[0].text.substr(0, c.text.size()), c.text);
    ExpectBlankUntitled();
  }
}

TEST_F(TMainWindowTest, OpenReplacesTheDocumentOnlyWhenItWasReadAndIsValid) {
  const QString valid = SaveAs(AcetateDocument(), "acetate.zwd");
  TZWData invalid = AcetateDocument();
  // The file itself stays readable and is refused afterwards for its length. That is another path
  // than a file that cannot be opened: there the current document stays, here the window ends up
  // blank.
  invalid.totalLength = -5;
  const QString invalidPath = SaveAs(invalid, "invalid.zwd");
  ASSERT_TRUE(MakeSocketFile(Path("socket.zwd")));
  StartBlank();

  // Valid: shown, named after the file, not modified; an unmodified document asks nothing.
  dialogs.openPaths = {valid};
  form->ActionOpen->trigger();
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_TRUE(dialogs.questions.empty());
  ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
  EXPECT_EQ(dialogs.fileDialogs[0].title, "Open file");
  EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, "zwd");
  EXPECT_EQ(ZWData.bge.Count(), 2);
  EXPECT_EQ(ZWGlobal.FileName, valid.toStdString());

  // A file that cannot be opened: the exception display, and nothing else changes.
  ZWGlobal.Modified = true;
  // Answering No lets the opening go on without a save. The flag must still be set afterwards,
  // since a failed opening replaces nothing and so has no reason to clear it.
  dialogs.saveAnswers = {TSaveAnswer::No};
  dialogs.openPaths = {QPath("socket.zwd")};
  form->ActionOpen->trigger();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  // The last part is the system's own text for opening a socket as a file, so the exact comparison
  // depends on the platform and on English system messages.
  EXPECT_EQ(messages.boxes[0].text,
            "Cannot find file\n" + Path("socket.zwd") + ": No such device or address");
  EXPECT_EQ(ZWData.bge.Count(), 2);
  EXPECT_EQ(ZWGlobal.FileName, valid.toStdString());
  EXPECT_TRUE(ZWGlobal.Modified);

  // A document that fails validation: its text with the detail, then a blank document, and
  // no second save question.
  messages.boxes.clear();
  dialogs.questions.clear();
  dialogs.saveAnswers = {TSaveAnswer::No};
  // Goes in behind the file dialog, with the path as if it had been chosen. The save question
  // still comes, so it is part of this step and not of the dialog's.
  form->ActionOpenAccept(invalidPath);
  EXPECT_EQ(dialogs.questions.size(), 1u);
  ASSERT_EQ(messages.boxes.size(), 1u);
  const std::string& text = messages.boxes[0].text;
  // Compares the ending alone, because the detail in front of it comes from the validation.
  EXPECT_EQ(text.substr(text.size() - std::strlen("Blank document will be opened.")),
            "Blank document will be opened.");
  ExpectBlankUntitled();
}

TEST_F(TMainWindowTest, OpeningANewerVersionGivesTheReadersBoxThenABlankDocument) {
  std::string bytes = DocumentBytes(AcetateDocument());
  // Written over bytes 11 to 18 in the machine's own byte order. memcpy is needed because offset
  // 11 is not aligned for a double. The value has to stay above any version that the reader
  // accepts.
  const double newer = 9.9;
  std::memcpy(&bytes[11], &newer, sizeof newer);  // the version follows "ZONEWRIGHT" and its NUL
  {
    // The block ends the file object's life, which flushes and closes the file before the window
    // reads it.
    QFile file(QPath("newer.zwd"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  Load(AcetateDocument(), "current.zwd");
  ZWGlobal.Modified = true;
  const std::string before = ReadAll(Path("current.zwd"));

  dialogs.saveAnswers = {TSaveAnswer::No};
  form->ActionOpenAccept(QPath("newer.zwd"));
  EXPECT_EQ(dialogs.questions, std::vector<std::string>{"Save changes in current.zwd?"});
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_NE(messages.boxes[0].text.find("newer version"), std::string::npos);
  ExpectBlankUntitled();
  // The answer No must not write the modified document, and refusing the newer file must leave
  // that file as it was, byte for byte.
  EXPECT_EQ(ReadAll(Path("current.zwd")), before);
  EXPECT_EQ(ReadAll(Path("newer.zwd")), bytes);
}

TEST_F(TMainWindowTest, SaveAndSaveAsWriteTheDocumentAndClearModified) {
  StartBlank();
  // Replacing the data alone leaves the document untitled, which is what sends Save to Save As. No
  // save path is queued yet, so the first dialog counts as cancelled.
  ZWData = AcetateDocument();
  ZWGlobal.Modified = true;

  // Untitled: Save runs Save As; cancelling its dialog keeps the document modified.
  form->ActionSave->trigger();
  ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
  EXPECT_EQ(dialogs.fileDialogs[0].title, "Save As");
  EXPECT_TRUE(ZWGlobal.Modified);

  dialogs.savePaths = {QPath("saved.zwd")};
  form->ActionSave->trigger();
  EXPECT_FALSE(ZWGlobal.Modified);
  EXPECT_EQ(ZWGlobal.FileName, Path("saved.zwd"));
  EXPECT_EQ(ApplicationTitle(), "saved - Zonewright 5.4");
  TZWData read;
  // Reads the file back into a separate object, so the check is on what was written and not on the
  // document in memory. LoadDocument returns 0 on success.
  ASSERT_EQ(LoadDocument(read, Path("saved.zwd")), 0);
  EXPECT_EQ(read.bge.Count(), 2);

  // Titled: Save writes without a dialog.
  ZWData.totalLength = 95;
  ZWGlobal.Modified = true;
  form->ActionSave->trigger();
  EXPECT_FALSE(ZWGlobal.Modified);
  // Still the two dialogs from before, the cancelled one and the accepted one: the third Save
  // added none.
  EXPECT_EQ(dialogs.fileDialogs.size(), 2u);
  ASSERT_EQ(LoadDocument(read, Path("saved.zwd")), 0);
  EXPECT_EQ(read.totalLength, 95);
  EXPECT_TRUE(messages.boxes.empty());
}

// Save As starts with the document's name as a current document, in the document's folder.
TEST_F(TMainWindowTest, SaveAsStartsWithTheDocumentsName) {
  StartBlank();
  form->ActionSaveAs->trigger();
  ZWGlobal.Modified = true;
  form->ActionSave->trigger();  // untitled: Save As
  // The cancelled Save As left the flag set, and the openings below would then ask the save
  // question first.
  ZWGlobal.Modified = false;
  ASSERT_TRUE(QFile::copy(ZW_TEST_DATA "/files/document-v40.zwd", QPath("old.ini")));
  // The proposed name takes the document extension in place of the last one: "old.ini" becomes
  // "old.zwd". "a.b.zwd" shows that the cut is at the last dot, since a cut at the first would
  // propose "a.zwd".
  const struct {
    const char* file;
    const char* name;
  } opened[] = {{"buffer.zwd", "buffer.zwd"}, {"old.ini", "old.zwd"}, {"a.b.zwd", "a.b.zwd"}};
  SaveAs(AcetateDocument(), "buffer.zwd");
  SaveAs(AcetateDocument(), "a.b.zwd");
  for (const auto& o : opened) {
    form->ActionOpenAccept(QPath(o.file));
    ASSERT_EQ(ZWGlobal.FileName, Path(o.file));
    // With no save path queued the dialog is cancelled, so nothing is written and the request is
    // merely recorded. The two runs on the blank document and these three give the five names
    // expected below.
    form->ActionSaveAs->trigger();
  }
  std::vector<std::string> names;
  for (const TFileDialogRequest& request : dialogs.fileDialogs) {
    names.push_back(request.fileName.toStdString());
    EXPECT_EQ(request.title, "Save As");
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Untitled.zwd", "Untitled.zwd", "buffer.zwd",
                                             "old.zwd", "a.b.zwd"}));
  EXPECT_EQ(dialogs.fileDialogs.back().directory, QFileInfo(QPath("a.b.zwd")).absolutePath());
}

TEST_F(TMainWindowTest, RefusedAndFailingSavesLeaveTheDocumentModified) {
  Load(AcetateDocument(), "doc.zwd");
  const std::string before = ReadAll(Path("doc.zwd"));

  ZWData.bge[0].SetName("NONE");  // a reserved name fails validation
  ZWGlobal.Modified = true;
  form->ActionSave->trigger();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  const std::string& text = messages.boxes[0].text;
  EXPECT_EQ(text.substr(text.size() - std::strlen("\nDocument NOT saved.")),
            "\nDocument NOT saved.");
  EXPECT_TRUE(ZWGlobal.Modified);
  // The unchanged file shows that the refusal comes before the file is opened for writing, which
  // would already have emptied it.
  EXPECT_EQ(ReadAll(Path("doc.zwd")), before);

  // A file that cannot be created: the writer's error through the exception display.
  ZWData = AcetateDocument();
  messages.boxes.clear();
  // The document is valid again, so the validation passes and the writer is reached. It fails
  // because the parent folder does not exist.
  dialogs.savePaths = {QPath("no such folder/doc.zwd")};
  form->ActionSaveAs->trigger();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text.substr(0, 18), "Cannot create file");
  EXPECT_TRUE(ZWGlobal.Modified);
  // The new name may be taken over only once the file is written. Otherwise the next plain Save
  // would go to a path that was never created.
  EXPECT_EQ(ZWGlobal.FileName, Path("doc.zwd"));
}

TEST_F(TMainWindowTest, SaveQuestionAnswers) {
  struct TCase {
    const char* what;
    TSaveAnswer answer;
    bool untitled;
    QString savePath;  // the Save As dialog's answer, for an untitled document
    bool invalid;
    bool mayClose;
    // Closing and clearing the flag are separate results: No allows the window to close with the
    // flag still set, and in this table the flag falls only in the two cases where a file is
    // written.
    bool stillModified;
  };
  const std::vector<TCase> cases = {
      {"Cancel", TSaveAnswer::Cancel, false, "", false, false, true},
      {"No", TSaveAnswer::No, false, "", false, true, true},
      {"Yes, titled", TSaveAnswer::Yes, false, "", false, true, false},
      {"Yes, untitled, dialog cancelled", TSaveAnswer::Yes, true, "", false, false, true},
      {"Yes, untitled, saved", TSaveAnswer::Yes, true, "new.zwd", false, true, false},
      {"Yes, invalid document", TSaveAnswer::Yes, false, "", true, false, true},
      {"Yes, failing save", TSaveAnswer::Yes, true, "no such folder/x.zwd", false, false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A case such as Cancel leaves the flag set, and New asks its own save question for a modified
    // document. That question would use up an answer and be counted with this case's.
    ZWGlobal.Modified = false;
    Load(AcetateDocument(), "doc.zwd");
    if (c.untitled) form->ActionNewExecute();
    // New has blanked the document in the untitled cases. The same content goes back in for each
    // case, so that they differ in the name, the answer, the save path and the `invalid` change
    // alone.
    ZWData = AcetateDocument();
    if (c.invalid) ZWData.bge[0].SetName("NONE");
    ZWGlobal.Modified = true;
    dialogs.questions.clear();
    dialogs.saveAnswers = {c.answer};
    // An empty list makes the Save As dialog count as cancelled. A path left over from the case
    // before would turn the cancelled case into a successful save.
    dialogs.savePaths.clear();
    if (!c.savePath.isEmpty()) dialogs.savePaths = {QPath(c.savePath.toStdString())};

    // If the query throws, RunGuarded takes the exception and the assignment does not happen, so
    // this false stands. A save that fails with an exception therefore reads as "may not close".
    bool mayClose = false;
    RunGuarded([&] { mayClose = form->FormCloseQuery(); });
    EXPECT_EQ(mayClose, c.mayClose);
    EXPECT_EQ(ZWGlobal.Modified, c.stillModified);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0],
              c.untitled ? "Save changes in Untitled?" : "Save changes in doc.zwd?");
    messages.boxes.clear();
  }
}

TEST_F(TMainWindowTest, NewAsksOnlyForAModifiedDocument) {
  Load(AcetateDocument());
  form->ActionNew->trigger();
  EXPECT_TRUE(dialogs.questions.empty());
  ExpectBlankUntitled();

  ZWData = AcetateDocument();
  ZWGlobal.Modified = true;
  dialogs.saveAnswers = {TSaveAnswer::Cancel};
  form->ActionNew->trigger();
  // Cancel has to stop New before it touches anything. The surviving document and flag also set up
  // the second trigger, which asks again and gets No.
  EXPECT_EQ(ZWData.bge.Count(), 2);
  EXPECT_TRUE(ZWGlobal.Modified);
  dialogs.saveAnswers = {TSaveAnswer::No};
  form->ActionNew->trigger();
  ExpectBlankUntitled();
}

TEST_F(TMainWindowTest, CalculateFillsListsSystemParametersAndChartForTheExamples) {
  SetDatabasePath(ZW_PROGRAM_DIR "/Zonewright.dbc");  // the examples' constituents come from it
  for (const char* name : {"acetate-buffer", "phosphate-anions", "imidazole-indirect-uv"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(ZW_SOURCE_DIR "/examples/") + name + ".zwd";
    ZWGlobal = TZWGlobal();
    // A fresh window for each example, so that no list, chart or action state carries over. The
    // new window is built before the assignment destroys the old one, and FormMain has to be
    // pointed at it afterwards.
    form = std::make_unique<TFormMain>();
    FormMain = form.get();
    form->resize(1100, 760);
    messages.boxes.clear();
    form->FormCreate({QString::fromStdString(path)});
    ASSERT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
    ASSERT_GT(ZWData.bge.Count(), 0);
    const bool screenshots = std::string(name) == "acetate-buffer";
    if (screenshots) {
      form->show();
      // Showing the window only queues its layout and painting. Without this the picture could be
      // taken before they have run.
      QApplication::processEvents();
      form->grab().save(ZW_UI_SCREENSHOT_DIR "/main_window_before_calculate.png");
    }

    form->ActionCalculate->trigger();
    if (screenshots) {
      QApplication::processEvents();
      form->grab().save(ZW_UI_SCREENSHOT_DIR "/main_window_after_calculate.png");
    }
    ASSERT_TRUE(messages.boxes.empty()) << messages.boxes.front().text;
    EXPECT_TRUE(ZWGlobal.ResultsValid);
    EXPECT_FALSE(ZWGlobal.Modified);  // Calculate! is no edit
    EXPECT_FALSE(form->ActionCalculate->isEnabled());
    EXPECT_TRUE(form->ActionExport->isEnabled());
    EXPECT_TRUE(form->ActionPrint->isEnabled());
    for (int i = 0; i < ZWData.bge.Count(); ++i)
      EXPECT_FALSE(form->ListViewB->topLevelItem(i)->text(2).isEmpty());  // u_eff
    for (int i = 0; i < ZWData.analytes.Count(); ++i)
      EXPECT_FALSE(form->ListViewA->topLevelItem(i)->text(3).isEmpty());  // t_max
    // The shown pH is the document's, in the list format.
    EXPECT_EQ(form->ValueListEditorSP->item(0, 1)->text().toStdString(), FormatNumber(ZWData.pH));
    // Seven fixed rows come first, then one row per BGE constituent: two constituents give 9 rows.
    // Row 7, checked next, is therefore the first constituent's.
    EXPECT_EQ(form->ValueListEditorSP->rowCount(), 7 + ZWData.bge.Count());
    EXPECT_FALSE(form->ValueListEditorSP->item(7, 1)->text().isEmpty());
    // The chart holds the electropherogram and, with an EOF, its marker.
    ASSERT_GT(ZWData.electropherogram.Count(), 2);
    // Each point of the electropherogram has to reach the chart, with none thinned out.
    EXPECT_EQ(form->ChartMain->PointCount(form->ChartMain->SeriesSignal()),
              ZWData.electropherogram.Count());
    EXPECT_EQ(form->ChartMain->PointCount(form->ChartMain->SeriesMarker()),
              ZWData.eofMode == TZWData::eofNone ? 0 : 1);
  }
}

TEST_F(TMainWindowTest, AnEngineExceptionIsShownAndCountsAsAFailedCalculation) {
  Load(AcetateDocument());
  // Puts a calculator that always raises in place of the engine. The return type is spelled out
  // because the body has no return statement from which int could be deduced.
  SetDocumentCalculator([](TZWData&, bool) -> int { RaiseError("BGE calculation error"); });
  form->ActionCalculate->trigger();
  // The calculator is shared beyond this window, so the real one goes back before the first
  // ASSERT. A failed ASSERT leaves the test at once and would pass the raising one on to the tests
  // that follow.
  InstallDocumentCalculator();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(messages.boxes[0].text, "BGE calculation error");
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(form->ActionCalculate->isEnabled());
  EXPECT_FALSE(form->ActionExport->isEnabled());
  EXPECT_EQ(form->ListViewB->topLevelItemCount(), 2);  // the inputs are painted again
  EXPECT_EQ(form->ListViewB->topLevelItem(0)->text(2), "");
}

// A BGE of 1e30 mM ends in a pH of -INF: a failed calculation with its message, nothing shown
// or exported as a result.
TEST_F(TMainWindowTest, ANonFiniteStateIsAFailedCalculation) {
  Load(AcetateDocument());
  // 1e30 is itself a finite number, so the failure arises in the calculation, and the message
  // names the pH and not a refused input.
  for (TConstituentB& b : ZWData.bge.items) b.c = 1e30;
  form->ActionCalculate->trigger();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_NE(messages.boxes[0].text.find("BGE calculation error: the pH is not a finite number"),
            std::string::npos)
      << messages.boxes[0].text;
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(form->ActionCalculate->isEnabled());
  EXPECT_FALSE(form->ActionExport->isEnabled());
  EXPECT_FALSE(form->ActionPrint->isEnabled());
  // Item (0, 1) is the pH. Neither it nor u_eff in the list may show a value taken from the failed
  // state.
  EXPECT_EQ(form->ValueListEditorSP->item(0, 1)->text(), "");
  EXPECT_EQ(form->ListViewB->topLevelItem(0)->text(2), "");
}

TEST_F(TMainWindowTest, ExceptionsOfEventHandlersReachTheExceptionDisplay) {
  class TThrowing : public QObject {
   public:
    bool event(QEvent* e) override {
      // Throws for the one event type that the test sends; other events take QObject's normal way,
      // so creating and destroying the receiver raises nothing.
      if (e->type() == QEvent::User) throw TZWError("(TMatrix>>Inverse): singular matrix");
      return QObject::event(e);
    }
  } receiver;
  QEvent event(QEvent::User);
  // sendEvent goes through the application object's notify, where the guard can catch the
  // exception. A direct call of receiver.event() would bypass it and the exception would end the
  // test.
  QApplication::sendEvent(&receiver, &event);  // through the application object's guard
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(messages.boxes[0].text, "(TMatrix>>Inverse): singular matrix");
  // An int is no std::exception and carries no message. The box has to appear all the same, so
  // that a failure of unknown type is not swallowed.
  RunGuarded([] { throw 42; });
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].text, "");
}

TEST_F(TMainWindowTest, CalculationModeSwitch) {
  Load(AcetateDocument());
  form->ActionSwitchCalcMode->trigger();
  EXPECT_FALSE(ZWGlobal.ManualCalculation);
  EXPECT_FALSE(form->CalculationCommandsShown());
  EXPECT_TRUE(ZWGlobal.ResultsValid);  // switching to AUTOMATIC calculates at once
  // The boxes are not cleared within this test, so the count runs on: box 0 belongs to the first
  // switch and box 1 to the second.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Information);
  EXPECT_EQ(messages.boxes[0].text,
            "Calculation mode is switched to: AUTOMATIC\n\nTo switch back to MANUAL, press "
            "Ctrl+Alt+M again.\n");

  form->ActionSwitchCalcMode->trigger();
  EXPECT_TRUE(ZWGlobal.ManualCalculation);
  EXPECT_TRUE(form->CalculationCommandsShown());
  EXPECT_FALSE(ZWGlobal.ResultsValid);  // MANUAL shows the inputs without results
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].text,
            "Calculation mode is switched to: MANUAL\n\nTo switch back to AUTOMATIC, press "
            "Ctrl+Alt+M again.\n");
}

TEST_F(TMainWindowTest, ShortcutsActOnTheActiveWindowAndF5StaysInAutomaticMode) {
  Load(AcetateDocument());
  // Qt runs a window's shortcuts only while that window is active, so without this the key clicks
  // below would trigger nothing.
  ShowActive();

  QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_FALSE(ZWGlobal.ManualCalculation);
  QApplication::processEvents();  // the tool bar lays its buttons out afterwards
  EXPECT_FALSE(form->ToolButtonCalculate->isVisible());
  EXPECT_TRUE(ZWGlobal.ResultsValid);

  // A failed calculation leaves Calculate! enabled: F5 still runs it, though no menu shows it.
  ZWData.totalLength = 50;
  ZWData.detectorLength = 60;  // beyond the capillary's end: refused
  // Changing ZWData directly does not reach the window; this call does. A detector at 60 on a
  // capillary of 50 is refused, which leaves the action enabled even in AUTOMATIC mode.
  form->ShowDocument(true);
  ASSERT_TRUE(form->ActionCalculate->isEnabled());
  // Valid again, as 40 lies within 50, but the window has not been told. It is F5 that has to
  // produce the valid results checked below.
  ZWData.detectorLength = 40;
  messages.boxes.clear();
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_TRUE(ZWGlobal.ResultsValid);
  EXPECT_FALSE(form->ActionCalculate->isEnabled());
  // Disabled, F5 is ignored.
  ZWGlobal.ResultsValid = false;
  // The flag was cleared without the window knowing, so the action is still disabled. A
  // calculation would set the flag to true again, so finding it false shows that the key did
  // nothing.
  QTest::keyClick(form.get(), Qt::Key_F5);
  EXPECT_FALSE(ZWGlobal.ResultsValid);

  // F1 belongs to ActionIntroduction alone; the help menu's entry only shows it.
  form->helpFolder = folder.path();
  messages.boxes.clear();
  QTest::keyClick(form.get(), Qt::Key_F1);
  // Were F1 bound to a second action as well, Qt would find the shortcut ambiguous and trigger
  // neither. The one box shows that the command ran once; it is the plain message for a help
  // document that is not in the test folder.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Plain);
}

TEST_F(TMainWindowTest, FirstActivationHidesTheUnofferedFeaturesForGood) {
  StartBlank();
  ShowActive();
  // Runs the activation handler directly on a window already shown. What is hidden has to stay
  // hidden through it.
  form->FormActivate();
  // isHidden tells whether the widget itself was hidden. isVisible would also be false for a
  // widget whose parent is not shown, and the check could pass for the wrong reason.
  for (QWidget* w :
       std::initializer_list<QWidget*>{form->Button1, form->Button2, form->Button3, form->bnMemo,
                                       form->bnMic, form->cbMic, form->llOUT})
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  EXPECT_FALSE(form->Graph1->isVisible());
  EXPECT_FALSE(form->BC1->isVisible());
  // A menu has no lasting visibility of its own while it is closed; its entry in the menu bar is
  // shown or hidden through menuAction().
  EXPECT_FALSE(form->MenuEdit->menuAction()->isVisible());
  EXPECT_TRUE(form->Complex1->isVisible());
  EXPECT_FALSE(form->bnAmp->isHidden());
  EXPECT_FALSE(form->cbMic->isChecked());
}

TEST_F(TMainWindowTest, CommandTableCaptionsShortcutsAndHints) {
  struct TCase {
    QAction* action;
    const char* caption;
    const char* shortcut;
    const char* tip;
    const char* status;
  };
  const std::vector<TCase> cases = {
      {form->ActionNew, "&New", "Ctrl+N", "New", "Creates a new document"},
      {form->ActionOpen, "&Open...", "Ctrl+O", "Open", "Opens an existing document"},
      {form->ActionSave, "&Save", "Ctrl+S", "Save", "Saves the active document"},
      {form->ActionSaveAs, "Save &As...", "", "Save As",
       "Saves the active document with a new name"},
      {form->ActionExport, "&Export...", "Ctrl+E", "Export",
       "Exports the active document to a CSV file"},
      {form->ActionPrint, "&Print...", "Ctrl+P", "Print", "Prints the active document"},
      {form->ActionExit, "E&xit", "", "Exit", "Quits Zonewright"},
      {form->ActionDBModify, "Modify &database...", "Ctrl+D", "Modify database",
       "Modifies database"},
      {form->ActionCalculate, "&Calculate!", "F5", "Calculate!",
       "Calculates the active configuration"},
      {form->ActionIntroduction, "&Introduction...", "F1", "Introduction",
       "Shows supporting information to program"},
      {form->ActionUsersHints, "User's &hints...", "", "User's hints",
       "Shows some useful hints on operating the program"},
      {form->ActionSwitchCalcMode, "ActionSwitchCalcMode", "Ctrl+Alt+M", "Switch calculation mode",
       "Switches calculation mode"},
      {form->ActionAddB, "Add...", "", "Add BGE constituent", "Adds BGE constituent"},
      {form->ActionMoveDownA, "Move down", "", "Move down analyte",
       "Moves the selected analyte down"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.action->text(), c.caption);
    // PortableText gives the same spelling on each platform and in each language, where NativeText
    // may translate or use symbols.
    EXPECT_EQ(c.action->shortcut().toString(QKeySequence::PortableText), c.shortcut);
    // Qt derives a tool tip from the caption when none is set, so these texts differ from the
    // captions only where the window sets them.
    EXPECT_EQ(c.action->toolTip(), c.tip);
    EXPECT_EQ(c.action->statusTip(), c.status);
  }
  QStringList file;
  for (QAction* a : form->MenuFile->actions()) file << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(file, QStringList({"&New", "&Open...", "&Save", "Save &As...", "-", "&Export...",
                               "&Print...", "-", "E&xit"}));
  QStringList help;
  for (QAction* a : form->MenuHelp->actions()) help << (a->isSeparator() ? "-" : a->text());
  // The help menu names two of its actions without the dots of their captions; the entry
  // shows the action's shortcut and hints and runs it.
  EXPECT_EQ(help, QStringList({"&Introduction", "&Manual", "Manual (&Complex)", "User's &hints",
                               "-", "&About..."}));
  // This entry is an action of its own, with a caption that differs from ActionIntroduction's by
  // the dots. Its shortcut text and hints therefore have to be carried over, and a change to the
  // action must show up here too.
  QAction* introduction = form->MenuHelp->actions().first();
  EXPECT_EQ(introduction->shortcut().toString(QKeySequence::PortableText), "F1");
  EXPECT_EQ(introduction->statusTip(), "Shows supporting information to program");
  // Index 3 is "User's &hints" in the list above, so an entry inserted before it moves this index.
  EXPECT_EQ(form->MenuHelp->actions()[3]->statusTip(),
            "Shows some useful hints on operating the program");
  EXPECT_FALSE(form->ActionRemoveB->isEnabled());
  EXPECT_TRUE(form->ActionAddA->isEnabled());
}

// A right-click on the tool bar or the menu bar offers nothing that could hide the tool bar
// (a menu that opens anyway is recorded and closed, so that the test goes on).
TEST_F(TMainWindowTest, ARightClickCannotHideTheToolBar) {
  StartBlank();
  ShowActive();
  for (QWidget* target : {static_cast<QWidget*>(form->ToolBarMain),
                          static_cast<QWidget*>(form->menuBar())}) {
    SCOPED_TRACE(target->objectName().toStdString());
    std::vector<QString> offered;
    bool opened = false;
    // Queued before the click, because a context menu may run its own event loop and hold up
    // sendEvent until it closes. The timer then fires inside that loop; with no menu it fires in
    // processEvents below. Either way it runs while the captured locals still exist.
    QTimer::singleShot(0, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        opened = true;
        for (QAction* action : menu->actions())
          if (action->isVisible()) offered.push_back(action->text());
        // Choosing what it offers, as the user would.
        if (!menu->actions().isEmpty()) menu->actions().first()->trigger();
        // Ends the menu's own event loop, if it runs one, so that sendEvent can return.
        menu->close();
      }
    });
    const QPoint at(5, 5);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    QApplication::processEvents();
    EXPECT_FALSE(opened) << offered.size() << " entries";
    for (const QString& text : offered) EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(form->ToolBarMain->isVisible());
    EXPECT_TRUE(form->ToolButtonCalculate->isVisible());
  }
  // Qt uses this title as the text of the entry that shows or hides a tool bar.
  EXPECT_FALSE(form->ToolBarMain->windowTitle().isEmpty());
}

TEST_F(TMainWindowTest, HelpDocumentsOpenWhenPresentAndAreNamedWhenMissing) {
  StartBlank();
  form->helpFolder = folder.path();
  // With no address the message ends after "not found!". With one set, as further down, a second
  // line names the pages to check.
  form->webAddress.clear();
  form->MenuHelp->actions().first()->trigger();  // the menu entry runs ActionIntroduction
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Plain);
  EXPECT_EQ(messages.boxes[0].text,
            "File '" + Path("Help/Zonewright_5_3_Intro.pdf") + "' not found!");
  EXPECT_TRUE(dialogs.opened.empty());

  form->webAddress = "https://example.org/zonewright";
  form->Manual1->trigger();
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_EQ(messages.boxes[1].text,
            "File '" + Path("Help/ZoneWright_5_3_Manual.pdf") +
                "' not found!\nCheck pages: https://example.org/zonewright");

  ASSERT_TRUE(QDir(QPath("")).mkpath("Help"));
  for (const char* name :
       {"Help/ZoneWright_5_3_Manual_Complex.pdf", "Help/ZoneWright_5_3_User_Hints.pdf"}) {
    // Opening for writing creates an empty file, which is enough: the command checks that the
    // document is present, not what it holds.
    QFile file(QPath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  form->ManualComplex1->trigger();
  form->ActionUsersHints->trigger();
  EXPECT_EQ(dialogs.opened,
            (std::vector<std::string>{Path("Help/ZoneWright_5_3_Manual_Complex.pdf"),
                                      Path("Help/ZoneWright_5_3_User_Hints.pdf")}));
  // Still the two messages for the missing documents: a document that is found opens without a
  // box.
  EXPECT_EQ(messages.boxes.size(), 2u);
}

TEST_F(TMainWindowTest, TheBuildShipsTheFourHelpDocumentsBesideTheProgram) {
  const QString help = ZW_PROGRAM_DIR "/Help/";
  // The spelling matters on a case-sensitive file system: the introduction is "Zonewright" and the
  // other three are "ZoneWright", as in the paths that the help commands use.
  for (const char* name : {"Zonewright_5_3_Intro.pdf", "ZoneWright_5_3_User_Hints.pdf",
                           "ZoneWright_5_3_Manual.pdf", "ZoneWright_5_3_Manual_Complex.pdf"}) {
    QFile file(help + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    EXPECT_TRUE(file.read(5) == "%PDF-") << name;
  }
}

TEST_F(TMainWindowTest, AboutBoxShowsTheVersionWithAPointInEveryLocale) {
  // Makes the comma the decimal separator until the test ends. A version formatted through the
  // locale would then read "5,4".
  TScopedLocale comma(',');
  std::string label;
  // Runs while the dialog is being executed, and copies the text out because the dialog need not
  // outlive the command. The unchecked cast relies on the About box being the one dialog opened
  // here, which the list of executed names confirms.
  dialogs.onExecute = [&](QDialog& dialog) {
    label = static_cast<TAboutBox&>(dialog).LabelZonewright->text().toStdString();
    EXPECT_EQ(dialog.windowTitle(), "About Zonewright");
  };
  form->ActionAbout->trigger();
  EXPECT_EQ(dialogs.executed, std::vector<std::string>{"AboutBox"});
  EXPECT_EQ(label, "Zonewright 5.4");
}

TEST_F(TMainWindowTest, CalculationSettingsComeFromTheMainWindow) {
  // Compares addresses: the settings have to hand out the window's own results object, since a
  // copy would miss later calculations.
  EXPECT_EQ(&CalcSettings().Results(), &form->results);
  EXPECT_FALSE(CalcSettings().MicellarMode());
  EXPECT_EQ(CalcSettings().Micellar().cmc, 1.7);
  // The setter has to write through to the window's own micellar settings, which the next line
  // reads directly.
  CalcSettings().SetCMC(2.5);
  EXPECT_EQ(form->micellar.cmc, 2.5);
  EXPECT_TRUE(CalcSettings().UseHvlR());
  EXPECT_EQ(CalcSettings().Digits(), 5);
  // Destroying the window must put the default settings back, so that later calls do not reach
  // into a window that is gone. The pointer form of dynamic_cast gives null for any other type,
  // where the reference form would throw.
  form.reset();
  EXPECT_NE(dynamic_cast<TDefaultCalcSettings*>(&CalcSettings()), nullptr);
}
