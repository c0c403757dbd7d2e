// Brick-mode slope records: whole columns only.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "catalogue/table/table.h"

namespace qn {
namespace {

using Cells = std::vector<Cell>;

// The expected sizes of the single-turn pa, aa and pv lists after brick mode. inverted marks
// slopes whose support cell lies above the part instead of below it.
struct Row {
  int64_t part;
  const char* name;
  size_t pa, aa, pv;
  bool inverted;
};

// 27 rows. Their list sizes must sum to 225, 321 and 90.
const Row kRows[] = {
    {3040, "Slope 1x2", 3, 3, 1, false},
    {4286, "Slope 1x3", 3, 6, 2, false},
    {60477, "Slope 1x4", 3, 9, 3, false},
    {3039, "Slope 2x2 45", 6, 6, 2, false},
    {3038, "Slope 2x3 45", 9, 9, 3, false},
    {3037, "Slope 2x4 45", 12, 12, 4, false},
    {23949, "Slope 2x6 45", 18, 18, 6, false},
    {4445, "Slope 2x8 45", 24, 24, 8, false},
    {3298, "Slope 3x2 33", 6, 12, 4, false},
    {4161, "Slope 3x3 33", 9, 18, 6, false},
    {3297, "Slope 3x4 33", 12, 24, 8, false},
    {30363, "Slope 4x2 18", 6, 18, 6, false},
    {3045, "Slope 2x2 Corner", 3, 9, 3, false},
    {3675, "Slope 3x3 33 Corner", 3, 24, 8, false},
    {3046, "Slope 2x2 Corner Inverted", 9, 3, 1, false},
    {99301, "Slope 3x3 33 Corner Inverted", 15, 12, 4, false},
    {60481, "Slope 2x1x2", 6, 6, 1, false},
    {3678, "Slope 2x2x2 65", 12, 12, 2, false},
    {4460, "Slope 2x1x3", 9, 9, 1, false},
    {3684, "Slope 2x2x3 75", 18, 18, 2, false},
    {3685, "Slope 2x2x3 75 Corner", 9, 27, 3, false},
    {3665, "Slope Inverted 1x2", 3, 3, 1, true},
    {4287, "Slope Inverted 1x3", 3, 6, 2, true},
    {3660, "Slope 2x2 45 Inverted", 6, 6, 2, true},
    {3747, "Slope 2x3 33 Inverted", 6, 12, 4, true},
    {2341, "Slope 3x1 45 Double Inverted", 3, 6, 2, true},
    {2449, "Slope 2x1x3 Inverted", 9, 9, 1, true},
};

// Wedge bricks that brick mode must leave as the geometry table built them.
const int64_t kWedgeSlopes[] = {6565, 6564, 30505, 41768, 41767, 2577};

// A catalogue holding the geometry-table lists of the 27 slopes, the six
// wedge bricks that brick mode also uses, and a plain brick.
Catalogue geometryCatalogue() {
  Catalogue cat;
  auto add = [&](int64_t number) {
    Part p;
    // Every record starts with the same name and type, so the test can tell which records brick
    // mode renames and which it leaves alone.
    p.n = "geometry name";
    p.t = "slope";
    cat.md.emplace(number, p);
  };
  for (const Row& r : kRows) add(r.part);
  for (int64_t p : kWedgeSlopes) add(p);
  add(92946);
  Part brick;
  brick.t = "brick";
  brick.n = "Brick 1 x 1";
  cat.md.emplace(3005, brick);
  // Fills each record's lists from the geometry table by part number.
  applyShapedCellLists(cat);
  return cat;
}

std::set<Cell> asSet(const Cells& c) { return {c.begin(), c.end()}; }

TEST(BrickMode, EveryRecordFollowsTheTable) {
  // Two identical builds: one is rewritten and the other is kept as the geometry reference.
  Catalogue before = geometryCatalogue(), cat = geometryCatalogue();
  brickModeInstantiate(cat);
  size_t pa = 0, aa = 0, pv = 0;
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.part);
    const Part& rec = cat.md.at(r.part);
    const Part& geo = before.md.at(r.part);
    EXPECT_EQ(rec.n, r.name);
    ASSERT_EQ(rec.pa.size(), 1u);
    ASSERT_EQ(rec.aa.size(), 1u);
    ASSERT_EQ(rec.pv.size(), 1u);
    EXPECT_EQ(rec.pa[0].size(), r.pa);
    EXPECT_EQ(rec.aa[0].size(), r.aa);
    EXPECT_EQ(rec.pv[0].size(), r.pv);
    pa += rec.pa[0].size();
    aa += rec.aa[0].size();
    pv += rec.pv[0].size();
    // The av list is cleared to one empty turn, while tubes, studs and type are kept.
    EXPECT_EQ(rec.av, CellList{{}});
    EXPECT_EQ(rec.tubes, geo.tubes);
    EXPECT_EQ(rec.studs, geo.studs);
    EXPECT_EQ(rec.t, geo.t);

