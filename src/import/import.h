// Mesh import: model readers, materials and pictures, subdivision, colour
// sampling, the QNVS reader.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "core/core.h"

namespace qn {

// The model import by format (and the material steps of an OBJ model).
void importModel(RunContext& ctx);
// The material steps of an OBJ import ("material" on): material file,
// pictures, pre-smoothing, and their console lines.
void importMaterials(RunContext& ctx);
// The single texture picture: colour on, material off, not QNVS.
void loadSingleTexture(RunContext& ctx);
// Reads the QNVS file; sets domx, domy, domz from its header.
void parseQNVS(RunContext& ctx);
// Puts the QNVS records into the upright grid.
void createQNVSStructure(RunContext& ctx);
// Subdivides the faces until every edge is short enough: keeps each object's
// faces with the limit and the number of pieces they split into; the readers
// walk the pieces with forEachPiece.
void interpolateFaces(RunContext& ctx);
// About how many pieces the subdivision makes of f at this edge limit.
double estimatedPieces(const Face& f, double limit);
// Ends the run, naming the model file, when the pieces the subdivision makes
// of the sized model, counted at the bytes of a face each, would not fit
// beside its grids in the run's memory limit. No piece is held (each reader
// makes them again), so the count is cautious: it stops a model whose every
// pass over its pieces would be that large before its grids are allocated.
void refuseOversizedSubdivision(RunContext& ctx);
// Drops the subdivided faces once the surface plating has read them; the
// imported faces stay for the inside test of the grid fills.
void releaseSubdividedFaces(RunContext& ctx);
// Drops the faces, subdivided faces, materials and their pictures once the
// grids are filled (the slice caches go with releaseSlices).
void releaseMeshTables(RunContext& ctx);

// ---- mesh readers and normalisation ----

// Exchanges x and z, then turns about X by rx, Y by ry, Z by rz (an angle of
// exactly 0 leaves the coordinates untouched).
void rotateProcess(std::vector<Vertex>& vertices, double rx, double ry, double rz);
// Moves every axis to start at 0; returns the minima before the shift.
std::array<double, 3> vertexMakePositive(std::vector<Vertex>& vertices);
// The shift, then the tilt (none in landscape mode).
void vertexTransformS(std::vector<Vertex>& vertices, bool landscape);
struct VertexFrame {
  std::array<double, 3> maxima;  // largest x, y, z after shift and tilt
  std::array<double, 3> minima;  // what the shift took away
};
// The shift, the tilt and the maxima.
VertexFrame vertexTransform(std::vector<Vertex>& vertices, bool landscape);
// The pre-scale factor; shifts and tilts `vertices` on the way.
double getScaleFactor(std::vector<Vertex>& vertices, bool landscape);
void scale(std::vector<Vertex>& vertices, double scaleFactor);

// What a mesh reader hands to the import.
struct MeshRead {
  std::vector<std::vector<Face>> faces;     // per object
  std::vector<std::array<double, 3>> maxDim;  // largest x, y, z entries
  std::string mtlFileName;                   // OBJ only
  std::vector<std::string> materialNames{""};  // by Face::m
};
// Reads the STL file at filePath (ASCII or binary); sets utilityScale.
MeshRead stlParse(RunContext& ctx);
// Reads the OBJ file at filePath; sets objs and utilityScale, and colour on
// in landscape mode.
MeshRead objParse(RunContext& ctx);
// The faces an OBJ polygon of `corners` corners was split into: corners - 2
// faces from index `first`.
struct FaceFan {
  size_t first = 0;
  size_t corners = 0;
};
// Drops copies of a face listed more than once where the surface stays
// closed without them. Faces with equal corner positions form a set: a
// face's three corners in any order, and an OBJ polygon in `polygons` by
// its outline, from any corner and in either winding. Sets of two copies or
// more that share an edge are decided together, by the first of these counts
// under which every edge of theirs is shared by an even number of faces: one
// copy of each, half the copies (one of an odd number), every copy; one copy
// of each where none closes them. A set keeps one copy where its count is
// odd and two where it is even: the first listed, with their material and
// texture; the rest of the faces keep their order. Faces with a coordinate
// that is no finite number take no part. Returns how many faces went.
size_t dropDoubledFaces(std::vector<Face>& faces, const std::vector<FaceFan>& polygons = {});
// The material file name that belongs to a model path.
std::string mtlFileNameFor(const std::string& filePath);

// ---- subdivision ----

namespace split {

inline double edge(const Vertex& p, const Vertex& q) {
  const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
inline Vertex mid(const Vertex& p, const Vertex& q) { return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5}; }
inline TextureCoordinate mid(const TextureCoordinate& p, const TextureCoordinate& q) {
  return {(p.u + q.u) * 0.5, (p.v + q.v) * 0.5};
}
inline bool cornersPass(const Vertex& a, const Vertex& b, const Vertex& c, double limit) {
  if (edge(a, b) > limit) return false;
  if (edge(b, c) > limit) return false;
  return !(edge(a, c) > limit);
}

}  // namespace split

// True when no edge of f is longer than `limit`.
inline bool densityCheck(const Face& f, double limit) { return split::cornersPass(f.a, f.b, f.c, limit); }

// Calls visit(piece) for every piece of the midpoint subdivision of f, split
// until its pieces pass, depth first: all pieces of the quarter at corner a
// before any of the quarter at b, then c, then the middle one. f itself is
// split at least once.
template <class Visit>
void splitFace(const Face& f, double limit, Visit&& visit) {
  const Vertex ab = split::mid(f.a, f.b), bc = split::mid(f.b, f.c), ac = split::mid(f.a, f.c);
  const TextureCoordinate tab = split::mid(f.ta, f.tb), tbc = split::mid(f.tb, f.tc), tac = split::mid(f.ta, f.tc);
  const Face f1 = faceC(f.a, ab, ac, f.ta, tab, tac, f.m);
  const Face f2 = faceC(f.b, bc, ab, f.tb, tbc, tab, f.m);
  const Face f3 = faceC(f.c, ac, bc, f.tc, tac, tbc, f.m);
  const Face f4 = faceC(ab, bc, ac, tab, tbc, tac, f.m);
  // The four pieces are congruent halves: one test speaks for all.
  if (densityCheck(f1, limit)) {
    visit(f1);
    visit(f2);
    visit(f3);
    visit(f4);
    return;
  }
  splitFace(f1, limit, visit);
  splitFace(f2, limit, visit);
  splitFace(f3, limit, visit);
  splitFace(f4, limit, visit);
}

// Appends the midpoint subdivision of f, split until its pieces pass.
template <class FaceOut>
void bta(const Face& f, FaceOut& objectFaces, double limit) {
  splitFace(f, limit, [&](const Face& piece) { objectFaces.push_back(piece); });
}

// Calls visit(piece) for every piece of one object's subdivided faces, in the
// order the subdivision makes them: face by face, a face that passes as it
// is, else its split. Only the recursion's few faces are held at a time.
template <class Visit>
void forEachPiece(const FaceList& faces, Visit&& visit) {
  const double limit = faces.limit();
  const size_t n = faces.faceCount();
  for (size_t i = 0; i < n; ++i) {
    const Face f = faces.face(i);
    if (densityCheck(f, limit))
      visit(f);
    else
      splitFace(f, limit, visit);
  }
}

// ---- materials, pictures and colour sampling ----

// Decodes a PNG, JPEG or GIF picture, told by its content: red, green and
// blue premultiplied by alpha as 16-bit values (an 8-bit value v is 257 v),
// kept as they are in a Picture16 and divided by 257 in an MtlImage. False,
// with a short reason in `error` and `out` empty, when the file cannot be
// opened or does not decode, or claims more pixels than `pixelBudget` or
// than its file can hold.
template <class C>
bool decodePicture(const std::string& path, PixelTable<C>& out, std::string& error,
                   double pixelBudget = kPictureBudgetPixels);

struct MtlParseResult {
  int64_t count = 0;     // distinct picture references
  std::string status;    // "No MTL file found" or "None"
};
// Prints the path, then reads the material file into mtlIndex.
MtlParseResult mtlParse(RunContext& ctx, const std::string& mtlFilePath);
// Decodes the picture of every material with `tex` into imgIndex.
void collectMTLImagesMap(RunContext& ctx);
// Box blur of every picture of imgIndex (radius colorSmoothRadius).
void colorPreSmooth(RunContext& ctx);

// The pixel that sampling reads: a texture coordinate (x at most 1) is scaled
// by the size, rows count from the bottom, the result clamped to the picture.
struct PixelPos {
  int64_t col = 0, row = 0;
};
PixelPos samplePosition(int64_t width, int64_t height, double pixx, double pixy);
// Red, green and blue of a material picture at (pixx, pixy), each / 255.
std::array<double, 3> getPixelRGB(const MtlImage& img, double pixx, double pixy);
// The same for the single picture: its 16-bit channels / 255 (up to ~257).
std::array<double, 3> getPixelRGB0(const RunContext& ctx, double pixx, double pixy);
// The code of the enabled colour nearest to `color` (squared distance, ties to
// the earlier colour of cdi); 0 when no enabled colour lies within a squared
// distance of 3000, so also when none is enabled.
int64_t colorRound(const Catalogue& cat, const std::array<double, 3>& color);
// The colour sample of a face corner at texture coordinate (u, v): with
// materials the material's picture, else its Kd colour, else none; without
// materials the single picture, divided by 255 once more.
bool cornerSample(const RunContext& ctx, const std::string& material, double u, double v,
                  std::array<double, 3>& sample);
// The colour code of a sample: exact black is 0 whether or not black is
// enabled; anything else the nearest enabled colour.
int64_t sampleColorCode(const Catalogue& cat, const std::array<double, 3>& sample);

}  // namespace qn
