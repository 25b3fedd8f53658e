/*
 * Parses the tab-separated constituent table into rows, stopping with an error at the first
 * malformed line. The text is cut into lines, lines into cells and cells into words, all as views
 * into the caller's text; strings and numbers are copied out when a row is filled. The charge cell
 * is checked first, because its count decides how many mobilities and pKa values must follow.
 */
#include "files/constituent_table.h"

#include "numerics/errors.h"
#include "numerics/format.h"

namespace {

// Keeps empty parts: n separators give n + 1 parts, and an empty text gives one empty part. An
// empty cell therefore still counts towards the five.
std::vector<std::string_view> Split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = s.find(separator, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// Dropping the empty parts lets several blanks in a row separate two words.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (std::string_view w : Split(s, ' '))
    if (!w.empty()) words.push_back(w);
  return words;
}

std::vector<double> Numbers(std::string_view s, const char* what, const std::string& where) {
  std::vector<double> values;
  for (std::string_view w : Words(s)) {
    double v;
    if (!TextToFloat(w, '.', v)) RaiseError(where + "bad " + what + " '" + std::string(w) + "'");
    values.push_back(v);
  }
  return values;
}

}  // namespace

std::vector<TConstituentTableRow> ReadConstituentTable(std::string_view text,
                                                       const std::string& sourceName) {
  std::vector<TConstituentTableRow> rows;
  bool header = false;
  int lineNumber = 0;
  for (std::string_view line : Split(text, '\n')) {
    // Counted before comments are skipped, so that messages and rows carry the true line of the
    // text.
    ++lineNumber;
    // Accepts CRLF line ends; a line holding only the '\r' then counts as empty.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = sourceName + ":" + std::to_string(lineNumber) + ": ";
    const std::vector<std::string_view> cells = Split(line, '\t');
    if (!header) {
      if (cells != std::vector<std::string_view>{"name", "charges", "u", "pKa", "source"})
        RaiseError(where + "the header must be: name, charges, u, pKa, source (tab-separated)");
      header = true;
      continue;
    }
    if (cells.size() != 5) RaiseError(where + "five tab-separated cells expected");

    TConstituentTableRow row;
    row.line = lineNumber;
    row.source = std::string(cells[4]);
    if (row.source.empty()) RaiseError(where + "the source is missing");
    TConstituent& c = row.constituent;
    c.SetName(std::string(cells[0]));
    if (c.name.empty()) RaiseError(where + "the name is missing");

    std::vector<int> charges;
    for (std::string_view w : Words(cells[1])) {
      int z;
      if (!TextToInt(w, z) || z == 0 || z < -4 || z > 4)
        RaiseError(where + "bad charge '" + std::string(w) + "'");
      charges.push_back(z);
    }
    int nNeg = 0, nPos = 0;
    for (int z : charges) (z < 0 ? nNeg : nPos)++;
    // The charge states must be -nNeg .. -1, +1 .. +nPos in this order.
    for (std::size_t p = 0; p < charges.size(); ++p) {
      // For "-2 -1 +1" nNeg is 2, and positions 0, 1 and 2 expect -2, -1 and 0 + 1 = 1, the step
      // over the neutral form. "-3 -1" also has nNeg 2, expects -2 first and raises.
      const int expected = static_cast<int>(p) < nNeg ? static_cast<int>(p) - nNeg
                                                      : static_cast<int>(p) - nNeg + 1;
      if (charges[p] != expected)
        RaiseError(where + "the charges must run from -" + std::to_string(nNeg) + " to +" +
                   std::to_string(nPos) + " without gaps, in increasing order");
    }
    if (charges.empty()) RaiseError(where + "no charge state");
    c.SetNNeg(nNeg);
    c.SetNPos(nPos);

    const std::vector<double> u = Numbers(cells[2], "mobility", where);
    const std::vector<double> pKa = Numbers(cells[3], "pKa", where);
    if (u.size() != charges.size() || pKa.size() != charges.size())
      RaiseError(where + "one mobility and one pKa per charge state expected");
    c.u = u;
    c.pKa = pKa;
    rows.push_back(std::move(row));
  }
  // A text without any content line ends here, while a header with no rows below it returns an
  // empty list.
  if (!header) RaiseError(sourceName + ": the header line is missing");
  return rows;
}
