// The mosaic source: one picture becomes a flat grid of n x n points, its
// quads one unit wide and the picture's aspect ratio high, written as a
// temporary OBJ model that the ordinary import then reads.
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "driver/driver.h"
#include "import/import.h"

namespace qn {

namespace {

// Grid points per side: "base_size" truncated, times 4. Sizes that could not
// be written anyway are capped so that the vertex numbers stay in range.
int64_t mosaicSide(double desiredMaxDimension) {
  const double n = std::trunc(desiredMaxDimension) * 4;
  if (!(n > 0)) return 0;
  if (n > 1e9) return 1000000000;
  return static_cast<int64_t>(n);
}

class ObjWriter {
 public:
  // Creates the file under `path`, or the next free numbered name, which
  // `path` then holds: runs side by side each write their own, and a name
  // planted in the asset folder is never opened.
  ObjWriter(RunContext& ctx, std::string& path) : ctx_(ctx), path_(path) {
    // Owner-only: the model and its picture's proportions are nobody else's
    // business.
    const int fd = createNewFile(path_, 0600);
    if (fd < 0) {
      if (errno == ELOOP) fatal(ctx_, "Could not write the mosaic model " + oneLine(path_) + ": it is a symbolic link");
      fail();
    }
    path = path_;
    // Ours from here on, to be removed however the run ends.
    ctx_.tempMosaicObjPath = path_;
    if (!file_.attach(fd)) fail();
  }
  void line(std::string&& text) {
    buf_ += text;
    buf_ += '\n';
    if (buf_.size() >= (1u << 16)) flush();
  }
  void close() {
    flush();
    if (!file_.close()) fail();
  }

 private:
  void flush() {
    if (!buf_.empty() && !file_.write(buf_)) fail();
    buf_.clear();
  }
  [[noreturn]] void fail() {
    fatal(ctx_, "Could not write the mosaic model " + oneLine(path_) + ": " + std::strerror(errno));
  }
  RunContext& ctx_;
  std::string path_;
  ModelFile file_;
  std::string buf_;
};

}  // namespace

// The mosaic is sized before its model is written: a long thin picture or a
// large "base_size" must be refused before gigabytes of OBJ reach the disk.
// Its model lies flat: n - 1 units wide, (n - 1) times the aspect ratio
// high, and the sizing scales the width to "base_size" less one.
void refuseOversizedMosaic(RunContext& ctx, int64_t n) {
  const Settings& s = ctx.settings;
  const double base = s.desiredMaxDimension - 1;
  const double side = static_cast<double>(n) - 1;
  const double X = 4, Y = std::round(base * ctx.mAspectRatio) + 4, Z = std::round(base) + 4;
  const GridNeed need = gridNeed(s, X, Y, Z);
  const double grids = need.bytes;
  // Each quad of the grid is two faces; its edges, in studs, set how often
  // the subdivision splits them.
  const double cell = side > 0 ? base / side : 0;
  const Face oneFace{{0, 0, 0}, {cell, 0, 0}, {0, cell * ctx.mAspectRatio, 0}, {}, {}, {}, 0};
  const double faces = 2 * side * side;
  const double points = static_cast<double>(n) * static_cast<double>(n);
  const double mesh = points * static_cast<double>(sizeof(Vertex) * 2 + sizeof(TextureCoordinate)) +
                      faces * static_cast<double>(sizeof(Face)) * (1 + estimatedPieces(oneFace, 0.49));
  const double memory = memoryForModel(ctx.memoryLimit);
  const GridRefusal why = gridRefusal(need, grids + mesh, memory);
  if (why == GridRefusal::Cells)
    fatal(ctx, vf("The mosaic needs a grid of %v cells, more than the %v one grid can hold: lower \"base_size\"",
                  fmtWhole(need.largestGridCells), fmtWhole(kMostGridCells)));
  if (why == GridRefusal::Memory) {
    const int d = refusalDecimals({grids + mesh}, memory);
    fatal(ctx, vf("The mosaic needs %v for its model and grids, more than the %v of this machine: "
                  "lower \"base_size\"",
                  aboutGigabytes(grids + mesh, d), gigabytes(memory, d)));
  }
}

void mosaicSetup(RunContext& ctx) {
  Settings& s = ctx.settings;
  s.doSupportGrid = false;
  s.doSNOT = false;
  s.doVoid = false;
  s.brickMode = false;
  s.doQNVS = false;
  s.rx = 0;
  s.ry = 0;
  s.rz = 0;
  s.fileFormat = "obj";
  s.doMTL = false;
  s.doColor = true;
  s.tileSurface = false;
  s.useCheapest = false;
  s.connectivity = false;
  s.cullVoid = false;
  s.maxHeightMode = false;
  s.objScale = false;
  s.instructions = false;
  s.doColorPreSmooth = false;

  // Only the picture's bounds matter here; its colours are read later.
  {
    Picture16 picture;
    std::string error;
    if (!decodePicture(s.textureFile, picture, error, ctx.pictureBudget))
      fatal(ctx, vf("Could not read texture picture %v: %v", oneLine(s.textureFile), error));
    ctx.mAspectRatio = static_cast<double>(picture.ty) / static_cast<double>(picture.tx);
  }

  const int64_t n = mosaicSide(s.desiredMaxDimension);
  refuseOversizedMosaic(ctx, n);
  std::string objPath = s.assetPath + "QuarnelTempObj.obj";
  ObjWriter out(ctx, objPath);
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < n; ++j)
      out.line("v " + fmtV(i) + " " + fmtFixed(static_cast<double>(j) * ctx.mAspectRatio, 6) + " 0");
  const double last = static_cast<double>(n - 1);
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j < n; ++j)
      out.line("vt " + fmtFixed(static_cast<double>(i) / last, 6) + " " + fmtFixed(static_cast<double>(j) / last, 6));
  auto corner = [](int64_t k) { return fmtV(k) + "/" + fmtV(k) + "/0"; };
  for (int64_t i = 0; i + 1 < n; ++i) {
    for (int64_t j = 0; j + 1 < n; ++j) {
      const int64_t a = i + j * n + 1, b = i + j * n + 2, c = i + (j + 1) * n + 2, d = i + (j + 1) * n + 1;
      out.line("f " + corner(a) + " " + corner(b) + " " + corner(c) + " " + corner(d));
    }
  }
  out.close();
  s.filePath = ctx.tempMosaicObjPath;
}

}  // namespace qn
