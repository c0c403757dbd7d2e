// Faces listed twice count once: repeats of a triangle or of a whole polygon
// are dropped at import, the first one stays.
#include <gtest/gtest.h>

#include "import/import.h"

namespace qn {
namespace {

Face tri(const Vertex& a, const Vertex& b, const Vertex& c, uint32_t m = 0) {
  return faceC(a, b, c, {}, {}, {}, m);
}

const Vertex A{0, 0, 0}, B{10, 0, 0}, C{10, 10, 0}, D{0, 10, 0}, E{5, 5, 5};

TEST(DoubledFaces, ARepeatedTriangleGoesInAnyCornerOrder) {
  struct Case {
    const char* name;
    Face second;
    size_t dropped;
  } cases[] = {
      {"same winding", tri(A, B, C, 2), 1},
      {"reversed", tri(C, B, A, 2), 1},
      {"turned", tri(B, C, A, 2), 1},
      {"negative zero", tri(Vertex{-0.0, 0, -0.0}, B, C, 2), 1},
      {"one corner elsewhere", tri(A, B, D, 2), 0},
      {"a hair apart", tri(Vertex{0, 0, 1e-12}, B, C, 2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Face> faces{tri(A, B, C, 1), tri(A, C, D, 1), c.second, tri(A, B, E, 1)};
    EXPECT_EQ(dropDoubledFaces(faces), c.dropped);
    ASSERT_EQ(faces.size(), 4 - c.dropped);
    // The first stays with its material, and the rest keep their order.
    EXPECT_EQ(faces[0].m, 1u);
    EXPECT_EQ(faces[0].a.x, A.x);
    EXPECT_EQ(faces.back().c.z, E.z);
  }
}

TEST(DoubledFaces, TheFirstKeepsItsTextureAndEveryRepeatGoes) {
  std::vector<Face> faces{faceC(A, B, C, {0.5, 0.5}, {1, 0}, {0, 1}, 3), tri(C, A, B, 4), tri(B, A, C, 5),
                          tri(A, C, D, 6)};
  EXPECT_EQ(dropDoubledFaces(faces), 2u);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].m, 3u);
  EXPECT_EQ(faces[0].ta.u, 0.5);
  EXPECT_EQ(faces[1].m, 6u);
}

// A quad (A, B, C, D) is split into (A, B, C) and (C, D, A); written again
// the other way round, (D, C, B, A), into (D, C, B) and (B, A, D): no
// triangle of the one matches a triangle of the other.
TEST(DoubledFaces, ARepeatedPolygonGoesFromAnyCornerInEitherWinding) {
  auto fan = [](std::vector<Face>& faces, std::vector<FaceFan>& fans, std::vector<Vertex> p, uint32_t m) {
    fans.push_back({faces.size(), p.size()});
    faces.push_back(tri(p[0], p[1], p[2], m));
    for (size_t k = 3; k < p.size(); ++k) faces.push_back(tri(p[k - 1], p[k], p[0], m));
  };
  struct Case {
    const char* name;
    std::vector<Vertex> second;
    size_t dropped;
  } cases[] = {
      {"reversed", {D, C, B, A}, 2},
      {"from another corner", {C, D, A, B}, 2},
      {"reversed from another corner", {B, A, D, C}, 2},
      {"same", {A, B, C, D}, 2},
      // Another outline through the same corners is another polygon; only
      // its triangle (A, C, B) repeats one, (A, B, C).
      {"other outline through the same corners", {A, C, B, D}, 1},
      {"a fifth corner", {B, C, D, A, Vertex{5, 5, -5}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Face> faces;
    std::vector<FaceFan> fans;
    fan(faces, fans, {A, B, C, D}, 1);
    faces.push_back(tri(A, B, E, 1));
    fan(faces, fans, c.second, 2);
    EXPECT_EQ(dropDoubledFaces(faces, fans), c.dropped);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(faces[i].m, 1u);
  }
  // Without the polygons only the triangles are compared.
  std::vector<Face> faces{tri(A, B, C), tri(C, D, A), tri(D, C, B), tri(B, A, D)};
  EXPECT_EQ(dropDoubledFaces(faces), 0u);
}

// Two bodies that overlap keep all their faces: only repeats go.
TEST(DoubledFaces, OverlappingBodiesKeepEveryFace) {
  std::vector<Face> faces;
  for (double dx : {0.0, 5.0}) {
    const Vertex a{dx, 0, 0}, b{dx + 10, 0, 0}, c{dx + 10, 10, 0}, d{dx, 10, 0};
    faces.push_back(tri(a, b, c));
    faces.push_back(tri(a, c, d));
  }
  EXPECT_EQ(dropDoubledFaces(faces), 0u);
  EXPECT_EQ(faces.size(), 4u);
}

}  // namespace
}  // namespace qn
