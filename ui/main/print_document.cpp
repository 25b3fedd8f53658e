/*
 * Prints a document's data as text pages and its electropherogram as a chart image. PrintDocument
 * starts the painter, guards the job with TPrintJob and hands the layout to TPrintout. That class
 * wraps names and value lists into blocks with WrapToWidth and advances a line counter that
 * decides the page breaks. Failures before the chart is drawn go through RaiseError, while those
 * during drawing are shown with ShowError and abort the job. CurrentPrinter supplies a printer
 * from the installed source or from the system.
 */
#include "ui/main/print_document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "files/text_export.h"
#include "model/document.h"
#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "ui/chart_widget.h"

namespace {

// The local static is built on first use, so a source can be installed at any point of the
// start-up. An empty source stands for the system printer.
TPrinterSource& InstalledSource() {
  static TPrinterSource source;
  return source;
}

// The charges of the mobility and pKa values; the neutral form has none.
constexpr int ionCharges[8] = {-4, -3, -2, -1, 1, 2, 3, 4};

// The columns must stay in the order BGEValues writes them: 2 general values, 9 concentrations, 8
// mobilities and 8 pKa values, 27 in all.
const char* const bgeHeader =
    "c, ueff, c(-4), c(-3), c(-2), c(-1), c(0), c(+1), c(+2), c(+3), c(+4), u(-4), u(-3), "
    "u(-2), u(-1), u(+1), u(+2), u(+3), u(+4), pKa(-4), pKa(-3), pKa(-2), pKa(-1), pKa(+1), "
    "pKa(+2), pKa(+3), pKa(+4)  (all mobility units = 1e-9*m2/s/V, all concentration units = "
    "mM)";

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString Number(double x) { return Text(FormatNumber(x)); }
// Run parameters: the general form with up to 15 digits and the regional separator.
QString General(double x) { return Text(FloatToStr(x)); }

// ", " and the value of every charge the constituent has, ", " alone for the others.
void AppendIonValues(const TConstituent& c, QString& text) {
  for (int z : ionCharges) text += ", " + (c.HasCharge(z) ? Number(c.UOf(z)) : QString());
  for (int z : ionCharges) text += ", " + (c.HasCharge(z) ? Number(c.PKaOf(z)) : QString());
}

QString BGEValues(const TConstituentB& b) {
  QString text = Number(b.c) + ", " + Number(b.uEff);
  // Charge 0 is included here, unlike in the ion values. A constituent with only the charges -1
  // and 0 gives three empty entries, two values and four empty entries, so each value stays under
  // its heading.
  for (int z = -4; z <= 4; ++z) text += ", " + (b.HasCharge(z) ? Number(b.CFormOf(z)) : QString());
  AppendIonValues(b, text);
  return text;
}

QString AnalyteHeader(const TZWData& d) {
  QString text = "Amount, u_eff, t_max, EMD, Cond. signal";
  // One UV column for each BGE constituent. AnalyteValues writes the entries of a.uv in their own
  // order, so that list must match the BGE list in length and order.
  for (int32_t k = 0; k < d.bge.Count(); ++k) text += ", UV[" + Text(d.bge[k].name) + "]";
  text +=
      ", u(-4), u(-3), u(-2), u(-1), u(+1), u(+2), u(+3), u(+4), pKa(-4), pKa(-3), pKa(-2), "
      "pKa(-1), pKa(+1), pKa(+2), pKa(+3), pKa(+4)  (all mobility units = 1e-9*m2/s/V, EMD and "
      "Cond. signal units = 1e-3*S*m2/mol)";
  return text;
}

QString AnalyteValues(const TConstituentA& a) {
  QString text = Text(a.amount) + ", " + Number(a.uEff) + ", " +
                 (a.tMax > 0 ? Number(a.tMax) : QString("N/A")) + ", " + Number(a.emd) + ", " +
                 Number(a.condSignal);
  for (double uv : a.uv) text += ", " + Number(uv);
  AppendIonValues(a, text);
  return text;
}

// For indirect UV the offset from signalIndirectUV is the index into the BGE list:
// signalIndirectUV + 1 names bge[1]. The display signal must therefore stay within that list.
QString SignalTitle(const TZWData& d) {
  const int32_t signal = d.GetDisplaySignal();
  if (signal == TZWData::signalConductivity) return "Conductivity signal (1e-3*S*m2/mol)";
  if (signal == TZWData::signalDirectUV) return "Direct signal";
  return "Indirect UV - " + Text(d.bge[signal - TZWData::signalIndirectUV].name) + " signal";
}

QString TrimmedStart(const QString& text) {
  qsizetype n = 0;
  while (n < text.size() && text.at(n) == ' ') ++n;
  return text.mid(n);
}

enum class TStyle { Regular, Italic, Title };

// One row of the data page: label pieces at x = 100, value pieces in the value column, from the
// same line on.
struct TBlock {
  QStringList labels;
  QStringList values;
  TStyle labelStyle = TStyle::Regular;
  TStyle valueStyle = TStyle::Regular;
  // One label piece beside four value pieces takes four lines; a block with no pieces still takes
  // one.
  int Lines() const { return std::max<int>({1, int(labels.size()), int(values.size())}); }
};

class TPrintout {
 public:
  // The painter must already be active on the printer, because its font is the base of all three
  // styles. Text is measured against the printer, whose resolution differs from the screen's.
  TPrintout(QPainter& painter, QPrinter& printer, QString caption)
      : painter(painter),
        printer(printer),
        caption(std::move(caption)),
        regular(painter.font()),
        italic(regular),
        title(regular) {
    italic.setItalic(true);
    title.setItalic(true);
    title.setUnderline(true);
    lineHeight = int(QFontMetricsF(regular, &printer).height());
    pageWidth = printer.width();
    pageHeight = printer.height();
  }

