#include <limits>

#include "connectivity/connectivity.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

// The full identity of the instance a cell names (the cell keeps only part
// number and instance index).
PiID identityOf(const Catalogue& cat, int32_t p, int32_t i) {
  auto it = cat.md.find(p);
  if (it != cat.md.end() && i >= 0 && static_cast<size_t>(i) < it->second.ids.size())
    return it->second.ids[static_cast<size_t>(i)];
  PiID id;
  id.p = p;
  id.i = i;
  return id;
}

}  // namespace

bool instanceValid(const Catalogue& cat, int64_t p, int64_t i) {
  if (p == 0) return false;
  auto it = cat.md.find(p);
  if (it == cat.md.end() || i < 0) return false;
  const Part& rec = it->second;
  return static_cast<size_t>(i) < rec.locArr.size() && static_cast<size_t>(i) < rec.ids.size() &&
         rec.locArr[static_cast<size_t>(i)].v;
}

const std::vector<PiID>& linksOf(const Catalogue& cat, const PiID& id) {
  static const std::vector<PiID> none;
  auto it = cat.md.find(id.p);
  if (it == cat.md.end()) return none;
  auto l = it->second.con.find(id.i);
  return l == it->second.con.end() ? none : l->second;
}

PiID getSNOTConnected(const RunContext& ctx, const Cell& pti, const Cell& ai, int orient, int64_t ix, int64_t iy,
                      int64_t iz, int64_t vo) {
  const PiID none;
  const OrientGrid* a = ctx.gridInUse(orient);
  if (!a) return none;
  const int64_t sx = ix + cellComponent(ai, 0), sy = iy + cellComponent(ai, 1) + vo, sz = iz + cellComponent(ai, 2);
  if (!checkValidIndex(*a, sx, sy, sz)) return none;
  const int64_t tx = ix + cellComponent(pti, 0), ty = iy + cellComponent(pti, 1), tz = iz + cellComponent(pti, 2);
  if (!checkValidIndex(*a, tx, ty, tz)) return none;
  const int32_t link = a->at(tx, ty, tz).v;
  if (link < 0 || static_cast<size_t>(link) >= ctx.pointv.data.size()) return none;
  const std::array<int64_t, 3> uv = linkedVoxel(ctx.pointv, link);
  const int or2 = ctx.pointv.at(uv[0], uv[1], uv[2]).orient;
  const OrientGrid* b = ctx.gridInUse(or2);
  if (!b) return none;
  // The voxel's cells of grid or2, searched index 1 outermost, then index 0,
  // then index 2: of equally distant cells the first in this order is taken.
  // The stamping links no cell to a voxel on the low border (a coordinate 0).
  if (uv[0] < 1 || uv[1] < 1 || uv[2] < 1) return none;
  IndexRange r[3];
  for (int k = 0; k < 3; ++k) r[k] = axisCells(*b, k, uv[static_cast<size_t>(voxelAxisOf(or2, k))]);
  const std::vector<double> base = getAbsoluteCoordinates(ctx, orient, sx, sy, sz);
  bool found = false;
  double best = std::numeric_limits<double>::infinity();
  std::array<int64_t, 3> at{};
  for (int64_t i1 = r[1].lo; i1 < r[1].hi; ++i1)
    for (int64_t i0 = r[0].lo; i0 < r[0].hi; ++i0)
      for (int64_t i2 = r[2].lo; i2 < r[2].hi; ++i2) {
        const double d = distBetween(base, getAbsoluteCoordinates(ctx, or2, i0, i1, i2));
        // Of equally distant cells the earliest stays.
        if (!found || d < best) {
          found = true;
          best = d;
          at = {i0, i1, i2};
        }
      }
  if (!found) return none;
  const PointT& w = b->at(at[0], at[1], at[2]);
  if (w.s == 5 || w.p == 0) return none;
  return identityOf(ctx.cat, w.p, w.i);
}

void processConnectivity(RunContext& ctx) {
  Catalogue& cat = ctx.cat;
  ctx.currentParts.clear();
  for (int64_t p : cat.mi) {
    auto it = cat.md.find(p);
    if (it != cat.md.end()) it->second.con.clear();
  }
  // A cell gives a link when it is solid and names a valid instance not yet
  // in the list. Reserved air, hollow and empty cells hold nothing.
  auto linkCell = [&](const OrientGrid& g, std::vector<PiID>& list, int64_t x, int64_t y, int64_t z) {
    if (!checkValidIndex(g, x, y, z)) return;
    const PointT& u = g.at(x, y, z);
    if (u.s != 1 || u.p == 0 || listsInstance(list, u.p, u.i) || !instanceValid(cat, u.p, u.i)) return;
    list.push_back(identityOf(cat, u.p, u.i));
  };
  for (int64_t p : cat.mi) {
    auto it = cat.md.find(p);
    if (it == cat.md.end()) continue;
    Part& rec = it->second;
    for (size_t k = 0; k < rec.ids.size(); ++k) {
      const PiID id = rec.ids[k];
      if (!instanceValid(cat, id.p, id.i) || id.p != p) continue;
      ctx.currentParts.push_back(id);
      // Reverse entries of side studs handled earlier stay at the front.
      std::vector<PiID>& list = rec.con[id.i];
      const OrientGrid* g = ctx.gridInUse(id.orient);
      if (!g) continue;
      const int64_t turn = (id.q % 10) - 1;
      for (const Cell& c : turnCells(rec.studs, turn))
        linkCell(*g, list, id.x + cellComponent(c, 0), id.y + cellComponent(c, 1), id.z + cellComponent(c, 2));
      for (const Cell& c : turnCells(rec.tubes, turn))
        linkCell(*g, list, id.x + cellComponent(c, 0), id.y + cellComponent(c, 1) - 1, id.z + cellComponent(c, 2));
      if (rec.t != "SNOT") continue;
      const std::vector<Cell>& sv = turnCells(rec.sv, turn);
      const std::vector<Cell>& av = turnCells(rec.av, turn);
      for (size_t j = 0; j < sv.size(); ++j) {
        static const Cell origin{0, 0, 0};
        const Cell& ai = j < av.size() ? av[j] : origin;
        for (int64_t vo : {int64_t{0}, int64_t{4}}) {
          if (vo == 0 && rec.ss != 1 && rec.ss != 3) continue;
          if (vo == 4 && rec.ss != 2 && rec.ss != 3) continue;
          const PiID r = getSNOTConnected(ctx, sv[j], ai, id.orient, id.x, id.y, id.z, vo);
          if (r.p == 0 || listsInstance(list, r.p, r.i) || !instanceValid(cat, r.p, r.i)) continue;
          list.push_back(r);
          // Map nodes stay put when another entry is added, so `list` stays
          // good even when the held instance is of this same part.
          cat.md.find(r.p)->second.con[r.i].push_back(id);
        }
      }
    }
  }
}

}  // namespace qn
