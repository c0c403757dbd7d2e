// The inside test: does a model point lie inside a closed object? Each object
// is cut by the plane of the point's z; three rays cast in that plane from the
// point must each cross an odd number of the cut's segments.
#include <algorithm>
#include <cmath>

#include "voxel/analysis.h"
#include "voxel/voxel.h"

namespace qn {

namespace {

// A memory ceiling for the cached sections (segments of 32 bytes): beyond it
// the cache starts over, which changes no answer.
constexpr int64_t kSliceSegmentBudget = int64_t{1} << 20;

constexpr size_t kMaxBuckets = 4096;

// Corners of a face ordered so that every edge is computed from the same end
// whichever face holds it: lower height first, then lower x, then lower y.
bool before(const Vertex& p, const Vertex& q) {
  if (p.z != q.z) return p.z < q.z;
  if (p.x != q.x) return p.x < q.x;
  return p.y < q.y;
}

// The cut of one face by the plane z = pz, by the half-open rule: a corner
// counts as above the plane only when strictly above it, so every edge either
// crosses or not, a triangle crosses with exactly two edges or none, and a
// corner lying on the plane belongs to the faces that rise from it. The
// crossing point of an edge is computed from its lower end, so the two faces
// sharing the edge give the same point to the last bit and the section's
// outline closes exactly. The segment is kept as its two end points
// {x1, y1, x2, y2}.
void cutFace(const Face& f, double pz, std::vector<std::array<double, 4>>& out) {
  const Vertex* c[3] = {&f.a, &f.b, &f.c};
  double px[2], py[2];
  int n = 0;
  for (int k = 0; k < 3; ++k) {
    const Vertex* s = c[k];
    const Vertex* t = c[(k + 1) % 3];
    if ((s->z > pz) == (t->z > pz)) continue;
    if (before(*t, *s)) std::swap(s, t);
    const double r = (pz - s->z) / (t->z - s->z);
    px[n] = s->x + (t->x - s->x) * r;
    py[n] = s->y + (t->y - s->y) * r;
    ++n;
  }
  // A corner touching the plane from above gives a point, not a segment.
  if (n == 2 && (px[0] != px[1] || py[0] != py[1])) out.push_back({px[0], py[0], px[1], py[1]});
}

bool finite(const Vertex& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Face buckets by height: a face can only be cut within its own height
// range, so a cut visits the faces of one bucket. Faces whose corners are not
// finite are visited at every height (they never cross anyway).
void buildBuckets(RunContext::ObjectSlices& os, const std::vector<Face>& faces) {
  os.indexed = true;
  os.bucketStart.clear();
  os.bucketFaces.clear();
  os.anyHeightFaces.clear();
  struct Span {
    uint32_t face;
    double lo, hi;
  };
  std::vector<Span> spans;
  spans.reserve(faces.size());
  double lo = 0, hi = 0;
  bool any = false;
  for (size_t i = 0; i < faces.size(); ++i) {
    const Face& f = faces[i];
    const uint32_t idx = static_cast<uint32_t>(i);
    if (!finite(f.a) || !finite(f.b) || !finite(f.c)) {
      os.anyHeightFaces.push_back(idx);
      continue;
    }
    const double zmin = std::min({f.a.z, f.b.z, f.c.z});
    const double zmax = std::max({f.a.z, f.b.z, f.c.z});
    if (!(zmin < zmax)) continue;  // lies in one cut plane: never crosses one
    Span s{idx, zmin, zmax};
    if (!any || s.lo < lo) lo = s.lo;
    if (!any || s.hi > hi) hi = s.hi;
    any = true;
    spans.push_back(s);
  }
  if (!any) {
    os.zLo = 0;
    os.zHi = 0;
    os.zStep = 0;
    os.bucketStart.assign(1, 0);
    return;
  }
  const size_t n = std::clamp<size_t>(spans.size() / 4, 1, kMaxBuckets);
  os.zLo = lo;
  os.zHi = hi;
  os.zStep = (hi - lo) / static_cast<double>(n);
  if (!(os.zStep > 0)) os.zStep = 1;
  auto bucketOf = [&](double z) {
    const double k = std::floor((z - os.zLo) / os.zStep);
    if (k < 0) return size_t{0};
    if (k >= static_cast<double>(n)) return n - 1;
    return static_cast<size_t>(k);
  };
  std::vector<uint32_t> count(n + 1, 0);
  for (const Span& s : spans)
    for (size_t k = bucketOf(s.lo), e = bucketOf(s.hi); k <= e; ++k) ++count[k + 1];
  for (size_t k = 0; k < n; ++k) count[k + 1] += count[k];
  os.bucketStart = count;
  os.bucketFaces.resize(count[n]);
  std::vector<uint32_t> fill(count.begin(), count.end() - 1);
  for (const Span& s : spans)  // ascending face order within every bucket
    for (size_t k = bucketOf(s.lo), e = bucketOf(s.hi); k <= e; ++k) os.bucketFaces[fill[k]++] = s.face;
}

// The faces that may be cut at height pz, in face order.
template <class Fn>
void forFacesAt(const RunContext::ObjectSlices& os, const std::vector<Face>& faces, double pz, Fn fn) {
  const uint32_t* a = os.anyHeightFaces.data();
  const uint32_t* aEnd = a + os.anyHeightFaces.size();
  const uint32_t* b = nullptr;
  const uint32_t* bEnd = nullptr;
  const size_t n = os.bucketStart.size() - 1;
  if (n > 0 && pz >= os.zLo && pz <= os.zHi) {
    // The same clamped bucket rule as the spans were filed by.
    const double k = std::floor((pz - os.zLo) / os.zStep);
    const size_t kk = k < 0 ? 0 : (k >= static_cast<double>(n) ? n - 1 : static_cast<size_t>(k));
    b = os.bucketFaces.data() + os.bucketStart[kk];
    bEnd = os.bucketFaces.data() + os.bucketStart[kk + 1];
  }
  while (a != aEnd || b != bEnd) {
    if (b == bEnd || (a != aEnd && *a < *b))
      fn(faces[*a++]);
    else
      fn(faces[*b++]);
  }
}

void ensureObjects(RunContext& ctx) {
  const size_t n = ctx.faces.size();
  if (ctx.planeArr.size() < n) ctx.planeArr.resize(n);
  if (ctx.levels.size() < n) ctx.levels.resize(n, 0);
}

double levelKey(double z) { return z + 0.0; }  // -0 and +0 compare equal

// Whether the ray from (x, y) in direction (dx, dy) crosses the segment, by
// the half-open rule across the ray: an end point counts as beside the ray
// only when strictly to its left, so a ray through the common end of two
// segments counts one of them when they lie on both sides of it and none or
// both when they lie on one side, and a segment along the ray never counts.
// The crossing must lie ahead of the point or at it.
inline bool crosses(const std::array<double, 4>& s, double x, double y, double dx, double dy) {
  const double ax = s[0] - x, ay = s[1] - y, bx = s[2] - x, by = s[3] - y;
  const double sa = dx * ay - dy * ax;
  const double sb = dx * by - dy * bx;
  if ((sa > 0) == (sb > 0)) return false;
  const double r = sa / (sa - sb);
  const double ahead = (dx * ax + dy * ay) + (dx * (bx - ax) + dy * (by - ay)) * r;
  return ahead >= 0;
}

// The three-ray count on one section: all three rays must cross an odd
// number of segments.
bool inside(const RunContext::Plane& sec, double x, double y) {
  int64_t c1 = 0, c2 = 0, c3 = 0;
  for (const auto& s : sec.p) {
    c1 += crosses(s, x, y, 1, 1);
    c2 += crosses(s, x, y, -1, 1);
    c3 += crosses(s, x, y, 0, -1);
  }
  return (c1 & 1) && (c2 & 1) && (c3 & 1);
}

}  // namespace

int64_t planeAnalyze(RunContext& ctx, double pz, int64_t objID) {
  ensureObjects(ctx);
  const size_t o = static_cast<size_t>(objID);
  RunContext::ObjectSlices& os = ctx.planeArr[o];
  const std::vector<Face>& faces = ctx.faces[o];
  if (!os.indexed) buildBuckets(os, faces);
  if (ctx.sliceSegments > kSliceSegmentBudget) dropSlices(ctx);
  RunContext::Plane sec;
  sec.level = pz;
  forFacesAt(os, faces, pz, [&](const Face& f) { cutFace(f, pz, sec.p); });
  ctx.sliceSegments += static_cast<int64_t>(sec.p.size());
  if (!std::isnan(pz)) os.byLevel[levelKey(pz)] = static_cast<uint32_t>(os.planes.size());
  os.planes.push_back(std::move(sec));
  ctx.levels[o] += 1;
  return ctx.levels[o];
}

const RunContext::Plane& sectionAt(RunContext& ctx, int64_t o, double pz) {
  ensureObjects(ctx);
  RunContext::ObjectSlices& os = ctx.planeArr[static_cast<size_t>(o)];
  if (!std::isnan(pz)) {
    auto it = os.byLevel.find(levelKey(pz));
    if (it != os.byLevel.end()) return os.planes[it->second];
  }
  planeAnalyze(ctx, pz, o);
  return ctx.planeArr[static_cast<size_t>(o)].planes.back();
}

bool polyAnalyze(RunContext& ctx, double x, double y, double z) {
  const int64_t objs = static_cast<int64_t>(ctx.faces.size());
  for (int64_t o = 0; o < objs; ++o) {
    // An object without faces has no section at any height; cutting one for
    // every test would cost a file of many empty objects quadratic time.
    if (ctx.faces[static_cast<size_t>(o)].empty()) continue;
    const RunContext::Plane& sec = sectionAt(ctx, o, z);
    if (sec.p.empty()) continue;
    if (inside(sec, x, y)) return true;
  }
  return false;
}

void dropSlices(RunContext& ctx) {
  for (RunContext::ObjectSlices& os : ctx.planeArr) {
    std::vector<RunContext::Plane>().swap(os.planes);
    os.byLevel.clear();
  }
  ctx.sliceSegments = 0;
}

void releaseSlices(RunContext& ctx) {
  std::vector<RunContext::ObjectSlices>().swap(ctx.planeArr);
  ctx.sliceSegments = 0;
}

}  // namespace qn
