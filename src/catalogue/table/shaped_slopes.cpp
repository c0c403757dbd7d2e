// Straight, inverted and corner slopes. Each slope is a few rows along dz,
// dx -(W-1)..0 wide, every row filled to its own height from the bottom
// (upright) or from the top (inverted); the corners fill a W x W footprint.
#include <algorithm>

#include "catalogue/table/table.h"

namespace qn {

namespace {

struct RowSlope {
  int64_t part;
  int64_t width;
  int64_t height;
  int64_t firstRow;                  // dz of the first row
  std::vector<int64_t> profile;      // plates filled in each row
};

struct CornerSlope {
  int64_t part;
  int64_t width;
  int64_t height;
};

// Upright: rows fill from the bottom; the first row is full height.
const RowSlope kUpright[] = {
    {3040, 1, 3, 0, {3, 1}},     {3039, 2, 3, 0, {3, 1}},     {3038, 3, 3, 0, {3, 1}},
    {3037, 4, 3, 0, {3, 1}},     {23949, 6, 3, 0, {3, 1}},    {4445, 8, 3, 0, {3, 1}},
    {60481, 1, 6, 0, {6, 1}},    {3678, 2, 6, 0, {6, 1}},     {4460, 1, 9, 0, {9, 1}},
    {3684, 2, 9, 0, {9, 1}},     {4286, 1, 3, 0, {3, 2, 1}},  {3298, 2, 3, 0, {3, 2, 1}},
    {4161, 3, 3, 0, {3, 2, 1}},  {3297, 4, 3, 0, {3, 2, 1}},  {60477, 1, 3, 0, {3, 2, 1, 1}},
    {30363, 2, 3, 0, {3, 2, 1, 1}},
};

// Inverted: rows fill from the top.
const RowSlope kInverted[] = {
    {3665, 1, 3, 0, {3, 1}},     {3660, 2, 3, 0, {3, 1}}, {2449, 1, 9, 0, {9, 1}},
    {4287, 1, 3, 0, {3, 2, 1}},  {3747, 2, 3, 0, {3, 2, 1}}, {2341, 1, 3, -1, {1, 3, 1}},
};

const CornerSlope kOuterCorners[] = {{3045, 2, 3}, {3685, 2, 9}, {3675, 3, 3}};
const CornerSlope kInnerCorners[] = {{3046, 2, 3}, {99301, 3, 3}};

// "Slope 18 4 x 1" leaves the top cell of its last row out of its air.
const Cell kUprightAirException[] = {{0, 2, 3}};
const int64_t kUprightAirExceptionPart = 60477;

// Connection cells are stored by dx from 0 downward, then by dz rising.
void connectionOrder(std::vector<Cell>& cells) {
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
    if (a[0] != b[0]) return a[0] > b[0];
    return a[2] < b[2];
  });
}

ShapedCells upright(const RowSlope& p) {
  ShapedCells c;
  const int64_t x0 = -(p.width - 1);
  const int64_t rows = static_cast<int64_t>(p.profile.size());
  for (int64_t k = 0; k < rows; ++k) {
    const int64_t z = p.firstRow + k, h = p.profile[static_cast<size_t>(k)];
    addBox(c.pa, x0, 0, 0, h - 1, z, z);
    if (k > 0) addBox(c.aa, x0, 0, h, p.height - 1, z, z);
  }
  if (p.part == kUprightAirExceptionPart)
    for (const Cell& e : kUprightAirException) std::erase(c.aa, e);
  addBox(c.tubes, x0, 0, 0, 0, p.firstRow, p.firstRow + rows - 1);
  addBox(c.studs, x0, 0, p.height, p.height, p.firstRow, p.firstRow);
  return c;
}

ShapedCells inverted(const RowSlope& p) {
  ShapedCells c;
  const int64_t x0 = -(p.width - 1);
  const int64_t rows = static_cast<int64_t>(p.profile.size());
  for (int64_t k = 0; k < rows; ++k) {
    const int64_t z = p.firstRow + k, g = p.profile[static_cast<size_t>(k)];
    addBox(c.pa, x0, 0, p.height - g, p.height - 1, z, z);
    if (g < p.height)
      addBox(c.aa, x0, 0, 0, p.height - g - 1, z, z);
    else
      addBox(c.tubes, x0, 0, 0, 0, z, z);
  }
  addBox(c.studs, x0, 0, p.height, p.height, p.firstRow, p.firstRow + rows - 1);
  return c;
}

// The corner column at the anchor; the rest of the footprint one plate high.
ShapedCells outerCorner(const CornerSlope& p) {
  ShapedCells c;
  const int64_t x0 = -(p.width - 1), z1 = p.width - 1;
  addBox(c.pa, x0, 0, 0, 0, 0, z1);
  addBox(c.pa, 0, 0, 1, p.height - 1, 0, 0);
  for (int64_t x = 0; x >= x0; --x)
    for (int64_t z = 0; z <= z1; ++z)
      if (x != 0 || z != 0) addBox(c.aa, x, x, 1, p.height - 1, z, z);
  addBox(c.tubes, x0, 0, 0, 0, 0, z1);
  c.studs.push_back({0, p.height, 0});
  return c;
}

// Full-height walls along the row dz 0 and the column dx 0; the rest of the
// footprint one plate high.
ShapedCells innerCorner(const CornerSlope& p) {
  ShapedCells c;
  const int64_t x0 = -(p.width - 1), z1 = p.width - 1;
  for (int64_t x = 0; x >= x0; --x)
    for (int64_t z = 0; z <= z1; ++z) {
      if (x == 0 || z == 0) {
        addBox(c.pa, x, x, 0, p.height - 1, z, z);
        c.studs.push_back({x, p.height, z});
      } else {
        c.pa.push_back({x, 0, z});
        addBox(c.aa, x, x, 1, p.height - 1, z, z);
      }
    }
  addBox(c.tubes, x0, 0, 0, 0, 0, z1);
  return c;
}

// "Slope 45 2 x 1 with Cutout": one plate over two cells, the back cell
// carrying two solid plates, the front open.
ShapedCells cutout() {
  ShapedCells c;
  addBox(c.pa, 0, 0, 0, 0, -1, 0);
  addBox(c.aa, 0, 0, 1, 2, 0, 0);
  addBox(c.pv, 0, 0, 1, 2, -1, -1);
  c.av.push_back({0, 0, 1});
  c.tubes = {{0, 0, -1}, {0, 0, 0}};
  c.studs.push_back({0, 1, -1});
  return c;
}

std::optional<ShapedCells> build(int64_t part) {
  for (const RowSlope& p : kUpright)
    if (p.part == part) return upright(p);
  for (const RowSlope& p : kInverted)
    if (p.part == part) return inverted(p);
  for (const CornerSlope& p : kOuterCorners)
    if (p.part == part) return outerCorner(p);
  for (const CornerSlope& p : kInnerCorners)
    if (p.part == part) return innerCorner(p);
  if (part == 92946) return cutout();
  return std::nullopt;
}

}  // namespace

std::optional<ShapedCells> slopeCells(int64_t part) {
  std::optional<ShapedCells> c = build(part);
  if (c) {
    connectionOrder(c->tubes);
    connectionOrder(c->studs);
  }
  return c;
}

}  // namespace qn
