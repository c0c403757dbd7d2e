// The orientation grids' storage and their index of open placeholders.
#include <cstdint>
#include <string>

#include "core/model.h"

namespace qn {

void OrientGrid::allocate(int64_t a, int64_t b, int64_t c, const PointT& init) {
  // The old bits describe cells that assign() overwrites, so the index is dropped and stays
  // unbuilt, visiting every cell, until build() runs again.
  open.drop();
  n0 = a;
  n1 = b;
  n2 = c;
  const size_t count = static_cast<size_t>(a * b * c);
  data.assign(count, init);
}

void OpenIndex::build(const Grid3<PointT>& g) {
  n1_ = g.n1;
  // Rows round up to whole 64-bit words: n2 = 65 gives 2 words. With n2 = 0, words_ is 0 and
  // built() stays false.
  words_ = (g.n2 + 63) / 64;
  const size_t size = static_cast<size_t>(g.n0 * g.n1 * words_);
  plate_.assign(size, 0);
  tile_.assign(size, 0);
  // An empty row has no cell 0 for at() to point at.
  if (g.n2 == 0) return;
  for (int64_t a = 0; a < g.n0; ++a)
    for (int64_t b = 0; b < g.n1; ++b) {
      const PointT* row = &g.at(a, b, 0);
      uint64_t* p = plate_.data() + (a * n1_ + b) * words_;
      uint64_t* t = tile_.data() + (a * n1_ + b) * words_;
      for (int64_t c = 0; c < g.n2; ++c) {
        // Only solid cells get a bit.
        if (row[c].s != 1) continue;
        // Cell c is bit c & 63 of word c >> 6: c = 70 sets bit 6 of word 1.
        if (row[c].p == kPlatePart) p[c >> 6] |= uint64_t{1} << (c & 63);
        if (row[c].p == kTilePart) t[c >> 6] |= uint64_t{1} << (c & 63);
      }
    }
}

std::string firstUnindexedPlaceholder(const RunContext& ctx) {
  for (const OrientGrid& g : ctx.point) {
    if (!g.open.built()) continue;
    for (int64_t a = 0; a < g.n0; ++a)
      for (int64_t b = 0; b < g.n1; ++b)
        for (int64_t c = 0; c < g.n2; ++c) {
          const PointT& cell = g.at(a, b, c);
          if (cell.s != 1 || (cell.p != OpenIndex::kPlatePart && cell.p != OpenIndex::kTilePart)) continue;
          // A bit may outlive its placeholder, so only a missing bit is reported, never an extra
          // one.
          if (g.open.has(cell.p, a, b, c)) continue;
          return "open placeholder " + std::to_string(cell.p) + " at (" + std::to_string(a) + ", " +
                 std::to_string(b) + ", " + std::to_string(c) + ") of grid " + std::to_string(g.number) +
                 " is missing from the grid's index";
        }
  }
  return "";
}

}  // namespace qn
