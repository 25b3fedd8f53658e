// The scan results through the graph file and back, without the window: every array and run
// value bit for bit, and the same bytes written again.

#include "analysis/graph_file_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/parameter_scan.h"
#include "analysis/species_tables.h"
#include "engine/engine_fixtures.h"
#include "engine/run_control.h"
#include "files/graph_file.h"
#include "support/same_bits.h"

namespace {

void ExpectSameArrays(const TScanArrays& a, const TScanArrays& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 1; k < a.size(); ++k) {
    ASSERT_EQ(a[k].size(), b[k].size()) << "array " << k;
    for (std::size_t i = 1; i < a[k].size(); ++i)
      EXPECT_TRUE(SameBits(a[k][i], b[k][i])) << "array " << k << ", point " << i;
  }
}

TScanRequest Request(int32_t v1, double from, double to, double steps, int32_t v2 = 0,
                     double from2 = 5, double to2 = 5, double steps2 = 1) {
  TScanRequest r;
  r.variable1 = v1;
  r.from = from;
  r.to = to;
  r.steps = steps;
  r.variable2 = v2;
  r.from2 = from2;
  r.to2 = to2;
  r.steps2 = steps2;
  return r;
}

}  // namespace

TEST(GraphFileState, ScanResultsRoundTripThroughTheFileBitForBit) {
  TTestSettings settings;
  const TZWData doc =
      MakeDocument({Bge("MES", 20, buffers::Mes()), Bge("Tris", 10, buffers::Tris()),
                    Bge("Na", 5, buffers::Sodium())},
                   {}, true);
  const int32_t N = doc.bge.Count();
  struct TCase {
    const char* name;
    bool twoD;
    bool bufferCapacity;
    TScanRequest request;
  };
  const TCase cases[] = {
      {"1D", false, false, Request(1, 0.5, 40, 9)},
      {"1D with the buffer capacity", false, true, Request(2, 1, 30, 6)},
      {"2D", true, false, Request(1, 1, 40, 5, 3, 2, 12, 3)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScanRequest request = c.request;
    request.bufferCapacity = c.bufferCapacity;
    TScanResults scanned;
    TSpeciesTables tables;
    TCountingRunControl control;
    const TScanStatus status = c.twoD ? Scan2D(scanned, request, doc, tables, control)
                                      : Scan1D(scanned, request, doc, tables, control);
    ASSERT_EQ(status, TScanStatus::completed);
    scanned.imMax = 0.25;
    scanned.imMaxPos = 17.5;
    scanned.imMaxVariable = 2;
    TGraphWindowState window;
    window.setPH = true;
    window.enable2D = c.twoD;
    window.graphItem = 3;
    window.layerItem = c.twoD ? 1 : -1;

    const std::string bytes = GraphFileBytes(GraphFileOf(scanned, window));
    TGraphFileData read;
    ASSERT_EQ(ReadGraphBytes(bytes, N, read), TGraphReadStatus::ok);
    TScanResults back;
    TGraphWindowState backWindow;
    TakeGraphFile(std::move(read), back, backWindow, c.bufferCapacity);

    EXPECT_TRUE(back.dataReady);
    EXPECT_EQ(back.count, N);
    EXPECT_EQ(back.variable1, scanned.variable1);
    EXPECT_EQ(back.Points(), scanned.Points());
    EXPECT_TRUE(SameBits(back.from, scanned.from));
    EXPECT_TRUE(SameBits(back.to, scanned.to));
    EXPECT_TRUE(SameBits(back.imMax, scanned.imMax));
    EXPECT_TRUE(SameBits(back.imMaxPos, scanned.imMaxPos));
    EXPECT_EQ(back.imMaxVariable, scanned.imMaxVariable);
    EXPECT_EQ(back.bufferCapacityInArray5, scanned.bufferCapacityInArray5);
    EXPECT_EQ(backWindow.setPH, window.setPH);
    EXPECT_EQ(backWindow.enable2D, window.enable2D);
    EXPECT_EQ(backWindow.graphItem, window.graphItem);
    EXPECT_EQ(backWindow.layerItem, window.layerItem);
    ExpectSameArrays(back.results1D, scanned.results1D);
    if (c.twoD) {
      ASSERT_EQ(back.Layers(), scanned.Layers());
      for (int64_t l = 1; l <= scanned.Layers(); ++l) {
        SCOPED_TRACE("layer " + std::to_string(l));
        EXPECT_TRUE(SameBits(back.layerValues[l], scanned.layerValues[l]));
        ExpectSameArrays(back.results2D[l], scanned.results2D[l]);
      }
    }
    // What was read writes the same file again.
    EXPECT_EQ(GraphFileBytes(GraphFileOf(back, backWindow)), bytes);
  }
}
