#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>

#include "files/document_file.h"
#include "files/document_records.h"
#include "files/file_test_support.h"
#include "numerics/errors.h"
#include "support/recorders.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// A document that uses every stored member, with doubles that only survive a bit-exact copy.
TZWData SampleDocument() {
  TZWData d = BlankDocument();
  d.totalLength = 64.5;
  // 0.1 + 0.2 differs from 0.3 in its last bits, so it shows rounding on the way to the file.
  d.detectorLength = 0.1 + 0.2;
  d.voltage = -25000;
  d.eofMode = TZWData::eofMobilityGiven;
  // -0.0 equals 0.0 under ==; the byte comparisons show whether the sign survives.
  d.eofValue = -0.0;
  // The counts come first because bge and analytes are indexed up to them below.
  d.SetCounts(2, 2);
  SetForms(d.bge[0], "Acetic acid", 1, 0, {42.4}, {4.756});
  d.bge[0].c = 20;
  SetForms(d.bge[1], "Ampholyte", 1, 2, {27.0, 28.8, 50.0}, {9.17, 6.0, 1.82});
  d.bge[1].c = std::nextafter(0.1, 1.0);
  // The umlauts and the euro sign take several bytes in UTF-8 and one in the file. DBL_TRUE_MIN
  // and DBL_MAX are the smallest positive and the largest finite double, which the reader must
  // still accept.
  SetForms(d.analytes[0], "\xC3\x84pfels\xC3\xA4ure \xE2\x82\xAC", 2, 0, {DBL_TRUE_MIN, DBL_MAX},
           {-1e-300, 3.0});
  // Reaches the file as XL, trimmed and in capitals.
  d.analytes[0].SetAmount(" xl ");
  SetForms(d.analytes[1], "Potassium", 0, 1, {76.2}, {16});
  d.analytes[1].SetAmount("S");
  d.isCorrection = false;
  // The first two values run backwards, from 12.5 to 2.5; such an inverted axis is valid and must
  // be kept.
  d.chartScale = TChartScale(12.5, 2.5, -0.001, 3.5, 7, -7, 1e-300, 2);
  // This is 3 in the file, the largest signal allowed with two bge entries.
  d.SetDisplaySignal(TZWData::signalIndirectUV + 1);
  d.SetTrailerText("free text \xE2\x80\xB0");
  d.pH = 7;  // a result: not stored
  d.ionicStrength = 12;
  return d;
}

// The sample's file, field by field, independently of the writer.
TLayout SampleLayout() {
  // The names mark offsets for the tests that patch a field; the unnamed doubles are reached
  // through DoubleOffsets instead.
  TLayout l;
  l.Text("ZONEWRIGHT", "magic").Double(1.1, "version");
  l.Double(64.5).Double(0.1 + 0.2).Double(-25000).Int32(2, "eofMode").Double(-0.0);
  l.Int32(2, "nBGE");
  l.Text("Acetic acid").Int32(1, "bge0.nNeg").Int32(0, "bge0.nPos").Double(42.4).Double(4.756);
  l.Double(20);
  l.Text("Ampholyte").Int32(1).Int32(2, "bge1.nPos").Double(27.0).Double(28.8).Double(50.0);
  l.Double(9.17).Double(6.0).Double(1.82).Double(std::nextafter(0.1, 1.0));
  l.Int32(2, "nAnalytes");
  // In Windows-1252 the umlauts are C4 and E4 and the euro sign is 80.
  l.Text("\xC4pfels\xE4ure \x80", "a0.name").Int32(2, "a0.nNeg").Int32(0);
  l.Double(DBL_TRUE_MIN).Double(DBL_MAX).Double(-1e-300).Double(3.0).Text("XL", "a0.amount");
  l.Text("Potassium").Int32(0).Int32(1).Double(76.2).Double(16).Text("S");
  l.Byte(0, "switch").Int32(3, "signal");
  for (double v : {12.5, 2.5, -0.001, 3.5, 7.0, -7.0, 1e-300, 2.0}) l.Double(v);
  l.Text("free text \x89", "trailer");
  return l;
}

class DocumentFileTest : public ::testing::Test {
 protected:
  TRecordingMessages messages;
  TScratchFolder folder;

