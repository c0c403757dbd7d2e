// The run context: every piece of state of one generator run, made by runQN
// (or by a test that prepares it) and handed by reference to each stage.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/util.h"

namespace qn {

// ---- catalogue records ----------------------------------------------------------
// The part list, colour table and part records every stage reads and the
// placers fill; the catalogue folder builds them.

struct PartListEntry {
  std::string fileName;
  int64_t enabled = 0;
  std::string category;
  std::string displayName;
};

struct ColorEntry {
  std::string name;
  double r = 0, g = 0, b = 0;  // 0..1
  int64_t enabled = 0;
  int64_t tier = 0;
  int64_t secondNumber = 0;
};

// Instance identity. Compact: the fields fit 32 bits (grid indices and part
// numbers are far below 2^31).
struct PiID {
  int32_t p = 0;
  int32_t i = 0;
  int32_t x = 0, y = 0, z = 0;
  int16_t q = 0;
  int16_t orient = 0;  // grid number 1..6 ("or")
};

// The identity of instance i of a part anchored at (x, y, z) of grid `grid`
// with orientation code q (1 for a placeholder).
inline PiID instanceId(int64_t part, int64_t i, int64_t x, int64_t y, int64_t z, int64_t q, int64_t grid) {
  return PiID{static_cast<int32_t>(part), static_cast<int32_t>(i), static_cast<int32_t>(x), static_cast<int32_t>(y),
              static_cast<int32_t>(z),    static_cast<int16_t>(q), static_cast<int16_t>(grid)};
}

struct PartInstance {
  double x = 0, y = 0, z = 0;
  int32_t orient = 0;  // orientation code ("or"); 0 for a placeholder
  bool top = false;
  bool v = true;
};

using CellList = std::vector<std::vector<Cell>>;  // one list of cells per quarter turn

// Component k of a cell offset; 0 where a short list leaves it out.
inline int64_t cellComponent(const Cell& c, size_t k) { return k < c.size() ? c[k] : 0; }
// The cells of one quarter turn, or none when the record has no such turn.
inline const std::vector<Cell>& turnCells(const CellList& lists, int64_t turn) {
  static const std::vector<Cell> none;
  if (turn < 0 || static_cast<size_t>(turn) >= lists.size()) return none;
  return lists[static_cast<size_t>(turn)];
}

struct Part {
  std::map<int64_t, std::vector<PiID>> con;
  std::vector<PiID> ids;
  int64_t ct = 0;
  double x = 0, y = 0, z = 0;
  std::string t;
  CellList pa{{}}, aa{{}}, pv{{}}, av{{}};
  std::string n;
  int64_t a = 0;
  std::string app;
  int64_t sl = 0;
  CellList sv{{}};
  CellList tubes{{}}, studs{{}};
  std::vector<PartInstance> locArr;
  std::vector<int64_t> c;
  int64_t ss = 0;
};

// Availability and price record of one part/colour combination.
struct PriceData {
  bool valid = false;
  double min = 0, max = 0, avg = 0, qavg = 0;
  int64_t uq = 0, tq = 0;
};

// A part's cheapest valid colour and its average price.
struct PartPrice {
  int64_t color = 0;
  double price = 0;
};

struct Catalogue {
  std::map<std::string, PartListEntry> pdp;
  std::vector<std::string> pdpi;
  std::map<int64_t, ColorEntry> cd;
  std::vector<int64_t> cdi;
  std::map<int64_t, Part> md;
  std::vector<int64_t> mi;
  // Availability data, keyed by (part number, colour code); empty unless
  // loaded.
  std::map<std::pair<int64_t, int64_t>, PriceData> cValData;
  std::map<int64_t, PartPrice> cheapest;
  std::set<int64_t> excludedParts;  // parts of the part list without a valid colour
};

// Build constants that shape the grids.
// Decoded pixels a run may hold over all its pictures together.
inline constexpr double kPictureBudgetPixels = 268435456.0;  // 2^28
inline constexpr int64_t kTo = 17;  // spare cells at the high end of every axis
inline constexpr int64_t kMo = 0;   // no low margin
inline constexpr int64_t kNeutralColorPlaceholder = -1;
inline constexpr int64_t kMaxLsObjectHeight = 79;
inline constexpr double kPrintIntervalSeconds = 1.0;

// Positions within this many studs of a cell border count as on it. The
// import's tilt and pre-scale leave the faces of an axis-aligned model a few
// millionths of a stud beside the border they were drawn on, on one side or
// the other depending on the file format and the turn; that noise must not
// decide the model's cells.
inline constexpr double kBorderSnap = 1e-5;
// g onto the nearest whole number when it lies within `tolerance` of it.
inline double snapBorder(double g, double tolerance) {
  const double r = std::round(g);
  return std::abs(g - r) <= tolerance ? r : g;
}

// Orientation codes per grid: row g - 1 is {0, 10g+1, 10g+2, 10g+3, 10g+4}.
inline constexpr std::array<std::array<int64_t, 5>, 6> rd = {{
    {0, 11, 12, 13, 14}, {0, 21, 22, 23, 24}, {0, 31, 32, 33, 34},
    {0, 41, 42, 43, 44}, {0, 51, 52, 53, 54}, {0, 61, 62, 63, 64}}};

// One cell of an orientation grid, 20 bytes:
//   p, i  occupant: part number (0 none, -15 landscape object) and instance
//         index; the rest of the identity (anchor, orientation code, grid)
//         lives once per instance in md[p].ids[i]
//   v     flat index of the linked coarse voxel in pointv, -1 when unlinked
//   c     colour code, or a placeholder colour (-1 neutral, -12 landscape
//         interior, -13 landscape support); a QNVS file may give any 16-bit
//         code, and its reader refuses the rest
//   lsm   landscape material, an index into RunContext::lsMaterialNames
//         (0 is the default material "0")
//   s     state: 0 empty, 1 solid, 2 hollow, 5 reserved air
// The grid number ("vs") belongs to the grid, not to each cell.
struct PointT {
  int32_t p = 0;
  int32_t i = 0;
  int32_t v = -1;
  int16_t c = static_cast<int16_t>(kNeutralColorPlaceholder);
  uint16_t lsm = 0;
  uint8_t s = 0;
};
static_assert(sizeof(PointT) == 20, "grid cells must stay compact");

// One coarse voxel, 8 bytes. The fine cells linked to a voxel are found
// through the axis map rather than stored per voxel.
struct PointvT {
  int32_t sPtCt = 0;
  uint8_t s = 0;
  uint8_t orient = 0;  // stud direction ("or"); 11..16 transient marks
  uint8_t edge = 0;
  bool full = false;
};
static_assert(sizeof(PointvT) == 8, "voxels must stay compact");

// A dense box of cells addressed [i0][i1][i2], stored flat.
template <class T>
struct Grid3 {
  int64_t n0 = 0, n1 = 0, n2 = 0;
  std::vector<T> data;

