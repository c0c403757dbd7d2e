// Landscape objects: the scan and its draws, alternates, the turns tried from
// the start draw, the ground and free-cell tests with their reserved cells,
// and the lines written for each placement.
#include <gtest/gtest.h>

#include <limits>

#include "landscape/landscape.h"
#include "output/output.h"
#include "landscape_fixture.h"

namespace {

using namespace qn;
using lstest::drawsBetween;
using O = std::array<int64_t, 3>;

// The upright grid, every cell linked to a voxel facing up.
struct Field : lstest::GridCells {
  Field(int64_t n0, int64_t plates, int64_t n2) : GridCells(5, n0, plates, n2) {}
  void ground(int64_t x, int64_t y, int64_t z, uint16_t lsm = 1) {
    at(x, y, z).s = 1;
    at(x, y, z).p = 3024;
    at(x, y, z).lsm = lsm;
  }
  // An object with the same offsets in every turn.
  void object(const std::string& name, double p, const LsObjectDataT::Offsets& gnd = {},
              const LsObjectDataT::Offsets& col = {}, std::vector<std::string> alt = {}) {
    LsObjectDataT& d = ctx.lsObjectDataDict[name];
    d.p = p;
    d.alt = std::move(alt);
    for (size_t k = 0; k < 4; ++k) {
      d.gnd[k] = gnd;
      d.col[k] = col;
    }
  }
  std::vector<std::string> placed() const {
    std::vector<std::string> r;
    for (const auto& at : ctx.lsObjectPartPlacementArr)
      r.push_back(vf("%v %v %v %v %v", at.x, at.y, at.z, at.o, at.r));
    return r;
  }
};

TEST(LandscapeObjects, WorkedObjectExample) {
  qntest::TempDir dir;
  Field f(6, 14, 8);
  lstest::writeData(f.ctx, dir, "",
                    {{"w",
                      "1 6 20 -24 0 1 0 0 0 1 0 0 0 1 3005.dat\n"
                      "1 16 0 0 0 1 0 0 0 1 0 0 0 1 origin.dat\n"
                      "2 1 1 0\n2 1 2 0\n2 1 3 0\n5 1 0 0\n6 1\n"}});
  lsObjectLoad(f.ctx, "w");
  // Ground cell (3, 9, 5); only turn 1 finds its second ground cell (3, 9, 4)
  // solid with a free stud, so it is placed whatever the start draw.
  f.ground(3, 9, 5);
  f.ground(3, 9, 4, 2);
  const Rng before = f.ctx.rng;
  lsObjectReplace(f.ctx, "w", "grass");
  EXPECT_EQ(drawsBetween(before, f.ctx.rng), 2);  // placement, start
  EXPECT_EQ(f.placed(), std::vector<std::string>{"3 10 5 w 1"});
  for (int64_t y = 10; y <= 12; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(f.at(3, y, 4).s, 1);
    EXPECT_EQ(f.at(3, y, 4).p, -15);
    EXPECT_EQ(f.stud(3, y, 4), 0);
  }
  // The ground cells and the cell above the first keep what they had.
  EXPECT_EQ(f.stud(3, 9, 5), 1);
  EXPECT_EQ(f.stud(3, 9, 4), 1);
  EXPECT_EQ(f.at(3, 10, 5).s, 0);
  EXPECT_EQ(f.at(3, 9, 4).p, 3024);

  f.ctx.settings.instructions = true;
  lsObjectPlace(f.ctx);
  ASSERT_EQ(f.ctx.outputLSBuffer.size(), 1u);
  EXPECT_EQ(f.ctx.outputLSBuffer[0].b, "\n1 6 70 -104 90 0 0 1 0 1 0 -1 -0 -0 3005.dat");
  EXPECT_EQ(f.ctx.outputLSBuffer[0].x, 70);
  EXPECT_EQ(f.ctx.outputLSBuffer[0].y, -88);
  EXPECT_EQ(f.ctx.outputLSBuffer[0].z, 110);
  EXPECT_EQ(f.ctx.partsPlaced[0], 1);
}

TEST(LandscapeObjects, ScanOrderProbabilitiesAndDraws) {
  struct Case {
    const char* what;
    double p;
    bool data;  // false: a name without data
    int64_t draws;
    size_t placements;
  };
  // Candidates: grounds (0, 4, 0), (0, 1, 1), (1, 2, 0), (2, 4, 0); a rock
  // ground and grass grounds under a solid cell, with a cleared stud, and
  // under a cell of a sideways voxel take no draw.
  const std::vector<Case> cases = {
      {"probability 1: every candidate, two draws each", 1, true, 8, 4},
      {"probability 0: one draw each, nothing placed", 0, true, 4, 0},
      {"no data: as probability 0", 1, false, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f(3, 8, 3);
    if (c.data) f.object("o", c.p);
    f.ground(1, 2, 0);
    f.ground(0, 1, 1);
    f.ground(0, 4, 0);
    f.ground(2, 2, 2, 2);  // rock
    f.ground(2, 3, 0);
    f.ground(2, 4, 0);  // solid above (2, 3, 0)
    f.ground(2, 1, 1);
    f.stud(2, 1, 1) = 0;
    f.ground(1, 5, 2);
    f.at(1, 6, 2).v = 3;
    const Rng before = f.ctx.rng;
    lsObjectReplace(f.ctx, "o", "grass");
    EXPECT_EQ(drawsBetween(before, f.ctx.rng), c.draws);
    if (c.placements == 0) {
      EXPECT_TRUE(f.placed().empty());
      continue;
    }
    Rng replay = before;
    std::vector<std::string> want;
    for (O g : {O{0, 4, 0}, O{0, 1, 1}, O{1, 2, 0}, O{2, 4, 0}}) {
      replay.unit();
      want.push_back(vf("%v %v %v o %v", g[0], g[1] + 1, g[2], randBetween(replay, 0, 3)));
    }
    EXPECT_EQ(f.placed(), want);
    // Nothing reserved: a second call places on the same grounds again.
    lsObjectReplace(f.ctx, "o", "grass");
    EXPECT_EQ(f.placed().size(), 8u);
  }
  {
    SCOPED_TRACE("a material no cell holds");
    Field f(3, 8, 3);
    f.object("o", 1);
    f.ground(1, 2, 0);
    const Rng before = f.ctx.rng;
    lsObjectReplace(f.ctx, "o", "sand");
    lsObjectReplace(f.ctx, "o", "Grass");
    EXPECT_EQ(drawsBetween(before, f.ctx.rng), 0);
  }
}

TEST(LandscapeObjects, AlternatesSwitchForTheRestOfTheCall) {
  Field f(3, 8, 3);
  f.object("a", 1, {}, {}, {"b", "c"});
  f.object("b", 1);
  f.object("c", 1);
  f.ground(0, 4, 0);
  f.ground(1, 4, 0);
  f.ground(1, 5, 0);  // (1, 4, 0) under it is no candidate, but takes no alternate draw either
  const Rng before = f.ctx.rng;
  lsObjectReplace(f.ctx, "a", "grass");
  // One alternate draw, then placement and start draws per candidate.
  EXPECT_EQ(drawsBetween(before, f.ctx.rng), 1 + 2 + 2);
  Rng replay = before;
  const std::string alt = randBetween(replay, 0, 1) == 0 ? "b" : "c";
  ASSERT_EQ(f.placed().size(), 2u);
  for (const auto& at : f.ctx.lsObjectPartPlacementArr) EXPECT_EQ(at.o, alt);

  // An object that names itself as its alternate draws at every ground cell
  // of the material, candidate or not.
  Field g(3, 8, 3);
  g.object("s", 0, {}, {}, {"s"});
  g.ground(0, 4, 0);
  g.ground(0, 5, 0);
  g.ground(1, 4, 0);
  const Rng start = g.ctx.rng;
  lsObjectReplace(g.ctx, "s", "grass");
  EXPECT_EQ(drawsBetween(start, g.ctx.rng), 3 + 2);
}

TEST(LandscapeObjects, TurnsGroundAndFreeCells) {
  const int64_t big = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* what;
    std::array<LsObjectDataT::Offsets, 4> gnd, col;
    std::vector<O> blocked;  // cells made solid before the call
    int64_t turn;            // -1: nothing placed; -2: the start turn
  };
  const LsObjectDataT::Offsets up = {{0, 1, 0}, {0, 2, 0}};
  const LsObjectDataT::Offsets far = {{0, 1, 0}, {big, 0, 0}};
  const LsObjectDataT::Offsets low = {{0, 1, 0}, {-big, 0, 0}};
  const LsObjectDataT::Offsets outside = {{0, 1, 0}, {0, 0, 40}};
  using Turns = std::array<LsObjectDataT::Offsets, 4>;
  auto turns = [](LsObjectDataT::Offsets a, LsObjectDataT::Offsets b, LsObjectDataT::Offsets c,
                  LsObjectDataT::Offsets d) { return Turns{a, b, c, d}; };
  const std::vector<Case> cases = {
      {"every turn fits: the start turn", Turns{}, turns(up, up, up, up), {}, -2},
      {"only turn 2 fits its free cells", Turns{}, turns(far, low, up, outside), {}, 2},
      {"a cell reserved earlier blocks every turn", Turns{}, turns(up, up, up, up), {O{1, 4, 1}}, -1},
      {"only turn 3 finds solid ground", turns({O{0, 0, 1}}, {O{1, 0, 0}}, {O{-1, 0, 0}}, {O{0, 0, -1}}), Turns{},
       {O{1, 2, 0}}, 3},
      {"ground offsets beyond the grid fail without overflow",
       turns({O{big, 0, 0}}, {O{-big, 0, 0}}, {O{0, big, 0}}, {O{0, 0, -big}}), Turns{}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f(3, 8, 3);
    f.object("o", 1);
    f.ctx.lsObjectDataDict["o"].gnd = c.gnd;
    f.ctx.lsObjectDataDict["o"].col = c.col;
    f.ground(1, 2, 1);
    for (const O& b : c.blocked) {
      f.at(b[0], b[1], b[2]).s = 1;
      f.at(b[0], b[1], b[2]).lsm = 2;
    }
    const Rng before = f.ctx.rng;
    const std::vector<PointT> was = f.grid.data;
    lsObjectReplace(f.ctx, "o", "grass");
    EXPECT_EQ(drawsBetween(before, f.ctx.rng), 2);
    Rng replay = before;
    replay.unit();
    const int64_t start = randBetween(replay, 0, 3);
    if (c.turn == -1) {
      EXPECT_TRUE(f.placed().empty());
      EXPECT_EQ(f.grid.data.size(), was.size());
      for (size_t i = 0; i < was.size(); ++i) EXPECT_EQ(f.grid.data[i].s, was[i].s) << i;
      continue;
    }
    const int64_t turn = c.turn == -2 ? start : c.turn;
    EXPECT_EQ(f.placed(), std::vector<std::string>{vf("1 3 1 o %v", turn)});
    for (const O& o : c.col[static_cast<size_t>(turn)]) {
      const PointT& cell = f.at(1 + o[0], 2 + o[1], 1 + o[2]);
      EXPECT_EQ(cell.s, 1);
      EXPECT_EQ(cell.p, -15);
      EXPECT_EQ(f.stud(1 + o[0], 2 + o[1], 1 + o[2]), 0);
    }
  }
  {
    SCOPED_TRACE("two objects never share a cell; a free cell of a sideways voxel fails");
    Field f(3, 8, 3);
    f.object("o", 1, {}, {{0, 1, 0}, {1, 1, 0}});
    f.ground(0, 2, 0);
    f.ground(1, 2, 0);
    f.ground(2, 2, 1);
    f.at(2, 3, 1).v = 5;
    f.at(3, 3, 1).v = 2;
    lsObjectReplace(f.ctx, "o", "grass");
    // (0, 2, 0) takes (0, 3, 0) and (1, 3, 0); (1, 2, 0) now has a solid
    // cell above; (2, 2, 1) would need (3, 3, 1), a sideways voxel.
    EXPECT_EQ(f.placed().size(), 1u);
    EXPECT_EQ(f.at(1, 3, 0).p, -15);
  }
}

TEST(LandscapeObjects, ReservedCellsAndSkinPlates) {
  struct Case {
    const char* what;
    LsObjectDataT::Offsets col;
    std::vector<std::string> placed;
    int64_t skinDraws;
    bool skinOnFirstGround;
  };
  // Grounds (0, 2, 0) and (1, 2, 0). A reserved cell is solid with a cleared
  // stud: with an empty cell above it is a skin candidate that takes its
  // three draws and gets no plate. A ground keeps its own stud flag, so
  // where the object leaves the cell above it free a skin plate goes there.
  const std::vector<Case> cases = {
      {"the object takes the cell above its ground", {{0, 1, 0}}, {"0 3 0 o 0", "1 3 0 o 0"}, 3 + 3, false},
      {"the object stands beside its ground", {{1, 1, 0}}, {"0 3 0 o 0"}, 3 + 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Field f(3, 8, 3);
    f.acceptColours({4});
    f.ctx.skinPartDict = {{"grass", {3024}}};
    f.ctx.skinColorDict = {{"grass", {4}}};
    f.ctx.skinProbabilityDict = {{"grass", 1}};
    f.object("o", 1, {}, c.col);
    f.ground(0, 2, 0);
    f.ground(1, 2, 0);
    // The air above has its material from the gap filling.
    f.at(0, 3, 0).lsm = f.at(1, 3, 0).lsm = 1;
    lsObjectReplace(f.ctx, "o", "grass");
    std::vector<std::string> placed = f.placed();
    for (std::string& p : placed) p.back() = '0';  // whatever the start turn
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(f.stud(0, 2, 0), 1);
    EXPECT_EQ(f.stud(1, 2, 0), 1);
    EXPECT_EQ(f.stud(1, 3, 0), 0);
    EXPECT_EQ(f.at(1, 3, 0).p, -15);
    const Rng before = f.ctx.rng;
    lsSkin(f.ctx, f.grid);
    EXPECT_EQ(drawsBetween(before, f.ctx.rng), c.skinDraws);
    EXPECT_EQ(f.ctx.cat.md.at(3024).ct, c.skinOnFirstGround ? 1 : 0);
    const PointT& above = f.at(0, 3, 0);
    EXPECT_EQ(above.p, c.skinOnFirstGround ? 3024 : -15);
    EXPECT_EQ(above.s, 1);
    EXPECT_EQ(f.stud(0, 2, 0), c.skinOnFirstGround ? 0 : 1);
    // Nothing is laid on a reserved cell.
    EXPECT_EQ(f.at(0, 4, 0).s, 0);
    EXPECT_EQ(f.at(1, 4, 0).s, 0);
  }
}

TEST(LandscapeObjects, LinesWritten) {
  auto place = [](Field& f, const std::string& name, int64_t x, int64_t y, int64_t z, int64_t turn) {
    f.ctx.lsObjectPartPlacementArr.push_back({x, y, z, name, turn});
  };
  auto part = [](LsObjectDataT& d, int64_t colour, std::array<double, 3> at, const std::string& id) {
    d.c.push_back(colour);
    d.id.push_back(id);
    for (size_t k = 0; k < 4; ++k) {
      d.l[k].push_back(at);
      d.r[k].push_back({1, 0, 0, 0, 1, 0, 0, 0, 1});
    }
  };
  {
    SCOPED_TRACE("the origin on the ground cell's top; fractions kept");
    Field f(1, 1, 1);
    LsObjectDataT& d = f.ctx.lsObjectDataDict["o"];
    part(d, 2, {0, 0, 0}, "3005");
    part(d, 4, {0.5, -24, 20}, "3024");
    place(f, "o", 0, 1, 0, 0);
    f.ctx.settings.instructions = true;
    lsObjectPlace(f.ctx);
    ASSERT_EQ(f.ctx.outputLSBuffer.size(), 1u);
    EXPECT_EQ(f.ctx.outputLSBuffer[0].b,
              "\n1 2 10 -8 10 1 0 0 0 1 0 0 0 1 3005.dat"
              "\n1 4 10.5 -32 30 1 0 0 0 1 0 0 0 1 3024.dat");
    EXPECT_EQ(f.ctx.partsPlaced[0], 2);
  }
  {
    SCOPED_TRACE("keep probabilities 0 and 1, substitutions, an empty text");
    Field f(1, 1, 1);
    LsObjectDataT& d = f.ctx.lsObjectDataDict["o"];
    part(d, 2, {0, 0, 0}, "gone");
    part(d, 4, {0, 0, 0}, "kept");
    part(d, 5, {0, 0, 0}, "plain");
    d.sp = {{"gone", 0}, {"kept", 1}};
    d.sc = {{"kept", {14, 15, 16}}, {"gone", {1}}, {"plain", {}}};
    LsObjectDataT& e = f.ctx.lsObjectDataDict["e"];
    part(e, 2, {0, 0, 0}, "gone");
    e.sp = {{"gone", 0}};
    place(f, "o", 2, 3, 4, 1);
    place(f, "e", 0, 1, 0, 0);
    place(f, "missing", 0, 1, 0, 0);
    f.ctx.settings.instructions = true;
    const Rng before = f.ctx.rng;
    lsObjectPlace(f.ctx);
    // o: keep draws for "gone" and "kept", a colour draw for "kept"; e: one
    // keep draw.
    EXPECT_EQ(drawsBetween(before, f.ctx.rng), 4);
    Rng replay = before;
    replay.unit();
    replay.unit();
    const int64_t colour = std::vector<int64_t>{14, 15, 16}[static_cast<size_t>(randBetween(replay, 0, 2))];
    ASSERT_EQ(f.ctx.outputLSBuffer.size(), 3u);
    EXPECT_EQ(f.ctx.outputLSBuffer[0].b, vf("\n1 %v 50 -24 90 1 0 0 0 1 0 0 0 1 kept.dat", colour) +
                                             "\n1 5 50 -24 90 1 0 0 0 1 0 0 0 1 plain.dat");
    EXPECT_EQ(f.ctx.outputLSBuffer[1].b, "");
    EXPECT_EQ(f.ctx.outputLSBuffer[2].b, "");
    EXPECT_EQ(f.ctx.outputLSBuffer[1].y, -16);
    EXPECT_EQ(f.ctx.partsPlaced[0], 2);
  }
  {
    SCOPED_TRACE("without building steps the text goes to the model file");
    qntest::TempDir dir;
    Field f(1, 1, 1);
    part(f.ctx.lsObjectDataDict["o"], 2, {0, 0, 0}, "3005");
    place(f, "o", 1, 2, 3, 0);
    place(f, "o", 0, 1, 0, 0);
    f.ctx.settings.tempFileName = dir.file("m.ldr");
    createModelFile(f.ctx);
    lsObjectPlace(f.ctx);
    f.ctx.f.close();
    EXPECT_EQ(qntest::readFile(dir.file("m.ldr")),
              "\n1 2 30 -16 70 1 0 0 0 1 0 0 0 1 3005.dat\n1 2 10 -8 10 1 0 0 0 1 0 0 0 1 3005.dat");
    EXPECT_TRUE(f.ctx.outputLSBuffer.empty());
  }
}

}  // namespace
