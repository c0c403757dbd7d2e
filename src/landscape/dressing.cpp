// Surface dressing of the upright grid: exposed plates that may turn into
// tiles before the tile pass, and skin plates laid on free studs once the
// objects stand.
#include "catalogue/catalogue.h"
#include "landscape/landscape.h"

namespace qn {

namespace {

constexpr int64_t kPlate = 3024;
constexpr int64_t kTile = 3070;

// Colours whose tiles read wrong on a landscape surface.
bool tileExcluded(int64_t colour) { return colour == 330 || colour == 308; }

template <class T>
const T* lookup(const std::map<std::string, T>& table, const RunContext& ctx, uint16_t lsm) {
  if (lsm >= ctx.lsMaterialNames.size()) return nullptr;
  auto it = table.find(ctx.lsMaterialNames[lsm]);
  return it == table.end() ? nullptr : &it->second;
}

double probability(const std::map<std::string, double>& table, const RunContext& ctx, uint16_t lsm) {
  const double* p = lookup(table, ctx, lsm);
  return p ? *p : 0.0;
}

// The stud flag of a cell; a cell outside the flag grid counts as free.
uint8_t* studFlag(RunContext& ctx, int g, int64_t x, int64_t y, int64_t z) {
  Grid3<uint8_t>& flags = ctx.pointLSD[static_cast<size_t>(g - 1)];
  return checkValidIndex(flags, x, y, z) ? &flags.at(x, y, z) : nullptr;
}

void retire(Catalogue& cat, const PointT& cell) {
  auto rec = cat.md.find(cell.p);
  if (rec == cat.md.end() || cell.i < 0 || static_cast<size_t>(cell.i) >= rec->second.locArr.size()) return;
  rec->second.locArr[static_cast<size_t>(cell.i)].v = false;
}

}  // namespace

void lsTileSurface(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const int g = grid.number;
  for (int64_t y = grid.n1 - kMo - kTo; y >= kMo + 1; --y)
    for (int64_t x = kMo; x < grid.n0 - kMo - kTo; ++x)
      for (int64_t z = kMo; z < grid.n2 - kMo - kTo; ++z) {
        PointT& cell = grid.at(x, y, z);
        if (grid.at(x, y + 1, z).s != 0 || cell.s != 1 || cell.p != kPlate) continue;
        const double u = ctx.rng.unit();
        if (!(u < probability(ctx.pLsTileArr, ctx, cell.lsm)) || tileExcluded(cell.c) ||
            !colorValidate(ctx, kTile, cell.c))
          continue;
        retire(ctx.cat, cell);
        makePlaceholder(ctx.cat, grid, x, y, z, kTile);
        if (uint8_t* f = studFlag(ctx, g, x, y, z)) *f = 0;
      }
}

void lsSkin(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const int g = grid.number;
  for (int64_t y = grid.n1 - kMo - kTo - 2; y >= kMo; --y)
    for (int64_t x = kMo; x < grid.n0 - kMo - kTo; ++x)
      for (int64_t z = kMo; z < grid.n2 - kMo - kTo; ++z) {
        PointT& cell = grid.at(x, y, z);
        if (cell.s != 1) continue;
        PointT& above = grid.at(x, y + 1, z);
        if (above.s != 0 || above.v < 0 || static_cast<size_t>(above.v) >= ctx.pointv.data.size() ||
            ctx.pointv.data[static_cast<size_t>(above.v)].orient != g)
          continue;
        const uint16_t m = cell.lsm;
        const std::vector<int64_t>* parts = lookup(ctx.skinPartDict, ctx, m);
        const std::vector<int64_t>* colours = lookup(ctx.skinColorDict, ctx, m);
        if (!parts || !colours || parts->empty() || colours->empty()) continue;
        const int64_t part = (*parts)[static_cast<size_t>(randBetween(ctx.rng, 0, static_cast<int64_t>(parts->size()) - 1))];
        const int64_t colour =
            (*colours)[static_cast<size_t>(randBetween(ctx.rng, 0, static_cast<int64_t>(colours->size()) - 1))];
        if (!colorValidate(ctx, part, colour)) continue;
        if (!(ctx.rng.unit() < probability(ctx.skinProbabilityDict, ctx, m))) continue;
        uint8_t* flag = studFlag(ctx, g, x, y, z);
        if (flag && !*flag) continue;
        // The instance goes into the 1 x 1 plate's record; its identity and
        // the cell name the drawn part. The skin table offers only 3024, so
        // the skin placer finds the cell as an open plate placeholder.
        Part& rec = ctx.cat.md.at(kPlate);
        const PiID id = instanceId(part, rec.ct, x, y + 1, z, 1, g);
        above.s = 1;
        grid.occupy(x, y + 1, z, id);
        rec.locArr.push_back(PartInstance{0, 0, 0, 0, false, true});
        rec.ids.push_back(id);
        rec.ct += 1;
        above.lsm = m;
        above.c = static_cast<int16_t>(colour);
        if (flag) *flag = 0;
      }
}

}  // namespace qn
