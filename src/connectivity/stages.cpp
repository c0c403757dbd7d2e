#include <unordered_set>

#include "catalogue/catalogue.h"
#include "connectivity/connectivity.h"
#include "placement/placement.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

constexpr int32_t kPlate = 3024;
constexpr int32_t kTile = 3070;

void invalidate(Catalogue& cat, int64_t p, int64_t i) {
  if (!instanceValid(cat, p, i)) return;
  cat.md.find(p)->second.locArr[static_cast<size_t>(i)].v = false;
}

// The flange cells of a bracket in the sideways grid it faces, by the rule
// the bracket placer used: the two cells at level 2 of the lower row of the
// voxel above the anchor, side by side along index 0. Only cells that still
// name the bracket count.
std::vector<std::array<int64_t, 3>> flangeCells(RunContext& ctx, const PiID& id, OrientGrid*& t) {
  std::vector<std::array<int64_t, 3>> out;
  t = nullptr;
  const OrientGrid* g = ctx.gridInUse(id.orient);
  if (!g || !checkValidIndex(*g, id.x, id.y + 3, id.z)) return out;
  const int32_t link = g->at(id.x, id.y + 3, id.z).v;
  if (link < 0 || static_cast<size_t>(link) >= ctx.pointv.data.size()) return out;
  t = ctx.gridInUse(faceDirection(orientID(*g), (id.q % 10) - 1, 0));
  if (!t) return out;
  const std::array<int64_t, 3> uv = linkedVoxel(ctx.pointv, link);
  int64_t lo[3];
  for (int a = 0; a < 3; ++a) {
    const IndexRange r = axisCells(*t, a, uv[static_cast<size_t>(voxelAxisOf(orientID(*t), a))]);
    if (r.lo >= r.hi) return out;
    lo[a] = r.lo;
  }
  for (const std::array<int64_t, 3>& c : {std::array<int64_t, 3>{lo[0] + 1, lo[1] + 2, lo[2]},
                                          std::array<int64_t, 3>{lo[0], lo[1] + 2, lo[2]}}) {
    if (!checkValidIndex(*t, c[0], c[1], c[2])) continue;
    const PointT& k = t->at(c[0], c[1], c[2]);
    if (k.p == id.p && k.i == id.i) out.push_back(c);
  }
  return out;
}

// Breaks `inst` and its neighbours; `skip` holds the disconnected instances,
// which are broken in their own turn.
std::vector<PriorityCell> breakAround(RunContext& ctx, const PiID& inst, const std::unordered_set<uint64_t>& skip) {
  std::vector<PriorityCell> result;
  Catalogue& cat = ctx.cat;
  auto it = cat.md.find(inst.p);
  OrientGrid* g = ctx.gridInUse(inst.orient);
  if (it == cat.md.end() || !g) return result;
  const int64_t turn = (inst.q % 10) - 1;
  std::vector<PiID> candidates{inst};
  std::unordered_set<uint64_t> taken{instanceKey(inst.p, inst.i)};
  static constexpr int64_t offset[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (const Cell& c : turnCells(it->second.pa, turn)) {
    const int64_t x = inst.x + cellComponent(c, 0), y = inst.y + cellComponent(c, 1), z = inst.z + cellComponent(c, 2);
    for (const auto& o : offset) {
      const int64_t nx = x + o[0], ny = y + o[1], nz = z + o[2];
      if (!checkValidIndex(*g, nx, ny, nz)) continue;
      // Reserved air names the part it belongs to: that part is a neighbour.
      const PointT& b = g->at(nx, ny, nz);
      if (b.p == 0 || b.p == kPlate || b.p == kTile) continue;
      if (taken.count(instanceKey(b.p, b.i)) || skip.count(instanceKey(b.p, b.i)) || !instanceValid(cat, b.p, b.i)) continue;
      taken.insert(instanceKey(b.p, b.i));
      candidates.push_back(cat.md.find(b.p)->second.ids[static_cast<size_t>(b.i)]);
    }
  }
  for (size_t k = 0; k < candidates.size(); ++k) {
    const PiID cand = candidates[k];
    const Part& rec = cat.md.find(cand.p)->second;
    const int64_t placeholder = (rec.t == "tile" || cand.p == kTile) ? kTile : kPlate;
    invalidate(cat, cand.p, cand.i);
    OrientGrid* cg = ctx.gridInUse(cand.orient);
    if (!cg) continue;
    const std::vector<Cell>& cells = turnCells(rec.pa, (cand.q % 10) - 1);
    for (const Cell& c : cells) {
      const int64_t x = cand.x + cellComponent(c, 0), y = cand.y + cellComponent(c, 1), z = cand.z + cellComponent(c, 2);
      if (!checkValidIndex(*cg, x, y, z)) continue;
      const PointT& cell = cg->at(x, y, z);
      invalidate(cat, cell.p, cell.i);
      // State and colour stay: the placeholder takes the cell's own colour.
      makePlaceholder(cat, *cg, x, y, z, placeholder);
      if (k == 0) result.push_back({x, y, z, cand.orient - 1});
    }
    // A bracket's flange stands in two cells of the sideways grid; left
    // naming the broken bracket they would vanish from the model.
    if (rec.t == "SNOT bracket") {
      OrientGrid* t = nullptr;
      for (const std::array<int64_t, 3>& f : flangeCells(ctx, cand, t)) makePlaceholder(cat, *t, f[0], f[1], f[2], kPlate);
    }
  }
  return result;
}

}  // namespace

