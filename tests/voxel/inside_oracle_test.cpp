// Whether the written model fills its mesh, judged by a geometry of its own:
// the mesh is placed in LDraw units from the import's model frame, and
// inside and outside come from the generalized winding number (signed solid
// angles of the triangles), distances from the exact point-triangle
// distance. Neither leans on the generator's inside test, so a fault there,
// in the fill's test points or in the cell borders shows up as a deep point
// left empty or a cell far outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "support.h"
#include "voxel/model_readback.h"

namespace qn {
namespace {

using namespace readback;

// ---- the meshes ------------------------------------------------------------------------

Mesh fromLists(std::vector<Vec> v, std::vector<std::array<int, 3>> f) {
  Mesh m;
  m.v = std::move(v);
  m.f = std::move(f);
  return m;
}

// A wedge over a 10 x 10 floor, rising at the back (z = 0) to 10.
Mesh wedge() {
  return fromLists({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 10, 0}, {10, 10, 0}},
                   {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 1}, {3, 2, 5}, {3, 5, 4}, {0, 3, 4}, {1, 5, 2}});
}

// A polygon of the xy plane, counter-clockwise seen from +z and star-shaped
// around its first corner, pushed `depth` along z.
Mesh extrude(const std::vector<std::array<double, 2>>& outline, double depth) {
  Mesh m;
  const int n = static_cast<int>(outline.size());
  for (double z : {0.0, depth})
    for (const auto& p : outline) m.v.push_back({p[0], p[1], z});
  for (int i = 1; i + 1 < n; ++i) {
    m.f.push_back({0, i + 1, i});          // back, facing -z
    m.f.push_back({n, n + i, n + i + 1});  // front, facing +z
  }
  for (int i = 0; i < n; ++i) m.quad(i, (i + 1) % n, n + (i + 1) % n, n + i);
  return m;
}

// Three steps of 10, each 10 high, 20 deep.
Mesh staircase() {
  return extrude({{0, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 30}, {0, 30}}, 20);
}

double signedVolume(const Mesh& m) {
  double v = 0;
  for (const auto& t : m.f) {
    const Vec& a = m.v[static_cast<size_t>(t[0])];
    const Vec& b = m.v[static_cast<size_t>(t[1])];
    const Vec& c = m.v[static_cast<size_t>(t[2])];
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v / 6;
}

// The same mesh with its triangles facing outward.
Mesh outward(Mesh m) {
  if (signedVolume(m) < 0)
    for (auto& t : m.f) std::swap(t[1], t[2]);
  return m;
}

struct Shape {
  const char* name;
  Mesh (*make)();
  double base;    // "base_size"
  double volume;  // of the solid the mesh stands for
};

// Sizes keep the runs small; the fractional ones keep the faces off the
// cell borders. The sphere and the torus are coarser than in the shape runs,
// since the winding number visits every triangle.
const Shape kShapes[] = {
    {"cube", [] { return outward(cube(10)); }, 12.5, 1000},
    {"wedge", [] { return outward(wedge()); }, 16.5, 500},
    {"staircase", [] { return outward(staircase()); }, 14.3, 600 * 20},
    {"sphere", [] { return outward(sphere(5, 16, 32)); }, 15.3, 4.0 / 3 * std::numbers::pi * 125},
    {"torus", [] { return outward(torus(6, 2.5, 32, 16)); }, 17.3,
     2 * std::numbers::pi * std::numbers::pi * 6 * 2.5 * 2.5},
};

// Every triangle's edge is met once the other way round: the mesh is
// closed and its triangles agree on a side, so the winding number is +-1
// inside and 0 outside; the volume says the side is outward and the mesh
// is the solid meant.
TEST(InsideOracle, MeshesAreClosedAndFaceOutward) {
  for (const Shape& s : kShapes) {
    const Mesh m = s.make();
    std::map<std::pair<int, int>, int> edges;
    for (const auto& t : m.f)
      for (int k = 0; k < 3; ++k) ++edges[{t[static_cast<size_t>(k)], t[static_cast<size_t>((k + 1) % 3)]}];
    for (const auto& [e, count] : edges) {
      EXPECT_EQ(count, 1) << s.name << " edge " << e.first << "-" << e.second;
      EXPECT_EQ(edges.count({e.second, e.first}), 1u) << s.name << " edge " << e.first << "-" << e.second;
    }
    // The faceted sphere and torus hold a little less than the round ones.
    EXPECT_GT(signedVolume(m), 0.9 * s.volume) << s.name;
    EXPECT_LE(signedVolume(m), s.volume * (1 + 1e-12)) << s.name;
  }
}

// ---- the oracle --------------------------------------------------------------------------

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }

