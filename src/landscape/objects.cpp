// Landscape objects: scattered over the ground cells of their material,
// turned until one of the four turns fits its ground and its free cells, and
// written as the object file gives its parts.
#include <algorithm>

#include "landscape/landscape.h"
#include "output/output.h"

namespace qn {

namespace {

// The part value given to every cell an object claims in lsObjectReplace, so those cells stay
// marked as taken by an object.
constexpr int32_t kObjectMarker = -15;

// A name with no loaded data yields one shared default-built object, so callers can read its lists
// without checking whether the name exists.
const LsObjectDataT& objectData(const RunContext& ctx, const std::string& name) {
  static const LsObjectDataT none;
  auto it = ctx.lsObjectDataDict.find(name);
  return it == ctx.lsObjectDataDict.end() ? none : it->second;
}

// base + d on an axis of length n, when it stays inside; offsets of any size
// are compared, never added, so none can overflow.
bool offsetInside(int64_t base, int64_t d, int64_t n, int64_t& out) {
  // Example: base 3 on an axis of length 10 admits d from -3 to 6; d = 7 fails because 7 > 10 - 1
  // - 3.
  if (d < -base || d > n - 1 - base) return false;
  out = base + d;
  return true;
}

// The stud flags of grid 5 (index g - 1); a cell outside the flag grid counts as free.
bool studFree(const RunContext& ctx, int64_t x, int64_t y, int64_t z) {
  const Grid3<uint8_t>& flags = ctx.pointLSD[4];
  return !checkValidIndex(flags, x, y, z) || flags.at(x, y, z) != 0;
}

void clearStud(RunContext& ctx, int64_t x, int64_t y, int64_t z) {
  Grid3<uint8_t>& flags = ctx.pointLSD[4];
  if (checkValidIndex(flags, x, y, z)) flags.at(x, y, z) = 0;
}

// True only when the cell is linked to a voxel whose stud direction is 5, the upright grid.
bool facesUp(const RunContext& ctx, const PointT& cell) {
  return cell.v >= 0 && static_cast<size_t>(cell.v) < ctx.pointv.data.size() &&
         ctx.pointv.data[static_cast<size_t>(cell.v)].orient == 5;
}

// The cells of a list of offsets from the ground cell; false when one leaves
// the grid.
bool offsetCells(const OrientGrid& grid, const LsObjectDataT::Offsets& offsets, int64_t gx, int64_t gy, int64_t gz,
                 std::vector<std::array<int64_t, 3>>& cells) {
  // On false, the list holds the cells found so far; callers then skip that turn and ignore the
  // list.
  cells.clear();
  for (const auto& o : offsets) {
    std::array<int64_t, 3> c{};
    if (!offsetInside(gx, o[0], grid.n0, c[0]) || !offsetInside(gy, o[1], grid.n1, c[1]) ||
        !offsetInside(gz, o[2], grid.n2, c[2]))
      return false;
    cells.push_back(c);
  }
  return true;
}

}  // namespace

// Scans grid 5 for empty cells above a solid ground cell of the material, then tries to stand the
// object there. Its ground offsets must land on solid cells with free studs, and its collision
// offsets on empty cells that face up.
void lsObjectReplace(RunContext& ctx, const std::string& object, const std::string& material) {
  OrientGrid& grid = ctx.grid(5);
  if (grid.empty()) return;
  uint16_t mat = 0;
  {
    size_t k = 0;
    while (k < ctx.lsMaterialNames.size() && ctx.lsMaterialNames[k] != material) ++k;
    if (k == ctx.lsMaterialNames.size()) return;  // no cell can hold it
    mat = static_cast<uint16_t>(k);
  }
  std::string current = object;
  std::vector<std::array<int64_t, 3>> cells;
  for (int64_t x = 0; x < grid.n0 - kTo; ++x)
    for (int64_t y = grid.n1 - kTo - 1; y >= 1; --y)
      for (int64_t z = 0; z < grid.n2 - kTo; ++z) {
        const PointT& ground = grid.at(x, y - 1, z);
        if (ground.lsm != mat) continue;
        // An alternate stands in for the object for the rest of the call.
        const std::vector<std::string>& alt = objectData(ctx, current).alt;
        // The alternate is drawn before the cell checks, so every ground cell of the material
        // takes a draw. The alternate's own alternates are used next time; a name without loaded
        // data has none, which ends the chain.
        if (!alt.empty()) current = alt[static_cast<size_t>(randBetween(ctx.rng, 0, static_cast<int64_t>(alt.size()) - 1))];
        const PointT& above = grid.at(x, y, z);
        if (ground.s != 1 || above.s != 0 || !facesUp(ctx, above) || !studFree(ctx, x, y - 1, z)) continue;
        const LsObjectDataT& d = objectData(ctx, current);
        // The object's placement probability; a value of 0 or below never places.
        if (!(ctx.rng.unit() < d.p)) continue;
        // Turns are tried from a random start and wrap: start 2 tries 2, 3, 0, 1.
        const int64_t start = randBetween(ctx.rng, 0, 3);
        for (int64_t t = 0; t < 4; ++t) {
          const size_t k = static_cast<size_t>((start + t) % 4);
          if (!offsetCells(grid, d.gnd[k], x, y - 1, z, cells)) continue;
          bool fits = true;
          for (const auto& c : cells) {
            const PointT& g = grid.at(c[0], c[1], c[2]);
            if (g.s != 1 || !studFree(ctx, c[0], c[1], c[2])) {
              fits = false;
              break;
            }
          }
          if (!fits || !offsetCells(grid, d.col[k], x, y - 1, z, cells)) continue;
          for (const auto& c : cells) {
            const PointT& g = grid.at(c[0], c[1], c[2]);
            if (g.s != 0 || !facesUp(ctx, g)) {
              fits = false;
              break;
            }
          }
          if (!fits) continue;
          // The claimed cells become solid and lose their studs, so later cells of this scan
          // cannot reuse them.
          for (const auto& c : cells) {
            PointT& g = grid.at(c[0], c[1], c[2]);
            g.s = 1;
            g.p = kObjectMarker;
            clearStud(ctx, c[0], c[1], c[2]);
          }
          ctx.lsObjectPartPlacementArr.push_back({x, y, z, current, static_cast<int64_t>(k)});
          break;
        }
      }
}

void lsObjectPlace(RunContext& ctx) {
  for (const RunContext::LsObjectPlacementT& at : ctx.lsObjectPartPlacementArr) {
    const LsObjectDataT& d = objectData(ctx, at.o);
    // Keeps the stored turn within 0 to 3.
    const size_t k = static_cast<size_t>(at.r & 3);
    // Cell to model units: 20 per x or z cell at its centre, and 8 per layer with y negated.
    // Example: x = 2 gives 50; y = 3 gives -32, and -24 after the +8 below.
    const int64_t ox = 20 * at.x + 10, oy = -(8 * at.y + 8), oz = 20 * at.z + 10;
    std::string text;
    // The shortest of the four lists bounds the loop, so lists of unequal length cannot be read
    // past their end.
    const size_t lines = std::min({d.l[k].size(), d.r[k].size(), d.c.size(), d.id.size()});
    for (size_t i = 0; i < lines; ++i) {
      const std::string& name = d.id[i];
      // A part with a keep probability is dropped unless its draw falls below that probability.
      if (auto keep = d.sp.find(name); keep != d.sp.end() && !(ctx.rng.unit() < keep->second)) continue;
      int64_t colour = d.c[i];
      if (auto sub = d.sc.find(name); sub != d.sc.end() && !sub->second.empty())
        colour = sub->second[static_cast<size_t>(randBetween(ctx.rng, 0, static_cast<int64_t>(sub->second.size()) - 1))];
      const std::array<double, 3>& l = d.l[k][i];
      const double X = static_cast<double>(ox) + l[0];
      const double Y = static_cast<double>(oy) + 8 + l[1];
      const double Z = static_cast<double>(oz) + l[2];
      // One type-1 line: the colour, the position, the nine matrix entries, then the part file
      // name.
      text += "\n1 " + fmtV(colour) + " " + fmtV(X) + " " + fmtV(Y) + " " + fmtV(Z) + " ";
      for (double m : d.r[k][i]) text += fmtV(m) + " ";
      text += name + ".dat";
      ctx.partsPlaced[0] += 1;
    }
    // With instructions on, each placement is buffered with its origin, even when its text is
    // empty. Otherwise only non-empty text is written.
    if (ctx.settings.instructions)
      ctx.outputLSBuffer.push_back({text, static_cast<double>(ox), static_cast<double>(oy), static_cast<double>(oz)});
    else if (!text.empty())
      writeModelText(ctx, text);
  }
}

}  // namespace qn
