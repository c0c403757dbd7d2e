// The mosaic source: forced settings, the picture's aspect ratio, the
// temporary OBJ byte for byte, and its removal at the end of a real run.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "import/picture_writers_test.h"
#include "support.h"

namespace {

// Bundles a run context with the two string streams it writes to; the streams are declared first
// so they exist before ctx is constructed with references to them.
struct Ctx {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};
};

// Writes a uniform RGB PNG of w by h pixels with every channel 128; the width is cast to size_t
// before multiplying so the buffer size is computed in size_t rather than uint32_t.
void writePicture(const std::string& path, uint32_t w, uint32_t h) {
  pictest::writeRgbPng(path, w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3, 128));
}

// Every setting the mosaic forces, set the other way first.
void setOpposites(qn::Settings& s) {
  // Each value here is the opposite of what mosaicSetup is expected to leave, so a passing check
  // shows the setup changed it; landscape, shellOnly, validateColors, doUpsideDown and
  // neutralColor are expected to survive as set.
  s.doSupportGrid = s.doSNOT = s.doVoid = s.brickMode = s.doQNVS = true;
  s.rx = s.ry = s.rz = 0.5;
  s.fileFormat = "stl";
  s.doMTL = true;
  s.doColor = false;
  s.tileSurface = s.useCheapest = s.connectivity = s.cullVoid = true;
  s.maxHeightMode = s.objScale = s.instructions = s.doColorPreSmooth = true;
  s.landscape = s.shellOnly = s.validateColors = s.doUpsideDown = true;
  s.neutralColor = 71;
}

// For a 300 by 150 picture at base size 1.5 the grid side is 4: 16 vertices whose x is the column
// index i and whose y is the row index j times the aspect ratio 0.5, then 16 texture coordinates
// of index divided by 3, then 9 quads with i varying fastest, each joining v(i,j), v(i,j+1),
// v(i+1,j+1), v(i+1,j) where v(i,j) = i*4 + j + 1.
const char* const kExpected300x150 =
    "v 0 0.000000 0\n"
    "v 0 0.500000 0\n"
    "v 0 1.000000 0\n"
    "v 0 1.500000 0\n"
    "v 1 0.000000 0\n"
    "v 1 0.500000 0\n"
    "v 1 1.000000 0\n"
    "v 1 1.500000 0\n"
    "v 2 0.000000 0\n"
    "v 2 0.500000 0\n"
    "v 2 1.000000 0\n"
    "v 2 1.500000 0\n"
    "v 3 0.000000 0\n"
    "v 3 0.500000 0\n"
    "v 3 1.000000 0\n"
    "v 3 1.500000 0\n"
    "vt 0.000000 0.000000\n"
    "vt 0.000000 0.333333\n"
    "vt 0.000000 0.666667\n"
    "vt 0.000000 1.000000\n"
    "vt 0.333333 0.000000\n"
    "vt 0.333333 0.333333\n"
    "vt 0.333333 0.666667\n"
    "vt 0.333333 1.000000\n"
    "vt 0.666667 0.000000\n"
    "vt 0.666667 0.333333\n"
    "vt 0.666667 0.666667\n"
    "vt 0.666667 1.000000\n"
    "vt 1.000000 0.000000\n"
    "vt 1.000000 0.333333\n"
    "vt 1.000000 0.666667\n"
    "vt 1.000000 1.000000\n"
    "f 1/1/0 2/2/0 6/6/0 5/5/0\n"
    "f 5/5/0 6/6/0 10/10/0 9/9/0\n"
    "f 9/9/0 10/10/0 14/14/0 13/13/0\n"
    "f 2/2/0 3/3/0 7/7/0 6/6/0\n"
    "f 6/6/0 7/7/0 11/11/0 10/10/0\n"
    "f 10/10/0 11/11/0 15/15/0 14/14/0\n"
    "f 3/3/0 4/4/0 8/8/0 7/7/0\n"
    "f 7/7/0 8/8/0 12/12/0 11/11/0\n"
    "f 11/11/0 12/12/0 16/16/0 15/15/0\n";

