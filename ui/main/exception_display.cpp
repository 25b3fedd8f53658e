/*
 * Turns exceptions into error boxes: RunGuarded catches, ShowException extracts what(), and
 * ShowExceptionMessage shows the text through Messages(), with a fixed caption when the
 * application title is empty.
 */
#include "ui/main/exception_display.h"

#include "numerics/services.h"

void ShowExceptionMessage(const std::string& message) {
  const std::string& title = ApplicationTitle();
  Messages().ShowBox(TBoxKind::Error, title.empty() ? "Zonewright" : title, message);
}

void ShowException(const std::exception& error) { ShowExceptionMessage(error.what()); }

bool RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::exception& error) {
    ShowException(error);
  } catch (...) {
    ShowExceptionMessage("");
  }
  return false;
}
