#pragma once
// A small reader of section-and-key text files (INI files) as the older document versions
// were written: "[section]" lines open a section, "key=value" lines give values, lines that
// start with ';' are comments. Sections and keys are compared without regard to case (ASCII);
// blanks around section names, keys and values are ignored; the first occurrence of a key in
// a section wins, and a section that appears twice is read as one. Lines before the first
// section and lines without '=' are ignored. Lines end with LF, CR LF or CR.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class TIniFile {
 public:
  // At most maxEntries sections and keys are kept (a repeated key or section is not kept
  // again); a text with more raises std::length_error, so that a hostile file cannot make the
  // reader hold many times its size in memory.
  explicit TIniFile(std::string_view text, std::size_t maxEntries = SIZE_MAX);

  bool SectionExists(const std::string& section) const;
  std::size_t SectionCount() const { return sections.size(); }
  // The value as written (without the blanks around it); nothing when the key is absent.
  std::optional<std::string> ReadString(const std::string& section, const std::string& key) const;
  // The value converted with '.' as the decimal separator (finite numbers only) or as a
  // decimal int32; nothing when the key is absent or its value does not convert.
  std::optional<double> ReadFloat(const std::string& section, const std::string& key) const;
  std::optional<int> ReadInteger(const std::string& section, const std::string& key) const;

 private:
  // Keys of both maps are upper-cased.
  std::map<std::string, std::map<std::string, std::string>> sections;
};
