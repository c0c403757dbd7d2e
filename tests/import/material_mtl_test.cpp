// The MTL reader, the material steps of an OBJ import with their console
// lines, the picture collection and the single texture picture.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/obj_face_cases.h"
#include "driver/driver.h"
#include "import/import.h"
#include "import/picture_writers_test.h"
#include "support.h"
#include "voxel/model_readback.h"

namespace {

struct Ctx {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};
  std::vector<std::string> lines() const {
    std::vector<std::string> v;
    std::string cur;
    for (char c : out.str()) {
      if (c == '\n') {
        v.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    return v;
  }
};

using Lines = std::vector<std::string>;

const qn::MtlMaterial& mat(const qn::RunContext& ctx, const std::string& name) { return ctx.mtlIndex.at(name); }

TEST(MaterialMtl, ColoursPicturesAndBlocks) {
  qntest::TempDir dir;
  dir.write("m.mtl",
            "# lines before the first material are skipped\r\n"
            "Kd 0.1 0.1 0.1\n"
            "map_Kd skipped.png\n"
            "newmtl red\r\n"
            "Kd 1 0 0\n"
            "Ka 0.5 0.5 0.5\n"
            "  Kd 0.9 0.0 0.0\r\n"  // indented key counts; later Kd wins
            "newmtl spaced\n"
            "Kd 0.5  0.25\t1 \t\n"  // runs of blanks and tabs separate two numbers
            "newmtl  two spaces \n"
            "Kd 0.3 0.4\n"  // three fields: the key itself gives r
            "newmtl bad\n"
            "Kd x 0.5 1e999\n"
            "Kd  \n"
            "newmtl dup\n"
            "Kd 0.1 0.2 0.3\n"
            "newmtl dup\n"
            "Kd 0.7 0.8 0.9\\n\n"
            " newmtl indented\n"  // no new material: belongs to dup and matches nothing
            "newmtl\n"
            "# a comment with map_Kd comment.png\n"
            "newmtl tex\n"
            "Kd 0.2 0.2 0.2\n"
            "map_Kd textures\\wood.png\n"
            "newmtl tex2\n"
            "map_Kd -s 1 1 1 wood.png\n"
            "newmtl tex3\n"
            "map_Kd textures\\wood.png\n"
            "map_Kd  C://pics//stone.jpg  \n"
            "newmtl named\\n\n"
            "newmtl tabkey\n"
            "Kd\t1 0 0\n"  // a tab after the key as a blank
            "newmtl\t\ttabbed \t\n"  // cut after seven characters, then trimmed of blanks and tabs
            "\tmap_Kd\t\ttabbed.png\t \n"  // the second tab stays in the reference
            "newmtl tabmap\n"
            "map_Kd\tplain.png\t\n"
            "newmtl notakey\n"
            "Kd\n"
            "xKd_0.5 0.5 0.5\n"
            "map_Kd\n");  // no key without a blank or tab after it
  Ctx c;
  const qn::MtlParseResult r = qn::mtlParse(c.ctx, dir.file("m.mtl"));
  EXPECT_EQ(r.status, "None");
  // Distinct references: "textures\wood.png", " C://pics//stone.jpg" (the
  // double space keeps one), "-s 1 1 1 wood.png", the comment line,
  // "\ttabbed.png" and "plain.png".
  EXPECT_EQ(r.count, 6);
  EXPECT_EQ(c.lines(), Lines{dir.file("m.mtl")});
  const qn::RunContext& ctx = c.ctx;
  EXPECT_EQ(ctx.mtlIndex.size(), 14u);
  const qn::MtlMaterial& tabkey = mat(ctx, "tabkey");
  EXPECT_TRUE(tabkey.kd);
  EXPECT_EQ(std::tie(tabkey.r, tabkey.g, tabkey.b), std::make_tuple(1.0, 0.0, 0.0));
  EXPECT_EQ(mat(ctx, "tabbed").img, "\ttabbed.png");
  EXPECT_TRUE(mat(ctx, "tabbed").tex);
  EXPECT_EQ(mat(ctx, "tabmap").img, "plain.png");
  const qn::MtlMaterial& notakey = mat(ctx, "notakey");
  EXPECT_FALSE(notakey.kd);
  EXPECT_FALSE(notakey.tex);

  const qn::MtlMaterial& red = mat(ctx, "red");
  EXPECT_TRUE(red.kd);
  EXPECT_FALSE(red.tex);
  EXPECT_EQ(red.img, "121unspecified");
  EXPECT_EQ(red.r, 0.9);
  EXPECT_EQ(red.g, 0.0);

  const qn::MtlMaterial& spaced = mat(ctx, "spaced");
  EXPECT_EQ(spaced.r, 0.5);
  EXPECT_EQ(spaced.g, 0.25);
  EXPECT_EQ(spaced.b, 1);

  // The name is cut after seven characters, then trimmed.
  const qn::MtlMaterial& two = mat(ctx, "two spaces");
  EXPECT_TRUE(two.kd);
  EXPECT_EQ(two.r, 0);  // "Kd" itself
  EXPECT_EQ(two.g, 0.3);
  EXPECT_EQ(two.b, 0.4);

  const qn::MtlMaterial& bad = mat(ctx, "bad");
  EXPECT_TRUE(bad.kd);
  EXPECT_EQ(bad.r, 0);  // does not parse
  EXPECT_EQ(bad.g, 0.5);
  EXPECT_EQ(bad.b, 0);  // out of range

  const qn::MtlMaterial& dup = mat(ctx, "dup");
  EXPECT_EQ(dup.r, 0.7);
  EXPECT_EQ(dup.b, 0.9);  // the literal backslash-n is dropped

  const qn::MtlMaterial& empty = mat(ctx, "");
  EXPECT_TRUE(empty.tex);  // the comment line holds the key
  EXPECT_EQ(empty.img, "# a comment with comment.png");

  const qn::MtlMaterial& tex = mat(ctx, "tex");
  EXPECT_TRUE(tex.tex);
  EXPECT_TRUE(tex.kd);
  EXPECT_EQ(tex.img, "wood.png");
  EXPECT_EQ(mat(ctx, "tex2").img, "-s 1 1 1 wood.png");
  EXPECT_EQ(mat(ctx, "tex3").img, "stone.jpg");  // the later reference wins
  EXPECT_TRUE(ctx.mtlIndex.count("named"));
  EXPECT_FALSE(ctx.mtlIndex.count("indented"));
  EXPECT_FALSE(ctx.mtlIndex.count(" indented"));
}

// Each layout of the OBJ reader's table reads as the file written with
// single blanks: Kd numbers apart by runs of blanks and tabs, a byte-order
// mark before the first material, statements indented by a tab or with a
// tab after the key, and names and the picture followed by blanks and tabs.
TEST(MaterialMtl, LayoutsReadAsSingleBlanks) {
  qntest::TempDir dir;
  dir.write("m.mtl", objfaces::kTexturedCubeMtl);
  Ctx want;
  const qn::MtlParseResult w = qn::mtlParse(want.ctx, dir.file("m.mtl"));
  ASSERT_EQ(want.ctx.mtlIndex.size(), 2u);
  EXPECT_EQ(mat(want.ctx, "paint").r, 0.8);
  for (const objfaces::Layout& layout : objfaces::layouts()) {
    SCOPED_TRACE(layout.what);
    dir.write("m.mtl", objfaces::relayout(objfaces::kTexturedCubeMtl, layout));
    Ctx got;
    const qn::MtlParseResult g = qn::mtlParse(got.ctx, dir.file("m.mtl"));
    EXPECT_EQ(g.count, w.count);
    ASSERT_EQ(got.ctx.mtlIndex.size(), want.ctx.mtlIndex.size());
    for (const auto& [name, m] : want.ctx.mtlIndex) {
      ASSERT_TRUE(got.ctx.mtlIndex.count(name)) << name;
      const qn::MtlMaterial& o = mat(got.ctx, name);
      EXPECT_EQ(std::tie(o.tex, o.kd, o.img, o.r, o.g, o.b), std::tie(m.tex, m.kd, m.img, m.r, m.g, m.b)) << name;
    }
  }
}

TEST(MaterialMtl, PictureMapAndMissingFile) {
  qntest::TempDir dir;
  dir.write("m.mtl",
            "newmtl a\nmap_Kd tex/a.png\n"
            "newmtl b\nmap_Kd tex/b.png\n"
            "newmtl c\nmap_Kd tex/a.png\n"
            "newmtl d\nmap_Kd\t\ttex/d.png\t\n");
  Ctx c;
  c.ctx.settings.imageMap["tex/a.png"] = "/abs/a-file.png";
  // The key holds what follows the key's one blank or tab.
  c.ctx.settings.imageMap["\ttex/d.png"] = "/abs/d-file.png";
  const qn::MtlParseResult r = qn::mtlParse(c.ctx, dir.file("m.mtl"));
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(mat(c.ctx, "d").img, "/abs/d-file.png");
  EXPECT_EQ(mat(c.ctx, "a").img, "/abs/a-file.png");
  EXPECT_EQ(mat(c.ctx, "b").img, "b.png");
  EXPECT_EQ(mat(c.ctx, "c").img, "/abs/a-file.png");

  Ctx m;
  const qn::MtlParseResult none = qn::mtlParse(m.ctx, dir.file("nope.mtl"));
  EXPECT_EQ(none.status, "No MTL file found");
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(m.lines(), Lines{dir.file("nope.mtl")});
  EXPECT_TRUE(m.ctx.mtlIndex.empty());
}

// Runs the material steps for a model "<dir>/model.obj" with material file m.mtl.
struct MaterialRun {
  qntest::TempDir dir;
  Ctx c;
  MaterialRun() {
    c.ctx.settings.filePath = dir.file("model.obj");
    c.ctx.mtlFileName = "m.mtl";
    c.ctx.settings.doMTL = true;
    c.ctx.settings.doColor = true;
  }
  Lines run() {
    qn::importMaterials(c.ctx);
    return c.lines();
  }
};

TEST(MaterialSteps, PicturesCollectedAndCounted) {
  MaterialRun t;
  pictest::writeRgbPng(t.dir.file("a.png"), 2, 1, {255, 0, 0, 0, 0, 255});
  const std::string a = t.dir.file("a.png");
  t.c.ctx.settings.imageMap["a.png"] = a;
  t.c.ctx.settings.imageMap["missing.png"] = t.dir.file("missing.png");
  t.dir.write("m.mtl",
              "newmtl one\nKd 0.5 0.5 0.5\nmap_Kd a.png\n"
              "newmtl two\nmap_Kd a.png\n"
              "newmtl three\nKd 0 1 0\nmap_Kd missing.png\n"
              "newmtl 117unspecified\nKd 1 1 1\n");
  const Lines lines = t.run();
  const Lines expected = {"Searching for material information at " + t.dir.file("m.mtl"),
                          t.dir.file("m.mtl"),
                          "",
                          "Using 4 materials and 2 images",
                          "",
                          "Collecting image textures",
                          "Failed to open " + t.dir.file("missing.png"),
                          "Located 1 image",
                          ""};
  EXPECT_EQ(lines, expected);
  const qn::RunContext& ctx = t.c.ctx;
  EXPECT_EQ(ctx.imageCount, 2);
  ASSERT_EQ(ctx.imgIndex.size(), 1u);
  const qn::MtlImage& img = ctx.imgIndex.at(a);
  EXPECT_EQ(img.tx, 2);
  EXPECT_EQ(img.ty, 1);
  EXPECT_EQ(img.pixArr, (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
  EXPECT_TRUE(mat(ctx, "one").tex);
  EXPECT_TRUE(mat(ctx, "two").tex);
  EXPECT_FALSE(mat(ctx, "three").tex);  // lost its picture, keeps its colour
  EXPECT_TRUE(mat(ctx, "three").kd);
  EXPECT_EQ(mat(ctx, "three").g, 1);
  // The file's own "117unspecified" is replaced by the colourless one.
  const qn::MtlMaterial& u = mat(ctx, "117unspecified");
  EXPECT_FALSE(u.tex);
  EXPECT_FALSE(u.kd);
  EXPECT_EQ(u.img, "");
  EXPECT_EQ(u.r, 0);
  EXPECT_TRUE(ctx.settings.doMTL);
  EXPECT_TRUE(ctx.settings.doColor);
  // The reason a picture is lost goes to the error stream.
  EXPECT_EQ(t.c.err.str(), t.dir.file("missing.png") + ": No such file or directory\n");
}

TEST(MaterialSteps, PluralsAndNoPictures) {
  struct Case {
    const char* mtl;
    const char* usingLine;
    size_t tableSize;
  };
  const Case cases[] = {
      {"newmtl only\nKd 1 0 0\n", "Using 1 material and 0 images", 2},
      {"# nothing\n", "Using 0 materials and 0 images", 1},
      {"newmtl a\nnewmtl b\nnewmtl a\n", "Using 2 materials and 0 images", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mtl);
    MaterialRun t;
    t.dir.write("m.mtl", c.mtl);
    const Lines expected = {"Searching for material information at " + t.dir.file("m.mtl"),
                            t.dir.file("m.mtl"), "", c.usingLine, ""};
    EXPECT_EQ(t.run(), expected);
    EXPECT_EQ(t.c.ctx.mtlIndex.size(), c.tableSize);
    EXPECT_TRUE(t.c.ctx.mtlIndex.count("117unspecified"));
  }
}

TEST(MaterialSteps, OneMaterialOnePictureSingular) {
  MaterialRun t;
  pictest::writeRgbPng(t.dir.file("p.png"), 1, 1, {1, 2, 3});
  t.c.ctx.settings.imageMap["p.png"] = t.dir.file("p.png");
  t.dir.write("m.mtl", "newmtl only\nmap_Kd p.png\n");
  const Lines lines = t.run();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3], "Using 1 material and 1 image");
  EXPECT_EQ(lines[6], "Located 1 image");
}

TEST(MaterialSteps, UndecodablePictureCountsAsUnopened) {
  MaterialRun t;
  t.dir.write("p.png", "not a picture at all");
  t.c.ctx.settings.imageMap["p.png"] = t.dir.file("p.png");
  t.dir.write("m.mtl", "newmtl only\nmap_Kd p.png\n");
  const Lines lines = t.run();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[6], "Failed to open " + t.dir.file("p.png"));
  EXPECT_EQ(lines[7], "Located 0 images");
  EXPECT_FALSE(mat(t.c.ctx, "only").tex);
  EXPECT_TRUE(t.c.ctx.imgIndex.empty());
}

TEST(MaterialSteps, PresmoothRunsOnlyWhenAsked) {
  for (bool smooth : {false, true}) {
    MaterialRun t;
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 5 * 5; ++i) rgb.insert(rgb.end(), {static_cast<uint8_t>(i * i * 7 % 256), 0, 0});
    pictest::writeRgbPng(t.dir.file("p.png"), 5, 5, rgb);
    t.c.ctx.settings.imageMap["p.png"] = t.dir.file("p.png");
    t.c.ctx.settings.doColorPreSmooth = smooth;
    t.c.ctx.settings.colorSmoothRadius = 1;
    t.dir.write("m.mtl", "newmtl only\nmap_Kd p.png\n");
    t.run();
    const qn::MtlImage& img = t.c.ctx.imgIndex.at(t.dir.file("p.png"));
    // Truncated means of the 3 x 3 squares; (3, 3) lies outside the range.
    EXPECT_EQ(img.pixel(1, 1)[0], smooth ? 117 : 252);
    EXPECT_EQ(img.pixel(2, 1)[0], smooth ? 123 : 87);
    EXPECT_EQ(img.pixel(3, 3)[0], 220);
  }
}

