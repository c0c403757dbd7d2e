/*
 * Checks the stage that turns the six orientation grids and the catalogue's part instances into
 * LDraw lines. linePlace and getAbsoluteCoordinates fix where a cell lands and its height key.
 * place1N writes a grid's placeholder cells, placeN and placeS write a part's instances, and
 * writeModel with closeModel run all of it against a real file. Each writer appends per line the
 * grid to outputSNOT and the key to outputRelativeY, and counts lines in partsPlaced[0]. The
 * OutRun fixture must open the model before the single writers run and close it before reading.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>

#include "output_fixture.h"

namespace qn {
namespace {

using outtest::fields;
using outtest::OutRun;
using outtest::splitLines;

// Gives the unit vector, in LDraw axes, along which studs point in grid g (1 to 6). LDraw y grows
// downward, so grid 5's studs point along -y, and a position measured along this vector gives the
// height of the stud face.
std::array<double, 3> studVector(int g) {
  static const std::array<double, 3> v[6] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  return v[g - 1];
}

// A placeholder's LDraw origin is the centre of its stud face: the model
// point of the cell (studs and plates of the axis map) in LDraw units, and
// its height key the lower face measured along the studs.
TEST(PositionTable, CellsOfAllSixGridsSitOnTheirModelCells) {
  OutRun r(7, 5, 6, true, true);
  r.ctx.univScale = 1;
  // Unit scale and zero stud offsets make each LDraw coordinate exactly 20 times the model point,
  // the relation the checks below rely on.
  r.ctx.studOffsetI = r.ctx.studOffsetJ = r.ctx.studOffsetK = 0;
  for (int g = 1; g <= 6; ++g) {
    const OrientGrid& grid = r.ctx.grid(g);
    // Index 0, one inner value and the last scanned index on each axis; the kTo cells past that
    // are never written.
    for (int64_t x : {int64_t{0}, int64_t{3}, grid.n0 - kTo - 1})
      for (int64_t y : {int64_t{0}, int64_t{4}, grid.n1 - kTo - 1})
        for (int64_t z : {int64_t{0}, int64_t{2}, grid.n2 - kTo - 1}) {
          const LinePlace<int64_t> at = linePlace<int64_t>(g, grid.n0, grid.n1, x, y, z, 1);
          const std::vector<double> m = getAbsoluteCoordinates(r.ctx, g, x, y, z);
          ASSERT_EQ(m.size(), 3u);
          // LDraw y points down, hence the minus on the model's height.
          EXPECT_NEAR(static_cast<double>(at.X), 20 * m[0], 1e-9) << g << " " << x << " " << y << " " << z;
          EXPECT_NEAR(static_cast<double>(at.Y), -20 * m[1], 1e-9) << g << " " << x << " " << y << " " << z;
          EXPECT_NEAR(static_cast<double>(at.Z), 20 * m[2], 1e-9) << g << " " << x << " " << y << " " << z;
          const auto d = studVector(g);
          for (int64_t h : {1, 3, 5}) {
            const LinePlace<double> f = linePlace<double>(g, grid.n0, grid.n1, static_cast<double>(x),
                                                          static_cast<double>(y), static_cast<double>(z),
                                                          static_cast<double>(h));
            const double face = d[0] * f.X + d[1] * f.Y + d[2] * f.Z;
            // The key is the stud face's height along the studs less 8 per plate of h, while the
            // position itself does not move with h.
            EXPECT_EQ(f.key, face - 8 * static_cast<double>(h)) << g;
            EXPECT_EQ(std::fmod(f.key, 8.0), 0.0);
            EXPECT_EQ(f.X, static_cast<double>(at.X));
            EXPECT_EQ(f.Y, static_cast<double>(at.Y));
            EXPECT_EQ(f.Z, static_cast<double>(at.Z));
          }
          // Placeholder keys: 8y in grids 1, 4, 5; -8 (L1 - 18 - y) - 8 in 2, 3, 6.
          const int64_t key = (g == 1 || g == 4 || g == 5) ? 8 * y : -8 * (grid.n1 - 18 - y) - 8;
          EXPECT_EQ(at.key, key) << g;
        }
  }
  // Half positions lie between cells.
  const OrientGrid& up = r.ctx.grid(5);
  // Here x = 2.5 gives 20·2.5 + 10 = 60, z = 0.5 gives 20 and y = 3 gives Y = -8·(3 + 1) = -32.
  // With h = 3 the key is 32 - 24 = 8.
  const LinePlace<double> half = linePlace<double>(5, up.n0, up.n1, 2.5, 3, 0.5, 3);
  EXPECT_EQ(half.X, 60);
  EXPECT_EQ(half.Y, -32);
  EXPECT_EQ(half.Z, 20);
  EXPECT_EQ(half.key, 8);
}

TEST(Place1N, TheWorkedExampleLine) {
  OutRun r;
  r.openModel();
  // Grid 5 cell (3, 0, 4) in colour 15 lands at X = 20·3 + 10 = 70, Y = -8·(0 + 1) = -8 and Z =
  // 20·4 + 10 = 90, with the upright identity matrix.
  r.placeholder(5, 3, 0, 4, 3024, 15);
  place1N(r.ctx, r.ctx.grid(5));
  EXPECT_EQ(r.closeAndRead(), "\n1 15 70.0 -8.0 90.0 1 0 0 0 1 0 0 0 1 3024.dat");
  EXPECT_EQ(r.ctx.outputSNOT, (std::vector<int8_t>{5}));
  // The key at y = 0 is 8·0 = 0.
  EXPECT_EQ(r.ctx.outputRelativeY, (std::vector<double>{0}));
  EXPECT_EQ(r.ctx.partsPlaced[0], 1);
  EXPECT_EQ(r.ctx.cat.md.at(3024).ct, 2);  // one made, one written
}

TEST(Place1N, OnlySolidPlaceholderCellsInScanOrder) {
  OutRun r(6, 4, 5, true);
  r.openModel();
  OrientGrid& g3 = r.ctx.grid(3);
  r.placeholder(3, 2, 1, 0, 3070, 4);
  r.placeholder(3, 1, 5, 3, 3024, -1);
  r.placeholder(3, 1, 5, 2, 3024, 2);
  r.placeholder(3, 0, 0, 0, 3024, 3);
  g3.at(0, 0, 0).s = 2;  // hollowed: not written
  r.placeholder(3, 4, 4, 4, 3024, 3);
  // Neither s = 2 nor s = 5 is written; only cells with s = 1 holding a placeholder part reach the
  // file.
  g3.at(4, 4, 4).s = 5;
  g3.at(3, 3, 3) = PointT{3001, 0, -1, 1, 0, 1};  // a placed part's cell
  g3.at(2, 2, 2) = PointT{-15, 0, -1, 1, 0, 1};   // a landscape object's cell
  g3.at(2, 2, 3) = PointT{0, 0, -1, 1, 0, 1};     // solid without a part
  // A placeholder in the spare cells is beyond the scan.
  r.placeholder(3, g3.n0 - kTo, 0, 0, 3024, 9);
  // The instance's validity is not consulted.
  r.ctx.cat.md.at(3070).locArr[0].v = false;
  place1N(r.ctx, g3);
  const std::vector<std::string> lines = splitLines(r.closeAndRead());
  // The header plus three lines, for (1, 5, 2), (1, 5, 3) and (2, 1, 0) in that order: a smaller x
  // comes first and, within it, a smaller z.
  ASSERT_EQ(lines.size(), 4u);
  const int64_t L1 = g3.n1;
  // Grid 3 maps x to 20x + 10, z to LDraw -(20z + 10) and y to 8·(L1 - 18 - y) from the far end.
  // So (1, 5, 2) lands at 30, -50, 8·(L1 - 23).
  auto line = [&](int64_t colour, int64_t x, int64_t y, int64_t z, const char* part) {
    return vf("1 %v %v.0 %v.0 %v.0 -1 0 0 0 0 1 0 1 0 %v.dat", colour, 20 * x + 10, -(20 * z + 10), 8 * (L1 - 18 - y),
              part);
  };
  EXPECT_EQ(lines[1], line(2, 1, 5, 2, "3024"));
  EXPECT_EQ(lines[2], line(1, 1, 5, 3, "3024"));  // neutral colour 1
  EXPECT_EQ(lines[3], line(4, 2, 1, 0, "3070b"));
  // Each line records grid 3, and its key one plate below 8·(L1 - 18 - y).
  EXPECT_EQ(r.ctx.outputSNOT, (std::vector<int8_t>{3, 3, 3}));
  EXPECT_EQ(r.ctx.outputRelativeY,
            (std::vector<double>{static_cast<double>(-8 * (L1 - 18 - 5) - 8), static_cast<double>(-8 * (L1 - 18 - 5) - 8),
                                 static_cast<double>(-8 * (L1 - 18 - 1) - 8)}));
  EXPECT_EQ(r.ctx.partsPlaced[0], 3);
}

TEST(Place1N, ShellModeSkipsPlaceholderColours) {
  OutRun r;
  r.ctx.settings.shellOnly = true;
  r.openModel();
  r.placeholder(5, 1, 1, 1, 3024, -1);
  r.placeholder(5, 1, 2, 1, 3070, 0);
  // Under shellOnly the colours -1 and -13 are left out. Only the colour-0 tile at (1, 2, 1) is
  // written, at X = 30, Y = -8·(2 + 1) = -24, Z = 30.
  r.placeholder(5, 2, 1, 1, 3024, -13);
  place1N(r.ctx, r.ctx.grid(5));
  EXPECT_EQ(r.closeAndRead(), "\n1 0 30.0 -24.0 30.0 1 0 0 0 1 0 0 0 1 3070b.dat");
  EXPECT_EQ(r.ctx.partsPlaced[0], 1);
  EXPECT_EQ(r.ctx.outputSNOT.size(), 1u);
}

// Appends an instance whose fourth value is its orientation and last its validity. The colour is
// pushed onto c at the same index and ct is raised by one.
void addInstance(Part& p, double x, double y, double z, int32_t orient, int64_t colour, bool valid = true) {
  p.locArr.push_back(PartInstance{x, y, z, orient, false, valid});
  p.c.push_back(colour);
  p.ct += 1;
}

TEST(PlaceInstances, ValidPlacedInstancesOnly) {
  OutRun r(6, 4, 5, true, true);
  r.openModel();
  Part& brick = r.ctx.cat.md.at(3001);  // 2 x 4 brick, height 3
  ASSERT_EQ(brick.t, "brick");
  // Orientation 53 writes in grid 5: X = 20·2.5 + 10 = 60, Y = -8·(5 + 1) = -48, Z = 20·1.5 + 10 =
  // 40.
  addInstance(brick, 2.5, 5, 1.5, 53, 4);
  addInstance(brick, 1, 2, 3, 0, 4);           // a placeholder instance: never written here
  addInstance(brick, 1, 2, 3, 52, 4, false);   // removed
  // Orientation 62 writes in grid 6, where x counts from the far end (n0 - 17 - 3) and the matrix
  // turns the brick.
  addInstance(brick, 3, 2, 1, 62, 14);
  placeN(r.ctx, 3001);
  const OrientGrid& g6 = r.ctx.grid(6);
  const std::vector<std::string> lines = splitLines(r.closeAndRead());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "1 4 60.0 -48.0 40.0 1 0 0 0 1 0 0 0 1 3001.dat");
  EXPECT_EQ(lines[2], vf("1 14 %v.0 %v.0 30.0 0 0 -1 0 -1 0 -1 0 0 3001.dat", 20 * (g6.n0 - 17 - 3) + 10,
                         -8 * (g6.n1 - 18 - 2)));
  EXPECT_EQ(r.ctx.outputSNOT, (std::vector<int8_t>{5, 6}));
  // The brick is three plates tall, so grid 5 gives 8·5 + 8 - 24 = 24, and grid 6 gives the
  // far-end height less 24.
  EXPECT_EQ(r.ctx.outputRelativeY,
            (std::vector<double>{8 * 5 + 8 - 24, static_cast<double>(-8 * (g6.n1 - 18 - 2) - 24)}));
  EXPECT_EQ(r.ctx.partsPlaced[0], 2);
  EXPECT_EQ(brick.ct, 4);  // only placeholder lines count instances here
}

TEST(PlaceInstances, ShapedPartsAndShellMode) {
  OutRun r;
  r.ctx.settings.shellOnly = true;
  r.openModel();
  Part& tile = r.ctx.cat.md.at(3068);  // 2 x 2 tile
  ASSERT_NE(tile.t, "brick");
  ASSERT_NE(tile.t, "plate");
  addInstance(tile, 1.5, 0, 2.5, 51, -1);  // placeholder colour: not written in shell mode
  addInstance(tile, 1.5, 0, 2.5, 54, 1);
  // placeS writes the part under the name in app, here 3068b, with the rotation that orientation
  // 54 gives.
  placeS(r.ctx, 3068, r.ctx.cat.md);
  const double h = tile.y;
  const std::vector<std::string> lines = splitLines(r.closeAndRead());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "1 1 40.0 -8.0 60.0 0 0 -1 0 1 0 1 0 0 3068b.dat");
  // The key is the stud face height, 8 at y = 0, less 8·tile.y.
  EXPECT_EQ(r.ctx.outputRelativeY, (std::vector<double>{8 - 8 * h}));
}

// Header, placeholder grids 1, 2, 3, 4, 6, then 5, then the instances part by
// part in placement order; the placeholder report and the shape count.
TEST(WritingStage, LineOrderReportAndCounts) {
  OutRun r(6, 4, 5, true, true);
  r.ctx.settings.versionID = "t";
  // One 1 x 1 placeholder in each grid, coloured with its grid number so the written order can be
  // read from the colours.
  for (int g : {5, 6, 4, 3, 2, 1}) r.placeholder(g, 1, 1, 1, 3024, g);
  r.placeholder(5, 0, 0, 0, 3070, 9);
  // Two placed parts, made in the reverse of their placement order.
  const std::vector<int64_t>& mi = r.ctx.cat.mi;
  const auto pos = [&](int64_t p) { return std::find(mi.begin(), mi.end(), p) - mi.begin(); };
  int64_t first = 3001, second = 3068;
  // Orders the pair by their index in mi. Instances of second are added first, so the written
  // order cannot follow when they were added.
  if (pos(first) > pos(second)) std::swap(first, second);
  addInstance(r.ctx.cat.md.at(second), 1, 1, 1, 53, 21);
  addInstance(r.ctx.cat.md.at(first), 2, 2, 2, 53, 22);
  addInstance(r.ctx.cat.md.at(first), 3, 3, 3, 53, 23);
  // A tile placeholder merged away: no line, no report, still a shape.
  r.ctx.cat.md.at(3070).locArr[0].v = false;
  // Emptying the cell takes it out of the scan; the invalid instance alone would not, since
  // place1N ignores validity.
  r.ctx.grid(5).at(0, 0, 0) = PointT{};
  writeModel(r.ctx);
  closeModel(r.ctx);
  const std::vector<std::string> lines = splitLines(qntest::readFile(r.ctx.settings.tempFileName));
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0].rfind("0 // Model generated by Quarnel t on ", 0), 0u);
  const char* colours[] = {"1", "2", "3", "4", "6", "5", "22", "23", "21"};
  // The colours read grids 1, 2, 3, 4, 6 and then 5, then first's two instances and second's one.
  for (size_t k = 0; k < 9; ++k) EXPECT_EQ(fields(lines[k + 1])[1], colours[k]) << k;
  EXPECT_EQ(fields(lines[7])[14], r.ctx.cat.md.at(first).app + ".dat");
  EXPECT_EQ(fields(lines[9])[14], r.ctx.cat.md.at(second).app + ".dat");
  // Nine lines in all: six placeholders and three instances.
  EXPECT_EQ(r.ctx.partsPlaced[0], 9);
  EXPECT_EQ(r.ctx.partsPlaced[1], 2);
  const std::vector<std::string> console = r.consoleLines();
  // The report names part 3024 with its count and says nothing of 3070, whose only cell was
  // emptied.
  EXPECT_EQ(console, (std::vector<std::string>{"Placed 6 of part 3024 Plate 1x1", "", "Writing file", ""}));
  EXPECT_EQ(r.ctx.outputSNOT, (std::vector<int8_t>{1, 2, 3, 4, 6, 5, 5, 5, 5}));
}

TEST(WritingStage, GridsNotInUseAreNotScanned) {
  OutRun r(6, 4, 5, true, false);
  r.placeholder(1, 1, 1, 1, 3024, 1);
  r.placeholder(5, 1, 1, 1, 3024, 5);
  r.ctx.grid(6).allocate(r.ctx.grid(5).n0, r.ctx.grid(5).n1, r.ctx.grid(5).n2);
  r.ctx.grid(6).number = 6;
  r.placeholder(6, 1, 1, 1, 3024, 6);
  writeModel(r.ctx);
  // Grid 6 is left out even though it was allocated and numbered by hand, so allocation alone does
  // not bring a grid into the scan.
  EXPECT_EQ(r.ctx.outputSNOT, (std::vector<int8_t>{1, 5}));
  closeModel(r.ctx);
  r.ctx.settings.doSNOT = false;
  r.ctx.outputSNOT.clear();
  writeModel(r.ctx);
  closeModel(r.ctx);
  // With doSNOT off only the upright grid 5 is written, and the rewritten file holds the header
  // and that one line.
  EXPECT_EQ(r.ctx.outputSNOT, (std::vector<int8_t>{5}));
  EXPECT_EQ(splitLines(qntest::readFile(r.ctx.settings.tempFileName)).size(), 2u);
}

TEST(WritingStage, NothingPlacedWritesTheHeaderOnly) {
  OutRun r;
  writeModel(r.ctx);
  closeModel(r.ctx);
  const std::string file = qntest::readFile(r.ctx.settings.tempFileName);
  // Each part line begins with its own newline, as the place1N line shows, so a header-only file
  // has none and ends in the header's trailing space.
  EXPECT_EQ(file.find('\n'), std::string::npos);
  EXPECT_EQ(file.back(), ' ');
  EXPECT_EQ(r.ctx.partsPlaced[0], 0);
  EXPECT_EQ(r.ctx.partsPlaced[1], 0);
  // No placement report is printed when nothing was placed.
  EXPECT_EQ(r.consoleLines(), (std::vector<std::string>{"", "Writing file", ""}));
}

TEST(WritingStage, AFileThatCannotBeCreatedStopsTheRun) {
  OutRun r;
  r.ctx.settings.tempFileName = r.dir.file("missing-folder/model.ldr");
  try {
    writeModel(r.ctx);
    FAIL() << "the run went on";
  } catch (const RunAbort& a) {
    EXPECT_NE(a.line.find("Could not create the model file " + r.ctx.settings.tempFileName), std::string::npos)
        << a.line;
  }
  // The failure comes before anything is printed or marked open.
  EXPECT_FALSE(r.ctx.modelFileOpen);
  EXPECT_TRUE(r.consoleLines().empty());
}

// A name that is taken keeps what it holds, whatever it is: the model goes
// to the next free numbered name, and the result names that. A symbolic link
// is refused, never followed nor stepped over.
TEST(WritingStage, ATakenNameGivesTheNextFreeNumberedName) {
  struct Case {
    std::string name;
    std::function<void(const qntest::TempDir&, const std::string&)> plant;
    std::string written;  // "" when the run stops
  };
  // Each case plants something at model.ldr before the write; written is the name the model must
  // end up under.
  const Case cases[] = {
      {"a file", [](const qntest::TempDir& d, const std::string& at) { d.write(at, "keep me"); }, "model-2.ldr"},
      {"a hard link",
       [](const qntest::TempDir& d, const std::string& at) {
         d.write("victim", "keep me");
         // A hard link is treated like a file: it stays as it stands, and the file it shares keeps
         // its content.
         ASSERT_EQ(::link(d.file("victim").c_str(), d.file(at).c_str()), 0);
       },
       "model-2.ldr"},
      {"a folder", [](const qntest::TempDir& d, const std::string& at) { std::filesystem::create_directory(d.file(at)); },
       "model-2.ldr"},
      {"two files",
       [](const qntest::TempDir& d, const std::string& at) {
         d.write(at, "keep me");
         d.write("model-2.ldr", "keep me");
       },
       "model-3.ldr"},
      {"a symbolic link",
       [](const qntest::TempDir& d, const std::string& at) {
         d.write("victim", "keep me");
         ASSERT_EQ(::symlink(d.file("victim").c_str(), d.file(at).c_str()), 0);
       },
       ""},
  };
  // Each case uses a fresh run and folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutRun r;
    c.plant(r.dir, "model.ldr");
    r.placeholder(5, 1, 1, 1, 3024, 1);
    if (c.written.empty()) {
      try {
        writeModel(r.ctx);
        ADD_FAILURE() << "the run went on";
      } catch (const RunAbort& a) {
        EXPECT_NE(a.line.find("Could not create the model file " + r.dir.file("model.ldr") + ": it is a symbolic link"),
                  std::string::npos)
            << a.line;
      }
      EXPECT_FALSE(r.ctx.modelFileOpen);
    } else {
      writeModel(r.ctx);
      const std::string model = r.closeAndRead();
      // tempFileName is updated to the name actually written, so the run's result names it.
      EXPECT_EQ(r.ctx.settings.tempFileName, r.dir.file(c.written));
      EXPECT_EQ(splitLines(model).size(), 2u) << model;
    }
    // Whatever was planted at model.ldr, and the file a link points to, must still hold what it
    // held.
    if (std::filesystem::is_regular_file(r.dir.file("model.ldr"))) {
      EXPECT_EQ(qntest::readFile(r.dir.file("model.ldr")), "keep me");
    }
    if (std::filesystem::exists(r.dir.file("victim"))) {
      EXPECT_EQ(qntest::readFile(r.dir.file("victim")), "keep me");
    }
  }
}

TEST(WritingStage, AFailedWriteStopsTheRunAndLeavesTheFileToBeRemoved) {
  OutRun r;
  r.placeholder(5, 1, 1, 1, 3024, 1);
  // A file size limit below the header makes the write fail (with the
  // signal it would raise ignored).
  rlimit old{};
  // The old limit and handler are kept so both can be put back.
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Ignoring SIGXFSZ lets the oversize write fail with an error instead of ending the test
  // process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = old;
  tiny.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  std::string line;
  try {
    writeModel(r.ctx);
  } catch (const RunAbort& a) {
    line = a.line;
  }
  // Both are restored before the checks, so later tests in the process write without the limit.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(line.find("Could not write the model file " + r.ctx.settings.tempFileName), std::string::npos) << line;
  // Marked open so that the stop removes the unfinished file; closing it
  // again is quiet.
  EXPECT_TRUE(r.ctx.modelFileOpen);
  closeModel(r.ctx);
  EXPECT_FALSE(r.ctx.modelFileOpen);
}

}  // namespace
}  // namespace qn
