// Texture colour sampling: the optional box blur of the material pictures,
// the pixel under a texture coordinate, and the nearest enabled colour.
#include <cmath>
#include <cstdint>

#include "import/import.h"

namespace qn {

namespace {

// The program's rounding (half up, negatives toward zero) kept in floating
// point, so that coordinates far outside the picture cannot overflow.
double intRoundValue(double x) {
  if (!std::isfinite(x)) return x;
  // As intRound: from the exact truncation, never from x + 1 - m, which can
  // fall just short of the integer above x.
  const double t = std::trunc(x);
  return x - t < 0.5 ? t : t + 1;
}

// Round half away from zero of a value of 0 or more, limited to limit - 1.
int64_t indexWithin(double v, int64_t limit) {
  const double r = std::round(v);
  if (!(r < static_cast<double>(limit))) return limit - 1;
  return static_cast<int64_t>(r);
}

template <class C>
std::array<double, 3> sampleTable(const C* pix, int64_t w, int64_t h, double pixx, double pixy) {
  if (w <= 0 || h <= 0 || !pix) return {0, 0, 0};
  const PixelPos pos = samplePosition(w, h, pixx, pixy);
  const C* p = pix + (pos.row * w + pos.col) * 3;
  return {static_cast<double>(p[0]) / 255, static_cast<double>(p[1]) / 255, static_cast<double>(p[2]) / 255};
}

void blurPicture(MtlImage& img, int64_t R) {
  const int64_t W = img.tx, H = img.ty;
  // Only pixels with R <= x <= W - R - 2 (and the same for y) change.
  if (R <= 0 || W - R - 2 < R || H - R - 2 < R) return;
  const MtlImage src = img;
  const int64_t side = 2 * R + 1;
  const int64_t count = side * side;
  // colSum[x * 3 + k]: the sum of channel k over rows y - R .. y + R of column x.
  std::vector<int64_t> colSum(static_cast<size_t>(W * 3), 0);
  for (int64_t yy = 0; yy <= 2 * R; ++yy)
    for (int64_t x = 0; x < W; ++x)
      for (int k = 0; k < 3; ++k) colSum[static_cast<size_t>(x * 3 + k)] += src.pixel(x, yy)[k];
  for (int64_t y = R; y <= H - R - 2; ++y) {
    if (y > R) {
      for (int64_t x = 0; x < W; ++x)
        for (int k = 0; k < 3; ++k)
          colSum[static_cast<size_t>(x * 3 + k)] += src.pixel(x, y + R)[k] - src.pixel(x, y - R - 1)[k];
    }
    int64_t win[3] = {0, 0, 0};
    for (int64_t x = 0; x <= 2 * R; ++x)
      for (int k = 0; k < 3; ++k) win[k] += colSum[static_cast<size_t>(x * 3 + k)];
    for (int64_t x = R; x <= W - R - 2; ++x) {
      if (x > R)
        for (int k = 0; k < 3; ++k)
          win[k] += colSum[static_cast<size_t>((x + R) * 3 + k)] - colSum[static_cast<size_t>((x - R - 1) * 3 + k)];
      uint8_t* out = &img.pixArr[static_cast<size_t>((y * W + x) * 3)];
      for (int k = 0; k < 3; ++k) out[k] = static_cast<uint8_t>(win[k] / count);
    }
  }
}

}  // namespace

void colorPreSmooth(RunContext& ctx) {
  // A negative radius has no window to average over: it smooths nothing.
  const int64_t R = ctx.settings.colorSmoothRadius;
  for (auto& [key, img] : ctx.imgIndex) blurPicture(img, R);
}

PixelPos samplePosition(int64_t width, int64_t height, double pixx, double pixy) {
  const double W = static_cast<double>(width), H = static_cast<double>(height);
  double x = pixx, y = pixy;
  if (x <= 1) {
    // A texture coordinate; anything above 1 is a pixel position already.
    x = intRoundValue(x * W);
    y = intRoundValue(H * y);
  }
  // Negative values (and values that are no number) read the first pixel.
  if (!(x >= 0)) x = 0;
  if (!(y >= 0)) y = 0;
  // Rows count from the bottom edge.
  return {indexWithin(x, width), indexWithin(std::fabs(H - y), height)};
}

std::array<double, 3> getPixelRGB(const MtlImage& img, double pixx, double pixy) {
  if (img.pixArr.size() < static_cast<size_t>(img.tx * img.ty * 3)) return {0, 0, 0};
  return sampleTable(img.pixArr.data(), img.tx, img.ty, pixx, pixy);
}

std::array<double, 3> getPixelRGB0(const RunContext& ctx, double pixx, double pixy) {
  if (ctx.pixArr0.size() < static_cast<size_t>(ctx.texturex0 * ctx.texturey0 * 3)) return {0, 0, 0};
  return sampleTable(ctx.pixArr0.data(), ctx.texturex0, ctx.texturey0, pixx, pixy);
}

int64_t colorRound(const Catalogue& cat, const std::array<double, 3>& color) {
  double best = 3000.0;
  int64_t code = 0;
  for (size_t i = 0; i < cat.cd.size() && i < cat.cdi.size(); ++i) {
    const int64_t c = cat.cdi[i];
    auto it = cat.cd.find(c);
    if (it == cat.cd.end() || it->second.enabled != 1) continue;
    const ColorEntry& e = it->second;
    const double d = (color[0] - e.r) * (color[0] - e.r) + (color[1] - e.g) * (color[1] - e.g) +
                     (color[2] - e.b) * (color[2] - e.b);
    if (best > d) {
      best = d;
      code = c;
    }
  }
  return code;
}

bool cornerSample(const RunContext& ctx, const std::string& material, double u, double v,
                  std::array<double, 3>& sample) {
  if (ctx.settings.doMTL) {
    auto m = ctx.mtlIndex.find(material);
    if (m == ctx.mtlIndex.end()) return false;
    if (m->second.tex) {
      auto img = ctx.imgIndex.find(m->second.img);
      if (img != ctx.imgIndex.end()) {
        sample = getPixelRGB(img->second, u, v);
        return true;
      }
    }
    if (m->second.kd) {
      sample = {m->second.r, m->second.g, m->second.b};
      return true;
    }
    return false;
  }
  if (ctx.texturex0 <= 0 || ctx.texturey0 <= 0) return false;
  sample = getPixelRGB0(ctx, u, v);
  for (double& s : sample) s /= 255;
  return true;
}

int64_t sampleColorCode(const Catalogue& cat, const std::array<double, 3>& sample) {
  if (sample[0] == 0 && sample[1] == 0 && sample[2] == 0) return 0;
  return colorRound(cat, sample);
}

}  // namespace qn