  // Loads bytes into a document that holds the sample, so that a partial read would show.
  int Load(const std::string& bytes, TZWData& d) {
    d = SampleDocument();
    messages.boxes.clear();
    // The path names the document in the boxes; the contents come from bytes.
    return LoadDocumentBytes(d, bytes, "/some/folder/doc.zwd");
  }
  // A refusal means result 1, one error box and a document put back to blank. Since Load starts
  // from the sample, members left over from it would show in the last check.
  void ExpectInvalidFile(const std::string& bytes, const std::string& what) {
    TZWData d;
    EXPECT_EQ(Load(bytes, d), 1) << what;
    ASSERT_EQ(messages.boxes.size(), 1u) << what;
    EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
    EXPECT_EQ(messages.boxes[0].text, "Invalid file\n") << what;
    // Comparing the written bytes covers the stored members; results such as pH are not part of
    // them.
    EXPECT_EQ(DocumentBytes(d), DocumentBytes(BlankDocument())) << what;
  }
};

TEST_F(DocumentFileTest, EmptyDocumentIs133BytesInTheDocumentedLayout) {
  TLayout l;
  l.Text("ZONEWRIGHT").Double(1.1).Double(80).Double(70).Double(20000).Int32(0).Double(30);
  l.Int32(0).Int32(0).Byte(1).Int32(0);
  for (double v : {0.0, 60.0, -1.0, 1.0, -1.0, 1.0, -1.0, 1.0}) l.Double(v);
  l.Text("");
  const std::string bytes = DocumentBytes(BlankDocument());
  // 11 bytes of magic, 8 of version, 36 of lengths, voltage and EOF, 8 of two zero counts, 5 of
  // switch and signal, 64 of chart scale and 1 NUL add up to 133.
  EXPECT_EQ(bytes.size(), 133u);
  EXPECT_EQ(bytes, l.bytes);
  // 1.1 as an IEEE 754 double, low byte first; written out here, it fixes the byte order
  // independently of TLayout.
  EXPECT_EQ(bytes.substr(11, 8), std::string("\x9A\x99\x99\x99\x99\x99\xF1\x3F", 8));
}

TEST_F(DocumentFileTest, WriterFollowsTheLayoutFieldByField) {
  EXPECT_EQ(DocumentBytes(SampleDocument()), SampleLayout().bytes);
}

TEST_F(DocumentFileTest, EofModeIsASignExtendedInt32) {
  TZWData d = BlankDocument();
  d.eofMode = 2;
  EXPECT_EQ(DocumentBytes(d).substr(43, 4), std::string("\x02\x00\x00\x00", 4));
}

TEST_F(DocumentFileTest, SaveAndLoadGiveBackEveryStoredMemberExactly) {
  const TZWData original = SampleDocument();
  const std::string path = folder.File("sample.zwd");
  SaveDocument(original, path);
  TZWData loaded;
  // A result set beforehand must be gone after loading, or the check for 0 below would prove
  // little.
  loaded.pH = 3;
  ASSERT_EQ(LoadDocument(loaded, path), 0);
  EXPECT_TRUE(messages.boxes.empty());
  ExpectSameStoredMembers(loaded, original);
  // The file holds one chart scale; the reference scale is set equal to it on loading.
  EXPECT_EQ(loaded.chartScaleRef, loaded.chartScale);
  EXPECT_GT(loaded.chartScale.timeStart, loaded.chartScale.timeEnd);  // inverted axis kept
  EXPECT_EQ(loaded.analytes[0].name, "\xC3\x84pfels\xC3\xA4ure \xE2\x82\xAC");
  EXPECT_EQ(loaded.GetDisplaySignal(), 3);
  // Results are not stored: the loaded document has none.
  EXPECT_EQ(loaded.pH, 0);
  EXPECT_EQ(loaded.ionicStrength, 0);
  // Saving the loaded document writes the same file again.
  EXPECT_EQ(DocumentBytes(loaded), ReadBytes(path));
}

TEST_F(DocumentFileTest, ForeignBytesOfTheCodePageSurviveALoadAndASave) {
  // 0x81 is undefined in Windows-1252; it still comes back as the same byte.
  TLayout l = SampleLayout();
  std::string bytes = l.bytes;
  // Replaces the first byte of the name, C4, by another single byte, so the later offsets still
  // hold. It is read as U+0081, which is C2 81 in UTF-8, and turns back on saving.
  bytes[l.Offset("a0.name")] = '\x81';
  TZWData d;
  ASSERT_EQ(Load(bytes, d), 0);
  EXPECT_EQ(d.analytes[0].name.substr(0, 2), "\xC2\x81");
  EXPECT_EQ(DocumentBytes(d), bytes);
}

