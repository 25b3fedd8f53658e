/*
 * Tests the list classes for BGE constituents, analytes and database entries: resizing, moving,
 * validating and copying. The lists share their behaviour for counts and indices, but an analyte
 * list also holds nBGE, which fixes the length of uv in each of its elements. Some tests write to
 * items directly, which bypasses the setters, to bring in names and amounts that a setter would
 * have normalized. Errors are compared by their full text through Raised.
 */
#include "model/constituent_lists.h"

#include <gtest/gtest.h>

#include "model_fixtures.h"
#include "support/raises.h"

namespace {

// The elements differ in name only and are valid acids, so a message from Validate can only stem
// from the names or from what a test changes afterwards.
TConstituentBVector BgeList(const std::vector<std::string>& names) {
  TConstituentBVector list;
  for (const std::string& name : names) list.items.push_back(MakeAcid<TConstituentB>(name));
  return list;
}

// New elements are named NONE and have no charge states, yet cForm has one entry, for the neutral
// form. Analytes added by Resize get uv entries for the list's current nBGE, and SetBGECount
// resizes uv in the elements that already exist.
TEST(ConstituentListResize, GrowsWithDefaultElementsAndCuts) {
  TConstituentBVector bge(2);
  ASSERT_EQ(bge.Count(), 2);
  for (const TConstituentB& b : bge.items) {
    EXPECT_EQ(b.name, "NONE");
    EXPECT_EQ(b.nNeg + b.nPos, 0);
    EXPECT_EQ(b.cForm, std::vector<double>{0.0});
  }
  bge.Resize(0);
  EXPECT_EQ(bge.Count(), 0);

  TConstituentAVector analytes(1, 2);
  EXPECT_EQ(analytes.nBGE, 2);
  EXPECT_EQ(analytes[0].uv, (std::vector<double>{0, 0}));
  analytes.Resize(3);
  for (const TConstituentA& a : analytes.items) EXPECT_EQ(a.uv, (std::vector<double>{0, 0}));
  analytes.SetBGECount(1);
  for (const TConstituentA& a : analytes.items) EXPECT_EQ(a.uv.size(), 1u);

  TDBC db(1);
  EXPECT_EQ(db[0].name, "NONE");
}

// A negative count has to be refused before anything is changed; converted to an unsigned size it
// would ask for a huge list. The checks after the failed calls show that count, nBGE and uv are as
// before.
TEST(ConstituentListResize, NegativeCountsRaiseAndChangeNothing) {
  TConstituentAVector analytes(2, 3);
  const std::string error = "Internal error: ZWData: invalid index (-1)";
  EXPECT_EQ(Raised([&] { analytes.Resize(-1); }), error);
  EXPECT_EQ(Raised([&] { analytes.SetBGECount(-1); }), error);
  EXPECT_EQ(Raised([] { TDBC(-1); }), error);
  EXPECT_EQ(Raised([] { TConstituentAVector(1, -1); }), error);
  EXPECT_EQ(analytes.Count(), 2);
  EXPECT_EQ(analytes.nBGE, 3);
  EXPECT_EQ(analytes[1].uv.size(), 3u);
  // The first index past the end, equal to Count().
  EXPECT_EQ(Raised([&] { analytes[2]; }), "Internal error: ZWData: invalid index (2)");
}

// Wrapping exchanges the two end elements and does not rotate the list: moving up index 0 of A, B,
// C gives C, B, A, not B, C, A.
TEST(ConstituentListMove, ExchangesWithNeighbourAndWrapsAround) {
  struct Case {
    bool up;
    int index;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {true, 0, {"C", "B", "A"}},  {true, 1, {"B", "A", "C"}},  {true, 2, {"A", "C", "B"}},
      {false, 0, {"B", "A", "C"}}, {false, 1, {"A", "C", "B"}}, {false, 2, {"C", "B", "A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.up ? "MoveUp " : "MoveDown ") + std::to_string(c.index));
    TConstituentBVector list = BgeList({"A", "B", "C"});
    list.items[0].c = 1;  // all fields travel with the element
    if (c.up)
      list.MoveUp(c.index);
    else
      list.MoveDown(c.index);
    EXPECT_EQ(NamesOf(list), c.expected);
    // Only A was given c = 1, so the value must be found with A wherever it has moved.
    for (const TConstituentB& b : list.items) EXPECT_EQ(b.c, b.name == "A" ? 1 : 0);
  }
  // With one element the neighbour is the element itself, and the move changes nothing.
  TConstituentBVector one = BgeList({"A"});
  one.MoveUp(0);
  one.MoveDown(0);
  EXPECT_EQ(NamesOf(one), std::vector<std::string>{"A"});
}

// The index is checked before wrapping applies, so -1 is an error and not a way to reach the last
// element. An empty list has no valid index at all.
TEST(ConstituentListMove, IndexOutsideTheListRaises) {
  TConstituentBVector empty;
  EXPECT_EQ(Raised([&] { empty.MoveUp(0); }), "Internal error: ZWData: invalid index (0)");
  EXPECT_EQ(Raised([&] { empty.MoveDown(0); }), "Internal error: ZWData: invalid index (0)");
  TConstituentBVector list = BgeList({"A", "B"});
  EXPECT_EQ(Raised([&] { list.MoveDown(2); }), "Internal error: ZWData: invalid index (2)");
  EXPECT_EQ(Raised([&] { list.MoveUp(-1); }), "Internal error: ZWData: invalid index (-1)");
  EXPECT_EQ(NamesOf(list), (std::vector<std::string>{"A", "B"}));
}

// Each duplicated name once, under the name of its first occurrence and in the order of the
// first occurrences; more than two occurrences are counted (one line per pair grew as n^2).
TEST(ConstituentListValidate, DuplicateNamesOncePerName) {
  // Names are compared trimmed and without regard to case, so "NaCl", "nacl " and "NACL" are one
  // name found 3 times. The count is left out when there are just two occurrences.
  const std::string p = "\nBGE constituents:\nMultiple occurence of '";
  const std::string s = ". Names of constituents must be unique.\n";
  struct TCase {
    std::vector<std::string> names;
    std::string expected;
  };
  const std::vector<TCase> cases = {
      {{"NaCl", "x", "nacl ", "NACL"}, p + "NaCl' (3 times)" + s},
      {{"Tris", "TRIS"}, p + "Tris'" + s},
      {{"B", "A", "y", "a", "b", "b"}, p + "B' (3 times)" + s + p + "A'" + s},
      {{"A", "B", "C"}, ""},
  };
  for (const TCase& c : cases) {
    TConstituentBVector list = BgeList(c.names);
    for (std::size_t i = 0; i < c.names.size(); ++i)
      list.items[i].name = c.names[i];  // kept untrimmed, as a direct write may leave it
    EXPECT_EQ(list.Validate(false, false), c.expected) << c.names.size();
  }
}

// Each list type words its headings differently, and the database list has no list heading above a
// duplicate. Duplicates are reported first, then the problems of single elements under a number
// that starts at 1.
TEST(ConstituentListValidate, HeadingsPerListKind) {
  TConstituentBVector bge = BgeList({"Tris", "NONE"});
  EXPECT_EQ(bge.Validate(false, false),
            "\n2. BGE constituent ('NONE'):\nName must be other than 'NONE'.\n");

  TConstituentAVector analytes(0, 1);
  analytes.items = {MakeAcid<TConstituentA>("K"), MakeAcid<TConstituentA>("k")};
  // Written directly, so it stays in lower case; SetAmount would have turned it into a valid XL.
  analytes.items[1].amount = "xl";
  EXPECT_EQ(analytes.Validate(false, false),
            "\nAnalytes:\nMultiple occurence of 'K'. Names of constituents must be unique.\n"
            "\n2. analyte ('k'):\n  Amount must be 'S', 'M', 'L', or 'XL'.\n");

  TDBC db(0);
  // The mobility 0 draws a message for the first entry, while the second entry is named only
  // through the duplicate.
  db.items = {Make("Li", 0, 1, {0}, {14}), Make("li", 0, 1, {40}, {14})};
  EXPECT_EQ(db.Validate(false, false),
            "\nMultiple occurence of 'Li'. Names of constituents must be unique.\n"
            "\n1. constituent ('Li'):\nu(+1) must be positive.\n");

  EXPECT_EQ(TConstituentBVector().Validate(true, true), "");
  EXPECT_EQ(BgeList({"A", "B"}).Validate(false, false), "");
}

// Copy and original must not share storage: changing uv or the BGE count in the copy leaves the
// original alone. The database list is checked through assignment instead of copy construction.
TEST(ConstituentListCopy, CopiesAreDeep) {
  TConstituentAVector a(2, 2);
  TConstituentAVector copy = a;
  copy.items[0].uv[1] = 5;
  copy.SetBGECount(3);
  EXPECT_EQ(a.items[0].uv, (std::vector<double>{0, 0}));
  EXPECT_EQ(a.nBGE, 2);
  TDBC db(1);
  TDBC other;
  other = db;
  other[0].SetName("changed");
  EXPECT_EQ(db[0].name, "NONE");
}

}  // namespace
