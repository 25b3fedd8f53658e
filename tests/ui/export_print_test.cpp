// Export and Print: the export/print-mode dialog, the wrapping of the printout's columns, the
// printout itself (into PDF files that poppler's tools read back) and the two commands of the
// main window. Every run leaves the printed PDFs and their pages as PNG in the build folder.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <string>
#include <vector>

#include "files/text_export.h"
#include "numerics/format.h"
#include "ui/main/export_print_mode_window.h"
#include "ui/main/main_chart.h"
#include "ui/main/print_document.h"
#include "ui_fixtures.h"

namespace {

// ---- poppler's tools ----

QString Run(const QString& program, const QStringList& arguments) {
  // waitForFinished also returns false when the program could not be started or runs longer than a
  // minute, so a missing tool fails here with its name and arguments in the message. The check is
  // an EXPECT because ASSERT cannot be used in a function that returns a value. The caller still
  // gets whatever was printed, possibly nothing.
  QProcess process;
  process.start(program, arguments);
  const bool finished = process.waitForFinished(60000);
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
      << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The zeros double as "not found": a page whose size line did not match or that holds no word
// keeps them and fails the size and word checks of ExpectLandscape.
struct TPdfPage {
  double width = 0, height = 0;  // points
  int rotation = 0;
  QString text;       // pdftotext -layout: a label and its value share a line
  double lowest = 0;  // the largest yMax of a word, points from the top
};

struct TPdf {
  QString title;
  std::vector<TPdfPage> pages;
};

// Four kinds of tool output are combined: pdfinfo for the page count and title, pdfinfo with a
// page range for sizes and rotations, pdftotext -bbox once for the word boxes of the whole
// document, and pdftotext -layout page by page for the text. A count that cannot be parsed becomes
// 0 and gives a result without pages.
TPdf ReadPdf(const QString& path) {
  TPdf pdf;
  const QString info = Run("pdfinfo", {path});
  const int pages = QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption)
                        .match(info)
                        .captured(1)
                        .toInt();
  pdf.title = QRegularExpression("^Title:\\s+(.*)$", QRegularExpression::MultilineOption)
                  .match(info)
                  .captured(1)
                  .trimmed();
  // With a page range pdfinfo prints one "Page N size:" and one "Page N rot:" line for each page,
  // which the patterns in the loop pick out by number. The \\s+ before the number takes up its
  // padding.
  const QString sizes = Run("pdfinfo", {"-f", "1", "-l", QString::number(pages), path});
  const QString boxes = Run("pdftotext", {"-bbox", path, "-"});
  const QRegularExpression pageTag("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">");
  // Piece p - 1 ends where page p closes, so it holds the words of that page. The piece after the
  // last closing tag is only the end of the markup.
  const QStringList pageBoxes = boxes.split("</page>");
  for (int p = 1; p <= pages; ++p) {
    TPdfPage page;
    const auto size =
        QRegularExpression(QString("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+)").arg(p),
                           QRegularExpression::MultilineOption)
            .match(sizes);
    page.width = size.captured(1).toDouble();
    page.height = size.captured(2).toDouble();
    page.rotation = QRegularExpression(QString("^Page\\s+%1 rot:\\s+(\\d+)").arg(p),
                                       QRegularExpression::MultilineOption)
                        .match(sizes)
                        .captured(1)
                        .toInt();
    // Compatibility forms undo the ligatures of the shaped text ("ﬀ" is "ff").
    page.text =
        Run("pdftotext", {"-layout", "-f", QString::number(p), "-l", QString::number(p), path, "-"})
            .normalized(QString::NormalizationForm_KC);
    if (p - 1 < pageBoxes.size()) {
      // yMax grows downwards from the top edge, so the largest value belongs to the lowest word.
      // ExpectLandscape compares it with the page height.
      auto words = QRegularExpression("yMax=\"([\\d.]+)\"").globalMatch(pageBoxes[p - 1]);
      while (words.hasNext())
        page.lowest = std::max(page.lowest, words.next().captured(1).toDouble());
    }
    pdf.pages.push_back(page);
  }
  return pdf;
}

// The pages as PNG beside the PDF, for a look at the layout.
void SavePages(const QString& pdf) {
  // Cuts off ".pdf", so the path must end in an extension of four characters with its dot.
  // pdftoppm adds a page number and ".png" to the prefix that is left.
  QString prefix = pdf;
  prefix.chop(4);
  Run("pdftoppm", {"-r", "100", "-png", pdf, prefix});
}

// simplified() trims a line and turns each run of blanks into one, so "pH        4.756" is
// compared as "pH 4.756" and the tests do not depend on the distance between the columns. Empty
// lines stay in the list as empty strings.
QStringList Lines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split('\n')) lines << line.simplified();
  return lines;
}

