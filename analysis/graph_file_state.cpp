/*
 * Copies a scan's scalars, arrays and window selections into the graph file's plain data and back.
 * Writing drops the unused entry 0 of the arrays and lays the values end to end; reading puts that
 * entry back and cuts the blocks up again by the number of quantities Q and points P. Both
 * directions must keep the same order of layer, quantity and point, since a flat block carries no
 * structure of its own. An empty block stands for an absent array.
 */
#include "analysis/graph_file_state.h"

#include <utility>

namespace {

// Arrays 1..Q of P points from index 1, one after the other.
void Flatten(const TScanArrays& a, int32_t q, std::size_t p, std::vector<double>& out) {
  for (int32_t k = 1; k <= q; ++k)
    out.insert(out.end(), a[static_cast<std::size_t>(k)].begin() + 1,
               a[static_cast<std::size_t>(k)].begin() + 1 + static_cast<std::ptrdiff_t>(p));
}

// Inverse of Flatten for one block: flat must hold q p values, and array k takes flat[(k - 1) p]
// to flat[k p - 1]. With p = 3, array 2 gets flat[3] to flat[5] at its indices 1 to 3.
void Unflatten(const double* flat, int32_t q, std::size_t p, TScanArrays& a) {
  a.assign(static_cast<std::size_t>(q) + 1, {});
  for (int32_t k = 1; k <= q; ++k) {
    std::vector<double>& v = a[static_cast<std::size_t>(k)];
    v.reserve(p + 1);
    v.push_back(0.0);
    v.insert(v.end(), flat + (k - 1) * p, flat + k * p);
  }
}

// Entry 0 unused, then the values.
std::vector<double> FromOne(const std::vector<double>& values) {
  std::vector<double> v{0.0};
  v.insert(v.end(), values.begin(), values.end());
  return v;
}

}  // namespace

TGraphFileData GraphFileOf(const TScanResults& r, const TGraphWindowState& w) {
  TGraphFileData d;
  d.count = r.count;
  d.constPH = r.constPH;
  d.constConductivity = r.constConductivity;
  d.constIonicStrength = r.constIonicStrength;
  d.setConductivity = w.setConductivity;
  d.setIonicStrength = w.setIonicStrength;
  d.setPH = w.setPH;
  d.enable2D = w.enable2D;
  d.from = r.from;
  d.to = r.to;
  d.steps = r.steps;
  d.from2 = r.from2;
  d.to2 = r.to2;
  d.steps2 = r.steps2;
  d.steps2Alloc = r.steps2Alloc;
  d.dataReady = r.dataReady;
  d.imaginaryFound = r.imaginaryFound;
  d.intervalStart = r.intervalStart;
  d.intervalEnd = r.intervalEnd;
  d.intervalWidth = r.intervalWidth;
  d.imMax = r.imMax;
  d.imMaxPos = r.imMaxPos;
  d.multiplier = r.multiplier;
  d.imMaxVariable = r.imMaxVariable;
  d.testAll = r.testAll;
  d.variable1 = r.variable1;
  d.variable2 = r.variable2;
  d.graphItem = w.graphItem;
  d.layerItem = w.layerItem;
  const int32_t q = r.Quantities();
  const auto p = static_cast<std::size_t>(r.Points());
  if (r.Has1D()) Flatten(r.results1D, q, p, d.results1D);
  if (r.Has2D()) {
    // The layers the arrays hold are the file's L.
    d.steps2 = static_cast<double>(r.Layers());
    // Flatten appends, so point i of quantity k in layer l lands at ((l - 1) Q + k - 1) P + i - 1.
    // With Q = 5 and P = 10, layer 2 begins at index 50.
    for (int64_t l = 1; l <= r.Layers(); ++l)
      Flatten(r.results2D[static_cast<std::size_t>(l)], q, p, d.results2D);
    d.layerValues.assign(r.layerValues.begin() + 1,
                         r.layerValues.begin() + 1 + static_cast<std::ptrdiff_t>(r.Layers()));
  } else {
    d.layerItem = -1;
  }
  if (r.count > 0 && r.searchConc.size() == static_cast<std::size_t>(r.count) + 1)
    d.searchConc.assign(r.searchConc.begin() + 1, r.searchConc.end());
  return d;
}

void TakeGraphFile(TGraphFileData&& d, TScanResults& r, TGraphWindowState& w,
                   bool bufferCapacity) {
  // Has to come first: the arrays below are assigned only when the file holds their block, so an
  // absent block would not overwrite an earlier scan's values.
  r.FreeResults();
  r.count = d.count;
  r.constPH = d.constPH;
  r.constConductivity = d.constConductivity;
  r.constIonicStrength = d.constIonicStrength;
  w.setConductivity = d.setConductivity;
  w.setIonicStrength = d.setIonicStrength;
  w.setPH = d.setPH;
  w.enable2D = d.enable2D;
  r.editFrom = r.from = d.from;
  r.editTo = r.to = d.to;
  r.editSteps = r.steps = d.steps;
  r.editFrom2 = r.from2 = d.from2;
  r.editTo2 = r.to2 = d.to2;
  r.editSteps2 = r.steps2 = d.steps2;
  r.imaginaryFound = d.imaginaryFound;
  r.intervalStart = d.intervalStart;
  r.intervalEnd = d.intervalEnd;
  r.intervalWidth = d.intervalWidth;
  r.imMax = d.imMax;
  r.imMaxPos = d.imMaxPos;
  r.imMaxVariable = d.imMaxVariable;
  r.testAll = d.testAll;
  r.variable1 = d.variable1;
  r.variable2 = d.variable2;
  w.graphItem = d.graphItem;
  w.layerItem = d.layerValues.empty() ? -1 : d.layerItem;
  const int32_t q = r.Quantities();
  const auto p = static_cast<std::size_t>(d.steps);
  if (!d.results1D.empty()) Unflatten(d.results1D.data(), q, p, r.results1D);
  // The layer count comes from the block's size, not from steps2: 150 values with Q = 5 and P = 10
  // make 3 layers. Q and P must not be 0.
  const std::size_t layers = d.results2D.size() / (static_cast<std::size_t>(q) * p);
  r.steps2Alloc = static_cast<double>(layers);
  if (layers > 0) {
    r.results2D.assign(layers + 1, {});
    for (std::size_t l = 1; l <= layers; ++l)
      Unflatten(d.results2D.data() + (l - 1) * q * p, q, p, r.results2D[l]);
  }
  if (!d.layerValues.empty()) r.layerValues = FromOne(d.layerValues);
  if (!d.searchConc.empty()) r.searchConc = FromOne(d.searchConc);
  r.bufferCapacityInArray5 = bufferCapacity && !d.enable2D && !d.results1D.empty();
  r.dataReady = d.dataReady;
  // The values were copied, not moved, so this releases the second set in the caller's object and
  // leaves it in its default state.
  d = TGraphFileData();
}
