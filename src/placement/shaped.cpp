// Matrix-shaped parts: slopes, wedges, curved parts, corner and tall bricks,
// wedge and round plates, and tiles. Each part lists per quarter turn the
// cells it occupies, the empty cells it claims as its open side, and cells
// around it that must be solid or empty; a scan anchors it on every 1 x 1
// placeholder and keeps the first turn that fits.
#include <cassert>
#include <vector>

#include "catalogue/catalogue.h"
#include "placement/placement.h"

namespace qn {

namespace {

constexpr int32_t kPlate = 3024;
constexpr int32_t kTile = 3070;

// Slopes try the half turn before the quarter turns; tiles take the turns
// in order.
constexpr int kSlopeTurns[4] = {0, 2, 1, 3};
// Tiles try the turns in plain order, so firstTurn keeps the lowest fitting turn.
constexpr int kTileTurns[4] = {0, 1, 2, 3};

// The family picks the placeholder kind, the list order in flatten, the turn order, whether
// occupied cells must face this grid, brick-mode layer stepping and the landscape disruption
// draws.
enum class Family { Slope, Tile };

struct Offset {
  int32_t dx, dy, dz;
};

// kAir and kEmpty are tested alike in turnFits: an empty cell facing this grid. kOccupied needs an
// open placeholder of the anchor's colour, and kSolid a built cell (s == 1) facing this grid.
enum Demand : uint8_t { kAir, kOccupied, kSolid, kEmpty };

struct Check {
  Offset d;
  Demand demand;
};

// The lists of one part, flattened once per scan in the order the fit test
// reads them: per turn, each list in test order, a list ending at `ends`.
struct TurnLists {
  // One flat list per quarter turn, so a fit test walks a single vector instead of four lists.
  std::array<std::vector<Check>, 4> checks;
  // ends[q][k] is the count of checks after list k of turn q; for example 3 air cells then 2
  // occupied cells give 3 then 5.
  std::array<std::array<size_t, 4>, 4> ends{};
};

// Missing components read as 0, so a cell {1, 2} gives the offset (1, 2, 0).
Offset offsetOf(const Cell& c) {
  return {static_cast<int32_t>(c.size() > 0 ? c[0] : 0), static_cast<int32_t>(c.size() > 1 ? c[1] : 0),
          static_cast<int32_t>(c.size() > 2 ? c[2] : 0)};
}

// A turn the part does not list yields a shared static empty list, so the returned reference stays
// valid after the call.
const std::vector<Cell>& turnList(const CellList& l, int q) {
  static const std::vector<Cell> none;
  return static_cast<size_t>(q) < l.size() ? l[static_cast<size_t>(q)] : none;
}

// Every check must pass for a turn to fit, so the order only decides which failing check ends the
// test first: slopes test their air cells first, tiles their covered cells.
TurnLists flatten(const Part& rec, Family family) {
  TurnLists t;
  const std::array<std::pair<const CellList*, Demand>, 4> order =
      family == Family::Slope ? std::array<std::pair<const CellList*, Demand>, 4>{{{&rec.aa, kAir},
                                                                                   {&rec.pa, kOccupied},
                                                                                   {&rec.pv, kSolid},
                                                                                   {&rec.av, kEmpty}}}
                              : std::array<std::pair<const CellList*, Demand>, 4>{{{&rec.pa, kOccupied},
                                                                                   {&rec.aa, kAir},
                                                                                   {&rec.pv, kSolid},
                                                                                   {&rec.av, kEmpty}}};
  for (int q = 0; q < 4; ++q) {
    auto& out = t.checks[static_cast<size_t>(q)];
    for (size_t k = 0; k < order.size(); ++k) {
      for (const Cell& c : turnList(*order[k].first, q)) out.push_back({offsetOf(c), order[k].second});
      t.ends[static_cast<size_t>(q)][k] = out.size();
    }
  }
  return t;
}

// Looks the index up in the name table first, then in the lsmi map, and gives an empty name when
// neither has it.
const std::string& materialName(const RunContext& ctx, uint16_t lsm) {
  static const std::string none;
  if (lsm < ctx.lsMaterialNames.size()) return ctx.lsMaterialNames[lsm];
  auto it = ctx.lsmi.find(lsm);
  return it == ctx.lsmi.end() ? none : it->second;
}

// The fit test of one shaped part on one grid, with what it needs read once.
class ShapedFit {
 public:
  // Flattening and the orientation id are done once per scan, not once per anchor.
  ShapedFit(const RunContext& ctx, int64_t part, const Part& rec, const OrientGrid& grid, Family family)
      : ctx_(ctx),
        grid_(grid),
        part_(part),
        family_(family),
        lists_(flatten(rec, family)),
        g_(static_cast<uint8_t>(orientID(grid))),
        placeholder_(family == Family::Slope ? kPlate : kTile) {}

