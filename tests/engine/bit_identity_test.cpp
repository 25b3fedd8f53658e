// The equilibrium, the composition evaluator and the electropherogram synthesis are tuned for
// speed under one condition: not a single bit of a result may move. These tests hash the exact
// bit patterns of every output over fixed inputs and compare the hashes with the record in
// tests/data/engine/bit_identity.txt, taken from the code before any such tuning.
// ZW_WRITE_BIT_IDENTITY=1 rewrites the record; do that only for a change meant to alter results.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/species_tables.h"
#include "engine/calculate_document.h"
#include "engine/electropherogram.h"
#include "engine_fixtures.h"
#include "files/document_file.h"
#include "numerics/errors.h"
#include "numerics/work.h"
#include "speed_documents.h"
#include "support/recorders.h"

namespace {

const std::string recordPath = std::string(ZW_TEST_DATA) + "/engine/bit_identity.txt";

// FNV-1a over the 64-bit patterns of the values, with their number.
class TBits {
 public:
  void Word(uint64_t w) {
    for (int k = 0; k < 8; ++k) {
      hash ^= (w >> (8 * k)) & 0xff;
      hash *= 1099511628211ull;
    }
    ++count;
  }
  void Int(int64_t v) { Word(static_cast<uint64_t>(v)); }
  void Real(double x) {
    uint64_t w;
    std::memcpy(&w, &x, sizeof w);
    Word(w);
  }
  void Reals(const std::vector<double>& v) {
    Int(static_cast<int64_t>(v.size()));
    for (double x : v) Real(x);
  }
  void Charges(const TChargeValues& v) {
    Int(v.Min());
    Int(v.Max());
    for (int32_t z = v.Min(); z <= v.Max(); ++z) Real(v[z]);
  }
  void Matrix(const TMatrix& m) {
    Int(m.nrows);
    Int(m.ncols);
    for (int32_t i = 1; i <= m.nrows; ++i)
      for (int32_t j = 1; j <= m.ncols; ++j) Real(m[i][j]);
  }
  void Text(const std::string& s) {
    Int(static_cast<int64_t>(s.size()));
    for (unsigned char ch : s) Word(ch);
  }

  std::string Record() const {
    std::ostringstream out;
    out << std::hex << hash << ' ' << std::dec << count;
    return out.str();
  }

 private:
  uint64_t hash = 14695981039346656037ull;
  int64_t count = 0;
};

// The record: one line per case, "name hash count".
class TRecord {
 public:
  TRecord() {
    std::ifstream in(recordPath);
    std::string name, hash, count;
    while (in >> name >> hash >> count) expected[name] = hash + " " + count;
  }
  ~TRecord() {
    if (!Writing()) return;
    std::ofstream out(recordPath);
    for (const auto& [name, value] : actual) out << name << ' ' << value << '\n';
  }
  TRecord(const TRecord&) = delete;
  TRecord& operator=(const TRecord&) = delete;

  static bool Writing() { return std::getenv("ZW_WRITE_BIT_IDENTITY") != nullptr; }

  void Check(const std::string& name, const TBits& bits) {
    actual[name] = bits.Record();
    if (Writing()) return;
    const auto it = expected.find(name);
    ASSERT_NE(it, expected.end()) << name << " is not in " << recordPath;
    EXPECT_EQ(bits.Record(), it->second) << name;
  }