TEST(MaterialSteps, MissingMaterialFileSwitchesColourOff) {
  MaterialRun t;
  const Lines expected = {"Searching for material information at " + t.dir.file("m.mtl"), t.dir.file("m.mtl"), "",
                          "No .mtl file found. Proceeding without texture."};
  EXPECT_EQ(t.run(), expected);
  EXPECT_FALSE(t.c.ctx.settings.doMTL);
  EXPECT_FALSE(t.c.ctx.settings.doColor);
  EXPECT_TRUE(t.c.ctx.mtlIndex.empty());
}

TEST(MaterialSteps, MaterialFilePathFromTheModelFolder) {
  struct Case {
    std::string model, expected;
  };
  const Case cases[] = {
      {"models/ship.obj", "models/m.mtl"},
      {"ship.obj", "m.mtl"},
      {"C:\\models\\ship.obj", "C:\\models\\m.mtl"},
      {"a\\b/ship.obj", "a\\b/m.mtl"},
  };
  for (const Case& c : cases) {
    Ctx x;
    x.ctx.settings.filePath = c.model;
    x.ctx.mtlFileName = "m.mtl";
    qn::importMaterials(x.ctx);
    EXPECT_EQ(x.lines().at(0), "Searching for material information at " + c.expected);
  }
}

