/*
 * Tests a single constituent: the mapping from charges to array positions, changes of the charge
 * counts, validation, name handling and copying. The arrays u and pKa run from the most negative
 * to the most positive charge and skip the neutral form, whereas cForm of a BGE constituent
 * includes it and is one entry longer. A count change therefore has to move these arrays together,
 * which is what the count tests check. Validate takes two switches: the first adds the check of
 * the form concentrations, the second the comparison with the database.
 */
#include "model/constituent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/checked_access.h"
#include "model/names.h"
#include "model_fixtures.h"
#include "support/raises.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

// With two negative charges, positions 0 and 1 hold -2 and -1, and position 2 already holds +1, as
// charge 0 has no place.
TEST(ConstituentChargeIndex, PositionsHoldChargesWithoutTheNeutralForm) {
  TConstituent k = Make("k", 2, 3, {5, 4, 1, 2, 3}, {9, 8, 7, 6, 5});
  const std::vector<int> charges = {-2, -1, 1, 2, 3};
  for (int p = 0; p < 5; ++p) {
    EXPECT_EQ(k.ChargeAt(p), charges[p]);
    EXPECT_EQ(k.PositionOf(charges[p]), p);
    EXPECT_TRUE(k.HasCharge(charges[p]));
  }
  EXPECT_TRUE(k.HasCharge(0));
  EXPECT_FALSE(k.HasCharge(-3));
  EXPECT_FALSE(k.HasCharge(4));
  // The smallest int32_t has no positive counterpart, so a check that negates the charge would
  // overflow here.
  EXPECT_FALSE(k.HasCharge(std::numeric_limits<int32_t>::min()));
  // Charge 0 exists as a form but has no position, so it gives -1 just like charges out of range.
  for (int z : {0, -3, 4, std::numeric_limits<int32_t>::max()}) EXPECT_EQ(k.PositionOf(z), -1) << z;
  EXPECT_EQ(k.UOf(-2), 5);
  EXPECT_EQ(k.PKaOf(3), 5);
  // The position -1 is passed on to the checked access, which is why the message names -1 and not
  // the charge 0.
  EXPECT_EQ(Raised([&] { k.UOf(0); }), "Internal error: ZWData: invalid index (-1)");
}

