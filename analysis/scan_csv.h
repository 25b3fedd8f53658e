#pragma once
// The CSV export of a scan: one file per quantity item of the scan window's list (all but the
// two "All" items) in a new folder named after the chosen file without its extension. Lines
// "x,value" (XY, the display buffer) or "x,layer value,value" (XYZ, every layer of a 2D scan),
// each number in the general format with '.', every line ending in CR LF; no header.

#include <string>
#include <vector>

#include "analysis/parameter_scan.h"

enum class TScanCsvStatus {
  ok,
  noData,              // "No Data Calculated."
  no2D,                // "No 2D Data Calculated."
  nameTooShort,        // the chosen name leaves no folder name
  cannotCreateFolder,  // the folder does not exist and cannot be made
  cannotCreateFile,    // "Error: Can't create new file"
};

// The message of a status ("CSV Files Were Successfully Saved!" for ok); `detail` (the path and
// the system's reason) is added on its own line when not empty.
std::string ScanCsvMessage(TScanCsvStatus status, const std::string& detail);

// The folder of the files: the chosen path shortened by its last four characters (".csv").
// False when the file name (without its folder) has no more than four characters.
bool ScanCsvFolder(const std::string& chosenPath, std::string& folder);

// The text of one file: the points of quantity array k of the display buffer (XY) or of every
// layer (XYZ).
std::string ScanCsvXY(const TScanResults& results, int32_t array);
std::string ScanCsvXYZ(const TScanResults& results, int32_t array);

// Writes the files for the items 0 .. 2N+2 of `items` (the quantity list's texts). Each file
// replaces an existing one only when complete; on a failure the files already written stay
// and `detail` names the file and the reason. `lastPath` is the last file path tried.
// XYZ needs 2D results (`twoD`, the window's "Enable 2nd Variable").
TScanCsvStatus ExportScanCsv(const TScanResults& results, const std::vector<std::string>& items,
                             const std::string& chosenPath, bool xyz, bool twoD,
                             std::string& lastPath, std::string& detail);
