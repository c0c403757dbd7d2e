// Midpoint subdivision of the faces.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>

#include "import/import.h"
#include "mesh_test_util.h"

namespace {

using meshtest::Ctx;
using qn::Face;
using qn::TextureCoordinate;
using qn::Vertex;

double len(const Vertex& p, const Vertex& q) { return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z); }

Face tri(Vertex a, Vertex b, Vertex c, uint32_t m = 7) { return qn::faceC(a, b, c, {0, 0}, {1, 0}, {0, 1}, m); }

bool sameVertex(const Vertex& p, const Vertex& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// Edges of 1.0 (a-b), 0.8 (b-c) and 0.3 (a-c).
Face longFace() {
  const double cx = (0.09 - 0.64 + 1) / 2;
  return tri({0, 0, 0}, {1, 0, 0}, {cx, std::sqrt(0.09 - cx * cx), 0});
}

TEST(MeshSubdivide, DensityCheckLetsAnEdgeOfExactlyTheLimitPass) {
  EXPECT_TRUE(qn::densityCheck(tri({0, 0, 0}, {0.49, 0, 0}, {0.245, 0.3, 0}), 0.49));
  EXPECT_FALSE(qn::densityCheck(tri({0, 0, 0}, {0.4900001, 0, 0}, {0.245, 0.3, 0}), 0.49));
  EXPECT_FALSE(qn::densityCheck(tri({0, 0, 0}, {0.1, 0, 0}, {0, 0, 0.5}), 0.49));  // a-c
  EXPECT_TRUE(qn::densityCheck(tri({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), 0.49));
}

TEST(MeshSubdivide, LongFaceSplitsTwiceDepthFirst) {
  const Face f = longFace();
  std::vector<Face> out;
  qn::bta(f, out, 0.49);
  ASSERT_EQ(out.size(), 16u);
  for (const Face& p : out) {
    EXPECT_NEAR(len(p.a, p.b) + len(p.b, p.c) + len(p.a, p.c), 0.25 + 0.2 + 0.075, 1e-12);
    EXPECT_LE(len(p.a, p.b), 0.49);
    EXPECT_LE(len(p.b, p.c), 0.49);
    EXPECT_LE(len(p.a, p.c), 0.49);
    EXPECT_EQ(p.m, 7u);
  }
  const Vertex ab{0.5, 0, 0};
  // The pieces of (a, ab, ac) come first, then those of (b, bc, ab), of
  // (c, ac, bc) and of (ab, bc, ac).
  EXPECT_TRUE(sameVertex(out[0].a, f.a));
  EXPECT_TRUE(sameVertex(out[1].a, ab));
  EXPECT_TRUE(sameVertex(out[4].a, f.b));
  EXPECT_TRUE(sameVertex(out[8].a, f.c));
  EXPECT_TRUE(sameVertex(out[12].a, ab));
  EXPECT_TRUE(sameVertex(out[0].b, Vertex{0.25, 0, 0}));
  // Texture positions are halved alongside.
  EXPECT_EQ(out[0].tb.u, 0.25);
  EXPECT_EQ(out[0].tc.v, 0.25);
  EXPECT_EQ(out[4].ta.u, 1);
}

TEST(MeshSubdivide, EdgeOfTwiceTheLimitSplitsOnce) {
  std::vector<Face> out;
  qn::bta(tri({0, 0, 0}, {0.98, 0, 0}, {0.49, 0.1, 0}), out, 0.49);
  EXPECT_EQ(out.size(), 4u);
}

TEST(MeshSubdivide, InterpolateKeepsObjectsAndShortFaces) {
  Ctx c;
  qn::RunContext& ctx = c.ctx;
  ctx.univScale = 0.5;  // half a stud per unit: the limit becomes 0.98 units
  const Face shortFace = tri({0, 0, 0}, {0.6, 0, 0}, {0, 0.6, 0});
  ctx.faces = {{}, {shortFace, longFace()}};
  qn::interpolateFaces(ctx);
  EXPECT_EQ(ctx.interpolationRequiredDensity, 0.49 / 0.5);
  ASSERT_EQ(ctx.interpolationArr.size(), 2u);
  EXPECT_TRUE(ctx.interpolationArr[0].empty());
  ASSERT_EQ(ctx.interpolationArr[1].size(), 1u + 4u);
  const Face kept = ctx.interpolationArr[1][0];
  EXPECT_TRUE(sameVertex(kept.b, shortFace.b));
  EXPECT_EQ(kept.tc.v, 1);
  EXPECT_EQ(ctx.faces[1].size(), 2u);  // the input stays
  // A run within a second prints only the closing line and an empty line.
  EXPECT_EQ(c.out.str(), "Interpolated 100.0% of geometry\n\n");
}

// Each object's list is allocated once, at the size the split rule gives (a
// list grown by doubling holds up to twice its pieces at the peak), and keeps
// texture coordinates only for an object that has any; what is read back is
// what the split made, bit for bit.
TEST(MeshSubdivide, ListsAreAllocatedAtTheirFinalSize) {
  Ctx c;
  qn::RunContext& ctx = c.ctx;
  ctx.univScale = 1;
  auto plain = [](Face f) {
    f.ta = f.tb = f.tc = {};
    return f;
  };
  const Face shortFace = tri({0, 0, 0}, {0.3, 0, 0}, {0, 0.3, 0});
  const Face twice = tri({0, 0, 0}, {0.98, 0, 0}, {0.49, 0.1, 0}, 3);
  const Face big = tri({0.1, 0.2, 0.3}, {7.3, 0.25, 0.1}, {1.1, 5.2, 0.4});
  const Face sliver = tri({0, 0, 0}, {9.5, 0.01, 0}, {9.6, 0, 0.02}, 2);
  const std::vector<std::vector<Face>> objects = {
      {},
      {plain(shortFace)},
      {plain(longFace()), plain(twice), plain(shortFace), plain(big)},
      {plain(big), sliver, plain(big)},  // textured from the second face on
      {longFace()},
  };
  const std::vector<bool> textured = {false, false, false, true, true};
  ctx.faces = objects;
  qn::interpolateFaces(ctx);
  ASSERT_EQ(ctx.interpolationArr.size(), objects.size());
  auto same = [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); };
  auto sameFace = [&](const Face& p, const Face& q) {
    for (auto [x, y] : {std::pair{p.a.x, q.a.x}, {p.a.y, q.a.y}, {p.a.z, q.a.z}, {p.b.x, q.b.x}, {p.b.y, q.b.y},
                        {p.b.z, q.b.z}, {p.c.x, q.c.x}, {p.c.y, q.c.y}, {p.c.z, q.c.z}, {p.ta.u, q.ta.u},
                        {p.ta.v, q.ta.v}, {p.tb.u, q.tb.u}, {p.tb.v, q.tb.v}, {p.tc.u, q.tc.u}, {p.tc.v, q.tc.v}})
      if (!same(x, y)) return false;
    return p.m == q.m;
  };
  for (size_t o = 0; o < objects.size(); ++o) {
    std::vector<Face> expected;
    for (const Face& f : objects[o]) {
      if (qn::densityCheck(f, 0.49))
        expected.push_back(f);
      else
        qn::bta(f, expected, 0.49);
    }
    const qn::FaceList& got = ctx.interpolationArr[o];
    ASSERT_EQ(got.size(), expected.size()) << "object " << o;
    EXPECT_EQ(got.bytesReserved(), got.size() * (textured[o] ? 128 : 80)) << "object " << o;
    for (size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(sameFace(got[i], expected[i])) << o << " " << i;
  }
  EXPECT_GT(ctx.interpolationArr[3].size(), 1000u);
}

// A list kept without texture coordinates takes them on at the first face
// that has any; the faces before it read back with +0 (and -0 counts as one).
TEST(MeshSubdivide, FaceListTakesTextureCoordinatesWhenTheyCome) {
  qn::FaceList list;
  list.reserve(3, false);
  const Face flat = qn::faceC({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}, {}, {}, 4);
  Face negativeZero = flat;
  negativeZero.tb.v = -0.0;
  list.push_back(flat);
  EXPECT_EQ(list.bytesReserved(), 3u * 80);
  list.push_back(negativeZero);
  list.push_back(flat);
  EXPECT_EQ(list.bytesReserved(), 3u * 128);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(std::signbit(list[1].tb.v));
  EXPECT_FALSE(std::signbit(list[0].tb.v));
  EXPECT_FALSE(std::signbit(list[2].tb.v));
  EXPECT_EQ(list[2].c.z, 9);
  EXPECT_EQ(list[0].m, 4u);
}

// The grid fills still cut the imported faces after the subdivided ones go.
TEST(MeshSubdivide, ReleaseKeepsTheImportedFaces) {
  Ctx c;
  qn::RunContext& ctx = c.ctx;
  ctx.faces = {{longFace()}, {longFace(), longFace()}};
  qn::interpolateFaces(ctx);
  ASSERT_EQ(ctx.interpolationArr.size(), 2u);
  qn::releaseSubdividedFaces(ctx);
  EXPECT_TRUE(ctx.interpolationArr.empty());
  EXPECT_EQ(ctx.interpolationArr.capacity(), 0u);
  ASSERT_EQ(ctx.faces.size(), 2u);
  EXPECT_EQ(ctx.faces[1].size(), 2u);
  EXPECT_TRUE(sameVertex(ctx.faces[1][1].c, longFace().c));
}

TEST(MeshSubdivide, ProgressLineWhenASecondHasPassed) {
  Ctx c;
  qn::RunContext& ctx = c.ctx;
  const Face f = tri({0, 0, 0}, {0.1, 0, 0}, {0, 0.1, 0});
  ctx.faces = {{f, f, f}};
  ctx.printRefreshClock = qn::Clock::now() - std::chrono::seconds(5);
  qn::interpolateFaces(ctx);
  // Not after the first face; after the second 20000 / 3 = 6666 hundredths.
  EXPECT_EQ(c.out.str(), "Interpolated 66.66% of geometry\nInterpolated 100.0% of geometry\n\n");
}

TEST(MeshSubdivide, NoFacesStillCloses) {
  Ctx c;
  qn::interpolateFaces(c.ctx);
  EXPECT_TRUE(c.ctx.interpolationArr.empty());
  EXPECT_EQ(c.out.str(), "Interpolated 100.0% of geometry\n\n");
}

TEST(MeshSubdivide, ScaleThatIsNotPositiveIsRefused) {
  for (double s : {0.0, -2.0}) {
    Ctx c;
    c.ctx.univScale = s;
    c.ctx.faces = {{longFace()}};
    const std::string line = meshtest::abortLine([&] { qn::interpolateFaces(c.ctx); });
    EXPECT_NE(line.find("Cannot subdivide the model"), std::string::npos) << line;
  }
}

}  // namespace
