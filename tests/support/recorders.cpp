#include "support/recorders.h"

void TRecordingMessages::ShowBox(TBoxKind kind, const std::string& caption,
                                 const std::string& text) {
  boxes.push_back({kind, caption, text});
}

bool TRecordingMessages::Confirm(const std::string& caption, const std::string& text) {
  boxes.push_back({TBoxKind::Plain, caption, text});
  return confirmAnswer;
}

namespace {
// Tests expect '.' unless they switch the locale themselves, whatever the machine uses.
const bool dotLocale = (SetNumberLocale(NumberLocaleFor('.')), true);
}  // namespace
