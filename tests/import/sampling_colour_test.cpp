// Texture colour sampling: which pixel a texture coordinate reads, the
// nearest enabled colour, the sample a face corner gets, and the blur.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "import/import.h"

namespace {

using qn::MtlImage;
using Sample = std::array<double, 3>;

MtlImage picture(int64_t w, int64_t h, const std::vector<std::array<uint8_t, 3>>& rows) {
  MtlImage img;
  img.tx = w;
  img.ty = h;
  for (const auto& p : rows) img.pixArr.insert(img.pixArr.end(), p.begin(), p.end());
  return img;
}

TEST(Sampling, TextureCoordinateToPixel) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int64_t w, h;
    double u, v;
    int64_t col, row;
  };
  const Case cases[] = {
      {4, 4, 0, 0, 0, 3},        // bottom-left: rows count from the bottom
      {4, 4, 1, 1, 3, 0},        // top-right
      {4, 4, 0.5, 0.5, 2, 2},    // the rounded product, not the covering pixel
      {4, 4, 0.625, 0.5, 3, 2},  // 2.5 rounds up
      {2, 2, 0.1, 0.9, 0, 0},    // 1.8 rounds up to 2: the top row
      {8, 4, 0.45, 0.45, 4, 2},  // 3.6 rounds up to column 4; 1.8 to 2, row 2
      {4, 4, -0.2, 0.5, 0, 2},   // negative reads the first column
      {4, 4, 0.5, -3, 2, 3},     // negative v: y is 0, the bottom row
      {4, 4, 0.5, 1.4, 2, 2},    // v above 1: |4 - 6| = 2
      {4, 4, 0.5, 3, 2, 3},      // far above: clamped to the last row
      {8, 4, 1.5, 0.3, 2, 3},    // u above 1: pixel position, v not scaled
      {8, 4, 1.5, 3.2, 2, 1},    // pixel row 3.2 from the bottom: |4 - 3.2| = 0.8 -> 1
      {8, 4, 100, 0, 7, 3},      // clamped to the last column
      {4, 4, nan, nan, 0, 3},    // no number reads like 0
      {4, 4, inf, inf, 3, 3},
      {4, 4, -inf, 0.5, 0, 2},
      {4, 4, 0.5, 1e300, 2, 3},
      {1, 1, 0.7, 0.7, 0, 0},
  };
  for (const Case& c : cases) {
    const qn::PixelPos p = qn::samplePosition(c.w, c.h, c.u, c.v);
    EXPECT_EQ(p.col, c.col) << c.w << "x" << c.h << " at " << c.u << ", " << c.v;
    EXPECT_EQ(p.row, c.row) << c.w << "x" << c.h << " at " << c.u << ", " << c.v;
  }
}

TEST(Sampling, TwoByTwoQuadrantsCatchNaiveFloor) {
  // Top row red, green; bottom row blue, white.
  const MtlImage img = picture(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
  const Sample red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1}, white{1, 1, 1};
  EXPECT_EQ(qn::getPixelRGB(img, 0.2, 0.8), red);
  EXPECT_EQ(qn::getPixelRGB(img, 0.25, 0.75), green);  // floor(u x 2) would read red
  EXPECT_EQ(qn::getPixelRGB(img, 0.75, 0.25), white);
  EXPECT_EQ(qn::getPixelRGB(img, 0, 0), blue);
  EXPECT_EQ(qn::getPixelRGB(img, 0.2, 0.2), blue);
  EXPECT_EQ(qn::getPixelRGB(img, 1, 1), green);
  // Channels are divided by 255.
  const MtlImage grey = picture(1, 1, {{51, 102, 255}});
  EXPECT_EQ(qn::getPixelRGB(grey, 0.5, 0.5), (Sample{51.0 / 255, 102.0 / 255, 1}));
  // A table without pixels never reads out of bounds.
  EXPECT_EQ(qn::getPixelRGB(MtlImage{}, 0.5, 0.5), (Sample{0, 0, 0}));
}

qn::Catalogue smallTable() {
  qn::Catalogue cat;
  auto add = [&](int64_t code, double r, double g, double b, bool on) {
    cat.cd[code] = qn::ColorEntry{qn::vf("c%v", code), r, g, b, on ? 1 : 0, 0, 0};
    cat.cdi.push_back(code);
  };
  add(15, 1, 1, 1, true);       // index 0
  add(0, 0, 0, 0, false);       // black, disabled
  add(4, 0.8, 0, 0, true);      // index 2
  add(1, 0, 0, 0.8, true);      // index 3
  add(14, 0.8, 0.8, 0, false);  // disabled
  add(2, 0, 0.8, 0, true);      // index 5
  add(320, 0.8, 0, 0, true);    // same values as 4, later
  return cat;
}