TEST(MaterialSteps, PicturesOpenRelativeToTheWorkingFolder) {
  MaterialRun t;
  std::filesystem::create_directory(t.dir.file("work"));
  pictest::writeRgbPng(t.dir.file("work/wood.png"), 1, 1, {9, 8, 7});
  t.dir.write("m.mtl", "newmtl w\nmap_Kd textures\\wood.png\n");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(t.dir.file("work"));
  t.run();
  std::filesystem::current_path(before);
  ASSERT_EQ(t.c.ctx.imgIndex.size(), 1u);
  EXPECT_EQ(t.c.ctx.imgIndex.at("wood.png").pixArr, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(SingleTexture, LoadsSixteenBitPicture) {
  qntest::TempDir dir;
  pictest::writeRgbaPng(dir.file("p.png"), 2, 1, {255, 0, 0, 255, 200, 100, 50, 128});
  Ctx c;
  c.ctx.settings.textureFile = dir.file("p.png");
  qn::loadSingleTexture(c.ctx);
  EXPECT_EQ(c.out.str(), "");
  EXPECT_EQ(c.ctx.texturex0, 2);
  EXPECT_EQ(c.ctx.texturey0, 1);
  EXPECT_EQ(c.ctx.pixArr0, (std::vector<uint16_t>{65535, 0, 0, 25800, 12900, 6450}));
  EXPECT_TRUE(c.ctx.settings.doColor);
}

TEST(SingleTexture, UnreadablePictureProceedsWithoutColour) {
  qntest::TempDir dir;
  dir.write("bad.png", "garbage");
  for (const std::string& name : {dir.file("bad.png"), dir.file("missing.png"), std::string()}) {
    Ctx c;
    c.ctx.settings.textureFile = name;
    qn::loadSingleTexture(c.ctx);
    EXPECT_EQ(c.lines(), (Lines{"", "Could not read texture picture " + name + ". Proceeding without texture."}));
    EXPECT_FALSE(c.ctx.settings.doColor);
    EXPECT_TRUE(c.ctx.pixArr0.empty());
  }
}

TEST(SingleTexture, MosaicStopsAndLandscapeDoesNotRead) {
  qntest::TempDir dir;
  Ctx m;
  m.ctx.settings.mosaic = true;
  m.ctx.settings.textureFile = dir.file("missing.png");
  try {
    qn::loadSingleTexture(m.ctx);
    ADD_FAILURE() << "expected the run to stop";
  } catch (const qn::RunAbort& a) {
    EXPECT_NE(a.line.find(dir.file("missing.png")), std::string::npos) << a.line;
  }
  EXPECT_EQ(m.out.str(), "");

  Ctx l;
  l.ctx.settings.landscape = true;
  l.ctx.settings.textureFile = dir.file("missing.png");
  qn::loadSingleTexture(l.ctx);
  EXPECT_EQ(l.out.str(), "");
  EXPECT_TRUE(l.ctx.settings.doColor);
  EXPECT_TRUE(l.ctx.pixArr0.empty());
}

}  // namespace

namespace {

// A unit cube with texture coordinates, every face in material "skin".
const char* const kCubeObj =
    "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl skin\n"
    "f 1/1 4/4 3/3 2/2\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\n"
    "f 2/1 3/2 7/3 6/4\nf 3/1 4/2 8/3 7/4\nf 4/1 1/2 5/3 8/4\n";

nlohmann::json cubeSettings(const qntest::TempDir& dir) {
  nlohmann::json j = qntest::baseSettings(dir.path());
  j["filepath"] = dir.file("cube.obj");
  j["base_size"] = 6;
  j["colors"] = {4, 15};
  return j;
}

size_t indexOf(const Lines& lines, const std::string& line) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == line) return i;
  return lines.size();
}

