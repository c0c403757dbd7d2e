// Availability and price data: reading the data file, the validity rule, the
// cheapest colours and the answer for a part in a colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "catalogue/table/table.h"
#include "driver/driver.h"
#include "core/model.h"
#include "support.h"

namespace qn {
namespace {

// A run context with a small catalogue: the 2 x 4 brick (24 cells), the
// 1 x 1 brick (3 cells), the 1 x 1 plate and tile, a slope with the lists of
// the geometry table, and a part list naming them.
struct Fixture {
  // The run context writes to these two streams; the tests compare their text exactly, for example
  // "Accessing data\n" on out and nothing on err.
  std::ostringstream out, err;
  RunContext ctx{out, err};
  // The temporary directory serves as the asset path, so each fixture reads its own qncvd.qec.
  qntest::TempDir dir;

  Fixture() {
    // The full data path is dir.path() with "qncvd.qec" appended directly; the warning tests
    // search for that string.
    ctx.settings.assetPath = dir.path();
    // Loading leaves validation on even when it finds no valid record; only a missing or
    // unreadable file turns it off.
    ctx.settings.validateColors = true;
    // Registers a record under its part number in md and a part-list entry keyed by its file name
    // in pdp, so 3070 is listed as "3070b" and 3684 as "3684c".
    auto add = [&](int64_t number, const char* file, double x, double y, double z, const char* type) {
      Part p;
      p.x = x;
      p.y = y;
      p.z = z;
      p.t = type;
      p.app = file;
      ctx.cat.md.emplace(number, p);
      ctx.cat.pdp.emplace(file, PartListEntry{file, 1, "", file});
    };
    add(3001, "3001", 4, 3, 2, "brick");
    add(3005, "3005", 1, 3, 1, "brick");
    add(3024, "3024", 1, 1, 1, "default");
    add(3070, "3070b", 0, 1, 0, "default");
    add(3039, "3039", -0.5, 3, 0, "slope");
    add(3684, "3684c", -0.5, 9, 0, "slope");
    // The two placeholders each get a single occupied cell in turn 0.
    ctx.cat.md.at(3024).pa = CellList{{Cell{0, 0, 0}}};
    ctx.cat.md.at(3070).pa = CellList{{Cell{0, 0, 0}}};
    // Fills the shaped lists of the slopes 3039 and 3684 from the geometry table, so their cell
    // volume comes from those lists.
    applyShapedCellLists(ctx.cat);
  }

