/*
 * Checks the document as a data container: defaults, changes to its lists, clearing, validation
 * texts, copying and the hook for the calculation engine. The central concern is that data held
 * per BGE constituent lives in several parallel vectors, which SetCounts, AddBGE and RemoveBGE
 * must change together along with the displayed signal. Most list tests start from the Document
 * builder, whose values encode their position, so a misplaced entry shows up as a wrong number.
 * Validation tests compare the whole text, which fixes the order of the messages too.
 */
#include "model/document.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/calculator.h"
#include "model_fixtures.h"
#include "support/raises.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

// A blank document with BGE constituents named B0, B1, ... and analytes A0, A1, ...; the UV
// value of analyte a relative to BGE constituent k is 10 a + k, eigenmobility k is k.
TZWData Document(int nBGE, int nAnalytes) {
  TZWData d;
  d.Reset();
  d.SetCounts(nBGE, nAnalytes);
  for (int k = 0; k < nBGE; ++k) {
    d.bge[k] = MakeAcid<TConstituentB>("B" + std::to_string(k));
    d.eigenmobilities[static_cast<std::size_t>(k)] = k;
    d.eigenpeakTimes[static_cast<std::size_t>(k)] = 100 + k;
  }
  for (int a = 0; a < nAnalytes; ++a) {
    d.analytes[a] = MakeAcid<TConstituentA>("A" + std::to_string(a));
    // Assigning a fresh acid replaces the whole analyte, its uv included, so uv must be sized
    // again before the loop writes to it. Analyte 1 with three constituents gets {10, 11, 12}.
    d.analytes[a].SetBGECount(nBGE);
    for (int k = 0; k < nBGE; ++k) d.analytes[a].uv[static_cast<std::size_t>(k)] = 10 * a + k;
  }
  return d;
}

// The invariant behind the count and removal tests: eigenmobilities, eigenpeakTimes and the uv of
// an analyte hold one entry per BGE constituent, at the constituent's index. analytes.nBGE carries
// the same count, which sizes uv for analytes added later.
void ExpectAligned(const TZWData& d) {
  const std::size_t n = d.bge.items.size();
  EXPECT_EQ(d.eigenmobilities.size(), n);
  EXPECT_EQ(d.eigenpeakTimes.size(), n);
  EXPECT_EQ(d.analytes.nBGE, static_cast<int>(n));
  for (const TConstituentA& a : d.analytes.items) EXPECT_EQ(a.uv.size(), n);
}

TEST(Document, ConstructedEmptyThenReset) {
  // Construction leaves the run parameters at 0, which Validate rejects for the lengths and the
  // voltage; Reset supplies defaults that pass.
  TZWData d(0, 0);
  EXPECT_EQ(d.displaySignal, 0);
  EXPECT_EQ(d.totalLength, 0);
  EXPECT_EQ(d.detectorLength, 0);
  EXPECT_EQ(d.voltage, 0);
  EXPECT_EQ(d.eofMode, 0);
  EXPECT_EQ(d.eofValue, 0);
  EXPECT_TRUE(d.isCorrection);
  EXPECT_EQ(d.chartScale, TChartScale());
  EXPECT_EQ(d.chartScaleRef, TChartScale());
  EXPECT_EQ(d.Validate(false, false),
            "Total capillary length must be positive.\n"
            "Capillary length to detector must be positive.\n"
            "Voltage must be non-zero.\n");

  d.SetCounts(2, 1);
  d.SetTrailerText("notes");
  d.isCorrection = false;
  d.eofMode = 2;
  d.Reset();
  EXPECT_EQ(d.Validate(false, false), "");
  EXPECT_EQ(d.Validate(true, true), "");
  EXPECT_EQ(d.bge.Count(), 0);
  EXPECT_EQ(d.analytes.Count(), 0);
  EXPECT_TRUE(d.eigenmobilities.empty());
  EXPECT_TRUE(d.isCorrection);
  EXPECT_EQ(d.totalLength, 80);
  EXPECT_EQ(d.detectorLength, 70);
  EXPECT_EQ(d.voltage, 20000);
  EXPECT_EQ(d.eofMode, TZWData::eofNone);
  EXPECT_EQ(d.eofValue, 30);
  EXPECT_EQ(d.trailerText, "");
  const TChartScale defaults(0, 60, -1, 1, -1, 1, -1, 1);
  EXPECT_EQ(d.chartScale, defaults);
  EXPECT_EQ(d.chartScaleRef, defaults);
}