// Every page landscape and unrotated, with its words inside it, beginning with the caption.
void ExpectLandscape(const TPdf& pdf) {
  // A document without pages would pass this loop unchecked, which is why the tests assert the
  // page count before they call it.
  for (std::size_t p = 0; p < pdf.pages.size(); ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    const TPdfPage& page = pdf.pages[p];
    // Width and rotation are checked together: a portrait sheet that is only turned for display
    // would have a rotation other than 0.
    EXPECT_GT(page.width, page.height);
    EXPECT_EQ(page.rotation, 0);
    EXPECT_GT(page.lowest, 0);
    EXPECT_LT(page.lowest, page.height);  // no line lost below the page
    EXPECT_TRUE(Lines(page.text).front().startsWith(QString::fromStdString(ApplicationTitle())))
        << page.text.left(200).toStdString();
  }
}

// A PDF printer as a test's printer source gives it: A4 at 600 dpi, a printer's usual margins.
std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
  // No orientation is set here. The landscape layout that PrintTest::Print finds on the printer
  // afterwards therefore comes from PrintDocument, not from this setup.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(path);
  printer->setResolution(600);
  printer->setPageSize(QPageSize(QPageSize::A4));
  printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
  return printer;
}

// ---- documents ----

TConstituentB Constituent(const std::string& name, int nNeg, int nPos, double u) {
  // Both vectors have one entry for each charge other than zero. With nNeg = 2, nPos = 1 and u =
  // 33 the mobilities are {33, 33, 33} and the pKa values {2.5, 4.5, 6.5}.
  std::vector<double> us(nNeg + nPos, u), pKas(nNeg + nPos, 0);
  for (int p = 0; p < nNeg + nPos; ++p) pKas[p] = 2.5 + 2 * p;
  return BgeConstituent(name, nNeg, nPos, us, pKas, 10);
}

// Results filled in by hand: the printout shows, it does not check.
void FillResults(TZWData& d) {
  d.pH = 4.75612;
  d.ionicStrength = 10.2;
  d.conductivity = 0.0834;
  d.resistivity = 11.99;
  d.bufferCapacity = 11.56789;
  // The values step with the index so that rows can be told apart: the first eigenmobility is
  // -17.5, the second -16.5. Every form of a constituent gets an equal share of its total
  // concentration. The document's counts must be set before this runs, as the loops write into
  // arrays that are already sized.
  for (int32_t k = 0; k < d.bge.Count(); ++k) {
    d.eigenmobilities[k] = -17.5 + k;
    TConstituentB& b = d.bge[k];
    b.uEff = -21.2 + k;
    for (double& c : b.cForm) c = b.c / double(b.cForm.size());
  }
  for (int32_t i = 0; i < d.analytes.Count(); ++i) {
    TConstituentA& a = d.analytes[i];
    a.uEff = 30.5 + i;
    a.tMax = 2.5 + i;
    a.emd = 0.0123;
    a.condSignal = 12345;
    for (double& uv : a.uv) uv = 1.5;
  }
  // Builds 401 points from time 0 to 10 in steps of 0.025, with a peak of height 1 at 4 and a dip
  // of depth 0.4 at 6.5, so the chart has values on both sides of zero.
  d.electropherogram.points.clear();
  for (int i = 0; i <= 400; ++i) {
    const double t = 0.025 * i;
    d.electropherogram.points.push_back(
        {t, std::exp(-std::pow((t - 4) / 0.1, 2)) - 0.4 * std::exp(-std::pow((t - 6.5) / 0.2, 2))});
  }
}

