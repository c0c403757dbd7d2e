// The STL reader: both encodings, detection, whitespace, bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/util.h"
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
  // A byte-order mark before "solid " is skipped; at the exact size the file
  // stays binary, mark or not.
  d.write("plain.stl", meshtest::asciiStl(kTwo));
  d.write("marked.stl", std::string(qn::kByteOrderMark) + meshtest::asciiStl(kTwo));
  d.write("markedbinary.stl", meshtest::binaryStl(kTwo, std::string(qn::kByteOrderMark) + "solid exported"));
  Ctx cp;
  const qn::MeshRead plain = readStl(cp, d.file("plain.stl"));
  for (const char* name : {"marked.stl", "markedbinary.stl"}) {
    SCOPED_TRACE(name);
    Ctx c;
    expectSameFaces(plain, readStl(c, d.file(name)));
  }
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
  Ctx c;
  EXPECT_EQ(readStl(c, d.file("seven.stl")).faces[0].size(), 2u);
  // A last one or two vertices, which make no face, play no part in the
  // model's size, even far out or not a number.
  const std::string six = s.substr(0, s.rfind("vertex 6 "));
  d.write("six.stl", six + "endsolid x\n");
  Ctx cw;
  const qn::MeshRead want = readStl(cw, d.file("six.stl"));
  for (const std::string tail : {"vertex 1e300 -1e300 0\n", "vertex -5000 0 0\nvertex nan 0 9e40\n"}) {
    SCOPED_TRACE(tail);
    const std::string text = six + tail + "endsolid x\n";
    d.write("more.stl", text);
    Ctx cm;
    expectSameFaces(readStl(cm, d.file("more.stl")), want);
    EXPECT_EQ(cm.ctx.utilityScale, cw.ctx.utilityScale);
  }
}

// kTwo as an ASCII STL whose vertex lines `vertexLine` lays out from the
// three coordinates.
template <class F>
std::string layoutStl(F vertexLine, const std::string& eol = "\n") {
  std::string o = "solid test" + eol;
  for (const Tri& t : kTwo) {
    o += "  facet normal 0 0 0" + eol + "    outer loop" + eol;
    for (int k = 0; k < 3; ++k) o += vertexLine(t.v[3 * k], t.v[3 * k + 1], t.v[3 * k + 2]) + eol;
    o += "    endloop" + eol + "  endfacet" + eol;
  }
  return o + "endsolid test" + eol;
}

// C's "% f": six decimals, and a blank where a positive number has no sign.
std::string spaceF(double v) { return (v < 0 ? "" : " ") + qn::fmtFixed(v, 6); }

TEST(MeshStl, RunsOfBlanksAndTabsSeparateVertexFields) {
  using qn::fmtV;
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"spacef.stl", layoutStl([](float x, float y, float z) {
         return "      vertex " + spaceF(x) + " " + spaceF(y) + " " + spaceF(z);
       })},
      {"wide.stl", layoutStl([](float x, float y, float z) {
         return "vertex   " + fmtV(x) + "    " + fmtV(y) + "  " + fmtV(z) + "   ";
       })},
      {"tabs.stl", layoutStl([](float x, float y, float z) {
         return "\tvertex\t" + fmtV(x) + "\t\t" + fmtV(y) + "\t" + fmtV(z);
       })},
      {"mixed.stl", layoutStl([](float x, float y, float z) {
         return " \t vertex \t " + fmtV(x) + "\t " + fmtV(y) + " \t" + fmtV(z) + " \t";
       })},
      {"crlf.stl", layoutStl([](float x, float y, float z) {
         return "   vertex " + spaceF(x) + " " + spaceF(y) + " " + spaceF(z) + "  ";
       }, "\r\n")},
      // A fourth number, as some writers add, is not read.
      {"extra.stl", layoutStl([](float x, float y, float z) {
         return "vertex  " + fmtV(x) + "  " + fmtV(y) + "  " + fmtV(z) + "  1";
       })},
  };
  qntest::TempDir d;
  d.write("single.stl", meshtest::asciiStl(kTwo));
  Ctx c0;
  const qn::MeshRead single = readStl(c0, d.file("single.stl"));
  ASSERT_EQ(single.faces[0].size(), 2u);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name + ("\n" + k.text));
    d.write(k.name, k.text);
    Ctx c;
    const qn::MeshRead r = readStl(c, d.file(k.name));
    expectSameFaces(single, r);
    EXPECT_EQ(c.ctx.utilityScale, c0.ctx.utilityScale);
  }
}

