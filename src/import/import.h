// Mesh import: model readers, materials and pictures, subdivision, colour
// sampling, the QNVS reader.
#pragma once

#include <array>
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
// Subdivides the faces until every edge is short enough.
void interpolateFaces(RunContext& ctx);
// Drops the subdivided faces once the surface plating has read them; the
// imported faces stay for the inside test of the grid fills.
void releaseSubdividedFaces(RunContext& ctx);
// Drops the faces, subdivided faces, materials, pictures and slice caches.
void releaseMeshTables(RunContext& ctx);

// ---- mesh readers and normalisation ----

// The tilt every model gets outside landscape mode, in radians.
inline constexpr double kTheta = 1e-7;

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
// The material file name that belongs to a model path.
std::string mtlFileNameFor(const std::string& filePath);

// ---- subdivision ----

// True when no edge of f is longer than `limit`.
bool densityCheck(const Face& f, double limit);
// Appends the midpoint subdivision of f, split until its pieces pass (to a
// std::vector<Face> or a FaceList).
template <class FaceOut>
void bta(const Face& f, FaceOut& objectFaces, double limit);
extern template void bta(const Face&, std::vector<Face>&, double);
extern template void bta(const Face&, FaceList&, double);

// ---- materials, pictures and colour sampling ----

// Decodes a PNG, JPEG or GIF picture, told by its content: red, green and
// blue premultiplied by alpha as 16-bit values (an 8-bit value v is 257 v),
// kept as they are in a Picture16 and divided by 257 in an MtlImage. False,
// with a short reason in `error` and `out` empty, when the file cannot be
// opened or does not decode.
template <class C>
bool decodePicture(const std::string& path, PixelTable<C>& out, std::string& error);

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
// the earlier colour of cdi); 0 when no colour is enabled.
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
