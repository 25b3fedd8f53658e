/*
 * Checks the CSV text that ExportText builds and the file that ExportToFile writes from it.
 * Documents come from two sources: CalculatedExample loads and calculates a shipped example, while
 * HandDocument fills in results by hand so that single cells can be predicted. Lines splits the
 * text at CR LF, and the tests then address cells by line index, so an added or removed line in
 * the export shifts the indices used below. The number locale and the application title are
 * process-wide state, so tests change them through scoped objects that put the old value back.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/calculate_document.h"
#include "files/document_file.h"
#include "files/file_test_support.h"
#include "files/text_export.h"
#include "numerics/errors.h"
#include "numerics/global.h"
#include "numerics/services.h"
#include "support/recorders.h"

namespace {

// The lines of a text whose lines end in CR LF; a missing last line end, or a lone CR or LF,
// stays visible inside the lines.
std::vector<std::string> Lines(const std::string& text) {
  // The search resumes two characters after each hit, past the CR LF. Thus "a\r\n\r\nb" gives "a",
  // an empty line and "b<no line end>", and blank lines between sections keep their own index.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // Text that ends in CR LF leaves start equal to the size, so no extra empty line is added for
  // it.
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line end>");
  return lines;
}

// Compares with the committed fixture tests/data/files/export/NAME line by line; with the
// environment variable ZW_WRITE_FIXTURES set, the fixture is written first.
void ExpectFixture(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::path(ZW_TEST_DATA) / "files/export" / name;
  // Writing comes before reading, so in this mode the comparison below runs against the bytes just
  // written. The variable's value does not matter, only that it is set.
  if (std::getenv("ZW_WRITE_FIXTURES") != nullptr) {
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path.string(), text);
  }
  const std::vector<std::string> want = Lines(ReadBytes(path.string()));
  const std::vector<std::string> got = Lines(text);
  // Only the common length is compared, and reporting stops after five differing lines, so that
  // one shifted line does not flood the log. A surplus or lack of lines is caught by the size
  // check at the end.
  int differences = 0;
  for (std::size_t i = 0; i < std::min(want.size(), got.size()) && differences < 5; ++i)
    if (got[i] != want[i]) {
      ADD_FAILURE() << name << " line " << i + 1 << "\n  written: " << got[i]
                    << "\n  fixture: " << want[i];
      ++differences;
    }
  EXPECT_EQ(got.size(), want.size())
      << path << " differs; rerun with ZW_WRITE_FIXTURES=1 if the change is intended";
}

// compare clips the range to the text's length, so a text shorter than the prefix is unequal and
// does not throw.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns a document. A failed load or calculation is therefore reported, but the caller still
// goes on with the document it gets. Success is 0 from LoadDocument but 1 from CalculateDocument.
TZWData CalculatedExample(const std::string& file) {
  TZWData d;
  EXPECT_EQ(LoadDocument(d, std::string(ZW_SOURCE_DIR) + "/examples/" + file), 0);
  EXPECT_EQ(CalculateDocument(d, true), 1);
  return d;
}

// Sets the application title for one scope. The old title is read in the member initializer,
// before the constructor body replaces it, and the destructor puts it back even when an ASSERT
// leaves the test early.
class TScopedTitle {
 public:
  explicit TScopedTitle(const std::string& title) : saved(ApplicationTitle()) {
    SetApplicationTitle(title);
  }
  ~TScopedTitle() { SetApplicationTitle(saved); }

 private:
  std::string saved;
};

// Googletest builds a new fixture object for each test, so each test gets its own folder member
// and the checks of the folder's file names see only what that test wrote.
class TextExportTest : public ::testing::Test {
 protected:
  TScratchFolder folder;
};

// The imidazole example shows the indirect UV signal and has an EOF marker, so every section
// has content. The electropherogram part gets a window inside the trace, so that both of its
// ends are interpolated.
TEST_F(TextExportTest, CalculatedExampleMatchesTheFixturesUnderBothSeparators) {
  // The calculation has to come first: the window below only means something once there is a
  // trace, and the point count is asserted before anything is exported.
  TZWData d = CalculatedExample("imidazole-indirect-uv.zwd");
  ASSERT_GT(d.electropherogram.Count(), 100);
  d.chartScale.timeStart = 3.5;
  d.chartScale.timeEnd = 4.0;
  const TScopedTitle title(ApplicationTitleFor("/some/folder/imidazole-indirect-uv.zwd"));
  const std::string path = folder.File("export.csv");
  struct Case {
    char decimal;
    int part;
    const char* fixture;
  };
  for (const Case& c : {Case{'.', exportData, "imidazole-data-point.csv"},
                        Case{'.', exportElectropherogram, "imidazole-electropherogram-point.csv"},
                        Case{'.', exportAll, "imidazole-all-point.csv"},
                        Case{',', exportData, "imidazole-data-comma.csv"},
                        Case{',', exportElectropherogram, "imidazole-electropherogram-comma.csv"},
                        Case{',', exportAll, "imidazole-all-comma.csv"}}) {
    // The locale lasts for one pass of the loop. It must be in place before the export, which
    // takes both the decimal sign and the list separator from it.
    const TScopedLocale locale(c.decimal);
    // The six passes write to the same path, so all but the first also replace an existing file.
    ExportToFile(d, path, c.part);
    ExpectFixture(c.fixture, ReadBytes(path));
  }
  // No other file may remain beside the export, such as a temporary one used while writing.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"export.csv"});
}

// The parts are built of the same sections: All is Data followed by the whole trace.
TEST_F(TextExportTest, AllIsDataFollowedByTheWholeTrace) {
  TZWData d = CalculatedExample("acetate-buffer.zwd");
  const std::string data = ExportText(d, exportData, "t");
  const std::string all = ExportText(d, exportAll, "t");
  // The data part must be an exact prefix; what is left after cutting it off is the trace section
  // alone.
  ASSERT_EQ(all.substr(0, data.size()), data);
  const std::vector<std::string> trace = Lines(all.substr(data.size()));
  // The two extra lines are the section's heading and its column titles; after them comes one line
  // per trace point.
  ASSERT_EQ(trace.size(), static_cast<std::size_t>(d.electropherogram.Count()) + 2);
  EXPECT_EQ(trace[1], "Time (min),Conductivity signal (1e-3*S*m2/mol)");
  EXPECT_TRUE(StartsWith(trace.back(), "180.00000,")) << trace.back();  // the trace's end
}

// A small document with hand-set results, written out by hand.
TZWData HandDocument() {
  // The values are picked to reach the different number forms: 20 is written as 20.000, 0.01 as
  // 1.00e-02, 12345.6 as 1.23e+04 and 0 as 0.000.
  TZWData d = BlankDocument();
  d.totalLength = 64.5;
  d.detectorLength = 0.0001;
  d.voltage = 0;
  d.eofMode = TZWData::eofNone;
  d.eofValue = 1e-5;
  d.isCorrection = false;
  // One BGE constituent and two analytes. The counts are set first because the lines below index
  // into both lists.
  d.SetCounts(1, 2);
  // The arguments after the name are the numbers of negative and positive charge states, then the
  // mobilities and pKa values from the most negative charge upwards. For Sulfate below, 41.5
  // belongs to charge -2 and 82.9 to charge -1.
  SetForms(d.bge[0], "Acetic acid", 1, 0, {42.4}, {4.756});
  d.bge[0].c = 20;
  d.bge[0].uEff = -21.2;
  // One entry more than the mobilities, since the neutral form counts here: 10.0 is charge -1 and
  // 0.01 is charge 0.
  d.bge[0].cForm = {10.0, 0.01};
  SetForms(d.analytes[0], "Sulfate", 2, 0, {41.5, 82.9}, {1.92, -3});
  // Given in lower case; the export shows S. The second analyte is given no amount and shows the
  // default L.
  d.analytes[0].SetAmount("s");
  d.analytes[0].uEff = -80.1234;
  // A time of 0 stands for a peak that does not arrive and is written as N/A.
  d.analytes[0].tMax = 0;
  d.analytes[0].emd = 12345.6;
  d.analytes[0].condSignal = -0.00012;
  // One UV value per BGE constituent, so its length must match the first count above.
  d.analytes[0].uv = {0.5};
  SetForms(d.analytes[1], "Tris", 0, 1, {29.5}, {8.076});
  d.analytes[1].uEff = 10;
  d.analytes[1].tMax = 3.25;
  d.analytes[1].uv = {-2.5e-7};
  d.pH = 4.7561;
  d.ionicStrength = 10;
  d.conductivity = 0.0789;
  d.resistivity = 12.674;
  d.bufferCapacity = 11.5;
  d.eofMobility = 5;  // not shown without EOF
  d.eofMarkerTime = 7;
  d.eigenmobilities = {-0.000001234};
  return d;
}

// Pins the complete data part. Charge columns run from -4 to +4, and a charge that a constituent
// lacks leaves its cell empty instead of 0, so acetic acid has three empty cells before c(-1). A
// voltage of 0 counts as negative polarity, and without EOF the marker time is N/A and the
// mobility 0.000, although HandDocument sets 7 and 5.
TEST(TextExport, DataPartCellByCell) {
  const std::string ionHeader =
      "u(-4) (1e-9*m2/s/V),u(-3) (1e-9*m2/s/V),u(-2) (1e-9*m2/s/V),u(-1) (1e-9*m2/s/V),"
      "u(+1) (1e-9*m2/s/V),u(+2) (1e-9*m2/s/V),u(+3) (1e-9*m2/s/V),u(+4) (1e-9*m2/s/V),"
      "pKa(-4),pKa(-3),pKa(-2),pKa(-1),pKa(+1),pKa(+2),pKa(+3),pKa(+4)";
  const std::vector<std::string> expected = {
      "Caption",
      "",
      "Run parameters:",
      "Total capillary length (cm),64.5",
      "Capillary length to detector (cm),0.0001",
      "Polarity (at injection site),Negative",
      "Driving voltage (V),0",
      "EOF,No EOF",
      "",
      "Run settings:",
      "Ionic strength correction,No",
      "",
      "BGE Constituents:",
      "Name,c (mM),u_eff (1e-9*m2/s/V),c(-4) (mM),c(-3) (mM),c(-2) (mM),c(-1) (mM),c(0) (mM),"
      "c(+1) (mM),c(+2) (mM),c(+3) (mM),c(+4) (mM)," + ionHeader,
      "Acetic acid,20.000,-21.200,,,,10.000,1.00e-02,,,,,,,,42.400,,,,,,,,4.756,,,,",
      "",
      "Analytes:",
      "Name,Amount,u_eff (1e-9*m2/s/V),t_max (min),EMD (1e-3*S*m2/mol),"
      "Cond. signal (1e-3*S*m2/mol),UV [Acetic acid]," + ionHeader,
      "Sulfate,S,-80.123,N/A,1.23e+04,-1.20e-04,0.500,,,41.500,82.900,,,,,,,1.920,-3.000,,,,",
      "Tris,L,10.000,3.250,0.000,0.000,-2.50e-07,,,,,29.500,,,,,,,,8.076,,,",
      "",
      "System parameters:",
      "pH,4.756",
      "Ionic strength (mM),10.000",
      "Conductivity (S/m),7.89e-02",
      "Resistivity (Ohmm),12.674",
      "Buffer capacity (mM),11.500",
      "EOF marker time (min),N/A",
      "EOF mobility (1e-9*m2/s/V),0.000",
      "1. system eigenmobility (1e-9*m2/s/V),-1.23e-06",
      ""};
  EXPECT_EQ(Lines(ExportText(HandDocument(), exportData, "Caption")), expected);
}

// The run parameters repeat the input, while the system parameters give the calculated results.
// The sign of the voltage appears only as the polarity and its magnitude is written with six
// significant digits: -1234567 becomes Negative and 1.23457e+06. The input 1e-5 is written as
// 1e-05 in the first section, the same number as 1.00e-05 in the second.
TEST(TextExport, RunParametersByEOFModeAndPolarity) {
  struct Case {
    int8_t mode;
    double value, voltage, eofMobility, markerTime;
    std::vector<std::string> run, eof;  // run-parameter lines 4..5, system lines EOF
  };
  const std::vector<Case> cases = {
      {TZWData::eofMarkerTimeGiven, 6.5, 25000, 71.8, 6.5,
       {"Polarity (at injection site),Positive", "Driving voltage (V),25000",
        "EOF marker time (min),6.5"},
       {"EOF marker time (min),6.500", "EOF mobility (1e-9*m2/s/V),71.800"}},
      {TZWData::eofMobilityGiven, 1e-5, -1234567, 1e-5, 2e6,
       {"Polarity (at injection site),Negative", "Driving voltage (V),1.23457e+06",
        "EOF mobility,1e-05"},
       {"EOF marker time (min),2.00e+06", "EOF mobility (1e-9*m2/s/V),1.00e-05"}},
      // A mobility of 0 gives no marker time.
      {TZWData::eofMobilityGiven, 0, -0.5, 0, 3,
       {"Polarity (at injection site),Negative", "Driving voltage (V),0.5", "EOF mobility,0"},
       {"EOF marker time (min),N/A", "EOF mobility (1e-9*m2/s/V),0.000"}},
  };
  for (const Case& c : cases) {
    TZWData d = HandDocument();
    d.eofMode = c.mode;
    d.eofValue = c.value;
    d.voltage = c.voltage;
    d.eofMobility = c.eofMobility;
    d.eofMarkerTime = c.markerTime;
    const std::vector<std::string> lines = Lines(ExportText(d, exportData, "c"));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.begin() + 8), c.run) << c.value;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 27, lines.begin() + 29), c.eof) << c.value;
  }
}

// Run-parameter values keep '.' whatever the locale; every other number follows it.
TEST(TextExport, CommaLocaleUsesSemicolonsAndCommasButRunParametersKeepThePoint) {
  const TScopedLocale locale(',');
  TZWData d = HandDocument();
  d.eofMode = TZWData::eofMarkerTimeGiven;
  d.eofValue = 6.25;
  // A single point is enough to show the trace's number form: five decimals for the time, and five
  // decimals with an exponent for the signal.
  d.electropherogram.points = {{0.5, -1.5e-3}};
  d.chartScale.SetDefault();
  const std::vector<std::string> lines = Lines(ExportText(d, exportAll, "Caption"));
  EXPECT_EQ(lines[3], "Total capillary length (cm);64.5");
  EXPECT_EQ(lines[4], "Capillary length to detector (cm);0.0001");
  EXPECT_EQ(lines[7], "EOF marker time (min);6.25");
  EXPECT_EQ(lines[14],
            "Acetic acid;20,000;-21,200;;;;10,000;1,00e-02;;;;;;;;42,400;;;;;;;;4,756;;;;");
  EXPECT_EQ(lines[22], "pH;4,756");
  EXPECT_EQ(lines[32], "Time (min);Conductivity signal (1e-3*S*m2/mol)");
  EXPECT_EQ(lines[33], "0,50000;-1,50000e-03");
  // The data part of HandDocument takes 31 lines; the trace's heading, its column titles and the
  // one point make 34.
  EXPECT_EQ(lines.size(), 34u);
}

// Quoting as RFC 4180 has it: only a cell holding the list separator, a quote or a line break.
TEST(TextExport, CellsHoldingTheSeparatorOrAQuoteAreQuoted) {
  // This name holds both possible separators and a quote, so it needs quoting in either locale.
  // The analyte name below holds only a semicolon, and the caption only a comma, so each of them
  // is quoted in just one of the two.
  TZWData d = HandDocument();
  d.bge[0].SetName("Acid, weak; \"A\"");
  d.analytes[0].SetName("5'-AMP;2");
  d.analytes[1].SetName("\xC3\x84pfels\xC3\xA4ure");  // UTF-8 stays UTF-8
  d.SetDisplaySignal(TZWData::signalIndirectUV);
  for (const char decimal : {'.', ','}) {
    const TScopedLocale locale(decimal);
    const std::vector<std::string> lines =
        Lines(ExportText(d, exportAll, "Run 1, final - Zonewright 5.4"));
    // Read after the locale is set, so it is a comma in the first pass and a semicolon in the
    // second.
    const std::string s(1, NumberLocale().listSeparator);
    // The cell is wrapped in quotes and each quote inside it is doubled.
    const std::string bgeName = "\"Acid, weak; \"\"A\"\"\"";
    EXPECT_EQ(lines[0], decimal == '.' ? "\"Run 1, final - Zonewright 5.4\""
                                       : "Run 1, final - Zonewright 5.4");
    EXPECT_TRUE(StartsWith(lines[14], bgeName + s)) << lines[14];
    EXPECT_NE(lines[17].find(s + "\"UV [Acid, weak; \"\"A\"\"]\"" + s), std::string::npos)
        << lines[17];
    EXPECT_TRUE(StartsWith(lines[18], decimal == '.' ? "5'-AMP;2" + s : "\"5'-AMP;2\"" + s))
        << lines[18];
    EXPECT_TRUE(StartsWith(lines[19], "\xC3\x84pfels\xC3\xA4ure" + s)) << lines[19];
    EXPECT_EQ(lines[32], "Time (min)" + s + "\"Indirect UV - Acid, weak; \"\"A\"\" signal\"");
  }
}

// Empty lists keep their headings and column titles, and no rows follow.
TEST(TextExport, NoConstituents) {
  TZWData d = BlankDocument();
  const std::vector<std::string> lines = Lines(ExportText(d, exportData, "c"));
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[12], "BGE Constituents:");
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15], "Analytes:");
  // Six fixed columns and sixteen for mobilities and pKa values make 22 columns, hence 21 commas.
  // There is no UV column, because each of those belongs to a BGE constituent.
  EXPECT_EQ(std::count(lines[16].begin(), lines[16].end(), ','), 21);
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[24], "EOF marker time (min),N/A");
  EXPECT_EQ(lines[25], "EOF mobility (1e-9*m2/s/V),0.000");
  EXPECT_EQ(lines[26], "");
}

// The trace 0..4 min through (0, 0), (1, 10), (2, 20), (3, 40), (4, 80): the lines that the
// electropherogram part writes after its two header lines, for several chart windows.
TEST(TextExport, ElectropherogramPartKeepsTheChartWindow) {
  struct Case {
    double start, end;
    std::vector<std::string> points;
  };
  const std::string p0 = "0.00000,0.00000e+00", p1 = "1.00000,1.00000e+01",
                    p2 = "2.00000,2.00000e+01", p3 = "3.00000,4.00000e+01",
                    p4 = "4.00000,8.00000e+01";
  const std::vector<Case> cases = {
      {-1, 10, {p0, p1, p2, p3, p4}},  // the whole trace: nothing interpolated
      {0, 4, {p0, p1, p2, p3, p4}},    // ends exactly on points
      {0.5, 2.5, {"0.50000,5.00000e+00", p1, p2, "2.50000,3.00000e+01"}},
      {1.25, 1.75, {"1.25000,1.25000e+01", "1.75000,1.75000e+01"}},  // between two points
      // A point at either end with a point beyond it is written twice: once interpolated.
      {1, 3, {p1, p1, p2, p3, p3}},
      {2.5, 0.5, {"0.50000,5.00000e+00", p1, p2, "2.50000,3.00000e+01"}},  // inverted axis
      {5, 6, {}},    // after the trace
      {-2, -1, {}},  // before the trace
      {3.2, 3.2, {"3.20000,4.80000e+01", "3.20000,4.80000e+01"}},
  };
  TZWData d = BlankDocument();
  d.electropherogram.points = {{0, 0}, {1, 10}, {2, 20}, {3, 40}, {4, 80}};
  for (const Case& c : cases) {
    d.chartScale.timeStart = c.start;
    d.chartScale.timeEnd = c.end;
    std::vector<std::string> lines = Lines(ExportText(d, exportElectropherogram, "c"));
    // Guards the iterator arithmetic below, which would run past the end of a shorter result.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
              (std::vector<std::string>{"c", "", "Electropherogram:",
                                        "Time (min),Conductivity signal (1e-3*S*m2/mol)"}));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), c.points)
        << c.start << " .. " << c.end;
    // The whole part writes every point whatever the window.
    EXPECT_EQ(Lines(ExportText(d, exportAll, "c")).back(), p4);
  }
}

// Signal 0 is the conductivity and 1 the direct signal; from signalIndirectUV on, the number
// selects a BGE constituent, whose name goes into the title.
TEST(TextExport, SignalTitles) {
  TZWData d = HandDocument();
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {0, "Conductivity signal (1e-3*S*m2/mol)"},
      {1, "Direct signal"},
      {2, "Indirect UV - Acetic acid signal"}};
  for (const auto& [signal, title] : cases) {
    d.SetDisplaySignal(signal);
    EXPECT_EQ(Lines(ExportText(d, exportElectropherogram, "c"))[3], "Time (min)," + title);
  }
}

// A failed export must raise an error and leave the former file byte for byte, whether it fails
// while writing or before.
TEST_F(TextExportTest, FailedExportLeavesTheOldFile) {
  const std::string path = folder.File("old.csv");
  WriteBytes(path, "old content\r\n");
  TZWData d = CalculatedExample("acetate-buffer.zwd");

  // A file-size limit below the export's size makes the write fail as a full disk does.
  std::string message;
  {
    // The limit applies to the process, so it is confined to this block. The message is only
    // stored here and is compared after the limit has been lifted.
    TScopedFileSizeLimit limit(1000);
    ASSERT_TRUE(limit.active);
    try {
      ExportToFile(d, path, exportAll);
    } catch (const TZWError& e) {
      message = e.what();
    }
  }
  EXPECT_EQ(message, "Cannot create file\n" + path + ": File too large");
  EXPECT_EQ(ReadBytes(path), "old content\r\n");

  // A document that names a missing BGE constituent's signal, and a part the dialog does not
  // offer, raise before the file is touched.
  d.displaySignal = TZWData::signalIndirectUV + d.bge.Count();
  EXPECT_THROW(ExportToFile(d, path, exportAll), TZWError);
  EXPECT_THROW(ExportToFile(d, path, 3), TZWError);
  EXPECT_EQ(ReadBytes(path), "old content\r\n");
  // The failed write must not leave a partial file behind under another name either.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.csv"});

  try {
    // The document still names the missing signal here. The message expected below is nevertheless
    // the one about the folder, since the data part has no trace title that would need the signal.
    ExportToFile(d, folder.File("no/such/folder/export.csv"), exportData);
    ADD_FAILURE() << "exported into a missing folder";
  } catch (const TZWError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file\n" +
                                         folder.File("no/such/folder/export.csv") +
                                         ": No such file or directory");
  }
}

}  // namespace
