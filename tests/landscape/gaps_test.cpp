// Material gap filling: the offset table, the one fallback draw of a grid
// without materials, and the in-place order that decides which neighbour a
// gap copies.
#include <gtest/gtest.h>

#include <set>

#include "landscape/landscape.h"
#include "landscape_fixture.h"

namespace {

using namespace qn;
using lstest::drawsBetween;
using lstest::makeRun;

TEST(LandscapeGaps, OffsetTable) {
  using O = std::array<int64_t, 3>;
  const std::vector<O>& t = lsGapOffsets();
  // The table holds 1331 = 11 x 11 x 11 offsets, none repeated, so with the corner entries checked
  // below it covers every offset with each coordinate from -5 to 5.
  ASSERT_EQ(t.size(), 1331u);
  std::set<O> distinct(t.begin(), t.end());
  EXPECT_EQ(distinct.size(), 1331u);
  std::set<int64_t> distances;
  int64_t last = -1;
  for (const O& o : t) {
    // d is the squared distance, which must never fall along the table, so nearer neighbours are
    // always tried first.
    const int64_t d = o[0] * o[0] + o[1] * o[1] + o[2] * o[2];
    EXPECT_GE(d, last);
    last = d;
    distances.insert(d);
  }
  EXPECT_EQ(distances.size(), 45u);
  const std::vector<O> first = {{0, 0, 0},   {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1},  {0, 1, 0},  {1, 0, 0},
                                {-1, -1, 0}, {-1, 0, -1}, {-1, 0, 1}, {-1, 1, 0}, {0, -1, -1}, {0, -1, 1}, {0, 1, -1},
                                {0, 1, 1},   {1, -1, 0},  {1, 0, -1}, {1, 0, 1},  {1, 1, 0}};
  // Within one distance the entries run in ascending lexicographic order: the centre, then the six
  // unit steps at distance 1, then the twelve edge diagonals at distance 2.
  EXPECT_EQ(std::vector<O>(t.begin(), t.begin() + 19), first);
  // Indices 19 to 26 hold the eight corners at squared distance 3, so the six offsets at distance
  // 4 start at index 27.
  EXPECT_EQ(t[19], (O{-1, -1, -1}));
  EXPECT_EQ(t[26], (O{1, 1, 1}));
  const std::vector<O> four = {{-2, 0, 0}, {0, -2, 0}, {0, 0, -2}, {0, 0, 2}, {0, 2, 0}, {2, 0, 0}};
  EXPECT_EQ(std::vector<O>(t.begin() + 27, t.begin() + 33), four);
  EXPECT_EQ(t[1323], (O{-5, -5, -5}));
  EXPECT_EQ(t[1330], (O{5, 5, 5}));
}

// The upright grid with n0 x plates x n2 scanned cells; materials "A" (1),
// "B" (2) and the empty name (3).
struct Gaps {
  // Members are initialised in declaration order, so run must stay declared before ctx and grid,
  // which refer into it.
  std::unique_ptr<lstest::TestRun> run = makeRun();
  RunContext& ctx = run->ctx;
  OrientGrid& grid = ctx.grid(5);
  int64_t top;
  Gaps(int64_t n0, int64_t plates, int64_t n2) : top(plates) {
    grid.number = 5;
    grid.allocate(n0 + kTo, plates + kTo, n2 + kTo);
    // A cell's lsm indexes these names: 0 is a gap, 1 is A, 2 is B and 3 is the empty name. Only A
    // and B are listed in lsMaterials.
    ctx.lsMaterialNames = {"0", "A", "B", ""};
    ctx.lsMaterials = {"A", "B"};
    // A fixed seed makes the draw repeatable, so replaying from the saved state gives the same
    // value.
    ctx.rng.seed(100);
  }
  uint16_t& m(int64_t x, int64_t y, int64_t z) { return grid.at(x, y, z).lsm; }
  void fillAll(uint16_t v) {
    // This covers every allocated cell, including the kTo margins, not just the scanned ones.
    for (PointT& c : grid.data) c.lsm = v;
  }
};

TEST(LandscapeGaps, NoMaterialAnywhere) {
  {
    SCOPED_TRACE("one draw, which every visited cell then copies");
    Gaps g(3, 4, 3);
    const Rng before = g.ctx.rng;
    lsFixMaterialGaps(g.ctx, g.grid);
    // With every cell a gap, no neighbour has a material, so a single fallback draw picks one for
    // the whole grid.
    EXPECT_EQ(drawsBetween(before, g.ctx.rng), 1);
    Rng replay = before;
    // The draw picks an index among the two listed materials, and adding 1 turns it into an lsm
    // value, 1 or 2.
    const uint16_t drawn = static_cast<uint16_t>(1 + randBetween(replay, 0, 1));
    for (int64_t x = 0; x < 3; ++x)
      for (int64_t z = 0; z < 3; ++z) {
        for (int64_t y = 1; y <= 4; ++y) EXPECT_EQ(g.m(x, y, z), drawn);
        EXPECT_EQ(g.m(x, 0, z), 0);  // the bottom layer is never visited
        EXPECT_EQ(g.m(x, 5, z), 0);  // nor the layers above the top one
      }
  }
  {
    SCOPED_TRACE("an empty table: nothing changes, no draw");
    Gaps g(3, 4, 3);
    g.ctx.lsMaterials.clear();
    const Rng before = g.ctx.rng;
    lsFixMaterialGaps(g.ctx, g.grid);
    EXPECT_EQ(drawsBetween(before, g.ctx.rng), 0);
    for (const PointT& c : g.grid.data) EXPECT_EQ(c.lsm, 0);
  }
  {
    // The single material at (5, 1, 5) lies at the table's last offset from the first visited
    // cell. It is still in reach, so there is no draw, and all visited cells end up with material
    // 1.
    SCOPED_TRACE("the only material at offset (5, -5, 5) of the first visited cell");
    Gaps g(6, 6, 6);
    g.m(5, 1, 5) = 1;
    const Rng before = g.ctx.rng;
    lsFixMaterialGaps(g.ctx, g.grid);
    EXPECT_EQ(drawsBetween(before, g.ctx.rng), 0);
    for (int64_t x = 0; x < 6; ++x)
      for (int64_t y = 1; y <= 6; ++y)
        for (int64_t z = 0; z < 6; ++z) EXPECT_EQ(g.m(x, y, z), 1);
  }
}

TEST(LandscapeGaps, InPlaceNeighbourOrder) {
  struct Set {
    int64_t x, y, z;
    uint16_t m;
  };
  struct Case {
    const char* what;
    std::vector<Set> cells;  // on a grid of B, after the gaps are cut
    int64_t x, y, z;         // the cell to look at
    uint16_t want;
  };
  // In each case the grid starts as B (2) everywhere; entries of 0 cut the gaps, and other entries
  // plant the neighbours whose order is tested.
  const std::vector<Case> cases = {
      {"index 0 = 4: the cell at index 0 = 3 wins over below and above",
       {{4, 2, 1, 0}, {3, 2, 1, 1}}, 4, 2, 1, 1},
      {"index 0 = 4: a material the cell at 3 received in this pass",
       {{4, 2, 1, 0}, {3, 2, 1, 0}, {2, 2, 1, 1}}, 4, 2, 1, 1},
      {"index 0 = 0: the cell below wins over index 2 - 1",
       {{0, 2, 2, 0}, {0, 1, 2, 1}}, 0, 2, 2, 1},
      {"index 0 = 0, nothing below: index 2 - 1",
       {{0, 2, 2, 0}, {0, 1, 2, 0}, {0, 2, 1, 1}}, 0, 2, 2, 1},
      {"index 0 = 0, index 2 = 0, nothing below: index 2 + 1 before the cell above",
       {{0, 2, 0, 0}, {0, 1, 0, 0}, {0, 2, 1, 1}}, 0, 2, 0, 1},
      {"index 0 = 0, index 2 = 0, nothing below nor at index 2 + 1: the cell above",
       {{0, 2, 0, 0}, {0, 1, 0, 0}, {0, 2, 1, 0}, {0, 3, 0, 1}, {0, 2, 2, 2}}, 0, 2, 0, 1},
      {"the empty name is a material, never changed", {{2, 2, 2, 3}}, 2, 2, 2, 3},
      {"a bottom-layer gap stays", {{1, 0, 1, 0}}, 1, 0, 1, 0},
      {"a bottom-layer material reaches the gap above at index 0 = 0",
       {{0, 1, 3, 0}, {0, 0, 3, 1}}, 0, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gaps g(5, 4, 5);
    g.fillAll(2);
    for (const Set& s : c.cells) g.m(s.x, s.y, s.z) = s.m;
    const Rng before = g.ctx.rng;
    lsFixMaterialGaps(g.ctx, g.grid);
    // Materials exist in every case, so filling gaps never falls back to a draw.
    EXPECT_EQ(drawsBetween(before, g.ctx.rng), 0);
    EXPECT_EQ(g.m(c.x, c.y, c.z), c.want);
  }
}

}  // namespace
