// The inside test: closed meshes at points inside, outside, on a face and at
// the height of a vertex; the section rules; the slice cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "voxel/analysis.h"
#include "voxel_fixtures.h"

namespace {

using namespace qn;
using vox::makeRun;

struct Shape {
  const char* name;
  std::vector<std::vector<Face>> objects;
  std::function<double(double, double, double)> depth;  // > 0 inside, < 0 outside (model units)
  std::function<double(double, double, double)> surface;  // the smooth surface's depth, for directions
  Vertex lo, hi;                                       // box to sample
};

double sphereDepth(double x, double y, double z, Vertex c, double r) {
  return r - std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) + (z - c.z) * (z - c.z));
}

// A curved surface built of facets lies within 0.2 inside the true one:
// depths in that band read 0 (not sampled).
double facetted(double d) { return d > 0.2 ? d - 0.2 : (d > 0 ? 0 : d); }

// The shapes as built, turned by `turn` radians about all three axes; the
// depths take model points back to the unturned frame.
std::vector<Shape> shapes(double turn = 1e-7) {
  std::vector<Shape> s;
  s.push_back({"cube",
               {vox::box({1, 1, 1}, {9, 7, 8})},
               [](double x, double y, double z) {
                 return std::min({x - 1, 9 - x, y - 1, 7 - y, z - 1, 8 - z});
               },
               [](double x, double y, double z) {
                 return std::min({x - 1, 9 - x, y - 1, 7 - y, z - 1, 8 - z});
               },
               {0, 0, 0},
               {10, 8, 9}});
  // A sphere of 24 x 36 facets: the depth is measured to the inscribed and
  // circumscribed spheres, so points between the two are not sampled.
  s.push_back({"sphere",
               {vox::sphere({10, 10, 10}, 8)},
               [](double x, double y, double z) {
                 return facetted(sphereDepth(x, y, z, {10, 10, 10}, 8));
               },
               [](double x, double y, double z) { return sphereDepth(x, y, z, {10, 10, 10}, 8); },
               {1, 1, 1},
               {19, 19, 19}});
  s.push_back({"torus",
               {vox::torus({20, 10, 20}, 8, 3)},
               [](double x, double y, double z) {
                 const double q = std::hypot(x - 20, z - 20) - 8;
                 return facetted(3 - std::hypot(q, y - 10));
               },
               [](double x, double y, double z) { return 3 - std::hypot(std::hypot(x - 20, z - 20) - 8, y - 10); },
               {8, 6, 8},
               {32, 14, 32}});
  // Two objects: a box and a sphere beside it, overlapping in a lens.
  s.push_back({"two objects",
               {vox::box({1, 1, 1}, {7, 7, 7}), vox::sphere({9, 4, 4}, 4)},
               [](double x, double y, double z) {
                 const double b = std::min({x - 1, 7 - x, y - 1, 7 - y, z - 1, 7 - z});
                 return std::max(b, facetted(sphereDepth(x, y, z, {9, 4, 4}, 4)));
               },
               [](double x, double y, double z) {
                 const double b = std::min({x - 1, 7 - x, y - 1, 7 - y, z - 1, 7 - z});
                 return std::max(b, sphereDepth(x, y, z, {9, 4, 4}, 4));
               },
               {0, 0, 0},
               {14, 8, 8}});
  for (Shape& sh : s) {
    for (auto& o : sh.objects) o = vox::tilted(o, turn);
    auto wrap = [turn](std::function<double(double, double, double)> f) {
      return [f, turn](double x, double y, double z) {
        const Vertex q = vox::untilt({x, y, z}, turn);
        return f(q.x, q.y, q.z);
      };
    };
    sh.depth = wrap(sh.depth);
    sh.surface = wrap(sh.surface);
  }
  return s;
}

