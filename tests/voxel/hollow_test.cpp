#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "voxel/voxel.h"

namespace qn {
namespace {

struct Upright {
  std::ostringstream out, err;
  RunContext ctx{out, err};
  Upright(int64_t x, int64_t y, int64_t z, bool landscape = false) {
    ctx.settings.landscape = landscape;
    ctx.domx = x;
    ctx.domy = y;
    ctx.domz = z;
    allocateGrids(ctx);
    ctx.cat.md[3024].app = "3024";
    ctx.cat.md[3070].app = "3070b";
  }
  OrientGrid& grid() { return ctx.grid(5); }
  void hollowSettings(int64_t wall, int64_t floor, int64_t support = 0) {
    ctx.settings.voidX = ctx.settings.voidZ = wall;
    ctx.settings.voidY = floor;
    ctx.settings.doSupportGrid = support != 0;
    ctx.settings.supportGrid = support;
  }
  // A solid block of placeholders, x and z from lo to lo + n - 1, plates from
  // ylo to ylo + h - 1, coloured by position.
  void block(int64_t lo, int64_t n, int64_t ylo, int64_t h, int64_t part = 3024) {
    for (int64_t x = lo; x < lo + n; ++x)
      for (int64_t y = ylo; y < ylo + h; ++y)
        for (int64_t z = lo; z < lo + n; ++z) solid(x, y, z, part);
  }
  void solid(int64_t x, int64_t y, int64_t z, int64_t part = 3024) {
    PointT& c = grid().at(x, y, z);
    c.s = 1;
    c.c = static_cast<int16_t>((x + y + z) % 7);
    if (part) makePlaceholder(ctx.cat, grid(), x, y, z, part);
  }
  std::vector<std::array<int64_t, 3>> hollowCells() {
    std::vector<std::array<int64_t, 3>> r;
    OrientGrid& g = grid();
    for (int64_t x = 0; x < g.n0; ++x)
      for (int64_t y = 0; y < g.n1; ++y)
        for (int64_t z = 0; z < g.n2; ++z)
          if (g.at(x, y, z).s == 2) r.push_back({x, y, z});
    return r;
  }
};

using Cells = std::vector<std::array<int64_t, 3>>;

// Wall and floor 3: the box around a cell is 7 x 7 studs by 7 plates.
TEST(VoidInterior, WorkedBlocksWithWallAndFloorThree) {
  struct Case {
    int64_t n;
    Cells want;
  };
  const Case cases[] = {
      {6, {}},
      {7, {{8, 8, 8}}},
      {8, {{8, 8, 8}, {8, 8, 9}, {8, 9, 8}, {8, 9, 9}, {9, 8, 8}, {9, 8, 9}, {9, 9, 8}, {9, 9, 9}}},
  };
  for (const Case& c : cases) {
    Upright u(20, 10, 20);
    u.hollowSettings(3, 3);
    u.block(5, c.n, 5, c.n);
    voidInterior(u.ctx);
    EXPECT_EQ(u.hollowCells(), c.want) << c.n;
    const Part& plate = u.ctx.cat.md.at(3024);
    EXPECT_EQ(plate.ct, c.n * c.n * c.n) << "hollowing makes no placeholder";
    int64_t valid = 0;
    for (const PartInstance& p : plate.locArr) valid += p.v ? 1 : 0;
    EXPECT_EQ(valid, c.n * c.n * c.n - static_cast<int64_t>(c.want.size())) << c.n;
  }
}

// Wall and floor as separate reaches: a block 2 wall + 1 wide and 2 floor + 1
// high loses exactly its middle column of cells along the free axis.
TEST(VoidInterior, WallAlongXAndZFloorAlongTheHeight) {
  Upright u(20, 12, 20);
  u.hollowSettings(1, 2);
  for (int64_t x = 4; x < 7; ++x)
    for (int64_t y = 3; y < 8; ++y)
      for (int64_t z = 4; z < 7; ++z) u.solid(x, y, z);
  voidInterior(u.ctx);
  EXPECT_EQ(u.hollowCells(), (Cells{{5, 5, 5}}));
}

TEST(VoidInterior, WallAndFloorZeroHollowEverySolidCellOfTheScannedRange) {
  Upright u(6, 4, 6);
  u.hollowSettings(0, 0);
  OrientGrid& g = u.grid();
  u.solid(0, 0, 0);
  u.solid(5, 9, 5, 3070);
  u.solid(2, 3, 4, 0);  // no placeholder: retires nothing
  u.solid(g.n0 - 17, 1, 1);  // a spare cell is not scanned
  g.at(3, 3, 3).s = 5;
  voidInterior(u.ctx);
  EXPECT_EQ(u.hollowCells(), (Cells{{0, 0, 0}, {2, 3, 4}, {5, 9, 5}}));
  for (const auto& c : u.hollowCells()) {
    const PointT& cell = g.at(c[0], c[1], c[2]);
    EXPECT_EQ(cell.p, 0);
    EXPECT_EQ(cell.c, (c[0] + c[1] + c[2]) % 7) << "the colour stays";
  }
  EXPECT_EQ(g.at(g.n0 - 17, 1, 1).s, 1);
  EXPECT_EQ(g.at(3, 3, 3).s, 5);
  // Each retired placeholder in its own record.
  const Part& plate = u.ctx.cat.md.at(3024);
  const Part& tile = u.ctx.cat.md.at(3070);
  ASSERT_EQ(plate.locArr.size(), 2u);
  EXPECT_FALSE(plate.locArr[0].v);
  EXPECT_TRUE(plate.locArr[1].v);
  ASSERT_EQ(tile.locArr.size(), 1u);
  EXPECT_FALSE(tile.locArr[0].v);
  EXPECT_EQ(tile.ids.size(), 1u);
}

TEST(VoidInterior, BoxesReachingOutOfTheGridFail) {
  Upright u(6, 4, 6);
  u.hollowSettings(1, 1);
  OrientGrid& g = u.grid();
  for (int64_t x = 0; x < g.n0; ++x)
    for (int64_t y = 0; y < g.n1; ++y)
      for (int64_t z = 0; z < g.n2; ++z) u.solid(x, y, z, 0);
  voidInterior(u.ctx);
  const int64_t e0 = g.n0 - kTo, e1 = g.n1 - kTo, e2 = g.n2 - kTo;
  for (int64_t x = 0; x < g.n0; ++x)
    for (int64_t y = 0; y < g.n1; ++y)
      for (int64_t z = 0; z < g.n2; ++z) {
        // Spare cells count as solid box cells, so only the low border stays.
        const bool hollow = x >= 1 && x < e0 && y >= 1 && y < e1 && z >= 1 && z < e2;
        ASSERT_EQ(g.at(x, y, z).s, hollow ? 2 : 1) << x << "," << y << "," << z;
      }
}

TEST(VoidInterior, SupportWallsKeepTwoCellsPerInterval) {
  for (int64_t interval : {8, 5, 2, 1}) {
    Upright u(24, 4, 24);
    u.hollowSettings(0, 0, interval);
    OrientGrid& g = u.grid();
    u.block(0, 24, 2, 1, 0);
    voidInterior(u.ctx);
    for (int64_t x = 0; x < 24; ++x)
      for (int64_t z = 0; z < 24; ++z) {
        const bool stays = x % interval < 2 || z % interval < 2;
        ASSERT_EQ(g.at(x, 2, z).s, stays ? 1 : 2) << interval << ": " << x << "," << z;
      }
  }
}

TEST(VoidInterior, UnusableSettingsHollowNothing) {
  struct Case {
    int64_t wall, floor, support;
  };
  for (const Case& c : {Case{-1, 3, 0}, Case{3, -1, 0}, Case{0, 0, -3}}) {
    Upright u(8, 4, 8);
    u.hollowSettings(c.wall, c.floor, c.support);
    if (c.support < 0) u.ctx.settings.doSupportGrid = true;
    u.block(0, 8, 0, 10, 3024);
    voidInterior(u.ctx);
    EXPECT_TRUE(u.hollowCells().empty()) << c.wall << " " << c.floor << " " << c.support;
  }
}

// The box test as the stage defines it, cell by cell.
bool freeBox(const OrientGrid& g, int64_t mx, int64_t my, int64_t mz, int64_t x, int64_t y, int64_t z,
             int64_t fl) {
  for (int64_t a = mx - x; a <= mx + x; ++a)
    for (int64_t c = mz - z; c <= mz + z; ++c)
      for (int64_t b = my - fl; b <= my + y; ++b)
        if (!checkValidIndex(g, a, b, c) || g.at(a, b, c).s != 1) return false;
  return true;
}

// Mostly solid random grids with scattered holes: the result equals the
// stage's definition for every cell, with boxes of many shapes.
TEST(VoidInterior, MatchesTheCellByCellBoxTest) {
  struct Case {
    int64_t wall, floor, support;
    uint64_t holes;  // one hole per this many cells
  };
  const Case cases[] = {{0, 0, 0, 5}, {1, 0, 0, 40}, {0, 2, 0, 40}, {1, 1, 3, 60}, {2, 1, 0, 200},
                        {1, 3, 0, 150}, {3, 3, 8, 600}, {4, 0, 0, 900}};
  Rng rng;
  for (const Case& c : cases) {
    Upright u(13, 7, 11);
    u.hollowSettings(c.wall, c.floor, c.support);
    OrientGrid& g = u.grid();
    for (int64_t x = 0; x < g.n0; ++x)
      for (int64_t y = 0; y < g.n1; ++y)
        for (int64_t z = 0; z < g.n2; ++z)
          if (rng.below(c.holes) != 0) u.solid(x, y, z, rng.below(2) ? 3024 : 3070);
    const OrientGrid before = g;
    voidInterior(u.ctx);
    int64_t hollowed = 0;
    for (int64_t x = 0; x < g.n0; ++x)
      for (int64_t y = 0; y < g.n1; ++y)
        for (int64_t z = 0; z < g.n2; ++z) {
          const bool scanned = x < g.n0 - kTo && y < g.n1 - kTo && z < g.n2 - kTo;
          const bool supported = c.support > 0 && (x % c.support < 2 || z % c.support < 2);
          const bool want = scanned && !supported && freeBox(before, x, y, z, c.wall, c.floor, c.wall, c.floor);
          ASSERT_EQ(g.at(x, y, z).s, want ? 2 : before.at(x, y, z).s) << x << "," << y << "," << z;
          hollowed += want ? 1 : 0;
        }
    EXPECT_GT(hollowed, 0) << c.wall << " " << c.floor;
  }
}

// ---- landscape ----------------------------------------------------------------

// A terrain slab: every column of the scanned range solid from plate 0 to
// plate 10, the terrain top at plate 10 in every column.
struct Slab : Upright {
  Slab() : Upright(24, 12, 24, true) {
    // Sizes the loader forces off in landscape mode do not matter.
    hollowSettings(7, 7);
    block(0, 24, 0, 11);
    for (int64_t x = 0; x < 24; ++x)
      for (int64_t z = 0; z < 24; ++z) ctx.lsElevations[{x, z}] = 10;
  }
};

TEST(VoidInterior, LandscapeUnderstructure) {
  Slab t;
  OrientGrid& g = t.grid();
  const int64_t before = t.ctx.cat.md.at(3024).ct;
  voidInterior(t.ctx);
  auto at = [&](int64_t x, int64_t y, int64_t z) -> const PointT& { return g.at(x, y, z); };
  const int16_t original = static_cast<int16_t>((5 + 10 + 5) % 7);
  // The hollow reaches the bottom; the top 3 plates under the surface stay.
  EXPECT_EQ(at(5, 0, 5).s, 2);
  EXPECT_EQ(at(5, 7, 5).s, 2);
  EXPECT_EQ(at(5, 0, 5).p, 0);
  EXPECT_EQ(at(5, 8, 5).s, 1);
  // The crust below the terrain top takes the interior colour; the top
  // plate itself (not below the elevation) keeps its colour.
  EXPECT_EQ(at(5, 8, 5).c, -12);
  EXPECT_EQ(at(5, 9, 5).c, -12);
  EXPECT_EQ(at(5, 10, 5).c, original);
  // Support columns: 2 x 2 studs at x and z 0 and 1 modulo 8, rebuilt as
  // plates of the support colour.
  for (const auto& c : Cells{{8, 0, 8}, {9, 3, 9}, {16, 7, 17}, {17, 5, 8}}) {
    const PointT& cell = at(c[0], c[1], c[2]);
    EXPECT_EQ(cell.s, 1) << c[0] << "," << c[1] << "," << c[2];
    EXPECT_EQ(cell.p, 3024);
    EXPECT_EQ(cell.c, -13);
  }
  EXPECT_EQ(at(10, 3, 8).s, 2);
  EXPECT_EQ(at(8, 3, 10).s, 2);
  // New instances in scan order, columns first.
  const Part& plate = t.ctx.cat.md.at(3024);
  const PiID& first = plate.ids[static_cast<size_t>(before)];
  EXPECT_EQ((std::array<int64_t, 3>{first.x, first.y, first.z}), (std::array<int64_t, 3>{8, 0, 8}));
  const PiID& second = plate.ids[static_cast<size_t>(before + 1)];
  EXPECT_EQ((std::array<int64_t, 3>{second.x, second.y, second.z}), (std::array<int64_t, 3>{8, 0, 9}));
  EXPECT_EQ(first.orient, 5);
  EXPECT_EQ(first.q, 1);
  // The border: columns within two of a column without terrain turn black
  // below the terrain top.
  EXPECT_EQ(at(1, 5, 5).c, 0);
  EXPECT_EQ(at(0, 9, 0).c, 0);
  EXPECT_EQ(at(22, 0, 12).c, 0);
  EXPECT_EQ(at(1, 10, 5).c, (1 + 10 + 5) % 7);
  EXPECT_EQ(at(2, 8, 5).c, -12);
  // A hollow side cell of a border column under a solid cell is closed with
  // a black plate; lower hollow cells stay open.
  EXPECT_EQ(at(2, 7, 5).s, 1);
  EXPECT_EQ(at(2, 7, 5).p, 3024);
  EXPECT_EQ(at(2, 7, 5).c, 0);
  EXPECT_EQ(at(2, 6, 5).s, 2);
  EXPECT_EQ(at(5, 7, 21).s, 1);
  EXPECT_EQ(at(5, 7, 21).c, 0);
  // Hollow cells that no border column touches stay open.
  EXPECT_EQ(at(3, 7, 5).s, 2);
}

TEST(VoidInterior, LandscapeColumnWithoutTerrainTurnsBlack) {
  Upright u(10, 6, 10, true);
  OrientGrid& g = u.grid();
  for (int64_t y = 0; y < 6; ++y) u.solid(3, y, 3);
  u.solid(4, 3, 3);
  g.at(4, 2, 3).s = 2;  // hollow under a solid cell, beside the column
  voidInterior(u.ctx);
  // No column has an elevation, so every cell of every scanned column is
  // coloured black, empty ones included.
  for (int64_t y = 0; y < g.n1 - kTo; ++y) {
    EXPECT_EQ(g.at(3, y, 3).c, 0) << y;
    EXPECT_EQ(g.at(7, y, 8).c, 0) << y;
  }
  EXPECT_EQ(g.at(3, g.n1 - kTo, 3).c, -1);
  EXPECT_EQ(g.at(4, 2, 3).s, 1);
  EXPECT_EQ(g.at(4, 2, 3).p, 3024);
  EXPECT_EQ(g.at(4, 2, 3).c, 0);
  EXPECT_EQ(g.at(3, 4, 3).s, 1);
}

}  // namespace
}  // namespace qn
