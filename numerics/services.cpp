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
  TNumberLocale result;
  try {
    const std::locale machine("");
    result.decimalSeparator = std::use_facet<std::numpunct<char>>(machine).decimal_point();
  } catch (const std::exception&) {
    result.decimalSeparator = '.';  // the environment names a locale that is not installed
  }
  // Spreadsheets split a line at the list separator, so it must differ from the decimal one.
  result.listSeparator = result.decimalSeparator == ',' ? ';' : ',';
  return result;
}
