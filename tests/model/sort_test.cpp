/*
 * Sorts the database, BGE and analyte lists by their numbered keys and checks the resulting order
 * of names. Sort takes a direction, a key and an index whose meaning depends on the key: a charge
 * for u, pKa and form concentrations, a BGE position for uv. Elements get telling names, so
 * NamesOf is enough to read off the order. The comparison of numbers is also tested by itself,
 * because a NaN that broke its ordering rules would make the sort undefined.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/compare.h"
#include "model/constituent_lists.h"
#include "model/names.h"
#include "model_fixtures.h"
#include "support/raises.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

using TNames = std::vector<std::string>;

TNames Reversed(TNames names) { return TNames(names.rbegin(), names.rend()); }

// Elements named a..d whose key values are 2, NaN, -1, 3: ascending, NaN last.
const std::vector<double> keyValues = {2, nan, -1, 3};
const TNames ascending = {"c", "a", "d", "b"};

template <class List, class Setter>
List ListWithValues(Setter set) {
  List list;
  list.Resize(4);
  for (int i = 0; i < 4; ++i) {
    auto& item = list.items[static_cast<std::size_t>(i)];
    // item is a reference, so decay_t strips it to get the constituent type. The assignment
    // replaces the element, so an analyte needs its uv sized again before the setter writes to it.
    item = MakeAcid<std::decay_t<decltype(item)>>(std::string(1, static_cast<char>('a' + i)));
    if constexpr (std::is_same_v<List, TConstituentAVector>) item.SetBGECount(2);
    set(item, keyValues[static_cast<std::size_t>(i)]);
  }
  return list;
}

template <class List, class Setter>
void ExpectNumericKey(const char* what, int key, int index, Setter set) {
  SCOPED_TRACE(what);
  List list = ListWithValues<List>(set);
  list.Sort(true, key, index);
  EXPECT_EQ(NamesOf(list), ascending);
  // Rebuilt so the second sort starts from the unsorted order and not from the result of the
  // first. False gives the exact reverse, which puts NaN first.
  list = ListWithValues<List>(set);
  list.Sort(false, key, index);
  EXPECT_EQ(NamesOf(list), Reversed(ascending));
}

TEST(ListSort, NumericKeysBothDirections) {
  using B = TConstituentB;
  using A = TConstituentA;
  // Keys 1 and 2 on charge -1, which every element has.
  ExpectNumericKey<TDBC>("database u", 1, -1, [](TConstituent& k, double v) { k.u[0] = v; });
  ExpectNumericKey<TDBC>("database pKa", 2, -1, [](TConstituent& k, double v) { k.pKa[0] = v; });
  ExpectNumericKey<TConstituentBVector>("BGE u", 1, -1, [](B& k, double v) { k.u[0] = v; });
  ExpectNumericKey<TConstituentBVector>("BGE pKa", 2, -1, [](B& k, double v) { k.pKa[0] = v; });
  ExpectNumericKey<TConstituentBVector>("BGE c", 3, 0, [](B& k, double v) { k.c = v; });
  ExpectNumericKey<TConstituentBVector>("BGE uEff", 5, 0, [](B& k, double v) { k.uEff = v; });
  // For key 7 the index is a charge. An acid with one negative form stores charge -1 in cForm[0]
  // and charge 0 in cForm[1].
  ExpectNumericKey<TConstituentBVector>("BGE c(-1)", 7, -1, [](B& k, double v) { k.cForm[0] = v; });
  ExpectNumericKey<TConstituentBVector>("BGE c(0)", 7, 0, [](B& k, double v) { k.cForm[1] = v; });
  ExpectNumericKey<TConstituentAVector>("analyte u", 1, -1, [](A& k, double v) { k.u[0] = v; });
  ExpectNumericKey<TConstituentAVector>("analyte uEff", 5, 0, [](A& k, double v) { k.uEff = v; });
  ExpectNumericKey<TConstituentAVector>("analyte tMax", 6, 0, [](A& k, double v) { k.tMax = v; });
  ExpectNumericKey<TConstituentAVector>("analyte cond", 8, 0,
                                        [](A& k, double v) { k.condSignal = v; });
  ExpectNumericKey<TConstituentAVector>("analyte emd", 9, 0, [](A& k, double v) { k.emd = v; });
  // For key 10 the index counts BGE constituents from 1, so 1 reads uv[0] and 2 reads uv[1].
  ExpectNumericKey<TConstituentAVector>("analyte uv 1", 10, 1, [](A& k, double v) { k.uv[0] = v; });
  ExpectNumericKey<TConstituentAVector>("analyte uv 2", 10, 2, [](A& k, double v) { k.uv[1] = v; });
}

TEST(ListSort, NamesDescendingWithoutRegardToCase) {
  TDBC db;
  db.items = {MakeAcid("acetate"), MakeAcid("Borate"), MakeAcid("citrate"), MakeAcid("Zinc")};
  // For names, true means descending, the opposite of its effect on the numeric keys.
  db.Sort(true, 0, 0);
  EXPECT_EQ(NamesOf(db), (TNames{"Zinc", "citrate", "Borate", "acetate"}));
  db.Sort(false, 0, 0);
  EXPECT_EQ(NamesOf(db), (TNames{"acetate", "Borate", "citrate", "Zinc"}));

  // Equivalent names keep their list order; the other direction reverses them with the list.
  TConstituentAVector analytes;
  analytes.items = {MakeAcid<TConstituentA>("abc"), MakeAcid<TConstituentA>("b"),
                    MakeAcid<TConstituentA>("ABC")};
  analytes.Sort(true, 0, 0);
  EXPECT_EQ(NamesOf(analytes), (TNames{"b", "abc", "ABC"}));
  // A stable ascending sort would keep abc ahead of ABC here; the expected result is instead the
  // previous order b, abc, ABC read backwards.
  analytes.Sort(false, 0, 0);
  EXPECT_EQ(NamesOf(analytes), (TNames{"ABC", "abc", "b"}));
}

TEST(ListSort, AmountsInByteOrder) {
  TConstituentAVector analytes;
  for (const char* amount : {"XL", "S", "L", "M"}) {
    // The amount doubles as the name, so NamesOf shows the order. L < M < S < X holds for the
    // bytes, which is why XL comes last and S does not come first.
    analytes.items.push_back(MakeAcid<TConstituentA>(amount));
    analytes.items.back().amount = amount;
  }
  analytes.Sort(true, 4, 0);
  EXPECT_EQ(NamesOf(analytes), (TNames{"L", "M", "S", "XL"}));
  analytes.Sort(false, 4, 0);
  EXPECT_EQ(NamesOf(analytes), (TNames{"XL", "S", "M", "L"}));
}

TEST(ListSort, ConstituentsLackingTheChargeComeFirst) {
  TConstituentBVector bge;
  bge.items = {Make<TConstituentB>("two", 2, 0, {30, 40}, {9, 4}),
               Make<TConstituentB>("none", 0, 1, {30}, {9}),
               Make<TConstituentB>("one", 1, 0, {40}, {4})};
  // Only "two" has charge -2. The others tie as lacking it and keep their list order, "none"
  // before "one"; a missing charge is not an error.
  bge.Sort(true, 1, -2);
  EXPECT_EQ(NamesOf(bge), (TNames{"none", "one", "two"}));
  bge.Sort(false, 1, -2);
  EXPECT_EQ(NamesOf(bge), (TNames{"two", "one", "none"}));
  // Form concentrations: charge +1 exists only in "none".
  bge.items[0].cForm = {1, 1, 1};
  // The sort above put "two" first, so that is the element given three form concentrations, for
  // charges -2, -1 and 0. It and "one" lack +1 and go ahead of "none".
  bge.Sort(true, 7, 1);
  EXPECT_EQ(bge.items.back().name, "none");
}

TEST(ListSort, RejectedKeysAndIndicesRaiseAndLeaveTheList) {
  struct Case {
    const char* what;
    std::function<void()> sort;
    std::string error;
  };
  const std::string parameter = "Internal error: invalid sort parameter";
  const std::string index = "Internal error: invalid sort index";
  TDBC db;
  db.items = {MakeAcid("b"), MakeAcid("a")};
  TConstituentBVector bge;
  bge.items = {MakeAcid<TConstituentB>("b"), MakeAcid<TConstituentB>("a")};
  TConstituentAVector analytes(2, 1);
  analytes.items[0].SetName("b");
  analytes.items[1].SetName("a");
  // Charge 0 has no u or pKa to sort by, hence the index error. Key 256 would turn into key 0, the
  // name sort, if it were narrowed to eight bits. For key 10 the error shows the index counted
  // from 0, so 0 is reported as -1 and 2 as 1.
  const std::vector<Case> cases = {
      {"database key 3", [&] { db.Sort(true, 3, 0); }, parameter},
      {"database key -1", [&] { db.Sort(true, -1, 0); }, parameter},
      {"database u of charge 0", [&] { db.Sort(true, 1, 0); }, index},
      {"BGE pKa of charge 0", [&] { bge.Sort(false, 2, 0); }, index},
      {"BGE key 4", [&] { bge.Sort(true, 4, 0); }, parameter},
      {"BGE key 6", [&] { bge.Sort(true, 6, 0); }, parameter},
      {"BGE key 8", [&] { bge.Sort(true, 8, 0); }, parameter},
      {"analyte key 3", [&] { analytes.Sort(true, 3, 0); }, parameter},
      {"analyte key 7", [&] { analytes.Sort(true, 7, 0); }, parameter},
      {"analyte key 11", [&] { analytes.Sort(true, 11, 0); }, parameter},
      {"analyte key 256", [&] { analytes.Sort(true, 256, 0); }, parameter},
      {"analyte uv 0", [&] { analytes.Sort(true, 10, 0); },
       "Internal error: ZWData: invalid index (-1)"},
      {"analyte uv above the BGE count", [&] { analytes.Sort(true, 10, 2); },
       "Internal error: ZWData: invalid index (1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Raised(c.sort), c.error);
  }
  EXPECT_EQ(NamesOf(db), (TNames{"b", "a"}));
  EXPECT_EQ(NamesOf(bge), (TNames{"b", "a"}));
  EXPECT_EQ(NamesOf(analytes), (TNames{"b", "a"}));

  // A list of fewer than two elements is never compared.
  TDBC one(1);
  // An invalid key raises only once two elements are compared, so even 99 goes unnoticed with one
  // element.
  EXPECT_EQ(Raised([&] { one.Sort(true, 99, 0); }), "(nothing raised)");
}

// std::sort needs a strict weak order; NaN among the values must not break it.
TEST(CompareNumbers, NaNKeepsAStrictWeakOrder) {
  const std::vector<double> v = {nan, -inf, -1, -0.0, 0, 2, inf, -nan};
  const auto equivalent = [](double a, double b) {
    return !NumberBefore(a, b) && !NumberBefore(b, a);
  };
  for (double a : v) {
    EXPECT_FALSE(NumberBefore(a, a));
    for (double b : v) {
      if (NumberBefore(a, b)) {
        EXPECT_FALSE(NumberBefore(b, a));
      }
      for (double c : v) {
        if (NumberBefore(a, b) && NumberBefore(b, c)) {
          EXPECT_TRUE(NumberBefore(a, c));
        }
        // This is the rule that plain < breaks: NaN would be equivalent to both -1 and 2, although
        // -1 < 2.
        if (equivalent(a, b) && equivalent(b, c)) {
          EXPECT_TRUE(equivalent(a, c));
        }
      }
    }
    EXPECT_TRUE(std::isnan(a) ? !NumberBefore(a, inf) : NumberBefore(a, nan));
  }
}

TEST(CompareNumbers, ManyNaNsSortAfterTheNumbers) {
  TConstituentBVector bge;
  for (int i = 0; i < 200; ++i) {
    bge.items.push_back(MakeAcid<TConstituentB>("k" + std::to_string(i)));
    // i = 0, 3, ..., 198 gives 67 NaNs. The formula repeats with a period of 101 in i, so i = 2
    // and i = 103 both give 74 and the order check must allow equal neighbours.
    bge.items.back().c = (i % 3 == 0) ? nan : static_cast<double>((i * 37) % 101);
  }
  bge.Sort(true, 3, 0);
  std::size_t firstNaN = 0;
  while (firstNaN < bge.items.size() && !std::isnan(bge.items[firstNaN].c)) ++firstNaN;
  for (std::size_t i = 1; i < firstNaN; ++i) EXPECT_LE(bge.items[i - 1].c, bge.items[i].c);
  for (std::size_t i = firstNaN; i < bge.items.size(); ++i) EXPECT_TRUE(std::isnan(bge.items[i].c));
  EXPECT_EQ(bge.items.size() - firstNaN, 67u);
}

class TReverseCollation : public TTextCollation {
 public:
  std::string UpperCase(const std::string& text) const override { return text; }
  int CompareIgnoringCase(const std::string& a, const std::string& b) const override {
    // The operands are swapped, so the later text in byte order counts as the smaller one. With
    // the descending name sort this gives a, b, c instead of c, b, a.
    return b.compare(a);
  }
};

TEST(ListSort, NameSortUsesTheInstalledCollation) {
  TReverseCollation reverse;
  TDBC db;
  db.items = {MakeAcid("a"), MakeAcid("c"), MakeAcid("b")};
  // The collation is installed as a pointer to a local, so it must be taken out again before the
  // test returns.
  SetTextCollation(&reverse);
  db.Sort(true, 0, 0);
  SetTextCollation(nullptr);
  EXPECT_EQ(NamesOf(db), (TNames{"a", "b", "c"}));
}

}  // namespace