TEST_F(DocumentFileTest, MagicIsComparedWithoutRegardToCase) {
  std::string bytes = SampleLayout().bytes;
  // Ten letters replace ten, so the NUL at index 10 stays in place.
  bytes.replace(0, 10, "zoneWright");
  TZWData d;
  ASSERT_EQ(Load(bytes, d), 0);
  ExpectSameStoredMembers(d, SampleDocument());
}

TEST_F(DocumentFileTest, NewerVersionGivesItsBoxAndABlankDocument) {
  std::string bytes = SampleLayout().bytes;
  // Just above the written version 1.1; the rest of the file is valid, so the version alone causes
  // the refusal.
  PatchDouble(bytes, 11, 1.2);
  TZWData d;
  EXPECT_EQ(Load(bytes, d), 1);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(messages.boxes[0].text,
            "The document was created in a newer version of Zonewright.\n"
            "Get the lastest version of Zonewright to open it.\n");
  EXPECT_EQ(DocumentBytes(d), DocumentBytes(BlankDocument()));
}

TEST_F(DocumentFileTest, OlderVersionsAndForeignFilesGoToTheImporter) {
  std::string bytes = SampleLayout().bytes;
  TZWData d;
  PatchDouble(bytes, 11, 1.0);
  // The result of the import is left open; the first box is what shows that the importer took
  // over.
  Load(bytes, d);
  ASSERT_FALSE(messages.boxes.empty());
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Information);
  // The 41 characters end inside a word; they suffice to show that the box names the file without
  // its folder.
  EXPECT_EQ(messages.boxes[0].text.substr(0, 41), "'doc.zwd' is an older version file and wi");

  // NaN is neither below nor above 1.1, and here it gets a box of its own.
  PatchDouble(bytes, 11, nan);
  EXPECT_EQ(Load(bytes, d), 1);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text,
            "File was created in a non-supported version of Zonewright.\nFile cannot be opened.\n");

  // Without the magic the contents count as text, and the importer's box names the full path.
  EXPECT_EQ(Load("[general]\nprogram=Other\n", d), 1);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "/some/folder/doc.zwd\nFile is not Zonewright Document\n");
}

TEST_F(DocumentFileTest, MissingFileRaisesAndLeavesTheDocumentAlone) {
  TZWData d = SampleDocument();
  // The box's first line is the system's text, the second the path and the system's reason.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder.File("missing.zwd"), "No such file or directory"},
      {folder.path.string(), "Is a directory"},
      {folder.File("missing/doc.zwd"), "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    try {
      // A file that cannot be read raises, with no box, while refused contents give a box and a
      // blank document. So d must still be the sample after the loop.
      LoadDocument(d, path);
      ADD_FAILURE() << "no exception for " << path;
    } catch (const TZWError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot find file\n" + path + ": " + reason);
    }
  }
  ExpectSameStoredMembers(d, SampleDocument());
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DocumentFileTest, FileThatEndsEarlyAnywhereIsRefusedWithABlankDocument) {
  const std::string bytes = SampleLayout().bytes;
  // Cuts at each length below the full one. The last cut lacks just the NUL of the trailing text,
  // which is therefore required.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    TZWData d;
    ASSERT_EQ(Load(bytes.substr(0, n), d), 1) << "length " << n;
    ASSERT_EQ(messages.boxes.size(), 1u) << "length " << n;
    // Without the whole magic the file is no binary document and the text importer refuses it.
    if (n >= 11) {
      EXPECT_EQ(messages.boxes[0].text, "Invalid file\n") << "length " << n;
    }
    EXPECT_EQ(DocumentBytes(d), DocumentBytes(BlankDocument())) << "length " << n;
  }
}

