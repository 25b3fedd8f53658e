#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "files/constituent_table.h"
#include "files/database_file.h"
#include "files/document_file.h"
#include "files/file_access.h"
#include "engine/calculate_document.h"
#include "files/file_test_support.h"
#include "model/document.h"
#include "model/model_fixtures.h"
#include "model/names.h"
#include "numerics/errors.h"
#include "support/recorders.h"

namespace {

const std::string tablePath = std::string(ZW_SOURCE_DIR) + "/data/constituents.tsv";

std::vector<TConstituentTableRow> ShippedTable() {
  std::string text;
  if (!ReadFileBytes(tablePath, text)) ADD_FAILURE() << "cannot read " << tablePath;
  return ReadConstituentTable(text, "constituents.tsv");
}

TDBC ShippedDatabase() {
  TDBC db;
  for (const TConstituentTableRow& row : ShippedTable()) db.items.push_back(row.constituent);
  return db;
}

const TConstituent& Find(const TDBC& db, const std::string& name) {
  for (const TConstituent& c : db.items)
    if (NameKey(c.name) == NameKey(name)) return c;
  throw TZWError("not in the database: " + name);
}

TEST(ShippedDatabase, LoadsAndEveryRecordValidates) {
  const std::vector<TConstituentTableRow> rows = ShippedTable();
  EXPECT_GE(rows.size(), 140u);
  TDBC db;
  std::set<std::string> names;
  for (const TConstituentTableRow& row : rows) {
    EXPECT_EQ(row.constituent.Validate(false, false), "") << "line " << row.line;
    EXPECT_TRUE(names.insert(NameKey(row.constituent.name)).second) << row.constituent.name;
    EXPECT_FALSE(row.source.empty());
    for (double v : row.constituent.u) EXPECT_LT(v, 400.0) << row.constituent.name;
    db.items.push_back(row.constituent);
  }
  EXPECT_EQ(db.Validate(false, false), "");

  // Written and read back by the program's own code, record for record.
  TRecordingMessages messages;
  TDBC loaded;
  ASSERT_TRUE(LoadDatabaseBytes(loaded, DatabaseBytes(db)));
  ASSERT_EQ(loaded.Count(), db.Count());
  for (int32_t i = 0; i < db.Count(); ++i) ExpectSameConstituent(loaded[i], db[i]);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST(ShippedDatabase, WellKnownValuesAreThePublishedOnes) {
  const TDBC db = ShippedDatabase();
  struct TValue {
    const char* name;
    int charge;
    double u;    // 1e-9 m2/(V s); 0: not checked
    double pKa;  // NaN: not checked
    double tolerance;
  };
  const double any = std::nan("");
  // Limiting mobilities: lambda / F from the conductivity tables; pKa at 25 C.
  for (const TValue& v : {TValue{"Sodium", 1, 51.9, any, 0.05}, TValue{"Potassium", 1, 76.2, any, 0.05},
                          TValue{"Lithium", 1, 40.1, any, 0.05}, TValue{"Chloride", -1, 79.1, any, 0.05},
                          TValue{"Nitrate", -1, 74.0, any, 0.05}, TValue{"Sulfate", -2, 82.9, 1.99, 0.05},
                          TValue{"Acetic acid", -1, 42.4, 4.76, 0.01}, TValue{"Formic acid", -1, 56.6, 3.75, 0.01},
                          TValue{"Ammonia", 1, 76.2, 9.25, 0.01}, TValue{"Phosphoric acid", -1, 37.3, 2.16, 0.01},
                          TValue{"Phosphoric acid", -2, 59.1, 7.21, 0.01}, TValue{"Phosphoric acid", -3, 71.5, 12.32, 0.01},
                          TValue{"Carbonic acid", -1, 46.1, 6.35, 0.01}, TValue{"Tris", 1, 0, 8.07, 0.01}}) {
    const TConstituent& c = Find(db, v.name);
    ASSERT_TRUE(c.HasCharge(v.charge)) << v.name;
    if (v.u != 0) {
      EXPECT_LT(std::fabs(c.UOf(v.charge) - v.u), v.tolerance) << v.name;
    }
    if (!std::isnan(v.pKa)) {
      EXPECT_LT(std::fabs(c.PKaOf(v.charge) - v.pKa), v.tolerance) << v.name;
    }
  }
}

// Buffers made from the shipped rows reach the pH a chemist expects, without the ionic-strength
// correction. Hand calculations (concentrations in mM, K = 10^(3 - pKa) mM):
// - half-neutralised weak acids HA (boric acid, MOPS: 20 mM with 10 mM Na+): [A-] = [HA] = 10 mM
//   while h and Kw/h stay below 1e-4 of that, so pH = pKa: 9.237 and 7.2.
// - 25 mM glycine (pKa(+1) 2.32, K1 = 4.786 mM) with 12.5 mM HCl, where the anion form is
//   negligible: h + 25 h / (h + K1) = 12.5, i.e. h^2 + (K1 + 12.5) h - 12.5 K1 = 0,
//   h = 2.9556 mM, pH = 3 - log10(h) = 2.529; free H+ takes a quarter of the acid, so
//   Henderson-Hasselbalch (pH = pKa) would be 0.2 too low.
// - 10 mM succinic acid with 10 mM Na+ (the first equivalence point, c >> K1 = 0.062 mM):
//   pH = (pKa1 + pKa2) / 2 = (4.207 + 5.638) / 2 = 4.92.
TEST(ShippedDatabase, ReferenceBuffersReachTheExpectedPH) {
  const TDBC db = ShippedDatabase();
  struct TBuffer {
    std::vector<std::pair<const char*, double>> constituents;  // name, mM
    double pH;
  };
  const double tolerance = 0.05;
  for (const TBuffer& buffer :
       {TBuffer{{{"Boric acid", 20}, {"Sodium", 10}}, 9.237},
        TBuffer{{{"MOPS", 20}, {"Sodium", 10}}, 7.20},
        TBuffer{{{"Glycine", 25}, {"Chloride", 12.5}}, 2.529},
        TBuffer{{{"Succinic acid", 10}, {"Sodium", 10}}, 4.92}}) {
    TZWData doc;
    doc.Reset();
    doc.isCorrection = false;
    for (const auto& [name, c] : buffer.constituents) {
      const TConstituent& entry = Find(db, name);
      TConstituentB b = Make<TConstituentB>(entry.name, entry.nNeg, entry.nPos, entry.u, entry.pKa);
      b.c = c;
      doc.AddBGE(b);
    }
    ASSERT_EQ(CalculateDocument(doc, false), 1);
    EXPECT_LT(std::fabs(doc.pH - buffer.pH), tolerance) << buffer.constituents[0].first;
  }
}

TEST(ConstituentTable, RefusesMalformedLines) {
  const std::string header = "name\tcharges\tu\tpKa\tsource\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x\t-1\t1\t1\tsrc\n", "t:1: the header"},
      {header + "x\t-1\t1\t1\n", "t:2: five tab-separated cells"},
      {header + "x\t-2\t1\t1\tsrc\n", "t:2: the charges must run"},
      {header + "x\t+1 -1\t1 1\t1 1\tsrc\n", "t:2: the charges must run"},
      {header + "x\t0\t1\t1\tsrc\n", "t:2: bad charge '0'"},
      {header + "x\t-5 -4 -3 -2 -1\t1 1 1 1 1\t1 1 1 1 1\tsrc\n", "t:2: bad charge '-5'"},
      {header + "x\t-1\t1 2\t1\tsrc\n", "t:2: one mobility and one pKa"},
      {header + "x\t-1\t1,5\t1\tsrc\n", "t:2: bad mobility '1,5'"},
      {header + "x\t-1\t1\t1\t\n", "t:2: the source is missing"},
      {header + " \t-1\t1\t1\tsrc\n", "t:2: the name is missing"},
      {"# only a comment\n", "t: the header line is missing"},
  };
  for (const auto& [text, message] : cases) {
    try {
      ReadConstituentTable(text, "t");
      ADD_FAILURE() << message;
    } catch (const TZWError& e) {
      EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
    }
  }
  const auto rows = ReadConstituentTable(header + "# c\r\n\nGlycine\t-1 +1\t37.4 38\t9.78 2.35\tsrc\r\n", "t");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].line, 4);
  EXPECT_EQ(rows[0].constituent.nNeg, 1);
  EXPECT_EQ(rows[0].constituent.pKa, (std::vector<double>{9.78, 2.35}));
}

