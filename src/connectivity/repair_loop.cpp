// The repair loop and the hash it tells repeated states by.
#include <bit>
#include <map>

#include "connectivity/connectivity.h"

namespace qn {

namespace {

// Two 64-bit hashes of differing mixes over one stream of words: two
// different states sharing both is not to be expected in any run.
class StateHash {
 public:
  void add(uint64_t w) {
    a_ = mix(a_ ^ w, 0x9e3779b97f4a7c15ULL);
    b_ = mix(b_ + w * 0xd6e8feb86659fd93ULL, 0xc2b2ae3d27d4eb4fULL);
  }
  void add(int64_t w) { add(static_cast<uint64_t>(w)); }
  void add(double d) { add(std::bit_cast<uint64_t>(d)); }
  RepairStateHash value() const { return {a_, b_}; }

 private:
  static uint64_t mix(uint64_t h, uint64_t k) {
    h += k;
    h = (h ^ (h >> 30)) * 0xbf58476d1ce4e5b9ULL;
    h = (h ^ (h >> 27)) * 0x94d049bb133111ebULL;
    return h ^ (h >> 31);
  }
  uint64_t a_ = 0x243f6a8885a308d3ULL, b_ = 0x13198a2e03707344ULL;
};

}  // namespace

RepairStateHash repairStateHash(const RunContext& ctx, int64_t nextIteration) {
  const Catalogue& cat = ctx.cat;
  StateHash h;
  h.add(int64_t{nextIteration % 2});
  h.add(int64_t{nextIteration < 2});
  // Each valid instance stands for its rank among the valid instances of its
  // part, in creation order; every invalid one for -1.
  std::map<int64_t, std::vector<int32_t>> rank;
  for (const auto& [p, rec] : cat.md) {
    std::vector<int32_t>& r = rank[p];
    r.assign(rec.ids.size(), -1);
    int32_t next = 0;
    h.add(p);
    h.add(int64_t{rec.ct > 0});
    for (size_t i = 0; i < rec.ids.size(); ++i) {
      if (!instanceValid(cat, p, static_cast<int64_t>(i))) continue;
      r[i] = next++;
      const PiID& id = rec.ids[i];
      const PartInstance& at = rec.locArr[i];
      for (int64_t v : {int64_t{id.p}, int64_t{id.x}, int64_t{id.y}, int64_t{id.z}, int64_t{id.q},
                        int64_t{id.orient}, int64_t{at.orient}, int64_t{at.top}})
        h.add(v);
      h.add(at.x);
      h.add(at.y);
      h.add(at.z);
      h.add(i < rec.c.size() ? rec.c[i] : int64_t{-1000});
    }
    h.add(int64_t{next});
  }
  auto canonical = [&](int64_t p, int64_t i) -> int64_t {
    auto it = rank.find(p);
    if (it == rank.end() || i < 0 || static_cast<size_t>(i) >= it->second.size()) return -1;
    return it->second[static_cast<size_t>(i)];
  };
  for (int g = 1; g <= 6; ++g) {
    const OrientGrid* grid = ctx.gridInUse(g);
    if (!grid) continue;
    h.add(int64_t{g});
    // A cell names one part far more often than not: its ranks are looked
    // up once per run of equal part numbers.
    int64_t lastP = 0;
    const std::vector<int32_t>* ranks = nullptr;
    for (const PointT& c : grid->data) {
      if (c.p != lastP) {
        lastP = c.p;
        auto it = rank.find(c.p);
        ranks = it == rank.end() ? nullptr : &it->second;
      }
      const bool ranked = ranks && c.i >= 0 && static_cast<size_t>(c.i) < ranks->size();
      const int64_t r = ranked ? (*ranks)[static_cast<size_t>(c.i)] : -1;
      h.add((static_cast<uint64_t>(static_cast<uint32_t>(c.p)) << 32) | static_cast<uint32_t>(r));
      h.add((static_cast<uint64_t>(c.s) << 48) | (static_cast<uint64_t>(static_cast<uint16_t>(c.c)) << 32) |
            (static_cast<uint64_t>(c.lsm) << 16));
    }
  }
  for (const PointvT& v : ctx.pointv.data) h.add(int64_t{v.sPtCt});
  h.add(static_cast<int64_t>(ctx.disconnected.size()));
  for (const PiID& d : ctx.disconnected) {
    h.add(int64_t{d.p});
    h.add(canonical(d.p, d.i));
  }
  return h.value();
}

void repairConnectivity(RunContext& ctx) {
  const Settings& s = ctx.settings;
  const int64_t d0 = static_cast<int64_t>(ctx.disconnected.size());
  if (s.connectivityIterations <= 0 || d0 == 0) return;
  say(ctx, "\nImproving connectivity\n");
  const int64_t n = s.connectivityIterations;
  // One iteration; returns how many instances it left disconnected.
  auto iteration = [&](int64_t i, bool print) {
    trace(ctx, "reconnect");
    reconnect(ctx, i);
    trace(ctx, "processConnectivity");
    processConnectivity(ctx);
    trace(ctx, "analyzeConnectivity");
    return analyzeConnectivity(ctx, print);
  };
  // The iteration after which each state was first seen. The repair draws
  // no random numbers (landscape mode, whose slope scans draw them, turns
  // connectivity off), so once a state comes back the iterations between
  // repeat for ever: only the part of that cycle the last iteration falls
  // in is run.
  std::map<RepairStateHash, int64_t> seen;
  for (int64_t i = 0; i < n; ++i) {
    if (iteration(i, i == n - 1) == 0) break;
    if (i == n - 1 || !ctx.repairCycleSkip) continue;
    const auto [first, fresh] = seen.emplace(repairStateHash(ctx, i + 1), i);
    if (fresh) continue;
    const int64_t left = (n - 1 - i) % (i - first->second);
    for (int64_t k = 1; k <= left; ++k) iteration(i + k, k == left);
    // The state the last iteration would leave is the one at hand: its
    // report.
    if (left == 0) {
      trace(ctx, "analyzeConnectivity");
      analyzeConnectivity(ctx, true);
    }
    break;
  }
  const int64_t d = static_cast<int64_t>(ctx.disconnected.size());
  if (d < d0) sayBare(ctx, vf("Improved connectivity by %v%%\n", 100 - (d * 100) / d0));
}

}  // namespace qn
