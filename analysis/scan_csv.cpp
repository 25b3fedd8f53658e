/*
 * Turns the arrays of a finished scan into CSV text and writes one file per quantity.
 * ExportScanCsv first checks the data and the folder name, so a refusal for either touches nothing
 * on disk; then it makes the folder and builds each text in memory before writing it. ScanCsvXY
 * and ScanCsvXYZ index the arrays unchecked and rely on the Has1D and Has2D tests made before
 * them.
 */
#include "analysis/scan_csv.h"

#include <filesystem>
#include <system_error>

#include "files/file_access.h"
#include "numerics/format.h"

namespace {

std::string Number(double x) { return FloatToStr(x, '.'); }

}  // namespace

std::string ScanCsvMessage(TScanCsvStatus status, const std::string& detail) {
  std::string text;
  switch (status) {
    case TScanCsvStatus::ok: text = "CSV Files Were Successfully Saved!"; break;
    case TScanCsvStatus::noData: text = "No Data Calculated."; break;
    case TScanCsvStatus::no2D: text = "No 2D Data Calculated."; break;
    case TScanCsvStatus::nameTooShort:
      text = "The file name is too short to name a folder (name.csv)."; break;
    case TScanCsvStatus::cannotCreateFolder: text = "Error: Can't create folder"; break;
    case TScanCsvStatus::cannotCreateFile: text = "Error: Can't create new file"; break;
  }
  return detail.empty() ? text : text + "\n" + detail;
}

bool ScanCsvFolder(const std::string& chosenPath, std::string& folder) {
  // "a/run.csv" gives "a/run"; "a/.csv" is refused because the cut would leave no name.
  if (FileNameOf(chosenPath).size() <= 4) return false;
  folder = chosenPath.substr(0, chosenPath.size() - 4);
  return true;
}

std::string ScanCsvXY(const TScanResults& r, int32_t k) {
  std::string text;
  const TScanArrays& a = r.results1D;
  // Array 4 is the scanned concentration, so it supplies the first column whatever k is.
  for (int64_t i = 1; i <= r.Points(); ++i)
    text += Number(a[4][i]) + "," + Number(a[k][i]) + "\r\n";
  return text;
}

std::string ScanCsvXYZ(const TScanResults& r, int32_t k) {
  std::string text;
  for (int64_t l = 1; l <= r.Layers(); ++l) {
    const TScanArrays& a = r.results2D[l];
    const std::string z = "," + Number(r.layerValues[l]) + ",";
    for (int64_t i = 1; i <= r.Points(); ++i) text += Number(a[4][i]) + z + Number(a[k][i]) + "\r\n";
  }
  return text;
}

TScanCsvStatus ExportScanCsv(const TScanResults& r, const std::vector<std::string>& items,
                             const std::string& chosenPath, bool xyz, bool twoD,
                             std::string& lastPath, std::string& detail) {
  detail.clear();
  if (!r.dataReady || !r.Has1D()) return TScanCsvStatus::noData;
  if (xyz && (!twoD || !r.Has2D())) return TScanCsvStatus::no2D;
  std::string folder;
  if (!ScanCsvFolder(chosenPath, folder)) {
    detail = chosenPath;
    return TScanCsvStatus::nameTooShort;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    // Makes one level only, so the parent must exist. Below, error is tested before is_directory
    // runs again, which keeps the system's reason for the detail.
    std::filesystem::create_directory(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
      detail = folder + (error ? ": " + error.message() : "");
      return TScanCsvStatus::cannotCreateFolder;
    }
  }
  const int32_t N = r.count;
  // With N = 3, q runs from 0 to 8 and the "All" items 9 and 10 are left out.
  for (int32_t q = 0; q <= 2 * N + 2 && q < static_cast<int32_t>(items.size()); ++q) {
    lastPath = folder + "/" + items[static_cast<std::size_t>(q)] + ".csv";
    const int32_t k = ScanItemArray(q, N);
    const std::string text = xyz ? ScanCsvXYZ(r, k) : ScanCsvXY(r, k);
    if (!WriteFileReplacing(lastPath, text, detail)) return TScanCsvStatus::cannotCreateFile;
  }
  return TScanCsvStatus::ok;
}
