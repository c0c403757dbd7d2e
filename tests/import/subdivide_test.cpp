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

// Every piece a reader gets from one object's list, in order.
std::vector<Face> walk(const qn::FaceList& list) {
  std::vector<Face> out;
  qn::forEachPiece(list, [&](const Face& f) { out.push_back(f); });
  return out;
}

bool sameBits(double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); }
bool sameFace(const Face& p, const Face& q) {
  for (auto [x, y] : {std::pair{p.a.x, q.a.x}, {p.a.y, q.a.y}, {p.a.z, q.a.z}, {p.b.x, q.b.x}, {p.b.y, q.b.y},
                      {p.b.z, q.b.z}, {p.c.x, q.c.x}, {p.c.y, q.c.y}, {p.c.z, q.c.z}, {p.ta.u, q.ta.u},
                      {p.ta.v, q.ta.v}, {p.tb.u, q.tb.u}, {p.tb.v, q.tb.v}, {p.tc.u, q.tc.u}, {p.tc.v, q.tc.v}})
    if (!sameBits(x, y)) return false;
  return p.m == q.m;
}

// The subdivision that stores every piece, written out on its own: a face
// that passes as it is, else four quarters built from the edge midpoints,
// stored when the first passes and split again otherwise.
// The pieces the readers walk must be these, bit for bit and in this order.
void storedSplit(const Face& f, double limit, std::vector<Face>& out) {
  auto far = [&](const Vertex& p, const Vertex& q) {
    const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) > limit;
  };
  auto m = [](const Vertex& p, const Vertex& q) {
    return Vertex{(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5};
  };
  auto mt = [](const TextureCoordinate& p, const TextureCoordinate& q) {
    return TextureCoordinate{(p.u + q.u) * 0.5, (p.v + q.v) * 0.5};
  };
  const Vertex ab = m(f.a, f.b), bc = m(f.b, f.c), ac = m(f.a, f.c);
  const TextureCoordinate tab = mt(f.ta, f.tb), tbc = mt(f.tb, f.tc), tac = mt(f.ta, f.tc);
  const Face q[4] = {{f.a, ab, ac, f.ta, tab, tac, f.m},
                     {f.b, bc, ab, f.tb, tbc, tab, f.m},
                     {f.c, ac, bc, f.tc, tac, tbc, f.m},
                     {ab, bc, ac, tab, tbc, tac, f.m}};
  const bool pass = !far(q[0].a, q[0].b) && !far(q[0].b, q[0].c) && !far(q[0].a, q[0].c);
  for (const Face& piece : q) {
    if (pass)
      out.push_back(piece);
    else
      storedSplit(piece, limit, out);
  }
}
std::vector<Face> storedPieces(const std::vector<Face>& faces, double limit) {
  std::vector<Face> out;
  for (const Face& f : faces) {
    if (!(len(f.a, f.b) > limit) && !(len(f.b, f.c) > limit) && !(len(f.a, f.c) > limit))
      out.push_back(f);
    else
      storedSplit(f, limit, out);
  }
  return out;
}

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
  const std::vector<Face> pieces = walk(ctx.interpolationArr[1]);
  ASSERT_EQ(pieces.size(), 1u + 4u);
  EXPECT_TRUE(sameFace(pieces[0], shortFace));
  EXPECT_EQ(ctx.faces[1].size(), 2u);  // the input stays
  // A run within a second prints only the closing line and an empty line.
  EXPECT_EQ(c.out.str(), "Interpolated 100.0% of geometry\n\n");
}

