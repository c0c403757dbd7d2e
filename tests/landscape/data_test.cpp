// The landscape data loader: the material table with its per-material
// tables, the object files with their four quarter turns, the number form of
// both, and the failure lines of files that cannot be read or are malformed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>

#include "landscape/landscape.h"
#include "landscape_fixture.h"
#include "voxel/analysis.h"

namespace {

using namespace qn;
using lstest::makeRun;
using lstest::writeData;

// The fourteen column names of the table's first line, which the tests prepend to their rows. The
// first test writes just "header" instead, so the loader is not shown checking this line's text.
const std::string kHeader = "name,palette,snot,parts,skin,skincol,veg,vegp,vc,tile,feather,disrupt,objects,patches\n";

// lsBP, lsWP, lseWP, lsSS, lsWS, lsIS, lsT, lsSN by their sizes.
constexpr size_t kBP = 19, kSS = 10, kT = 8, kSN = 8;

// Runs lsSetup; the abort line ("" when the run goes on).
std::string setup(RunContext& ctx) {
  // lsSetup stops a run by throwing RunAbort. Turning that into its line lets every case compare
  // one string, and "" means the load finished. Any other exception still escapes to gtest.
  try {
    lsSetup(ctx);
  } catch (const RunAbort& a) {
    return a.line;
  }
  return "";
}

// The failure tests use this to check the path printed as the last output line after an abort. It
// gives "" when nothing was printed.
std::string lastLine(const lstest::TestRun& r) {
  const std::vector<std::string> l = r.lines();
  return l.empty() ? "" : l.back();
}

TEST(LandscapeTable, FixtureRowsFillEveryTable) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  qntest::TempDir dir;
  writeData(ctx, dir,
            "header\n"
            "Grass,2;2;10,5,lsBP+lsSS,0.25,10;2,,0,,0.3,0,0.2,tree;rock,Dirt\n"
            "Dirt,70;28,0,lsBP,0,28,,0,,0,1,0,,\n",
            {{"tree", ""}, {"rock", ""}});
  ASSERT_EQ(setup(ctx), "");
  EXPECT_EQ(ctx.landscapeMaterialColorDict["Grass"], (std::vector<int64_t>{2, 2, 10}));
  EXPECT_EQ(ctx.landscapeSnotDict["Grass"], 5);
  const std::vector<int64_t>& parts = ctx.landscapePartDict["Grass"];
  // 45 = 19 + 10 for the listed lsBP and lsSS, plus 8 + 8 for lsT and lsSN. Dirt gets those two
  // sets as well, even with a tile value of 0 (its size is kBP + kT + kSN below).
  ASSERT_EQ(parts.size(), 45u);
  // lsBP, lsSS, lsT, lsSN in that order: check the first of each set.
  EXPECT_EQ(parts[0], 3005);
  // parts[19] starts the lsSS set, parts[29] the lsT set and parts[37] the lsSN set.
  EXPECT_EQ(parts[kBP], 54200);
  EXPECT_EQ(parts[kBP + kSS], 3069);
  EXPECT_EQ(parts[kBP + kSS + kT], 87087);
  EXPECT_EQ(parts.back(), 67329);
  EXPECT_EQ(ctx.skinProbabilityDict["Grass"], 0.25);
  EXPECT_EQ(ctx.skinPartDict["Grass"], (std::vector<int64_t>{3024}));
  EXPECT_EQ(ctx.skinColorDict["Grass"], (std::vector<int64_t>{10, 2}));
  // The empty veg and vc columns each read as the one-element list {0}, the same result
  // lsIntegerList("") gives in NumberForm.
  EXPECT_EQ(ctx.vegetationPartDict["Grass"], (std::vector<int64_t>{0}));
  EXPECT_EQ(ctx.vegetationProbabilityDict["Grass"], 0);
  EXPECT_EQ(ctx.vcArr["Grass"], (std::vector<int64_t>{0}));
  EXPECT_EQ(ctx.pLsTileArr["Grass"], 0.3);
  EXPECT_EQ(ctx.featherMinorityDict["Grass"], 0);
  EXPECT_EQ(ctx.pDisruptDict["Grass"], 0.2);
  // The objects column splits on ';' into names. Those names are loaded from their own files,
  // which is why writeData is given "tree" and "rock".
  EXPECT_EQ(ctx.lsObjectMatDict["Grass"], (std::vector<std::string>{"tree", "rock"}));
  EXPECT_EQ(ctx.lsPatchDict["Grass"], (std::vector<std::string>{"Dirt"}));

  EXPECT_EQ(ctx.landscapePartDict["Dirt"].size(), kBP + kT + kSN);
  EXPECT_EQ(ctx.skinColorDict["Dirt"], (std::vector<int64_t>{28}));
  EXPECT_EQ(ctx.featherMinorityDict["Dirt"], 1);
  // An empty objects column yields a list holding one empty name. An empty patches column yields
  // an empty list, so the two columns are cleaned differently.
  EXPECT_EQ(ctx.lsObjectMatDict["Dirt"], (std::vector<std::string>{""}));
  EXPECT_TRUE(ctx.lsPatchDict["Dirt"].empty());

