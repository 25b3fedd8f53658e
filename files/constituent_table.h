#pragma once
// The readable source of the shipped constituent database: a tab-separated text with the
// header line "name, charges, u, pKa, source" (tab-separated), then one constituent a line.
// Lines that are empty or start with '#' are comments. The charges are the charge states in
// increasing order without the neutral form (for example "-3 -2 -1" or "-1 +1"); the
// mobilities (1e-9 m2/(V s), magnitudes) and the pKa values follow in the same order,
// separated by blanks, with '.' as the decimal separator.

#include <string>
#include <string_view>
#include <vector>

#include "model/constituent.h"

struct TConstituentTableRow {
  TConstituent constituent;
  std::string source;  // the published table the values come from
  int line = 0;        // 1-based line of the text
};

// Raises TZWError(sourceName + ":" + line + ": " + problem) for the first malformed line.
std::vector<TConstituentTableRow> ReadConstituentTable(std::string_view text,
                                                       const std::string& sourceName);
