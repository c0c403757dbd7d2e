// The index of open placeholders: what a full scan finds, kept current as
// cells change occupant, visited in both directions across word borders,
// and read live while the visit covers cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <tuple>
#include <vector>

#include "core/core.h"

namespace {

using namespace qn;

constexpr int32_t kPlate = 3024;
constexpr int32_t kTile = 3070;

// A grid 3 x 2 x 150: rows of three words.
struct IndexedGrid : ::testing::Test {
  OrientGrid g;
  void SetUp() override {
    g.number = 5;
    g.allocate(3, 2, 150);
  }
  void open(int64_t a, int64_t b, int64_t c, int32_t p) {
    PointT& cell = g.at(a, b, c);
    cell.s = 1;
    cell.p = p;
    g.open.note(a, b, c, p);
  }
  std::vector<int64_t> row(int32_t part, int64_t a, int64_t b, int64_t c0, int64_t c1, bool up) const {
    std::vector<int64_t> r;
    g.open.visitRow(part, a, b, c0, c1, up, [&](int64_t c) { r.push_back(c); });
    return r;
  }
};

TEST_F(IndexedGrid, BuildFindsOpenPlaceholdersOfEachKind) {
  EXPECT_FALSE(g.open.built());
  // Solid plates and tiles; a hollow plate, reserved air naming a tile and
  // a placed part are not open.
  for (int64_t c : {0, 63, 64, 127, 128, 149}) g.at(1, 1, c) = PointT{kPlate, 0, -1, -1, 0, 1};
  g.at(2, 0, 70) = PointT{kTile, 0, -1, -1, 0, 1};
  g.at(2, 0, 71) = PointT{kPlate, 0, -1, -1, 0, 2};
  g.at(2, 0, 72) = PointT{kTile, 0, -1, -1, 0, 5};
  g.at(2, 0, 73) = PointT{3001, 0, -1, -1, 0, 1};
  g.open.build(g);
  ASSERT_TRUE(g.open.built());
  EXPECT_EQ(row(kPlate, 1, 1, 0, 149, true), (std::vector<int64_t>{0, 63, 64, 127, 128, 149}));
  EXPECT_EQ(row(kPlate, 1, 1, 0, 149, false), (std::vector<int64_t>{149, 128, 127, 64, 63, 0}));
  EXPECT_EQ(row(kTile, 2, 0, 0, 149, true), (std::vector<int64_t>{70}));
  EXPECT_TRUE(row(kPlate, 2, 0, 0, 149, true).empty());
  // Other part numbers have no bits.
  EXPECT_TRUE(row(3001, 2, 0, 0, 149, true).empty());
}

TEST_F(IndexedGrid, VisitsKeepToTheBoundsAcrossWords) {
  g.open.build(g);
  for (int64_t c = 0; c < 150; c += 7) open(0, 1, c, kPlate);
  using Case = std::tuple<int64_t, int64_t, bool>;
  for (const auto& [c0, c1, up] : {Case{0, 149, true}, Case{1, 148, true}, Case{63, 64, true}, Case{64, 127, false},
                                   Case{5, 5, true}, Case{7, 7, false}, Case{60, 70, false}, Case{1, 132, false},
                                   Case{10, 3, true}}) {
    std::vector<int64_t> want;
    for (int64_t c = 0; c < 150; c += 7)
      if (c >= c0 && c <= c1) want.push_back(c);
    if (!up) std::reverse(want.begin(), want.end());
    EXPECT_EQ(row(kPlate, 0, 1, c0, c1, up), want) << c0 << ".." << c1 << (up ? " up" : " down");
  }
}

TEST_F(IndexedGrid, FollowsOccupantsAndReadsTheRowLive) {
  g.open.build(g);
  open(1, 0, 10, kPlate);
  open(1, 0, 80, kPlate);
  open(1, 0, 140, kPlate);
  open(1, 0, 90, kTile);
  // A plate that becomes a tile moves to the tile bits; a placed part
  // clears both.
  g.open.note(1, 0, 140, kTile);
  EXPECT_EQ(row(kTile, 1, 0, 0, 149, true), (std::vector<int64_t>{90, 140}));
  g.open.note(1, 0, 90, 3001);
  EXPECT_EQ(row(kTile, 1, 0, 0, 149, true), (std::vector<int64_t>{140}));
  // Covering a cell ahead of the visit skips it; opening one ahead visits it.
  std::vector<int64_t> seen;
  g.open.visitRow(kPlate, 1, 0, 0, 149, true, [&](int64_t c) {
    seen.push_back(c);
    if (c == 10) {
      g.open.note(1, 0, 80, 3001);
      g.open.note(1, 0, 120, kPlate);
    }
  });
  EXPECT_EQ(seen, (std::vector<int64_t>{10, 120}));
  // Unbuilt, nothing is noted and the grid's release drops the bits.
  g.release();
  EXPECT_FALSE(g.open.built());
  EXPECT_TRUE(row(kPlate, 1, 0, 0, 149, true).empty());
}

TEST_F(IndexedGrid, CandidatesInSweepOrderWithAndWithoutTheIndex) {
  for (int64_t a = 0; a < 3; ++a)
    for (int64_t c = a; c < 150; c += 31) g.at(a, 1, c) = PointT{kPlate, 0, -1, -1, 0, 1};
  auto sweep = [&](bool up) {
    std::vector<std::pair<int64_t, int64_t>> r;
    visitOpenCandidates(g, kPlate, 1, 0, 2, 0, 149, up, [&](int64_t a, int64_t c) {
      if (g.at(a, 1, c).p == kPlate) r.push_back({a, c});
    });
    return r;
  };
  const auto fullUp = sweep(true), fullDown = sweep(false);
  EXPECT_EQ(fullUp.size(), 15u);
  EXPECT_EQ(fullDown.front(), (std::pair<int64_t, int64_t>{2, 126}));
  g.open.build(g);
  EXPECT_EQ(sweep(true), fullUp);
  EXPECT_EQ(sweep(false), fullDown);
}

TEST(OpenIndexCheck, NamesAnOpenPlaceholderTheIndexLacks) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  OrientGrid& g = ctx.grid(4);
  g.number = 4;
  g.allocate(2, 2, 70);
  g.at(1, 0, 65) = PointT{kTile, 0, -1, -1, 0, 1};
  EXPECT_EQ(firstUnindexedPlaceholder(ctx), "") << "an unbuilt index is not checked";
  g.open.build(g);
  EXPECT_EQ(firstUnindexedPlaceholder(ctx), "");
  // Written past the index: found. A bit without a placeholder is no fault.
  g.at(0, 1, 3) = PointT{kPlate, 0, -1, -1, 0, 1};
  g.open.note(1, 1, 1, kPlate);
  EXPECT_EQ(firstUnindexedPlaceholder(ctx), "open placeholder 3024 at (0, 1, 3) of grid 4 is missing from the grid's index");
}

}  // namespace
