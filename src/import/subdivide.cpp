// Midpoint subdivision of the faces until every edge is short next to a stud.
// The split itself (splitFace, forEachPiece) lives in import.h: each reader
// of the pieces makes them again, so none of them is stored.
#include <algorithm>
#include <cmath>

#include "import/import.h"
#include "core/core.h"

namespace qn {

namespace {

// The number of pieces splitFace makes of a face with these corners: the
// same midpoints and the same test, without building a face. The readers'
// progress lines count pieces.
size_t pieceCount(const Vertex& a, const Vertex& b, const Vertex& c, double limit) {
  const Vertex ab = split::mid(a, b), bc = split::mid(b, c), ac = split::mid(a, c);
  if (split::cornersPass(a, ab, ac, limit)) return 4;
  return pieceCount(a, ab, ac, limit) + pieceCount(b, bc, ab, limit) + pieceCount(c, ac, bc, limit) +
         pieceCount(ab, bc, ac, limit);
}

}  // namespace

double estimatedPieces(const Face& f, double limit) {
  if (densityCheck(f, limit)) return 1;
  // Every split halves each edge, so the longest edge gives the depth; the
  // pieces are 4 to that power. Capped where no number of pieces could fit.
  double e = std::max({split::edge(f.a, f.b), split::edge(f.b, f.c), split::edge(f.a, f.c)}) / 2;
  int depth = 1;
  while (e > limit && depth < 600) {
    e /= 2;
    ++depth;
  }
  return std::pow(4.0, depth);
}

void refuseOversizedSubdivision(RunContext& ctx) {
  const double limit = ctx.interpolationRequiredDensity / ctx.univScale;
  double pieces = 0;
  for (const auto& obj : ctx.faces)
    for (const Face& f : obj) pieces += estimatedPieces(f, limit);
  const double grids = gridNeed(ctx.settings, static_cast<double>(ctx.domx), static_cast<double>(ctx.domy),
                                static_cast<double>(ctx.domz))
                           .bytes;
  const double bytes = pieces * static_cast<double>(sizeof(Face));
  const double memory = memoryForModel(ctx.memoryLimit);
  if (!(grids + bytes <= memory)) {
    const int d = refusalDecimals({bytes, grids}, memory);
    fatal(ctx, vf("%v: its faces split into about %v pieces (%v) beside %v of grids, more than the %v of "
                  "this machine: lower \"%v\"",
                  oneLine(ctx.settings.filePath), fmtWhole(pieces), gigabytes(bytes, d), gigabytes(grids, d),
                  gigabytes(memory, d), sizingKey(ctx.settings)));
  }
}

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
    FaceList pieces(limit);
    pieces.reserve(obj.size(), textured);
    for (const Face& f : obj) {
      pieces.push_back(f, densityCheck(f, limit) ? 1 : pieceCount(f.a, f.b, f.c, limit));
      ++done;
      if (done > 1)
        progress(ctx, [&] { return vf("Interpolated %v%% of geometry", static_cast<double>(done * 10000 / total) / 100); });
    }
    ctx.interpolationArr.push_back(std::move(pieces));
  }
  say(ctx, "Interpolated 100.0% of geometry\n");
}

}  // namespace qn