  // One flag per quarter turn. All four stay false when the anchor lies outside the grid, its
  // colour is rejected, or in landscape mode its material does not admit the part.
  std::array<bool, 4> test(int64_t mx, int64_t my, int64_t mz) {
    std::array<bool, 4> fit{false, false, false, false};
    if (!checkValidIndex(grid_, mx, my, mz)) return fit;
    const PointT& anchor = grid_.at(mx, my, mz);
    const int64_t scol = anchor.c;
    if (ctx_.settings.validateColors && !colorValidate(ctx_, part_, scol)) return fit;
    if (ctx_.settings.landscape && !admitted(anchor.lsm)) return fit;
    for (size_t q = 0; q < 4; ++q) fit[q] = turnFits(q, mx, my, mz, scol);
    return fit;
  }

 private:
  // Memo per material index: the first query for index 7 grows the table to 8 entries, with -1
  // meaning not asked yet, and stores the landscapeAdmits answer.
  bool admitted(uint16_t lsm) {
    if (lsm >= admitted_.size()) admitted_.resize(static_cast<size_t>(lsm) + 1, -1);
    int8_t& a = admitted_[lsm];
    if (a < 0) a = landscapeAdmits(ctx_, part_, lsm) ? 1 : 0;
    return a == 1;
  }

  // A cell faces this grid only when it links to an existing voxel whose orient equals this grid's
  // id; unlinked cells never face.
  bool facing(const PointT& c) const {
    return c.v >= 0 && static_cast<size_t>(c.v) < ctx_.pointv.data.size() &&
           ctx_.pointv.data[static_cast<size_t>(c.v)].orient == g_;
  }

  // The first failing check ends the turn, and any offset that leaves the grid fails it, so
  // placement can later index these cells unchecked.
  bool turnFits(size_t q, int64_t mx, int64_t my, int64_t mz, int64_t scol) const {
    for (const Check& k : lists_.checks[q]) {
      const int64_t x = mx + k.d.dx, y = my + k.d.dy, z = mz + k.d.dz;
      if (!checkValidIndex(grid_, x, y, z)) return false;
      const PointT& c = grid_.at(x, y, z);
      switch (k.demand) {
        case kOccupied:
          if (!openPlaceholder(c, placeholder_) || c.c != scol) return false;
          // A tile may cover placeholders outside the voxel grid.
          if (family_ == Family::Slope && !facing(c)) return false;
          break;
        case kAir:
        case kEmpty:
          // s must be 0; cells already reserved as air (s == 5) by an earlier part fail here.
          if (c.s != 0 || !facing(c)) return false;
          break;
        case kSolid:
          if (c.s != 1 || !facing(c)) return false;
          break;
      }
    }
    return true;
  }

