// The connection graph, the chunk analysis, the repair's break and the cull,
// on placed instances built by hand in a small run context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connectivity/connectivity.h"
#include "placement/placement_fixture.h"

namespace {

using placetest::Bench;
using qn::PiID;

struct Model : Bench {
  Model(int64_t x, int64_t y, int64_t z) : Bench(x, y, z, {3001, 3004, 3020, 3023, 3022, 3070}) {
    qn::generateBPConnectivityData(ctx.cat);
  }
  // A brick or plate placed by hand at anchor (x, y, z) with its length
  // along index 0 (turn index 2) or index 2 (turn index 1): every cell solid
  // and naming it.
  PiID place(int64_t part, int64_t x, int64_t y, int64_t z, bool alongFirst = true, int g = 5, int16_t colour = 4) {
    qn::Part& r = rec(part);
    const int64_t turn = alongFirst ? 2 : 1;
    const PiID id = qn::instanceId(part, r.ct, x, y, z, 10 * g + turn + 1, g);
    r.ids.push_back(id);
    r.locArr.push_back(qn::PartInstance{});
    r.c.push_back(colour);
    r.ct += 1;
    for (const qn::Cell& c : r.pa[static_cast<size_t>(turn)]) {
      qn::PointT& k = cell(x + c[0], y + c[1], z + c[2], g);
      k.s = 1;
      k.p = id.p;
      k.i = id.i;
      k.c = colour;
    }
    return id;
  }
  PiID placeholder(int64_t x, int64_t y, int64_t z, int64_t part = 3024) {
    put(x, y, z, 4, part);
    return rec(part).ids.back();
  }
  std::vector<std::pair<int32_t, int32_t>> links(const PiID& id) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const PiID& l : qn::linksOf(ctx.cat, id)) out.push_back({l.p, l.i});
    return out;
  }
};

using Links = std::vector<std::pair<int32_t, int32_t>>;

TEST(ConnectionGraph, BrickOnBrickLinksBothWaysOnce) {
  Model m(6, 3, 6);
  const PiID low = m.place(3001, 1, 0, 1);
  const PiID high = m.place(3001, 1, 3, 1);
  qn::processConnectivity(m.ctx);
  EXPECT_EQ(m.links(low), (Links{{3001, high.i}}));
  EXPECT_EQ(m.links(high), (Links{{3001, low.i}}));
  ASSERT_EQ(m.ctx.currentParts.size(), 2u);
  // A second rebuild over the same grids gives the same lists.
  qn::processConnectivity(m.ctx);
  EXPECT_EQ(m.links(low), (Links{{3001, high.i}}));
  EXPECT_EQ(m.ctx.currentParts.size(), 2u);
}

