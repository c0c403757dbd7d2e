// The OBJ reader: tokens, polygons, indices, objects, materials, texture
// coordinates, console lines and bad files.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/obj_face_cases.h"
#include "import/import.h"
#include "mesh_test_util.h"
#include "support.h"

namespace {

using meshtest::Ctx;
using qn::Face;
using qn::Vertex;

// Landscape mode leaves out the tilt, so the coordinates are exact: with the
// corners of a 100-unit box among the vertices the pre-scale is 2 and a file
// vertex (x, y, z) lands at (2z, 2y, 2x).
const char* const kBox = objfaces::kSixVertices;

struct ObjRun {
  Ctx c;
  qn::MeshRead r;
};

std::unique_ptr<ObjRun> readObj(const std::string& text, bool landscape = true, bool color = false) {
  auto run = std::make_unique<ObjRun>();
  qntest::TempDir d;
  d.write("m.obj", text);
  run->c.ctx.settings.filePath = d.file("m.obj");
  run->c.ctx.settings.landscape = landscape;
  run->c.ctx.settings.doColor = color;
  run->r = qn::objParse(run->c.ctx);
  return run;
}

std::string objAbort(const std::string& text) {
  qntest::TempDir d;
  d.write("m.obj", text);
  Ctx c;
  c.ctx.settings.filePath = d.file("m.obj");
  return meshtest::abortLine([&] { qn::objParse(c.ctx); });
}

// The normalised position of box vertex n (1-based).
Vertex boxVertex(int n) {
  static const double raw[6][3] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 100}, {100, 100, 100}};
  const double* v = raw[n - 1];
  return {2 * v[2], 2 * v[1], 2 * v[0]};
}

void expectCorners(const Face& f, int a, int b, int c) {
  for (auto [got, n] : {std::pair{&f.a, a}, {&f.b, b}, {&f.c, c}}) {
    const Vertex want = boxVertex(n);
    EXPECT_EQ(got->x, want.x) << "corner of vertex " << n;
    EXPECT_EQ(got->y, want.y) << "corner of vertex " << n;
    EXPECT_EQ(got->z, want.z) << "corner of vertex " << n;
  }
}

TEST(MeshObj, TokeniserSplitsAtRunsOfBlanksAndTabs) {
  using V = std::vector<std::string>;
  EXPECT_EQ(qn::oSplit("f 1 2 3"), (V{"f", "1", "2", "3"}));
  EXPECT_EQ(qn::oSplit("v\t1  2   3"), (V{"v", "1", "2", "3"}));
  EXPECT_EQ(qn::oSplit("   v 1 2 3   "), (V{"v", "1", "2", "3"}));
  EXPECT_EQ(qn::oSplit("f 1 2 3\\n"), (V{"f", "1", "2", "3"}));
  EXPECT_EQ(qn::oSplit("f 1\\n2 3"), (V{"f", "12", "3"}));
  EXPECT_EQ(qn::oSplit("f 1 2 3 \t"), (V{"f", "1", "2", "3"}));
  EXPECT_EQ(qn::oSplit("f 1/2/3 4//5"), (V{"f", "1/2/3", "4//5"}));
  EXPECT_EQ(qn::oSplit(""), V{});
  EXPECT_EQ(qn::oSplit(" \t "), V{});
  // No run of blanks or tabs leaves an empty field, however long.
  for (size_t n : {10, 11, 12, 13, 14, 40}) {
    EXPECT_EQ(qn::oSplit("a" + std::string(n, ' ') + "b"), (V{"a", "b"})) << n;
    EXPECT_EQ(qn::oSplit("a\t" + std::string(n, ' ') + "\tb"), (V{"a", "b"})) << n;
  }
  // Only blanks and tabs separate.
  EXPECT_EQ(qn::oSplit("v 1\r 2\v3"), (V{"v", "1\r", "2\v3"}));
}

TEST(MeshObj, MaterialFileNameFromTheModelFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"models/ship.obj", "ship.mtl"},   {"ship.obj", "ship.mtl"},         {"ship.OBJ", "ship.mtl"},
      {"C:\\m\\ship.Obj", "ship.mtl"},   {"my.objects.obj", "my.objects.mtl"}, {"model", "model"},
      {"a/b\\c.obj", "b\\c.mtl"},        {"dir/x.obj.txt", "x.obj.txt"},
  };
  for (auto [path, want] : cases) EXPECT_EQ(qn::mtlFileNameFor(path), want) << path;
  EXPECT_EQ(readObj(std::string(kBox) + "f 1 2 3\n")->r.mtlFileName, "m.mtl");
}

