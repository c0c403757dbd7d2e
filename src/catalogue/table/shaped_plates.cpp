// Wedge and round plates: one plate high, so every cell lies at dy 0. Each
// part is a set of occupied and air cells in rows of constant dx; the stored
// order of the occupied cells (which the tubes and studs repeat) decides the
// order in which the connectivity repair visits them.
#include <algorithm>
#include <cstdlib>

#include "catalogue/table/table.h"

namespace qn {

namespace {

struct Row {
  int64_t x, z0, z1;
};

enum class Order { Row, Column };

struct Plate {
  std::vector<Row> pa, aa;
  std::vector<Cell> pv, av;
  Order order = Order::Row;
  bool lastFirst = false;
  std::optional<Cell> first;  // this cell first, the others in order
};

void addRows(std::vector<Cell>& out, const std::vector<Row>& rows) {
  for (const Row& r : rows) addBox(out, r.x, r.x, 0, 0, r.z0, r.z1);
}

// Staircase: the n x n footprint cells with dz - dx <= k, air one step beyond.
Plate staircase(int64_t n, int64_t k, Order order) {
  Plate p;
  for (int64_t x = 0; x > -n; --x) {
    const int64_t end = std::min(n - 1, k + x);  // last dz with dz - dx <= k
    if (end >= 0) p.pa.push_back({x, 0, end});
    if (end + 1 <= n - 1) p.aa.push_back({x, end + 1, end + 1});
  }
  p.order = order;
  p.lastFirst = true;
  return p;
}

// The rows and their mirror images about the middle of the footprint
// dx -(width-1)..0.
std::vector<Row> symmetricRows(int64_t width, const std::vector<Row>& half) {
  std::vector<Row> out = half;
  for (const Row& r : half) out.push_back({-(width - 1) - r.x, r.z0, r.z1});
  return out;
}

// Long wedge plate with its air on side s.
Plate longWedge(int64_t s) {
  Plate p;
  p.pa = {{0, 0, 11}, {s, 0, 6}, {2 * s, 0, 0}};
  p.aa = {{s, 7, 11}, {2 * s, 1, 5}};
  p.lastFirst = s < 0;
  if (s > 0) p.first = Cell{1, 0, 6};
  return p;
}

// Double wedge with a cut-out: width w, cut-out depth c.
Plate cutoutDouble(int64_t w, int64_t c) {
  Plate p;
  p.pa = {{-1, c, w - 1}, {-2, c, w - 1}};
  p.aa = {{0, 0, w - 1}, {-3, 0, w - 1}};
  p.pv = {{0, 0, -1}, {-3, 0, -1}};
  return p;
}

// Narrow wedge of length n with its air row on side s.
Plate narrow(int64_t n, int64_t s) {
  Plate p;
  p.pa = {{0, 0, n - 1}};
  p.aa = {{s, 0, n - 1}};
  p.pv = {{s, 0, -1}};
  p.av = {{2 * s, 0, 0}};
  p.lastFirst = true;
  return p;
}

Plate pointedLeft() {
  Plate p;
  p.pa = {{0, 0, 1}};
  p.aa = {{0, 2, 3}, {-1, 0, 1}};
  p.pv = {{1, 0, 3}, {-1, 0, -1}};
  return p;
}

// The mirror image about dx = -0.5.
Plate mirrorHalf(Plate p) {
  for (auto* rows : {&p.pa, &p.aa})
    for (Row& r : *rows) r.x = -1 - r.x;
  for (auto* cells : {&p.pv, &p.av})
    for (Cell& c : *cells) c[0] = -1 - c[0];
  return p;
}

Plate build(int64_t part) {
  switch (part) {
    case 30504: return staircase(8, 7, Order::Row);
    case 6106: return staircase(6, 6, Order::Row);
    case 30503: return staircase(4, 3, Order::Column);
    case 2450: return staircase(3, 2, Order::Column);
    case 26601: return staircase(2, 1, Order::Column);
    case 11213: {
      Plate p;
      p.pa = symmetricRows(6, {{0, 2, 3}, {-1, 1, 4}, {-2, 0, 5}});
      p.aa = symmetricRows(6, {{0, 0, 1}, {0, 4, 5}, {-1, 0, 0}, {-1, 5, 5}});
      p.lastFirst = true;
      return p;
    }
    case 60474: {
      Plate p;
      p.pa = symmetricRows(4, {{0, 1, 2}, {-1, 0, 3}});
      p.aa = symmetricRows(4, {{0, 0, 0}, {0, 3, 3}});
      p.lastFirst = true;
      return p;
    }
    case 30565: {
      Plate p;
      p.pa = {{0, 0, 3}, {-1, 0, 2}, {-2, 0, 2}, {-3, 0, 0}};
      p.aa = {{-1, 3, 3}, {-2, 3, 3}, {-3, 1, 2}};
      p.lastFirst = true;
      return p;
    }
    case 47397: return longWedge(-1);
    case 47398: return longWedge(1);
    case 2419: {
      Plate p;
      p.pa = symmetricRows(6, {{0, 0, 0}, {-1, 0, 1}, {-2, 0, 2}});
      p.aa = symmetricRows(6, {{0, 1, 1}, {-1, 2, 2}});
      p.lastFirst = true;
      return p;
    }
    case 43719: return cutoutDouble(4, 2);
    case 48183: return cutoutDouble(3, 1);
    case 51739: return cutoutDouble(2, 0);
    case 47407: {
      Plate p;
      p.pa = {{-1, 0, 1}, {-4, 0, 1}, {-2, 2, 3}, {-3, 2, 3}};
      p.aa = {{0, 0, 1}, {-5, 0, 1}, {-1, 2, 3}, {-4, 2, 3}};
      p.pv = {{0, 0, -1}, {-5, 0, -1}};
      p.first = Cell{-3, 0, 3};
      return p;
    }
    case 41770: return narrow(4, -1);
    case 41769: return narrow(4, 1);
    case 43723: return narrow(3, -1);
    case 43722: return narrow(3, 1);
    case 24299: return narrow(2, -1);
    case 24307: return narrow(2, 1);
    case 65429: return pointedLeft();
    case 65426: return mirrorHalf(pointedLeft());
    default: return {};
  }
}

// Rows from dx 0 away from the anchor, each in rising dz; or columns of
// rising dz, each from dx 0 away.
void storedOrder(std::vector<Cell>& cells, const Plate& p) {
  auto rowKey = [](const Cell& c) { return std::make_pair(std::llabs(c[0]), c[2]); };
  auto colKey = [](const Cell& c) { return std::make_pair(c[2], std::llabs(c[0])); };
  std::sort(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) {
    return p.order == Order::Row ? rowKey(a) < rowKey(b) : colKey(a) < colKey(b);
  });
  if (p.lastFirst && !cells.empty()) std::rotate(cells.begin(), cells.end() - 1, cells.end());
  if (p.first) {
    auto it = std::find(cells.begin(), cells.end(), *p.first);
    if (it != cells.end()) std::rotate(cells.begin(), it, it + 1);
  }
}

}  // namespace

std::optional<ShapedCells> wedgePlateCells(int64_t part) {
  Plate p = build(part);
  if (p.pa.empty()) return std::nullopt;
  ShapedCells c;
  addRows(c.pa, p.pa);
  addRows(c.aa, p.aa);
  c.pv = p.pv;
  c.av = p.av;
  storedOrder(c.pa, p);
  c.tubes = c.pa;
  c.studs = c.pa;
  for (Cell& s : c.studs) s[1] = 1;
  anchorOnOccupiedCell(c);
  return c;
}

}  // namespace qn
