/*
 * Checks that constituent databases survive the trip to disk and back, that damaged files are
 * refused, and that a database is shown correctly as list rows. One sample exists twice, as a TDBC
 * and as bytes written out field by field, so writer and reader are each held against a layout
 * that neither produced. Load failures are expected as a false result, an emptied database and a
 * recorded message box, while save failures are expected as a TZWError with the old file intact.
 * The fixture gives each test its own message recorder and scratch folder, and the list tests
 * replace the dialog with an in-memory list.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <limits>

#include "files/database_file.h"
#include "files/database_list.h"
#include "files/file_access.h"
#include "files/file_test_support.h"
#include "numerics/errors.h"
#include "support/recorders.h"

namespace {

// Values run from the most negative charge upwards, so 71.5, 59.1 and 37.3 belong to charges -3,
// -2 and -1. The nextafter value is the double just below 37.4: a round trip that lost even the
// last bit would show.
TDBC SampleDatabase() {
  TDBC db(3);
  SetForms(db[0], "Acetic acid", 1, 0, {42.4}, {4.756});
  SetForms(db[1], "Phosphoric acid", 3, 0, {71.5, 59.1, 37.3}, {12.32, 7.21, 2.16});
  SetForms(db[2], "Glycin\xC3\xA9", 1, 1, {std::nextafter(37.4, 0.0), 38}, {9.78, 2.35});
  return db;
}

// Must be kept in step with SampleDatabase by hand. A record is its name, the two state counts,
// all mobilities and then all pKa values. Labels mark the fields that tests later find with
// Offset. The accented letter is the single byte E9 here but two UTF-8 bytes in memory.
TLayout SampleDatabaseLayout() {
  TLayout l;
  l.Text("ZONEWRIGHT").Double(1.0, "version").Int32(3, "count");
  l.Text("Acetic acid").Int32(1, "r0.nNeg").Int32(0).Double(42.4).Double(4.756);
  l.Text("Phosphoric acid").Int32(3).Int32(0, "r1.nPos");
  for (double v : {71.5, 59.1, 37.3, 12.32, 7.21, 2.16}) l.Double(v);
  l.Text("Glycin\xE9").Int32(1).Int32(1).Double(std::nextafter(37.4, 0.0)).Double(38);
  l.Double(9.78).Double(2.35);
  return l;
}

// ASSERT_EQ leaves only this helper, which is enough to keep the loop from indexing past the end
// of a shorter database; the calling test carries on.
void ExpectSameDatabase(const TDBC& a, const TDBC& b) {
  ASSERT_EQ(a.Count(), b.Count());
  for (int32_t i = 0; i < a.Count(); ++i) ExpectSameConstituent(a[i], b[i]);
}

class DatabaseFileTest : public ::testing::Test {
 protected:
  TRecordingMessages messages;
  TScratchFolder folder;

  // Loads bytes into a database that holds the sample, so that leftovers would show.
  bool Load(const std::string& bytes, TDBC& db) {
    // Clearing the boxes as well makes the count of one in ExpectRefused refer to this load alone,
    // even when a test refuses many inputs in a row.
    db = SampleDatabase();
    messages.boxes.clear();
    return LoadDatabaseBytes(db, bytes);
  }
  // A refusal means exactly one error box, whose text ends in a newline that callers leave out of
  // the box argument, and no records left of the three loaded beforehand.
  void ExpectRefused(const std::string& bytes, const std::string& box, const std::string& what) {
    TDBC db;
    EXPECT_FALSE(Load(bytes, db)) << what;
    EXPECT_EQ(db.Count(), 0) << what;
    ASSERT_EQ(messages.boxes.size(), 1u) << what;
    EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(messages.boxes[0].text, box + "\n") << what;
  }
};

// The 23 bytes are ten letters and their NUL (11), the version double (8) and the record count
// (4).
TEST_F(DatabaseFileTest, EmptyDatabaseIs23BytesAndLoadsBackSilently) {
  const std::string bytes = DatabaseBytes(TDBC());
  EXPECT_EQ(bytes, TLayout().Text("ZONEWRIGHT").Double(1.0).Int32(0).bytes);
  EXPECT_EQ(bytes.size(), 23u);
  TDBC db;
  EXPECT_TRUE(Load(bytes, db));
  EXPECT_EQ(db.Count(), 0);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DatabaseFileTest, RecordsFollowTheLayoutAndRoundTripExactly) {
  EXPECT_EQ(DatabaseBytes(SampleDatabase()), SampleDatabaseLayout().bytes);
  const std::string path = folder.File("Zonewright.dbc");
  SaveDatabase(SampleDatabase(), path);
  TDBC db;
  ASSERT_TRUE(LoadDatabase(db, path));
  ExpectSameDatabase(db, SampleDatabase());
  // Checked on its own because the name is stored as one byte per character and has to come back
  // as UTF-8.
  EXPECT_EQ(db[2].name, "Glycin\xC3\xA9");
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DatabaseFileTest, EveryRefusalHasItsBoxAndLeavesTheDatabaseEmpty) {
  const std::string good = SampleDatabaseLayout().bytes;
  const auto withVersion = [&](double v) {
    std::string b = good;
    // Offset 11 is where the version starts, straight after the ten letters of the magic and the
    // NUL.
    PatchDouble(b, 11, v);
    return b;
  };
  const std::string newer =
      "Database file is a newer version file.\nTo open the database, get the corresponding newer "
      "version of Zonewright.";
  const std::string older =
      "Database file was created in an older version of Zonewright.\nOlder version database "
      "files cannot be read.";
  ExpectRefused(withVersion(1.5), newer, "newer");
  ExpectRefused(withVersion(0.9), older, "older");
  ExpectRefused(withVersion(std::numeric_limits<double>::quiet_NaN()), older, "NaN version");
  // The replacement is nine letters long and the tail resumes at the tenth, so the length and
  // every later offset stay the same and only the magic is wrong.
  ExpectRefused("ZONEWRITE" + good.substr(9), "Invalid database file", "magic");
  ExpectRefused(std::string(40, 'Z'), "Invalid database file", "no NUL within the magic");

  TDBC db = SampleDatabase();
  messages.boxes.clear();
  EXPECT_FALSE(LoadDatabase(db, folder.File("missing.dbc")));
  EXPECT_EQ(db.Count(), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Cannot find database file\n");
}

TEST_F(DatabaseFileTest, MalformedFilesAreInvalid) {
  const TLayout l = SampleDatabaseLayout();
  std::vector<std::pair<std::string, std::string>> cases;
  // Takes each proper prefix, from the empty file to one byte short; the full length is left out
  // because it is valid.
  for (std::size_t n = 0; n < l.bytes.size(); ++n)
    cases.emplace_back("ends after " + std::to_string(n), l.bytes.substr(0, n));
  // A count of 4 is plausible in itself but promises one record more than the file holds, whereas
  // INT_MAX must be refused without trusting it as a size. The state counts lie outside 0 to 4.
  for (const auto& [field, value] : std::vector<std::pair<const char*, int32_t>>{
           {"count", -1}, {"count", 4}, {"count", INT_MAX}, {"r0.nNeg", 5}, {"r0.nNeg", -2},
           {"r1.nPos", 9}}) {
    std::string b = l.bytes;
    PatchInt32(b, l.Offset(field), value);
    cases.emplace_back(std::string(field) + " = " + std::to_string(value), b);
  }
  // Starts at 1 because the first double is the version, where a NaN gets the older-version box
  // instead. The other twelve doubles are each spoiled in two ways, giving 24 cases.
  for (std::size_t k = 1; k < l.DoubleOffsets().size(); ++k)
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
      std::string b = l.bytes;
      PatchDouble(b, l.DoubleOffsets()[k], bad);
      cases.emplace_back("bad double at " + std::to_string(l.DoubleOffsets()[k]), b);
    }
  for (const auto& [what, bytes] : cases) {
    // A file that ends inside the version double is refused as invalid, not as an old version.
    ExpectRefused(bytes, "Invalid database file", what);
  }
}

TEST_F(DatabaseFileTest, LoadingAfterAFailedLoadKeepsNothingOfTheEarlierContent) {
  const std::string path = folder.File("Zonewright.dbc");
  SaveDatabase(SampleDatabase(), path);
  TDBC db;
  ASSERT_TRUE(LoadDatabase(db, path));
  WriteBytes(path, "garbage");
  EXPECT_FALSE(LoadDatabase(db, path));
  EXPECT_EQ(db.Count(), 0);
  // The same object goes from three records to none to one, so anything left over from an earlier
  // load would change the count or the name.
  SaveDatabase(TDBC(1), path);  // one default record
  EXPECT_TRUE(LoadDatabase(db, path));
  EXPECT_EQ(db.Count(), 1);
  EXPECT_EQ(db[0].name, "NONE");
}

TEST_F(DatabaseFileTest, FailedSaveRaisesAndKeepsTheOldFile) {
  const std::string path = folder.File("Zonewright.dbc");
  SaveDatabase(SampleDatabase(), path);
  const std::string before = ReadBytes(path);
  TDBC db = SampleDatabase();
  // The name now begins with a Greek alpha, which has no place in the file's one-byte text, so the
  // save fails because of its content and not because of the path.
  db[1].name = "\xCE\xB1-Alanine";
  try {
    SaveDatabase(db, path);
    ADD_FAILURE() << "saved";
  } catch (const TZWError& e) {
    EXPECT_EQ(std::string(e.what()).substr(0, 28), "Cannot create database file\n");
  }
  try {
    SaveDatabase(SampleDatabase(), folder.File("none/Zonewright.dbc"));
    ADD_FAILURE() << "saved";
  } catch (const TZWError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create database file\n" +
                                         folder.File("none/Zonewright.dbc") +
                                         ": No such file or directory");
  }
  EXPECT_EQ(ReadBytes(path), before);
  // The folder listing also shows that neither failed save left a partial or temporary file
  // behind.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"Zonewright.dbc"});
}

// The database reader refuses what the document reader refuses in a record, so its writer
// refuses it too, naming the field, and the old file stays.
TEST_F(DatabaseFileTest, TheWriterRefusesRecordsTheReaderWouldRefuse) {
  const std::string path = folder.File("Zonewright.dbc");
  SaveDatabase(SampleDatabase(), path);
  const std::string before = ReadBytes(path);
  const struct {
    const char* message;
    // Lambdas without captures convert to plain function pointers, so each case can carry its own
    // edit. Index 1 of a constituent with three negative states is charge -2, as its message says.
    void (*change)(TDBC&);
  } cases[] = {
      {"The mobility of Phosphoric acid (charge -2) is not a finite number",
       [](TDBC& db) { db[1].u[1] = std::numeric_limits<double>::infinity(); }},
      {"The pKa of Acetic acid (charge -1) is not a finite number",
       [](TDBC& db) { db[0].pKa[0] = std::numeric_limits<double>::quiet_NaN(); }},
      {"The number of positive charge states of Acetic acid (5) is outside 0 to 4",
       [](TDBC& db) { db[0].SetNPos(5); }},
  };
  for (const auto& c : cases) {
    TDBC db = SampleDatabase();
    c.change(db);
    // Stays empty if nothing is thrown, so a save that wrongly succeeds fails the comparisons
    // below.
    std::string text;
    try {
      SaveDatabase(db, path);
    } catch (const TZWError& e) {
      text = e.what();
    }
    EXPECT_EQ(text.substr(0, 28), "Cannot create database file\n") << c.message;
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_EQ(ReadBytes(path), before) << c.message;
  }
}

TEST_F(DatabaseFileTest, TheFileLivesBesideTheExecutableWhateverTheCurrentFolder) {
  const std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(ExecutableFolder(), exe.parent_path().string());
  // The current folder belongs to the whole process, so it is put back before anything else runs;
  // the checks in between are EXPECTs, which do not return early and skip that.
  const auto saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.path);
  EXPECT_EQ(DatabasePath(), (exe.parent_path() / "Zonewright.dbc").string());
  std::filesystem::current_path(saved);

  // From here the calls without a path work in the scratch folder, not beside the test executable.
  SetDatabasePath(folder.File("test.dbc"));
  EXPECT_EQ(DatabasePath(), folder.File("test.dbc"));
  SaveDatabase(SampleDatabase());
  TDBC db;
  EXPECT_TRUE(LoadDatabase(db));
  EXPECT_EQ(db.Count(), 3);
  SetDatabasePath("");
  EXPECT_EQ(DatabasePath(), (exe.parent_path() / "Zonewright.dbc").string());
}

// ---- The database dialog's list ---------------------------------------------------------

class TFakeList : public TDatabaseListItems {
 public:
  int Count() const override { return static_cast<int>(rows.size()); }
  void Reserve(int count) override { reserved = count; }
  void Append() override { rows.emplace_back(); }
  // at() throws for a row that was never appended, so ShowInList has to append before it sets.
  void Set(int index, const TDatabaseListRow& row) override { rows.at(static_cast<std::size_t>(index)) = row; }
  void DeleteLast() override { rows.pop_back(); }
  std::vector<TDatabaseListRow> rows;
  int reserved = -1;
};

// Column 0 is the name, then come u and pKa for charges -4 to -1 and +1 to +4, with no column for
// charge 0. Sub-items leave out the name, so column n is sub-item n - 1: the mobility 40 of charge
// -2 is in column 3, sub-item 2.
TEST(DatabaseList, ColumnsAndCells) {
  const auto& columns = DatabaseListColumns();
  EXPECT_EQ(columns[0], "Name");
  EXPECT_EQ(columns[1], "u(-4)");
  EXPECT_EQ(columns[5], "u(+1)");
  EXPECT_EQ(columns[9], "pKa(-4)");
  EXPECT_EQ(columns[16], "pKa(+4)");

  TConstituent c;
  SetForms(c, "Ampholyte", 2, 1, {40, 12345, 0.05}, {9.5, 4.25, -0.001});
  const TDatabaseListRow row = DatabaseListRow(c);
  EXPECT_EQ(row.caption, "Ampholyte");
  const std::array<std::string, 16> expected = {
      "", "", "40.000", "1.23e+04", "5.00e-02", "", "", "",
      "", "", "9.500", "4.250", "-1.00e-03", "", "", ""};
  EXPECT_EQ(row.subItems, expected);
}

// Shrinking from 10 rows to 7 must delete three and rewrite the rest; the renamed seventh record
// proves that reused rows are refreshed.
TEST(DatabaseList, RowsAreReusedAndSurplusRowsDeleted) {
  TFakeList list;
  TDBC db(10);
  ShowInList(db, list);
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list.reserved, 10);
  db.Resize(7);
  db[6].SetName("Last");
  ShowInList(db, list);
  EXPECT_EQ(list.Count(), 7);
  EXPECT_EQ(list.rows[6].caption, "Last");
  ShowInList(TDBC(), list);
  EXPECT_EQ(list.Count(), 0);
}

TEST(DatabaseList, NumbersUseTheRegionalSeparator) {
  TScopedLocale comma(',');
  TConstituent c;
  SetForms(c, "Sodium", 0, 1, {51.9}, {16});
  EXPECT_EQ(DatabaseListRow(c).subItems[4], "51,900");
  EXPECT_EQ(DatabaseListRow(c).subItems[12], "16,000");
}

}  // namespace

namespace {
// The sample fixture is compared with the hand-written layout, not with the writer's output, so a
// change in the writer cannot alter both sides together.
TEST(DatabaseFixtures, MatchTheirLayouts) {
  ExpectFixture("database.dbc", SampleDatabaseLayout().bytes);
  ExpectFixture("database-empty.dbc", DatabaseBytes(TDBC()));
}
}  // namespace