  // Index 0 is the default material "0", and each row takes the next index in table order. lsmic
  // is then the next free index: 1 + 2 rows = 3.
  EXPECT_EQ(ctx.lsmi, (std::map<int64_t, std::string>{{0, "0"}, {1, "Grass"}, {2, "Dirt"}}));
  EXPECT_EQ(ctx.lsmic, 3);
  EXPECT_EQ(ctx.lsMaterials, (std::vector<std::string>{"Grass", "Dirt"}));
  // lsObjectArr keeps the object names in the order the rows list them. The data dict holds one
  // record per loaded file, here 2.
  EXPECT_EQ(ctx.lsObjectArr, (std::vector<std::string>{"tree", "rock"}));
  EXPECT_EQ(ctx.lsObjectDataDict.size(), 2u);

  // The default material: studs up, no palette, 69 parts with the wedge
  // plates twice and no tiles of its own.
  EXPECT_TRUE(ctx.landscapeMaterialColorDict["0"].empty());
  EXPECT_EQ(ctx.landscapeSnotDict["0"], 5);
  const std::vector<int64_t>& d = ctx.landscapePartDict["0"];
  // The default's set is checked only by size and by a few counts. 3069 is the first lsT entry
  // (parts[kBP + kSS] above), so its count of 0 shows lsT is not part of the default.
  ASSERT_EQ(d.size(), 69u);
  EXPECT_EQ(std::count(d.begin(), d.end(), 26601), 2);
  EXPECT_EQ(std::count(d.begin(), d.end(), 3069), 0);
  EXPECT_EQ(std::count(d.begin(), d.end(), 11477), 1);
  EXPECT_TRUE(ctx.skinPartDict["0"].empty());
  // Every name a cell may take has an index: the rows and the patches.
  for (const char* n : {"0", "Grass", "Dirt"})
    EXPECT_NE(std::find(ctx.lsMaterialNames.begin(), ctx.lsMaterialNames.end(), n), ctx.lsMaterialNames.end()) << n;
  // A clean load writes nothing to either stream, so any warning would fail this test.
  EXPECT_EQ(r->out.str(), "");
  EXPECT_EQ(r->err.str(), "");
}

