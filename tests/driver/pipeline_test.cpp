/*
 * Checks the order of stages the driver runs in each mode, and checks a few orientation helpers
 * directly. stagesOf runs runQN in process with a log vector attached to the context, so each
 * stage the driver enters appends its name. StageOrderPerMode builds the expected list for each
 * case from shared head, catalogue and meshTail pieces and compares both lists as newline-joined
 * text. GridSequenceOfMergePasses pins gridSequence's output. The last test sets voxels by hand on
 * a 4-cubed grid and reads back the orient value each helper leaves.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <sstream>

#include "driver/driver.h"
#include "support.h"

namespace qn {
namespace {

using nlohmann::json;

// A cube of side 4 as eight vertices and six quads with 1-based indices.
const char* const kCubeObj =
    "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
    "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n";

// Writes, through libpng directly, a w by h RGB PNG in which every byte is 200; ASSERT_NE returns
// from this void function if the file cannot be opened.
void writePng(const std::string& path, int w, int h) {
  FILE* fp = fopen(path.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, fp);
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(w) * 3, 200);
  for (int y = 0; y < h; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(fp);
}

// The stages the driver calls, without the per-part calls of the merge
// passes (those depend on which parts are enabled).
std::vector<std::string> stagesOf(const json& settings, int* status = nullptr) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  std::vector<std::string> log;
  ctx.stageLog = &log;
  // The driver's decisions below only look at whether any voxel is solid;
  // a cube always gives some.
  ctx.solidVoxels = 1;
  int st = runQN(ctx, {settings.dump()});
  if (status) *status = st;
  std::vector<std::string> kept;
  for (const auto& s : log)
    if (s.rfind("M", 0) != 0 && s.rfind("U2", 0) != 0) kept.push_back(s);
  return kept;
}

// Newline-terminated joining makes a failed comparison print one stage per line.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += e + "\n";
  return s;
}

TEST(Pipeline, StageOrderPerMode) {
  qntest::TempDir dir;
  dir.write("cube.obj", kCubeObj);
  writePng(dir.file("pic.png"), 8, 4);
  // A minimal QNVS text, so the qnvs case has a model to parse.
  dir.write("model.qnvs", "x 4\ny 2\nz 4\np 1 15 1 0\nend\n");
  const std::vector<std::string> catalogue = {"instantiatePartData", "generateBPConnectivityData", "masterRotate"};
  const std::vector<std::string> head = {"importModel", "sizeModel", "allocateGrids"};
  // Expected stages after the catalogue for a mesh import; grids lists the grid numbers in the
  // order the driver visits them, and per() repeats a stage once for each grid.
  auto meshTail = [](std::vector<int> grids, bool snot, bool upside, bool mosaic) {
    std::vector<std::string> v;
    auto per = [&](const std::string& name) {
      for (int g : grids) v.push_back(name + " " + std::to_string(g));
    };
    for (int g : grids) v.push_back("voxelStamp " + std::to_string(g));
    v.push_back("interpolateFaces");
    v.push_back("edgeGenV");
    // A mosaic skips vGen here, and skips fiveGen with its edge fill below.
    if (!mosaic) v.push_back("vGen");
    if (!snot) {
      v.insert(v.end(), {"forceOrient", "backupOrient"});
    } else {
      v.insert(v.end(), {"orient", "snotPostprocessExterior", "snotPostprocessExterior", "snotPostprocessInterior"});
      // On the SNOT path, reorientUpsideDown is expected only when upside_down is off.
      if (!upside) v.push_back("reorientUpsideDown");
      v.insert(v.end(), {"replacementInterior", "levelSmooth"});
    }
    per("edgeGenS");
    if (snot) {
      const char* gens[] = {"oneGen", "twoGen", "threeGen", "fourGen"};
      for (int g = 1; g <= 4; ++g) {
        v.push_back(gens[g - 1]);
        v.push_back("edgeFill " + std::to_string(g));
      }
      if (upside) v.insert(v.end(), {"sixGen", "edgeFill 6"});
    }
    if (!mosaic) v.insert(v.end(), {"fiveGen", "edgeFill 5"});
    per("voxelStamp");
    per("snotInterior");
    v.push_back("snotInterior2");
    v.push_back("releaseMeshTables");
    per("voxelStamp");
    per("fixTiles");
    return v;
  };
  auto cat = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  };

  struct Case {
    const char* name;
    json changes;
    std::vector<std::string> want;
  };
  // The expected grid lists are {5} for a plain run, {5, 1, 2, 3, 4} with SNOT, and the same plus
  // 6 with upside_down. The qnvs case has no sizeModel or mesh stages and runs
  // brickModeInstantiate without brick being set. The mosaic case sets snot and hollow yet expects
  // neither the SNOT stages nor void, since the mosaic setup turns both off.
  const std::vector<Case> cases = {
      {"plain", {{"filepath", dir.file("cube.obj")}},
       cat({head, catalogue, meshTail({5}, false, false, false), {"checkDims", "pointList"}})},
      {"snot", {{"filepath", dir.file("cube.obj")}, {"snot", true}},
       cat({head, catalogue, meshTail({5, 1, 2, 3, 4}, true, false, false), {"checkDims", "pointList"}})},
      {"snot upside-down", {{"filepath", dir.file("cube.obj")}, {"snot", true}, {"upside_down", true}},
       cat({head, catalogue, meshTail({5, 1, 2, 3, 4, 6}, true, true, false), {"checkDims", "pointList"}})},
      {"hollow, connectivity and cull",
       {{"filepath", dir.file("cube.obj")}, {"hollow", true}, {"connectivity", true}, {"c_void", true},
        {"c_v_passes", 3}},
       cat({head, catalogue, meshTail({5}, false, false, false),
            // Both allowed repair iterations run; a cull pass that removes
            // nothing ends the series.
            {"void", "checkDims", "pointList", "processConnectivity", "analyzeConnectivity", "reconnect",
             "processConnectivity", "analyzeConnectivity", "reconnect", "processConnectivity", "analyzeConnectivity",
             "cull"}})},
      {"brick", {{"filepath", dir.file("cube.obj")}, {"brick", true}},
       cat({head, {"instantiatePartData", "brickModeInstantiate", "generateBPConnectivityData", "masterRotate"},
            meshTail({5}, false, false, false), {"brickTransform", "checkDims", "pointList"}})},
      {"qnvs", {{"filepath", dir.file("model.qnvs")}, {"format", "qnvs"}, {"hollow", true}},
       cat({{"importModel", "parseQNVS", "allocateGrids"},
            {"instantiatePartData", "brickModeInstantiate", "generateBPConnectivityData", "masterRotate",
             "voxelStamp 5", "createQNVSStructure", "void", "checkDims", "pointList"}})},
      {"mosaic", {{"mosaic", true}, {"image", dir.file("pic.png")}, {"snot", true}, {"hollow", true}},
       cat({{"mosaicSetup", "importModel", "loadSingleTexture", "sizeModel", "allocateGrids"}, catalogue,
            meshTail({5}, false, false, true), {"checkDims", "pointList"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json j = qntest::baseSettings(dir.path());
    j["base_size"] = 6;  // the order does not depend on the size; keep the run small
    // update overwrites the base keys with the case's changes and adds any the base lacks.
    j.update(c.changes);
    int status = -1;
    auto got = stagesOf(j, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(join(got), join(c.want));
  }
}

// The second flag changes the sequence only when the first is on, appending 5.
TEST(Pipeline, GridSequenceOfMergePasses) {
  EXPECT_EQ(gridSequence(false, false), (std::vector<int>{4}));
  EXPECT_EQ(gridSequence(false, true), (std::vector<int>{4}));
  EXPECT_EQ(gridSequence(true, false), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(gridSequence(true, true), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// On a 4-wide grid the sweep visits indices 1 and 3 on each axis.
TEST(Pipeline, OrientationStepsOverTheOddVoxelSweep) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  ctx.domx = ctx.domy = ctx.domz = 4;
  allocateGrids(ctx);
  ctx.pointv.at(1, 1, 1).s = 1;
  ctx.pointv.at(3, 1, 1).orient = 6;
  ctx.pointv.at(2, 2, 2).s = 1;  // even indices are outside the sweep
  // forceOrient writes 3 into the swept solid voxel (1,1,1); (2,2,2) is solid but unswept and
  // keeps 0.
  forceOrient(ctx, 3);
  EXPECT_EQ(ctx.pointv.at(1, 1, 1).orient, 3);
  EXPECT_EQ(ctx.pointv.at(2, 2, 2).orient, 0);
  // reorientUpsideDown turns the orient 6 at (3,1,1) into 5.
  reorientUpsideDown(ctx);
  EXPECT_EQ(ctx.pointv.at(3, 1, 1).orient, 5);
  // After backupOrient, (1,3,3), which the test never set, holds 5, while voxels already given an
  // orient keep theirs.
  backupOrient(ctx);
  EXPECT_EQ(ctx.pointv.at(1, 3, 3).orient, 5);
  EXPECT_EQ(ctx.pointv.at(1, 1, 1).orient, 3);
  EXPECT_EQ(ctx.pointv.at(2, 2, 2).orient, 0);

  // pointvL holds indices into lsMaterialNames, and landscapeSnotDict maps each name to an orient:
  // index 1 is grass, so (1,1,1) gets 5; index 2 is rock, so (3,3,3) ends at 2.
  ctx.lsMaterialNames = {"0", "grass", "rock"};
  ctx.landscapeSnotDict = {{"grass", 5}, {"rock", 2}};
  ctx.pointvL.at(1, 1, 1) = 1;
  ctx.pointvL.at(3, 3, 3) = 2;
  ctx.pointv.at(3, 3, 3).orient = 2;
  lsSNOT(ctx);
  EXPECT_EQ(ctx.pointv.at(1, 1, 1).orient, 5);
  EXPECT_EQ(ctx.pointv.at(3, 3, 3).orient, 2);
}

}  // namespace
}  // namespace qn