  void allocate(int64_t a, int64_t b, int64_t c, const T& init = T()) {
    n0 = a;
    n1 = b;
    n2 = c;
    data.assign(static_cast<size_t>(a * b * c), init);
  }
  void release() {
    n0 = n1 = n2 = 0;
    std::vector<T>().swap(data);
  }
  bool empty() const { return data.empty(); }
  int64_t index(int64_t a, int64_t b, int64_t c) const { return (a * n1 + b) * n2 + c; }
  T& at(int64_t a, int64_t b, int64_t c) { return data[static_cast<size_t>(index(a, b, c))]; }
  const T& at(int64_t a, int64_t b, int64_t c) const { return data[static_cast<size_t>(index(a, b, c))]; }
};

// The cells of one grid that may hold an open 1 x 1 placeholder (part 3024
// or 3070, state 1), one bit per cell and kind, each row of bits along index
// 2. The merge sweeps visit only set bits: an open placeholder always has
// its bit, while a bit may outlive its placeholder (a hollowed or culled
// cell keeps it), since every visited cell is tested in full anyway.
// Unbuilt, it answers nothing and the sweeps visit every cell.
class OpenIndex {
 public:
  static constexpr int32_t kPlatePart = 3024;
  static constexpr int32_t kTilePart = 3070;

