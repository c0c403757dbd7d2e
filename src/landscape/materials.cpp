// Landscape material passes over the upright grid: edge feathering and the
// random patches that turn a material into one of its patch materials.
#include "landscape/landscape.h"
#include "voxel/analysis.h"

namespace qn {

namespace {

constexpr double kPatchSpawn = 0.004;
constexpr int kPatchIterations = 24;
constexpr double kPatchGrowth = 0.1;
// Feathering is built in but off: the pass only takes its draws.
constexpr double kEdgeFeather = 0.0;

// The downward cell scan: layers from the first spare one down to 1, each
// layer by index 0, then index 2, ascending.
template <class F>
void downwardScan(OrientGrid& grid, F fn) {
  for (int64_t y = grid.n1 - kMo - kTo; y >= kMo + 1; --y)
    for (int64_t x = kMo; x < grid.n0 - kMo - kTo; ++x)
      for (int64_t z = kMo; z < grid.n2 - kMo - kTo; ++z) fn(x, y, z, grid.at(x, y, z));
}

}  // namespace

void lsMaterialEdgeFeather(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  // Exemptions per material index, looked up once.
  std::vector<uint8_t> exempt(ctx.lsMaterialNames.size() + 1, 0);
  for (size_t i = 0; i < ctx.lsMaterialNames.size(); ++i) {
    auto it = ctx.featherMinorityDict.find(ctx.lsMaterialNames[i]);
    exempt[i] = it != ctx.featherMinorityDict.end() && it->second == 1;
  }
  downwardScan(grid, [&](int64_t, int64_t, int64_t, PointT& cell) {
    if (cell.lsm < ctx.lsMaterialNames.size() && exempt[cell.lsm]) return;
    // Four draws, one per side; none is below the built-in probability of
    // 0, so no material changes, but every later draw of the run moves.
    for (int k = 0; k < 4; ++k) (void)(ctx.rng.unit() < kEdgeFeather);
  });
}

void lsPatch(RunContext& ctx) {
  const int64_t X = kTo + ctx.domx, Z = kTo + ctx.domz;
  ctx.patchArr.assign(static_cast<size_t>(X), std::vector<bool>(static_cast<size_t>(Z), false));
  auto at = [&](int64_t x, int64_t z) { return ctx.patchArr[static_cast<size_t>(x)][static_cast<size_t>(z)]; };
  for (int64_t x = 0; x <= X - 2; ++x)
    for (int64_t z = 1; z <= Z - 1; ++z)
      if (ctx.rng.unit() < kPatchSpawn) at(x, z) = true;
  // Growth in place: a column set earlier in an iteration already counts as
  // a neighbour for the columns after it.
  for (int it = 0; it < kPatchIterations; ++it)
    for (int64_t x = 1; x <= X - 3; ++x)
      for (int64_t z = 2; z <= Z - 2; ++z) {
        if (at(x, z)) continue;
        if (!(at(x + 1, z) || at(x - 1, z) || at(x, z + 1) || at(x, z - 1))) continue;
        if (ctx.rng.unit() < kPatchGrowth) at(x, z) = true;
      }
}

void lsPatchApply(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  // Patch materials per material index, as indices.
  std::vector<std::vector<uint16_t>> patches(ctx.lsMaterialNames.size());
  for (size_t i = 0; i < patches.size(); ++i) {
    auto it = ctx.lsPatchDict.find(ctx.lsMaterialNames[i]);
    if (it == ctx.lsPatchDict.end()) continue;
    for (const std::string& p : it->second) patches[i].push_back(lsMaterialIndex(ctx, p));
  }
  const int64_t X = static_cast<int64_t>(ctx.patchArr.size());
  downwardScan(grid, [&](int64_t x, int64_t, int64_t z, PointT& cell) {
    if (x >= X || z >= static_cast<int64_t>(ctx.patchArr[static_cast<size_t>(x)].size()) ||
        !ctx.patchArr[static_cast<size_t>(x)][static_cast<size_t>(z)])
      return;
    if (cell.lsm >= patches.size() || patches[cell.lsm].empty()) return;
    const std::vector<uint16_t>& list = patches[cell.lsm];
    cell.lsm = list[static_cast<size_t>(randBetween(ctx.rng, 0, static_cast<int64_t>(list.size()) - 1))];
  });
}

}  // namespace qn
