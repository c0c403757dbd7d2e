#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "core/obj_face_cases.h"
#include "core/util.h"
#include "estimator/estimator.h"
#include "support.h"

namespace qne {
namespace {

using qntest::TempDir;
using Tri = std::array<Vertex, 3>;

// A binary STL body: `header` padded to 80 bytes, the count, and per
// triangle a zero normal, three corners and a zero attribute.
std::string binaryStl(const std::vector<Tri>& tris, const std::string& header = "", uint32_t count = UINT32_MAX) {
  std::string out = header;
  out.resize(80, '\0');
  const uint32_t n = count == UINT32_MAX ? static_cast<uint32_t>(tris.size()) : count;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(n);
  for (const Tri& t : tris) {
    for (int i = 0; i < 3; ++i) put32(0);
    for (const Vertex& v : t)
      for (double c : v) put32(std::bit_cast<uint32_t>(static_cast<float>(c)));
    out += std::string(2, '\0');
  }
  return out;
}

std::string asciiStl(const std::vector<Tri>& tris, const std::string& indent = "      ",
                     const std::string& eol = "\n") {
  std::string out = "solid test" + eol;
  for (const Tri& t : tris) {
    out += "  facet normal 0 0 1" + eol + "    outer loop" + eol;
    for (const Vertex& v : t)
      out += indent + "vertex " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + eol;
    out += "    endloop" + eol + "  endfacet" + eol;
  }
  return out + "endsolid test" + eol;
}

const std::vector<Tri> kTwoTris = {
    Tri{Vertex{2, 3, 4}, Vertex{12, 3, 4}, Vertex{2, 7, 4}},
    Tri{Vertex{2, 3, 4}, Vertex{2, 3, 6.5}, Vertex{12, 7, 6.5}},
};

std::string errorOf(ModelRead (*reader)(const std::string&), const std::string& path) {
  try {
    reader(path);
  } catch (const EstimateError& e) {
    return e.what();
  }
  return "";
}

TEST(QneNormalise, ExtentsAreSpanPlusOne) {
  std::vector<Vertex> one = {{5, -3, 8}};
  EXPECT_EQ(vertexTransformT(one), (std::array<double, 3>{1, 1, 1}));
  EXPECT_EQ(one[0], (Vertex{1, 1, 1}));

  for (double offset : {0.0, 1000.0, -250.5}) {
    std::vector<Vertex> two = {{offset, offset, offset}, {offset + 10, offset + 4, offset + 2}};
    EXPECT_EQ(vertexTransformT(two), (std::array<double, 3>{11, 5, 3})) << offset;
    EXPECT_EQ(two[0], (Vertex{1, 1, 1}));
  }
  // However far out an axis lies, it is measured from its own smallest
  // coordinate.
  for (double offset : {1e11, 3e12, -3e12}) {
    std::vector<Vertex> far = {{0, 0, offset}, {1, 1, offset + 4096}};
    const auto e = vertexTransformT(far);
    EXPECT_EQ(e[2], 4096 + 1) << offset;
  }
}

TEST(QneFields, DecimalNumbersOnly) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.5", 1.5}, {"-2", -2}, {"+3", 3},  {"1e3", 1000}, {".25", 0.25}, {"", 0},  {"+", 0},
               {"1.5\r", 0}, {"abc", 0}, {"1,5", 0}, {"+-1", 0},    {"1e-999", 0}, {"2x", 0}};
  for (const Case& c : cases) EXPECT_EQ(qn::parseDecimal(c.text), c.value) << c.text;
  // Values that are no finite number survive the field and make the reader refuse the model.
  EXPECT_EQ(qn::parseDecimal("1e999"), HUGE_VAL);
  EXPECT_EQ(qn::parseDecimal("-1e999"), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(qn::parseDecimal("nan")));
  // The strict form tells a field that is no number from a written 0.
  EXPECT_EQ(qn::decimalField("0"), 0.0);
  EXPECT_EQ(qn::decimalField("-0.000000"), 0.0);
  EXPECT_EQ(qn::decimalField("1e-999"), 0.0);
  EXPECT_EQ(qn::decimalField("1e999"), HUGE_VAL);
  for (const char* text : {"", "+", "abc", "1,5", "+-1", "2x", "1.5\r", " 1"})
    EXPECT_EQ(qn::decimalField(text), std::nullopt) << text;
}