TEST(InsideTest, ClosedMeshesInsideAndOutside) {
  for (const Shape& shape : shapes()) {
    auto r = makeRun();
    r->ctx.faces = shape.objects;
    int inside = 0, outside = 0;
    // An irregular lattice, so no sample sits on a face by accident.
    for (double z = shape.lo.z + 0.013; z < shape.hi.z; z += 0.37)
      for (double x = shape.lo.x + 0.021; x < shape.hi.x; x += 0.29)
        for (double y = shape.lo.y + 0.017; y < shape.hi.y; y += 0.43) {
          const double d = shape.depth(x, y, z);
          if (std::abs(d) < 0.05) continue;
          const bool got = polyAnalyze(r->ctx, x, y, z);
          ASSERT_EQ(got, d > 0) << shape.name << " at " << x << " " << y << " " << z;
          (got ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 500) << shape.name;
    EXPECT_GT(outside, 500) << shape.name;
  }
}

// Points a hair inside or outside a face answer as they lie. The points sit
// beside the middle of a segment of a section, moved along the outward
// normal of the smooth surface.
TEST(InsideTest, PointsBesideAFaceAnswerAsTheyLie) {
  for (const Shape& shape : shapes()) {
    auto r = makeRun();
    RunContext& ctx = r->ctx;
    ctx.faces = shape.objects;
    int checked = 0;
    for (double z = shape.lo.z + 1.5; z < shape.hi.z - 1 && checked < 40; z += 0.7) {
      const RunContext::Plane sec = sectionAt(ctx, 0, z);
      for (size_t k = 0; k < sec.p.size() && checked < 40; k += 7) {
        const auto& s = sec.p[k];
        if (std::hypot(s[2] - s[0], s[3] - s[1]) < 0.05) continue;
        const double x = (s[0] + s[2]) / 2, y = (s[1] + s[3]) / 2;
        if (shape.objects.size() > 1 && shape.depth(x, y, z) > 0.05) continue;  // face buried in the other object
        const double e = 1e-4;
        const double gx = shape.surface(x + e, y, z) - shape.surface(x - e, y, z);
        const double gy = shape.surface(x, y + e, z) - shape.surface(x, y - e, z);
        const double n = std::hypot(gx, gy);
        EXPECT_TRUE(polyAnalyze(ctx, x + 1e-6 * gx / n, y + 1e-6 * gy / n, z)) << shape.name << " just inside";
        EXPECT_FALSE(polyAnalyze(ctx, x - 1e-6 * gx / n, y - 1e-6 * gy / n, z)) << shape.name << " just outside";
        ++checked;
      }
    }
    EXPECT_GE(checked, 5) << shape.name;
  }
}

// Points just inside and just outside vertices of each mesh, turned so that
// no two vertices share a height: the cut through them passes right beside
// the corner.
TEST(InsideTest, PointsAtAVertex) {
  const double turn = 0.3;
  for (const Shape& shape : shapes(turn)) {
    auto r = makeRun();
    RunContext& ctx = r->ctx;
    ctx.faces = shape.objects;
    const bool cube = std::string(shape.name) == "cube";
    int checked = 0;
    for (const auto& object : shape.objects)
      for (size_t i = 0; i < object.size(); i += 3) {
        const Vertex p = object[i].a;
        // The inward direction in the unturned frame: toward the centre of
        // the box along its diagonal, or up the depth of the smooth surface.
        const Vertex q = vox::untilt(p, turn);
        Vertex g;
        const double in = 0.02;
        if (cube) {
          g = {q.x < 5 ? 1.0 : -1.0, q.y < 4 ? 1.0 : -1.0, q.z < 4.5 ? 1.0 : -1.0};
        } else {
          const double e = 1e-4;
          g = {shape.surface(p.x + e, p.y, p.z) - shape.surface(p.x - e, p.y, p.z),
               shape.surface(p.x, p.y + e, p.z) - shape.surface(p.x, p.y - e, p.z),
               shape.surface(p.x, p.y, p.z + e) - shape.surface(p.x, p.y, p.z - e)};
          const double n = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
          if (!(n > 0)) continue;
          g = {g.x / n, g.y / n, g.z / n};
          g = vox::untilt({p.x + g.x, p.y + g.y, p.z + g.z}, turn);
          g = {g.x - q.x, g.y - q.y, g.z - q.z};
        }
        const Vertex pin = vox::tilt({q.x + in * g.x, q.y + in * g.y, q.z + in * g.z}, turn);
        const Vertex pout = vox::tilt({q.x - in * g.x, q.y - in * g.y, q.z - in * g.z}, turn);
        // Only vertices with a clear inside and outside (not buried in the
        // other object, not where the two objects meet).
        if (!(shape.surface(pin.x, pin.y, pin.z) > 0.005) || !(shape.surface(pout.x, pout.y, pout.z) < -0.005))
          continue;
        EXPECT_TRUE(polyAnalyze(ctx, pin.x, pin.y, pin.z)) << shape.name << " vertex " << i;
        EXPECT_FALSE(polyAnalyze(ctx, pout.x, pout.y, pout.z)) << shape.name << " vertex " << i;
        ++checked;
      }
    EXPECT_GE(checked, 4) << shape.name;
  }
}

// The cut of one face at the heights of its corners, on exact coordinates:
// corners (0,0,0), (4,0,4), (2,2,2) on the plane x = z. A corner counts as
// above a cut only when strictly above it.
TEST(InsideTest, CutThroughACorner) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.faces = {{vox::tri({0, 0, 0}, {4, 0, 4}, {2, 2, 2})}};
  // Below the middle corner: from edge a-b to edge c-a.
  const auto& low = sectionAt(ctx, 0, 1).p;
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0], (std::array<double, 4>{1, 0, 1, 1}));
  // Through the middle corner: edge a-b and the edge rising from the corner,
  // which crosses at the corner itself.
  const auto& mid = sectionAt(ctx, 0, 2).p;
  ASSERT_EQ(mid.size(), 1u);
  EXPECT_EQ(mid[0], (std::array<double, 4>{2, 0, 2, 2}));
  // Through the lowest corner the cut is a single point, and through the top
  // corner nothing lies above it: neither adds a segment.
  EXPECT_TRUE(sectionAt(ctx, 0, 0).p.empty());
  EXPECT_TRUE(sectionAt(ctx, 0, 4).p.empty());
}

