// The coarse voxel grid: surface voxels from the subdivided faces, interior
// voxels from the inside test.
#include <cmath>

#include "core/core.h"
#include "import/import.h"
#include "voxel/analysis.h"
#include "voxel/voxel.h"

namespace qn {

std::array<int64_t, 3> pointVoxel(const RunContext& ctx, double x, double y, double z) {
  const double u = ctx.univScale;
  // A point on a stud border (within the snap) goes to the cell above it.
  const int64_t ix = roundHalfAway(snapBorder((x + ctx.studOffsetI) * u, kBorderSnap) - 0.5);
  const int64_t iz = roundHalfAway(snapBorder((z + ctx.studOffsetK) * u, kBorderSnap) - 0.5);
  const int64_t A = roundHalfAway(((y + ctx.studOffsetJ) * u - 0.4) * 2.5);
  const double t = static_cast<double>(A) / 2.5;
  return {oddIndex(ix), roundHalfAway(t + 1 - std::fmod(t, 2.0)), oddIndex(iz)};
}

void edgeGenV(RunContext& ctx) {
  const bool landscape = ctx.settings.landscape;
  Grid3<PointvT>& pv = ctx.pointv;
  int64_t marked = 0;
  // The landscape material index of the last material met: a lookup only
  // where the material changes from one piece to the next.
  uint32_t lastMaterial = 0;
  uint16_t lastIndex = 0;
  bool haveLast = false;
  const size_t objects = ctx.interpolationArr.size();
  for (size_t o = 0; o < objects; ++o) {
    const FaceList& faces = ctx.interpolationArr[o];
    const int64_t n = static_cast<int64_t>(o) + 1;
    say(ctx, vf("Scoped 0.00%% of points for object %v", n));
    const int64_t F = static_cast<int64_t>(faces.size());
    int64_t i = 0;
    forEachPiece(faces, [&](const Face& f) {
      const Vertex g = centroid(f);
      for (const Vertex* p : {&f.a, &f.b, &f.c, &g}) {
        const std::array<int64_t, 3> v = pointVoxel(ctx, p->x, p->y, p->z);
        // A model scaled into negative positions would index below the grid.
        if (v[0] < 0 || v[1] < 0 || v[2] < 0) continue;
        if (v[0] >= pv.n0 || v[1] >= pv.n1 || v[2] >= pv.n2) continue;
        PointvT& vox = pv.at(v[0], v[1], v[2]);
        if (vox.s == 0) ++marked;
        vox.s = 1;
        vox.edge = 1;
        if (landscape) {
          if (!haveLast || lastMaterial != f.m) {
            lastMaterial = f.m;
            lastIndex = lsMaterialIndex(ctx, ctx.faceMaterialNames.at(f.m));
            haveLast = true;
          }
          ctx.pointvL.at(v[0], v[1], v[2]) = lastIndex;
        }
      }
      progress(ctx, [&] { return vf("Scoped %v%% of points for object %v", static_cast<double>(i * 10000 / F) / 100, n); });
      ++i;
    });
    say(ctx, vf("Scoped 100.00%% of points for object %v\n", n));
  }
  ctx.solidVoxels += marked;
}

void vGen(RunContext& ctx) {
  const bool landscape = ctx.settings.landscape;
  Grid3<PointvT>& pv = ctx.pointv;
  const double u = ctx.univScale;
  const double I = ctx.studOffsetI, J = ctx.studOffsetJ, K = ctx.studOffsetK;
  say(ctx, "Analyzed 0.00% of geometry for SNOT voxels");
  int64_t top = ctx.domy - 1;
  if (top % 2 == 0) --top;
  for (int64_t my = top; my >= 1; my -= 2) {
    for (int64_t mx = 1; mx < ctx.domx; mx += 2) {
      for (int64_t mz = 1; mz < ctx.domz; mz += 2) {
        PointvT& vox = pv.at(mx, my, mz);
        bool in[4];
        if (!landscape) {
          // The corners lie on cell borders, where a face of the model may
          // lie too: each is judged a hair inside its voxel.
          const double d = kBorderSnap;
          const double xp = (static_cast<double>(mx + 1) - d) / u - I, xm = (static_cast<double>(mx - 1) + d) / u - I;
          const double yp = (static_cast<double>(my + 1) - d) / u - J, ym = (static_cast<double>(my - 1) + d) / u - J;
          const double zp = (static_cast<double>(mz + 1) - d) / u - K, zm = (static_cast<double>(mz - 1) + d) / u - K;
          in[0] = polyAnalyze(ctx, xp, yp, zp);
          in[1] = polyAnalyze(ctx, xm, yp, zm);
          in[2] = polyAnalyze(ctx, xp, ym, zm);
          in[3] = polyAnalyze(ctx, xm, ym, zp);
        } else {
          // A column fills downward from its top surface voxel.
          const bool solid = pv.at(mx, my + 2, mz).s == 1 || vox.s == 1;
          in[0] = in[1] = in[2] = in[3] = solid;
        }
        const bool any = in[0] || in[1] || in[2] || in[3];
        const bool all = in[0] && in[1] && in[2] && in[3];
        if (any) {
          vox.s = 1;
          ctx.solidVoxels += 1;
          if (all)
            vox.full = true;
          else
            vox.edge = 1;
          if (landscape) {
            const uint16_t above = ctx.pointvL.at(mx, my + 2, mz);
            uint16_t& own = ctx.pointvL.at(mx, my, mz);
            if (above != 0 && own == 0) own = above;
          }
        }
      }
    }
    progress(ctx, [&] {
      const double done = 100 - static_cast<double>(my) * 100 / static_cast<double>(ctx.domy);
      return vf("Analyzed %v%% of geometry for SNOT voxels", static_cast<double>(roundHalfAway(done * 100)) / 100);
    });
  }
  say(ctx, "Analyzed 100.00% of geometry for SNOT voxels\n");
  // The surface plating and the fills cut the model at other heights.
  dropSlices(ctx);
}

}  // namespace qn