  const RunContext& ctx_;
  const OrientGrid& grid_;
  int64_t part_;
  Family family_;
  TurnLists lists_;
  uint8_t g_;
  int32_t placeholder_;
  std::vector<int8_t> admitted_;  // per material index: -1 not asked yet
};

// Slope flags {false, true, true, false} give turn 2 and tile flags give turn 1; -1 means no turn
// fits.
int firstTurn(const std::array<bool, 4>& fit, Family family) {
  for (int q : family == Family::Slope ? kSlopeTurns : kTileTurns)
    if (fit[static_cast<size_t>(q)]) return q;
  return -1;
}

// Greedy: each anchor that fits is placed at once, and the grid it changes is what later anchors
// are tested against.
void scan(RunContext& ctx, int64_t part, OrientGrid& grid, bool print, Family family) {
  const Settings& s = ctx.settings;
  Part& rec = partRecord(ctx.cat, part);
  const int g = orientID(grid);
  ShapedFit fit(ctx, part, rec, grid, family);
  const int32_t candidate = family == Family::Slope ? kPlate : kTile;
  // Slopes in brick mode anchor only at whole brick heights and stay below
  // the spare layers; tiles anchor on every layer.
  const bool bricks = family == Family::Slope && s.brickMode;
  // In brick mode layers 0, 3, 6, ... are visited, and the end is pulled two layers lower.
  const int64_t step = bricks ? 3 : 1, endY = grid.n1 - kTo - (bricks ? 2 : 0);
  const int64_t endX = grid.n0 - kTo, endZ = grid.n2 - kTo;
  const bool draws = family == Family::Slope && s.landscape;
  for (int64_t my = 0; my < endY; my += step)
    visitOpenCandidates(grid, candidate, my, 0, endX - 1, 0, endZ - 1, true, [&](int64_t mx, int64_t mz) {
      const PointT& c = grid.at(mx, my, mz);
      // An earlier placement in this same layer may already have covered this cell.
      if (!openPlaceholder(c, candidate)) return;
      std::array<bool, 4> turns = fit.test(mx, my, mz);
      // In landscape mode each of the four turns is dropped with the anchor material's disruption
      // chance p, or 0 when the material has none. One random draw is taken per turn whether it
      // fit or not, so each anchor always uses four draws.
      if (draws) {
        auto it = ctx.pDisruptDict.find(materialName(ctx, c.lsm));
        const double p = it == ctx.pDisruptDict.end() ? 0.0 : it->second;
        for (bool& t : turns)
          if (ctx.rng.unit() < p) t = false;
      }
      const int q = firstTurn(turns, family);
      // The code comes from column q + 1 of this grid's row in rd.
      if (q >= 0) placeShaped(ctx, part, rec, grid, mx, my, mz, q, rd[static_cast<size_t>(g - 1)][static_cast<size_t>(q + 1)]);
    });
  if (print && lastGridOfPass(s, g)) reportPlaced(ctx, part);
}

// Tests one given anchor with no layer stepping or landscape draws, placing at most one instance.
void single(RunContext& ctx, int64_t part, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, Family family) {
  Part& rec = partRecord(ctx.cat, part);
  ShapedFit fit(ctx, part, rec, grid, family);
  const int q = firstTurn(fit.test(mx, my, mz), family);
  if (q < 0) return;
  const int g = orientID(grid);
  placeShaped(ctx, part, rec, grid, mx, my, mz, q, rd[static_cast<size_t>(g - 1)][static_cast<size_t>(q + 1)]);
}

}  // namespace

// True only when the part appears in the list kept under the material's name.
bool landscapeAdmits(const RunContext& ctx, int64_t part, uint16_t lsm) {
  auto it = ctx.landscapePartDict.find(materialName(ctx, lsm));
  if (it == ctx.landscapePartDict.end()) return false;
  for (int64_t p : it->second)
    if (p == part) return true;
  return false;
}

std::array<bool, 4> sfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                          int64_t part) {
  ShapedFit fit(ctx, part, partRecord(ctx.cat, part), grid, Family::Slope);
  return fit.test(mx, my, mz);
}

std::array<bool, 4> tfree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, const OrientGrid& grid,
                          int64_t part) {
  ShapedFit fit(ctx, part, partRecord(ctx.cat, part), grid, Family::Tile);
  return fit.test(mx, my, mz);
}

