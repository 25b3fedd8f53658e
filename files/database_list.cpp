/*
 * Fills a list view from the database, one row per constituent. ShowInList overwrites the rows
 * that exist, appends those that are missing and then trims the surplus from the end.
 */
#include "files/database_list.h"

#include "numerics/global.h"

namespace {
// The position in this array fixes the columns: charge 1 is at k = 4, so its mobility goes to
// subItems[4] and its pKa to subItems[12].
constexpr int charges[8] = {-4, -3, -2, -1, 1, 2, 3, 4};
}

const std::array<std::string, 17>& DatabaseListColumns() {
  static const std::array<std::string, 17> columns = {
      "Name",    "u(-4)",   "u(-3)",   "u(-2)",   "u(-1)",   "u(+1)",
      "u(+2)",   "u(+3)",   "u(+4)",   "pKa(-4)", "pKa(-3)", "pKa(-2)",
      "pKa(-1)", "pKa(+1)", "pKa(+2)", "pKa(+3)", "pKa(+4)"};
  return columns;
}

TDatabaseListRow DatabaseListRow(const TConstituent& constituent) {
  TDatabaseListRow row;
  row.caption = constituent.name;
  for (int k = 0; k < 8; ++k) {
    const int z = charges[k];
    if (!constituent.HasCharge(z)) continue;
    row.subItems[static_cast<std::size_t>(k)] = FormatNumber(constituent.UOf(z));
    row.subItems[static_cast<std::size_t>(k + 8)] = FormatNumber(constituent.PKaOf(z));
  }
  return row;
}

void ShowInList(const TDBC& database, TDatabaseListItems& list) {
  list.Reserve(database.Count());
  for (int32_t i = 0; i < database.Count(); ++i) {
    // One Append is enough, since the earlier passes already ensured i rows.
    if (list.Count() < i + 1) list.Append();
    list.Set(i, DatabaseListRow(database[i]));
  }
  while (list.Count() > database.Count()) list.DeleteLast();
}
