// The catalogue and the writer checked against the real LDraw geometry: every
// part, written through the real writer in every orientation code it can be
// written with, must fill exactly the box of the grid cells it claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "connectivity/connectivity.h"
#include "ldraw_library.h"
#include "output_fixture.h"

namespace qn {
namespace {

using ldrawtest::LDrawLibrary;
using Vec = std::array<double, 3>;

// ---- boxes -------------------------------------------------------------------------

struct Box {
  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  void add(const Vec& p) {
    for (size_t a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], p[a]);
      hi[a] = std::max(hi[a], p[a]);
    }
  }
  void add(const Box& b) {
    add(b.lo);
    add(b.hi);
  }
};

std::string text(const Box& b) {
  std::ostringstream s;
  s << "[" << b.lo[0] << ".." << b.hi[0] << ", " << b.lo[1] << ".." << b.hi[1] << ", " << b.lo[2] << ".." << b.hi[2]
    << "]";
  return s.str();
}

// The LDraw box of one cell of grid g, from the model-frame position of the
// cell (the centre of its stud face, in studs): half a stud across, one
// plate (0.4 stud) behind the stud face.
Box cellBox(const RunContext& ctx, int g, const Cell& c) {
  const std::vector<double> m = getAbsoluteCoordinates(ctx, g, c[0], c[1], c[2]);
  static const int studAxis[6] = {2, 0, 2, 0, 1, 1};
  static const double studSign[6] = {1, -1, -1, 1, 1, -1};
  Vec lo, hi;
  for (int a = 0; a < 3; ++a) {
    lo[static_cast<size_t>(a)] = m[static_cast<size_t>(a)] - 0.5;
    hi[static_cast<size_t>(a)] = m[static_cast<size_t>(a)] + 0.5;
  }
  const size_t s = static_cast<size_t>(studAxis[g - 1]);
  lo[s] = studSign[g - 1] > 0 ? m[s] - 0.4 : m[s];
  hi[s] = studSign[g - 1] > 0 ? m[s] : m[s] + 0.4;
  // Model x, y, z to LDraw X, -Y, Z, 20 units per stud.
  Box b;
  b.add(Vec{20 * lo[0], -20 * lo[1], 20 * lo[2]});
  b.add(Vec{20 * hi[0], -20 * hi[1], 20 * hi[2]});
  return b;
}

// ---- written lines ----------------------------------------------------------------

struct Written {
  std::string file;
  Vec pos{};
  std::array<double, 9> m{};
};

Written parseLine(const std::string& line) {
  const std::vector<std::string> f = outtest::fields(line);
  Written w;
  EXPECT_EQ(f.size(), 15u) << line;
  if (f.size() != 15) return w;
  for (size_t a = 0; a < 3; ++a) w.pos[a] = std::stod(f[2 + a]);
  for (size_t k = 0; k < 9; ++k) w.m[k] = std::stod(f[5 + k]);
  w.file = f[14];
  return w;
}

Box placedBody(LDrawLibrary& lib, const Written& w) {
  Box b;
  for (const Vec& p : lib.body(w.file))
    b.add(Vec{w.m[0] * p[0] + w.m[1] * p[1] + w.m[2] * p[2] + w.pos[0],
              w.m[3] * p[0] + w.m[4] * p[1] + w.m[5] * p[2] + w.pos[1],
              w.m[6] * p[0] + w.m[7] * p[1] + w.m[8] * p[2] + w.pos[2]});
  return b;
}

// ---- the run -------------------------------------------------------------------------

// The box in the part's own frame: the written matrix is a signed
// permutation, so its transpose brings the box back exactly.
Box ownBox(const Box& b, const Written& w) {
  Box r;
  for (const Vec& corner : {b.lo, b.hi}) {
    const Vec d{corner[0] - w.pos[0], corner[1] - w.pos[1], corner[2] - w.pos[2]};
    r.add(Vec{w.m[0] * d[0] + w.m[3] * d[1] + w.m[6] * d[2], w.m[1] * d[0] + w.m[4] * d[1] + w.m[7] * d[2],
              w.m[2] * d[0] + w.m[5] * d[1] + w.m[8] * d[2]});
  }
  return r;
}