TEST_F(DocumentFileTest, BadCountsRangesAndNumbersAreRefused) {
  const TLayout l = SampleLayout();
  // Patches a fresh copy, so a case has one wrong field in an otherwise valid file.
  const auto int32At = [&](const char* field, int32_t v) {
    std::string b = l.bytes;
    PatchInt32(b, l.Offset(field), v);
    return b;
  };
  const auto byteAt = [&](const char* field, uint8_t v) {
    std::string b = l.bytes;
    b[l.Offset(field)] = static_cast<char>(v);
    return b;
  };
  // The sample has two bge entries, so signal 4 is the first beyond nBGE + 1 = 3. Mode 256 has a
  // low byte of 0 and would pass if the int32 were cut to one byte. A count of INT_MAX asks for
  // far more entries than the file's bytes can hold.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"negative nBGE", int32At("nBGE", -1)},
      {"nBGE beyond the file", int32At("nBGE", 1000)},
      {"largest nBGE", int32At("nBGE", INT_MAX)},
      {"negative nAnalytes", int32At("nAnalytes", -1)},
      {"largest nAnalytes", int32At("nAnalytes", INT_MAX)},
      {"nNeg 5", int32At("bge0.nNeg", 5)},
      {"negative nNeg", int32At("bge0.nNeg", -1)},
      {"nPos 5", int32At("bge1.nPos", 5)},
      {"analyte nNeg 7", int32At("a0.nNeg", 7)},
      {"EOF mode 3", int32At("eofMode", 3)},
      {"EOF mode -1", int32At("eofMode", -1)},
      {"EOF mode 256", int32At("eofMode", 256)},
      {"switch byte 2", byteAt("switch", 2)},
      {"switch byte 255", byteAt("switch", 255)},
      {"signal -1", int32At("signal", -1)},
      {"signal beyond nBGE + 1", int32At("signal", 4)},
  };
  for (const auto& [what, bytes] : cases) ExpectInvalidFile(bytes, what);

  // The version is the first double; every later one is a value of the document.
  const std::vector<std::size_t>& doubles = l.DoubleOffsets();
  // Starts at 1, since a NaN version leads to another box.
  for (std::size_t k = 1; k < doubles.size(); ++k)
    for (double bad : {nan, inf, -inf}) {
      std::string b = l.bytes;
      PatchDouble(b, doubles[k], bad);
      ExpectInvalidFile(b, "double at offset " + std::to_string(doubles[k]));
    }
}

TEST_F(DocumentFileTest, TheLargestValidSignalAndBytesAfterTheTrailingTextAreAccepted) {
  const TLayout l = SampleLayout();
  std::string b = l.bytes;
  // The sample already holds 3; patching it keeps this test at the limit if the sample's signal
  // changes.
  PatchInt32(b, l.Offset("signal"), 3);  // nBGE + 1
  // Lands after the NUL of the trailing text, so it belongs to no field.
  b += "more";
  TZWData d;
  EXPECT_EQ(Load(b, d), 0);
  EXPECT_EQ(d.GetDisplaySignal(), 3);
}

TEST_F(DocumentFileTest, TextsTheFileCannotHoldAreRefusedBeforeAnythingIsWritten) {
  const std::string path = folder.File("doc.zwd");
  SaveDocument(SampleDocument(), path);
  const std::string before = ReadBytes(path);
  // U+0080 has no byte because 80 is the euro sign, unlike U+0081, which keeps its own. A lone C3
  // is an unfinished UTF-8 sequence, and a NUL inside would end the text early on loading. CE BC
  // is the Greek mu, not the micro sign that the code page has.
  const std::vector<std::pair<std::string, std::function<void(TZWData&)>>> cases = {
      {"Greek", [](TZWData& d) { d.bge[0].name = "\xCE\xA9-acid"; }},
      {"emoji", [](TZWData& d) { d.analytes[1].name = "K \xF0\x9F\x98\x80"; }},
      {"C1 control without a byte", [](TZWData& d) { d.bge[1].name = "x\xC2\x80"; }},
      {"broken UTF-8", [](TZWData& d) { d.bge[1].name = "x\xC3"; }},
      {"NUL inside", [](TZWData& d) { d.bge[1].name = std::string("a\0b", 3); }},
      {"trailing text", [](TZWData& d) { d.trailerText = "\xE2\x88\x9A"; }},
      {"amount", [](TZWData& d) { d.analytes[0].amount = "\xCE\xBC"; }},
  };
  for (const auto& [what, change] : cases) {
    TZWData d = SampleDocument();
    change(d);
    try {
      SaveDocument(d, path);
      ADD_FAILURE() << what << ": saved";
    } catch (const TZWError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.substr(0, 19), "Cannot create file\n") << what;
      // More than 19 characters means that a reason follows the first line, whatever its wording.
      EXPECT_GT(text.size(), 19u) << what;
    }
    EXPECT_EQ(ReadBytes(path), before) << what;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.zwd"});
}

