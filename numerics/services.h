#pragma once
// What the core needs from the program around it: message boxes, the window title and the
// regional number format. The GUI installs implementations; tests install recorders.
// Nothing here owns what it is given: the installer keeps the object alive while installed.

#include <locale>
#include <string>

enum class TBoxKind { Information, Warning, Error, Plain };

class TMessageService {
 public:
  virtual ~TMessageService() = default;
  // A modal box with one OK button; returns when the user has closed it.
  virtual void ShowBox(TBoxKind kind, const std::string& caption, const std::string& text) = 0;
  // A modal Yes/No question; true exactly when Yes was chosen.
  virtual bool Confirm(const std::string& caption, const std::string& text) = 0;
};

class TAppShell {
 public:
  virtual ~TAppShell() = default;
  // Sets the application title and the main window's caption.
  virtual void SetTitle(const std::string& title) = 0;
};

struct TNumberLocale {
  char decimalSeparator = '.';
  char listSeparator = ',';
};

// The installed services; with none installed, messages go to standard error (questions
// are answered No) and titles are only remembered.
TMessageService& Messages();
void SetMessageService(TMessageService* service);  // nullptr: back to the default
void SetAppShell(TAppShell* shell);                // nullptr: none

// Remembers the title and hands it to the installed shell. The text export and the printout
// use the remembered title as the main window's caption.
void SetApplicationTitle(const std::string& title);
const std::string& ApplicationTitle();

// The regional number format that number texts use; at start, the machine's locale.
const TNumberLocale& NumberLocale();
void SetNumberLocale(const TNumberLocale& locale);
// The format of the environment's C++ locale, NumberLocaleOf(std::locale("")).
TNumberLocale MachineNumberLocale();
// The decimal separator of a C++ locale with its list separator; '.' for a locale whose
// decimal point is no ASCII character.
TNumberLocale NumberLocaleOf(const std::locale& locale);
// The format for a decimal separator: the list separator is ';' where the decimal separator
// is ',' and ',' elsewhere, since spreadsheets split a line at it and the two must differ.
// Every source of the regional format (the machine's, the GUI's) goes through this rule.
TNumberLocale NumberLocaleFor(char decimalSeparator);