TEST(LandscapeTable, EdgeCasesOfTheFormat) {
  // Prefixing a name to this text gives exactly the fourteen columns with a plain palette of 2 and
  // only lsBP.
  const std::string row = ",2,5,lsBP,0,1,,0,,0,0,0,,";  // columns 2 to 14 of a plain row
  // 20000 copies of "1;2;" plus the final "3" make 80001 characters and 40001 entries. One palette
  // cell is therefore longer than 64 KiB, and the row after it must still be read.
  std::string longPalette;  // 80 KB
  for (int i = 0; i < 20000; ++i) longPalette += "1;2;";
  longPalette += "3";
  // Each case runs on a fresh run and folder, so no table state leaks between cases.
  struct Case {
    const char* what;
    std::string table;
    std::function<void(RunContext&)> check;
  };
  const std::vector<Case> cases = {
      {"an empty line ends the table", kHeader + "A" + row + "\n\nB" + row + "\nthis line is never read\n",
       [](RunContext& c) { EXPECT_EQ(c.lsMaterials, (std::vector<std::string>{"A"})); }},
      {"CR LF reads as LF", kHeader + "A,4;2,5,lsBP,0,1,,0,,0,0,0,,\r\nB" + row + "\r\n",
       [](RunContext& c) {
         // The CR is stripped before the columns are split. A's palette reads 4;2, and B's last
         // column is really empty rather than holding a CR, so B gets no patch list.
         EXPECT_EQ(c.lsMaterials, (std::vector<std::string>{"A", "B"}));
         EXPECT_EQ(c.landscapeMaterialColorDict["A"], (std::vector<int64_t>{4, 2}));
         EXPECT_TRUE(c.lsPatchDict["B"].empty());
       }},
      {"empty palette, and a blank that spoils an entry", kHeader + "A,,5,,0,,,0,,0,0,0,,\nB,4; 2,5,,0,,,0,,0,0,0,,\n",
       [](RunContext& c) {
         // An empty palette reads as {0}. In "4; 2" the second piece carries a blank and reads as
         // 0, matching lsInteger(" 1") == 0 in NumberForm.
         EXPECT_EQ(c.landscapeMaterialColorDict["A"], (std::vector<int64_t>{0}));
         EXPECT_EQ(c.landscapeMaterialColorDict["B"], (std::vector<int64_t>{4, 0}));
       }},
      {"keywords in order, a written lsT ignored", kHeader + "A,1,5,lsBP+lsT+lsBP,0,1,,0,,0,0,0,,\n"
                                                   "B,1,5,LSBP+ lsBP+lsCS+lsSN,0,1,,0,,0,0,0,,\n",
       [](RunContext& c) {
         // A lists lsBP twice, so its set is 2*19 + 8 + 8 = 54. The second lsBP starts at a[19],
         // and the written lsT adds nothing beyond the lsT the loader places after the listed
         // sets. B's "LSBP", " lsBP" and "lsCS" add nothing, and its written lsSN is not doubled,
         // leaving 16.
         const std::vector<int64_t>& a = c.landscapePartDict["A"];
         ASSERT_EQ(a.size(), 2 * kBP + kT + kSN);
         EXPECT_EQ(a[kBP], 3005);
         EXPECT_EQ(a[2 * kBP], 3069);
         EXPECT_EQ(a[2 * kBP + kT], 87087);
         EXPECT_EQ(c.landscapePartDict["B"].size(), kT + kSN);
       }},
      {"patch lists are cleaned on their first name", kHeader + "A,1,5,,0,1,,0,,0,0,0,,;B\nB,1,5,,0,1,,0,,0,0,0,,B;\n",
       [](RunContext& c) {
         // A's list starts with an empty name, so the whole list is dropped even though "B"
         // follows. B's "B;" keeps its trailing empty entry, because only the first name is
         // tested.
         EXPECT_TRUE(c.lsPatchDict["A"].empty());
         EXPECT_EQ(c.lsPatchDict["B"], (std::vector<std::string>{"B", ""}));
       }},
      {"extra columns are ignored", kHeader + "A" + row + ",x,y,z\n",
       [](RunContext& c) { EXPECT_EQ(c.lsMaterials, (std::vector<std::string>{"A"})); }},
      {"a row named 0 replaces the default material", kHeader + "0,8,2,lsSS,0,1,,0,,0,0,0,,\n",
       [](RunContext& c) {
         // The row named "0" overwrites the default's palette, snot value and parts: lsSS + lsT +
         // lsSN = 26. In lsmi, "0" then holds both index 0 and index 1.
         EXPECT_EQ(c.landscapeMaterialColorDict["0"], (std::vector<int64_t>{8}));
         EXPECT_EQ(c.landscapeSnotDict["0"], 2);
         EXPECT_EQ(c.landscapePartDict["0"].size(), kSS + kT + kSN);
         EXPECT_EQ(c.lsmi, (std::map<int64_t, std::string>{{0, "0"}, {1, "0"}}));
       }},
      {"header only", kHeader,
       [](RunContext& c) {
         // With no rows, only the default's index 0 is taken, so lsmic stays at 1.
         EXPECT_TRUE(c.lsMaterials.empty());
         EXPECT_EQ(c.lsmic, 1);
       }},
      {"names are not trimmed", kHeader + " A " + row + "\n",
       [](RunContext& c) { EXPECT_EQ(c.lsMaterials, (std::vector<std::string>{" A "})); }},
      {"a row longer than 64 KiB", kHeader + "A," + longPalette + ",5,,0,1,,0,,0,0,0,,\nB" + row + "\n",
       [](RunContext& c) {
         // The 40001 palette entries all survive, and B is still read after the long line.
         EXPECT_EQ(c.landscapeMaterialColorDict["A"].size(), 40001u);
         EXPECT_EQ(c.landscapeMaterialColorDict["A"].back(), 3);
         EXPECT_EQ(c.lsMaterials.size(), 2u);
       }},
      {"colours at the edge of a cell's range", kHeader + "A,-32768;32767,5,,0,-32768;32767,,0,,0,0,0,,\n",
       [](RunContext& c) { EXPECT_EQ(c.landscapeMaterialColorDict["A"], (std::vector<int64_t>{-32768, 32767})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = makeRun();
    qntest::TempDir dir;
    writeData(r->ctx, dir, c.table);
    ASSERT_EQ(setup(r->ctx), "");
    c.check(r->ctx);
    EXPECT_EQ(r->err.str(), "");
  }
}

TEST(LandscapeTable, RepeatedNameKeepsEveryRowAndWarnsOnce) {
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  qntest::TempDir dir;
  writeData(ctx, dir, kHeader + "A,1;2,5,lsBP,0,1,,0,,0,0,0,x,B\nB,3,0,,0,1,,0,,0,0,0,,\nA,4,0,lsSS,0,1,,0,,0,0,0,,\n",
            {{"x", ""}});
  ASSERT_EQ(setup(ctx), "");
  // The later row replaces every table of A. That gives palette {4}, snot 0 and parts of 10 + 8 +
  // 8 = 26. Its empty objects and patches columns also wipe the first row's "x" and "B".
  EXPECT_EQ(ctx.landscapeMaterialColorDict["A"], (std::vector<int64_t>{4}));
  EXPECT_EQ(ctx.landscapeSnotDict["A"], 0);
  EXPECT_EQ(ctx.landscapePartDict["A"].size(), kSS + kT + kSN);
  EXPECT_EQ(ctx.lsObjectMatDict["A"], (std::vector<std::string>{""}));
  EXPECT_TRUE(ctx.lsPatchDict["A"].empty());
  // Both rows of A stay in lsMaterials and in lsmi, so A holds indices 1 and 3. Only the
  // per-material tables keep just the later row.
  EXPECT_EQ(ctx.lsMaterials, (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_EQ(ctx.lsmi, (std::map<int64_t, std::string>{{0, "0"}, {1, "A"}, {2, "B"}, {3, "A"}}));
  // The first row's object is no longer named: nothing is loaded.
  EXPECT_TRUE(ctx.lsObjectArr.empty());
  // The warning names the table's full path and the material, and it is the whole of err.
  EXPECT_EQ(r->err.str(), dir.path() + kPathSeparator + "QNL" + kPathSeparator +
                              "QNL Landscape Data.csv: material \"A\" is given again; its later row is used\n");
}

TEST(LandscapeTable, NumberForm) {
  const int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
  // lsInteger takes only an optional sign and decimal digits spanning the whole text. Blanks,
  // fractions, exponents, hex and stray signs all give 0. Values past the 64-bit range clamp to
  // max or min instead of failing.
  const std::vector<std::pair<const char*, int64_t>> ints = {
      {"42", 42}, {"+7", 7}, {"-7", -7}, {"-0", 0}, {"007", 7}, {"", 0}, {" 1", 0}, {"1 ", 0}, {"1.5", 0},
      {"1e3", 0}, {"+", 0}, {"--1", 0}, {"0x10", 0}, {"9223372036854775807", max},
      {"9223372036854775808", max}, {"-9223372036854775808", min}, {"-9223372036854775809", min},
      {"99999999999999999999999", max}};
  for (const auto& [text, want] : ints) EXPECT_EQ(lsInteger(text), want) << text;
  const double inf = std::numeric_limits<double>::infinity();
  // lsReal takes decimal text with an optional fraction and exponent, and reads inf, nan, hex
  // floats, blanks and commas as 0. Overflow gives an infinity of the text's sign, and underflow
  // gives 0.
  const std::vector<std::pair<const char*, double>> reals = {
      {"0.25", 0.25}, {"+.5", 0.5}, {"5.", 5}, {"-2.5e-1", -0.25}, {"1E2", 100}, {"", 0}, {".", 0}, {"e5", 0},
      {"1e", 0}, {"inf", 0}, {"-infinity", 0}, {"nan", 0}, {"0x1p3", 0}, {" 1", 0}, {"1,5", 0},
      {"1e999", inf}, {"-1e999", -inf}, {"1e-999", 0}};
  for (const auto& [text, want] : reals) EXPECT_EQ(lsReal(text), want) << text;
  // The pieces between ';' go through lsInteger, so empty and non-numeric pieces become 0. An
  // empty string still gives one 0.
  EXPECT_EQ(lsIntegerList(""), (std::vector<int64_t>{0}));
  EXPECT_EQ(lsIntegerList("1;;x;-3"), (std::vector<int64_t>{1, 0, 0, -3}));
}

TEST(LandscapeTable, RefusedTablesNameTheTable) {
  // The cases are a short row, a row of blanks (unlike an empty line, which ends the table),
  // colours outside -32768..32767, and a bad row after a good one. The load as a whole fails, and
  // no rows are kept.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"13 columns", kHeader + "A,1,5,,0,1,,0,,0,0,0,x\n"},
      {"a line of blanks", kHeader + "   \n"},
      {"a palette colour beyond a cell's colour", kHeader + "A,1;32768,5,,0,1,,0,,0,0,0,,\n"},
      {"a skin colour beyond a cell's colour", kHeader + "A,1,5,,0,-32769,,0,,0,0,0,,\n"},
      {"a later bad row after a good one", kHeader + "A,1,5,,0,1,,0,,0,0,0,,\nB,1\n"},
  };
  for (const auto& [what, table] : cases) {
    SCOPED_TRACE(what);
    auto r = makeRun();
    qntest::TempDir dir;
    writeData(r->ctx, dir, table);
    const std::string line = setup(r->ctx);
    // The abort line is a timestamp followed by the message, and the table's path is printed as
    // the last output line.
    EXPECT_TRUE(qntest::likeLayout(line, "####/##/## ##:##:## Failed to load landscape data")) << line;
    EXPECT_EQ(lastLine(*r), r->ctx.settings.lsDirectory + kPathSeparator + "QNL Landscape Data.csv");
  }
  // A missing table is refused the same way, from its path.
  auto r = makeRun();
  qntest::TempDir dir;
  // lsDirectory points into the temp folder at a QNL folder that is never created.
  r->ctx.settings.lsDirectory = dir.path() + kPathSeparator + "QNL";
  EXPECT_TRUE(qntest::likeLayout(setup(r->ctx), "####/##/## ##:##:## Failed to load landscape data"));
  EXPECT_EQ(r->lines(), (std::vector<std::string>{dir.path() + "/QNL/QNL Landscape Data.csv"}));
  // So is a folder in the table's place, and an object that is a folder.
  auto f = makeRun();
  qntest::TempDir folder;
  f->ctx.settings.lsDirectory = folder.path() + kPathSeparator + "QNL";
  // A directory with the table's name stands where the file should be, so opening it as a table
  // fails.
  std::filesystem::create_directories(f->ctx.settings.lsDirectory + kPathSeparator + "QNL Landscape Data.csv");
  EXPECT_TRUE(qntest::likeLayout(setup(f->ctx), "####/##/## ##:##:## Failed to load landscape data"));
  auto o = makeRun();
  qntest::TempDir objects;
  writeData(o->ctx, objects, kHeader + "Grass,2,5,lsBP,0,1,,0,,0,0,0,tree,\n");
  // The object's path is a directory, so the refusal comes from the object load and prints
  // tree.qnl's path, not the table's.
  std::filesystem::create_directories(o->ctx.settings.lsDirectory + kPathSeparator + "tree.qnl");
  EXPECT_TRUE(qntest::likeLayout(setup(o->ctx), "####/##/## ##:##:## Failed to landscape data"));
  EXPECT_EQ(lastLine(*o), o->ctx.settings.lsDirectory + kPathSeparator + "tree.qnl");
}

TEST(LandscapeTable, MaterialNamesBeyondACellsIndexStopTheRun) {
  // The model's faces have taken all but one index; the table brings two
  // more names, and the second is one too many.
  auto r = makeRun();
  RunContext& ctx = r->ctx;
  // This adds 65534 names "m1" to "m65534". The table's names then bring the list to 65536 with A
  // last, so B is the name refused.
  for (int i = 1; i < 65535; ++i) {
    std::string name = "m";
    ctx.lsMaterialNames.push_back(name += std::to_string(i));
  }
  qntest::TempDir dir;
  writeData(ctx, dir, kHeader + "A,1,5,,0,1,,0,,0,0,0,,\nB,1,5,,0,1,,0,,0,0,0,,\n");
  const std::string table = ctx.settings.lsDirectory + kPathSeparator + "QNL Landscape Data.csv";
  EXPECT_TRUE(qntest::likeLayout(setup(ctx), "####/##/## ##:##:## Too many landscape material names: " + table +
                                                 " brings in more than 65536"));
  EXPECT_EQ(ctx.lsMaterialNames.size(), 65536u);
  EXPECT_EQ(ctx.lsMaterialNames.back(), "A");
  // A name the model brings in is laid to the model file.
  ctx.settings.filePath = "terrain.obj";
  EXPECT_EQ(lsMaterialIndex(ctx, "A"), 65535);
  try {
    lsMaterialIndex(ctx, "C");
    ADD_FAILURE() << "no stop";
  } catch (const RunAbort& a) {
    EXPECT_TRUE(qntest::likeLayout(a.line, "*: terrain.obj brings in more than 65536")) << a.line;
  }
}

// ---- object files ----------------------------------------------------------------

// Loads one object file; the abort line, or "" with the record in `out`.
std::string loadObject(const std::string& text, LsObjectDataT& out) {
  // The object is written beside a header-only table and loaded directly with lsObjectLoad. On
  // abort, the printed path must be o.qnl's. On success the record is copied out before the run is
  // destroyed.
  auto r = makeRun();
  qntest::TempDir dir;
  writeData(r->ctx, dir, kHeader, {{"o", text}});
  try {
    lsObjectLoad(r->ctx, "o");
  } catch (const RunAbort& a) {
    EXPECT_EQ(lastLine(*r), r->ctx.settings.lsDirectory + kPathSeparator + "o.qnl");
    return a.line;
  }
  out = r->ctx.lsObjectDataDict.at("o");
  return "";
}

// A colour 16 line with an identity matrix at 0 0 0 naming origin.dat. partLine builds the same
// 15-field type 1 line with a chosen colour, position and file.
const std::string kOrigin = "1 16 0 0 0 1 0 0 0 1 0 0 0 1 origin.dat\n";
std::string partLine(const std::string& colour, const std::string& pos, const std::string& file) {
  return "1 " + colour + " " + pos + " 1 0 0 0 1 0 0 0 1 " + file + "\n";
}

TEST(LandscapeObject, SectionsAndFields) {
  struct Case {
    const char* what;
    std::string text;
    std::function<void(const LsObjectDataT&)> check;
  };
  const std::vector<Case> cases = {
      {"an empty file", "",
       [](const LsObjectDataT& o) {
         // An empty file yields empty sections and zero values rather than a failure.
         EXPECT_TRUE(o.c.empty() && o.l[3].empty() && o.col[0].empty() && o.alt.empty() && o.orig.empty());
         EXPECT_EQ(o.p, 0);
         EXPECT_EQ(o.rr, 0);
       }},
      {"only header lines", "0 a\n0\n0 b\n", [](const LsObjectDataT& o) { EXPECT_TRUE(o.c.empty()); }},
      {"a 0 line between part lines ends the sections; an 8 line still counts",
       "0 head\n" + kOrigin + partLine("4", "0 -24 0", "3005.dat") + "0 note\n" + partLine("4", "0 -48 0", "3005.dat") +
           "2 0 1 0\n6 0.5\n8 1\n",
       [](const LsObjectDataT& o) {
         // After "0 note" the second part line, the 2 line and the 6 line are not read. The 8 line
         // is still read and sets rr to 1.
         EXPECT_EQ(o.c.size(), 1u);
         EXPECT_TRUE(o.col[0].empty());
         EXPECT_EQ(o.p, 0);
         EXPECT_EQ(o.rr, 1);
       }},
      {"an 8 line between sections ends them too",
       kOrigin + partLine("4", "0 -24 0", "3005.dat") + "8 2\n2 0 1 0\n8 0\n",
       [](const LsObjectDataT& o) {
         // "8 2" stops the 2 line from being read, and the later "8 0" is the value kept.
         EXPECT_TRUE(o.col[0].empty());
         EXPECT_EQ(o.rr, 0);
       }},
      {"sections may be missing; a 2 line after a 3 line is ignored",
       "3 3005 1 2\n2 0 1 0\n4 3005 0.5\n", [](const LsObjectDataT& o) {
         // The 3 line loads with its two numbers. After the out-of-order 2 line, the 4 line is not
         // read either, so sp stays empty.
         EXPECT_EQ(o.sc.at("3005"), (std::vector<int64_t>{1, 2}));
         EXPECT_TRUE(o.col[0].empty());
         EXPECT_TRUE(o.sp.empty());
       }},
      {"a 6 line after a 7 line is ignored; of two 6 lines the second counts",
       "6 0.1\n6 0.2\n7 a b \n6 0.9\n", [](const LsObjectDataT& o) {
         // "7 a b " splits on each single blank, so the trailing blank gives an empty third name.
         EXPECT_EQ(o.p, 0.2);
         EXPECT_EQ(o.alt, (std::vector<std::string>{"a", "b", ""}));
       }},
      {"two blanks shift the fields; .dat removed, .DAT kept",
       kOrigin + "1 4 0 0  0 1 0 0 0 1 0 0 0 1 3005.dat\n" + partLine("4", "0 0 0", "3005.dat.dat") +
           partLine("4", "0 0 0", "3005.DAT"),
       [](const LsObjectDataT& o) {
         // The double blank makes an empty field, so every later field shifts one place. Position
         // becomes 0 0 0, the matrix reads the shifted nine values, and the file field reads "1".
         // "3005.dat.dat" reads as 3005, while the upper-case suffix is kept.
         EXPECT_EQ(o.id, (std::vector<std::string>{"1", "3005", "3005.DAT"}));
         EXPECT_EQ(o.l[0][0], (std::array<double, 3>{0, 0, 0}));
         EXPECT_EQ(o.r[0][0], (std::array<double, 9>{0, 1, 0, 0, 0, 1, 0, 0, 0}));
       }},
      {"origin anywhere in the line, the last one standing, after the parts",
       partLine("4", "10 -8 5", "3005.dat") + "1 16 4 2 1 1 0 0 0 1 0 0 0 1 origin.dat\n" +
           partLine("2", "0 0 0", "3024.dat") + "1 16 10 0 5 1 0 0 0 1 0 0 0 1 myorigin\n",
       [](const LsObjectDataT& o) {
         // Any colour 16 line whose file name contains "origin" counts as the origin, and the last
         // one (10 0 5) wins. That holds even after the parts, because positions are taken
         // relative to it at the end. (10,-8,5) becomes (0,-8,0) and (0,0,0) becomes (-10,0,-5),
         // and origin lines add no colour.
         EXPECT_EQ(o.c, (std::vector<int64_t>{4, 2}));
         EXPECT_EQ(o.orig, (std::vector<double>{10, 0, 5}));
         EXPECT_EQ(o.l[0][0], (std::array<double, 3>{0, -8, 0}));
         EXPECT_EQ(o.l[0][1], (std::array<double, 3>{-10, 0, -5}));
       }},
      {"a substitution without colours; numbers that do not parse read as 0",
       kOrigin + "1 x 0x1p3 1e 1e2 1 0 0 0 1 0 0 0 1 3005.dat\n3 3005\n4 3024 half\n",
       [](const LsObjectDataT& o) {
         // "x" reads as colour 0. Of the position, 0x1p3 and 1e read as 0 and 1e2 as 100. "3 3005"
         // with no numbers gives an empty list, and "half" gives probability 0.
         EXPECT_EQ(o.c, (std::vector<int64_t>{0}));
         EXPECT_EQ(o.l[0][0], (std::array<double, 3>{0, 0, 100}));
         EXPECT_TRUE(o.sc.at("3005").empty());
         EXPECT_EQ(o.sp.at("3024"), 0);
       }},
      {"CR LF lines", "0 h\r\n" + std::string("1 16 0 0 0 1 0 0 0 1 0 0 0 1 origin.dat\r\n") +
                          "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\r\n6 0.5\r\n7 a\r\n",
       [](const LsObjectDataT& o) {
         EXPECT_EQ(o.id, (std::vector<std::string>{"3005"}));
         EXPECT_EQ(o.alt, (std::vector<std::string>{"a"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LsObjectDataT o;
    ASSERT_EQ(loadObject(c.text, o), "");
    c.check(o);
  }
}

// == treats -0.0 as equal to 0, so the sign bit has to be tested directly.
bool negZero(double v) { return v == 0 && std::signbit(v); }

TEST(LandscapeObject, QuarterTurns) {
  LsObjectDataT o;
  ASSERT_EQ(loadObject("1 16 5 0 5 1 0 0 0 1 0 0 0 1 origin.dat\n" + partLine("4", "15 -8 5", "3005.dat") +
                           "2 1 2 3\n2 -9223372036854775808 0 0\n5 0 0 -1\n",
                       o),
            "");
  using P = std::array<double, 3>;
  using M = std::array<double, 9>;
  // Relative to origin (5,0,5), the part sits at (10,-8,0). Each quarter turn maps (x,y,z) to
  // (z,y,-x): (0,-8,-10), then (-10,-8,-0), then (-0,-8,10). Negating a zero leaves -0.
  EXPECT_EQ(o.l[0][0], (P{10, -8, 0}));
  EXPECT_EQ(o.l[1][0], (P{0, -8, -10}));
  EXPECT_EQ(o.l[2][0], (P{-10, -8, -0.0}));
  EXPECT_EQ(o.l[3][0], (P{-0.0, -8, 10}));
  EXPECT_TRUE(negZero(o.l[2][0][2]) && negZero(o.l[3][0][0]));
  // Turn 1's x is copied from turn 0's z with no negation, so it stays +0.
  EXPECT_FALSE(std::signbit(o.l[1][0][0]));
  EXPECT_EQ(o.r[1][0], (M{0, 0, 1, 0, 1, 0, -1, -0.0, -0.0}));
  EXPECT_EQ(o.r[2][0], (M{-1, -0.0, -0.0, 0, 1, 0, -0.0, -0.0, -1}));
  EXPECT_EQ(o.r[3][0], (M{-0.0, -0.0, -1, 0, 1, 0, 1, 0, 0}));
  // The negative zeros, entry by entry (== cannot see them).
  const std::vector<std::pair<int, std::vector<int>>> zeros = {{1, {7, 8}}, {2, {1, 2, 6, 7}}, {3, {0, 1}}};
  for (const auto& [k, idx] : zeros)
    for (int i : idx) EXPECT_TRUE(negZero(o.r[static_cast<size_t>(k)][0][static_cast<size_t>(i)])) << k << " " << i;
  EXPECT_FALSE(std::signbit(o.r[3][0][7]));
  // Offsets turn the same way: (dx, dy, dz) to (dz, dy, -dx); the smallest
  // 64-bit value turns into the largest.
  const int64_t max = std::numeric_limits<int64_t>::max(), min = std::numeric_limits<int64_t>::min();
  using C = std::array<int64_t, 3>;
  // The 2 line (1,2,3) turns to (3,2,-1). The 2 line with the smallest 64-bit x turns to
  // (0,0,-min), which saturates to max and then to (max,0,0) and (0,0,-max). The 5 line (0,0,-1)
  // turns to (-1,0,0) and then (1,0,0).
  EXPECT_EQ(o.col[1], (LsObjectDataT::Offsets{C{3, 2, -1}, C{0, 0, max}}));
  EXPECT_EQ(o.col[2], (LsObjectDataT::Offsets{C{-1, 2, -3}, C{max, 0, 0}}));
  EXPECT_EQ(o.col[3], (LsObjectDataT::Offsets{C{-3, 2, 1}, C{0, 0, -max}}));
  EXPECT_EQ(o.gnd[1], (LsObjectDataT::Offsets{C{-1, 0, 0}}));
  EXPECT_EQ(o.gnd[3], (LsObjectDataT::Offsets{C{1, 0, 0}}));
  (void)min;

  // Rotation-locked: all four turns hold the file's values.
  LsObjectDataT locked;
  // The 8 1 line locks rotation, so turns 1 to 3 copy turn 0's positions, matrices and offsets
  // unchanged.
  ASSERT_EQ(loadObject(kOrigin + partLine("4", "10 -8 0", "3005.dat") + "2 1 0 0\n8 1\n", locked), "");
  for (size_t k = 1; k < 4; ++k) {
    EXPECT_EQ(locked.l[k], locked.l[0]);
    EXPECT_EQ(locked.r[k], locked.r[0]);
    EXPECT_EQ(locked.col[k], locked.col[0]);
  }
}

TEST(LandscapeObject, MalformedFilesAreRefused) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"a part line of 14 fields", kOrigin + "1 4 0 0 0 1 0 0 0 1 0 0 0 1\n"},
      {"an origin line of 4 fields", "1 16 0 origin.dat\n"},
      {"a collision line of 3 fields", "2 0 1\n"},
      {"a keep line of 2 fields", "4 3005\n"},
      {"a ground line of 3 fields", "5 0 0\n"},
      {"part lines without an origin", partLine("4", "0 0 0", "3005.dat")},
      {"an infinite position", kOrigin + partLine("4", "0 1e999 0", "3005.dat")},
      {"an infinite matrix entry", kOrigin + "1 4 0 0 0 -1e400 0 0 0 1 0 0 0 1 3005.dat\n"},
      {"an infinite origin", "1 16 0 0 1e309 1 0 0 0 1 0 0 0 1 origin.dat\n"},
      {"a matrix entry nan", kOrigin + "1 4 0 0 0 1 0 0 0 nan 0 0 0 1 3005.dat\n"},
      {"a position -Infinity", kOrigin + partLine("4", "0 -Infinity 0", "3005.dat")},
      {"an origin inf", "1 16 inf 0 0 1 0 0 0 1 0 0 0 1 origin.dat\n"},
      {"a keep probability NAN", "4 3005 NAN\n"},
      {"an object probability 1e999", "6 1e999\n"},
      {"a position that overflows relative to the origin",
       "1 16 -1.5e308 0 0 1 0 0 0 1 0 0 0 1 origin.dat\n" + partLine("4", "1.5e308 0 0", "3005.dat")},
  };
  for (const auto& [what, text] : cases) {
    SCOPED_TRACE(what);
    LsObjectDataT o;
    const std::string line = loadObject(text, o);
    EXPECT_TRUE(qntest::likeLayout(line, "####/##/## ##:##:## Failed to landscape data")) << line;
  }
  // Lines that are not read are never malformed.
  LsObjectDataT o;
  // The blank line stops the reading of sections, so the short "1 4 0" and "2 0" lines are never
  // parsed. "8 1" is still read.
  EXPECT_EQ(loadObject("0 h\n\n1 4 0\n2 0\n8 1\n", o), "");
  EXPECT_EQ(o.rr, 1);
}

TEST(LandscapeObject, LoadOrderAndAlternates) {
  // Rows, then each list, then the alternates: the first missing file met is
  // the one reported.
  struct Case {
    const char* what;
    std::string table;
    std::vector<std::pair<std::string, std::string>> objects;
    std::string missing;  // "" when all load
  };
  // Listed objects load row by row and name by name, and the alternates named on 7 lines load only
  // after all of them. A missing y is therefore reported before a missing alt, and an alternate's
  // own 7 line is not followed.
  const std::vector<Case> cases = {
      {"first row's second object", kHeader + "A,1,5,,0,1,,0,,0,0,0,x;y,\nB,1,5,,0,1,,0,,0,0,0,z,\n", {{"x", ""}}, "y"},
      {"second row", kHeader + "A,1,5,,0,1,,0,,0,0,0,x;y,\nB,1,5,,0,1,,0,,0,0,0,z;x,\n", {{"x", ""}, {"y", ""}}, "z"},
      {"an alternate after every listed object",
       kHeader + "A,1,5,,0,1,,0,,0,0,0,x,\nB,1,5,,0,1,,0,,0,0,0,y,\n", {{"x", "7 x alt\n"}}, "y"},
      {"the alternate", kHeader + "A,1,5,,0,1,,0,,0,0,0,x;y,\n", {{"x", "7 x alt\n"}, {"y", ""}}, "alt"},
      {"an alternate's alternate is not loaded", kHeader + "A,1,5,,0,1,,0,,0,0,0,x,\n",
       {{"x", "7 alt \n"}, {"alt", "7 deeper\n"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = makeRun();
    qntest::TempDir dir;
    writeData(r->ctx, dir, c.table, c.objects);
    const std::string line = setup(r->ctx);
    // On success, lsObjectArr holds only the listed name. The two records are x and its alternate,
    // and "deeper" is never loaded.
    if (c.missing.empty()) {
      EXPECT_EQ(line, "");
      EXPECT_EQ(r->ctx.lsObjectArr, (std::vector<std::string>{"x"}));
      EXPECT_EQ(r->ctx.lsObjectDataDict.size(), 2u);
      EXPECT_FALSE(r->ctx.lsObjectDataDict.contains("deeper"));
    } else {
      EXPECT_TRUE(qntest::likeLayout(line, "####/##/## ##:##:## Failed to landscape data")) << line;
      EXPECT_EQ(lastLine(*r), r->ctx.settings.lsDirectory + kPathSeparator + c.missing + ".qnl");
    }
  }
}

// ---- the real program -------------------------------------------------------------

TEST(LandscapeData, FailureLinesOfTheProgram) {
  struct Case {
    const char* what;
    std::string table;
    std::vector<std::pair<std::string, std::string>> objects;
    std::string file, message;
  };
  const std::string good = kHeader + "Grass,2,5,lsBP,0,1,,0,,0,0,0,tree,\n";
  const std::vector<Case> cases = {
      {"no table", "", {}, "QNL Landscape Data.csv", "Failed to load landscape data"},
      {"a row of 13 columns", kHeader + "Grass,2,5,lsBP,0,1,,0,,0,0,0,tree\n", {}, "QNL Landscape Data.csv",
       "Failed to load landscape data"},
      {"a missing object", good, {}, "tree.qnl", "Failed to landscape data"},
      {"a malformed object", good, {{"tree", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n"}}, "tree.qnl",
       "Failed to landscape data"},
  };
  // Each case builds a real asset folder and runs the built program with settings JSON that has
  // qnl on. It must exit with status 1 and print the failing file's path last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qntest::TempDir dir;
    std::filesystem::create_directories(dir.file("QNL"));
    if (!c.table.empty()) dir.write("QNL/QNL Landscape Data.csv", c.table);
    for (const auto& [name, text] : c.objects) dir.write("QNL/" + name + ".qnl", text);
    nlohmann::json j = qntest::baseSettings(dir.path());
    j["qnl"] = true;
    j["filepath"] = dir.file("terrain.obj");
    const qntest::RunResult r = qntest::runProgram(QN_BIN_QN, {j.dump()});
    EXPECT_EQ(r.status, 1);
    ASSERT_FALSE(r.lines().empty());
    // The asset folder ends with a separator, and one more joins it to QNL.
    EXPECT_EQ(r.lines().back(), dir.path() + "/QNL/" + c.file);
    // err holds only the timestamped failure message.
    EXPECT_TRUE(qntest::likeLayout(r.err, "####/##/## ##:##:## " + c.message + "\n")) << r.err;
    // A failed load leaves no file named QuarnelWorking anywhere under the folder.
    EXPECT_EQ(qntest::findFile(dir.path(), "QuarnelWorking"), "");
  }
}

}  // namespace
