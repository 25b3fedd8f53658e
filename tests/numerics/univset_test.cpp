/*
 * Exercises a list of key and value nodes: adding, lookup by key, iteration in insertion order,
 * copying and the answer to a missing key. The tests start from Charges(), whose four nodes hold
 * key 0 twice. Where message boxes matter, a TRecordingMessages is installed before the lookups
 * and its boxes are counted afterwards.
 */
#include "numerics/univset.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/recorders.h"

namespace {

TUnivSet Charges() {
  TUnivSet set;
  EXPECT_EQ(set.Add(-1, 4.5), 1);
  EXPECT_EQ(set.Add(0, 7.0), 1);
  EXPECT_EQ(set.Add(1, 9.25), 1);
  EXPECT_EQ(set.Add(0, -3.0), 1);  // duplicates are allowed; the first one is found
  return set;
}

}  // namespace

TEST(TUnivSet, FirstNodeWithTheKeyWins) {
  TRecordingMessages rec;
  TUnivSet set = Charges();
  EXPECT_EQ(set.Count(), 4);
  EXPECT_EQ(set[-1], 4.5);
  EXPECT_EQ(set[0], 7.0);
  EXPECT_EQ(set[1], 9.25);
  std::vector<std::pair<int, double>> order;
  for (const TUnivSetNode& node : set) order.emplace_back(node.key, node.value);
  EXPECT_EQ(order, (std::vector<std::pair<int, double>>{{-1, 4.5}, {0, 7}, {1, 9.25}, {0, -3}}));
  EXPECT_TRUE(rec.boxes.empty());
}

TEST(TUnivSet, WritesGoToTheNodeAndReferencesSurviveGrowth) {
  TUnivSet set = Charges();
  double& first = set[-1];
  // Adds 1998 more nodes, keys 2 to 1999; `first` must still refer to the node of key -1
  // afterwards.
  for (int key = 2; key < 2000; ++key) set.Add(key, key);
  first = 11;
  set[0] = 12;
  EXPECT_EQ(set[-1], 11);
  EXPECT_EQ(set[0], 12);
  EXPECT_EQ(set[1999], 1999);

  TUnivSet copy = set;
  copy[1] = 100;
  EXPECT_EQ(set[1], 9.25);
}

TEST(TUnivSet, MissingKeyShowsPlainBoxAndGivesTheSharedSpare) {
  TRecordingMessages rec;
  TUnivSet empty;
  TUnivSet set = Charges();
  const TUnivSet& constSet = set;

  empty[3] = 2.5;  // lands in the spare, not in a set
  EXPECT_EQ(set[5], 2.5);
  EXPECT_EQ(constSet[6], 2.5);
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(set.Count(), 4);
  EXPECT_EQ(set[0], 7.0);

  ASSERT_EQ(rec.boxes.size(), 3u);
  // The first box comes from a set without nodes, the other two from a set with nodes, and the
  // texts differ accordingly.
  EXPECT_EQ(rec.boxes[0].text, "TUnivSet ERROR: OUT OF RANGE.");
  EXPECT_EQ(rec.boxes[1].text, "TUnivSrt ERROR: OUT OF RANGE.");
  EXPECT_EQ(rec.boxes[2].text, "TUnivSrt ERROR: OUT OF RANGE.");
  for (const TRecordedBox& box : rec.boxes) {
    EXPECT_EQ(box.kind, TBoxKind::Plain);
    EXPECT_EQ(box.caption, "");
  }
}
