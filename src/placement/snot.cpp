// SNOT parts and SNOT brackets: the parts that join a region built in one
// stud direction to a region built in another. A SNOT part goes only where
// each of its side studs faces a voxel built in that stud's direction; a
// bracket lies on the top of a voxel under a sideways-built voxel, its
// flange taking two cells of that voxel in the sideways grid.
#include "catalogue/catalogue.h"
#include "placement/placement.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

constexpr int32_t kPlate = 3024;
constexpr int32_t kTile = 3070;
// The only fill count the restricted first pass takes: all 20 cells built,
// and not marked 77 for a sparse neighbour.
constexpr int32_t kFullVoxel = 20;

// Row g - 1: the stud direction that grid g's index 2 direction faces after
// 0, 1, 2, 3 quarter turns (i0, i1, i2) -> (-i2, i1, i0), through the axis
// map of the coarse voxels.
constexpr int kFaceBase[6][4] = {{5, 4, 6, 2}, {5, 1, 6, 3}, {5, 2, 6, 4},
                                 {5, 3, 6, 1}, {1, 2, 3, 4}, {1, 4, 3, 2}};

const PointvT* linked(const RunContext& ctx, const PointT& c) {
  if (c.v < 0 || static_cast<size_t>(c.v) >= ctx.pointv.data.size()) return nullptr;
  return &ctx.pointv.data[static_cast<size_t>(c.v)];
}

bool inGrid(const OrientGrid& g, int64_t x, int64_t y, int64_t z) { return checkValidIndex(g, x, y, z); }

// The voxel level (0..4 from the voxel's lowest plate) of layer `my`: grids
// 2, 3 and 6 run their plate axis against the model's, so their level is
// counted from the far end; a layer beyond that end has none.
int64_t voxelLevel(const OrientGrid& grid, int64_t my) {
  const int g = orientID(grid);
  if (g == 1 || g == 4 || g == 5) return my % 5;
  const int64_t ny = grid.n1 - 18 - my;
  return ny < 0 ? -1 : 4 - ny % 5;
}

}  // namespace

int faceDirection(int g, int quad, int snotQuad) {
  if (g < 1 || g > 6) return 0;
  return kFaceBase[g - 1][((quad + snotQuad) % 4 + 4) % 4];
}

bool voxelSNOT(const RunContext& ctx, const OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int quad,
               int64_t snotLevel, int64_t snotQuad) {
  if (snotQuad < 0 || snotQuad > 3 || !inGrid(grid, mx, my, mz)) return false;
  const PointvT* v = linked(ctx, grid.at(mx, my, mz));
  if (!v || v->s != 1 || v->sPtCt < 1) return false;
  if (voxelLevel(grid, my) != snotLevel) return false;
  return v->orient == faceDirection(orientID(grid), quad, static_cast<int>(snotQuad));
}

namespace {

std::array<bool, 4> snotFit(const RunContext& ctx, const Part& rec, int64_t mx, int64_t my, int64_t mz,
                            const OrientGrid& grid, int64_t part, bool firstPass) {
  std::array<bool, 4> fit{false, false, false, false};
  if (!inGrid(grid, mx, my, mz)) return fit;
  const PointT& anchor = grid.at(mx, my, mz);
  const int64_t scol = anchor.c;
  if (ctx.settings.validateColors && !colorValidate(ctx, part, scol)) return fit;
  if (ctx.settings.landscape && !landscapeAdmits(ctx, part, anchor.lsm)) return fit;
  const bool restricted = firstPass && !ctx.settings.bypassSNOTFirstPassRestrictions;
  // Each turn fits when all its side studs and all its cells do; the side
  // studs go first as they fail at once inside the model.
  for (size_t q = 0; q < 4; ++q) {
    bool ok = q < rec.pa.size();
    if (ok && q < rec.sv.size())
      for (const Cell& s : rec.sv[q])
        if (!voxelSNOT(ctx, grid, mx + cellComponent(s, 0), my + cellComponent(s, 1), mz + cellComponent(s, 2),
                       static_cast<int>(q), rec.sl, cellComponent(s, 3))) {
          ok = false;
          break;
        }
    if (ok)
      for (const Cell& d : rec.pa[q]) {
        const int64_t x = mx + cellComponent(d, 0), y = my + cellComponent(d, 1), z = mz + cellComponent(d, 2);
        if (!inGrid(grid, x, y, z)) {
          ok = false;
          break;
        }
        const PointT& c = grid.at(x, y, z);
        const PointvT* v = linked(ctx, c);
        if (!v || !openPlaceholder(c, kPlate) || c.c != scol || (restricted && v->sPtCt != kFullVoxel)) {
          ok = false;
          break;
        }
      }
    fit[q] = ok;
  }
  return fit;
}

}  // namespace