    // No cell twice, no cell in two lists.
    std::set<Cell> all;
    for (const Cells* l : {&rec.pa[0], &rec.aa[0], &rec.pv[0]}) all.insert(l->begin(), l->end());
    // If the set is as large as the three lists together, no cell repeats and no cell is in two
    // lists.
    EXPECT_EQ(all.size(), rec.pa[0].size() + rec.aa[0].size() + rec.pv[0].size());
  }
  EXPECT_EQ(pa, 225u);
  EXPECT_EQ(aa, 321u);
  EXPECT_EQ(pv, 90u);
  // Nothing else changes.
  for (int64_t p : kWedgeSlopes) {
    EXPECT_EQ(cat.md.at(p).pa, before.md.at(p).pa) << p;
    EXPECT_EQ(cat.md.at(p).aa, before.md.at(p).aa) << p;
    EXPECT_EQ(cat.md.at(p).n, "geometry name") << p;
  }
  EXPECT_EQ(cat.md.at(92946).pa, before.md.at(92946).pa);
  EXPECT_EQ(cat.md.at(3005).n, "Brick 1 x 1");
}

TEST(BrickMode, WorkedRecords) {
  Catalogue cat = geometryCatalogue();
  brickModeInstantiate(cat);
  const Part& s = cat.md.at(3039);
  Cells pa, aa;
  addBox(pa, -1, 0, 0, 2, 0, 0);
  addBox(aa, -1, 0, 0, 2, 1, 1);
  EXPECT_EQ(asSet(s.pa[0]), asSet(pa));
  EXPECT_EQ(asSet(s.aa[0]), asSet(aa));
  // 3039 gets one support cell at y -1 under each of its two columns that are not full.
  EXPECT_EQ(asSet(s.pv[0]), asSet(Cells{{0, -1, 1}, {-1, -1, 1}}));

  const Part& c = cat.md.at(3046);
  Cells cpa;
  addBox(cpa, -1, 0, 0, 2, 0, 0);
  addBox(cpa, 0, 0, 0, 2, 1, 1);
  EXPECT_EQ(asSet(c.pa[0]), asSet(cpa));
  Cells caa;
  addBox(caa, -1, -1, 0, 2, 1, 1);
  EXPECT_EQ(asSet(c.aa[0]), asSet(caa));
  EXPECT_EQ(c.pv[0], (Cells{{-1, -1, 1}}));
  EXPECT_EQ(c.tubes[0].size(), 4u);

  // The inverted 2x1x3 has a single support cell at y 9, on top of its nine-plate column.
  EXPECT_EQ(cat.md.at(2449).pv[0], (Cells{{0, 9, 1}}));
  EXPECT_EQ(asSet(cat.md.at(2341).pv[0]), asSet(Cells{{0, 3, -1}, {0, 3, 1}}));
  EXPECT_EQ(cat.md.at(3685).pa[0].size(), 9u);
  EXPECT_EQ(cat.md.at(99301).pa[0].size(), 15u);
}

// The brick-mode columns are the geometry's: a column the slope fills over its
// whole height (the plate of its studs) is occupied, every other column of its
// footprint is air and rests on (or hangs from) the layer beyond it.
TEST(BrickMode, ColumnsAgreeWithTheGeometryTable) {
  Catalogue before = geometryCatalogue(), cat = geometryCatalogue();
  brickModeInstantiate(cat);
  for (const Row& r : kRows) {
    SCOPED_TRACE(r.part);
    const Part& geo = before.md.at(r.part);
    // The column height in plates is the y of the first stud of turn 0.
    const int64_t h = geo.studs[0].front()[1];
    // Keyed by (x, z). emplace adds a 0 count only for columns with no occupied cell, so columns
    // found in pa keep their counts.
    std::map<std::pair<int64_t, int64_t>, int64_t> plates;  // column -> occupied plates
    for (const Cell& c : geo.pa[0]) ++plates[{c[0], c[2]}];
    for (const Cell& c : geo.aa[0]) plates.emplace(std::make_pair(c[0], c[2]), 0);
    Cells pa, aa, pv;
    for (auto [col, n] : plates) {
      auto [x, z] = col;
      // Worked case 3039 with h 3: two columns filled to 3 plates give 6 pa cells. The two sloped
      // columns give 6 aa cells and 2 pv cells at y -1, which matches its row 6, 6, 2.
      for (int64_t y = 0; y < h; ++y) (n == h ? pa : aa).push_back({x, y, z});
      if (n != h) pv.push_back({x, r.inverted ? h : -1, z});
    }
    const Part& rec = cat.md.at(r.part);
    EXPECT_EQ(asSet(rec.pa[0]), asSet(pa));
    EXPECT_EQ(asSet(rec.aa[0]), asSet(aa));
    EXPECT_EQ(asSet(rec.pv[0]), asSet(pv));
    // Every air cell of the geometry table stays air.
    for (const Cell& c : geo.aa[0]) EXPECT_TRUE(asSet(rec.aa[0]).contains(c));
  }
}

}  // namespace
}  // namespace qn
