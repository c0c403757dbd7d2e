// The understructure: parts and placeholders nobody can see lose their
// palette colour, so the writer gives them the cheapest one, and the upright
// grid is merged again so the neutral placeholders can join larger plates.
#include <algorithm>

#include "connectivity/connectivity.h"
#include "landscape/landscape.h"
#include "placement/placement.h"

namespace qn {

namespace {

constexpr int32_t kObjectMarker = -15;
constexpr int64_t kPlate = 3024;

// Neighbours that never hide a face: the studless tops of cheese slopes and
// tiles would show whatever colour lies under them.
bool grooved(int64_t part) {
  static constexpr std::array<int64_t, 10> parts = {54200, 85984, 3069, 63864, 2431, 6636, 3068, 14719, 26603, 87079};
  return std::find(parts.begin(), parts.end(), part) != parts.end();
}

using Offsets = std::array<std::array<int64_t, 3>, 5>;
// The face toward the ground is never tested: upright parts rest on
// something, sideways ones hang over the model's lower side.
constexpr Offsets kUpright = {{{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
constexpr Offsets kSideways = {{{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}}};

bool visible(const RunContext& ctx, const Part& rec, const PiID& id) {
  if (id.orient < 1 || id.orient > 6) return true;
  const OrientGrid& grid = ctx.point[static_cast<size_t>(id.orient - 1)];
  const Offsets& offsets = id.orient == 5 ? kUpright : kSideways;
  const int64_t turn = id.q % 10 - 1;
  if (turn < 0 || static_cast<size_t>(turn) >= rec.pa.size()) return false;
  for (const Cell& c : rec.pa[static_cast<size_t>(turn)]) {
    if (c.size() < 3) continue;
    for (const auto& o : offsets) {
      const int64_t a = id.x + c[0] + o[0], b = id.y + c[1] + o[1], d = id.z + c[2] + o[2];
      if (!checkValidIndex(grid, a, b, d)) continue;
      const PointT& n = grid.at(a, b, d);
      if (n.p == id.p && n.i == id.i) continue;
      if (n.p == kObjectMarker || (n.s != 1 && n.s != 2) || grooved(n.p)) return true;
    }
  }
  return false;
}

bool isPlate(const RunContext& ctx, int32_t part) {
  auto it = ctx.cat.md.find(part);
  return it != ctx.cat.md.end() && it->second.t == "plate";
}

}  // namespace

void lsRecolorInterior(RunContext& ctx) {
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end()) continue;
    Part& rec = it->second;
    if (rec.t != "plate" && rec.t != "c plate" && rec.t != "brick" && rec.t != "c brick") continue;
    for (const PiID& id : rec.ids) {
      if (id.i < 0 || static_cast<size_t>(id.i) >= rec.locArr.size() || !rec.locArr[static_cast<size_t>(id.i)].v)
        continue;
      if (visible(ctx, rec, id)) continue;
      if (static_cast<size_t>(id.i) < rec.c.size()) rec.c[static_cast<size_t>(id.i)] = kNeutralColorPlaceholder;
    }
  }
}

void lsRecolorPlates(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  static constexpr std::array<std::array<int64_t, 3>, 6> faces = {
      {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
  for (int64_t x = 1; x < grid.n0 - kMo - kTo; ++x)
    for (int64_t y = 1; y < grid.n1 - kMo - kTo; ++y)
      for (int64_t z = 1; z < grid.n2 - kMo - kTo; ++z) {
        PointT& cell = grid.at(x, y, z);
        if (cell.p != kPlate || cell.s != 1) continue;
        bool enclosed = true;
        for (const auto& f : faces)
          if (grid.at(x + f[0], y + f[1], z + f[2]).s == 0) enclosed = false;
        for (size_t k = 0; enclosed && k < faces.size(); ++k)
          enclosed = isPlate(ctx, grid.at(x + faces[k][0], y + faces[k][1], z + faces[k][2]).p);
        if (enclosed) cell.c = static_cast<int16_t>(kNeutralColorPlaceholder);
      }
}

void lsRestructureUnderstructure(RunContext& ctx) {
  for (int g : {5, 1, 2, 3, 4}) lsRecolorPlates(ctx, ctx.grid(g));
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end() || it->second.a != 1) continue;
    if (it->second.t == "plate")
      replaceN(ctx, p, ctx.grid(5), false, false);
    else if (it->second.t == "c plate")
      replaceSlope(ctx, p, ctx.grid(5), false);
  }
  // Always two passes, whatever "c_v_passes" says and whatever the first
  // removes (the main cull stops at a pass that removes nothing); the counts
  // are nobody's business here. Landscape mode builds no links (connectivity
  // and the main cull are off), so the passes judge by the cells alone: a part
  // with studs, anchored above the lowest four plates, goes when its stud
  // cells all lie outside the grid, or when its tubes all face the hollowed
  // interior from cells of a placeholder colour.
  cull(ctx);
  cull(ctx);
}

}  // namespace qn
