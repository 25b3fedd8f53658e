// The scan CSV export against the committed files in tests/data/files/scan-csv, and its
// refusals and failures.

#include "analysis/scan_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_test_support.h"
#include "numerics/services.h"

namespace {

// N = 1 (arrays pH, IS, conductivity, x, Re/BC, Im), two layers of three points; layer 2
// shown.
TScanResults TwoLayers() {
  // Arrays are indexed from 1, as the scan results are: slot 0 of the layers, of the quantities
  // and of the points exists but carries no data. The 1D results are a copy of layer 2, so an
  // export without xyz shows that layer's numbers.
  TScanResults r;
  r.count = 1;
  r.steps = 3;
  r.steps2 = r.steps2Alloc = 2;
  r.dataReady = true;
  // The values mix long fractions, exponents, negatives and plain integers, so the byte comparison
  // with the fixtures also pins the number formatting.
  const std::vector<std::vector<double>> layer1{
      {7.25, 7.125, 6.0625}, {10, 12.5, 15}, {0.123456789012345678, 1e-5, 2.5e-7},
      {0.5, 1, 1.5},         {-20.5, -21, -21.5}, {0, 1e-12, 0}};
  const std::vector<std::vector<double>> layer2{{8, 8.5, 9},       {1, 2, 3},    {0.5, 0.25, 0.125},
                                                {0.5, 1, 1.5},     {-1, -2, -3}, {0, 0, 3.75}};
  r.results2D.resize(3);
  for (int l = 1; l <= 2; ++l) {
    TScanArrays& a = r.results2D[static_cast<std::size_t>(l)];
    // Seven rows for six quantities and four columns for three points, because of the unused slot
    // 0 in both directions.
    a.assign(7, std::vector<double>(4, 0.0));
    // Shifts the 0-based literals to the 1-based arrays: for layer 2, a[1][2] takes layer2[0][1],
    // the pH 8.5 at x = 1.
    for (std::size_t k = 1; k <= 6; ++k)
      for (std::size_t i = 1; i <= 3; ++i) a[k][i] = (l == 1 ? layer1 : layer2)[k - 1][i - 1];
  }
  r.layerValues = {0, 5, 7.5};
  r.results1D = r.results2D[2];
  return r;
}

// Sorted because a directory iterator gives no fixed order; the caller sorts its own list the same
// way before comparing.
std::vector<std::string> FixtureNames(const std::string& kind) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(
           std::filesystem::path(ZW_TEST_DATA) / "files/scan-csv" / kind))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class TCommaLocale {
 public:
  // The initializer saves the current locale before the body replaces it. The destructor restores
  // it even when a failed ASSERT leaves the test early, so later tests are unaffected.
  TCommaLocale() : saved(NumberLocale()) { SetNumberLocale({',', ';'}); }
  ~TCommaLocale() { SetNumberLocale(saved); }

 private:
  TNumberLocale saved;
};

TEST(ScanCsv, FilesMatchTheFixtures) {
  TCommaLocale comma;  // the files keep '.' and ','
  struct TCase {
    const char* kind;
    bool xyz, bc;
  };
  for (const TCase& c : {TCase{"xy", false, true}, TCase{"xyz", true, false}}) {
    SCOPED_TRACE(c.kind);
    // A new scratch folder for each kind, otherwise the check for a single entry would also see
    // the previous pass's output.
    TScratchFolder scratch;
    const TScanResults r = TwoLayers();
    std::string last, detail;
    ASSERT_EQ(ExportScanCsv(r, ScanQuantityItems(1, c.bc), scratch.File("run.csv"), c.xyz, true,
                            last, detail),
              TScanCsvStatus::ok)
        << detail;
    const std::filesystem::path folder = scratch.path / "run";
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"run"});  // no run.csv itself
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      written.push_back(e.path().filename().string());
    std::sort(written.begin(), written.end());
    // An ASSERT, since the loop below walks only the written names: equal lists guarantee that
    // each has a fixture and that no fixture is left out.
    ASSERT_EQ(written, FixtureNames(c.kind));  // 2N + 3 files
    for (const std::string& name : written)
      EXPECT_EQ(ReadBytes((folder / name).string()),
                ReadBytes((std::filesystem::path(ZW_TEST_DATA) / "files/scan-csv" / c.kind / name)
                              .string()))
          << name;
    // The last path follows the order of writing, not of the alphabet, where pH.csv would come
    // after this one.
    EXPECT_EQ(last, (folder / "Im EV 1.csv").string());
  }
}