// The pieces are not stored: each object keeps its faces (80 bytes a face,
// 128 with texture coordinates, only for an object that has any) and every
// walk makes the pieces again. A walk gives exactly the pieces a storing
// subdivision would hold, bit for bit and in the same order, as often as it is
// asked, and the count the readers' progress lines divide by is theirs.
TEST(MeshSubdivide, WalksGiveTheStoredPiecesAgain) {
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
  // Slivers as a CAD cylinder's side has them: long, a fraction of a stud
  // across, at odd angles so that the midpoints round.
  const Face sliver = tri({0, 0, 0}, {9.5, 0.01, 0}, {9.6, 0, 0.02}, 2);
  const Face upright = qn::faceC({3.1, 0.7, 1.3}, {3.2, 0.7, 1.31}, {3.15, 17.9, 1.29}, {0.125, 0.375}, {0.875, 0.375},
                                 {0.5, 1.0 / 3}, 5);
  Face oddTexture = upright;  // -0 is a texture coordinate too
  oddTexture.ta = {-0.0, 0.0};
  const std::vector<std::vector<Face>> objects = {
      {},
      {plain(shortFace)},
      {plain(longFace()), plain(twice), plain(shortFace), plain(big)},
      {plain(big), sliver, plain(big)},  // textured from the second face on
      {longFace()},
      {plain(upright), upright, plain(sliver), oddTexture, shortFace},
  };
  const std::vector<bool> textured = {false, false, false, true, true, true};
  ctx.faces = objects;
  qn::interpolateFaces(ctx);
  ASSERT_EQ(ctx.interpolationArr.size(), objects.size());
  for (size_t o = 0; o < objects.size(); ++o) {
    const std::vector<Face> expected = storedPieces(objects[o], 0.49);
    const qn::FaceList& list = ctx.interpolationArr[o];
    EXPECT_EQ(list.size(), expected.size()) << "object " << o;
    EXPECT_EQ(list.bytesReserved(), objects[o].size() * (textured[o] ? 128 : 80)) << "object " << o;
    for (int pass = 0; pass < 2; ++pass) {
      const std::vector<Face> got = walk(list);
      ASSERT_EQ(got.size(), expected.size()) << "object " << o;
      for (size_t i = 0; i < got.size(); ++i) ASSERT_TRUE(sameFace(got[i], expected[i])) << o << " " << i;
    }
  }
  // The sliver objects split into thousands of pieces yet hold a few faces.
  EXPECT_GT(ctx.interpolationArr[3].size(), 1000u);
  EXPECT_GT(ctx.interpolationArr[5].size(), 10000u);
  EXPECT_EQ(ctx.interpolationArr[5].bytesReserved(), 5u * 128);
  // bta appends the same split.
  std::vector<Face> appended;
  qn::bta(sliver, appended, 0.49);
  const std::vector<Face> expected = storedPieces({sliver}, 0.49);
  ASSERT_EQ(appended.size(), expected.size());
  for (size_t i = 0; i < appended.size(); ++i) ASSERT_TRUE(sameFace(appended[i], expected[i])) << i;
}

// A list kept without texture coordinates takes them on at the first face
// that has any; the faces before it read back with +0 (and -0 counts as one).
// Faces given as a list are pieces already and stay whole, however long.
TEST(MeshSubdivide, FaceListTakesTextureCoordinatesWhenTheyCome) {
  qn::FaceList list(0.49);
  list.reserve(3, false);
  const Face flat = qn::faceC({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}, {}, {}, 4);
  Face negativeZero = flat;
  negativeZero.tb.v = -0.0;
  list.push_back(flat, 64);
  EXPECT_EQ(list.bytesReserved(), 3u * 80);
  list.push_back(negativeZero, 64);
  list.push_back(flat, 64);
  EXPECT_EQ(list.bytesReserved(), 3u * 128);
  ASSERT_EQ(list.faceCount(), 3u);
  EXPECT_EQ(list.size(), 3u * 64);
  EXPECT_TRUE(std::signbit(list.face(1).tb.v));
  EXPECT_FALSE(std::signbit(list.face(0).tb.v));
  EXPECT_FALSE(std::signbit(list.face(2).tb.v));
  EXPECT_EQ(list.face(2).c.z, 9);
  EXPECT_EQ(list.face(0).m, 4u);

  const qn::FaceList given{longFace(), flat};
  EXPECT_EQ(given.size(), 2u);
  const std::vector<Face> pieces = walk(given);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_TRUE(sameFace(pieces[0], longFace()));
  EXPECT_TRUE(sameFace(pieces[1], flat));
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