  void DataPage(const TZWData& d) {
    // Must be set before the first row, since the label and value widths derive from it. The 200
    // covers the left margin of 100 and a gap of 100 between the columns.
    valueColumn = Width(TStyle::Regular, "00. system eigenmobility (1e-9*m2/s/V)") + 200;
    DrawAt(100, 1, caption, TStyle::Regular);
    line = firstLine;
    Title("Run parameters:");
    Row("Total capillary length (cm)", General(d.totalLength));
    Row("Capillary length to detector (cm)", General(d.detectorLength));
    // The sign of the voltage is printed as the polarity and its size separately: -20000 gives
    // Negative and 20000.
    Row("Polarity (at injection site)", d.voltage > 0 ? "Positive" : "Negative");
    Row("Driving voltage (V)", General(std::fabs(d.voltage)));
    switch (d.eofMode) {
      case TZWData::eofNone:
        Row("EOF", "No EOF");
        break;
      case TZWData::eofMarkerTimeGiven:
        Row("EOF marker time (min)", General(d.eofValue));
        break;
      case TZWData::eofMobilityGiven:
        Row("EOF mobility", General(d.eofValue));
        break;
      default:
        // Leaves an empty line in place of the EOF row.
        ++line;
        break;
    }
    ++line;
    Title("Run settings:");
    Row("Ionic strength correction", d.isCorrection ? "Yes" : "No");
    ++line;

    std::vector<TBlock> rows;
    for (int32_t i = 0; i < d.bge.Count(); ++i)
      rows.push_back(NameBlock(d.bge[i].name, BGEValues(d.bge[i])));
    Table("BGE constituents:", bgeHeader, rows);
    ++line;
    rows.clear();
    for (int32_t i = 0; i < d.analytes.Count(); ++i)
      rows.push_back(NameBlock(d.analytes[i].name, AnalyteValues(d.analytes[i])));
    Table("Analytes:", AnalyteHeader(d), rows);
    ++line;

    const bool eof = d.eofMode != TZWData::eofNone;
    // The 8 is the title plus the seven fixed rows below; each BGE constituent adds an
    // eigenmobility row, so three constituents reserve 11 lines. A new fixed row needs a higher
    // number here.
    KeepTogether(8 + d.bge.Count());
    Title("System parameters:");
    Row("pH", Number(d.pH));
    Row("Ionic stregth (mM)", Number(d.ionicStrength));
    Row("Conductivity (S/m)", Number(d.conductivity));
    Row("Resistivity (Ohmm)", Number(d.resistivity));
    Row("Buffer capacity (mM)", Number(d.bufferCapacity));
    Row("EOF marker time (min)", eof && d.eofMobility != 0 && d.eofMarkerTime > 0
                                     ? Number(d.eofMarkerTime)
                                     : QString("N/A"));
    Row("EOF mobility (1e-9*m2/s/V)", Number(eof ? d.eofMobility : 0.0));
    for (int32_t k = 0; k < d.bge.Count(); ++k)
      Row(QString::number(k + 1) + ". system eigenmobility (1e-9*m2/s/V)",
          Number(At(d.eigenmobilities, k)));
  }

