// Files that are valid but huge, or that ask for far more than they hold: the open path
// (read, then validate as the main window does) stays within bounds that the allocation
// counter measures, and a failed allocation is the reader's failure box.
#include <gtest/gtest.h>

#include <functional>

#include "support/allocation_counter.h"
#include "files/database_file.h"
#include "files/document_file.h"
#include "files/document_records.h"
#include "files/file_test_support.h"
#include "files/old_formats.h"
#include "support/recorders.h"

namespace {

const char* const path = "/some/folder/big.zwd";

// A version-1.1 (or 1.0) document of nBGE BGE records of 17 zero bytes and nAnalytes analyte
// records of 10 zero bytes: every record empty, the smallest the format allows.
std::string EmptyRecords(int32_t nBGE, int32_t nAnalytes, double version = 1.1) {
  TLayout l;
  l.Text("ZONEWRIGHT").Double(version).Double(80).Double(70).Double(20000);
  if (version == 1.1)
    l.Int32(0);
  else
    l.Byte(0);
  l.Double(30).Int32(nBGE).Raw(std::string(std::size_t{17} * nBGE, '\0'));
  l.Int32(nAnalytes).Raw(std::string(std::size_t{10} * nAnalytes, '\0'));
  l.Byte(0).Int32(0);
  for (int k = 0; k < 4; ++k) l.Double(0).Double(1);
  if (version != 1.1) l.bytes.resize(l.bytes.size() - 16);  // 1.0 has no direct-signal axis
  l.Text("");
  return l.bytes;
}

// A version-4.0 text document with the given BGE names (charge 0) and analytes named "A".
std::string TextDocument(const std::vector<std::string>& bge, int32_t nAnalytes) {
  std::string t =
      "[general]\nprogram=Zonewright\nversion=4.0\n[additional]\ntotcaplen=80\ndetcaplen=70\n"
      "voltage=20000\neofmarkertime=0\n[eggraph]\nxmin=0\nxmax=1\nyleftmin=0\nyleftmax=1\n"
      "yrightmin=0\nyrightmax=1\n[bge]\nions=" +
      std::to_string(bge.size()) + "\n";
  for (std::size_t k = 0; k < bge.size(); ++k)
    t += "[bge" + std::to_string(k + 1) + "]\nname=" + bge[k] + "\ncharge=0\nconcentration=1\n";
  t += "[analytes]\nions=" + std::to_string(nAnalytes) + "\n";
  for (int32_t k = 1; k <= nAnalytes; ++k)
    t += "[analyte" + std::to_string(k) + "]\nname=A" + std::to_string(k) +
         "\ncharge=1\nmobility1=30\npKa1=9\n";
  return t;
}

class OpenLimitsTest : public ::testing::Test {
 protected:
  TRecordingMessages messages;
  std::string LastBox() const { return messages.boxes.empty() ? "" : messages.boxes.back().text; }
};

TEST_F(OpenLimitsTest, ConstituentCountsAreBoundedTogetherBeforeAnythingIsAllocated) {
  struct TCase {
    const char* what;
    int32_t nBGE, nAnalytes;
    double version;
    bool accepted;
  };
  const TCase cases[] = {
      {"1 MB that asked for 13 GB of UV values", 30800, 52000, 1.1, false},
      {"the most of both", maxBGECount, maxAnalyteCount, 1.1, true},
      {"one BGE constituent too many", maxBGECount + 1, 0, 1.1, false},
      {"one analyte too many", 0, maxAnalyteCount + 1, 1.1, false},
      {"version 1.0, 1 MB", 30800, 52000, 1.0, false},
      {"version 1.0, the most of both", maxBGECount, maxAnalyteCount, 1.0, true},
  };
  for (const TCase& c : cases) {
    const std::string bytes = EmptyRecords(c.nBGE, c.nAnalytes, c.version);
    TZWData d = BlankDocument();
    messages.boxes.clear();
    std::size_t requested;
    {
      TAllocationCount count;
      EXPECT_EQ(LoadDocumentBytes(d, bytes, path), c.accepted ? 0 : 1) << c.what;
      requested = count.Requested();
    }
    if (c.accepted) {
      EXPECT_EQ(d.bge.Count(), c.nBGE) << c.what;
      ASSERT_EQ(d.analytes.Count(), c.nAnalytes) << c.what;
      EXPECT_EQ(d.analytes[c.nAnalytes - 1].uv.size(), std::size_t(c.nBGE)) << c.what;
      // The UV values dominate; everything else is a few hundred bytes per constituent.
      const std::size_t uvBytes = sizeof(double) * std::size_t(c.nBGE) * std::size_t(c.nAnalytes);
      const std::size_t perConstituent = 512;
      EXPECT_LT(requested, uvBytes + perConstituent * std::size_t(c.nBGE + c.nAnalytes)) << c.what;
    } else {
      EXPECT_EQ(LastBox(), "Invalid file\n") << c.what;
      EXPECT_EQ(DocumentBytes(d), DocumentBytes(BlankDocument())) << c.what;
      // Refused at the count: nothing in proportion to either count was allocated.
      EXPECT_LT(requested, std::size_t{4096}) << c.what;
    }
  }
}

TEST_F(OpenLimitsTest, AnAllocationThatFailsInAReaderIsItsFailureBox) {
  // Every analyte's UV array takes 8000 bytes; the heap refuses any request above 4000.
  const std::size_t refusedAbove = 4000;
  std::vector<std::string> names(maxBGECount, "B");
  for (std::size_t k = 0; k < names.size(); ++k) names[k] += std::to_string(k);
  struct TCase {
    const char* what;
    std::string bytes;
  };
  const TCase cases[] = {
      {"version 1.1", EmptyRecords(maxBGECount, 10)},
      {"version 1.0", EmptyRecords(maxBGECount, 10, 1.0)},
      {"text version 4.0", TextDocument(names, 10)},
  };
  for (const TCase& c : cases) {
    TZWData d = BlankDocument();
    messages.boxes.clear();
    int result = -1;
    {
      TAllocationCount count(std::numeric_limits<std::size_t>::max(), refusedAbove);
      EXPECT_NO_THROW(result = LoadDocumentBytes(d, c.bytes, path)) << c.what;
      EXPECT_GT(count.Largest(), refusedAbove) << c.what << ": nothing was refused";
    }
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_EQ(LastBox(), "Invalid file\n") << c.what;
    EXPECT_EQ(DocumentBytes(d), DocumentBytes(BlankDocument())) << c.what;
  }

  // The database: 10 000 empty records need a list of more than 4000 bytes.
  TLayout db;
  db.Text("ZONEWRIGHT").Double(1.0).Int32(10000).Raw(std::string(9 * 10000, '\0'));
  TDBC database(2);
  messages.boxes.clear();
  {
    TAllocationCount count(std::numeric_limits<std::size_t>::max(), refusedAbove);
    EXPECT_NO_THROW(EXPECT_FALSE(LoadDatabaseBytes(database, db.bytes)));
  }
  EXPECT_EQ(LastBox(), "Invalid database file\n");
  EXPECT_EQ(database.Count(), 0);
}

TEST_F(OpenLimitsTest, TextDocumentsAreBoundedLikeBinaryOnes) {
  // 80 000 BGE sections, the first 40 000 named NONE: more sections and keys than a document
  // can hold, refused while the text is read (it took 11 s and 60 MB when it was imported).
  std::vector<std::string> names(80000, "NONE");
  for (std::size_t k = 40000; k < names.size(); ++k) names[k] = "B" + std::to_string(k);
  const std::string huge = TextDocument(names, 0);
  TZWData d;
  std::size_t requested;
  {
    TAllocationCount count;
    EXPECT_EQ(LoadDocumentBytes(d, huge, path), 1);
    requested = count.Requested();
  }
  EXPECT_EQ(LastBox(), "Invalid file\n");
  EXPECT_LT(requested, 8 * huge.size());

  // At the limit, every other section NONE: the rest keep their order, and the analytes'
  // UV entries and the eigen vectors follow the shortened list.
  names.assign(maxBGECount, "NONE");
  for (std::size_t k = 1; k < names.size(); k += 2) names[k] = "B" + std::to_string(k);
  ASSERT_EQ(LoadDocumentBytes(d, TextDocument(names, 3), path), 0) << LastBox();
  ASSERT_EQ(d.bge.Count(), maxBGECount / 2);
  for (int32_t i = 0; i < d.bge.Count(); ++i)
    ASSERT_EQ(d.bge[i].name, "B" + std::to_string(2 * i + 1)) << i;
  EXPECT_EQ(d.eigenmobilities.size(), std::size_t(maxBGECount / 2));
  EXPECT_EQ(d.eigenpeakTimes.size(), std::size_t(maxBGECount / 2));
  EXPECT_EQ(d.analytes[2].uv.size(), std::size_t(maxBGECount / 2));
}

// The main window's open path: read, then validate.
TEST_F(OpenLimitsTest, ValidatingThousandsOfEqualNamesGivesOneLine) {
  TLayout l;
  const int32_t n = 2300;
  l.Text("ZONEWRIGHT").Double(1.1).Double(80).Double(70).Double(20000).Int32(0).Double(30);
  l.Int32(0).Int32(n);
  for (int32_t k = 0; k < n; ++k) l.Text("A").Int32(0).Int32(1).Double(30).Double(9).Text("S");
  l.Byte(0).Int32(0);
  for (int k = 0; k < 4; ++k) l.Double(0).Double(1);
  l.Text("");
  ASSERT_LT(l.bytes.size(), std::size_t{65536});
  TZWData d;
  ASSERT_EQ(LoadDocumentBytes(d, l.bytes, path), 0);
  std::string text;
  std::size_t requested;
  {
    TAllocationCount count;
    text = d.Validate(false, false);
    requested = count.Requested();
  }
  EXPECT_EQ(text,
            "\nAnalytes:\nMultiple occurence of 'A' (2300 times). Names of constituents must be "
            "unique.\n");
  // One key per name and the sorted positions; the text of every pair took 200 MB.
  EXPECT_LT(requested, std::size_t{64} * n + 65536);
}

// A file larger than any document is not read at all.
TEST_F(OpenLimitsTest, FilesLargerThanAnyDocumentAreRefusedUnread) {
  TScratchFolder folder;
  const std::string file = folder.File("big.zwd");
  std::string bytes = EmptyRecords(1, 1);
  bytes.resize(maxDocumentFileBytes + 1, '\0');  // a valid document followed by padding
  WriteBytes(file, bytes);
  for (const auto& load : std::vector<std::function<int(TZWData&)>>{
           [&](TZWData& d) { return LoadDocument(d, file); },
           [&](TZWData& d) { return LoadOldVersion(file, d); }}) {
    TZWData d = BlankDocument();
    d.SetCounts(1, 1);
    messages.boxes.clear();
    std::size_t requested;
    {
      TAllocationCount count;
      EXPECT_EQ(load(d), 1);
      requested = count.Requested();
    }
    EXPECT_EQ(LastBox(), "Invalid file\n");
    EXPECT_EQ(DocumentBytes(d), DocumentBytes(BlankDocument()));
    EXPECT_LT(requested, std::size_t{65536});
  }
  bytes.resize(maxDocumentFileBytes);
  WriteBytes(file, bytes);
  TZWData d;
  EXPECT_EQ(LoadDocument(d, file), 0);
}

}  // namespace