  bool built() const { return words_ != 0; }
  // Every open placeholder of the grid as it stands.
  void build(const Grid3<PointT>& g);
  void drop() {
    n1_ = words_ = 0;
    plate_ = {};
    tile_ = {};
  }
  // After cell (a, b, c) took occupant p: its bits follow p.
  void note(int64_t a, int64_t b, int64_t c, int32_t p) {
    if (!words_) return;
    const size_t w = word(a, b, c);
    const uint64_t bit = uint64_t{1} << (c & 63);
    plate_[w] = p == kPlatePart ? plate_[w] | bit : plate_[w] & ~bit;
    tile_[w] = p == kTilePart ? tile_[w] | bit : tile_[w] & ~bit;
  }
  bool has(int32_t part, int64_t a, int64_t b, int64_t c) const {
    const std::vector<uint64_t>* bits = of(part);
    return bits && ((*bits)[word(a, b, c)] >> (c & 63) & 1) != 0;
  }
  // Calls fn(c) for every set bit of `part` in row (a, b) with c0 <= c <=
  // c1, upward or downward. Bits are read as the row stands after each
  // call, so cells that fn covers are no longer visited.
  template <class F>
  void visitRow(int32_t part, int64_t a, int64_t b, int64_t c0, int64_t c1, bool up, F&& fn) const {
    const std::vector<uint64_t>* bits = of(part);
    if (!bits || c0 > c1) return;
    const uint64_t* row = bits->data() + (a * n1_ + b) * words_;
    if (up) {
      for (int64_t c = c0; c <= c1; ++c) {
        int64_t w = c >> 6;
        uint64_t v = row[w] & (~uint64_t{0} << (c & 63));
        while (!v) {
          if (++w > c1 >> 6) return;
          v = row[w];
        }
        c = w * 64 + std::countr_zero(v);
        if (c > c1) return;
        fn(c);
      }
    } else {
      for (int64_t c = c1; c >= c0; --c) {
        int64_t w = c >> 6;
        uint64_t v = row[w] & (~uint64_t{0} >> (63 - (c & 63)));
        while (!v) {
          if (--w < c0 >> 6) return;
          v = row[w];
        }
        c = w * 64 + 63 - std::countl_zero(v);
        if (c < c0) return;
        fn(c);
      }
    }
  }

 private:
  size_t word(int64_t a, int64_t b, int64_t c) const {
    return static_cast<size_t>((a * n1_ + b) * words_ + (c >> 6));
  }
  const std::vector<uint64_t>* of(int32_t part) const {
    if (!words_) return nullptr;
    return part == kPlatePart ? &plate_ : part == kTilePart ? &tile_ : nullptr;
  }
  int64_t n1_ = 0, words_ = 0;  // rows per index-0 slice, words per row
  std::vector<uint64_t> plate_, tile_;
};

struct OrientGrid : Grid3<PointT> {
  int number = 0;  // grid number 1..6, the "vs" of every cell
  OpenIndex open;