// The ray rules on hand-made cuts (the cached section of an object that
// lies far above the cut is replaced by segments drawn here).
TEST(InsideTest, RaysOnHandMadeSections) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.faces = {{faceC({0, 0, 100}, {1, 0, 100}, {0, 1, 101}, {}, {}, {}, 0)}};
  sectionAt(ctx, 0, 5);
  std::vector<std::array<double, 4>>& seg = ctx.planeArr[0].planes.back().p;
  // A diamond with corners (0,4), (4,6), (8,4), (4,2).
  seg = {{0, 4, 4, 6}, {4, 6, 8, 4}, {8, 4, 4, 2}, {4, 2, 0, 4}};
  EXPECT_TRUE(polyAnalyze(ctx, 4.25, 3.75, 5));
  EXPECT_FALSE(polyAnalyze(ctx, 9, 4.25, 5));
  EXPECT_FALSE(polyAnalyze(ctx, 4.25, 7, 5));
  // On the lower right side at (6, 3): a crossing at the point itself counts,
  // and the ray (1, 1) runs inward and leaves through the upper right side.
  EXPECT_FALSE(polyAnalyze(ctx, 6, 3, 5));
  // From (4, 3.5) the downward ray leaves through the corner (4, 2), the
  // common end of two sides on both sides of the ray: exactly one counts.
  EXPECT_TRUE(polyAnalyze(ctx, 4, 3.5, 5));
  // The ray (-1, 1) from (2, 2), outside, runs through the corner (0, 4)
  // with both its sides on one side of the ray: neither counts.
  EXPECT_FALSE(polyAnalyze(ctx, 2, 2, 5));
  // (4.5, 3.5) is inside. Its ray (1, 1) meets the line of the lower left
  // side behind its start; only a crossing ahead of the start may count.
  EXPECT_TRUE(polyAnalyze(ctx, 4.5, 3.5, 5));
  // A square turned by 45 degrees, corners (0,0), (2,2), (0,4), (-2,2). From
  // (3, 1), outside, the ray (-1, 1) runs along the side from (2,2) to (0,4):
  // that side never counts, and of the two sides meeting it at its ends,
  // both lie to one side of the ray and both count, so the ray reads even.
  seg = {{0, 0, 2, 2}, {2, 2, 0, 4}, {0, 4, -2, 2}, {-2, 2, 0, 0}};
  EXPECT_TRUE(polyAnalyze(ctx, 0.5, 2, 5));
  EXPECT_FALSE(polyAnalyze(ctx, 3, 1, 5));

  // A triangle (6,-1), (4,3), (-2,1): from (2, 2) the downward ray crosses
  // the side from (6,-1) to (-2,1) exactly at height 0, which counts like
  // any other.
  seg = {{6, -1, -2, 1}, {6, -1, 4, 3}, {4, 3, -2, 1}};
  EXPECT_TRUE(polyAnalyze(ctx, 2, 2, 5));
  EXPECT_FALSE(polyAnalyze(ctx, 2, -2, 5));
}

