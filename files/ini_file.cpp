/*
 * Parses the whole text once, in the constructor, into a map of sections that each hold a map of
 * keys. The read methods are then plain lookups that fold their arguments as the parser folded the
 * names. ReadFloat and ReadInteger convert what ReadString finds, so an absent key and an unusable
 * value look alike to the caller.
 */
#include "files/ini_file.h"

#include <stdexcept>

#include "numerics/format.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Folded(std::string_view s) {
  std::string out(s);
  // Changes just a to z, so the bytes of multi-byte characters stay as they are whatever the
  // locale.
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

TIniFile::TIniFile(std::string_view text, std::size_t maxEntries) {
  // Stays valid while sections are added, because a std::map does not move its elements on
  // insertion.
  std::map<std::string, std::string>* current = nullptr;
  std::size_t entries = 0;
  const auto count = [&](bool added) {
    if (added && ++entries > maxEntries) throw std::length_error("too many INI entries");
  };
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = TrimBlanks(text.substr(start, end - start));
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
      ++start;

    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // A repeated section finds the existing entry: it is not counted again, and its further keys
      // join the earlier ones.
      const auto [section, added] =
          sections.try_emplace(Folded(TrimBlanks(line.substr(1, line.size() - 2))));
      count(added);
      current = &section->second;
      continue;
    }
    // The first '=' divides the line, so "name=a=b" gives the value "a=b".
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    // emplace keeps an existing entry: the first occurrence wins.
    count(current
              ->emplace(Folded(TrimBlanks(line.substr(0, equals))),
                        std::string(TrimBlanks(line.substr(equals + 1))))
              .second);
  }
}

bool TIniFile::SectionExists(const std::string& section) const {
  return sections.count(Folded(section)) != 0;
}

std::optional<std::string> TIniFile::ReadString(const std::string& section,
                                                const std::string& key) const {
  const auto s = sections.find(Folded(section));
  if (s == sections.end()) return std::nullopt;
  const auto k = s->second.find(Folded(key));
  if (k == s->second.end()) return std::nullopt;
  return k->second;
}

std::optional<double> TIniFile::ReadFloat(const std::string& section, const std::string& key) const {
  const auto text = ReadString(section, key);
  double value;
  if (!text || !TextToFloat(*text, '.', value)) return std::nullopt;
  return value;
}

std::optional<int> TIniFile::ReadInteger(const std::string& section, const std::string& key) const {
  const auto text = ReadString(section, key);
  int value;
  if (!text || !TextToInt(*text, value)) return std::nullopt;
  return value;
}
