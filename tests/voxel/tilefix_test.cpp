#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "driver/driver.h"
#include "voxel/voxel.h"
#include "voxel_fixtures.h"

namespace qn {
namespace {

struct Grids {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  // Links the cells of grid `only` to their voxels, or of every grid for 0.
  explicit Grids(int only = 0) {
    vox::allocateAll(ctx, 10, 8, 10);
    for (int g = 1; g <= 6; ++g)
      if (only == 0 || g == only) voxelStamp(ctx, ctx.grid(g));
    ctx.cat.md[3024].app = "3024";
    ctx.cat.md[3070].app = "3070b";
  }
  PointvT& voxel(std::array<int64_t, 3> v) { return ctx.pointv.at(v[0], v[1], v[2]); }
  void place(int g, int64_t a, int64_t b, int64_t c, int64_t part) {
    ctx.grid(g).at(a, b, c).s = 1;
    ctx.grid(g).at(a, b, c).c = 4;
    makePlaceholder(ctx.cat, ctx.grid(g), a, b, c, part);
  }
};

// The voxel next to v on the stud side of grid g.
std::array<int64_t, 3> studSide(int g, std::array<int64_t, 3> v) {
  switch (g) {
    case 1: return {v[0], v[1], v[2] + 2};
    case 2: return {v[0] - 2, v[1], v[2]};
    case 3: return {v[0], v[1], v[2] - 2};
    case 4: return {v[0] + 2, v[1], v[2]};
    case 5: return {v[0], v[1] + 2, v[2]};
    default: return {v[0], v[1] - 2, v[2]};
  }
}

// A cell of voxel v in grid g at voxel level `level` (4 = the stud face):
// index 1 grows toward the studs in every grid.
std::array<int64_t, 3> cellAtLevel(const OrientGrid& grid, std::array<int64_t, 3> v, int level) {
  const int g = grid.number;
  IndexRange r[3];
  for (int a = 0; a < 3; ++a) r[a] = axisCells(grid, a, v[static_cast<size_t>(voxelAxisOf(g, a))]);
  return {r[0].lo, r[1].hi - 1 - (4 - level), r[2].lo};
}

enum Dir { kNone, kOwn, kOther };

struct TileCase {
  const char* name;
  int64_t part;      // occupant before
  int level;         // voxel level of the cell
  int aboveState;    // state of the cell toward the studs
  Dir dir;           // direction of the voxel the cell above lies in
  int32_t built;     // its fill count
  int64_t want;      // occupant after
};

// A grid's "other" direction: one that is neither 0 nor the grid's own.
int other(int g) { return g == 5 ? 1 : 5; }

TEST(FixTiles, TileAndPlateRulesInEveryGrid) {
  const TileCase cases[] = {
      {"tile under a solid cell", 3070, 4, 1, kOther, 20, 3024},
      {"tile facing an empty voxel", 3070, 4, 0, kOther, 0, 3024},
      {"tile facing its own direction", 3070, 4, 0, kOwn, 12, 3024},
      {"tile facing a voxel without direction", 3070, 4, 0, kNone, 12, 3024},
      {"tile facing a voxel built elsewhere", 3070, 4, 0, kOther, 1, 3070},
      {"tile under a hollow cell", 3070, 4, 2, kOwn, 0, 3070},
      {"tile under reserved air", 3070, 4, 5, kNone, 0, 3070},
      {"stud-face plate meeting a voxel built elsewhere", 3024, 4, 1, kOther, 3, 3070},
      {"stud-face plate facing its own direction", 3024, 4, 0, kOwn, 20, 3024},
      {"stud-face plate facing an empty voxel", 3024, 4, 0, kOther, 0, 3024},
      {"plate below the stud face", 3024, 3, 0, kOther, 20, 3024},
  };
  for (int g = 1; g <= 6; ++g)
    for (const TileCase& c : cases) {
      Grids t(g);
      OrientGrid& grid = t.ctx.grid(g);
      const std::array<int64_t, 3> v{7, 5, 7};
      const auto [a, b, cz] = cellAtLevel(grid, v, c.level);
      // The voxel the cell above lies in: the stud-side neighbour for a
      // stud-face cell, the cell's own voxel otherwise.
      const std::array<int64_t, 3> above = c.level == 4 ? studSide(g, v) : v;
      PointvT& V = t.voxel(above);
      V.orient = static_cast<uint8_t>(c.dir == kNone ? 0 : (c.dir == kOwn ? g : other(g)));
      V.sPtCt = c.built;
      t.place(g, a, b, cz, c.part);
      grid.at(a, b + 1, cz).s = static_cast<uint8_t>(c.aboveState);
      fixTiles(t.ctx, grid);
      const std::string what = std::string(c.name) + " in grid " + std::to_string(g);
      const PointT& cell = grid.at(a, b, cz);
      EXPECT_EQ(cell.p, c.want) << what;
      EXPECT_EQ(cell.s, 1) << what;
      EXPECT_EQ(cell.c, 4) << what;
      if (c.want == c.part) {
        EXPECT_EQ(cell.i, 0) << what;
        EXPECT_TRUE(t.ctx.cat.md.at(c.part).locArr[0].v) << what;
        continue;
      }
      // The old instance is retired and stays in its record; the new one is
      // the first of the other record.
      const Part& old = t.ctx.cat.md.at(c.part);
      const Part& now = t.ctx.cat.md.at(c.want);
      ASSERT_EQ(old.ct, 1) << what;
      EXPECT_FALSE(old.locArr[0].v) << what;
      ASSERT_EQ(now.ct, 1) << what;
      ASSERT_EQ(now.ids.size(), 1u) << what;
      ASSERT_EQ(now.locArr.size(), 1u) << what;
      EXPECT_TRUE(now.locArr[0].v) << what;
      EXPECT_EQ(cell.i, 0) << what;
      const PiID& id = now.ids[0];
      EXPECT_EQ(id.p, c.want) << what;
      EXPECT_EQ(id.i, 0) << what;
      EXPECT_EQ((std::array<int64_t, 3>{id.x, id.y, id.z}), (std::array<int64_t, 3>{a, b, cz})) << what;
      EXPECT_EQ(id.q, 1) << what;
      EXPECT_EQ(id.orient, g) << what;
      // Counts are not updated by the fix.
      EXPECT_EQ(V.sPtCt, c.built) << what;
    }
}

// Level 4 is the plate next to the stud face: in grids 2, 3 and 6 the plate
// axis runs against the model axis, so the rule is mirrored there.
TEST(FixTiles, StudFacePlateByTheMirroredLevelRule) {
  for (int g : {2, 3, 6}) {
    Grids t(g);
    OrientGrid& grid = t.ctx.grid(g);
    const std::array<int64_t, 3> v{7, 5, 7};
    // Every cell of the voxel's column along the studs is a plate, and every
    // cell above them lies in a voxel built in another direction: only the
    // plate at the stud face may turn.
    const auto [a, top, cz] = cellAtLevel(grid, v, 4);
    for (int64_t b = top - 4; b <= top; ++b) t.place(g, a, b, cz, 3024);
    for (const auto& w : {studSide(g, v), v}) {
      t.voxel(w).orient = 5;
      t.voxel(w).sPtCt = 20;
    }
    fixTiles(t.ctx, grid);
    for (int64_t b = top - 4; b <= top; ++b)
      EXPECT_EQ(grid.at(a, b, cz).p, b == top ? 3070 : 3024) << "grid " << g << " plate " << b;
    // Checked against the plate position along the model axis.
    EXPECT_EQ((grid.n1 - 18 - top) % 5, 0) << g;
  }
}

TEST(FixTiles, BottomLayerAndTopmostLayerAreNotExamined) {
  Grids t(5);
  OrientGrid& grid = t.ctx.grid(5);
  // Index 1 = 0: a tile under a solid cell stays.
  t.place(5, 3, 0, 3, 3070);
  t.place(5, 3, 1, 3, 3024);
  // The last layer before the spare cells is not examined either.
  const int64_t top = grid.n1 - 18;
  t.place(5, 4, top, 4, 3070);
  grid.at(4, top + 1, 4).s = 1;
  // The one below it is.
  t.place(5, 5, top - 1, 5, 3070);
  fixTiles(t.ctx, grid);
  EXPECT_EQ(grid.at(3, 0, 3).p, 3070);
  EXPECT_EQ(grid.at(4, top, 4).p, 3070);
  EXPECT_EQ(grid.at(5, top - 1, 5).p, 3024);
}

// Changes are made in scan order (index 0, then index 1 from the top down,
// then index 2), which fixes the new instance indices; every cell then names
// its own instance.
TEST(FixTiles, NewInstancesInScanOrderAndEveryCellNamesItsOwnEntry) {
  Grids t(5);
  OrientGrid& grid = t.ctx.grid(5);
  const std::array<std::array<int64_t, 3>, 5> tiles{{{4, 2, 6}, {4, 7, 1}, {2, 3, 9}, {4, 7, 0}, {9, 1, 1}}};
  for (const auto& c : tiles) t.place(5, c[0], c[1], c[2], 3070);
  t.place(5, 6, 6, 6, 3024);
  fixTiles(t.ctx, grid);
  const Part& plate = t.ctx.cat.md.at(3024);
  ASSERT_EQ(plate.ct, 6);
  const std::array<std::array<int64_t, 3>, 5> order{{{2, 3, 9}, {4, 7, 0}, {4, 7, 1}, {4, 2, 6}, {9, 1, 1}}};
  for (size_t k = 0; k < order.size(); ++k) {
    const PiID& id = plate.ids[k + 1];
    EXPECT_EQ((std::array<int64_t, 3>{id.x, id.y, id.z}), order[k]) << k;
  }
  for (int64_t a = 0; a < grid.n0; ++a)
    for (int64_t b = 0; b < grid.n1; ++b)
      for (int64_t c = 0; c < grid.n2; ++c) {
        const PointT& cell = grid.at(a, b, c);
        if (cell.p == 0) continue;
        const Part& rec = t.ctx.cat.md.at(cell.p);
        ASSERT_LT(static_cast<size_t>(cell.i), rec.ids.size());
        const PiID& id = rec.ids[static_cast<size_t>(cell.i)];
        EXPECT_EQ(id.i, cell.i);
        EXPECT_EQ((std::array<int64_t, 3>{id.x, id.y, id.z}), (std::array<int64_t, 3>{a, b, c}));
        EXPECT_TRUE(rec.locArr[static_cast<size_t>(cell.i)].v);
      }
  for (const PartInstance& inst : t.ctx.cat.md.at(3070).locArr) EXPECT_FALSE(inst.v);
}

}  // namespace
}  // namespace qn
