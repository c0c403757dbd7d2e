// A coloured OBJ cube through the real generator: every placeholder written
// lies on the model's surface and carries the colour of its face.
#include <gtest/gtest.h>

#include <charconv>
#include <map>
#include <set>
#include <sstream>

#include "support.h"

namespace {

std::string exact(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Kd of an LDraw colour, written so that it reads back as the table's value.
std::string kd(int r, int g, int b) {
  return "Kd " + exact(r / 255.0) + " " + exact(g / 255.0) + " " + exact(b / 255.0) + "\n";
}

// A 4-unit cube, one material per side. The model frame exchanges the file's
// x and z: the sides x = 0 and x = 4 become the low and high model z, the
// sides z = 0 and z = 4 the low and high model x.
const char* const kCube =
    "mtllib cube.mtl\n"
    "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
    "usemtl zlow\nf 1 4 8 5\n"
    "usemtl zhigh\nf 2 3 7 6\n"
    "usemtl ylow\nf 1 2 6 5\n"
    "usemtl yhigh\nf 4 3 7 8\n"
    "usemtl xlow\nf 1 2 3 4\n"
    "usemtl xhigh\nf 5 6 7 8\n";

struct Cell {
  int64_t x, y, z;
  bool operator<(const Cell& o) const { return std::tie(x, y, z) < std::tie(o.x, o.y, o.z); }
};

struct Written {
  int64_t colour;
  std::string part;
};

// The placeholder lines of the upright grid: cell from the LDraw position
// (X = 20 x + 10, Y = -(8 y + 8), Z = 20 z + 10).
std::map<Cell, Written> readCells(const std::string& model) {
  std::map<Cell, Written> cells;
  std::istringstream in(model);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("1 ", 0) != 0) continue;
    std::istringstream f(line);
    int type;
    int64_t colour;
    double X, Y, Z, m[9];
    std::string part;
    f >> type >> colour >> X >> Y >> Z;
    for (double& v : m) f >> v;
    f >> part;
    const Cell c{static_cast<int64_t>(X - 10) / 20, static_cast<int64_t>(-Y - 8) / 8, static_cast<int64_t>(Z - 10) / 20};
    EXPECT_EQ(cells.count(c), 0u) << line;
    cells[c] = {colour, part};
  }
  return cells;
}

qntest::RunResult runCube(const qntest::TempDir& dir, bool snot) {
  dir.write("cube.obj", kCube);
  dir.write("cube.mtl", "newmtl xlow\n" + kd(201, 25, 9) + "newmtl xhigh\n" + kd(0, 86, 191) + "newmtl zlow\n" +
                            kd(35, 120, 65) + "newmtl zhigh\n" + kd(242, 205, 55) + "newmtl ylow\nKd 0 0 0\n" +
                            "newmtl yhigh\n" + kd(255, 255, 255));
  nlohmann::json j = qntest::baseSettings(dir.path());
  j["filepath"] = dir.file("cube.obj");
  j["base_size"] = 6;
  j["color"] = true;
  j["material"] = true;
  j["snot"] = snot;
  j["colors"] = {4, 1, 2, 14, 15};  // black is not enabled
  j["neutral"] = 71;                  // cells without a face colour
  return qntest::runProgram(QN_BIN_QN, {j.dump()});
}

TEST(SurfaceRun, ColouredCubeSkin) {
  qntest::TempDir dir;
  const qntest::RunResult r = runCube(dir, false);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = r.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
  const std::string model = qntest::readFile(qntest::findFile(dir.path(), "QuarnelWorking"));
  const std::map<Cell, Written> cells = readCells(model);
  ASSERT_FALSE(cells.empty());
  // The skin spans a box of cells; every cell with a face colour lies on a
  // side of it and carries the colour of one of the sides it lies on. (Cells
  // of the interior fill, when it runs, keep the neutral colour.)
  Cell lo{1 << 30, 1 << 30, 1 << 30}, hi{-1, -1, -1};
  for (const auto& [c, w] : cells) {
    if (w.colour == 71) continue;
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
  }
  EXPECT_GE(hi.x - lo.x, 4);
  EXPECT_GE(hi.y - lo.y, 10);
  std::set<int64_t> seen;
  for (const auto& [c, w] : cells) {
    EXPECT_TRUE(c.x >= lo.x && c.x <= hi.x && c.y >= lo.y && c.y <= hi.y && c.z >= lo.z && c.z <= hi.z)
        << "cell " << c.x << " " << c.y << " " << c.z << " outside the skin";
    if (w.colour == 71) continue;
    std::set<int64_t> sides;
    if (c.x == lo.x) sides.insert(4);
    if (c.x == hi.x) sides.insert(1);
    if (c.z == lo.z) sides.insert(2);
    if (c.z == hi.z) sides.insert(14);
    if (c.y == lo.y) sides.insert(0);  // exact black, though not enabled
    if (c.y == hi.y) sides.insert(15);
    ASSERT_FALSE(sides.empty()) << "cell " << c.x << " " << c.y << " " << c.z << " is not on the surface";
    EXPECT_TRUE(sides.count(w.colour)) << "cell " << c.x << " " << c.y << " " << c.z << " colour " << w.colour;
    // Without SNOT every voxel builds upright: plates only.
    EXPECT_EQ(w.part, "3024.dat");
    seen.insert(w.colour);
  }
  EXPECT_EQ(seen, (std::set<int64_t>{0, 1, 2, 4, 14, 15}));
}

TEST(SurfaceRun, ColouredCubeWithStudsInSixDirections) {
  qntest::TempDir dir;
  const qntest::RunResult r = runCube(dir, true);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = r.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
  for (const char* want : {"Processing voxel orientations", "Optimizing interior",
                           "Resurfaced 100.00% of faces in upward orientation for object 1",
                           "Resurfaced 100.00% of faces in right orientation for object 1"})
    EXPECT_NE(r.out.find(want), std::string::npos) << want;
  // Every side's colour is written, in whichever grid its voxels build.
  const std::string model = qntest::readFile(qntest::findFile(dir.path(), "QuarnelWorking"));
  std::set<int64_t> seen;
  std::istringstream in(model);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("1 ", 0) != 0) continue;
    seen.insert(std::stoll(line.substr(2)));
  }
  seen.erase(71);
  EXPECT_EQ(seen, (std::set<int64_t>{0, 1, 2, 4, 14, 15}));
}

}  // namespace
