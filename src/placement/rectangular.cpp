// Bricks and plates: greedy first fit of each part's box over the 1 x 1 plate
// placeholders of a grid, the single-anchor form the connectivity repair
// uses, the landscape skin plates, and the report line every placer prints.
#include <array>
#include <vector>

#include "catalogue/catalogue.h"
#include "placement/placement.h"

namespace qn {

namespace {

constexpr int32_t kPlate = 3024;
constexpr int64_t kNeutral = kNeutralColorPlaceholder;
// Landscape placeholder colours the brick rules look at.
constexpr int64_t kLsInteriorColour = -12;
constexpr int64_t kLsSupportColour = -13;
// The landscape crust in plates; a brick's anchor stays this many plates plus
// four below the terrain top of its column.
constexpr int64_t kLsThickness = 3;
// Parts the landscape never places as rectangular parts.
constexpr int64_t kLsExclusions[] = {30145};

bool lsExcluded(int64_t part) {
  for (int64_t p : kLsExclusions)
    if (p == part) return true;
  return false;
}

// colorValidate for one part with the last few colours remembered: a fit
// test asks it for every cell of the box, and a box rarely holds more than a
// couple of colours.
class ValidityMemo {
 public:
  ValidityMemo(const RunContext& ctx, int64_t part) : ctx_(ctx), part_(part) {}
  bool operator()(int64_t colour) {
    for (int k = 0; k < held_; ++k)
      if (colours_[static_cast<size_t>(k)] == colour) return answers_[static_cast<size_t>(k)];
    const bool ok = colorValidate(ctx_, part_, colour);
    const size_t slot = held_ < kSlots ? static_cast<size_t>(held_++) : (next_++ % kSlots);
    colours_[slot] = colour;
    answers_[slot] = ok;
    return ok;
  }

 private:
  static constexpr int kSlots = 4;
  const RunContext& ctx_;
  int64_t part_;
  std::array<int64_t, kSlots> colours_{};
  std::array<bool, kSlots> answers_{};
  int held_ = 0;
  size_t next_ = 0;
};

// The fit test of one part's box on one grid.
class BoxFit {
 public:
  BoxFit(const RunContext& ctx, int64_t part, const Part& rec, const OrientGrid& grid, int64_t x, int64_t y,
         int64_t z)
      : ctx_(ctx),
        grid_(grid),
        part_(part),
        x_(x),
        y_(y),
        z_(z),
        brick_(rec.t == "brick"),
        validate_(ctx.settings.validateColors),
        landscape_(ctx.settings.landscape),
        shellOnly_(ctx.settings.shellOnly),
        valid_(ctx, part) {}

  FreeResult test(int64_t mx, int64_t my, int64_t mz) {
    FreeResult r;
    if (!checkValidIndex(grid_, mx, my, mz)) return r;
    int64_t scol = grid_.at(mx, my, mz).c;
    r.colour = scol;
    if (validate_ && !valid_(scol)) return r;
    if (landscape_) {
      if (brick_ && scol == kLsInteriorColour) return r;
      if (lsExcluded(part_)) return r;
      if (brick_ && scol != kLsSupportColour && grid_.number == 5 && my > elevation(mx, mz) - kLsThickness - 4)
        return r;
    }
    r.freex = scan(mx, my, mz, x_, z_, scol, !shellOnly_);
    r.freez = scan(mx, my, mz, z_, x_, scol, true);
    r.colour = scol;
    if (validate_ && !valid_(scol)) r.freex = r.freez = false;
    return r;
  }

 private:
  int64_t elevation(int64_t mx, int64_t mz) const {
    auto it = ctx_.lsElevations.find({mx, mz});
    return it == ctx_.lsElevations.end() ? 0 : it->second;
  }

