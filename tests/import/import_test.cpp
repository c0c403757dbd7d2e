// The import by format, the refusal of models that cannot be sized, and
// whole runs of the generator on small mesh files.
#include <gtest/gtest.h>

#include <algorithm>

#include "import/import.h"
#include "mesh_test_util.h"
#include "support.h"

namespace {

using meshtest::Ctx;

// The import reads the model's path and format from the settings; the format string is compared as
// given, so "OBJ" imports nothing while a file named "cube.OBJ" with format "obj" does.
void setModel(Ctx& c, const std::string& path, const std::string& format) {
  c.ctx.settings.filePath = path;
  c.ctx.settings.fileFormat = format;
}

// A binary STL of the cube's 12 triangles lands in one object, and the import turns colour off
// even when it was asked for.
TEST(MeshImport, StlStoresOneObjectAndTurnsColourOff) {
  qntest::TempDir d;
  d.write("cube.stl", meshtest::binaryStl(meshtest::cubeTris(10)));
  Ctx c;
  setModel(c, d.file("cube.stl"), "stl");
  c.ctx.settings.doColor = true;
  qn::importModel(c.ctx);
  EXPECT_EQ(c.out.str(), "Parsing .stl file\n\n");
  EXPECT_FALSE(c.ctx.settings.doColor);
  ASSERT_EQ(c.ctx.faces.size(), 1u);
  EXPECT_EQ(c.ctx.faces[0].size(), 12u);
  ASSERT_EQ(c.ctx.maxDim.size(), 1u);
  EXPECT_NEAR(c.ctx.maxDim[0][0], 200, 1e-3);  // the thinnest extent 10 becomes 200
  // The utility scale is the factor applied to the thinnest extent: 200 / 10 = 20.
  EXPECT_NEAR(c.ctx.utilityScale, 20, 1e-5);
  EXPECT_EQ(c.ctx.objs, 1);
}

TEST(MeshImport, ObjStoresFacesMaximaAndMaterialFileName) {
  qntest::TempDir d;
  // Object "b" holds one face on the first three vertices, so the faces split 12 and 1 by object.
  d.write("cube.OBJ", "o a\n" + meshtest::cubeObj(10) + "o b\nf 1 2 3\n");
  Ctx c;
  setModel(c, d.file("cube.OBJ"), "obj");
  c.ctx.settings.doColor = true;  // stays on: the material steps decide
  qn::importModel(c.ctx);
  const std::vector<std::string> lines = c.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Parsing .obj file");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Objects: 2");
  EXPECT_TRUE(c.ctx.settings.doColor);
  EXPECT_EQ(c.ctx.objs, 2);
  ASSERT_EQ(c.ctx.faces.size(), 2u);
  EXPECT_EQ(c.ctx.faces[0].size(), 12u);
  EXPECT_EQ(c.ctx.faces[1].size(), 1u);
  EXPECT_EQ(c.ctx.maxDim.size(), 3u);
  // The expected material file name takes the model's stem with ".mtl", even though the model's
  // extension is written in capitals.
  EXPECT_EQ(c.ctx.mtlFileName, "cube.mtl");
}

// For any format but "obj" and "stl" the import prints nothing and leaves faces and maxima empty,
// even with doQNVS set for "qnvs".
TEST(MeshImport, OtherFormatsImportNothing) {
  qntest::TempDir d;
  d.write("cube.obj", meshtest::cubeObj(10));
  for (const char* format : {"OBJ", "ply", "qnvs"}) {
    Ctx c;
    setModel(c, d.file("cube.obj"), format);
    c.ctx.settings.doQNVS = std::string(format) == "qnvs";
    qn::importModel(c.ctx);
    EXPECT_EQ(c.out.str(), "") << format;
    EXPECT_TRUE(c.ctx.faces.empty()) << format;
    EXPECT_TRUE(c.ctx.maxDim.empty()) << format;
  }
}

