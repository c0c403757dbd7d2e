#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/util.h"

namespace qn {
namespace {

TEST(FormatV, NaturalForms) {
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {
      {24, "24"},
      {0.75, "0.75"},
      {1e6, "1e+06"},
      {1.5e-05, "1.5e-05"},
      {123456, "123456"},
      {1234567, "1.234567e+06"},
      {-0.0, "-0"},
      {(-15 * std::numbers::pi) / 180 * 180 / std::numbers::pi, "-14.999999999999998"},
      {0.0001, "0.0001"},
      {999999.5, "999999.5"},
      {-2.5, "-2.5"},
      {1e21, "1e+21"},
      {1e-100, "1e-100"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmtV(c.v), c.want) << c.want;
  EXPECT_EQ(fmtV(true), "true");
  EXPECT_EQ(fmtV(false), "false");
  EXPECT_EQ(fmtV(int64_t{-42}), "-42");
}

TEST(FormatV, FillsPlaceholdersInOrder) {
  EXPECT_EQ(vf("Placed %v of part %v %v", 3, "3024", "Plate 1x1"), "Placed 3 of part 3024 Plate 1x1");
  EXPECT_EQ(vf("%v%% connected", int64_t{67}), "67% connected");
  EXPECT_EQ(vf("Approx. %vGB RAM recommended\n", int64_t{19}), "Approx. 19GB RAM recommended\n");
  EXPECT_EQ(vf("no args %v"), "no args %v");
}

TEST(FormatFixed, SixDecimalsWithFullStop) {
  EXPECT_EQ(fmtFixed(1.5, 6), "1.500000");
  EXPECT_EQ(fmtFixed(1.0 / 3.0, 6), "0.333333");
  EXPECT_EQ(fmtFixed(-0.5, 1), "-0.5");
}

// Counts in messages: plain digits at any size, where "%v" would turn to an
// exponent from a million on.
TEST(FormatWhole, PlainDigitsAtAnySize) {
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {
      {0, "0"},
      {200, "200"},
      {999999.5, "1000000"},
      {268435456, "268435456"},
      {2.43502682e8, "243502682"},
      {1764781.4, "1764781"},
      {1e15, "1000000000000000"},
      {1e21, "1000000000000000000000"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(fmtWhole(c.v), c.want) << c.want;
}

TEST(IntRound, HalfUpForPositiveTowardZeroForNegative) {
  struct Case {
    double x;
    int64_t want;
  };
  const Case cases[] = {
      {0.5, 1},   {1.4999, 1}, {3.0, 3},     {2.5, 3},     {2.49, 2}, {-0.5, 0},
      {-1.5, -1}, {-3.9, -3},  {-10.5, -10}, {-10.7, -10}, {-0.2, 0}, {0.0, 0},
      // Fractions of 0.5 or more round up: for 1.8 and 3.6, x + 1 - fmod(x, 1)
      // falls just below the integer above x, the others round up plainly.
      {0.6, 1},   {1.8, 2},    {2.8, 3},     {3.6, 4},     {1.7, 2},  {7.9, 8},
      {49.6, 50}, {99.9, 100},
      // Beside one half: the double just below 0.5 (floor(x + 0.5) gives 1),
      // the one two steps below, and the one just above.
      {0.49999999999999994, 0}, {0.4999999999999999, 0}, {0.5000000000000001, 1},
      // Where doubles hold whole numbers and halves only: 2^52 - 0.5 rounds
      // up; odd whole numbers between 2^52 and 2^53 stay themselves (x + 0.5
      // is not a double and lands on the even number above); 2^53 too.
      {4503599627370495.5, 4503599627370496}, {4503599627370497.0, 4503599627370497},
      {9007199254740991.0, 9007199254740991}, {9007199254740992.0, 9007199254740992},
      {-1.8, -1}, {-3.6, -3},  {-0.9999999999999999, 0}};
  for (const Case& c : cases) EXPECT_EQ(intRound(c.x), c.want) << c.x;
}

// Every hundredth from 0 to 100, the answer worked out in whole numbers:
// hundredths 50 to 99 round up, 0 to 49 down, and the negative value goes
// toward zero.
TEST(IntRound, EveryHundredthUpToAHundred) {
  for (int64_t i = 0; i <= 10000; ++i) {
    const double x = static_cast<double>(i) / 100.0;
    const int64_t whole = i / 100, up = i % 100 >= 50 ? 1 : 0;
    ASSERT_EQ(intRound(x), whole + up) << x;
    ASSERT_EQ(intRound(-x), -whole) << -x;
  }
}

TEST(PlatesOf, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(platesOf(7), 18);
  EXPECT_EQ(platesOf(10), 25);
  EXPECT_EQ(platesOf(21), 53);
  EXPECT_EQ(platesOf(0), 0);
}

TEST(Rotate90, QuarterTurnKeepsFacingCode) {
  std::vector<Cell> in = {{1, 2, 3}, {1, 0, 1, 3}, {7}};
  std::vector<Cell> want = {{-3, 2, 1}, {-1, 0, 1, 3}, {}};
  EXPECT_EQ(rotate90(in), want);
  std::vector<Cell> four = {{2, 1, -1}, {5, -2, 9, 2}};
  EXPECT_EQ(rotate90(rotate90(rotate90(rotate90(four)))), four);
  std::vector<Cell> seq = {{2, 1, -1}};
  seq = rotate90(seq);
  EXPECT_EQ(seq, (std::vector<Cell>{{1, 1, 2}}));
  seq = rotate90(seq);
  EXPECT_EQ(seq, (std::vector<Cell>{{-2, 1, 1}}));
  seq = rotate90(seq);
  EXPECT_EQ(seq, (std::vector<Cell>{{-1, 1, -2}}));
}

TEST(Rotate90f, TurnsFloatsAndLeavesInputAlone) {
  std::vector<PointF> in = {{0.5, 1.0, -1.5}};
  auto out = rotate90f(in);
  EXPECT_EQ(in[0][0], 0.5);
  EXPECT_EQ(out[0][0], 1.5);
  EXPECT_EQ(out[0][1], 1.0);
  EXPECT_EQ(out[0][2], 0.5);
}

TEST(DistBetween, UsesFirstThreeElements) {
  EXPECT_DOUBLE_EQ(distBetween({0, 0, 0}, {3, 4, 0, 99}), 5.0);
}

TEST(Rng, RandBetweenConsumesOneDrawEvenForASingleValue) {
  Rng a(100), b(100);
  EXPECT_EQ(randBetween(a, 5, 5), 5);
  b.below(7);  // one draw on the other engine
  EXPECT_EQ(a.below(1000000), b.below(1000000));
}

TEST(Rng, SameSeedSameSequenceAndRanges) {
  Rng a(100), b(100);
  for (int i = 0; i < 1000; ++i) {
    int64_t x = randBetween(a, -3, 4);
    EXPECT_EQ(x, randBetween(b, -3, 4));
    EXPECT_GE(x, -3);
    EXPECT_LE(x, 4);
    double u = a.unit();
    EXPECT_EQ(u, b.unit());
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

TEST(Rng, FixedEngineGivesDocumentedFirstDraws) {
  // mt19937_64 is fixed by the standard: its 10000th output from the default
  // seed is 9981545732273789042.
  std::mt19937_64 e;
  e.discard(9999);
  EXPECT_EQ(e(), 9981545732273789042ULL);
}

TEST(ElapsedText, HoursMinutesSeconds) {
  struct Case {
    double s;
    const char* want;
  };
  const Case cases[] = {{45, "45s"}, {125, "2m5s"}, {3607, "1h0m7s"}, {59.5, "1m0s"},
                        {0.4, "0s"}, {0.5, "1s"},   {90000, "25h0m0s"}};
  for (const Case& c : cases) EXPECT_EQ(elapsedText(c.s), c.want) << c.s;
}

TEST(TimeTexts, Layouts) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 14;
  tm.tm_hour = 14;
  tm.tm_min = 5;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  auto t = Clock::from_time_t(std::mktime(&tm));
  EXPECT_EQ(timeOfDayDots(t), "14.05.09");
  EXPECT_EQ(logPrefix(t), "2026/12/14 14:05:09");
  std::string r = rfc1123Local(t);
  EXPECT_EQ(r.substr(0, 26), "Mon, 14 Dec 2026 14:05:09 ");
  EXPECT_GT(r.size(), 26u);
}

}  // namespace
}  // namespace qn
