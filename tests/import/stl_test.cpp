// The STL reader: both encodings, detection, whitespace, bad files.
#include <gtest/gtest.h>

#include "import/import.h"
#include "mesh_test_util.h"
#include "support.h"

namespace {

using meshtest::Ctx;
using meshtest::Tri;

// Two triangles with exact float coordinates and no flat extent.
const std::vector<Tri> kTwo = {{{0, 0, 0, 10, 0, 0, 0, 20, 0}}, {{0, 0, 5, 10, 20, 5.5f, -30, 3, 40}}};

qn::MeshRead readStl(Ctx& c, const std::string& path) {
  c.ctx.settings.filePath = path;
  return qn::stlParse(c.ctx);
}

void expectSameFaces(const qn::MeshRead& a, const qn::MeshRead& b) {
  ASSERT_EQ(a.faces.size(), 1u);
  ASSERT_EQ(b.faces.size(), 1u);
  ASSERT_EQ(a.faces[0].size(), b.faces[0].size());
  for (size_t i = 0; i < a.faces[0].size(); ++i) {
    const qn::Face &f = a.faces[0][i], &g = b.faces[0][i];
    for (auto [p, q] : {std::pair{&f.a, &g.a}, {&f.b, &g.b}, {&f.c, &g.c}}) {
      EXPECT_EQ(p->x, q->x);
      EXPECT_EQ(p->y, q->y);
      EXPECT_EQ(p->z, q->z);
    }
  }
  EXPECT_EQ(a.maxDim, b.maxDim);
}

TEST(MeshStl, AsciiAndBinaryGiveIdenticalFaces) {
  qntest::TempDir d;
  d.write("a.stl", meshtest::asciiStl(kTwo));
  d.write("b.stl", meshtest::binaryStl(kTwo));
  // Many exporters start a binary header with "solid "; the exact size still
  // marks it binary.
  d.write("c.stl", meshtest::binaryStl(kTwo, "solid exported"));
  Ctx ca, cb, cc;
  const qn::MeshRead a = readStl(ca, d.file("a.stl"));
  const qn::MeshRead b = readStl(cb, d.file("b.stl"));
  const qn::MeshRead c = readStl(cc, d.file("c.stl"));
  expectSameFaces(a, b);
  expectSameFaces(a, c);
  EXPECT_EQ(ca.ctx.utilityScale, cb.ctx.utilityScale);
  EXPECT_EQ(ca.ctx.objs, 1);
  EXPECT_EQ(a.maxDim.size(), 1u);
  ASSERT_EQ(a.faces[0].size(), 2u);
  // STL faces carry no material and no texture positions.
  for (const qn::Face& f : a.faces[0]) {
    EXPECT_EQ(a.materialNames.at(f.m), "");
    EXPECT_EQ(f.ta.u, 0);
    EXPECT_EQ(f.tc.v, 0);
  }
  EXPECT_EQ(ca.out.str(), "");  // the reader itself prints nothing
}

TEST(MeshStl, NormalisesExchangesShiftsAndPreScales) {
  // After the exchange x spans 0..40, y 0..20, z -30..10: the thinnest
  // extent 20 gives the factor 10.
  qntest::TempDir d;
  d.write("a.stl", meshtest::asciiStl(kTwo));
  Ctx c;
  c.ctx.settings.landscape = true;  // no tilt: exact numbers
  const qn::MeshRead r = readStl(c, d.file("a.stl"));
  EXPECT_EQ(c.ctx.utilityScale, 200.0 / 20);
  EXPECT_EQ(r.maxDim[0], (std::array<double, 3>{400, 200, 400}));
  const qn::Face& f = r.faces[0][0];
  EXPECT_EQ(f.a.x, 0);
  EXPECT_EQ(f.a.z, 300);  // (0 + 30) * 10
  EXPECT_EQ(f.b.z, 400);  // the file's x of 10
  EXPECT_EQ(f.c.y, 200);
  EXPECT_EQ(qn::centroid(f).z, ((300.0 + 400) + 300) / 3);
}

TEST(MeshStl, DetectionByPrefixAndSize) {
  qntest::TempDir d;
  // "solid" without a blank, and not the exact size: binary all the same.
  std::string bin = meshtest::binaryStl(kTwo, "solidworks");
  bin += "trailing bytes";
  d.write("a.stl", bin);
  d.write("b.stl", meshtest::binaryStl(kTwo));
  Ctx ca, cb;
  expectSameFaces(readStl(ca, d.file("a.stl")), readStl(cb, d.file("b.stl")));
}

TEST(MeshStl, IndentedTabsAndCrLfLinesRead) {
  qntest::TempDir d;
  d.write("plain.stl", meshtest::asciiStl(kTwo, ""));
  d.write("tabs.stl", meshtest::asciiStl(kTwo, "\t\t"));
  d.write("blanks.stl", meshtest::asciiStl(kTwo, "      "));
  d.write("crlf.stl", meshtest::asciiStl(kTwo, " \t ", "\r\n"));
  Ctx c0;
  const qn::MeshRead plain = readStl(c0, d.file("plain.stl"));
  ASSERT_EQ(plain.faces[0].size(), 2u);
  for (const char* name : {"tabs.stl", "blanks.stl", "crlf.stl"}) {
    SCOPED_TRACE(name);
    Ctx c;
    expectSameFaces(plain, readStl(c, d.file(name)));
  }
}

TEST(MeshStl, GroupsOfThreeVerticesMakeFaces) {
  qntest::TempDir d;
  std::string s = "solid x\n";
  for (int i = 0; i < 7; ++i) s += "vertex " + std::to_string(i) + " " + std::to_string(i * i) + " 1\n";
  s += "endsolid x\n";
  d.write("seven.stl", s);
  // Two blanks make an empty field, which reads as 0 and shifts the rest.
  d.write("gap.stl", "solid x\nvertex 1  2 3\nvertex 4 5 6\nvertex 0 0 0\n");
  Ctx c, g;
  EXPECT_EQ(readStl(c, d.file("seven.stl")).faces[0].size(), 2u);
  g.ctx.settings.landscape = true;
  const qn::MeshRead r = readStl(g, d.file("gap.stl"));
  ASSERT_EQ(r.faces[0].size(), 1u);
  // "vertex 1  2 3" is (1, 0, 2): (2, 0, 1) after the exchange; the
  // extents 6, 5, 4 give the factor 50.
  EXPECT_EQ(r.faces[0][0].a.x, 2 * 50);
  EXPECT_EQ(r.faces[0][0].a.y, 0);
}

TEST(MeshStl, BadFilesStopTheRunNamingTheFile) {
  qntest::TempDir d;
  d.write("empty.stl", "");
  d.write("short.stl", meshtest::binaryStl(kTwo, "bin", 3));  // says 3, holds 2
  d.write("header.stl", std::string(60, 'x'));
  d.write("two.stl", "solid x\nvertex 1 2\n");
  struct Case {
    std::string file, needle;
  } cases[] = {
      {"missing.stl", "No such file or directory"},
      {"empty.stl", "shorter than its 84-byte header"},
      {"header.stl", "shorter than its 84-byte header"},
      {"short.stl", "too short for its 3 triangles"},
      {"two.stl", "line 2: a vertex line needs three coordinates"},
  };
  for (const Case& k : cases) {
    Ctx c;
    const std::string path = d.file(k.file);
    const std::string line = meshtest::abortLine([&] { readStl(c, path); });
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find(k.needle), std::string::npos) << line;
  }
}

}  // namespace