  // The box a cells along index 0, y_ layers, b cells along index 2, layer
  // by layer, index 2 innermost. A neutral colour takes the colour of the
  // first cell met (`adopt`), even of the cell that ends the test.
  bool scan(int64_t mx, int64_t my, int64_t mz, int64_t a, int64_t b, int64_t& scol, bool adopt) const {
    const bool inside = mx >= 0 && my >= 0 && mz >= 0 && mx + a <= grid_.n0 && my + y_ <= grid_.n1 &&
                        mz + b <= grid_.n2;
    for (int64_t h = 0; h < y_; ++h)
      for (int64_t i = 0; i < a; ++i)
        for (int64_t j = 0; j < b; ++j) {
          if (!inside && !checkValidIndex(grid_, mx + i, my + h, mz + j)) return false;
          const PointT& c = grid_.at(mx + i, my + h, mz + j);
          if (adopt && scol == kNeutral) scol = c.c;
          if (!openPlaceholder(c, kPlate) || (c.c != kNeutral && c.c != scol)) return false;
        }
    return true;
  }

  const RunContext& ctx_;
  const OrientGrid& grid_;
  int64_t part_;
  int64_t x_, y_, z_;
  bool brick_, validate_, landscape_, shellOnly_;
  ValidityMemo valid_;
};

struct BoxPart {
  int64_t x, y, z;
};
BoxPart boxOf(const Part& rec) {
  return {static_cast<int64_t>(rec.x), static_cast<int64_t>(rec.y), static_cast<int64_t>(rec.z)};
}

// Records the box at the anchor along the first axis (alongX) or the third.
void place(RunContext& ctx, int64_t part, Part& rec, const BoxPart& box, OrientGrid& grid, int64_t mx, int64_t my,
           int64_t mz, bool alongX, int64_t colour, int64_t code, int orient) {
  const int64_t a = alongX ? box.x : box.z, b = alongX ? box.z : box.x;
  bool top = false;
  for (int64_t h = 1; h <= box.y && !top; ++h)
    for (int64_t i = 0; i < a && !top; ++i)
      for (int64_t j = 0; j < b && !top; ++j)
        if (checkValidIndex(grid, mx + i, my + h, mz + j) && grid.at(mx + i, my + h, mz + j).s == 0) top = true;
  rec.locArr.push_back(PartInstance{static_cast<double>(mx) + static_cast<double>(a - 1) / 2,
                                    static_cast<double>(my + box.y - 1),
                                    static_cast<double>(mz) + static_cast<double>(b - 1) / 2,
                                    static_cast<int32_t>(code), top, true});
  rec.c.push_back(colour);
  updatePosition(ctx, mx, my, mz, part, a, box.y, b, grid, code, orient, rec);
  rec.ct += 1;
}

// The sweep shared by replaceN and replaceNSkin: layers from 0 below
// `layerEnd` in steps of `step`. Odd layers run forward and even ones
// backward, the other way round with `flip`: a forward layer goes up from
// index 0 and prefers the first axis, a backward one goes down to index 1
// and prefers the third.
void sweep(RunContext& ctx, int64_t part, Part& rec, OrientGrid& grid, int64_t layerEnd, int64_t step, bool flip,
           int64_t codeX, int64_t codeZ, int orient) {
  const BoxPart box = boxOf(rec);
  BoxFit fit(ctx, part, rec, grid, box.x, box.y, box.z);
  const int64_t lastX = grid.n0 - kTo, lastZ = grid.n2 - kTo;
  auto at = [&](int64_t mx, int64_t my, int64_t mz, bool forward) {
    if (!openPlaceholder(grid.at(mx, my, mz), kPlate)) return;
    const FreeResult r = fit.test(mx, my, mz);
    const bool first = forward ? r.freex : r.freez, second = forward ? r.freez : r.freex;
    if (!first && !second) return;
    const bool alongX = forward ? first : !first;
    place(ctx, part, rec, box, grid, mx, my, mz, alongX, r.colour, alongX ? codeX : codeZ, orient);
  };
  for (int64_t my = 0; my < layerEnd; my += step) {
    const bool forward = (my % 2 == 1) != flip;
    const int64_t first = forward ? 0 : 1;
    visitOpenCandidates(grid, kPlate, my, first, lastX, first, lastZ, forward,
                        [&](int64_t mx, int64_t mz) { at(mx, my, mz, forward); });
  }
}

}  // namespace

void reportPlaced(RunContext& ctx, int64_t part) {
  const Part& rec = partRecord(ctx.cat, part);
  if (rec.ct <= 0) return;
  say(ctx, vf("Placed %v of part %v %v", rec.ct, part, rec.n));
  ctx.partsPlaced[1] += 1;
}

bool lastGridOfPass(const Settings& s, int g) { return g == 6 || (g == 5 && (!s.doSNOT || !s.doUpsideDown)); }

FreeResult isFree(const RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t x, int64_t y, int64_t z,
                  const OrientGrid& grid, int64_t part) {
  BoxFit fit(ctx, part, partRecord(ctx.cat, part), grid, x, y, z);
  return fit.test(mx, my, mz);
}

void updatePosition(RunContext& ctx, int64_t mx, int64_t my, int64_t mz, int64_t part, int64_t x, int64_t y,
                    int64_t z, OrientGrid& grid, int64_t q, int64_t orient, Part& rec) {
  const PiID id = instanceId(part, rec.ct, mx, my, mz, q, orient);
  rec.ids.push_back(id);
  for (int64_t h = 0; h < y; ++h)
    for (int64_t i = 0; i < x; ++i)
      for (int64_t j = 0; j < z; ++j) {
        PointT& c = grid.at(mx + i, my + h, mz + j);
        if (c.p == kPlate) retirePlaceholder(ctx.cat, c);
        grid.occupy(mx + i, my + h, mz + j, id);
      }
}

void replaceN(RunContext& ctx, int64_t part, OrientGrid& grid, bool print, bool flip) {
  const Settings& s = ctx.settings;
  Part& rec = partRecord(ctx.cat, part);
  const int g = orientID(grid);
  // In brick mode only whole brick heights from layer 0 are anchors, and a
  // brick never reaches into the spare layers.
  const int64_t subtrahend = s.brickMode ? 2 : 0, increment = s.brickMode ? 3 : 1;
  const OrientRow& row = rd[static_cast<size_t>(g - 1)];
  sweep(ctx, part, rec, grid, grid.n1 - kTo - subtrahend, increment, flip, row[3], row[2], g);
  if (print && !s.landscape && lastGridOfPass(s, g)) reportPlaced(ctx, part);
}

void replaceNi(RunContext& ctx, int64_t part, OrientGrid& grid, int64_t mx, int64_t my, int64_t mz, bool) {
  if (my % 3 != 0 || !checkValidIndex(grid, mx, my, mz) || !openPlaceholder(grid.at(mx, my, mz), kPlate)) return;
  Part& rec = partRecord(ctx.cat, part);
  const BoxPart box = boxOf(rec);
  const FreeResult r = isFree(ctx, mx, my, mz, box.x, box.y, box.z, grid, part);
  if (!r.freex && !r.freez) return;
  const int g = orientID(grid);
  const OrientRow& row = rd[static_cast<size_t>(g - 1)];
  place(ctx, part, rec, box, grid, mx, my, mz, r.freex, r.colour, r.freex ? row[3] : row[2], g);
}

void replaceNSkin(RunContext& ctx, int64_t part, const OrientRow& row) {
  const Settings& s = ctx.settings;
  OrientGrid& grid = ctx.grid(5);
  Part& rec = partRecord(ctx.cat, part);
  sweep(ctx, part, rec, grid, grid.n1 - kTo, 1, false, row[3], row[2], 5);
  if (!s.doSNOT || !s.doUpsideDown) reportPlaced(ctx, part);
}

}  // namespace qn
