#pragma once
// The data side of the database dialog's list (TDBC::ShowInList): one row per constituent with
// its name and, for each charge -4..-1, +1..+4, its mobility and its pKa in FormatNumber's
// format, or an empty cell where the constituent lacks that charge.

#include <array>
#include <string>
#include <vector>

#include "model/constituent_lists.h"

// "Name", "u(-4)" .. "u(+4)", "pKa(-4)" .. "pKa(+4)".
const std::array<std::string, 17>& DatabaseListColumns();

struct TDatabaseListRow {
  std::string caption;                  // the name
  std::array<std::string, 16> subItems; // 0..7 the mobilities, 8..15 the pKa values
};

TDatabaseListRow DatabaseListRow(const TConstituent& constituent);

// The list view as ShowInList fills it: rows are reused, appended or deleted from the end.
class TDatabaseListItems {
 public:
  virtual ~TDatabaseListItems() = default;
  virtual int Count() const = 0;
  virtual void Reserve(int count) = 0;  // how many items to expect
  virtual void Append() = 0;            // an item with 16 empty sub-items
  virtual void Set(int index, const TDatabaseListRow& row) = 0;
  virtual void DeleteLast() = 0;
};

// Makes the list show the database: row i for record i, nothing after the last record.
void ShowInList(const TDBC& database, TDatabaseListItems& list);