// Squared distance from p to the triangle abc: the closest point lies in a
// corner region, an edge region or the face (by the barycentric signs).
double squaredDistance(const Vec& p, const Vec& a, const Vec& b, const Vec& c) {
  const Vec ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  auto at = [&](const Vec& q) { return dot(sub(p, q), sub(p, q)); };
  auto along = [&](const Vec& s, const Vec& d, double t) {
    return at({s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]});
  };
  if (d1 <= 0 && d2 <= 0) return at(a);
  const Vec bp = sub(p, b);
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return at(b);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return along(a, ab, d1 / (d1 - d3));
  const Vec cp = sub(p, c);
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return at(c);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return along(a, ac, d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return along(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double denom = 1 / (va + vb + vc);
  const double v = vb * denom, w = vc * denom;
  return at({a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w, a[2] + ab[2] * v + ac[2] * w});
}

// A closed mesh in LDraw units. Distance questions visit only the triangles
// filed under the cubes of 20 units that the question's ball reaches.
class Solid {
 public:
  struct Tri {
    Vec a, b, c, lo, hi;
  };
  void add(const Vec& a, const Vec& b, const Vec& c) {
    Tri t{a, b, c, {}, {}};
    for (size_t k = 0; k < 3; ++k) {
      t.lo[k] = std::min({a[k], b[k], c[k]});
      t.hi[k] = std::max({a[k], b[k], c[k]});
      lo[k] = std::min(lo[k], t.lo[k]);
      hi[k] = std::max(hi[k], t.hi[k]);
    }
    tris_.push_back(t);
    buckets_.clear();
  }
  size_t size() const { return tris_.size(); }

  // The generalized winding number: the triangles' signed solid angles seen
  // from p over 4 pi; +-1 inside a closed mesh, 0 outside.
  double winding(const Vec& p) const {
    double sum = 0;
    for (const Tri& t : tris_) {
      const Vec a = sub(t.a, p), b = sub(t.b, p), c = sub(t.c, p);
      const double la = norm(a), lb = norm(b), lc = norm(c);
      const double num = dot(a, cross(b, c));
      const double den = la * lb * lc + dot(a, b) * lc + dot(a, c) * lb + dot(b, c) * la;
      sum += 2 * std::atan2(num, den);
    }
    return sum / (4 * std::numbers::pi);
  }
  bool inside(const Vec& p) const { return std::fabs(winding(p)) > 0.5; }

  // Whether some triangle comes within d of p.
  bool near(const Vec& p, double d) const {
    if (buckets_.empty()) file();
    std::array<int64_t, 3> from{}, to{};
    for (size_t k = 0; k < 3; ++k) {
      from[k] = std::max<int64_t>(bucketOf(p[k] - d, k), 0);
      to[k] = std::min<int64_t>(bucketOf(p[k] + d, k), n_[k] - 1);
      if (from[k] > to[k]) return false;
    }
    for (int64_t i = from[0]; i <= to[0]; ++i)
      for (int64_t j = from[1]; j <= to[1]; ++j)
        for (int64_t k = from[2]; k <= to[2]; ++k)
          for (uint32_t index : buckets_[static_cast<size_t>((i * n_[1] + j) * n_[2] + k)]) {
            const Tri& t = tris_[index];
            bool box = true;
            for (size_t a = 0; a < 3; ++a)
              if (p[a] < t.lo[a] - d || p[a] > t.hi[a] + d) box = false;
            if (box && squaredDistance(p, t.a, t.b, t.c) <= d * d) return true;
          }
    return false;
  }
  double distance(const Vec& p) const {
    double best = 1e300;
    for (const Tri& t : tris_) best = std::min(best, squaredDistance(p, t.a, t.b, t.c));
    return std::sqrt(best);
  }

  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};

 private:
  static constexpr double kBucket = 20;
  int64_t bucketOf(double v, size_t k) const { return static_cast<int64_t>(std::floor((v - lo[k]) / kBucket)); }
  void file() const {
    for (size_t k = 0; k < 3; ++k) n_[k] = bucketOf(hi[k], k) + 1;
    buckets_.assign(static_cast<size_t>(n_[0] * n_[1] * n_[2]), {});
    for (size_t t = 0; t < tris_.size(); ++t) {
      const Tri& tri = tris_[t];
      for (int64_t i = bucketOf(tri.lo[0], 0); i <= bucketOf(tri.hi[0], 0); ++i)
        for (int64_t j = bucketOf(tri.lo[1], 1); j <= bucketOf(tri.hi[1], 1); ++j)
          for (int64_t k = bucketOf(tri.lo[2], 2); k <= bucketOf(tri.hi[2], 2); ++k)
            buckets_[static_cast<size_t>((i * n_[1] + j) * n_[2] + k)].push_back(static_cast<uint32_t>(t));
    }
  }
  std::vector<Tri> tris_;
  mutable std::array<int64_t, 3> n_{};
  mutable std::vector<std::vector<uint32_t>> buckets_;
};