  void allocate(int64_t a, int64_t b, int64_t c, const PointT& init = PointT());
  void release() {
    open.drop();
    Grid3<PointT>::release();
  }
  // Cell (a, b, c) now belongs to instance `id`, and the index follows:
  // every stage that hands a cell to an instance goes through here.
  PointT& occupy(int64_t a, int64_t b, int64_t c, const PiID& id) {
    PointT& cell = at(a, b, c);
    cell.p = id.p;
    cell.i = id.i;
    open.note(a, b, c, id.p);
    return cell;
  }
};

// Calls fn(mx, mz) for every cell of layer my, mx from x0 to x1 and, within
// each, mz from z0 to z1 (both downward unless `up`), that may hold an open
// placeholder of `part`: through the grid's index when it is built, else
// every cell. fn tests each cell itself.
template <class F>
void visitOpenCandidates(const OrientGrid& grid, int32_t part, int64_t my, int64_t x0, int64_t x1, int64_t z0,
                         int64_t z1, bool up, F&& fn) {
  if (!grid.open.built()) {
    if (up) {
      for (int64_t mx = x0; mx <= x1; ++mx)
        for (int64_t mz = z0; mz <= z1; ++mz) fn(mx, mz);
    } else {
      for (int64_t mx = x1; mx >= x0; --mx)
        for (int64_t mz = z1; mz >= z0; --mz) fn(mx, mz);
    }
    return;
  }
  if (up) {
    for (int64_t mx = x0; mx <= x1; ++mx) grid.open.visitRow(part, mx, my, z0, z1, true, [&](int64_t mz) { fn(mx, mz); });
  } else {
    for (int64_t mx = x1; mx >= x0; --mx) grid.open.visitRow(part, mx, my, z0, z1, false, [&](int64_t mz) { fn(mx, mz); });
  }
}

inline bool checkNegativeIndices(int64_t a, int64_t b, int64_t c) { return a >= 0 && b >= 0 && c >= 0; }
template <class T>
bool checkRange(const Grid3<T>& g, int64_t a, int64_t b, int64_t c) {
  return a < g.n0 && b < g.n1 && c < g.n2;
}
template <class T>
bool checkValidIndex(const Grid3<T>& g, int64_t a, int64_t b, int64_t c) {
  return checkNegativeIndices(a, b, c) && checkRange(g, a, b, c);
}
inline int orientID(const OrientGrid& g) { return g.number; }
// A cell's link (PointT::v, not -1) as voxel indices (vx, vy, vz).
inline std::array<int64_t, 3> linkedVoxel(const Grid3<PointvT>& pointv, int32_t link) {
  const int64_t flat = link;
  const int64_t z = flat % pointv.n2;
  const int64_t y = (flat / pointv.n2) % pointv.n1;
  const int64_t x = flat / (pointv.n2 * pointv.n1);
  return {x, y, z};
}

// ---- mesh records -------------------------------------------------------------

struct Vertex {
  double x = 0, y = 0, z = 0;
};
struct TextureCoordinate {
  double u = 0, v = 0;
};
// A triangle: corners, texture coordinates and material, an index into the
// run's material names (RunContext::faceMaterialNames; 0 is the empty name).
// The centroid is not stored: centroid() gives it from the corners.
struct Face {
  Vertex a, b, c;
  TextureCoordinate ta, tb, tc;
  uint32_t m = 0;
};
// faceC: a face from its corners, texture coordinates and material.
inline Face faceC(const Vertex& a, const Vertex& b, const Vertex& c, const TextureCoordinate& ta,
                  const TextureCoordinate& tb, const TextureCoordinate& tc, uint32_t m) {
  return Face{a, b, c, ta, tb, tc, m};
}
// The centroid, ((a + b) + c) / 3 per axis.
inline Vertex centroid(const Face& f) {
  return {((f.a.x + f.b.x) + f.c.x) / 3, ((f.a.y + f.b.y) + f.c.y) / 3, ((f.a.z + f.b.z) + f.c.z) / 3};
}
// True when a texture coordinate of f has a bit set (anything but +0).
inline bool hasTexture(const Face& f) {
  for (double d : {f.ta.u, f.ta.v, f.tb.u, f.tb.v, f.tc.u, f.tc.v})
    if (std::bit_cast<uint64_t>(d) != 0) return true;
  return false;
}

// One object's subdivided faces. The pieces themselves are not kept: a
// sliver splits into a number of pieces that grows with the square of its
// length over the limit (tens of millions for the long thin faces of a CAD
// cylinder), so the list keeps the object's faces and the limit they split
// to, and every reader makes the pieces again (forEachPiece in
// import/import.h), the same midpoints in the same order, bit for bit. The
// faces are kept as corners and material, 80 bytes a face, and the texture
// coordinates apart, 48 bytes a face, only from the first face that has any
// (the ones before it get +0 entries). A model without texture coordinates
// keeps none.
class FaceList {
 public:
  FaceList() = default;
  // Faces that are pieces already: none is split.
  FaceList(std::initializer_list<Face> faces) {
    for (const Face& f : faces) push_back(f, 1);
  }
  // An empty list whose faces split until no edge is longer than `limit`.
  explicit FaceList(double limit) : limit_(limit) {}
  // Room for n faces, their texture coordinates too when `textured`.
  void reserve(size_t n, bool textured) {
    corners_.reserve(n);
    if (textured) textures_.reserve(n);
  }
  // Adds a face that splits into `pieces` pieces at the list's limit (1 for
  // a face that passes as it is); the caller counts them with the same rule.
  void push_back(const Face& f, size_t pieces) {
    if (!textured_ && hasTexture(f)) {
      textured_ = true;
      textures_.reserve(corners_.capacity());
      textures_.resize(corners_.size());
    }
    corners_.push_back({f.a, f.b, f.c, f.m});
    if (textured_) textures_.push_back({f.ta, f.tb, f.tc});
    pieces_ += pieces;
  }
  // The number of pieces the faces split into.
  size_t size() const { return pieces_; }
  bool empty() const { return pieces_ == 0; }
  // The faces as added, and the limit they split to.
  size_t faceCount() const { return corners_.size(); }
  double limit() const { return limit_; }
  // The bytes the list holds, used or not.
  size_t bytesReserved() const {
    return corners_.capacity() * sizeof(Corners) + textures_.capacity() * sizeof(Textures);
  }
  // Face i as added, bit for bit.
  Face face(size_t i) const {
    const Corners& k = corners_[i];
    Face f{k.a, k.b, k.c, {}, {}, {}, k.m};
    if (textured_) {
      const Textures& t = textures_[i];
      f.ta = t.ta;
      f.tb = t.tb;
      f.tc = t.tc;
    }
    return f;
  }
  struct Corners {
    Vertex a, b, c;
    uint32_t m;
  };
  struct Textures {
    TextureCoordinate ta, tb, tc;
  };

