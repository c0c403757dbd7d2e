// The connection graph, the chunk analysis, the repair's break and the cull,
// on placed instances built by hand in a small run context.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "connectivity/connectivity.h"
#include "placement/placement_fixture.h"
#include "voxel/voxel.h"

namespace {

using placetest::Bench;
using qn::PiID;

// Every empty cell of the grid hollow: what was placed by hand lies deep in a
// hollowed interior, with no face on the open air until a test opens one.
void hollowAround(qn::OrientGrid& t) {
  for (int64_t x = 0; x < t.n0; ++x)
    for (int64_t y = 0; y < t.n1; ++y)
      for (int64_t z = 0; z < t.n2; ++z)
        if (t.at(x, y, z).s == 0) t.at(x, y, z).s = 2;
}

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
  void hollowAround() { ::hollowAround(grid()); }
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

// Plate A on plate B, hollow above A and around both, a solid brick below B;
// no links.
TEST(Cull, CascadeWithoutLinks) {
  Model m(4, 3, 4);
  const PiID brick = m.place(3001, 1, 1, 1);
  const PiID b = m.place(3020, 1, 4, 1);
  const PiID a = m.place(3020, 1, 5, 1);
  m.hollowAround();
  // Held in place by two links of its own.
  m.rec(3001).con[brick.i] = {a, b};
  const int64_t removed[] = {qn::cull(m.ctx), qn::cull(m.ctx), qn::cull(m.ctx)};
  EXPECT_EQ(removed[0], 1);
  EXPECT_FALSE(qn::instanceValid(m.ctx.cat, a.p, a.i));
  EXPECT_EQ(m.cell(1, 5, 1).s, 2);
  EXPECT_EQ(m.cell(1, 5, 1).p, 3020);  // occupant and colour stay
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
    m.hollowAround();
    m.cell(1, c.y, 1).c = c.colour;
    for (int k = 0; k < c.links; ++k) m.rec(c.part).con[id.i].push_back(qn::instanceId(3001, k, 0, 0, 0, 52, 5));
    EXPECT_EQ(qn::cull(m.ctx), c.removed);
  }
}