// Forty BGE constituents (their value texts take two lines each), a name too long for the
// label column and an amount text without blank or comma, far wider than the value column.
TZWData LongDocument() {
  TZWData d;
  d.Reset();
  for (int k = 1; k <= 40; ++k) {
    // substr(1) drops the leading 1 of 100 + k, so k = 3 gives "Constituent 03". Two digits for
    // every number keep one name from being the beginning of another, which matters to the tests
    // that search lines by their start.
    const std::string name = k == 7    ? "beta-Alanine"
                             : k == 12 ? "Tetradecyltrimethylammonium-hydrogensulfate-buffer"
                                       : "Constituent " + std::to_string(100 + k).substr(1);
    // The number of charges varies with k: k = 3 gets two negative and one positive charge and the
    // mobility 33, k = 4 one negative charge, none positive and 34.
    d.AddBGE(Constituent(name, k % 3 == 0 ? 2 : 1, k % 2, 30 + k));
  }
  d.SetCounts(40, 2);
  d.analytes[0] = Make<TConstituentA>("Potassium", 0, 1, {76.2}, {16});
  d.analytes[1] = Make<TConstituentA>("Lithium", 0, 1, {40.1}, {16});
  // This has to follow the two assignments above, which put new objects into the list; a count set
  // earlier would be overwritten by them.
  for (TConstituentA& a : d.analytes.items) a.SetBGECount(40);
  d.analytes[1].amount = std::string(400, 'W');
  d.eofMode = TZWData::eofMarkerTimeGiven;
  d.eofValue = 3.25;
  d.eofMarkerTime = 3.25;
  d.eofMobility = 48.3;
  FillResults(d);
  return d;
}

// Clicks the radio button of `index` and OK, as a user does in the dialog.
void ChooseAndConfirm(QDialog& dialog, int index) {
  // The cast to a reference throws std::bad_cast if some other dialog is being run, so a wrong
  // dialog ends the test instead of being clicked blindly. The array order makes an index equal to
  // the export part it selects: 0 data, 1 electropherogram, 2 all.
  auto& form = dynamic_cast<TFormEPMode&>(dialog);
  QRadioButton* items[3] = {form.RadioButtonData, form.RadioButtonElectropherogram,
                            form.RadioButtonAll};
  items[index]->click();
  form.BitBtnOK->click();
}

// ---- the export/print-mode dialog on its own ----

TEST(EPModeDialogTest, ExecuteShowsTheDialogModallyAndMapsItsButtons) {
  TRecordingMessages messages;
  TFormEPMode dialog;
  EXPECT_EQ(dialog.ItemIndex(), 2);  // the first use offers "All"
  EXPECT_EQ(dialog.RadioButtonData->text(), "Data");
  EXPECT_EQ(dialog.RadioButtonElectropherogram->text(), "Electropherogram");
  EXPECT_EQ(dialog.RadioButtonAll->text(), "All");

  struct TCase {
    bool print;
    int choice;        // the radio button clicked while the dialog runs
    const char* exit;  // "ok", "cancel" or "escape"
    int result;
    int mode;  // afterwards
  };
  // The rows build on each other, as one dialog serves them all. OK stores the clicked index in
  // mode, while Cancel and Escape leave mode as it was but keep the new selection. So row two ends
  // with mode 0 and item 1, and row four with mode 1 and item 2.
  const TCase cases[] = {{false, 0, "ok", TFormEPMode::mrOk, 0},
                         {true, 1, "cancel", TFormEPMode::mrCancel, 0},
                         {true, 1, "ok", TFormEPMode::mrOk, 1},
                         {false, 2, "escape", TFormEPMode::mrCancel, 1},
                         {true, 2, "ok", TFormEPMode::mrOk, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.print ? "print " : "export ") + c.exit);
    QString title, group;
    bool visible = false;
    // Execute blocks until the dialog closes, so the clicks are queued beforehand; the timer fires
    // once the dialog's own event loop runs. The captures by reference hold because Execute
    // returns within the same turn of the loop.
    QTimer::singleShot(0, &dialog, [&] {
      visible = dialog.isVisible();
      title = dialog.windowTitle();
      group = dialog.RadioGroupEPMode->title();
      QRadioButton* items[3] = {dialog.RadioButtonData, dialog.RadioButtonElectropherogram,
                                dialog.RadioButtonAll};
      items[c.choice]->click();
      if (std::string(c.exit) == "ok")
        dialog.BitBtnOK->click();
      else if (std::string(c.exit) == "cancel")
        dialog.BitBtnCancel->click();
      else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(dialog.Execute(c.print), c.result);
    EXPECT_TRUE(visible);
    EXPECT_EQ(title, "Zonewright");
    EXPECT_EQ(group, c.print ? "Print" : "Export");
    EXPECT_EQ(dialog.mode, c.mode);
    EXPECT_EQ(dialog.ItemIndex(), c.choice);  // the selection stays for the next use
  }
  EXPECT_TRUE(messages.boxes.empty());
}

TEST(EPModeDialogTest, OkWithoutASelectionIsAnInternalErrorAndTheDialogStaysOpen) {
  TRecordingMessages messages;
  TFormEPMode dialog;
  dialog.mode = 1;
  // -1 clears the selection, a state that clicking radio buttons cannot produce. The dialog is
  // then opened with show(), which returns at once, so the test can click OK and look at the
  // window while it is still open.
  dialog.SetItemIndex(-1);
  EXPECT_EQ(dialog.ItemIndex(), -1);
  dialog.show();
  dialog.BitBtnOK->click();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(messages.boxes[0].text, "Internal error: incorrect EPMode parameter");
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.mode, 1);
  // After the refused OK the same dialog must still be usable: a selection and a second click
  // close it and replace the 1 kept in mode by 0.
  dialog.SetItemIndex(0);
  dialog.BitBtnOK->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), TFormEPMode::mrOk);
  EXPECT_EQ(dialog.mode, 0);
}

