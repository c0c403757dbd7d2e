#include "catalogue/table/table.h"

namespace qn {

namespace {

using Cells = std::vector<Cell>;

// A cell list holding only turn 0.
CellList turn0(Cells cells = {}) {
  CellList l;
  l.push_back(std::move(cells));
  return l;
}

// Every cell of a box, dx from hi down to lo (outermost), then dy, then dz
// rising. The fit tests do not depend on the order of the occupied cells;
// the connectivity repair refills a broken part's cells in it.
void appendBox(Cells& out, int64_t dxLo, int64_t dxHi, int64_t dyLo, int64_t dyHi, int64_t dzLo, int64_t dzHi) {
  for (int64_t dx = dxHi; dx >= dxLo; --dx)
    for (int64_t dy = dyLo; dy <= dyHi; ++dy)
      for (int64_t dz = dzLo; dz <= dzHi; ++dz) out.push_back({dx, dy, dz});
}

struct SnotRecord {
  int64_t part;
  int64_t ss;  // side-stud rows: 1 lower, 2 upper, 3 both
  int64_t sl;  // voxel level of the bottom layer
  Cells pa;
  Cells sv;  // (dx, dy, dz, facing); entry j belongs with av entry j
  Cells av;
  Cells tubes;
  Cells studs;
};

Cells box(int64_t dxLo, int64_t dxHi, int64_t dyLo, int64_t dyHi, int64_t dzLo, int64_t dzHi) {
  Cells c;
  appendBox(c, dxLo, dxHi, dyLo, dyHi, dzLo, dzHi);
  return c;
}

// The eight side-stud parts and the bracket. sv, av, tubes and studs keep
// their order: the connectivity stage links in list order, and av pairs with
// sv by position (a cell carrying two side studs is listed twice).
std::vector<SnotRecord> snotRecords() {
  std::vector<SnotRecord> r;
  // Modified Brick 1 x 2 x 1 2/3 SNOT 3 Sides
  r.push_back({67329, 3, 0, box(-1, 0, 0, 4, 0, 0),
               {{1, 0, 0, 3}, {0, 0, 1, 0}, {-1, 0, 1, 0}, {-2, 0, 0, 1}},
               {{0, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {-1, 0, 0}},
               {{0, 0, 0}, {-1, 0, 0}},
               {{0, 5, 0}, {-1, 5, 0}}});
  // Modified Plate 2 x 2 x 2/3 SNOT: two plates tall only in its dz 1 row
  {
    Cells pa = box(-1, 0, 0, 0, 0, 1);
    appendBox(pa, -1, 0, 1, 1, 1, 1);
    r.push_back({99206, 1, 0, pa,
                 {{0, 0, 2, 0}, {-1, 0, 2, 0}},
                 {{0, 0, 1}, {-1, 0, 1}},
                 {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 1}},
                 {{0, 1, 0}, {0, 2, 1}, {-1, 1, 0}, {-1, 2, 1}}});
  }
  // Modified Brick 1 x 1 SNOT Corner
  r.push_back({26604, 2, 2, box(0, 0, 0, 2, 0, 0),
               {{0, 0, 1, 0}, {-1, 0, 0, 1}},
               {{0, 0, 0}, {0, 0, 0}},
               {{0, 0, 0}},
               {{0, 3, 0}}});
  // Modified Brick 1 x 4 SNOT
  r.push_back({30414, 2, 2, box(-3, 0, 0, 2, 0, 0),
               {{0, 0, 1, 0}, {-1, 0, 1, 0}, {-2, 0, 1, 0}, {-3, 0, 1, 0}},
               {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}},
               {{0, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}},
               {{0, 3, 0}, {-1, 3, 0}, {-2, 3, 0}, {-3, 3, 0}}});
  // Modified Brick 1 x 2 SNOT
  r.push_back({11211, 2, 2, box(-1, 0, 0, 2, 0, 0),
               {{0, 0, 1, 0}, {-1, 0, 1, 0}},
               {{0, 0, 0}, {-1, 0, 0}},
               {{0, 0, 0}, {-1, 0, 0}},
               {{0, 3, 0}, {-1, 3, 0}}});
  // Modified Brick 1 x 1 SNOT
  r.push_back({87087, 2, 2, box(0, 0, 0, 2, 0, 0),
               {{0, 0, 1, 0}},
               {{0, 0, 0}},
               {{0, 0, 0}},
               {{0, 3, 0}}});
  // Modified Brick 1 x 2 x 1 2/3 SNOT
  r.push_back({22885, 3, 0, box(-1, 0, 0, 4, 0, 0),
               {{0, 0, 1, 0}, {-1, 0, 1, 0}},
               {{0, 0, 0}, {-1, 0, 0}},
               {{0, 0, 0}, {-1, 0, 0}},
               {{0, 5, 0}, {-1, 5, 0}}});
  // Modified Brick 1 x 1 x 1 2/3 SNOT
  r.push_back({32952, 3, 0, box(0, 0, 0, 4, 0, 0),
               {{0, 0, 1, 0}},
               {{0, 0, 0}},
               {{0, 0, 0}},
               {{0, 5, 0}}});
  // Bracket 2 x 2 - 1 x 2 SNOT: its upright side is found by the placer, so it
  // lists no side studs and links only through its tubes.
  r.push_back({41682, 0, 0, box(-1, 0, 0, 0, 0, 1),
               {},
               {},
               {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {-1, 0, 1}},
               {}});
  return r;
}

struct RectTile {
  int64_t part;
  int64_t length;  // toward -dx from the anchor
  int64_t width;   // toward +dz from the anchor
};

constexpr RectTile kRectTiles[] = {
    {10202, 6, 6},  // Tile 6 x 6
    {69729, 6, 2},  // Tile 2 x 6
    {87079, 4, 2},  // Tile 2 x 4
    {26603, 3, 2},  // Tile 2 x 3
    {3068, 2, 2},   // Tile 2 x 2
    {4162, 8, 1},   // Tile 1 x 8
    {6636, 6, 1},   // Tile 1 x 6
    {2431, 4, 1},   // Tile 1 x 4
    {63864, 3, 1},  // Tile 1 x 3
    {3069, 2, 1},   // Tile 1 x 2
};

// A tile covers only its own layer and rests on what lies below each cell;
// the repair refills a broken tile in pa order, and tubes repeat it.
void setTileLists(Catalogue& cat, int64_t part, const Cells& pa) {
  Part& rec = partRecord(cat, part);
  rec.pa = turn0(pa);
  rec.tubes = turn0(pa);
  rec.aa = turn0();
  rec.pv = turn0();
  rec.av = turn0();
  rec.studs = turn0();
}

}  // namespace

