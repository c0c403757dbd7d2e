// The rule-built lists and the brick-mode records in the real catalogue, and
// the invariants of every cell list of all 170 parts.
#include <gtest/gtest.h>

#include <set>

#include "catalogue/table/table.h"
#include "catalogue_fixture.h"
#include "connectivity/connectivity.h"

namespace qn {
namespace {

using qntest::asSet;
using qntest::Cells;

// The catalogue as the pipeline has it before the quarter turns.
Catalogue finishedCatalogue(bool brickMode) {
  Catalogue cat = qntest::builtCatalogue();
  if (brickMode) brickModeInstantiate(cat);
  generateBPConnectivityData(cat);
  masterRotate(cat);
  return cat;
}

// No cell twice in a list; occupied, air and required cells disjoint; every
// tube cell occupied; every stud cell directly above an occupied cell; the
// anchor never an air or must-be-empty cell (anchors hold placeholders). A
// SNOT part's `av` names its own cells behind its side studs, one entry per
// side stud, so it is left out of these checks. In brick mode a slope's
// partly filled columns become air while keeping their tubes and studs, so
// there a tube or stud may stand on an air cell. Every turn of every part, in
// and out of brick mode.
TEST(CatalogueInvariants, EveryCellListOfEveryPart) {
  for (bool brickMode : {false, true}) {
    Catalogue cat = finishedCatalogue(brickMode);
    ASSERT_EQ(cat.md.size(), 170u);
    for (const auto& [number, rec] : cat.md) {
      SCOPED_TRACE(testing::Message() << number << (brickMode ? " in brick mode" : ""));
      const bool snot = rec.t == "SNOT";
      const size_t turns = rec.pa.size();
      ASSERT_EQ(turns, 4u);
      for (size_t k = 0; k < turns; ++k) {
        for (const CellList* list : {&rec.pa, &rec.aa, &rec.pv, &rec.av, &rec.tubes, &rec.studs}) {
          if (snot && list == &rec.av) continue;
          const Cells& cells = list->size() == 1 ? (*list)[0] : (*list)[k];
          EXPECT_EQ(asSet(cells).size(), cells.size()) << "a cell twice in a list, turn " << k;
        }
        const Cells& pa = rec.pa[k];
        const Cells& aa = rec.aa.size() == 1 ? rec.aa[0] : rec.aa[k];
        const Cells& pv = rec.pv.size() == 1 ? rec.pv[0] : rec.pv[k];
        const Cells& av = rec.av.size() == 1 ? rec.av[0] : rec.av[k];
        std::set<Cell> all;
        size_t total = 0;
        for (const Cells* l : {&pa, &aa, &pv, &av}) {
          if (snot && l == &av) continue;
          all.insert(l->begin(), l->end());
          total += l->size();
        }
        EXPECT_EQ(all.size(), total) << "occupied, air and required cells overlap, turn " << k;
        EXPECT_FALSE(pa.empty());
        std::set<Cell> occupied = asSet(pa);
        if (brickMode) occupied.insert(aa.begin(), aa.end());
        for (const Cell& t : rec.tubes[k]) EXPECT_TRUE(occupied.contains(t)) << "tube outside the part, turn " << k;
        for (const Cell& s : rec.studs[k])
          EXPECT_TRUE(occupied.contains(Cell{s[0], s[1] - 1, s[2]})) << "stud not on the part, turn " << k;
        const Cell anchor{0, 0, 0};
        EXPECT_FALSE(asSet(aa).contains(anchor)) << "anchor among the air cells";
        if (!snot) {
          EXPECT_FALSE(asSet(av).contains(anchor)) << "anchor among the must-be-empty cells";
        }
      }
    }
  }
}

TEST(ShapedCatalogue, RecordsHoldTheRuleBuiltLists) {
  Catalogue cat = qntest::builtCatalogue();
  size_t ruleBuilt = 0;
  for (const auto& [number, rec] : cat.md) {
    std::optional<ShapedCells> c = shapedCells(number);
    if (!c) continue;
    SCOPED_TRACE(number);
    ++ruleBuilt;
    EXPECT_NE(rec.t, "brick");
    EXPECT_NE(rec.t, "plate");
    EXPECT_EQ(rec.pa, CellList{c->pa});
    EXPECT_EQ(rec.aa, CellList{c->aa});
    EXPECT_EQ(rec.pv, CellList{c->pv});
    EXPECT_EQ(rec.av, CellList{c->av});
    EXPECT_EQ(rec.tubes, CellList{c->tubes});
    EXPECT_EQ(rec.studs, CellList{c->studs});
  }
  EXPECT_EQ(ruleBuilt, 83u);
}

// The seven plates moved onto an occupied anchor carry their origin offset
// along: the offset of the table less the move.
TEST(ShapedCatalogue, MovedPlatesKeepTheirOrigin) {
  struct Moved {
    int64_t part;
    double x, y, z;
  };
  const Moved moved[] = {{11213, -2.5, 1, 0.5}, {60474, -1.5, 1, 0.5}, {47407, -1.5, 1, 1.5}, {65426, 0.5, 1, 1.5},
                         {43719, -0.5, 1, 0.5}, {48183, -0.5, 1, 0.5}, {51739, -0.5, 1, 0.5}};
  Catalogue cat = qntest::builtCatalogue();
  for (const Moved& m : moved) {
    SCOPED_TRACE(m.part);
    const Part& rec = cat.md.at(m.part);
    EXPECT_EQ(rec.x, m.x);
    EXPECT_EQ(rec.y, m.y);
    EXPECT_EQ(rec.z, m.z);
    EXPECT_TRUE(asSet(rec.pa[0]).contains(Cell{0, 0, 0}));
  }
  // An unmoved neighbour keeps the offset of the table.
  EXPECT_EQ(cat.md.at(30565).x, -1.5);
  EXPECT_EQ(cat.md.at(30565).z, 1.5);
}

const int64_t kBrickSlopes[] = {3040, 4286, 60477, 3039, 3038,  3037, 23949, 4445, 3298, 4161, 3297, 30363, 3045, 3675,
                                3046, 99301, 60481, 3678, 4460, 3684, 3685,  3665, 4287, 3660, 3747, 2341, 2449};

TEST(BrickModeCatalogue, TotalsAndUntouchedRecords) {
  Catalogue plain = qntest::builtCatalogue(), brick = qntest::builtCatalogue();
  brickModeInstantiate(brick);
  size_t pa = 0, aa = 0, pv = 0;
  std::set<int64_t> rewritten(std::begin(kBrickSlopes), std::end(kBrickSlopes));
  for (int64_t p : kBrickSlopes) {
    const Part& r = brick.md.at(p);
    pa += r.pa[0].size();
    aa += r.aa[0].size();
    pv += r.pv[0].size();
    EXPECT_EQ(r.tubes, plain.md.at(p).tubes) << p;
    EXPECT_EQ(r.studs, plain.md.at(p).studs) << p;
    EXPECT_TRUE(r.av.size() == 1 && r.av[0].empty()) << p;
    EXPECT_NE(r.n, plain.md.at(p).n) << p;
  }
  EXPECT_EQ(rewritten.size(), 27u);
  EXPECT_EQ(pa, 225u);
  EXPECT_EQ(aa, 321u);
  EXPECT_EQ(pv, 90u);
  EXPECT_EQ(brick.md.at(4445).t, "slope");
  EXPECT_EQ(brick.md.at(4445).x, plain.md.at(4445).x);
  EXPECT_EQ(brick.md.at(3039).n, "Slope 2x2 45");
  // Every other record, the six wedge bricks of brick mode among them, stays.
  for (const auto& [p, r] : plain.md) {
    if (rewritten.contains(p)) continue;
    const Part& b = brick.md.at(p);
    EXPECT_TRUE(b.pa == r.pa && b.aa == r.aa && b.pv == r.pv && b.av == r.av && b.n == r.n) << p;
  }
}

TEST(BrickModeCatalogue, QuarterTurnsComeFromTheBrickModeLists) {
  Catalogue cat = finishedCatalogue(true);
  const Part& r = cat.md.at(3039);
  ASSERT_EQ(r.pa.size(), 4u);
  EXPECT_EQ(r.pa[0].size(), 6u);
  EXPECT_EQ(r.pa[1], rotate90(r.pa[0]));
  EXPECT_EQ(r.pv[2], rotate90(rotate90(r.pv[0])));
  EXPECT_EQ(cat.md.at(3685).pa[0].size(), 9u);
  EXPECT_EQ(cat.md.at(99301).pa[0].size(), 15u);
}

}  // namespace
}  // namespace qn
