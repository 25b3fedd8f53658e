#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>

#include "files/document_file.h"
#include "files/file_test_support.h"
#include "files/old_formats.h"
#include "numerics/errors.h"
#include "support/recorders.h"

namespace {

const char* const path = "/old/docs/old.zwd";

// ---- Binary version 1.0 -----------------------------------------------------------------

TLayout Version10Layout(int32_t signal = 1, uint8_t eofFlag = 1, double eofValue = 4.5) {
  TLayout l;
  // The program name takes 11 bytes, its ten letters and one more, so the version double fills
  // bytes 11 to 18. Tests below rely on both numbers.
  l.Text("ZONEWRIGHT").Double(1.0, "version").Double(50).Double(40).Double(-15000);
  l.Byte(eofFlag, "eofFlag").Double(eofValue, "eofValue");
  // A constituent is a name, the count of negative and of positive charge states, then mobility,
  // pKa and concentration. Acetic acid has counts 1 and 0, sodium 0 and 1.
  l.Int32(2).Text("Acetic acid").Int32(1).Int32(0).Double(42.4).Double(4.756).Double(20);
  l.Text("Sodium").Int32(0).Int32(1).Double(51.9).Double(16).Double(10);
  // The analyte has the same start but ends in an amount text instead of a concentration. The
  // lower-case "s" is deliberate input: the import is expected to deliver "S".
  l.Int32(1).Text("Potassium").Int32(0).Int32(1).Double(76.2).Double(16).Text("s");
  l.Byte(1, "switch").Int32(signal, "signal");
  // Axis limits in file order: x, left y, right y, each as minimum and maximum.
  for (double v : {0.0, 20.0, -0.5, 2.5, -3.0, 4.0}) l.Double(v);
  l.Text("note", "trailer");
  return l;
}

// Gives each test its own message recorder and the helpers for one import. Tests that call a
// loader directly skip the resets in Import and have to look after the recorded boxes themselves.
class OldFormatsTest : public ::testing::Test {
 protected:
  TRecordingMessages messages;

  // Runs one import from a known state and returns the loader's result, 0 for converted and 1 for
  // refused. Clearing the boxes first means that boxes[0] and LastBox() belong to this import,
  // even when a test imports several times.
  int Import(const std::string& bytes, TZWData& d) {
    d = BlankDocument();
    d.SetCounts(1, 1);  // something a partial read could leave behind
    messages.boxes.clear();
    return LoadOldVersionBytes(d, bytes, path);
  }
  // Gives an empty text when no box was shown, so a missing message appears as a failed comparison
  // instead of calling back() on an empty vector.
  std::string LastBox() const { return messages.boxes.empty() ? "" : messages.boxes.back().text; }
  // Compares the saved form of both documents, which covers whatever DocumentBytes writes without
  // listing fields here. As Import sets the counts to 1 and 1 beforehand, a loader that returns
  // early without resetting the document fails this check.
  void ExpectBlank(const TZWData& d, const std::string& what) {
    EXPECT_EQ(DocumentBytes(d), DocumentBytes(BlankDocument())) << what;
  }
};

TEST_F(OldFormatsTest, Version10IsConverted) {
  TZWData d;
  ASSERT_EQ(Import(Version10Layout().bytes, d), 0);
  // A fatal check, because the next lines index boxes[0].
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Information);
  EXPECT_EQ(messages.boxes[0].text,
            "'old.zwd' is an older version file and will be converted to new format.\n\n"
            "Note: If you want to keep 'old.zwd' in the older format for further use in the older "
            "Zonewright, make a backup of 'old.zwd' before you save it in this session.\n");
  EXPECT_EQ(d.totalLength, 50);
  EXPECT_EQ(d.detectorLength, 40);
  EXPECT_EQ(d.voltage, -15000);
  EXPECT_EQ(d.eofMode, TZWData::eofMarkerTimeGiven);
  EXPECT_EQ(d.eofValue, 4.5);
  ASSERT_EQ(d.bge.Count(), 2);
  EXPECT_EQ(d.bge[1].name, "Sodium");
  EXPECT_EQ(d.bge[1].c, 10);
  ASSERT_EQ(d.analytes.Count(), 1);
  EXPECT_EQ(d.analytes[0].amount, "S");
  // One UV entry per BGE constituent, hence 2 for the two constituents in the layout.
  EXPECT_EQ(d.analytes[0].uv.size(), 2u);
  EXPECT_TRUE(d.isCorrection);
  // Signal 1 of version 1.0 is the indirect UV signal of the first BGE constituent.
  EXPECT_EQ(d.GetDisplaySignal(), TZWData::signalIndirectUV + 0);
  // The file holds six limits and the chart scale eight: the left y range -0.5 to 2.5 is used
  // twice, followed by the right range -3 to 4.
  EXPECT_EQ(d.chartScale, TChartScale(0, 20, -0.5, 2.5, -0.5, 2.5, -3, 4));
  EXPECT_EQ(d.chartScaleRef, d.chartScale);
  EXPECT_EQ(d.trailerText, "note");
  EXPECT_TRUE(d.Validate(false, false).empty()) << d.Validate(false, false);
}