  // The file is written first, then read. Cheapest colours are computed afterwards from the
  // records just loaded, so they reflect this file only.
  void load(const std::string& data) {
    dir.write("qncvd.qec", data);
    colorValidateLoad(ctx);
    calculateCheapestColors(ctx);
  }
  // Null when the (part, colour) pair was never stored. The skipped-line tests rely on this to see
  // that a line was dropped.
  const PriceData* record(int64_t part, int64_t color) const {
    auto it = ctx.cat.cValData.find({part, color});
    return it == ctx.cat.cValData.end() ? nullptr : &it->second;
  }
};

// One record line: part, colour and the six statistics.
std::string line(int64_t part, int64_t color, const std::string& min, const std::string& max, const std::string& avg,
                 const std::string& qavg, int64_t uq, int64_t tq) {
  // For example line(3001, 15, "0.01", "0.9", "0.2", "0.3", 41, 126) gives "[3001-15-0.01, 0.9,
  // 0.2, 0.3, 41, 126]\n". Dashes split part, colour and statistics; ", " splits the six
  // statistics.
  return "[" + std::to_string(part) + "-" + std::to_string(color) + "-" + min + ", " + max + ", " + avg + ", " +
         qavg + ", " + std::to_string(uq) + ", " + std::to_string(tq) + "]\n";
}

// The validity rule at its edges. Settings: cap 0.5, per-cell cap 1/64 (0.375
// for the 24 cells of 3001, exactly), the limit on, threshold 7; 3005 has
// three cells.
TEST(Availability, ValidityRuleAtItsEdges) {
  struct Case {
    const char* what;
    int64_t part;
    std::string avg;
    int64_t uq, tq;
    bool limit;
    int64_t threshold;
    bool valid;
  };
  // Each edge comes in pairs. tq passes at 126 and fails at 125, and uq passes at 41 and fails at
  // 40. avg passes at exactly 0.5 and fails just above it or at 0. For 3001, 0.375 / 24 = 0.015625
  // equals the per-cell cap and fails, while 0.37 / 24 passes. The limit applies only when the
  // cell count exceeds the threshold: 24 cells against 24 skips it, against 23 it applies. 0.45 /
  // 3 = 0.15 is far over the cap, but 3005 has only three cells.
  const Case cases[] = {
      {"all conditions hold", 3001, "0.2", 41, 126, true, 7, true},
      {"tq 125", 3001, "0.2", 41, 125, true, 7, false},
      {"tq 126", 3001, "0.2", 41, 126, true, 7, true},
      {"uq 40", 3001, "0.2", 40, 126, true, 7, false},
      {"uq 41", 3001, "0.2", 41, 126, true, 7, true},
      {"avg at the price cap", 3005, "0.5", 41, 126, true, 7, true},
      {"avg above the price cap", 3005, "0.5000001", 41, 126, true, 7, false},
      {"avg 0", 3001, "0", 41, 126, true, 7, false},
      {"price per cell at the cap", 3001, "0.375", 41, 126, true, 7, false},
      {"price per cell below the cap", 3001, "0.37", 41, 126, true, 7, true},
      {"price per cell over the cap, limit off", 3001, "0.48", 41, 126, false, 7, true},
      {"volume at the threshold skips the limit", 3001, "0.48", 41, 126, true, 24, true},
      {"volume above the threshold", 3001, "0.48", 41, 126, true, 23, false},
      {"small part skips the limit", 3005, "0.45", 41, 126, true, 7, true},
  };
  // A new fixture per case keeps one case's record from carrying over to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    // The settings are set before load because the valid flag is computed and stored while
    // reading.
    f.ctx.settings.priceCap = 0.5;
    f.ctx.settings.pricePerVolume = 0.015625;
    f.ctx.settings.limitPricePerVolume = c.limit;
    f.ctx.settings.ignorePPVThreshold = c.threshold;
    // The keep rule is met in every case (max 0.9 and uq above 0), so a record exists and only its
    // valid flag varies.
    f.load(line(c.part, 15, "0.01", "0.9", c.avg, "0.3", c.uq, c.tq));
    const PriceData* d = f.record(c.part, 15);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->valid, c.valid);
    // The stored flag and colorValidate must give the same answer for a real colour.
    EXPECT_EQ(colorValidate(f.ctx, c.part, 15), c.valid);
    // An invalid record does not turn validation off.
    EXPECT_TRUE(f.ctx.settings.validateColors);
  }
}

TEST(Availability, ReadsTheFieldsAsTheyAreStored) {
  Fixture f;
  // The first line has brackets and a CRLF ending. The second has no brackets, a seventh statistic
  // and a trailing "-extra", and it still loads with tq 400 from the sixth statistic.
  f.load("[3001-15-0.03, 0.91, 0.2, 0.19, 350, 2150]\r\n3005-4-0.01, 0.3, 0.05, 0.04, 90, 400, 7, 9-extra\n");
  const PriceData* d = f.record(3001, 15);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->min, 0.03);
  EXPECT_EQ(d->max, 0.91);
  EXPECT_EQ(d->avg, 0.2);
  EXPECT_EQ(d->qavg, 0.19);
  EXPECT_EQ(d->uq, 350);
  EXPECT_EQ(d->tq, 2150);
  EXPECT_TRUE(d->valid);
  ASSERT_NE(f.record(3005, 4), nullptr);  // no brackets, further statistics and fields ignored
  EXPECT_EQ(f.record(3005, 4)->tq, 400);
  EXPECT_EQ(f.ctx.cat.cValData.size(), 2u);
  // The load prints only this line on out; the "Loaded part availability data" line seen in a full
  // run is not written here.
  EXPECT_EQ(f.out.str(), "Accessing data\n");
  EXPECT_EQ(f.err.str(), "");
}

