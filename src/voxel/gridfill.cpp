// The interior fill of the orientation grids: every empty cell of a voxel
// that builds in a grid's stud direction becomes a 1 x 1 plate or tile
// placeholder when it lies inside the model; then single-cell gaps along the
// studs are closed.
#include <vector>

#include "core/core.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

// How the six fills differ. Index 1 of every grid counts plates toward the
// studs; indices 0 and 2 count studs. `back[a]` is the offset of a
// descending index (position = length - back - index), 0 for an ascending one.
struct FillSpec {
  const char* word;     // stud direction in the console lines
  int64_t back[3];      // 0: ascending; else mirrored with this offset
};

constexpr FillSpec kFills[6] = {
    {"forward", {18, 0, 0}},   // 1: x falls along index 0, z rises with the plates
    {"left", {17, 18, 0}},     // 2: z falls along index 0, x falls with the plates
    {"backward", {0, 18, 0}},  // 3: x along index 0, z falls with the plates
    {"right", {0, 0, 0}},      // 4: z along index 0, x rises with the plates
    {"upward", {0, 0, 0}},     // 5: x along index 0, y rises with the plates
    {"downward", {17, 18, 0}}, // 6: x falls along index 0, y falls with the plates
};

int64_t gridLength(const OrientGrid& grid, int a) { return a == 0 ? grid.n0 : (a == 1 ? grid.n1 : grid.n2); }

int64_t voxelLength(const Grid3<PointvT>& pv, int axis) { return axis == 0 ? pv.n0 : (axis == 1 ? pv.n1 : pv.n2); }

int64_t voxelStride(const Grid3<PointvT>& pv, int axis) {
  return axis == 0 ? pv.n1 * pv.n2 : (axis == 1 ? pv.n2 : 1);
}

// Per grid index: its voxel coordinate (-1 outside pointv), that coordinate's
// share of the flat voxel index, and the model coordinate of the test point
// along the index's model axis. Built once per fill, so the scan itself only
// adds three table entries per cell.
struct AxisTable {
  std::vector<int64_t> coord;
  std::vector<int64_t> flat;
  std::vector<double> model;
};

AxisTable axisTable(const RunContext& ctx, const OrientGrid& grid, int a, int64_t back) {
  const int va = voxelAxisOf(grid.number, a);
  const int64_t L = gridLength(grid, a);
  const int64_t limit = voxelLength(ctx.pointv, va);
  const int64_t stride = voxelStride(ctx.pointv, va);
  const double u = ctx.univScale;
  const double offset = va == 0 ? ctx.studOffsetI : (va == 1 ? ctx.studOffsetJ : ctx.studOffsetK);
  // The grid length the mirrored position counts from: the plate axis counts
  // from its own length, index 0 from L0.
  const int64_t base = a == 1 ? grid.n1 : grid.n0;
  AxisTable t;
  t.coord.resize(static_cast<size_t>(L));
  t.flat.resize(static_cast<size_t>(L));
  t.model.resize(static_cast<size_t>(L));
  for (int64_t i = 0; i < L; ++i) {
    const int64_t c = axisVoxel(grid, a, i);
    const bool in = c >= 1 && c < limit;
    t.coord[static_cast<size_t>(i)] = in ? c : -1;
    t.flat[static_cast<size_t>(i)] = in ? c * stride : -1;
    const int64_t pos = back == 0 ? i : base - back - i;
    // The plate's face toward the studs lies on a cell border, where a face
    // of the model may lie too: it is judged a hair inside the plate.
    double studs;
    if (a != 1)
      studs = static_cast<double>(pos) + 0.5;  // the cell's centre
    else if (back == 0)
      studs = static_cast<double>(pos) / 2.5 + 0.4 - kBorderSnap;  // the plate's upper face
    else
      studs = static_cast<double>(pos) / 2.5 + kBorderSnap;  // the plate's lower face
    t.model[static_cast<size_t>(i)] = studs / u - offset;
  }
  return t;
}

std::string fillLine(const RunContext& ctx, int g, const std::string& pct) {
  if (g == 5) return vf("Assessed %v%% of points %v", pct, ctx.settings.doSNOT ? "for upward orientation" : "");
  return vf("Assessed %v%% of points for %v orientation", pct, kFills[g - 1].word);
}

std::string percentOf(int64_t done, int64_t total) {
  return fmtV(static_cast<double>(done * 10000 / total) / 100);
}

}  // namespace

