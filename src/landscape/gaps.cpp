// Material gap filling: a cell still on the default material takes the
// material of its nearest cell that has one, or, with none in reach, a random
// material of the table.
#include <algorithm>

#include "landscape/landscape.h"
#include "voxel/analysis.h"

namespace qn {

const std::vector<std::array<int64_t, 3>>& lsGapOffsets() {
  // Nearest first; equal distances by dx, dy, dz, so the first match of a
  // walk is the nearest material with a fixed tie order.
  static const std::vector<std::array<int64_t, 3>> table = [] {
    std::vector<std::array<int64_t, 3>> t;
    for (int64_t dx = -5; dx <= 5; ++dx)
      for (int64_t dy = -5; dy <= 5; ++dy)
        for (int64_t dz = -5; dz <= 5; ++dz) t.push_back({dx, dy, dz});
    auto d2 = [](const std::array<int64_t, 3>& o) { return o[0] * o[0] + o[1] * o[1] + o[2] * o[2]; };
    std::stable_sort(t.begin(), t.end(), [&](const auto& a, const auto& b) {
      const int64_t da = d2(a), db = d2(b);
      return da != db ? da < db : a < b;
    });
    return t;
  }();
  return table;
}

void lsFixMaterialGaps(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const auto& offsets = lsGapOffsets();
  // While no cell of the grid has a material, every walk would come back
  // empty: skip it. Cells only ever gain a material here.
  int64_t withMaterial = 0;
  for (const PointT& c : grid.data) withMaterial += c.lsm != 0;
  for (int64_t y = grid.n1 - kMo - kTo; y >= kMo + 1; --y)
    for (int64_t x = kMo; x < grid.n0 - kMo - kTo; ++x)
      for (int64_t z = kMo; z < grid.n2 - kMo - kTo; ++z) {
        PointT& cell = grid.at(x, y, z);
        if (cell.lsm != 0) continue;
        bool found = false;
        if (withMaterial > 0)
          for (const auto& o : offsets) {
            const int64_t a = x + o[0], b = y + o[1], c = z + o[2];
            if (!checkValidIndex(grid, a, b, c)) continue;
            const uint16_t m = grid.at(a, b, c).lsm;
            if (m == 0) continue;
            cell.lsm = m;
            found = true;
            break;
          }
        if (!found && !ctx.lsMaterials.empty()) {
          const int64_t k = randBetween(ctx.rng, 0, static_cast<int64_t>(ctx.lsMaterials.size()) - 1);
          cell.lsm = lsMaterialIndex(ctx, ctx.lsMaterials[static_cast<size_t>(k)]);
        }
        if (cell.lsm != 0) ++withMaterial;
      }
}

}  // namespace qn