// Every count change keeps each remaining entry at its charge, in all aligned arrays.
TEST(ConstituentCounts, EntriesKeepTheirCharges) {
  // One count change, with the arrays expected after it. The same input serves for u and pKa, so
  // expectedU applies to both.
  struct Case {
    const char* what;
    int nNeg, nPos;
    std::vector<double> u;
    std::function<void(TConstituentB&)> change;
    std::vector<double> expectedU;
    std::vector<double> expectedCForm;  // cForm starts as 100, 101, ...
  };
  const std::vector<Case> cases = {
      {"SetNNeg grows at the front",
       1,
       1,
       {25, 30},
       [](TConstituentB& b) { b.SetNNeg(2); },
       {0, 25, 30},
       {0, 100, 101, 102}},
      {"SetNNeg(0) drops the negative side",
       2,
       1,
       {0, 25, 30},
       [](TConstituentB& b) { b.SetNNeg(0); },
       {30},
       {102, 103}},
      {"SetNPos(0) cuts at the end",
       1,
       2,
       {25, 30, 35},
       [](TConstituentB& b) { b.SetNPos(0); },
       {25},
       {100, 101}},
      {"SetNPos grows at the end",
       1,
       1,
       {25, 30},
       [](TConstituentB& b) { b.SetNPos(3); },
       {25, 30, 0, 0},
       {100, 101, 102, 0, 0}},
      {"a count above 4 is taken in one step",
       0,
       1,
       {30},
       [](TConstituentB& b) { b.SetNNeg(6); },
       {0, 0, 0, 0, 0, 0, 30},
       {0, 0, 0, 0, 0, 0, 100, 101}},
      {"the same count changes nothing",
       2,
       2,
       {1, 2, 3, 4},
       [](TConstituentB& b) { b.SetNNeg(2); },
       {1, 2, 3, 4},
       {100, 101, 102, 103, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TConstituentB b = Make<TConstituentB>("x", c.nNeg, c.nPos, c.u, c.u);
    // Distinct marks show where each entry goes. With two negative charges and one positive, 102
    // is the neutral form and 103 charge +1, so dropping the negative side must leave exactly
    // these two.
    for (std::size_t p = 0; p < b.cForm.size(); ++p) b.cForm[p] = 100.0 + static_cast<double>(p);
    c.change(b);
    EXPECT_EQ(b.u, c.expectedU);
    EXPECT_EQ(b.pKa, c.expectedU);
    EXPECT_EQ(b.cForm, c.expectedCForm);
    // FormCount covers the charged forms only, so it equals the length of u and not that of cForm.
    EXPECT_EQ(static_cast<std::size_t>(b.FormCount()), b.u.size());
  }
}

// A new constituent already has its neutral form. Removing the anion must drop the first entry and
// keep 2 and 3 for charges 0 and +1.
TEST(ConstituentCounts, BgeConstituentFormConcentrations) {
  TConstituentB b;
  EXPECT_EQ(b.cForm, std::vector<double>{0.0});
  b.SetNNeg(1);
  b.SetNPos(1);
  EXPECT_EQ(b.cForm, (std::vector<double>{0, 0, 0}));
  b.cForm = {1, 2, 3};  // charges -1, 0, +1
  EXPECT_EQ(b.CFormOf(0), 2);
  EXPECT_EQ(b.CFormOf(1), 3);
  b.SetNNeg(0);
  EXPECT_EQ(b.cForm, (std::vector<double>{2, 3}));
  EXPECT_EQ(Raised([&] { b.CFormOf(-1); }), "Internal error: ZWData: invalid index (-1)");
}

// A refused count must leave the counts and the arrays as they were.
TEST(ConstituentCounts, NegativeCountsRaiseAndChangeNothing) {
  const TConstituentB original = Make<TConstituentB>("x", 1, 1, {25, 30}, {9, 4});
  const std::string error = "Internal error: ZWData: invalid index (-1)";
  TConstituentB b = original;
  EXPECT_EQ(Raised([&] { b.SetNNeg(-1); }), error);
  EXPECT_EQ(Raised([&] { b.SetNPos(-1); }), error);
  // The qualified calls run the base class versions, which have to refuse a negative count on
  // their own as well.
  EXPECT_EQ(Raised([&] { b.TConstituent::SetNNeg(-1); }), error);
  EXPECT_EQ(Raised([&] { b.TConstituent::SetNPos(-1); }), error);
  EXPECT_EQ(b.nNeg, 1);
  EXPECT_EQ(b.nPos, 1);
  EXPECT_EQ(b.u, original.u);
  EXPECT_EQ(b.cForm, original.cForm);

  TConstituentA a(2);
  EXPECT_EQ(Raised([&] { a.SetBGECount(-3); }), "Internal error: ZWData: invalid index (-3)");
  EXPECT_EQ(a.uv.size(), 2u);
  EXPECT_EQ(Raised([] { TConstituentA(-1); }), error);
}

// Entries are kept from the front, in the order of the BGE constituents. Growing again appends 0;
// the 8 that was cut off does not come back.
TEST(ConstituentCounts, AnalyteUvEntries) {
  TConstituentA a(3);
  EXPECT_EQ(a.uv, (std::vector<double>{0, 0, 0}));
  a.uv = {7, 8, 9};
  a.SetBGECount(1);
  EXPECT_EQ(a.uv, std::vector<double>{7});
  a.SetBGECount(2);
  EXPECT_EQ(a.uv, (std::vector<double>{7, 0}));
}

// A constituent and the full text that Validate must return for it; what appears in the trace when
// a case fails.
struct TValidationCase {
  const char* what;
  TConstituent constituent;
  std::string expected;
};

// The checks run in a fixed order: name, valency range, mobilities from the most negative charge
// upwards, then pKa values. A bad valency range ends them, while a bad name does not. Mobilities
// must not shrink as the charge grows in magnitude, on each side separately; pKa values must not
// rise from the most negative to the most positive charge, the step across the neutral form
// included.
TEST(ConstituentValidate, MessagesInOrder) {
  const std::vector<TValidationCase> cases = {
      {"a new constituent", TConstituent(),
       "Name must be other than 'NONE'.\nInvalid valency range\n"},
      {"blank name", Make(" \t ", 1, 0, {40}, {4}), "Name missing.\n"},
      {"reserved name in any case", Make(" none ", 1, 0, {40}, {4}),
       "Name must be other than 'NONE'.\n"},
      {"valency range ends the checks", Make("x", 5, 0, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}),
       "Invalid valency range\n"},
      {"nPos above 4", Make("x", 0, 5, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}),
       "Invalid valency range\n"},
      {"no charge states, after the name", Make("", 0, 0, {}, {}),
       "Name missing.\nInvalid valency range\n"},
      {"valid acid", MakeAcid(), ""},
      {"negative side grows in magnitude", Make("x", 2, 0, {40, 45}, {9, 4}),
       "u(-1) must be lower than u(-2).\n"},
      {"equal neighbours pass", Make("x", 2, 2, {40, 40, 30, 30}, {9, 9, 9, 9}), ""},
      {"zero mobility", Make("x", 0, 1, {0}, {9}), "u(+1) must be positive.\n"},
      {"positive side grows in magnitude", Make("x", 0, 2, {30, 25}, {9, 4}),
       "u(+2) must be higher than u(+1).\n"},
      {"no mobility comparison across the neutral form", Make("x", 1, 1, {20, 60}, {9, 4}), ""},
      {"pKa across the neutral form", Make("x", 1, 1, {20, 60}, {4, 9}),
       "pKa(+1) must be lower than pKa(-1).\n"},
      {"every problem, in check order", Make("none", 2, 2, {-1, 45, 30, 25}, {1, 2, 3, 4}),
       "Name must be other than 'NONE'.\n"
       "u(-2) must be positive.\n"
       "u(-1) must be lower than u(-2).\n"
       "u(+2) must be higher than u(+1).\n"
       "pKa(-1) must be lower than pKa(-2).\n"
       "pKa(+1) must be lower than pKa(-1).\n"
       "pKa(+2) must be lower than pKa(+1).\n"},
      // A NaN fails every check it takes part in.
      {"NaN mobility", Make("x", 2, 0, {40, nan}, {9, 4}),
       "u(-1) must be positive.\nu(-1) must be lower than u(-2).\n"},
      {"NaN mobility on the positive side", Make("x", 0, 2, {nan, 30}, {9, 4}),
       "u(+1) must be positive.\nu(+2) must be higher than u(+1).\n"},
      {"NaN pKa", Make("x", 2, 0, {45, 40}, {nan, 4}), "pKa(-1) must be lower than pKa(-2).\n"},
  };
  for (const TValidationCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.constituent.Validate(false, false), c.expected);
    // The first switch makes no difference for the base class, which has no form concentrations to
    // check.
    EXPECT_EQ(c.constituent.Validate(true, false), c.expected);
  }
}

