// Runs of the real qne program: the one estimate line on success, one error
// line and exit status 1 otherwise.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/util.h"
#include "estimator/estimator.h"
#include "support.h"

namespace qne {
namespace {

using nlohmann::json;
using qntest::runProgram;
using qntest::TempDir;

// Builds a settings object holding every key the program reads; the extra "ignored" key rides
// along in the runs that succeed, so a key the program does not know is no error.
json settingsFor(const std::string& path, const std::string& format) {
  return json{{"color", false}, {"SNOT", false},      {"format", format},        {"active", 50},  {"dim", 24},
              {"path", path},   {"obj_scale", false}, {"obj_scale_factor", 1.0}, {"ignored", "x"}};
}

// The eight corners of a cube from 0 to 9: extents 10, 10, 10.
const char* const kCubeObj =
    "o cube\nv 0 0 0\nv 9 0 0\nv 0 9 0\nv 9 9 0\nv 0 0 9\nv 9 0 9\nv 0 9 9\nv 9 9 9\n"
    "f 1 2 4 3\nf 5 6 8 7\n";

// Checks for a run that failed with status 1 and nothing on standard output; the first line feed
// must be the last byte, so the error text is exactly one line, and it must contain `what`.
void expectOneErrorLine(const qntest::RunResult& r, const std::string& what) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  ASSERT_FALSE(r.err.empty());
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(what), std::string::npos) << r.err;
}