TEST(Availability, SkippedLines) {
  Fixture f;
  const std::string good = ", 0.9, 0.2, 0.19, 350, 2150\n";
  // Each line below breaks exactly one rule, and the comment beside it names that rule. None is
  // stored, and no line causes a message on err.
  f.load(std::string("\n") + "3001-15\n"                        // fewer than three fields
         + "3001-15-0.03, 0.9, 0.2, 0.19, 350\n"                // fewer than six statistics
         + "3001-x-0.03" + good                                 // colour not a number
         + "30o1-15-0.03" + good                                // part not a number
         + "3001-15.0-0.03" + good                              // colour not whole
         + "3001-2-0.03e0" + good                               // statistic in exponent form
         + "3001-19-0.03, 0.9, 0.2, 0.19, 350.5, 2150\n"        // count not whole
         + "3001-14-0.03, 0.9, , 0.19, 350, 2150\n"             // empty statistic
         + "3001-17-0.03" + good                                // colour without data
         + "9999-15-0.03" + good                                // part not in the catalogue
         + "3001-25-0.03, 0, 0.2, 0.19, 350, 2150\n"            // keep rule: max 0
         + "3001-0-0.03, 0.9, 0.2, 0.19, 0, 2150\n"             // keep rule: uq 0
         + "3001-1-0.03,0.9,0.2,0.19,350,2150\n"                // statistics not split by ", "
         + "99999999999999999999-15-0.03" + good);              // part out of range
  // Skipped lines neither count as a failed file nor turn validation off.
  EXPECT_TRUE(f.ctx.cat.cValData.empty());
  EXPECT_TRUE(f.ctx.settings.validateColors);
  EXPECT_EQ(f.err.str(), "");
}

TEST(Availability, LaterLinesReplaceEarlierOnesThatPassTheKeepRule) {
  Fixture f;
  // Same key twice: the later line replaces the earlier one even though it is invalid (tq 100 is
  // below 126), because it passes the keep rule.
  f.load(line(3001, 15, "0.01", "0.9", "0.2", "0.2", 300, 900) +   // valid
         line(3001, 15, "0.01", "0.9", "0.2", "0.2", 300, 100) +   // replaces it, invalid
         line(3001, 4, "0.01", "0.9", "0.2", "0.2", 300, 900) +    // valid
         line(3001, 4, "0.01", "0", "0.9", "0.2", 300, 100));      // fails the keep rule: ignored
  EXPECT_FALSE(f.record(3001, 15)->valid);
  EXPECT_EQ(f.record(3001, 15)->tq, 100);
  EXPECT_TRUE(f.record(3001, 4)->valid);
}

// Colour 17 is stored only in landscape mode, while colour 47 is stored in both modes.
TEST(Availability, ColoursOutsideTheCoveredListOnlyInLandscapeMode) {
  const std::string data = line(3001, 17, "0.01", "0.9", "0.2", "0.2", 300, 900) +
                           line(3001, 47, "0.01", "0.9", "0.2", "0.2", 300, 900);
  Fixture plain;
  plain.load(data);
  EXPECT_EQ(plain.record(3001, 17), nullptr);
  EXPECT_NE(plain.record(3001, 47), nullptr);
  Fixture landscape;
  landscape.ctx.settings.landscape = true;
  landscape.load(data);
  EXPECT_NE(landscape.record(3001, 17), nullptr);
}