// ---- wrapping ----

TEST(WrapToWidthTest, PiecesBreakAfterCommasAndBlanksAndInsideLongWords) {
  // Ten units a character.
  const auto measure = [](const QString& s) { return 10.0 * s.size(); };
  struct TCase {
    QString text;
    double width;
    QStringList pieces;
  };
  // At width 80 a piece holds eight characters. "1.000, 2.000, 3.000" breaks after each blank,
  // since "1.000, " with "2.000," would need thirteen. "1.000, ," fills the width exactly, so the
  // blank after it opens the next piece. A word longer than the column starts a piece of its own
  // and is cut every five characters at width 50. In the last row each character takes two QString
  // units and measures 20, more than the 15 allowed, yet its halves stay together.
  const TCase cases[] = {
      {"", 50, {}},
      {"1.000, 2.000", 120, {"1.000, 2.000"}},
      {"1.000, 2.000, 3.000", 80, {"1.000, ", "2.000, ", "3.000"}},
      {"1.000, , , 4.000", 80, {"1.000, ,", " , 4.000"}},
      {"units = mM)", 80, {"units = ", "mM)"}},
      {"abcdefghijkl", 50, {"abcde", "fghij", "kl"}},
      {"ab, cdefghijklmn", 50, {"ab, ", "cdefg", "hijkl", "mn"}},
      {"abc", 5, {"a", "b", "c"}},  // a column narrower than one character
      {QString::fromUtf8("\xF0\x9D\x9B\xBD\xF0\x9D\x9B\xBD"),
       15,
       {QString::fromUtf8("\xF0\x9D\x9B\xBD"), QString::fromUtf8("\xF0\x9D\x9B\xBD")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " in " + std::to_string(c.width));
    const QStringList pieces = WrapToWidth(c.text, measure, c.width);
    EXPECT_EQ(pieces, c.pieces);
    // Nothing may be dropped at a break, not even a blank: the pieces put together give the text
    // again.
    EXPECT_EQ(pieces.join(""), c.text);
  }
}

// ---- the printout ----

class PrintTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    form->show();
    QApplication::processEvents();
  }
  // Prints `d` as the window's calculated document into <build>/<name>.pdf and reads it.
  TPdf Print(const TZWData& d, const std::string& name, int part) {
    // PrintDocument receives the document and the window's chart separately, so the form has to
    // show d first; otherwise the chart page would belong to the previous document.
    ZWData = d;
    form->ShowInMainForm(ZWData, true);
    QApplication::processEvents();
    const QString pdf = QString(ZW_UI_SCREENSHOT_DIR "/%1.pdf").arg(QString::fromStdString(name));
    // The PDFs stay in the build folder between runs. Without this a print that writes nothing
    // would be judged by the file of an earlier run.
    QFile::remove(pdf);
    std::unique_ptr<QPrinter> printer = PdfPrinter(pdf);
    PrintDocument(ZWData, part, *form->ChartMain, *printer);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    SavePages(pdf);
    return ReadPdf(pdf);
  }
};

