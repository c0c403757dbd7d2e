// The settings switch entries of the real part list and colour table on, and
// the records copy the part flags.
#include <gtest/gtest.h>

#include <sstream>

#include "catalogue/catalogue.h"
#include "driver/driver.h"
#include "support.h"

using namespace qn;
using nlohmann::json;

namespace {

struct Loaded {
  Catalogue cat;
  std::string err;
};

// The order matters: part lists first, then the settings that enable entries, then the records,
// which copy each entry's enabled flag into a.
Loaded loadWith(json settings) {
  std::ostringstream out, err;
  RunContext ctx(out, err);
  instantiatePartLists(ctx.cat);
  readJSON(ctx, {settings.dump()});
  instantiatePartData(ctx.cat);
  return {ctx.cat, err.str()};
}

int64_t enabledParts(const Catalogue& cat) {
  int64_t n = 0;
  for (const auto& [f, e] : cat.pdp) n += e.enabled;
  return n;
}

}  // namespace

TEST(EnableFromSettings, ChosenPartsAndColoursOnlyUnknownOnesWarned) {
  qntest::TempDir dir;
  json j = qntest::baseSettings(dir.path());
  // 0.7 and 503.9 enable colours 0 and 503. The unknown colour 999 is named on err.
  j["colors"] = json::array({4, 0.7, 503.9, 999});
  j["parts"] = json::array({"3001", "3070b", "3070", "3684c"});
  Loaded r = loadWith(j);
  EXPECT_EQ(r.cat.cd.at(4).enabled, 1);
  EXPECT_EQ(r.cat.cd.at(0).enabled, 1);
  EXPECT_EQ(r.cat.cd.at(503).enabled, 1);
  EXPECT_EQ(r.cat.cd.at(15).enabled, 0);
  EXPECT_EQ(r.cat.cd.size(), 81u);
  EXPECT_EQ(r.cat.pdp.size(), 170u);
  // Only three parts are enabled. "3070" is not a file name of the list, so it is warned about and
  // enables nothing.
  EXPECT_EQ(enabledParts(r.cat), 3);
  EXPECT_EQ(r.cat.md.at(3001).a, 1);
  EXPECT_EQ(r.cat.md.at(3070).a, 1);
  EXPECT_EQ(r.cat.md.at(3684).a, 1);
  EXPECT_EQ(r.cat.md.at(3024).a, 0);
  // "3070" is a part number, not a file name of the list.
  EXPECT_NE(r.err.find("\"3070\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("999"), std::string::npos) << r.err;
}

TEST(EnableFromSettings, BrickModeTakesBricksIncludesAndTheOneByOneBrick) {
  qntest::TempDir dir;
  json j = qntest::baseSettings(dir.path());
  j["brick"] = true;
  j["parts"] = json::array({"3001", "2357", "49311", "3023", "3040", "2577", "43710", "3070b"});
  Loaded r = loadWith(j);
  // Brick mode also enables 3005, which was not requested. It leaves 3023, 43710 and 3070b off and
  // writes no warning for them.
  for (int64_t p : {3001, 2357, 49311, 3040, 2577, 3005}) EXPECT_EQ(r.cat.md.at(p).a, 1) << p;
  for (int64_t p : {3023, 43710, 3070}) EXPECT_EQ(r.cat.md.at(p).a, 0) << p;
  EXPECT_EQ(enabledParts(r.cat), 6);
  EXPECT_EQ(r.err, "");
}