 private:
  std::vector<Corners> corners_;
  std::vector<Textures> textures_;  // empty, or one entry per face
  bool textured_ = false;
  // No edge is longer than infinity: faces given as pieces stay whole.
  double limit_ = std::numeric_limits<double>::infinity();
  size_t pieces_ = 0;
};
static_assert(sizeof(FaceList::Corners) == 80 && sizeof(FaceList::Textures) == 48,
              "the faces that stand for their pieces must stay compact");

// One material of the MTL file.
struct MtlMaterial {
  bool tex = false;  // has a usable picture
  bool kd = false;   // has a Kd colour
  std::string img;   // picture key in imgIndex, also the picture's file path
  double r = 0, g = 0, b = 0;  // the Kd colour as written, normally 0..1
};

// A decoded picture, stored flat: channel k (red, green, blue) of pixel (x, y),
// x from the left and y from the top, at (y * tx + x) * 3 + k.
template <class Channel>
struct PixelTable {
  std::vector<Channel> pixArr;
  int64_t tx = 0;  // width
  int64_t ty = 0;  // height
  const Channel* pixel(int64_t x, int64_t y) const { return &pixArr[static_cast<size_t>((y * tx + x) * 3)]; }
};
// A material picture: 0..255 per channel (the 16-bit value divided by 257).
using MtlImage = PixelTable<uint8_t>;
// Alpha-premultiplied 16-bit channels, as the decoders give them.
using Picture16 = PixelTable<uint16_t>;

// ---- settings -----------------------------------------------------------------

struct Settings {
  bool mosaic = false;
  bool landscape = false;
  int64_t supportGrid = 8;
  bool doSupportGrid = false;
  bool doSNOT = false;
  bool doVoid = false;
  int64_t voidX = 3, voidZ = 3, voidY = 3;
  bool doUpsideDown = false;
  double rx = 0, ry = 0, rz = 0;
  std::string assetPath = QN_ASSET_DIR;
  std::string fileFormat = "obj";
  std::string textureFile;
  double desiredMaxDimension = 24.0;
  std::string filePath;
  std::string mosaicObjFilepath;
  bool doMTL = false;
  bool doColor = true;
  bool brickMode = false;
  bool shellOnly = false;
  std::string versionID = "1.0.15";
  bool tileSurface = false;
  bool connectivity = false;
  int64_t connectivityIterations = 2;
  int64_t connectivityChunks = 1;
  bool cullVoid = false;
  int64_t cullPasses = 2;
  bool maxHeightMode = false;
  bool instructions = false;
  int64_t partsPerStep = 50;
  int64_t neutralColor = 1;
  bool doColorPreSmooth = false;
  int64_t colorSmoothRadius = 5;
  bool validateColors = false;
  double priceCap = 0.525;
  bool useCheapest = true;
  bool limitPricePerVolume = true;
  double pricePerVolume = 0.05;
  int64_t ignorePPVThreshold = 7;
  bool objScale = false;
  double objScaleFactor = 1.0;
  std::map<std::string, std::string> imageMap;
  // Derived by the loader.
  bool doQNVS = false;
  bool bypassSNOTFirstPassRestrictions = false;
  std::string lsDirectory;
  std::string tempFileName;
};

// ---- landscape objects ------------------------------------------------------------

// One landscape object as loaded: its parts, worked out for all four quarter
// turns, and the data that steers where and how it is placed.
struct LsObjectDataT {
  using Offsets = std::vector<std::array<int64_t, 3>>;
  std::vector<int64_t> c;                                 // colour per part line
  std::array<std::vector<std::array<double, 3>>, 4> l;    // positions from the origin, per turn
  std::array<std::vector<std::array<double, 9>>, 4> r;    // matrices row by row, per turn
  std::vector<double> orig;                               // the origin as read ("or"); empty without one
  std::vector<std::string> id;                            // part file names without ".dat"
  std::array<Offsets, 4> col;                             // cells that must be free, per turn
  std::map<std::string, std::vector<int64_t>> sc;         // colour substitutions per part name
  std::map<std::string, double> sp;                       // keep probability per part name
  std::array<Offsets, 4> gnd;                             // cells that must be ground, per turn
  double p = 0;                                           // placement probability
  std::vector<std::string> alt;                           // alternate objects
  int64_t rr = 0;                                         // rotation lock
};

// ---- the run context --------------------------------------------------------------

struct RunContext {
  RunContext(std::ostream& out, std::ostream& err) : out(&out), err(&err) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  std::ostream* out;
  std::ostream* err;
  // When set, the pipeline records the name of every stage it calls.
  std::vector<std::string>* stageLog = nullptr;
  // The built-in asset folder, where the fallback settings file lives.
  std::string builtInAssetDir = QN_ASSET_DIR;

