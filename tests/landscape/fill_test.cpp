// The terrain body fill: plate runs grown down the upright grid, the two
// fills of a sideways grid with their tile rule, and the plate-to-tile fix
// where a stud face meets a voxel of another direction.
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "landscape/landscape.h"
#include "landscape_fixture.h"

namespace {

using namespace qn;
using lstest::drawsBetween;

// One grid of `plates` scanned plates with the material "grass" of palette
// 2 and 10, which the availability data accept for both placeholders.
struct Body : lstest::GridCells {
  Body(int g, int64_t n0, int64_t plates, int64_t n2) : GridCells(g, n0, plates, n2) {
    ctx.landscapeMaterialColorDict["grass"] = {2, 10};
    acceptColours({2, 10});
  }
  void solid(int64_t x, int64_t y, int64_t z, uint16_t lsm = 1) {
    PointT& c = at(x, y, z);
    c.s = 1;
    c.p = 3005;
    c.lsm = lsm;
  }
};

TEST(LandscapeFill5, GrowsPlateRunsDownToTheFirstStop) {
  Body b(5, 3, 15, 1);
  b.linkAll(5);
  // Column 0: from plate 12 down to 1, plate 0 stays empty.
  b.solid(0, 12, 0);
  // Column 1: a voxel of direction 3 at plate 5 stops the run; one without a
  // direction (plate 8) does not; below a solid cell at plate 3 it restarts.
  b.solid(1, 10, 0);
  b.at(1, 8, 0).v = 0;
  b.at(1, 5, 0).v = 3;
  b.solid(1, 3, 0);
  // Column 2: an unlinked cell stops the run like a foreign voxel.
  b.solid(2, 4, 0);
  b.at(2, 2, 0).v = -1;
  const Rng before = b.ctx.rng;
  lsFill5(b.ctx);

  std::vector<std::pair<int64_t, int64_t>> filled;  // (x, y) in instance order
  for (int64_t x = 0; x < 3; ++x)
    for (int64_t y = 0; y < 15; ++y) {
      const PointT& c = b.at(x, y, 0);
      if (c.p != 3024) continue;
      EXPECT_EQ(c.s, 1);
      EXPECT_EQ(c.lsm, 1);
      const PiID& id = b.id(c);
      EXPECT_EQ(std::vector<int64_t>({id.x, id.y, id.z, id.q, id.orient}), std::vector<int64_t>({x, y, 0, 1, 5}));
      filled.resize(std::max<size_t>(filled.size(), static_cast<size_t>(c.i) + 1));
      filled[static_cast<size_t>(c.i)] = {x, y};
    }
  // Column by column, each run downward.
  const std::vector<std::pair<int64_t, int64_t>> want = {
      {0, 11}, {0, 10}, {0, 9}, {0, 8}, {0, 7}, {0, 6}, {0, 5}, {0, 4}, {0, 3}, {0, 2}, {0, 1},
      {1, 9},  {1, 8},  {1, 7}, {1, 6}, {1, 2}, {1, 1}, {2, 3}};
  EXPECT_EQ(filled, want);
  EXPECT_EQ(b.at(0, 0, 0).s, 0);
  EXPECT_EQ(b.at(1, 5, 0).s, 0);
  EXPECT_EQ(b.at(1, 4, 0).s, 0);
  EXPECT_EQ(b.at(2, 2, 0).s, 0);
  // One palette draw per new cell, in instance order.
  EXPECT_EQ(drawsBetween(before, b.ctx.rng), static_cast<int64_t>(want.size()));
  Rng replay = before;
  for (const auto& [x, y] : want) {
    const int64_t colour = randBetween(replay, 0, 1) == 0 ? 2 : 10;
    EXPECT_EQ(b.at(x, y, 0).c, colour) << x << " " << y;
  }
  const Part& rec = b.ctx.cat.md.at(3024);
  EXPECT_EQ(rec.ct, static_cast<int64_t>(want.size()));
  EXPECT_EQ(rec.locArr.size(), want.size());
  for (const PartInstance& in : rec.locArr) EXPECT_TRUE(in.v);
}

TEST(LandscapeFill5, MaterialCopiedCellByCellAndRepeatable) {
  auto once = [](std::vector<int16_t>& colours) {
    Body b(5, 1, 8, 2);
    b.linkAll(0);
    b.ctx.lsMaterialNames = {"0", "grass", "sand"};
    b.ctx.landscapeMaterialColorDict["sand"] = {};  // no palette: the neutral colour, no draw
    b.solid(0, 6, 0, 1);
    b.solid(0, 6, 1, 2);
    b.solid(0, 3, 1, 1);  // a cell of another material further down
    lsFill5(b.ctx);
    for (int64_t y = 1; y < 6; ++y) EXPECT_EQ(b.at(0, y, 0).lsm, 1) << y;
    for (int64_t y : {5, 4}) {
      EXPECT_EQ(b.at(0, y, 1).lsm, 2) << y;
      EXPECT_EQ(b.at(0, y, 1).c, kNeutralColorPlaceholder);
    }
    for (int64_t y : {2, 1}) EXPECT_EQ(b.at(0, y, 1).lsm, 1) << y;
    for (int64_t y = 0; y < 8; ++y)
      for (int64_t z = 0; z < 2; ++z) colours.push_back(b.at(0, y, z).c);
  };
  std::vector<int16_t> a, c;
  once(a);
  once(c);
  EXPECT_EQ(a, c);
}

// Grid 1 (forward): index 1 toward the studs, index 2 up the model.
TEST(LandscapeFillN, PlatesAwayFromTheStudsThenPlatesOrTilesDownward) {
  Body b(1, 1, 10, 5);
  b.linkAll(1);
  b.solid(0, 6, 3);
  // The solid cell's own voxel has no direction: the first fill still only
  // makes plates below it.
  b.at(0, 6, 3).v = 0;
  // Toward the studs of (0, 6, z) the voxel has no direction, toward those
  // of (0, 4, z) direction 3: the second fill tiles both, though the new
  // cells' own voxels have direction 1. The cells (0, 5, z) themselves lie
  // in that voxel of direction 3 and stay empty; only (0, 5, 3), which the
  // first fill needs, has direction 1.
  for (int64_t z = 0; z < 5; ++z) {
    b.at(0, 7, z).v = 0;
    b.at(0, 5, z).v = 3;
  }
  b.at(0, 5, 3).v = 1;
  const Rng before = b.ctx.rng;
  lsFillN(b.ctx, b.grid);

  // First fill: (0, 5..1, 3), all plates, instances 0..4 downward.
  for (int64_t y = 1; y <= 5; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(b.at(0, y, 3).p, 3024);
    EXPECT_EQ(b.at(0, y, 3).i, 5 - y);
    EXPECT_EQ(b.id(b.at(0, y, 3)).orient, 1);
  }
  EXPECT_EQ(b.at(0, 0, 3).s, 0);
  // Second fill: layer z = 2, then z = 1, each by index 1 ascending from 1
  // (the cell at index 1 = 0 has nothing above it); layer 0 stays empty.
  struct Want {
    int64_t y, z, part, i;
  };
  const std::vector<Want> want = {
      {1, 2, 3024, 5}, {2, 2, 3024, 6},  {3, 2, 3024, 7},  {4, 2, 3070, 0}, {6, 2, 3070, 1},
      {1, 1, 3024, 8}, {2, 1, 3024, 9}, {3, 1, 3024, 10}, {4, 1, 3070, 2}, {6, 1, 3070, 3},
  };
  for (const Want& w : want) {
    SCOPED_TRACE(std::to_string(w.y) + " " + std::to_string(w.z));
    const PointT& c = b.at(0, w.y, w.z);
    EXPECT_EQ(c.s, 1);
    EXPECT_EQ(c.p, w.part);
    EXPECT_EQ(c.i, w.i);
    EXPECT_EQ(c.lsm, 1);
    EXPECT_EQ(b.id(c).orient, 1);
  }
  for (int64_t y = 0; y < 10; ++y) EXPECT_EQ(b.at(0, y, 0).s, 0) << y;
  for (int64_t z : {1, 2}) {
    EXPECT_EQ(b.at(0, 0, z).s, 0);
    EXPECT_EQ(b.at(0, 5, z).s, 0);
    EXPECT_EQ(b.at(0, 7, z).s, 0);
  }
  EXPECT_EQ(drawsBetween(before, b.ctx.rng), 5 + 10);
}

TEST(LandscapeFillN, OtherDirectionsStopBothFills) {
  Body b(2, 1, 6, 4);
  b.linkAll(5);  // upright voxels: nothing grows in grid 2
  b.solid(0, 4, 2);
  lsFillN(b.ctx, b.grid);
  EXPECT_EQ(b.ctx.cat.md.at(3024).ct + b.ctx.cat.md.at(3070).ct, 0);
}

TEST(LandscapeFixTiles, PlatesUnderAForeignVoxelBecomeTiles) {
  // 13 scanned plates: level 4 counted from below at plates 4 and 9, from the
  // top (12 - y) at plates 12, 7 and 2.
  struct Case {
    const char* what;
    int g;
    int64_t y;
    int64_t part;
    int front;  // direction of the voxel toward the studs; -1 unlinked
    bool converts;
  };
  const std::vector<Case> cases = {
      {"level 4 from below, foreign voxel", 5, 4, 3024, 3, true},
      {"level 4 from below, plate 9", 5, 9, 3024, 1, true},
      {"level 4 from the top, plate 7", 5, 7, 3024, 2, true},
      {"level 4 from the top, plate 2, in a sideways grid", 2, 2, 3024, 5, true},
      {"level 4 from the top, plate 12 (the front is a spare cell)", 5, 12, 3024, 6, true},
      {"the grid's own direction", 5, 4, 3024, 5, false},
      {"a voxel without a direction", 5, 4, 3024, 0, false},
      {"an unlinked front", 5, 4, 3024, -1, false},
      {"not on a stud-face plate", 5, 3, 3024, 3, false},
      {"a tile stays a tile", 5, 4, 3070, 3, false},
      {"a part placed already", 5, 4, 3005, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Body b(c.g, 2, 13, 1);
    b.linkAll(c.g);
    PointT& cell = b.at(1, c.y, 0);
    if (c.part == 3024 || c.part == 3070) {
      b.ctx.cat.md.at(c.part).ct = 1;  // an earlier instance takes index 0
      b.ctx.cat.md.at(c.part).ids.push_back(PiID{});
      b.ctx.cat.md.at(c.part).locArr.push_back(PartInstance{});
      makePlaceholder(b.ctx.cat, b.grid, 1, c.y, 0, c.part);
    } else {
      cell.p = static_cast<int32_t>(c.part);
    }
    cell.s = 1;
    cell.c = 10;
    cell.lsm = 1;
    b.at(1, c.y + 1, 0).v = c.front;
    const PointT was = cell;
    const Rng before = b.ctx.rng;
    lsFixTiles(b.ctx, b.grid);
    EXPECT_EQ(drawsBetween(before, b.ctx.rng), 0);
    EXPECT_EQ(cell.s, 1);
    EXPECT_EQ(cell.c, 10);
    EXPECT_EQ(cell.lsm, 1);
    if (!c.converts) {
      EXPECT_EQ(cell.p, was.p);
      EXPECT_EQ(cell.i, was.i);
      EXPECT_EQ(b.ctx.cat.md.at(3070).ct, c.part == 3070 ? 2 : 0);
      continue;
    }
    EXPECT_EQ(cell.p, 3070);
    EXPECT_EQ(cell.i, 0);
    EXPECT_FALSE(b.ctx.cat.md.at(3024).locArr.at(1).v);
    EXPECT_TRUE(b.ctx.cat.md.at(3024).locArr.at(0).v);  // only the cell's own instance
    const PiID& id = b.id(cell);
    EXPECT_EQ(std::vector<int64_t>({id.p, id.x, id.y, id.z, id.q, id.orient}),
              std::vector<int64_t>({3070, 1, c.y, 0, 1, c.g}));
    EXPECT_TRUE(b.ctx.cat.md.at(3070).locArr.at(0).v);
  }
}

}  // namespace
