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

// Face buckets. A face can only add a segment to a cut whose height lies
// within its own height range; rounding can blur that edge by a tiny part of
// the model's size, never by the margins below. Faces whose normal has almost
// no z component (or whose coordinates are not finite) are cut at every
// height, as is every face when the height lies far outside the model.
constexpr double kSteepRatio = 1e-8;  // |nz| below this times the longest edge squared
constexpr double kMarginRatio = 1e-4;  // extra height margin, times the model's size
constexpr double kReachRatio = 4.0;    // heights beyond this times the size: cut every face
constexpr size_t kMaxBuckets = 4096;

struct Vec {
  double x, y, z;
};
inline Vec sub(const Vertex& p, const Vertex& q) { return {p.x - q.x, p.y - q.y, p.z - q.z}; }

// The cut of one face by z = pz: appends {w, v, h1, h2} when exactly two edges
// cross. The arithmetic is the section rule as it stands, unguarded: a
// division by zero gives infinities or NaN, which never count as a crossing.
void cutFace(const Face& f, double pz, std::vector<std::array<double, 4>>& out) {
  const Vertex& a = f.a;
  const Vertex& b = f.b;
  const Vertex& c = f.c;
  const Vec E[3] = {sub(a, b), sub(a, c), sub(b, c)};
  const Vertex* B[3] = {&a, &c, &b};
  const Vertex* S[3] = {&a, &a, &b};
  const Vertex* T[3] = {&b, &c, &c};
  const Vec& E1 = E[0];
  const Vec& E2 = E[1];
  const double nx = E1.y * E2.z - E1.z * E2.y;
  const double ny = E1.z * E2.x - E1.x * E2.z;
  const double nz = E1.x * E2.y - E1.y * E2.x;
  const double d = nx * a.x + ny * a.y + nz * a.z;
  const double w = -ny / nx;
  const double v = (d - nz * pz) / nx;
  int crossings = 0;
  double h[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const Vec& e = E[k];
    const Vertex& base = *B[k];
    const double t = (base.x - base.y * w - v) / (w * e.y - e.x);
    const double tS = (S[k]->x - base.x) / e.x;
    const double tT = (T[k]->x - base.x) / e.x;
    if ((tT <= t && t <= tS) || (tS <= t && t <= tT)) h[crossings++] = base.y + t * e.y;
  }
  if (crossings == 2) out.push_back({w, v, h[0], h[1]});
}

// Whether a face can add a segment at all: with no x component in its normal
// every cut of it is undefined and adds nothing.
bool cutsAnything(const Face& f) {
  const Vec E1 = sub(f.a, f.b);
  const Vec E2 = sub(f.a, f.c);
  return E1.y * E2.z - E1.z * E2.y != 0;
}

double l1(const Vec& e) { return std::abs(e.x) + std::abs(e.y) + std::abs(e.z); }

bool finite(const Vertex& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void buildBuckets(RunContext::ObjectSlices& os, const std::vector<Face>& faces) {
  os.indexed = true;
  os.bucketStart.clear();
  os.bucketFaces.clear();
  os.anyHeightFaces.clear();
  double size = 0;
  for (const Face& f : faces)
    for (const Vertex* p : {&f.a, &f.b, &f.c})
      if (finite(*p)) size = std::max({size, std::abs(p->x), std::abs(p->y), std::abs(p->z)});
  const double margin = kMarginRatio * size;
  os.zReach = kReachRatio * size;
  // Height range each bucketed face can reach; faces cut at every height go
  // to their own list.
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
    if (!cutsAnything(f)) continue;
    const uint32_t idx = static_cast<uint32_t>(i);
    if (!finite(f.a) || !finite(f.b) || !finite(f.c) || size == 0) {
      os.anyHeightFaces.push_back(idx);
      continue;
    }
    const Vec E1 = sub(f.a, f.b), E2 = sub(f.a, f.c), E3 = sub(f.b, f.c);
    const double nz = E1.x * E2.y - E1.y * E2.x;
    const double longest = std::max({l1(E1), l1(E2), l1(E3)});
    if (!(std::abs(nz) >= kSteepRatio * longest * longest)) {
      os.anyHeightFaces.push_back(idx);
      continue;
    }
    const double zmin = std::min({f.a.z, f.b.z, f.c.z});
    const double zmax = std::max({f.a.z, f.b.z, f.c.z});
    const double reach = (zmax - zmin) + margin;
    Span s{idx, zmin - reach, zmax + reach};
    if (!any || s.lo < lo) lo = s.lo;
    if (!any || s.hi > hi) hi = s.hi;
    any = true;
    spans.push_back(s);
  }
  if (!any) {
    os.zLo = 0;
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

// The faces that may reach height pz, in face order, or all faces.
template <class Fn>
void forFacesAt(const RunContext::ObjectSlices& os, const std::vector<Face>& faces, double pz, Fn fn) {
  if (!(std::abs(pz) <= os.zReach)) {
    for (const Face& f : faces) fn(f);
    return;
  }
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

// The three-ray count on one section.
bool inside(const RunContext::Plane& sec, double x, double y) {
  int64_t c1 = 0, c2 = 0, c3 = 0;
  for (const auto& s : sec.p) {
    const double w = s[0], v = s[1], y1 = s[2], y2 = s[3];
    const double num = x - y * w - v;
    const double m1 = num / (w - 1);
    const double m2 = num / (w + 1);
    const double m3 = num / (-w);
    const double f1 = y + m1;
    const double f2 = y + m2;
    const double f3 = y - m3;
    c1 += m1 >= 0 && ((f1 <= y1 && f1 >= y2) || (f1 <= y2 && f1 >= y1));
    c2 += m2 >= 0 && ((f2 <= y1 && f2 >= y2) || (f2 <= y2 && f2 >= y1));
    c3 += m3 >= 0 && ((f3 <= y1 && f3 >= y2) || (f3 <= y2 && f3 >= y1));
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
