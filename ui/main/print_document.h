#pragma once
// The printout of a calculated document (TZWData::Print): a data page with the run parameters
// and settings, the BGE and analyte tables with their results and the system parameters, and
// an electropherogram page with the main window's chart. Landscape, on the printer given,
// without a print dialog; the job is titled with the main window's caption.
//
// Geometry in the printer's device units: h is the height of a text line in the printer's
// default font (only its style changes), line n is drawn at y = n h + 100 and labels at
// x = 100; the value column starts at V = the width of "00. system eigenmobility
// (1e-9*m2/s/V)" + 200. Value texts wrap inside the value column and constituent names inside
// the label column. A data page that is full continues on a further page, which again starts
// with the caption; blocks that fit on a page are not split.

#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QString;
class TChartWidget;
class TZWData;

// Where the Print command gets its printer. The system's is the default printer (the first
// installed one when none is marked default) at its own resolution, or null when no printer is
// installed; tests install a source that gives a PDF printer, or none.
using TPrinterSource = std::function<std::unique_ptr<QPrinter>()>;
std::unique_ptr<QPrinter> SystemPrinter();
void SetPrinterSource(TPrinterSource source);  // empty: SystemPrinter
std::unique_ptr<QPrinter> CurrentPrinter();

// Prints `part` of the document (exportData, exportElectropherogram or exportAll of
// files/text_export.h) on `printer`, titled and captioned with ApplicationTitle(); `chart` is
// drawn onto the electropherogram page through its painter output, stretched onto the
// rectangle below the texts, and repainted afterwards.
//
// A part other than the three raises "Internal error: incorrect EPMode parameter" before the
// job starts. A job that cannot be started or a page that cannot be begun raises a TZWError
// (the exception display shows it) and aborts the job. A failure while the chart is drawn or
// the job ended shows "Electropherogram printing error. Sorry for the inconvenience." (out of
// memory: "Electropherogram printing: System is out of resources.") in an error box and aborts
// the job.
void PrintDocument(const TZWData& document, int part, TChartWidget& chart, QPrinter& printer);

// Splits `text` into the pieces drawn on consecutive lines of a column `width` wide (widths as
// `measure` gives them): each piece the longest start of the rest that fits and ends after a
// comma or a blank. A start without either that is too wide is broken inside the word, as late
// as fits; a single character wider than the column is a piece of its own, so the rest always
// gets shorter.
QStringList WrapToWidth(const QString& text, const std::function<double(const QString&)>& measure,
                        double width);
