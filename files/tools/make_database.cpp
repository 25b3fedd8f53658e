// Writes the shipped constituent database: reads the readable table (data/constituents.tsv),
// checks every record and the uniqueness of the names, writes Zonewright.dbc with the
// program's own writer and reads it back.
//
//   zw_make_database TABLE DBC

#include <cstdio>
#include <exception>
#include <string>

#include "files/constituent_table.h"
#include "files/database_file.h"
#include "files/file_access.h"
#include "model/constituent_lists.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s TABLE DBC\n", argv[0]);
    return 2;
  }
  const std::string table = argv[1], output = argv[2];
  try {
    std::string text;
    if (!ReadFileBytes(table, text)) {
      std::fprintf(stderr, "%s: cannot read\n", table.c_str());
      return 1;
    }
    TDBC database;
    for (const TConstituentTableRow& row : ReadConstituentTable(text, table))
      database.items.push_back(row.constituent);
    const std::string problems = database.Validate(false, false);
    if (!problems.empty()) {
      std::fprintf(stderr, "%s: invalid constituents:%s\n", table.c_str(), problems.c_str());
      return 1;
    }
    SaveDatabase(database, output);
    TDBC check;
    if (!LoadDatabase(check, output) || check.Count() != database.Count()) {
      std::fprintf(stderr, "%s: the written database does not read back\n", output.c_str());
      return 1;
    }
    std::printf("%s: %d constituents\n", output.c_str(), database.Count());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