TEST(QneFields, SplitAtRunsOfBlanksAndTabs) {
  using Fields = std::vector<std::string_view>;
  struct Case {
    const char* text;
    Fields fields;
  } cases[] = {
      {"vertex 1 2 3", {"vertex", "1", "2", "3"}},
      {"   vertex  5.000000 -5.000000  5.000000", {"vertex", "5.000000", "-5.000000", "5.000000"}},
      {"\tvertex\t\t1 \t 2\t3 \t", {"vertex", "1", "2", "3"}},
      {"a", {"a"}},
      {"", {}},
      {" \t  ", {}},
      {"1\r 2", {"1\r", "2"}},  // only blanks and tabs separate
  };
  for (const Case& c : cases) EXPECT_EQ(qn::splitAtBlankRuns(c.text), c.fields) << c.text;
}

TEST(QneStl, AsciiAndBinaryGiveTheSameModel) {
  TempDir dir;
  dir.write("a.stl", asciiStl(kTwoTris));
  dir.write("b.stl", binaryStl(kTwoTris));
  // A binary header beginning with "solid " is common; the exact size decides.
  dir.write("c.stl", binaryStl(kTwoTris, "solid exported by a modeller"));
  // A byte-order mark before "solid " is skipped, but never makes a file of
  // the exact binary size text.
  dir.write("d.stl", std::string(qn::kByteOrderMark) + asciiStl(kTwoTris));
  dir.write("e.stl", binaryStl(kTwoTris, std::string(qn::kByteOrderMark) + "solid exported"));
  const ModelRead a = stlParseT(dir.file("a.stl"));
  EXPECT_EQ(a.vertices.size(), 6u);  // every corner counts, repeats included
  EXPECT_EQ(a.maxDim, (std::array<double, 3>{11, 5, 3.5}));
  EXPECT_EQ(a.vertices[4], (Vertex{1, 1, 3.5}));
  for (const char* name : {"b.stl", "c.stl", "d.stl", "e.stl"}) {
    const ModelRead b = stlParseT(dir.file(name));
    EXPECT_EQ(b.vertices, a.vertices) << name;
    EXPECT_EQ(b.maxDim, a.maxDim) << name;
  }
}

TEST(QneStl, AsciiWhitespace) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string indent, eol;
  } cases[] = {{"blanks.stl", "      ", "\n"},
               {"tabs.stl", "\t\t", "\n"},
               {"mixed.stl", " \t  \t", "\n"},
               {"none.stl", "", "\n"},
               {"crlf.stl", "   ", "\r\n"}};
  for (const Case& c : cases) {
    dir.write(c.name, asciiStl(kTwoTris, c.indent, c.eol));
    const ModelRead r = stlParseT(dir.file(c.name));
    EXPECT_EQ(r.vertices.size(), 6u) << c.name;
    // A carriage return must not spoil the last coordinate.
    EXPECT_EQ(r.maxDim, (std::array<double, 3>{11, 5, 3.5})) << c.name;
  }
}

