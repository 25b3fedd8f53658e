#include "numerics/univset.h"

#include <new>

#include "numerics/work.h"

namespace {

double spareValue = 0;

double& Missing(bool empty) {
  // The texts differ in one letter ("Srt"), which tells an empty set from a missing key.
  PlainMessage(empty ? "TUnivSet ERROR: OUT OF RANGE." : "TUnivSrt ERROR: OUT OF RANGE.");
  return spareValue;
}

}  // namespace

int TUnivSet::Add(int key, double value) {
  try {
    nodes.push_back(TUnivSetNode{value, key});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

double& TUnivSet::operator[](int key) {
  for (TUnivSetNode& node : nodes)
    if (node.key == key) return node.value;
  return Missing(nodes.empty());
}

double TUnivSet::operator[](int key) const {
  for (const TUnivSetNode& node : nodes)
    if (node.key == key) return node.value;
  return Missing(nodes.empty());
}
