// Landscape material and colour of a terrain cell: the palette draw and the
// nearest imported face.
#include <cmath>
#include <limits>

#include "voxel/voxel.h"

namespace qn {

namespace {

constexpr int kColourTries = 100;
// A palette may list -1; a cell cannot keep that as a definite colour.
constexpr int64_t kNeutralSubstitute = 2;

}  // namespace

int64_t lsColor(RunContext& ctx, const PointT& cell) {
  if (cell.lsm >= ctx.lsMaterialNames.size()) return kNeutralColorPlaceholder;
  auto it = ctx.landscapeMaterialColorDict.find(ctx.lsMaterialNames[cell.lsm]);
  if (it == ctx.landscapeMaterialColorDict.end() || it->second.empty()) return kNeutralColorPlaceholder;
  const std::vector<int64_t>& palette = it->second;
  const int64_t last = static_cast<int64_t>(palette.size()) - 1;
  int64_t colour = 0;
  // The last pick stands even when no pick passed: the palette is the
  // material's look, the availability data only a preference.
  for (int t = 0; t < kColourTries; ++t) {
    colour = palette[static_cast<size_t>(randBetween(ctx.rng, 0, last))];
    if (colorValidate(ctx, cell.p, colour)) break;
  }
  return colour == -1 ? kNeutralSubstitute : colour;
}

std::string lsMaterial(const RunContext& ctx, double x, double y, double z) {
  const Face* best = nullptr;
  double bestDist = std::numeric_limits<double>::max();
  double bestSq = std::numeric_limits<double>::infinity();
  for (const std::vector<Face>& object : ctx.faces)
    for (const Face& f : object) {
      const Vertex g = centroid(f);
      const double dx = x - g.x, dy = y - g.y, dz = z - g.z;
      const double sq = dx * dx + dy * dy + dz * dz;
      // The square root never makes a larger sum smaller, so only a sum no
      // larger than the best one's can win; the winner is still decided on
      // the distance itself, so ties fall as they would without this test.
      if (sq > bestSq) continue;
      const double d = std::sqrt(sq);
      if (d < bestDist) {
        bestDist = d;
        bestSq = sq;
        best = &f;
      }
    }
  if (!best) return "0";
  return best->m < ctx.faceMaterialNames.size() ? ctx.faceMaterialNames[best->m] : std::string();
}

}  // namespace qn
