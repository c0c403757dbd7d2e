/*
 * Checks the rectangular placement routines against small hand-built grids. isFree decides whether
 * a part's x-aligned box and its turned z box fit from one anchor, and which colour the part would
 * take; replaceN, replaceNi and replaceNSkin place parts and record them. Each test builds a fresh
 * Bench with bench(), fills cells through box, put or cell, and adjusts ctx settings. It then
 * calls the routine and compares the part record, the grid cells, the report lines and the written
 * output. The isFree cases are table rows, and each row gets its own Bench, so no state carries
 * over from one case to the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "output/output.h"
#include "placement_fixture.h"

namespace qn {
namespace {

using placetest::Bench;
using placetest::bench;
using placetest::validCount;

// ---- isFree ------------------------------------------------------------------------

struct FreeCase {
  // Printed with every failed expectation; a name starting with "validation" also makes the test
  // loop switch on colour validation before setup runs.
  const char* name;
  int64_t part;
  // Runs after the Bench exists and after any validation settings, so a row can still override
  // them.
  std::function<void(Bench&)> setup;  // cells and settings
  // Anchor passed to isFree; mx of -2 is turned into n0 - 2 by the loop, since the grid width is
  // only known once the Bench exists.
  int64_t mx, my, mz;
  // Expected fit of the x-aligned box (freex) and of the turned box (freez).
  bool freex, freez;
  // Expected colour from isFree, -1 being the neutral colour the box helper uses by default.
  int64_t colour;
};

// 3020 is the 2 x 4 plate (4 along index 0 when x-aligned, 2 along index 2);
// its x-aligned box from (1, 0, 1) is x 1..4, z 1..2, visited x outer, z inner.
const FreeCase kFreeCases[] = {
    {"neutral anchor takes the first colour; a later other colour ends the x box", 3020,
     [](Bench& b) {
       // The 4 x 1 x 4 block of neutral placeholders covers both boxes from (1, 0, 1): x 1..4 z
       // 1..2 and the turned x 1..2 z 1..4.
       b.box(1, 4, 0, 0, 1, 4);
       // (1, 0, 2) lies in both boxes, so its 4 is adopted first; (3, 0, 1) lies only in the x
       // box, so its 15 fails freex alone.
       b.cell(1, 0, 2).c = 4;
       b.cell(3, 0, 1).c = 15;
     },
     1, 0, 1, false, true, 4},
    {"the colour of the cell that ends a test stays", 3020,
     [](Bench& b) {
       // A tile placeholder ends the x box after its 7 was adopted; the z box
       // then holds the 15 against it.
       b.box(1, 4, 0, 0, 1, 4);
       b.put(3, 0, 1, 7, 3070);
       // (1, 0, 3) lies only in the turned box, so freez fails while the returned colour stays the
       // 7 adopted earlier.
       b.cell(1, 0, 3).c = 15;
     },
     1, 0, 1, false, false, 7},
    {"the z box colour is returned for an x box that was all neutral", 3020,
     [](Bench& b) {
       b.box(1, 4, 0, 0, 1, 4);
       // (1, 0, 4) is outside the x box (z 1..2 only), so the x box fits neutral and the turned
       // box adopts 15.
       b.cell(1, 0, 4).c = 15;
     },
     1, 0, 1, true, true, 15},
    {"a definite anchor colour never changes", 3020,
     [](Bench& b) {
       b.box(1, 4, 0, 0, 1, 4);
       b.cell(1, 0, 1).c = 4;
       // (4, 0, 2) is outside the turned box (x 1..2), so only freex fails.
       b.cell(4, 0, 2).c = 15;
     },
     1, 0, 1, false, true, 4},
    {"shell mode: no adoption in the x box, so a coloured cell ends it; the z box adopts", 3020,
     [](Bench& b) {
       b.ctx.settings.shellOnly = true;
       b.box(1, 4, 0, 0, 1, 4);
       // (2, 0, 2) lies in both boxes: the x box fails on it in shell mode, the turned box adopts
       // its 4.
       b.cell(2, 0, 2).c = 4;
     },
     1, 0, 1, false, true, 4},
    {"shell mode: an all-neutral x box fits and keeps the anchor neutral for the z box", 3020,
     [](Bench& b) {
       b.ctx.settings.shellOnly = true;
       b.box(1, 4, 0, 0, 1, 4);
     },
     1, 0, 1, true, true, -1},
    {"a 1 x 1 tile placeholder in the box is not free", 3022,
     [](Bench& b) {
       b.box(1, 2, 0, 0, 1, 1);
       // A 2 x 2 part's two boxes cover the same cells, so the single tile placeholder fails both
       // freex and freez.
       b.put(1, 0, 2, -1, 3070);
       b.put(2, 0, 2, -1);
     },
     1, 0, 1, false, false, -1},
    {"reserved air in the box is not free", 3022,
     [](Bench& b) {
       b.box(1, 2, 0, 0, 1, 2);
       // State 5 with a part number is reserved air, as the shaped tests also use it.
       b.cell(2, 0, 2).s = 5;
       b.cell(2, 0, 2).p = 3039;
     },
     1, 0, 1, false, false, -1},
    {"a cell of another part is not free", 3022,
     [](Bench& b) {
       b.box(1, 2, 0, 0, 1, 2);
       b.cell(2, 0, 2).p = 3001;
     },
     1, 0, 1, false, false, -1},
    {"an empty cell is not free", 3022, [](Bench& b) { b.box(1, 2, 0, 0, 1, 1); }, 1, 0, 1, false, false, -1},
    {"a box beyond the high end of index 0 is not free; the turned box fits", 3020,
     [](Bench& b) {
       // With anchor x at n0 - 2, the x box needs x up to n0 + 1 and leaves the grid, while the
       // turned box needs only x n0 - 2..n0 - 1 and z 1..4.
       const int64_t last = b.grid().n0 - 1;
       b.box(last - 1, last, 0, 0, 1, 4);
     },
     -2, 0, 1, false, true, -1},  // mx -2: placed relative to the end below
    {"an anchor outside the grid is not free", 3022, [](Bench& b) { b.box(0, 1, 0, 0, 0, 1); }, -1, 0, 0, false,
     false, -1},
    {"a brick needs three layers of placeholders", 3003,
     [](Bench& b) { b.box(1, 2, 0, 1, 1, 2); },
     1, 0, 1, false, false, -1},
    // Validation: 3020 is available in colour 4 only; the neutral colour
    // counts as valid.
    {"validation: a part not valid in the adopted colour is refused", 3020,
     [](Bench& b) {
       // Every cell is 15 except the neutral anchor, which adopts 15; 3020 has a valid record only
       // for colour 4, so the part is refused yet 15 is still reported.
       b.box(1, 4, 0, 0, 1, 4, 15);
       b.cell(1, 0, 1).c = -1;
     },
     1, 0, 1, false, false, 15},
    {"validation: valid in the adopted colour", 3020,
     [](Bench& b) {
       b.box(1, 4, 0, 0, 1, 4, 4);
       b.cell(1, 0, 1).c = -1;
     },
     1, 0, 1, true, true, 4},
    {"validation: an anchor colour without a record is refused before the test", 3020,
     [](Bench& b) { b.box(1, 4, 0, 0, 1, 4, 15); }, 1, 0, 1, false, false, 15},
    // Landscape rules.
    {"landscape: 30145 is never placed", 30145,
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       b.box(1, 2, 0, 8, 1, 2);
       // Elevation for column (1, 1); the brick and plate cases below show how this value limits
       // the anchor layer.
       b.ctx.lsElevations[{1, 1}] = 40;
     },
     1, 0, 1, false, false, -1},
    {"landscape: a brick on an interior anchor is refused", 3003,
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       b.box(1, 2, 0, 2, 1, 2, -12);
       b.ctx.lsElevations[{1, 1}] = 40;
     },
     1, 0, 1, false, false, -12},
    {"landscape: a brick at the depth limit of its column fits", 3003,
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       b.box(1, 2, 3, 5, 1, 2);
       // With elevation 10, a brick anchored at layer 3 fits; the next case shows layer 4 refused
       // under the same elevation.
       b.ctx.lsElevations[{1, 1}] = 10;
     },
     1, 3, 1, true, true, -1},
    {"landscape: a brick above the depth limit is refused", 3003,
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       b.box(1, 2, 4, 6, 1, 2);
       b.ctx.lsElevations[{1, 1}] = 10;
     },
     1, 4, 1, false, false, -1},
    {"landscape: a column without elevation reads 0", 3003,
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       // No lsElevations entry, so the column reads 0 and even a layer 0 brick is refused.
       b.box(1, 2, 0, 2, 1, 2);
     },
     1, 0, 1, false, false, -1},
    {"landscape: support columns are exempt from the depth limit", 3003,
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       b.box(1, 2, 4, 6, 1, 2, -13);
       b.ctx.lsElevations[{1, 1}] = 10;
     },
     1, 4, 1, true, true, -13},
    {"landscape: plates are not held by the brick rules", 3022,
     [](Bench& b) {
       b.ctx.settings.landscape = true;
       // Plate 3022 at layer 6 fits under elevation 2, where the brick rules above would refuse
       // it.
       b.box(1, 2, 6, 6, 1, 2, -12);
       b.ctx.lsElevations[{1, 1}] = 2;
     },
     1, 6, 1, true, true, -12},
};

TEST(IsFree, Cases) {
  for (const FreeCase& c : kFreeCases) {
    auto b = bench(8, 4, 8, {c.part});
    // rfind at position 0 is a prefix test on the case name.
    if (std::string(c.name).rfind("validation", 0) == 0) {
      b->ctx.settings.validateColors = true;
      b->ctx.settings.doColor = true;
      // Only (3020, 4) gets a record, so a 3020 anchor in colour 15 has none and is refused before
      // the fit test.
      b->ctx.cat.cValData[{3020, 4}].valid = true;
    }
    c.setup(*b);
    const Part& rec = b->rec(c.part);
    // Resolves the -2 sentinel against this Bench's grid width.
    const int64_t mx = c.mx == -2 ? b->grid().n0 - 2 : c.mx;
    // The part record's x, y, z dimensions are passed as the box size; the same isFree call serves
    // every row.
    const FreeResult r = isFree(b->ctx, mx, c.my, c.mz, static_cast<int64_t>(rec.x), static_cast<int64_t>(rec.y),
                                static_cast<int64_t>(rec.z), b->grid(), c.part);
    EXPECT_EQ(r.freex, c.freex) << c.name;
    EXPECT_EQ(r.freez, c.freez) << c.name;
    EXPECT_EQ(r.colour, c.colour) << c.name;
  }
}

// isFree must only read: neither cell colours and parts nor the 3024 record may change, even when
// a neutral box meets a coloured cell.
TEST(IsFree, ChangesNothing) {
  auto b = bench(8, 4, 8, {3020});
  b->box(1, 4, 0, 0, 1, 4);
  b->cell(2, 0, 2).c = 4;
  const std::vector<PointT> before = b->grid().data;
  // The 3024 id count is checked afterwards, because a placement would retire placeholders in that
  // record.
  const size_t ids = b->rec(3024).ids.size();
  isFree(b->ctx, 1, 0, 1, 4, 1, 2, b->grid(), 3020);
  ASSERT_EQ(b->grid().data.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(b->grid().data[i].c, before[i].c);
    EXPECT_EQ(b->grid().data[i].p, before[i].p);
  }
  EXPECT_EQ(b->rec(3024).ids.size(), ids);
}

// ---- replaceN ------------------------------------------------------------------------

TEST(ReplaceN, SlabOfFourPlates) {
  // A 4 x 2 x 4 block of placeholders takes exactly four 2 x 4 plates, two per layer.
  auto b = bench(10, 2, 10, {3020});
  b->box(2, 5, 0, 1, 2, 5);
  // The fourth argument true lets replaceN print its report line and count partsPlaced[1];
  // FlipSwaps passes false and gets neither.
  replaceN(b->ctx, 3020, b->grid(), true, false);
  EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 4 of part 3020 Plate 2 x 4"});
  EXPECT_EQ(b->ctx.partsPlaced[1], 1);
  const Part& p = b->rec(3020);
  ASSERT_EQ(p.ct, 4);
  ASSERT_EQ(p.ids.size(), 4u);
  ASSERT_EQ(p.locArr.size(), 4u);
  ASSERT_EQ(p.c.size(), 4u);
  // Layer 0 runs backward with the turned box first, layer 1 forward.
  struct Want {
    int32_t x, y, z;
    int16_t code;
  };
  // Traced: layer 0 goes backward, so the turned box from x 4 covers x 4..5 z 2..5, then x 2
  // covers x 2..3; layer 1 goes forward with x boxes from z 2 and z 4, each spanning x 2..5.
  const Want want[] = {{4, 0, 2, 52}, {2, 0, 2, 52}, {2, 1, 2, 53}, {2, 1, 4, 53}};
  for (size_t n = 0; n < 4; ++n) {
    const PiID& id = p.ids[n];
    EXPECT_EQ(id.p, 3020);
    EXPECT_EQ(id.i, static_cast<int32_t>(n));
    EXPECT_EQ(id.x, want[n].x) << n;
    EXPECT_EQ(id.y, want[n].y) << n;
    EXPECT_EQ(id.z, want[n].z) << n;
    EXPECT_EQ(id.q, want[n].code) << n;
    // ids keep the grid number 5 in orient, while locArr keeps the placement code.
    EXPECT_EQ(id.orient, 5);
    EXPECT_EQ(p.locArr[n].orient, want[n].code);
    EXPECT_TRUE(p.locArr[n].v);
    EXPECT_EQ(p.c[n], -1);
  }
  // Top flags: the lower plates are covered, the upper ones open.
  EXPECT_FALSE(p.locArr[0].top);
  EXPECT_FALSE(p.locArr[1].top);
  EXPECT_TRUE(p.locArr[2].top);
  EXPECT_TRUE(p.locArr[3].top);
  // One output line per instance in placement order; the two turned plates carry a different
  // rotation matrix from the two x-aligned ones.
  EXPECT_EQ(b->written(3020), (std::vector<std::string>{
                                   "1 1 100.0 -8.0 80.0 0 0 1 0 1 0 -1 0 0 3020.dat",
                                   "1 1 60.0 -8.0 80.0 0 0 1 0 1 0 -1 0 0 3020.dat",
                                   "1 1 80.0 -16.0 60.0 1 0 0 0 1 0 0 0 1 3020.dat",
                                   "1 1 80.0 -16.0 100.0 1 0 0 0 1 0 0 0 1 3020.dat",
                               }));
  // Every covered cell names its plate; every 1 x 1 plate is retired.
  for (int64_t x = 2; x <= 5; ++x)
    for (int64_t y = 0; y <= 1; ++y)
      for (int64_t z = 2; z <= 5; ++z) {
        const PointT& c = b->cell(x, y, z);
        EXPECT_EQ(c.p, 3020);
        // A cell's i indexes its plate in ids, so the plate's anchor must be its lowest corner in
        // x and z, on the same layer.
        const PiID& id = p.ids[static_cast<size_t>(c.i)];
        EXPECT_TRUE(x >= id.x && z >= id.z && y == id.y) << x << y << z;
        EXPECT_EQ(c.s, 1);
        EXPECT_EQ(c.c, -1);
      }
  // Retired placeholders stay in the 3024 record (32 ids), with none left valid.
  EXPECT_EQ(b->rec(3024).ids.size(), 32u);
  EXPECT_EQ(validCount(b->rec(3024)), 0);
}

TEST(ReplaceN, BackwardLayerNeverAnchorsAtIndexZero) {
  auto b = bench(10, 2, 10, {3020});
  // Block at x 0..3: layer 0 backward places the turned box at x 2 but never anchors at x 0; layer
  // 1 forward fills x 0..3 with two x boxes, giving 3 plates.
  b->box(0, 3, 0, 1, 2, 5);
  replaceN(b->ctx, 3020, b->grid(), true, false);
  EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 3 of part 3020 Plate 2 x 4"});
  const Part& p = b->rec(3020);
  ASSERT_EQ(p.ids.size(), 3u);
  EXPECT_EQ(p.ids[0].x, 2);
  EXPECT_EQ(p.ids[0].y, 0);
  EXPECT_EQ(p.ids[0].q, 52);
  for (int64_t x = 0; x <= 1; ++x)
    for (int64_t z = 2; z <= 5; ++z) {
      EXPECT_EQ(b->cell(x, 0, z).p, 3024) << x << z;
      EXPECT_TRUE(b->rec(3024).locArr[static_cast<size_t>(b->cell(x, 0, z).i)].v);
    }
  // The eight layer 0 cells at x 0..1 stay valid 1 x 1 placeholders.
  EXPECT_EQ(validCount(b->rec(3024)), 8);
}

TEST(ReplaceN, FlipSwapsTheLayerDirections) {
  // With flip, layer 0 runs forward (first axis first) and layer 1 backward.
  auto b = bench(10, 2, 10, {3020});
  b->box(2, 5, 0, 1, 2, 5);
  replaceN(b->ctx, 3020, b->grid(), false, true);
  // No report line, because the fourth argument is false.
  EXPECT_TRUE(b->lines().empty());
  const Part& p = b->rec(3020);
  ASSERT_EQ(p.ids.size(), 4u);
  EXPECT_EQ(p.ids[0].q, 53);
  EXPECT_EQ(p.ids[0].y, 0);
  EXPECT_EQ(p.ids[2].q, 52);
  EXPECT_EQ(p.ids[2].y, 1);
  EXPECT_EQ(b->ctx.partsPlaced[1], 0);
}

TEST(ReplaceN, BrickModeAnchorsOnWholeBrickHeights) {
  // A column of four placeholders from layer 1: no brick fits at 0 or 3.
  auto b = bench(6, 3, 6, {3005});
  b->ctx.settings.brickMode = true;
  // Column x 2 holds layers 1..4: a brick fits only from layer 1, which brick mode skips, and
  // layer 3 lacks layer 5.
  b->box(2, 2, 1, 4, 2, 2, 4);
  // Column x 3 holds layers 3..5, the one whole-brick height that fits.
  b->box(3, 3, 3, 5, 2, 2, 4);
  replaceN(b->ctx, 3005, b->grid(), true, false);
  EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 1 of part 3005 Brick 1 x 1"});
  const Part& p = b->rec(3005);
  ASSERT_EQ(p.ids.size(), 1u);
  EXPECT_EQ(p.ids[0].x, 3);
  EXPECT_EQ(p.ids[0].y, 3);
  // locArr keeps y 5 for the brick anchored at layer 3.
  EXPECT_EQ(p.locArr[0].y, 5);
  // Outside brick mode the brick anchors on layer 1 as well.
  auto c = bench(6, 3, 6, {3005});
  c->box(2, 2, 1, 4, 2, 2, 4);
  // Without brick mode the x 2 column anchors at its first layer, 1.
  replaceN(c->ctx, 3005, c->grid(), false, false);
  ASSERT_EQ(c->rec(3005).ids.size(), 1u);
  EXPECT_EQ(c->rec(3005).ids[0].y, 1);
}

TEST(ReplaceN, ColourIsRecordedPerInstance) {
  auto b = bench(8, 2, 8, {3022});
  b->box(1, 2, 0, 0, 1, 2);
  // The neutral block x 1..2 adopts the 4 at (2, 0, 2); the block x 4..5 is all 15.
  b->cell(2, 0, 2).c = 4;
  b->box(4, 5, 0, 0, 1, 2, 15);
  replaceN(b->ctx, 3022, b->grid(), false, false);
  const Part& p = b->rec(3022);
  ASSERT_EQ(p.c.size(), 2u);
  EXPECT_EQ(p.c[0], 15);  // backward layer: the higher x first
  EXPECT_EQ(p.c[1], 4);
  // The cells keep their own colours.
  EXPECT_EQ(b->cell(1, 0, 1).c, -1);
}

// The report line: once per part after the last grid of the pass, never in
// landscape mode, never without an instance.
TEST(ReplaceN, ReportLineOnTheLastGridOnly) {
  // snot and upsideDown go to bench; grid picks which grid the placeholders sit on and replaceN
  // runs on.
  struct Case {
    bool snot, upsideDown, landscape;
    int grid;
    bool printed;
  };
  // The line prints on grid 5 normally and with SNOT alone, but needs grid 6 with upside-down too;
  // landscape never prints.
  const Case cases[] = {
      {false, false, false, 5, true},  {true, false, false, 4, false}, {true, false, false, 5, true},
      {true, true, false, 5, false},   {true, true, false, 6, true},   {false, false, true, 5, false},
  };
  for (const Case& c : cases) {
    auto b = bench(6, 2, 6, {3022}, c.snot, c.upsideDown);
    b->ctx.settings.landscape = c.landscape;
    b->box(1, 2, 0, 0, 1, 2, -1, c.grid);
    replaceN(b->ctx, 3022, b->grid(c.grid), true, false);
    EXPECT_EQ(b->rec(3022).ct, 1);
    const std::vector<std::string> want =
        c.printed ? std::vector<std::string>{"Placed 1 of part 3022 Plate 2 x 2"} : std::vector<std::string>{};
    EXPECT_EQ(b->lines(), want) << c.snot << c.upsideDown << c.landscape << c.grid;
    EXPECT_EQ(b->ctx.partsPlaced[1], c.printed ? 1 : 0);
  }
  // Nothing placed, nothing printed; the count covers every grid and pass.
  auto b = bench(6, 2, 6, {3022}, true, false);
  // An empty grid places nothing, so nothing is printed even on the last grid.
  replaceN(b->ctx, 3022, b->grid(5), true, false);
  EXPECT_TRUE(b->lines().empty());
  b->box(1, 2, 0, 0, 1, 2, -1, 2);
  b->box(1, 2, 0, 0, 1, 2, -1, 5);
  // Grid 2 adds one instance silently; grid 5 then prints the total of 2 covering both grids.
  replaceN(b->ctx, 3022, b->grid(2), true, false);
  replaceN(b->ctx, 3022, b->grid(5), true, false);
  EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 2 of part 3022 Plate 2 x 2"});
  // orient matches the grid number here (2), as it was 5 on the default grid.
  EXPECT_EQ(b->rec(3022).ids[0].orient, 2);
  EXPECT_EQ(b->rec(3022).ids[0].q, 22);  // backward layer: the turned box
}

// ---- replaceNi and replaceNSkin ---------------------------------------------------------

TEST(ReplaceNi, OneAnchorOnLayersOfThree) {
  struct Case {
    const char* name;
    int64_t part, my;
    bool placed;
    int16_t code;
  };
  // Plates anchor only on layers 3 and 0 in these cases, so layer 4 places nothing; a brick
  // anchors at 0.
  const Case cases[] = {
      {"a plate at layer 3", 3020, 3, true, 53},
      {"a plate at layer 4 is not tried", 3020, 4, false, 0},
      {"a brick at layer 0", 3001, 0, true, 53},
  };
  for (const Case& c : cases) {
    auto b = bench(8, 4, 8, {c.part});
    b->box(1, 4, 0, 7, 1, 2);
    // One anchor only: replaceNi tries the single cell (1, my, 1) instead of scanning the grid,
    // and prints nothing.
    replaceNi(b->ctx, c.part, b->grid(), 1, c.my, 1, true);
    const Part& p = b->rec(c.part);
    ASSERT_EQ(p.ids.size(), c.placed ? 1u : 0u) << c.name;
    EXPECT_TRUE(b->lines().empty()) << c.name;
    if (!c.placed) continue;
    EXPECT_EQ(p.ids[0].q, c.code) << c.name;
    EXPECT_EQ(p.ids[0].y, c.my) << c.name;
    EXPECT_EQ(p.ct, 1);
  }
  // The turned box when only it fits; nothing on a cell that is no plate
  // placeholder.
  auto b = bench(8, 4, 8, {3020});
  // Block x 1..2 z 1..4 fits only the turned box, giving code 52.
  b->box(1, 2, 0, 0, 1, 4);
  replaceNi(b->ctx, 3020, b->grid(), 1, 0, 1, false);
  ASSERT_EQ(b->rec(3020).ids.size(), 1u);
  EXPECT_EQ(b->rec(3020).ids[0].q, 52);
  // The anchor cell now belongs to 3020, so a second call at the same anchor places nothing.
  replaceNi(b->ctx, 3020, b->grid(), 1, 0, 1, false);
  EXPECT_EQ(b->rec(3020).ids.size(), 1u);
}

TEST(ReplaceNSkin, UprightGridWithTheGivenCodes) {
  // Every layer is tried, also in brick mode; layer 1 runs forward.
  auto b = bench(8, 2, 8, {3020});
  b->ctx.settings.brickMode = true;
  b->box(1, 4, 1, 1, 1, 2, 4);
  // The codes come from the row given: the x-aligned plate takes 93, where grid 5 uses 53
  // elsewhere in this file.
  replaceNSkin(b->ctx, 3020, OrientRow{0, 91, 92, 93, 94});
  const Part& p = b->rec(3020);
  ASSERT_EQ(p.ids.size(), 1u);
  EXPECT_EQ(p.ids[0].q, 93);
  EXPECT_EQ(p.ids[0].orient, 5);
  EXPECT_EQ(p.locArr[0].orient, 93);
  EXPECT_EQ(b->lines(), std::vector<std::string>{"Placed 1 of part 3020 Plate 2 x 4"});
  // With SNOT and upside-down it prints nothing.
  auto c = bench(8, 2, 8, {3020}, true, true);
  // Same layer 1 block; with SNOT and upside-down the plate is still counted, but no line is
  // printed.
  c->box(1, 4, 1, 1, 1, 2, 4);
  replaceNSkin(c->ctx, 3020, rd[4]);
  EXPECT_EQ(c->rec(3020).ct, 1);
  EXPECT_TRUE(c->lines().empty());
}

}  // namespace
}  // namespace qn
