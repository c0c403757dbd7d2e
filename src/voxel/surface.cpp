// Surface plating: every corner of every subdivided face puts a coloured
// 1 x 1 plate or tile placeholder into its cell of the grid whose stud
// direction its voxel has.
#include "core/core.h"
#include "import/import.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

const char* const kDirectionWords[6] = {"forward", "left", "backward", "right", "upward", "downward"};

// In landscape mode without sideways building the voxels above the terrain
// keep no stud direction, and a corner's plate is rounded up to one plate
// higher than the voxel marking rounded it: a corner of the terrain's top can
// land in the bottom plate of the empty voxel above its own. It is plated
// all the same; left out, its column would stay empty, since the fills only
// grow down from plated cells.
bool risenTerrainCorner(const RunContext& ctx, int g, int32_t link) {
  if (!ctx.settings.landscape || ctx.settings.doSNOT || g != 5) return false;
  const Grid3<PointvT>& pv = ctx.pointv;
  if (pv.data[static_cast<size_t>(link)].orient != 0) return false;
  const std::array<int64_t, 3> at = linkedVoxel(pv, link);
  return at[1] >= 3 && pv.at(at[0], at[1] - 2, at[2]).s == 1;
}

}  // namespace

std::array<int64_t, 3> cornerCell(const RunContext& ctx, int g, int64_t L0, int64_t L1, double x, double y,
                                  double z) {
  const double u = ctx.univScale;
  const double X = (x + ctx.studOffsetI) * u, Y = (y + ctx.studOffsetJ) * u, Z = (z + ctx.studOffsetK) * u;
  const double a = (ctx.settings.landscape && g != 5) ? 0.0 : 0.5;
  // A corner on a cell border (within the snap) goes to the cell above it.
  auto stud = [](double S) { return intRound(snapBorder(S, kBorderSnap) - 0.5); };
  auto plate = [a](double S) {
    const double P = S * 2.5, r = std::round(P);
    return std::abs(P - r) <= 2.5 * kBorderSnap ? intRound(r - 1 + a) : intRound((S - 0.4) * 2.5 + a);
  };
  // Every corner passes through here once per grid: only the three values
  // this grid's cell takes are rounded.
  switch (g) {
    case 1: return {L0 - kTo - 1 - stud(X), plate(Z), stud(Y)};
    case 2: return {L0 - kTo - stud(Z), L1 - kTo - 1 - plate(X), stud(Y)};
    case 3: return {stud(X), L1 - kTo - 1 - plate(Z), stud(Y)};
    case 4: return {stud(Z), plate(X), stud(Y)};
    case 5: return {stud(X), plate(Y), stud(Z)};
    default: return {L0 - kTo - stud(X), L1 - kTo - 1 - plate(Y), stud(Z)};
  }
}

void edgeGenS(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const int g = orientID(grid);
  const Settings& s = ctx.settings;
  const Grid3<PointvT>& pv = ctx.pointv;
  const std::string word = kDirectionWords[g - 1];
  auto line = [&](const std::string& pct, int64_t n, const char* tail) {
    if (s.doSNOT) return vf("Resurfaced %v%% of faces in %v orientation for object %v", pct, word, n) + tail;
    return vf("Resurfaced %v%% of faces for object %v", pct, n) + tail;
  };
  const auto stud = [&](int32_t link) { return link < 0 ? 0 : static_cast<int>(pv.data[static_cast<size_t>(link)].orient); };
  const size_t objects = ctx.interpolationArr.size();
  for (size_t o = 0; o < objects; ++o) {
    const FaceList& faces = ctx.interpolationArr[o];
    const int64_t n = static_cast<int64_t>(o) + 1;
    say(ctx, line("0.00", n, ""));
    const int64_t N = static_cast<int64_t>(faces.size());
    int64_t j = 0;
    forEachPiece(faces, [&](const Face& f) {
      const Vertex* corners[3] = {&f.a, &f.b, &f.c};
      const TextureCoordinate* tcs[3] = {&f.ta, &f.tb, &f.tc};
      for (int k = 0; k < 3; ++k) {
        const Vertex& p = *corners[k];
        const std::array<int64_t, 3> c = cornerCell(ctx, g, grid.n0, grid.n1, p.x, p.y, p.z);
        if (!checkValidIndex(grid, c[0], c[1], c[2])) continue;
        PointT& cell = grid.at(c[0], c[1], c[2]);
        if (cell.s != 0) continue;
        if (cell.v < 0 || (stud(cell.v) != g && !risenTerrainCorner(ctx, g, cell.v))) continue;
        cell.s = 1;
        int64_t part = 3024;
        if (c[1] + 1 < grid.n1) {
          const int d = stud(grid.at(c[0], c[1] + 1, c[2]).v);
          if (d != 0 && d != g) part = 3070;
        }
        makePlaceholder(ctx.cat, grid, c[0], c[1], c[2], part);
        colourPlated(ctx, cell, ctx.faceMaterialNames.at(f.m), *tcs[k]);
      }
      progress(ctx, [&] { return line(fmtV(static_cast<double>(j * 10000 / N) / 100), n, ""); });
      ++j;
    });
    say(ctx, line("100.00", n, "\n"));
  }
}

}  // namespace qn
