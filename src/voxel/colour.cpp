// The colour of a newly plated surface cell.
#include "import/import.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"

namespace qn {

uint16_t lsMaterialIndex(RunContext& ctx, const std::string& name) {
  for (size_t i = 0; i < ctx.lsMaterialNames.size(); ++i)
    if (ctx.lsMaterialNames[i] == name) return static_cast<uint16_t>(i);
  ctx.lsMaterialNames.push_back(name);
  return static_cast<uint16_t>(ctx.lsMaterialNames.size() - 1);
}

void colourPlated(RunContext& ctx, PointT& cell, const std::string& m, const TextureCoordinate& tc) {
  if (ctx.settings.landscape) {
    const uint16_t idx = lsMaterialIndex(ctx, m);
    cell.lsm = idx;
    if (cell.v >= 0) {
      // pointvL is larger than pointv: go through the voxel's indices.
      const std::array<int64_t, 3> v = linkedVoxel(ctx.pointv, cell.v);
      ctx.pointvL.at(v[0], v[1], v[2]) = idx;
    }
    return;
  }
  // Without colour, or without a sample (a material with neither picture
  // nor Kd colour), the cell keeps the neutral placeholder colour.
  if (!ctx.settings.doColor) return;
  std::array<double, 3> sample{};
  if (!cornerSample(ctx, m, tc.u, tc.v, sample)) return;
  cell.c = static_cast<int16_t>(sampleColorCode(ctx.cat, sample));
}

}  // namespace qn