// The mesh as the generator sees it, in LDraw units: the start-up, run in
// process on the same settings, gives the triangles in the model frame
// (axes exchanged, turned, tilted, shifted and scaled) and the sizing; a
// model point p lies (p + offset) * scale studs along each axis of the
// upright grid, 20 units a stud across and up, Y pointing down.
Solid placedMesh(const nlohmann::json& settings) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  runStartup(ctx, {settings.dump()});
  const double u = ctx.univScale;
  auto at = [&](const Vertex& v) {
    return Vec{20 * (v.x + ctx.studOffsetI) * u, -20 * (v.y + ctx.studOffsetJ) * u, 20 * (v.z + ctx.studOffsetK) * u};
  };
  Solid s;
  for (const auto& object : ctx.faces)
    for (const Face& f : object) s.add(at(f.a), at(f.b), at(f.c));
  return s;
}

std::string pointText(const Vec& p) {
  std::ostringstream s;
  s << p[0] << "," << p[1] << "," << p[2];
  return s.str();
}

// Half a stud: a point deeper inside must be built.
constexpr double kDeep = 10;
// A stud and a half: no built cell's centre lies farther outside.
constexpr double kStray = 30;

// The sample lattice: the upright grid's cell centres over the mesh's box,
// moved one unit along every axis so that no sample lies on a border of any
// grid's cells (those lie on multiples of 4 units). Every sample is sorted
// into near the surface (within kDeep), inside or outside. Two neighbours
// (at most 20 units apart) that both lie farther than kDeep from the surface
// are joined by a segment the surface cannot cross, so the winding number is
// computed once for every such connected group.
class Lattice {
 public:
  enum State : int8_t { kUnknown, kNear, kInside, kOutside };
  explicit Lattice(const Solid& solid) {
    from_ = {static_cast<int64_t>(std::floor(solid.lo[0] / 20)), static_cast<int64_t>(std::floor(-solid.hi[1] / 8)),
             static_cast<int64_t>(std::floor(solid.lo[2] / 20))};
    const std::array<int64_t, 3> to{static_cast<int64_t>(std::floor(solid.hi[0] / 20)),
                                    static_cast<int64_t>(std::floor(-solid.lo[1] / 8)),
                                    static_cast<int64_t>(std::floor(solid.hi[2] / 20))};
    for (size_t a = 0; a < 3; ++a) n_[a] = to[a] - from_[a] + 1;
    state_.assign(static_cast<size_t>(n_[0] * n_[1] * n_[2]), kUnknown);
    for (size_t s = 0; s < state_.size(); ++s)
      if (solid.near(point(s), kDeep)) state_[s] = kNear;
    std::vector<size_t> todo;
    for (size_t s = 0; s < state_.size(); ++s) {
      if (state_[s] != kUnknown) continue;
      const State here = solid.inside(point(s)) ? kInside : kOutside;
      state_[s] = here;
      todo.push_back(s);
      while (!todo.empty()) {
        const size_t c = todo.back();
        todo.pop_back();
        const int64_t flat = static_cast<int64_t>(c);
        const int64_t i = flat / (n_[1] * n_[2]), j = flat / n_[2] % n_[1], k = flat % n_[2];
        const std::array<int64_t, 3> at{i, j, k};
        for (size_t a = 0; a < 3; ++a)
          for (int64_t step : {-1, 1}) {
            std::array<int64_t, 3> next = at;
            next[a] += step;
            if (next[a] < 0 || next[a] >= n_[a]) continue;
            const size_t m = static_cast<size_t>((next[0] * n_[1] + next[1]) * n_[2] + next[2]);
            if (state_[m] != kUnknown) continue;
            state_[m] = here;
            todo.push_back(m);
          }
      }
    }
  }
  size_t size() const { return state_.size(); }
  State state(size_t s) const { return state_[s]; }
  Vec point(size_t s) const {
    const int64_t flat = static_cast<int64_t>(s);
    const int64_t i = flat / (n_[1] * n_[2]) + from_[0], j = flat / n_[2] % n_[1] + from_[1],
                  k = flat % n_[2] + from_[2];
    return {20.0 * static_cast<double>(i) + 11, -8.0 * static_cast<double>(j) - 3, 20.0 * static_cast<double>(k) + 11};
  }
  // The state of the sample nearest p (at most 14.7 units away), or
  // kUnknown beyond the lattice.
  State nearest(const Vec& p) const {
    const std::array<int64_t, 3> at{static_cast<int64_t>(std::lround((p[0] - 11) / 20)) - from_[0],
                                    static_cast<int64_t>(std::lround((-p[1] - 3) / 8)) - from_[1],
                                    static_cast<int64_t>(std::lround((p[2] - 11) / 20)) - from_[2]};
    for (size_t a = 0; a < 3; ++a)
      if (at[a] < 0 || at[a] >= n_[a]) return kUnknown;
    return state_[static_cast<size_t>((at[0] * n_[1] + at[1]) * n_[2] + at[2])];
  }

