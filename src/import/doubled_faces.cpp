// Faces listed twice. Exporters write every face once in each winding for
// double-sided display, or write a whole model twice; bodies that touch on a
// face each bring their own copy of it; a sheet drawn from both sides is its
// faces in both windings. The inside test counts crossings and reads an odd
// count as inside, which is right where every edge of the surface is shared
// by an even number of faces. A copy is dropped only where that leaves the
// edges even, or, where no count of copies closes them, down to one copy
// each: the repeats that meet at edges are decided together.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "import/import.h"

namespace qn {

namespace {

bool lessPos(const Vertex& p, const Vertex& q) {
  if (p.x != q.x) return p.x < q.x;
  if (p.y != q.y) return p.y < q.y;
  return p.z < q.z;
}

bool samePos(const Vertex& p, const Vertex& q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

bool finite(const Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool usable(const Face& f) { return finite(f.a) && finite(f.b) && finite(f.c); }

uint64_t mixBits(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  return h ^ (h >> 31);
}

uint64_t posHash(const Vertex& v) {
  uint64_t h = 0x243f6a8885a308d3ULL;
  // -0 and +0 are the same position.
  for (double d : {v.x, v.y, v.z}) h = mixBits(h + std::bit_cast<uint64_t>(d + 0.0));
  return h;
}

// A polygon's corners, read from its fan: (v0, v1, v2), then (v[k-1], v[k], v0).
class Outline {
 public:
  Outline(const std::vector<Face>& faces, const FaceFan& fan) : faces_(faces), first_(fan.first), n_(fan.corners) {}
  size_t size() const { return n_; }
  const Vertex& operator[](size_t k) const {
    if (k == 0) return faces_[first_].a;
    if (k == 1) return faces_[first_].b;
    if (k == 2) return faces_[first_].c;
    return faces_[first_ + k - 2].b;
  }

 private:
  const std::vector<Face>& faces_;
  size_t first_, n_;
};

// The start of the smallest rotation of a cyclic sequence of n positions, in
// one pass: two candidate starts race, and the one that meets a larger
// position first gives up every start it has passed.
template <class At>
size_t leastRotation(size_t n, At&& at) {
  size_t i = 0, j = 1, k = 0;
  while (i < n && j < n && k < n) {
    const Vertex& p = at((i + k) % n);
    const Vertex& q = at((j + k) % n);
    if (samePos(p, q)) {
      ++k;
      continue;
    }
    if (lessPos(q, p))
      i += k + 1;
    else
      j += k + 1;
    if (i == j) ++j;
    k = 0;
  }
  return std::min(i, j);
}

// Where an outline's smallest reading starts and which way it runs: one
// outline reads alike from any corner and in either winding.
struct Reading {
  size_t start = 0;
  bool reversed = false;
};

const Vertex& readAt(const Outline& p, const Reading& r, size_t k) {
  const size_t n = p.size();
  return r.reversed ? p[(r.start + n - k) % n] : p[(r.start + k) % n];
}

// -1, 0 or 1 as the reading of p comes before, equals or follows that of q.
int compareReadings(const Outline& p, const Reading& rp, const Outline& q, const Reading& rq) {
  if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
  for (size_t k = 0; k < p.size(); ++k) {
    const Vertex& a = readAt(p, rp, k);
    const Vertex& b = readAt(q, rq, k);
    if (lessPos(a, b)) return -1;
    if (lessPos(b, a)) return 1;
  }
  return 0;
}

Reading smallestReading(const Outline& p) {
  const size_t n = p.size();
  const Reading forward{leastRotation(n, [&](size_t k) -> const Vertex& { return p[k]; }), false};
  const size_t s = leastRotation(n, [&](size_t k) -> const Vertex& { return p[(n - k) % n]; });
  const Reading backward{(n - s) % n, true};
  return compareReadings(p, backward, p, forward) < 0 ? backward : forward;
}

// The positions in a fixed order, so that a corner list and any reordering
// of it compare alike.
std::array<Vertex, 3> sortedCorners(const Face& f) {
  std::array<Vertex, 3> c{f.a, f.b, f.c};
  if (lessPos(c[1], c[0])) std::swap(c[0], c[1]);
  if (lessPos(c[2], c[1])) std::swap(c[1], c[2]);
  if (lessPos(c[1], c[0])) std::swap(c[0], c[1]);
  return c;
}

struct Key {
  uint64_t hash;
  size_t index;
};

// Every run of two or more items with equal corners goes to `take`, in list
// order. The hash sorts; items compare exactly only where hashes meet, by
// `less` (a strict order of the corners) or, for two, by `same`.
template <class Less, class Same, class Take>
void findRepeats(std::vector<Key>& keys, Less&& less, Same&& same, Take&& take) {
  std::sort(keys.begin(), keys.end(),
            [](const Key& p, const Key& q) { return p.hash != q.hash ? p.hash < q.hash : p.index < q.index; });
  std::vector<size_t> run;
  for (size_t from = 0; from < keys.size();) {
    size_t end = from + 1;
    while (end < keys.size() && keys[end].hash == keys[from].hash) ++end;
    if (end - from == 2) {
      // Mostly a pair: the same corners, or a rare meeting of hashes.
      const size_t i = keys[from].index, j = keys[from + 1].index;
      if (same(i, j)) {
        run.assign({i, j});
        take(run.begin(), run.end());
      }
    } else if (end - from > 2) {
      run.clear();
      for (size_t i = from; i < end; ++i) run.push_back(keys[i].index);
      // A face repeated thousands of times is one run of copies: one pass
      // finds that, where a sort would compare its corners again and again.
      size_t alike = 1;
      while (alike < run.size() && same(run[0], run[alike])) ++alike;
      if (alike == run.size()) {
        take(run.begin(), run.end());
        from = end;
        continue;
      }
      // The run is in list order, which a stable sort keeps within a set.
      std::stable_sort(run.begin(), run.end(), less);
      for (size_t i = 0; i < run.size();) {
        size_t j = i + 1;
        while (j < run.size() && !less(run[i], run[j])) ++j;
        if (j - i > 1) take(run.begin() + static_cast<std::ptrdiff_t>(i), run.begin() + static_cast<std::ptrdiff_t>(j));
        i = j;
      }
    }
    from = end;
  }
}

// Numbers for the positions on the repeated faces, so that an edge is a
// pair of numbers.
class PositionIds {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  void reserve(size_t positions) {
    size_t size = 64;
    while (size < 2 * positions) size *= 2;
    positions_.reserve(positions);
    if (size > slots_.size()) rehash(size);
  }
  uint32_t add(const Vertex& p) {
    if (2 * (positions_.size() + 1) > slots_.size()) rehash(std::max<size_t>(64, 2 * slots_.size()));
    const size_t s = slotOf(p);
    if (slots_[s] == kNone) {
      slots_[s] = static_cast<uint32_t>(positions_.size());
      positions_.push_back(p);
    }
    return slots_[s];
  }
  uint32_t find(const Vertex& p) const { return slots_.empty() ? kNone : slots_[slotOf(p)]; }

 private:
  // Where p's number stands, or the free slot where it would.
  size_t slotOf(const Vertex& p) const {
    const size_t mask = slots_.size() - 1;
    size_t s = posHash(p) & mask;
    while (slots_[s] != kNone && !samePos(positions_[slots_[s]], p)) s = (s + 1) & mask;
    return s;
  }
  void rehash(size_t size) {
    slots_.assign(size, kNone);
    for (uint32_t i = 0; i < positions_.size(); ++i) {
      size_t s = posHash(positions_[i]) & (size - 1);
      while (slots_[s] != kNone) s = (s + 1) & (size - 1);
      slots_[s] = i;
    }
  }
  std::vector<Vertex> positions_;
  std::vector<uint32_t> slots_;
};

// An edge as the numbers of its ends, the smaller first.
uint64_t edgeKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

size_t findRoot(std::vector<size_t>& parent, size_t s) {
  while (parent[s] != s) s = parent[s] = parent[parent[s]];
  return s;
}

// The copies a choice counts for a set of k: one; half (k/2 for even k, one
// for odd); every copy.
size_t counted(int choice, size_t k) {
  if (choice == 0) return 1;
  if (choice == 1) return k % 2 == 0 ? k / 2 : 1;
  return k;
}

}  // namespace

size_t dropDoubledFaces(std::vector<Face>& faces, const std::vector<FaceFan>& polygons) {
  // The sets of two copies or more, set after set, each in list order:
  // polygons (indices into `polygons`) first, then faces.
  std::vector<size_t> copies, setStart;
  std::vector<bool> inSet(faces.size(), false);
  std::vector<Key> keys;
  // Whole polygons first: the reader fans a polygon from the corner it
  // lists first, so one written again from another first corner, in either
  // winding, may be cut along other diagonals, and then its triangles match
  // none of the first one's. Polygons are hashed by their corners in any
  // order, and read round from their smallest corner sequence only where
  // hashes meet.
  for (size_t i = 0; i < polygons.size(); ++i) {
    const FaceFan& fan = polygons[i];
    if (fan.corners < 3) continue;
    bool ok = true;
    for (size_t f = 0; f + 2 < fan.corners; ++f) ok = ok && usable(faces[fan.first + f]);
    if (!ok) continue;  // refused after the import
    const Outline p(faces, fan);
    uint64_t h = 0;
    for (size_t k = 0; k < p.size(); ++k) h += posHash(p[k]);
    keys.push_back({mixBits(h ^ p.size()), i});
  }
  {
    std::vector<Reading> readings(polygons.size());
    std::vector<bool> read(polygons.size(), false);
    auto reading = [&](size_t i) -> const Reading& {
      if (!read[i]) {
        readings[i] = smallestReading(Outline(faces, polygons[i]));
        read[i] = true;
      }
      return readings[i];
    };
    findRepeats(
        keys,
        [&](size_t i, size_t j) {
          return compareReadings(Outline(faces, polygons[i]), reading(i), Outline(faces, polygons[j]), reading(j)) <
                 0;
        },
        [&](size_t i, size_t j) {
          return compareReadings(Outline(faces, polygons[i]), reading(i), Outline(faces, polygons[j]), reading(j)) ==
                 0;
        },
        [&](auto from, auto to) {
          setStart.push_back(copies.size());
          for (auto it = from; it != to; ++it) {
            copies.push_back(*it);
            for (size_t f = 0; f + 2 < polygons[*it].corners; ++f) inSet[polygons[*it].first + f] = true;
          }
        });
  }
  const size_t polygonSets = setStart.size();
  keys.clear();
  for (size_t i = 0; i < faces.size(); ++i)
    if (!inSet[i] && usable(faces[i]))
      keys.push_back({mixBits(posHash(faces[i].a) + posHash(faces[i].b) + posHash(faces[i].c)), i});
  findRepeats(
      keys,
      [&](size_t i, size_t j) {
        const std::array<Vertex, 3> p = sortedCorners(faces[i]), q = sortedCorners(faces[j]);
        return std::lexicographical_compare(p.begin(), p.end(), q.begin(), q.end(), lessPos);
      },
      [&](size_t i, size_t j) {
        const std::array<Vertex, 3> p = sortedCorners(faces[i]), q = sortedCorners(faces[j]);
        return samePos(p[0], q[0]) && samePos(p[1], q[1]) && samePos(p[2], q[2]);
      },
      [&](auto from, auto to) {
        setStart.push_back(copies.size());
        for (auto it = from; it != to; ++it) {
          copies.push_back(*it);
          inSet[*it] = true;
        }
      });
  std::vector<Key>().swap(keys);
  const size_t sets = setStart.size();
  if (sets == 0) return 0;
  setStart.push_back(copies.size());
  auto copiesOf = [&](size_t s) { return setStart[s + 1] - setStart[s]; };

  // Each set's edges, each counted once: a polygon's outline (its fan's
  // inner diagonals lie on two of its triangles, so they count evenly
  // whatever is kept), a triangle's three sides. An edge a set holds an
  // even number of times, and one of no length, is no edge of it.
  PositionIds ids;
  struct Incidence {
    uint64_t edge;
    size_t set;
  };
  std::vector<Incidence> incidences;
  std::vector<uint32_t> corners;
  std::vector<uint64_t> own;
  // The sets in the order they stand in the list, which keeps the reading of
  // faces and the numbering of positions close to the list's own order.
  std::vector<std::pair<size_t, size_t>> order(sets);  // first face, set
  size_t cornerCount = 0;
  for (size_t s = 0; s < sets; ++s) {
    const size_t first = copies[setStart[s]];
    order[s] = {s < polygonSets ? polygons[first].first : first, s};
    cornerCount += s < polygonSets ? polygons[first].corners : 3;
  }
  std::sort(order.begin(), order.end());
  ids.reserve(cornerCount);
  for (const auto& [face, s] : order) {
    corners.clear();
    const size_t first = copies[setStart[s]];
    if (s < polygonSets) {
      const Outline p(faces, polygons[first]);
      for (size_t k = 0; k < p.size(); ++k) corners.push_back(ids.add(p[k]));
    } else {
      const Face& f = faces[first];
      corners.assign({ids.add(f.a), ids.add(f.b), ids.add(f.c)});
    }
    own.clear();
    for (size_t k = 0; k < corners.size(); ++k) {
      const uint32_t i = corners[k], j = corners[(k + 1) % corners.size()];
      if (i != j) own.push_back(edgeKey(i, j));
    }
    std::sort(own.begin(), own.end());
    for (size_t i = 0; i < own.size();) {
      size_t j = i + 1;
      while (j < own.size() && own[j] == own[i]) ++j;
      if ((j - i) % 2 == 1) incidences.push_back({own[i], s});
      i = j;
    }
  }
  std::sort(incidences.begin(), incidences.end(),
            [](const Incidence& p, const Incidence& q) { return p.edge != q.edge ? p.edge < q.edge : p.set < q.set; });
  // The edges, in order, and per edge the sets on it (from edgeStart[e] to
  // edgeStart[e + 1] of edgeSets). Sets that share an edge form one group.
  std::vector<uint64_t> edges;
  std::vector<size_t> edgeStart, edgeSets;
  std::vector<size_t> parent(sets);
  std::iota(parent.begin(), parent.end(), size_t{0});
  for (const Incidence& in : incidences) {
    if (edges.empty() || in.edge != edges.back()) {
      edges.push_back(in.edge);
      edgeStart.push_back(edgeSets.size());
    } else {
      parent[findRoot(parent, in.set)] = findRoot(parent, edgeSets[edgeStart.back()]);
    }
    edgeSets.push_back(in.set);
  }
  edgeStart.push_back(edgeSets.size());
  std::vector<Incidence>().swap(incidences);

  // The faces listed once on each edge, by parity.
  std::vector<uint8_t> once(edges.size(), 0);
  for (size_t i = 0; i < faces.size(); ++i) {
    if (inSet[i] || !usable(faces[i])) continue;
    const uint32_t c[3] = {ids.find(faces[i].a), ids.find(faces[i].b), ids.find(faces[i].c)};
    for (int k = 0; k < 3; ++k) {
      const uint32_t p = c[k], q = c[(k + 1) % 3];
      if (p == PositionIds::kNone || q == PositionIds::kNone || p == q) continue;
      const auto e = std::lower_bound(edges.begin(), edges.end(), edgeKey(p, q));
      if (e != edges.end() && *e == edgeKey(p, q)) once[static_cast<size_t>(e - edges.begin())] ^= 1;
    }
  }

  // Per group the first choice under which every edge is shared by an even
  // number of faces; one copy where none is (the mesh is open either way).
  std::vector<int> choice(sets, -1);  // by group root
  std::vector<uint8_t> open(sets);
  for (int c = 0; c < 3; ++c) {
    std::fill(open.begin(), open.end(), 0);
    for (size_t e = 0; e < edges.size(); ++e) {
      size_t parity = once[e];
      for (size_t k = edgeStart[e]; k < edgeStart[e + 1]; ++k) parity ^= counted(c, copiesOf(edgeSets[k])) & 1;
      if (parity != 0) open[findRoot(parent, edgeSets[edgeStart[e]])] = 1;
    }
    for (size_t s = 0; s < sets; ++s)
      if (parent[s] == s && choice[s] < 0 && open[s] == 0) choice[s] = c;
  }

  // Only the parity of a count reaches the inside test, and one copy plates
  // the surface: an odd count keeps one copy, an even count two. The first
  // listed stay, with their material and texture.
  std::vector<bool> dropped(faces.size(), false);
  for (size_t s = 0; s < sets; ++s) {
    const int c = std::max(choice[findRoot(parent, s)], 0);
    const size_t keep = counted(c, copiesOf(s)) % 2 == 1 ? 1 : 2;
    for (size_t i = setStart[s] + keep; i < setStart[s + 1]; ++i) {
      if (s < polygonSets) {
        for (size_t f = 0; f + 2 < polygons[copies[i]].corners; ++f) dropped[polygons[copies[i]].first + f] = true;
      } else {
        dropped[copies[i]] = true;
      }
    }
  }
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
