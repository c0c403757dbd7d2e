// Midpoint subdivision of the faces until every edge is short next to a stud.
#include <cmath>

#include "import/import.h"
#include "core/core.h"

namespace qn {

namespace {

double edge(const Vertex& p, const Vertex& q) {
  const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Vertex mid(const Vertex& p, const Vertex& q) { return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5}; }
TextureCoordinate mid(const TextureCoordinate& p, const TextureCoordinate& q) {
  return {(p.u + q.u) * 0.5, (p.v + q.v) * 0.5};
}

bool cornersPass(const Vertex& a, const Vertex& b, const Vertex& c, double limit) {
  if (edge(a, b) > limit) return false;
  if (edge(b, c) > limit) return false;
  return !(edge(a, c) > limit);
}

// The number of pieces bta appends for a face with these corners: the same
// midpoints and the same test, without building a face. Counting first lets
// each object's list be allocated once at its final size; a list that grows
// by doubling holds up to twice the pieces (and copies them) at its peak.
int64_t pieceCount(const Vertex& a, const Vertex& b, const Vertex& c, double limit) {
  const Vertex ab = mid(a, b), bc = mid(b, c), ac = mid(a, c);
  if (cornersPass(a, ab, ac, limit)) return 4;
  return pieceCount(a, ab, ac, limit) + pieceCount(b, bc, ab, limit) + pieceCount(c, ac, bc, limit) +
         pieceCount(ab, bc, ac, limit);
}

int64_t faceCount(const std::vector<Face>& faces, double limit) {
  int64_t n = 0;
  for (const Face& f : faces) n += cornersPass(f.a, f.b, f.c, limit) ? 1 : pieceCount(f.a, f.b, f.c, limit);
  return n;
}

}  // namespace

bool densityCheck(const Face& f, double limit) { return cornersPass(f.a, f.b, f.c, limit); }

template <class FaceOut>
void bta(const Face& f, FaceOut& objectFaces, double limit) {
  const Vertex ab = mid(f.a, f.b), bc = mid(f.b, f.c), ac = mid(f.a, f.c);
  const TextureCoordinate tab = mid(f.ta, f.tb), tbc = mid(f.tb, f.tc), tac = mid(f.ta, f.tc);
  const Face f1 = faceC(f.a, ab, ac, f.ta, tab, tac, f.m);
  const Face f2 = faceC(f.b, bc, ab, f.tb, tbc, tab, f.m);
  const Face f3 = faceC(f.c, ac, bc, f.tc, tac, tbc, f.m);
  const Face f4 = faceC(ab, bc, ac, tab, tbc, tac, f.m);
  // The four pieces are congruent halves: one test speaks for all.
  if (densityCheck(f1, limit)) {
    objectFaces.push_back(f1);
    objectFaces.push_back(f2);
    objectFaces.push_back(f3);
    objectFaces.push_back(f4);
    return;
  }
  bta(f1, objectFaces, limit);
  bta(f2, objectFaces, limit);
  bta(f3, objectFaces, limit);
  bta(f4, objectFaces, limit);
}
template void bta(const Face&, std::vector<Face>&, double);
template void bta(const Face&, FaceList&, double);

void interpolateFaces(RunContext& ctx) {
  // A scale that is not positive would leave a limit that no edge meets.
  if (!(ctx.univScale > 0) || !std::isfinite(ctx.univScale))
    fatal(ctx, vf("Cannot subdivide the model: the model-to-stud scale %v is not a positive number", ctx.univScale));
  ctx.interpolationRequiredDensity /= ctx.univScale;
  const double limit = ctx.interpolationRequiredDensity;
  int64_t total = 0;
  for (const auto& obj : ctx.faces) total += static_cast<int64_t>(obj.size());
  int64_t done = 0;
  ctx.interpolationArr.reserve(ctx.faces.size());
  for (const auto& obj : ctx.faces) {
    // A face without texture coordinates gives pieces without: (0 + 0) * 0.5 is 0.
    bool textured = false;
    for (const Face& f : obj) textured = textured || hasTexture(f);
    FaceList pieces;
    pieces.reserve(static_cast<size_t>(faceCount(obj, limit)), textured);
    for (const Face& f : obj) {
      if (densityCheck(f, limit))
        pieces.push_back(f);
      else
        bta(f, pieces, limit);
      ++done;
      if (done > 1)
        progress(ctx, [&] { return vf("Interpolated %v%% of geometry", static_cast<double>(done * 10000 / total) / 100); });
    }
    ctx.interpolationArr.push_back(std::move(pieces));
  }
  say(ctx, "Interpolated 100.0% of geometry\n");
}

}  // namespace qn
