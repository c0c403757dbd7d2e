// Curved slopes: staircases of cells, given row by row. Each row entry covers
// a run of rows dz and every column dx -(W-1)..0, and names the plates dy that
// each list holds there.
#include <algorithm>

#include "catalogue/table/table.h"

namespace qn {

namespace {

// Inclusive range of dy plates. When lo > hi, as in kNone, the y loop in addBox never runs, so
// that list gets no cells for the row.
struct Span {
  int64_t lo = 0, hi = -1;  // lo > hi: no plate
};
constexpr Span kNone{};
constexpr Span at(int64_t y) { return {y, y}; }
constexpr Span span(int64_t lo, int64_t hi) { return {lo, hi}; }

// Covers the rows dz z0..z1 inclusive. Each Span gives the dy plates for one output list, in the
// order pa, aa, pv, av, tube, stud, and applies to every column of the part's width.
struct Rows {
  int64_t z0, z1;
  Span pa, aa, pv, av, tube, stud;
};

struct Curved {
  int64_t part;
  int64_t width;
  std::vector<Rows> rows;
  // Appended verbatim after the row cells, so the width does not apply to them.
  std::vector<Cell> extraPv, extraAv;  // side cells of the cut-corner slopes
};

// Searched linearly by part number, and the first match wins. For example, the first row of 50950
// gives pa dy 1..2, pv dy 0, av dy 3 and tube dy 1 at dz 0, with no air and no stud.
const std::vector<Curved> kCurved = {
    {11477, 1, {{0, 0, at(1), kNone, kNone, at(2), at(1), kNone}, {1, 1, at(0), at(1), kNone, kNone, at(0), kNone}}, {}, {}},
    {15068, 2, {{0, 0, at(1), kNone, at(0), at(2), at(1), kNone}, {1, 1, at(0), at(1), kNone, kNone, at(0), kNone}}, {}, {}},
    {29119, 1, {{0, 0, at(1), kNone, kNone, at(2), at(1), kNone}, {1, 1, at(0), at(1), kNone, kNone, kNone, kNone}},
     {{-1, 0, 1}}, {{1, 0, 1}}},
    {29120, 1, {{0, 0, at(1), kNone, kNone, at(2), at(1), kNone}, {1, 1, at(0), at(1), kNone, kNone, kNone, kNone}},
     {{1, 0, 1}}, {{-1, 0, 1}}},
    {50950, 1, {{0, 0, span(1, 2), kNone, at(0), at(3), at(1), kNone},
                {1, 2, at(0), span(1, 2), kNone, kNone, at(0), kNone}}, {}, {}},
    {24309, 2, {{0, 0, span(1, 2), kNone, at(0), at(3), at(1), kNone},
                {1, 2, at(0), span(1, 2), kNone, kNone, at(0), kNone}}, {}, {}},
    {61678, 1, {{0, 0, at(2), kNone, span(0, 1), at(3), at(2), kNone},
                {1, 1, at(1), at(2), at(0), kNone, at(1), kNone},
                {2, 3, at(0), span(1, 2), kNone, kNone, at(0), kNone}}, {}, {}},
    {93606, 2, {{0, 0, at(2), kNone, span(0, 1), at(3), at(2), kNone},
                {1, 1, at(1), at(2), at(0), kNone, at(1), kNone},
                {2, 3, at(0), span(1, 2), kNone, kNone, at(0), kNone}}, {}, {}},
    {42918, 2, {{0, 0, at(2), kNone, span(0, 1), at(3), at(2), kNone},
                {1, 1, at(1), at(2), at(0), kNone, at(1), kNone},
                {2, 3, span(0, 1), at(2), kNone, kNone, at(0), kNone},
                {4, 7, at(0), span(1, 2), kNone, kNone, at(0), kNone}}, {}, {}},
    {85970, 1, {{0, 1, at(1), kNone, kNone, kNone, at(1), at(2)},
                {2, 3, at(1), at(2), kNone, kNone, at(1), kNone},
                {4, 5, span(0, 1), at(2), kNone, kNone, at(0), kNone},
                {6, 7, at(0), span(1, 2), kNone, kNone, at(0), kNone},
                {8, 9, at(0), at(1), kNone, kNone, at(0), kNone}}, {}, {}},
    {32803, 2, {{0, 0, at(0), kNone, at(1), at(-1), kNone, at(1)}, {1, 1, at(1), at(0), kNone, kNone, kNone, at(2)}}, {}, {}},
    {24201, 1, {{0, 0, at(0), kNone, at(1), at(-1), kNone, at(1)}, {1, 1, at(1), at(0), kNone, kNone, kNone, at(2)}}, {}, {}},
};

// "Curved Slope 2 x 1" stores its tube cells from the low end up.
const int64_t kLowEndFirstTubes = 11477;

// Picks one Span through the member pointer and boxes it over dx -(width-1)..0. For example, width
// 2 with pa at(0) in the row dz 1 yields (0,0,1), then (-1,0,1).
void addRows(std::vector<Cell>& out, int64_t width, const Rows& r, Span Rows::*list) {
  const Span s = r.*list;
  addBox(out, -(width - 1), 0, s.lo, s.hi, r.z0, r.z1);
}

// Sorts by dx falling, then dz rising. The sort is stable, so cells with equal dx and dz keep the
// dy order that addBox gave them.
void connectionOrder(std::vector<Cell>& cells) {
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
    if (a[0] != b[0]) return a[0] > b[0];
    return a[2] < b[2];
  });
}

}  // namespace

// Returns nullopt when the part is absent from kCurved. Tubes and studs are re-sorted after all
// rows are added, because addBox orders cells per row rather than across rows.
std::optional<ShapedCells> curvedSlopeCells(int64_t part) {
  for (const Curved& p : kCurved) {
    if (p.part != part) continue;
    ShapedCells c;
    for (const Rows& r : p.rows) {
      addRows(c.pa, p.width, r, &Rows::pa);
      addRows(c.aa, p.width, r, &Rows::aa);
      addRows(c.pv, p.width, r, &Rows::pv);
      addRows(c.av, p.width, r, &Rows::av);
      addRows(c.tubes, p.width, r, &Rows::tube);
      addRows(c.studs, p.width, r, &Rows::stud);
    }
    // Appended after the rows, and pv and av are never sorted.
    c.pv.insert(c.pv.end(), p.extraPv.begin(), p.extraPv.end());
    c.av.insert(c.av.end(), p.extraAv.begin(), p.extraAv.end());
    connectionOrder(c.tubes);
    connectionOrder(c.studs);
    // Applied after sorting. For 11477 the tubes sort to (0,1,0), (0,0,1), and the reversal stores
    // them as (0,0,1), (0,1,0).
    if (part == kLowEndFirstTubes) std::reverse(c.tubes.begin(), c.tubes.end());
    return c;
  }
  return std::nullopt;
}

}  // namespace qn