TEST_F(PrintTest, AllGivesTheDataPageAndTheElectropherogramPage) {
  Load(AcetateDocument(), "acetate-buffer.zwd");
  form->ActionCalculate->trigger();
  ASSERT_TRUE(ZWGlobal.ResultsValid);
  ASSERT_EQ(ApplicationTitle(), "acetate-buffer - Zonewright 5.4");
  // Print assigns its argument to the global ZWData, so the expected values are read from a copy
  // taken right after the calculation.
  const TZWData d = ZWData;
  const TPdf pdf = Print(d, "printout_all", exportAll);
  EXPECT_TRUE(messages.boxes.empty());
  ASSERT_EQ(pdf.pages.size(), 2u);
  EXPECT_EQ(pdf.title, "acetate-buffer - Zonewright 5.4");
  ExpectLandscape(pdf);

  // The data page: labels and values on the same lines, the sections in their order.
  const QStringList lines = Lines(pdf.pages[0].text);
  // Finds the first line with this beginning, so the order on the page decides between similar
  // labels: "EOF" meets the run parameter before "EOF marker time (min)". A label that is missing
  // is reported as a failure and gives -1, and the test goes on.
  auto lineOf = [&](const QString& start) {
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(start)) return i;
    ADD_FAILURE() << "no line starts with " << start.toStdString();
    return -1;
  };
  auto expectRow = [&](const QString& label, const std::string& value) {
    const int i = lineOf(label);
    if (i >= 0) {
      EXPECT_EQ(lines[i], label + " " + QString::fromStdString(value));
    }
  };
  expectRow("Total capillary length (cm)", "80");
  expectRow("Capillary length to detector (cm)", "70");
  expectRow("Polarity (at injection site)", "Positive");
  expectRow("Driving voltage (V)", "20000");
  expectRow("EOF", "No EOF");
  expectRow("Ionic strength correction", "Yes");
  expectRow("pH", FormatNumber(d.pH));
  expectRow("Ionic stregth (mM)", FormatNumber(d.ionicStrength));
  expectRow("Buffer capacity (mM)", FormatNumber(d.bufferCapacity));
  expectRow("EOF marker time (min)", "N/A");
  expectRow("EOF mobility (1e-9*m2/s/V)", FormatNumber(0));
  expectRow("2. system eigenmobility (1e-9*m2/s/V)", FormatNumber(d.eigenmobilities[1]));
  const int order[] = {lineOf("Run parameters:"),
                       lineOf("Run settings:"),
                       lineOf("BGE constituents:"),
                       lineOf("Name c, ueff, c(-4)"),
                       lineOf("Acetic acid"),
                       lineOf("Sodium"),
                       lineOf("Analytes:"),
                       lineOf("Name Amount, u_eff, t_max, EMD, Cond. signal, UV[Acetic acid]"),
                       lineOf("Potassium"),
                       lineOf("Lithium"),
                       lineOf("System parameters:")};
  for (std::size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
  // Acetic acid (charge -1 only): c, ueff, four empty forms, c(-1), c(0), four empty ...
  const std::string acetic = FormatNumber(d.bge[0].c) + ", " + FormatNumber(d.bge[0].uEff) +
                             ", , , , " + FormatNumber(d.bge[0].CFormOf(-1)) + ", " +
                             FormatNumber(d.bge[0].CFormOf(0)) + ", , , , , , , , " +
                             FormatNumber(d.bge[0].UOf(-1)) + ",";
  // Empty fields keep their separators: the four after ueff enclose three of them, c(-4) to c(-2),
  // and the eight after c(0) enclose seven before the mobility of charge -1. Only the beginning of
  // the line is compared, because the value text continues on further lines.
  EXPECT_TRUE(
      lines[lineOf("Acetic acid")].startsWith("Acetic acid " + QString::fromStdString(acetic)))
      << lines[lineOf("Acetic acid")].toStdString();
  // The column header is wider than the value column: it continues on the next lines.
  EXPECT_GT(lineOf("Acetic acid") - lineOf("Name c, ueff, c(-4)"), 1);
  EXPECT_TRUE(pdf.pages[0].text.contains("(all mobility units = 1e-9*m2/s/V, all concentration"));

  const QStringList chartLines = Lines(pdf.pages[1].text);
  EXPECT_TRUE(chartLines.contains("Electropherogram"));
  EXPECT_TRUE(chartLines.contains("Conductivity signal (1e-3*S*m2/mol)"));
}