TEST(QneProgram, PrintsTheEstimateLine) {
  TempDir dir;
  dir.write("cube.obj", kCubeObj);
  // The cube's eight corners span 0 to 9 on each axis, so the program sees extents 10, 10, 10 and
  // 8 vertices.
  const auto r = runProgram(QN_BIN_QNE, {settingsFor(dir.file("cube.obj"), "obj").dump()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The worked example: about 11.58 s.
  Settings s;
  s.pdp = 50;
  s.desiredMaxDimension = 24;
  // The time before the comma is in whole seconds; the unrounded estimate follows it, written by
  // the same formatter the program uses.
  EXPECT_EQ(r.out, "0:00:12," + qn::fmtV(estimateSeconds(s, {10, 10, 10}, 8)) + "\n");
}

TEST(QneProgram, StlModelWithColourAndSnot) {
  TempDir dir;
  // One ASCII triangle spanning 0..9 on x and y: extents 10, 10, 1; three vertices.
  dir.write("tri.stl",
            "solid t\r\n  facet normal 0 0 1\r\n    outer loop\r\n      vertex 0 0 0\r\n      vertex 9 0 0\r\n"
            "      vertex 0 9 0\r\n    endloop\r\n  endfacet\r\nendsolid t\r\n");
  // Colour and SNOT are switched on in the JSON and in `s` alike, so the expected seconds come
  // from the same settings.
  json j = settingsFor(dir.file("tri.stl"), "stl");
  j["color"] = true;
  j["SNOT"] = true;
  const auto r = runProgram(QN_BIN_QNE, {j.dump()});
  EXPECT_EQ(r.status, 0) << r.err;
  Settings s;
  s.doColor = s.doSNOT = true;
  s.pdp = 50;
  s.desiredMaxDimension = 24;
  // All corners lie at z = 0, so the z extent is the span 0 plus one.
  const double T = estimateSeconds(s, {10, 10, 1}, 3);
  EXPECT_EQ(r.out, estimateLine(T) + "\n");
  // rfind from position 0 only tests whether the line starts with this prefix.
  EXPECT_EQ(r.out.rfind("0:00:17,", 0), 0u) << r.out;  // about 17.5 s
}

// The bundled house at an absurd "dim": an estimate of about 3e35 s, whose
// minutes once printed as a negative exponent.
TEST(QneProgram, AHugeEstimateKeepsTwoDigitMinutesAndSeconds) {
  json j = settingsFor(std::string(QN_ASSET_DIR) + "sample.obj", "obj");
  j["color"] = true;
  j["SNOT"] = true;
  j["active"] = 170;
  j["dim"] = 7000000000000.0;
  const auto r = runProgram(QN_BIN_QNE, {j.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  const size_t a = r.out.find(':');
  ASSERT_NE(a, std::string::npos) << r.out;
  // More than 30 characters before the first colon shows the hours printed in full, digits only,
  // rather than in exponent form.
  EXPECT_GT(a, 30u) << r.out;
  EXPECT_EQ(r.out.substr(0, a).find_first_not_of("0123456789"), std::string::npos) << r.out;
  const std::string rest = r.out.substr(a);
  ASSERT_GE(rest.size(), 7u) << r.out;
  // After the first colon the layout is ':' M M ':' S S ','; these four offsets are the minute and
  // second digits.
  for (size_t k : {1, 2, 4, 5}) EXPECT_TRUE(rest[k] >= '0' && rest[k] <= '9') << r.out;
  EXPECT_EQ(rest[3], ':') << r.out;
  EXPECT_EQ(rest[6], ',') << r.out;
  // A tens digit of at most 5 keeps minutes and seconds below 60.
  EXPECT_LE(rest[1], '5') << r.out;
  EXPECT_LE(rest[4], '5') << r.out;
  // The unrounded seconds after the comma are printed in exponent form.
  EXPECT_NE(rest.find("e+35\n"), std::string::npos) << r.out;
}

TEST(QneProgram, ErrorPaths) {
  TempDir dir;
  dir.write("cube.obj", kCubeObj);
  // 84 bytes are an 80-byte header and the 4-byte little-endian triangle count, whose lowest byte
  // is set here.
  std::string shortStl(84, '\0');
  shortStl[80] = 2;  // two triangles announced, none present
  dir.write("short.stl", shortStl);
  dir.write("empty.obj", "# nothing\n");
  const std::string cube = dir.file("cube.obj");

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string what;
  } cases[] = {
      {"no argument", {}, "no settings given"},
      {"not an object", {"[1,2,3]"}, "not a JSON object"},
      {"not JSON", {"color=false"}, "not a JSON object"},
      {"missing key",
       {[&] {
         json j = settingsFor(cube, "obj");
         j.erase("SNOT");
         // The lowercase key does not stand in for "SNOT": key names must match exactly.
         j["snot"] = false;
         return j.dump();
       }()},
       "missing setting \"SNOT\""},
      {"wrong type",
       {[&] {
         json j = settingsFor(cube, "obj");
         j["dim"] = "24";
         return j.dump();
       }()},
       "setting \"dim\" is not a number"},
      {"format", {settingsFor(cube, "OBJ").dump()}, "unknown model format \"OBJ\""},
      {"missing file",
       {settingsFor(dir.file("none.obj"), "obj").dump()},
       "cannot read model file " + dir.file("none.obj")},
      {"short stl", {settingsFor(dir.file("short.stl"), "stl").dump()}, "too short for its 2 triangles"},
      {"no vertex", {settingsFor(dir.file("empty.obj"), "obj").dump()}, "holds no vertex"},
      {"dim",
       {[&] {
         json j = settingsFor(cube, "obj");
         j["dim"] = 0;
         return j.dump();
       }()},
       "setting \"dim\" must be greater than 1"},
      {"not finite",
       {[&] {
         json j = settingsFor(cube, "obj");
         j["obj_scale"] = true;
         // The scaled extents are finite, but their product overflows to infinity.
         j["obj_scale_factor"] = 1e300;  // an infinite scaled volume
         return j.dump();
       }()},
       "not a finite number"},
  };
  for (const Case& c : cases) {
    // Names the case in any failure reported inside this loop.
    SCOPED_TRACE(c.name);
    expectOneErrorLine(runProgram(QN_BIN_QNE, c.args), c.what);
  }
}

}  // namespace
}  // namespace qne