TEST(Sampling, ColorRoundNearestEnabledColour) {
  const qn::Catalogue cat = smallTable();
  struct Case {
    Sample s;
    int64_t code;
  };
  const Case cases[] = {
      {{0.8, 0, 0}, 4},        // exact, the earlier of two equal rows
      {{0.7, 0.1, 0.1}, 4},    // nearest
      {{0.8, 0.8, 0}, 4},      // disabled yellow: tie between 4 and 2 goes to the earlier
      {{0, 0.8, 0}, 2},
      {{0.9, 0.9, 0.95}, 15},
      {{1.0078, 1.0078, 1.0078}, 15},  // above the table's scale still matches
      {{0, 0, 0.7}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qn::colorRound(cat, c.s), c.code) << c.s[0] << " " << c.s[1] << " " << c.s[2];
  // A tie exactly halfway between two enabled colours keeps the earlier one.
  EXPECT_EQ(qn::colorRound(cat, {0.4, 0, 0.4}), 4);
  // Nothing enabled: 0.
  qn::Catalogue off = cat;
  for (auto& [code, e] : off.cd) e.enabled = 0;
  EXPECT_EQ(qn::colorRound(off, {0.8, 0, 0}), 0);
  // Only the integer 1 enables a colour.
  off.cd.at(2).enabled = 2;
  EXPECT_EQ(qn::colorRound(off, {0, 0.8, 0}), 0);
  // A component that is no number never wins.
  EXPECT_EQ(qn::colorRound(cat, {std::nan(""), 0, 0}), 0);
}

TEST(Sampling, ExactBlackSampleGivesBlackEvenWhenDisabled) {
  const qn::Catalogue cat = smallTable();
  EXPECT_EQ(qn::sampleColorCode(cat, {0, 0, 0}), 0);
  EXPECT_EQ(qn::colorRound(cat, {0, 0, 0}), 4);  // the match alone would not
  EXPECT_EQ(qn::sampleColorCode(cat, {1.0 / 255, 0, 0}), 4);
  EXPECT_EQ(qn::sampleColorCode(cat, {0, 0, 0.7}), 1);
}

struct Ctx {
  std::ostringstream out, err;
  qn::RunContext ctx{out, err};
};

TEST(Sampling, CornerSampleByMaterialAndSinglePicture) {
  Ctx c;
  qn::RunContext& ctx = c.ctx;
  ctx.settings.doMTL = true;
  ctx.imgIndex["wood.png"] = picture(2, 1, {{255, 0, 0}, {0, 0, 255}});
  qn::MtlMaterial textured{true, true, "wood.png", 0.1, 0.2, 0.3};
  qn::MtlMaterial plain{false, true, "121unspecified", 0.5, 0.25, 1};
  qn::MtlMaterial lost{false, true, "gone.png", 0.4, 0.4, 0.4};  // its picture failed
  qn::MtlMaterial bare{false, false, "121unspecified", 0, 0, 0};
  ctx.mtlIndex["textured"] = textured;
  ctx.mtlIndex["plain"] = plain;
  ctx.mtlIndex["lost"] = lost;
  ctx.mtlIndex["bare"] = bare;
  ctx.mtlIndex["117unspecified"] = qn::MtlMaterial{};
  Sample s{9, 9, 9};
  ASSERT_TRUE(qn::cornerSample(ctx, "textured", 1, 0.5, s));
  EXPECT_EQ(s, (Sample{0, 0, 1}));
  ASSERT_TRUE(qn::cornerSample(ctx, "plain", 0, 0, s));
  EXPECT_EQ(s, (Sample{0.5, 0.25, 1}));
  ASSERT_TRUE(qn::cornerSample(ctx, "lost", 0, 0, s));
  EXPECT_EQ(s, (Sample{0.4, 0.4, 0.4}));
  EXPECT_FALSE(qn::cornerSample(ctx, "bare", 0, 0, s));
  EXPECT_FALSE(qn::cornerSample(ctx, "117unspecified", 0, 0, s));
  EXPECT_FALSE(qn::cornerSample(ctx, "nowhere", 0, 0, s));
  EXPECT_FALSE(qn::cornerSample(ctx, " textured", 0, 0, s));  // names match exactly
  EXPECT_EQ(ctx.mtlIndex.size(), 5u);                          // lookups add nothing

  // Without materials: the single picture, 16-bit, divided by 255 twice.
  ctx.settings.doMTL = false;
  EXPECT_FALSE(qn::cornerSample(ctx, "textured", 0.5, 0.5, s));  // no picture loaded
  ctx.texturex0 = 2;
  ctx.texturey0 = 1;
  ctx.pixArr0 = {65535, 0, 255 * 255, 0, 0, 0};
  ASSERT_TRUE(qn::cornerSample(ctx, "anything", 0, 0.5, s));
  EXPECT_DOUBLE_EQ(s[0], 65535.0 / 255 / 255);  // full intensity reads about 1.0078
  EXPECT_EQ(s[1], 0);
  EXPECT_DOUBLE_EQ(s[2], 1.0);
  EXPECT_EQ(qn::getPixelRGB0(ctx, 0, 0.5), (Sample{65535.0 / 255, 0, 255}));
}

MtlImage patterned(int64_t w, int64_t h, unsigned seed) {
  MtlImage img;
  img.tx = w;
  img.ty = h;
  for (int64_t i = 0; i < w * h * 3; ++i) {
    seed = seed * 1103515245u + 12345u;
    img.pixArr.push_back(static_cast<uint8_t>(seed >> 16));
  }
  return img;
}

// The blur as it is defined: every pixel in range takes the truncated mean
// of the unblurred square around it.
MtlImage blurByDefinition(const MtlImage& src, int64_t R) {
  MtlImage out = src;
  for (int64_t x = R; x <= src.tx - R - 2; ++x)
    for (int64_t y = R; y <= src.ty - R - 2; ++y)
      for (int k = 0; k < 3; ++k) {
        int64_t sum = 0;
        for (int64_t i = x - R; i <= x + R; ++i)
          for (int64_t j = y - R; j <= y + R; ++j) sum += src.pixel(i, j)[k];
        out.pixArr[static_cast<size_t>((y * src.tx + x) * 3 + k)] =
            static_cast<uint8_t>(sum / ((2 * R + 1) * (2 * R + 1)));
      }
  return out;
}

TEST(Sampling, PreSmoothBounds) {
  struct Case {
    int64_t w, h, R;
  };
  const Case cases[] = {{5, 5, 1}, {20, 10, 5}, {9, 7, 0}, {13, 11, 2}, {30, 17, 3}, {6, 6, -2}, {3, 3, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " R " + std::to_string(c.R));
    Ctx t;
    const MtlImage src = patterned(c.w, c.h, static_cast<unsigned>(c.w * 31 + c.R));
    t.ctx.imgIndex["p"] = src;
    t.ctx.settings.colorSmoothRadius = c.R;
    qn::colorPreSmooth(t.ctx);
    const MtlImage& got = t.ctx.imgIndex.at("p");
    EXPECT_EQ(got.tx, c.w);
    EXPECT_EQ(got.ty, c.h);
    EXPECT_EQ(got.pixArr, blurByDefinition(src, std::max<int64_t>(c.R, 0)).pixArr);
  }
  // 20 x 10 with R 5 and R 0 change nothing; 5 x 5 with R 1 only x, y in 1..2.
  Ctx t;
  const MtlImage src = patterned(5, 5, 7);
  t.ctx.imgIndex["p"] = src;
  t.ctx.settings.colorSmoothRadius = 1;
  qn::colorPreSmooth(t.ctx);
  const MtlImage& got = t.ctx.imgIndex.at("p");
  for (int64_t x = 0; x < 5; ++x)
    for (int64_t y = 0; y < 5; ++y) {
      const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      if (!inside) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(got.pixel(x, y)[k], src.pixel(x, y)[k]);
      }
    }
  int sum = 0;
  for (int64_t i = 1; i <= 3; ++i)
    for (int64_t j = 1; j <= 3; ++j) sum += src.pixel(i, j)[0];
  EXPECT_EQ(got.pixel(2, 2)[0], sum / 9);
  Ctx flat;
  flat.ctx.imgIndex["p"] = patterned(20, 10, 3);
  flat.ctx.settings.colorSmoothRadius = 5;
  qn::colorPreSmooth(flat.ctx);
  EXPECT_EQ(flat.ctx.imgIndex.at("p").pixArr, patterned(20, 10, 3).pixArr);
}

}  // namespace