  // The texts of the electropherogram page; the chart goes into ChartRect.
  void ElectropherogramTexts(const TZWData& d) {
    DrawAt(100, 1, caption, TStyle::Regular);
    DrawAt(100, 3, "Electropherogram", TStyle::Title);
    DrawAt(100, 5, SignalTitle(d), TStyle::Regular);
  }
  QRectF ChartRect() const {
    // Starts two lines below the signal title and leaves a margin of 100 at the left, right and
    // bottom.
    return QRectF(QPointF(100, Y(7)), QPointF(pageWidth - 100, pageHeight - 100));
  }

 private:
  static constexpr int firstLine = 3;  // of every page, below the caption

  int Y(int n) const { return n * lineHeight + 100; }
  const QFont& FontOf(TStyle style) const {
    return style == TStyle::Regular ? regular : style == TStyle::Italic ? italic : title;
  }
  double Width(TStyle style, const QString& text) const {
    return QFontMetricsF(FontOf(style), &printer).horizontalAdvance(text);
  }
  QStringList Wrap(const QString& text, TStyle style, double width) const {
    return WrapToWidth(
        text, [&](const QString& s) { return Width(style, s); }, width);
  }
  // Label column: x = 100 up to a gap of 100 before the value column.
  double LabelWidth() const { return valueColumn - 200; }
  double ValueWidth() const { return pageWidth - valueColumn - 100; }

  void DrawAt(double x, int n, const QString& text, TStyle style) {
    painter.setFont(FontOf(style));
    // drawText places the baseline, so the ascent is added to make Y(n) the top of the text.
    painter.drawText(QPointF(x, Y(n) + QFontMetricsF(FontOf(style), &printer).ascent()), text);
  }

  bool Fits(int lines) const { return Y(line + lines - 1) + lineHeight <= pageHeight - 100; }
  void NewPage() {
    if (!printer.newPage()) RaiseError("Printing error: a new page could not be started.");
    DrawAt(100, 1, caption, TStyle::Regular);
    line = firstLine;
  }
  // The next `lines` lines go on one page unless they need more than a page.
  void KeepTogether(int lines) {
    // At the top of a page another break would only leave an empty page, so an oversized block
    // starts there and is split by Block.
    if (line > firstLine && !Fits(lines)) NewPage();
  }

  // Pieces with the same index share a line. The check inside the loop takes effect only for a
  // block longer than a page, because KeepTogether has already made room for a shorter one.
  void Block(const TBlock& b) {
    KeepTogether(b.Lines());
    for (int i = 0; i < b.Lines(); ++i) {
      if (line > firstLine && !Fits(1)) NewPage();
      if (i < b.labels.size()) DrawAt(100, line, b.labels[i], b.labelStyle);
      // A piece that broke after a comma keeps the blank before the next value: not drawn,
      // so that every line of the column starts flush.
      if (i < b.values.size())
        DrawAt(valueColumn, line, i > 0 ? TrimmedStart(b.values[i]) : b.values[i], b.valueStyle);
      ++line;
    }
  }
  void Title(const QString& text) { Block({{text}, {}, TStyle::Title}); }
  // Only the value is wrapped; the label has to fit its column as it is.
  void Row(const QString& label, const QString& value) {
    Block({{label}, Wrap(value, TStyle::Regular, ValueWidth())});
  }
  TBlock NameBlock(const std::string& name, const QString& values) const {
    return {Wrap(Text(name), TStyle::Regular, LabelWidth()),
            Wrap(values, TStyle::Regular, ValueWidth())};
  }
  // The title, the italic header and the first row stay together.
  void Table(const QString& heading, const QString& header, const std::vector<TBlock>& rows) {
    const TBlock head{Wrap("Name", TStyle::Italic, LabelWidth()),
                      Wrap(header, TStyle::Italic, ValueWidth()), TStyle::Italic, TStyle::Italic};
    // Reserved in one step, because each Block call below keeps only its own lines together. A
    // header of three lines and a first row of two reserve 6.
    KeepTogether(1 + head.Lines() + (rows.empty() ? 0 : rows.front().Lines()));
    Title(heading);
    Block(head);
    for (const TBlock& row : rows) Block(row);
  }

  QPainter& painter;
  QPrinter& printer;
  const QString caption;
  // regular has to be declared first: members are initialised in declaration order, and the other
  // two are copies of it.
  QFont regular, italic, title;
  int lineHeight = 0;
  int pageWidth = 0;
  int pageHeight = 0;
  double valueColumn = 0;
  int line = 1;
};

// Aborts the job unless it was ended.
class TPrintJob {
 public:
  TPrintJob(QPainter& painter, QPrinter& printer) : painter(painter), printer(printer) {}
  ~TPrintJob() {
    if (painter.isActive()) Abort();
  }
  // A copy would bring a second destructor acting on the same painter and printer.
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;