// Signal 0 stays 0, while a positive signal n becomes signalIndirectUV + n - 1, so 1 gives 2 and 2
// gives 3. A nonzero EOF flag counts as set, as the 7 shows, and the marker time 4.5 is kept even
// when the flag is 0.
TEST_F(OldFormatsTest, Version10SignalAndEofAreMapped) {
  struct TCase {
    int32_t signal;
    uint8_t eofFlag;
    int32_t shown;
    int8_t eofMode;
  };
  for (const TCase& c : {TCase{0, 0, 0, 0}, TCase{1, 7, 2, 1}, TCase{2, 1, 3, 1}}) {
    TZWData d;
    ASSERT_EQ(Import(Version10Layout(c.signal, c.eofFlag).bytes, d), 0) << c.signal;
    EXPECT_EQ(d.GetDisplaySignal(), c.shown);
    EXPECT_EQ(d.eofMode, c.eofMode);
    EXPECT_EQ(d.eofValue, 4.5);
  }
}

TEST_F(OldFormatsTest, Version10BadFilesAreRefused) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"signal beyond the BGE", Version10Layout(3).bytes},
      {"negative signal", Version10Layout(-1).bytes},
      {"marker time 0", Version10Layout(1, 1, 0.0).bytes},
      {"negative marker time", Version10Layout(1, 1, -2.0).bytes},
      {"marker time -0", Version10Layout(1, 7, -0.0).bytes},
  };
  const TLayout l = Version10Layout();
  std::string b = l.bytes;
  b[l.Offset("switch")] = 2;
  cases.emplace_back("switch byte 2", b);
  for (std::size_t k = 1; k < l.DoubleOffsets().size(); ++k) {
    b = l.bytes;
    PatchDouble(b, l.DoubleOffsets()[k], std::numeric_limits<double>::quiet_NaN());
    cases.emplace_back("NaN at " + std::to_string(l.DoubleOffsets()[k]), b);
  }
  for (std::size_t n = 19; n < l.bytes.size(); ++n)
    cases.emplace_back("ends after " + std::to_string(n) + " bytes", l.bytes.substr(0, n));
  for (const auto& [what, bytes] : cases) {
    TZWData d;
    EXPECT_EQ(Import(bytes, d), 1) << what;
    EXPECT_EQ(LastBox(), "Invalid file\n") << what;
    ExpectBlank(d, what);
  }
}

// Without the EOF flag the value is unused: one that is no marker time opens as the default
// 30 min (as eofmarkertime=0 of the text formats does); a usable one is kept as it is.
TEST_F(OldFormatsTest, Version10WithoutEofOpensWhateverItsUnusedValue) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double stored, opened;
  } cases[] = {{0.0, 30.0},  {-0.0, 30.0}, {-2.0, 30.0}, {-inf, 30.0}, {inf, 30.0},
               {std::numeric_limits<double>::quiet_NaN(), 30.0},     {5.0, 5.0},
               {1e-300, 1e-300}};
  for (const auto& c : cases) {
    TZWData d;
    ASSERT_EQ(Import(Version10Layout(1, 0, c.stored).bytes, d), 0) << c.stored << " " << LastBox();
    EXPECT_EQ(d.eofMode, TZWData::eofNone) << c.stored;
    EXPECT_EQ(d.eofValue, c.opened) << c.stored;
    EXPECT_TRUE(d.Validate(false, false).empty()) << c.stored;
    // It saves as a current document that opens again with the same value.
    TZWData reopened;
    ASSERT_EQ(LoadDocumentBytes(reopened, DocumentBytes(d), path), 0) << c.stored;
    EXPECT_EQ(reopened.eofValue, c.opened) << c.stored;
  }
}

