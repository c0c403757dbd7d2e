/*
 * Tests two grid prepasses on cells drawn by hand into a fresh bench. brickTransform turns each
 * three-layer slot of an x, z column into solid plate placeholders of one colour. tileOver swaps a
 * 1 x 1 plate placeholder for a tile placeholder when the cell above is empty. Each table row gets
 * its own bench, so part counts always start from the same base. After one pass, each test checks
 * the cells' state, colour and occupant, and the instance records (ids, locArr, ct) of parts 3024
 * and 3070.
 */
#include <gtest/gtest.h>

#include <array>

#include "placement_fixture.h"

namespace qn {
namespace {

using placetest::Bench;
using placetest::bench;

// One cell as a test draws it: state, colour and occupant ('p' 1 x 1 plate
// placeholder, 't' 1 x 1 tile placeholder, '-' none).
struct Drawn {
  uint8_t s;
  int16_t c;
  char occupant;
};

// The placeholder is made before state and colour are set, so the drawn s and c are what the cell
// holds afterwards. For '-' the occupant is left as the bench made it.
void draw(Bench& b, int64_t x, int64_t y, int64_t z, const Drawn& d, int g = 5) {
  PointT& cell = b.cell(x, y, z, g);
  if (d.occupant == 'p' || d.occupant == 't') makePlaceholder(b.ctx.cat, b.grid(g), x, y, z, d.occupant == 'p' ? 3024 : 3070);
  cell.s = d.s;
  cell.c = d.c;
}

// Maps a drawn occupant to the part number the test expects in PointT::p, with 0 for none.
int32_t occupantOf(char o) { return o == 'p' ? 3024 : o == 't' ? 3070 : 0; }

// ---- brickTransform ---------------------------------------------------------------

struct SlotCase {
  const char* name;
  std::array<Drawn, 3> before;  // layers 0, 1, 2
  std::array<Drawn, 3> after;   // 'p' in `after` for an empty or hollow cell: a new plate placeholder
};

// Each row draws the column at x 2, z 1 through layers 0 to 2. For example, in the second row the
// solid cells have colours 4 at layer 0 and 15 at layer 2, so the topmost coloured one wins and
// all three layers end up 15.
const SlotCase kSlots[] = {
    {"one solid cell fills the slot in its colour",
     {{{0, -1, '-'}, {1, 4, 'p'}, {0, -1, '-'}}},
     {{{1, 4, 'p'}, {1, 4, 'p'}, {1, 4, 'p'}}}},
    {"the topmost coloured solid cell gives the colour",
     {{{1, 4, 'p'}, {0, -1, '-'}, {1, 15, 'p'}}},
     {{{1, 15, 'p'}, {1, 15, 'p'}, {1, 15, 'p'}}}},
    {"a neutral top cell does not hide a colour below",
     {{{1, 4, 'p'}, {1, -1, 'p'}, {1, -1, 'p'}}},
     {{{1, 4, 'p'}, {1, 4, 'p'}, {1, 4, 'p'}}}},
    {"neutral solid cells leave the slot neutral",
     {{{1, -1, 'p'}, {0, -1, '-'}, {1, -1, 'p'}}},
     {{{1, -1, 'p'}, {1, -1, 'p'}, {1, -1, 'p'}}}},
    {"a negative colour leaves the slot neutral",
     {{{1, -12, 'p'}, {0, 9, '-'}, {0, -1, '-'}}},
     {{{1, -1, 'p'}, {1, -1, 'p'}, {1, -1, 'p'}}}},
    {"empty and hollow cells alone are left as they are",
     {{{0, 5, '-'}, {2, 4, '-'}, {0, -1, '-'}}},
     {{{0, 5, '-'}, {2, 4, '-'}, {0, -1, '-'}}}},
    {"a hollow cell beside a solid one is solid again",
     {{{2, 6, '-'}, {1, 14, 'p'}, {2, -1, '-'}}},
     {{{1, 14, 'p'}, {1, 14, 'p'}, {1, 14, 'p'}}}},
    {"a tile placeholder keeps its occupant and gives its colour",
     {{{1, 4, 'p'}, {0, -1, '-'}, {1, 7, 't'}}},
     {{{1, 7, 'p'}, {1, 7, 'p'}, {1, 7, 't'}}}},
};

TEST(BrickTransform, Slots) {
  for (const SlotCase& k : kSlots) {
    auto b = bench(4, 2, 4, {});
    for (int64_t i = 0; i < 3; ++i) draw(*b, 2, i, 1, k.before[static_cast<size_t>(i)]);
    // The count is read after drawing, so any rise in ct comes only from placeholders the
    // transform made.
    const int64_t platesBefore = b->rec(3024).ct;
    brickTransform(b->ctx, b->grid());
    int64_t made = 0;
    for (int64_t i = 0; i < 3; ++i) {
      const Drawn& was = k.before[static_cast<size_t>(i)];
      const Drawn& want = k.after[static_cast<size_t>(i)];
      const PointT& c = b->cell(2, i, 1);
      EXPECT_EQ(c.s, want.s) << k.name << " layer " << i;
      EXPECT_EQ(c.c, want.c) << k.name << " layer " << i;
      EXPECT_EQ(c.p, occupantOf(want.occupant)) << k.name << " layer " << i;
      // Only a cell that was not solid before and is solid after counts as new; a cell drawn solid
      // keeps its own record.
      if (was.s == 1) continue;
      if (want.s != 1) continue;
      // A new plate placeholder, made like every other one.
      ++made;
      const Part& plates = b->rec(3024);
      ASSERT_LT(static_cast<size_t>(c.i), plates.ids.size());
      const PiID& id = plates.ids[static_cast<size_t>(c.i)];
      EXPECT_EQ(id.p, 3024);
      EXPECT_EQ(id.x, 2);
      EXPECT_EQ(id.y, i);
      EXPECT_EQ(id.z, 1);
      // A made record has q 1, grid 5 in its orient field, and orient 0 in locArr.
      EXPECT_EQ(id.q, 1);
      EXPECT_EQ(id.orient, 5);
      EXPECT_TRUE(plates.locArr[static_cast<size_t>(c.i)].v);
      EXPECT_EQ(plates.locArr[static_cast<size_t>(c.i)].orient, 0);
    }
    EXPECT_EQ(b->rec(3024).ct, platesBefore + made) << k.name;
  }
}

TEST(BrickTransform, SlotsFromLayerZeroBelowTheSpareLayers) {
  // Grid 5 of a model 2 studs high has layers 0..4 in use: one slot (0..2);
  // layers 3 and 4 are never touched.
  auto b = bench(4, 2, 4, {});
  // n1 - kTo is the number of layers in use, so a model 2 studs high has layers 0 to 4. The cells
  // drawn in layers 3 and 4 must stay where they are.
  ASSERT_EQ(b->grid().n1 - kTo, 5);
  draw(*b, 1, 2, 1, {1, 4, 'p'});
  draw(*b, 1, 3, 1, {1, 4, 'p'});
  draw(*b, 2, 4, 2, {1, 15, 'p'});
  draw(*b, 3, 0, 3, {1, 2, 'p'});
  brickTransform(b->ctx, b->grid());
  EXPECT_EQ(b->cell(1, 0, 1).s, 1);
  EXPECT_EQ(b->cell(1, 4, 1).s, 0);
  EXPECT_EQ(b->cell(2, 3, 2).s, 0);
  EXPECT_EQ(b->cell(2, 2, 2).s, 0);
  // New placeholders in scan order: layer slot, then x, then z, bottom to top.
  const Part& plates = b->rec(3024);
  // There are four drawn placeholders and four made ones. The made ones follow at indices 4 to 7,
  // and each one's i equals its index.
  ASSERT_EQ(plates.ids.size(), 8u);
  const std::array<std::array<int32_t, 3>, 4> made = {{{1, 0, 1}, {1, 1, 1}, {3, 1, 3}, {3, 2, 3}}};
  for (size_t n = 0; n < made.size(); ++n) {
    EXPECT_EQ(plates.ids[4 + n].x, made[n][0]) << n;
    EXPECT_EQ(plates.ids[4 + n].y, made[n][1]) << n;
    EXPECT_EQ(plates.ids[4 + n].z, made[n][2]) << n;
    EXPECT_EQ(plates.ids[4 + n].i, static_cast<int32_t>(4 + n));
  }
}

// ---- tileOver -----------------------------------------------------------------------

struct TileCase {
  const char* name;
  Drawn cell, above;
  bool converted;
};

const TileCase kTileCases[] = {
    {"a plate under an empty cell becomes a tile", {1, 4, 'p'}, {0, -1, '-'}, true},
    {"under a hollow cell it stays a plate", {1, 4, 'p'}, {2, -1, '-'}, false},
    {"under reserved air it stays a plate", {1, 4, 'p'}, {5, -1, '-'}, false},
    {"under a solid cell it stays a plate", {1, 4, 'p'}, {1, 4, 't'}, false},
    {"a tile placeholder stays as it is", {1, 4, 't'}, {0, -1, '-'}, false},
    {"a cell without a placeholder is left", {1, 4, '-'}, {0, -1, '-'}, false},
    {"a hollow plate cell is left", {2, 4, 'p'}, {0, -1, '-'}, false},
};

TEST(TileOver, Cells) {
  // Every case runs on grid 5 and on grid 2, on a bench with SNOT turned on. A converted tile
  // records the grid number as its orient.
  for (int g : {5, 2}) {
    for (const TileCase& k : kTileCases) {
      auto b = bench(4, 4, 4, {}, true, false);
      draw(*b, 1, 2, 3, k.cell, g);
      draw(*b, 1, 3, 3, k.above, g);
      // The cell is copied by value because c refers into the grid that tileOver rewrites.
      const PointT before = b->cell(1, 2, 3, g);
      const int64_t tiles = b->rec(3070).ct;
      tileOver(b->ctx, b->grid(g));
      const PointT& c = b->cell(1, 2, 3, g);
      EXPECT_EQ(c.s, before.s) << k.name;
      EXPECT_EQ(c.c, before.c) << k.name;
      if (!k.converted) {
        EXPECT_EQ(c.p, before.p) << k.name;
        EXPECT_EQ(c.i, before.i) << k.name;
        EXPECT_EQ(b->rec(3070).ct, tiles) << k.name;
        continue;
      }
      // On conversion the old plate record at before.i is marked invalid and left in place, and a
      // new 3070 record is appended.
      EXPECT_FALSE(b->rec(3024).locArr[static_cast<size_t>(before.i)].v) << k.name;
      ASSERT_EQ(c.p, 3070) << k.name;
      ASSERT_EQ(b->rec(3070).ct, tiles + 1) << k.name;
      const PiID& id = b->rec(3070).ids.back();
      EXPECT_EQ(id.i, c.i);
      EXPECT_EQ(id.x, 1);
      EXPECT_EQ(id.y, 2);
      EXPECT_EQ(id.z, 3);
      EXPECT_EQ(id.q, 1);
      EXPECT_EQ(id.orient, g);
      EXPECT_TRUE(b->rec(3070).locArr.back().v);
      EXPECT_EQ(b->rec(3070).locArr.back().orient, 0);
    }
  }
}

TEST(TileOver, AStackTurnsOnlyItsTop) {
  auto b = bench(4, 2, 4, {});
  // This makes six plates with colour 4 in two columns, y 0 to 2. Only the two at y 2 have an
  // empty cell above, which leaves 4 valid plates and 2 tiles.
  b->box(1, 2, 0, 2, 1, 1, 4);
  tileOver(b->ctx, b->grid());
  for (int64_t x = 1; x <= 2; ++x) {
    EXPECT_EQ(b->cell(x, 0, 1).p, 3024);
    EXPECT_EQ(b->cell(x, 1, 1).p, 3024);
    EXPECT_EQ(b->cell(x, 2, 1).p, 3070);
  }
  EXPECT_EQ(placetest::validCount(b->rec(3024)), 4);
  EXPECT_EQ(placetest::validCount(b->rec(3070)), 2);
  // The last layer below the spare layers is not scanned.
  auto c = bench(4, 2, 4, {});
  // With n1 - kTo equal to 5, top is layer 4. It stays a plate even though nothing is above it.
  const int64_t top = c->grid().n1 - kTo - 1;
  c->box(1, 1, top, top, 1, 1, 4);
  tileOver(c->ctx, c->grid());
  EXPECT_EQ(c->cell(1, top, 1).p, 3024);
}

}  // namespace
}  // namespace qn