 private:
  std::map<std::string, std::string> expected, actual;
};

TRecord& Record() {
  static TRecord record;
  return record;
}

// Every table value the evaluator leaves behind, besides what it writes into the document and
// the results.
void AddTables(TBits& bits, const TSpeciesTables& t) {
  bits.Int(t.count);
  for (int32_t i = 1; i <= t.count; ++i) {
    bits.Real(t.conc[static_cast<std::size_t>(i)]);
    bits.Charges(t.K[i]);
    bits.Charges(t.mobility[i]);
    bits.Charges(t.cumulative[i]);
    bits.Charges(t.formConc[i]);
    bits.Charges(t.polys[i].Q);
    bits.Charges(t.polys[i].P);
  }
}

void AddEvaluation(TBits& bits, TSpeciesTables& tables, TZWData& doc, bool keepTables,
                   const TCalcResults& results) {
  try {
    bits.Int(tables.EvaluateComposition(doc, keepTables));
  } catch (const std::exception& e) {
    bits.Text(e.what());
  }
  bits.Real(doc.pH);
  bits.Real(doc.ionicStrength);
  bits.Real(doc.conductivity);
  bits.Reals(doc.eigenmobilities);
  bits.Reals(results.systemEigenRe);
  bits.Reals(results.systemEigenIm);
  AddTables(bits, tables);
}

struct TEvaluatorCase {
  const char* name;
  TZWData doc;
};

std::vector<TEvaluatorCase> EvaluatorCases(bool correction) {
  using namespace buffers;
  namespace sd = speed_documents;
  return {
      {"AcetateSodium",
       MakeDocument({Bge("Acetic", 20, Acetate()), Bge("Na", 10, Sodium())}, {}, correction)},
      {"AcetateSodiumThreeAnalytes", sd::TwoConstituentBGE(correction)},
      {"SixConstituentsTenAnalytes", sd::SixConstituentBGE(correction)},
      {"ScanBGE", sd::ScanBGE(correction)},
      {"PhosphateCitrateBlankPotassium",
       MakeDocument({Bge("Phosphoric", 10, Phosphate()), Bge("Citric", 0, Citrate()),
                     Bge("K", 25, Potassium())},
                    sd::Analytes(2), correction)},
      {"AmpholytesWithAComplexPair",
       MakeDocument({Bge("Amph1", 42.16, {{-1, 10.92, 73.47}, {1, 4.16, 80.82}}),
                     Bge("Amph2", 3.47, {{-1, 10.26, 32.27}, {1, 9.56, 35.50}}),
                     Bge("Acid", 24.32, {{-1, 11.02, 45.91}})},
                    {Analyte("Glycine", Glycine())}, correction)},
      // A form so weak that its constant underflows to 0 (allowed below 0) and a cation whose
      // constant overflows.
      {"VanishingAndInfiniteConstants",
       MakeDocument({Bge("Weak", 5, {{-2, 400, 30}, {-1, 5, 20}}),
                     Bge("Strong", 8, {{1, -400, 40}}), Bge("Tris", 6, Tris())},
                    sd::Analytes(1), correction)},
      // A cation whose constant underflows: the numbered error.
      {"ZeroCationConstant",
       MakeDocument({Bge("Acetic", 20, Acetate()), Bge("Na", 10, Sodium())},
                    {Analyte("Never", {{1, 400, 30}})}, correction)},
      // Constants so large that cumulative constants overflow: a BGE constituent at 0 mM and
      // an analyte whose P has an infinite coefficient.
      {"InfiniteCumulativeConstants",
       MakeDocument({Bge("Acetic", 20, Acetate()), Bge("Na", 10, Sodium()),
                     Bge("Superacid", 0, {{-2, -200, 40}, {-1, -200, 30}})},
                    {Analyte("Superanion", {{-1, -400, 30}}),
                     Analyte("Ammonium", {{1, 9.25, 76.2}})},
                    correction)},
      {"BorateTrisGlycine",
       MakeDocument({Bge("Boric", 30, Borate()), Bge("Tris", 20, Tris()),
                     Bge("Gly", 10, Glycine())},
                    sd::Analytes(5), correction)},
  };
}

// Concentration factors of the first two BGE constituents, water alone included.
const std::vector<double> factors = {0, 1e-4, 0.05, 0.3, 1, 2.5, 7, 40};

TEST(BitIdentity, EvaluatorOverCompositionGrids) {
  TTestSettings settings;
  for (bool correction : {false, true})
    for (TEvaluatorCase& c : EvaluatorCases(correction)) {
      TZWData& doc = c.doc;
      TSpeciesTables tables;
      tables.BuildSpeciesTables(doc);
      const double c0 = doc.bge.items[0].c, c1 = doc.bge.items[1].c;
      TBits bits;
      for (double f0 : factors)
        for (double f1 : factors) {
          doc.bge.items[0].c = c0 * f0;
          doc.bge.items[1].c = c1 * f1;
          AddEvaluation(bits, tables, doc, false, settings.results);
        }
      // As the stability scan drives it: table entries written, the tables kept.
      for (int step = 0; step < 12; ++step) {
        for (int32_t i = 1; i <= tables.count; ++i) {
          if (i <= doc.bge.Count())
            tables.conc[static_cast<std::size_t>(i)] =
                doc.bge.items[static_cast<std::size_t>(i) - 1].c * (1 + 0.1 * step);
          for (int32_t z = tables.chargeMin[i]; z <= tables.chargeMax[i]; ++z)
            if (z != 0) {
              tables.K[i][z] = std::pow(10.0, -(tables.pKmM[i][z] + 0.05 * (step - 6)));
              tables.mobility[i][z] = 20 + 3 * step + z;
            }
        }
        AddEvaluation(bits, tables, doc, true, settings.results);
      }
      Record().Check(std::string("Evaluate/") + c.name + (correction ? "/IS" : "/noIS"), bits);
    }
}

// Everything a document calculation writes: the document's results, its trace, and the
// calculation results.
void AddCalculation(TBits& bits, TZWData& doc, bool verbose, TTestSettings& settings) {
  try {
    bits.Int(CalculateDocument(doc, verbose));
  } catch (const std::exception& e) {
    bits.Text(e.what());
  }
  bits.Real(doc.pH);
  bits.Real(doc.ionicStrength);
  bits.Real(doc.conductivity);
  bits.Real(doc.resistivity);
  bits.Real(doc.bufferCapacity);
  bits.Real(doc.eofMobility);
  bits.Reals(doc.eigenmobilities);
  bits.Reals(doc.eigenpeakTimes);
  for (const TConstituentB& b : doc.bge.items) {
    bits.Real(b.uEff);
    bits.Reals(b.cForm);
  }
  for (const TConstituentA& a : doc.analytes.items) {
    bits.Real(a.uEff);
    bits.Real(a.tMax);
    bits.Real(a.condSignal);
    bits.Real(a.emd);
    bits.Reals(a.uv);
  }
  bits.Int(doc.electropherogram.Count());
  for (const TXY& p : doc.electropherogram.points) {
    bits.Real(p.x);
    bits.Real(p.y);
  }
  const TCalcResults& r = settings.results;
  bits.Reals(r.systemEigenRe);
  bits.Reals(r.systemEigenIm);
  bits.Matrix(r.diffusionMatrix);
  bits.Matrix(r.deltaMatrix);
  bits.Real(r.cH);
  bits.Real(r.cOH);
  if (verbose) {
    bits.Matrix(r.systemMatrix);
    bits.Matrix(r.eigenvectors);
    bits.Matrix(r.mobilitySlopes);
    bits.Matrix(r.conductivitySlopes);
    bits.Matrix(r.pHSlopes);
    bits.Text(settings.report.Text());
  }
}

TZWData Example(const std::string& file) {
  TRecordingMessages messages;
  TZWData doc;
  EXPECT_EQ(LoadDocument(doc, std::string(ZW_SOURCE_DIR) + "/examples/" + file), 0) << file;
  return doc;
}

TEST(BitIdentity, DocumentCalculations) {
  namespace sd = speed_documents;
  struct TCase {
    const char* name;
    TZWData doc;
  };
  std::vector<TCase> cases = {
      {"AcetateBuffer", Example("acetate-buffer.zwd")},
      {"PhosphateAnions", Example("phosphate-anions.zwd")},
      {"ImidazoleIndirectUV", Example("imidazole-indirect-uv.zwd")},
      {"SixTen/IS", sd::SixConstituentBGE(true)},
      {"SixTen/noIS", sd::SixConstituentBGE(false)},
      {"TwoThree/IS", sd::TwoConstituentBGE(true)},
      {"Scan/IS", sd::ScanBGE(true)},
  };
  for (bool hvlR : {true, false})
    for (bool verbose : {false, true})
      for (const TCase& c : cases) {
        TTestSettings settings;
        settings.useHvlR = hvlR;
        TZWData doc = c.doc;
        TBits bits;
        AddCalculation(bits, doc, verbose, settings);
        Record().Check(std::string("Calculate/") + c.name + (hvlR ? "/HvlR" : "/Hvl") +
                           (verbose ? "/verbose" : ""),
                       bits);
      }

  // Micellar mode below and above the CMC, with and without the micelles in Onsager-Fuoss.
  for (bool chargeInOnsFuoss : {false, true})
    for (double detergent : {0.8, 12.0}) {
      TTestSettings settings;
      settings.micellarMode = true;
      settings.micellar.cmc = 1.7;
      settings.micellarChargeInOnsFuoss = chargeInOnsFuoss;
      TZWData doc = sd::WithEOF(MakeDocument(
          {Bge("SDS", detergent, {{-1, -2.0, 25.0}}), Bge("Tris", 30, buffers::Tris()),
           Bge("Cl", 5, buffers::Chloride())},
          {Analyte("Benzoate", buffers::Benzoate()), Analyte("Imidazole", buffers::Imidazole())},
          true));
      TBits bits;
      AddCalculation(bits, doc, true, settings);
      Record().Check("Calculate/Micellar/" + std::to_string(detergent) +
                         (chargeInOnsFuoss ? "/chargeInOnsFuoss" : ""),
                     bits);
    }
}

// The peak shapes and erfc alone, over arguments that reach every branch: both signs, the
// series and the continued fraction, the asymptotic logarithm, exponent differences far below
// -40, and the cut-off of the HVL-R value.
TEST(BitIdentity, PeakShapesAndErfc) {
  TBits erfc;
  for (int k = -4000; k <= 4000; ++k) {
    const double x = k * 0.0075 + 1e-3 * std::sin(k);
    erfc.Real(Erfc(x));
    erfc.Real(Erf(x));
  }
  for (double x : {0.0, -0.0, 1e-300, -1e-300, 1.2247448713915889, 26.0, -26.0, 1e10, -1e10,
                   HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    erfc.Real(Erfc(x));
    erfc.Real(Erf(x));
  }
  Record().Check("Erfc", erfc);

  TBits hvlR, hvl;
  const double L = 0.001, Ldet = 0.7;
  for (double D : {1e-11, 1e-10, 1e-9, 5e-9})
    for (double v : {2e-4, 1e-3, -1e-3})
      for (double a : {0.0, -1e-5, 3e-6, -2e-4, 2e-4})
        for (int k = 0; k < 400; ++k) {
          const double tm = Ldet / std::fabs(v);
          const double t = tm * (0.6 + k * 0.0025);
          hvlR.Real(HvlR(v > 0 ? Ldet : -Ldet, t, 0.5, D, v, a, L));
          hvl.Real(Hvl(Ldet, 0.5, std::fabs(v) * t, std::sqrt(4e-6 + 4e-9 * t), a * 10));
        }
  for (double x : {0.0, 1e-3, -1e-3, 5.0})
    hvlR.Real(HvlR(x, 5, 1, 1e-10, 1e-4, -1e-5, 0.001));
  hvlR.Real(HvlR(0.7, 0, 1, 1e-10, 1e-4, -1e-5, 0.001));
  hvlR.Real(HvlR(0.7, 5, 1, 1e-10, 1e-4, -1e-5, 0));
  Record().Check("HvlR", hvlR);
  Record().Check("Hvl", hvl);
}

}  // namespace

namespace {

// Tables kept over a scan that changes pKa values (and returns to earlier ones) give, point by
// point, the bits of tables built afresh for that point.
TEST(BitIdentity, KeptTablesFollowEveryPKaChange) {
  TTestSettings settings;
  for (bool correction : {false, true}) {
    TZWData doc = speed_documents::SixConstituentBGE(correction);
    TSpeciesTables kept;
    kept.BuildSpeciesTables(doc);
    const std::vector<double> shifts = {0, 0.3, 0.3, -0.2, 0, 1e-15, 0, -0.0};
    for (std::size_t step = 0; step < shifts.size(); ++step) {
      TZWData point = doc;
      point.bge.items[1].PKaOf(-1) += shifts[step];
      point.bge.items[4].PKaOf(1) -= shifts[step];
      point.analytes.items[step % 10].pKa[0] += shifts[step];
      TZWData fresh = point;
      TSpeciesTables built;
      built.BuildSpeciesTables(fresh);
      TBits a, b;
      AddEvaluation(a, kept, point, false, settings.results);
      AddEvaluation(b, built, fresh, false, settings.results);
      EXPECT_EQ(a.Record(), b.Record()) << "step " << step << (correction ? " with" : " without")
                                        << " correction";
    }
  }
}

}  // namespace

namespace {

// The charge balance takes x^1 as x itself instead of calling pow: the platform's pow must
// return x there, to the bit, for every positive double.
TEST(BitIdentity, PowOfOneIsTheArgument) {
  const uint64_t seed = 20261226;
  std::mt19937_64 random(seed);
  const auto same = [](double x) {
    volatile double one = 1.0;  // a runtime exponent, as in the solve
    const double p = std::pow(x, static_cast<double>(one));
    return std::memcmp(&p, &x, sizeof p) == 0;
  };
  for (int e = -1074; e <= 1023; ++e) {
    const double x = std::ldexp(1.0, e);
    for (double y : {x, std::nextafter(x, 0.0), std::nextafter(x, HUGE_VAL)})
      if (y > 0 && y < HUGE_VAL) {
        ASSERT_TRUE(same(y)) << y;
      }
  }
  std::uniform_real_distribution<double> exponent(-40, 10);
  for (int k = 0; k < 400000; ++k) {
    uint64_t bits = random() & 0x7fefffffffffffffull;  // positive and finite
    double x;
    std::memcpy(&x, &bits, sizeof x);
    ASSERT_TRUE(x == 0 || same(x)) << x << " (seed " << seed << ")";
    const double c = std::pow(10.0, exponent(random));
    ASSERT_TRUE(same(c)) << c << " (seed " << seed << ")";
  }
}

}  // namespace

namespace {

// erf and erfc take their own road to P(1/2, x²) and Q(1/2, x²); it must end on the bits of
// GammaP and GammaQ, also where the prefactor underflows.
TEST(BitIdentity, ErfcIsTheIncompleteGammaToTheBit) {
  const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int k = -20000; k <= 20000; ++k) {
    const double x = k * 0.0023 + 1e-4 * std::cos(k);
    const double x2 = x * x;
    const double erfc = x < 0 ? 1 + GammaP(0.5, x2) : GammaQ(0.5, x2);
    const double erf = x < 0 ? -GammaP(0.5, x2) : GammaP(0.5, x2);
    ASSERT_TRUE(same(Erfc(x), erfc)) << x;
    ASSERT_TRUE(same(Erf(x), erf)) << x;
  }
}

}  // namespace