std::array<bool, 4> snotfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                             int64_t part, bool firstPass) {
  return snotFit(ctx, partRecord(ctx.cat, part), mx, my, mz, grid, part, firstPass);
}

void replaceSNOT(RunContext& ctx, int64_t part, OrientGrid& grid, const OrientRow& row, bool firstPass) {
  if (grid.empty()) return;
  const Settings& s = ctx.settings;
  Part& rec = partRecord(ctx.cat, part);
  // With surface tiling both passes fit as first passes, and neither is held
  // to the first pass's fill count of 20.
  const bool folded = firstPass || s.tileSurface;
  const int64_t endY = grid.n1 - kTo, endX = grid.n0 - kTo, endZ = grid.n2 - kTo;
  for (int64_t my = 0; my < endY; ++my)
    visitOpenCandidates(grid, kPlate, my, 0, endX - 1, 0, endZ - 1, true, [&](int64_t mx, int64_t mz) {
      if (!openPlaceholder(grid.at(mx, my, mz), kPlate)) return;
      const std::array<bool, 4> fit = snotFit(ctx, rec, mx, my, mz, grid, part, folded);
      for (int q = 0; q < 4; ++q)
        if (fit[static_cast<size_t>(q)]) {
          placeShaped(ctx, part, rec, grid, mx, my, mz, q, row[static_cast<size_t>(q + 1)]);
          break;
        }
    });
  // The report is the front end's part list: every part with instances is
  // reported once, after its last grid of the second pass, surface tiling
  // or not.
  if (rec.ct > 0 && !firstPass && lastGridOfPass(s, orientID(grid))) reportPlaced(ctx, part);
}

// ---- brackets ------------------------------------------------------------------------

namespace {

// Anchor parity of each turn: the four corners of one voxel top offer one
// turn each.
bool parityFits(int q, int64_t mx, int64_t mz) {
  const bool oddX = mx % 2 != 0, oddZ = mz % 2 != 0;
  switch (q) {
    case 0: return oddX && !oddZ;
    case 1: return oddX && oddZ;
    case 2: return !oddX && oddZ;
    default: return !oddX && !oddZ;
  }
}

struct Flange {
  bool ok = false;
  std::array<int64_t, 3> a{}, b{};
};

// The flange cells in grid T of the voxel above the anchor: that voxel's two
// cells at level 2 in its lower row along index 2, side by side along index 0.
Flange flangeCells(const RunContext& ctx, const OrientGrid& grid, const OrientGrid& t, int64_t mx, int64_t my,
                   int64_t mz) {
  Flange f;
  if (t.empty() || !inGrid(grid, mx, my + 3, mz)) return f;
  const PointT& above = grid.at(mx, my + 3, mz);
  const PointvT* u = linked(ctx, above);
  if (!u || u->s != 1 || u->orient != orientID(t)) return f;
  const std::array<int64_t, 3> uv = linkedVoxel(ctx.pointv, above.v);
  int64_t lo[3];
  for (int a = 0; a < 3; ++a) {
    const IndexRange r = axisCells(t, a, uv[static_cast<size_t>(voxelAxisOf(orientID(t), a))]);
    if (r.lo >= r.hi) return f;
    lo[a] = r.lo;
  }
  f.a = {lo[0] + 1, lo[1] + 2, lo[2]};
  f.b = {lo[0], lo[1] + 2, lo[2]};
  f.ok = true;
  return f;
}

}  // namespace

