// End-to-end runs of qn (and qne) on meshes at the edges of what an exporter
// writes: far from the origin, a few hundredths of a unit across, with
// vertices no face uses, with every face listed twice, and with numbers in
// every form a decimal takes. Each must build the model its plain form
// builds; a coordinate that is no number must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/obj_face_cases.h"
#include "support.h"
#include "voxel/closed_meshes.h"
#include "voxel/model_readback.h"

namespace qn {
namespace {

using namespace readback;

Mesh moved(Mesh m, size_t axis, double by) {
  for (Vec& p : m.v) p[axis] += by;
  return m;
}

Mesh scaled(Mesh m, double f) {
  for (Vec& p : m.v)
    for (double& c : p) c *= f;
  return m;
}

// The mesh with copies of its triangles: every one again in the same
// winding (the model written twice), reversed (double-sided), both (written
// twice double-sided), or a few strays again in another corner order.
enum class Copies { Twice, DoubleSided, TwiceDoubleSided, Strays };

Mesh withCopies(Mesh m, Copies copies) {
  const std::vector<std::array<int, 3>> once = m.f;
  auto add = [&](bool reversed) {
    for (std::array<int, 3> t : once) {
      if (reversed) std::swap(t[0], t[2]);
      m.f.push_back(t);
    }
  };
  switch (copies) {
    case Copies::Twice:
      add(false);
      break;
    case Copies::DoubleSided:
      add(true);
      break;
    case Copies::TwiceDoubleSided:
      add(true);
      add(false);
      add(true);
      break;
    case Copies::Strays:
      for (size_t i : {size_t{1}, once.size() / 2, once.size() - 3}) m.f.push_back({once[i][1], once[i][2], once[i][0]});
      m.f.push_back({once[5][2], once[5][1], once[5][0]});
      break;
  }
  return m;
}

void writeMesh(const std::string& path, const Mesh& m) {
  if (path.ends_with(".obj"))
    writeObj(path, m);
  else
    writeStlText(path, m);  // text: a float would not hold the offsets
}

nlohmann::json settingsFor(const qntest::TempDir& dir, const std::string& file) {
  nlohmann::json j = qntest::baseSettings(dir.path());
  j["filepath"] = dir.file(file);
  j["format"] = file.substr(file.size() - 3);
  return j;
}

// The part lines of a model file: everything after the header line.
std::string partLines(const Model& m) {
  const std::string text = qntest::readFile(m.path);
  return text.substr(std::min(text.size(), text.find('\n')));
}

// The result line without the file name and the time elapsed.
std::string resultOf(const Model& m) {
  const std::string& line = m.console.back();
  const size_t from = line.find(" - ");
  return line.substr(from, line.find('$') - from);
}

// Whether two models agree within one stud on every axis.
void expectWithinAStud(const Model& got, const Model& want, const std::string& what) {
  const Summary g = summaryOf(got), w = summaryOf(want);
  EXPECT_LE(std::abs(g.x - w.x), 1) << what;
  EXPECT_LE(std::abs(g.z - w.z), 1) << what;
  const Bounds gb = boundsOf(got), wb = boundsOf(want);
  for (size_t a = 0; a < 3; ++a) EXPECT_LE(std::abs(gb.size(a) - wb.size(a)), 20) << what << " axis " << a;
}

qntest::RunResult runQne(const std::string& path, const std::string& format) {
  const nlohmann::json j{{"color", false}, {"SNOT", false}, {"format", format},       {"active", 50},
                         {"dim", 24},      {"path", path},  {"obj_scale", false}, {"obj_scale_factor", 1.0}};
  return qntest::runProgram(QN_BIN_QNE, {j.dump()});
}

std::string qneLine(const std::string& path, const std::string& format) {
  const qntest::RunResult r = runQne(path, format);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(MeshEdgesRun, AModelFarFromTheOriginBuildsAsAtTheOrigin) {
  qntest::TempDir dir;
  for (const std::string format : {"obj", "stl"}) {
    const std::string home = "home." + format;
    writeMesh(dir.file(home), cube(10));
    const Model want = runQn(settingsFor(dir, home));
    checkCommon(want, home);
    if (HasFailure()) return;
    const std::string estimate = qneLine(dir.file(home), format);
    for (double offset : {1e11, 2e12, -2e12})
      for (size_t axis = 0; axis < 3; ++axis) {
        const std::string what = format + " moved by " + fmtV(offset) + " on axis " + fmtV(int64_t(axis));
        const std::string file = "far." + format;
        writeMesh(dir.file(file), moved(cube(10), axis, offset));
        const Model got = runQn(settingsFor(dir, file));
        checkCommon(got, what);
        if (HasFailure()) return;
        expectWithinAStud(got, want, what);
        EXPECT_EQ(qneLine(dir.file(file), format), estimate) << what;
      }
  }
}

TEST(MeshEdgesRun, AModelAFewHundredthsAcrossBuildsAtFullSize) {
  qntest::TempDir dir;
  std::vector<Model> cubes;
  for (double side : {0.005, 0.01, 0.03, 0.08, 0.1, 1.0}) {
    const std::string what = "cube of side " + fmtV(side);
    writeObj(dir.file("cube.obj"), cube(side));
    cubes.push_back(runQn(settingsFor(dir, "cube.obj")));
    const Model& m = cubes.back();
    checkCommon(m, what);
    if (HasFailure()) return;
    const Summary s = summaryOf(m);
    const int64_t footprint = std::max(s.x, s.z);
    EXPECT_TRUE(footprint == 24 || footprint == 25) << what << ": " << m.console.back();
    expectWithinAStud(m, cubes.front(), what);
  }
  // A curved mesh: the same dimensions at every scale, from the scale whose
  // thinnest extent (5 units) is enlarged 40 times to those that the
  // largest extent sizes.
  std::vector<Model> rings;
  for (double f : {1.0, 0.1, 0.01, 0.002}) {
    const std::string what = "torus scaled by " + fmtV(f);
    writeObj(dir.file("torus.obj"), scaled(torus(6, 2.5, 48, 24), f));
    rings.push_back(runQn(settingsFor(dir, "torus.obj")));
    checkCommon(rings.back(), what);
    if (HasFailure()) return;
    expectWithinAStud(rings.back(), rings.front(), what);
  }
}

// The OBJ text of a mesh with `before` written ahead of its vertices (the
// faces' numbers shifted past the vertex lines in it) and `after` at the end.
std::string objWith(const Mesh& m, const std::string& before, int64_t linesBefore, const std::string& after) {
  std::ostringstream out;
  out.precision(17);
  out << before;
  for (const Vec& p : m.v) out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
  for (const auto& t : m.f)
    out << "f " << t[0] + 1 + linesBefore << ' ' << t[1] + 1 + linesBefore << ' ' << t[2] + 1 + linesBefore << '\n';
  out << after;
  return out.str();
}

TEST(MeshEdgesRun, AVertexNoFaceUsesPlaysNoPart) {
  qntest::TempDir dir;
  nlohmann::json j = sampleSettings(dir);
  j["filepath"] = dir.file("m.obj");
  const Mesh box = cube(10);
  writeObj(dir.file("m.obj"), box);
  const Model want = runQn(j);
  checkCommon(want, "the cube");
  if (HasFailure()) return;
  const std::string estimate = qneLine(dir.file("m.obj"), "obj");
  struct Case {
    const char* what;
    std::string before, after;
  } cases[] = {
      {"near", "", "v 5 5 5\n"},
      {"far", "", "v 100 0 0\n"},
      {"negative", "", "v -100 0 0\n"},
      {"not a number", "", "v nan 0 0\n"},
      {"1e300", "", "v 1e300 0 0\n"},
      {"4e13", "", "v 4e13 0 0\n"},
      {"named by a line element and a point", "", "v 100 0 0\nl 1 9\np 9\n"},
      {"ahead of the faces' vertices", "v -100 -100 -100\n", ""},
  };
  for (const Case& k : cases) {
    const int64_t linesBefore = k.before.empty() ? 0 : 1;
    std::ofstream(dir.file("m.obj"), std::ios::binary) << objWith(box, k.before, linesBefore, k.after);
    const Model got = runQn(j);
    checkCommon(got, k.what);
    if (HasFailure()) return;
    EXPECT_EQ(partLines(got), partLines(want)) << k.what;
    EXPECT_EQ(resultOf(got), resultOf(want)) << k.what;
    EXPECT_EQ(qneLine(dir.file("m.obj"), "obj"), estimate) << k.what;
  }
  // An STL file's last one or two vertex lines make no face.
  j["filepath"] = dir.file("m.stl");
  j["format"] = "stl";
  writeStlText(dir.file("m.stl"), box);
  const Model single = runQn(j);
  checkCommon(single, "the STL cube");
  if (HasFailure()) return;
  const std::string stlEstimate = qneLine(dir.file("m.stl"), "stl");
  for (const std::string tail : {"vertex 100 0 0\n", "vertex -100 0 0\nvertex 1e300 0 0\n"}) {
    std::string text = qntest::readFile(dir.file("m.stl"));
    text.insert(text.rfind("endsolid"), tail);
    std::ofstream(dir.file("more.stl"), std::ios::binary) << text;
    j["filepath"] = dir.file("more.stl");
    const Model got = runQn(j);
    checkCommon(got, tail);
    if (HasFailure()) return;
    EXPECT_EQ(partLines(got), partLines(single)) << tail;
    EXPECT_EQ(resultOf(got), resultOf(single)) << tail;
    EXPECT_EQ(qneLine(dir.file("more.stl"), "stl"), stlEstimate) << tail;
  }
}

Mesh box(double x, double y, double z) {
  Mesh m = cube(1);
  for (Vec& p : m.v) p = {p[0] * x, p[1] * y, p[2] * z};
  return m;
}

// QNE refuses a model for coordinates too large exactly when QN does: it
// measures the faces' vertices after the same pre-scale, shift and tilt.
TEST(MeshEdgesRun, QneRefusesTheCoordinatesQnRefuses) {
  qntest::TempDir dir;
  // A cube a thousand-billionth of a unit across and smaller is pre-scaled
  // to 200 units: both build it.
  for (double side : {1e-15, 1e-14, 1e-13}) {
    const std::string what = "cube of side " + fmtV(side);
    SCOPED_TRACE(what);
    writeObj(dir.file("cube.obj"), cube(side));
    checkCommon(runQn(settingsFor(dir, "cube.obj")), what);
    qneLine(dir.file("cube.obj"), "obj");
  }
  // Neighbouring sizes on either side of QN's limit, where the tilt decides:
  // a flat square's tilt makes its thinnest extent large enough that it is
  // not enlarged 30 times.
  struct Case {
    const char* what;
    std::string file;
    double below, above;  // two neighbouring doubles
    Mesh (*mesh)(double);
  } cases[] = {
      {"cube", "b.obj", 999999900000009.9, 999999900000010.0, [](double e) { return box(e, e, e); }},
      {"flat square", "b.obj", 999999900000019.9, 999999900000020.0, [](double e) { return box(e, e, 0); }},
      {"STL cube", "b.stl", 999999700000109.9, 999999700000110.0, [](double e) { return box(e, e, e); }},
  };
  for (const Case& k : cases)
    for (const double side : {k.below, k.above}) {
      const std::string what = std::string(k.what) + " of side " + fmtV(side);
      writeMesh(dir.file(k.file), k.mesh(side));
      const qntest::RunResult qn = qntest::runProgram(QN_BIN_QN, {settingsFor(dir, k.file).dump()});
      const nlohmann::json e{{"color", false}, {"SNOT", false},      {"format", k.file.substr(2)},
                             {"active", 50},   {"dim", 24},          {"path", dir.file(k.file)},
                             {"obj_scale", false}, {"obj_scale_factor", 1.0}};
      const qntest::RunResult qne = qntest::runProgram(QN_BIN_QNE, {e.dump()});
      const bool refused = side == k.above;
      EXPECT_EQ(qn.status, refused ? 1 : 0) << what << "\n" << qn.err;
      EXPECT_EQ(qn.err.find("holds no usable geometry (coordinates too large)") != std::string::npos, refused)
          << what << "\n" << qn.err;
      EXPECT_EQ(qne.status, refused ? 1 : 0) << what << "\n" << qne.err;
      EXPECT_EQ(qne.err.find(": coordinates too large") != std::string::npos, refused) << what << "\n" << qne.err;
    }
}

// A polygon mesh written by hand: a torus of quads, and the same with every
// quad written again in the reversed winding.
void writeQuadTorus(const std::string& path, bool reversedToo) {
  const Mesh t = torus(6, 2.5, 48, 24);
  std::string text;
  for (const Vec& p : t.v) text += "v " + fmtV(p[0]) + " " + fmtV(p[1]) + " " + fmtV(p[2]) + "\n";
  auto at = [](int i, int j) { return (i % 48) * 24 + (j % 24) + 1; };
  for (int pass = 0; pass < (reversedToo ? 2 : 1); ++pass)
    for (int i = 0; i < 48; ++i)
      for (int j = 0; j < 24; ++j) {
        std::array<int, 4> q{at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        // Reversed from the next corner: split along the other diagonal.
        if (pass == 1) q = {q[1], q[0], q[3], q[2]};
        text += "f " + fmtV(int64_t(q[0])) + " " + fmtV(int64_t(q[1])) + " " + fmtV(int64_t(q[2])) + " " +
                fmtV(int64_t(q[3])) + "\n";
      }
  std::ofstream(path, std::ios::binary) << text;
}

TEST(MeshEdgesRun, FacesListedTwiceBuildTheSingleFacedModel) {
  qntest::TempDir dir;
  struct Shape {
    const char* name;
    Mesh mesh;
  } shapes[] = {{"cube", cube(10)}, {"sphere", sphere(5, 16, 32)}};
  for (bool snot : {false, true})
    for (const Shape& shape : shapes) {
      nlohmann::json j = sampleSettings(dir);
      j["filepath"] = dir.file("m.obj");
      j["snot"] = snot;
      writeObj(dir.file("m.obj"), shape.mesh);
      const Model want = runQn(j);
      checkCommon(want, shape.name);
      if (HasFailure()) return;
      for (const auto& [copies, name] : {std::pair{Copies::Twice, " written twice"},
                                          {Copies::DoubleSided, " double-sided"},
                                          {Copies::TwiceDoubleSided, " written twice double-sided"},
                                          {Copies::Strays, " with stray repeats"}}) {
        const std::string what = std::string(shape.name) + name + (snot ? " with SNOT" : "");
        writeObj(dir.file("m.obj"), withCopies(shape.mesh, copies));
        const Model got = runQn(j);
        checkCommon(got, what);
        if (HasFailure()) return;
        EXPECT_EQ(partLines(got), partLines(want)) << what;
        EXPECT_EQ(resultOf(got), resultOf(want)) << what;
      }
    }
  // Quads written again the other way round from another corner split
  // along the other diagonal; the whole quad is the repeat.
  nlohmann::json j = sampleSettings(dir);
  j["filepath"] = dir.file("t.obj");
  writeQuadTorus(dir.file("t.obj"), false);
  const Model want = runQn(j);
  writeQuadTorus(dir.file("t.obj"), true);
  const Model got = runQn(j);
  checkCommon(want, "quad torus");
  checkCommon(got, "quad torus doubled");
  if (!HasFailure()) {
    EXPECT_EQ(partLines(got), partLines(want));
  }
  // An STL file lists triangles only.
  j["filepath"] = dir.file("s.stl");
  j["format"] = "stl";
  writeStlText(dir.file("s.stl"), cube(10));
  const Model single = runQn(j);
  writeStlText(dir.file("s.stl"), withCopies(cube(10), Copies::DoubleSided));
  const Model twice = runQn(j);
  checkCommon(single, "stl");
  checkCommon(twice, "stl doubled");
  if (!HasFailure()) {
    EXPECT_EQ(partLines(twice), partLines(single));
  }
}

// ---- repeats that the surface needs ----

using Quad = std::array<Vec, 4>;

// The sides of a box, each a quad facing out. Read as the OBJ reader's fan,
// (a, b, c) and (c, d, a), boxes that touch split their common side alike.
std::vector<Quad> boxSides(const Vec& lo, const Vec& hi) {
  auto corner = [&](int i) { return Vec{(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]}; };
  const int sides[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  std::vector<Quad> q;
  for (const auto& s : sides) q.push_back({corner(s[0]), corner(s[1]), corner(s[2]), corner(s[3])});
  return q;
}

std::vector<Quad> cubeSides(double x, double y, double z, double side = 10) {
  return boxSides({x, y, z}, {x + side, y + side, z + side});
}

// A body's sides as they face, or turned inward.
struct Body {
  std::vector<Quad> sides;
  bool turned = false;
};

Body turned(std::vector<Quad> sides) { return {std::move(sides), true}; }

// How the sides are written: as triangles, a turned side's the reversed
// ones; as OBJ quads, a turned side read the other way round (the reader
// splits it along the other diagonal); or as the triangles the reader makes
// of those quads, which repeat no face.
enum class Written { Triangles, Quads, QuadFans };

// Writes the bodies into one OBJ object, or one object per body.
void writeBodies(const std::string& path, const std::vector<Body>& bodies, Written how, bool objectPerBody) {
  std::string text;
  int next = 1;
  auto face = [&](const std::vector<Vec>& corners) {
    std::string f = "f";
    for (const Vec& p : corners) {
      text += "v " + fmtV(p[0]) + " " + fmtV(p[1]) + " " + fmtV(p[2]) + "\n";
      f += " " + fmtV(int64_t{next++});
    }
    text += f + "\n";
  };
  for (size_t b = 0; b < bodies.size(); ++b) {
    if (objectPerBody) text += "o body" + fmtV(int64_t(b)) + "\n";
    for (Quad q : bodies[b].sides) {
      if (bodies[b].turned && how != Written::Triangles) std::reverse(q.begin(), q.end());
      if (how == Written::Quads) {
        face({q[0], q[1], q[2], q[3]});
      } else if (bodies[b].turned && how == Written::Triangles) {
        face({q[2], q[1], q[0]});
        face({q[0], q[3], q[2]});
      } else {
        face({q[0], q[1], q[2]});
        face({q[2], q[3], q[0]});
      }
    }
  }
  std::ofstream(path, std::ios::binary) << text;
}

// The filled cells of a model, in order.
std::vector<std::array<double, 6>> filledCells(const Model& m) {
  std::vector<std::array<double, 6>> cells;
  for (const CellBox& c : m.cells)
    if (!c.air) cells.push_back({c.lo[0], c.lo[1], c.lo[2], c.hi[0], c.hi[1], c.hi[2]});
  std::sort(cells.begin(), cells.end());
  return cells;
}

// Bodies that touch each bring their own copy of the side they share, and a
// sheet written in both windings counts as none: those copies stay, and the
// model builds the cells of faces that repeat nothing.
TEST(MeshEdgesRun, RepeatsThatTheSurfaceNeedsStay) {
  qntest::TempDir dir;
  nlohmann::json j = sampleSettings(dir);
  j["filepath"] = dir.file("m.obj");
  j["base_size"] = 12;
  auto build = [&](const std::vector<Body>& bodies, Written how, bool objectPerBody, const std::string& what) {
    writeBodies(dir.file("m.obj"), bodies, how, objectPerBody);
    const Model m = runQn(j);
    checkCommon(m, what);
    return filledCells(m);
  };
  // The import makes the file's x the axis that the inside test cuts across,
  // so a side shared at one x lies in no cut: the sides that count here are
  // those between b and c, and between a and above.
  const std::vector<Quad> a = cubeSides(0, 0, 0), b = cubeSides(10, 0, 0), c = cubeSides(10, 10, 0);
  const std::vector<Quad> above = cubeSides(0, 10, 0);
  const std::vector<Quad> big = cubeSides(0, 0, 0, 30);
  std::vector<Quad> open = a;
  open.erase(open.begin() + 3);  // the top
  const std::vector<Quad> sheet{Quad{Vec{3, 15, 3}, {27, 15, 3}, {27, 15, 27}, {3, 15, 27}}};
  struct Case {
    const char* name;
    std::vector<Body> bodies;
    // What it builds as: the reference bodies, written as they are or as the
    // triangles of their quads, in one object or one per body.
    std::vector<Body> as;
    bool asQuadFans;
    bool asObjectPerBody;
  } cases[] = {
      {"three cubes touching in an L", {{a}, {b}, {c}}, {{a}, {b}, {c}}, false, true},
      {"two touching cubes written double-sided", {{a}, turned(a), {above}, turned(above)}, {{a}, {above}}, false, true},
      // Both sides kept, as no rule dropped them: the inside test sees no
      // crossing that counts, and the surface is plated.
      {"a double-sided tray", {{open}, turned(open)}, {{open}, turned(open)}, true, false},
      {"a sheet in both windings inside a cube", {{big}, {sheet}, turned(sheet)}, {{big}}, false, false},
  };
  for (const Written how : {Written::Triangles, Written::Quads})
    for (const Case& k : cases) {
      const std::string what = std::string(k.name) + (how == Written::Quads ? " as quads" : " as triangles");
      const auto got = build(k.bodies, how, false, what);
      const auto want = build(k.as, k.asQuadFans ? Written::QuadFans : how, k.asObjectPerBody, what + ", reference");
      if (HasFatalFailure()) return;
      EXPECT_EQ(got.size(), want.size()) << what;
      EXPECT_TRUE(got == want) << what;
    }
}

// Decimal numbers written in any usual form build the plain cube's model, and
// QNE estimates the same; a face's vertex with a coordinate that is no
// finite number (a decimal comma as some locales write it) stops both
// programs, naming the file and line, and leaves no model file.
TEST(MeshEdgesRun, NumberFormsBuildThePlainModelAndOthersAreRefused) {
  qntest::TempDir dir;
  dir.write("cube.obj", objfaces::cubeWith(objfaces::kCubeVertices));
  const Model want = runQn(settingsFor(dir, "cube.obj"));
  checkCommon(want, "the plain cube");
  if (HasFailure()) return;
  const std::string estimate = qneLine(dir.file("cube.obj"), "obj");
  for (const auto& [what, vertices] : objfaces::goodNumberForms()) {
    qntest::TempDir d;
    d.write("m.obj", objfaces::cubeWith(vertices));
    const Model got = runQn(settingsFor(d, "m.obj"));
    ASSERT_EQ(got.status, 0) << what << ": " << got.err;
    EXPECT_EQ(partLines(got), partLines(want)) << what;
    EXPECT_EQ(resultOf(got), resultOf(want)) << what;
    EXPECT_EQ(qneLine(d.file("m.obj"), "obj"), estimate) << what;
  }
  for (const objfaces::BadNumbers& k : objfaces::badNumbers()) {
    qntest::TempDir d;
    d.write("m.obj", k.file);
    const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {settingsFor(d, "m.obj").dump()});
    EXPECT_EQ(r.status, 1) << k.what;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << k.what << ": " << r.err;
    EXPECT_TRUE(r.err.ends_with(" " + d.file("m.obj") + ": " + k.fault + "\n")) << k.what << ": " << r.err;
    EXPECT_EQ(r.out.find("FINISHED"), std::string::npos) << k.what;
    for (const auto& e : std::filesystem::directory_iterator(d.path()))
      EXPECT_EQ(e.path().filename(), "m.obj") << k.what << " left a file behind";
    const qntest::RunResult e = runQne(d.file("m.obj"), "obj");
    EXPECT_EQ(e.status, 1) << k.what;
    EXPECT_EQ(e.out, "") << k.what;
    EXPECT_TRUE(e.err.ends_with(" model file " + d.file("m.obj") + ", " + k.fault + "\n")) << k.what << ": " << e.err;
  }
}

// An OBJ and MTL written in any layout of the readers' table (columns,
// runs of blanks, tabs, a byte-order mark) build the model of the files
// written with single blanks, colours from the picture and the Kd too, and
// QNE estimates the same.
TEST(MeshEdgesRun, LayoutsBuildTheSingleBlankModel) {
  auto settingsIn = [](const qntest::TempDir& d) {
    nlohmann::json j = bundledSettings("examples/crate.json", d);
    j["filepath"] = d.file("cube.obj");
    return j;
  };
  qntest::TempDir dir;
  dir.write("cube.obj", objfaces::kTexturedCube);
  dir.write("cube.mtl", objfaces::kTexturedCubeMtl);
  const Model want = runQn(settingsIn(dir));
  checkCommon(want, "single blanks");
  if (HasFailure()) return;
  // The picture and the Kd both colour the model.
  const std::string lines = partLines(want);
  EXPECT_NE(lines.find("\n1 4 "), std::string::npos) << "no red from the Kd";
  const std::string estimate = qneLine(dir.file("cube.obj"), "obj");
  for (const objfaces::Layout& layout : objfaces::layouts()) {
    SCOPED_TRACE(layout.what);
    qntest::TempDir d;
    d.write("cube.obj", objfaces::relayout(objfaces::kTexturedCube, layout));
    d.write("cube.mtl", objfaces::relayout(objfaces::kTexturedCubeMtl, layout));
    const Model got = runQn(settingsIn(d));
    if (got.status != 0) {
      ADD_FAILURE() << got.err;
      continue;
    }
    EXPECT_EQ(partLines(got), lines);
    EXPECT_EQ(resultOf(got), resultOf(want));
    EXPECT_EQ(qneLine(d.file("cube.obj"), "obj"), estimate);
  }
}

}  // namespace
}  // namespace qn