// The occupied cells retire their placeholders and take the new id; the air cells are then
// reserved with the same id. Offsets are not bounds-checked, so both lists must have passed a fit
// test at this anchor.
PiID supdatePosition(RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t part,
                     const std::vector<Cell>& posMatrix, const std::vector<Cell>& airMatrix, OrientGrid& grid,
                     int64_t q, int64_t orient, Part& rec) {
  const PiID id = instanceId(part, rec.ct, mx, my, mz, q, orient);
  rec.ids.push_back(id);
  for (const Cell& cell : posMatrix) {
    const Offset d = offsetOf(cell);
    PointT& c = grid.at(mx + d.dx, my + d.dy, mz + d.dz);
    // Only placeholders are ever covered: the fit test demanded them.
    assert(c.p == kPlate || c.p == kTile);
    retirePlaceholder(ctx.cat, c);
    grid.occupy(mx + d.dx, my + d.dy, mz + d.dz, id);
  }
  // Stud flags are cleared only in landscape mode; an empty flag grid, allowed when asserts are
  // off, skips the clearing.
  Grid3<uint8_t>* studs = nullptr;
  if (ctx.settings.landscape) {
    studs = &ctx.pointLSD[static_cast<size_t>(orient - 1)];
    assert(!studs->empty() && "a grid filled in landscape mode has stud flags");
    if (studs->empty()) studs = nullptr;
  }
  for (const Cell& cell : airMatrix) {
    const Offset d = offsetOf(cell);
    const int64_t x = mx + d.dx, y = my + d.dy, z = mz + d.dz;
    PointT& c = grid.at(x, y, z);
    // A linked voxel whose count is still 0 is raised to 1 once part of it holds reserved air.
    if (c.v >= 0 && static_cast<size_t>(c.v) < ctx.pointv.data.size()) {
      PointvT& vox = ctx.pointv.data[static_cast<size_t>(c.v)];
      if (vox.sPtCt == 0) vox.sPtCt = 1;
    }
    // s = 5 keeps later fit tests, which demand s == 0 for air, from claiming this cell again.
    c.s = 5;
    grid.occupy(x, y, z, id);
    if (studs && checkValidIndex(*studs, x, y, z)) studs->at(x, y, z) = 0;
  }
  return id;
}

// Called after supdatePosition, so the part's own reserved air above one of its cells (now s == 5)
// does not make it a top.
bool isTopS(int64_t mx, int64_t my, int64_t mz, const std::vector<Cell>& posMatrix,
            const std::vector<Cell>& airMatrix, const OrientGrid& grid) {
  for (const std::vector<Cell>* list : {&posMatrix, &airMatrix})
    for (const Cell& cell : *list) {
      const Offset d = offsetOf(cell);
      const int64_t x = mx + d.dx, y = my + d.dy + 1, z = mz + d.dz;
      // Nothing lies above the grid's last layer: the studs there are bare.
      if (!checkValidIndex(grid, x, y, z)) return true;
      if (grid.at(x, y, z).s == 0) return true;
    }
  return false;
}

// Rotates the part's offset by the turn; q & 3 maps 5 to 1, and with x = 1, z = 0.5 turn 1 gives
// (-0.5, y, 1).
std::array<double, 3> turnedOffset(const Part& rec, int q) {
  switch (q & 3) {
    case 1: return {-rec.z, rec.y, rec.x};
    case 2: return {-rec.x, rec.y, -rec.z};
    case 3: return {rec.z, rec.y, -rec.x};
    default: return {rec.x, rec.y, rec.z};
  }
}

// Covering the cells comes before isTopS so that it sees this part's new air reservations. The y
// position is one layer below the rotated offset.
void placeShaped(RunContext& ctx, int64_t part, Part& rec, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz,
                 int q, int64_t code) {
  const std::vector<Cell>& pa = turnList(rec.pa, q);
  const std::vector<Cell>& aa = turnList(rec.aa, q);
  supdatePosition(ctx, mx, my, mz, part, pa, aa, grid, code, orientID(grid), rec);
  const bool top = isTopS(mx, my, mz, pa, aa, grid);
  const std::array<double, 3> o = turnedOffset(rec, q);
  rec.locArr.push_back(PartInstance{static_cast<double>(mx) + o[0], static_cast<double>(my) + o[1] - 1,
                                    static_cast<double>(mz) + o[2], static_cast<int32_t>(code), top, true});
  rec.c.push_back(grid.at(mx, my, mz).c);
  rec.ct += 1;
}

void replaceSlope(RunContext& ctx, int64_t part, OrientGrid& grid, bool print) {
  scan(ctx, part, grid, print, Family::Slope);
}

// Only layers that are multiples of 3 are taken; replaceTi below takes any layer.
void replaceSi(RunContext& ctx, int64_t part, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz) {
  if (my % 3 != 0) return;
  single(ctx, part, grid, mx, my, mz, Family::Slope);
}

void replaceT(RunContext& ctx, int64_t part, OrientGrid& grid, bool print) {
  scan(ctx, part, grid, print, Family::Tile);
}

void replaceTi(RunContext& ctx, int64_t part, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz) {
  single(ctx, part, grid, mx, my, mz, Family::Tile);
}

}  // namespace qn
