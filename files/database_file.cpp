/*
 * Turns a constituent database into bytes and back, and moves those bytes to and from disk. Saving
 * builds the complete byte string first and only then replaces the file, so a record that cannot
 * be stored raises before the disk is touched. Loading empties the caller's database, checks the
 * magic and the version, and parses into a local database that is moved over once the last record
 * has been read.
 */
#include "files/database_file.h"

#include <new>

#include "files/byte_stream.h"
#include "files/document_records.h"
#include "files/file_access.h"
#include "numerics/errors.h"
#include "numerics/global.h"

namespace {

const char* const cannotCreate = "Cannot create database file";

std::string& PathOverride() {
  static std::string path;
  return path;
}

bool Refuse(TDBC& database, const std::string& message) {
  database.Resize(0);
  ShowError(message, "");
  return false;
}

}  // namespace

std::string DatabasePath() {
  if (!PathOverride().empty()) return PathOverride();
  return ExecutableFolder() + "/" + databaseFileName;
}

void SetDatabasePath(const std::string& path) { PathOverride() = path; }

std::string DatabaseBytes(const TDBC& database) {
  TByteWriter w;
  w.Raw(productMagic);
  w.Byte(0);
  w.Double(databaseVersion);
  w.Int32(database.Count());
  for (const TConstituent& c : database.items) WriteConstituentRecord(w, c, cannotCreate);
  CheckFileSize(w, "The database", cannotCreate);
  return w.Bytes();
}

void SaveDatabase(const TDBC& database, const std::string& path) {
  const std::string bytes = DatabaseBytes(database);
  ReplaceFileOrRaise(path, bytes, cannotCreate);
}

void SaveDatabase(const TDBC& database) { SaveDatabase(database, DatabasePath()); }

bool LoadDatabaseBytes(TDBC& database, std::string_view bytes) {
  database.Resize(0);
  TByteReader reader(bytes);
  // One byte more than the magic is taken, for the zero byte that DatabaseBytes writes after it.
  if (!IsProductMagic(reader.Magic(productMagic.size() + 1)))
    return Refuse(database, "Invalid database file");
  double version;
  if (!reader.Double(version)) return Refuse(database, "Invalid database file");
  if (version > databaseVersion)
    return Refuse(database,
                  "Database file is a newer version file.\n"
                  "To open the database, get the corresponding newer version of Zonewright.");
  // Negated equality instead of a less-than test: a NaN version makes both comparisons false and
  // is refused here too.
  if (!(version == databaseVersion))
    return Refuse(database,
                  "Database file was created in an older version of Zonewright.\n"
                  "Older version database files cannot be read.");
  TDBC read;
  int32_t count;
  // The bytes left bound the count before Resize allocates: with 90 bytes left and 9 per record,
  // 10 passes and 11 is refused.
  bool ok = ReadRecordCount(reader, minDatabaseRecordBytes, count);
  try {
    if (ok) read.Resize(count);
    // ok is tested before count, which may hold no value when ReadRecordCount failed.
    for (int32_t i = 0; ok && i < count; ++i) ok = ReadConstituentRecord(reader, read[i]);
  } catch (const TZWError&) {
    ok = false;
  } catch (const std::bad_alloc&) {
    ok = false;  // more records than memory holds: the file is no database all the same
  }
  if (!ok) return Refuse(database, "Invalid database file");
  database = std::move(read);
  return true;
}

bool LoadDatabase(TDBC& database, const std::string& path) {
  database.Resize(0);
  std::string bytes, failure;
  // A database has the same records as a document, so the same size bounds it.
  switch (ReadFileBytes(path, bytes, maxDocumentFileBytes, failure)) {
    case TReadOutcome::failed:
      return Refuse(database, "Cannot find database file");
    case TReadOutcome::tooLarge:
      return Refuse(database, "Invalid database file");
    case TReadOutcome::read:
      break;
  }
  return LoadDatabaseBytes(database, bytes);
}

bool LoadDatabase(TDBC& database) { return LoadDatabase(database, DatabasePath()); }
