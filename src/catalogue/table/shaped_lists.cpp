/*
 * Collects the shaped cell lists of a part by asking each shape family in turn. When the anchor
 * cell is not occupied, it moves the lists onto an occupied cell and records the move in shift. It
 * then writes the lists into the catalogue records and moves each record's origin by the same
 * shift.
 */
#include <algorithm>

#include "catalogue/table/table.h"

namespace qn {

// Adds cells with dx falling from x1, then dz rising, then dy rising. An empty range on any axis
// adds nothing.
void addBox(std::vector<Cell>& out, int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t z0, int64_t z1) {
  for (int64_t x = x1; x >= x0; --x)
    for (int64_t z = z0; z <= z1; ++z)
      for (int64_t y = y0; y <= y1; ++y) out.push_back({x, y, z});
}

namespace {

bool holds(const std::vector<Cell>& list, const Cell& c) { return std::find(list.begin(), list.end(), c) != list.end(); }

void moveBy(std::vector<Cell>& list, const Cell& a) {
  for (Cell& c : list)
    for (size_t k = 0; k < 3; ++k) c[k] -= a[k];
}

}  // namespace

// Moves the lists only when the origin is not occupied but holds air. The new anchor is the
// occupied cell with the largest dx, then the smallest dz, then the smallest dy, and the moves add
// up in shift.
void anchorOnOccupiedCell(ShapedCells& c) {
  const Cell origin{0, 0, 0};
  if (c.pa.empty() || holds(c.pa, origin) || !(holds(c.aa, origin) || holds(c.av, origin))) return;
  Cell a = c.pa.front();
  for (const Cell& p : c.pa)
    if (p[0] > a[0] || (p[0] == a[0] && (p[2] < a[2] || (p[2] == a[2] && p[1] < a[1])))) a = p;
  for (auto* list : {&c.pa, &c.aa, &c.pv, &c.av, &c.tubes, &c.studs}) moveBy(*list, a);
  for (size_t k = 0; k < 3; ++k) c.shift[k] += a[k];
}

std::optional<ShapedCells> shapedCells(int64_t part) {
  // The first family that knows the part wins, so the family order decides any number they share.
  for (auto family : {wedgeBrickCells, slopeCells, curvedSlopeCells, wedgePlateCells})
    if (auto c = family(part)) return c;
  return std::nullopt;
}

void applyShapedCellLists(Catalogue& cat) {
  for (auto& [number, rec] : cat.md) {
    std::optional<ShapedCells> c = shapedCells(number);
    if (!c) continue;
    rec.pa = {std::move(c->pa)};
    rec.aa = {std::move(c->aa)};
    rec.pv = {std::move(c->pv)};
    rec.av = {std::move(c->av)};
    rec.tubes = {std::move(c->tubes)};
    rec.studs = {std::move(c->studs)};
    // The origin offset is relative to the anchor: it follows the lists.
    rec.x -= static_cast<double>(c->shift[0]);
    rec.y -= static_cast<double>(c->shift[1]);
    rec.z -= static_cast<double>(c->shift[2]);
  }
}

}  // namespace qn