TEST(Availability, ReadsLinesOfAnyLength) {
  Fixture f;
  // One field holds 200,000 digits, so reading does not depend on a fixed line buffer, and the
  // next line is still found and parsed.
  std::string longLine = "3001-15-0.01, 0.9, 0.2, 0.2, 300, 900, " + std::string(200000, '9') + "\n";
  f.load(longLine + line(3001, 4, "0.01", "0.9", "0.2", "0.2", 300, 900));
  EXPECT_NE(f.record(3001, 15), nullptr);
  EXPECT_NE(f.record(3001, 4), nullptr);
}

TEST(Availability, CheapestColoursAndExcludedParts) {
  Fixture f;
  // The cheapest colour is the lowest avg among valid records only. Colours 4 and 1 tie at 0.1 and
  // 1 wins; colour 0 at 0.05 is invalid and is ignored.
  f.load(line(3001, 15, "0.01", "0.9", "0.2", "0.2", 300, 900) +
         line(3001, 4, "0.01", "0.9", "0.1", "0.2", 300, 900) +
         line(3001, 1, "0.01", "0.9", "0.1", "0.2", 300, 900) +    // tie: the lower code wins
         line(3001, 0, "0.01", "0.9", "0.05", "0.2", 300, 100) +   // cheaper but invalid
         line(3005, 14, "0.01", "0.9", "0.03", "0.2", 300, 900) +
         line(3024, 15, "0.01", "0.9", "0.03", "0.2", 300, 900) +
         line(3039, 15, "0.01", "0.9", "0.03", "0.2", 300, 100));  // only invalid records
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3001).color, 1);
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3001).price, 0.1);
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3005).color, 14);
  // 3024 gets colour 36 and price 0.01 although its record's avg is 0.03.
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3024).color, 36);  // the placeholders always get 36
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3024).price, 0.01);
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3070).color, 36);
  // With only invalid records, 3039 gets colour 0 and price 0.
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3039).color, 0);
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3039).price, 0);
  // Excluded are the parts without a valid record: 3039 (invalid only), and 3070 and 3684 (no
  // record). 3070 still gets colour 36 above.
  EXPECT_EQ(f.ctx.cat.excludedParts, (std::set<int64_t>{3039, 3070, 3684}));
}

TEST(Availability, EmptyFileLeavesValidationOnWithNothingValid) {
  Fixture f;
  f.load("");
  EXPECT_TRUE(f.ctx.settings.validateColors);
  // An empty file stores nothing, so every one of the six parts is excluded. Colour -1 then fails
  // for 3001 even with default settings.
  EXPECT_EQ(f.ctx.cat.excludedParts, (std::set<int64_t>{3001, 3005, 3024, 3039, 3070, 3684}));
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3024).color, 36);
  EXPECT_EQ(cheapestColor(f.ctx.cat, 3070).color, 36);
  EXPECT_FALSE(colorValidate(f.ctx, 3001, 15));
  EXPECT_FALSE(colorValidate(f.ctx, 3001, -1));
}