  Settings settings;
  Catalogue cat;
  Rng rng;

  // Limits of what a run may hold: the memory it may use, of which its grids
  // (and a mosaic's model) may take four fifths (memoryForModel), and the
  // decoded pixels of all its pictures together. Beside the grids the
  // subdivision's pieces are counted at the bytes of a face each, although
  // each reader makes them again and none is held: a cautious bound that
  // stops, before any grid is allocated, a model whose every pass over its
  // pieces would be that large. Tests and fuzz targets set small limits.
  double memoryLimit = physicalMemoryBytes();
  double pictureBudget = kPictureBudgetPixels;
  // Whether the connectivity repair may skip the iterations of a cycle it
  // has fallen into. Tests turn it off to run every iteration.
  bool repairCycleSkip = true;

  Clock::time_point startTime = Clock::now();
  Clock::time_point printRefreshClock = startTime;

  // ---- import state (mesh import) ----
  std::vector<std::vector<Face>> faces;             // per object
  std::vector<FaceList> interpolationArr;           // faces and piece counts to subdivide, per object
  std::vector<std::string> faceMaterialNames{""};   // material names, by Face::m
  std::map<std::string, MtlMaterial> mtlIndex;      // by material name
  std::map<std::string, MtlImage> imgIndex;         // by picture key
  // The single picture (colour without materials): laid out like
  // PixelTable::pixArr, texturex0 x texturey0 pixels of 16-bit channels.
  std::vector<uint16_t> pixArr0;
  int64_t texturex0 = 0, texturey0 = 0;
  // Longest edge a subdivided face may keep: 0.49 stud until the subdivision
  // turns it into model units.
  double interpolationRequiredDensity = 0.49;
  // QNVS records in file order: type, cell of the upright grid, colour, and
  // the file line it came from (for messages).
  struct PointQNVS {
    std::string t;
    int64_t mx = 0, my = 0, mz = 0;
    int64_t c = 0;
    int64_t line = 0;
  };
  std::vector<PointQNVS> pointsQNVS;