TEST(MeshImport, ModelsThatCannotBeSizedStopTheRun) {
  qntest::TempDir d;
  struct Case {
    std::string name, content, format;
    // These go into settings.landscape and settings.maxHeightMode; with height mode the upright
    // line is accepted, while the same line without it is refused for its footprint.
    bool landscape, height;
    std::string why;  // empty: the model is accepted
  } cases[] = {
      {"empty.obj", "", "obj", false, false, "no faces"},
      {"points.obj", "v 0 0 0\nv 1 2 3\nv 4 5 6\n", "obj", false, false, "no faces"},
      {"empty.stl", "solid x\nendsolid x\n", "stl", false, false, "no faces"},
      {"two.stl", "solid x\nvertex 0 0 0\nvertex 1 1 1\n", "stl", false, false, "no faces"},
      // An upright line has no footprint, with or without the tilt.
      {"line.obj", "v 0 0 0\nv 0 5 0\nv 0 10 0\nf 1 2 3\n", "obj", true, false, "its footprint has no extent"},
      {"line2.obj", "v 0 0 0\nv 0 5 0\nv 0 10 0\nf 1 2 3\n", "obj", false, false, "its footprint has no extent"},
      {"line3.obj", "v 0 0 0\nv 0 5 0\nv 0 10 0\nf 1 2 3\n", "obj", false, true, ""},
      {"point.obj", "v 1 1 1\nf 1 1 1\n", "obj", false, true, "its largest extent is 0"},
      {"flat.obj", "v 0 0 0\nv 5 0 0\nv 0 0 5\nf 1 2 3\n", "obj", false, false, ""},
      // The OBJ reader refuses such numbers itself, naming the line; an STL
      // file's reach this check, and so do finite ones whose span overflows.
      {"huge.stl", "solid x\nfacet\nvertex 0 0 0\nvertex 1e400 0 0\nvertex 0 0 5\nendfacet\n", "stl", false, false,
       "a coordinate is not a finite number"},
      {"nan.stl", "solid x\nfacet\nvertex 0 0 0\nvertex nan 0 0\nvertex 0 1 5\nendfacet\n", "stl", false, false,
       "a coordinate is not a finite number"},
      {"spread.obj", "v -1e308 0 0\nv 1e308 0 0\nv 0 1 5\nf 1 2 3\n", "obj", false, false,
       "a coordinate is not a finite number"},
      {"far.obj", "v 0 0 0\nv 1e300 0 0\nv 0 1e300 1e300\nf 1 2 3\n", "obj", false, false,
       "coordinates too large"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case writes its own file, so the path in the abort line differs from case to case.
    d.write(k.name, k.content);
    Ctx c;
    setModel(c, d.file(k.name), k.format);
    c.ctx.settings.landscape = k.landscape;
    c.ctx.settings.maxHeightMode = k.height;
    // abortLine runs the import and returns the RunAbort line, or "<no abort>" when the import
    // returns normally.
    const std::string line = meshtest::abortLine([&] { qn::importModel(c.ctx); });
    if (k.why.empty()) {
      EXPECT_EQ(line, "<no abort>");
      continue;
    }
    // find rather than equality: the line names the file, then the reason in parentheses, and may
    // carry more text around them.
    EXPECT_NE(line.find(d.file(k.name) + " holds no usable geometry (" + k.why + ")"), std::string::npos) << line;
  }
}

// ---- whole runs of the generator ----

struct GenRun {
  // r holds the child's exit status and its standard output and error; lines is that output split
  // into lines.
  qntest::RunResult r;
  std::vector<std::string> lines;
};

// Starts from baseSettings for the temporary folder, points filepath, format and color at the
// model, and passes the dumped JSON as the program's one argument.
GenRun runGenerator(const qntest::TempDir& d, const std::string& model, const std::string& format,
                    bool color = false) {
  nlohmann::json s = qntest::baseSettings(d.path());
  s["filepath"] = d.file(model);
  s["format"] = format;
  s["color"] = color;
  GenRun g;
  g.r = qntest::runProgram(QN_BIN_QN, {s.dump()});
  g.lines = g.r.lines();
  return g;
}

// Where `block` starts as consecutive lines of `lines`, or npos.
size_t findBlock(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  // std::search finds the first place where the whole block appears as consecutive lines, so a
  // match that is interrupted does not count.
  auto it = std::search(lines.begin(), lines.end(), block.begin(), block.end());
  return it == lines.end() ? std::string::npos : static_cast<size_t>(it - lines.begin());
}

// The full subdivision line, followed by a blank line, must come before FINISHED, and FINISHED
// must be the second-to-last line.
void expectSubdivisionBeforeFinish(const GenRun& g) {
  const size_t sub = findBlock(g.lines, {"Interpolated 100.0% of geometry", ""});
  const size_t fin = findBlock(g.lines, {"FINISHED"});
  ASSERT_NE(sub, std::string::npos) << g.r.out;
  ASSERT_NE(fin, std::string::npos) << g.r.out;
  EXPECT_LT(sub, fin);
  EXPECT_EQ(fin, g.lines.size() - 2);  // then the result line
}

TEST(MeshEndToEnd, ObjCubeRunsToTheEnd) {
  qntest::TempDir d;
  d.write("cube.obj", meshtest::cubeObj(10));
  const GenRun g = runGenerator(d, "cube.obj", "obj");
  // On failure the child's error output is printed to explain the status.
  ASSERT_EQ(g.r.status, 0) << g.r.err;
  EXPECT_EQ(g.r.err, "");
  // The cube's 10 units become 200; 23 studs over 200 units give extents
  // of 27 studs, and the memory line rounds 0.67 GB to 1.
  EXPECT_NE(findBlock(g.lines, {"Target maximum dimension = 24", "", "Parsing .obj file", "", "Objects: 1",
                                "Collating objects", "Analyzing vertices", "Vertices: 8",
                                "Reading texture information", "Reading structure for object 1 of 1",
                                "Approx. 1GB RAM recommended", "", "Instantiated datasets"}),
            std::string::npos)
      << g.r.out;
  expectSubdivisionBeforeFinish(g);
}

TEST(MeshEndToEnd, StlCubeRunsToTheEndWithoutColour) {
  qntest::TempDir d;
  d.write("cube.stl", meshtest::asciiStl(meshtest::cubeTris(10)));
  // Colour on and no picture named: the STL import switches colour off, so no
  // picture is looked for.
  const GenRun g = runGenerator(d, "cube.stl", "stl", true);
  ASSERT_EQ(g.r.status, 0) << g.r.err;
  EXPECT_EQ(g.r.err, "");
  // Unlike OBJ, an STL run prints no object, vertex or texture lines, and "Image texture = true"
  // is echoed from the settings before the import switches colour off.
  EXPECT_NE(findBlock(g.lines, {"Image texture = true", "Target maximum dimension = 24", "", "Parsing .stl file",
                                "", "Approx. 1GB RAM recommended", "", "Instantiated datasets"}),
            std::string::npos)
      << g.r.out;
  expectSubdivisionBeforeFinish(g);
}

TEST(MeshEndToEnd, BadModelFilesEndTheRunWithOneErrorLine) {
  qntest::TempDir d;
  d.write("empty.obj", "");
  // The binary file is written with a count of 13 for the cube's 12 triangles, so it is too short
  // for what it claims.
  d.write("short.stl", meshtest::binaryStl(meshtest::cubeTris(10), "bin", 13));
  // OBJ indices start at 1, so index 0 names no vertex.
  d.write("zero.obj", meshtest::cubeObj(10) + "f 0 1 2\n");
  struct Case {
    std::string file, format, needle;
  } cases[] = {
      {"missing.obj", "obj", "No such file or directory"},
      {"missing.stl", "stl", "No such file or directory"},
      {"empty.obj", "obj", "holds no usable geometry (no faces)"},
      {"short.stl", "stl", "too short for its 13 triangles"},
      {"zero.obj", "obj", "face corner \"0\" names no vertex"},
  };
  // missing.obj and missing.stl are never written, so they reach the file-open error.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    const GenRun g = runGenerator(d, k.file, k.format);
    // Each bad model must end the run with status 1 and exactly one line on the error stream,
    // naming the file and the reason.
    EXPECT_EQ(g.r.status, 1);
    EXPECT_EQ(std::count(g.r.err.begin(), g.r.err.end(), '\n'), 1) << g.r.err;
    EXPECT_NE(g.r.err.find(d.file(k.file)), std::string::npos) << g.r.err;
    EXPECT_NE(g.r.err.find(k.needle), std::string::npos) << g.r.err;
    // No FINISHED line, and no QuarnelWorking file or folder left behind: the run stops before the
    // generator writes its working output.
    EXPECT_EQ(findBlock(g.lines, {"FINISHED"}), std::string::npos);
    EXPECT_EQ(qntest::findFile(d.path(), "QuarnelWorking"), "");
  }
}

}  // namespace
