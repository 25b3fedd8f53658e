/*
 * Gives the core one process-wide access point to its settings, with a built-in object as
 * fallback.
 */
#include "engine/settings.h"

namespace {

TCalcSettings* installed = nullptr;

TDefaultCalcSettings& BuiltIn() {
  // Built on first use and then shared, so changes made to it persist.
  static TDefaultCalcSettings settings;
  return settings;
}

}  // namespace

std::string TReportLines::Text() const {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

TCalcSettings& CalcSettings() { return installed ? *installed : BuiltIn(); }

void SetCalcSettings(TCalcSettings* settings) { installed = settings; }