TEST(Mosaic, TemporaryObjByteForByteAndForcedSettings) {
  qntest::TempDir dir;
  // A 300 by 150 picture gives an aspect ratio of 150/300 = 0.5, and base size 1.5 truncates to 1,
  // so the grid side is 4.
  writePicture(dir.file("pic.png"), 300, 150);
  Ctx c;
  qn::Settings& s = c.ctx.settings;
  setOpposites(s);
  s.assetPath = dir.path();
  s.textureFile = dir.file("pic.png");
  s.desiredMaxDimension = 1.5;
  s.filePath = "model.obj";
  qn::mosaicSetup(c.ctx);

  // The asset path is used as a prefix, so the temporary OBJ lands inside that folder; the setup
  // both records this path and makes it the model file to import.
  const std::string obj = dir.path() + "QuarnelTempObj.obj";
  EXPECT_EQ(c.ctx.tempMosaicObjPath, obj);
  EXPECT_EQ(s.filePath, obj);
  EXPECT_EQ(c.ctx.mAspectRatio, 0.5);
  EXPECT_EQ(qntest::readFile(obj), kExpected300x150);
  // The picture's model is its owner's alone.
  EXPECT_EQ(std::filesystem::status(obj).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(c.out.str(), "");
  EXPECT_EQ(s.desiredMaxDimension, 1.5);  // lowered only by the sizing

  // Each flag that setOpposites turned on is forced off, the rotations go back to zero, and the
  // output becomes a coloured OBJ without a material file.
  EXPECT_FALSE(s.doSupportGrid);
  EXPECT_FALSE(s.doSNOT);
  EXPECT_FALSE(s.doVoid);
  EXPECT_FALSE(s.brickMode);
  EXPECT_FALSE(s.doQNVS);
  EXPECT_EQ(s.rx, 0);
  EXPECT_EQ(s.ry, 0);
  EXPECT_EQ(s.rz, 0);
  EXPECT_EQ(s.fileFormat, "obj");
  EXPECT_FALSE(s.doMTL);
  EXPECT_TRUE(s.doColor);
  EXPECT_FALSE(s.tileSurface);
  EXPECT_FALSE(s.useCheapest);
  EXPECT_FALSE(s.connectivity);
  EXPECT_FALSE(s.cullVoid);
  EXPECT_FALSE(s.maxHeightMode);
  EXPECT_FALSE(s.objScale);
  EXPECT_FALSE(s.instructions);
  EXPECT_FALSE(s.doColorPreSmooth);
  // Left as the loader had them.
  EXPECT_TRUE(s.landscape);
  EXPECT_TRUE(s.shellOnly);
  EXPECT_TRUE(s.validateColors);
  EXPECT_TRUE(s.doUpsideDown);
  EXPECT_EQ(s.neutralColor, 71);
}

// Splits at newlines with getline, so a final newline adds no trailing empty entry and empty text
// yields no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

TEST(Mosaic, GridSideIsTruncatedBaseSizeTimesFour) {
  struct Case {
    double baseSize;
    size_t side;
  };
  // The side is the base size truncated toward zero, then times four: 24.9 gives 24 and so 96, 0.5
  // gives 0, and -3 also gives 0 rather than a negative side.
  const Case cases[] = {{24.9, 96}, {1, 4}, {0.5, 0}, {-3, 0}};
  qntest::TempDir dir;
  // A 2 by 3 picture has aspect ratio 3/2 = 1.5 whatever the base size.
  writePicture(dir.file("pic.png"), 2, 3);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.baseSize);
    Ctx c;
    c.ctx.settings.assetPath = dir.path();
    c.ctx.settings.textureFile = dir.file("pic.png");
    c.ctx.settings.desiredMaxDimension = k.baseSize;
    qn::mosaicSetup(c.ctx);
    EXPECT_EQ(c.ctx.mAspectRatio, 1.5);
    // The OBJ is written even when the side is 0; it is then empty.
    ASSERT_TRUE(std::filesystem::exists(c.ctx.tempMosaicObjPath));
    const std::vector<std::string> lines = splitLines(qntest::readFile(c.ctx.tempMosaicObjPath));
    const size_t n = k.side;
    // The file holds n squared vertices, as many texture coordinates and (n-1) squared quads; n ==
    // 0 is handled apart because n - 1 would wrap around in size_t.
    ASSERT_EQ(lines.size(), n == 0 ? 0 : 2 * n * n + (n - 1) * (n - 1));
    if (n == 96) {
      // Entry 95 is the last vertex of column 0, at row 95, and entry 96 starts column 1.
      EXPECT_EQ(lines[95], "v 0 142.500000 0");  // 95 x 1.5
      EXPECT_EQ(lines[96], "v 1 0.000000 0");
      // Entry n*n+1 is the second texture coordinate, row 1 of 95 intervals, printed to six
      // places.
      EXPECT_EQ(lines[n * n + 1], "vt 0.000000 0.010526");  // 1 / 95
      // The first quad is v(0,0), v(0,1), then v(1,1) = 96 + 1 + 1 = 98 and v(1,0) = 97.
      EXPECT_EQ(lines[2 * n * n], "f 1/1/0 2/2/0 98/98/0 97/97/0");
      // The last quad starts at column 94, row 94: 94*96 + 94 + 1 = 9119, and its far corner is
      // 95*96 + 95 + 1 = 9216.
      EXPECT_EQ(lines.back(), "f 9119/9119/0 9120/9120/0 9216/9216/0 9215/9215/0");
    }
  }
}