TEST(MeshStl, BadFilesStopTheRunNamingTheFile) {
  qntest::TempDir d;
  d.write("empty.stl", "");
  d.write("short.stl", meshtest::binaryStl(kTwo, "bin", 3));  // says 3, holds 2
  d.write("header.stl", std::string(60, 'x'));
  d.write("two.stl", "solid x\nvertex 1 2\n");
  // Two numbers padded out to four fields are still two numbers.
  d.write("twopadded.stl", "solid x\n  facet normal 0 0 1\n    vertex  1  2  \n");
  d.write("twotabs.stl", "solid x\nvertex 0 0 0\n\tvertex\t1\t\t2\t\r\n");
  d.write("bare.stl", "solid x\nvertex 0 0 0\nvertex 0 0 0\n  vertex\n");
  d.write("word.stl", "solid x\nvertex 0 0 0\nvertex  1.0 x  3.0\n");
  d.write("comma.stl", "solid x\nvertex 1,5 2 3\n");
  d.write("glued.stl", "solid x\nvertex 0 0 0\nvertex 0 0 0\nvertex 1 2 3x\n");
  // Lines are counted from the mark's line.
  d.write("markedtwo.stl", std::string(qn::kByteOrderMark) + "solid x\nvertex 1 2\n");
  // Not "solid " in lower case with one blank: read as binary, and the
  // message says why.
  const std::string text = meshtest::asciiStl(kTwo);
  d.write("upper.stl", "SOLID" + text.substr(5));
  d.write("tab.stl", "solid\t" + text.substr(6));
  d.write("markedupper.stl", std::string(qn::kByteOrderMark) + "SOLID" + text.substr(5));
  d.write("obj.stl", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 2 4\nf 1 3 4\nf 2 3 4\n");
  const std::string why = "; it was read as binary because it does not begin with \"solid \"";
  struct Case {
    std::string file, needle;
  } cases[] = {
      {"missing.stl", "No such file or directory"},
      {"empty.stl", "binary STL file of 0 bytes is shorter than its 84-byte header" + why},
      {"header.stl", "binary STL file of 60 bytes is shorter than its 84-byte header" + why},
      {"short.stl", "binary STL file of 184 bytes is too short for its 3 triangles (234 bytes)" + why},
      {"upper.stl", " triangles ("},
      {"upper.stl", why},
      {"tab.stl", why},
      {"markedupper.stl", why},
      {"obj.stl", why},
      {"markedtwo.stl", "line 2: a vertex line needs three coordinates"},
      {"two.stl", "line 2: a vertex line needs three coordinates"},
      {"twopadded.stl", "line 3: a vertex line needs three coordinates"},
      {"twotabs.stl", "line 3: a vertex line needs three coordinates"},
      {"bare.stl", "line 4: a vertex line needs three coordinates"},
      {"word.stl", "line 3: the y coordinate of a vertex line is not a number"},
      {"comma.stl", "line 2: the x coordinate of a vertex line is not a number"},
      {"glued.stl", "line 4: the z coordinate of a vertex line is not a number"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    Ctx c;
    const std::string path = d.file(k.file);
    const std::string line = meshtest::abortLine([&] { readStl(c, path); });
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find(k.needle), std::string::npos) << line;
  }
}

TEST(MeshStl, PaddedCoordinatesThatAreNoFiniteNumberRefuseTheModel) {
  qntest::TempDir d;
  d.write("huge.stl", "solid x\nvertex  0  0  0\nvertex  1e999  0  0\nvertex\t0\t1\t5\n");
  d.write("nan.stl", "solid x\nvertex  0  0  0\nvertex  1  nan  0\nvertex\t0\t1\t5\n");
  for (const char* name : {"huge.stl", "nan.stl"}) {
    SCOPED_TRACE(name);
    Ctx c;
    c.ctx.settings.filePath = d.file(name);
    c.ctx.settings.fileFormat = "stl";
    const std::string line = meshtest::abortLine([&] { qn::importModel(c.ctx); });
    EXPECT_NE(line.find(d.file(name) + " holds no usable geometry (a coordinate is not a finite number)"),
              std::string::npos)
        << line;
  }
}

// ---- whole runs of the generator ----

struct CubeRun {
  qntest::RunResult r;
  std::string model;  // the model file without its dated first line
};

// Runs qn on `content` as the model, in a folder of its own (the model file
// is named by the time of day), at a size where the cube's faces cut cells.
CubeRun runCube(const std::string& name, const std::string& content, const std::string& format) {
  qntest::TempDir d;
  d.write(name, content);
  nlohmann::json s = qntest::baseSettings(d.path());
  s["filepath"] = d.file(name);
  s["format"] = format;
  s["base_size"] = 11;
  s["snot"] = false;
  s["color"] = false;
  CubeRun c;
  c.r = qntest::runProgram(QN_BIN_QN, {s.dump()});
  const std::string modelFile = qntest::findFile(d.path(), "QuarnelWorking");
  if (!modelFile.empty()) {
    const std::string text = qntest::readFile(modelFile);
    c.model = text.substr(std::min(text.find('\n'), text.size()));
  }
  return c;
}

// The 10-unit cube as an ASCII STL with its vertex lines in `vertexLine`'s layout.
template <class F>
std::string cubeStl(F vertexLine, float shift = 0) {
  std::string o = "solid cube\n";
  for (const Tri& t : meshtest::cubeTris(10)) {
    o += "  facet normal 0 0 0\n    outer loop\n";
    for (int k = 0; k < 3; ++k) o += vertexLine(t.v[3 * k] + shift, t.v[3 * k + 1] + shift, t.v[3 * k + 2] + shift) + "\n";
    o += "    endloop\n  endfacet\n";
  }
  return o + "endsolid cube\n";
}

// Model files compared line by line: a mismatch names the first differing
// line and the line counts instead of printing two whole models.
void expectSameModel(const CubeRun& a, const CubeRun& b, const char* what) {
  SCOPED_TRACE(what);
  const std::vector<std::string_view> la = qn::splitAt(a.model, "\n"), lb = qn::splitAt(b.model, "\n");
  const auto diff = std::mismatch(la.begin(), la.end(), lb.begin(), lb.end());
  if (diff.first == la.end() && diff.second == lb.end()) return;
  ADD_FAILURE() << "model files differ at line " << (diff.first - la.begin()) + 1 << " ("
                << la.size() << " and " << lb.size() << " lines):\n  "
                << (diff.first == la.end() ? "<end>" : std::string(*diff.first)) << "\n  "
                << (diff.second == lb.end() ? "<end>" : std::string(*diff.second));
}

std::string spaceFLine(float x, float y, float z) {
  return "      vertex " + spaceF(x) + " " + spaceF(y) + " " + spaceF(z);
}

// The console without what names the file or the moment: the start line,
// the model path, and the result line's file name and elapsed time.
std::vector<std::string> consoleShape(const CubeRun& c) {
  std::vector<std::string> out;
  for (const std::string& l : c.r.lines()) {
    if (l.starts_with("Started generation")) continue;
    // Progress lines between the first and the last come with the clock.
    const bool timed = l.find('%') != std::string::npos && l.find(" 0.00%") == std::string::npos &&
                       l.find("100.0") == std::string::npos;
    if (timed) continue;
    if (l.starts_with("3D model: ")) {
      out.push_back("3D model: <file>");
    } else if (const size_t dash = l.find(".ldr - "); dash != std::string::npos) {
      out.push_back(l.substr(dash + 4, l.find("$Time elapsed") - dash - 4));
    } else {
      out.push_back(l);
    }
  }
  return out;
}

void expectFinished(const CubeRun& c) {
  ASSERT_EQ(c.r.status, 0) << c.r.err;
  EXPECT_EQ(c.r.err, "");
  ASSERT_NE(c.model, "");
}

TEST(MeshStlEndToEnd, PaddedAsciiCubeBuildsWhatTheSingleBlankCubeBuilds) {
  const CubeRun single = runCube("single.stl", meshtest::asciiStl(meshtest::cubeTris(10)), "stl");
  // "% f" at 0 and 10 puts two blanks before every number; centred on the
  // origin the signs mix, and the shift to the origin undoes the offset.
  const CubeRun padded = runCube("padded.stl", cubeStl(spaceFLine), "stl");
  const CubeRun centred = runCube("centred.stl", cubeStl(spaceFLine, -5), "stl");
  for (const CubeRun* c : {&single, &padded, &centred}) expectFinished(*c);
  expectSameModel(padded, single, "padded ASCII and single-blank ASCII");
  expectSameModel(centred, single, "padded ASCII with mixed signs and single-blank ASCII");
  EXPECT_EQ(consoleShape(padded), consoleShape(single));
  EXPECT_EQ(consoleShape(centred), consoleShape(single));
}

// The encoding must not change the model: at a size where the faces cut
// cells, the cube as binary STL, as ASCII STL of either layout and as OBJ
// builds the same parts.
TEST(MeshStlEndToEnd, EveryStlEncodingOfTheCubeBuildsWhatTheObjCubeBuilds) {
  const CubeRun obj = runCube("cube.obj", meshtest::cubeObj(10), "obj");
  const CubeRun binary = runCube("binary.stl", meshtest::binaryStl(meshtest::cubeTris(10)), "stl");
  const CubeRun single = runCube("single.stl", meshtest::asciiStl(meshtest::cubeTris(10)), "stl");
  const CubeRun padded = runCube("padded.stl", cubeStl(spaceFLine), "stl");
  for (const CubeRun* c : {&obj, &binary, &single, &padded}) expectFinished(*c);
  expectSameModel(binary, obj, "binary STL and OBJ");
  expectSameModel(single, obj, "single-blank ASCII and OBJ");
  expectSameModel(padded, obj, "padded ASCII and OBJ");
}

TEST(MeshStlEndToEnd, ShortPaddedVertexLineEndsTheRunWithOneErrorLine) {
  std::string text = cubeStl(spaceFLine);
  // The fifth vertex line loses its last number: with blanks as padding the
  // line still has four fields when split at single blanks.
  size_t at = 0;
  for (int i = 0; i < 5; ++i) at = text.find("vertex", at) + 1;
  const size_t eol = text.find('\n', at);
  text.replace(text.rfind(' ', eol), eol - text.rfind(' ', eol), "  ");
  const auto lineNo = std::count(text.data(), text.data() + at, '\n') + 1;
  const CubeRun c = runCube("short.stl", text, "stl");
  EXPECT_EQ(c.r.status, 1);
  EXPECT_EQ(std::count(c.r.err.begin(), c.r.err.end(), '\n'), 1) << c.r.err;
  EXPECT_NE(c.r.err.find("short.stl: line " + std::to_string(lineNo) + ": a vertex line needs three coordinates"),
            std::string::npos)
      << c.r.err;
  EXPECT_EQ(c.model, "");
  const std::vector<std::string> lines = c.r.lines();
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "FINISHED"), lines.end());
}

}  // namespace