TEST(QneStl, AsciiVertexFields) {
  TempDir dir;
  struct Case {
    const char* line;
    Vertex v;
  } cases[] = {
      {"vertex 1 2 3", {1, 2, 3}},
      {"vertex 1  2 3", {1, 2, 3}},  // runs of blanks and tabs separate the fields
      {"vertex 1 2 3 ", {1, 2, 3}},
      {"vertex 1 2 3 9", {1, 2, 3}},  // further fields are not read
      {"vertex 1\t2 3 4", {1, 2, 3}},
      {"vertex\t1\t2\t3", {1, 2, 3}},
      {" \t vertex \t 1 \t\t 2   3  \t", {1, 2, 3}},
      {"      vertex  1.500000 -2.000000  3.000000", {1.5, -2, 3}},  // C's "% f"
      {"vertex -1.5  +2.25e1   -3", {-1.5, 22.5, -3}},
  };
  for (const Case& c : cases) {
    // Beside a vertex at the origin the normalised vertex reads v - min(v, 0) + 1.
    // A third vertex makes the face without which there is nothing to estimate.
    dir.write("v.stl", std::string("solid t\nvertex 0 0 0\n") + c.line + "\nvertex 0 0 0\nendsolid t\n");
    const ModelRead r = stlParseT(dir.file("v.stl"));
    ASSERT_EQ(r.vertices.size(), 3u) << c.line;
    Vertex want;
    for (size_t k = 0; k < 3; ++k) want[k] = c.v[k] - std::min(c.v[k], 0.0) + 1;
    EXPECT_EQ(r.vertices[1], want) << c.line;
  }
}

TEST(QneStl, BadFiles) {
  TempDir dir;
  dir.write("short.stl", binaryStl(kTwoTris, "", 3));
  dir.write("tiny.stl", std::string(40, '\0'));
  dir.write("empty.stl", "");
  dir.write("zero.stl", binaryStl({}));
  dir.write("novertex.stl", "solid t\nfacet normal 0 0 1\nendfacet\nendsolid t\n");
  dir.write("fewfields.stl", "solid t\nvertex 0 0 0\nvertex 1 2\nendsolid t\n");
  // Two numbers padded to four fields at single blanks are still two numbers.
  dir.write("padded.stl", "solid t\n  vertex  0  0  0\n  vertex  1  2  \nendsolid t\n");
  dir.write("tabbed.stl", "solid t\n\tvertex\t1\t\t2\t\r\nendsolid t\n");
  dir.write("bare.stl", "solid t\nvertex 0 0 0\nvertex\nendsolid t\n");
  dir.write("word.stl", "solid t\nvertex 0 0 0\nvertex 1 x 3\nendsolid t\n");
  dir.write("comma.stl", "solid t\nvertex 0 0 0\nvertex 0 0 0\nvertex  1,5  2  3\nendsolid t\n");
  // "solid" without a blank is read as binary: its text bytes make no sense as a count.
  dir.write("solidnoblank.stl", "solid\n" + std::string(200, 'x'));
  // A binary file with a "solid " header and trailing bytes falls to the text reader.
  dir.write("solidtail.stl", binaryStl(kTwoTris, "solid x") + "extra");
  dir.write("huge.stl", "solid t\nvertex 0 0 0\nvertex 1e999 0 0\nvertex 0 0 0\nendsolid t\n");
  dir.write("nan.stl", "solid t\nvertex 0 0 0\n\tvertex\t0  nan  0\nvertex 0 0 0\nendsolid t\n");
  dir.write("upper.stl", "SOLID" + asciiStl(kTwoTris).substr(5));
  dir.write("markedupper.stl", std::string(qn::kByteOrderMark) + "SOLID" + asciiStl(kTwoTris).substr(5));
  dir.write("markedfew.stl", std::string(qn::kByteOrderMark) + "solid t\nvertex 0 0 0\nvertex 1 2\nendsolid t\n");
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"short.stl", "too short for its 3 triangles; it was read as binary because it does not begin with \"solid \""},
      {"tiny.stl", "too short for a binary STL file; it was read as binary because it does not begin with \"solid \""},
      {"empty.stl", "too short for a binary STL file; it was read as binary"},
      {"upper.stl", "; it was read as binary because it does not begin with \"solid \""},
      {"markedupper.stl", "; it was read as binary because it does not begin with \"solid \""},
      {"markedfew.stl", "line 3: vertex line with fewer than three coordinates"},
      {"zero.stl", "holds no vertex"},
      {"novertex.stl", "line 3: a facet ends after 0 vertex lines, not three"},
      {"fewfields.stl", "line 3: vertex line with fewer than three coordinates"},
      {"padded.stl", "line 3: vertex line with fewer than three coordinates"},
      {"tabbed.stl", "line 2: vertex line with fewer than three coordinates"},
      {"bare.stl", "line 3: vertex line with fewer than three coordinates"},
      {"word.stl", "line 3: the y coordinate of a vertex line is not a number"},
      {"comma.stl", "line 4: the x coordinate of a vertex line is not a number"},
      {"solidnoblank.stl", "too short for its"},
      {"solidtail.stl", "holds no vertex"},
      {"huge.stl", "a coordinate is not a finite number"},
      {"nan.stl", "a coordinate is not a finite number"},
      {"missing.stl", "cannot read model file"},
  };
  for (const Case& c : cases) {
    const std::string msg = errorOf(stlParseT, dir.file(c.name));
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.name << ": " << msg;
    EXPECT_NE(msg.find(dir.file(c.name)), std::string::npos) << c.name << ": " << msg;
  }
  // Bytes after the last triangle of a binary file are ignored.
  dir.write("tail.stl", binaryStl(kTwoTris) + "trailing");
  EXPECT_EQ(stlParseT(dir.file("tail.stl")).vertices.size(), 6u);
}

