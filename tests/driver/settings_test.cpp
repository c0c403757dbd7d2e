/*
 * Tests the settings loader, readJSON, on its own: which keys it requires and of what type, which
 * values it refuses, and the exact refusal lines. It also covers the fallback settings file, how
 * degrees are converted and numbers truncated to 64-bit integers, the settings derived from
 * others, the working file name, and how colours and parts are enabled in the catalogue. Most
 * tests go through load(), which runs readJSON on a fresh RunContext, turns a RunAbort into status
 * 1 with its line appended to the error text, and copies the settings and catalogue back out. Each
 * case starts from qntest::baseSettings and changes only the keys it is about.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <sstream>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "support.h"

namespace qn {
namespace {

using nlohmann::json;

// The 45 keys read in order (image_map is read only with material on an OBJ).
const char* const kKeys[] = {
    "mosaic", "qnl", "grid", "support", "snot", "hollow", "wall", "floor", "upside_down", "xrot", "yrot", "zrot",
    "ap", "format", "image", "base_size", "filepath", "mosaic_obj_path", "material", "color", "brick", "shell",
    "colors", "parts", "vid", "tile", "connectivity", "c_iterations", "c_chunks", "c_void", "c_v_passes",
    "height", "instructions", "i_parts", "neutral", "presmooth", "presmooth_radius", "validate", "v_pricecap",
    "cheapest", "v_limit", "v_pvcap", "v_ppv_threshold", "obj_scale", "obj_scale_factor"};

// Outcome of one load: status 0 on success or 1 on a refusal, plus what the loader wrote to each
// stream.
struct Loaded {
  int status = 0;
  std::string out, err;
};

// Runs only the settings loader on a fresh context.
Loaded load(const std::string& text, Settings* settings = nullptr, Catalogue* cat = nullptr,
            const std::string& builtIn = "") {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  // An empty builtIn leaves the context's own fallback folder in place.
  if (!builtIn.empty()) ctx.builtInAssetDir = builtIn;
  // The catalogue is copied in before loading and back out after, so a caller sees which entries
  // the loader enabled.
  if (cat) ctx.cat = *cat;
  Loaded r;
  try {
    readJSON(ctx, {text});
  } catch (const RunAbort& a) {
    r.status = 1;
    // The refusal line follows any warnings already written and ends in a newline like them.
    err << a.line << '\n';
  }
  r.out = out.str();
  r.err = err.str();
  if (settings) *settings = ctx.settings;
  if (cat) *cat = ctx.cat;
  return r;
}

TEST(Settings, EveryMissingKeyStopsNamingIt) {
  qntest::TempDir dir;
  for (const char* key : kKeys) {
    json j = qntest::baseSettings(dir.path());
    // Removing any one key, wherever it is read, refuses the text with a line that names that key.
    j.erase(key);
    Loaded r = load(j.dump());
    EXPECT_EQ(r.status, 1) << key;
    EXPECT_EQ(r.err, std::string("Invalid generation preferences: key \"") + key + "\" is missing\n");
  }
  // A refused load creates nothing in the asset folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Settings, EveryMistypedKeyStopsNamingIt) {
  qntest::TempDir dir;
  const json base = qntest::baseSettings(dir.path());
  for (const char* key : kKeys) {
    json j = base;
    const json& v = base[key];
    json wrong;
    // The wrong value is picked by the right one's JSON type: a number for a boolean or a string,
    // a string for a number, and an object for anything else, such as an array.
    if (v.is_boolean())
      wrong = 1;
    else if (v.is_number())
      wrong = "1";
    else if (v.is_string())
      wrong = 1;
    else
      wrong = json::object();
    j[key] = wrong;
    Loaded r = load(j.dump());
    EXPECT_EQ(r.status, 1) << key;
    EXPECT_NE(r.err.find(std::string("key \"") + key + "\""), std::string::npos) << r.err;
    // The refusal is exactly one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Settings, ArrayElementsAndImageMapAreTypeChecked) {
  qntest::TempDir dir;
  struct Case {
    const char* key;
    json value;
  };
  // Each case is wrong one level down: a string among the colour codes, a number among the part
  // names, an array instead of an object, and a number as an image path.
  const Case cases[] = {{"colors", json::array({4, "red"})},
                        {"parts", json::array({"3001", 3002})},
                        {"image_map", json::array()},
                        {"image_map", json{{"a.png", 7}}}};
  for (const Case& c : cases) {
    json j = qntest::baseSettings(dir.path());
    // material is on, so image_map is read at all.
    j["material"] = true;
    j[c.key] = c.value;
    Loaded r = load(j.dump());
    EXPECT_EQ(r.status, 1) << c.key;
    EXPECT_NE(r.err.find(std::string("key \"") + c.key + "\""), std::string::npos) << r.err;
  }
  // image_map only matters with material on and an OBJ.
  json j = qntest::baseSettings(dir.path());
  // Without image_map the text loads while material is off, is refused once material is on for an
  // OBJ, and loads again once the format is stl.
  j.erase("image_map");
  EXPECT_EQ(load(j.dump()).status, 0);
  j["material"] = true;
  EXPECT_EQ(load(j.dump()).status, 1);
  j["format"] = "stl";
  EXPECT_EQ(load(j.dump()).status, 0);
}

TEST(Settings, TextThatIsNotAnObjectStopsAtMosaic) {
  // Text that does not parse, or that parses to something other than an object, fails at the first
  // key read, mosaic.
  for (const char* text : {"not json", "[1,2]", "{\"mosaic\": tru", "42"}) {
    Loaded r = load(text);
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_EQ(r.err, "Invalid generation preferences: key \"mosaic\" is missing\n") << text;
  }
}

TEST(Settings, UnusableValuesAreRejected) {
  qntest::TempDir dir;
  struct Case {
    json changes;
    const char* key;  // nullptr: accepted
  };
  // base_size 1 is refused and 1.0001 taken, and 0 passes for qnvs only outside a mosaic. grid
  // below 1 is refused with support and hollow on, but not with hollow off or qnl on. i_parts 0 is
  // refused only with instructions on outside a mosaic. "OBJ" is refused, so case matters, and an
  // unknown format passes only for a mosaic, whose format the setup forces.
  const Case cases[] = {
      {{{"base_size", 1}}, "base_size"},
      {{{"base_size", 1.0001}}, nullptr},
      {{{"base_size", 0}, {"format", "qnvs"}}, nullptr},
      {{{"base_size", 0}, {"format", "qnvs"}, {"mosaic", true}}, "base_size"},
      {{{"grid", 0}, {"support", true}, {"hollow", true}}, "grid"},
      {{{"grid", 0.9}, {"support", true}, {"hollow", true}}, "grid"},
      {{{"grid", 0}, {"support", true}, {"hollow", false}}, nullptr},
      {{{"grid", 0}, {"support", true}, {"hollow", true}, {"qnl", true}}, nullptr},
      {{{"i_parts", 0}, {"instructions", true}}, "i_parts"},
      {{{"i_parts", 0}, {"instructions", false}}, nullptr},
      {{{"i_parts", 0}, {"instructions", true}, {"mosaic", true}}, nullptr},
      // A wall or floor of 0 would hollow every filled cell.
      {{{"wall", -1}, {"hollow", true}}, "wall"},
      {{{"wall", 0}, {"hollow", true}}, "wall"},
      {{{"wall", 0.9}, {"hollow", true}}, "wall"},
      {{{"wall", 1}, {"hollow", true}}, nullptr},
      {{{"wall", 0}, {"hollow", false}}, nullptr},
      {{{"wall", 0}, {"hollow", true}, {"mosaic", true}}, nullptr},
      {{{"floor", -1}, {"hollow", true}}, "floor"},
      {{{"floor", 0}, {"hollow", true}}, "floor"},
      {{{"floor", 1.5}, {"hollow", true}}, nullptr},
      {{{"floor", -1}, {"hollow", false}}, nullptr},
      // Turns whose radians overflow; only a mesh is turned.
      {{{"xrot", 1e308}}, "xrot"},
      {{{"yrot", 1e308}}, "yrot"},
      {{{"zrot", -1e308}}, "zrot"},
      {{{"xrot", 1e305}, {"yrot", -1e305}, {"zrot", 1e305}}, nullptr},
      {{{"xrot", 1e308}, {"mosaic", true}}, nullptr},
      {{{"zrot", 1e308}, {"format", "qnvs"}}, nullptr},
      {{{"presmooth_radius", -1}, {"presmooth", true}}, "presmooth_radius"},
      {{{"obj_scale_factor", 0}, {"obj_scale", true}}, "obj_scale_factor"},
      {{{"obj_scale_factor", -2}, {"obj_scale", false}}, nullptr},
      {{{"format", "OBJ"}}, "format"},
      {{{"format", "ply"}}, "format"},
      {{{"format", "ply"}, {"mosaic", true}}, nullptr},
      {{{"format", "stl"}}, nullptr},
  };
  // wall and floor are refused only with hollow on outside a mosaic, floor takes 1.5, and
  // obj_scale_factor is not checked with obj_scale off.
  for (const Case& c : cases) {
    json j = qntest::baseSettings(dir.path());
    j.update(c.changes);
    Loaded r = load(j.dump());
    if (c.key) {
      EXPECT_EQ(r.status, 1) << c.changes.dump();
      EXPECT_NE(r.err.find(std::string("key \"") + c.key + "\""), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << c.changes.dump() << r.err;
    }
  }
}

// Refusal lines are compared whole; each spells out the rule together with the keys it depends on.
TEST(Settings, RefusalLinesNameTheKeyAndTheRule) {
  qntest::TempDir dir;
  struct Case {
    json changes;
    std::string line;
  } cases[] = {
      {{{"wall", 0}, {"hollow", true}}, "Invalid generation preferences: key \"wall\" must be at least 1 with \"hollow\"\n"},
      {{{"floor", 0}, {"hollow", true}},
       "Invalid generation preferences: key \"floor\" must be at least 1 with \"hollow\"\n"},
      {{{"grid", 0}, {"support", true}, {"hollow", true}},
       "Invalid generation preferences: key \"grid\" must be at least 1 with \"support\" and \"hollow\"\n"},
      {{{"yrot", 1e308}},
       "Invalid generation preferences: key \"yrot\" is too large: its turn in radians is not a finite number\n"},
  };
  for (const Case& c : cases) {
    json j = qntest::baseSettings(dir.path());
    j.update(c.changes);
    Loaded r = load(j.dump());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.line);
  }
}

TEST(Settings, FallbackFileIsPrintedThenRead) {
  qntest::TempDir dir;
  dir.write("tst.json", qntest::baseSettings(dir.path()).dump());
  // Both loop values are empty strings, so each pass gives readJSON no arguments; the call after
  // the loop passes one empty argument instead, and that falls back too.
  for (const std::string& arg : {std::string(""), std::string()}) {
    std::ostringstream out, err;
    RunContext ctx(out, err);
    ctx.builtInAssetDir = dir.path();
    readJSON(ctx, arg.empty() ? std::vector<std::string>{} : std::vector<std::string>{arg});
    // The loader prints the fallback path, the built-in folder plus tst.json, before reading it.
    EXPECT_EQ(out.str(), dir.path() + "tst.json\n");
    EXPECT_EQ(ctx.settings.assetPath, dir.path());
  }
  std::ostringstream out, err;
  RunContext ctx(out, err);
  ctx.builtInAssetDir = dir.path();
  readJSON(ctx, {""});
  EXPECT_EQ(out.str(), dir.path() + "tst.json\n");
}

TEST(Settings, UnreadableFallbackIsFatal) {
  qntest::TempDir dir;  // no tst.json in it
  std::ostringstream out, err;
  RunContext ctx(out, err);
  ctx.builtInAssetDir = dir.path();
  // Through runQN the failed read becomes status 1 rather than an exception.
  int status = runQN(ctx, {});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), dir.path() + "tst.json\n");
  // "2026/12/14 14:05:09 Could not read generation preferences"
  const std::string e = err.str();
  // A 19-character timestamp and a space, then the 37-character message, then the newline; only
  // the separator at index 4 and the text from index 19 on are checked.
  ASSERT_EQ(e.size(), 20 + 37 + 1) << e;
  EXPECT_EQ(e.substr(4, 1), "/");
  EXPECT_EQ(e.substr(19), " Could not read generation preferences\n");
}

TEST(Settings, ConversionsAndTruncation) {
  qntest::TempDir dir;
  json j = qntest::baseSettings(dir.path());
  // Fractional values are truncated toward zero: 7.9 gives 7, 2.7 gives 2 for both voidX and
  // voidZ, and -1.5 gives -1 for the floor.
  j.update({{"grid", 7.9}, {"wall", 2.7}, {"floor", -1.5}, {"xrot", 90}, {"yrot", 90}, {"zrot", -90},
            {"c_iterations", 3.99}, {"presmooth_radius", 4.5}, {"i_parts", 10.2}, {"v_ppv_threshold", 7.7}});
  Settings s;
  ASSERT_EQ(load(j.dump(), &s).status, 0);
  EXPECT_EQ(s.supportGrid, 7);
  EXPECT_EQ(s.voidX, 2);
  EXPECT_EQ(s.voidZ, 2);
  EXPECT_EQ(s.voidY, -1);
  // Degrees become radians with x and z negated: 90 on x gives -pi/2, 90 on y gives pi/2, and -90
  // on z gives pi/2.
  EXPECT_EQ(s.rx, -std::numbers::pi / 2);
  EXPECT_EQ(s.ry, std::numbers::pi / 2);
  EXPECT_EQ(s.rz, std::numbers::pi / 2);
  EXPECT_EQ(s.connectivityIterations, 3);
  EXPECT_EQ(s.colorSmoothRadius, 4);
  EXPECT_EQ(s.partsPerStep, 10);
  EXPECT_EQ(s.ignorePPVThreshold, 7);

  struct N {
    double in;
    int64_t want;
  };
  // For neutral the cases show truncation toward zero with a negative result raised to 1: -3 gives
  // 1, while -0.5 truncates to 0 and stays 0.
  for (N n : {N{-3, 1}, N{-0.5, 0}, N{2.9, 2}, N{71, 71}}) {
    j["neutral"] = n.in;
    ASSERT_EQ(load(j.dump(), &s).status, 0);
    EXPECT_EQ(s.neutralColor, n.want) << n.in;
  }
}

// An integer key outside the 64-bit range has no integer to truncate to:
// "neutral" 1e20 once came out as colour 9223372036854775807. Its
// refusal names the key; the extremes of the range are taken as written.
TEST(Settings, IntegerKeysOutsideTheSixtyFourBitRangeAreRefused) {
  qntest::TempDir dir;
  const std::string range = "is outside the 64-bit integer range\n";
  for (const char* key : {"grid", "wall", "floor", "c_iterations", "c_chunks", "c_v_passes", "i_parts", "neutral",
                          "presmooth_radius", "v_ppv_threshold"})
    for (const json& v : {json(1e20), json(-1e20), json(9223372036854775808.0), json(18446744073709551615ull),
                          json(1e300)}) {
      json j = qntest::baseSettings(dir.path());
      j[key] = v;
      const Loaded r = load(j.dump());
      EXPECT_EQ(r.status, 1) << key << " " << v.dump();
      EXPECT_EQ(r.err, std::string("Invalid generation preferences: key \"") + key + "\" " + range) << v.dump();
    }
  struct Case {
    json in;
    int64_t want;
  } cases[] = {
      {json(9223372036854775807ll), 9223372036854775807ll},
      {json(9223372036854775807ull), 9223372036854775807ll},
      {json(9223372036854774784.0), 9223372036854774784ll},  // the largest double below 2^63
      {json(-9223372036854775807ll - 1), std::numeric_limits<int64_t>::min()},
      {json(-9223372036854775808.0), std::numeric_limits<int64_t>::min()},
      {json(-2.5), -2},
  };
  Settings s;
  for (const Case& c : cases) {
    json j = qntest::baseSettings(dir.path());
    j["c_iterations"] = c.in;
    ASSERT_EQ(load(j.dump(), &s).status, 0) << c.in.dump();
    EXPECT_EQ(s.connectivityIterations, c.want) << c.in.dump();
  }
  // Below -2^63 the JSON text reads as the nearest double: down to half
  // the gap to the next one it is -2^63, and taken.
  for (const auto& [text, taken] : {std::pair{"-9223372036854775809", true},
                                    {"-9223372036854776832", true},
                                    {"-9223372036854776833", false}}) {
    json j = qntest::baseSettings(dir.path());
    j["c_iterations"] = 12345;
    std::string settings = j.dump();
    // The digits are spliced into the dumped text, so the JSON parser, not the C++ compiler, does
    // the rounding.
    settings.replace(settings.find("12345"), 5, text);
    const Loaded r = load(settings, &s);
    EXPECT_EQ(r.status, taken ? 0 : 1) << text;
    if (taken) {
      EXPECT_EQ(s.connectivityIterations, std::numeric_limits<int64_t>::min()) << text;
    }
  }
  // A "colors" entry is an integer too.
  json j = qntest::baseSettings(dir.path());
  // An out-of-range value inside the colors array gets its own refusal line naming the array.
  j["colors"] = json::array({1e20, 4});
  const Loaded r = load(j.dump());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Invalid generation preferences: key \"colors\" must hold only numbers within the 64-bit integer "
                   "range\n");
}

// The derived steps and their order, as a table of settings cases.
TEST(Settings, DerivedSteps) {
  qntest::TempDir dir;
  // Each case names the settings it changes and checks the derived Settings and the standard
  // output.
  struct Case {
    const char* name;
    json changes;
    std::function<void(const Settings&, const std::string& out)> check;
  };
  // qnvs forces brick mode except in a mosaic and drops landscape, SNOT and cull; SNOT wins over
  // brick; brick turns tiling and its bypass off; otherwise tiling is copied into the bypass.
  const std::vector<Case> cases = {
      {"qnvs forces brick mode and drops landscape, snot, cull",
       {{"format", "qnvs"}, {"qnl", true}, {"snot", true}, {"c_void", true}},
       [](const Settings& s, const std::string& out) {
         EXPECT_EQ(out, "QNVS Mode\n");
         EXPECT_TRUE(s.doQNVS);
         EXPECT_TRUE(s.brickMode);
         EXPECT_FALSE(s.landscape);
         EXPECT_FALSE(s.doSNOT);
         EXPECT_FALSE(s.cullVoid);
       }},
      {"qnvs with mosaic leaves brick mode off",
       {{"format", "qnvs"}, {"mosaic", true}},
       [](const Settings& s, const std::string&) {
         EXPECT_TRUE(s.doQNVS);
         EXPECT_FALSE(s.brickMode);
       }},
      {"snot turns brick mode off", {{"snot", true}, {"brick", true}},
       [](const Settings& s, const std::string&) { EXPECT_FALSE(s.brickMode); }},
      {"brick mode turns tiling and the first-pass bypass off",
       {{"brick", true}, {"tile", true}},
       [](const Settings& s, const std::string&) {
         EXPECT_FALSE(s.tileSurface);
         EXPECT_FALSE(s.bypassSNOTFirstPassRestrictions);
       }},
      {"tiling is copied to the first-pass bypass", {{"tile", true}},
       [](const Settings& s, const std::string&) {
         EXPECT_TRUE(s.tileSurface);
         EXPECT_TRUE(s.bypassSNOTFirstPassRestrictions);
       }},
      {"landscape forces its modes and keeps brick mode",
       {{"qnl", true}, {"brick", true}, {"connectivity", true}, {"c_void", true}, {"hollow", true},
        {"tile", true}, {"cheapest", false}, {"support", true}},
       [&](const Settings& s, const std::string&) {
         EXPECT_TRUE(s.landscape);
         EXPECT_TRUE(s.brickMode);
         EXPECT_FALSE(s.connectivity);
         EXPECT_FALSE(s.cullVoid);
         EXPECT_TRUE(s.validateColors);
         EXPECT_FALSE(s.doVoid);
         EXPECT_FALSE(s.tileSurface);
         EXPECT_FALSE(s.bypassSNOTFirstPassRestrictions);
         EXPECT_TRUE(s.useCheapest);
         EXPECT_FALSE(s.doSupportGrid);
         // lsDirectory is the asset folder followed by /QNL.
         EXPECT_EQ(s.lsDirectory, dir.path() + "/QNL");
       }},
      {"a mosaic turns landscape off before the landscape's overrides",
       {{"mosaic", true}, {"qnl", true}, {"validate", false}, {"cheapest", false}, {"tile", true}},
       [](const Settings& s, const std::string&) {
         // validate and cheapest keep the false they were given, and lsDirectory stays empty.
         EXPECT_FALSE(s.landscape);
         EXPECT_FALSE(s.validateColors);
         EXPECT_FALSE(s.useCheapest);
         EXPECT_TRUE(s.tileSurface);  // the mosaic setup turns it off later
         EXPECT_EQ(s.lsDirectory, "");
       }},
      {"shell off without material and colour keeps the other modes",
       {{"shell", true}, {"connectivity", true}, {"hollow", true}, {"c_void", true}, {"support", true}},
       [](const Settings& s, const std::string&) {
         // shell is dropped unless colour or material is on, and then nothing else changes.
         EXPECT_FALSE(s.shellOnly);
         EXPECT_TRUE(s.connectivity);
         EXPECT_TRUE(s.doVoid);
         EXPECT_TRUE(s.cullVoid);
         EXPECT_TRUE(s.doSupportGrid);
       }},
      {"shell with colour turns connectivity, hollowing, cull, support off",
       {{"shell", true}, {"color", true}, {"connectivity", true}, {"hollow", true}, {"c_void", true},
        {"support", true}},
       [](const Settings& s, const std::string&) {
         EXPECT_TRUE(s.shellOnly);
         EXPECT_FALSE(s.connectivity);
         EXPECT_FALSE(s.doVoid);
         EXPECT_FALSE(s.cullVoid);
         EXPECT_FALSE(s.doSupportGrid);
       }},
      {"image map read with material on an obj",
       {{"material", true}, {"image_map", {{"tex.png", "/pics/tex.png"}, {"gone.png", nullptr}}}},
       [](const Settings& s, const std::string&) {
         // A null image path is dropped from the map, leaving the one entry with a string path.
         ASSERT_EQ(s.imageMap.size(), 1u);
         EXPECT_EQ(s.imageMap.at("tex.png"), "/pics/tex.png");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json j = qntest::baseSettings(dir.path());
    j.update(c.changes);
    Settings s;
    Loaded r = load(j.dump(), &s);
    ASSERT_EQ(r.status, 0) << r.err;
    // check receives the loader's standard output as well as the settings.
    c.check(s, r.out);
  }
}

TEST(Settings, WorkingFileNamedByTheTimeOfLoading) {
  qntest::TempDir dir;
  Settings s;
  ASSERT_EQ(load(qntest::baseSettings(dir.path()).dump(), &s).status, 0);
  // The name after the asset folder has the sample's length: the prefix, then two-digit fields
  // split by dots at offsets 16 and 19, then .ldr.
  const std::string name = s.tempFileName.substr(dir.path().size());
  ASSERT_EQ(name.size(), std::string("QuarnelWorking14.05.09.ldr").size()) << name;
  EXPECT_EQ(name.substr(0, 14), "QuarnelWorking");
  EXPECT_EQ(name[16], '.');
  EXPECT_EQ(name[19], '.');
  EXPECT_EQ(name.substr(22), ".ldr");
}

// Enabling colours and parts in tables that hold a few entries.
TEST(Settings, EnablesColoursAndPartsAndWarnsAboutUnknownOnes) {
  qntest::TempDir dir;
  Catalogue base;
  // Three colour codes and four parts across three categories are enough for every case.
  for (int64_t c : {4, 15, 999}) base.cd[c] = ColorEntry{"c", 0, 0, 0, 0, 1, 0};
  base.pdp["3001"] = PartListEntry{"3001", 0, "bricks", "Brick 2x4"};
  base.pdp["3005"] = PartListEntry{"3005", 0, "bricks", "Brick 1x1"};
  base.pdp["3024"] = PartListEntry{"3024", 0, "plates", "Plate 1x1"};
  base.pdp["3040"] = PartListEntry{"3040", 0, "slopes", "Slope 45 2x1"};
  struct Case {
    const char* name;
    json changes;
    std::vector<int64_t> colours;       // enabled afterwards
    std::vector<std::string> parts;     // enabled afterwards
    int warnings;
  };
  // 4.7 truncates to 4, and the unknown 77 and 9999 give one warning each. With validate, 999 is
  // skipped without a warning while the unknown 47 warns. Landscape enables 999 because it
  // validates later. Brick mode drops 3024 and the unknown 3666 without a warning and always
  // enables 3005.
  const Case cases[] = {
      {"plain", {{"colors", {4.7, 15, 77}}, {"parts", {"3001", "3024", "9999"}}}, {4, 15}, {"3001", "3024"}, 2},
      {"validate skips codes without data silently", {{"validate", true}, {"colors", {4, 999, 47}}}, {4}, {}, 1},
      {"landscape validates only later", {{"qnl", true}, {"colors", {999}}}, {999}, {}, 0},
      {"brick mode keeps bricks and extras, always 3005",
       {{"brick", true}, {"parts", {"3001", "3024", "3040", "3666"}}}, {}, {"3001", "3005", "3040"}, 0},
      {"brick mode enables 3005 with no parts", {{"brick", true}}, {}, {"3005"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json j = qntest::baseSettings(dir.path());
    j.update(c.changes);
    Catalogue cat = base;
    Loaded r = load(j.dump(), nullptr, &cat);
    ASSERT_EQ(r.status, 0) << r.err;
    // Every entry of both tables is checked, so an entry enabled by mistake fails as surely as one
    // left off.
    for (const auto& [code, e] : cat.cd)
      EXPECT_EQ(e.enabled, std::count(c.colours.begin(), c.colours.end(), code) ? 1 : 0) << code;
    for (const auto& [name, e] : cat.pdp)
      EXPECT_EQ(e.enabled, std::count(c.parts.begin(), c.parts.end(), name) ? 1 : 0) << name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.warnings) << r.err;
    // Warnings go to the error stream only.
    EXPECT_EQ(r.out.find("Ignoring"), std::string::npos);
  }
}

}  // namespace
}  // namespace qn

namespace qn {
namespace {

TEST(Settings, EnablesEntriesOfTheRealTables) {
  qntest::TempDir dir;
  Catalogue cat;
  // instantiatePartLists fills the catalogue's real colour table and part list.
  instantiatePartLists(cat);
  nlohmann::json j = qntest::baseSettings(dir.path());
  j["colors"] = {0, 503, 4, 47};  // 47 has availability data but no colour-table entry
  j["parts"] = {"3070b", "3024", "3070", "3005"};
  Loaded r = load(j.dump(), nullptr, &cat);
  ASSERT_EQ(r.status, 0);
  // Only the two unknown entries warn, the colour before the part; the other six are enabled,
  // three colours and three parts.
  EXPECT_EQ(r.err,
            "Ignoring colour 47 of \"colors\": it is not in the colour table\n"
            "Ignoring part \"3070\" of \"parts\": it is not in the part list\n");
  int colours = 0, parts = 0;
  for (const auto& [code, e] : cat.cd) colours += static_cast<int>(e.enabled);
  for (const auto& [name, e] : cat.pdp) parts += static_cast<int>(e.enabled);
  EXPECT_EQ(colours, 3);
  EXPECT_EQ(parts, 3);
  EXPECT_EQ(cat.pdp.at("3070b").enabled, 1);
  EXPECT_EQ(cat.cd.at(503).enabled, 1);
}

}  // namespace
}  // namespace qn
