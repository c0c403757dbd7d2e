// Voxel analysis helpers beyond the pipeline's entry points: the inside test,
// the point-to-voxel rule of the surface marking, the neighbourhood sums of
// the stud directions and the corner-to-cell rule of the surface plating.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/core.h"

namespace qn {

// ---- inside test -----------------------------------------------------------------

// True when the model point (x, y, z) lies inside at least one object of
// ctx.faces by the three-ray rule. Cuts and caches sections as it needs them.
bool polyAnalyze(RunContext& ctx, double x, double y, double z);
// Cuts object objID at model z = pz, keeps the section and returns the
// object's new count of cuts (its `levels` entry).
int64_t planeAnalyze(RunContext& ctx, double pz, int64_t objID);
// Forgets every cached section (the face buckets stay); later queries cut
// again and get the same answers.
void dropSlices(RunContext& ctx);

// The section of object o at pz, reached through the cache (cut when new).
const RunContext::Plane& sectionAt(RunContext& ctx, int64_t o, double pz);

// ---- coarse voxel grid -------------------------------------------------------------

// The coarse voxel (odd indices) that holds a model point, by the surface
// marking's rule: stud cell floor(s) across, plate round(t - 1) up.
std::array<int64_t, 3> pointVoxel(const RunContext& ctx, double x, double y, double z);

// ---- stud directions ---------------------------------------------------------------

// The neighbourhood vector of voxel (mx, my, mz): the index offsets of the
// solid voxels within reach (rx, ry, rz voxels, two indices per voxel),
// summed per axis.
std::array<int64_t, 3> sumNear(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t rx, int64_t ry,
                               int64_t rz);
// The stud direction orient() gives a surface voxel with neighbourhood vector
// (a, b, c).
int orientFromSums(int64_t a, int64_t b, int64_t c);

// ---- surface plating -------------------------------------------------------------

// The index of a landscape material name in ctx.lsMaterialNames, added when
// new. A name beyond what a cell's index holds ends the run, naming `source`
// (the model file when empty) as the file that brought it in.
uint16_t lsMaterialIndex(RunContext& ctx, const std::string& name, const std::string& source = "");
// Colours a newly plated cell from the face's material m and the corner's
// texture coordinate (landscape: the material and its palette).
void colourPlated(RunContext& ctx, PointT& cell, const std::string& m, const TextureCoordinate& tc);

// The cell of grid g (axis lengths L0, L1) that holds model point (x, y, z).
// Indices may lie outside the grid; the caller tests them.
std::array<int64_t, 3> cornerCell(const RunContext& ctx, int g, int64_t L0, int64_t L1, double x, double y,
                                  double z);

}  // namespace qn