// Versions slightly above and below 1.0 are refused, so the comparison is exact and not a range.
// The binary importer is called directly, without the choice of format that LoadOldVersionBytes
// makes.
TEST_F(OldFormatsTest, Version10RequiresExactlyVersion10) {
  for (double version : {1.05, 0.9, 1.1}) {
    std::string b = Version10Layout().bytes;
    PatchDouble(b, 11, version);
    TZWData d;
    EXPECT_EQ(ImportBinaryVersion10(d, b, path), 1);
    EXPECT_EQ(messages.boxes.back().text,
              "File was created in a non-supported version of Zonewright.\nFile cannot be opened.\n");
    EXPECT_EQ(messages.boxes.back().kind, TBoxKind::Error);
    ExpectBlank(d, std::to_string(version));
    // Import is not used here, so the boxes are cleared by hand before the next version.
    messages.boxes.clear();
  }
}

// ---- Text versions 3.1 and 4.0 -----------------------------------------------------------

// An INI document as sections of key-value lines, to be changed by the tests.
struct TIniText {
  // A vector of pairs keeps the insertion order, which a map would not. Text() therefore gives the
  // same bytes on each run, and a test can address a section by its index.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections;

  // Replaces the value of an existing key in place, otherwise adds the key to the end of its
  // section, otherwise adds a new section at the end. Changing a value thus leaves the order of
  // the document as it was. Returns the object so that calls can be chained.
  TIniText& Set(const std::string& section, const std::string& key, const std::string& value) {
    for (auto& [name, keys] : sections)
      if (name == section) {
        for (auto& [k, v] : keys)
          if (k == key) {
            v = value;
            return *this;
          }
        keys.emplace_back(key, value);
        return *this;
      }
    sections.push_back({section, {{key, value}}});
    return *this;
  }
  // Removes the key but leaves the section header, even if the section becomes empty. This differs
  // from RemoveSection, and the import reports a missing key and a missing section differently. An
  // unknown section or key changes nothing.
  TIniText& Remove(const std::string& section, const std::string& key) {
    for (auto& [name, keys] : sections)
      if (name == section) std::erase_if(keys, [&](const auto& kv) { return kv.first == key; });
    return *this;
  }
  TIniText& RemoveSection(const std::string& section) {
    std::erase_if(sections, [&](const auto& s) { return s.first == section; });
    return *this;
  }
  // Writes the values as they are, without quoting or escaping, so control characters and bytes of
  // any encoding reach the importer unchanged.
  std::string Text() const {
    std::string t;
    for (const auto& [name, keys] : sections) {
      t += "[" + name + "]\r\n";
      for (const auto& [k, v] : keys) t += k + "=" + v + "\r\n";
      t += "\r\n";
    }
    return t;
  }
};

// The valid 4.0 document that the text tests start from. The sections come out in the order of
// their first Set call: general, additional, eggraph, bge, bge1, bge2, analytes, analyte1. A new
// section in between would shift the indexes 4 and 5 used by the test for constituents named NONE.
TIniText Version40() {
  TIniText t;
  t.Set("general", "program", "Zonewright").Set("general", "version", "4.0").Set("general", "camode", "1");
  t.Set("additional", "totcaplen", "60").Set("additional", "detcaplen", "52.5");
  t.Set("additional", "detelectrode", "1").Set("additional", "voltage", "15000");
  t.Set("additional", "electroosmoticflow", "1").Set("additional", "eofmarkertime", "3.25");
  t.Set("eggraph", "xmin", "0").Set("eggraph", "xmax", "25").Set("eggraph", "yleftmin", "-0.2");
  t.Set("eggraph", "yleftmax", "1.5").Set("eggraph", "yrightmin", "-2").Set("eggraph", "yrightmax", "0.5");
  t.Set("bge", "ions", "2");
  t.Set("bge1", "name", "Acetic acid").Set("bge1", "charge", "-1").Set("bge1", "mobility1", "42.4");
  t.Set("bge1", "pKa1", "4.756").Set("bge1", "concentration", "20");
  t.Set("bge2", "name", "Histidine").Set("bge2", "charge", "2").Set("bge2", "mobility1", "28.8");
  t.Set("bge2", "pKa1", "6.0").Set("bge2", "mobility2", "50").Set("bge2", "pKa2", "1.82");
  t.Set("bge2", "concentration", "10");
  t.Set("analytes", "ions", "1");
  t.Set("analyte1", "name", "Potassium").Set("analyte1", "charge", "1");
  t.Set("analyte1", "mobility1", "76.2").Set("analyte1", "pKa1", "16");
  return t;
}

