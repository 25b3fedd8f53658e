#pragma once
// The text export of a calculated document (TZWData::ExportToFile): the run parameters and
// settings, the BGE and analyte tables with their results, the system parameters and the
// simulated electropherogram, as delimited text that a spreadsheet opens.
//
// Every line ends in CR LF; the first line is the main window's caption. Cells are separated
// by the regional list separator; a cell holding the separator, a double quote or a line
// break is quoted as RFC 4180 says, every other cell is written as it is. Every number uses
// the regional decimal separator. Texts are written in UTF-8, as the program holds them.

#include <string>

#include "model/document.h"

// The part of the document written: the export/print-mode dialog's items in their order.
enum : int { exportData = 0, exportElectropherogram = 1, exportAll = 2 };

// The text that ExportToFile writes, with `caption` as its first line and the regional number
// format (NumberLocale()) read once. The part exportElectropherogram writes the points of the
// time window that the document's chart-scale record holds (chartScale.timeStart, timeEnd),
// with the trace interpolated linearly at the window's ends; exportAll writes every point.
// A part other than the three raises "Internal error: incorrect EPMode parameter"; an
// inconsistent document (a displayed signal naming no BGE constituent) raises the CheckIndex
// error.
std::string ExportText(const TZWData& document, int part, const std::string& caption);

// Writes ExportText(document, part, ApplicationTitle()) into the file, replacing it as a whole
// (files/file_access.h). Raises TZWError("Cannot create file\n" + the path and the system's
// reason) when the file cannot be written; then any existing file is unchanged and no
// partial file is left. Nothing is written when ExportText raises.
void ExportToFile(const TZWData& document, const std::string& fileName, int part);
