// A consistency check of the grids against the part records, for the test
// build: the repair and the cull rewrite cells and validity flags in many
// places, and a cell that names the wrong instance would silently lose a
// part or write one twice.
#include "connectivity/connectivity.h"

namespace qn {

std::string firstStrayCell(const RunContext& ctx) {
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end()) continue;
    const Part& rec = it->second;
    for (const PiID& id : rec.ids) {
      const OrientGrid* g = ctx.gridInUse(id.orient);
      if (!g || !instanceValid(ctx.cat, id.p, id.i)) continue;
      for (const Cell& c : turnCells(rec.pa, id.q % 10 - 1)) {
        const int64_t x = id.x + cellComponent(c, 0), y = id.y + cellComponent(c, 1), z = id.z + cellComponent(c, 2);
        if (!checkValidIndex(*g, x, y, z)) continue;
        const PointT& cell = g->at(x, y, z);
        if (cell.s == 1 && cell.p == id.p && cell.i == id.i) continue;
        return vf("cell (%v, %v, %v) of grid %v: state %v, part %v instance %v, claimed by part %v instance %v", x, y,
                  z, id.orient, cell.s, cell.p, cell.i, id.p, id.i);
      }
    }
  }
  return {};
}

}  // namespace qn