// Database entries are found by name without regard to case, and the message uses the spelling of
// the constituent, not that of the entry.
TEST(ConstituentValidate, DatabaseComparison) {
  TConstituent entry = MakeAcid("ACETIC ACID");
  TConstituent nearby = entry;
  // The smallest possible step in a double. It must count as a mismatch, so the values are
  // compared exactly and without a tolerance.
  nearby.pKa[0] = std::nextafter(nearby.pKa[0], 10.0);
  // The same name with two negative charges instead of one, which is a mismatch in the counts.
  TConstituent more = Make("ACETIC ACID", 2, 0, {40, 42.4}, {9, 4.756});
  const std::string mismatch =
      "Input values (u, pKa) do not match values in database. Do one of the following:\n"
      "- Reload acetic acid from database, or\n"
      "- Modify database for acetic acid, or\n"
      "- Rename acetic acid\n";
  const TConstituent acid = MakeAcid("acetic acid");
  {
    // Each scope provides its own database for the checks inside it. The entry here follows one
    // with another name, so the search must go past that one.
    TDatabaseScope db({Make("formic acid", 1, 0, {56.6}, {3.75}), entry});
    EXPECT_EQ(acid.Validate(false, true), "");
  }
  {
    TDatabaseScope db({nearby});
    EXPECT_EQ(acid.Validate(false, true), mismatch);
    EXPECT_EQ(acid.Validate(false, false), "");
  }
  {
    // A namesake with other counts ends the walk; one with other values does not.
    TDatabaseScope db({nearby, nearby, more, nearby});
    // Three messages for four namesakes: the first two differ in pKa, the third in its counts and
    // ends the walk, so the fourth is not reached.
    EXPECT_EQ(acid.Validate(false, true), mismatch + mismatch + mismatch);
  }
  {
    TDatabaseScope db({Make("propionic acid", 1, 0, {37.1}, {4.87})});
    EXPECT_EQ(acid.Validate(false, true), "");
  }
  {
    // The valency check returns before the database is consulted.
    TDatabaseScope db({Make("x", 5, 0, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5})});
    // The mobility 6 differs from the entry's 5, so a database check would have added its mismatch
    // message.
    EXPECT_EQ(Make("X", 5, 0, {1, 2, 3, 4, 6}, {1, 2, 3, 4, 5}).Validate(false, true),
              "Invalid valency range\n");
  }
}

