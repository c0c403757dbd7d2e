// Faces listed twice. Exporters for double-sided display write every face
// once in each winding; the inside test counts crossings, so a doubled face
// would count twice, the count would come out even and the whole interior
// would read as outside. Each face must count once.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "import/import.h"

namespace qn {

namespace {

bool lessPos(const Vertex& p, const Vertex& q) {
  if (p.x != q.x) return p.x < q.x;
  if (p.y != q.y) return p.y < q.y;
  return p.z < q.z;
}

bool samePos(const Vertex& p, const Vertex& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// The positions in a fixed order, so that a corner list and any reordering
// of it compare and hash alike.
std::array<Vertex, 3> sortedCorners(const Face& f) {
  std::array<Vertex, 3> c{f.a, f.b, f.c};
  if (lessPos(c[1], c[0])) std::swap(c[0], c[1]);
  if (lessPos(c[2], c[1])) std::swap(c[1], c[2]);
  if (lessPos(c[1], c[0])) std::swap(c[0], c[1]);
  return c;
}

uint64_t mix(uint64_t h, double d) {
  // -0 and +0 are the same position.
  const uint64_t bits = std::bit_cast<uint64_t>(d + 0.0);
  h ^= bits + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

// A polygon's corners from its fan: (v0, v1, v2), then (v[k-1], v[k], v0).
std::vector<Vertex> polygonCorners(const std::vector<Face>& faces, const FaceFan& fan) {
  std::vector<Vertex> p{faces[fan.first].a, faces[fan.first].b, faces[fan.first].c};
  for (size_t k = 3; k < fan.corners; ++k) p.push_back(faces[fan.first + k - 2].b);
  return p;
}

// The corners read round the polygon from the start and in the direction
// that give the smallest sequence, so that one outline compares alike from
// any corner and in either winding.
std::vector<Vertex> canonicalCycle(const std::vector<Vertex>& p) {
  const size_t n = p.size();
  std::vector<Vertex> best, cand(n);
  for (size_t s = 0; s < n; ++s)
    for (size_t dir = 0; dir < 2; ++dir) {
      for (size_t k = 0; k < n; ++k) cand[k] = p[dir == 0 ? (s + k) % n : (s + n - k) % n];
      if (best.empty() || std::lexicographical_compare(cand.begin(), cand.end(), best.begin(), best.end(), lessPos))
        best = cand;
    }
  return best;
}

template <class Corners>
bool sameCorners(const Corners& p, const Corners& q) {
  if (p.size() != q.size()) return false;
  for (size_t i = 0; i < p.size(); ++i)
    if (!samePos(p[i], q[i])) return false;
  return true;
}

struct Key {
  uint64_t hash;
  size_t index;
};

// Marks every item whose corners equal those of an earlier item that stays;
// `corners(i)` gives item i's corners in their compared form.
template <class Corners>
void markRepeats(std::vector<Key>& keys, std::vector<bool>& repeated, Corners&& corners) {
  std::sort(keys.begin(), keys.end(),
            [](const Key& p, const Key& q) { return p.hash != q.hash ? p.hash < q.hash : p.index < q.index; });
  for (size_t run = 0; run < keys.size();) {
    size_t end = run + 1;
    while (end < keys.size() && keys[end].hash == keys[run].hash) ++end;
    for (size_t j = run + 1; j < end; ++j) {
      const auto cj = corners(keys[j].index);
      for (size_t i = run; i < j; ++i) {
        if (repeated[keys[i].index]) continue;
        if (sameCorners(corners(keys[i].index), cj)) {
          repeated[keys[j].index] = true;
          break;
        }
      }
    }
    run = end;
  }
}

template <class Corners>
uint64_t hashOf(const Corners& corners) {
  uint64_t h = 0;
  for (const Vertex& v : corners) h = mix(mix(mix(h, v.x), v.y), v.z);
  return h;
}

}  // namespace

size_t dropDoubledFaces(std::vector<Face>& faces, const std::vector<FaceFan>& polygons) {
  std::vector<bool> dropped(faces.size(), false);
  std::vector<Key> keys;
  // Whole polygons first: a polygon written again in the other winding is
  // split along the other diagonal, so its triangles match none of the
  // first one's.
  {
    std::vector<bool> repeated(polygons.size(), false);
    for (size_t i = 0; i < polygons.size(); ++i)
      keys.push_back({hashOf(canonicalCycle(polygonCorners(faces, polygons[i]))), i});
    markRepeats(keys, repeated,
                [&](size_t i) { return canonicalCycle(polygonCorners(faces, polygons[i])); });
    for (size_t i = 0; i < polygons.size(); ++i)
      if (repeated[i])
        for (size_t f = 0; f + 2 < polygons[i].corners; ++f) dropped[polygons[i].first + f] = true;
  }
  keys.clear();
  for (size_t i = 0; i < faces.size(); ++i)
    if (!dropped[i]) keys.push_back({hashOf(sortedCorners(faces[i])), i});
  markRepeats(keys, dropped, [&](size_t i) { return sortedCorners(faces[i]); });
  size_t out = 0;
  for (size_t i = 0; i < faces.size(); ++i)
    if (!dropped[i]) {
      if (out != i) faces[out] = faces[i];
      ++out;
    }
  const size_t count = faces.size() - out;
  faces.resize(out);
  return count;
}

}  // namespace qn
