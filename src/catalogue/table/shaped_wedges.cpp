// Wedge bricks, sloped wedge bricks, side and corner triple slopes, the round
// corner brick, the cheese slopes, the corner brick and plates and the tall
// brick. Left and Right twins share one rule: the Right part is the Left part
// with dx negated.
#include <utility>

#include "catalogue/table/table.h"

namespace qn {

namespace {

using Columns = std::vector<std::pair<int64_t, int64_t>>;  // (dx, dz)

void addColumns(std::vector<Cell>& out, const Columns& cols, int64_t y0, int64_t y1) {
  for (auto [x, z] : cols)
    for (int64_t y = y0; y <= y1; ++y) out.push_back({x, y, z});
}

Columns columnBox(int64_t x0, int64_t x1, int64_t z0, int64_t z1) {
  Columns out;
  for (int64_t x = x1; x >= x0; --x)
    for (int64_t z = z0; z <= z1; ++z) out.push_back({x, z});
  return out;
}

Columns operator+(Columns a, const Columns& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Columns less(const Columns& a, const Columns& b) {
  Columns out;
  for (auto c : a) {
    bool drop = false;
    for (auto d : b) drop = drop || c == d;
    if (!drop) out.push_back(c);
  }
  return out;
}

void mirrorX(ShapedCells& c) {
  for (auto* list : {&c.pa, &c.aa, &c.pv, &c.av, &c.tubes, &c.studs})
    for (Cell& cell : *list) cell[0] = -cell[0];
}

// Side s: -1 Left, +1 Right.
struct Sided {
  int64_t part;
  int64_t s;
  int64_t length;  // wedge bricks only
};

// A row of `length` full columns at dx 0 with one more full column on side s at
// its wide end; the rest of the side row is air.
ShapedCells wedgeBrick(int64_t s, int64_t length) {
  ShapedCells c;
  addBox(c.pa, 0, 0, 0, 2, 0, length - 1);
  addBox(c.pa, s, s, 0, 2, 0, 0);
  addBox(c.aa, s, s, 0, 2, 1, length - 1);
  addBox(c.pv, s, s, 0, 2, -1, -1);
  addBox(c.av, 2 * s, 2 * s, 0, 2, 0, 0);
  addBox(c.tubes, 0, 0, 0, 0, 0, length - 1);
  addBox(c.studs, 0, 0, 3, 3, 0, length - 1);
  return c;
}

// The full row of the 4-long wedge brick with the whole side row as air.
ShapedCells slopedWedge4x2(int64_t s) {
  ShapedCells c = wedgeBrick(s, 4);
  c.pa.clear();
  c.aa.clear();
  addBox(c.pa, 0, 0, 0, 2, 0, 3);
  addBox(c.aa, s, s, 0, 2, 0, 3);
  return c;
}

ShapedCells slopedWedge3x3Left() {
  ShapedCells c;
  addBox(c.pa, 0, 0, 0, 2, 0, 2);
  addBox(c.pa, -1, -1, 0, 0, 0, 2);
  addBox(c.pa, -1, -1, 1, 2, 0, 0);
  c.pa.push_back({-2, 0, 0});
  addBox(c.aa, -2, -1, 1, 2, 1, 2);
  addBox(c.aa, -2, -2, 0, 0, 1, 2);
  addBox(c.aa, -2, -2, 1, 2, 0, 0);
  addBox(c.pv, -2, -2, 0, 2, -1, -1);
  addBox(c.av, -3, -3, 0, 2, 0, 0);
  addBox(c.tubes, -1, 0, 0, 0, 0, 2);
  addBox(c.studs, 0, 0, 3, 3, 0, 2);
  return c;
}

ShapedCells sideTripleLeft() {
  ShapedCells c;
  addBox(c.pa, 0, 0, 0, 0, 0, 3);
  addBox(c.pa, 0, 0, 1, 2, 0, 0);
  c.pa.push_back({-1, 0, 0});
  addBox(c.aa, -1, 0, 1, 2, 1, 3);
  addBox(c.aa, -1, -1, 0, 0, 1, 3);
  addBox(c.aa, -1, -1, 1, 2, 0, 0);
  addBox(c.pv, -1, -1, 0, 2, -1, -1);
  addBox(c.av, -2, -2, 0, 2, 0, 0);
  addBox(c.tubes, 0, 0, 0, 0, 0, 3);
  c.tubes.push_back({-1, 0, 0});
  c.studs.push_back({0, 3, 0});
  return c;
}

// Corner triple slopes: the bottom plate of the triangle T with a full column
// on the anchor, air over the rest of T and over the band D beyond it.
struct CornerTriple {
  int64_t part;
  Columns t, d;
  bool bandSupported;  // the cell below the band column must be solid
};

ShapedCells cornerTriple(const CornerTriple& p) {
  ShapedCells c;
  addColumns(c.pa, p.t, 0, 0);
  addBox(c.pa, 0, 0, 1, 2, 0, 0);
  addColumns(c.aa, less(p.t, {{0, 0}}), 1, 2);
  addColumns(c.aa, p.d, 0, 2);
  addColumns(c.tubes, p.t, 0, 0);
  c.studs.push_back({0, 3, 0});
  if (p.bandSupported) addColumns(c.pv, p.d, -1, -1);
  return c;
}

// Full-height column sets with air columns beside them.
struct FullColumns {
  int64_t part;
  Columns full, air, bare;  // bare: full columns without tube and stud
};

ShapedCells fullColumns(const FullColumns& p) {
  ShapedCells c;
  addColumns(c.pa, p.full, 0, 2);
  addColumns(c.aa, p.air, 0, 2);
  addColumns(c.tubes, less(p.full, p.bare), 0, 0);
  addColumns(c.studs, less(p.full, p.bare), 3, 3);
  return c;
}

// Cheese slopes over the row dx -(w-1)..0: the lower plate occupied, the upper
// plate air, resting against a solid cell behind.
ShapedCells cheese(int64_t w) {
  ShapedCells c;
  addBox(c.pa, -(w - 1), 0, 0, 0, 0, 0);
  addBox(c.aa, -(w - 1), 0, 1, 1, 0, 0);
  addBox(c.pv, -(w - 1), 0, 1, 1, -1, -1);
  addBox(c.av, -(w - 1), 0, 0, 1, 1, 1);
  addBox(c.av, -(w - 1), 0, 2, 2, 0, 0);
  c.tubes = c.pa;
  return c;
}

// Corner bricks and plates and the tall brick: occupied columns only.
struct Solid {
  int64_t part;
  Columns cols;
  int64_t height;
};

ShapedCells solid(const Solid& p) {
  ShapedCells c;
  addColumns(c.pa, p.cols, 0, p.height - 1);
  addColumns(c.tubes, p.cols, 0, 0);
  addColumns(c.studs, p.cols, p.height, p.height);
  return c;
}

const Sided kWedgeBricks[] = {{6565, -1, 3}, {6564, 1, 3}, {41768, -1, 4}, {41767, 1, 4}};
const Sided kSlopedWedges4x2[] = {{43721, -1, 4}, {43720, 1, 4}};
const Sided kSlopedWedges3x3[] = {{42862, -1, 0}, {48165, 1, 0}};
const Sided kSideTriples[] = {{43710, -1, 0}, {43711, 1, 0}};

const CornerTriple kCornerTriples[] = {
    {43708, columnBox(-2, 0, 0, 1) + Columns{{-1, 2}, {0, 2}, {-3, 0}, {0, 3}}, {{-3, 1}, {-2, 2}, {-1, 3}}, false},
    {13548, {{0, 0}, {-1, 0}, {0, 1}}, {{-1, 1}}, true},
};

const FullColumns kFullColumns[] = {
    {30505, columnBox(-1, 0, 0, 1) + Columns{{-2, 0}, {0, 2}}, {{-2, 1}, {-2, 2}, {-1, 2}}, {}},
    {2577, columnBox(-2, 0, 0, 2) + Columns{{-3, 0}, {0, 3}}, {{-3, 1}, {-3, 2}, {-2, 3}, {-1, 3}}, {{-2, 2}}},
};

const std::pair<int64_t, int64_t> kCheeses[] = {{54200, 1}, {85984, 2}};

const Columns kCornerL3 = {{0, 0}, {-1, 0}, {0, -1}};
const Solid kSolids[] = {
    {2357, kCornerL3, 3},
    {2420, kCornerL3, 1},
    {2639, columnBox(-3, 0, 2, 3) + columnBox(-1, 0, 0, 1), 1},
    {49311, columnBox(-3, 0, 0, 0), 9},
};

ShapedCells sided(ShapedCells left, int64_t s) {
  if (s > 0) mirrorX(left);
  return left;
}

}  // namespace

std::optional<ShapedCells> wedgeBrickCells(int64_t part) {
  for (const Sided& p : kWedgeBricks)
    if (p.part == part) return wedgeBrick(p.s, p.length);
  for (const Sided& p : kSlopedWedges4x2)
    if (p.part == part) return slopedWedge4x2(p.s);
  for (const Sided& p : kSlopedWedges3x3)
    if (p.part == part) return sided(slopedWedge3x3Left(), p.s);
  for (const Sided& p : kSideTriples)
    if (p.part == part) return sided(sideTripleLeft(), p.s);
  for (const CornerTriple& p : kCornerTriples)
    if (p.part == part) return cornerTriple(p);
  for (const FullColumns& p : kFullColumns)
    if (p.part == part) return fullColumns(p);
  for (auto [number, w] : kCheeses)
    if (number == part) return cheese(w);
  for (const Solid& p : kSolids)
    if (p.part == part) return solid(p);
  return std::nullopt;
}

}  // namespace qn