 private:
  std::array<int64_t, 3> from_{}, n_{};
  std::vector<State> state_;
};

struct Verdict {
  int deepPoints = 0;  // lattice points checked for cover
  int empty = 0;       // of them, not covered
  int stray = 0;       // cells whose centre lies too far outside
  std::string firstEmpty, firstStray;
};

Verdict judge(const Solid& solid, const Model& m) {
  Verdict v;
  const Occupancy occ(m);
  const Lattice lattice(solid);
  for (size_t s = 0; s < lattice.size(); ++s) {
    if (lattice.state(s) != Lattice::kInside) continue;
    ++v.deepPoints;
    const Vec p = lattice.point(s);
    if (occ.covered(p)) continue;
    if (v.empty++ == 0) v.firstEmpty = pointText(p) + " (" + std::to_string(solid.distance(p)) + " inside)";
  }
  for (const CellBox& c : m.cells) {
    if (c.air) continue;
    const Vec p = c.centre();
    if (solid.near(p, kStray)) continue;
    // More than kStray from the surface, the centre shares the side of the
    // nearest sample, which lies within 15 units.
    const Lattice::State side = lattice.nearest(p);
    if (side == Lattice::kInside || (side != Lattice::kOutside && solid.inside(p))) continue;
    if (v.stray++ == 0)
      v.firstStray = "line " + std::to_string(c.line) + " cell at " + pointText(p) + " (" +
                     std::to_string(solid.distance(p)) + " outside)";
  }
  return v;
}