TEST_F(PrintTest, DataAndElectropherogramGiveOnePageEach) {
  TZWData d = AcetateDocument();
  FillResults(d);
  // The number added to signalIndirectUV is the index of a BGE constituent. Index 1 is Sodium,
  // after Acetic acid at 0, which gives the chart title expected below.
  d.SetDisplaySignal(TZWData::signalIndirectUV + 1);
  ZWGlobal.SetFileName(Path("hand-filled.zwd"));
  const TPdf data = Print(d, "printout_data", exportData);
  ASSERT_EQ(data.pages.size(), 1u);
  ExpectLandscape(data);
  EXPECT_TRUE(data.pages[0].text.contains("System parameters:"));
  EXPECT_FALSE(data.pages[0].text.contains("Indirect UV"));

  const TPdf chart = Print(d, "printout_electropherogram", exportElectropherogram);
  ASSERT_EQ(chart.pages.size(), 1u);
  ExpectLandscape(chart);
  EXPECT_TRUE(Lines(chart.pages[0].text).contains("Indirect UV - Sodium signal"));
  EXPECT_FALSE(chart.pages[0].text.contains("Run parameters:"));
  EXPECT_TRUE(messages.boxes.empty());

  // Every number with the regional decimal separator, the run parameters too.
  const TScopedLocale comma(',');
  // A whole number such as 80 would print without a separator and prove nothing about the locale,
  // so the length gets a fraction.
  d.totalLength = 80.5;
  const QStringList lines = Lines(Print(d, "printout_data_comma", exportData).pages.at(0).text);
  EXPECT_TRUE(lines.contains("Total capillary length (cm) 80,5"));
  EXPECT_TRUE(lines.contains("pH 4,756"));
  EXPECT_TRUE(lines.contains("Conductivity (S/m) 8,34e-02"));
}

TEST_F(PrintTest, ALongDataPageContinuesOnFurtherPagesWithoutLosingALine) {
  const TZWData d = LongDocument();
  ZWGlobal.SetFileName(Path("forty-constituents.zwd"));
  const TPdf pdf = Print(d, "printout_long_bge", exportAll);
  EXPECT_TRUE(messages.boxes.empty());
  ASSERT_GE(pdf.pages.size(), 4u);  // 40 rows of two lines and more fill three data pages
  ExpectLandscape(pdf);
  EXPECT_TRUE(Lines(pdf.pages.back().text).contains("Electropherogram"));

  QStringList lines;  // of the data pages, without their caption lines
  // The last page is the chart and is left out. The first line of every other page is the caption,
  // and it is removed so that the joined lines read like one continuous table.
  for (std::size_t p = 0; p + 1 < pdf.pages.size(); ++p) {
    QStringList page = Lines(pdf.pages[p].text);
    EXPECT_FALSE(page.contains("Electropherogram"));
    page.removeFirst();
    lines << page;
  }
  auto starting = [&](const QString& start) {
    // The label is escaped because its dots, parentheses and asterisks would otherwise act as
    // pattern characters. The ^ keeps "1. system" from also counting the lines of 11, 21 and 31.
    return int(lines.filter(QRegularExpression("^" + QRegularExpression::escape(start))).size());
  };
  for (int k = 1; k <= 40; ++k) {
    if (k == 7 || k == 12) continue;
    EXPECT_EQ(starting(QString("Constituent %1 ").arg(k, 2, 10, QChar('0'))), 1) << k;
  }
  EXPECT_EQ(starting("beta-Alanine "), 1);
  EXPECT_EQ(starting("Potassium "), 1);
  EXPECT_EQ(starting("Lithium "), 1);
  for (int k = 1; k <= 40; ++k)
    EXPECT_EQ(starting(QString("%1. system eigenmobility (1e-9*m2/s/V) ").arg(k)), 1) << k;
  EXPECT_TRUE(lines.contains("EOF marker time (min) 3.25"));  // the run parameter
  EXPECT_TRUE(
      lines.contains("EOF marker time (min) " + QString::fromStdString(FormatNumber(3.25))));
  EXPECT_TRUE(
      lines.contains("EOF mobility (1e-9*m2/s/V) " + QString::fromStdString(FormatNumber(48.3))));
  // The system parameters are kept on one page.
  int systemPage = -1, lastEigenPage = -1;
  for (std::size_t p = 0; p < pdf.pages.size(); ++p) {
    if (pdf.pages[p].text.contains("System parameters:")) systemPage = int(p);
    if (pdf.pages[p].text.contains("40. system eigenmobility")) lastEigenPage = int(p);
  }
  EXPECT_EQ(systemPage, lastEigenPage);

  // Words too wide for their column are broken inside, never lost: the pieces follow each
  // other on consecutive lines of their column.
  const QString longName = "Tetradecyltrimethylammonium-hydrogensulfate-buffer";
  const int first = int(lines.indexOf(QRegularExpression("^Tetradecyl.*")));
  ASSERT_GE(first, 0);
  ASSERT_LT(first + 1, lines.size());
  // The first word of a line is its piece of the label column; what follows belongs to the value
  // column. The two pieces must give the whole name without a gap or a repeated character.
  const QString head = lines[first].section(' ', 0, 0), tail = lines[first + 1].section(' ', 0, 0);
  EXPECT_LT(head.size(), longName.size());
  EXPECT_EQ(head + tail, longName);
  // Joining the lines and removing the blanks undoes the wrapping of the amount, so the 400
  // letters must follow the name directly and end with the separator of the next field.
  QString joined = lines.join("");
  joined.remove(' ');
  EXPECT_TRUE(joined.contains("Lithium" + QString(400, 'W') + ",")) << "the amount text";
}