TEST(MeshObj, PolygonsSplitAsFans) {
  auto run = readObj(std::string(kBox) +
                     "f 1 2 3\n"
                     "f 2/1 3/2 4/3 5/4\n"
                     "f 6//1 1//2 2//3 3//4 4//5\n");
  ASSERT_EQ(run->r.faces.size(), 1u);
  const auto& fs = run->r.faces[0];
  ASSERT_EQ(fs.size(), 6u);
  expectCorners(fs[0], 1, 2, 3);
  expectCorners(fs[1], 2, 3, 4);
  expectCorners(fs[2], 4, 5, 2);
  expectCorners(fs[3], 6, 1, 2);
  expectCorners(fs[4], 2, 3, 6);
  expectCorners(fs[5], 3, 4, 6);
  EXPECT_EQ(qn::centroid(fs[5]).x, ((fs[5].a.x + fs[5].b.x) + fs[5].c.x) / 3);
  EXPECT_EQ(run->c.ctx.utilityScale, 2);
}

TEST(MeshObj, RelativeIndicesCountTheVerticesBeforeTheFace) {
  auto run = readObj(
      "v 0 0 0\nv 100 0 0\nv 100 100 0\nv 0 100 0\nv 0 0 100\n"
      "f -3 -2 -1\n"
      "v 100 100 100\n"
      "f -1 1 -6\n");
  const auto& fs = run->r.faces[0];
  ASSERT_EQ(fs.size(), 2u);
  expectCorners(fs[0], 3, 4, 5);
  expectCorners(fs[1], 6, 1, 1);
}

TEST(MeshObj, VertexLinesTakeTheirFirstThreeNumbers) {
  // "v x y z w" and vertex colours keep x, y, z; CR LF line ends read too.
  auto run = readObj(
      "v 0 0 0 1\r\nv 100 0 0 0.5 0.5 0.5\r\nv 100 100 0\r\nv 0 100 0\r\nv 0 0 100 7\r\nv 100 100 100\r\n"
      "f 2 5 6\r\n");
  expectCorners(run->r.faces[0][0], 2, 5, 6);
  EXPECT_EQ(run->r.maxDim[0], (std::array<double, 3>{200, 200, 200}));
}

TEST(MeshObj, VerticesNoFaceNamesPlayNoPart) {
  // The box's six vertices, named by faces through absolute, relative and
  // forward numbers, among vertices that no face names: far out on every
  // side, not a number, one that only a line element and a point name, and
  // ones named only by a face at fault (which stops the read further on).
  const std::string faces =
      "v 0 0 0\n"
      "v 5000 0 0\n"  // 2: unused
      "v 100 0 0\n"
      "v 100 100 0\n"
      "f 1 3 -1\n"
      "v -7000 -3 9e40\n"  // 5: unused
      "l 5 2\n"
      "p 5\n"
      "v 0 100 0\n"
      "v 0 0 100\n"
      "f -2 -1 10\n"
      "v nan 1e300 -1e300\n"  // 8: unused
      "v 1e300 0 0\n"         // 9: unused
      "v 100 100 100\n"
      "f 1 3 4 6 7 10\n";
  auto run = readObj(faces);
  auto box = readObj(std::string(kBox) + "f 1 2 3\nf 4 5 6\nf 1 2 3 4 5 6\n");
  EXPECT_EQ(run->c.ctx.utilityScale, 2);
  EXPECT_EQ(run->r.maxDim, box->r.maxDim);
  ASSERT_EQ(run->r.faces[0].size(), box->r.faces[0].size());
  for (size_t i = 0; i < box->r.faces[0].size(); ++i) {
    const Face &got = run->r.faces[0][i], &want = box->r.faces[0][i];
    for (auto [g, w] : {std::pair{&got.a, &want.a}, {&got.b, &want.b}, {&got.c, &want.c}}) {
      EXPECT_EQ(g->x, w->x) << "face " << i;
      EXPECT_EQ(g->y, w->y) << "face " << i;
      EXPECT_EQ(g->z, w->z) << "face " << i;
    }
  }
  // The console still counts every vertex line.
  const std::vector<std::string> lines = run->c.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Vertices: 10"), lines.end());
  // Outside landscape mode too the model is the box's.
  EXPECT_EQ(readObj(faces, false)->r.maxDim, readObj(std::string(kBox) + "f 1 2 3\nf 4 5 6\n", false)->r.maxDim);
  // Whatever a face at fault marks in the first pass, the structure pass
  // still refuses it.
  const std::string line = objAbort(faces + "f 2 5 x\n");
  EXPECT_NE(line.find("line 16: face corner \"x\" names no vertex"), std::string::npos) << line;
}