// More than `points` deep points, every one built, and no cell astray.
void expectFilledWithin(const Verdict& v, int points, const std::string& what) {
  EXPECT_GT(v.deepPoints, points) << what;
  EXPECT_EQ(v.empty, 0) << what << ": " << v.empty << " of " << v.deepPoints
                        << " points more than half a stud inside are not built, first at " << v.firstEmpty;
  EXPECT_EQ(v.stray, 0) << what << ": " << v.stray << " cells lie more than a stud and a half outside, first "
                        << v.firstStray;
}

// ---- the table -------------------------------------------------------------------------

struct Turn {
  const char* name;
  double x, y, z;  // "xrot", "yrot", "zrot"
};
const Turn kTurns[] = {
    {"unturned", 0, 0, 0},       {"xrot 90", 90, 0, 0},         {"xrot 180", 180, 0, 0},
    {"xrot 270", 270, 0, 0},     {"yrot 90", 0, 90, 0},         {"yrot 180", 0, 180, 0},
    {"yrot 270", 0, 270, 0},     {"zrot 90", 0, 0, 90},         {"zrot 180", 0, 0, 180},
    {"zrot 270", 0, 0, 270},     {"xrot 30 yrot 30", 30, 30, 0}, {"yrot 30 zrot 30", 0, 30, 30},
};

nlohmann::json oracleSettings(const qntest::TempDir& dir, const std::string& file, double base, const Mode& mode,
                              const Turn& turn) {
  nlohmann::json j = sampleSettings(dir);
  j["filepath"] = file;
  j["base_size"] = base;
  j["snot"] = mode.snot;
  j["upside_down"] = mode.upsideDown;
  j["color"] = false;
  j["material"] = false;
  j["xrot"] = turn.x;
  j["yrot"] = turn.y;
  j["zrot"] = turn.z;
  return j;
}

struct Case {
  const Shape* shape;
  const Mode* mode;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.shape->name << ", " << c.mode->name; }

class Oracle : public testing::TestWithParam<Case> {};

TEST_P(Oracle, DeepPointsAreBuiltAndNoCellStraysOutside) {
  const Shape& shape = *GetParam().shape;
  const Mode& mode = *GetParam().mode;
  qntest::TempDir dir;
  const std::string file = dir.file(std::string(shape.name) + ".obj");
  writeObj(file, shape.make());
  for (const Turn& turn : kTurns) {
    const std::string what = std::string(shape.name) + ", " + turn.name + ", " + mode.name;
    const nlohmann::json settings = oracleSettings(dir, file, shape.base, mode, turn);
    const Solid solid = placedMesh(settings);
    const Model m = runQn(settings);
    checkCommon(m, what);
    if (HasFatalFailure()) return;
    expectFilledWithin(judge(solid, m), 200, what);
  }
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  for (const Shape& s : kShapes)
    for (const Mode& m : kModes) out.push_back({&s, &m});
  return out;
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string mode;
  for (const char* c = info.param.mode->name; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) mode += *c;
  return std::string(info.param.shape->name) + "_" + mode;
}

INSTANTIATE_TEST_SUITE_P(Shapes, Oracle, testing::ValuesIn(allCases()), caseName);