TEST(ConstituentValidate, BgeConstituentConcentrations) {
  TConstituentB b = MakeAcid<TConstituentB>();
  EXPECT_EQ(b.Validate(false, false), "");  // c = 0 passes
  b.c = -0.1;
  EXPECT_EQ(b.Validate(false, false), "  Concentration must be positive.\n");
  b.c = nan;
  EXPECT_EQ(b.Validate(false, false), "  Concentration must be positive.\n");

  // The base checks stop at the valency range, but the concentration check still runs after them.
  TConstituentB invalid;
  invalid.c = -1;
  EXPECT_EQ(invalid.Validate(false, false),
            "Name must be other than 'NONE'.\nInvalid valency range\n"
            "  Concentration must be positive.\n");

  // The form checks need the first switch. Each form must not be negative, and the sum may differ
  // from c by about 1e-10 mM: 0.5e-10 passes and 2e-10 fails.
  struct Case {
    const char* what;
    double c;
    std::vector<double> cForm;  // charges -1, 0
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"forms sum to c", 10, {4, 6}, ""},
      {"within 1e-10 mM", 10, {4, 6 + 0.5e-10}, ""},
      {"sum off by 2e-10 mM", 1, {0.5, 0.5 + 2e-10}, "All c(i) must sum up to concentration.\n"},
      {"negative neutral form", 1, {2, -1}, "  c(+0) must be positive.\n"},
      {"negative anion", 1, {-1, 2}, "  c(-1) must be positive.\n"},
      {"NaN form",
       1,
       {nan, 1},
       "  c(-1) must be positive.\nAll c(i) must sum up to concentration.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.c = c.c;
    b.cForm = c.cForm;
    EXPECT_EQ(b.Validate(true, false), c.expected);
    // Without the switch the same wrong forms go unnoticed.
    EXPECT_EQ(b.Validate(false, false), "");
  }
}

// Validate compares the amount exactly, while SetAmount trims and converts to upper case. Thus "
// xl\t" passed to the setter becomes XL, but "xl" or " L" written directly is rejected.
TEST(ConstituentValidate, AnalyteAmount) {
  TConstituentA a = MakeAcid<TConstituentA>();
  EXPECT_EQ(a.amount, "L");
  for (const char* amount : {"S", "M", "L", "XL"}) {
    a.amount = amount;
    EXPECT_EQ(a.Validate(true, false), "") << amount;
  }
  a.SetAmount("  xl\t");
  EXPECT_EQ(a.amount, "XL");
  for (const char* amount : {"xl", "", "XXL", " L"}) {
    a.amount = amount;
    EXPECT_EQ(a.Validate(false, false), "  Amount must be 'S', 'M', 'L', or 'XL'.\n") << amount;
  }
}