TEST(QneObj, VertexLines) {
  TempDir dir;
  struct Case {
    const char* line;
    Vertex v;
  } cases[] = {
      {"v 1 2 3", {1, 2, 3}},
      {"v 1 2 3 1", {1, 2, 3}},           // weight
      {"v 1 2 3 0.5 0.25 1", {1, 2, 3}},  // vertex colour
      {"v 1 2 3 ", {1, 2, 3}},            // trailing blank
      {"v 1   2 3", {1, 2, 3}},           // runs of blanks
      {"v  1\t2 \t 3", {1, 2, 3}},
      {"v 1 2 3\\n", {1, 2, 3}},  // a literal backslash-n is dropped
      {"v\t1 2 3", {1, 2, 3}},    // a tab after the keyword
      {"v 1           2             3", {1, 2, 3}},  // runs of 11 and 13 blanks
  };
  for (const Case& c : cases) {
    dir.write("v.obj", std::string("v 0 0 0\n") + c.line + "\nf 1 2 1\n");
    const ModelRead r = objParseT(dir.file("v.obj"));
    ASSERT_EQ(r.vertices.size(), 2u) << c.line;
    EXPECT_EQ(r.vertices[1], (Vertex{c.v[0] + 1, c.v[1] + 1, c.v[2] + 1})) << c.line;
  }
  // A field that is no number is refused where a face uses the vertex, as
  // by the generator.
  for (const char* line : {"v 1 y 3", "v 1 1,5 3"}) {
    dir.write("v.obj", std::string("v 0 0 0\n") + line + "\nf 1 2 1\n");
    EXPECT_EQ(errorOf(objParseT, dir.file("v.obj")),
              "model file " + dir.file("v.obj") + ", line 2: the y coordinate of a vertex line is not a number")
        << line;
  }
}

TEST(QneObj, CountsOnlyVertexLines) {
  TempDir dir;
  const std::string longComment = "# " + std::string(200000, 'c');
  dir.write("m.obj",
            "# model\r\n"
            "mtllib m.mtl\r\n"
            "o thing\r\n"
            "v 0 0 0\r\n"
            "\r\n"
            "v 4 0 0\r\n"
            "vt 0.5 0.5\r\n"
            "vn 0 0 1\r\n"
            " v 100 100 100\r\n"  // indented: not a vertex line
            "\tv 100 100 100\r\n" +
                longComment +
                "\r\n"
                "v 0 2 7\r\n"
                "f 1 2 3 4\r\n"
                "v 1 1 1");  // last line without a line feed
  const ModelRead r = objParseT(dir.file("m.obj"));
  EXPECT_EQ(r.vertices.size(), 4u);
  EXPECT_EQ(r.maxDim, (std::array<double, 3>{5, 3, 8}));
}

