/*
 * Checks how part records are made, stored and turned. small() fills a catalogue by hand: mi gives
 * the order in which records are visited, and md holds each record by part number. createMa makes
 * a fresh record from a part-list entry without storing it, and coordMa changes only the offset
 * and type of a stored record. masterRotate rebuilds each record's cell lists as four quarter
 * turns of turn 0, but the brick and plate records stay as they are, and side studs are turned
 * only for the exact type "SNOT". The death tests cover a list with no turn 0 and an mi number
 * that has no record.
 */
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue_fixture.h"
#include "connectivity/connectivity.h"

using namespace qn;
using namespace qntest;

namespace {

// The seven cell lists of a record, in a fixed order.
std::vector<CellList> listsOf(const Part& r) { return {r.pa, r.aa, r.pv, r.av, r.sv, r.tubes, r.studs}; }

// A catalogue holding only the given records, visited in the given order.
Catalogue small(std::vector<std::pair<int64_t, Part>> records) {
  // Numbers are pushed onto mi in the given order, and each record is moved into md under its
  // number.
  Catalogue cat;
  for (auto& [p, r] : records) {
    cat.mi.push_back(p);
    cat.md.emplace(p, std::move(r));
  }
  return cat;
}

// Sets only the type and a single turn of occupied cells. The other lists keep the Part default,
// which holds one empty turn, since masterRotate accepts it where a list with no turn at all makes
// it abort.
Part shaped(const std::string& type, Cells pa) {
  Part r;
  r.t = type;
  r.pa = {std::move(pa)};
  return r;
}

}  // namespace

TEST(PartRecord, CreateMaGivesAFreshRecordWithOneEmptyTurnPerList) {
  Catalogue cat;
  instantiatePartLists(cat);
  // The record's a copies the list entry's enabled flag: 3070b is set to 1 here, while 3024 keeps
  // 0.
  cat.pdp.at("3070b").enabled = 1;
  Part r = createMa(cat, "3070b");
  EXPECT_EQ(r.app, "3070b");
  EXPECT_EQ(r.a, 1);
  EXPECT_EQ(createMa(cat, "3024").a, 0);
  for (const CellList& l : listsOf(r)) EXPECT_TRUE(oneEmptyTurn(l));
  EXPECT_TRUE(r.con.empty() && r.ids.empty() && r.locArr.empty() && r.c.empty());
  EXPECT_EQ(r.ct, 0);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.z, 0);
  EXPECT_EQ(r.t, "");
  EXPECT_EQ(r.n, "");
  EXPECT_EQ(r.sl, 0);
  EXPECT_EQ(r.ss, 0);
  // Creating a record does not store it.
  EXPECT_TRUE(cat.md.empty());
}

TEST(PartRecord, CoordMaSetsOnlySizeOrOffsetAndType) {
  Catalogue cat;
  instantiatePartLists(cat);
  Part r = createMa(cat, "3070b");
  // Gives pa and the other fields values that differ from the defaults, so the test can show that
  // coordMa leaves them alone.
  r.pa = {{{0, 0, 0}}};
  r.ct = 3;
  r.n = "Tile 1 x 1";
  cat.md.emplace(3070, r);
  // The arguments are the x, y, z size or offset and then the type string.
  coordMa(cat, 3070, 0.5, 1, -2.5, "default");
  const Part& got = cat.md.at(3070);
  EXPECT_EQ(got.x, 0.5);
  EXPECT_EQ(got.y, 1.0);
  EXPECT_EQ(got.z, -2.5);
  EXPECT_EQ(got.t, "default");
  EXPECT_EQ(got.pa, r.pa);
  EXPECT_EQ(got.ct, 3);
  EXPECT_EQ(got.n, "Tile 1 x 1");
  EXPECT_EQ(got.app, "3070b");
}

TEST(QuarterTurns, TurnsCellsAboutTheStudAxis) {
  // One turn maps (x, y, z) to (-z, y, x), leaving the stud axis y fixed. Traced: (2,1,-1) becomes
  // (1,1,2), then (-2,1,1), then (-1,1,-2); a fourth turn would bring back the start.
  Catalogue cat = small({{1, shaped("slope", {{2, 1, -1}})}});
  masterRotate(cat);
  const Part& r = cat.md.at(1);
  ASSERT_EQ(r.pa.size(), 4u);
  EXPECT_EQ(r.pa[0], (Cells{{2, 1, -1}}));
  EXPECT_EQ(r.pa[1], (Cells{{1, 1, 2}}));
  EXPECT_EQ(r.pa[2], (Cells{{-2, 1, 1}}));
  EXPECT_EQ(r.pa[3], (Cells{{-1, 1, -2}}));
  // Empty turn 0 lists become four empty turns.
  for (const CellList* l : {&r.aa, &r.pv, &r.av, &r.tubes, &r.studs}) EXPECT_EQ(*l, CellList(4));
  // Only SNOT parts turn their side studs.
  EXPECT_TRUE(oneEmptyTurn(r.sv));
}