// The placement is right, or the oracle would judge a mesh beside the model:
// the unturned cube of side 10 at size 12.5 spans 11.5 studs on every axis
// where the shape runs expect it (they leave out the offset's fractional
// part, here just under half a model unit, 0.575 units), and the cells
// written are exactly the ones it touches.
TEST(InsideOracle, PlacedCubeSpansTheCellsWritten) {
  qntest::TempDir dir;
  const std::string file = dir.file("cube.obj");
  writeObj(file, outward(cube(10)));
  const nlohmann::json settings = oracleSettings(dir, file, 12.5, kModes[0], kTurns[0]);
  const Solid solid = placedMesh(settings);
  ASSERT_EQ(solid.size(), 12u);
  const Vec lo = ldrawOf({0, 10, 0}, 12.5, 10, 10);
  for (size_t a = 0; a < 3; ++a) {
    EXPECT_NEAR(solid.lo[a], lo[a], 0.6) << a;
    EXPECT_NEAR(solid.hi[a] - solid.lo[a], 20 * 11.5, 1e-3) << a;
  }
  const Model m = runQn(settings);
  checkCommon(m, "cube");
  if (HasFatalFailure()) return;
  const Bounds b = boundsOf(m), want = touchedCells(solid.lo, solid.hi);
  EXPECT_EQ(b.lo, want.lo);
  EXPECT_EQ(b.hi, want.hi);
  // The oracle itself: the cube's centre is inside, its faces' distance
  // away, and a box beside it is not; every written cell is inside or near
  // the faces, and the deep points are all built.
  const Vec centre{(solid.lo[0] + solid.hi[0]) / 2, (solid.lo[1] + solid.hi[1]) / 2,
                   (solid.lo[2] + solid.hi[2]) / 2};
  EXPECT_NEAR(solid.winding(centre), 1, 1e-9);
  EXPECT_NEAR(solid.winding({centre[0] + 240, centre[1], centre[2]}), 0, 1e-9);
  EXPECT_NEAR(solid.distance(centre), 20 * 11.5 / 2, 1e-3);
  EXPECT_FALSE(solid.near(centre, 114));
  EXPECT_TRUE(solid.near(centre, 116));
  const Verdict v = judge(solid, m);
  EXPECT_EQ(v.empty, 0) << v.firstEmpty;
  EXPECT_EQ(v.stray, 0) << v.firstStray;
  EXPECT_GT(v.deepPoints, 9 * 9 * 24);
}

// The lattice's shortcut gives every sample the side the winding number
// gives it, on the torus (a hole, so more than one group outside) turned
// about two axes.
TEST(InsideOracle, LatticeSidesAreTheWindingNumbers) {
  qntest::TempDir dir;
  const std::string file = dir.file("torus.obj");
  writeObj(file, outward(torus(6, 2.5, 32, 16)));
  const Solid solid = placedMesh(oracleSettings(dir, file, 17.3, kModes[0], {"xrot 30 yrot 30", 30, 30, 0}));
  const Lattice lattice(solid);
  int inside = 0, outside = 0;
  for (size_t s = 0; s < lattice.size(); ++s) {
    const Vec p = lattice.point(s);
    if (lattice.state(s) == Lattice::kNear) {
      ASSERT_LE(solid.distance(p), kDeep) << pointText(p);
      continue;
    }
    ASSERT_GT(solid.distance(p), kDeep) << pointText(p);
    const double w = solid.winding(p);
    ASSERT_LT(std::fabs(std::fabs(w) - std::round(std::fabs(w))), 1e-6) << pointText(p);
    ASSERT_EQ(lattice.state(s), std::fabs(w) > 0.5 ? Lattice::kInside : Lattice::kOutside) << pointText(p);
    ++(lattice.state(s) == Lattice::kInside ? inside : outside);
  }
  EXPECT_GT(inside, 300);
  EXPECT_GT(outside, 300);
}

// ---- the bundled meshes ---------------------------------------------------------------------