TEST(QneObj, BadFiles) {
  TempDir dir;
  dir.write("empty.obj", "");
  dir.write("faces.obj", "f 1 2 3\nvt 0 0\n");
  dir.write("short.obj", "v 1 2 3\nv 1 2\n");
  dir.write("nan.obj", "v 1 2 3\nv 1 nan 2\nf 1 2 1\n");
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"empty.obj", "holds no vertex"},
      {"faces.obj", "holds no vertex"},
      {"short.obj", "line 2: vertex line with fewer than three coordinates"},
      {"nan.obj", "line 2: the y coordinate of a vertex line is not a finite number"},
      {"missing.obj", "cannot read model file"},
  };
  for (const Case& c : cases) {
    const std::string msg = errorOf(objParseT, dir.file(c.name));
    EXPECT_NE(msg.find(c.message), std::string::npos) << c.name << ": " << msg;
    EXPECT_NE(msg.find(dir.file(c.name)), std::string::npos) << c.name << ": " << msg;
  }
  // A folder in place of the file is a read error, not an empty model.
  const std::string msg = errorOf(objParseT, dir.path());
  EXPECT_NE(msg.find("cannot read model file"), std::string::npos) << msg;
}

// The generator's table of coordinates that are no finite decimal number,
// and of number forms that read as the plain cube.
TEST(QneObj, RefusesTheCoordinatesTheGeneratorRefuses) {
  TempDir dir;
  for (const objfaces::BadNumbers& k : objfaces::badNumbers()) {
    dir.write("m.obj", k.file);
    EXPECT_EQ(errorOf(objParseT, dir.file("m.obj")), "model file " + dir.file("m.obj") + ", " + k.fault) << k.what;
  }
  dir.write("cube.obj", objfaces::cubeWith(objfaces::kCubeVertices));
  const ModelRead want = objParseT(dir.file("cube.obj"));
  for (const auto& [what, vertices] : objfaces::goodNumberForms()) {
    dir.write("m.obj", objfaces::cubeWith(vertices));
    const ModelRead got = objParseT(dir.file("m.obj"));
    EXPECT_EQ(got.vertices, want.vertices) << what;
    EXPECT_EQ(got.maxDim, want.maxDim) << what;
  }
}

// The generator's table of line layouts: each reads as the file written
// with single blanks.
TEST(QneObj, LayoutsReadAsSingleBlanks) {
  TempDir dir;
  dir.write("cube.obj", objfaces::kTexturedCube);
  const ModelRead want = objParseT(dir.file("cube.obj"));
  ASSERT_EQ(want.vertices.size(), 8u);
  for (const objfaces::Layout& layout : objfaces::layouts()) {
    dir.write("m.obj", objfaces::relayout(objfaces::kTexturedCube, layout));
    ModelRead got;
    try {
      got = objParseT(dir.file("m.obj"));
    } catch (const EstimateError& e) {
      ADD_FAILURE() << layout.what << ": " << e.what();
      continue;
    }
    EXPECT_EQ(got.vertices, want.vertices) << layout.what;
    EXPECT_EQ(got.maxDim, want.maxDim) << layout.what;
  }
}