TEST_F(OldFormatsTest, Version40IsConverted) {
  TZWData d;
  ASSERT_EQ(Import(Version40().Text(), d), 0) << LastBox();
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Information);
  EXPECT_EQ(messages.boxes[0].text,
            "'old.zwd' was created in Zonewright 4.0 and will be transfered for further use in "
            "Zonewright 5.4\n\nNote: If you want to keep the old version of 'old.zwd' for further "
            "use in Zonewright 4.0, make a backup of 'old.zwd' before you save it in this "
            "session.\n");
  EXPECT_EQ(d.totalLength, 60);
  EXPECT_EQ(d.detectorLength, 52.5);
  EXPECT_EQ(d.voltage, 15000);
  EXPECT_EQ(d.eofMode, TZWData::eofMarkerTimeGiven);
  EXPECT_EQ(d.eofValue, 3.25);
  EXPECT_EQ(d.chartScale, TChartScale(0, 25, -0.2, 1.5, -0.2, 1.5, -2, 0.5));
  EXPECT_EQ(d.chartScaleRef, d.chartScale);
  ASSERT_EQ(d.bge.Count(), 2);
  EXPECT_EQ(d.bge[0].nNeg, 1);
  EXPECT_EQ(d.bge[0].UOf(-1), 42.4);
  EXPECT_EQ(d.bge[0].c, 20);
  EXPECT_EQ(d.bge[1].nPos, 2);
  // For positive charges mobility1 belongs to the form +1 and comes first: 28.8, then 50. Negative
  // charges are stored the other way round, which a later test checks.
  EXPECT_EQ(d.bge[1].u, (std::vector<double>{28.8, 50}));
  EXPECT_EQ(d.bge[1].pKa, (std::vector<double>{6.0, 1.82}));
  // Three forms for a charge of 2: 0, +1 and +2.
  EXPECT_EQ(d.bge[1].cForm.size(), 3u);
  ASSERT_EQ(d.analytes.Count(), 1);
  // The text document has no amount key for the analyte, so "M" is what the import fills in.
  EXPECT_EQ(d.analytes[0].amount, "M");
  EXPECT_EQ(d.analytes[0].uv.size(), 2u);
  EXPECT_TRUE(d.isCorrection);
  EXPECT_EQ(d.GetDisplaySignal(), 0);
  EXPECT_EQ(d.trailerText, "");
  EXPECT_TRUE(d.Validate(false, false).empty()) << d.Validate(false, false);
}

// The same document with another version text: the version alone decides whether the correction is
// on.
TEST_F(OldFormatsTest, Version31HasNoIonicStrengthCorrection) {
  TZWData d;
  ASSERT_EQ(Import(Version40().Set("general", "version", "3.1").Text(), d), 0) << LastBox();
  EXPECT_FALSE(d.isCorrection);
  EXPECT_NE(messages.boxes[0].text.find("created in Zonewright 3.1 and"), std::string::npos);
}