std::vector<PriorityCell> breakPartAdjacents(RunContext& ctx, const PiID& inst) {
  std::unordered_set<uint64_t> skip;
  for (const PiID& d : ctx.disconnected) skip.insert(instanceKey(d.p, d.i));
  return breakAround(ctx, inst, skip);
}

void reconnect(RunContext& ctx, int64_t iteration) {
  const Settings& s = ctx.settings;
  Catalogue& cat = ctx.cat;
  const bool flip = iteration % 2 != 0;
  std::unordered_set<uint64_t> skip;
  for (const PiID& d : ctx.disconnected) skip.insert(instanceKey(d.p, d.i));
  std::vector<PriorityCell> priority;
  for (const PiID& d : ctx.disconnected) {
    if (!instanceValid(cat, d.p, d.i)) continue;
    const std::vector<PriorityCell> cells = breakAround(ctx, d, skip);
    priority.insert(priority.end(), cells.begin(), cells.end());
  }
  auto enabled = [&](int64_t p) -> const Part* {
    auto it = cat.md.find(p);
    return it != cat.md.end() && it->second.a == 1 ? &it->second : nullptr;
  };
  // Copies: the placers add instances and may move the records' lists.
  const std::vector<int64_t> order = cat.mi;
  for (const PriorityCell& pc : priority) {
    OrientGrid& g = ctx.point[static_cast<size_t>(pc[3])];
    for (int64_t p : order) {
      const Part* rec = enabled(p);
      if (!rec) continue;
      const std::string t = rec->t;
      if (s.brickMode) {
        if (t == "c brick") replaceSi(ctx, p, g, pc[0], pc[1], pc[2]);
      } else if (t == "plate") {
        replaceNi(ctx, p, g, pc[0], pc[1], pc[2], flip);
      } else if (t == "c plate" || t == "w plate") {
        replaceSi(ctx, p, g, pc[0], pc[1], pc[2]);
      } else if (t == "tile") {
        replaceTi(ctx, p, g, pc[0], pc[1], pc[2]);
      }
    }
  }
  if (s.brickMode) {
    const size_t n = priority.size();
    for (size_t k = 0; k < n; ++k) {
      const PriorityCell& pc = priority[iteration < 2 ? k : n - 1 - k];
      OrientGrid& g = ctx.point[static_cast<size_t>(pc[3])];
      for (int64_t p : order) {
        const Part* rec = enabled(p);
        if (rec && rec->t == "brick") replaceNi(ctx, p, g, pc[0], pc[1], pc[2], flip);
      }
    }
  }
  std::vector<int> grids{5};
  if (s.doSNOT) {
    grids.insert(grids.end(), {1, 2, 3, 4});
    if (s.doUpsideDown) grids.push_back(6);
  }
  for (int64_t p : order) {
    const Part* rec = enabled(p);
    if (!rec) continue;
    const std::string t = rec->t;
    if (s.brickMode) {
      if (t == "brick" && !ctx.grid(5).empty()) replaceN(ctx, p, ctx.grid(5), false, flip);
      continue;
    }
    for (int g : grids) {
      OrientGrid& grid = ctx.grid(g);
      if (grid.empty()) continue;
      if (t == "plate")
        replaceN(ctx, p, grid, false, flip);
      else if (t == "c plate" || t == "w plate")
        replaceSlope(ctx, p, grid, false);
      else if (t == "tile")
        replaceT(ctx, p, grid, false);
    }
  }
}