// ---- Example documents ------------------------------------------------------------------

template <class C>
void TakeFromDatabase(C& c, const TDBC& db, const std::string& name) {
  const TConstituent& entry = Find(db, name);
  c.SetName(entry.name);
  c.SetNNeg(entry.nNeg);
  c.SetNPos(entry.nPos);
  c.u = entry.u;
  c.pKa = entry.pKa;
}

TZWData Example(const TDBC& db, const std::vector<std::pair<const char*, double>>& bge,
                const std::vector<std::pair<const char*, const char*>>& analytes) {
  TZWData d = BlankDocument();
  d.SetCounts(static_cast<int32_t>(bge.size()), static_cast<int32_t>(analytes.size()));
  for (int32_t i = 0; i < d.bge.Count(); ++i) {
    TakeFromDatabase(d.bge[i], db, bge[static_cast<std::size_t>(i)].first);
    d.bge[i].c = bge[static_cast<std::size_t>(i)].second;
  }
  for (int32_t i = 0; i < d.analytes.Count(); ++i) {
    TakeFromDatabase(d.analytes[i], db, analytes[static_cast<std::size_t>(i)].first);
    d.analytes[i].SetAmount(analytes[static_cast<std::size_t>(i)].second);
  }
  return d;
}

std::vector<std::pair<std::string, TZWData>> ExampleDocuments(const TDBC& db) {
  // Sodium acetate, pH about 4.8: small cations towards the cathode.
  TZWData acetate = Example(db, {{"Acetic acid", 20}, {"Sodium", 10}},
                            {{"Potassium", "M"}, {"Lithium", "M"}, {"Imidazole", "S"}, {"Creatinine", "L"}});
  // Sodium phosphate, pH about 7.2, reversed polarity: inorganic anions.
  TZWData phosphate = Example(db, {{"Phosphoric acid", 10}, {"Sodium", 15}},
                              {{"Chloride", "S"}, {"Sulfate", "M"}, {"Formic acid", "M"}, {"Acetic acid", "L"}});
  phosphate.voltage = -20000;
  // Chart ranges that show every peak after Calculate!: time (min), then the shown signal.
  acetate.chartScale = TChartScale(0, 30, -1.2, 0.6, -1, 1, -1, 1);
  acetate.chartScaleRef = acetate.chartScale;
  phosphate.chartScale = TChartScale(0, 15, -4.6, 1.0, -1, 1, -1, 1);
  phosphate.chartScaleRef = phosphate.chartScale;
  // Imidazole acetate with indirect UV detection of metal cations, EOF marker at 6.5 min.
  TZWData imidazole = Example(db, {{"Imidazole", 10}, {"Acetic acid", 20}},
                              {{"Potassium", "M"}, {"Barium", "M"}, {"Calcium", "M"},
                               {"Sodium", "M"}, {"Magnesium", "M"}, {"Lithium", "S"}});
  imidazole.eofMode = TZWData::eofMarkerTimeGiven;
  imidazole.eofValue = 6.5;
  imidazole.chartScale = TChartScale(2.5, 7.5, -1, 1, -1, 1, -0.7, 0.1);  // with the EOF marker
  imidazole.SetDisplaySignal(TZWData::signalIndirectUV + 0);
  return {{"acetate-buffer.zwd", acetate},
          {"phosphate-anions.zwd", phosphate},
          {"imidazole-indirect-uv.zwd", imidazole}};
}

TEST(Examples, AreValidAndWrittenByTheCurrentWriter) {
  const TDBC db = ShippedDatabase();
  const TDBC saved = DBC;
  DBC = db;
  for (const auto& [file, document] : ExampleDocuments(db)) {
    EXPECT_EQ(document.Validate(false, true), "") << file;
    const std::string path = std::string(ZW_SOURCE_DIR) + "/examples/" + file;
    if (std::getenv("ZW_WRITE_EXAMPLES") != nullptr) SaveDocument(document, path);
    EXPECT_EQ(ReadBytes(path), DocumentBytes(document))
        << path << " is stale; run the test with ZW_WRITE_EXAMPLES=1";
    TRecordingMessages messages;
    TZWData loaded;
    EXPECT_EQ(LoadDocument(loaded, path), 0) << file;
    EXPECT_TRUE(messages.boxes.empty());
  }
  DBC = saved;
}

}  // namespace