// Faces in any position along x and y are cut; only a face lying in the cut
// plane adds nothing (the faces rising from its edges carry the outline).
TEST(InsideTest, SectionRules) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.faces = {// Level in y (normal without x component).
               {vox::tri({0, 1, 0}, {4, 1, 0}, {0, 1, 4})},
               // Upright in x = 2 (no edge has extent along x at one height).
               {vox::tri({2, 0, 0}, {2, 4, 0}, {2, 0, 4})},
               // Lying in the plane z = 1.
               {vox::tri({0, 0, 1}, {4, 0, 1}, {0, 4, 1})}};
  EXPECT_EQ(sectionAt(ctx, 0, 1).p, (std::vector<std::array<double, 4>>{{3, 1, 0, 1}}));
  EXPECT_EQ(sectionAt(ctx, 1, 1).p, (std::vector<std::array<double, 4>>{{2, 3, 2, 0}}));
  EXPECT_TRUE(sectionAt(ctx, 2, 1).p.empty());
}

// Meshes whose faces lie exactly on cut heights and on the rays' lines: a
// box, and a wedge drawn along z (every cut is the same right triangle, its
// long side parallel to a ray). Every cut's outline closes exactly, points
// inside read inside at every height in [bottom, top), and a height equal
// to the top face's reads outside, whatever the turn.
TEST(InsideTest, AxisAlignedMeshesAtEveryHeight) {
  const std::vector<Face> box = vox::box({0, 0, 0}, {10, 10, 10});
  // The wedge: right triangle (0,0), (10,0), (0,10) in x, y, from z 0 to 10.
  std::vector<Face> wedge;
  const Vertex w[6] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {0, 10, 10}};
  auto quad = [&](int a, int b, int c, int d) {
    wedge.push_back(vox::tri(w[a], w[b], w[c]));
    wedge.push_back(vox::tri(w[a], w[c], w[d]));
  };
  wedge.push_back(vox::tri(w[0], w[2], w[1]));
  wedge.push_back(vox::tri(w[3], w[4], w[5]));
  quad(0, 1, 4, 3);
  quad(1, 2, 5, 4);
  quad(2, 0, 3, 5);
  struct Case {
    const char* name;
    std::vector<Face> faces;
    std::function<bool(double, double)> in;  // strictly inside the cut
  };
  const std::vector<Case> cases = {
      {"box", box, [](double x, double y) { return x > 0 && x < 10 && y > 0 && y < 10; }},
      {"wedge", wedge, [](double x, double y) { return x > 0 && y > 0 && x + y < 10; }}};
  for (const Case& c : cases)
    for (double turn : {0.0, 1e-7}) {
      auto r = makeRun();
      RunContext& ctx = r->ctx;
      ctx.faces = {turn == 0 ? c.faces : vox::tilted(c.faces, turn)};
      for (double z : {0.0, 0.25, 2.5, 5.0, 7.5, 9.75, 10.0}) {
        // Turned, the bottom and top faces no longer lie in one cut.
        if (turn != 0 && (z == 0 || z == 10)) continue;
        const auto& seg = sectionAt(ctx, 0, z).p;
        // Every end point is the end of exactly as many segments as start
        // there: the two faces of an edge cut it to the same bits.
        std::map<std::pair<double, double>, int> ends;
        for (const auto& e : seg) {
          ends[{e[0], e[1]}] += 1;
          ends[{e[2], e[3]}] += 1;
        }
        for (const auto& [pt, n] : ends) EXPECT_EQ(n % 2, 0) << c.name << " z " << z << " end " << pt.first;
        const bool top = z == 10.0;
        for (double x = 0.5; x < 10; x += 0.5)
          for (double y = 0.5; y < 10; y += 0.5) {
            if (c.in(x - 1e-3, y - 1e-3) != c.in(x + 1e-3, y + 1e-3)) continue;  // on the surface
            const bool want = !top && c.in(x, y);
            ASSERT_EQ(polyAnalyze(ctx, x, y, z), want) << c.name << " turn " << turn << " at " << x << " " << y
                                                        << " z " << z;
          }
      }
    }
}

