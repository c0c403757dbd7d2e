// Faces listed more than once: a copy goes only where every edge of the
// surface stays shared by an even number of faces (or, where no count of
// copies does that, down to one copy each), so that the crossing count
// reads the model as the faces once drawn. Fixtures are closed bodies
// (cubes and boxes), open trays and sheets, written as triangles and as
// OBJ quads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "import/import.h"

namespace qn {
namespace {

Face tri(const Vertex& a, const Vertex& b, const Vertex& c, uint32_t m = 0) {
  return faceC(a, b, c, {}, {}, {}, m);
}

using Quad = std::array<Vertex, 4>;

// The six sides of a box, each facing out; a quad (a, b, c, d) splits into
// (a, b, c) and (a, c, d), so boxes that touch split their common side the
// same way.
std::vector<Quad> box(const Vertex& lo, const Vertex& hi) {
  auto corner = [&](int i) {
    return Vertex{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
  };
  const int sides[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  std::vector<Quad> q;
  for (const auto& s : sides) q.push_back({corner(s[0]), corner(s[1]), corner(s[2]), corner(s[3])});
  return q;
}

std::vector<Quad> cube(double x, double y, double z, double side = 10) {
  return box({x, y, z}, {x + side, y + side, z + side});
}

// A cube without its top: an open tray.
std::vector<Quad> tray() {
  std::vector<Quad> q = cube(0, 0, 0);
  q.erase(q.begin() + 3);
  return q;
}

// A square sheet across the middle of a cube of side 30.
std::vector<Quad> sheet() { return {Quad{Vertex{3, 15, 3}, {27, 15, 3}, {27, 15, 27}, {3, 15, 27}}}; }

// A body's sides, written as they face or turned inward: every triangle
// reversed, or, as OBJ quads, every quad read the other way round from its
// last corner (so split along the other diagonal).
struct Body {
  std::vector<Quad> sides;
  bool turned = false;
};

Body turned(std::vector<Quad> sides) { return {std::move(sides), true}; }

// An object's faces: bodies in order, each in its own material (1, 2, ...),
// as triangles or as OBJ quads (and then their fans).
struct Object {
  std::vector<Face> faces;
  std::vector<FaceFan> fans;
};

Object write(const std::vector<Body>& bodies, bool quads) {
  Object o;
  uint32_t m = 0;
  for (const Body& body : bodies) {
    ++m;
    for (Quad q : body.sides) {
      if (quads) {
        if (body.turned) std::reverse(q.begin(), q.end());
        // The reader's fan: (v0, v1, v2), then (v2, v3, v0).
        o.fans.push_back({o.faces.size(), 4});
        o.faces.push_back(tri(q[0], q[1], q[2], m));
        o.faces.push_back(tri(q[2], q[3], q[0], m));
      } else if (body.turned) {
        o.faces.push_back(tri(q[2], q[1], q[0], m));
        o.faces.push_back(tri(q[3], q[2], q[0], m));
      } else {
        o.faces.push_back(tri(q[0], q[1], q[2], m));
        o.faces.push_back(tri(q[0], q[2], q[3], m));
      }
    }
  }
  return o;
}

// How many faces of each material stand, from material 0.
std::vector<size_t> perMaterial(const std::vector<Face>& faces, size_t bodies) {
  std::vector<size_t> n(bodies + 1, 0);
  for (const Face& f : faces) ++n.at(f.m);
  return n;
}

TEST(DoubledFaces, CopiesThatLeaveEveryEdgeEvenGoTheRestStay) {
  const std::vector<Quad> c = cube(0, 0, 0), right = cube(10, 0, 0), big = cube(0, 0, 0, 30);
  struct Case {
    const char* name;
    std::vector<Body> bodies;
    // What stays of each body (by material, from 1), in faces.
    std::vector<size_t> left;
  } cases[] = {
      // Every edge is even with one copy of each: the model written once.
      {"a closed cube written double-sided", {{c}, turned(c)}, {12, 0}},
      {"a closed cube written twice", {{c}, {c}}, {12, 0}},
      {"a closed cube written twice double-sided", {{c}, turned(c), {c}, turned(c)}, {12, 0, 0, 0}},
      // One copy of the common side would leave its rim on three faces; half
      // of its four copies leaves it on four.
      {"two touching cubes written double-sided", {{c}, turned(c), {right}, turned(right)}, {12, 2, 10, 0}},
      {"two touching cubes written double-sided, one side thrice",
       {{c}, turned(c), {right}, turned(right), {{right[2]}}},
       {12, 2, 10, 0, 0}},
      // Each body brings its own copy of the side it shares: both count.
      {"two touching cubes", {{c}, {right}}, {12, 12}},
      {"three cubes in an L", {{c}, {right}, {cube(10, 10, 0)}}, {12, 12, 12}},
      {"a block of two by two by two cubes",
       {{c}, {right}, {cube(0, 10, 0)}, {cube(10, 10, 0)}, {cube(0, 0, 10)}, {cube(10, 0, 10)},
        {cube(0, 10, 10)}, {cube(10, 10, 10)}},
       {12, 12, 12, 12, 12, 12, 12, 12}},
      // A sheet in both windings counts as none, open or inside a body.
      {"a double-sided tray", {{tray()}, turned(tray())}, {10, 10}},
      {"a double-sided sheet", {{sheet()}, turned(sheet())}, {2, 2}},
      {"a sheet in both windings inside a cube", {{big}, {sheet()}, turned(sheet())}, {12, 2, 2}},
  };
  for (bool quads : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (quads ? " as quads" : " as triangles"));
      Object o = write(c.bodies, quads);
      const size_t before = o.faces.size();
      size_t stays = 0;
      for (size_t n : c.left) stays += n;
      EXPECT_EQ(dropDoubledFaces(o.faces, o.fans), before - stays);
      std::vector<size_t> want{0};
      want.insert(want.end(), c.left.begin(), c.left.end());
      EXPECT_EQ(perMaterial(o.faces, c.bodies.size()), want);
    }
}

// A quad written again the other way round splits along the other diagonal:
// only the outlines match. Read from any corner, in either winding.
TEST(DoubledFaces, AQuadMatchesItsOutlineFromAnyCornerInEitherWinding) {
  const std::vector<Quad> c = cube(0, 0, 0);
  struct Case {
    const char* name;
    int start;
    bool reversed;
    bool otherDiagonal;
  } cases[] = {
      {"same", 0, false, false},
      {"from the next corner", 1, false, true},
      {"reversed", 0, true, true},
      {"reversed from the corner across", 2, true, true},
      {"reversed from the next corner", 1, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Quad> again = c;
    for (Quad& q : again) {
      if (k.reversed) std::reverse(q.begin(), q.end());
      std::rotate(q.begin(), q.begin() + k.start, q.end());
    }
    Object o = write({{c}, {again}}, true);
    EXPECT_EQ(dropDoubledFaces(o.faces, o.fans), 12u);
    EXPECT_EQ(perMaterial(o.faces, 2), (std::vector<size_t>{0, 12, 0}));
    // The same faces without their polygons are triangles only: on the other
    // diagonal no copy matches.
    Object t = write({{c}, {again}}, true);
    EXPECT_EQ(dropDoubledFaces(t.faces), k.otherDiagonal ? 0u : 12u);
  }
}

// Repeats with corners in any order, the first copy keeping its material and
// texture, a few strays and a face written two thousand times.
TEST(DoubledFaces, StrayRepeatsInAClosedBodyGoInAnyCornerOrder) {
  const Object c = write({{cube(0, 0, 0)}}, false);
  struct Case {
    const char* name;
    std::vector<Face> extra;
    size_t dropped;
  } cases[] = {
      {"same corners", {c.faces[0]}, 1},
      {"turned", {tri(c.faces[4].b, c.faces[4].c, c.faces[4].a)}, 1},
      {"reversed", {tri(c.faces[7].c, c.faces[7].b, c.faces[7].a)}, 1},
      {"negative zero", {tri(Vertex{-0.0, -0.0, -0.0}, c.faces[0].b, c.faces[0].c)}, 1},
      {"three strays", {c.faces[11], c.faces[2], tri(c.faces[5].a, c.faces[5].c, c.faces[5].b)}, 3},
      {"a hair apart", {tri(Vertex{0, 0, 1e-12}, c.faces[0].b, c.faces[0].c)}, 0},
      {"one corner elsewhere", {tri(c.faces[0].a, c.faces[0].b, Vertex{5, 5, 5})}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<Face> faces = c.faces;
    for (Face f : k.extra) {
      f.m = 9;
      faces.push_back(f);
    }
    EXPECT_EQ(dropDoubledFaces(faces), k.dropped);
    EXPECT_EQ(faces.size(), 12 + k.extra.size() - k.dropped);
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(faces[i].m, 1u);
  }
  // The first copy stays with its texture, wherever the copies stand.
  std::vector<Face> faces = c.faces;
  faces[3] = faceC(faces[3].a, faces[3].b, faces[3].c, {0.5, 0.5}, {1, 0}, {0, 1}, 3);
  faces.insert(faces.begin(), tri(faces[3].c, faces[3].a, faces[3].b, 4));
  faces.push_back(tri(faces[4].b, faces[4].a, faces[4].c, 5));
  EXPECT_EQ(dropDoubledFaces(faces), 2u);
  ASSERT_EQ(faces.size(), 12u);
  EXPECT_EQ(faces[0].m, 4u);
  EXPECT_EQ(faces[3].m, 1u);
  // A face of a closed body listed two thousand times keeps one copy; alone,
  // an open face, two (an even count), never half of them.
  for (bool alone : {false, true}) {
    std::vector<Face> many = alone ? std::vector<Face>{} : c.faces;
    for (int i = 0; i < 2000; ++i) many.push_back(c.faces[6]);
    const size_t before = many.size();
    EXPECT_EQ(before - dropDoubledFaces(many), alone ? 2u : 12u);
  }
}

// Bodies that overlap in one object keep every face, whatever corners,
// edges and faces they share: the overlap stays an inner void, which is
// the crossing rule.
TEST(DoubledFaces, OverlappingBodiesKeepEveryFace) {
  const std::vector<Quad> c = cube(0, 0, 0);
  std::vector<Quad> otherDiagonals = c;
  for (Quad& q : otherDiagonals) std::rotate(q.begin(), q.begin() + 1, q.end());
  struct Case {
    const char* name;
    std::vector<Body> bodies;
  } cases[] = {
      // The base is listed by both, in the same winding: dropping a copy
      // would open the taller box.
      {"a cube standing on the base of a taller box", {{c}, {box({0, 0, 0}, {10, 20, 10})}}},
      // Every corner and edge again, no face.
      {"a cube and itself split along the other diagonals", {{c}, {otherDiagonals}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Object o = write(k.bodies, false);
    const size_t before = o.faces.size();
    EXPECT_EQ(dropDoubledFaces(o.faces), 0u);
    EXPECT_EQ(o.faces.size(), before);
  }
}

// A face with a coordinate that is no finite number is refused after the
// import; it takes no part in the drop: it is no copy, not even of its like,
// and it counts on no edge.
TEST(DoubledFaces, FacesWithoutFiniteCornersTakeNoPart) {
  const std::vector<Quad> c = cube(0, 0, 0), right = cube(10, 0, 0);
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    for (bool quads : {false, true}) {
      SCOPED_TRACE(std::string(std::isnan(bad) ? "NaN" : "infinity") + (quads ? " as quads" : " as triangles"));
      // Two of its corners are those of an edge of the double-sided pair,
      // which half the copies close: counted, it would leave that edge odd.
      const std::vector<Quad> stray{Quad{Vertex{bad, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}};
      Object o = write({{c}, turned(c), {right}, turned(right), {stray}, {stray}, {stray}}, quads);
      EXPECT_EQ(dropDoubledFaces(o.faces, o.fans), 24u);
      EXPECT_EQ(perMaterial(o.faces, 7), (std::vector<size_t>{0, 12, 2, 10, 0, 2, 2, 2}));
    }
  // Alike, they are not compared pairwise (that would take minutes).
  std::vector<Face> faces(100000, tri(Vertex{std::numeric_limits<double>::quiet_NaN(), 0, 0}, {1, 0, 0}, {0, 1, 0}));
  EXPECT_EQ(dropDoubledFaces(faces), 0u);
}

}  // namespace
}  // namespace qn
