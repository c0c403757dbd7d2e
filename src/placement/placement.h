// Part placement: the merge passes and their fit tests.
#pragma once

#include <array>

#include "core/core.h"

namespace qn {

using OrientRow = std::array<int64_t, 5>;

void replaceSB(RunContext& ctx, int64_t part, OrientGrid& grid, const OrientRow& row, bool firstPass);
void replaceSNOT(RunContext& ctx, int64_t part, OrientGrid& grid, const OrientRow& row, bool firstPass);
void replaceSlope(RunContext& ctx, int64_t part, OrientGrid& grid, bool print);
void tileOver(RunContext& ctx, OrientGrid& grid);
void replaceT(RunContext& ctx, int64_t part, OrientGrid& grid, bool print);
void replaceN(RunContext& ctx, int64_t part, OrientGrid& grid, bool print, bool flip);
void replaceNSkin(RunContext& ctx, int64_t part, const OrientRow& row);
// Brick mode: the upright grid filled into whole brick heights.
void brickTransform(RunContext& ctx, OrientGrid& grid);

}  // namespace qn