TEST(QuarterTurns, SideStudsKeepTheirFacingCode) {
  Part snot = shaped("SNOT", {{0, 0, 0}});
  // Side stud cells carry a fourth entry, the facing code. It is copied unchanged while the first
  // three entries turn: (1,0,0,3) becomes (0,0,1,3).
  snot.sv = {{{1, 0, 0, 3}}};
  snot.av = {{{0, 0, 0}}};
  Part bracket = shaped("SNOT bracket", {{0, 0, 0}});
  bracket.sv = {{{1, 0, 0, 3}}};
  Catalogue cat = small({{1, snot}, {2, bracket}});
  masterRotate(cat);
  const Part& s = cat.md.at(1);
  ASSERT_EQ(s.sv.size(), 4u);
  EXPECT_EQ(s.sv[1], (Cells{{0, 0, 1, 3}}));
  EXPECT_EQ(s.sv[2], (Cells{{-1, 0, 0, 3}}));
  EXPECT_EQ(s.sv[3], (Cells{{0, 0, -1, 3}}));
  EXPECT_EQ(s.av.size(), 4u);
  // The type must equal "SNOT" exactly, so "SNOT bracket" keeps its single turn of side studs.
  EXPECT_EQ(cat.md.at(2).sv, (CellList{{{1, 0, 0, 3}}}));
}

TEST(QuarterTurns, RectangularPartsAreLeftAlone) {
  Part brick;
  brick.t = "brick";
  brick.x = 2;
  brick.y = 3;
  brick.z = 1;
  Part plate = brick;
  plate.t = "plate";
  plate.y = 1;
  Catalogue cat = small({{3004, brick}, {3023, plate}});
  // Fills the brick and plate lists from their x, y, z sizes before the copy, so the comparison
  // covers real lists and not empty ones.
  generateBPConnectivityData(cat);
  const Catalogue before = cat;
  masterRotate(cat);
  for (int64_t p : {3004, 3023}) {
    EXPECT_EQ(listsOf(cat.md.at(p)), listsOf(before.md.at(p)));
    EXPECT_TRUE(oneEmptyTurn(cat.md.at(p).aa));
    EXPECT_TRUE(oneEmptyTurn(cat.md.at(p).sv));
  }
  // Lists 1 and 3 run along the third index; a turn would have negated.
  EXPECT_EQ(cat.md.at(3004).pa[1].back(), (Cell{0, 2, 1}));
}

TEST(QuarterTurns, RebuildsFromTurnZeroSoASecondRunChangesNothing) {
  Part r = shaped("tile", {{0, 0, 0}, {-1, 0, 0}});
  // This second turn is never read, because masterRotate rebuilds turns 1 to 3 from turn 0.
  r.pa.push_back({{9, 9, 9}});  // a stale turn is discarded
  Catalogue cat = small({{1, r}});
  masterRotate(cat);
  const std::vector<CellList> once = listsOf(cat.md.at(1));
  // Trace: (0,0,0) stays put and (-1,0,0) becomes (0,0,-1) under (x, y, z) to (-z, y, x).
  EXPECT_EQ(once[0][1], (Cells{{0, 0, 0}, {0, 0, -1}}));
  masterRotate(cat);
  EXPECT_EQ(listsOf(cat.md.at(1)), once);
}

TEST(QuarterTurns, WholeCatalogue) {
  // Order of the pipeline: first the built catalogue, then the size-built lists, then the quarter
  // turns.
  Catalogue cat = builtCatalogue();
  generateBPConnectivityData(cat);
  masterRotate(cat);
  for (const auto& [p, r] : cat.md) {
    if (r.t == "brick" || r.t == "plate") continue;
    for (const CellList* l : {&r.pa, &r.aa, &r.pv, &r.av, &r.tubes, &r.studs}) {
      ASSERT_EQ(l->size(), 4u) << p;
      // Each turn is rotate90 of the one before, so turn k is k quarter turns of turn 0.
      for (int k = 1; k < 4; ++k) EXPECT_EQ((*l)[k], rotate90((*l)[k - 1])) << p;
    }
    if (r.t == "SNOT") {
      ASSERT_EQ(r.sv.size(), 4u) << p;
      // A SNOT part's av holds one entry per side stud, so the two lists have the same size in
      // every turn.
      for (int k = 0; k < 4; ++k) EXPECT_EQ(r.sv[k].size(), r.av[k].size()) << p;
    } else {
      EXPECT_TRUE(oneEmptyTurn(r.sv)) << p;
    }
  }
  // 3024's size-built lists lie on the vertical line through the anchor, so
  // turning them gives the same cells.
  const Part& p3024 = cat.md.at(3024);
  // All three cells have x = z = 0, and (-z, y, x) leaves them unchanged.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(p3024.pa[k], (Cells{{0, 0, 0}}));
    EXPECT_EQ(p3024.tubes[k], (Cells{{0, 0, 0}}));
    EXPECT_EQ(p3024.studs[k], (Cells{{0, 1, 0}}));
  }
  // After one turn, 26604 has two side studs, with facing codes 0 and 1.
  EXPECT_EQ(cat.md.at(26604).sv[1], (Cells{{-1, 0, 0, 0}, {0, 0, -1, 1}}));
}

TEST(QuarterTurnsDeathTest, MissingTurnZeroOrRecordIsAFault) {
  // An empty pa is still one empty turn. Clearing studs leaves that list with no turn at all, and
  // the abort message names the list.
  Part r = shaped("slope", {});
  r.studs.clear();
  Catalogue broken = small({{1, r}});
  EXPECT_DEATH(masterRotate(broken), "no turn 0 in studs");
  Catalogue orphan;
  // The part number is listed in mi but has no record in md.
  orphan.mi.push_back(5);
  EXPECT_DEATH(masterRotate(orphan), "has no record");
}