// ---- the main window's commands ----

class ExportPrintCommandsTest : public TMainWindowTest {
 protected:
  void SetUp() override {
    TMainWindowTest::SetUp();
    SetPrinterSource([this]() -> std::unique_ptr<QPrinter> {
      // Counted before the check for an installed printer, so requests that get no printer count
      // as well.
      ++printersAsked;
      if (!printerInstalled) return nullptr;
      return PdfPrinter(QPath("print.pdf"));
    });
    Load(AcetateDocument(), "acetate.zwd");
  }
  void TearDown() override {
    // The printer source captures this fixture, so it is taken out before the fixture goes away.
    SetPrinterSource({});
    TMainWindowTest::TearDown();
  }
  void Calculate() {
    form->ActionCalculate->trigger();
    // A failed ASSERT leaves only this helper, not the test that called it. The boxes are cleared
    // so that the tests count just those of their own commands.
    ASSERT_TRUE(ZWGlobal.ResultsValid);
    messages.boxes.clear();
  }
  // The radio item shown at the dialog's start, recorded by the scripted run.
  void Script(int choice, int result) {
    // The script stays in force until the next call replaces it, so it answers every later run of
    // the dialog too. The lambda outlives this call and therefore copies choice and result.
    dialogs.executeResult = result;
    dialogs.onExecute = [this, choice, result](QDialog& dialog) {
      auto& form = dynamic_cast<TFormEPMode&>(dialog);
      offered.push_back(form.ItemIndex());
      groupTitles.push_back(form.RadioGroupEPMode->title().toStdString());
      if (result == TFormEPMode::mrOk)
        ChooseAndConfirm(dialog, choice);
      else
        form.BitBtnCancel->click();
    };
  }
  // A file that cannot be opened reads as an empty string, so a missing export shows up as a
  // difference in content. The file is read without text mode, which leaves its line endings as
  // written.
  std::string Read(const std::string& name) const {
    QFile file(QPath(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  bool printerInstalled = true;
  int printersAsked = 0;
  std::vector<int> offered;
  std::vector<std::string> groupTitles;
};

TEST_F(ExportPrintCommandsTest, BothNeedValidResults) {
  EXPECT_FALSE(form->ActionExport->isEnabled());
  EXPECT_FALSE(form->ActionPrint->isEnabled());
  dialogs.savePaths = {QPath("out.csv")};
  // Triggering a disabled QAction does nothing, so neither a file dialog, the mode dialog nor the
  // printer source may be reached.
  form->ActionExport->trigger();
  form->ActionPrint->trigger();
  EXPECT_TRUE(dialogs.fileDialogs.empty());
  EXPECT_TRUE(dialogs.executed.empty());
  EXPECT_EQ(printersAsked, 0);
  Calculate();
  EXPECT_TRUE(form->ActionExport->isEnabled());
  EXPECT_TRUE(form->ActionPrint->isEnabled());
}

TEST_F(ExportPrintCommandsTest, ExportWritesThePartChosenInTheDialog) {
  Calculate();
  for (int part : {exportData, exportElectropherogram, exportAll}) {
    SCOPED_TRACE(part);
    const std::string name = "out" + std::to_string(part) + ".csv";
    dialogs.savePaths = {QPath(name)};
    Script(part, TFormEPMode::mrOk);
    form->ActionExport->trigger();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].title, "Export");
    EXPECT_EQ(Read(name), ExportText(ZWData, part, ApplicationTitle()));
    // Cleared in each round so that the assertion of exactly one file dialog holds for every part.
    // The records of the mode dialog are kept and compared after the loop.
    dialogs.fileDialogs.clear();
  }
  EXPECT_EQ(dialogs.executed, std::vector<std::string>(3, "FormEPMode"));
  EXPECT_EQ(groupTitles, std::vector<std::string>(3, "Export"));
  EXPECT_EQ(offered, (std::vector<int>{2, 0, 1}));  // "All" first, then the last choice
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_FALSE(ZWGlobal.Modified);
}

TEST_F(ExportPrintCommandsTest, CancelledOrFailedExportsChangeNothing) {
  Calculate();
  dialogs.savePaths = {QPath("out.csv")};
  Script(exportData, TFormEPMode::mrCancel);
  form->ActionExport->trigger();
  EXPECT_EQ(dialogs.executed.size(), 1u);
  EXPECT_FALSE(QFile::exists(QPath("out.csv")));
  EXPECT_EQ(FormEPMode->mode, 0);

  // A cancelled file dialog asks for no part.
  form->ActionExport->trigger();
  // Still the one run from the first export: the file name is asked for before the part.
  EXPECT_EQ(dialogs.executed.size(), 1u);

  // A file that cannot be written reaches the exception display.
  dialogs.savePaths = {QPath("missing-folder/out.csv")};
  Script(exportAll, TFormEPMode::mrOk);
  form->ActionExport->trigger();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Cannot create file\n" + Path("missing-folder/out.csv") +
                                        ": No such file or directory");
}