TEST(MaterialRealRun, MaterialLinesInTheReport) {
  qntest::TempDir dir;
  dir.write("cube.obj", kCubeObj);
  dir.write("cube.mtl", "newmtl skin\nKd 1 1 1\nmap_Kd pics\\skin.png\n");
  pictest::writeRgbPng(dir.file("skin.png"), 2, 2, std::vector<uint8_t>(2 * 2 * 3, 0));
  nlohmann::json j = cubeSettings(dir);
  j["material"] = true;
  j["color"] = true;
  j["image_map"] = {{"pics\\skin.png", dir.file("skin.png")}};
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {j.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Lines lines = r.lines();
  const size_t at = indexOf(lines, "Searching for material information at " + dir.file("cube.mtl"));
  ASSERT_LT(at + 8, lines.size()) << r.out;
  const Lines expected = {dir.file("cube.mtl"), "", "Using 1 material and 1 image", "",
                          "Collecting image textures", "Located 1 image", ""};
  EXPECT_EQ(Lines(lines.begin() + static_cast<long>(at) + 1, lines.begin() + static_cast<long>(at) + 8), expected);
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
}

TEST(MaterialRealRun, UnreadableSinglePictureProceedsWithoutColour) {
  qntest::TempDir dir;
  dir.write("cube.obj", kCubeObj);
  nlohmann::json j = cubeSettings(dir);
  j["color"] = true;
  j["image"] = dir.file("missing.png");
  const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {j.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  const Lines lines = r.lines();
  const size_t at = indexOf(lines, "Could not read texture picture " + dir.file("missing.png") +
                                       ". Proceeding without texture.");
  ASSERT_LT(at, lines.size()) << r.out;
  EXPECT_EQ(lines[at - 1], "");
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
}

// Cubes of 10 units, 20 apart along x, each with every face on one texture
// coordinate of its own; the picture given as "image" colours them.
std::string cubesOn(const std::vector<std::array<double, 2>>& uv) {
  std::string obj;
  const char* const faces[] = {"1 4 3 2", "5 6 7 8", "1 2 6 5", "2 3 7 6", "3 4 8 7", "4 1 5 8"};
  for (size_t k = 0; k < uv.size(); ++k) {
    const double x0 = 20.0 * static_cast<double>(k);
    for (const auto& c : std::vector<std::array<double, 3>>{
             {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}})
      obj += "v " + qn::fmtV(x0 + c[0]) + " " + qn::fmtV(c[1]) + " " + qn::fmtV(c[2]) + "\n";
    obj += "vt " + qn::fmtV(uv[k][0]) + " " + qn::fmtV(uv[k][1]) + "\n";
    for (const char* f : faces) {
      obj += "f";
      std::istringstream in(f);
      for (int i; in >> i;) obj += " " + std::to_string(i + 8 * static_cast<int>(k)) + "/" + std::to_string(k + 1);
      obj += "\n";
    }
  }
  return obj;
}

// The colours of the built cells, cube by cube, the hidden inside's neutral
// colour left out. The cubes lie apart along LDraw z (where the model's x
// lies), so a gap of more than one stud between cells starts the next cube.
constexpr int64_t kNeutral = 71;

std::vector<std::set<int64_t>> coloursByCube(const nlohmann::json& j) {
  const qn::readback::Model m = qn::readback::runQn(j);
  EXPECT_EQ(m.status, 0) << m.err;
  EXPECT_TRUE(m.unread.empty());
  std::vector<std::pair<double, int64_t>> cells;
  for (const auto& [cell, colour] : m.colouredCells) cells.push_back({cell.centre()[2], colour});
  std::sort(cells.begin(), cells.end());
  std::vector<std::set<int64_t>> out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i == 0 || cells[i].first - cells[i - 1].first > 20) out.emplace_back();
    if (cells[i].second != kNeutral) out.back().insert(cells[i].second);
  }
  return out;
}

