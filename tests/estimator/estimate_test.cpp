#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "core/util.h"
#include "estimator/estimator.h"

namespace qne {
namespace {

Settings plain(int64_t active, int64_t dim) {
  Settings s;
  s.fileFormat = "obj";
  s.pdp = active;
  s.desiredMaxDimension = dim;
  return s;
}

const std::array<double, 3> kCube{10, 10, 10};

// The two terms of the worked cube (scaled extents 44 each, "active" 50, 8
// vertices), written out independently of the estimator.
struct Terms {
  double part, analysis;
};
Terms cubeTerms() {
  const double V = 44.0 * 44 * 44;
  const double X = V + ((50.0 - 36) * 50) * (V / 512000);
  const double x = std::pow(X, 0.33333);
  return {(((0.0002 * std::pow(x, 3) + 0.0143 * std::pow(x, 2)) - 0.3878 * x) + 3.2222) * (51.0 / 142),
          3.22 * ((37.549 + 0.0024 * 8) * (V / 510000))};
}

TEST(QneEstimate, WorkedCubeExample) {
  // 10 x 10 x 10, "dim" 24: scale 27.36 / 10.5, scaled extents 44 each.
  const double T = estimateSeconds(plain(50, 24), kCube, 8);
  EXPECT_NEAR(T, 11.58, 0.005);
  EXPECT_EQ(estimateLine(T).rfind("0:00:12,", 0), 0u) << estimateLine(T);
  const Terms t = cubeTerms();
  EXPECT_EQ(T, 0.37 * (t.analysis + t.part));
}

TEST(QneEstimate, DimZeroLeavesOnlyThePartConstant) {
  // V = 0: the analysis term vanishes (40 with colour on), the part term is
  // 3.2222 x (A + 1) / 142 before the SNOT and colour factors.
  const double base = 3.2222 * (51.0 / 142);
  struct Case {
    bool snot, color;
    double expected;
  } cases[] = {
      {false, false, 0.37 * (0 + base)},
      {true, false, 0.37 * (0 + base * 1.2)},
      {false, true, 0.37 * (40 + base * 1.6)},
      {true, true, 0.37 * (40 + (base * 1.2) * 1.6)},
  };
  for (const Case& c : cases) {
    Settings s = plain(50, 0);
    s.doSNOT = c.snot;
    s.doColor = c.color;
    EXPECT_EQ(estimateSeconds(s, kCube, 8), c.expected) << c.snot << c.color;
  }
}

TEST(QneEstimate, SnotAndColourFactorsApplyInOrder) {
  // SNOT scales both terms first; colour then scales the part term and adds
  // 40 s to the (already scaled) analysis term.
  const Terms t = cubeTerms();
  struct Case {
    bool snot, color;
    double expected;
  } cases[] = {
      {true, false, 0.37 * (t.analysis * 1.6 + t.part * 1.2)},
      {false, true, 0.37 * ((t.analysis + 40) + t.part * 1.6)},
      {true, true, 0.37 * ((t.analysis * 1.6 + 40) + (t.part * 1.2) * 1.6)},
  };
  for (const Case& c : cases) {
    Settings s = plain(50, 24);
    s.doSNOT = c.snot;
    s.doColor = c.color;
    EXPECT_EQ(estimateSeconds(s, kCube, 8), c.expected) << c.snot << c.color;
  }
}

TEST(QneEstimate, VertexCountOnlyFeedsTheAnalysisTerm) {
  const Settings s = plain(50, 24);
  const double t8 = estimateSeconds(s, kCube, 8);
  const double t1008 = estimateSeconds(s, kCube, 1008);
  const double V = 44.0 * 44 * 44;
  EXPECT_NEAR(t1008 - t8, 0.37 * 3.22 * (0.0024 * 1000) * (V / 510000), 1e-9);
}

TEST(QneEstimate, ObjScaleReplacesDim) {
  Settings ref = plain(50, 24);
  const double T = estimateSeconds(ref, kCube, 8);
  for (int64_t dim : {int64_t{-7}, int64_t{0}, int64_t{24}, int64_t{5000}}) {
    Settings s = plain(50, dim);
    s.objScale = true;
    s.objScaleFactor = (1.14 * 24) / (10 + 0.5);
    EXPECT_EQ(estimateSeconds(s, kCube, 8), T) << dim;
  }
}

TEST(QneEstimate, LargestExtentSetsTheScale) {
  // Only the largest extent enters the scale; the others scale along with it.
  const double flat = estimateSeconds(plain(50, 24), {10, 1, 10}, 8);
  const double cube = estimateSeconds(plain(50, 24), kCube, 8);
  EXPECT_LT(flat, cube);
  EXPECT_EQ(estimateSeconds(plain(50, 24), {1, 10, 1}, 8), estimateSeconds(plain(50, 24), {1, 1, 10}, 8));
}

TEST(QneLine, SplitsHoursMinutesSeconds) {
  struct Case {
    double T;
    const char* line;
  } cases[] = {
      {4321.75, "1:12:02,4321.75"},
      {7.2, "0:00:07,7.2"},
      {360005, "100:00:05,360005"},
      {0, "0:00:00,0"},
      {600, "0:10:00,600"},
      {59.4, "0:00:59,59.4"},
      // A remainder of 59.5 s or more carries into the minutes and hours.
      {59.5, "0:01:00,59.5"},
      {3599.6, "1:00:00,3599.6"},
      {119.5, "0:02:00,119.5"},
      // From a million seconds the last field takes the exponent form.
      {1e6, "277:46:40,1e+06"},
      {1234567.5, "342:56:08,1.2345675e+06"},
      {999999.4, "277:46:39,999999.4"},
      // The hours are plain digits at any size.
      {1.57e12, "436111111:06:40,1.57e+12"},
      {3.6e21, "1000000000000000000:00:00,3.6e+21"},
  };
  for (const Case& c : cases) EXPECT_EQ(estimateLine(c.T), c.line) << c.T;
}

// However large the estimate, minutes and seconds are two digits from 00 to
// 59 and the hours plain digits; the three fields add up to the rounded
// estimate exactly while it is a whole number of seconds held exactly, and
// to within rounding beyond.
TEST(QneLine, MinutesAndSecondsAreTwoDigitsAtAnySize) {
  for (int e = 0; e <= 300; ++e)
    for (double mantissa : {1.0, 1.2345678901234, 3.0625, 5.9999999999, 7.777}) {
      const double T = mantissa * std::pow(10.0, e);
      const std::string line = estimateLine(T);
      SCOPED_TRACE(line);
      const size_t a = line.find(':'), b = line.find(':', a + 1), comma = line.find(',');
      ASSERT_NE(a, std::string::npos);
      ASSERT_EQ(b, a + 3);
      ASSERT_EQ(comma, b + 3);
      const std::string hours = line.substr(0, a), minutes = line.substr(a + 1, 2), seconds = line.substr(b + 1, 2);
      ASSERT_EQ(hours.find_first_not_of("0123456789"), std::string::npos);
      for (const std::string& f : {minutes, seconds}) {
        ASSERT_EQ(f.find_first_not_of("0123456789"), std::string::npos);
        EXPECT_LT(std::stoi(f), 60);
      }
      EXPECT_EQ(line.substr(comma + 1), qn::fmtV(T));
      const double sum = std::strtod(hours.c_str(), nullptr) * 3600 + std::stoi(minutes) * 60 + std::stoi(seconds);
      const double whole = std::round(T);
      if (whole < 9007199254740992.0) {
        EXPECT_EQ(sum, whole);
      } else {
        EXPECT_NEAR(sum / whole, 1, 1e-14);
      }
    }
  // Minutes that once printed as exponents, and far beyond the seconds a
  // double holds, the true minutes and seconds of the whole number it holds.
  EXPECT_EQ(estimateLine(3.0600925523293336e35), "85002570898037047779932084633600:54:08,3.0600925523293336e+35");
  EXPECT_EQ(estimateLine(1.5723535046252347e24), "436764862395898527744:41:52,1.5723535046252347e+24");
}

TEST(QneSettings, ReadsEveryKeyWithItsConversion) {
  const Settings s =
      parseSettings(R"({"color":true,"SNOT":true,"format":"stl","active":36.9,"dim":24.7,"path":"m.stl",)"
                    R"("obj_scale":true,"obj_scale_factor":2.5,"unused":[1,2]})");
  EXPECT_TRUE(s.doColor);
  EXPECT_TRUE(s.doSNOT);
  EXPECT_EQ(s.fileFormat, "stl");
  EXPECT_EQ(s.pdp, 36);
  EXPECT_EQ(s.desiredMaxDimension, 24);
  EXPECT_EQ(s.filePath, "m.stl");
  EXPECT_TRUE(s.objScale);
  EXPECT_EQ(s.objScaleFactor, 2.5);

  const Settings neg = parseSettings(R"({"color":false,"SNOT":false,"format":"obj","active":-2.5,"dim":2.5,"path":"",)"
                                     R"("obj_scale":false,"obj_scale_factor":1})");
  EXPECT_EQ(neg.pdp, -2);
  EXPECT_EQ(neg.desiredMaxDimension, 2);
  // The generator takes a "base_size" of 1.5 as it is, so 1.5 has an estimate.
  const Settings small = parseSettings(R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":1.5,"path":"",)"
                                       R"("obj_scale":false,"obj_scale_factor":1})");
  EXPECT_EQ(small.desiredMaxDimension, 1);

  // Truncation shows in the estimate: 36.9 parts estimate like 36.
  const Settings frac = parseSettings(R"({"color":false,"SNOT":false,"format":"obj","active":36.9,"dim":24,)"
                                      R"("path":"","obj_scale":false,"obj_scale_factor":1})");
  EXPECT_EQ(estimateSeconds(frac, kCube, 8), estimateSeconds(plain(36, 24), kCube, 8));
}

TEST(QneSettings, RefusesWhatHasNoEstimate) {
  const std::string good =
      R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":24,"path":"m.obj","obj_scale":false,"obj_scale_factor":1})";
  ASSERT_NO_THROW(parseSettings(good));
  struct Case {
    std::string text, message;
  } cases[] = {
      {"", "not a JSON object"},
      {"{\"color\":", "not a JSON object"},
      {"[1,2]", "not a JSON object"},
      {"42", "not a JSON object"},
      {R"({"color":false,"snot":false})", "missing setting \"SNOT\""},
      {R"({"SNOT":false})", "missing setting \"color\""},
      {R"({"color":1,"SNOT":false})", "setting \"color\" is not a boolean"},
      {R"({"color":false,"SNOT":false,"format":3})", "setting \"format\" is not a text"},
      {R"({"color":false,"SNOT":false,"format":"obj","active":"50"})", "setting \"active\" is not a number"},
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":1e300})", "setting \"dim\" is out of range"},
      // The generator refuses a "base_size" of 1 or less, with or without
      // "obj_scale".
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":1})", "setting \"dim\" must be greater than 1"},
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":0.5})",
       "setting \"dim\" must be greater than 1"},
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":0,"path":"m","obj_scale":true,"obj_scale_factor":1})",
       "setting \"dim\" must be greater than 1"},
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":-24})", "setting \"dim\" must be greater than 1"},
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":24,"path":"m","obj_scale":false})",
       "missing setting \"obj_scale_factor\""},
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":24,"path":"m","obj_scale":"no","obj_scale_factor":1})",
       "setting \"obj_scale\" is not a boolean"},
      {R"({"color":false,"SNOT":false,"format":"obj","active":50,"dim":24,"path":"m","obj_scale":false,"obj_scale_factor":null})",
       "setting \"obj_scale_factor\" is not a number"},
  };
  for (const Case& c : cases) {
    try {
      parseSettings(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EstimateError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
    }
  }
}

TEST(QneRun, InProcessErrorPathsWriteOneErrorLine) {
  // In-process run: no file involved before the format check.
  std::ostringstream out, err;
  const int status = runQNE({R"({"color":false,"SNOT":false,"format":"ply","active":50,"dim":24,"path":"m.ply",)"
                             R"("obj_scale":false,"obj_scale_factor":1})"},
                            out, err);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("unknown model format \"ply\""), std::string::npos) << err.str();

  std::ostringstream out2, err2;
  EXPECT_EQ(runQNE({}, out2, err2), 1);
  EXPECT_EQ(out2.str(), "");
  EXPECT_NE(err2.str().find("no settings given"), std::string::npos);
}

}  // namespace
}  // namespace qne