  // ---- sizing ----
  int64_t domx = 0, domy = 0, domz = 0;
  double univScale = 1.0;
  double studOffsetI = 1.0, studOffsetJ = 1.0, studOffsetK = 1.0;
  std::vector<std::array<double, 3>> maxDim;
  int64_t objs = 1;
  double utilityScale = 1.0;
  std::string mtlFileName;
  int64_t imageCount = 0;
  std::vector<int64_t> levels;

  // Mosaic.
  double mAspectRatio = 0;
  std::string tempMosaicObjPath;

  // Grids.
  Grid3<PointvT> pointv;
  Grid3<uint16_t> pointvL;               // landscape material index per voxel
  std::array<OrientGrid, 6> point;       // point1 .. point6 at index g - 1
  std::array<Grid3<uint8_t>, 6> pointLSD;  // stud flags per grid (landscape)
  bool pointListBuilt = false;

  // Landscape material names; index 0 is the default material "0".
  std::vector<std::string> lsMaterialNames{"0"};

  int64_t solidVoxels = 0;

  // ---- voxel analysis state ----
  // Inside-test sections of one object ("planeArr" entry). A section is the
  // cut of the object's imported faces by the plane z = level: segments
  // {x1, y1, x2, y2} between two end points in that plane. Sections are
  // found by their exact level; a section without segments is kept too, so a
  // height is cut once. The cache may be dropped at any time (a section is
  // rebuilt identically); `levels` counts every cut made.
  struct Plane {
    double level = 0;
    std::vector<std::array<double, 4>> p;
  };
  struct ObjectSlices {
    std::vector<Plane> planes;            // in the order they were cut
    std::map<double, uint32_t> byLevel;   // level (-0 as +0) -> planes index
    // Faces bucketed by height, so a cut visits only faces that can reach it
    // (built on the first cut; faces must not change afterwards).
    bool indexed = false;
    double zLo = 0, zHi = 0, zStep = 0;  // heights the buckets cover, bucket width
    std::vector<uint32_t> bucketStart;      // CSR offsets into bucketFaces
    std::vector<uint32_t> bucketFaces;      // face indices, ascending per bucket
    std::vector<uint32_t> anyHeightFaces;   // faces visited at every height (not finite)
  };
  std::vector<ObjectSlices> planeArr;
  int64_t sliceSegments = 0;  // segments held by planeArr, for its budget

  // ---- output state ----
  // With building steps on, every part line goes into outputBuffer (each
  // line beginning with its line break) and is written in building order at
  // the end; outputSNOT and outputRelativeY hold, per line in line order, its
  // grid digit (stud direction 1..6) and its height key in LDraw units.
  std::string outputBuffer;
  std::vector<int8_t> outputSNOT;
  std::vector<double> outputRelativeY;
  // Landscape objects written while building steps are on, one record per
  // object in the order written: its part lines (each beginning with a line
  // break) and its origin in LDraw units.
  struct LsObjectBufferT {
    std::string b;
    double x = 0, y = 0, z = 0;
  };
  std::vector<LsObjectBufferT> outputLSBuffer;