TEST(MeshObj, ObjectsAndGroupsAsCounted) {
  // A face of a closed body listed again in one object goes; faces of two
  // objects are never compared.
  const std::string f3 = "f 1 2 3\n", g3 = "f 1 2 4\n";
  const std::string tetrahedron = "f 1 3 2\nf 1 2 5\nf 2 3 5\nf 3 1 5\n";
  const std::string tabbed = "f\t1 2 3\nf\t1 2 4\nf\t1 2 5\n";
  struct Case {
    std::string body;
    int64_t objs;
    std::vector<size_t> faces;  // per object
  } cases[] = {
      {f3 + g3, 1, {2}},
      {"o A\n" + f3 + g3 + "o B\n" + f3, 2, {2, 1}},
      // Two group lines in a row count once; after a face line again.
      {"g a\ng b\n" + f3 + "g c\n" + f3 + g3, 2, {1, 2}},
      // A comment that mentions an object splits, but does not count; no
      // face is lost once the counted objects are used up.
      {"o A\n" + f3 + "# next object\n" + g3 + "o B\n" + f3, 2, {1, 2}},
      {f3 + "# object\n" + g3, 1, {2}},
      // Faces written "f<TAB>" are face lines to the group rule too.
      {"g a\n" + tabbed + "g b\n" + tabbed, 2, {3, 3}},
      // "group" lines count but do not split.
      {"group a\n" + f3 + "group b\n" + g3, 2, {2, 0}},
      // The larger of the two counts.
      {"o A\ng x\n" + f3 + "g y\n" + f3 + "g z\n" + f3, 3, {1, 1, 1}},
      // Faces before the first object line are the first object's.
      {f3 + "o A\n" + g3, 1, {2}},
      // Listed twice within one object: a face of a closed body, and a lone
      // face (a sheet in both windings, which stays).
      {"o A\n" + tetrahedron + "f 2 1 3\no B\n" + tetrahedron + "o C\n" + g3 + "f 4 2 1\n", 3, {4, 4, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.body);
    auto run = readObj(std::string(kBox) + k.body);
    EXPECT_EQ(run->c.ctx.objs, k.objs);
    ASSERT_EQ(run->r.faces.size(), k.faces.size());
    for (size_t i = 0; i < k.faces.size(); ++i) EXPECT_EQ(run->r.faces[i].size(), k.faces[i]) << "object " << i;
    // The model's maxima once, then once per object.
    ASSERT_EQ(run->r.maxDim.size(), k.faces.size() + 1);
    for (const auto& m : run->r.maxDim) EXPECT_EQ(m, run->r.maxDim[0]);
  }
}

TEST(MeshObj, MaterialOfTheLastUsemtlLine) {
  auto run = readObj(std::string(kBox) +
                     "f 1 2 3\n"
                     "usemtl red\n"
                     "f 1 2 4\n"
                     "o B\n"
                     "usemtl  blue\n"
                     "f 1 2 5\n"
                     "o C\n"
                     "f 1 2 6\n"
                     "usemtl\n"
                     "f 1 3 4\n");
  // "o B" and "o C" count 2 objects; the faces ahead of them open the first.
  ASSERT_EQ(run->r.faces.size(), 2u);
  std::vector<std::string> ms;
  for (const auto& obj : run->r.faces)
    for (const Face& f : obj) ms.push_back(run->r.materialNames.at(f.m));
  EXPECT_EQ(ms, (std::vector<std::string>{"117unspecified", "red", " blue", " blue", ""}));
  // Each name is kept once; the empty name is always entry 0.
  EXPECT_EQ(run->r.materialNames, (std::vector<std::string>{"", "117unspecified", "red", " blue"}));
}

// A coordinate that is no finite decimal number (a decimal comma, a word,
// nan) would build some other shape: where a face uses the vertex the read
// stops naming the line. The estimator is held to the same table.
TEST(MeshObj, VertexNumbersAFaceUsesMustBeFiniteDecimals) {
  for (const objfaces::BadNumbers& k : objfaces::badNumbers()) {
    const std::string line = objAbort(k.file);
    EXPECT_NE(line.find("m.obj: " + k.fault), std::string::npos) << k.what << ": " << line;
  }
  for (const auto& [what, vertices] : objfaces::goodNumberForms()) {
    auto got = readObj(objfaces::cubeWith(vertices), false);
    auto want = readObj(objfaces::cubeWith(objfaces::kCubeVertices), false);
    EXPECT_EQ(got->r.maxDim, want->r.maxDim) << what;
    ASSERT_EQ(got->r.faces[0].size(), want->r.faces[0].size()) << what;
    for (size_t i = 0; i < want->r.faces[0].size(); ++i) {
      const Face &g = got->r.faces[0][i], &w = want->r.faces[0][i];
      for (auto [gv, wv] : {std::pair{&g.a, &w.a}, {&g.b, &w.b}, {&g.c, &w.c}})
        EXPECT_TRUE(gv->x == wv->x && gv->y == wv->y && gv->z == wv->z) << what << ", face " << i;
    }
  }
}

// Any run of blanks and tabs separates two fields, a tab may follow the
// keyword, and a byte-order mark may stand before the first line: each
// layout reads as the file written with single blanks, texture coordinates
// and materials too.
TEST(MeshObj, LayoutsReadAsSingleBlanks) {
  auto want = readObj(objfaces::kTexturedCube, false, true);
  ASSERT_EQ(want->r.faces.size(), 1u);
  ASSERT_EQ(want->r.faces[0].size(), 12u);
  auto same = [](const qn::Vertex& a, const qn::Vertex& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  auto sameT = [](const qn::TextureCoordinate& a, const qn::TextureCoordinate& b) { return a.u == b.u && a.v == b.v; };
  for (const objfaces::Layout& layout : objfaces::layouts()) {
    SCOPED_TRACE(layout.what);
    std::unique_ptr<ObjRun> got;
    try {
      got = readObj(objfaces::relayout(objfaces::kTexturedCube, layout), false, true);
    } catch (const qn::RunAbort& a) {
      ADD_FAILURE() << a.line;
      continue;
    }
    EXPECT_EQ(got->c.lines(), want->c.lines());
    EXPECT_EQ(got->r.maxDim, want->r.maxDim);
    EXPECT_EQ(got->r.materialNames, want->r.materialNames);
    ASSERT_EQ(got->r.faces.size(), 1u);
    ASSERT_EQ(got->r.faces[0].size(), want->r.faces[0].size());
    for (size_t i = 0; i < want->r.faces[0].size(); ++i) {
      const Face &g = got->r.faces[0][i], &w = want->r.faces[0][i];
      EXPECT_TRUE(same(g.a, w.a) && same(g.b, w.b) && same(g.c, w.c)) << "face " << i;
      EXPECT_TRUE(sameT(g.ta, w.ta) && sameT(g.tb, w.tb) && sameT(g.tc, w.tc)) << "face " << i;
      EXPECT_EQ(g.m, w.m) << "face " << i;
    }
  }
  // The texture coordinates tell the corners apart: a layout that lost them
  // would read (0, 0) everywhere.
  EXPECT_EQ(want->r.faces[0][0].tb.u, 1);
}

// With colour on, a texture coordinate a face uses picks its pixel: one
// that is no finite number stops the read too; entries no face uses, and
// every entry with colour off, are not judged.
TEST(MeshObj, TextureNumbersAFaceUsesMustBeFiniteDecimals) {
  const std::string entries = std::string(kBox) +
                              "vt 0.25 0.5\n"  // line 7: entry 1
                              "vt 0,75 0.5\n"  // line 8: entry 2
                              "vt 1 nan 7\n"   // line 9: entry 3
                              "vt 0.5 0.5 x\n";  // line 10: entry 4, its third number not read
  const std::string u = "line 8: the u coordinate of a texture coordinate line is not a number",
                    v = "line 9: the v coordinate of a texture coordinate line is not a finite number";
  struct Case {
    const char* face;
    std::string fault;  // empty: read
  } cases[] = {
      {"f 1/2 2/1 3/1", u},
      {"f 1/1 2/3 3/1", v},
      {"f 1/1 2/1 3/-3", u},   // counted back from the face: entry 2
      {"f 1/1 2/1 3/1 4/3", v},  // a fourth corner's own entry
      {"f 1 2/1 3/1 4/3", v},    // also when the first three take entry 1
      {"f 1/1 2 3", ""},       // corners without a number take entry 1
      {"f 1 2/2 3/3", ""},     // no number on the first corner: all three take entry 1
      {"f 1//1 2//2 3//3", ""},
      {"f 1/9 2/0 3/4", ""},   // numbers that name no entry give (0, 0)
      {"f 1/x 2/1 3/1", ""},
  };
  for (const Case& k : cases) {
    const std::string text = entries + k.face + "\n";
    if (k.fault.empty()) {
      EXPECT_EQ(readObj(text, false, true)->r.faces[0].size(), 1u) << k.face;
    } else {
      const std::string line = objAbort(text);  // colour is on unless a run turns it off
      EXPECT_NE(line.find("m.obj: " + k.fault), std::string::npos) << k.face << ": " << line;
    }
    // Without colour no texture coordinate is read.
    EXPECT_FALSE(readObj(text, false, false)->r.faces[0].empty()) << k.face;
  }
}

TEST(MeshObj, TextureCoordinatesOnlyWithColour) {
  const std::string text = std::string(kBox) +
                           "vt 0.25 0.5\n"
                           "vt 0.75\n"
                           "vt 1 0 9\n"
                           "f 1/1 2/2 3/3\n"
                           "f 1//1 2//2 4//3\n"
                           "f 1/2 2 5/-1 4/9\n";
  auto off = readObj(text, false, false);
  for (const Face& f : off->r.faces[0]) {
    EXPECT_EQ(f.ta.u, 0);
    EXPECT_EQ(f.tb.v, 0);
  }
  auto on = readObj(text, false, true);
  const auto& fs = on->r.faces[0];
  ASSERT_EQ(fs.size(), 4u);
  auto tc = [](const qn::TextureCoordinate& t) { return std::pair{t.u, t.v}; };
  using P = std::pair<double, double>;
  EXPECT_EQ(tc(fs[0].ta), (P{0.25, 0.5}));
  EXPECT_EQ(tc(fs[0].tb), (P{0.75, 0}));  // one number: v = 0
  EXPECT_EQ(tc(fs[0].tc), (P{1, 0}));
  // No texture on the first corner: all three use the first entry.
  EXPECT_EQ(tc(fs[1].tb), (P{0.25, 0.5}));
  EXPECT_EQ(tc(fs[1].tc), (P{0.25, 0.5}));
  // Own entries, 1 where a corner has none, the last one by -1, and (0, 0)
  // for a number that names no entry.
  EXPECT_EQ(tc(fs[2].ta), (P{0.75, 0}));
  EXPECT_EQ(tc(fs[2].tb), (P{0.25, 0.5}));
  EXPECT_EQ(tc(fs[2].tc), (P{1, 0}));
  EXPECT_EQ(tc(fs[3].tb), (P{0, 0}));   // (5, 4, 1): corner 4 names entry 9
  EXPECT_EQ(tc(fs[3].tc), (P{0.75, 0}));

  // Landscape mode reads texture positions, and switches colour on, even
  // without "vt" lines: every corner then gets (0, 0).
  auto ls = readObj(std::string(kBox) + "f 1 2 3\n", true, false);
  EXPECT_TRUE(ls->c.ctx.settings.doColor);
  EXPECT_EQ(tc(ls->r.faces[0][0].ta), (P{0, 0}));
}

TEST(MeshObj, ProgressLinesInOrder) {
  auto run = readObj(std::string(kBox) + "o A\nf 1 2 3\no B\nf 4 5 6\n", false);
  EXPECT_EQ(run->c.lines(), (std::vector<std::string>{"Objects: 2", "Collating objects", "Analyzing vertices",
                                                       "Vertices: 6", "Reading texture information",
                                                       "Reading structure for object 1 of 2",
                                                       "Reading structure for object 2 of 2"}));
  // An object without faces still gets its line and an empty list.
  auto empty = readObj(std::string(kBox) + "o A\nf 1 2 3\no B\no C\n", false);
  EXPECT_EQ(empty->c.lines().back(), "Reading structure for object 3 of 3");
  ASSERT_EQ(empty->r.faces.size(), 3u);
  EXPECT_EQ(empty->r.faces[2].size(), 0u);
}

TEST(MeshObj, BadLinesStopTheRunNamingTheFile) {
  struct Case {
    std::string body, needle;
  };
  std::vector<Case> cases = {{"v 1 2\n", "a vertex line needs three coordinates"}};
  for (const objfaces::BadFace& f : objfaces::badFaces()) cases.push_back({f.line + "\n", "line 7: " + f.fault});
  for (const Case& k : cases) {
    const std::string line = objAbort(std::string(kBox) + k.body);
    EXPECT_NE(line.find("m.obj: "), std::string::npos) << line;
    EXPECT_NE(line.find(k.needle), std::string::npos) << line;
  }
  Ctx c;
  c.ctx.settings.filePath = "/nonexistent/model.obj";
  const std::string line = meshtest::abortLine([&] { qn::objParse(c.ctx); });
  EXPECT_NE(line.find("/nonexistent/model.obj: No such file or directory"), std::string::npos) << line;
}

}  // namespace