namespace {

// Open air: outside the grid, empty, or the reserved open side of a slope or
// SNOT part. Cells hollowed by hollowing or by an earlier cull pass are not:
// they lie inside the model.
bool openAir(const OrientGrid& g, int64_t x, int64_t y, int64_t z) {
  if (!checkValidIndex(g, x, y, z)) return true;
  const uint8_t s = g.at(x, y, z).s;
  return s == 0 || s == 5;
}

// Whether the part shows: a stud cell, the cell below a tube cell, or a cell
// beside one of its cells across any face is open air. The stud and tube
// cells mostly sit beside its top and bottom cells, but the brick-mode
// records of some parts place them apart from the cells the part fills, so
// they are looked at on their own. A slope's open side is its own reserved
// air, so a slope with one always shows. The part's own cells are solid and
// never read as open air, so they need no exclusion.
bool showsToOpenAir(const OrientGrid& g, const PiID& id, const std::vector<Cell>& studs,
                    const std::vector<Cell>& tubes, const std::vector<Cell>& cells) {
  for (const Cell& c : studs)
    if (openAir(g, id.x + cellComponent(c, 0), id.y + cellComponent(c, 1), id.z + cellComponent(c, 2))) return true;
  for (const Cell& c : tubes)
    if (openAir(g, id.x + cellComponent(c, 0), id.y + cellComponent(c, 1) - 1, id.z + cellComponent(c, 2)))
      return true;
  static constexpr int64_t kFaces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Cell& c : cells) {
    const int64_t x = id.x + cellComponent(c, 0), y = id.y + cellComponent(c, 1), z = id.z + cellComponent(c, 2);
    for (const auto& f : kFaces)
      if (openAir(g, x + f[0], y + f[1], z + f[2])) return true;
  }
  return false;
}

}  // namespace

int64_t cull(RunContext& ctx) {
  Catalogue& cat = ctx.cat;
  const bool landscape = ctx.settings.landscape;
  std::vector<PiID> toCull;
  for (int64_t p : cat.mi) {
    auto it = cat.md.find(p);
    if (it == cat.md.end()) continue;
    const Part& rec = it->second;
    for (const PiID& id : rec.ids) {
      if (!instanceValid(cat, id.p, id.i) || linksOf(cat, id).size() >= 2) continue;
      if (landscape && id.y <= 3) continue;
      const OrientGrid* g = ctx.gridInUse(id.orient);
      if (!g) continue;
      const int64_t turn = (id.q % 10) - 1;
      const std::vector<Cell>& studs = turnCells(rec.studs, turn);
      if (studs.empty()) continue;
      const std::vector<Cell>& tubes = turnCells(rec.tubes, turn);
      // Outside landscape mode a part with any face on the open air shows,
      // and stays whatever faces the hollow on its other sides: removing it
      // would open the hollow to the outside. Landscape terrain has no such
      // holes; its understructure passes keep their own rule.
      if (!landscape && showsToOpenAir(*g, id, studs, tubes, turnCells(rec.pa, turn))) continue;
      // In landscape mode any stud cell inside the grid fails the stud side,
      // so the tube side decides for every part with a stud inside the grid.
      bool studSide = true;
      for (const Cell& c : studs) {
        const int64_t x = id.x + cellComponent(c, 0), y = id.y + cellComponent(c, 1), z = id.z + cellComponent(c, 2);
        if (!checkValidIndex(*g, x, y, z)) continue;
        if (landscape || g->at(x, y, z).s != 2) {
          studSide = false;
          break;
        }
      }
      if (studSide) {
        toCull.push_back(id);
        continue;
      }
      // A part without tube cells stands on nothing it could be judged by
      // (an inverted slope): only its stud side can cull it.
      if (tubes.empty()) continue;
      bool tubeSide = true;
      for (const Cell& c : tubes) {
        const int64_t x = id.x + cellComponent(c, 0), y = id.y + cellComponent(c, 1), z = id.z + cellComponent(c, 2);
        if (!checkValidIndex(*g, x, y - 1, z)) continue;
        // In landscape mode the part's own cell above must also hold a
        // placeholder colour.
        if (g->at(x, y - 1, z).s != 2 || (landscape && (!checkValidIndex(*g, x, y, z) || g->at(x, y, z).c >= 0))) {
          tubeSide = false;
          break;
        }
      }
      if (tubeSide) toCull.push_back(id);
    }
  }
  for (const PiID& id : toCull) {
    Part& rec = cat.md.find(id.p)->second;
    rec.locArr[static_cast<size_t>(id.i)].v = false;
    OrientGrid* g = ctx.gridInUse(id.orient);
    for (const Cell& c : turnCells(rec.pa, (id.q % 10) - 1)) {
      const int64_t x = id.x + cellComponent(c, 0), y = id.y + cellComponent(c, 1), z = id.z + cellComponent(c, 2);
      // The cell keeps its occupant and colour; hollow, it is no longer
      // written.
      if (checkValidIndex(*g, x, y, z)) g->at(x, y, z).s = 2;
    }
  }
  return static_cast<int64_t>(toCull.size());
}

}  // namespace qn
