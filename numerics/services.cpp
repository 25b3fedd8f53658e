/*
 * Keeps the message service, shell, title and number format as shared state that the setters
 * replace and later calls read. The service pointer is never null: it starts at the default, and a
 * null argument restores that. Locales from the environment, or given by a caller to convert, end
 * in one rule that picks both separators.
 */
#include "numerics/services.h"

#include <iostream>
#include <locale>

namespace {

class TStderrMessages : public TMessageService {
 public:
  void ShowBox(TBoxKind, const std::string& caption, const std::string& text) override {
    std::cerr << caption << ": " << text << '\n';
  }
  bool Confirm(const std::string& caption, const std::string& text) override {
    std::cerr << caption << ": " << text << " [answered No]\n";
    return false;
  }
};

TStderrMessages defaultMessages;
TMessageService* messages = &defaultMessages;
TAppShell* shell = nullptr;
std::string title;

TNumberLocale& CurrentLocale() {
  // The environment is read at the first use, even if that use is SetNumberLocale, whose value
  // then replaces the one just built.
  static TNumberLocale locale = MachineNumberLocale();
  return locale;
}

}  // namespace

TMessageService& Messages() { return *messages; }
void SetMessageService(TMessageService* service) {
  messages = service ? service : &defaultMessages;
}
void SetAppShell(TAppShell* newShell) { shell = newShell; }

void SetApplicationTitle(const std::string& newTitle) {
  title = newTitle;
  if (shell) shell->SetTitle(title);
}
const std::string& ApplicationTitle() { return title; }

const TNumberLocale& NumberLocale() { return CurrentLocale(); }
void SetNumberLocale(const TNumberLocale& locale) { CurrentLocale() = locale; }

TNumberLocale MachineNumberLocale() {
  try {
    return NumberLocaleOf(std::locale(""));
  } catch (const std::exception&) {
    return NumberLocaleFor('.');  // the environment names a locale that is not installed
  }
}

TNumberLocale NumberLocaleOf(const std::locale& locale) {
  const char point = std::use_facet<std::numpunct<char>>(locale).decimal_point();
  // Bytes above 127 fail one bound or the other: as a signed char they are negative, as an
  // unsigned one too large.
  return NumberLocaleFor(point > ' ' && point < 127 ? point : '.');
}

TNumberLocale NumberLocaleFor(char decimalSeparator) {
  TNumberLocale result;
  result.decimalSeparator = decimalSeparator;
  result.listSeparator = decimalSeparator == ',' ? ';' : ',';
  return result;
}