bool sbChecker(const RunContext& ctx, const OrientGrid& grid, const OrientGrid& abovePoint, int64_t mx, int64_t my,
               int64_t mz) {
  const Flange f = flangeCells(ctx, grid, abovePoint, mx, my, mz);
  if (!f.ok || !inGrid(abovePoint, f.a[0], f.a[1], f.a[2]) || !inGrid(abovePoint, f.b[0], f.b[1], f.b[2]))
    return false;
  if (!openPlaceholder(abovePoint.at(f.a[0], f.a[1], f.a[2]), kPlate)) return false;
  // The flange fills B as well: a placeholder there is replaced, an empty
  // cell filled; a placed part, reserved air or a hollow cell would end up
  // under the flange.
  const PointT& b = abovePoint.at(f.b[0], f.b[1], f.b[2]);
  return (b.s == 1 && (b.p == kPlate || b.p == kTile)) || (b.s == 0 && b.p == 0);
}

bool sbSNOT(const RunContext& ctx, const OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, int quad) {
  // The tiles a bracket lies on are the top plate of their voxel.
  if (my % 5 != 4) return false;
  return sbChecker(ctx, grid, ctx.point[static_cast<size_t>(faceDirection(5, quad, 0) - 1)], mx, my, mz);
}

std::array<bool, 4> sbfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                           int64_t part) {
  std::array<bool, 4> fit{false, false, false, false};
  if (!inGrid(grid, mx, my, mz)) return fit;
  const Part& rec = partRecord(ctx.cat, part);
  const PointT& anchor = grid.at(mx, my, mz);
  const int64_t scol = anchor.c;
  if (ctx.settings.validateColors && !colorValidate(ctx, part, scol)) return fit;
  if (ctx.settings.landscape && !landscapeAdmits(ctx, part, anchor.lsm)) return fit;
  for (int q = 0; q < 4; ++q) {
    if (!parityFits(q, mx, mz) || static_cast<size_t>(q) >= rec.pa.size()) continue;
    bool ok = true;
    for (const Cell& d : rec.pa[static_cast<size_t>(q)]) {
      const int64_t x = mx + cellComponent(d, 0), y = my + cellComponent(d, 1), z = mz + cellComponent(d, 2);
      if (!inGrid(grid, x, y, z) || !openPlaceholder(grid.at(x, y, z), kTile) || grid.at(x, y, z).c != scol) {
        ok = false;
        break;
      }
    }
    fit[static_cast<size_t>(q)] = ok && sbSNOT(ctx, grid, mx, my, mz, q);
  }
  return fit;
}

void replaceSB(RunContext& ctx, int64_t part, OrientGrid& grid, const OrientRow& row, bool firstPass) {
  if (grid.empty()) return;
  Part& rec = partRecord(ctx.cat, part);
  const int64_t endY = grid.n1 - kTo, endX = grid.n0 - kTo, endZ = grid.n2 - kTo;
  for (int64_t my = 0; my < endY; ++my)
    visitOpenCandidates(grid, kTile, my, 0, endX - 1, 0, endZ - 1, true, [&](int64_t mx, int64_t mz) {
      if (!openPlaceholder(grid.at(mx, my, mz), kTile)) return;
      const std::array<bool, 4> fit = sbfree(ctx, mx, my, mz, grid, part);
      int q = 0;
      while (q < 4 && !fit[static_cast<size_t>(q)]) ++q;
      if (q == 4) return;
      OrientGrid& t = ctx.grid(faceDirection(5, q, 0));
      const Flange f = flangeCells(ctx, grid, t, mx, my, mz);
      placeShaped(ctx, part, rec, grid, mx, my, mz, q, row[static_cast<size_t>(q + 1)]);
      // The flange stands in two cells of the sideways grid: they name the
      // bracket, and whatever placeholder they held is no longer written.
      const PiID& id = rec.ids.back();
      for (const std::array<int64_t, 3>& at : {f.a, f.b}) {
        if (!inGrid(t, at[0], at[1], at[2])) continue;
        PointT& c = t.at(at[0], at[1], at[2]);
        retirePlaceholder(ctx.cat, c);
        // An empty B is filled now, so no later part claims it as air.
        if (c.s == 0) c.s = 1;
        t.occupy(at[0], at[1], at[2], id);
      }
    });
  // Without upside-down building the line follows each call; with it, the
  // second call (the upright grid is this placer's only grid).
  if (rec.ct > 0 && (!ctx.settings.doUpsideDown || !firstPass)) reportPlaced(ctx, part);
}

}  // namespace qn