void applySnotAndTileCellLists(Catalogue& cat) {
  for (SnotRecord& s : snotRecords()) {
    Part& rec = partRecord(cat, s.part);
    rec.pa = turn0(std::move(s.pa));
    rec.aa = turn0();
    rec.pv = turn0();
    rec.av = turn0(std::move(s.av));
    rec.sv = turn0(std::move(s.sv));
    rec.tubes = turn0(std::move(s.tubes));
    rec.studs = turn0(std::move(s.studs));
    rec.ss = s.ss;
    rec.sl = s.sl;
  }
  // Rectangular tiles: column by column in rising dz, each column from the
  // anchor's dx down.
  for (const RectTile& t : kRectTiles) {
    Cells pa;
    for (int64_t dz = 0; dz < t.width; ++dz)
      for (int64_t dx = 0; dx > -t.length; --dx) pa.push_back({dx, 0, dz});
    setTileLists(cat, t.part, pa);
  }
  // Tile 2 x 2 Corner: the anchor, then toward -x, then toward -z; the fourth
  // cell of the square stays out of every list.
  setTileLists(cat, 14719, {{0, 0, 0}, {-1, 0, 0}, {0, 0, -1}});
  // Tile 1 x 1, the tile placeholder.
  {
    Part& rec = partRecord(cat, 3070);
    rec.pa = turn0(Cells{Cell{0, 0, 0}});
    rec.tubes = turn0(Cells{Cell{0, 0, 0}});
  }
}

}  // namespace qn