  // ---- landscape state ----
  // Landscape tables the driver reads itself.
  std::map<std::string, int64_t> landscapeSnotDict;
  std::map<std::string, std::vector<std::string>> lsObjectMatDict;
  std::map<int64_t, std::string> lsmi;
  // The other per-material tables of the landscape data, keyed by material
  // name; a name without an entry reads as an empty list or 0.
  std::map<std::string, std::vector<int64_t>> landscapeMaterialColorDict;  // palette
  std::map<std::string, std::vector<int64_t>> landscapePartDict;           // parts allowed
  std::map<std::string, double> skinProbabilityDict;
  std::map<std::string, std::vector<int64_t>> skinPartDict;
  std::map<std::string, std::vector<int64_t>> skinColorDict;
  std::map<std::string, std::vector<int64_t>> vegetationPartDict;
  std::map<std::string, double> vegetationProbabilityDict;
  std::map<std::string, std::vector<int64_t>> vcArr;
  std::map<std::string, double> pLsTileArr;          // surface tile probability
  std::map<std::string, int64_t> featherMinorityDict;  // 1: never feathered
  std::map<std::string, double> pDisruptDict;        // shape disruption probability
  std::map<std::string, std::vector<std::string>> lsPatchDict;
  std::vector<std::string> lsMaterials;  // one entry per table row
  int64_t lsmic = 0;                     // the next free index of lsmi
  std::vector<std::string> lsObjectArr;  // object names the materials give
  std::map<std::string, LsObjectDataT> lsObjectDataDict;
  // Objects placed on the terrain, in placement order: the cell above the
  // ground cell, the object (after any switch to an alternate), its turn.
  struct LsObjectPlacementT {
    int64_t x = 0, y = 0, z = 0;
    std::string o;
    int64_t r = 0;
  };
  std::vector<LsObjectPlacementT> lsObjectPartPlacementArr;
  // Patch columns of point5, [x][z] at (to + domx) x (to + domz); empty
  // until the patch mask is built.
  std::vector<std::vector<bool>> patchArr;
  // Index of each name of lsMaterialNames.
  std::map<std::string, uint16_t> lsMaterialLookup{{"0", 0}};
  // Terrain top per column of point5: (mx, mz) -> plate index. A column
  // outside the terrain has no entry.
  std::map<std::pair<int64_t, int64_t>, int64_t> lsElevations;

  // Connectivity: every valid instance at the last link rebuild, parts in
  // placement order; and the instances outside the kept chunks.
  std::vector<PiID> currentParts;
  std::vector<PiID> disconnected;

  // Output.
  std::array<int64_t, 2> partsPlaced{0, 0};
  ModelFile f;
  bool modelFileOpen = false;
  std::vector<int64_t> extentMax{0, 0, 0}, extentMin{0, 0, 0};

  OrientGrid& grid(int g) { return point[static_cast<size_t>(g - 1)]; }
  // Grid `g` when it is a grid number of a grid in use, else none.
  OrientGrid* gridInUse(int64_t g) {
    if (g < 1 || g > 6) return nullptr;
    OrientGrid& r = point[static_cast<size_t>(g - 1)];
    return r.empty() ? nullptr : &r;
  }
  const OrientGrid* gridInUse(int64_t g) const { return const_cast<RunContext*>(this)->gridInUse(g); }
  // pointList: entry g - 1 is grid g; empty until the first SNOT pass is done.
  OrientGrid& pointList(int g) { return point[static_cast<size_t>(g - 1)]; }
};

// The first open placeholder of a grid whose index is built that the index
// lacks, described; empty when there is none.
std::string firstUnindexedPlaceholder(const RunContext& ctx);

// Calls fn(x, y, z, voxel) on every voxel of the odd sweep of pointv: odd
// indices below the model extents, x outermost, then y, then z.
template <class F>
void oddVoxelSweep(RunContext& ctx, F fn) {
  for (int64_t x = 1; x < ctx.domx; x += 2)
    for (int64_t y = 1; y < ctx.domy; y += 2)
      for (int64_t z = 1; z < ctx.domz; z += 2) fn(x, y, z, ctx.pointv.at(x, y, z));
}

}  // namespace qn
