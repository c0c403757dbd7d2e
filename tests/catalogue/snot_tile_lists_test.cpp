/*
 * Checks the built catalogue's SNOT and tile records against hand-written cell lists. The first
 * test walks nine SNOT cases, which must sit in cat.mi from index 159 onward. For each case it
 * compares the type, sizes, single-turn cell lists and side-stud cells. The other tests cover each
 * rectangular tile's box, cell order and name, then the corner tile, the 3070 placeholder and the
 * bounds every tile must keep.
 */
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue_fixture.h"

using namespace qn;
using namespace qntest;

namespace {

// One expected SNOT record: pa is compared as a set, so its order does not matter, while sv, av,
// tubes and studs are compared as ordered lists; sv cells carry a fourth entry after the position.
struct SnotCase {
  int64_t part;
  int64_t ss, sl;
  std::set<Cell> pa;
  Cells sv, av, tubes, studs;
  double x, y, z;
};

// Takes a by value, so the caller's set is untouched, and a cell in both sets appears once; the
// second case's two boxes give 4 and 2 cells, matching its volume of 6.
std::set<Cell> unite(std::set<Cell> a, const std::set<Cell>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

std::vector<SnotCase> snotCases() {
  return {
      {67329, 3, 0, boxSet(-1, 0, 0, 4, 0, 0),
       {{1, 0, 0, 3}, {0, 0, 1, 0}, {-1, 0, 1, 0}, {-2, 0, 0, 1}},
       {{0, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
       {{0, 0, 0}, {-1, 0, 0}},
       {{0, 5, 0}, {-1, 5, 0}},
       -0.5, 5, 0},
      {99206, 1, 0, unite(boxSet(-1, 0, 0, 0, 0, 1), boxSet(-1, 0, 1, 1, 1, 1)),
       {{0, 0, 2, 0}, {-1, 0, 2, 0}},
       {{0, 0, 1}, {-1, 0, 1}},
       {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 1}},
       {{0, 1, 0}, {0, 2, 1}, {-1, 1, 0}, {-1, 2, 1}},
       -0.5, 2, 1},
      {26604, 2, 2, boxSet(0, 0, 0, 2, 0, 0),
       {{0, 0, 1, 0}, {-1, 0, 0, 1}},
       {{0, 0, 0}, {0, 0, 0}},
       {{0, 0, 0}},
       {{0, 3, 0}},
       0, 3, 0},
      {30414, 2, 2, boxSet(-3, 0, 0, 2, 0, 0),
       {{0, 0, 1, 0}, {-1, 0, 1, 0}, {-2, 0, 1, 0}, {-3, 0, 1, 0}},
       {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}},
       {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}},
       {{0, 3, 0}, {-1, 3, 0}, {-2, 3, 0}, {-3, 3, 0}},
       -1.5, 3, 0},
      {11211, 2, 2, boxSet(-1, 0, 0, 2, 0, 0),
       {{0, 0, 1, 0}, {-1, 0, 1, 0}},
       {{0, 0, 0}, {-1, 0, 0}},
       {{0, 0, 0}, {-1, 0, 0}},
       {{0, 3, 0}, {-1, 3, 0}},
       -0.5, 3, 0},
      {87087, 2, 2, boxSet(0, 0, 0, 2, 0, 0), {{0, 0, 1, 0}}, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 3, 0}}, 0, 3, 0},
      {22885, 3, 0, boxSet(-1, 0, 0, 4, 0, 0),
       {{0, 0, 1, 0}, {-1, 0, 1, 0}},
       {{0, 0, 0}, {-1, 0, 0}},
       {{0, 0, 0}, {-1, 0, 0}},
       {{0, 5, 0}, {-1, 5, 0}},
       -0.5, 5, 0},
      {32952, 3, 0, boxSet(0, 0, 0, 4, 0, 0), {{0, 0, 1, 0}}, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 5, 0}}, 0, 5, 0},
      {41682, 0, 0, boxSet(-1, 0, 0, 0, 0, 1), {}, {}, {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 1}}, {},
       -0.5, 1, 0.5},
  };
}

}  // namespace

