/*
 * Drives the document's Calculate with a stub in place of the calculation engine and checks what
 * reaches the user and the caller. Calculate clears the old results, validates the input, runs the
 * installed calculator and then validates what it wrote; a problem found by either validation ends
 * in one message box and a return of false. The fixture installs the stub and resets the document,
 * so a test sets only its input and the stub's behaviour. Recorded boxes and the call count show
 * how far the run got.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/calculator.h"
#include "model/document.h"
#include "model_fixtures.h"
#include "numerics/errors.h"
#include "numerics/global.h"
#include "support/recorders.h"
#include "support/raises.h"

namespace {

const std::string kCanceled = "\nCalculation canceled.";

// A stand-in for the engine: records its calls, checks what it is given, and then writes,
// returns or throws what the test says.
class DocumentCalculate : public ::testing::Test {
 protected:
  // The installed callable captures this fixture, so TearDown has to remove it before the fixture
  // is destroyed. ResultsValid is a global that a calculation can change, hence it is saved here
  // and put back there.
  void SetUp() override {
    savedValid = ZWGlobal.ResultsValid;
    SetDocumentCalculator([this](TZWData& document, bool verbose) {
      ++calls;
      verboseSeen = verbose;
      // Sampled before the stub writes anything, so it shows the state Calculate hands over. The
      // test for an empty BGE list comes first because bge[0] needs an element.
      clearedBefore = document.pH == 0 && document.electropherogram.points.empty() &&
                      (document.bge.items.empty() || document.bge[0].uEff == 0);
      if (throws) RaiseError("BGE calculation error");
      if (writes) writes(document);
      return result;
    });
    doc.Reset();
  }
  void TearDown() override {
    SetDocumentCalculator(nullptr);
    ZWGlobal.ResultsValid = savedValid;
  }

  // A document holding the results of an earlier calculation.
  void GiveOldResults() {
    doc.pH = 4.2;
    doc.electropherogram.points = {{0, 0}, {1, 2}};
    for (TConstituentB& b : doc.bge.items) b.uEff = -30;
  }

  TRecordingMessages messages;
  TZWData doc;
  int calls = 0;
  bool verboseSeen = false;
  bool clearedBefore = false;
  bool throws = false;
  int result = 1;
  std::function<void(TZWData&)> writes;
  bool savedValid = false;
};

// A BGE constituent at a given concentration with its forms summing to it.
TConstituentB Acid(const std::string& name, double c) {
  TConstituentB b = MakeAcid<TConstituentB>(name);
  b.c = c;
  return b;
}

TEST_F(DocumentCalculate, BlankDocumentIsCalculatedVerbosely) {
  GiveOldResults();
  EXPECT_TRUE(doc.Calculate());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(verboseSeen);
  EXPECT_TRUE(clearedBefore);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DocumentCalculate, InvalidInputIsAnErrorBoxAndNoCalculation) {
  doc.AddBGE(Acid("NONE", 10));
  GiveOldResults();
  EXPECT_FALSE(doc.Calculate());
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(messages.boxes[0].caption, "Error");
  EXPECT_EQ(messages.boxes[0].text,
            "\n1. BGE constituent ('NONE'):\nName must be other than 'NONE'.\n" + kCanceled);
  // The results were cleared all the same.
  EXPECT_EQ(doc.pH, 0);
  EXPECT_TRUE(doc.electropherogram.points.empty());

  messages.boxes.clear();
  doc.voltage = 0;
  EXPECT_FALSE(doc.Calculate());
  ASSERT_EQ(messages.boxes.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test: the run
  // parameter comes ahead of the constituent messages.
  EXPECT_EQ(messages.boxes[0].text.rfind("Voltage must be non-zero.\n\n1. BGE constituent", 0), 0u);
}

TEST_F(DocumentCalculate, DatabaseMismatchIsAWarningBoxAndNoCalculation) {
  const std::string mismatch =
      "Input values (u, pKa) do not match values in database. Do one of the following:\n"
      "- Reload acetic acid from database, or\n"
      "- Modify database for acetic acid, or\n"
      "- Rename acetic acid\n";
  TConstituent entry = MakeAcid("ACETIC ACID");
  // 41.0 against the 42.4 of MakeAcid is the only difference; the pKa values agree. The names
  // match despite their case, and the message uses the document's spelling.
  entry.u[0] = 41.0;
  TDatabaseScope database({entry});

  struct {
    bool asAnalyte;
    std::string heading;
  } cases[] = {{false, "\n1. BGE constituent ('acetic acid'):\n"},
               {true, "\n2. analyte ('acetic acid'):\n"}};
  for (const auto& c : cases) {
    doc.Reset();
    messages.boxes.clear();
    calls = 0;
    if (c.asAnalyte) {
      // Formic acid has no namesake in this database and adds no message, so the heading carries
      // position 2, counted from 1.
      doc.SetCounts(0, 2);
      doc.analytes.items[0] = MakeAcid<TConstituentA>("formic acid");
      doc.analytes.items[1] = MakeAcid<TConstituentA>("acetic acid");
    } else {
      doc.AddBGE(Acid("acetic acid", 10));
    }
    EXPECT_FALSE(doc.Calculate());
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Warning);
    EXPECT_EQ(messages.boxes[0].caption, "Warning");
    EXPECT_EQ(messages.boxes[0].text, c.heading + mismatch + kCanceled);
  }

  // Renamed, it has no namesake in the database and passes; so does one of concentration 0.
  doc.Reset();
  messages.boxes.clear();
  // The stub writes no form concentrations, so they stay at the cleared 0 and match c = 0 when the
  // results are checked.
  doc.AddBGE(Acid("my acetic acid", 0));
  EXPECT_TRUE(doc.Calculate());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DocumentCalculate, EngineFailureIsFalseWithoutABox) {
  result = 0;
  EXPECT_FALSE(doc.Calculate());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DocumentCalculate, EngineExceptionPassesThroughAndInvalidatesTheResults) {
  // Starts as true so that the false below can only come from the failed call.
  ZWGlobal.ResultsValid = true;
  throws = true;
  EXPECT_EQ(Raised([&] { doc.Calculate(); }), "BGE calculation error");
  EXPECT_FALSE(ZWGlobal.ResultsValid);
  EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(DocumentCalculate, InvalidResultsAreAnErrorBox) {
  doc.AddBGE(Acid("acetic acid", 10));
  // Form concentrations that do not sum up to c, and a negative conductivity.
  writes = [](TZWData& d) {
    // 4 + 5 = 9 misses c = 10. An acid with one negative form has two entries, charge -1 first and
    // then the neutral form.
    d.bge[0].cForm = {4, 5};
    d.conductivity = -1;
  };
  EXPECT_FALSE(doc.Calculate());
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Error);
  EXPECT_EQ(messages.boxes[0].text,
            "\n1. BGE constituent ('acetic acid'):\nAll c(i) must sum up to concentration.\n"
            "Conductivity must be positive.\n" +
                kCanceled);

  // The same results summing up pass.
  messages.boxes.clear();
  writes = [](TZWData& d) {
    d.bge[0].cForm = {4, 6};
    d.conductivity = 0.1;
    d.resistivity = 10;
  };
  EXPECT_TRUE(doc.Calculate());
  EXPECT_TRUE(messages.boxes.empty());
}

}  // namespace
