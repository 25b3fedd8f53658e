/*
 * Checks the graph-file writer against an independent byte layout, and both readers against
 * damaged, cut and odd input, then the paired save of graph and document and the numbering of
 * backups. Scan states come from Sample, which fills one for a given TShape; LayoutOf spells the
 * same state out as bytes with named offsets, so a test can compare the writer's output or patch a
 * single field before reading. Refusal tests pass in a Sentinel state, which shows whether a
 * failed read touched its output. Tests that need real files use a TScratchFolder, whose listing
 * also reveals leftovers of a failed save.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "files/document_file.h"
#include "files/document_records.h"
#include "files/file_test_support.h"
#include "files/graph_file.h"
#include "support/raises.h"
#include "support/recorders.h"

namespace {

// NaN compares unequal to itself, so states that hold it have to be compared by bit pattern, as
// ExpectSame does.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Describes a scan to build: n constituents, p points and l layers, and which of the four optional
// blocks are filled. The flags are independent of each other, so a shape can also describe a state
// with a block missing, such as 2D data without the 1D block.
struct TShape {
  const char* name;
  int32_t n;
  int p, l;
  bool has1D, has2D, search, layers;
};

// A scan state with every array filled by distinct values; x (quantity 4) grows from 0.
TGraphFileData Sample(const TShape& s) {
  TGraphFileData d;
  d.count = s.n;
  d.constPH = 7.25;
  // Values that expose a lossy path: 0.1 + 0.2 differs from 0.3 in its last bits, 1.0 / 3.0 needs
  // every digit, and -0.0 equals 0.0 under == so that only a bit comparison notices a lost sign.
  d.constConductivity = 0.1 + 0.2;
  d.constIonicStrength = -0.0;
  d.setConductivity = true;
  d.setPH = true;
  d.enable2D = s.has2D;
  d.from = 0.5;
  d.to = 1.0 / 3.0;
  d.steps = s.p;
  d.from2 = 5;
  d.to2 = 7.5;
  d.steps2 = s.l;
  // The allocated layer count is 0 without a 2D block, while steps2 still carries l; the two
  // fields therefore differ in a 1D state and a mix-up of them shows.
  d.steps2Alloc = s.has2D ? s.l : 0;
  d.dataReady = true;
  d.imaginaryFound = true;
  d.intervalStart = 0.125;
  d.intervalEnd = 0.25;
  d.intervalWidth = 0.0625;
  d.imMax = 3.5e-3;
  d.imMaxPos = 0.2;
  d.multiplier = 0.04;
  d.imMaxVariable = s.n;
  d.testAll = false;
  d.variable1 = 1;
  d.variable2 = s.n;
  d.graphItem = 2 * s.n + 3;
  // The layer item counts from 0, so l - 1 is the last one and l is already refused by the reader;
  // -1 stands for no layer chosen.
  d.layerItem = s.layers ? s.l - 1 : -1;
  // Q, the number of quantities per point, is 2N + 4: 6 for one constituent, 8 for two, 10 for
  // three. The sizes and offsets in the tests below all rest on it.
  const int q = 2 * s.n + 4;
  // Builds one Q by P block with the quantity as the outer index and the point as the inner one,
  // so value (k, i) sits at (k - 1) * P + i - 1. Layer, quantity and point all enter the sine, so
  // a reader that swaps or shifts them gives other values. Quantity 4 has to stay non-negative,
  // because the reader refuses a negative x.
  const auto block = [&](int layer) {
    std::vector<double> v;
    for (int k = 1; k <= q; ++k)
      for (int i = 1; i <= s.p; ++i)
        v.push_back(k == 4 ? 0.5 * (i - 1) : std::sin(1000.0 * layer + 37.0 * k + i) * 1e-3 * k);
    return v;
  };
  // Layer 0 is kept for the 1D block and the 2D layers count from 1, so the 1D block repeats none
  // of the layers and a reader that mixed the two up would be caught.
  if (s.has1D) d.results1D = block(0);
  if (s.has2D)
    for (int layer = 1; layer <= s.l; ++layer) {
      const std::vector<double> b = block(layer);
      // Layers follow one another whole, which makes the layer the outermost index: the 2D block
      // holds L * Q * P values.
      d.results2D.insert(d.results2D.end(), b.begin(), b.end());
    }
  if (s.search)
    for (int i = 1; i <= s.n; ++i) d.searchConc.push_back(10.0 / i);
  // Spreads the layer values evenly from from2 to to2: three layers give 5, 6.25 and 7.5. The max
  // keeps a single layer from dividing by zero; it gets 5.
  if (s.layers)
    for (int i = 1; i <= s.l; ++i) d.layerValues.push_back(5 + 2.5 * (i - 1) / std::max(1, s.l - 1));
  return d;
}

// The file of a scan state, field by field, independently of the writer.
TLayout LayoutOf(const TGraphFileData& d) {
  // The order of these calls is the file format. Names are given to the fields whose offsets the
  // tests look up or patch; a new field has to be added here by hand as well as in the writer,
  // otherwise the byte comparison fails.
  TLayout l;
  l.Text("ZoneWright", "identifier").Text("1.0", "version").Int32(d.count, "count");
  l.Double(d.constPH, "constPH").Double(d.constConductivity).Double(d.constIonicStrength);
  l.Byte(d.setConductivity, "boxConductivity").Byte(d.setIonicStrength).Byte(d.setPH);
  l.Byte(d.enable2D, "cb2D");
  // The step counts are stored as doubles, unlike the constituent count, which is why the hostile
  // cases can put NaN, 2.5 or infinity into them.
  l.Double(d.from, "from").Double(d.to).Double(d.steps, "steps").Double(d.from2).Double(d.to2);
  l.Double(d.steps2, "steps2").Double(d.steps2Alloc);
  l.Byte(d.dataReady, "dataReady").Byte(d.imaginaryFound);
  l.Double(d.intervalStart, "intervalStart").Double(d.intervalEnd).Double(d.intervalWidth);
  l.Double(d.imMax).Double(d.imMaxPos).Double(d.multiplier, "multiplier");
  l.Int32(d.imMaxVariable, "imMaxVariable").Byte(d.testAll, "testAll");
  l.Int32(d.variable1, "variable1").Int32(d.variable2, "variable2");
  l.Int32(d.graphItem, "graphItem").Int32(d.layerItem, "layerItem");
  // A block's flag is derived from whether its vector is empty; the block length is not stored and
  // follows from N, P and L alone.
  l.Byte(!d.results1D.empty(), "flag1D");
  for (double v : d.results1D) l.Double(v);
  l.Byte(!d.results2D.empty(), "flag2D");
  for (double v : d.results2D) l.Double(v);
  l.Byte(!d.searchConc.empty(), "flagSearch");
  for (double v : d.searchConc) l.Double(v);
  l.Byte(!d.layerValues.empty(), "flagLayers");
  for (double v : d.layerValues) l.Double(v);
  l.Text("EndOfFile", "trailer");
  return l;
}

// Compares field by field, the doubles by their bits so that NaN matches itself and -0.0 does not
// pass for 0.0. A field added to TGraphFileData has to be listed here too, or its loss goes
// unnoticed.
void ExpectSame(const TGraphFileData& a, const TGraphFileData& b) {
  EXPECT_EQ(a.count, b.count);
  EXPECT_TRUE(SameBits(std::vector<double>{a.constPH, a.constConductivity, a.constIonicStrength,
                                           a.from, a.to, a.steps, a.from2, a.to2, a.steps2,
                                           a.steps2Alloc, a.intervalStart, a.intervalEnd,
                                           a.intervalWidth, a.imMax, a.imMaxPos, a.multiplier},
                       std::vector<double>{b.constPH, b.constConductivity, b.constIonicStrength,
                                           b.from, b.to, b.steps, b.from2, b.to2, b.steps2,
                                           b.steps2Alloc, b.intervalStart, b.intervalEnd,
                                           b.intervalWidth, b.imMax, b.imMaxPos, b.multiplier}));
  EXPECT_EQ(std::vector<bool>({a.setConductivity, a.setIonicStrength, a.setPH, a.enable2D,
                               a.dataReady, a.imaginaryFound, a.testAll}),
            std::vector<bool>({b.setConductivity, b.setIonicStrength, b.setPH, b.enable2D,
                               b.dataReady, b.imaginaryFound, b.testAll}));
  EXPECT_EQ(std::vector<int32_t>({a.imMaxVariable, a.variable1, a.variable2, a.graphItem,
                                  a.layerItem}),
            std::vector<int32_t>({b.imMaxVariable, b.variable1, b.variable2, b.graphItem,
                                  b.layerItem}));
  EXPECT_TRUE(SameBits(a.results1D, b.results1D));
  EXPECT_TRUE(SameBits(a.results2D, b.results2D));
  EXPECT_TRUE(SameBits(a.searchConc, b.searchConc));
  EXPECT_TRUE(SameBits(a.layerValues, b.layerValues));
}

// What a refused read must leave: a state no file in these tests holds.
TGraphFileData Sentinel() {
  // Count 99 needs blocks of a multiple of 202 values, so three values fit no file; a read that
  // overwrote either member cannot end up with this state by chance.
  TGraphFileData d;
  d.count = 99;
  d.results1D = {1, 2, 3};
  return d;
}

const TShape oneD{"1D N=2, 100 points", 2, 100, 1, true, false, false, false};
// The smallest shape with all four blocks, 644 bytes in all: 1D block from 175, 2D flag at 319,
// search flag at 608, layer flag at 617 and trailer at 634. Being short, it can be cut at every
// byte.
const TShape small2D{"2D N=1, 3 points, 2 layers, search", 1, 3, 2, true, true, true, true};

}  // namespace

TEST(GraphFile, LayoutAndSizesByteForByte) {
  struct TCase {
    TShape shape;
    std::size_t size;    // of the whole file
    std::size_t flag2D;  // offset of the 2D flag
  };
  // For the first case, 175 bytes run up to and including the 1D flag and 8 quantities * 100
  // points * 8 bytes add 6400, which puts the 2D flag at 6575. Three flags and the 10-byte
  // trailer, with its closing zero, make 6588. The search block then adds two doubles, 16 bytes.
  const std::vector<TCase> cases = {
      {oneD, 6588, 6575},
      {{"1D N=2, 100 points, search", 2, 100, 1, true, false, true, false}, 6588 + 16, 6575},
      {{"1D N=1, Steps 1 run as 2 points", 1, 2, 1, true, false, false, false}, 271 + 13, 271},
      // 175 + 8 Q P, then L Q P + N + L doubles: Q = 10, P = 4, L = 3.
      {{"2D N=3", 3, 4, 3, true, true, true, true}, 175 + 320 + 1 + 960 + 1 + 24 + 1 + 24 + 10,
       495},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.shape.name);
    const TGraphFileData d = Sample(c.shape);
    const TLayout layout = LayoutOf(d);
    const std::string bytes = GraphFileBytes(d);
    EXPECT_EQ(bytes, layout.bytes);
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(layout.Offset("flag2D"), c.flag2D);
    // Offsets before the first block are the same for every shape. Identifier and version take 11
    // + 4 bytes with their closing zeros, so the count starts at 15, the place where the fuzz
    // targets also read it.
    EXPECT_EQ(layout.Offset("flag1D"), 174u);
    EXPECT_EQ(layout.Offset("multiplier"), 145u);
    EXPECT_EQ(layout.Offset("layerItem"), 170u);
    EXPECT_EQ(bytes[c.flag2D], c.shape.has2D ? 1 : 0);
  }
}

// The fixtures depend on Sample, oneD and small2D as much as on the writer: a change to any value
// there changes the expected bytes and calls for new fixture files.
TEST(GraphFile, FixturesStayReadable) {
  // Committed files seed the fuzz target; their bytes must stay those of the writer.
  ExpectFixture("graph-1d.zwg", GraphFileBytes(Sample(oneD)));
  ExpectFixture("graph-2d.zwg", GraphFileBytes(Sample(small2D)));
}

TEST(GraphFile, SaveAndReadBackBitIdentical) {
  const std::vector<TShape> shapes = {
      oneD,
      {"1D with search", 2, 100, 1, true, false, true, false},
      {"2D without search", 3, 5, 4, true, true, false, true},
      small2D,
  };
  TScratchFolder folder;
  // All shapes go to one path, and the last two files are shorter than the ones before them (6604,
  // then 2220, then 644 bytes), so each save has to replace the whole old content.
  for (const TShape& s : shapes) {
    SCOPED_TRACE(s.name);
    TGraphFileData d = Sample(s);
    // Index 1 is quantity 1 at point 2. The NaN must not go into quantity 4, whose x values the
    // reader checks.
    d.results1D[1] = kNaN;  // any bit pattern survives, also in a result array
    const std::string path = folder.File("scan.zwg");
    ASSERT_TRUE(WriteGraphFile(path, d));
    TGraphFileData back;
    ASSERT_EQ(ReadGraphFile(path, s.n, back), TGraphReadStatus::ok);
    ExpectSame(d, back);
    // Reads the same file once more through the in-memory reader, so a difference between the two
    // readers is told apart from a fault of the writer.
    TGraphFileData fromBytes;
    ASSERT_EQ(ReadGraphBytes(ReadBytes(path), s.n, fromBytes), TGraphReadStatus::ok);
    ExpectSame(d, fromBytes);
  }
}

TEST(GraphFile, VersionTextIsNotExamined) {
  const TGraphFileData d = Sample(small2D);
  const std::string bytes = GraphFileBytes(d);
  for (const std::string version : {"", "2.7", "1.0 beta"}) {
    SCOPED_TRACE(version);
    std::string other = bytes;
    // Bytes 11 to 14 hold "1.0" and its closing zero. The replacements have other lengths, so
    // every later field moves and the reader has to find the count by the end of the text, not at
    // a fixed offset.
    other.replace(11, 4, version + '\0');
    TGraphFileData back;
    ASSERT_EQ(ReadGraphBytes(other, d.count, back), TGraphReadStatus::ok);
    ExpectSame(d, back);
  }
}

TEST(GraphFile, FailureTableMessagesFromRealFiles) {
  const TGraphFileData d = Sample(small2D);
  const std::string good = GraphFileBytes(d);
  // The trailer is the nine letters of EndOfFile and a closing zero.
  const std::size_t trailerAt = good.size() - 10;
  struct TCase {
    const char* name;
    std::function<std::string()> bytes;
    int32_t expectedCount;
    std::string message;
  };
  // In the first case the literal ends at its own zero, so nine letters are prepended and byte 10
  // of the good file closes the identifier. The last cases show where the message changes: a file
  // that ends before its blocks are complete is an incorrect file, one that has all blocks but no
  // proper trailer has an incorrect end.
  const std::vector<TCase> cases = {
      {"wrong identifier", [&] { return "Zonewrong\0" + good.substr(10); }, 1,
       "Incorrect ZWG Identifier"},
      {"document file's identifier", [&] { return "ZONEWRIGHT" + good.substr(10); }, 1,
       "Incorrect ZWG Identifier"},
      {"other letter case", [&] { return "zoneWright" + good.substr(10); }, 1,
       "Incorrect ZWG Identifier"},
      {"counts differ", [&] { return good; }, 2,
       "Number of Constituents in ZWD and ZWG Files Are Different!"},
      {"trailer missing", [&] { return good.substr(0, trailerAt); }, 1, "Incorrect End of File!"},
      {"trailer wrong", [&] { return good.substr(0, trailerAt) + "EndOfFilm"; }, 1,
       "Incorrect End of File!"},
      {"cut in the identifier", [&] { return good.substr(0, 5); }, 1, "Incorrect file."},
      {"cut in the version", [&] { return good.substr(0, 13); }, 1, "Incorrect file."},
      {"cut in the ranges", [&] { return good.substr(0, 60); }, 1, "Incorrect file."},
      {"cut in the 1D block", [&] { return good.substr(0, 200); }, 1, "Incorrect file."},
      {"cut in the layer values", [&] { return good.substr(0, trailerAt - 3); }, 1,
       "Incorrect file."},
  };
  TScratchFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.File("case.zwg");
    WriteBytes(path, c.bytes());
    TGraphFileData read = Sentinel();
    const TGraphReadStatus status = ReadGraphFile(path, c.expectedCount, read);
    EXPECT_EQ(GraphReadMessage(status), c.message);
    if (status == TGraphReadStatus::incorrectEnd)
      ExpectSame(d, read);  // every block was there: what was read stays
    else
      ExpectSame(Sentinel(), read);
  }
  // A missing file and a folder given as the path both count as a file that cannot be opened, not
  // as one with wrong content.
  TGraphFileData read;
  EXPECT_EQ(GraphReadMessage(ReadGraphFile(folder.File("missing.zwg"), 1, read)),
            "Cannot Open ZWG File");
  EXPECT_EQ(GraphReadMessage(ReadGraphFile(folder.path.string(), 1, read)),
            "Cannot Open ZWG File");
}

TEST(GraphFile, TruncatedAnywhereKeepsTheOldResults) {
  const std::string good = GraphFileBytes(Sample(small2D));
  const std::size_t trailerAt = good.size() - 10;
  // Stops before the trailer, since a cut from there on leaves every block whole and gives
  // incorrectEnd with the data kept. ASSERT ends the test at the first bad cut instead of
  // reporting hundreds.
  for (std::size_t cut = 0; cut < trailerAt; ++cut) {
    TGraphFileData read = Sentinel();
    const TGraphReadStatus status = ReadGraphBytes(good.substr(0, cut), 1, read);
    ASSERT_EQ(status, TGraphReadStatus::incorrectFile) << "cut at " << cut;
    ASSERT_EQ(read.count, 99) << "cut at " << cut;
  }
}

// The window's file reader, with buffers small enough that every field and block crosses a
// buffer boundary somewhere, agrees with the memory reader on every cut of a 2D file and on
// a whole 1D one: the same status and, where data are kept, the same fields and blocks.
TEST(GraphFile, FileReaderAgreesWithTheMemoryReader) {
  TScratchFolder folder;
  const std::string path = folder.File("cut.zwg");
  const std::string twoD = GraphFileBytes(Sample(small2D));
  const std::string oneDBytes = GraphFileBytes(Sample(oneD));
  std::vector<std::pair<std::string, int32_t>> inputs;
  // The bound includes the full size, so the inputs also hold the cuts inside the trailer and the
  // uncut file, next to the 634 cuts that are refused.
  for (std::size_t cut = 0; cut <= twoD.size(); ++cut) inputs.push_back({twoD.substr(0, cut), 1});
  inputs.push_back({oneDBytes, Sample(oneD).count});
  for (const auto& [bytes, count] : inputs) {
    WriteBytes(path, bytes);
    TGraphFileData fromMemory = Sentinel();
    const TGraphReadStatus expected = ReadGraphBytes(bytes, count, fromMemory);
    // With a buffer of 1 every field of several bytes is split; 3 and 13 shift the boundary
    // through the doubles, and 8 matches their size but not their alignment, as the first double
    // starts at byte 19. The larger two let several fields share one fill.
    for (std::size_t buffer : {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{13},
                               std::size_t{100}, graphReadBufferBytes}) {
      TGraphFileData fromFile = Sentinel();
      ASSERT_EQ(ReadGraphFile(path, count, fromFile, buffer), expected)
          << bytes.size() << " bytes, buffer " << buffer;
      ASSERT_EQ(fromFile.count, fromMemory.count);
      // Only kept data go through the writer: it refuses blocks that do not fit the counts, and
      // the sentinel's three values fit none.
      if (expected == TGraphReadStatus::ok || expected == TGraphReadStatus::incorrectEnd) {
        ASSERT_EQ(GraphFileBytes(fromFile), GraphFileBytes(fromMemory))
            << bytes.size() << " bytes, buffer " << buffer;
      }
    }
  }
}

TEST(GraphFile, HostileFilesAreRefusedWithoutHarm) {
  const TGraphFileData d = Sample(small2D);  // N = 1, P = 3, L = 2
  const TLayout layout = LayoutOf(d);
  // Makes a case that changes one named double and leaves the rest valid, so a refusal can be
  // traced to that field.
  const auto patchDouble = [&](const char* field, double v) {
    // The field name and value are copied because the returned function outlives this call; layout
    // is held by reference and has to live until the cases have run.
    return [=, &layout] {
      std::string b = layout.bytes;
      PatchDouble(b, layout.Offset(field), v);
      return b;
    };
  };
  const auto patchInt = [&](const char* field, int32_t v) {
    return [=, &layout] {
      std::string b = layout.bytes;
      PatchInt32(b, layout.Offset(field), v);
      return b;
    };
  };
  const TLayout oneDLayout = LayoutOf(Sample(oneD));
  // Skips the flag byte and three quantities of P = 3 doubles: 174 + 1 + 72 = 247.
  const std::size_t xAt = layout.Offset("flag1D") + 1 + 3 * 3 * 8;  // quantity 4, point 1
  struct TCase {
    const char* name;
    std::function<std::string()> bytes;
    // The count the caller expects. It has to equal the one in the file, otherwise the read ends
    // with the differing-counts status and the patched field is not what gets tested.
    int32_t n = 1;
  };
  // Several cases test the size arithmetic: 2^40 steps give Q P = 6 * 2^40, and N = 1862270977
  // gives 2N + 4 = 3724541958, above the 32-bit signed limit of 2147483647. With steps 4 instead
  // of 3 the 1D block would claim 192 bytes instead of 144 and run into the 2D block.
  const std::vector<TCase> cases = {
      {"steps NaN", patchDouble("steps", kNaN)},
      {"steps 0", patchDouble("steps", 0)},
      {"steps 2.5", patchDouble("steps", 2.5)},
      {"steps negative", patchDouble("steps", -3)},
      {"steps infinite", patchDouble("steps", std::numeric_limits<double>::infinity())},
      {"steps beyond any file", patchDouble("steps", 1e300)},
      {"steps 2^40: Q P overflows 32 bits", patchDouble("steps", std::ldexp(1.0, 40))},
      {"steps2 NaN", patchDouble("steps2", kNaN)},
      {"steps2 0", patchDouble("steps2", 0)},
      {"steps2 2^31: L Q P beyond the bytes", patchDouble("steps2", std::ldexp(1.0, 31))},
      {"steps 1 more than stored", patchDouble("steps", 4)},
      {"from NaN", patchDouble("from", kNaN)},
      {"variable1 0", patchInt("variable1", 0)},
      {"variable1 N+1", patchInt("variable1", 2)},
      {"variable2 negative", patchInt("variable2", -7)},
      {"variable2 0 in a 2D file", patchInt("variable2", 0)},
      {"imMaxVariable N+1", patchInt("imMaxVariable", 2)},
      {"imMaxVariable huge", patchInt("imMaxVariable", 0x7fffffff)},
      {"quantity item 2N+5", patchInt("graphItem", 7)},
      {"quantity item -2", patchInt("graphItem", -2)},
      {"layer item L", patchInt("layerItem", 2)},
      {"x negative", [&] {
         std::string b = layout.bytes;
         PatchDouble(b, xAt, -1);
         return b;
       }},
      {"layer value NaN", [&] {
         std::string b = layout.bytes;
         // Adding 1 steps over the flag byte to the first value of the block.
         PatchDouble(b, layout.Offset("flagLayers") + 1, kNaN);
         return b;
       }},
      {"search composition negative", [&] {
         std::string b = layout.bytes;
         PatchDouble(b, layout.Offset("flagSearch") + 1, -0.5);
         return b;
       }},
      {"1D: variable2 N+1", [&] {
         std::string b = oneDLayout.bytes;
         // The file has N = 2, so 3 is out of range. A 1D file may hold 0 here, as the next test
         // shows, but not a number above N.
         PatchInt32(b, oneDLayout.Offset("variable2"), 3);
         return b;
       }, 2},
      {"count near 2^31 that a companion states too", patchInt("count", 1862270977), 1862270977},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGraphFileData read = Sentinel();
    EXPECT_EQ(ReadGraphBytes(c.bytes(), c.n, read), TGraphReadStatus::incorrectFile);
    ExpectSame(Sentinel(), read);
  }
}

// Marks the line between refused and tolerated: a field that the file's own shape does not use may
// hold a value that would be refused where it is used, and any nonzero flag byte counts as set.
TEST(GraphFile, AcceptedFilesOfOddShape) {
  // What the reader takes although no scan of this window writes it that way.
  const TLayout oneDLayout = LayoutOf(Sample(oneD));
  const TLayout twoD = LayoutOf(Sample(small2D));
  const auto flip = [](std::string b, std::size_t at, char v) {
    b[at] = v;
    return b;
  };
  struct TCase {
    const char* name;
    std::string bytes;
    int32_t n;
    bool dataReady;
  };
  const std::vector<TCase> cases = {
      {"flags 2 and 255 count as set", flip(flip(twoD.bytes, twoD.Offset("dataReady"), 2),
                                             twoD.Offset("cb2D"), char(255)),
       1, true},
      {"1D file: variable2 0 is not used", [&] {
         std::string b = oneDLayout.bytes;
         PatchInt32(b, oneDLayout.Offset("variable2"), 0);
         return b;
       }(),
       2, true},
      {"1D file: layer item without layer values is not used", [&] {
         std::string b = oneDLayout.bytes;
         // Without layer values there is no range to check 12345 against. With them, as in
         // small2D, an item of 2 for two layers is refused.
         PatchInt32(b, oneDLayout.Offset("layerItem"), 12345);
         return b;
       }(),
       2, true},
      {"data flag cleared", flip(oneDLayout.bytes, oneDLayout.Offset("dataReady"), 0), 2, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGraphFileData read;
    ASSERT_EQ(ReadGraphBytes(c.bytes, c.n, read), TGraphReadStatus::ok);
    // A cleared data flag is no read error: the status stays ok and the flag comes back as the
    // file has it.
    EXPECT_EQ(read.dataReady, c.dataReady);
  }
}

// The flag a reader returns is not simply the stored one. It also needs the 1D block and, with
// enable2D set, the 2D block and the layer values; a missing block clears it but leaves the status
// ok.
TEST(GraphFile, DataReadyOnlyWithTheBlocksADisplayNeeds) {
  struct TCase {
    TShape shape;
    bool dataReady;
  };
  const std::vector<TCase> cases = {
      {{"1D with its block", 2, 4, 1, true, false, false, false}, true},
      {{"flag set, 1D block missing", 2, 4, 1, false, false, false, false}, false},
      {{"2D with every block", 2, 4, 3, true, true, false, true}, true},
      {{"2D without layer values", 2, 4, 3, true, true, false, false}, false},
      {{"2D without the display buffer", 2, 4, 3, false, true, false, true}, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.shape.name);
    TGraphFileData d = Sample(c.shape);
    // Sample sets dataReady in every case, so a false result can only come from the reader's own
    // check of the blocks.
    d.enable2D = c.shape.has2D || c.shape.layers;
    d.layerItem = -1;
    TGraphFileData read;
    ASSERT_EQ(ReadGraphBytes(GraphFileBytes(d), 2, read), TGraphReadStatus::ok);
    EXPECT_EQ(read.dataReady, c.dataReady);
  }
  // "2D without layer values" again, but with cb2D set by the file and no 2D block at all.
  TGraphFileData d = Sample(oneD);
  d.enable2D = true;
  TGraphFileData read;
  ASSERT_EQ(ReadGraphBytes(GraphFileBytes(d), 2, read), TGraphReadStatus::ok);
  EXPECT_FALSE(read.dataReady);
}

TEST(GraphFile, WriterRefusesInconsistentState) {
  TGraphFileData d = Sample(small2D);
  // Leaves 17 values where Q P = 6 * 3 asks for 18. The writer has to raise, since the format
  // stores no block length and a reader would take the following bytes for data.
  d.results1D.pop_back();
  EXPECT_NE(Raised([&] { GraphFileBytes(d); }).find("Internal error"), std::string::npos);
  d = Sample(small2D);
  d.steps = 2.5;
  EXPECT_NE(Raised([&] { GraphFileBytes(d); }).find("Internal error"), std::string::npos);
}

// The graph and its document are saved as a pair: after a failure neither path may hold something
// new, whether the document existed before or not.
TEST(GraphFile, SaveWithCompanionLeavesBothFilesOnFailure) {
  TScratchFolder folder;
  TZWData document = BlankDocument();
  document.SetCounts(1, 0);
  SetForms(document.bge[0], "Acetic acid", 1, 0, {42.4}, {4.756});
  document.bge[0].c = 20;
  const TGraphFileData d = Sample({"1D N=1", 1, 3, 1, true, false, false, false});
  const std::string graph = folder.File("scan.zwg");
  const std::string companion = CompanionPath(graph);
  EXPECT_EQ(companion, folder.File("scan.zwd"));

  std::string failure;
  ASSERT_EQ(SaveGraphAndDocument(graph, d, companion, document, failure), TGraphSaveStatus::ok);
  EXPECT_EQ(ReadBytes(graph), GraphFileBytes(d));
  EXPECT_EQ(ReadBytes(companion), DocumentBytes(document));

  // The graph path is a folder: the graph cannot be written, the document goes back.
  const std::string oldDocument = ReadBytes(companion);
  TZWData changed = document;
  // The new concentration makes the document's bytes differ from the saved ones, so a companion
  // that was not put back would be noticed.
  changed.bge[0].c = 30;
  const std::string blocked = folder.File("blocked.zwg");
  std::filesystem::create_directory(blocked);
  EXPECT_EQ(SaveGraphAndDocument(blocked, d, companion, changed, failure),
            TGraphSaveStatus::cannotCreateGraph);
  EXPECT_EQ(ReadBytes(companion), oldDocument);
  // A document that did not exist before is removed again.
  const std::string fresh = folder.File("fresh.zwd");
  EXPECT_EQ(SaveGraphAndDocument(blocked, d, fresh, changed, failure), TGraphSaveStatus::cannotCreateGraph);
  EXPECT_FALSE(std::filesystem::exists(fresh));

  // A document the file cannot hold raises before either file is touched.
  const std::string oldGraph = ReadBytes(graph);
  // The length is given explicitly so that the text keeps its inner zero byte, which the document
  // file cannot hold.
  changed.SetTrailerText(std::string("a\0b", 3));
  EXPECT_NE(Raised([&] { SaveGraphAndDocument(graph, d, companion, changed, failure); })
                .find("Cannot create file"),
            std::string::npos);
  EXPECT_EQ(ReadBytes(graph), oldGraph);
  EXPECT_EQ(ReadBytes(companion), oldDocument);
  // The listing must show the two saved files and the blocking folder and nothing else, which also
  // rules out temporary files.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"blocked.zwg", "scan.zwd", "scan.zwg"}));
}

// Failed saves leave the companion as it was and nothing behind that the save created; the
// detail line names the path and the system's reason, the message tells read, create and
// write apart.
TEST(GraphFile, FailedSavesKeepTheCompanionWhole) {
  namespace fs = std::filesystem;
  TScratchFolder folder;
  TZWData document = BlankDocument();
  document.SetCounts(1, 0);
  SetForms(document.bge[0], "Acetic acid", 1, 0, {42.4}, {4.756});
  document.bge[0].c = 20;
  const TGraphFileData d = Sample({"1D N=1", 1, 30, 1, true, false, false, false});
  const std::string graph = folder.File("scan.zwg"), companion = folder.File("scan.zwd");
  const std::string blocked = folder.File("blocked.zwg");
  fs::create_directory(blocked);
  // Deliberately not a valid document: the old companion is kept as plain bytes, whatever it
  // holds.
  const std::string oldBytes = "not read back";
  struct TCase {
    const char* name;
    // Sets up the companion for the case. It runs after the previous case's files are removed, so
    // the cases do not depend on each other.
    std::function<bool()> prepare;  // false: the case cannot be made here
    std::string graphPath;
    TGraphSaveStatus status;
    std::string detail;  // the reason after the path
    std::string detailPath;
  };
  const std::vector<TCase> cases = {
      {"write-only companion",
       [&] {
         WriteBytes(companion, oldBytes);
         fs::permissions(companion, fs::perms::owner_write);
         return ::access(companion.c_str(), R_OK) != 0;  // the superuser reads it all the same
       },
       graph, TGraphSaveStatus::cannotReadDocument, "Permission denied", companion},
      {"companion larger than any document",
       [&] {
         WriteBytes(companion, oldBytes);
         // Growing the file by resizing fills it with zeros after the old bytes, one byte past the
         // accepted limit.
         fs::resize_file(companion, maxDocumentFileBytes + 1);
         return true;
       },
       graph, TGraphSaveStatus::cannotReadDocument, "larger than any document", companion},
      {"dangling link as companion, graph path a folder",
       [&] {
         // The link's target does not exist. A save that writes through the link would create
         // target.zwd, and undoing it has to remove that file but leave the link.
         fs::create_symlink(folder.File("target.zwd"), companion);
         return true;
       },
       blocked, TGraphSaveStatus::cannotCreateGraph, "Is a directory", blocked},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a link removes the link itself and not its target, and a path that is not there is
    // no error, so this works before the first case too.
    fs::remove(companion);
    fs::remove(graph);
    if (!c.prepare()) {
      std::printf("skipped \"%s\": running as a user who reads a mode-0200 file\n", c.name);
      continue;
    }
    // Asks about the link itself. Following it would lead nowhere, and file_size would throw,
    // hence the size of 0 for that case.
    const bool link = fs::is_symlink(fs::symlink_status(companion));
    const auto size = link ? 0 : fs::file_size(companion);
    std::string failure;
    EXPECT_EQ(SaveGraphAndDocument(c.graphPath, d, companion, document, failure), c.status);
    EXPECT_EQ(failure, c.detailPath + ": " + c.detail);
    EXPECT_FALSE(fs::exists(graph));
    if (link) {
      EXPECT_TRUE(fs::is_symlink(fs::symlink_status(companion)));
      EXPECT_FALSE(fs::exists(folder.File("target.zwd")));
    } else {
      // The write-only companion needs its read permission back before its content can be
      // compared.
      fs::permissions(companion, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(fs::file_size(companion), size);
      EXPECT_EQ(ReadBytes(companion).substr(0, oldBytes.size()), oldBytes);
    }
  }
  // The last case leaves its dangling link, which is why scan.zwd is still listed.
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"blocked.zwg", "scan.zwd"}));

  // A write that fails after the graph file was created: the companion's old content back.
  fs::remove(companion);
  WriteBytes(companion, DocumentBytes(BlankDocument()));
  const std::string before = ReadBytes(companion);
  // The limit has to lie between the two sizes: the document must fit, so that the save gets as
  // far as the graph, and the graph of 188 + 6 * 30 * 8 = 1628 bytes must not.
  ASSERT_LT(DocumentBytes(document).size() + 100, GraphFileBytes(d).size());
  std::string failure;
  TGraphSaveStatus status = TGraphSaveStatus::ok;
  {
    // The inner block confines the limit to the save, so the checks that follow run without it.
    const TScopedFileSizeLimit limit(DocumentBytes(document).size() + 100);
    ASSERT_TRUE(limit.active);
    status = SaveGraphAndDocument(graph, d, companion, document, failure);
  }
  EXPECT_EQ(status, TGraphSaveStatus::cannotWriteGraph);
  EXPECT_EQ(failure, graph + ": File too large");
  EXPECT_EQ(ReadBytes(companion), before);
  EXPECT_FALSE(fs::exists(graph));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"blocked.zwg", "scan.zwd"}));

  struct TText {
    TGraphSaveStatus status;
    const char* text;
  };
  // The ok status gives an empty text even when a detail is passed in; the others put the detail
  // on a second line.
  for (const TText& t : {TText{TGraphSaveStatus::ok, ""},
                         TText{TGraphSaveStatus::cannotReadDocument,
                               "Error: Can't read from file\np: why"},
                         TText{TGraphSaveStatus::cannotCreateGraph,
                               "Error: Can't create new file\np: why"},
                         TText{TGraphSaveStatus::cannotWriteGraph,
                               "Error: Can't write to file\np: why"}})
    EXPECT_EQ(GraphSaveMessage(t.status, "p: why"), t.text);
}

TEST(GraphFile, CompanionPaths) {
  // The extension is looked for in the last part of the path only: the dot in the folder /x.y is
  // left alone and .zwd is appended.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/x/scan.zwg", "/x/scan.zwd"},
      {"/x/scan", "/x/scan.zwd"},
      {"/x.y/scan", "/x.y/scan.zwd"},
      {"scan.ZWG", "scan.zwd"},
  };
  for (const auto& [graph, document] : cases) EXPECT_EQ(CompanionPath(graph), document) << graph;
}

TEST(GraphFile, BackupNames) {
  const std::vector<std::pair<int, std::string>> names = {
      {1, "/b/ZW_Graph0001.zwg"}, {42, "/b/ZW_Graph0042.zwg"}, {999, "/b/ZW_Graph0999.zwg"},
      {1000, "/b/ZW_Graph1000.zwg"}, {9999, "/b/ZW_Graph9999.zwg"}};
  for (const auto& [n, name] : names) EXPECT_EQ(BackupFileName("/b", n), name);

  TScratchFolder folder;
  const std::string backup = folder.path.string();
  // Takes 1 to 41, so the first free number is 42. Once 7 is removed the search returns 7, which
  // shows that it takes the lowest gap and not the highest number plus one.
  for (int n = 1; n <= 41; ++n) WriteBytes(BackupFileName(backup, n), "x");
  EXPECT_EQ(NextBackupNumber(backup), 42);
  std::filesystem::remove(BackupFileName(backup, 7));
  EXPECT_EQ(NextBackupNumber(backup), 7);
  // A backup is a pair: a companion left alone keeps its number taken.
  WriteBytes(CompanionPath(BackupFileName(backup, 7)), "x");
  EXPECT_EQ(NextBackupNumber(backup), 42);

  // With every name taken the result is 0, which is no valid number as numbering starts at 1.
  EXPECT_EQ(NextBackupNumber(backup, [](const std::string&) { return true; }), 0);
  std::set<std::string> asked;
  // insert reports true for a name not asked before, so each new name counts as taken and the
  // search runs to its end. The 9999 distinct names show that the companion is not asked about
  // once the graph name is taken.
  NextBackupNumber("/b", [&](const std::string& p) { return asked.insert(p).second; });
  EXPECT_EQ(asked.size(), 9999u);
  EXPECT_EQ(NoFreeBackupMessage("/home/u/.local/share/Zonewright/BackUp"),
            "Program Was Unable to Find Free ID - Cannot Run More Than 9999 Applications.\n"
            "Try to Delete Unused Backup Files at /home/u/.local/share/Zonewright/BackUp...");
}

TEST(GraphFile, BackupFolderBesideTheProgramWhenWritable) {
  struct TCase {
    const char* name;
    bool programUsable, userUsable;
    std::string chosen;
  };
  const std::vector<TCase> cases = {
      {"program folder writable", true, true, "/opt/zw/BackUp"},
      {"installed program", false, true, "/home/u/.local/share/zw/BackUp"},
      {"neither", false, false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> tried;
    const std::string chosen =
        ChooseBackupFolder("/opt/zw", "/home/u/.local/share/zw", [&](const std::string& f) {
          tried.push_back(f);
          return f.rfind("/opt", 0) == 0 ? c.programUsable : c.userUsable;
        });
    EXPECT_EQ(chosen, c.chosen);
    // The program's folder has to be tried first even when the user's is chosen in the end; an
    // empty result means that neither could be used.
    EXPECT_EQ(tried.front(), "/opt/zw/BackUp");
  }
  // The real test creates the folder.
  TScratchFolder folder;
  // Without a callback the built-in test runs on the real file system; the empty user folder
  // leaves the program's folder as the one to succeed.
  const std::string chosen = ChooseBackupFolder(folder.path.string(), "");
  EXPECT_EQ(chosen, folder.path.string() + "/BackUp");
  EXPECT_TRUE(std::filesystem::is_directory(chosen));
}
