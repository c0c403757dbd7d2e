/*
 * Checks that generateBPConnectivityData rebuilds pa, tubes and studs as four turns of a box for
 * bricks, plates and 3024, and leaves other parts and fields unchanged. Turns 1 and 3 swap the
 * first and third coordinates; sizes are truncated, and a zero size gives four empty lists.
 */
#include <gtest/gtest.h>

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_fixture.h"
#include "connectivity/connectivity.h"

using namespace qn;
using namespace qntest;

namespace {

// Swaps the first and third coordinates of each cell and keeps the order; this builds the expected
// lists for turns 1 and 3.
Cells swapped(const Cells& cells) {
  Cells out;
  for (const Cell& c : cells) out.push_back({c[2], c[1], c[0]});
  return out;
}

}  // namespace

TEST(BoxCellLists, Brick2x4InBothAlignments) {
  Catalogue cat = builtCatalogue();
  generateBPConnectivityData(cat);
  const Part& r = cat.md.at(3001);
  ASSERT_EQ(r.pa.size(), 4u);
  ASSERT_EQ(r.tubes.size(), 4u);
  ASSERT_EQ(r.studs.size(), 4u);
  Cells pa, tubes, studs;
  // With dz innermost, the expected order is x, then y, then z; tubes sit on layer 0 and studs on
  // layer 3, just above a three-high brick.
  for (int64_t dx = 0; dx < 4; ++dx)
    for (int64_t dy = 0; dy < 3; ++dy)
      for (int64_t dz = 0; dz < 2; ++dz) pa.push_back({dx, dy, dz});
  for (int64_t dx = 0; dx < 4; ++dx)
    for (int64_t dz = 0; dz < 2; ++dz) {
      tubes.push_back({dx, 0, dz});
      studs.push_back({dx, 3, dz});
    }
  EXPECT_EQ(r.pa, (CellList{pa, swapped(pa), pa, swapped(pa)}));
  EXPECT_EQ(r.tubes, (CellList{tubes, swapped(tubes), tubes, swapped(tubes)}));
  EXPECT_EQ(r.studs, (CellList{studs, swapped(studs), studs, swapped(studs)}));
  // Lists 1 and 3: 2 along the first index, 4 along the third.
  EXPECT_EQ(r.pa[1].back(), (Cell{1, 2, 3}));
  for (const CellList* l : {&r.aa, &r.pv, &r.av, &r.sv}) EXPECT_TRUE(oneEmptyTurn(*l));
}

TEST(BoxCellLists, EveryBrickAndPlateAndThePlatePlaceholder) {
  Catalogue cat = builtCatalogue();
  const Catalogue before = cat;
  generateBPConnectivityData(cat);
  int changed = 0;
  for (const auto& [p, r] : cat.md) {
    const Part& old = before.md.at(p);
    if (r.t == "brick" || r.t == "plate" || p == 3024) {
      ++changed;
      // The product x * z is truncated; pa fills that footprint over y layers, and studs sit at
      // height y.
      const size_t footprint = static_cast<size_t>(r.x * r.z);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(r.pa[k].size(), footprint * static_cast<size_t>(r.y)) << p;
        EXPECT_EQ(r.tubes[k].size(), footprint) << p;
        EXPECT_EQ(r.studs[k].size(), footprint) << p;
        for (const Cell& c : r.studs[k]) EXPECT_EQ(c[1], static_cast<int64_t>(r.y)) << p;
      }
    } else {
      EXPECT_EQ(r.pa, old.pa) << p;
      EXPECT_EQ(r.tubes, old.tubes) << p;
      EXPECT_EQ(r.studs, old.studs) << p;
    }
    EXPECT_EQ(r.aa, old.aa) << p;
    EXPECT_EQ(r.av, old.av) << p;
    EXPECT_EQ(r.sv, old.sv) << p;
    EXPECT_EQ(r.n, old.n) << p;
    EXPECT_EQ(r.x, old.x) << p;
  }
  EXPECT_EQ(changed, 66);
  const Part& p3024 = cat.md.at(3024);
  EXPECT_EQ(p3024.pa, CellList(4, Cells{{0, 0, 0}}));
  EXPECT_EQ(p3024.tubes, CellList(4, Cells{{0, 0, 0}}));
  EXPECT_EQ(p3024.studs, CellList(4, Cells{{0, 1, 0}}));
}

TEST(BoxCellLists, SizesAreTruncatedAndAZeroSizeGivesEmptyLists) {
  Catalogue cat;
  Part frac;
  frac.t = "plate";
  frac.x = 2.9;
  frac.y = 1.5;
  frac.z = 1;
  Part flat = frac;
  flat.y = 0;
  Part narrow = frac;
  narrow.z = 0.5;
  Part tile;
  tile.t = "tile";
  tile.x = 3;
  tile.y = 1;
  tile.z = 1;
  cat.md.emplace(1, frac);
  cat.md.emplace(2, flat);
  cat.md.emplace(3, narrow);
  cat.md.emplace(4, tile);
  generateBPConnectivityData(cat);
  // Truncation turns 2.9 into two cells along x and 1.5 into one layer, so the studs sit at height
  // 1.
  EXPECT_EQ(cat.md.at(1).pa[0], (Cells{{0, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(cat.md.at(1).studs[2], (Cells{{0, 1, 0}, {1, 1, 0}}));
  // flat has y = 0 and narrow truncates z = 0.5 to 0, so each ends with four empty lists.
  for (int64_t p : {2, 3}) {
    EXPECT_EQ(cat.md.at(p).pa, CellList(4)) << p;
    EXPECT_EQ(cat.md.at(p).tubes, CellList(4)) << p;
    EXPECT_EQ(cat.md.at(p).studs, CellList(4)) << p;
  }
  // A tile is neither brick nor plate, so its lists stay as a fresh Part leaves them.
  EXPECT_TRUE(oneEmptyTurn(cat.md.at(4).pa));
}