  bool End() { return painter.end(); }
  // The printer is aborted while the painter is still active, since ending the painter first would
  // complete the job. The test allows a call after End has already closed the painter.
  void Abort() {
    printer.abort();
    if (painter.isActive()) painter.end();
  }

 private:
  QPainter& painter;
  QPrinter& printer;
};

}  // namespace

// Falls back from the default printer to the first available one. The result is null when there is
// none or the chosen one is not valid, so callers must test it.
std::unique_ptr<QPrinter> SystemPrinter() {
  QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) {
    const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
    if (installed.isEmpty()) return nullptr;
    info = installed.first();
  }
  auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  if (!printer->isValid()) return nullptr;
  return printer;
}

void SetPrinterSource(TPrinterSource source) { InstalledSource() = std::move(source); }

// An installed source decides alone: when it returns null, the system printer is not tried.
std::unique_ptr<QPrinter> CurrentPrinter() {
  return InstalledSource() ? InstalledSource()() : SystemPrinter();
}

void PrintDocument(const TZWData& document, int part, TChartWidget& chart, QPrinter& printer) {
  if (part != exportData && part != exportElectropherogram && part != exportAll)
    RaiseError("Internal error: incorrect EPMode parameter");
  const QString caption = QString::fromStdString(ApplicationTitle());
  printer.setDocName(caption);
  // Set before the painter begins, so that the first page is landscape and TPrintout reads the
  // landscape width and height.
  printer.setPageOrientation(QPageLayout::Landscape);
  QPainter painter;
  if (!painter.begin(&printer)) RaiseError("Printing error: the print job could not be started.");
  // Declared after the painter and so destroyed before it: when an exception leaves this function,
  // the guard can still abort through a live painter.
  TPrintJob job(painter, printer);
  TPrintout out(painter, printer, caption);
  if (part != exportElectropherogram) out.DataPage(document);
  if (part == exportData) {
    if (!job.End()) RaiseError("Printing error: the print job could not be finished.");
    return;
  }
  // Only the combined print needs a page break here; the electropherogram alone uses the page
  // opened by begin.
  if (part == exportAll && !printer.newPage())
    RaiseError("Printing error: a new page could not be started.");
  out.ElectropherogramTexts(document);

  const char* failure = nullptr;
  try {
    // The chart's screen image, stretched to the rectangle whatever its proportions.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    chart.Render(painter, out.ChartRect());
    // Ending the job belongs inside the try block, so that a failure to finish is reported like a
    // failure to draw.
    if (!job.End()) failure = "Electropherogram printing error. Sorry for the inconvenience.";
  } catch (const std::bad_alloc&) {
    failure = "Electropherogram printing: System is out of resources.";
  } catch (...) {
    failure = "Electropherogram printing error. Sorry for the inconvenience.";
  }
  if (failure) {
    ShowError(failure, "");
    job.Abort();
  }
  chart.QueueReplot();
}

// Takes the longest piece that fits, again and again. The separators stay at the end of their
// piece, so the pieces joined give the text back, and an empty text gives an empty list. Counting
// characters with a width of 6, "ab, cd, ef" becomes "ab, " and "cd, ef".
QStringList WrapToWidth(const QString& text, const std::function<double(const QString&)>& measure,
                        double width) {
  QStringList pieces;
  QString rest = text;
  while (!rest.isEmpty()) {
    QString piece = rest;
    while (!piece.isEmpty() && measure(piece) > width) {
      // Dropping the last character first is what lets the search move on: otherwise a separator
      // at the end of the piece would be found again and the loop would not finish.
      piece.chop(1);
      const qsizetype cut = std::max(piece.lastIndexOf(','), piece.lastIndexOf(' '));
      piece.truncate(cut + 1);  // all of it when there is neither
    }
    if (piece.isEmpty()) {
      // No comma or blank to break at: as many characters as fit, at least one (a surrogate
      // pair counts as one).
      qsizetype n = rest.at(0).isHighSurrogate() && rest.size() > 1 ? 2 : 1;
      while (n < rest.size()) {
        const qsizetype next = rest.at(n).isHighSurrogate() && n + 1 < rest.size() ? n + 2 : n + 1;
        if (measure(rest.left(next)) > width) break;
        n = next;
      }
      piece = rest.left(n);
    }
    pieces << piece;
    rest.remove(0, piece.size());
  }
  return pieces;
}