// The polarity decides the sign and the voltage key supplies the magnitude: -15000 with
// detelectrode 1 becomes 15000, and 15000 with 0 becomes -15000. In the second case detelectrode 1
// outweighs camode 0. Without detelectrode camode decides, and without both the result is
// positive.
TEST_F(OldFormatsTest, PolarityMarkerTimeAndChargeStatesAreConverted) {
  struct TCase {
    const char* detElectrode;  // nullptr: absent
    const char* caMode;
    const char* voltage;
    double expected;
  };
  for (const TCase& c : {TCase{"0", "1", "15000", -15000}, TCase{"1", "0", "-15000", 15000},
                         TCase{nullptr, "0", "15000", -15000}, TCase{nullptr, nullptr, "-15000", 15000}}) {
    TIniText t = Version40().Set("additional", "voltage", c.voltage);
    if (c.detElectrode) t.Set("additional", "detelectrode", c.detElectrode);
    else t.Remove("additional", "detelectrode");
    if (c.caMode) t.Set("general", "camode", c.caMode);
    else t.Remove("general", "camode");
    TZWData d;
    ASSERT_EQ(Import(t.Text(), d), 0) << LastBox();
    EXPECT_EQ(d.voltage, c.expected) << c.voltage;
  }

  TZWData d;
  // A stored marker time of 0 is replaced by 30, unlike in version 1.0, where 0 makes the file
  // invalid.
  ASSERT_EQ(Import(Version40().Set("additional", "eofmarkertime", "0")
                       .Set("additional", "electroosmoticflow", "0").Text(), d), 0);
  EXPECT_EQ(d.eofValue, 30.0);
  EXPECT_EQ(d.eofMode, TZWData::eofNone);

  // charge -2: mobility1 and pKa1 belong to the form -1, which sits after the form -2.
  ASSERT_EQ(Import(Version40().Set("bge1", "charge", "-2").Set("bge1", "mobility2", "70")
                       .Set("bge1", "pKa2", "7.2").Text(), d), 0) << LastBox();
  EXPECT_EQ(d.bge[0].u, (std::vector<double>{70, 42.4}));
  EXPECT_EQ(d.bge[0].pKa, (std::vector<double>{7.2, 4.756}));
  EXPECT_EQ(d.bge[0].UOf(-1), 42.4);
}

// Removing a constituent has to shrink the data kept per constituent as well, so the sizes of uv
// and eigenmobilities are checked along with the count. A removed one first and one in the middle
// show that the remaining two keep their order.
TEST_F(OldFormatsTest, ConstituentsNamedNoneAreRemoved) {
  // NONE, Acetic acid, NONE, Histidine.
  TIniText t = Version40().Set("bge", "ions", "4");
  // Copies, not references, since both sections are overwritten below. Index 4 is bge1 and 5 is
  // bge2.
  const auto acetic = t.sections[4].second, histidine = t.sections[5].second;
  // No mobility or pKa is needed here because the charge is 0.
  const std::vector<std::pair<std::string, std::string>> none = {{"name", "NONE"}, {"charge", "0"}, {"concentration", "0"}};
  t.sections[4].second = none;
  t.sections[5].second = acetic;
  // The added sections stand after the analytes, so the import finds sections by name and not by
  // position.
  t.sections.push_back({"bge3", none});
  t.sections.push_back({"bge4", histidine});
  TZWData d;
  ASSERT_EQ(Import(t.Text(), d), 0) << LastBox();
  ASSERT_EQ(d.bge.Count(), 2);
  EXPECT_EQ(d.bge[0].name, "Acetic acid");
  EXPECT_EQ(d.bge[1].name, "Histidine");
  EXPECT_EQ(d.analytes[0].uv.size(), 2u);
  EXPECT_EQ(d.eigenmobilities.size(), 2u);

  // Two consecutive ones at the end.
  t = Version40().Set("bge", "ions", "4");
  // Two neighbours catch a removal loop that steps over the element moving into the freed place.
  // The spaces around the name show that it is compared after trimming.
  for (const char* s : {"bge3", "bge4"})
    t.Set(s, "name", " NONE ").Set(s, "charge", "1").Set(s, "mobility1", "1").Set(s, "pKa1", "1")
        .Set(s, "concentration", "0");
  ASSERT_EQ(Import(t.Text(), d), 0) << LastBox();
  EXPECT_EQ(d.bge.Count(), 2);
}