TEST_F(ExportPrintCommandsTest, PrintPrintsThePartChosenAndSharesTheChoiceWithExport) {
  Calculate();
  form->show();
  QApplication::processEvents();
  dialogs.savePaths = {QPath("out.csv")};
  Script(exportData, TFormEPMode::mrOk);
  form->ActionExport->trigger();
  // The next Print offers "Data" as well and prints one page titled with the caption.
  Script(exportData, TFormEPMode::mrOk);
  form->ActionPrint->trigger();
  // One dialog serves both commands: the first run offers "All" (2), and Print then starts with
  // the "Data" (0) chosen for Export.
  EXPECT_EQ(offered, (std::vector<int>{2, 0}));
  EXPECT_EQ(groupTitles, (std::vector<std::string>{"Export", "Print"}));
  EXPECT_TRUE(messages.boxes.empty());
  TPdf pdf = ReadPdf(QPath("print.pdf"));
  ASSERT_EQ(pdf.pages.size(), 1u);
  EXPECT_EQ(pdf.title, "acetate - Zonewright 5.4");
  ExpectLandscape(pdf);

  // Both jobs write to the same path, so the one-page result is removed before the two-page job is
  // judged.
  QFile::remove(QPath("print.pdf"));
  Script(exportAll, TFormEPMode::mrOk);
  form->ActionPrint->trigger();
  pdf = ReadPdf(QPath("print.pdf"));
  ASSERT_EQ(pdf.pages.size(), 2u);
  ExpectLandscape(pdf);
  EXPECT_TRUE(pdf.pages[1].text.contains("Electropherogram"));
  EXPECT_FALSE(ZWGlobal.Modified);
}

TEST_F(ExportPrintCommandsTest, CancelNoPrinterAndAFailingJobPrintNothing) {
  Calculate();
  Script(exportAll, TFormEPMode::mrCancel);
  form->ActionPrint->trigger();
  EXPECT_EQ(dialogs.executed.size(), 1u);
  EXPECT_FALSE(QFile::exists(QPath("print.pdf")));
  EXPECT_TRUE(messages.boxes.empty());

  // Without a printer: the error box alone, not even the dialog.
  printerInstalled = false;
  Script(exportAll, TFormEPMode::mrOk);
  form->ActionPrint->trigger();
  // The count has not moved since the cancelled run, which shows that Print asks for the printer
  // before it opens the dialog.
  EXPECT_EQ(dialogs.executed.size(), 1u);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(messages.boxes[0].text, "No printer is installed.\nDocument NOT printed.");
  messages.boxes.clear();

  // A job that cannot start reaches the exception display.
  SetPrinterSource([this] { return PdfPrinter(QPath("missing-folder/print.pdf")); });
  // The new source takes the place of the one that looked at printerInstalled, so a printer is
  // delivered again. The last script still confirms the dialog, and the job then fails because the
  // folder of its output file does not exist.
  form->ActionPrint->trigger();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Printing error: the print job could not be started.");
  EXPECT_FALSE(QFile::exists(QPath("missing-folder/print.pdf")));
}

}  // namespace