// The lines of a model file after its first, which holds the date.
std::vector<std::string> partLines(const Model& m) {
  std::istringstream in(qntest::readFile(m.path));
  std::vector<std::string> out;
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// A bundled example's settings, its model written to `dir`, with "hollow"
// and "snot" as given.
nlohmann::json exampleSettings(const qntest::TempDir& dir, const std::string& name, bool hollow, bool snot) {
  nlohmann::json j = bundledSettings(name, dir);
  j["hollow"] = hollow;
  j["snot"] = snot;
  return j;
}

struct Example {
  const char* settings;
  // Hollowing empties the upright grid alone: with SNOT the tower's thin
  // shaft is built sideways 3 and 4 studs deep, and its upright core, 8
  // studs across, has room for a hole of 2 only.
  bool snotWhenHollowed;
};

void PrintTo(const Example& e, std::ostream* os) { *os << e.settings; }

class BundledMesh : public testing::TestWithParam<Example> {};

// A user's first runs: the bundled meshes are closed solids, each object by
// itself, so every point well inside is built; with "hollow" the points
// around the middle are empty instead and the model differs. (The sample
// house once came as two open groups, a box without a top and a roof
// without a base, and built as its skin alone.) Each runs with the rest of
// its own settings, the connectivity example's repair and cull among them.
TEST_P(BundledMesh, IsBuiltSolidAndHollowedByHollow) {
  const std::string name = GetParam().settings;
  const bool snot = nlohmann::json::parse(qntest::readFile(std::string(QN_ASSET_DIR) + name))["snot"];
  qntest::TempDir dir;
  const nlohmann::json solidSettings = exampleSettings(dir, name, false, snot);
  const Solid solid = placedMesh(solidSettings);
  const Model shipped = runQn(solidSettings);
  checkCommon(shipped, name);
  if (HasFatalFailure()) return;
  expectFilledWithin(judge(solid, shipped), 1000, name);

  // Solid and hollowed with the SNOT setting hollowing is tried with.
  const bool hollowSnot = GetParam().snotWhenHollowed && snot;
  qntest::TempDir plainDir, hollowDir;
  const Model other = hollowSnot == snot ? Model() : runQn(exampleSettings(plainDir, name, false, hollowSnot));
  const Model& plain = hollowSnot == snot ? shipped : other;
  const Model h = runQn(exampleSettings(hollowDir, name, true, hollowSnot));
  checkCommon(plain, name + " solid");
  checkCommon(h, name + " hollowed");
  if (HasFatalFailure()) return;
  EXPECT_NE(partLines(h), partLines(plain)) << name;
  // The lattice points nearest the middle of the mesh's box, and their
  // neighbours a stud across and a plate up or down.
  const Vec mid{(solid.lo[0] + solid.hi[0]) / 2, (solid.lo[1] + solid.hi[1]) / 2, (solid.lo[2] + solid.hi[2]) / 2};
  const Occupancy solidCells(plain), hollowCells(h);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        const Vec p{20 * (std::round((mid[0] - 11) / 20) + dx) + 11, -8 * (std::round((-mid[1] - 3) / 8) + dy) - 3,
                    20 * (std::round((mid[2] - 11) / 20) + dz) + 11};
        ASSERT_TRUE(solid.inside(p) && !solid.near(p, 60)) << name << ": " << pointText(p) << " is not deep inside";
        EXPECT_TRUE(solidCells.covered(p)) << name << ": " << pointText(p);
        EXPECT_FALSE(hollowCells.covered(p)) << name << " hollowed: " << pointText(p);
      }
}

INSTANTIATE_TEST_SUITE_P(Examples, BundledMesh,
                         testing::Values(Example{"tst.json", true}, Example{"examples/crate.json", true},
                                         Example{"examples/tower.json", false},
                                         Example{"examples/connectivity.json", true}),
                         [](const testing::TestParamInfo<Example>& info) {
                           std::string n = info.param.settings;
                           n = n.substr(n.rfind('/') + 1);
                           return n == "tst.json" ? std::string("sample_house") : n.substr(0, n.find('.'));
                         });

// ---- faults seen in runs ---------------------------------------------------------------------

int64_t filledCells(const Model& m) {
  int64_t n = 0;
  for (const CellBox& c : m.cells) n += c.air ? 0 : 1;
  return n;
}

