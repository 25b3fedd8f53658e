#pragma once
// The application state shared by every window, the three message boxes, the index guard of
// every list access, and the number format of lists, exports and printouts.

#include <cstdint>
#include <string>

class TZWGlobal {
 public:
  // The name of a document that has never been saved.
  static constexpr const char* untitledName = "Untitled";

  std::string FileName = untitledName;  // written only through SetFileName
  bool Modified = false;
  bool ResultsValid = false;
  bool ManualCalculation = true;  // true: MANUAL mode, false: AUTOMATIC mode

  // Stores the path and retitles the application with ApplicationTitleFor(path).
  void SetFileName(const std::string& path);
  bool Untitled() const { return FileName == untitledName; }
};

extern TZWGlobal ZWGlobal;

// "<file name without folder and extension> - Zonewright 5.4", the version always with '.'.
std::string ApplicationTitleFor(const std::string& path);

// Modal boxes captioned "Information", "Warning" and "Error" showing message + "\n" + detail.
// An empty message shows nothing and gives 0; a shown box gives 2, 2 and 1.
int ShowInformation(const std::string& message, const std::string& detail);
int ShowWarning(const std::string& message, const std::string& detail);
int ShowError(const std::string& message, const std::string& detail);

// index when 0 <= index < count; otherwise raises
// "Internal error: ZWData: invalid index (" + index + ")".
// CheckIndex(n, 2147483647) only checks that a count is not negative.
int32_t CheckIndex(int32_t index, int32_t count);

// "0.000" for 0.1 <= |x| < 10000, else "0.00e+00;;0.000" (also for NaN), with the regional
// decimal separator.
std::string FormatNumber(double x);
