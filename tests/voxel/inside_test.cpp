// The inside test: closed meshes at points inside, outside, on a face and at
// the height of a vertex; the section rules; the slice cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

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

// A point exactly on a section segment: the segment counts for all three rays
// (mu = 0, phi = y); an inward ray also crosses the far side, so the point
// is outside. Points a hair inside or outside answer as they lie.
TEST(InsideTest, PointOnAFaceIsOutsideAndNeighboursAnswerAsTheyLie) {
  for (const Shape& shape : shapes()) {
    auto r = makeRun();
    RunContext& ctx = r->ctx;
    ctx.faces = shape.objects;
    int checked = 0;
    for (double z = shape.lo.z + 1.5; z < shape.hi.z - 1 && checked < 40; z += 0.7) {
      const RunContext::Plane sec = sectionAt(ctx, 0, z);
      for (size_t k = 0; k < sec.p.size() && checked < 40; k += 7) {
        const auto& s = sec.p[k];
        const double w = s[0], v = s[1];
        if (w == 0 || std::abs(w) == 1) continue;  // parallel to a ray
        // Mid-segment, and x found so that x - y*w - v is exactly 0.
        const double y = (s[2] + s[3]) / 2;
        if (std::abs(s[2] - s[3]) < 0.05) continue;
        double x = y * w + v;
        for (int i = 0; i < 8 && x - y * w - v != 0; ++i) x = std::nextafter(x, (x - y * w - v) > 0 ? -1e300 : 1e300);
        if (x - y * w - v != 0) continue;
        if (shape.objects.size() > 1 && shape.depth(x, y, z) > 0.05) continue;  // face buried in the other object
        EXPECT_FALSE(polyAnalyze(ctx, x, y, z)) << shape.name << " on the face at z " << z;
        // The outward normal of the cut in the section plane, from the depth.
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

// The cut of one face through a corner, on exact coordinates: corners
// (0,0,0), (4,0,4), (2,2,2) on the plane x = z.
TEST(InsideTest, CutThroughACorner) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.faces = {{vox::tri({0, 0, 0}, {4, 0, 4}, {2, 2, 2})}};
  // Below the middle corner: from edge a-b (height 0) to edge a-c (height 1),
  // the lower-numbered edge first.
  const auto& low = sectionAt(ctx, 0, 1).p;
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0], (std::array<double, 4>{0, 1, 0, 1}));
  // Through the middle corner all three edges cross: the face adds nothing.
  EXPECT_TRUE(sectionAt(ctx, 0, 2).p.empty());
  // Through the top corner (4,0,4) only its two edges cross, both there.
  const auto& top = sectionAt(ctx, 0, 4).p;
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0], (std::array<double, 4>{0, 4, 0, 0}));
}

// The ray rules on hand-made cuts (an empty object's cached section is
// replaced by segments drawn here).
TEST(InsideTest, RaysOnHandMadeSections) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  ctx.faces = {{}};
  sectionAt(ctx, 0, 5);
  std::vector<std::array<double, 4>>& seg = ctx.planeArr[0].planes.back().p;
  // A diamond with corners (0,4), (4,6), (8,4), (4,2): sides x = 2y - 8,
  // x = -2y + 16, x = 2y and x = -2y + 8.
  seg = {{2, -8, 4, 6}, {-2, 16, 6, 4}, {2, 0, 4, 2}, {-2, 8, 2, 4}};
  EXPECT_TRUE(polyAnalyze(ctx, 4.25, 3.75, 5));
  EXPECT_FALSE(polyAnalyze(ctx, 9, 4.25, 5));
  EXPECT_FALSE(polyAnalyze(ctx, 4.25, 7, 5));
  // On the side x = 2y at (6, 3): mu = 0 for every ray, so that side counts
  // three times, and an inward ray also leaves through another side.
  EXPECT_FALSE(polyAnalyze(ctx, 6, 3, 5));
  // From (4, 3.5) the downward ray leaves through the corner (4, 2), the
  // common end of two sides: both count and the point reads outside.
  EXPECT_FALSE(polyAnalyze(ctx, 4, 3.5, 5));
  // (4.5, 3.5) is inside. Its ray (1, 1) meets the side x = -2y + 8 behind
  // its start (mu < 0, at height 2.33, within that side); only a crossing
  // ahead of the start may count, or that ray would read even.
  EXPECT_TRUE(polyAnalyze(ctx, 4.5, 3.5, 5));

  // A triangle (6,-1), (4,3), (-2,1): from (2, 2) the downward ray crosses
  // the side x = -4y + 2 exactly at height 0, which counts like any other.
  seg = {{-4, 2, -1, 1}, {-0.5, 5.5, -1, 3}, {3, -5, 3, 1}};
  EXPECT_TRUE(polyAnalyze(ctx, 2, 2, 5));
  EXPECT_FALSE(polyAnalyze(ctx, 2, -2, 5));
}

TEST(InsideTest, SectionRules) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  // A horizontal face: its normal has no x component, so it adds nothing.
  ctx.faces = {{vox::tri({0, 1, 0}, {4, 1, 0}, {0, 1, 4})},
               // Upright in x = 2: every edge lacks extent along x and never crosses.
               {vox::tri({2, 0, 0}, {2, 4, 0}, {2, 0, 4})},
               // The same triangle turned a little crosses as expected.
               vox::tilted({vox::tri({2, 0, 0}, {2, 4, 0}, {2, 0, 4})}, 0.01)};
  EXPECT_TRUE(sectionAt(ctx, 0, 1).p.empty());
  EXPECT_TRUE(sectionAt(ctx, 1, 1).p.empty());
  EXPECT_EQ(sectionAt(ctx, 2, 1).p.size(), 1u);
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

// The cut of every face, as the section rule states it: the reference for
// the face buckets, which must not lose or add a segment at any height.
std::vector<std::array<double, 4>> cutEveryFace(const std::vector<Face>& faces, double pz) {
  std::vector<std::array<double, 4>> out;
  for (const Face& f : faces) {
    const Vertex &a = f.a, &b = f.b, &c = f.c;
    const double E[3][3] = {{a.x - b.x, a.y - b.y, a.z - b.z}, {a.x - c.x, a.y - c.y, a.z - c.z},
                            {b.x - c.x, b.y - c.y, b.z - c.z}};
    const Vertex* B[3] = {&a, &c, &b};
    const Vertex* S[3] = {&a, &a, &b};
    const Vertex* T[3] = {&b, &c, &c};
    const double nx = E[0][1] * E[1][2] - E[0][2] * E[1][1];
    const double ny = E[0][2] * E[1][0] - E[0][0] * E[1][2];
    const double nz = E[0][0] * E[1][1] - E[0][1] * E[1][0];
    const double d = nx * a.x + ny * a.y + nz * a.z;
    const double w = -ny / nx, v = (d - nz * pz) / nx;
    std::vector<double> h;
    for (int k = 0; k < 3; ++k) {
      const double t = (B[k]->x - B[k]->y * w - v) / (w * E[k][1] - E[k][0]);
      const double tS = (S[k]->x - B[k]->x) / E[k][0], tT = (T[k]->x - B[k]->x) / E[k][0];
      if ((tT <= t && t <= tS) || (tS <= t && t <= tT)) h.push_back(B[k]->y + t * E[k][1]);
    }
    if (h.size() == 2) out.push_back({w, v, h[0], h[1]});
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
