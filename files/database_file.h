#pragma once
// The constituent database file "Zonewright.dbc" in the folder of the executable: the magic,
// the format version 1.0, the number of records and the records (name, nNeg, nPos, the
// mobilities and pKa values in the charge-index order), little-endian without padding.

#include <string>
#include <string_view>

#include "model/constituent_lists.h"

// The path of the database file: the executable's folder and "Zonewright.dbc", unless a path
// was set. Tests and tools set their own; an empty path restores the default.
std::string DatabasePath();
void SetDatabasePath(const std::string& path);

// Writes the database into its file, replacing it (TDBC::Save). Raises TZWError("Cannot
// create database file\n" + the path and the system's reason) when the file cannot be
// written, and the same text followed by a line naming the field for anything LoadDatabase
// would refuse (a name the file cannot hold, a number that is not finite, a charge count
// outside 0..4, a file too large); an existing file is then unchanged.
void SaveDatabase(const TDBC& database);
void SaveDatabase(const TDBC& database, const std::string& path);

// Empties the database and fills it from its file (TDBC::Load). Problems are shown in error
// boxes ("Cannot find database file", "Invalid database file", a newer or an older version)
// and leave the database empty; nothing raises. True when the file was read.
bool LoadDatabase(TDBC& database);
bool LoadDatabase(TDBC& database, const std::string& path);

// The bytes SaveDatabase writes, and what LoadDatabase does with a file's bytes.
std::string DatabaseBytes(const TDBC& database);
bool LoadDatabaseBytes(TDBC& database, std::string_view bytes);

inline constexpr double databaseVersion = 1.0;
inline constexpr const char* databaseFileName = "Zonewright.dbc";