// Every field the reader checks: the writer refuses a value the reader would refuse, with a
// message that names the field, before the file is touched; a value at the edge of what the
// reader takes is written and opens again.
TEST_F(DocumentFileTest, TheWriterRefusesWhatTheReaderWouldRefuse) {
  const std::string path = folder.File("doc.zwd");
  SaveDocument(SampleDocument(), path);
  const std::string before = ReadBytes(path);
  using TChange = std::function<void(TZWData&)>;
  const auto scale = [](double TChartScale::*field, double v) {
    return TChange([=](TZWData& d) { d.chartScale.*field = v; });
  };
  const struct {
    const char* field;  // what the message names
    TChange change;
  } refused[] = {
      {"The total capillary length", [](TZWData& d) { d.totalLength = nan; }},
      {"The capillary length to detector", [](TZWData& d) { d.detectorLength = inf; }},
      {"The voltage", [](TZWData& d) { d.voltage = -inf; }},
      {"The EOF value", [](TZWData& d) { d.eofValue = nan; }},
      {"The EOF value", [](TZWData& d) { d.eofMode = TZWData::eofNone; d.eofValue = inf; }},
      {"The EOF mode (3)", [](TZWData& d) { d.eofMode = 3; }},
      {"The EOF mode (-1)", [](TZWData& d) { d.eofMode = -1; }},
      {"The mobility of Acetic acid (charge -1)", [](TZWData& d) { d.bge[0].u[0] = nan; }},
      {"The pKa of Ampholyte (charge +2)", [](TZWData& d) { d.bge[1].pKa[2] = inf; }},
      {"The concentration of Ampholyte", [](TZWData& d) { d.bge[1].c = nan; }},
      {"The mobility of Potassium (charge +1)", [](TZWData& d) { d.analytes[1].u[0] = -inf; }},
      {"The pKa of Potassium (charge +1)", [](TZWData& d) { d.analytes[1].pKa[0] = nan; }},
      {"The number of negative charge states of Acetic acid (5)",
       [](TZWData& d) { d.bge[0].SetNNeg(5); }},
      {"The number of positive charge states of Potassium (7)",
       [](TZWData& d) { d.analytes[1].SetNPos(7); }},
      {"The number of BGE constituents (1001)", [](TZWData& d) { d.SetCounts(1001, 2); }},
      {"The number of analytes (10001)", [](TZWData& d) { d.SetCounts(0, 10001); }},
      {"The displayed signal (4)", [](TZWData& d) { d.displaySignal = 4; }},
      {"The displayed signal (-1)", [](TZWData& d) { d.displaySignal = -1; }},
      {"The chart's time axis start", scale(&TChartScale::timeStart, nan)},
      {"The chart's time axis end", scale(&TChartScale::timeEnd, inf)},
      {"The chart's conductivity axis start", scale(&TChartScale::condStart, nan)},
      {"The chart's conductivity axis end", scale(&TChartScale::condEnd, -inf)},
      {"The chart's direct UV axis start", scale(&TChartScale::directStart, nan)},
      {"The chart's direct UV axis end", scale(&TChartScale::directEnd, nan)},
      {"The chart's indirect UV axis start", scale(&TChartScale::uvStart, inf)},
      {"The chart's indirect UV axis end", scale(&TChartScale::uvEnd, nan)},
      {"The document would take",
       [](TZWData& d) { d.trailerText.assign(maxDocumentFileBytes, 'x'); }},
  };
  for (const auto& [field, change] : refused) {
    TZWData d = SampleDocument();
    change(d);
    std::string text;
    try {
      SaveDocument(d, path);
    } catch (const TZWError& e) {
      text = e.what();
    }
    EXPECT_EQ(text.substr(0, 19 + std::strlen(field)), "Cannot create file\n" + std::string(field))
        << text;
    EXPECT_EQ(ReadBytes(path), before) << field;
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.zwd"});

  const std::vector<std::pair<std::string, TChange>> accepted = {
      {"largest numbers", [](TZWData& d) { d.totalLength = DBL_MAX; d.bge[0].c = -DBL_MAX; }},
      {"EOF mode none with a marker time of 0", [](TZWData& d) { d.eofMode = 0; d.eofValue = 0; }},
      {"signal nBGE + 1", [](TZWData& d) { d.displaySignal = 3; }},
      {"four charge states each way", [](TZWData& d) { d.bge[0].SetNNeg(4); d.bge[0].SetNPos(4); }},
      {"largest counts", [](TZWData& d) { d.SetCounts(maxBGECount, 20); }},
  };
  for (const auto& [what, change] : accepted) {
    TZWData d = SampleDocument();
    change(d);
    SaveDocument(d, path);
    TZWData loaded;
    ASSERT_EQ(LoadDocument(loaded, path), 0) << what;
    EXPECT_EQ(DocumentBytes(loaded), ReadBytes(path)) << what;
  }
}

TEST_F(DocumentFileTest, FailedWriteLeavesTheOldFileByteForByte) {
  const std::string path = folder.File("doc.zwd");
  SaveDocument(BlankDocument(), path);
  const std::string before = ReadBytes(path);

  // A file-size limit below the document's size makes the write fail as a full disk does.
  bool raised = false;
  {
    // The blank document's 133 bytes fit below 150; the sample's do not.
    TScopedFileSizeLimit limit(150);
    // Without the limit the save would succeed and replace the file, so the test must stop here.
    ASSERT_TRUE(limit.active);
    try {
      SaveDocument(SampleDocument(), path);
    } catch (const TZWError& e) {
      // Kept in a flag and checked after the limit has ended, since the limit holds for the other
      // files the process writes too, such as a redirected test log.
      raised = std::string(e.what()) == "Cannot create file\n" + path + ": File too large";
    }
  }

  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"doc.zwd"});
}