TEST(Availability, PlaceholderColours) {
  struct Case {
    const char* what;
    bool color, mtl, cheapest;
    int64_t neutral;
    int64_t part;
    bool want;
  };
  // 3001 is valid in 15 only; 3039 has only an invalid record.
  const Case cases[] = {
      {"colour on", true, false, false, 4, 3001, true},
      {"material on", false, true, false, 4, 3001, true},
      {"cheapest on", false, false, true, 4, 3001, true},
      {"excluded part", true, false, false, 15, 3039, false},
      {"all off: judged as the neutral colour", false, false, false, 15, 3001, true},
      {"all off: neutral colour not valid", false, false, false, 4, 3001, false},
      {"all off: excluded part in a neutral colour", false, false, false, 15, 3039, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.ctx.settings.doColor = c.color;
    f.ctx.settings.doMTL = c.mtl;
    f.ctx.settings.useCheapest = c.cheapest;
    f.ctx.settings.neutralColor = c.neutral;
    f.load(line(3001, 15, "0.01", "0.9", "0.2", "0.2", 300, 900) +
           line(3039, 15, "0.01", "0.9", "0.2", "0.2", 300, 100));
    // The four negative codes all behave the same way.
    for (int64_t placeholder : {-1, -12, -13, -1452}) EXPECT_EQ(colorValidate(f.ctx, c.part, placeholder), c.want);
  }
}

TEST(Availability, WithoutDataOnlyPlaceholderColoursPass) {
  // Without a load, cValData is empty and calculateCheapestColors never ran, so excludedParts is
  // empty too. Here -1 passes while doColor is on, and no real colour passes.
  Fixture f;  // nothing loaded
  f.ctx.settings.doColor = true;
  EXPECT_FALSE(colorValidate(f.ctx, 3001, 15));
  EXPECT_FALSE(colorValidate(f.ctx, 3001, 0));
  EXPECT_TRUE(colorValidate(f.ctx, 3001, -1));
  f.ctx.settings.doColor = false;
  f.ctx.settings.useCheapest = false;
  // With doColor and useCheapest off, the placeholder has no valid record to fall back on, so it
  // fails.
  EXPECT_FALSE(colorValidate(f.ctx, 3001, -1));
}

TEST(Availability, MissingFileWarnsOnceAndTurnsValidationOff) {
  Fixture f;
  colorValidateLoad(f.ctx);
  calculateCheapestColors(f.ctx);
  // The missing file produces exactly one warning line naming this path and turns validation off.
  // The cheapest-colour pass still runs and excludes all six parts.
  const std::string path = f.dir.path() + "qncvd.qec";
  EXPECT_FALSE(f.ctx.settings.validateColors);
  EXPECT_EQ(f.out.str(), "Accessing data\n");
  const std::string err = f.err.str();
  EXPECT_NE(err.find(path), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_TRUE(f.ctx.cat.cValData.empty());
  EXPECT_EQ(f.ctx.cat.excludedParts.size(), 6u);
  // Even with validation off, colorValidate answers from the empty data and rejects a real colour.
  EXPECT_FALSE(colorValidate(f.ctx, 3005, 15));
}

TEST(Availability, UnreadableFileIsTreatedAsMissing) {
  Fixture f;
  // A directory in the file's place cannot be read as data, and the outcome is the same as for a
  // missing file.
  std::filesystem::create_directory(f.dir.file("qncvd.qec"));
  colorValidateLoad(f.ctx);
  EXPECT_FALSE(f.ctx.settings.validateColors);
  EXPECT_NE(f.err.str().find(f.dir.path() + "qncvd.qec"), std::string::npos);
}

TEST(Availability, MissingFileStopsALandscapeRun) {
  Fixture f;
  f.ctx.settings.landscape = true;
  // In landscape mode the missing file ends the run with RunAbort instead of a warning. Its line
  // names the path, holds no newline, and nothing is written to err.
  try {
    colorValidateLoad(f.ctx);
    FAIL() << "no stop";
  } catch (const RunAbort& a) {
    EXPECT_NE(a.line.find(f.dir.path() + "qncvd.qec"), std::string::npos) << a.line;
    EXPECT_EQ(a.line.find('\n'), std::string::npos);
  }
  EXPECT_EQ(f.err.str(), "");
}

// In brick mode the cell volume counts the rewritten occupied cells: 6 for
// 3039 instead of 8.
TEST(Availability, BrickModeVolumeOfASlope) {
  // With 8 cells outside brick mode, 0.45 / 8 = 0.05625 is below the cap 0.06 and the record is
  // valid. With brick mode's 6 cells, 0.45 / 6 = 0.075 is above it and the record is invalid. The
  // threshold 5 is below both volumes, so the limit applies in both.
  const std::string data = line(3039, 15, "0.01", "0.9", "0.45", "0.2", 300, 900);  // 0.45 / 8 < 0.06 < 0.45 / 6
  for (bool brick : {false, true}) {
    Fixture f;
    f.ctx.settings.pricePerVolume = 0.06;
    f.ctx.settings.ignorePPVThreshold = 5;
    // Brick mode must rewrite the lists before load, since the cell count is taken while reading.
    if (brick) brickModeInstantiate(f.ctx.cat);
    f.load(data);
    EXPECT_EQ(f.record(3039, 15)->valid, !brick) << brick;
  }
}

// A whole brick-mode run: the colours in which the 1 x 1 brick is not valid
// drop out, but only when the data were loaded.
TEST(Availability, BrickModeColourFilterInARun) {
  for (bool withData : {true, false}) {
    SCOPED_TRACE(withData ? "with data" : "without data");
    qntest::TempDir dir;
    // A closed 4 x 4 x 4 cube with six quad faces.
    dir.write("cube.obj",
              "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nv 0 0 4\nv 4 0 4\nv 4 4 4\nv 0 4 4\n"
              "f 1 2 3 4\nf 8 7 6 5\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 4 8 5 1\n");
    // With data, only 3005 in colour 15 is valid, so colour 4 has no valid 1 x 1 brick.
    if (withData) dir.write("qncvd.qec", line(3005, 15, "0.01", "0.9", "0.03", "0.03", 300, 900));
    nlohmann::json j = qntest::baseSettings(dir.path());
    j.update({{"filepath", dir.file("cube.obj")},
              {"brick", true},
              {"validate", true},
              {"base_size", 4},
              {"colors", {15, 4}},
              {"parts", {"3005"}}});
    std::ostringstream out, err;
    RunContext ctx(out, err);
    std::vector<std::string> stages;
    ctx.stageLog = &stages;
    ASSERT_EQ(runQN(ctx, {j.dump()}), 0) << err.str();
    const std::string text = out.str();
    // Both load lines appear, each starting a line of its own, in the run's output.
    const size_t accessing = text.find("\nAccessing data\nLoaded part availability data\n");
    EXPECT_NE(accessing, std::string::npos) << text;
    const bool filtered = std::find(stages.begin(), stages.end(), "brickColorFilter") != stages.end();
    // The brickColorFilter stage is logged only when the data loaded. Without data, validation
    // ends off and colour 4 stays enabled.
    EXPECT_EQ(filtered, withData);
    EXPECT_EQ(ctx.settings.validateColors, withData);
    EXPECT_EQ(ctx.cat.cd.at(15).enabled, 1);
    EXPECT_EQ(ctx.cat.cd.at(4).enabled, withData ? 0 : 1);
    const std::string warnings = err.str();
    if (withData) {
      EXPECT_EQ(warnings, "");
    } else {
      EXPECT_NE(warnings.find(dir.path() + "qncvd.qec"), std::string::npos) << warnings;
      // Without the file the run still returns 0 and gives one warning line naming its path.
      EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
    }
  }
}

TEST(Availability, ShippedDataFile) {
  Fixture f;
  f.ctx.settings.assetPath = QN_ASSET_DIR;
  colorValidateLoad(f.ctx);
  calculateCheapestColors(f.ctx);
  EXPECT_TRUE(f.ctx.settings.validateColors);
  EXPECT_EQ(f.err.str(), "");
  size_t valid = 0, invalid = 0;
  // The shipped file must hold both valid and invalid records, so it exercises both sides of the
  // validity rule.
  for (const auto& [key, d] : f.ctx.cat.cValData) (d.valid ? valid : invalid)++;
  EXPECT_GT(valid, 0u);
  EXPECT_GT(invalid, 0u);
  EXPECT_TRUE(colorValidate(f.ctx, 3005, 15));
  EXPECT_NE(cheapestColor(f.ctx.cat, 3001).color, 0);
}

}  // namespace
}  // namespace qn