// A missing file and a file that is not a PNG both abort with a line naming the picture, and both
// leave no temporary OBJ behind.
TEST(Mosaic, UnreadablePictureOrFolderStopsTheRun) {
  qntest::TempDir dir;
  dir.write("bad.png", "not a picture");
  for (const std::string& name : {dir.file("missing.png"), dir.file("bad.png")}) {
    Ctx c;
    c.ctx.settings.assetPath = dir.path();
    c.ctx.settings.textureFile = name;
    try {
      qn::mosaicSetup(c.ctx);
      ADD_FAILURE() << "expected the run to stop";
    } catch (const qn::RunAbort& a) {
      EXPECT_NE(a.line.find(name), std::string::npos) << a.line;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("QuarnelTempObj.obj")));
  }
  writePicture(dir.file("pic.png"), 4, 4);
  Ctx c;
  // Here the picture reads fine, but the folder for the OBJ does not exist, so the abort line
  // names the OBJ's full path instead.
  c.ctx.settings.assetPath = dir.path() + "no-such-folder/";
  c.ctx.settings.textureFile = dir.file("pic.png");
  try {
    qn::mosaicSetup(c.ctx);
    ADD_FAILURE() << "expected the run to stop";
  } catch (const qn::RunAbort& a) {
    EXPECT_NE(a.line.find(dir.path() + "no-such-folder/QuarnelTempObj.obj"), std::string::npos) << a.line;
  }
}

// Settings for a real run: a mosaic of the given picture at base size 4, with options the mosaic
// overrides set the other way, so the printed summary shows each override.
nlohmann::json mosaicSettings(const qntest::TempDir& assets, const std::string& picture) {
  nlohmann::json j = qntest::baseSettings(assets.path());
  j["mosaic"] = true;
  j["image"] = picture;
  j["base_size"] = 4;
  // All of these are switched off by the mosaic.
  j["snot"] = true;
  j["hollow"] = true;
  j["brick"] = true;
  j["tile"] = true;
  j["connectivity"] = true;
  j["c_void"] = true;
  j["format"] = "qnvs";
  j["material"] = true;
  j["xrot"] = 30;
  return j;
}

// Whole-line match; a line that merely contains the text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

