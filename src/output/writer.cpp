// The writing stage: the working model file, the placeholder cells and the
// placed instances as part lines, the placeholder report.
#include <cerrno>
#include <cstring>
#include <exception>

#include "core/core.h"
#include "output/output.h"

namespace qn {

namespace {

// A failed write: the file is closed (the run's stop removes it) and the run
// ends naming the file. A failed close is closeModel's to report.
[[noreturn]] void modelFileFailed(RunContext& ctx, const char* what, int err) {
  if (ctx.f.is_open()) ctx.f.close();
  std::string line = vf("Could not %v the model file %v", what, ctx.settings.tempFileName);
  if (err != 0) line += vf(": %v", std::strerror(err));
  fatal(ctx, line);
}

bool isPlaceholderPart(int64_t p) { return p == 3024 || p == 3070; }

// The instances of one placed part, in the order of its instance list.
void placeInstances(RunContext& ctx, int64_t partNumber, const Part& part) {
  const bool shell = ctx.settings.shellOnly;
  for (size_t n = 0; n < part.locArr.size(); ++n) {
    const PartInstance& inst = part.locArr[n];
    if (inst.orient == 0 || !inst.v) continue;
    const int64_t color = n < part.c.size() ? part.c[n] : kNeutralColorPlaceholder;
    if (shell && color < 0) continue;
    if (!orientMatrix(inst.orient)) {
      warn(ctx, vf("Skipping instance %v of part %v: orientation code %v is not one of the 24", n, partNumber,
                   inst.orient));
      continue;
    }
    const int g = inst.orient / 10;
    const OrientGrid& grid = ctx.grid(g);
    const LinePlace<double> at = linePlace<double>(g, grid.n0, grid.n1, inst.x, inst.y, inst.z, part.y);
    ctx.outputSNOT.push_back(static_cast<int8_t>(g));
    ctx.outputRelativeY.push_back(at.key);
    colorSet(ctx, color, partNumber);
    writeCoordsf(ctx, at.X, at.Y, at.Z);
    rotationN(ctx, inst.orient);
    partSet(ctx, part.app);
    ctx.partsPlaced[0] += 1;
  }
}

void reportPlaceholders(RunContext& ctx, int64_t part, const char* line) {
  auto it = ctx.cat.md.find(part);
  if (it == ctx.cat.md.end() || it->second.ct <= 0) return;
  int64_t n = 0;
  for (const PartInstance& inst : it->second.locArr)
    if (inst.v) ++n;
  if (n > 0) say(ctx, vf(line, n));
  ctx.partsPlaced[1] += 1;
}

}  // namespace

void writeModelText(RunContext& ctx, std::string_view text) {
  if (!ctx.modelFileOpen || !ctx.f.is_open()) return;
  errno = 0;
  if (!ctx.f.write(text)) modelFileFailed(ctx, "write", errno);
}

void place1N(RunContext& ctx, OrientGrid& grid) {
  if (grid.empty()) return;
  const int g = grid.number;
  const bool shell = ctx.settings.shellOnly;
  for (int64_t mx = 0; mx < grid.n0 - kTo; ++mx)
    for (int64_t my = 0; my < grid.n1 - kTo; ++my)
      for (int64_t mz = 0; mz < grid.n2 - kTo; ++mz) {
        const PointT& cell = grid.at(mx, my, mz);
        if (!isPlaceholderPart(cell.p) || cell.s != 1) continue;
        if (shell && cell.c < 0) continue;
        auto rec = ctx.cat.md.find(cell.p);
        if (rec == ctx.cat.md.end()) continue;
        const LinePlace<int64_t> at = linePlace<int64_t>(g, grid.n0, grid.n1, mx, my, mz, 1);
        ctx.outputSNOT.push_back(static_cast<int8_t>(g));
        ctx.outputRelativeY.push_back(static_cast<double>(at.key));
        colorSet(ctx, cell.c, cell.p);
        writeCoords(ctx, at.X, at.Y, at.Z);
        rotationC(ctx, g);
        ctx.partsPlaced[0] += 1;
        partSet(ctx, rec->second.app);
        rec->second.ct += 1;
      }
}

void placeN(RunContext& ctx, int64_t part) {
  auto it = ctx.cat.md.find(part);
  if (it != ctx.cat.md.end()) placeInstances(ctx, part, it->second);
}

void placeS(RunContext& ctx, int64_t part, std::map<int64_t, Part>& md) {
  auto it = md.find(part);
  if (it != md.end()) placeInstances(ctx, part, it->second);
}

void createModelFile(RunContext& ctx) {
  Settings& s = ctx.settings;
  // A new file, never one that is there: a file or a hard link under the
  // name (another run's model, yesterday's of the same second, a file
  // elsewhere) keeps its content, and the model takes the next free name.
  const int fd = createNewFile(s.tempFileName, 0666);
  if (fd < 0) {
    const int err = errno;
    fatal(ctx, err == ELOOP ? vf("Could not create the model file %v: it is a symbolic link", s.tempFileName)
                            : vf("Could not create the model file %v: %v", s.tempFileName, std::strerror(err)));
  }
  // Ours from here on, to be removed if the run stops.
  ctx.modelFileOpen = true;
  if (!ctx.f.attach(fd)) {
    const int err = errno;
    fatal(ctx, vf("Could not create the model file %v: %v", s.tempFileName, std::strerror(err)));
  }
}

void writeModel(RunContext& ctx, void (*writeObjects)(RunContext&)) {
  const Settings& s = ctx.settings;
  createModelFile(ctx);
  header(ctx);
  if (s.landscape && writeObjects) {
    trace(ctx, "lsObjectPlace");
    writeObjects(ctx);
  }
  if (s.doSNOT) {
    for (int g : {1, 2, 3, 4}) place1N(ctx, ctx.grid(g));
    if (s.doUpsideDown) place1N(ctx, ctx.grid(6));
  }
  place1N(ctx, ctx.grid(5));
  for (int64_t p : ctx.cat.mi) {
    auto it = ctx.cat.md.find(p);
    if (it == ctx.cat.md.end()) continue;
    if (it->second.t == "brick" || it->second.t == "plate")
      placeN(ctx, p);
    else
      placeS(ctx, p, ctx.cat.md);
  }
  reportPlaceholders(ctx, 3024, "Placed %v of part 3024 Plate 1x1");
  reportPlaceholders(ctx, 3070, "Placed %v of part 3070b Tile 1x1");
  say(ctx, "\nWriting file\n");
  if (s.instructions) fileWriteInstructions(ctx);
  errno = 0;
  if (!ctx.f.flush()) modelFileFailed(ctx, "write", errno);
}

void closeModel(RunContext& ctx) {
  if (!ctx.modelFileOpen) return;
  if (!ctx.f.is_open() || std::current_exception()) {
    // Closed after a failure already reported, or the run is being stopped
    // for another reason: nothing more to report.
    if (ctx.f.is_open()) ctx.f.close();
    ctx.modelFileOpen = false;
    return;
  }
  errno = 0;
  if (!ctx.f.close()) {
    const int err = errno;
    // Left marked open, so that the run's stop removes the unfinished file.
    fatal(ctx, err != 0 ? vf("Could not close the model file %v: %v", ctx.settings.tempFileName, std::strerror(err))
                        : vf("Could not close the model file %v", ctx.settings.tempFileName));
  }
  ctx.modelFileOpen = false;
}

}  // namespace qn