// A wedge turned about the up axis is the same solid facing elsewhere: it
// fills about as many cells whichever way it faces.
TEST(InsideOracle, WedgeFillsAlikeWhicheverWayItFaces) {
  qntest::TempDir dir;
  const std::string file = dir.file("wedge.obj");
  writeObj(file, wedge());
  std::map<int, int64_t> filled;
  for (int turn : {0, 90, 180, 270}) {
    nlohmann::json j = sampleSettings(dir);
    j["filepath"] = file;
    j["base_size"] = 16.5;
    j["color"] = false;
    j["yrot"] = turn;
    const Model m = runQn(j);
    checkCommon(m, "yrot " + std::to_string(turn));
    if (HasFatalFailure()) return;
    filled[turn] = filledCells(m);
  }
  const double reference = static_cast<double>(filled.at(90));
  for (const auto& [turn, n] : filled)
    EXPECT_NEAR(static_cast<double>(n), reference, 0.1 * reference)
        << "yrot " << turn << ": " << n << " cells against " << reference << " at yrot 90";
}

// Where two files' lines part: the first line that differs, with both.
std::string firstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)", y = i < b.size() ? b[i] : "(end)";
    if (x != y) return "line " + std::to_string(i + 2) + ": \"" + x + "\" against \"" + y + "\"";
  }
  return "";
}

// A cube whose corners lie on whole coordinates reads the same from every
// format, so it is built the same: at size 11, where its faces fall on cell
// borders (2 and 12 studs, 5 and 30 plates), and at sizes where they do not.
class CubeFormats : public testing::TestWithParam<double> {};

TEST_P(CubeFormats, BuildAlikeFromObjAndBothStls) {
  const double base = GetParam();
  const Mesh box = outward(cube(10));
  struct Format {
    const char* name;
    const char* format;
    void (*write)(const std::string&, const Mesh&);
  };
  const Format formats[] = {
      {"OBJ", "obj", writeObj}, {"binary STL", "stl", writeStl}, {"text STL", "stl", writeStlText}};
  for (bool snot : {false, true}) {
    std::vector<std::string> first;
    for (const Format& f : formats) {
      qntest::TempDir dir;
      const std::string file = dir.file("cube");
      f.write(file, box);
      nlohmann::json j = qntest::baseSettings(dir.path());
      j["filepath"] = file;
      j["format"] = f.format;
      j["base_size"] = base;
      j["snot"] = snot;
      const Model m = runQn(j);
      std::ostringstream what;
      what << f.name << " at size " << base << (snot ? ", SNOT on" : ", SNOT off");
      checkCommon(m, what.str());
      if (HasFatalFailure()) return;
      const std::vector<std::string> lines = partLines(m);
      if (f.write == writeObj)
        first = lines;
      else
        EXPECT_EQ(firstDifference(lines, first), "")
            << what.str() << " (" << m.lines << " part lines) against the OBJ (" << first.size() << " lines)";
      if (base == 11 && !snot) {
        // A clean box: 11 x 26 x 11 cells, one placeholder each, and a union
        // without overlaps whose volume is its box's is that box.
        const Bounds b = boundsOf(m);
        EXPECT_EQ(m.lines, 11u * 26 * 11) << what.str();
        EXPECT_EQ(b.size(0), 11 * 20) << what.str();
        EXPECT_EQ(b.size(1), 26 * 8) << what.str();
        EXPECT_EQ(b.size(2), 11 * 20) << what.str();
        EXPECT_DOUBLE_EQ(filledVolume(m), b.size(0) * b.size(1) * b.size(2)) << what.str();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CubeFormats, testing::Values(11.0, 8.0, 12.5, 16.0, 24.0),
                         [](const testing::TestParamInfo<double>& info) {
                           std::string s = "size" + std::to_string(info.param);
                           s.erase(s.find_last_not_of('0') + 1);
                           if (s.back() == '.') s.pop_back();
                           std::replace(s.begin(), s.end(), '.', '_');
                           return s;
                         });

}  // namespace
}  // namespace qn