// Trimming removes control characters along with blanks, so \x01 goes, but \x7f stays. NameKey
// trims and then converts to upper case, which makes it the form for comparing names.
TEST(ConstituentNames, TrimAndKey) {
  TConstituent k;
  k.SetName("\t  Tris \r\n");
  EXPECT_EQ(k.name, "Tris");
  EXPECT_EQ(TrimText(" \x01 a b \x7f"), "a b \x7f");
  EXPECT_EQ(NameKey("  Acetic acid "), "ACETIC ACID");
  EXPECT_EQ(NameKey("\xc3\xa9t\xc3\xa9"), "\xc3\xa9T\xc3\xa9");  // ASCII letters only
  // Zero takes a plus sign, which is why validation messages name the neutral form c(+0).
  EXPECT_EQ(SignedCharge(0), "+0");
  EXPECT_EQ(SignedCharge(-2), "-2");
  EXPECT_EQ(SignedCharge(4), "+4");
}

// A collation that also folds the UTF-8 letter e-acute to E-acute, as a locale would.
class TAcuteCollation : public TTextCollation {
 public:
  std::string UpperCase(const std::string& text) const override {
    std::string r;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // The letter takes two bytes in UTF-8, so both are compared and the extra increment skips
      // the second one. At the last byte compare clips the range and finds no match.
      if (text.compare(i, 2, "\xc3\xa9") == 0) {
        r += "\xc3\x89";
        ++i;
      } else {
        const char c = text[i];
        r += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      }
    }
    return r;
  }
  // Built on UpperCase, so that two texts compare equal exactly when their upper-case forms are
  // the same.
  int CompareIgnoringCase(const std::string& a, const std::string& b) const override {
    return UpperCase(a).compare(UpperCase(b));
  }
};

TEST(ConstituentNames, InstalledCollationDecidesUpperCase) {
  TAcuteCollation acute;
  // Only a pointer is handed over, so the object must outlive its use. The results are saved in
  // locals and the default is restored before the checks, which keeps the collation from reaching
  // later tests.
  SetTextCollation(&acute);
  TConstituentA a;
  a.SetName("\xc3\xa9thanol");
  a.SetAmount("\xc3\xa9");
  const std::string key = NameKey(a.name);
  // The amount was converted when it was set, under the installed collation; the key is made only
  // when NameKey is called, so that call has to come before the reset too.
  const std::string amount = a.amount;
  SetTextCollation(nullptr);
  EXPECT_EQ(key, "\xc3\x89THANOL");
  EXPECT_EQ(amount, "\xc3\x89");
  EXPECT_EQ(NameKey("\xc3\xa9"), "\xc3\xa9");  // the default leaves non-ASCII letters alone
}

// Changing an array entry or the name in a copy must not reach the original. The analyte is copied
// by construction and the BGE constituent by assignment, so both ways are covered.
TEST(ConstituentCopy, CopiesAreDeep) {
  TConstituentA a = MakeAcid<TConstituentA>();
  a.SetBGECount(2);
  TConstituentA copy = a;
  copy.u[0] = 1;
  copy.pKa[0] = 2;
  copy.uv[1] = 3;
  copy.SetName("other");
  EXPECT_EQ(a.u[0], 42.4);
  EXPECT_EQ(a.pKa[0], 4.756);
  EXPECT_EQ(a.uv[1], 0);
  EXPECT_EQ(a.name, "acetic acid");
  TConstituentB b = MakeAcid<TConstituentB>();
  TConstituentB assigned;
  assigned = b;
  assigned.cForm[0] = 9;
  EXPECT_EQ(b.cForm[0], 0);
}

}  // namespace