TEST(SnotLists, EveryRecordAsListedAndInTheSnotPassOrder) {
  Catalogue cat = builtCatalogue();
  const std::vector<SnotCase> cases = snotCases();
  // Expected pa sizes, index-aligned with snotCases(); they fit the boxSet ranges read as x, y and
  // z pairs, so boxSet(-1, 0, 0, 4, 0, 0) gives 2 x 5 x 1 = 10. The size check also catches
  // duplicate cells that the set comparison would hide.
  const size_t volumes[] = {10, 6, 3, 12, 6, 3, 10, 5, 4};
  for (size_t k = 0; k < cases.size(); ++k) {
    const SnotCase& c = cases[k];
    SCOPED_TRACE(c.part);
    // Case k must be at cat.mi index 159 + k, so reordering snotCases() breaks this check.
    EXPECT_EQ(cat.mi[159 + k], c.part);
    const Part& r = cat.md.at(c.part);
    EXPECT_EQ(r.t, c.part == 41682 ? "SNOT bracket" : "SNOT");
    EXPECT_EQ(r.ss, c.ss);
    EXPECT_EQ(r.sl, c.sl);
    EXPECT_EQ(r.x, c.x);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.z, c.z);
    ASSERT_EQ(r.pa.size(), 1u);
    EXPECT_EQ(r.pa[0].size(), volumes[k]);
    EXPECT_EQ(asSet(r.pa[0]), c.pa);
    EXPECT_EQ(r.sv, CellList{c.sv});
    EXPECT_EQ(r.av, CellList{c.av});
    EXPECT_EQ(r.tubes, CellList{c.tubes});
    EXPECT_EQ(r.studs, CellList{c.studs});
    EXPECT_TRUE(oneEmptyTurn(r.aa));
    EXPECT_TRUE(oneEmptyTurn(r.pv));
    for (const Cell& s : r.sv[0]) {
      EXPECT_EQ(s[1], 0) << "side studs sit at the bottom layer";
      EXPECT_NE(s[3], 2) << "no part carries a stud on its -dz side";
    }
  }
  // The bracket's base in the order other stages rely on.
  EXPECT_EQ(cat.md.at(41682).pa[0], (Cells{{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 1}}));
}

TEST(TileLists, RectangularTilesColumnByColumn) {
  Catalogue cat = builtCatalogue();
  struct Tile {
    int64_t part;
    int64_t length, width;
  };
  const Tile tiles[] = {{10202, 6, 6}, {69729, 6, 2}, {87079, 4, 2}, {26603, 3, 2}, {3068, 2, 2},
                        {4162, 8, 1},  {6636, 6, 1},  {2431, 4, 1},  {63864, 3, 1}, {3069, 2, 1}};
  for (const Tile& t : tiles) {
    SCOPED_TRACE(t.part);
    const Part& r = cat.md.at(t.part);
    EXPECT_EQ(r.t, "tile");
    ASSERT_EQ(r.pa.size(), 1u);
    EXPECT_EQ(r.pa[0].size(), static_cast<size_t>(t.length * t.width));
    EXPECT_EQ(asSet(r.pa[0]), boxSet(-(t.length - 1), 0, 0, 0, 0, t.width - 1));
    // pa starts at the origin and, for 87079, runs x = 0, -1, -2, -3 at z = 0 before moving to z =
    // 1, so tiles grow toward negative x.
    EXPECT_EQ(r.pa[0].front(), (Cell{0, 0, 0}));
    EXPECT_EQ(r.tubes, r.pa);
    for (const CellList* l : {&r.aa, &r.pv, &r.av, &r.sv, &r.studs}) EXPECT_TRUE(oneEmptyTurn(*l));
    // The display name says "Tile W x L".
    EXPECT_EQ(r.n, "Tile " + std::to_string(t.width) + " x " + std::to_string(t.length));
  }
  EXPECT_EQ(cat.md.at(87079).pa[0], (Cells{{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0},
                                          {0, 0, 1}, {-1, 0, 1}, {-2, 0, 1}, {-3, 0, 1}}));
  EXPECT_EQ(cat.md.at(3069).app, "3069b");
  EXPECT_EQ(cat.md.at(3068).app, "3068b");
}

TEST(TileLists, CornerTileAndTilePlaceholder) {
  Catalogue cat = builtCatalogue();
  const Part& corner = cat.md.at(14719);
  // Three cells: the origin, one step toward -x and one toward -z, so this tile reaches z = -1,
  // the lower bound checked below.
  EXPECT_EQ(corner.pa, (CellList{{{0, 0, 0}, {-1, 0, 0}, {0, 0, -1}}}));
  EXPECT_EQ(corner.tubes, corner.pa);
  EXPECT_TRUE(oneEmptyTurn(corner.studs));

  const Part& t = cat.md.at(3070);
  EXPECT_EQ(t.t, "default");
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 1);
  EXPECT_EQ(t.z, 0);
  EXPECT_EQ(t.pa, (CellList{{{0, 0, 0}}}));
  EXPECT_EQ(t.tubes, (CellList{{{0, 0, 0}}}));
  for (const CellList* l : {&t.aa, &t.pv, &t.av, &t.sv, &t.studs}) EXPECT_TRUE(oneEmptyTurn(*l));

  // Every tile stays in its own layer within reach of the spare cells.
  for (const auto& [p, r] : cat.md) {
    // The bounds follow the 8-long tile reaching x = -7, the 6-wide tiles reaching z = 5 and the
    // corner tile's cell at z = -1.
    if (r.t != "tile") continue;
    for (const Cell& c : r.pa[0]) {
      EXPECT_GE(c[0], -7);
      EXPECT_LE(c[0], 0);
      EXPECT_EQ(c[1], 0);
      EXPECT_GE(c[2], -1);
      EXPECT_LE(c[2], 5);
    }
  }
}