TEST(Mosaic, RealRunUsesAndRemovesTheTemporaryObj) {
  qntest::TempDir assets, pics;
  writePicture(pics.file("wide.png"), 300, 150);
  // Runs the built program as a separate process with the settings text as its only argument.
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {mosaicSettings(assets, pics.file("wide.png")).dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = r.lines();
  EXPECT_TRUE(contains(lines, "3D model: " + assets.path() + "QuarnelTempObj.obj")) << r.out;
  EXPECT_TRUE(contains(lines, "SNOT = false"));
  EXPECT_TRUE(contains(lines, "Hollow interior = false"));
  EXPECT_TRUE(contains(lines, "X axis: 0 degrees"));
  EXPECT_TRUE(contains(lines, "Image texture = true"));
  // The material search is skipped because the mosaic turns material off.
  EXPECT_FALSE(contains(lines, "Searching for material information at " + assets.path() + "QuarnelTempObj.mtl"));
  ASSERT_GE(lines.size(), 2u);
  // The run ends with FINISHED and then a result line: the working file's path in the asset
  // folder, then " - " and the aspect ratio 150/300 = 0.5.
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
  const std::string& result = lines.back();
  EXPECT_EQ(result.rfind(assets.path() + "QuarnelWorking", 0), 0u) << result;
  EXPECT_EQ(result.substr(result.size() - 6), " - 0.5") << result;
  EXPECT_FALSE(std::filesystem::exists(assets.file("QuarnelTempObj.obj")));
}

// The model file's lines after its header line.
std::vector<std::string> modelBody(const qntest::RunResult& r) {
  // The last output line holds the model's path before " - "; an empty output yields an empty
  // body.
  const std::vector<std::string> lines = r.lines();
  if (lines.empty()) return {};
  const std::string& result = lines.back();
  std::vector<std::string> body = splitLines(qntest::readFile(result.substr(0, result.find(" - "))));
  if (!body.empty()) body.erase(body.begin());
  return body;
}

// A mosaic is never a landscape: with "qnl" on, in an asset folder that holds
// the landscape data and the availability file that landscape mode turns on,
// the example builds the same picture as without it.
TEST(Mosaic, LandscapeSettingBuildsTheSamePicture) {
  const std::string examples = std::string(QN_ASSET_DIR) + "examples/";
  std::vector<std::string> bodies[2];
  for (bool qnl : {false, true}) {
    SCOPED_TRACE(qnl ? "qnl on" : "qnl off");
    qntest::TempDir assets;
    // Both runs get the landscape data and the availability file, so the qnl run cannot fail or
    // differ for want of them.
    std::filesystem::copy(std::string(QN_ASSET_DIR) + "landscape/QNL", assets.file("QNL"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(std::string(QN_ASSET_DIR) + "landscape/qncvd.qec", assets.file("qncvd.qec"));
    nlohmann::json j = nlohmann::json::parse(qntest::readFile(examples + "mosaic.json"));
    j["ap"] = assets.path();
    j["image"] = examples + "smiley.png";
    j["qnl"] = qnl;
    const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {j.dump()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("landscape"), std::string::npos) << r.out;
    bodies[qnl] = modelBody(r);
  }
  // More than 100 lines makes sure the equality below compares real models, not two empty ones.
  ASSERT_GT(bodies[false].size(), 100u);
  EXPECT_TRUE(bodies[true] == bodies[false]);
}

// A missing picture ends the real run with status 1 and exactly one error line, without reaching
// FINISHED, and leaves neither the temporary OBJ nor a working file.
TEST(Mosaic, RealRunWithoutPictureStopsCleanly) {
  qntest::TempDir assets;
  const std::string missing = assets.file("missing.png");
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {mosaicSettings(assets, missing).dump()});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> errLines = splitLines(r.err);
  ASSERT_EQ(errLines.size(), 1u) << r.err;
  EXPECT_NE(errLines[0].find(missing), std::string::npos);
  EXPECT_EQ(r.out.find("FINISHED"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(assets.file("QuarnelTempObj.obj")));
  EXPECT_EQ(qntest::findFile(assets.path(), "QuarnelWorking"), "");
}

}  // namespace