nlohmann::json pictureSettings(const qntest::TempDir& dir, const std::string& obj, const std::string& picture,
                               int64_t base) {
  dir.write("cubes.obj", obj);
  nlohmann::json j = qntest::baseSettings(dir.path());
  j["filepath"] = dir.file("cubes.obj");
  j["image"] = picture;
  j["color"] = true;
  j["base_size"] = base;
  j["colors"] = {4, 2, 1, 14};
  j["neutral"] = kNeutral;
  return j;
}

// Red (4), green (2), blue (1) and yellow (14) as the colour table has them.
const uint8_t kRed[3] = {201, 25, 9}, kGreen[3] = {35, 120, 65}, kBlue[3] = {0, 86, 191}, kYellow[3] = {242, 205, 55};

std::vector<uint8_t> pixels(std::initializer_list<const uint8_t*> colours) {
  std::vector<uint8_t> out;
  for (const uint8_t* c : colours) out.insert(out.end(), c, c + 3);
  return out;
}

// v x 2 = 1.8 rounds to 2, the top row; u x 2 = 0.2 to 0, the left column.
// Rounding that fell one short at 1.8 read the bottom row's yellow.
TEST(PictureRun, TwoByTwoPictureAtPointOneAndPointNineReadsTopLeft) {
  qntest::TempDir dir;
  pictest::writeRgbPng(dir.file("p.png"), 2, 2, pixels({kRed, kBlue, kYellow, kGreen}));
  EXPECT_EQ(coloursByCube(pictureSettings(dir, cubesOn({{0.1, 0.9}}), dir.file("p.png"), 10)),
            std::vector<std::set<int64_t>>{{4}});
}

