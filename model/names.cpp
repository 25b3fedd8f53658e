/*
 * Compares and normalises names through one process-wide collation pointer. Upper-casing and
 * comparison ask TextCollation() on every call, so a newly installed collation takes effect at
 * once, with the ASCII one as fallback. A NameKey kept from before a switch may therefore no
 * longer match one made after it.
 */
#include "model/names.h"

namespace {

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

class TAsciiCollation : public TTextCollation {
 public:
  std::string UpperCase(const std::string& text) const override {
    std::string result = text;
    for (char& c : result) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    return result;
  }
  int CompareIgnoringCase(const std::string& a, const std::string& b) const override {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
      const int ca = FoldAscii(static_cast<unsigned char>(a[i]));
      const int cb = FoldAscii(static_cast<unsigned char>(b[i]));
      if (ca != cb) return ca - cb;
    }
    // The shared prefix folds equal, so the shorter text goes first: "ab" against "ABC" gives -1.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
  }
};

const TAsciiCollation asciiCollation;
const TTextCollation* installedCollation = nullptr;

// Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would be
// trimmed as blanks.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

void SetTextCollation(const TTextCollation* collation) { installedCollation = collation; }

const TTextCollation& TextCollation() {
  return installedCollation ? *installedCollation : asciiCollation;
}

std::string TrimText(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && IsTrimmed(text[first])) ++first;
  while (last > first && IsTrimmed(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string UpperCaseText(const std::string& text) { return TextCollation().UpperCase(text); }

std::string NameKey(const std::string& name) { return UpperCaseText(TrimText(name)); }

int CompareNamesIgnoringCase(const std::string& a, const std::string& b) {
  return TextCollation().CompareIgnoringCase(a, b);
}
