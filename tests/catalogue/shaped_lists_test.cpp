// The rule-built cell lists of wedges, special bricks, slopes, curved slopes
// and wedge and round plates.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "catalogue/table/table.h"

namespace qn {
namespace {

using Cells = std::vector<Cell>;

// Records a failure for a part with no rule-built lists, but returns empty lists, so the later
// checks fail instead of crashing.
ShapedCells cellsOf(int64_t part) {
  std::optional<ShapedCells> c = shapedCells(part);
  EXPECT_TRUE(c.has_value()) << part;
  return c.value_or(ShapedCells{});
}

// Order-free comparison. Duplicates collapse, so comparing the set size with the list size finds
// any cell listed twice.
std::set<Cell> asSet(const Cells& cells) { return {cells.begin(), cells.end()}; }

// addBox ranges are inclusive at both ends, in the order x0, x1, y0, y1, z0, z1. For example,
// box(0,0,0,2,0,2) is 1 × 3 × 3 = 9 cells.
Cells box(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t z0, int64_t z1) {
  Cells out;
  addBox(out, x0, x1, y0, y1, z0, z1);
  return out;
}

// Appends b to a and keeps duplicates and order, so the result is mostly compared as a set.
Cells operator+(Cells a, const Cells& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Subtracts x from the first coordinate and z from the third, as an anchor shift does, leaving y
// alone. For example, moved(corners, 0, 1) turns (0,0,3) into (0,0,2).
Cells moved(Cells cells, int64_t x, int64_t z) {
  for (Cell& c : cells) {
    c[0] -= x;
    c[2] -= z;
  }
  return cells;
}

// Expected sizes of the six rule-built lists of one part.
struct Counts {
  int64_t part;
  size_t pa, aa, pv, av, tubes, studs;
};

// Every count table of the four families.
const Counts kCounts[] = {
    // wedge bricks and special bricks
    {6565, 12, 6, 3, 3, 3, 3}, {6564, 12, 6, 3, 3, 3, 3}, {41768, 15, 9, 3, 3, 4, 4}, {41767, 15, 9, 3, 3, 4, 4},
    {30505, 18, 9, 0, 0, 6, 6}, {43721, 12, 12, 3, 3, 4, 4}, {43720, 12, 12, 3, 3, 4, 4},
    {42862, 15, 12, 3, 3, 6, 3}, {48165, 15, 12, 3, 3, 6, 3}, {43710, 7, 17, 3, 3, 5, 1},
    {43711, 7, 17, 3, 3, 5, 1}, {43708, 12, 27, 0, 0, 10, 1}, {13548, 5, 7, 1, 0, 3, 1},
    {2577, 33, 12, 0, 0, 10, 10}, {54200, 1, 1, 1, 3, 1, 0}, {85984, 2, 2, 2, 6, 2, 0},
    {2357, 9, 0, 0, 0, 3, 3}, {2420, 3, 0, 0, 0, 3, 3}, {2639, 12, 0, 0, 0, 12, 12}, {49311, 36, 0, 0, 0, 4, 4},
    // slopes
    {3040, 4, 2, 0, 0, 2, 1}, {3039, 8, 4, 0, 0, 4, 2}, {3038, 12, 6, 0, 0, 6, 3}, {3037, 16, 8, 0, 0, 8, 4},
    {23949, 24, 12, 0, 0, 12, 6}, {4445, 32, 16, 0, 0, 16, 8}, {60481, 7, 5, 0, 0, 2, 1},
    {3678, 14, 10, 0, 0, 4, 2}, {4460, 10, 8, 0, 0, 2, 1}, {3684, 20, 16, 0, 0, 4, 2}, {4286, 6, 3, 0, 0, 3, 1},
    {3298, 12, 6, 0, 0, 6, 2}, {4161, 18, 9, 0, 0, 9, 3}, {3297, 24, 12, 0, 0, 12, 4}, {60477, 7, 4, 0, 0, 4, 1},
    {30363, 14, 10, 0, 0, 8, 2}, {3665, 4, 2, 0, 0, 1, 2}, {3660, 8, 4, 0, 0, 2, 4}, {2449, 10, 8, 0, 0, 1, 2},
    {4287, 6, 3, 0, 0, 1, 3}, {3747, 12, 6, 0, 0, 2, 6}, {2341, 5, 4, 0, 0, 1, 3}, {3045, 6, 6, 0, 0, 4, 1},
    {3685, 12, 24, 0, 0, 4, 1}, {3675, 11, 16, 0, 0, 9, 1}, {3046, 10, 2, 0, 0, 4, 3}, {99301, 19, 8, 0, 0, 9, 5},
    {92946, 2, 2, 2, 1, 2, 1},
    // curved slopes
    {11477, 2, 1, 0, 1, 2, 0}, {15068, 4, 2, 2, 2, 4, 0}, {29119, 2, 1, 1, 2, 1, 0}, {29120, 2, 1, 1, 2, 1, 0},
    {50950, 4, 4, 1, 1, 3, 0}, {24309, 8, 8, 2, 2, 6, 0}, {61678, 4, 5, 3, 1, 4, 0}, {93606, 8, 10, 6, 2, 8, 0},
    {42918, 20, 22, 6, 2, 16, 0}, {85970, 12, 10, 0, 0, 10, 2}, {32803, 4, 2, 2, 2, 0, 4},
    {24201, 2, 1, 1, 1, 0, 2},
    // wedge and round plates: tubes and studs repeat the occupied cells
    {30504, 36, 7, 0, 0, 36, 36}, {6106, 26, 4, 0, 0, 26, 26}, {30503, 10, 3, 0, 0, 10, 10},
    {2450, 6, 2, 0, 0, 6, 6}, {26601, 3, 1, 0, 0, 3, 3}, {11213, 24, 12, 0, 0, 24, 24},
    {60474, 12, 4, 0, 0, 12, 12}, {30565, 11, 4, 0, 0, 11, 11}, {47397, 20, 10, 0, 0, 20, 20},
    {47398, 20, 10, 0, 0, 20, 20}, {2419, 12, 4, 0, 0, 12, 12}, {43719, 4, 8, 2, 0, 4, 4},
    {48183, 4, 6, 2, 0, 4, 4}, {51739, 4, 4, 2, 0, 4, 4}, {47407, 8, 8, 2, 0, 8, 8},
    {41770, 4, 4, 1, 1, 4, 4}, {41769, 4, 4, 1, 1, 4, 4}, {43723, 3, 3, 1, 1, 3, 3},
    {43722, 3, 3, 1, 1, 3, 3}, {24299, 2, 2, 1, 1, 2, 2}, {24307, 2, 2, 1, 1, 2, 2},
    {65429, 2, 4, 2, 0, 2, 2}, {65426, 2, 4, 2, 0, 2, 2},
};

TEST(ShapedCells, CountTablesOfEveryFamily) {
  for (const Counts& k : kCounts) {
    SCOPED_TRACE(k.part);
    ShapedCells c = cellsOf(k.part);
    EXPECT_EQ(c.pa.size(), k.pa);
    EXPECT_EQ(c.aa.size(), k.aa);
    EXPECT_EQ(c.pv.size(), k.pv);
    EXPECT_EQ(c.av.size(), k.av);
    EXPECT_EQ(c.tubes.size(), k.tubes);
    EXPECT_EQ(c.studs.size(), k.studs);
  }
}

// Each builder returns nullopt for parts outside its family. The counts 20 + 28 + 12 + 23 = 83
// match kCounts, and seen rejects any part claimed twice, so the four families split kCounts with
// no overlap.
TEST(ShapedCells, EachFamilyBuildsExactlyItsParts) {
  struct Family {
    std::optional<ShapedCells> (*build)(int64_t);
    size_t parts;
  };
  const Family families[] = {{wedgeBrickCells, 20}, {slopeCells, 28}, {curvedSlopeCells, 12}, {wedgePlateCells, 23}};
  std::set<int64_t> seen;
  for (const Family& f : families) {
    size_t n = 0;
    for (const Counts& k : kCounts)
      if (f.build(k.part)) {
        ++n;
        EXPECT_TRUE(seen.insert(k.part).second) << k.part << " belongs to two families";
      }
    EXPECT_EQ(n, f.parts);
  }
  EXPECT_EQ(seen.size(), std::size(kCounts));
  // Part numbers that are not rule-built, together with 0 and -1, give no lists at all.
  for (int64_t other : {3001, 3024, 3070, 41682, 87087, 3005, 0, -1})
    EXPECT_FALSE(shapedCells(other).has_value()) << other;
}

// The invariants every rule-built part keeps, with the anchor moves applied.
TEST(ShapedCells, InvariantsOfEveryPart) {
  for (const Counts& k : kCounts) {
    SCOPED_TRACE(k.part);
    ShapedCells c = cellsOf(k.part);
    for (const Cells* list : {&c.pa, &c.aa, &c.pv, &c.av, &c.tubes, &c.studs}) {
      EXPECT_EQ(asSet(*list).size(), list->size()) << "a cell twice in a list";
      for (const Cell& cell : *list) {
        // Rule-built cells have three coordinates; unlike side-stud cells, they carry no facing
        // code.
        ASSERT_EQ(cell.size(), 3u);
        // Every coordinate must lie within 11 of the anchor.
        for (int64_t v : cell) EXPECT_LE(std::llabs(v), 11) << "beyond the spare cells";
      }
    }
    std::set<Cell> all;
    size_t total = 0;
    for (const Cells* list : {&c.pa, &c.aa, &c.pv, &c.av}) {
      all.insert(list->begin(), list->end());
      total += list->size();
    }
    EXPECT_EQ(all.size(), total) << "occupied, air and required cells overlap";
    std::set<Cell> pa = asSet(c.pa);
    for (const Cell& t : c.tubes) EXPECT_TRUE(pa.contains(t)) << "tube outside the part";
    // A stud at height y must sit on an occupied cell at y - 1.
    for (const Cell& s : c.studs) EXPECT_TRUE(pa.contains(Cell{s[0], s[1] - 1, s[2]})) << "stud not on the part";
    const Cell anchor{0, 0, 0};
    EXPECT_FALSE(asSet(c.aa).contains(anchor)) << "the anchor must hold a placeholder";
    EXPECT_FALSE(asSet(c.av).contains(anchor));
  }
}

TEST(ShapedCells, MirrorTwins) {
  // about2 is twice the mirror line: 0 mirrors about dx = 0, and -1 mirrors about dx = -0.5,
  // sending 0 to -1.
  auto mirrored = [](Cells cells, int64_t about2) {  // dx -> about2 - dx
    for (Cell& c : cells) c[0] = about2 - c[0];
    return cells;
  };
  const std::pair<int64_t, int64_t> twins[] = {{6565, 6564},   {41768, 41767}, {43721, 43720}, {42862, 48165},
                                               {43710, 43711}, {41770, 41769}, {43723, 43722}, {24299, 24307}};
  for (auto [left, right] : twins) {
    SCOPED_TRACE(left);
    ShapedCells l = cellsOf(left), r = cellsOf(right);
    // Sets are used because mirroring may change the order in which cells are listed.
    EXPECT_EQ(asSet(mirrored(l.pa, 0)), asSet(r.pa));
    EXPECT_EQ(asSet(mirrored(l.aa, 0)), asSet(r.aa));
    EXPECT_EQ(asSet(mirrored(l.pv, 0)), asSet(r.pv));
    EXPECT_EQ(asSet(mirrored(l.av, 0)), asSet(r.av));
    EXPECT_EQ(asSet(mirrored(l.tubes, 0)), asSet(r.tubes));
    EXPECT_EQ(asSet(mirrored(l.studs, 0)), asSet(r.studs));
  }
  // 65426 is 65429 mirrored about dx = -0.5, then moved onto its first
  // occupied cell.
  ShapedCells l = cellsOf(65429), r = cellsOf(65426);
  // Trace: 65429's cell (0,0,0) mirrored with about2 = -1 gives (-1,0,0). moved with x = -1 then
  // adds 1, giving (0,0,0), the anchor.
  EXPECT_EQ(r.shift, (Cell{-1, 0, 0}));
  EXPECT_EQ(asSet(moved(mirrored(l.pa, -1), -1, 0)), asSet(r.pa));
  EXPECT_EQ(asSet(moved(mirrored(l.aa, -1), -1, 0)), asSet(r.aa));
  EXPECT_EQ(asSet(moved(mirrored(l.pv, -1), -1, 0)), asSet(r.pv));
}

TEST(ShapedCells, WedgeBrickWorkedLists) {
  ShapedCells c = cellsOf(6565);
  // The box sizes match the count table: pa is 9 + 3 = 12, aa is 1 × 3 × 2 = 6, and pv and av are
  // 3 each.
  EXPECT_EQ(asSet(c.pa), asSet(box(0, 0, 0, 2, 0, 2) + box(-1, -1, 0, 2, 0, 0)));
  EXPECT_EQ(asSet(c.aa), asSet(box(-1, -1, 0, 2, 1, 2)));
  EXPECT_EQ(asSet(c.pv), asSet(box(-1, -1, 0, 2, -1, -1)));
  EXPECT_EQ(asSet(c.av), asSet(box(-2, -2, 0, 2, 0, 0)));

  ShapedCells t = cellsOf(43708);  // the far columns of the box are in no list
  std::set<Cell> listed;
  for (const Cells* list : {&t.pa, &t.aa, &t.pv, &t.av}) listed.insert(list->begin(), list->end());
  // In these three columns no height from -1 to 3 appears in any of the four lists.
  for (auto [x, z] : {std::pair{-3, 2}, {-2, 3}, {-3, 3}})
    for (int64_t y = -1; y <= 3; ++y) EXPECT_FALSE(listed.contains(Cell{x, y, z}));
  EXPECT_EQ(cellsOf(13548).pv, (Cells{{-1, -1, 1}}));

  // The column is occupied at height 2 but has no tube at height 0 and no stud at height 3.
  ShapedCells r = cellsOf(2577);  // (-2, 2) has neither tube nor stud
  EXPECT_FALSE(asSet(r.tubes).contains(Cell{-2, 0, 2}));
  EXPECT_FALSE(asSet(r.studs).contains(Cell{-2, 3, 2}));
  EXPECT_TRUE(asSet(r.pa).contains(Cell{-2, 2, 2}));

  ShapedCells cheese = cellsOf(85984);
  // The sizes are 2 × 2 × 1 + 2 × 1 × 1 = 6, matching the av count of 85984.
  EXPECT_EQ(asSet(cheese.av), asSet(box(-1, 0, 0, 1, 1, 1) + box(-1, 0, 2, 2, 0, 0)));
  EXPECT_EQ(asSet(cellsOf(2639).pa), asSet(box(-3, 0, 0, 0, 2, 3) + box(-1, 0, 0, 0, 0, 1)));
  EXPECT_EQ(asSet(cellsOf(2357).pa), asSet(box(0, 0, 0, 2, 0, 0) + box(-1, -1, 0, 2, 0, 0) + box(0, 0, 0, 2, -1, -1)));
  // Four studs at height 9, the same as its stud count.
  EXPECT_EQ(asSet(cellsOf(49311).studs), asSet(box(-3, 0, 9, 9, 0, 0)));
}

// Worked lists of the slopes, with the stored order of tubes and studs: dx
// from 0 downward, then dz rising.
TEST(ShapedCells, SlopeWorkedLists) {
  // Tubes and studs are compared as vectors, so their order is checked too; the other lists are
  // compared as sets.
  struct Worked {
    int64_t part;
    Cells pa, aa, tubes, studs;
  };
  // For 3039, pa is 2 × 3 + 2 = 8 cells, and each stud at height 3 sits on a pa cell at height 2.
  const Worked worked[] = {
      {3039, box(-1, 0, 0, 2, 0, 0) + box(-1, 0, 0, 0, 1, 1), box(-1, 0, 1, 2, 1, 1),
       {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 1}}, {{0, 3, 0}, {-1, 3, 0}}},
      {3297, box(-3, 0, 0, 2, 0, 0) + box(-3, 0, 0, 1, 1, 1) + box(-3, 0, 0, 0, 2, 2),
       box(-3, 0, 2, 2, 1, 2) + box(-3, 0, 1, 1, 2, 2), box(-3, 0, 0, 0, 0, 2), box(-3, 0, 3, 3, 0, 0)},
      {60477, box(0, 0, 0, 2, 0, 0) + box(0, 0, 0, 1, 1, 1) + box(0, 0, 0, 0, 2, 3),
       box(0, 0, 2, 2, 1, 2) + box(0, 0, 1, 1, 2, 3), box(0, 0, 0, 0, 0, 3), {{0, 3, 0}}},
      {3747, box(-1, 0, 0, 2, 0, 0) + box(-1, 0, 1, 2, 1, 1) + box(-1, 0, 2, 2, 2, 2),
       box(-1, 0, 0, 0, 1, 2) + box(-1, 0, 1, 1, 2, 2), {{0, 0, 0}, {-1, 0, 0}}, box(-1, 0, 3, 3, 0, 2)},
      {2341, box(0, 0, 0, 2, 0, 0) + box(0, 0, 2, 2, -1, 1), box(0, 0, 0, 1, -1, -1) + box(0, 0, 0, 1, 1, 1),
       {{0, 0, 0}}, {{0, 3, -1}, {0, 3, 0}, {0, 3, 1}}},
      {3675, box(-2, 0, 0, 0, 0, 2) + box(0, 0, 1, 2, 0, 0), box(-2, -1, 1, 2, 0, 2) + box(0, 0, 1, 2, 1, 2),
       box(-2, 0, 0, 0, 0, 2), {{0, 3, 0}}},
      {99301, box(-2, 0, 0, 2, 0, 0) + box(0, 0, 0, 2, 1, 2) + box(-2, -1, 0, 0, 1, 2), box(-2, -1, 1, 2, 1, 2),
       box(-2, 0, 0, 0, 0, 2), {{0, 3, 0}, {0, 3, 1}, {0, 3, 2}, {-1, 3, 0}, {-2, 3, 0}}},
      {92946, {{0, 0, -1}, {0, 0, 0}}, box(0, 0, 1, 2, 0, 0), {{0, 0, -1}, {0, 0, 0}}, {{0, 1, -1}}},
  };
  for (const Worked& w : worked) {
    SCOPED_TRACE(w.part);
    ShapedCells c = cellsOf(w.part);
    EXPECT_EQ(asSet(c.pa), asSet(w.pa));
    EXPECT_EQ(asSet(c.aa), asSet(w.aa));
    EXPECT_EQ(c.tubes, w.tubes);
    EXPECT_EQ(c.studs, w.studs);
  }
  // 92946 has two must-be-solid cells at dz = -1 below its air cells, and a single must-be-empty
  // cell.
  EXPECT_EQ(asSet(cellsOf(92946).pv), asSet(box(0, 0, 1, 2, -1, -1)));
  EXPECT_EQ(cellsOf(92946).av, (Cells{{0, 0, 1}}));
}

TEST(ShapedCells, SlopeAirExceptionOnlyForTheOneWideEighteenDegreeSlope) {
  // 60477's air at dz = 3 stops at height 1, while the two-wide 30363 has air at heights 1 and 2
  // there.
  EXPECT_FALSE(asSet(cellsOf(60477).aa).contains(Cell{0, 2, 3}));
  EXPECT_TRUE(asSet(cellsOf(60477).aa).contains(Cell{0, 1, 3}));
  std::set<Cell> wide = asSet(cellsOf(30363).aa);
  for (int64_t x : {0, -1})
    for (int64_t y : {1, 2}) EXPECT_TRUE(wide.contains(Cell{x, y, 3}));
}

TEST(ShapedCells, CurvedSlopeRowsAndOrders) {
  ShapedCells c = cellsOf(11477);  // its tubes from the low end up
  // The tube at (0,0,1) comes before the one at (0,1,0), although the occupied cells are compared
  // without order.
  EXPECT_EQ(c.tubes, (Cells{{0, 0, 1}, {0, 1, 0}}));
  EXPECT_EQ(asSet(c.pa), asSet(Cells{{0, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(c.aa, (Cells{{0, 1, 1}}));
  EXPECT_EQ(c.av, (Cells{{0, 2, 0}}));

  ShapedCells right = cellsOf(29119), left = cellsOf(29120);
  // The twins differ only in the sign of dx in pv and in the side cell of av.
  EXPECT_EQ(right.pv, (Cells{{-1, 0, 1}}));
  EXPECT_EQ(asSet(right.av), asSet(Cells{{0, 2, 0}, {1, 0, 1}}));
  EXPECT_EQ(left.pv, (Cells{{1, 0, 1}}));
  EXPECT_EQ(asSet(left.av), asSet(Cells{{0, 2, 0}, {-1, 0, 1}}));
  EXPECT_EQ(right.tubes, (Cells{{0, 1, 0}}));

  ShapedCells big = cellsOf(42918);  // two solid cells under the top step, one under the second
  // The sizes are 4 + 2 = 6 cells, matching the pv count of 42918.
  EXPECT_EQ(asSet(big.pv), asSet(box(-1, 0, 0, 1, 0, 0) + box(-1, 0, 0, 0, 1, 1)));
  EXPECT_EQ(asSet(big.av), asSet(box(-1, 0, 3, 3, 0, 0)));
  EXPECT_EQ(big.tubes.front(), (Cell{0, 2, 0}));
  EXPECT_EQ(big.tubes[1], (Cell{0, 1, 1}));

  ShapedCells tenLong = cellsOf(85970);
  EXPECT_EQ(tenLong.studs, (Cells{{0, 2, 0}, {0, 2, 1}}));
  EXPECT_TRUE(tenLong.pv.empty() && tenLong.av.empty());
  EXPECT_EQ(tenLong.tubes.size(), 10u);
  // Tube dz rises strictly, so the ten tubes run in one direction with no repeats.
  for (size_t k = 1; k < tenLong.tubes.size(); ++k) EXPECT_LT(tenLong.tubes[k - 1][2], tenLong.tubes[k][2]);

  ShapedCells inv = cellsOf(32803);
  EXPECT_EQ(inv.studs, (Cells{{0, 1, 0}, {0, 2, 1}, {-1, 1, 0}, {-1, 2, 1}}));
  EXPECT_EQ(asSet(inv.av), asSet(box(-1, 0, -1, -1, 0, 0)));
  // The inverted curved slope has no tubes; its four studs sit at two heights.
  EXPECT_TRUE(inv.tubes.empty());
  EXPECT_TRUE(asSet(inv.pa).contains(Cell{0, 0, 0}));

  // The upright ones keep the anchor out of their occupied cells. Those whose
  // high end stands on must-be-solid cells have the anchor among them; the
  // others leave it in no list at all.
  for (int64_t p : {15068, 50950, 24309, 61678, 93606, 42918})
    EXPECT_TRUE(asSet(cellsOf(p).pv).contains(Cell{0, 0, 0})) << p;
  // For these parts the anchor must be in none of the four lists.
  for (int64_t p : {11477, 29119, 29120, 85970}) {
    ShapedCells k = cellsOf(p);
    for (const Cells* list : {&k.pa, &k.aa, &k.pv, &k.av}) EXPECT_FALSE(asSet(*list).contains(Cell{0, 0, 0})) << p;
  }
}

TEST(ShapedCells, WedgePlateWorkedListsAndOrders) {
  // The air cells lie on a diagonal where dz - dx is constant: 7 for 6106 and 8 for 30504.
  EXPECT_EQ(asSet(cellsOf(6106).aa), asSet(Cells{{-2, 0, 5}, {-3, 0, 4}, {-4, 0, 3}, {-5, 0, 2}}));
  EXPECT_EQ(asSet(cellsOf(30504).aa),
            asSet(Cells{{-1, 0, 7}, {-2, 0, 6}, {-3, 0, 5}, {-4, 0, 4}, {-5, 0, 3}, {-6, 0, 2}, {-7, 0, 1}}));
  // Row order, last first.
  EXPECT_EQ(cellsOf(41770).pa, (Cells{{0, 0, 3}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}}));
  EXPECT_EQ(cellsOf(41770).pv, (Cells{{-1, 0, -1}}));
  EXPECT_EQ(cellsOf(41770).av, (Cells{{-2, 0, 0}}));
  EXPECT_EQ(cellsOf(41769).av, (Cells{{2, 0, 0}}));
  // Column order, last first.
  EXPECT_EQ(cellsOf(30503).pa, (Cells{{0, 0, 3},
                                      {0, 0, 0},
                                      {-1, 0, 0},
                                      {-2, 0, 0},
                                      {-3, 0, 0},
                                      {0, 0, 1},
                                      {-1, 0, 1},
                                      {-2, 0, 1},
                                      {0, 0, 2},
                                      {-1, 0, 2}}));
  // The last cell is put first, then the rest follow in order.
  EXPECT_EQ(cellsOf(26601).pa, (Cells{{0, 0, 1}, {0, 0, 0}, {-1, 0, 0}}));
  // 47397: row order, last first; 47398 puts (1, 0, 6) first.
  Cells left = cellsOf(47397).pa, right = cellsOf(47398).pa;
  EXPECT_EQ(left.front(), (Cell{-2, 0, 0}));
  EXPECT_EQ(left[1], (Cell{0, 0, 0}));
  EXPECT_EQ(left.back(), (Cell{-1, 0, 6}));
  EXPECT_EQ(right.front(), (Cell{1, 0, 6}));
  Cells rest(right.begin() + 1, right.end());
  // The box sizes 12 + 6 + 1 plus the cell at the front give 20, the pa count of 47398.
  EXPECT_EQ(rest, box(0, 0, 0, 0, 0, 11) + box(1, 1, 0, 0, 0, 5) + box(2, 2, 0, 0, 0, 0));
  // 2419: every short row's first cell past its end is air; two cells are free.
  ShapedCells dbl = cellsOf(2419);
  // Four air cells, two near each end.
  EXPECT_EQ(asSet(dbl.aa), asSet(Cells{{0, 0, 1}, {-1, 0, 2}, {-4, 0, 2}, {-5, 0, 1}}));
  EXPECT_EQ(dbl.pa.front(), (Cell{-5, 0, 0}));
  EXPECT_EQ(cellsOf(30565).pa.front(), (Cell{-3, 0, 0}));
  // Pointed plate, row order.
  EXPECT_EQ(cellsOf(65429).pa, (Cells{{0, 0, 0}, {0, 0, 1}}));
  EXPECT_EQ(asSet(cellsOf(65429).pv), asSet(Cells{{1, 0, 3}, {-1, 0, -1}}));
  // Tubes repeat the occupied cells, studs stand one plate above them.
  for (const Counts& k : kCounts) {
    if (!wedgePlateCells(k.part)) continue;
    ShapedCells c = cellsOf(k.part);
    EXPECT_EQ(c.tubes, c.pa) << k.part;
    ASSERT_EQ(c.studs.size(), c.pa.size());
    for (size_t i = 0; i < c.pa.size(); ++i) EXPECT_EQ(c.studs[i], (Cell{c.pa[i][0], 1, c.pa[i][2]})) << k.part;
  }
}

// Seven plates name their anchor among their air cells; they move onto their
// first occupied cell in row order, their origin offset with them.
TEST(ShapedCells, PlatesMovedOntoAnOccupiedAnchor) {
  struct Move {
    int64_t part;
    Cell shift;
  };
  const Move moves[] = {{11213, {0, 0, 2}},  {60474, {0, 0, 1}},  {47407, {-1, 0, 0}}, {65426, {-1, 0, 0}},
                        {43719, {-1, 0, 2}}, {48183, {-1, 0, 1}}, {51739, {-1, 0, 0}}};
  std::set<int64_t> movedParts;
  for (const Counts& k : kCounts)
    if (cellsOf(k.part).shift != Cell{0, 0, 0}) movedParts.insert(k.part);
  // Exactly these seven parts have a nonzero shift; every other part keeps its anchor where it
  // was.
  EXPECT_EQ(movedParts, (std::set<int64_t>{11213, 60474, 47407, 65426, 43719, 48183, 51739}));
  for (const Move& m : moves) {
    SCOPED_TRACE(m.part);
    ShapedCells c = cellsOf(m.part);
    EXPECT_EQ(c.shift, m.shift);
    EXPECT_TRUE(asSet(c.pa).contains(Cell{0, 0, 0}));
  }
  // The lists themselves are the ones of the unmoved footprint.
  ShapedCells round = cellsOf(60474);
  Cells corners = {{0, 0, 0}, {0, 0, 3}, {-3, 0, 0}, {-3, 0, 3}};
  EXPECT_EQ(asSet(round.aa), asSet(moved(corners, 0, 1)));
  EXPECT_EQ(round.pa.front(), (Cell{-3, 0, 1}));  // row order, last first: (-3, 0, 2) before the move

  // With shift (-1,0,0), each cell gains 1 in dx: (-3,0,3) becomes (-2,0,3).
  ShapedCells cut = cellsOf(47407);
  EXPECT_EQ(cut.pa, moved(Cells{{-3, 0, 3},
                                {-1, 0, 0},
                                {-1, 0, 1},
                                {-2, 0, 2},
                                {-2, 0, 3},
                                {-3, 0, 2},
                                {-4, 0, 0},
                                {-4, 0, 1}},
                          -1, 0));
  EXPECT_EQ(asSet(cut.pv), asSet(moved(Cells{{0, 0, -1}, {-5, 0, -1}}, -1, 0)));

  // With shift (-1,0,2), cells gain 1 in dx and lose 2 in dz.
  ShapedCells cutout = cellsOf(43719);
  EXPECT_EQ(asSet(cutout.pa), asSet(moved(box(-2, -1, 0, 0, 2, 3), -1, 2)));
  EXPECT_EQ(asSet(cutout.aa), asSet(moved(box(0, 0, 0, 0, 0, 3) + box(-3, -3, 0, 0, 0, 3), -1, 2)));
}

// applyShapedCellLists stores each rule-built list as a single turn and subtracts the shift from
// the x, y, z offset. For 60474, z 1.5 - 1 gives 0.5; for 43719, x -1.5 + 1 gives -0.5 and z 2.5 -
// 2 gives 0.5.
TEST(ShapedCells, ApplyGivesRecordsTheirListsAndMovesTheirOffsets) {
  Catalogue cat;
  auto add = [&](int64_t number, double x, double y, double z, const char* type) {
    Part p;
    p.x = x;
    p.y = y;
    p.z = z;
    p.t = type;
    cat.md.emplace(number, p);
  };
  add(3039, -0.5, 3, 0, "slope");
  add(60474, -1.5, 1, 1.5, "w plate");
  add(43719, -1.5, 1, 2.5, "w plate");
  add(3001, 4, 3, 2, "brick");
  applyShapedCellLists(cat);

  const Part& slope = cat.md.at(3039);
  ASSERT_EQ(slope.pa.size(), 1u);
  EXPECT_EQ(slope.pa[0], cellsOf(3039).pa);
  EXPECT_EQ(slope.studs[0], cellsOf(3039).studs);
  ASSERT_EQ(slope.pv.size(), 1u);
  // 3039 has no must-be-solid cells, so pv holds one empty turn.
  EXPECT_TRUE(slope.pv[0].empty());
  EXPECT_EQ(slope.x, -0.5);

  const Part& round = cat.md.at(60474);
  EXPECT_EQ(round.pa[0], cellsOf(60474).pa);
  EXPECT_EQ(round.x, -1.5);
  EXPECT_EQ(round.y, 1);
  EXPECT_EQ(round.z, 0.5);
  EXPECT_EQ(cat.md.at(43719).x, -0.5);
  EXPECT_EQ(cat.md.at(43719).z, 0.5);

  const Part& brick = cat.md.at(3001);
  // 3001 is not rule-built, so its lists keep one empty turn and its offset is untouched.
  EXPECT_EQ(brick.pa, CellList{{}});
  EXPECT_EQ(brick.x, 4);
}

}  // namespace
}  // namespace qn