// Holds only while other tests put the globals back: one that changes ZWData or DBC has to restore
// it, as TDatabaseScope does for the database.
TEST(Document, GlobalObjectsStartEmpty) {
  EXPECT_EQ(ZWData.bge.Count(), 0);
  EXPECT_EQ(ZWData.analytes.Count(), 0);
  EXPECT_EQ(ZWData.chartScale, TChartScale());
  EXPECT_EQ(DBC.Count(), 0);
}

TEST(DocumentCounts, SetCountsKeepsTheUvEntriesAligned) {
  TZWData d(2, 1);
  EXPECT_EQ(NamesOf(d.bge), (std::vector<std::string>{"NONE", "NONE"}));
  EXPECT_EQ(d.analytes[0].uv, (std::vector<double>{0, 0}));
  EXPECT_EQ(d.eigenmobilities, (std::vector<double>{0, 0}));
  EXPECT_EQ(d.eigenpeakTimes, (std::vector<double>{0, 0}));
  ExpectAligned(d);

  d = Document(2, 2);
  // Growing appends: a third constituent gives existing analytes a third uv entry of 0, and the
  // new analyte starts with three zeros. Shrinking to one constituent cuts from the end, leaving
  // {10} for analyte 1.
  d.SetCounts(3, 3);
  ExpectAligned(d);
  EXPECT_EQ(d.analytes[1].uv, (std::vector<double>{10, 11, 0}));
  EXPECT_EQ(d.analytes[2].uv, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(d.eigenmobilities, (std::vector<double>{0, 1, 0}));
  d.SetCounts(1, 2);
  ExpectAligned(d);
  EXPECT_EQ(d.analytes[1].uv, std::vector<double>{10});
  EXPECT_EQ(NamesOf(d.bge), std::vector<std::string>{"B0"});
}

TEST(DocumentCounts, NegativeCountsRaiseBeforeAnyChange) {
  TZWData d = Document(2, 1);
  const TZWData before = d;
  EXPECT_EQ(Raised([&] { d.SetCounts(-1, 0); }), "Internal error: ZWData: invalid index (-1)");
  // The first count is valid here and the second is not. Both must be checked before the BGE list
  // shrinks, or uv would already be down to one entry.
  EXPECT_EQ(Raised([&] { d.SetCounts(1, -2); }), "Internal error: ZWData: invalid index (-2)");
  EXPECT_EQ(d.bge.Count(), 2);
  EXPECT_EQ(d.analytes[0].uv, before.analytes[0].uv);
  ExpectAligned(d);
}

TEST(DocumentCounts, DisplaySignalFollowsTheBgeCount) {
  struct Case {
    int shown, nBGE, expected;
  };
  // Signal 0 is conductivity, 1 is direct UV and 2 + k is indirect UV of constituent k. Signal 3
  // therefore needs two constituents: with one left it falls back to 0, with two it stays.
  for (const Case& c : std::vector<Case>{{3, 1, 0}, {3, 2, 3}, {2, 0, 0}, {1, 0, 1}, {4, 3, 4}}) {
    SCOPED_TRACE("shown " + std::to_string(c.shown) + ", nBGE " + std::to_string(c.nBGE));
    TZWData d = Document(3, 1);
    // Written straight to the field, so chartScaleRef keeps the 60 from Reset. It takes over the
    // 12 set on the next line only if SetCounts has to change the signal.
    d.displaySignal = c.shown;
    d.chartScale.timeEnd = 12;
    d.SetCounts(c.nBGE, 1);
    EXPECT_EQ(d.GetDisplaySignal(), c.expected);
    // Showing another signal makes the current ranges the undo-zoom ranges.
    EXPECT_EQ(d.chartScaleRef.timeEnd, c.expected == c.shown ? 60 : 12);
  }
}

TEST(DocumentCounts, AddBgeAppendsACopy) {
  TZWData d = Document(1, 2);
  TConstituentB b = Make<TConstituentB>("Tris", 0, 1, {29.5}, {8.076});
  b.c = 20;
  b.uEff = 3;
  d.AddBGE(b);
  ExpectAligned(d);
  EXPECT_EQ(d.bge[1].name, "Tris");
  EXPECT_EQ(d.bge[1].c, 20);
  EXPECT_EQ(d.bge[1].uEff, 3);
  EXPECT_EQ(d.bge[1].cForm, b.cForm);
  EXPECT_EQ(d.analytes[1].uv, (std::vector<double>{10, 0}));
  // Growth can move a vector's elements, so AddBGE has to cope with an argument that lives inside
  // the list it extends.
  d.AddBGE(d.bge[0]);  // an element of the list itself
  EXPECT_EQ(NamesOf(d.bge), (std::vector<std::string>{"B0", "Tris", "B0"}));
}

TEST(DocumentRemove, DisplayedSignalKeepsNamingItsConstituent) {
  struct Case {
    int shown, removed, expected;
  };
  // A signal s of 2 or more shows constituent s - 2. Removing an earlier one lowers s by 1,
  // removing that one gives 0, and removing a later one leaves s alone: signal 4 shows B2 and
  // becomes 3 when position 1 goes, while signal 3 shows B1 and survives the removal of position
  // 2.
  const std::vector<Case> cases = {
      {4, 1, 3},  // indirect UV of B2 stays the signal of B2
      {4, 2, 0},  // the shown constituent goes: conductivity
      {4, 0, 3}, {2, 0, 0}, {3, 0, 2},
      {3, 2, 3}, {1, 0, 1},  // direct UV is not a constituent's signal
      {0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("shown " + std::to_string(c.shown) + ", removed " + std::to_string(c.removed));
    TZWData d = Document(3, 2);
    d.SetDisplaySignal(c.shown);
    d.RemoveBGE(c.removed);
    EXPECT_EQ(d.GetDisplaySignal(), c.expected);
  }
}

TEST(DocumentRemove, UvEntriesAndEigenvaluesFollowTheirConstituent) {
  TZWData d = Document(3, 2);
  // Taking out the middle constituent tells removal by position from cutting the end: uv {10, 11,
  // 12} must become {10, 12}, not {10, 11}.
  d.RemoveBGE(1);
  ExpectAligned(d);
  EXPECT_EQ(NamesOf(d.bge), (std::vector<std::string>{"B0", "B2"}));
  EXPECT_EQ(d.analytes[0].uv, (std::vector<double>{0, 2}));
  EXPECT_EQ(d.analytes[1].uv, (std::vector<double>{10, 12}));
  EXPECT_EQ(d.eigenmobilities, (std::vector<double>{0, 2}));
  EXPECT_EQ(d.eigenpeakTimes, (std::vector<double>{100, 102}));
  // Later analytes get uv entries for the new count.
  d.SetCounts(2, 3);
  EXPECT_EQ(d.analytes[2].uv.size(), 2u);

  d.RemoveAnalyte(0);
  EXPECT_EQ(NamesOf(d.analytes), (std::vector<std::string>{"A1", "NONE"}));
}

TEST(DocumentRemove, InvalidPositionsRaiseBeforeAnyChange) {
  TZWData d = Document(2, 1);
  d.SetDisplaySignal(3);
  EXPECT_EQ(Raised([&] { d.RemoveBGE(2); }), "Internal error: ZWData: invalid index (2)");
  EXPECT_EQ(Raised([&] { d.RemoveBGE(-1); }), "Internal error: ZWData: invalid index (-1)");
  EXPECT_EQ(Raised([&] { d.RemoveAnalyte(1); }), "Internal error: ZWData: invalid index (1)");
  // An analyte whose uv is short (written directly) stops the removal before it starts.
  d.analytes[0].uv.resize(1);
  // Position 1 exists in the BGE list but not in the shortened uv, so the check has to cover the
  // analytes before anything is erased. Signal 3 shows B1 and would have become 0 had the removal
  // begun.
  EXPECT_EQ(Raised([&] { d.RemoveBGE(1); }), "Internal error: ZWData: invalid index (1)");
  EXPECT_EQ(d.bge.Count(), 2);
  EXPECT_EQ(d.eigenmobilities.size(), 2u);
  EXPECT_EQ(d.analytes.Count(), 1);
  EXPECT_EQ(d.GetDisplaySignal(), 3);
  EXPECT_EQ(Raised([] { TXYVector(-1); }), "Internal error: ZWData: invalid index (-1)");
}

TEST(Document, ClearResultsZeroesResultsAndKeepsInputs) {
  TZWData d = Document(2, 1);
  d.bge[0].c = 5;
  d.bge[0].uEff = -20;
  d.bge[0].cForm = {4, 1};
  d.analytes[0].amount = "S";
  d.analytes[0].uEff = d.analytes[0].tMax = d.analytes[0].condSignal = d.analytes[0].emd = 7;
  d.pH = d.ionicStrength = d.conductivity = d.resistivity = d.bufferCapacity = 1;
  d.eofMobility = d.eofMarkerTime = 1;
  d.electropherogram = TXYVector(3);
  d.ClearResults();
  EXPECT_EQ(d.bge[0].c, 5);
  EXPECT_EQ(d.bge[0].uEff, 0);
  // Form concentrations are zeroed but keep their length, one entry per charge form; the
  // electropherogram, by contrast, is emptied.
  EXPECT_EQ(d.bge[0].cForm, (std::vector<double>{0, 0}));
  EXPECT_EQ(d.analytes[0].amount, "S");
  EXPECT_EQ(d.analytes[0].uEff + d.analytes[0].tMax + d.analytes[0].condSignal + d.analytes[0].emd,
            0);
  // uv counts as a result. It was {0, 1}, and its length must survive the clearing to stay aligned
  // with the BGE list.
  EXPECT_EQ(d.analytes[0].uv, (std::vector<double>{0, 0}));
  EXPECT_EQ(d.eigenmobilities, (std::vector<double>{0, 0}));
  EXPECT_EQ(d.eigenpeakTimes, (std::vector<double>{0, 0}));
  for (double r : {d.pH, d.ionicStrength, d.conductivity, d.resistivity, d.bufferCapacity,
                   d.eofMobility, d.eofMarkerTime})
    EXPECT_EQ(r, 0);
  EXPECT_EQ(d.electropherogram.Count(), 0);
  ExpectAligned(d);
}

TEST(DocumentValidate, RunParameterMessages) {
  struct Case {
    const char* what;
    double total, detector, voltage;
    int eofMode;
    double eofValue;
    std::string expected;
  };
  const std::string total = "Total capillary length must be positive.\n";
  const std::string detector = "Capillary length to detector must be positive.\n";
  const std::string order =
      "Capillary length to detector must be less or equal to total capillary length.\n";
  const std::string voltage = "Voltage must be non-zero.\n";
  const std::string marker = "EOF marker time must be positive.\n";
  // The order message appears unless detector <= total holds, and with NaN it never holds, so a
  // NaN length yields its own message and the order message. With total 0 and detector -1 the
  // order is fine and the message stays away; with -1 and 0 it appears. The EOF value is checked
  // as a marker time in mode 1, not in modes 0 and 2.
  const std::vector<Case> cases = {
      {"defaults", 80, 70, 20000, 0, 30, ""},
      {"equal lengths", 80, 80, 20000, 0, 30, ""},
      {"detector beyond the end", 80, 90, 20000, 0, 30, order},
      {"negative voltage", 80, 70, -15000, 0, 30, ""},
      {"marker time 0 in mode 1", 80, 70, 20000, 1, 0, marker},
      {"marker time 0 in mode 0", 80, 70, 20000, 0, 0, ""},
      {"mobility 0 in mode 2", 80, 70, 20000, 2, 0, ""},
      {"NaN total length", nan, 70, 20000, 0, 30, total + order},
      {"NaN detector length", 80, nan, 20000, 0, 30, detector + order},
      {"NaN voltage", 80, 70, nan, 0, 30, voltage},
      {"NaN marker time", 80, 70, 20000, 1, nan, marker},
      {"all of them", 0, -1, 0, 1, -2, total + detector + voltage + marker},
      {"a negative total below the detector", -1, 0, 1, 0, 30, total + detector + order},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZWData d;
    d.Reset();
    d.totalLength = c.total;
    d.detectorLength = c.detector;
    d.voltage = c.voltage;
    d.eofMode = static_cast<int8_t>(c.eofMode);
    d.eofValue = c.eofValue;
    EXPECT_EQ(d.Validate(false, false), c.expected);
  }
}

TEST(DocumentValidate, ResultMessagesOnlyWithCheckResults) {
  struct Case {
    const char* what;
    double TZWData::*field;
    double value;
    std::string expected;
  };
  // The limit is 0 itself: -1e-300 is rejected, so no tolerance applies, while 0 passes, as it
  // must for a document without results. NaN is rejected as well.
  const std::vector<Case> cases = {
      {"ionic strength", &TZWData::ionicStrength, -1, "Ionic strength must be positive.\n"},
      {"conductivity", &TZWData::conductivity, nan, "Conductivity must be positive.\n"},
      {"resistivity", &TZWData::resistivity, -1e-300, "Resistivity must be positive.\n"},
      {"buffer capacity", &TZWData::bufferCapacity, -1, "Buffer capacity must be positive.\n"},
      {"buffer capacity NaN", &TZWData::bufferCapacity, nan, "Buffer capacity must be positive.\n"},
      {"buffer capacity 0", &TZWData::bufferCapacity, 0, ""},
      {"pH is not checked", &TZWData::pH, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TZWData d;
    d.Reset();
    d.*c.field = c.value;
    EXPECT_EQ(d.Validate(true, false), c.expected);
    EXPECT_EQ(d.Validate(false, false), "");
  }
  TZWData d;
  d.Reset();
  d.ionicStrength = d.conductivity = d.resistivity = d.bufferCapacity = -1;
  EXPECT_EQ(d.Validate(true, false),
            "Ionic strength must be positive.\nConductivity must be positive.\n"
            "Resistivity must be positive.\nBuffer capacity must be positive.\n");
}

TEST(DocumentValidate, ListsAfterRunParametersAndBeforeResults) {
  TZWData d = Document(2, 1);
  d.voltage = 0;
  d.bge[1].SetName("none");
  d.bge[0].c = 1;
  // 2 + 0 = 2 against c = 1 is a result error, yet it is reported under its constituent's heading,
  // ahead of the document's own results.
  d.bge[0].cForm = {2, 0};
  d.analytes[0].amount = "XXL";
  d.ionicStrength = -1;
  EXPECT_EQ(d.Validate(true, false),
            "Voltage must be non-zero.\n"
            "\n1. BGE constituent ('B0'):\nAll c(i) must sum up to concentration.\n"
            "\n2. BGE constituent ('none'):\nName must be other than 'NONE'.\n"
            "\n1. analyte ('A0'):\n  Amount must be 'S', 'M', 'L', or 'XL'.\n"
            "Ionic strength must be positive.\n");
}

TEST(DocumentValidate, DatabaseMismatchUnderTheConstituentsHeading) {
  TZWData d = Document(1, 1);
  d.bge[0].SetName("acetic acid");
  TConstituent entry = MakeAcid("ACETIC ACID");
  // 40 differs from the 42.4 of MakeAcid. The second argument of Validate turns on the comparison,
  // so the same document passes without it.
  entry.u[0] = 40;
  TDatabaseScope db({entry});
  EXPECT_EQ(d.Validate(false, false), "");
  EXPECT_EQ(d.Validate(false, true),
            "\n1. BGE constituent ('acetic acid'):\n"
            "Input values (u, pKa) do not match values in database. Do one of the following:\n"
            "- Reload acetic acid from database, or\n"
            "- Modify database for acetic acid, or\n"
            "- Rename acetic acid\n");
  d.bge[0].SetName("acetate");
  EXPECT_EQ(d.Validate(false, true), "");
}

TEST(DocumentCopy, CopiesAreIndependent) {
  // The global is put back on the last line. EXPECT, unlike ASSERT, continues after a failure, so
  // a failed check does not skip that.
  const TZWData saved = ZWData;
  ZWData = Document(2, 1);
  ZWData.electropherogram = TXYVector(2);
  ZWData.pH = 4.5;
  TZWData copy = ZWData;
  EXPECT_EQ(copy.pH, 4.5);
  EXPECT_EQ(copy.electropherogram.Count(), 2);
  copy.bge[0].u[0] = 1;
  copy.bge[0].SetName("changed");
  copy.analytes[0].uv[1] = 99;
  copy.electropherogram[1].y = 3;
  copy.chartScale.uvEnd = 5;
  copy.RemoveBGE(1);
  EXPECT_EQ(ZWData.bge[0].u[0], 42.4);
  EXPECT_EQ(ZWData.bge[0].name, "B0");
  EXPECT_EQ(ZWData.bge.Count(), 2);
  EXPECT_EQ(ZWData.analytes[0].uv, (std::vector<double>{0, 1}));
  EXPECT_EQ(ZWData.electropherogram[1], TXY());
  EXPECT_EQ(ZWData.chartScale.uvEnd, 1);

  TZWData assigned;
  assigned = ZWData;
  ZWData.analytes[0].SetName("moved");
  EXPECT_EQ(assigned.analytes[0].name, "A0");
  ZWData = saved;
}

TEST(DocumentCalculator, InstalledByTheEngineLayer) {
  TZWData d;
  SetDocumentCalculator(nullptr);
  EXPECT_FALSE(HasDocumentCalculator());
  EXPECT_EQ(Raised([&] { RunDocumentCalculator(d, true); }),
            "Internal error: no calculation engine installed");
  bool verboseSeen = false;
  // Captures a local by reference, so it has to be removed before the test returns. The pH it
  // writes shows that the caller's document is passed on and not a copy.
  SetDocumentCalculator([&](TZWData& document, bool verbose) {
    document.pH = 7;
    verboseSeen = verbose;
    return 1;
  });
  EXPECT_EQ(RunDocumentCalculator(d, true), 1);
  EXPECT_EQ(d.pH, 7);
  EXPECT_TRUE(verboseSeen);
  SetDocumentCalculator(nullptr);
}

}  // namespace

namespace {

// A message box cannot show thousands of problems: the text keeps its first lines and counts
// the further non-empty ones; a line of a huge name is cut without breaking a character.
TEST(DocumentValidate, TextOfManyProblemsIsCutToAReadableLength) {
  TZWData d;
  d.Reset();
  const int32_t n = 100;
  d.SetCounts(0, n);  // n default analytes, all named NONE and without charge states
  // The whole text, line by line: the duplicate message, then four lines per analyte.
  std::vector<std::string> lines = {"", "Analytes:",
                                    "Multiple occurence of 'NONE' (100 times). Names of "
                                    "constituents must be unique."};
  // An analyte contributes four lines, the first of them empty, so the full text has 3 + 4 * 100 =
  // 403 lines.
  for (int32_t k = 1; k <= n; ++k)
    for (const std::string& line : {std::string(), std::to_string(k) + ". analyte ('NONE'):",
                                    std::string("Name must be other than 'NONE'."),
                                    std::string("Invalid valency range")})
      lines.push_back(line);
  std::string expected;
  for (std::size_t i = 0; i < TZWData::validationLines; ++i) expected += lines[i] + "\n";
  std::size_t more = 0;
  // Blank separator lines are cut but not counted: four dropped lines of one analyte add 3 to the
  // number.
  for (std::size_t i = TZWData::validationLines; i < lines.size(); ++i) more += !lines[i].empty();
  expected += "\xE2\x80\xA6 and " + std::to_string(more) + " more\n";
  EXPECT_EQ(d.Validate(false, false), expected);

  // One analyte with a name of 1000 two-byte characters (U+00E9).
  std::string name;
  for (int k = 0; k < 1000; ++k) name += "\xC3\xA9";
  d.SetCounts(0, 1);
  d.analytes[0].SetName(name);
  // A charge state with its u and pKa removes the valency message, and a single analyte cannot be
  // a duplicate, so the bad amount is the only problem left.
  d.analytes[0].SetNPos(1);
  d.analytes[0].u = {30};
  d.analytes[0].pKa = {9};
  d.analytes[0].amount = "XXL";
  const std::string text = d.Validate(false, false);
  const std::string heading = "1. analyte ('";  // 13 bytes, then the name
  // Integer division rounds the remaining bytes down to whole two-byte characters: 7 bytes left
  // would keep 6. The ellipsis comes on top of the limit, and the end of the heading after the
  // name is lost with the cut.
  const std::size_t kept = (TZWData::validationLineBytes - heading.size()) / 2 * 2;
  EXPECT_EQ(text, "\n" + heading + name.substr(0, kept) + "\xE2\x80\xA6\n" +
                      "  Amount must be 'S', 'M', 'L', or 'XL'.\n");
}

}  // namespace
