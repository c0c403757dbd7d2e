// Interior hollowing of the upright grid: a cell is emptied when the whole box
// of cells around it is solid, which leaves a shell of the chosen wall and
// floor thickness; optional support walls stay standing through the hollow.
// In landscape mode the same stage opens the terrain's understructure: no
// floor, a crust below the surface, 2 x 2 support columns, the interior
// colour and a black skirt along the terrain border.
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "voxel/voxel.h"

namespace qn {

namespace {

constexpr int64_t kPlate = 3024;
constexpr int64_t kLsThickness = 3;       // landscape crust in plates
constexpr int64_t kLsColumnSpacing = 8;   // landscape support columns, in studs
constexpr int16_t kLsInteriorColour = -12;
constexpr int16_t kLsColumnColour = -13;
constexpr int16_t kBlack = 0;

// In-place erosion of a byte mask along one axis. The mask is viewed as
// blocks x length x width (the axis runs with stride `width`); afterwards an
// element is 1 when every element from `before` positions before it to
// `after` positions after it along the axis lies inside the line and was 1.
// A running count of consecutive ones per lane decides each window.
void erode(std::vector<uint8_t>& mask, int64_t blocks, int64_t length, int64_t width, int64_t before, int64_t after,
           std::vector<int32_t>& run) {
  if (before + after + 1 > length) {
    std::fill(mask.begin(), mask.end(), 0);
    return;
  }
  const int64_t need = before + after + 1;
  run.assign(static_cast<size_t>(width), 0);
  for (int64_t b = 0; b < blocks; ++b) {
    std::fill(run.begin(), run.end(), 0);
    uint8_t* base = mask.data() + b * length * width;
    for (int64_t i = 0; i < length; ++i) {
      const uint8_t* in = base + i * width;
      for (int64_t w = 0; w < width; ++w) run[static_cast<size_t>(w)] = in[w] ? run[static_cast<size_t>(w)] + 1 : 0;
      // The window of position i - after ends here; its row has been read.
      if (i >= after) {
        uint8_t* out = base + (i - after) * width;
        for (int64_t w = 0; w < width; ++w) out[w] = run[static_cast<size_t>(w)] >= need ? 1 : 0;
      }
    }
    // Windows that would reach past the end of the line.
    for (int64_t i = std::max<int64_t>(0, length - after); i < length; ++i)
      std::fill(base + i * width, base + (i + 1) * width, 0);
  }
}

// One byte per cell of the grid: 1 where the box from (x - rx, y - down,
// z - rz) to (x + rx, y + up, z + rz) lies inside the grid, spare cells
// included, and every cell of it is solid. The box test is separable, so it
// runs as three sweeps whatever the box size.
std::vector<uint8_t> freeBoxes(const OrientGrid& grid, int64_t rx, int64_t up, int64_t rz, int64_t down) {
  std::vector<uint8_t> mask(grid.data.size());
  for (size_t k = 0; k < mask.size(); ++k) mask[k] = grid.data[k].s == 1 ? 1 : 0;
  std::vector<int32_t> run;
  erode(mask, grid.n0 * grid.n1, grid.n2, 1, rz, rz, run);
  erode(mask, grid.n0, grid.n1, grid.n2, down, up, run);
  erode(mask, 1, grid.n0, grid.n1 * grid.n2, rx, rx, run);
  return mask;
}

std::optional<int64_t> elevation(const RunContext& ctx, int64_t mx, int64_t mz) {
  auto it = ctx.lsElevations.find({mx, mz});
  if (it == ctx.lsElevations.end()) return std::nullopt;
  return it->second;
}

// A missing column reads as 0.
int64_t elevationOr0(const RunContext& ctx, int64_t mx, int64_t mz) { return elevation(ctx, mx, mz).value_or(0); }

void retireOccupant(Catalogue& cat, PointT& cell) {
  retirePlaceholder(cat, cell);
  cell.p = 0;
  cell.i = 0;
}

// Solid cells below the lowest elevation of their own and the four side
// columns take the interior colour, the crust under the surface included; a
// column beside one without an elevation keeps its colours.
void colourInterior(RunContext& ctx, OrientGrid& grid) {
  const int64_t e0 = grid.n0 - kTo, e1 = grid.n1 - kTo, e2 = grid.n2 - kTo;
  for (int64_t mx = 0; mx < e0; ++mx)
    for (int64_t mz = 0; mz < e2; ++mz) {
      const int64_t limit =
          std::min({elevationOr0(ctx, mx, mz), elevationOr0(ctx, mx - 1, mz), elevationOr0(ctx, mx + 1, mz),
                    elevationOr0(ctx, mx, mz - 1), elevationOr0(ctx, mx, mz + 1)});
      for (int64_t my = 0; my < e1 && my < limit; ++my) {
        PointT& cell = grid.at(mx, my, mz);
        if (cell.s == 1) cell.c = kLsInteriorColour;
      }
    }
}

// Black skirt along the terrain border: border columns turn black up to the
// terrain, and hollow side cells under a solid cell are closed with black
// plates.
void edgeSkirt(RunContext& ctx, OrientGrid& grid) {
  const int64_t e0 = grid.n0 - kTo, e1 = grid.n1 - kTo, e2 = grid.n2 - kTo;
  static constexpr int64_t kSides[4][2] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}};
  for (int64_t mx = 0; mx < e0; ++mx)
    for (int64_t mz = 0; mz < e2; ++mz) {
      bool border = false;
      for (int64_t i = -2; i <= 2 && !border; ++i)
        for (int64_t j = -2; j <= 2 && !border; ++j)
          if (!elevation(ctx, mx + i, mz + j)) border = true;
      if (!border) continue;
      int64_t limit = std::numeric_limits<int64_t>::max();
      for (const auto& [dx, dz] : {std::pair<int64_t, int64_t>{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        if (auto e = elevation(ctx, mx + dx, mz + dz)) limit = std::min(limit, *e);
      for (int64_t my = 0; my < e1 && my < limit; ++my) {
        grid.at(mx, my, mz).c = kBlack;
        for (const auto& side : kSides) {
          const int64_t nx = mx + side[0], nz = mz + side[1];
          if (!checkValidIndex(grid, nx, my + 1, nz)) continue;
          PointT& cell = grid.at(nx, my, nz);
          if (cell.s != 2 || grid.at(nx, my + 1, nz).s != 1) continue;
          cell.s = 1;
          makePlaceholder(ctx.cat, grid, nx, my, nz, kPlate);
          cell.c = kBlack;
        }
      }
    }
}

}  // namespace

void voidInterior(RunContext& ctx) {
  OrientGrid& grid = ctx.grid(5);
  if (grid.empty()) return;
  const Settings& s = ctx.settings;
  const bool ls = s.landscape;
  const int64_t rx = ls ? 2 : s.voidX, rz = ls ? 2 : s.voidZ;
  const int64_t up = ls ? kLsThickness : s.voidY, down = ls ? 0 : s.voidY;
  // A negative reach would make an empty box that every cell passes, empty
  // cells included, and support walls need an interval of at least 1. The
  // settings loader refuses both; should they still arrive, nothing is
  // hollowed.
  if (rx < 0 || rz < 0 || up < 0 || down < 0) return;
  const bool support = s.doSupportGrid;
  if (support && s.supportGrid < 1) return;

  // Every box test sees the grid as it was before this stage. A reach past
  // the grid frees nothing more than one of the grid's own length, and kept
  // that short it cannot overflow the box arithmetic.
  const std::vector<uint8_t> freeCell = freeBoxes(grid, std::min(rx, grid.n0), std::min(up, grid.n1),
                                                  std::min(rz, grid.n2), std::min(down, grid.n1));
  const int64_t e0 = grid.n0 - kTo, e1 = grid.n1 - kTo, e2 = grid.n2 - kTo;
  for (int64_t mx = 0; mx < e0; ++mx) {
    if (support && mx % s.supportGrid < 2) continue;
    for (int64_t my = 0; my < e1; ++my)
      for (int64_t mz = 0; mz < e2; ++mz) {
        if (!freeCell[static_cast<size_t>(grid.index(mx, my, mz))]) continue;
        if (support && mz % s.supportGrid < 2) continue;
        PointT& cell = grid.at(mx, my, mz);
        cell.s = 2;
        retireOccupant(ctx.cat, cell);
      }
  }
  if (!ls) return;

  colourInterior(ctx, grid);
  // Support columns: the hollowed cells at x and z 0 and 1 modulo the column
  // spacing are rebuilt, in the order they were found.
  for (int64_t mx = 0; mx < e0; ++mx) {
    if (mx % kLsColumnSpacing >= 2) continue;
    for (int64_t my = 0; my < e1; ++my)
      for (int64_t mz = 0; mz < e2; ++mz) {
        if (mz % kLsColumnSpacing >= 2 || !freeCell[static_cast<size_t>(grid.index(mx, my, mz))]) continue;
        PointT& cell = grid.at(mx, my, mz);
        cell.s = 1;
        makePlaceholder(ctx.cat, grid, mx, my, mz, kPlate);
        cell.c = kLsColumnColour;
      }
  }
  edgeSkirt(ctx, grid);
}

}  // namespace qn