// Applies one change to a fresh valid document per case and expects the full path, the specific
// problem and a blank document. Since the base document is valid, the message can be traced to
// that change.
TEST_F(OldFormatsTest, TextRejectionsNameTheFileAndTheProblem) {
  using TChange = std::function<void(TIniText&)>;
  // The inner lambda captures by value because it runs after this call has returned; the pointers
  // it copies refer to string literals, which live as long as the program.
  const auto remove = [](const char* s, const char* k) -> TChange {
    return [=](TIniText& t) { t.Remove(s, k); };
  };
  const auto set = [](const char* s, const char* k, std::string v) -> TChange {
    return [=](TIniText& t) { t.Set(s, k, v); };
  };
  const auto drop = [](const char* s) -> TChange { return [=](TIniText& t) { t.RemoveSection(s); }; };
  const std::string missing = "\nFile read error: missing section";
  const std::string runParameter = "\nFile read error: Wrong run parameter";
  const std::string chart = "\nFile read error: Wrong chart parameter";
  const std::string sections = "\nFile read error: wrong number of sections";
  const std::string charge = "\nFile read error: wrong charge";
  // The limits are tested on both sides: 1000 BGE constituents and 10000 analytes pass the count
  // check and fail at the first section not found, while 1001 and 10001 fail the count itself. Too
  // many numbered sections for the count give another message than too few. Versions 3.5 and 5.4
  // are refused, so lying above 3.1 is not enough.
  const std::vector<std::pair<TChange, std::string>> cases = {
      {drop("general"), "\nFile read error: Non-Zonewright document, non-supported version or missing section"},
      {set("general", "program", "zonewright"), "\nFile is not Zonewright Document"},
      {remove("general", "program"), "\nFile is not Zonewright Document"},
      {remove("general", "version"), "\nInvalid version, file cannot be used"},
      {set("general", "version", "four"), "\nInvalid version, file cannot be used"},
      {set("general", "version", "3.5"), "\nNon-supported Zonewright document version. Only existing versions 3.1 and higher are supported."},
      {set("general", "version", "5.4"), "\nNon-supported Zonewright document version. Only existing versions 3.1 and higher are supported."},
      {drop("additional"), missing},
      {remove("additional", "totcaplen"), runParameter},
      {remove("additional", "detcaplen"), runParameter},
      {remove("additional", "voltage"), runParameter},
      {[](TIniText& t) { t.Remove("additional", "voltage").Set("additional", "detelectrode", "0"); }, runParameter},
      {[](TIniText& t) { t.Remove("additional", "eofmarkertime").Set("additional", "electroosmoticflow", "0"); }, runParameter},
      {set("additional", "totcaplen", "1,5"), runParameter},
      {drop("eggraph"), missing},
      {remove("eggraph", "xmin"), chart},
      {remove("eggraph", "yrightmax"), chart},
      {set("eggraph", "yleftmin", "nan"), chart},
      {drop("bge"), missing},
      {remove("bge", "ions"), "\nFile read error: Wrong BGE constituents count"},
      {set("bge", "ions", "two"), "\nFile read error: Wrong BGE constituents count"},
      {set("bge3", "name", "x"), sections},
      {drop("bge2"), missing},
      {set("bge", "ions", "1000"), missing},  // the most that is read: no section allocated
      {set("bge", "ions", "1001"), "\nFile read error: Wrong BGE constituents count"},
      {set("bge", "ions", "2147483647"), "\nFile read error: Wrong BGE constituents count"},
      {set("bge1", "name", std::string("Acetic\0acid", 11)), "\nFile read error: wrong name"},
      {remove("bge1", "name"), "\nFile read error: wrong name"},
      {remove("bge1", "charge"), charge},
      {set("bge1", "charge", "4"), charge},
      {set("bge1", "charge", "-4"), charge},
      {remove("bge2", "mobility2"), "\nFile read error: wrong mobility"},
      {set("bge2", "mobility1", "inf"), "\nFile read error: wrong mobility"},
      {remove("bge2", "pKa1"), "\nFile read error: wrong pKa"},
      {remove("bge1", "concentration"), "\nFile read error: wrong concentration"},
      {drop("analytes"), missing},
      {remove("analytes", "ions"), "\nFile read error: Wrong analytes count"},
      {set("analyte1", "charge", "0"), charge},
      {set("analyte2", "name", "x"), sections},
      {set("analytes", "ions", "3"), missing},
      {set("analytes", "ions", "10000"), missing},
      {set("analytes", "ions", "10001"), "\nFile read error: Wrong analytes count"},
  };
  for (const auto& [change, message] : cases) {
    TIniText t = Version40();
    change(t);
    TZWData d;
    EXPECT_EQ(Import(t.Text(), d), 1) << message;
    EXPECT_EQ(messages.boxes.back().kind, TBoxKind::Error);
    EXPECT_EQ(LastBox(), path + message + "\n");
    ExpectBlank(d, message);
  }
}