TEST(InsideTest, SliceCache) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  const auto cube = vox::tilted(vox::box({0, 0, 0}, {4, 4, 4}));
  ctx.faces = {cube, cube};  // two overlapping objects
  ctx.levels.assign(2, 0);
  EXPECT_TRUE(polyAnalyze(ctx, 2, 2, 2));
  // The first object holds the point: the second is not cut at that height.
  EXPECT_EQ(ctx.levels, (std::vector<int64_t>{1, 0}));
  EXPECT_TRUE(polyAnalyze(ctx, 1, 3, 2));
  EXPECT_EQ(ctx.levels, (std::vector<int64_t>{1, 0}));
  // Outside: both objects are cut, once.
  EXPECT_FALSE(polyAnalyze(ctx, 6, 2, 3));
  EXPECT_FALSE(polyAnalyze(ctx, 7, 2, 3));
  EXPECT_EQ(ctx.levels, (std::vector<int64_t>{2, 1}));
  // A height where the objects have no cut is cut once and then cached too.
  EXPECT_FALSE(polyAnalyze(ctx, 2, 2, 9));
  EXPECT_FALSE(polyAnalyze(ctx, 2, 2, 9));
  EXPECT_EQ(ctx.levels, (std::vector<int64_t>{3, 2}));
  // Heights are compared exactly: the next double up is a new cut.
  EXPECT_TRUE(polyAnalyze(ctx, 2, 2, std::nextafter(2.0, 3.0)));
  EXPECT_EQ(ctx.levels, (std::vector<int64_t>{4, 2}));
  // -0 and +0 are the same height.
  polyAnalyze(ctx, 9, 9, 0.0);
  polyAnalyze(ctx, 9, 9, -0.0);
  EXPECT_EQ(ctx.levels, (std::vector<int64_t>{5, 3}));
  // Dropping the cache changes no answer; the heights are cut again.
  dropSlices(ctx);
  EXPECT_TRUE(polyAnalyze(ctx, 2, 2, 2));
  EXPECT_FALSE(polyAnalyze(ctx, 6, 2, 3));
  EXPECT_EQ(ctx.levels, (std::vector<int64_t>{7, 4}));
}

// The cut of every face, written out on its own: the reference for the face
// buckets, which must not lose or add a segment at any height. An edge
// crosses when one end lies strictly above the cut and the other not; its
// crossing point is interpolated from the end with the lower (z, x, y).
std::vector<std::array<double, 4>> cutEveryFace(const std::vector<Face>& faces, double pz) {
  std::vector<std::array<double, 4>> out;
  for (const Face& f : faces) {
    const Vertex c[3] = {f.a, f.b, f.c};
    std::vector<double> pts;
    for (int k = 0; k < 3; ++k) {
      Vertex s = c[k], t = c[(k + 1) % 3];
      if ((s.z > pz) == (t.z > pz)) continue;
      const bool tFirst = t.z != s.z ? t.z < s.z : (t.x != s.x ? t.x < s.x : t.y < s.y);
      if (tFirst) std::swap(s, t);
      const double r = (pz - s.z) / (t.z - s.z);
      pts.push_back(s.x + (t.x - s.x) * r);
      pts.push_back(s.y + (t.y - s.y) * r);
    }
    if (pts.size() == 4 && (pts[0] != pts[2] || pts[1] != pts[3])) out.push_back({pts[0], pts[1], pts[2], pts[3]});
  }
  return out;
}

bool sameBits(const std::vector<std::array<double, 4>>& a, const std::vector<std::array<double, 4>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    for (int k = 0; k < 4; ++k)
      if (std::memcmp(&a[i][k], &b[i][k], sizeof(double)) != 0) return false;
  return true;
}

TEST(InsideTest, FaceBucketsMissNoCut) {
  // A tilted sphere, a sliver, a nearly upright face and a face with a NaN.
  std::vector<Face> faces = vox::tilted(vox::sphere({30, 20, 25}, 18, 12, 18));
  faces.push_back(vox::tri({1, 1, 1}, {40, 1.000001, 1.0000001}, {20, 1.0000005, 1.00000005}));
  faces.push_back(vox::tri({5, 2, 3}, {5.0000000001, 9, 3.0000000001}, {9, 4, 3.00000000000001}));
  faces.push_back(vox::tri({5, 2, 3}, {std::nan(""), 9, 3}, {9, 4, 7}));
  std::vector<double> heights;
  for (const Face& f : faces)
    for (double z : {f.a.z, qn::centroid(f).z})
      for (double h : {z, std::nextafter(z, -1e9), std::nextafter(z, 1e9), z + 1e-9, z - 1e-9}) heights.push_back(h);
  for (double h = -300; h < 300; h += 0.731) heights.push_back(h);
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.faces = {faces};
  for (double h : heights)
    ASSERT_TRUE(sameBits(sectionAt(ctx, 0, h).p, cutEveryFace(faces, h))) << "height " << h;
}

}  // namespace