TEST_F(DocumentFileTest, UnwritableTargetsRaiseCannotCreateFileWithThePathAndTheReason) {
  namespace fs = std::filesystem;
  fs::create_directory(folder.path / "folder.zwd");
  // loop-a and loop-b name each other, so following them has no end. into-missing names a file in
  // a folder that does not exist.
  fs::create_symlink("loop-b.zwd", folder.path / "loop-a.zwd");
  fs::create_symlink("loop-a.zwd", folder.path / "loop-b.zwd");
  fs::create_symlink("gone/doc.zwd", folder.path / "into-missing.zwd");
  const std::string protectedFile = folder.File("protected.zwd");
  WriteBytes(protectedFile, "keep me");
  // Mode 0444 has no write bit. The reason expected below is the program's own wording, and it
  // must also appear for the superuser, whom the system would not refuse.
  ASSERT_EQ(chmod(protectedFile.c_str(), 0444), 0);
  fs::create_symlink("protected.zwd", folder.path / "to-protected.zwd");
  // The path named is the file that was refused: the link's target where there is one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder.File("no/such/folder/doc.zwd"),
       folder.File("no/such/folder/doc.zwd") + ": No such file or directory"},
      {folder.File("folder.zwd"), folder.File("folder.zwd") + ": Is a directory"},
      {folder.File("loop-a.zwd"), folder.File("loop-a.zwd") + ": Too many levels of symbolic links"},
      {folder.File("into-missing.zwd"),
       folder.File("gone/doc.zwd") + ": No such file or directory"},
      {protectedFile, protectedFile + ": the file is write-protected"},
      {folder.File("to-protected.zwd"), protectedFile + ": the file is write-protected"},
  };
  for (const auto& [path, detail] : cases) {
    try {
      SaveDocument(SampleDocument(), path);
      ADD_FAILURE() << path;
    } catch (const TZWError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create file\n" + detail);
    }
  }
  EXPECT_EQ(ReadBytes(protectedFile), "keep me");
  struct stat info {};
  ASSERT_EQ(stat(protectedFile.c_str(), &info), 0);
  // A refused save must leave the permissions as they were, not just the contents.
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"folder.zwd", "into-missing.zwd", "loop-a.zwd", "loop-b.zwd",
                                      "protected.zwd", "to-protected.zwd"}));
  // The failed save must not have put a regular file in the link's place.
  EXPECT_TRUE(fs::is_symlink(folder.path / "into-missing.zwd"));
}