// The column is the rounded product u x width: a palette's colour is read
// from its pixel's left edge, and from its centre only rows read right.
TEST(PictureRun, PaletteColumnsReadFromTheLeftEdgeRowsFromTheCentre) {
  qntest::TempDir dir;
  pictest::writeRgbPng(dir.file("row.png"), 4, 1, pixels({kRed, kGreen, kBlue, kYellow}));
  pictest::writeRgbPng(dir.file("column.png"), 1, 4, pixels({kRed, kGreen, kBlue, kYellow}));
  using S = std::set<int64_t>;
  const std::vector<S> inTurn = {S{4}, S{2}, S{1}, S{14}};
  struct Case {
    const char* name;
    const char* picture;
    std::vector<std::array<double, 2>> uv;
    std::vector<S> want;
  };
  const Case cases[] = {
      {"row, left edges", "row.png", {{0, 0.5}, {0.25, 0.5}, {0.5, 0.5}, {0.75, 0.5}}, inTurn},
      {"row, centres", "row.png", {{0.125, 0.5}, {0.375, 0.5}, {0.625, 0.5}, {0.875, 0.5}},
       {S{2}, S{1}, S{14}, S{14}}},
      // Rows count from the bottom: red, the top row, is at v 0.875.
      {"column, centres", "column.png", {{0.5, 0.875}, {0.5, 0.625}, {0.5, 0.375}, {0.5, 0.125}}, inTurn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(coloursByCube(pictureSettings(dir, cubesOn(c.uv), dir.file(c.picture), 70)), c.want) << c.name;
  }
}

}  // namespace