// Differences that are meant, in the part's own LDraw frame (X, Y downward,
// Z): body face minus cell-box face, low and high side per axis, in LDraw
// units. Every orientation of the part must show the same difference.
struct Meant {
  int64_t part;
  Vec lo, hi;
  const char* reason;
};
const Meant kMeant[] = {
    {24299, {0, 0, 0}, {-1.5, 0, 0}, "the wedge's point is blunt and stops 1.5 short of the cell face"},
    {24307, {1.5, 0, 0}, {0, 0, 0}, "the wedge's point is blunt and stops 1.5 short of the cell face"},
    {51739, {1.5, 0, 0}, {-1.5, 0, 0}, "both wedge points are blunt and stop 1.5 short of the cell faces"},
    {48183, {1, 0, 0}, {-1, 0, 0}, "both wedge points are blunt and stop 1 short of the cell faces"},
    {65429, {0, 0, 10}, {-1.5, 0, 0},
     "the pointed end reaches half a stud into its last cells, and its point is blunt by 1.5"},
    {65426, {1.5, 0, 10}, {0, 0, 0},
     "the pointed end reaches half a stud into its last cells, and its point is blunt by 1.5"},
    {29119, {0, 0, 3}, {0, 0, 0}, "the cut corner ends 3 short of the cell face"},
    {29120, {0, 0, 3}, {0, 0, 0}, "the cut corner ends 3 short of the cell face"},
    {54200, {0, 0.4, 0}, {0, 0, 0}, "the slope's top edge lies 0.4 below the second plate's top"},
    {85984, {0, 0.4, 0}, {0, 0, 0}, "the slope's top edge lies 0.4 below the second plate's top"},
    {41682, {0, -20, 0}, {0, 0, 0},
     "the bracket's upright side with its side studs rises 20 above its base; it is not among its cells "
     "(the placer finds room for it in the sideways grid)"},
};

const Meant* meantFor(int64_t part) {
  for (const Meant& m : kMeant)
    if (m.part == part) return &m;
  return nullptr;
}

class RealGeometry : public ::testing::Test {
 protected:
  RealGeometry() : run_(14, 14, 14, true, true) {}

  void prepare(bool brickMode) {
    RunContext& ctx = run_.ctx;
    if (brickMode) brickModeInstantiate(ctx.cat);
    generateBPConnectivityData(ctx.cat);
    masterRotate(ctx.cat);
    ctx.univScale = 1;
    ctx.studOffsetI = ctx.studOffsetJ = ctx.studOffsetK = 0;
    ctx.settings.instructions = true;  // lines are collected, not written to a file
  }

  // Writes one placed instance of `part` through the real writer, anchored
  // at a cell in the middle of grid g, and compares its body with the box of
  // the anchor-relative `cells`.
  void check(int64_t part, int g, int64_t code, const std::vector<Cell>& cells, const Vec& offset) {
    RunContext& ctx = run_.ctx;
    Part& rec = ctx.cat.md.at(part);
    ctx.outputBuffer.clear();
    const Cell anchor{kAnchor, kAnchor + 2, kAnchor};
    rec.locArr.assign(1, PartInstance{static_cast<double>(anchor[0]) + offset[0],
                                      static_cast<double>(anchor[1]) + offset[1],
                                      static_cast<double>(anchor[2]) + offset[2], static_cast<int32_t>(code), false,
                                      true});
    rec.c.assign(1, 4);
    if (rec.t == "brick" || rec.t == "plate")
      placeN(ctx, part);
    else
      placeS(ctx, part, ctx.cat.md);
    rec.locArr.clear();
    rec.c.clear();
    compare(part, code, g, cells, anchor);
  }

  // Every turn of a shaped part in grid g: the cells it fills and the open
  // side it claims, at the anchor plus the turned origin offset.
  void checkShaped(int64_t part, int g) {
    const Part& rec = run_.ctx.cat.md.at(part);
    ASSERT_EQ(rec.pa.size(), 4u) << part;
    std::vector<PointF> off{{rec.x, rec.y, rec.z}};
    for (size_t q = 0; q < 4; ++q) {
      std::vector<Cell> cells = rec.pa[q];
      if (q < rec.aa.size()) cells.insert(cells.end(), rec.aa[q].begin(), rec.aa[q].end());
      check(part, g, 10 * g + static_cast<int64_t>(q) + 1, cells, {off[0][0], off[0][1] - 1, off[0][2]});
      off = rotate90f(off);
    }
  }

  // Both alignments of a brick or plate in grid g: its size from the anchor
  // toward higher indices, the origin on the centre of its top.
  void checkBox(int64_t part, int g) {
    const Part& rec = run_.ctx.cat.md.at(part);
    const int64_t x = static_cast<int64_t>(rec.x), y = static_cast<int64_t>(rec.y), z = static_cast<int64_t>(rec.z);
    for (int k : {3, 2}) {
      const int64_t a = k == 3 ? x : z, b = k == 3 ? z : x;
      std::vector<Cell> cells;
      for (int64_t i = 0; i < a; ++i)
        for (int64_t h = 0; h < y; ++h)
          for (int64_t j = 0; j < b; ++j) cells.push_back({i, h, j});
      check(part, g, 10 * g + k, cells,
            {static_cast<double>(a - 1) / 2, static_cast<double>(y - 1), static_cast<double>(b - 1) / 2});
    }
  }

