/*
 * Holds the state object shared by the program and thin helpers that work through its services.
 * The three box functions go through Show to Messages(), number texts take their separator from
 * NumberLocale(), and a bad index ends in RaiseError.
 */
#include "numerics/global.h"

#include <cmath>

#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/services.h"

TZWGlobal ZWGlobal;

std::string ApplicationTitleFor(const std::string& path) {
  std::string name = path;
  const auto slash = name.find_last_of("/\\");
  // The folder goes first, so that a dot in a folder name is not taken for the extension:
  // "/a.b/run" gives "run", and "run.v2.dat" gives "run.v2".
  if (slash != std::string::npos) name = name.substr(slash + 1);
  const auto dot = name.find_last_of('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  // The version is written with '.' whatever the regional settings say.
  return name + " - Zonewright " + FormatFixed(5.4, 1, '.');
}

void TZWGlobal::SetFileName(const std::string& path) {
  // The title is set before the path is stored, so an exception here leaves FileName as it was.
  SetApplicationTitle(ApplicationTitleFor(path));
  FileName = path;
}

namespace {
int Show(TBoxKind kind, const char* caption, int shownResult, const std::string& message,
         const std::string& detail) {
  if (message.empty()) return 0;
  Messages().ShowBox(kind, caption, message + "\n" + detail);
  return shownResult;
}
}  // namespace

int ShowInformation(const std::string& message, const std::string& detail) {
  return Show(TBoxKind::Information, "Information", 2, message, detail);
}
int ShowWarning(const std::string& message, const std::string& detail) {
  return Show(TBoxKind::Warning, "Warning", 2, message, detail);
}
int ShowError(const std::string& message, const std::string& detail) {
  return Show(TBoxKind::Error, "Error", 1, message, detail);
}

int32_t CheckIndex(int32_t index, int32_t count) {
  if (index >= 0 && index < count) return index;
  // RaiseError must not return, as no index follows it.
  RaiseError("Internal error: ZWData: invalid index (" + std::to_string(index) + ")");
}

std::string FormatNumber(double x) {
  const char separator = NumberLocale().decimalSeparator;
  const double a = std::fabs(x);
  // The range is tested before rounding, so 9999.9996 still takes the fixed form and gives
  // "10000.000". NaN fails both comparisons and ends as "NAN" through FormatScientific.
  if (a >= 0.1 && a < 10000) return FormatFixed(x, 3, separator);
  if (x == 0) return FormatFixed(0, 3, separator);  // the zero section "0.000"
  return FormatScientific(x, 2, 2, separator);
}