// The system lets the superuser write into any folder; run as root, the test saves as the
// user nobody for the while.
class TScopedUnprivilegedUser {
 public:
  // Changes the effective user alone; the real one stays root, which lets the destructor switch
  // back. For another user nothing changes and active stays false.
  TScopedUnprivilegedUser() : saved(geteuid()) {
    if (saved == 0) active = seteuid(65534) == 0;
  }
  ~TScopedUnprivilegedUser() {
    if (active) {
      // A fatal check cannot be used in a destructor, so a failed return is reported and the test
      // goes on.
      EXPECT_EQ(seteuid(saved), 0);
    }
  }
  TScopedUnprivilegedUser(const TScopedUnprivilegedUser&) = delete;
  TScopedUnprivilegedUser& operator=(const TScopedUnprivilegedUser&) = delete;

 private:
  uid_t saved;
  bool active = false;
};

TEST_F(DocumentFileTest, AFolderWithoutWritePermissionNamesItsReason) {
  const std::string path = folder.File("doc.zwd");
  SaveDocument(BlankDocument(), path);
  // The file itself may be written by anyone: only the folder refuses the new file.
  ASSERT_EQ(chmod(path.c_str(), 0666), 0);
  // 0555 lets the folder be entered and listed but refuses new names in it.
  ASSERT_EQ(chmod(folder.path.c_str(), 0555), 0);
  std::string message;
  {
    // Ends with the block, before the chmod below: in a run as root, nobody does not own the
    // folder and could not change its mode.
    TScopedUnprivilegedUser user;
    try {
      SaveDocument(SampleDocument(), path);
    } catch (const TZWError& e) {
      message = e.what();
    }
  }
  // Write permission returns before the contents are checked, so a failure there cannot leave the
  // folder locked.
  ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0);
  EXPECT_EQ(message, "Cannot create file\n" + path + ": Permission denied");
  EXPECT_EQ(ReadBytes(path), DocumentBytes(BlankDocument()));
}

TEST_F(DocumentFileTest, ADanglingLinkIsSavedThroughToTheFileItNames) {
  namespace fs = std::filesystem;
  fs::create_directory(folder.path / "sub");
  struct TCase {
    const char* link;
    const char* target;  // as written in the link
    const char* created;
  };
  // A relative target counts from the folder of the link, not from the current one:
  // ../up-target.zwd in sub gives up-target.zwd in the scratch folder.
  const TCase cases[] = {
      {"relative.zwd", "sub/new.zwd", "sub/new.zwd"},
      {"chain.zwd", "relative2.zwd", "sub/chained.zwd"},  // a link to a dangling link
      {"sub/up.zwd", "../up-target.zwd", "up-target.zwd"},
  };
  // Must exist before the save through chain.zwd, which leads to relative2.zwd and from there to
  // the missing sub/chained.zwd.
  fs::create_symlink("sub/chained.zwd", folder.path / "relative2.zwd");
  for (const TCase& c : cases) {
    fs::create_symlink(c.target, folder.path / c.link);
    SaveDocument(SampleDocument(), folder.File(c.link));
    // A save that put a new file in the link's place would fail here.
    EXPECT_TRUE(fs::is_symlink(folder.path / c.link)) << c.link;
    EXPECT_EQ(ReadBytes(folder.File(c.created)), SampleLayout().bytes) << c.link;
  }
  // An absolute target stands on its own and must not be joined to the link's folder.
  const fs::path absolute = folder.path / "sub" / "absolute.zwd";
  fs::create_symlink(absolute, folder.path / "absolute-link.zwd");
  SaveDocument(SampleDocument(), folder.File("absolute-link.zwd"));
  EXPECT_EQ(ReadBytes(absolute.string()), SampleLayout().bytes);
}

TEST_F(DocumentFileTest, ReplacingKeepsPermissionsAndWritesThroughALink) {
  const std::string path = folder.File("doc.zwd");
  SaveDocument(BlankDocument(), path);
  // 0640 differs from the usual 0644 and 0600 of new files, so lost permissions would show.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::filesystem::create_symlink(path, folder.path / "link.zwd");

  SaveDocument(SampleDocument(), folder.File("link.zwd"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path / "link.zwd"));
  EXPECT_EQ(ReadBytes(path), SampleLayout().bytes);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

}  // namespace

namespace {
TEST(DocumentFixtures, MatchTheirLayouts) {
  // The sample fixture is held to the hand-written layout, the empty one to the writer, whose 133
  // bytes have their own test.
  ExpectFixture("document-v11.zwd", SampleLayout().bytes);
  ExpectFixture("document-empty.zwd", DocumentBytes(BlankDocument()));
}
}  // namespace