void gridGen(RunContext& ctx, int g) {
  if (g < 1 || g > 6) return;
  OrientGrid& grid = ctx.grid(g);
  say(ctx, fillLine(ctx, g, "0.00"));
  if (grid.empty() || ctx.pointv.empty() || grid.n0 <= kTo || grid.n1 <= kTo || grid.n2 <= kTo) {
    say(ctx, fillLine(ctx, g, "100.00") + "\n");
    return;
  }
  const FillSpec& spec = kFills[g - 1];
  const bool landscape = ctx.settings.landscape && g == 5;
  const Grid3<PointvT>& pv = ctx.pointv;
  AxisTable ax[3];
  for (int a = 0; a < 3; ++a) ax[a] = axisTable(ctx, grid, a, spec.back[a]);
  // Model axes of the three indices, to place the test point.
  int modelAxis[3];
  for (int a = 0; a < 3; ++a) modelAxis[a] = voxelAxisOf(g, a);
  // The neighbour on the stud side lies two voxel indices along the plate
  // axis's voxel axis, upward when the plates rise with the model axis.
  const int plateVoxelAxis = modelAxis[1];
  const int64_t plateStep = spec.back[1] == 0 ? 2 : -2;
  const int64_t plateLimit = voxelLength(pv, plateVoxelAxis);
  const int64_t plateStride = voxelStride(pv, plateVoxelAxis);
  const int64_t L0 = grid.n0, L1 = grid.n1, L2 = grid.n2;

  auto fillCell = [&](int64_t mx, int64_t my, int64_t mz) {
    const int64_t f0 = ax[0].flat[static_cast<size_t>(mx)], f1 = ax[1].flat[static_cast<size_t>(my)],
                  f2 = ax[2].flat[static_cast<size_t>(mz)];
    if (f0 < 0 || f1 < 0 || f2 < 0) return;
    const int64_t vflat = f0 + f1 + f2;
    const PointvT& V = pv.data[static_cast<size_t>(vflat)];
    if (V.orient != g) return;
    PointT& cell = grid.at(mx, my, mz);
    if (cell.s != 0) return;
    // The voxel one step toward the studs; outside pointv it counts as empty.
    const int64_t nc = ax[1].coord[static_cast<size_t>(my)] + plateStep;
    const PointvT* N =
        (nc >= 0 && nc < plateLimit) ? &pv.data[static_cast<size_t>(vflat + plateStep * plateStride)] : nullptr;
    bool inside;
    if (landscape) {
      inside = (my + 1 < L1 && grid.at(mx, my + 1, mz).s == 1) || (V.s == 1 && N && N->s == 1 && N->orient != 5);
    } else if (V.full) {
      inside = true;
    } else {
      double p[3];
      for (int a = 0; a < 3; ++a) {
        const int64_t i = a == 0 ? mx : (a == 1 ? my : mz);
        p[modelAxis[a]] = ax[a].model[static_cast<size_t>(i)];
      }
      inside = polyAnalyze(ctx, p[0], p[1], p[2]);
    }
    if (!inside) return;
    cell.s = 1;
    // A tile at the voxel's stud face where the voxel beyond builds in
    // another direction.
    const int64_t pos = spec.back[1] == 0 ? my : L1 - spec.back[1] - my;
    const bool studFace = spec.back[1] == 0 ? pos % 5 == 4 : pos % 5 == 0;
    bool tile = false;
    if (studFace && N) {
      const int d = N->orient;
      tile = g == 5 ? (d >= 1 && d <= 6 && d != 5) : (d != 0 && d != g);
    }
    makePlaceholder(ctx.cat, grid, mx, my, mz, tile ? 3070 : 3024);
    if (landscape) {
      // The material comes down the column while the voxel above builds
      // upward too; otherwise from the voxel itself.
      const bool fromAbove = N && N->orient == 5 && my + 1 < L1;
      PointT& filled = grid.at(mx, my, mz);
      if (fromAbove) {
        filled.lsm = grid.at(mx, my + 1, mz).lsm;
      } else {
        int64_t v[3];
        for (int a = 0; a < 3; ++a) {
          const int64_t i = a == 0 ? mx : (a == 1 ? my : mz);
          v[modelAxis[a]] = ax[a].coord[static_cast<size_t>(i)];
        }
        if (checkValidIndex(ctx.pointvL, v[0], v[1], v[2])) filled.lsm = ctx.pointvL.at(v[0], v[1], v[2]);
      }
      // A cell that no face's material reached takes the nearest face's,
      // judged at the centre of the cell's upper face.
      if (filled.lsm == 0) {
        const double u = ctx.univScale;
        const std::string m =
            lsMaterial(ctx, (static_cast<double>(mx) + 0.5) / u - ctx.studOffsetI,
                       (static_cast<double>(my) / 2.5 + 0.4) / u - ctx.studOffsetJ,
                       (static_cast<double>(mz) + 0.5) / u - ctx.studOffsetK);
        filled.lsm = lsMaterialIndex(ctx, m);
      }
      filled.c = static_cast<int16_t>(lsColor(ctx, filled));
    }
  };

  if (g == 5) {
    // Layers from the first spare layer down, so a landscape column fills
    // from its surface cells downward.
    const int64_t top = L1 - kTo;
    for (int64_t my = top; my >= 0; --my) {
      for (int64_t mx = 0; mx < L0 - kTo; ++mx)
        for (int64_t mz = 0; mz < L2 - kTo; ++mz) fillCell(mx, my, mz);
      progress(ctx, [&] { return fillLine(ctx, g, percentOf(top - my, top)); });
    }
  } else {
    for (int64_t mx = 0; mx < L0 - kTo; ++mx) {
      for (int64_t my = 0; my < L1 - kTo; ++my)
        for (int64_t mz = 0; mz < L2 - kTo; ++mz) fillCell(mx, my, mz);
      progress(ctx, [&] { return fillLine(ctx, g, percentOf(mx, L0 - kTo)); });
    }
  }
  say(ctx, fillLine(ctx, g, "100.00") + "\n");
}

void edgeFill(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const int64_t L0 = grid.n0, L1 = grid.n1, L2 = grid.n2;
  for (int64_t my = 1; my < L1 - kTo; ++my)
    for (int64_t mx = 0; mx < L0 - kTo; ++mx)
      for (int64_t mz = 0; mz < L2 - kTo; ++mz) {
        PointT& cell = grid.at(mx, my, mz);
        if (cell.s != 0) continue;
        const PointT& below = grid.at(mx, my - 1, mz);
        const PointT& above = grid.at(mx, my + 1, mz);
        if (below.s != 1 || above.s != 1) continue;
        cell.s = 1;
        cell.c = above.c;
        makePlaceholder(ctx.cat, grid, mx, my, mz, 3024);
      }
}

}  // namespace qn
