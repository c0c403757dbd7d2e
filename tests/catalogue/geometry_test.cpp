/*
 * Checks the catalogue as instantiatePartLists and then instantiatePartData leave it, before any
 * run adds quarter turns or placements. The placement order mi, the records md and the part list
 * pdp must match one to one, linked through each record's file name app and partNumber. Two tables
 * must agree: the family ranges of mi and the part list's categories, and the brick and plate
 * sizes and the numbers in their display names. The tests also check the starting state of each
 * record's counters and cell lists, the copy of the enabled flag into a, and the abort when a part
 * number has no record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <tuple>

#include "catalogue/catalogue.h"
#include "catalogue_fixture.h"

using namespace qn;
using namespace qntest;

namespace {

const Part& rec(const Catalogue& cat, int64_t p) { return cat.md.at(p); }

// The 31 brick and 34 plate records, the 65 checked below.
bool rectangular(const Part& r) { return r.t == "brick" || r.t == "plate"; }

}  // namespace

TEST(GeometryTable, PlacementOrderAndRecordsMatchThePartListOneToOne) {
  Catalogue cat = builtCatalogue();
  ASSERT_EQ(cat.mi.size(), 170u);
  ASSERT_EQ(cat.md.size(), 170u);
  std::set<int64_t> inOrder(cat.mi.begin(), cat.mi.end());
  // A duplicate in mi would shrink the set below 170.
  EXPECT_EQ(inOrder.size(), 170u) << "a part number appears twice in the placement order";
  std::set<int64_t> keys;
  for (const auto& [p, r] : cat.md) keys.insert(p);
  EXPECT_EQ(keys, inOrder);

  std::set<std::string> apps;
  for (const auto& [p, r] : cat.md) {
    // partNumber maps a file name to its part number, for example "3684c" to 3684.
    EXPECT_EQ(partNumber(r.app), p);
    EXPECT_EQ(cat.pdp.count(r.app), 1u) << r.app;
    apps.insert(r.app);
  }
  EXPECT_EQ(apps, std::set<std::string>(cat.pdpi.begin(), cat.pdpi.end()));
  EXPECT_EQ(rec(cat, 3684).app, "3684c");
  EXPECT_EQ(rec(cat, 3070).app, "3070b");
  EXPECT_EQ(rec(cat, 6565).n, "Wedge Brick 3 x 2 Left");
  for (const auto& [p, r] : cat.md) EXPECT_EQ(r.n, cat.pdp.at(r.app).displayName);
}

TEST(GeometryTable, TypeCounts) {
  Catalogue cat = builtCatalogue();
  std::map<std::string, int> count;
  for (const auto& [p, r] : cat.md) ++count[r.t];
  const std::map<std::string, int> want = {
      {"brick", 31}, {"plate", 34},   {"slope", 31}, {"i slope", 5},       {"w slope", 6},
      {"c slope", 14}, {"w plate", 23}, {"c plate", 2}, {"c brick", 1},      {"s brick", 1},
      {"tile", 11},  {"SNOT", 8},     {"SNOT bracket", 1}, {"default", 2}};
  EXPECT_EQ(count, want);
}

// The family ranges of the placement order against the part list's
// categories, and each category's member types: two tables that must agree.
TEST(GeometryTable, FamiliesOfThePlacementOrderAgreeWithTheCategories) {
  Catalogue cat = builtCatalogue();
  auto category = [&](size_t i) { return cat.pdp.at(rec(cat, cat.mi[i]).app).category; };
  struct Range {
    size_t first, last;
    const char* category;
  };
  // Contiguous ranges cover indices 0 to 169. The slope category appears twice, at 14 to 41 and
  // again at 77 to 78.
  const Range ranges[] = {{0, 13, "wedge slopes"},   {14, 41, "slopes and inverted slopes"},
                          {42, 64, "wedge plates"},  {65, 76, "curved slopes"},
                          {77, 78, "slopes and inverted slopes"},
                          {79, 111, "bricks"},       {112, 147, "plates"},
                          {148, 158, "tiles"},       {159, 167, "snot"},
                          {168, 169, "default"}};
  for (const Range& r : ranges)
    for (size_t i = r.first; i <= r.last; ++i) EXPECT_EQ(category(i), r.category) << "index " << i;

  const std::map<int64_t, size_t> fixed = {{49311, 100}, {2357, 104}, {2639, 135}, {2420, 146},
                                           {14719, 157}, {41682, 167}, {3024, 168}, {3070, 169}};
  for (auto [p, i] : fixed) EXPECT_EQ(cat.mi[i], p);

  const std::map<std::string, std::set<std::string>> types = {
      {"bricks", {"brick", "c brick", "s brick"}},
      {"plates", {"plate", "c plate"}},
      {"wedge plates", {"w plate"}},
      {"slopes and inverted slopes", {"slope", "i slope"}},
      {"wedge slopes", {"slope", "w slope", "c slope"}},
      {"curved slopes", {"c slope"}},
      {"tiles", {"tile"}},
      {"snot", {"SNOT", "SNOT bracket"}},
      {"default", {"default"}}};
  std::set<int64_t> iSlopes;
  for (const auto& [p, r] : cat.md) {
    // Each record's type must be one allowed for its category, and types.at aborts the test on a
    // category missing from this table.
    EXPECT_EQ(types.at(cat.pdp.at(r.app).category).count(r.t), 1u) << r.app << " " << r.t;
    if (r.t == "i slope") iSlopes.insert(p);
  }
  EXPECT_EQ(iSlopes, (std::set<int64_t>{3665, 4287, 2341, 3660, 3747}));
  EXPECT_EQ(rec(cat, 2357).t, "c brick");
  EXPECT_EQ(rec(cat, 49311).t, "s brick");
  EXPECT_EQ(rec(cat, 2420).t, "c plate");
  EXPECT_EQ(rec(cat, 2639).t, "c plate");
}

// Sizes transcribed from the geometry table against the dimensions in the
// part list's display names: "Brick 2 x 4" is 4 long, 2 wide, 3 plates high;
// "Brick 1 x 2 x 5" is 15 plates high.
TEST(GeometryTable, SizesOfBricksAndPlatesMatchTheirNames) {
  Catalogue cat = builtCatalogue();
  int checked = 0;
  for (const auto& [p, r] : cat.md) {
    if (!rectangular(r)) continue;
    std::istringstream words(r.n);
    std::string kind, x1, x2;
    double a = 0, b = 0, tall = 0;
    // For example "Brick 2 x 4" reads kind Brick, a 2, x1 "x" and b 4. A third dimension is
    // optional: "Brick 1 x 2 x 5" adds tall 5, giving 15 plates.
    words >> kind >> a >> x1 >> b;
    ASSERT_TRUE(words && x1 == "x" && (kind == "Brick" || kind == "Plate")) << r.n;
    if (words >> x2 >> tall) {
      ASSERT_EQ(x2, "x") << r.n;
    }
    // The smaller of the two named sizes is z and the larger is x.
    EXPECT_EQ(r.z, std::min(a, b)) << r.n;
    EXPECT_EQ(r.x, std::max(a, b)) << r.n;
    EXPECT_EQ(r.t, kind == "Brick" ? "brick" : "plate") << r.n;
    const double height = kind == "Plate" ? 1 : tall > 0 ? 3 * tall : 3;
    EXPECT_EQ(r.y, height) << r.n;
    ++checked;
  }
  EXPECT_EQ(checked, 65);
  const Part& p3024 = rec(cat, 3024);
  EXPECT_EQ(std::tie(p3024.x, p3024.y, p3024.z, p3024.t), std::make_tuple(1.0, 1.0, 1.0, std::string("default")));
}

// Within bricks and plates: wider first, then longer, then taller.
TEST(GeometryTable, RectangularPartsAreOrderedWiderLongerTaller) {
  Catalogue cat = builtCatalogue();
  for (const char* type : {"brick", "plate"}) {
    std::vector<std::tuple<double, double, double>> keys;
    for (int64_t p : cat.mi)
      if (rec(cat, p).t == type) keys.emplace_back(-rec(cat, p).z, -rec(cat, p).x, -rec(cat, p).y);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << type;
  }
}

TEST(GeometryTable, ScalarsAndListsRightAfterTheBuild) {
  Catalogue cat = builtCatalogue();
  const Part& r2577 = rec(cat, 2577);
  // The size of a wedge record can be fractional or negative as stored: 2577 has z -0.5.
  EXPECT_EQ(std::tie(r2577.x, r2577.y, r2577.z), std::make_tuple(0.5, 3.0, -0.5));
  EXPECT_EQ(r2577.t, "w slope");
  const Part& r3001 = rec(cat, 3001);
  EXPECT_EQ(std::tie(r3001.x, r3001.y, r3001.z), std::make_tuple(4.0, 3.0, 2.0));

  for (const auto& [p, r] : cat.md) {
    EXPECT_EQ(r.ct, 0);
    EXPECT_TRUE(r.ids.empty() && r.locArr.empty() && r.c.empty() && r.con.empty());
    EXPECT_EQ(r.a, 0);
    // Bricks, plates and 3024 get one empty turn in every list. Shaped parts get exactly one turn,
    // which may hold cells.
    if (rectangular(r) || p == 3024) {
      for (const CellList* l : {&r.pa, &r.aa, &r.pv, &r.av, &r.sv, &r.tubes, &r.studs})
        EXPECT_TRUE(oneEmptyTurn(*l)) << p;
    } else {
      // Shaped parts get turn 0 only here; the quarter turns come later.
      for (const CellList* l : {&r.pa, &r.aa, &r.pv, &r.av, &r.sv, &r.tubes, &r.studs})
        EXPECT_EQ(l->size(), 1u) << p;
    }
    // Only SNOT records may carry sv cells or nonzero ss and sl.
    if (r.t != "SNOT") {
      EXPECT_TRUE(oneEmptyTurn(r.sv)) << p;
      EXPECT_EQ(r.ss, 0) << p;
      EXPECT_EQ(r.sl, 0) << p;
    }
  }
}

TEST(GeometryTable, RecordsTakeTheEnabledFlagOfThePartList) {
  Catalogue cat;
  instantiatePartLists(cat);
  cat.pdp.at("3001").enabled = 1;
  // Flags set on the part-list entries before instantiatePartData reach the records. "3070b" sets
  // the flag of 3070.
  cat.pdp.at("3070b").enabled = 1;
  instantiatePartData(cat);
  for (const auto& [p, r] : cat.md) EXPECT_EQ(r.a, (p == 3001 || p == 3070) ? 1 : 0) << p;
}

// No part fills a cell twice: placing retires the placeholder of each listed
// cell once per listing.
TEST(GeometryTable, OccupiedCellsAreListedOnce) {
  Catalogue cat = builtCatalogue();
  for (const auto& [p, r] : cat.md) {
    const Cells& pa = r.pa.at(0);
    EXPECT_EQ(asSet(pa).size(), pa.size()) << p;
  }
}

TEST(GeometryTableDeathTest, PartNumberWithoutRecordIsAFault) {
  Catalogue cat = builtCatalogue();
  // Both lookups abort with "has no record" for a number without a record (0, and 3071 in
  // coordMa). The failed lookups add no entry, so md still holds 170.
  EXPECT_DEATH(partRecord(cat, 0), "has no record");
  EXPECT_DEATH(coordMa(cat, 3070 + 1, 0, 0, 0, "tile"), "has no record");
  EXPECT_EQ(cat.md.count(0), 0u);
  EXPECT_EQ(cat.md.size(), 170u);
}