// A vertex that no face uses plays no part: not measured, not refused, not
// counted. The models below are the box of the generator's face table.
TEST(QneObj, VerticesNoFaceNamesPlayNoPart) {
  TempDir dir;
  dir.write("box.obj", std::string(objfaces::kSixVertices) + "f 1 2 3\nf 4 5 6\n");
  const ModelRead box = objParseT(dir.file("box.obj"));
  // Named through absolute, relative and forward numbers; the unused ones
  // far out on every side, not a number, or named by a line element and a
  // point only.
  dir.write("m.obj",
            "v 0 0 0\n"
            "v 5000 0 0\n"
            "v 100 0 0\n"
            "v 100 100 0\n"
            "f 1 3 -1\n"
            "v -7000 -3 9e40\n"
            "l 5 2\n"
            "p 5\n"
            "v 0 100 0\n"
            "v 0 0 100\n"
            "f -2 -1 10\n"
            "v nan 1e300 -1e300\n"
            "v 1e300 0 0\n"
            "v 100 100 100\n");
  const ModelRead r = objParseT(dir.file("m.obj"));
  EXPECT_EQ(r.vertices, box.vertices);
  EXPECT_EQ(r.maxDim, box.maxDim);
  // Without a face no vertex is used.
  dir.write("m.obj", "v 0 0 0\nv 1e300 0 0\nv nan 0 0\nl 1 2 3\n");
  EXPECT_EQ(errorOf(objParseT, dir.file("m.obj")), "model file " + dir.file("m.obj") + " holds no face");
}

// A last one or two vertices of an STL file make no face and play no part.
TEST(QneStl, VerticesAfterTheLastFacePlayNoPart) {
  TempDir dir;
  dir.write("m.stl", asciiStl(kTwoTris));
  const ModelRead want = stlParseT(dir.file("m.stl"));
  for (const std::string tail : {"vertex 1e300 0 0\n", "vertex -500 0 0\nvertex nan 1 1\n"}) {
    std::string text = asciiStl(kTwoTris);
    text.insert(text.rfind("endsolid"), tail);
    dir.write("m.stl", text);
    const ModelRead r = stlParseT(dir.file("m.stl"));
    EXPECT_EQ(r.vertices, want.vertices) << tail;
    EXPECT_EQ(r.maxDim, want.maxDim) << tail;
  }
  dir.write("m.stl", "solid t\nvertex 0 0 0\nvertex 1e300 0 0\nendsolid t\n");
  EXPECT_EQ(errorOf(stlParseT, dir.file("m.stl")), "model file " + dir.file("m.stl") + " holds no face");
}

// No estimate for a model the generator refuses for its faces.
TEST(QneObj, RefusesTheFacesTheGeneratorRefuses) {
  TempDir dir;
  for (const objfaces::BadFace& f : objfaces::badFaces()) {
    dir.write("m.obj", std::string(objfaces::kSixVertices) + f.line + "\nf 1 2 3\n");
    const std::string msg = errorOf(objParseT, dir.file("m.obj"));
    EXPECT_EQ(msg, "model file " + dir.file("m.obj") + ", line 7: " + f.fault) << f.line;
  }
  // Relative corners count back from the face's own line; later vertices
  // still count for absolute ones.
  dir.write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 1\nf -3 -2 -1\nf 1 2 4\nv 1 1 1\n");
  EXPECT_EQ(objParseT(dir.file("m.obj")).vertices.size(), 4u);
  dir.write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 1\nf -4 1 2\nv 1 1 1\n");
  EXPECT_EQ(errorOf(objParseT, dir.file("m.obj")),
            "model file " + dir.file("m.obj") + ", line 4: face corner \"-4\" names no vertex");
  // The first face at fault is named, even when it fails only for a vertex
  // that never comes and a later one fails outright.
  dir.write("m.obj", "v 0 0 0\nv 1 0 0\nv 0 1 1\nf 1 2 5\nf 0 1 2\nv 1 1 1\n");
  EXPECT_EQ(errorOf(objParseT, dir.file("m.obj")),
            "model file " + dir.file("m.obj") + ", line 4: face corner \"5\" names no vertex");
}

}  // namespace
}  // namespace qne
