// Bringing vertex lists into the model frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "import/import.h"

using qn::Vertex;

namespace {

constexpr double kPi = std::numbers::pi;

void expectSame(const Vertex& got, const Vertex& want) {
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.y, want.y);
  EXPECT_EQ(got.z, want.z);
}

void expectNear(const Vertex& got, const Vertex& want, double tol = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(MeshNormalise, ZeroAnglesOnlyExchangeXAndZBitForBit) {
  // The loader stores 0 degrees of "xrot" and "zrot" as -0 radians.
  std::vector<Vertex> vs{{0.1, 1e-17, 123.456789}, {-3.3, 7.000000000000001, 2.5e300}};
  qn::rotateProcess(vs, -0.0, 0.0, -0.0);
  expectSame(vs[0], {123.456789, 1e-17, 0.1});
  expectSame(vs[1], {2.5e300, 7.000000000000001, -3.3});
}

TEST(MeshNormalise, EachTurnUsesTheCoordinatesBeforeIt) {
  // The file's (1, 2, 3) is (3, 2, 1) after the exchange.
  struct Case {
    double rx, ry, rz;
    Vertex want;
  } cases[] = {
      {kPi / 2, 0, 0, {3, -1, 2}},   // about X: y = y cos - z sin, z = y sin + z cos
      {0, kPi / 2, 0, {1, 2, -3}},   // about Y: (x, y, z) to about (z, y, -x)
      {0, 0, kPi / 2, {-2, 3, 1}},   // about Z: x = x cos - y sin, y = x sin + y cos
      {kPi / 2, kPi / 2, kPi / 2, {1, 2, -3}},  // X, then Y, then Z
      {kPi, 0, 0, {3, -2, -1}},
  };
  for (const Case& c : cases) {
    std::vector<Vertex> vs{{1, 2, 3}};
    qn::rotateProcess(vs, c.rx, c.ry, c.rz);
    expectNear(vs[0], c.want);
  }
  // The exact arithmetic of one turn about Y by 30 degrees.
  std::vector<Vertex> vs{{1, 2, 3}};
  const double a = kPi / 6;
  qn::rotateProcess(vs, 0, a, 0);
  EXPECT_EQ(vs[0].x, 3 * std::cos(a) + 1 * std::sin(a));
  EXPECT_EQ(vs[0].z, -3 * std::sin(a) + 1 * std::cos(a));
  EXPECT_EQ(vs[0].y, 2);
}

TEST(MeshNormalise, ShiftReturnsTheMinimaItTookAway) {
  std::vector<Vertex> vs{{5, -2, 10}, {7, 4, -1.5}, {6, 0, 3}};
  auto mins = qn::vertexMakePositive(vs);
  EXPECT_EQ(mins[0], 5);
  EXPECT_EQ(mins[1], -2);
  EXPECT_EQ(mins[2], -1.5);
  expectSame(vs[0], {0, 0, 11.5});
  expectSame(vs[1], {2, 6, 0});
  expectSame(vs[2], {1, 2, 4.5});

  std::vector<Vertex> none;
  mins = qn::vertexMakePositive(none);
  EXPECT_EQ(mins[0], 1e12);
  EXPECT_EQ(mins[2], 1e12);
}

TEST(MeshNormalise, ShiftStartsEveryAxisAtZeroWhereverTheModelLies) {
  for (double offset : {1e11, 1e12, 2e12, -2e12, 4e13}) {
    SCOPED_TRACE(offset);
    std::vector<Vertex> vs{{offset + 10, offset + 4, offset}, {offset, offset + 6, offset + 2}};
    const auto mins = qn::vertexMakePositive(vs);
    EXPECT_EQ(mins, (std::array<double, 3>{offset, offset + 4, offset}));
    expectSame(vs[0], {10, 0, 0});
    expectSame(vs[1], {0, 2, 2});
  }
  // A NaN is never the smallest; the model is refused for it later.
  std::vector<Vertex> vs{{std::nan(""), 5, 5}, {3e12, 7, 9}};
  EXPECT_EQ(qn::vertexMakePositive(vs)[0], 3e12);
}

TEST(MeshNormalise, TiltFollowsTheShiftOutsideLandscapeMode) {
  std::vector<Vertex> vs{{20, 5, 3}, {30, 5, 3}};  // (10, 0, 0) after the shift
  qn::vertexTransformS(vs, false);
  const double c = std::cos(qn::kTheta), s = std::sin(qn::kTheta);
  // About X nothing moves; about Y x = 10c, z = -10s; about Z x = 10c c, y = 10c s.
  expectSame(vs[0], {0, 0, 0});
  EXPECT_EQ(vs[1].x, (10 * c) * c - 0 * s);
  EXPECT_EQ(vs[1].y, (10 * c) * s + 0 * c);
  EXPECT_EQ(vs[1].z, -10 * s + 0 * c);

  std::vector<Vertex> flat{{20, 5, 3}, {30, 7, 4}};
  qn::vertexTransformS(flat, true);
  expectSame(flat[0], {0, 0, 0});
  expectSame(flat[1], {10, 2, 1});
}

TEST(MeshNormalise, TransformGivesMaximaAndMinima) {
  std::vector<Vertex> vs{{-1, 2, 3}, {4, 8, -6}};
  qn::VertexFrame f = qn::vertexTransform(vs, true);
  EXPECT_EQ(f.minima, (std::array<double, 3>{-1, 2, -6}));
  EXPECT_EQ(f.maxima, (std::array<double, 3>{5, 6, 9}));

  // Outside landscape mode the smallest corner may end a hair below zero.
  std::vector<Vertex> box{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {100, 100, 100}};
  f = qn::vertexTransform(box, false);
  for (double m : f.maxima) EXPECT_NEAR(m, 100, 1e-4);
  for (const Vertex& v : box) {
    EXPECT_GT(v.x, -1e-4);
    EXPECT_GT(v.y, -1e-4);
    EXPECT_GT(v.z, -1e-4);
  }

  std::vector<Vertex> none;
  f = qn::vertexTransform(none, false);
  EXPECT_EQ(f.maxima, (std::array<double, 3>{-1e12, -1e12, -1e12}));
}

TEST(MeshNormalise, ThinnestExtentDecidesThePreScale) {
  struct Case {
    double thinnest, factor;
  } cases[] = {{250, 1}, {200, 1}, {100, 2}, {2, 100}, {1.5, 30}, {0, 30}, {400, 1}, {50, 4}};
  // (The largest extent here is 500 or more, so 30 times is enough.)
  for (const Case& c : cases) {
    // The thinnest extent on y; the other two are wider.
    std::vector<Vertex> vs{{-10, 3, 7}, {290, 3 + c.thinnest, 507}};
    EXPECT_EQ(qn::getScaleFactor(vs, true), c.factor) << "thinnest " << c.thinnest;
    // The measured list is left shifted.
    EXPECT_EQ(vs[0].x, 0);
    EXPECT_EQ(vs[0].y, 0);
  }
  // With the tilt the extents shift by a hair.
  std::vector<Vertex> vs{{0, 0, 0}, {300, 100, 300}};
  EXPECT_NEAR(qn::getScaleFactor(vs, false), 2, 1e-6);
}

TEST(MeshNormalise, SmallModelsReachTwoHundredUnitsAcross) {
  struct Case {
    std::array<double, 3> extents;
    double factor;
  } cases[] = {
      // Where 30 times leaves the largest extent below 200 units, it is
      // enlarged to 200.
      {{0.01, 0.01, 0.01}, 200 / 0.01},
      {{1, 1, 1}, 200},
      {{0.02, 0.5, 1.5}, 200 / 1.5},
      {{0, 3, 2}, 200 / 3.0},
      // 30 times is enough from 200/30 units on.
      {{1.5, 1.5, 7}, 30},
      {{0, 10, 10}, 30},
      {{1, 1, 6.7}, 30},
      {{1, 1, 6.6}, 200 / 6.6},
      // The thinnest extent from 2 units on decides, whatever the largest.
      {{2, 2, 2}, 100},
      {{5, 5, 5}, 40},
      // A point has no extent to enlarge.
      {{0, 0, 0}, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qn::preScaleFactor(c.extents), c.factor)
        << c.extents[0] << " " << c.extents[1] << " " << c.extents[2];
    // Any axis may be the thinnest or the largest.
    EXPECT_EQ(qn::preScaleFactor({c.extents[2], c.extents[0], c.extents[1]}), c.factor);
  }
  // The generator's reader measures its vertices this way.
  std::vector<Vertex> vs{{0, 0, 0}, {0.03, 0.03, 0.03}};
  EXPECT_NEAR(qn::getScaleFactor(vs, false), 200 / 0.03, 1e-6);
}

TEST(MeshNormalise, ScaleMultipliesEveryCoordinate) {
  std::vector<Vertex> vs{{1, -2, 0.5}, {0, 0, 0}};
  qn::scale(vs, 30);
  expectSame(vs[0], {30, -60, 15});
  expectSame(vs[1], {0, 0, 0});
}

}  // namespace