// What a plate resting on one cell finds below it, by what that cell holds.
TEST(ConnectionGraph, CellsThatGiveNoLink) {
  struct Case {
    const char* what;
    int tile;          // 1: the cell below holds a tile placeholder
    uint8_t state;     // state of the cell below
    int32_t occupant;  // part number written over it (0 keeps the placeholder)
    bool invalidate;   // the placeholder below no longer valid
    Links upper, lower;
  };
  const std::vector<Case> cases = {
      {"plate on plate", 0, 1, 0, false, {{3024, 0}}, {{3024, 1}}},
      {"one-way link to a tile", 1, 1, 0, false, {{3070, 0}}, {}},
      // The lower placeholder's stud still finds the upper one.
      {"reserved air", 0, 5, 0, false, {}, {{3024, 1}}},
      {"hollow", 0, 2, 0, false, {}, {{3024, 1}}},
      {"invalid occupant", 0, 1, 0, true, {}, {}},
      {"landscape object marker", 0, 1, -15, false, {}, {{3024, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(3, 2, 3);
    const PiID lower = m.placeholder(1, 0, 1, c.tile ? 3070 : 3024);
    const PiID upper = m.placeholder(1, 1, 1);
    m.cell(1, 0, 1).s = c.state;
    if (c.occupant) m.cell(1, 0, 1).p = c.occupant;
    if (c.invalidate) m.rec(lower.p).locArr[0].v = false;
    qn::processConnectivity(m.ctx);
    EXPECT_EQ(m.links(upper), c.upper);
    if (!c.invalidate) {
      EXPECT_EQ(m.links(lower), c.lower);
    }
    for (const PiID& id : m.ctx.currentParts) EXPECT_TRUE(qn::instanceValid(m.ctx.cat, id.p, id.i));
  }
}

TEST(ConnectionGraph, StudsAboveTheGridAndBelowZeroAreNoFailure) {
  Model m(2, 1, 2);
  const qn::OrientGrid& g = m.grid();
  const PiID top = m.placeholder(0, g.n1 - 1, 0);
  const PiID bottom = m.placeholder(1, 0, 1);
  qn::processConnectivity(m.ctx);
  EXPECT_TRUE(m.links(top).empty());
  EXPECT_TRUE(m.links(bottom).empty());
  EXPECT_FALSE(qn::instanceValid(m.ctx.cat, -15, 0));
  EXPECT_FALSE(qn::instanceValid(m.ctx.cat, 3024, 99));
  EXPECT_EQ(m.ctx.cat.md.count(-15), 0u);  // no lookup makes a record
}

// Side studs that hold nothing: the neutral outcomes of the search.
TEST(ConnectionGraph, SideStudWithoutTarget) {
  struct Case {
    const char* what;
    int orient;
    qn::Cell target, anchor;
    int64_t vo;
  };
  const std::vector<Case> cases = {
      {"grid not in use", 1, {1, 0, 0}, {0, 0, 0}, 0},
      {"grid number out of range", 9, {1, 0, 0}, {0, 0, 0}, 0},
      {"anchor below the grid", 5, {1, 0, 0}, {0, -1, 0}, 0},
      {"row offset beyond the top", 5, {1, 0, 0}, {0, 0, 0}, 4000},
      {"target outside", 5, {-1, 0, 0}, {0, 0, 0}, 0},
      {"target without voxel link", 5, {1, 0, 0}, {0, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(3, 2, 3);
    m.placeholder(1, 0, 0);
    const PiID r = qn::getSNOTConnected(m.ctx, c.target, c.anchor, c.orient, 0, 0, 0, c.vo);
    EXPECT_EQ(r.p, 0);
    EXPECT_EQ(r.i, 0);
  }
}

// Chunks of 3, 5 and 5 instances: columns of plate placeholders side by side.
TEST(ChunkAnalysis, KeptChunksByCount) {
  struct Case {
    int64_t chunks;
    std::string text;
    int64_t result;
  };
  const std::vector<Case> cases = {
      {0, "\n3 separate chunks\n", 13},
      {1, "\n3 separate chunks\n38% connected \n8 parts disconnected\n\n", 8},
      {2, "\n3 separate chunks\n76% connected \n3 parts disconnected\n\n", 3},
      {9, "\n3 separate chunks\n100% connected \n0 parts disconnected\n\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunks);
    Model m(8, 2, 2);
    for (int64_t y = 0; y < 3; ++y) m.placeholder(0, y, 0);
    for (int64_t y = 0; y < 5; ++y) m.placeholder(2, y, 0);
    for (int64_t y = 0; y < 5; ++y) m.placeholder(4, y, 0);
    m.ctx.settings.connectivityChunks = c.chunks;
    qn::processConnectivity(m.ctx);
    std::vector<std::vector<PiID>> chains;
    EXPECT_EQ(qn::analyzeConnectivity(m.ctx, true, chains), c.result);
    EXPECT_EQ(m.out.str(), c.text);
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(chains[0].size(), 3u);
    if (c.chunks == 1) {
      // The chunk of 3, then the second chunk of 5, each in walk order.
      ASSERT_EQ(m.ctx.disconnected.size(), 8u);
      for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(m.ctx.disconnected[static_cast<size_t>(k)].i, k);
      for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(m.ctx.disconnected[static_cast<size_t>(3 + k)].i, 8 + k);
    }
    // Without printing: the same lists, nothing written.
    m.out.str("");
    EXPECT_EQ(qn::analyzeConnectivity(m.ctx, false), c.result);
    EXPECT_EQ(m.out.str(), "");
  }
}

TEST(ChunkAnalysis, EmptyAndWholeModels) {
  Model m(3, 2, 3);
  EXPECT_EQ(qn::analyzeConnectivity(m.ctx, true), 0);
  EXPECT_EQ(m.out.str(), "\n0 separate chunks\n");
  m.out.str("");
  m.place(3001, 0, 0, 0);
  m.place(3001, 0, 3, 0);
  qn::processConnectivity(m.ctx);
  EXPECT_EQ(qn::analyzeConnectivity(m.ctx, true), 0);
  EXPECT_EQ(m.out.str(), "\n1 chunk\n100% connected \n0 parts disconnected\n\n");
}

// A chain of 200,000 linked instances, walked one level deeper per instance:
// the walk keeps its own stack (under AddressSanitizer a recursive one would
// overflow the call stack long before).
TEST(ChunkAnalysis, LongChainIsOneChunk) {
  Model m(1, 1, 1);
  constexpr int32_t n = 200000;
  qn::Part& plates = m.rec(3024);
  for (int32_t i = 0; i < n; ++i) {
    plates.ids.push_back(qn::instanceId(3024, i, 0, 0, 0, 1, 5));
    plates.locArr.push_back(qn::PartInstance{});
    m.ctx.currentParts.push_back(plates.ids.back());
  }
  for (int32_t i = 0; i < n; ++i) {
    std::vector<PiID>& l = plates.con[i];
    if (i > 0) l.push_back(plates.ids[static_cast<size_t>(i - 1)]);
    if (i + 1 < n) l.push_back(plates.ids[static_cast<size_t>(i + 1)]);
  }
  // Start in the middle: the walk runs to one end, then back to the other.
  std::swap(m.ctx.currentParts[0], m.ctx.currentParts[n / 2]);
  std::vector<std::vector<PiID>> chains;
  EXPECT_EQ(qn::analyzeConnectivity(m.ctx, false, chains), 0);
  ASSERT_EQ(chains.size(), 1u);
  ASSERT_EQ(chains[0].size(), static_cast<size_t>(n));
  EXPECT_EQ(chains[0][0].i, n / 2);
  EXPECT_EQ(chains[0][1].i, n / 2 - 1);
  EXPECT_EQ(chains[0][static_cast<size_t>(n / 2)].i, 0);
  EXPECT_EQ(chains[0][static_cast<size_t>(n / 2 + 1)].i, n / 2 + 1);
  EXPECT_EQ(chains[0].back().i, n - 1);
}

TEST(Repair, BreakRefillsTheInstanceAndItsNeighbours) {
  Model m(6, 3, 4);
  const PiID loose = m.place(3004, 0, 0, 0);    // 1 x 2 brick along index 0
  const PiID beside = m.place(3001, 2, 0, 0);   // touches it at +x
  const PiID other = m.place(3001, 0, 3, 2);    // not touching (diagonal)
  m.ctx.disconnected = {loose};
  const std::vector<qn::PriorityCell> cells = qn::breakPartAdjacents(m.ctx, loose);
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[0], (qn::PriorityCell{0, 0, 0, 4}));
  EXPECT_EQ(cells[5], (qn::PriorityCell{1, 2, 0, 4}));
  EXPECT_FALSE(qn::instanceValid(m.ctx.cat, loose.p, loose.i));
  EXPECT_FALSE(qn::instanceValid(m.ctx.cat, beside.p, beside.i));
  EXPECT_TRUE(qn::instanceValid(m.ctx.cat, other.p, other.i));
  // 6 + 24 new plate placeholders keep state and colour, each naming itself.
  EXPECT_EQ(placetest::validCount(m.rec(3024)), 30);
  for (int64_t x = 0; x < 6; ++x)
    for (int64_t z = x < 2 ? 0 : 1; z >= 0; --z) {
      const qn::PointT& k = m.cell(x, 0, z);
      EXPECT_EQ(k.p, 3024);
      EXPECT_EQ(k.s, 1);
      EXPECT_EQ(k.c, 4);
      EXPECT_TRUE(qn::instanceValid(m.ctx.cat, k.p, k.i));
    }
}

// Plate A on plate B, hollow above A, a solid brick below B; no links.
TEST(Cull, CascadeWithoutLinks) {
  Model m(4, 3, 4);
  const PiID brick = m.place(3001, 0, 0, 0);
  const PiID b = m.place(3020, 0, 3, 0);
  const PiID a = m.place(3020, 0, 4, 0);
  for (int64_t x = 0; x < 4; ++x)
    for (int64_t z = 0; z < 2; ++z) m.cell(x, 5, z).s = 2;
  // Held in place by two links of its own.
  m.rec(3001).con[brick.i] = {a, b};
  const int64_t removed[] = {qn::cull(m.ctx), qn::cull(m.ctx), qn::cull(m.ctx)};
  EXPECT_EQ(removed[0], 1);
  EXPECT_FALSE(qn::instanceValid(m.ctx.cat, a.p, a.i));
  EXPECT_EQ(m.cell(0, 4, 0).s, 2);
  EXPECT_EQ(m.cell(0, 4, 0).p, 3020);  // occupant and colour stay
  EXPECT_EQ(removed[1], 1);
  EXPECT_FALSE(qn::instanceValid(m.ctx.cat, b.p, b.i));
  EXPECT_EQ(removed[2], 0);
  EXPECT_TRUE(qn::instanceValid(m.ctx.cat, brick.p, brick.i));
}

TEST(Cull, WhoIsNeverCulled) {
  struct Case {
    const char* what;
    int64_t part;
    int64_t y;
    bool landscape;
    int links;
    int16_t colour;
    int64_t removed;
  };
  const std::vector<Case> cases = {
      {"a loose plate", 3024, 5, false, 0, 4, 1},
      {"a tile has no studs", 3070, 5, false, 0, 4, 0},
      {"two links", 3024, 5, false, 2, 4, 0},
      {"one link", 3024, 5, false, 1, 4, 1},
      {"landscape, layer 3", 3024, 3, true, 0, -1, 0},
      // In landscape mode no stud cell inside the grid passes, hollow or
      // not: the tube side decides, and wants a placeholder colour.
      {"landscape, definite colour", 3024, 4, true, 0, 4, 0},
      {"landscape, placeholder colour", 3024, 4, true, 0, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(3, 3, 3);
    m.ctx.settings.landscape = c.landscape;
    const PiID id = m.placeholder(1, c.y, 1, c.part);
    m.cell(1, c.y + 1, 1).s = 2;
    m.cell(1, c.y - 1, 1).s = 2;
    m.cell(1, c.y, 1).c = c.colour;
    for (int k = 0; k < c.links; ++k) m.rec(c.part).con[id.i].push_back(qn::instanceId(3001, k, 0, 0, 0, 52, 5));
    EXPECT_EQ(qn::cull(m.ctx), c.removed);
  }
}

}  // namespace