  void compare(int64_t part, int64_t code, int g, const std::vector<Cell>& cells, const Cell& anchor) {
    RunContext& ctx = run_.ctx;
    const std::vector<std::string> lines = outtest::splitLines(ctx.outputBuffer);
    ASSERT_EQ(lines.size(), 2u) << part << " code " << code;
    const Written w = parseLine(lines[1]);
    ASSERT_EQ(w.file, ctx.cat.md.at(part).app + ".dat");
    ASSERT_FALSE(cells.empty()) << part;
    Box want;
    for (const Cell& c : cells) {
      const Cell at{anchor[0] + c[0], anchor[1] + c[1], anchor[2] + c[2]};
      for (int64_t v : at) ASSERT_GE(v, 0) << part;
      want.add(cellBox(ctx, g, at));
    }
    const Box got = placedBody(lib_, w);
    ASSERT_LT(got.lo[0], got.hi[0]) << "no geometry for " << w.file;
    const Box body = ownBox(got, w), box = ownBox(want, w);
    Vec lo{}, hi{};
    const Meant* meant = meantFor(part);
    if (meant) {
      lo = meant->lo;
      hi = meant->hi;
    }
    bool same = true;
    for (size_t a = 0; a < 3; ++a)
      // The library's own coordinates carry rounding of a few hundredths.
      if (std::fabs(body.lo[a] - box.lo[a] - lo[a]) > kTolerance || std::fabs(body.hi[a] - box.hi[a] - hi[a]) > kTolerance)
        same = false;
    if (!same) {
      Failure& f = failures_[part];
      if (f.codes++ == 0) {
        std::ostringstream s;
        s << "code " << code << ": body " << text(got) << ", cells " << text(want) << ", in the part's frame body - cells "
          << "low " << body.lo[0] - box.lo[0] << " " << body.lo[1] - box.lo[1] << " " << body.lo[2] - box.lo[2]
          << ", high " << body.hi[0] - box.hi[0] << " " << body.hi[1] - box.hi[1] << " " << body.hi[2] - box.hi[2];
        f.first = s.str();
      }
    }
    checkedParts_.insert(part);
    ++checked_;
  }

  // One line per part whose body and cells disagree.
  std::string report() const {
    std::ostringstream s;
    for (const auto& [part, f] : failures_) s << part << " in " << f.codes << " orientations, first " << f.first << "\n";
    return s.str();
  }

  struct Failure {
    int codes = 0;
    std::string first;
  };
  std::map<int64_t, Failure> failures_;
  static constexpr int64_t kAnchor = 12;
  static constexpr double kTolerance = 0.1;
  outtest::OutRun run_;
  LDrawLibrary lib_;
  std::set<int64_t> checkedParts_;
  int checked_ = 0;
};

// Bricks and plates in both alignments, shaped parts in all four turns, in
// every grid (the bracket only stands in the upright grid).
TEST_F(RealGeometry, EveryPartInEveryOrientationFillsItsCells) {
  prepare(false);
  RunContext& ctx = run_.ctx;
  int expected = 0;
  for (int64_t part : ctx.cat.mi) {
    const Part& rec = ctx.cat.md.at(part);
    if (part == 3024 || part == 3070) continue;  // written from their cells, below
    for (int g = 1; g <= 6; ++g) {
      if (rec.t == "brick" || rec.t == "plate") {
        checkBox(part, g);
        expected += 2;
      } else if (rec.t != "SNOT bracket" || g == 5) {
        checkShaped(part, g);
        expected += 4;
      }
    }
  }
  EXPECT_TRUE(failures_.empty()) << report();
  EXPECT_EQ(checked_, expected);
  EXPECT_EQ(checkedParts_.size(), 168u);
}

// The placeholders are written from their cells with the face matrix of
// their grid.
TEST_F(RealGeometry, PlaceholderCellsInEveryGrid) {
  prepare(false);
  RunContext& ctx = run_.ctx;
  for (int64_t part : {3024, 3070})
    for (int g = 1; g <= 6; ++g) {
      ctx.outputBuffer.clear();
      OrientGrid& grid = ctx.grid(g);
      run_.placeholder(g, kAnchor, kAnchor, kAnchor, part, 4);
      place1N(ctx, grid);
      grid.at(kAnchor, kAnchor, kAnchor) = PointT{};
      compare(part, g, g, {{0, 0, 0}}, {kAnchor, kAnchor, kAnchor});
    }
  EXPECT_TRUE(failures_.empty()) << report();
  EXPECT_EQ(checked_, 12);
}

// Brick mode rewrites the slopes into whole columns; they still fill the
// same box. Brick mode builds in the upright grid only.
TEST_F(RealGeometry, BrickModeSlopesFillTheirCells) {
  prepare(true);
  RunContext& ctx = run_.ctx;
  for (int64_t part : ctx.cat.mi) {
    const Part& rec = ctx.cat.md.at(part);
    if (rec.t == "slope" || rec.t == "i slope" || rec.t == "w slope") checkShaped(part, 5);
  }
  EXPECT_TRUE(failures_.empty()) << report();
  EXPECT_GE(checkedParts_.size(), 33u);
}

}  // namespace
}  // namespace qn