// A NUL inside a name would pass validation and then make every save fail.
TEST_F(OldFormatsTest, ANulInsideANameIsRefusedAsTheWriterWouldRefuseIt) {
  // Starts from the stored sample document instead of the builder, so the bytes take the same form
  // as a file on disk.
  std::string bytes = ReadBytes(std::string(ZW_TEST_DATA) + "/files/document-v40.zwd");
  const std::string name = "name=Acetic acid";
  const std::size_t at = bytes.find(name);
  ASSERT_NE(at, std::string::npos);
  // The explicit length 16 is needed, since a string built from the literal alone would end at the
  // NUL. The replacement is as long as the original, so nothing else in the document moves.
  bytes.replace(at, name.size(), std::string("name=Acetic\0acid", 16));
  TZWData d;
  EXPECT_EQ(Import(bytes, d), 1);
  EXPECT_EQ(LastBox(), std::string(path) + "\nFile read error: wrong name\n");
  ExpectBlank(d, "NUL");
}

// A negative count gives the generic message without the path, unlike a count above the limit,
// which names the file and the list concerned.
TEST_F(OldFormatsTest, NegativeCountsAreInvalidFiles) {
  for (const char* section : {"bge", "analytes"}) {
    TZWData d;
    EXPECT_EQ(Import(Version40().Set(section, "ions", "-1").Text(), d), 1);
    EXPECT_EQ(LastBox(), "Invalid file\n") << section;
    ExpectBlank(d, section);
  }
}

// Covers three ways out of the import: success, a refusal with a specific message and one with the
// generic message. Each has to put the comma back, and the version in the box is still written
// with a dot.
TEST_F(OldFormatsTest, DecimalSeparatorIsDotDuringTheImportAndRestoredAfterwards) {
  TScopedLocale comma(',');
  TZWData d;
  ASSERT_EQ(Import(Version40().Text(), d), 0);
  EXPECT_EQ(NumberLocale().decimalSeparator, ',');
  EXPECT_NE(messages.boxes[0].text.find("Zonewright 4.0 and"), std::string::npos);
  EXPECT_EQ(Import(Version40().Remove("bge1", "name").Text(), d), 1);
  EXPECT_EQ(NumberLocale().decimalSeparator, ',');
  EXPECT_EQ(Import(Version40().Set("bge", "ions", "-3").Text(), d), 1);
  EXPECT_EQ(NumberLocale().decimalSeparator, ',');
}

// The byte E9 is converted to the UTF-8 pair C3 A9. With the mark in front the same pair is taken
// over unchanged; read as Windows-1252 it would turn into two characters. The mark also must not
// hide the first section header.
TEST_F(OldFormatsTest, TextIsWindows1252UnlessItStartsWithAUtf8Mark) {
  TZWData d;
  ASSERT_EQ(Import(Version40().Set("bge1", "name", "Ac\xE9tate").Text(), d), 0);
  EXPECT_EQ(d.bge[0].name, "Ac\xC3\xA9tate");
  ASSERT_EQ(Import("\xEF\xBB\xBF" + Version40().Set("bge1", "name", "Ac\xC3\xA9tate").Text(), d), 0);
  EXPECT_EQ(d.bge[0].name, "Ac\xC3\xA9tate");
}

TEST_F(OldFormatsTest, LoadOldVersionReadsTheFileItself) {
  TScratchFolder folder;
  const std::string file = folder.File("old.zwd");
  WriteBytes(file, Version40().Text());
  TZWData d;
  EXPECT_EQ(LoadOldVersion(file, d), 0);
  EXPECT_EQ(d.bge.Count(), 2);
  // A file that cannot be read raises an exception, in contrast to unsuitable contents, which give
  // a message box and the result 1.
  EXPECT_THROW(LoadOldVersion(folder.File("gone.zwd"), d), TZWError);
}

}  // namespace

namespace {
// Compares the stored samples with what the builders produce now, so a change to a default in a
// builder shows up here until the samples are renewed. The 3.1 sample differs from the 4.0 one in
// its version text alone.
TEST(OldFormatFixtures, MatchTheirLayouts) {
  ExpectFixture("document-v10.zwd", Version10Layout().bytes);
  ExpectFixture("document-v40.zwd", Version40().Text());
  ExpectFixture("document-v31.zwd", Version40().Set("general", "version", "3.1").Text());
}
}  // namespace
