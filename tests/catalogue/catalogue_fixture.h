// Helpers for the catalogue tests: a freshly built catalogue and cell-list
// literals.
#pragma once

#include <set>
#include <vector>

#include "catalogue/catalogue.h"

namespace qntest {

using Cells = std::vector<qn::Cell>;

// Part list, colour table, records and placement order, as a run has them
// right after the geometry table.
inline qn::Catalogue builtCatalogue() {
  qn::Catalogue cat;
  qn::instantiatePartLists(cat);
  qn::instantiatePartData(cat);
  return cat;
}

inline std::set<qn::Cell> asSet(const Cells& cells) { return {cells.begin(), cells.end()}; }

// Every cell of a box, as a set.
inline std::set<qn::Cell> boxSet(int64_t x0, int64_t x1, int64_t y0, int64_t y1, int64_t z0, int64_t z1) {
  std::set<qn::Cell> s;
  for (int64_t x = x0; x <= x1; ++x)
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t z = z0; z <= z1; ++z) s.insert({x, y, z});
  return s;
}

// A list with one turn and no cells.
inline bool oneEmptyTurn(const qn::CellList& l) { return l.size() == 1 && l[0].empty(); }

}  // namespace qntest