TEST(ScanCsv, RefusalsAndFailuresWriteNothingPartial) {
  TScratchFolder scratch;
  TScanResults r = TwoLayers();
  std::string last, detail;
  const std::vector<std::string> items = ScanQuantityItems(1, false);
  struct TCase {
    const char* name;
    std::string path;
    bool xyz, twoD, ready;
    TScanCsvStatus status;
  };
  // The file name must be longer than the four characters cut from it, so ".csv" leaves nothing to
  // name the folder. In the last case only the parent is absent, and the export does not create
  // it.
  const TCase cases[] = {
      {"no data", scratch.File("a.csv"), false, true, false, TScanCsvStatus::noData},
      {"XYZ without 2D", scratch.File("a.csv"), true, false, true, TScanCsvStatus::no2D},
      {"name of four characters", scratch.File(".csv"), false, true, true,
       TScanCsvStatus::nameTooShort},
      {"name of three characters", scratch.File("csv"), false, true, true,
       TScanCsvStatus::nameTooShort},
      {"folder in a missing folder", scratch.File("missing/run.csv"), false, true, true,
       TScanCsvStatus::cannotCreateFolder},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    r.dataReady = c.ready;
    EXPECT_EQ(ExportScanCsv(r, items, c.path, c.xyz, c.twoD, last, detail), c.status);
    // The scratch folder is shared by all cases, so it must stay empty throughout: a refusal may
    // not even leave the output folder behind.
    EXPECT_TRUE(scratch.Names().empty());
  }
  r.dataReady = true;
  // A file that cannot be replaced (a folder of its name) stops the export there; the files
  // before it are complete, an older file is replaced whole, and no temporary file stays.
  const std::filesystem::path folder = scratch.path / "run";
  std::filesystem::create_directories(folder / "Conductivity.csv");
  // 45 bytes against the 21 of the new content, so writing over the old file without truncating it
  // would leave a visible tail.
  WriteBytes((folder / "pH.csv").string(), "old content that is longer than the new one\r\n");
  EXPECT_EQ(ExportScanCsv(r, items, scratch.File("run.csv"), false, true, last, detail),
            TScanCsvStatus::cannotCreateFile);
  // On failure this is the path that could not be written, not the last completed file.
  EXPECT_EQ(last, (folder / "Conductivity.csv").string());
  EXPECT_NE(ScanCsvMessage(TScanCsvStatus::cannotCreateFile, detail).find(
                "Error: Can't create new file\n"),
            std::string::npos);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // The export runs in item order, pH and ionic strength before conductivity, so the eigenvalue
  // files after the failure are absent. A leftover temporary file would show up as an extra name.
  EXPECT_EQ(names, (std::vector<std::string>{"Conductivity.csv", "Ionic Strength.csv", "pH.csv"}));
  // Each line pairs x with the pH of the shown layer 2.
  EXPECT_EQ(ReadBytes((folder / "pH.csv").string()), "0.5,8\r\n1,8.5\r\n1.5,9\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Conductivity.csv"));
}

TEST(ScanCsv, FolderIsTheChosenNameWithoutItsLastFourCharacters) {
  struct TCase {
    const char* chosen;
    const char* folder;  // "" for a refusal
  };
  // Four characters are cut whatever they are, so .txt works like .csv. The length that counts is
  // the file name's: "/out/.csv" is refused although the whole path is longer, and the dot in
  // "/out.d" plays no part.
  const TCase cases[] = {{"/out/run.csv", "/out/run"}, {"/out/run.txt", "/out/run"},
                         {"/out/a.csv", "/out/a"},     {"/out/.csv", ""},
                         {"abcd", ""},                 {"/out.d/x.csv", "/out.d/x"}};
  for (const TCase& c : cases) {
    std::string folder;
    EXPECT_EQ(ScanCsvFolder(c.chosen, folder), *c.folder != '\0') << c.chosen;
    if (*c.folder) {
      EXPECT_EQ(folder, c.folder);
    }
  }
}

}  // namespace
