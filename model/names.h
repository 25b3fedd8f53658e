#pragma once
// How constituent names are compared: trimmed and upper-cased for uniqueness, the reserved
// name and the database namesake; case-insensitively for sorting by name. Both foldings go
// through one replaceable collation so that the GUI can make them follow the user's locale.

#include <string>

class TTextCollation {
 public:
  virtual ~TTextCollation() = default;
  // The text converted to upper case.
  virtual std::string UpperCase(const std::string& text) const = 0;
  // < 0, 0, > 0 as a goes before, with or after b without regard to case.
  virtual int CompareIgnoringCase(const std::string& a, const std::string& b) const = 0;
};

// Names are UTF-8. The default collation folds only 'a'..'z', leaves every other byte (so
// every non-ASCII character) unchanged and compares the folded bytes as unsigned values.
// Not owned: the installer keeps the object alive while installed; nullptr restores the default.
// An installed comparison must be a strict weak order, since sorting relies on it.
void SetTextCollation(const TTextCollation* collation);
const TTextCollation& TextCollation();

// The text without its leading and trailing blanks and control characters (bytes <= ' ').
std::string TrimText(const std::string& text);
// TextCollation().UpperCase(text).
std::string UpperCaseText(const std::string& text);
// The form in which names are compared for equality: trimmed, then upper-cased.
std::string NameKey(const std::string& name);
// TextCollation().CompareIgnoringCase(a, b).
int CompareNamesIgnoringCase(const std::string& a, const std::string& b);
