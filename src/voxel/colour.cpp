// The colour of a newly plated surface cell.
#include <limits>

#include "import/import.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"

namespace qn {

uint16_t lsMaterialIndex(RunContext& ctx, const std::string& name, const std::string& source) {
  // The names may have been set without the lookup (a test, a reset run).
  if (ctx.lsMaterialLookup.size() != ctx.lsMaterialNames.size()) {
    ctx.lsMaterialLookup.clear();
    for (size_t i = 0; i < ctx.lsMaterialNames.size(); ++i)
      ctx.lsMaterialLookup.emplace(ctx.lsMaterialNames[i], static_cast<uint16_t>(i));
  }
  auto it = ctx.lsMaterialLookup.find(name);
  if (it != ctx.lsMaterialLookup.end()) return it->second;
  // A cell holds its material as a 16-bit index: one name more would wrap
  // onto another material.
  if (ctx.lsMaterialNames.size() > std::numeric_limits<uint16_t>::max())
    fatal(ctx, vf("Too many landscape material names: %v brings in more than %v", source.empty() ? ctx.settings.filePath : source,
                  static_cast<int64_t>(std::numeric_limits<uint16_t>::max()) + 1));
  const auto idx = static_cast<uint16_t>(ctx.lsMaterialNames.size());
  ctx.lsMaterialNames.push_back(name);
  ctx.lsMaterialLookup.emplace(name, idx);
  return idx;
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
    cell.c = static_cast<int16_t>(lsColor(ctx, cell));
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