// An inverted curved slope (32803) has studs but no tube cells: it goes by
// its studs alone, and with a stud toward the open air it shows and stays.
TEST(Cull, APartWithoutTubeCellsGoesOnlyByItsStuds) {
  ASSERT_TRUE(Model(1, 1, 1).rec(32803).tubes[2].empty());
  struct Case {
    const char* what;
    int64_t part;
    uint8_t studState;   // of every stud cell but the first
    uint8_t firstStud;   // of the first stud cell
    int64_t removed;
  };
  const std::vector<Case> cases = {
      {"slope, studs to the open air", 32803, 0, 0, 0},
      {"slope, one stud to the hollow interior", 32803, 0, 2, 0},
      {"slope, one stud to the open air", 32803, 2, 0, 0},
      {"slope, every stud to the hollow interior", 32803, 2, 2, 1},
      {"plate, every stud to the hollow interior, hollow below", 3023, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(8, 4, 8);
    const PiID id = m.place(c.part, 4, 4, 4);
    // Hollow all round, its open side too, so that only the studs decide.
    m.hollowAround();
    const int64_t turn = (id.q % 10) - 1;
    const qn::Part& r = m.rec(c.part);
    bool first = true;
    for (const qn::Cell& s : r.studs[static_cast<size_t>(turn)]) {
      m.cell(4 + s[0], 4 + s[1], 4 + s[2]).s = first ? c.firstStud : c.studState;
      first = false;
    }
    EXPECT_EQ(qn::cull(m.ctx), c.removed);
    EXPECT_EQ(qn::instanceValid(m.ctx.cat, id.p, id.i), c.removed == 0);
  }
}

// Outside landscape mode a part that shows stays: a cell beside it across any
// face that is open air (outside the grid, empty, reserved air) keeps it,
// whatever faces the hollow interior on its other sides. Its stud cells and
// the cells below it are such cells. In landscape mode the open air keeps
// nothing, and studs outside the grid still pass.
TEST(Cull, APartThatShowsStays) {
  using Offset = std::array<int64_t, 3>;
  constexpr int64_t kTop = -1;  // the grid's top layer: the studs stand outside it
  // The 1 x 2 plate fills offsets (0, 0, 0) and (1, 0, 0) from its anchor.
  const std::vector<Offset> studs{{0, 1, 0}, {1, 1, 0}}, below{{0, -1, 0}, {1, -1, 0}},
      sides{{-1, 0, 0}, {2, 0, 0}, {0, 0, -1}, {1, 0, -1}, {0, 0, 1}, {1, 0, 1}};
  struct Case {
    const char* what;
    int64_t x, y;                // the plate's anchor (x, y, 1)
    std::vector<Offset> opened;  // cells that get `state`; every other empty cell is hollow
    uint8_t state;
    bool landscape;
    int64_t removed;
  };
  const std::vector<Case> cases = {
      {"hollow all round", 1, 4, {}, 2, false, 1},
      {"a roof: studs to the air", 1, 4, studs, 0, false, 0},
      {"one stud to the air", 1, 4, {studs[0]}, 0, false, 0},
      {"one stud to reserved air", 1, 4, {studs[0]}, 5, false, 0},
      {"studs on solid cells, underside on the hollow", 1, 4, studs, 1, false, 1},
      {"a floor: underside on the air", 1, 4, below, 0, false, 0},
      {"half the underside on the air", 1, 4, {below[0]}, 0, false, 0},
      {"half the underside on reserved air", 1, 4, {below[1]}, 5, false, 0},
      {"underside on solid cells, studs to the hollow", 1, 4, below, 1, false, 1},
      {"an end to the air", 1, 4, {sides[0]}, 0, false, 0},
      {"the other end to the air", 1, 4, {sides[1]}, 0, false, 0},
      {"one cell of a long side to the air", 1, 4, {sides[3]}, 0, false, 0},
      {"a long side to reserved air", 1, 4, {sides[4], sides[5]}, 5, false, 0},
      {"every side on solid cells", 1, 4, sides, 1, false, 1},
      {"open air across an edge or a corner only", 1, 4, {{-1, 1, 0}, {2, -1, 1}}, 0, false, 1},
      {"an end beyond the grid", 0, 4, {}, 2, false, 0},
      {"studs above the grid", 1, kTop, {}, 2, false, 0},
      {"underside below the grid", 1, 0, {}, 2, false, 0},
      {"landscape, studs above the grid", 1, kTop, {}, 2, true, 1},
      {"landscape, an end to the air", 1, 4, {sides[0]}, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Model m(4, 3, 4);
    m.ctx.settings.landscape = c.landscape;
    const qn::OrientGrid& g = m.grid();
    const int64_t y0 = c.y == kTop ? g.n1 - 1 : c.y;
    // A placeholder colour, which the landscape's tube side asks for.
    const PiID id = m.place(3023, c.x, y0, 1, true, 5, -1);
    m.hollowAround();
    for (const Offset& o : c.opened) m.cell(c.x + o[0], y0 + o[1], 1 + o[2]).s = c.state;
    EXPECT_EQ(qn::cull(m.ctx), c.removed);
    EXPECT_EQ(qn::instanceValid(m.ctx.cat, id.p, id.i), c.removed == 0);
  }
}

// A slope's open side is its own reserved air, which a placed slope always
// has: the slope shows and stays. With the same cells hollow instead (its
// open side toward the interior) its studs decide. The 75-degree slope
// stood in rings round the foot of a hollowed tower.
TEST(Cull, ASlopeWithItsOpenSideOnTheAirStays) {
  for (int64_t part : {3040, 3684, 32803}) {
    for (uint8_t open : {5, 2}) {
      SCOPED_TRACE(std::to_string(part) + (open == 5 ? ", open side reserved" : ", open side hollow"));
      Bench m(8, 6, 8, {part});
      qn::generateBPConnectivityData(m.ctx.cat);
      qn::Part& r = m.rec(part);
      const int64_t turn = 2;
      const PiID id = qn::instanceId(part, r.ct, 4, 6, 4, 50 + turn + 1, 5);
      r.ids.push_back(id);
      r.locArr.push_back(qn::PartInstance{});
      r.c.push_back(4);
      r.ct += 1;
      const std::vector<qn::Cell>& air = r.aa[static_cast<size_t>(turn)];
      ASSERT_FALSE(air.empty());
      for (const qn::Cell& c : r.pa[static_cast<size_t>(turn)]) {
        qn::PointT& k = m.cell(4 + c[0], 6 + c[1], 4 + c[2]);
        k.s = 1;
        k.p = id.p;
        k.i = id.i;
      }
      for (const qn::Cell& c : air) {
        qn::PointT& k = m.cell(4 + c[0], 6 + c[1], 4 + c[2]);
        k.s = open;
        k.p = id.p;
        k.i = id.i;
      }
      hollowAround(m.grid());
      EXPECT_EQ(qn::cull(m.ctx), open == 5 ? 0 : 1);
    }
  }
}

}  // namespace

// ---- side studs, brackets and culled cells over real voxels -------------------------------

namespace {

using qn::PointT;
using qn::PointvT;

// The grids of an 8 x 4 x 8 model with SNOT on, every cell linked to its
// voxel, no voxel built until a test builds one.
struct SnotModel : Bench {
  explicit SnotModel(std::initializer_list<int64_t> parts) : Bench(8, 4, 8, parts, true) {
    qn::generateBPConnectivityData(ctx.cat);
    for (int g = 1; g <= 5; ++g) qn::voxelStamp(ctx, grid(g));
  }
  PointvT& voxel(int64_t x, int64_t y, int64_t z) { return ctx.pointv.at(x, y, z); }
  void build(int64_t x, int64_t y, int64_t z, int orient, int32_t count = 20) {
    PointvT& v = voxel(x, y, z);
    v.s = 1;
    v.orient = static_cast<uint8_t>(orient);
    v.sPtCt = count;
  }
  // The cells of grid g that the stamping linked to voxel (x, y, z).
  std::vector<std::array<int64_t, 3>> cellsOf(int g, int64_t x, int64_t y, int64_t z) {
    const int32_t link = static_cast<int32_t>(ctx.pointv.index(x, y, z));
    std::vector<std::array<int64_t, 3>> out;
    const qn::OrientGrid& t = grid(g);
    for (int64_t a = 0; a < t.n0; ++a)
      for (int64_t b = 0; b < t.n1; ++b)
        for (int64_t c = 0; c < t.n2; ++c)
          if (t.at(a, b, c).v == link) out.push_back({a, b, c});
    return out;
  }
  // One instance of `part` filling the given cells of grid g, solid.
  PiID own(int64_t part, const std::vector<std::array<int64_t, 3>>& cells, int g) {
    qn::Part& r = rec(part);
    const std::array<int64_t, 3> a = cells.front();
    const PiID id = qn::instanceId(part, r.ct, a[0], a[1], a[2], 10 * g + 1, g);
    r.ids.push_back(id);
    r.locArr.push_back(qn::PartInstance{});
    r.c.push_back(4);
    r.ct += 1;
    for (const auto& c : cells) {
      PointT& k = cell(c[0], c[1], c[2], g);
      k.s = 1;
      k.p = id.p;
      k.i = id.i;
    }
    return id;
  }
  int entriesOf(const PiID& in, const PiID& what) {
    int n = 0;
    for (const PiID& l : qn::linksOf(ctx.cat, in)) n += l.p == what.p && l.i == what.i ? 1 : 0;
    return n;
  }
};

Links pairs(const std::vector<PiID>& ids) {
  Links out;
  for (const PiID& id : ids) out.push_back({id.p, id.i});
  return out;
}

// 32952, the 1 x 1 x 1 2/3 brick with a side stud toward index 2 in both
// plate rows, anchored at (1, 5, 1) of the upright grid: its side stud's
// target (1, 5, 2) lies in voxel (1, 3, 3), built forward here. That voxel's
// forward cells stand in two heights, one stud apart; the lower row's search
// starts 0.1 stud below the lower height, the upper row's (four plates
// higher) 0.5 stud above the upper one, so each row finds a cell of its own
// height.
TEST(ConnectionGraph, SideStudRows) {
  enum Fill { TwoParts, OnePart, LowerRowAir };
  struct Case {
    const char* what;
    int64_t ss;
    Fill fill;
    bool lower, upper;  // the SNOT part holds the lower-row part, the upper-row part
  };
  const std::vector<Case> cases = {
      {"both rows, two parts: lower first", 3, TwoParts, true, true},
      {"both rows find one part: listed once", 3, OnePart, true, false},
      {"lower row only", 1, TwoParts, true, false},
      {"upper row only", 2, TwoParts, false, true},
      {"no rows", 0, TwoParts, false, false},
      // The lower row's nearest cell is reserved air: nothing, although the
      // voxel's upper cells hold a part.
      {"lower row, nearest cell reserved air", 1, LowerRowAir, false, false},
      {"both rows, lower row's nearest cell reserved air", 3, LowerRowAir, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnotModel m({32952, 3001});
    m.build(1, 3, 1, 5);
    m.build(1, 3, 3, 1);
    m.rec(32952).ss = c.ss;
    const PiID snot = m.own(32952, {{1, 5, 1}, {1, 6, 1}, {1, 7, 1}, {1, 8, 1}, {1, 9, 1}}, 5);
    ASSERT_EQ(snot.q, 51);
    ASSERT_EQ(m.rec(32952).sv[0], (std::vector<qn::Cell>{{0, 0, 1, 0}}));
    // The voxel's forward cells in their two heights.
    const std::vector<std::array<int64_t, 3>> cells = m.cellsOf(1, 1, 3, 3);
    std::set<double> heights;
    for (const auto& k : cells) heights.insert(qn::getAbsoluteCoordinates(m.ctx, 1, k[0], k[1], k[2])[1]);
    ASSERT_EQ(heights.size(), 2u);
    std::vector<std::array<int64_t, 3>> low, high;
    for (const auto& k : cells)
      (qn::getAbsoluteCoordinates(m.ctx, 1, k[0], k[1], k[2])[1] == *heights.begin() ? low : high).push_back(k);
    ASSERT_EQ(low.size(), 15u);
    ASSERT_EQ(high.size(), 15u);
    PiID lowPart, highPart;
    if (c.fill == OnePart) {
      std::vector<std::array<int64_t, 3>> all = low;
      all.insert(all.end(), high.begin(), high.end());
      lowPart = highPart = m.own(3001, all, 1);
    } else {
      lowPart = m.own(3001, low, 1);
      highPart = m.own(3001, high, 1);
      if (c.fill == LowerRowAir)
        for (const auto& k : low) m.cell(k[0], k[1], k[2], 1).s = 5;
    }
    qn::processConnectivity(m.ctx);
    Links expected;
    if (c.lower) expected.push_back({lowPart.p, lowPart.i});
    if (c.upper) expected.push_back({highPart.p, highPart.i});
    EXPECT_EQ(pairs(qn::linksOf(m.ctx.cat, snot)), expected);
    // One reverse entry per instance held, however many rows found it.
    EXPECT_EQ(m.entriesOf(lowPart, snot), c.lower || (c.upper && c.fill == OnePart) ? 1 : 0);
    EXPECT_EQ(m.entriesOf(highPart, snot), c.upper || (c.lower && c.fill == OnePart) ? 1 : 0);
  }
}

// Two candidates at exactly the same distance: a side stud of the sideways
// grid 2 whose search starts on the boundary plate of the model's first x
// voxel, which is built forward; that voxel's forward cells (it also takes
// the stud column just below x 0) stand half a stud to either side of the
// start and one more beyond. The two half-stud cells tie; the stamping lists
// the one toward +x first.
TEST(ConnectionGraph, SideStudTieAndReservedAir) {
  struct Case {
    const char* what;
    bool firstAir;  // the earlier of the two tied cells is reserved air
  };
  for (const Case& c : {Case{"earlier tied cell wins", false}, Case{"earlier tied cell reserved air", true}}) {
    SCOPED_TRACE(c.what);
    SnotModel m({3001});
    const qn::OrientGrid& g1 = m.grid(1);
    const qn::OrientGrid& g2 = m.grid(2);
    const int64_t sx = g2.n0 - 19, sy = g2.n1 - 18, sz = 2;
    const std::vector<double> base = qn::getAbsoluteCoordinates(m.ctx, 2, sx, sy, sz);
    const int32_t link = m.cell(sx, sy, sz, 2).v;
    ASSERT_EQ(link, static_cast<int32_t>(m.ctx.pointv.index(1, 3, 3)));
    m.build(1, 3, 3, 1);
    // Every forward cell of the voxel a placeholder of its own.
    const std::vector<std::array<int64_t, 3>> cells = m.cellsOf(1, 1, 3, 3);
    ASSERT_EQ(cells.size(), 30u);
    double best = 1e300;
    for (const auto& k : cells) {
      m.put(k[0], k[1], k[2], 4, 3024, 1);
      best = std::min(best, qn::distBetween(base, qn::getAbsoluteCoordinates(m.ctx, 1, k[0], k[1], k[2])));
    }
    const int64_t first = g1.n0 - 18, second = g1.n0 - 17;
    for (int64_t x : {first, second}) {
      EXPECT_EQ(qn::getAbsoluteCoordinates(m.ctx, 1, x, 5, 2)[0] - base[0], x == first ? 0.5 : -0.5);
      EXPECT_EQ(qn::distBetween(base, qn::getAbsoluteCoordinates(m.ctx, 1, x, 5, 2)), best);
    }
    if (c.firstAir) m.cell(first, 5, 2, 1).s = 5;
    const PiID r = qn::getSNOTConnected(m.ctx, {0, 0, 0}, {0, 0, 0}, 2, sx, sy, sz, 0);
    const PointT& won = m.cell(first, 5, 2, 1);
    if (c.firstAir) {
      EXPECT_EQ(r.p, 0);
      EXPECT_EQ(r.i, 0);
    } else {
      EXPECT_EQ(r.p, 3024);
      EXPECT_EQ(r.i, won.i);
      EXPECT_EQ(r.x, first);
      EXPECT_EQ(r.orient, 1);
    }
  }
}

// Tile placeholders of colour 4 on the top of voxel (3, 1, 3) (cells x 2..3,
// plate 4, z 2..3 of the upright grid), the voxel above built in direction
// `above`, its flange cells A and B in that grid holding plates of colour 15.
struct BracketTop {
  int above;
  std::array<int64_t, 3> a, b;
};
const BracketTop kForward{1, {5, 7, 2}, {4, 7, 2}};
const BracketTop kRight{4, {3, 7, 2}, {2, 7, 2}};

PiID placeBracket(SnotModel& m, const BracketTop& s, bool emptyB) {
  for (int64_t x : {2, 3})
    for (int64_t z : {2, 3}) m.put(x, 4, z, 4, 3070);
  m.build(3, 1, 3, 5);
  m.build(3, 3, 3, s.above);
  m.put(s.a[0], s.a[1], s.a[2], 15, 3024, s.above);
  if (!emptyB) m.put(s.b[0], s.b[1], s.b[2], 15, 3024, s.above);
  qn::replaceSB(m.ctx, 41682, m.grid(5), qn::rd[4], false);
  EXPECT_EQ(m.rec(41682).ct, 1);
  return m.rec(41682).ids.back();
}

// Breaking a bracket releases its flange: both cells of the sideways grid
// become 1 x 1 plates of that grid, in their own colour, and no cell of any
// grid names the broken bracket any more.
TEST(Repair, BrokenBracketReleasesItsFlange) {
  struct Case {
    const char* what;
    const BracketTop* top;
    bool emptyB;          // the flange filled an empty cell B
    bool asNeighbour;     // broken as the neighbour of a loose plate
  };
  const std::vector<Case> cases = {
      {"facing forward", &kForward, false, false},
      {"facing right", &kRight, false, false},
      {"cell B was empty", &kForward, true, false},
      {"broken as a neighbour", &kForward, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnotModel m({41682});
    const PiID bracket = placeBracket(m, *c.top, c.emptyB);
    PiID loose = bracket;
    if (c.asNeighbour) {
      m.put(4, 4, 2, 7);
      loose = m.rec(3024).ids.back();
    }
    const int64_t platesBefore = placetest::validCount(m.rec(3024));
    const int16_t colourA = m.cell(c.top->a[0], c.top->a[1], c.top->a[2], c.top->above).c;
    const int16_t colourB = m.cell(c.top->b[0], c.top->b[1], c.top->b[2], c.top->above).c;
    m.ctx.disconnected = {loose};
    const std::vector<qn::PriorityCell> cells = qn::breakPartAdjacents(m.ctx, loose);
    EXPECT_FALSE(qn::instanceValid(m.ctx.cat, bracket.p, bracket.i));
    EXPECT_EQ(cells.size(), c.asNeighbour ? 1u : 4u);
    // Footprint 4 and flange 2 new plates (a loose plate is replaced by one).
    EXPECT_EQ(placetest::validCount(m.rec(3024)), platesBefore + 6);
    for (const auto& k : {c.top->a, c.top->b}) {
      const PointT& f = m.cell(k[0], k[1], k[2], c.top->above);
      EXPECT_EQ(f.p, 3024);
      EXPECT_EQ(f.s, 1);
      EXPECT_EQ(f.c, k == c.top->a ? colourA : colourB);
      ASSERT_TRUE(qn::instanceValid(m.ctx.cat, f.p, f.i));
      const PiID& id = m.rec(3024).ids[static_cast<size_t>(f.i)];
      EXPECT_EQ(id.orient, c.top->above);
      EXPECT_EQ((std::array<int64_t, 3>{id.x, id.y, id.z}), k);
    }
    for (int64_t x : {2, 3})
      for (int64_t z : {2, 3}) {
        const PointT& f = m.cell(x, 4, z);
        EXPECT_EQ(f.p, 3024);
        EXPECT_EQ(f.c, 4);
        EXPECT_TRUE(qn::instanceValid(m.ctx.cat, f.p, f.i));
      }
    for (int g = 1; g <= 5; ++g)
      for (const PointT& k : m.grid(g).data) EXPECT_FALSE(k.p == bracket.p && k.i == bracket.i) << "grid " << g;
    // The released cells link like any plate of their grid.
    qn::processConnectivity(m.ctx);
    for (const PiID& id : m.ctx.currentParts) EXPECT_NE(id.p, 41682);
  }
}

// A culled cell keeps its occupant and colour but is hollow: no placer
// takes it for a placeholder. Each row first checks that its placer takes
// the cells while they are solid, then leaves one cell as the cull leaves
// it and checks that nothing is placed.
TEST(Cull, CulledPlaceholderIsNoPlaceholder) {
  struct Case {
    const char* what;
    int64_t part;
    std::function<void(SnotModel&)> setup;
    std::array<int64_t, 4> culled;  // x, y, z, grid
    std::function<void(SnotModel&)> place;
  };
  auto allUp = [](SnotModel& m) {
    for (PointvT& v : m.ctx.pointv.data) {
      v.s = 1;
      v.orient = 5;
      v.sPtCt = 20;
    }
  };
  auto column = [](SnotModel& m) { m.box(1, 1, 0, 2, 1, 1, 4); };
  auto slope = [allUp](SnotModel& m) {
    allUp(m);
    m.box(3, 3, 0, 2, 3, 3, 4);
    m.put(2, 0, 3, 4);
    m.put(3, 0, 2, 4);
  };
  auto tiles = [allUp](SnotModel& m) {
    allUp(m);
    for (int64_t x : {2, 3})
      for (int64_t z : {2, 3}) m.put(x, 4, z, 15, 3070);
  };
  auto sideStud = [](SnotModel& m) {
    m.build(1, 3, 1, 5);
    m.build(1, 3, 3, 1, 1);
    m.box(1, 1, 7, 9, 1, 1, 4);
  };
  auto bracket = [](SnotModel& m) {
    for (int64_t x : {2, 3})
      for (int64_t z : {2, 3}) m.put(x, 4, z, 4, 3070);
    m.build(3, 1, 3, 5);
    m.build(3, 3, 3, 1);
    m.put(5, 7, 2, 15, 3024, 1);
    m.put(4, 7, 2, 15, 3024, 1);
  };
  const std::vector<Case> cases = {
      {"brick mode, 1 x 1 brick, top of the column", 3005,
       [column](SnotModel& m) {
         m.ctx.settings.brickMode = true;
         column(m);
       },
       {1, 2, 1, 5}, [](SnotModel& m) { qn::replaceN(m.ctx, 3005, m.grid(5), false, false); }},
      {"brick mode, 1 x 1 brick, anchor", 3005,
       [column](SnotModel& m) {
         m.ctx.settings.brickMode = true;
         column(m);
       },
       {1, 0, 1, 5}, [](SnotModel& m) { qn::replaceN(m.ctx, 3005, m.grid(5), false, false); }},
      {"single anchor, culled anchor", 3005, column, {1, 0, 1, 5},
       [](SnotModel& m) { qn::replaceNi(m.ctx, 3005, m.grid(5), 1, 0, 1, false); }},
      {"single anchor, culled cell above", 3005, column, {1, 1, 1, 5},
       [](SnotModel& m) { qn::replaceNi(m.ctx, 3005, m.grid(5), 1, 0, 1, false); }},
      {"slope, occupied cell", 3040, slope, {3, 2, 3, 5},
       [](SnotModel& m) { qn::replaceSlope(m.ctx, 3040, m.grid(5), false); }},
      {"slope at one anchor, culled anchor", 3040, slope, {3, 0, 3, 5},
       [](SnotModel& m) { qn::replaceSi(m.ctx, 3040, m.grid(5), 3, 0, 3); }},
      {"tile", 3068, tiles, {3, 4, 3, 5}, [](SnotModel& m) { qn::replaceT(m.ctx, 3068, m.grid(5), false); }},
      {"tile at one anchor, culled anchor", 3068, tiles, {2, 4, 2, 5},
       [](SnotModel& m) { qn::replaceTi(m.ctx, 3068, m.grid(5), 2, 4, 2); }},
      {"SNOT part", 87087, sideStud, {1, 8, 1, 5},
       [](SnotModel& m) { qn::replaceSNOT(m.ctx, 87087, m.grid(5), qn::rd[4], false); }},
      {"SNOT part, culled anchor", 87087, sideStud, {1, 7, 1, 5},
       [](SnotModel& m) { qn::replaceSNOT(m.ctx, 87087, m.grid(5), qn::rd[4], false); }},
      {"bracket, flange cell A", 41682, bracket, {5, 7, 2, 1},
       [](SnotModel& m) { qn::replaceSB(m.ctx, 41682, m.grid(5), qn::rd[4], false); }},
      {"bracket, a tile of its footprint", 41682, bracket, {2, 4, 3, 5},
       [](SnotModel& m) { qn::replaceSB(m.ctx, 41682, m.grid(5), qn::rd[4], false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool cull : {false, true}) {
      SnotModel m({c.part});
      c.setup(m);
      PointT& k = m.cell(c.culled[0], c.culled[1], c.culled[2], static_cast<int>(c.culled[3]));
      ASSERT_TRUE(k.p == 3024 || k.p == 3070);
      const PointT before = k;
      if (cull) {
        // What the cull's removal leaves: the instance invalid, the cell
        // hollow, occupant and colour kept.
        m.rec(k.p).locArr[static_cast<size_t>(k.i)].v = false;
        k.s = 2;
      }
      c.place(m);
      EXPECT_EQ(m.rec(c.part).ct, cull ? 0 : 1) << (cull ? "culled" : "solid");
      if (cull) {
        EXPECT_EQ(k.p, before.p);
        EXPECT_EQ(k.i, before.i);
        EXPECT_EQ(k.s, 2);
      }
    }
  }
}

// The brick-mode last pass after a real cull: a column of three plates
// (layers 3 to 5) deep in hollow space is culled in two passes, its ends first,
// and the 1 x 1 brick that fitted the column before finds no placeholder
// left.
TEST(Cull, BrickPassAfterCullAddsNothing) {
  Model m(3, 3, 3);
  m.ctx.settings.brickMode = true;
  for (int64_t y = 3; y < 6; ++y) m.placeholder(1, y, 1);
  m.hollowAround();
  EXPECT_TRUE(qn::isFree(m.ctx, 1, 3, 1, 1, 3, 1, m.grid(), 3005).freex);
  EXPECT_EQ(qn::cull(m.ctx), 2);
  EXPECT_EQ(m.cell(1, 4, 1).s, 1);
  EXPECT_EQ(qn::cull(m.ctx), 1);
  EXPECT_EQ(qn::cull(m.ctx), 0);
  for (int64_t y = 3; y < 6; ++y) EXPECT_EQ(m.cell(1, y, 1).s, 2);
  EXPECT_FALSE(qn::isFree(m.ctx, 1, 3, 1, 1, 3, 1, m.grid(), 3005).freex);
  qn::replaceN(m.ctx, 3005, m.grid(), false, false);
  EXPECT_EQ(m.rec(3005).ct, 0);
  EXPECT_EQ(placetest::validCount(m.rec(3024)), 0);
  for (int64_t y = 3; y < 6; ++y) EXPECT_EQ(m.cell(1, y, 1).p, 3024);
}

}  // namespace
